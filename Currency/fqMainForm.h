// The currency edition's main window over the base window's headless core: the edition's
// start-up values, its behaviour options, the dialogs by instrument, the order transactions
// a security allows, the administrator rules and the order-packet kinds.
#pragma once

#include "Core/MainForm/zoBaseMainForm.h"
#include "Currency/fqAmountHandlers.h"
#include "Currency/fqBankAccFilter.h"
#include "Currency/fqMainFormSession.h"
#include "Currency/fqMainRules.h"
#include "Currency/fqTableHandlers.h"
#include "Currency/zoMMStatsModule.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"

#include <optional>

class TGVStorage;
class TRvsColumn;
class TRvsTable;
class TRvsView;
class TUserFirmJunction;

class TfmMain : public TfmBaseMain, public IMarketMakerSettings {
 public:
  // Uses the edition's start-up values; call UnitInitialization first. Makes the user-firm
  // junction and turns on the trading-account frames' own-firm accounts, clearing bank
  // accounts and default account.
  TfmMain(IMainWindowUi& ui, TConnectEnvironment environment, QString libraryFolder = QString(),
          QObject* parent = nullptr);
  ~TfmMain() override;

  static TfmMain* MainForm();

  // The edition's storage of table helpers, made with the window and freed with it.
  TGVStorage* Storage() const { return fStorage; }

  // The market makers' statistics module the program made: heard by the window from its
  // creation, configured with the window's signal settings, the statistics windows the
  // edition uses and their context actions. Before initialize() only.
  void SetMMStatsModule(TmdlMMStats* module);
  TmdlMMStats* MMStatsModule() const { return fMMStats; }
  // IMarketMakerSettings: the profile's signals of breached obligations; the tables load
  // only for a signal that is on.
  TSignalItemSettings* GetSignalMMStats() override;
  TSignalItemSettings* GetSignalMMStatsExt() override;
  bool GetAlwaysLoad() override { return false; }

  // The process-wide start-up of the edition: the markets served and accessed, before the
  // first window exists. Once per process; later calls set the same values again.
  static void UnitInitialization();
  // The values UnitInitialization set (the defaults before it runs).
  static const TCurrencyStartup& Startup();

  // Order types allowed for trading accounts.
  QString TrdAccOrderTypes = QStringLiteral("BSW");

  QString GetOrderDialogClass(QChar instrType, bool dual) const;
  QString GetNegdealDialogClass(QChar instrType, uint32_t orderMethods, bool dual) const;
  // Appends the order transactions a board's methods allow for this user.
  void EnumOrderTypes(QStringList& list, uint32_t orderMethods, QChar instrType,
                      const TActionPasses& filter = nullptr);
  // The edition's order-packet kinds for this user and the market's interface flags.
  std::vector<TOrderPacketKind> GetOrderPackets(uint32_t interfaceFlags,
                                                const TActionAccessible& accessible);
  // The edition's part of the system-notice test (0 none, 1 session end, 2 risk parameters).
  static int SystemNotice(const QString& sender, const QString& text);

  // Members of the role group "Admins".
  bool IsAdministrator() override;
  // The base's answer; a user of the role "TechCenter" may filter only by the firms of the
  // firm-relations table ("FIRM_RELATIONS"), and by none while the session has no such table.
  bool FirmAcceptedForFilter(TRvsRecord* record) override;

  // The indexes in the window's image list of the page images it adds after the common
  // image module's, in their order.
  static const std::vector<int>& PageImages();

  // The AMOUNT and CURRCODE handlers of the current session's tables.
  const TAmountHandlers& AmountHandlers() const { return fAmountHandlers; }

  // What the table windows' format and text handlers read: the columns resolved when drawing
  // is prepared, the logged-on user and the order-type letters.
  const TTableHandlerState& TableHandlers() const { return fTableHandlers; }
  // Opens the dialog registered under `dialogClass` with `params`; a class that is not
  // registered (or cannot be shown) is reported through the window's error display. Returns
  // whether the dialog was shown.
  bool OpenDialogClass(const QString& dialogClass, const TRvsParams& params);
  // The edition's kind of system notice of an exchange message (a row of "BCMESSAGES"):
  // 0 none, 1 the end of the trading session, 2 new risk parameters.
  int IsSystemNotice(TRvsRecord* record) override;
  // The facts of the current session that decide which actions it has.
  TPresenceFacts PresenceFacts();
  // The fore colour of negative amounts in the positions windows.
  static constexpr uint32_t kNegativeForeColor = 0xFFFF2B05u;
  // The message the session hooks post when a discrete-auction start was cancelled.
  static constexpr uint32_t kDiscreteAuctionCancelledMessage = 2024;
  // The settings changed (the setup dialog closed with changes): the base's notice, then the
  // received-negotiated-deals option applied to the action and its open windows.
  void NotifySettingsChanged() override;
  // A failed job is first offered to the over-the-counter follow-ups; the base reports it
  // only when they do not take it.
  void JobFailed(TTarvoJob* job) override;
  // The over-the-counter follow-ups and the liquidation-netting dialog of the edition's trade
  // modules; none until they are set.
  void SetOtctResponseManager(std::shared_ptr<IOtctResponseManager> manager);
  // The follow-ups the trade dialogs offer their replies to first; null until set.
  IOtctResponseManager* OtctResponseManager() const { return fOtctResponses.get(); }
  void SetLiquidationNetting(std::shared_ptr<ILiquidationNetting> dialog);
  // Composes the window title again (after the liquidation netting was switched).
  void RebuildTitle() { Ui().UpdateTitle(SessionIsOpen()); }
  // The administrators' user-to-firm lookup and the planned-operations calculator of the
  // edition's modules; none until they are set.
  void SetBrokerJoin(std::shared_ptr<IUserFirmJunction> junction);
  // The user-firm junction the window made at its creation (null when another junction
  // already existed, or after SetBrokerJoin with another lookup).
  TUserFirmJunction* BrokerJoin() const;
  // An administrator's order or deal for the user in USERFIRMID: checked through the
  // junction (the silent abort when it must not go on); copied ones get the firm's valid
  // user. Nothing for other users.
  void EnsureUserFirmID(const TRvsParams& params);
  void AdjustUserFirmID(TRvsParams& params);
  void SetPlannedOpsCalculator(std::shared_ptr<IPlannedOpsCalculator> calculator);
  // The provision of a packet entry (a row with ACCOUNT and maybe USERFIRMID): the firm is
  // that of the entry's user (through the user-to-firm lookup) or the logged-on user's own,
  // the bank account that of the firm's trading account ACCOUNT in "TRDACC". The trading
  // accounts are loaded first; the calculator opens when they have arrived, so the entry must
  // live until then (the packet dialog that asks stays open meanwhile). A request made before
  // the accounts arrive replaces the one waiting; a closed session drops it.
  void CalculateOrderPacketProvision(TRvsRecord* packet);
  // The completion of that load: opens the calculator for the entry asked last.
  void ReadyToCalculateOrderPacketProvision(TTarvoJob* job);
  // Told of every signal the session raises (the window has no signal manager of its own).
  TCurrencySignalEvent OnSignal;
  // The session's firm-relations table (that of the action "FirmRelations"), found when the
  // store is created; null without a session or without the table.
  TRvsTable* FirmRelationsTable() const { return fFirmRelations; }
  // The securities' columns of the traded currency and of the pair's code and settlement
  // suffix, found when the store is created; each null when the securities have none.
  struct TSecurityColumns {
    TRvsColumn* FaceUnit = nullptr;
    TRvsColumn* PairCode = nullptr;
    TRvsColumn* PairSuffix = nullptr;
  };
  const TSecurityColumns& SecurityColumns() const { return fSecurityColumns; }
  // The window's place that the global settings gave as the window was made; nothing when
  // they held none or a text ReadMainBounds refuses.
  const std::optional<TMainBounds>& LoadedBounds() const { return fLoadedBounds; }

  // The bank-account filter over the master that links the table windows by "BANKACCID",
  // and the handlers and state of its tool window; both made on first use, both live with
  // the window (a session brings the master and the lookup's accounts).
  TMasterBankAccFilter& GetBankAccFilter();
  TBankAccFilter& BankAccFilter();
  // BankAccLowerLevelClick: the tool window's lower-level button was toggled.
  void BankAccLowerLevelClick();
  // The accounts the filter's lookup offers and its list fields, told when a session's
  // tables arrive and when they go (null view: none).
  std::function<void(TRvsView* accounts, const QString& listFields)> OnBankAccounts;

  // What the session's user sees of the edition's menu entries and bars, set when the
  // session's tables are in and cleared with its data; OnSessionChrome is told each time.
  const TSessionChrome& SessionChrome() const { return fSessionChrome; }
  std::function<void(const TSessionChrome&)> OnSessionChrome;
  // "%BANKACCID" (the bank-account filter's parameter after "%") takes the applied account
  // while the filter holds one.
  bool ResolveCustomMacro(TRvsParam* param) override;
  // A lookup of users for "UPDUSERID" offers the users of the logged-on user's firm.
  void PrepareLookupFilter(TRvsColumn* column, TRvsParams* params) override;
  // The bank-account list's record test: the accounts of the filtered firm while the firm
  // filter is on (else every firm's), of those every account while no list filter is built,
  // else those the filter by "BANKACCID" passes.
  const TParamsFilter* BankAccFilterParams() const { return fBankAccFilterParams->get(); }
  bool BankAccListAccepts(TRvsRecord* row) const;
  // The accounts the filter's lookup lists (those BankAccListAccepts takes), by "BANKACCID":
  // a view of the session's bank-account table; null without a session.
  TRvsView* BankAccList() const;

 protected:
  bool AdminMightTrade() override { return true; }
  void BoundsLoaded(const QString& bounds) override { fLoadedBounds = ReadMainBounds(bounds); }
  int OwnSheetImages() const override { return int(PageImages().size()); }
  void StoreCreated(TRvsStore* store) override;
  void StoreDestroyed() override;
  // The session's dialogs close: a liquidation netting under way is given up.
  void CloseSessionDialogs() override;
  void ClearSessionData() override;
  void UpdateOrderMethods(TJxtClient* client) override;
  void PrepareDrawing() override;
  // Which actions the session's interface has, then the base's observers.
  void InitializeDataHandlers() override;
  // The received-negotiated-deals option applied to the received window's parameters.
  void TablesLoaded() override;
  // The edition's value sets: the base's kinds with the counterparties for the "Maklers", the
  // broker references for the "Traders" with trading accounts, the match references and,
  // with trading accounts, the counterparties' accounts.
  void RegisterValueSets() override;
  // The bank-account list's filter by "BANKACCID" built again from the bank-account filter.
  void UpdateBankAccFilter() override;
  // The firm filter changed: the bank-account list follows it (only the filtered firm's
  // accounts while it is on), and the bank-account filter's lookup, while its bar is shown,
  // is given the list again and drops a chosen account the list no longer holds.
  void FirmFilterChanged() override;
  // The negotiated-deal windows: one for an administrator without SeparateNegdeals, sent and
  // received apart for everyone else.
  void SetupOptions() override;
  // The enabled signals watch their tables: received negotiated deals that are not open,
  // and market or negotiated-deal trades.
  void SetupSignals() override;
  // The tables the enabled signals watch: the received negotiated deals (currency market
  // only) and the trades.
  void LoadSignalTables() override;
  // The currency market's boards show no day value.
  void AfterConnect() override;
  // The currency market also loads its exchanges ("EXCHANGES") when the interface has them.
  void LoadReferenceTables(bool& select) override;
  // The discrete-auction commands are there only on the currency market, for the role group
  // "DAOperators" or a central bank's user, and not while the session is not online (unless
  // the window works offline); then the base's rights.
  void GrantActionPermissions(const QString& role, TRvsMarketTypes markets,
                              uint32_t orderMethods) override;
  // Message 2024: a discrete-auction start that was not confirmed is reported.
  void WndProc(TMessage& message) override;
  // The edition's catalogue, merged over the base's, takes the base's place.
  std::unique_ptr<TBaseMainFormActions> CreateActionCatalogue() override;
  // The edition's bars ("Actions", "Exchange Tables", "Firm Tables" and the administrators'
  // "Actions" shown, the bank-account filter hidden, all customisable), then the base's.
  void
  RegisterToolbars(const std::function<const class IToolbar*(const QString& name)>& named) override;
  // The entries of the edition's bars show only while the sheet bar is shown; those of the
  // administrators' bar and the bank-account filter also need their bar enabled.
  bool ToolbarToggleVisible(const QString& toolbar, bool barEnabled,
                            bool sheetsShown) const override;

 private:
  // Attaches the amount fillers to the tables the store holds by now.
  void AttachAmountHandlers();
  // The bank-account and asset windows read the clearing engine's tables when the store has
  // them, else the trading engine's.
  void BindRiskTables();
  // The STATUS parameter of the received window hides deals by status unless the profile's
  // option keeps them; applied when the option differs from the value applied last.
  void ApplyReceivedNegdealsRule();
  // The session's validator asks the edition's quantity question (or, with false, its own).
  void InstallQuantityWarning(bool install);
  // The session serves only the edition's markets, whatever else the trading system offers.
  void NarrowSessionMarkets();
  // Finds the firm-relations table and the securities' currency-pair columns of a new store;
  // forgets them when the store goes.
  void RememberSessionTables();
  void ForgetSessionTables();
  // The tables a session loads once its order methods are known: the bank and trading
  // accounts, the client codes of the currency market (for users without the firms' client
  // codes), the all-trades caption of investors and the firm relations of a technical centre.
  void LoadSessionStartTables();
  // The firm relations have arrived: the firm filter is checked again.
  void FirmRelationsLoaded(TTarvoJob* job);
  // A new store's columns as the edition shows them: the buy/sell enumeration's INFORMATION
  // wide enough for a description and a swap hint, and shown; the order book without its
  // yield on the currency market.
  void ShapeSessionColumns();
  // The firm and trader whose orders "withdraw by condition" offers: the current row's for
  // an administrator, the user's own otherwise.
  void SetWithdrawByConditionOwner();
  TRvsBrowseAction* BrowseAction(const QString& code);
  // The table of a table action in the main store; null when the store has none.
  TRvsTable* ActionTable(const QString& code);
  bool ActionTableHas(const QString& code, const QString& column);
  // Whether the window serves the currency market.
  static bool ServesCurrency();

  // The bank-account master over "BANKACCID" linked to its windows, and the lookup's list:
  // once a session's tables are in. Freeing switches the filter off.
  void CreateBankAccFilter();
  void FreeBankAccFilter();
  // The session's bank-account master; null without one.
  TMasterPeer* BankAccMaster() const;
  void BankAccFilterChanged();
  // The lookup of the bank-account filter's bar shows the list as it is now.
  void ResetBankAccLookup();
  // The firm of the firm filter while it is on; empty otherwise.
  QString FilteredFirm() const;

  // Of TablesLoaded: the swap texts from "ENUM_BUYSELL", the menu entries and bars by the
  // user's rights, the currency market's settlement codes and auction statistics.
  void TakeSwapTexts();
  // The session's relations: the firm windows over "FIRMID" of the firm tables, the
  // securities windows over "SECBOARD,SECCODE" of the book windows.
  void RegisterSessionRelations();
  void ShowSessionChrome(bool sessionOpen);
  // The positions module's default page on a desktop restored from the last session, once.
  void LoadDefaultLayoutPage();
  void LoadCurrencyTables();

  TGVStorage* fStorage = nullptr;  // owned as a component
  TmdlMMStats* fMMStats = nullptr; // owned as a component once bound
  TAmountHandlers fAmountHandlers;
  std::unique_ptr<TMasterBankAccFilter> fBankAccGlobalFilter;
  std::unique_ptr<TBankAccFilter> fBankAccFilter;
  QString fSavedFilterByBankAccCaption;
  TTableHandlerState fTableHandlers;
  TRecvNegdealsRule fRecvNegdealsRule;
  std::shared_ptr<IOtctResponseManager> fOtctResponses;
  std::shared_ptr<ILiquidationNetting> fLiquidationNetting;
  TCurrencySignalWatch fSignalWatch;
  std::shared_ptr<IUserFirmJunction> fBrokerJoin;
  std::shared_ptr<IPlannedOpsCalculator> fPlannedOps;
  // The packet entry whose provision waits for the trading accounts.
  struct TPendingProvision {
    QString FirmId;
    QString Account;
    // The bank-account filter's account when the request was made; empty when off.
    QString BankAccId;
    TRvsRecord* Packet = nullptr;
  };
  std::optional<TPendingProvision> fPendingProvision;
  TRvsTable* fFirmRelations = nullptr;
  TSecurityColumns fSecurityColumns;
  // The designed caption of "AllTrades", taken before the first session changes it.
  std::optional<QString> fSavedAllTradesCaption;
  TSessionChrome fSessionChrome;
  // Made on first use.
  std::shared_ptr<class TDefaultLayoutPage> fDefaultLayoutPage;
  // Shared with the list's record test, which the list's table may run after the window has
  // gone: the test then takes every account.
  std::shared_ptr<std::unique_ptr<TParamsFilter>> fBankAccFilterParams =
      std::make_shared<std::unique_ptr<TParamsFilter>>();
  // The firm whose accounts the bank-account list shows; empty: every firm's. Shared with the
  // list's record test for the same reason as the list filter.
  std::shared_ptr<QString> fBankAccListFirm = std::make_shared<QString>();
  // Owned by its table, which is remembered so that a view of a table gone is never touched.
  TRvsView* fBankAccList = nullptr;
  TRvsTable* fBankAccListTable = nullptr;
  std::optional<TMainBounds> fLoadedBounds;
};
