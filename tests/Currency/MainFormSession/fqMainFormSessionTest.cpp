// The currency edition's session hooks through its main window, logged on to the local
// exchange's currency market: the received-negotiated-deals option reaching the windows
// already open when the settings change, the discrete-auction commands by market, role and
// connection, the tables the enabled signals watch, the administrator's menu without the base's
// message entries, the exchanges loaded with the reference tables, the boards without their day
// value and the transfers' multi-line information; failed jobs taken by the over-the-counter
// follow-ups, the liquidation netting given up when the session closes and the quantity
// question in the face unit.

#include "Currency/fqMainForm.h"

#include "Base/zoAccessManager.h"
#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/Renderers/kqRvsFormat.h"
#include "Core/Session/zoJxtExecutor.h"
#include "Core/Session/zoUlso.h"
#include "Core/Signals/zoSignals.h"
#include "Currency/fqSettings.h"
#include "Platform/Ui/QtServices.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoControls/Source/MDI.h"
#include "tests/Currency/support/EditionDesktop.h"
#include "tests/Currency/support/EditionExchange.h"
#include "tests/Currency/support/EditionLogon.h"
#include "tests/Currency/support/EditionSettings.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/JxtWorkerFixture.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <QWidget>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

using namespace core_test;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

QString Q(const char* text) {
  return QString::fromLatin1(text);
}

using tt_test::EditionSettings;

// The main window with its rights' and signal tables' hooks open to the tests.
class TSessionMain : public TfmMain {
 public:
  using TfmMain::GrantActionPermissions;
  using TfmMain::LoadSignalTables;
  using TfmMain::SetupSignals;
  using TfmMain::TfmMain;
};

class MainFormSessionTest : public tt_test::EditionLogonTest<TSessionMain> {
 protected:
  MainFormSessionTest()
      : EditionLogonTest("currency-main-form-session", tt_test::TTableWindows::Open) {}

  // Whether the window has the action now (an absent one is switched off).
  bool Present(const char* code) const {
    TRvsContextAction* action = fMain->FindContextAction(Q(code));
    EXPECT_NE(action, nullptr) << code;
    return action && action->Market() != mktNone;
  }

  // The enabled state of the STATUS parameter of `params`; fails without one.
  static bool StatusEnabled(const TRvsParams* params) {
    const TRvsParam* status = params ? params->Find(QStringLiteral("STATUS")) : nullptr;
    EXPECT_NE(status, nullptr);
    return status && status->Enabled();
  }
};

// ---- the received-negotiated-deals option

TEST_F(MainFormSessionTest, TheReceivedNegdealsOptionReachesTheWindowsAlreadyOpen) {
  EditionSettings settings(fTemp.Path());
  GVProfile()->DoNotHideRecvNegdeals = false;
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  ASSERT_TRUE(LogOn(sim, "MU0001", "demo1"));
  auto* action = dynamic_cast<TRvsBrowseAction*>(fMain->FindContextAction(Q("ReceivedNegdeals")));
  ASSERT_NE(action, nullptr);
  EXPECT_TRUE(StatusEnabled(action->Params()));

  // Two windows of the action, each with its own copy of the parameters: the one the action
  // opens, and a second one beside it.
  fMain->OpenContextWindow(action->Prepare());
  auto* first = dynamic_cast<TfrBaseBrowse*>(fMain->GetActiveBrowser());
  ASSERT_NE(first, nullptr);
  auto* second = dynamic_cast<TfrBaseBrowse*>(fMain->MDIManager()->AppendChild(
      &TfrBaseBrowse::ClassInfo(), action->Prepare(), TXmlNode(), true));
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first);
  second->Display();
  const std::vector<TfrBaseBrowse*> windows = {first, second};

  for (const bool keep : {true, false, true}) {
    SCOPED_TRACE(keep ? "deals kept" : "deals hidden");
    GVProfile()->DoNotHideRecvNegdeals = keep;
    fMain->NotifySettingsChanged();
    EXPECT_EQ(StatusEnabled(action->Params()), !keep);
    for (TfrBaseBrowse* window : windows) {
      ASSERT_EQ(window->GetContext()->GetCode(), Q("ReceivedNegdeals"));
      EXPECT_EQ(StatusEnabled(window->GetContext()->GetParams()), !keep);
    }
    // A window opened now takes the action's state.
    InterfacePtr<IRvsContext> fresh = action->Prepare();
    EXPECT_EQ(StatusEnabled(fresh->GetParams()), !keep);
  }
  // A settings change that leaves the option alone changes nothing, not even a window whose
  // parameter was switched by hand.
  TRvsParam* own = windows[0]->GetContext()->GetParams()->Find(QStringLiteral("STATUS"));
  ASSERT_NE(own, nullptr);
  own->SetEnabled(true);
  fMain->NotifySettingsChanged();
  EXPECT_TRUE(own->Enabled());
  EXPECT_FALSE(StatusEnabled(windows[1]->GetContext()->GetParams()));
}

// ---- the discrete-auction commands

TEST_F(MainFormSessionTest, DiscreteAuctionCommandsAreForItsOperators) {
  struct Case {
    const char* Name;
    const char* User;
    const char* Config;
    bool Present;
  };
  const Case cases[] = {
      {"technical administrator", "MA0001",
       "user MA0001 pw firm=MB0001 type=32768 firmtype=8 role=TechAdmin", true},
      {"central bank", "MC0001", "user MC0001 pw firm=MB0001 firmtype=128 role=CentralBank", true},
      {"clearing administrator", "MK0001", "user MK0001 pw firm=MB0001 role=ClearAdmin", false},
      {"trader", "MU0001", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    tt_test::ExchangeSimOptions options = tt_test::FxMarketOptions();
    if (c.Config)
      options.extraConfig.push_back(c.Config);
    tt_test::ExchangeSim sim{options};
    UseExchange(sim);
    ASSERT_TRUE(LogOn(sim, c.User, c.Config ? "pw" : "demo1"));
    EXPECT_EQ(Present("AdminStartDA"), c.Present);
    EXPECT_EQ(Present("AdminConfirmDA"), c.Present);
    // The role's rights granted again once the session is down leave them out.
    const QString role = AccessManager().UserRoleSafe();
    fMain->Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return fMain->ConnectionState() == mcsDisconnected; }));
    static_cast<TSessionMain&>(*fMain).GrantActionPermissions(role, MarketBit(mktCurrency), ~0U);
    EXPECT_FALSE(Present("AdminStartDA"));
    EXPECT_FALSE(Present("AdminConfirmDA"));
    CloseMain();
  }
}

// ---- signals

TEST_F(MainFormSessionTest, TheEnabledSignalsLoadTheTablesTheyWatch) {
  struct Case {
    const char* Name;
    bool Negdeals;
    bool NegdealTrades;
  };
  const Case cases[] = {
      {"received deals", true, false},
      {"negotiated trades", false, true},
      {"both", true, true},
      {"none", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EditionSettings settings(fTemp.Path());
    TSignalItemList& items = GVProfile()->Signals().Signals();
    items.Find(Q("SignalNegdeals"))->Enabled = c.Negdeals;
    items.Find(Q("SignalNegdealTrades"))->Enabled = c.NegdealTrades;
    // Market trades never signal in this edition.
    EXPECT_FALSE(items.Find(Q("SignalSystemTrades"))->Enabled);
    tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
    ASSERT_TRUE(LogOn(sim, "MU0001", "demo1"));
    ASSERT_FALSE(Opened("NEGDEALS"));
    ASSERT_FALSE(Opened("TRADES"));
    static_cast<TSessionMain&>(*fMain).LoadSignalTables();
    PumpUntil(
        [&] { return Opened("NEGDEALS") == c.Negdeals && Opened("TRADES") == c.NegdealTrades; },
        2000);
    EXPECT_EQ(Opened("NEGDEALS"), c.Negdeals);
    EXPECT_EQ(Opened("TRADES"), c.NegdealTrades);
    CloseMain();
  }
}

// ---- menus

// The visible entries of a top menu of the window's main menu (depth first) running `action`.
int VisibleEntries(const std::vector<TMainFormItem>& items, const QString& action) {
  int count = 0;
  for (const TMainFormItem& item : items) {
    if (!item.Visible)
      continue;
    if (item.Kind == ikAction && item.Action == action)
      ++count;
    count += VisibleEntries(item.Items, action);
  }
  return count;
}

TEST_F(MainFormSessionTest, MessagesAreSentFromTheActionMenuOnly) {
  fMain = MakeMain<TSessionMain>(fUi);
  const std::vector<TMainFormItem>& top = fMain->ActionCatalogue()->MainMenu().Items;
  const auto menu = [&](const char* name) -> const TMainFormItem* {
    for (const TMainFormItem& item : top)
      if (item.Name == Q(name))
        return &item;
    ADD_FAILURE() << name;
    return nullptr;
  };
  const TMainFormItem* admin = menu("AdminMenu");
  const TMainFormItem* actions = menu("ActionMenu");
  ASSERT_TRUE(admin && actions);
  EXPECT_EQ(VisibleEntries(admin->Items, Q("SendMsg")), 0);
  EXPECT_EQ(VisibleEntries(admin->Items, Q("AdminMsgPacket")), 0);
  // The administrator's own entries stay.
  EXPECT_EQ(VisibleEntries(admin->Items, Q("AdminTimeSecNormal")), 1);
  EXPECT_EQ(VisibleEntries(admin->Items, Q("LiqNetting")), 1);
  EXPECT_EQ(VisibleEntries(actions->Items, Q("SendMsg")), 1);
  EXPECT_EQ(VisibleEntries(actions->Items, Q("OrderPacket")), 1);
}

// ---- reference tables and columns

TEST_F(MainFormSessionTest, TheCurrencyMarketLoadsItsExchangesAndShowsNoBoardValue) {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  ASSERT_TRUE(LogOn(sim, "MU0001", "demo1"));
  TRvsTable* exchanges = fMain->MainStore()->FindTable(Q("EXCHANGES"));
  ASSERT_NE(exchanges, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return exchanges->Records()->Count() == 2; }))
      << exchanges->Records()->Count();
  QStringList names;
  for (int i = 0; i < exchanges->Records()->Count(); ++i)
    names << VarToStr(exchanges->Records()->Records(i)->GetDataN(Q("EXCHANGE"))).trimmed();
  names.sort();
  EXPECT_EQ(names, (QStringList{Q("QLPZ"), Q("REGN")}));

  TRvsTable* boards = fMain->MainStore()->FindTable(Q("BOARDS"));
  ASSERT_NE(boards, nullptr);
  EXPECT_GT(boards->Records()->Count(), 0);
  TRvsColumn* value = boards->Columns()->FindColumn(Q("VALTODAY"));
  ASSERT_NE(value, nullptr);
  EXPECT_FALSE(value->Visible());
  EXPECT_TRUE(boards->Columns()->FindColumn(Q("BOARDNAME"))->Visible());
}

// ---- transfers' information

// The local exchange's currency market without the information column of the transfer
// orders (its own market has one).
std::string FxWithoutTransferInfo(const tt_test::TempFolder& folder) {
  namespace fs = std::filesystem;
  const fs::path target = fs::path(folder.Path()) / "fx-traninfo";
  fs::create_directories(target);
  for (const auto& entry : fs::directory_iterator(tt_test::ExchangeSim::DataDir()))
    fs::copy_file(entry.path(), target / entry.path().filename(),
                  fs::copy_options::overwrite_existing);
  std::ifstream in(target / "trade.iface");
  std::stringstream out;
  std::string line;
  bool inTransfers = false;
  while (std::getline(in, line)) {
    if (line.rfind("table ", 0) == 0)
      inTransfers = line.rfind("table SECTRANSFERS ", 0) == 0;
    if (inTransfers && line.find(" TRANINFO ") != std::string::npos)
      continue;
    out << line << '\n';
  }
  in.close();
  std::ofstream(target / "trade.iface", std::ios::trunc) << out.str();
  return (target / "fx.conf").string();
}

TEST_F(MainFormSessionTest, TransferInformationShowsOnOneLine) {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  ASSERT_TRUE(LogOn(sim, "MU0001", "demo1"));
  TRvsTable* transfers = fMain->MainStore()->FindTable(Q("SECTRANSFERS"));
  ASSERT_NE(transfers, nullptr);
  TRvsColumn* info = transfers->Columns()->FindColumn(Q("TRANINFO"));
  ASSERT_NE(info, nullptr);
  auto* formatter = dynamic_cast<TMultilineFormatter*>(info->Formatter().get());
  ASSERT_NE(formatter, nullptr);
  EXPECT_EQ(formatter->FormatValue(info, nullptr, Variant(Q("first\nsecond"))).count(u'\n'), 0);
  // The other columns keep their own texts.
  EXPECT_EQ(transfers->Columns()->FindColumn(Q("BROKERREF"))->Formatter().get(), nullptr);
  EXPECT_TRUE(fMain->PresenceFacts().TransfersHaveTranInfo);

  // Without the column nothing is installed.
  tt_test::ExchangeSimOptions options = tt_test::FxMarketOptions();
  options.config = FxWithoutTransferInfo(fTemp);
  tt_test::ExchangeSim plain{options};
  ASSERT_TRUE(LogOn(plain, "MU0001", "demo1"));
  transfers = fMain->MainStore()->FindTable(Q("SECTRANSFERS"));
  ASSERT_NE(transfers, nullptr);
  EXPECT_EQ(transfers->Columns()->FindColumn(Q("TRANINFO")), nullptr);
  EXPECT_FALSE(fMain->PresenceFacts().TransfersHaveTranInfo);
}

// ---- failed jobs

// Takes the failed jobs whose error mentions `fTaken` (none when empty) and counts what it is
// offered.
class TFollowUps : public IOtctResponseManager {
 public:
  explicit TFollowUps(QString taken) : fTaken(std::move(taken)) {}
  bool Handle(TTarvoJob* job) override {
    ++Offered;
    return !fTaken.isEmpty() && job->ErrorMsg().contains(fTaken);
  }
  int Offered = 0;

 private:
  QString fTaken;
};

TEST_F(MainFormSessionTest, FailedJobsGoToTheFollowUpsFirst) {
  struct Case {
    const char* Name;
    bool Manager;
    const char* Taken;
    bool Reported;
  };
  const Case cases[] = {
      {"taken by the follow-ups", true, "NOSUCH", false},
      {"left by the follow-ups", true, "", true},
      {"no follow-ups", false, "", true},
  };
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  ASSERT_TRUE(LogOn(sim, "MU0001", "demo1"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto followUps = std::make_shared<TFollowUps>(Q(c.Taken));
    fMain->SetOtctResponseManager(c.Manager ? followUps : nullptr);
    tt_test::ScriptedTaskDialogs dialogs;
    if (c.Reported)
      dialogs.Answer(mrClose);
    TRvsParams params;
    params.Add(Q("SECBOARD"), Q("CETS"));
    params.Add(Q("SECCODE"), Q("NOSUCH"));
    params.Add(Q("BUYSELL"), Q("B"));
    params.Add(Q("PRICE"), Q("92.5"));
    params.Add(Q("QUANTITY"), 1);
    bool done = false;
    struct TDone {
      TfmMain* Main;
      bool* Done;
      QString Error;
      void Finished(TTarvoJob* job) {
        *Done = true;
        Error = job->ErrorMsg();
        Main->JobFailed(job);
      }
    } handler{fMain.get(), &done, QString()};
    fMain->Ulso()->Execute(Q("ORDER"), &params, TTarvoJobDoneEvent(&handler, &TDone::Finished), 0,
                           0);
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    ASSERT_TRUE(handler.Error.contains(Q("NOSUCH"))) << handler.Error.toStdString();
    if (c.Reported)
      EXPECT_TRUE(PumpUntil([&] { return dialogs.Questions().size() == 1U; }));
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(dialogs.Questions().size(), c.Reported ? 1U : 0U);
    EXPECT_EQ(followUps->Offered, c.Manager ? 1 : 0);
  }
  fMain->SetOtctResponseManager(nullptr);
}

// ---- the dialogs of a session

class TNetting : public ILiquidationNetting {
 public:
  void Cancel() override { ++Cancelled; }
  int Cancelled = 0;
};

TEST_F(MainFormSessionTest, TheLiquidationNettingIsGivenUpWhenTheSessionCloses) {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  ASSERT_TRUE(LogOn(sim, "MU0001", "demo1"));
  auto netting = std::make_shared<TNetting>();
  fMain->SetLiquidationNetting(netting);
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(netting->Cancelled, 0);
  fMain->Disconnect();
  ASSERT_TRUE(PumpUntil([&] { return fMain->ConnectionState() == mcsDisconnected; }));
  EXPECT_EQ(netting->Cancelled, 1);
}

// ---- the quantity question

// The session's validator asks the edition's question about a breach of the quantity rule of
// a security with a face unit (here a real row of the session's securities).
TEST_F(MainFormSessionTest, AQuantityBreachIsPutInTheFaceUnit) {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  ASSERT_TRUE(LogOn(sim, "MU0001", "demo1"));
  TValidationManager* validator = fMain->Ulso()->Validator();
  ASSERT_NE(validator, nullptr);
  ASSERT_TRUE(validator->OnWarning());
  TRvsTable* securities = fMain->MainStore()->FindTable(Q("SECURITIES"));
  ASSERT_NE(securities, nullptr);
  fMain->Ulso()->LoadTable(Q("SECURITIES"), nullptr, false, TTarvoJobDoneEvent(), tltLoad, 0);
  TRvsRecord* usd = nullptr;
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (int i = 0; i < securities->Records()->Count() && !usd; ++i) {
          TRvsRecord* row = securities->Records()->Records(i);
          if (VarToStr(row->GetDataN(Q("SECCODE"))).trimmed() == Q("USD000UTSTOM") &&
              VarToStr(row->GetDataN(Q("SECBOARD"))).trimmed() == Q("CETS"))
            usd = row;
        }
        return usd != nullptr;
      },
      5000));
  const auto warn = [&](const char* parameter, const char* value) {
    TValidationWarningInfo info;
    info.Reason = Q("The order breaks a rule");
    info.Transaction = Q("ORDER");
    info.ParamName = Q(parameter);
    info.ParamValue = TFixed::Parse(Q(value));
    info.SecRow = usd;
    info.Buttons = {mrYes, mrNo};
    return validator->OnWarning()(validator, &info);
  };
  struct Case {
    const char* Parameter;
    const char* Value;
    int32_t Answer;
    const char* Text;
  };
  // 12 lots of 1000 USD; a question closed without an answer refuses.
  const Case cases[] = {{"QTY", "12", mrYes, "with quantity 12000 USD"},
                        {"QUANTITY", "3", mrNo, "with quantity 3000 USD"},
                        {"QTY", "1", mrNone, "with quantity 1000 USD"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    tt_test::ScriptedTaskDialogs dialogs;
    dialogs.Answer(c.Answer, Q(c.Text));
    EXPECT_EQ(warn(c.Parameter, c.Value), c.Answer == mrNone ? mrNo : c.Answer);
    ASSERT_EQ(dialogs.Questions().size(), 1U);
    const TTaskDialogRequest& question = dialogs.Questions()[0];
    EXPECT_TRUE(question.Text.startsWith(Q("You enter REGULAR order")))
        << question.Text.toStdString();
    EXPECT_EQ(question.Caption, Q("ORDER"));
    EXPECT_EQ(question.Buttons, (std::vector<int32_t>{mrYes, mrNo}));
    EXPECT_EQ(question.DefaultButton, mrNo);
  }
  {
    SCOPED_TRACE("other rules");
    tt_test::ScriptedTaskDialogs dialogs;
    EXPECT_EQ(warn("PRICE", "99"), 0);
    EXPECT_EQ(warn("AMOUNT", "12000"), 0);
    EXPECT_TRUE(dialogs.Questions().empty());
  }
}

// ---- the signals raised

// Inserts or changes the row of `table` with these values (the key among them).
void PutRow(TRvsTable* table, std::initializer_list<std::pair<const char*, Variant>> values) {
  std::vector<Variant> row(size_t(table->Columns()->Count()));
  for (const auto& [name, value] : values) {
    TRvsColumn* column = table->Columns()->FindColumn(Q(name));
    ASSERT_NE(column, nullptr) << name;
    row[size_t(column->Index())] = value;
  }
  ASSERT_NE(table->Upsert(row), nullptr);
}

TEST_F(MainFormSessionTest, SignalsRiseOnReceivedDealsAndNegotiatedTrades) {
  struct Case {
    const char* Name;
    bool Negdeals;
    bool NegdealTrades;
  };
  const Case cases[] = {
      {"both on", true, true}, {"deals only", true, false}, {"none", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EditionSettings settings(fTemp.Path());
    TSignalItemList& items = GVProfile()->Signals().Signals();
    items.Find(Q("SignalNegdeals"))->Enabled = c.Negdeals;
    items.Find(Q("SignalNegdealTrades"))->Enabled = c.NegdealTrades;
    tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
    ASSERT_TRUE(LogOn(sim, "MU0001", "demo1"));
    QStringList raised;
    fMain->OnSignal = [&](const TCurrencySignal& signal, TRvsRecord* row) {
      const char* key = signal.Kind == 100 ? "DEALNO" : "TRADENO";
      raised << QString::number(signal.Kind) + u':' + signal.Item + u':' +
                    VarToStr(row->GetDataN(Q(key)));
    };
    TRvsTable* deals = fMain->MainStore()->FindTable(Q("NEGDEALS"));
    TRvsTable* trades = fMain->MainStore()->FindTable(Q("TRADES"));
    ASSERT_TRUE(deals && trades);
    // An open deal does not signal, an accepted one does, and so does an open deal accepted.
    PutRow(deals, {{"DEALNO", 901}, {"STATUS", Q("O")}});
    PutRow(deals, {{"DEALNO", 902}, {"STATUS", Q("M")}});
    PutRow(deals, {{"DEALNO", 901}, {"STATUS", Q("M")}});
    // Market trades stay silent while negotiated-deal trades signal.
    PutRow(trades, {{"TRADENO", 801}, {"TRADETYPE", Q("N")}});
    PutRow(trades, {{"TRADENO", 802}, {"TRADETYPE", Q("T")}});
    QStringList expected;
    if (c.Negdeals)
      expected << Q("100:SignalNegdeals:902") << Q("100:SignalNegdeals:901");
    if (c.NegdealTrades)
      expected << Q("130:SignalNegdealTrades:802");
    EXPECT_EQ(raised, expected);
    // The signals menu counts them: a row signalled twice once, each entry in its kind's
    // place after the schedule's, bold while unseen; the button shows how many are.
    TSignalManager* signalMenu = fMain->SignalManager();
    ASSERT_NE(signalMenu, nullptr);
    TSignalItem* dealsItem = signalMenu->ItemByCode(Q("ReceivedNegdeals"));
    TSignalItem* tradesItem = signalMenu->ItemByCode(Q("Trades"));
    EXPECT_EQ(dealsItem != nullptr, c.Negdeals);
    EXPECT_EQ(tradesItem != nullptr, c.NegdealTrades);
    if (dealsItem) {
      EXPECT_EQ(dealsItem->EverSignalled.Count(), 2);
      EXPECT_EQ(dealsItem->Position, 100);
      EXPECT_TRUE(dealsItem->Bold);
      EXPECT_TRUE(dealsItem->Caption.endsWith(Q(": \t2/2"))) << dealsItem->Caption.toStdString();
    }
    if (tradesItem) {
      EXPECT_EQ(tradesItem->EverSignalled.Count(), 1);
      EXPECT_EQ(tradesItem->Position, 130);
    }
    EXPECT_EQ(signalMenu->TotalActivated(), int(c.Negdeals) + int(c.NegdealTrades));
    ASSERT_FALSE(signalMenu->Entries().empty());
    EXPECT_EQ(signalMenu->Entries().front().Code, Q("Schedule"));
    EXPECT_TRUE(signalMenu->Entries()[1].Separator);

    // Set up again with everything off, nothing watches any more.
    items.Find(Q("SignalNegdeals"))->Enabled = false;
    items.Find(Q("SignalNegdealTrades"))->Enabled = false;
    static_cast<TSessionMain&>(*fMain).SetupSignals();
    raised.clear();
    PutRow(deals, {{"DEALNO", 903}, {"STATUS", Q("M")}});
    PutRow(trades, {{"TRADENO", 803}, {"TRADETYPE", Q("T")}});
    EXPECT_TRUE(raised.isEmpty());
    EXPECT_EQ(signalMenu->ItemByCode(Q("ReceivedNegdeals")), nullptr);
    EXPECT_EQ(signalMenu->ItemByCode(Q("Trades")), nullptr);
    EXPECT_EQ(signalMenu->TotalActivated(), 0);
    fMain->OnSignal = nullptr;
    CloseMain();
  }
}

// Market trades take the place of negotiated-deal trades when their item is on.
TEST(CurrencySignals, MarketTradesReplaceNegotiatedTrades) {
  TSignalItemList items;
  for (const char* name : {"SignalNegdeals", "SignalSystemTrades", "SignalNegdealTrades"})
    items.Add(std::make_unique<TSignalItemSettings>(Q(name), Q(name), QString()));
  const auto kinds = [&] {
    QStringList list;
    for (const TCurrencySignal& signal : CurrencySignals(items))
      list << QString::number(signal.Kind) + u':' + signal.Action + u':' + signal.Item;
    return list;
  };
  items.Find(Q("SignalNegdeals"))->Enabled = true;
  items.Find(Q("SignalSystemTrades"))->Enabled = true;
  items.Find(Q("SignalNegdealTrades"))->Enabled = true;
  EXPECT_EQ(kinds(), (QStringList{Q("100:ReceivedNegdeals:SignalNegdeals"),
                                  Q("120:Trades:SignalSystemTrades")}));
  items.Find(Q("SignalSystemTrades"))->Enabled = false;
  EXPECT_EQ(kinds(), (QStringList{Q("100:ReceivedNegdeals:SignalNegdeals"),
                                  Q("130:Trades:SignalNegdealTrades")}));
  items.Find(Q("SignalNegdeals"))->Enabled = false;
  items.Find(Q("SignalNegdealTrades"))->Enabled = false;
  EXPECT_TRUE(kinds().isEmpty());
}

// ---- the provision of an order packet

class TJunction : public IUserFirmJunction {
 public:
  QString FirmOfUser(const QString& user) override {
    return user == Q("MU0002") ? Q("MB0002") : QString();
  }
};

// Records what the calculator was opened with.
class TCalculator : public IPlannedOpsCalculator {
 public:
  void ShowModal(const TRvsParams& params, TRvsRecord* packet) override {
    const TRvsParam* bank = params.Find(Q("BANKACCID"));
    Shown << VarToStr(params.Get(Q("FIRMID"))) + u'/' + (bank ? VarToStr(bank->Value()) : Q("-"));
    Packets.push_back(packet);
  }
  QStringList Shown;
  std::vector<TRvsRecord*> Packets;
};

TEST_F(MainFormSessionTest, APacketsProvisionIsCalculatedForItsFirmAndBankAccount) {
  // An administrator, whose packet entries may name the users of other firms.
  tt_test::ExchangeSimOptions options = tt_test::FxMarketOptions();
  options.extraConfig.push_back("user MA0001 pw firm=MB0001 type=32768 firmtype=8 role=TechAdmin");
  tt_test::ExchangeSim sim{options};
  ASSERT_TRUE(LogOn(sim, "MA0001", "pw"));
  auto calculator = std::make_shared<TCalculator>();
  fMain->SetPlannedOpsCalculator(calculator);
  TRvsStore packets(Q("packets"));
  TRvsTable* entries = packets.Tables()->Add(Q("SYS_PKT_ORDERS"));
  for (const char* name : {"ENTRY", "USERFIRMID", "ACCOUNT"})
    entries->Columns()->Add(Q(name), dtChars)->SetLength(12);
  entries->SetPrimaryKey(Q("ENTRY"));
  struct Case {
    const char* Name;
    bool Junction;
    const char* User;
    const char* Account;
    const char* Shown;
  };
  const Case cases[] = {
      {"own firm, clients' account", false, "", "MB0001TA0002", "MB0001/MB0001BA0002"},
      // The session lists its own firm's trading accounts only.
      {"another user's firm", true, "MU0002", "MB0002TA0001", "MB0002/-"},
      {"a user without the lookup", false, "MU0002", "MB0001TA0001", "MB0001/MB0001BA0001"},
      {"an unknown user", true, "XX0001", "MB0001TA0001", "MB0001/MB0001BA0001"},
      {"an account of another firm", false, "", "MB0002TA0001", "MB0001/-"},
  };
  int entry = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    fMain->SetBrokerJoin(c.Junction ? std::make_shared<TJunction>() : nullptr);
    TRvsRecord* packet = entries->Upsert(
        {Variant(QString::number(++entry)), Variant(Q(c.User)), Variant(Q(c.Account))});
    ASSERT_NE(packet, nullptr);
    calculator->Shown.clear();
    calculator->Packets.clear();
    fMain->CalculateOrderPacketProvision(packet);
    // Nothing opens before the trading accounts have arrived.
    EXPECT_TRUE(calculator->Shown.isEmpty());
    ASSERT_TRUE(PumpUntil([&] { return !calculator->Shown.isEmpty(); }));
    EXPECT_EQ(calculator->Shown, QStringList{Q(c.Shown)})
        << calculator->Shown.join(u',').toStdString();
    EXPECT_EQ(calculator->Packets, std::vector<TRvsRecord*>{packet});
  }
  // Asked twice before the accounts arrive, the calculator opens once, for the entry asked last.
  TRvsRecord* first =
      entries->Upsert({Variant(Q("98")), Variant(Q("")), Variant(Q("MB0001TA0001"))});
  TRvsRecord* last =
      entries->Upsert({Variant(Q("99")), Variant(Q("")), Variant(Q("MB0001TA0002"))});
  calculator->Shown.clear();
  calculator->Packets.clear();
  fMain->CalculateOrderPacketProvision(first);
  fMain->CalculateOrderPacketProvision(last);
  ASSERT_TRUE(PumpUntil([&] { return !calculator->Shown.isEmpty(); }));
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(calculator->Shown, QStringList{Q("MB0001/MB0001BA0002")});
  EXPECT_EQ(calculator->Packets, std::vector<TRvsRecord*>{last});
}

} // namespace
