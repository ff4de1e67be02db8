#pragma once
// Table actions: declarative commands that open a table, chart or web window, or run a
// transaction or dialog. Executing one builds a context (a reference-counted object that
// carries copies of the action's data), lets the host window merge its current state into
// it, and hands it to the host, the first component up the owner chain that implements
// IRvsHandler. Also the action items that name actions with per-item options, the action
// groups that hold them, and the multi action that stands for the first usable of several.
//
// GUI thread only, no locks.

#include "Platform/Rtl/ActionList.h"
#include "Platform/Rtl/Canvas.h"
#include "Platform/Rtl/Geometry.h"
#include "Platform/Rtl/StringList.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Data/RvsMarkets.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsTypes.h"
#include "libraries/TarvoDraw/Source/TarvoPaint.h"
#include "libraries/TarvoDraw/Source/TarvoStyle.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TRvsFilter;
class TRvsStore;
class TRvsTable;
class TRvsContext;
class TRvsContextAction;
class TRvsActionGroup;

// The ordinals are what form data stores.
enum TRvsActionRole : uint8_t {
  apTechAdmin,
  apMakler,
  apClearingAdmin,
  apRegMakler,
  apCentralBank,
  apFirmManager,
  apTrader,
  apInvestor,
  apClearingManager,
  apSuperUser,
  apRiskManager,
  apMarketWatch,
  apFfmsInspector,
};
using TRvsActionRoles = TRvsSet<TRvsActionRole, uint16_t>;

enum TRvsBrowseOption : uint8_t {
  boNoSorting,
  boNoRowCount,
  boKeepOnLast,
  boRowHilight,
  boMultiSelect,
  boNoFilters,
  boMaxHeaderSpace,
  boRefreshable,
  boNoStore,
  boNoLoadTable,
  // The store and tables are looked up without failing: a missing one is none.
  boLateBinding,
  boSearchContains,
};
using TRvsBrowseOptions = TRvsSet<TRvsBrowseOption, uint16_t>;

enum TRvsExecuteOption : uint8_t { eoForceConfirm, eoDialog, eoHideParams, eoDoubleConfirm };
using TRvsExecuteOptions = TRvsSet<TRvsExecuteOption, uint8_t>;

enum TMultiActionOption : uint8_t { maCaption, maBorrowImage };
using TMultiActionOptions = TRvsSet<TMultiActionOption, uint8_t>;

enum TRvsActionOption : uint8_t { aoRequireRecord, aoDefault, aoNoImage, aoBuySell, aoCanBeHidden };
using TRvsActionOptions = TRvsSet<TRvsActionOption, uint8_t>;

// ---- Contexts

class TRvsActionStyler;
class TRvsActionItems;

class IRvsContext : public virtual IInterface {
 public:
  virtual QString GetCaption() const = 0;
  virtual TRvsMarketType GetMarket() const = 0;
  // The context's own list, which the host may change.
  virtual TRvsParams* GetParams() const = 0;
  virtual QString GetCode() const = 0;
  virtual int GetHelpContext() const = 0;
};

class IRvsStyledContext : public virtual IRvsContext {
 public:
  // None when the action makes no styler.
  virtual TRvsActionStyler* GetStyler() const = 0;
};

// Marks a context that opens a display window.
class IRvsDisplayContext : public virtual IRvsStyledContext {};

class IRvsBrowseContext : public virtual IRvsDisplayContext {
 public:
  virtual TRvsStore* GetStore() const = 0;
  virtual TRvsTable* GetTable() const = 0;
  virtual TStringList* GetFields() const = 0;
  virtual TRvsFilter* GetFilter() const = 0;
  virtual TRvsActionItems* GetItems() const = 0;
  virtual QString GetOrder() const = 0;
  virtual TRvsBrowseOptions GetOptions() const = 0;
  virtual int GetImageIndex() const = 0;
  virtual TStringList* GetHiddenFields() const = 0;
  virtual void SetOrder(const QString& order) = 0;
  virtual void SetTable(TRvsTable* table) = 0;
  virtual TRvsTable* GetTableToLoad() const = 0;
};

class IRvsChartContext : public virtual IRvsDisplayContext {
 public:
  virtual int GetImageIndex() const = 0;
};

class IRvsWebViewContext : public virtual IRvsDisplayContext {
 public:
  virtual int GetImageIndex() const = 0;
  virtual QString GetLocation() const = 0;
};

// Sender is the party that ran the job; Job the finished job (its type lives with the
// connection core).
using TExecuteDoneEvent = std::function<void(void* sender, void* job)>;

class IRvsExecuteContext : public virtual IRvsContext {
 public:
  // The store named by the action, or none when it names none (or the store is gone).
  virtual TRvsStore* GetStore() const = 0;
  // A server transaction, or with eoDialog the name of a registered dialog class.
  virtual QString GetTransaction() const = 0;
  // The confirmation text; empty for the host's own.
  virtual QString GetConfirmation() const = 0;
  virtual TRvsExecuteOptions GetOptions() const = 0;
  virtual TExecuteDoneEvent GetOnExecuted() const = 0;
};

// The host of the actions (the main window). Components implement it; it is found by
// climbing the owner chain from the action's action list, or the action itself.
class IRvsHandler {
 public:
  virtual ~IRvsHandler() = default;
  // Merges the host's current state (selected record, window parameters) into the
  // context's parameters.
  virtual void PrepareContext(const InterfacePtr<IRvsContext>& context) = 0;
  virtual void ExecuteContext(const InterfacePtr<IRvsContext>& context) = 0;
};

// Decides whether a context action may be used now; set as the action's Activator.
class IRvsActionEnabler {
 public:
  virtual ~IRvsActionEnabler() = default;
  // Sets the action's Enabled, and its Enabler to the index of the rule that admitted it.
  virtual void UpdateAction(TRvsContextAction* action) = 0;
};

// True when both carry the same code and equal parameters (comparable ones only); two
// nones are the same, one none is not.
bool SameContext(const IRvsContext* left, const IRvsContext* right);

// ---- Stylers

// What a styled context needs of the styler an action makes: the window layers' stylers
// implement it, and the context owns its styler through it.
class TRvsActionStyler {
 public:
  virtual ~TRvsActionStyler() = default;
  // Makes the styler's colour set borrow `colors`, which stay the action's.
  virtual void BorrowColors(const TTarvoColorsCollection& colors) = 0;
  // The borrowed colours are going (their action is being destroyed): the styler keeps the
  // values it has without them.
  virtual void ColorsGone() = 0;
};

class TRvsStyledAction;
using TRvsStylerFactory =
    std::function<std::unique_ptr<TRvsActionStyler>(TRvsStyledAction* action)>;

// The kinds of styled actions, each with the styler of its window.
enum TRvsStylerKind : uint8_t { skBrowse, skChart, skWebView };

// The grid events a browse action hands to the grid of the window it opens. The grid's
// types are only named here: the actions never link the grid. Source is the painter that
// draws the cell, Styles its styler's grid style set; a renderer that drew the cell sets
// Handled.
class TRvsGridColumn;
class TRvsRecord;
using TRvsFormatEvent =
    std::function<void(void* source, TTarvoCustomStyles& styles, ICanvas& canvas, TRect& rect,
                       TPoint cell, TTarvoDrawStates states)>;
using TRvsRenderEvent =
    std::function<void(void* source, TTarvoCustomStyles& styles, ICanvas& canvas, TRect& rect,
                       TPoint cell, TTarvoDrawStates states, bool& handled)>;
// Sender is the grid; the text of a cell, and the optimal width of a column, may be changed.
using TRvsGridTextEvent =
    std::function<void(void* sender, TRvsGridColumn* column, TRvsRecord* row, QString& text)>;
using TRvsGridSizeEvent = std::function<void(void* sender, TRvsGridColumn* column, int& width)>;

// ---- Action items and groups

// Calls OnRemove with every component it watches (through FreeNotification) as that one
// is destroyed.
class TRemoveNotifier : public TComponent {
 public:
  using TComponent::TComponent;
  std::function<void(TComponent* component)> OnRemove;

 protected:
  void Notification(TComponent* component, TOperation operation) override;
};

class TRvsActionItem : public TRvsCollectionItem {
 public:
  // Cleared when the action is destroyed.
  TContainedAction* Action() const { return fAction; }
  void SetAction(TContainedAction* action);
  TRvsActionOptions Options() const { return fOptions; }
  void SetOptions(TRvsActionOptions options);
  void Assign(const TRvsActionItem& source);
  // The action's name; its class name when it has none; "-" without an action.
  QString DisplayName() const override;

 protected:
  QString ClassName() const override { return QStringLiteral("TRvsActionItem"); }

 private:
  friend class TRvsActionItems;
  TContainedAction* fAction = nullptr;
  TRvsActionOptions fOptions;
};

class TRvsActionItems : public TRvsCollection {
 public:
  explicit TRvsActionItems(void* owner = nullptr);
  ~TRvsActionItems() override;

  TRvsActionItem* Add(TContainedAction* action = nullptr, TRvsActionOptions options = {});
  TRvsActionItem* Items(int index) const { return static_cast<TRvsActionItem*>(Item(index)); }
  // The first item that holds `action`, or -1 / none.
  int IndexOf(const TContainedAction* action) const;
  TRvsActionItem* FindItem(const TContainedAction* action) const;
  // Updates every item's action that is set.
  void UpdateActions();
  void Assign(const TRvsActionItems& source);

  // Watches the items' actions; it has no owner. An item that leaves the collection may
  // leave its action watched, which costs only a look at the items when the action goes.
  TRemoveNotifier* Nexus() const { return fNexus.get(); }

 protected:
  TRvsCollectionItem* CreateItem() override { return new TRvsActionItem(); }

 private:
  friend class TRvsActionItem;
  // Stops watching `action` unless an item other than `except` still holds it.
  void Unwatch(TContainedAction* action, const TRvsActionItem* except);

  std::unique_ptr<TRemoveNotifier> fNexus;
};

class TRvsActionGroup : public TComponent {
 public:
  explicit TRvsActionGroup(TComponent* owner = nullptr);
  ~TRvsActionGroup() override;

  TRvsActionItems* Items() const { return fItems.get(); }
  void SetItems(const TRvsActionItems& items) { fItems->Assign(items); }

 private:
  std::unique_ptr<TRvsActionItems> fItems;
};

// ---- Actions

// Sender is the action; Context the context being prepared or executed.
using TRvsExecuteEvent =
    std::function<void(TRvsContextAction* sender, const InterfacePtr<IRvsContext>& context)>;

class TRvsContextAction : public TCustomAction {
 public:
  explicit TRvsContextAction(TComponent* owner = nullptr);
  ~TRvsContextAction() override;

  // Enabler := -1, then the Activator (when set) decides Enabled and Enabler, then the
  // inherited update.
  bool Update() override;
  // The inherited execute (the action list's and the base handlers) when it handles the
  // action; else, for an enabled action, Prepare and HandleContext. False when disabled.
  bool Execute() override;
  // A new context of this class's kind, prepared by the host and then by OnPrepare.
  InterfacePtr<IRvsContext> Prepare();
  // OnExecute when set, else the host's ExecuteContext; false when there is neither.
  virtual bool HandleContext(const InterfacePtr<IRvsContext>& context);

  // Copies the inherited properties and every property below, with both events.
  void Assign(const TBasicAction& source) override;

  // Reads a property of older form data that is no longer written: "ActionID" (a text,
  // discarded) and "Markets" (a set of markets as its bits: exactly one member gives that
  // market, none or several give mktAnything). True when the name was one of them.
  virtual bool ReadLegacyProperty(const QString& name, const Variant& value);

  // Cleared when the enabler is destroyed (when it is a component).
  IRvsActionEnabler* Activator() const { return fActivator; }
  void SetActivator(IRvsActionEnabler* activator);
  TRvsParams* Params() const { return fParams.get(); }
  void SetParams(const TRvsParams& params) { fParams->Assign(params); }
  TRvsActionRoles Roles() const { return fRoles; }
  void SetRoles(TRvsActionRoles roles) { fRoles = roles; }
  TRvsMarketType Market() const { return fMarket; }
  void SetMarket(TRvsMarketType market) { fMarket = market; }
  uint32_t OrderMethods() const { return fOrderMethods; }
  void SetOrderMethods(uint32_t orderMethods) { fOrderMethods = orderMethods; }

  // The index of the enabler rule that enabled the action at the last update; -1 for none.
  int Enabler() const { return fEnabler; }
  void SetEnabler(int enabler) { fEnabler = enabler; }
  // The component's name.
  const QString& Code() const { return Name(); }
  // Caption without a trailing "..." and without its first "&".
  QString DisplayCaption() const;
  // Kept for the hosts.
  uint32_t UpdateCode() const { return fUpdateCode; }
  void SetUpdateCode(uint32_t updateCode) { fUpdateCode = updateCode; }

  // These replace the notify event of the base: they receive the context.
  TRvsExecuteEvent OnExecute;
  TRvsExecuteEvent OnPrepare;

 protected:
  // The context of this class; the base makes a plain TRvsContext.
  virtual InterfacePtr<IRvsContext> CreateContext();
  // The contexts made by this action that are still alive.
  const std::vector<TRvsContext*>& Contexts() const { return fContexts; }
  void Notification(TComponent* component, TOperation operation) override;
  IRvsHandler* FindHandler();

 private:
  friend class TRvsContext;

  IRvsActionEnabler* fActivator = nullptr;
  TComponent* fActivatorComponent = nullptr;
  std::unique_ptr<TRvsParams> fParams;
  // Live contexts, told when the action goes.
  std::vector<TRvsContext*> fContexts;
  TRvsActionRoles fRoles;
  TRvsMarketType fMarket = mktAnything;
  uint32_t fOrderMethods = 0;
  uint32_t fUpdateCode = 0;
  int fEnabler = -1;
};

class TRvsSimpleAction : public TRvsContextAction {
 public:
  using TRvsContextAction::TRvsContextAction;
};

class TRvsStyledAction : public TRvsContextAction {
 public:
  explicit TRvsStyledAction(TComponent* owner = nullptr);
  ~TRvsStyledAction() override;

  TTarvoColorsCollection* Colors() const { return fColors.get(); }
  void SetColors(const TTarvoColorsCollection& colors) { fColors->Assign(colors); }
  // A new styler bound to this action, owned by the caller; none here.
  virtual std::unique_ptr<TRvsActionStyler> CreateStyler();

  // The window layers register the styler of each kind at start-up; until then (and in
  // headless programs) the actions make none. An empty factory removes the kind's.
  static void RegisterStyler(TRvsStylerKind kind, TRvsStylerFactory factory);

  void Assign(const TBasicAction& source) override;

 protected:
  InterfacePtr<IRvsContext> CreateContext() override;
  // The registered styler of `kind` for this action, or none.
  std::unique_ptr<TRvsActionStyler> MakeStyler(TRvsStylerKind kind);

 private:
  std::unique_ptr<TTarvoColorsCollection> fColors;
};

class TRvsBrowseAction : public TRvsStyledAction {
 public:
  explicit TRvsBrowseAction(TComponent* owner = nullptr);
  ~TRvsBrowseAction() override;

  // The actions of the table window's menu; cleared when the group is destroyed.
  TRvsActionGroup* Actions() const { return fActions; }
  void SetActions(TRvsActionGroup* actions);
  TStringList* Fields() const { return fFields.get(); }
  void SetFields(const TStringList& fields);
  TStringList* HiddenFields() const { return fHiddenFields.get(); }
  void SetHiddenFields(const TStringList& fields);
  TRvsBrowseOptions Options() const { return fOptions; }
  void SetOptions(TRvsBrowseOptions options) { fOptions = options; }
  const QString& Order() const { return fOrder; }
  void SetOrder(const QString& order);
  const QString& Store() const { return fStore; }
  void SetStore(const QString& store);
  const QString& Table() const { return fTable; }
  void SetTable(const QString& table);
  const QString& TableToLoad() const { return fTableToLoad; }
  void SetTableToLoad(const QString& table);

  // A browse styler (when the window layers registered one).
  std::unique_ptr<TRvsActionStyler> CreateStyler() override;
  void Assign(const TBasicAction& source) override;

  // The window's grid runs these: after its own formatting of a cell, before its own
  // rendering, for every cell text, and for a column's measured width.
  TRvsFormatEvent OnFormat;
  TRvsRenderEvent OnRender;
  TRvsGridTextEvent OnGetText;
  TRvsGridSizeEvent OnOptimize;

 protected:
  InterfacePtr<IRvsContext> CreateContext() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TRvsActionGroup* fActions = nullptr;
  std::unique_ptr<TStringList> fFields;
  std::unique_ptr<TStringList> fHiddenFields;
  TRvsBrowseOptions fOptions{boRowHilight};
  QString fOrder;
  QString fStore;
  QString fTable;
  QString fTableToLoad;
};

class TRvsChartAction : public TRvsStyledAction {
 public:
  using TRvsStyledAction::TRvsStyledAction;
  std::unique_ptr<TRvsActionStyler> CreateStyler() override { return MakeStyler(skChart); }

 protected:
  InterfacePtr<IRvsContext> CreateContext() override;
};

class TRvsWebViewAction : public TRvsStyledAction {
 public:
  using TRvsStyledAction::TRvsStyledAction;
  std::unique_ptr<TRvsActionStyler> CreateStyler() override { return MakeStyler(skWebView); }

  const QString& Location() const { return fLocation; }
  void SetLocation(const QString& location);

  void Assign(const TBasicAction& source) override;

 protected:
  InterfacePtr<IRvsContext> CreateContext() override;

 private:
  QString fLocation;
};

class TRvsExecuteAction : public TRvsContextAction {
 public:
  explicit TRvsExecuteAction(TComponent* owner = nullptr);
  ~TRvsExecuteAction() override;

  // The browse actions whose windows the execution concerns.
  TRvsActionItems* Browsers() const { return fBrowsers.get(); }
  void SetBrowsers(const TRvsActionItems& browsers) { fBrowsers->Assign(browsers); }
  const QString& Confirmation() const { return fConfirmation; }
  void SetConfirmation(const QString& confirmation) { fConfirmation = confirmation; }
  TRvsExecuteOptions Options() const { return fOptions; }
  void SetOptions(TRvsExecuteOptions options) { fOptions = options; }
  const QString& Store() const { return fStore; }
  void SetStore(const QString& store) { fStore = store; }
  const QString& Transaction() const { return fTransaction; }
  void SetTransaction(const QString& transaction) { fTransaction = transaction; }

  void Assign(const TBasicAction& source) override;

  TExecuteDoneEvent OnExecuted;

 protected:
  InterfacePtr<IRvsContext> CreateContext() override;

 private:
  std::unique_ptr<TRvsActionItems> fBrowsers;
  QString fConfirmation;
  QString fStore;
  QString fTransaction;
  TRvsExecuteOptions fOptions;
};

// Stands for the first usable of its items' actions: its update chooses the active action
// and takes over its look and state, its execute runs it.
class TRvsMultiAction : public TCustomAction {
 public:
  explicit TRvsMultiAction(TComponent* owner = nullptr);
  ~TRvsMultiAction() override;

  // Updates the items' actions and chooses the active one: the first visible and enabled;
  // else DefaultAction when visible; else the first visible; else none (then disabled).
  bool Update() override;
  // Update, then the active action's execute when it is visible and enabled.
  bool Execute() override;

  TRvsActionItems* Items() const { return fItems.get(); }
  void SetItems(const TRvsActionItems& items) { fItems->Assign(items); }
  TMultiActionOptions Options() const { return fOptions; }
  void SetOptions(TMultiActionOptions options) { fOptions = options; }
  // Cleared when destroyed.
  TCustomAction* DefaultAction() const { return fDefaultAction; }
  void SetDefaultAction(TCustomAction* action);
  // Cleared when destroyed.
  TCustomAction* ActiveAction() const { return fActiveAction; }
  // True while the update runs the items' updates.
  bool UpdatingItems() const { return fUpdatingItems; }

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  // The item's action when it is a custom action other than this one.
  TCustomAction* ItemAction(int index) const;
  void SetActiveAction(TCustomAction* action);
  void Watch(TCustomAction* oldAction, TCustomAction* newAction, const TCustomAction* other);

  std::unique_ptr<TRvsActionItems> fItems;
  TMultiActionOptions fOptions;
  TCustomAction* fDefaultAction = nullptr;
  TCustomAction* fActiveAction = nullptr;
  bool fUpdatingItems = false;
};

// ---- Context classes

class TRvsContext : public virtual IRvsContext {
 public:
  explicit TRvsContext(TRvsContextAction* action);
  ~TRvsContext() override;
  TRvsContext(const TRvsContext&) = delete;
  TRvsContext& operator=(const TRvsContext&) = delete;

  // The action that made the context; none once it is destroyed.
  TRvsContextAction* Action() const { return fAction; }

  QString GetCaption() const override { return fCaption; }
  TRvsMarketType GetMarket() const override { return fMarket; }
  TRvsParams* GetParams() const override { return fParams.get(); }
  QString GetCode() const override { return fCode; }
  int GetHelpContext() const override { return fHelpContext; }

 private:
  friend class TRvsContextAction;

  TRvsContextAction* fAction;
  std::unique_ptr<TRvsParams> fParams;
  QString fCaption;
  QString fCode;
  TRvsMarketType fMarket;
  int fHelpContext;
};

class TRvsStyledContext : public TRvsContext, public virtual IRvsStyledContext {
 public:
  explicit TRvsStyledContext(TRvsStyledAction* action);
  ~TRvsStyledContext() override;

  TRvsActionStyler* GetStyler() const override { return fStyler.get(); }

 private:
  std::unique_ptr<TRvsActionStyler> fStyler;
};

class TRvsDisplayContext : public TRvsStyledContext, public virtual IRvsDisplayContext {
 public:
  explicit TRvsDisplayContext(TRvsStyledAction* action) : TRvsStyledContext(action) {}

 protected:
  int ImageIndex() const { return fImageIndex; }

 private:
  int fImageIndex = Action()->ImageIndex();
};

class TRvsBrowseContext : public TRvsDisplayContext,
                          public virtual IRvsBrowseContext,
                          public virtual IRvsSexton {
 public:
  // Raises the store list's or the table list's NameNotFound for a missing store or table
  // unless the action binds late.
  explicit TRvsBrowseContext(TRvsBrowseAction* action);
  ~TRvsBrowseContext() override;

  TRvsStore* GetStore() const override;
  TRvsTable* GetTable() const override { return fTable; }
  TStringList* GetFields() const override { return fFields.get(); }
  TRvsFilter* GetFilter() const override { return fFilter.get(); }
  TRvsActionItems* GetItems() const override { return fItems.get(); }
  QString GetOrder() const override { return fOrder; }
  TRvsBrowseOptions GetOptions() const override { return fOptions; }
  int GetImageIndex() const override { return ImageIndex(); }
  TStringList* GetHiddenFields() const override { return fHiddenFields.get(); }
  void SetOrder(const QString& order) override { fOrder = order; }
  void SetTable(TRvsTable* table) override;
  TRvsTable* GetTableToLoad() const override { return fTableToLoad; }

  // The grid painter of the window, kept for the host.
  const InterfacePtr<IInterface>& GetPainter() const { return fPainter; }
  void SetPainter(const InterfacePtr<IInterface>& painter) { fPainter = painter; }

  // Clears Table and TableToLoad where they are `table`.
  void TableDestroying(TRvsTable* table) override;

 private:
  // Each table holds at most one registration of this context, made and dropped as Table
  // and TableToLoad change.
  void Retarget(TRvsTable*& field, TRvsTable* table, const TRvsTable* other);

  TRvsStore* fStore = nullptr;
  QString fStoreName;
  TRvsTable* fTable = nullptr;
  TRvsTable* fTableToLoad = nullptr;
  std::unique_ptr<TStringList> fFields;
  std::unique_ptr<TStringList> fHiddenFields;
  std::unique_ptr<TRvsFilter> fFilter;
  std::unique_ptr<TRvsActionItems> fItems;
  QString fOrder;
  TRvsBrowseOptions fOptions;
  InterfacePtr<IInterface> fPainter;
  // Registered with the tables in this context's place: a table holds its sextons by
  // counted reference, which would keep the context alive as long as the table.
  InterfacePtr<IRvsSexton> fSexton;
};

class TRvsChartContext : public TRvsDisplayContext, public virtual IRvsChartContext {
 public:
  explicit TRvsChartContext(TRvsChartAction* action) : TRvsDisplayContext(action) {}
  int GetImageIndex() const override { return ImageIndex(); }
};

class TRvsWebViewContext : public TRvsDisplayContext, public virtual IRvsWebViewContext {
 public:
  explicit TRvsWebViewContext(TRvsWebViewAction* action)
      : TRvsDisplayContext(action), fLocation(action->Location()) {}
  int GetImageIndex() const override { return ImageIndex(); }
  QString GetLocation() const override { return fLocation; }

 private:
  QString fLocation;
};

class TRvsExecuteContext : public TRvsContext, public virtual IRvsExecuteContext {
 public:
  // Raises the store list's NameNotFound when the action names a store that is missing.
  explicit TRvsExecuteContext(TRvsExecuteAction* action);

  TRvsStore* GetStore() const override;
  QString GetTransaction() const override { return fTransaction; }
  QString GetConfirmation() const override { return fConfirmation; }
  TRvsExecuteOptions GetOptions() const override { return fOptions; }
  TExecuteDoneEvent GetOnExecuted() const override { return fOnExecuted; }

 private:
  TRvsStore* fStore = nullptr;
  QString fStoreName;
  QString fTransaction;
  QString fConfirmation;
  TRvsExecuteOptions fOptions;
  TExecuteDoneEvent fOnExecuted;
};
