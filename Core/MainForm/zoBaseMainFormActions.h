#pragma once
// The main window's action catalogue: the action list with every action of the base main
// window, the context action groups that table windows show in their popup menus, and the
// plain description of what the window shows around them (docks, main menu, tool bars, popup
// menus, save dialogs, colour schemes, timer). It is read from the XML resource
// "BaseMainFormActions" built into the program.
//
// The catalogue names the window's handlers; TMainFormHandlers binds them by name. A name the
// table does not bind must be one of PendingMainFormHandlers(), the handlers that the window's
// commands, services and table windows will provide; any other name is refused by Bind().
//
// The window layer builds its menus and tool bars from the read interface: menus are trees of
// items naming actions, tool bars lists of items. GUI thread only.

#include "Platform/Rtl/ActionList.h"
#include "Platform/Rtl/Component.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"

#include <QByteArrayView>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class TfmBaseMain;
class TXmlDocument;

using TAlphaColor = uint32_t;

// The action kinds of the catalogue.
enum TMainFormActionKind : uint8_t {
  akPlain,   // a command of the window
  akSimple,  // TRvsSimpleAction: a command with a parameter list
  akBrowse,  // TRvsBrowseAction: opens a table window
  akExecute, // TRvsExecuteAction: runs a server transaction or a dialog
  akMulti,   // TRvsMultiAction: the first usable of its items
  akChart,   // TRvsChartAction
  akExit,    // closes the main window
};

// What a catalogue keeps of an action beyond the action object.
struct TMainFormActionInfo {
  TMainFormActionKind Kind = akPlain;
  // Tells apart the actions that share one handler; 0 unless given.
  int Tag = 0;
  // Event ("OnExecute", "OnUpdate", "OnPrepare", "OnFormat", "OnGetText", "OnExecuted") to the
  // handler's name.
  QMap<QString, QString> Handlers;
};

enum TMainFormItemKind : uint8_t {
  ikAction,      // runs Action (of Owner when set)
  ikSeparator,   // a separator or a tool bar's line
  ikSubmenu,     // Items, or filled at run time when it has none
  ikToggle,      // shows and hides the tool bar Toolbar
  ikPlaceholder, // an item that Owner (the edition) binds to its own command
  ikControl,     // a control of a tool bar: Element tells which
};

// An entry of a menu, a popup menu or a tool bar.
struct TMainFormItem {
  TMainFormItemKind Kind = ikAction;
  // The element of the description: "Item", "Menu", "Button", "Label", "Edit", "Panel"...
  QString Element;
  // The component name; empty when the item has none.
  QString Name;
  // The action's name (ikAction).
  QString Action;
  // Empty: the catalogue itself; "Edition": the edition's main window; else the name of the
  // action module whose action the item runs (such as "mdlAlerts").
  QString Owner;
  // Empty: the caption of the action.
  QString Caption;
  QString Hint;
  // The tool bar an ikToggle item shows and hides.
  QString Toolbar;
  bool Visible = true;
  bool Enabled = true;
  // Event ("OnClick", "OnPopup", "OnChange"...) to the handler's name.
  QMap<QString, QString> Events;
  // The other attributes of the description as written ("MaxLength", "KeyField", "Popup"...).
  QMap<QString, QString> Properties;
  std::vector<TMainFormItem> Items;
};

struct TMainFormMenu {
  QString Name;
  QMap<QString, QString> Events;
  std::vector<TMainFormItem> Items;
};

struct TMainFormToolbar {
  QString Name;
  QString Caption;
  // The dock's name; empty for a floating tool bar.
  QString Dock;
  // "Right" for a tool bar kept at the right of its row; empty otherwise.
  QString Align;
  // "Right" for a tool bar anchored to the right edge of the window; empty otherwise.
  QString Anchor;
  int Row = -1;
  int Position = 0;
  // A fixed client width in pixels; 0 when the contents decide.
  int ClientWidth = 0;
  bool Floating = false;
  bool Visible = true;
  // The popup menu of the tool bar; empty for none.
  QString Popup;
  std::vector<TMainFormItem> Items;
};

struct TMainFormDock {
  QString Name;
  // "Top", "Bottom", "Left", "Right" or "Client".
  QString Align;
  bool Visible = true;
};

struct TMainFormFileFilter {
  QString Text;
  QString Mask;
};

struct TMainFormSaveDialog {
  QString Name;
  QString Title;
  QString DefaultExt;
  // In order: the 1-based position of an entry is its filter index.
  std::vector<TMainFormFileFilter> Filters;
};

struct TMainFormStyle {
  QString Name;
  QString Caption;
  // 0 when not given.
  TAlphaColor BackColor = 0;
  TAlphaColor ForeColor = 0;
};

struct TMainFormScheme {
  QString Name;
  // "Simple" or "Grid".
  QString Kind;
  QString Caption;
  // The grid lines of a grid scheme; 0 when not given.
  TAlphaColor GridColor = 0;
  std::vector<TMainFormStyle> Styles;
};

struct TMainFormTimer {
  QString Name;
  int Interval = 0; // milliseconds
  bool Enabled = false;
  QString OnTimer;
};

struct TMainFormGroupItem {
  // Empty for a separator.
  QString Action;
  // Empty: an action of the catalogue; else the action module's name.
  QString Owner;
  TRvsActionOptions Options;
};

struct TMainFormGroup {
  QString Name;
  std::vector<TMainFormGroupItem> Items;
};

// The form's own settings.
struct TMainFormSettings {
  QString Name;
  QString Caption;
  int ClientWidth = 0;
  int ClientHeight = 0;
  int MinWidth = 0;
  int MinHeight = 0;
  TAlphaColor Fill = 0;
  QString Position;
  QString StyleBook;
  // Event ("OnCreate", "OnClose"...) to the handler's name.
  QMap<QString, QString> Events;
};

// Where the catalogue names a handler.
struct TMainFormHandlerRef {
  QString Handler;
  QString Event;  // "OnExecute", "OnClick"...
  QString Source; // the action, control or menu that names it; "Actions" for the list
};

// The window's handlers by name, per kind.
struct TMainFormHandlers {
  // Plain actions get a null context; context actions the context being executed.
  using TExecuteHandler =
      std::function<void(TBasicAction* sender, const InterfacePtr<IRvsContext>& context)>;

  QHash<QString, TExecuteHandler> Execute;
  QHash<QString, TActionEvent> Update;
  QHash<QString, TRvsExecuteEvent> Prepare;
  QHash<QString, TRvsFormatEvent> Format;
  QHash<QString, TRvsGridTextEvent> GetText;
  QHash<QString, TExecuteDoneEvent> Executed;
  // The action list's update handler.
  QHash<QString, TActionListEvent> ListUpdate;
  // Handlers of the window, its menus, controls and timer that the window layer calls itself.
  QSet<QString> Window;
  // What an exit action does: closing the main window.
  TActionEvent Exit;
  // The dialog class an execute handler would open for the action `sender`, by the handler's
  // name, as it stands at the moment of asking (it may follow the profile and the active
  // window); empty when it opens none then. A command whose class is not registered cannot
  // run (zoBaseMainFormAvailability.h).
  using TDialogClassEvent = std::function<QString(TBasicAction* sender)>;
  QHash<QString, TDialogClassEvent> Dialogs;

  // Whether any kind binds the name.
  bool Binds(const QString& name) const;
};

// The handlers that the window's commands, services and table windows will provide: the
// catalogue leaves them unbound.
const QStringList& PendingMainFormHandlers();

// The handlers the base main window provides now.
TMainFormHandlers BaseMainFormHandlers(TfmBaseMain& form);

// A short cut as menus write it ("Ctrl+Shift+C", "Alt+Backspace", "F11", "Del", "Ctrl+Num +"):
// the modifiers in any order, then the key; scNone for an empty text. Raises Exception for a
// text it cannot read.
TShortCut TextToShortCut(const QString& text);
// The short cut in the same notation, modifiers in the order "Shift+", "Ctrl+", "Alt+": what
// TextToShortCut reads back for every key the notation names. A short cut without a key part,
// or with a key the notation does not name, gives its modifiers alone ("Ctrl+"); scNone gives
// an empty text.
QString ShortCutText(TShortCut shortCut);

// The table actions find their host up their owner chain: the catalogue is that host and
// hands their contexts on to the main window.
class TBaseMainFormActions : public TComponent, public IRvsHandler {
 public:
  // The catalogue built into the program.
  explicit TBaseMainFormActions(TComponent* owner = nullptr);
  // A catalogue from its XML text. Raises EXmlError for text that is no XML, and
  // EAssertionFailed for a description that names an unknown kind, option, colour, short cut
  // or action of its own, or gives two actions one name.
  TBaseMainFormActions(QByteArrayView xml, TComponent* owner);
  ~TBaseMainFormActions() override;

  // The action list "Actions"; its actions are owned by the catalogue.
  TActionList* Actions() const { return fActions; }
  // The catalogue's action of that name (ASCII case folded), or none.
  TCustomAction* FindAction(const QString& name) const;
  // The table action with that code, or none (also for a plain action of that name).
  TRvsContextAction* FindContextAction(const QString& code) const;
  // The action of an item: the catalogue's own when `owner` is empty, else the action of the
  // attached module list `owner`; none when there is no such action.
  TContainedAction* ItemAction(const QString& owner, const QString& action) const;
  // The first action of that name among the attached modules' (in the order of the modules'
  // folded names), or none.
  TContainedAction* FindModuleAction(const QString& name) const;
  // The group of that name, or none.
  TRvsActionGroup* FindGroup(const QString& name) const;
  // Null for a name that is no action of the catalogue.
  const TMainFormActionInfo* ActionInfo(const QString& name) const;

  // The action list of an action module (the items whose Owner is `module`); the groups take
  // its actions into their places. The list must outlive the catalogue or be detached.
  void AttachModule(const QString& module, TActionList* actions);
  void DetachModule(const QString& module);

  const TMainFormSettings& Form() const { return fForm; }
  const std::vector<TMainFormDock>& Docks() const { return fDocks; }
  const TMainFormMenu& MainMenu() const { return fMainMenu; }
  const std::vector<TMainFormToolbar>& Toolbars() const { return fToolbars; }
  const std::vector<TMainFormMenu>& Popups() const { return fPopups; }
  const std::vector<TMainFormSaveDialog>& SaveDialogs() const { return fSaveDialogs; }
  const std::vector<TMainFormScheme>& Schemes() const { return fSchemes; }
  const std::vector<TMainFormTimer>& Timers() const { return fTimers; }
  const std::vector<TMainFormGroup>& Groups() const { return fGroups; }
  // The named ones, or none.
  const TMainFormToolbar* FindToolbar(const QString& name) const;
  const TMainFormMenu* FindPopup(const QString& name) const;
  const TMainFormSaveDialog* FindSaveDialog(const QString& name) const;
  const TMainFormScheme* FindScheme(const QString& name) const;

  // Where the contexts of the table actions go (the main window); none drops them. Must
  // outlive the catalogue or be cleared.
  void SetContextHandler(IRvsHandler* handler) { fContextHandler = handler; }
  IRvsHandler* ContextHandler() const { return fContextHandler; }
  void PrepareContext(const InterfacePtr<IRvsContext>& context) override;
  void ExecuteContext(const InterfacePtr<IRvsContext>& context) override;

  // Takes the texts of the current language: "<name>.Caption" and "<name>.Hint" of the pack
  // sections LocaleSections() (a later section overrides an earlier one) replace the captions
  // and hints of the actions, menus, items and tool bars of that name; then ${name} variables
  // are expanded in every caption and hint. A text with a bad variable stays as it is. Run once,
  // before the window shows the catalogue.
  void Localize();
  // The pack sections of the window's class chain, base first.
  virtual QStringList LocaleSections() const;
  // The dialog class the action's execute handler opens now (TMainFormHandlers::Dialogs, as
  // bound); empty when it opens none or the action is unknown.
  QString DialogClassOf(TCustomAction* action) const;
  // Whether the action's execute handler is one that opens a dialog (TMainFormHandlers::Dialogs).
  bool OpensDialog(TCustomAction* action) const;

  // Every place the catalogue names a handler, in the order of the description.
  const std::vector<TMainFormHandlerRef>& HandlerRefs() const { return fHandlerRefs; }
  // Binds every handler the table has to its place. A name the table lacks and that is not
  // pending raises EAssertionFailed naming each such handler; nothing is bound then.
  void Bind(const TMainFormHandlers& handlers);

 protected:
  // A catalogue from a parsed description, read as the XML text would be; the document is
  // only read.
  TBaseMainFormActions(const TXmlDocument& document, TComponent* owner);
  // Forgets an action or group that is freed while the catalogue lives.
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void Load(const TXmlDocument& document);
  void RebuildGroups();

  TActionList* fActions = nullptr; // owned as a component
  IRvsHandler* fContextHandler = nullptr;
  // The action list's update handler; empty for none.
  QString fListUpdate;
  QHash<QString, TMainFormActionInfo> fInfo; // by folded name
  // The catalogue's own components by folded name: the lookups of a start-up (items, groups,
  // multi actions, handlers) are many and the owner's component list is long.
  QHash<QString, TCustomAction*> fActionsByName;
  QHash<QString, TRvsActionGroup*> fGroupsByName;
  QHash<QString, TActionList*> fModules; // by folded module name
  TMainFormSettings fForm;
  std::vector<TMainFormDock> fDocks;
  TMainFormMenu fMainMenu;
  std::vector<TMainFormToolbar> fToolbars;
  std::vector<TMainFormMenu> fPopups;
  std::vector<TMainFormSaveDialog> fSaveDialogs;
  std::vector<TMainFormScheme> fSchemes;
  std::vector<TMainFormTimer> fTimers;
  std::vector<TMainFormGroup> fGroups;
  std::vector<TMainFormHandlerRef> fHandlerRefs;
  QHash<QString, TMainFormHandlers::TDialogClassEvent> fDialogs; // by handler name
};
