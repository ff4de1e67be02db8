// Transaction requests of the main window's core: confirmed orders sent to the local
// exchange's currency market (the log row completed, the order in ORDERS after a refresh),
// refused and hidden-parameter confirmations, a quiet failure reaching JobFailed without a
// dialog, and the dialog classes found by name in the class registry.

#include "Core/MainForm/zoBaseMainForm.h"

#include "Base/zoAccessManager.h"
#include "Base/zoUtils.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoBaseMainFormWindowServices.h"
#include "Core/MainForm/zoTransactionDialogClass.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Rtl/ActionList.h"
#include "Platform/Rtl/ClassRegistry.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/JxtWorkerFixture.h"
#include "tests/support/MainFormExchangeTest.h"
#include "tests/support/RecordingDialogClass.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/StdString.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace core_test;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

using tt_test::S;

// The port with a scripted answer to the transaction confirmation, recording what it showed.
class TConfirmingUi : public tt_test::FakeMainWindowUi {
 public:
  struct TShown {
    QString Text;
    QString Transaction;
    bool WithParams = false;
    bool Force = false;
    bool Double = false;
    QString Detail;
  };
  bool answer = false;
  std::vector<TShown> shown;
  bool ConfirmTransaction(const QString& text, const QString& transaction,
                          const TRvsParams* shownParams, bool forceConfirm, bool doubleConfirm,
                          const QString& detail) override {
    shown.push_back(
        {text, transaction, shownParams != nullptr, forceConfirm, doubleConfirm, detail});
    return answer;
  }
};

// Records the finished jobs that ExecuteNoUI handed to JobFailed.
class TExecMain : public TfmBaseMain {
 public:
  using TfmBaseMain::TfmBaseMain;
  struct TFailure {
    bool Success = false;
    bool Silent = false;
  };
  std::vector<TFailure> failedCalls;
  void JobFailed(TTarvoJob* job) override {
    failedCalls.push_back({job->Success(), job->Silent()});
    TfmBaseMain::JobFailed(job);
  }
  std::vector<bool> done;
  void Done(TTarvoJob* job) { done.push_back(job->Success()); }

 protected:
  void AfterConnect() override {
    // The user's type comes with USERS.
    TRvsParams params;
    params.Add(QStringLiteral("FIRMID"), Variant(Ulso()->Principal()->FirmId()));
    Ulso()->LoadTable(QStringLiteral("USERS"), &params, false, TTarvoJobDoneEvent(), tltLoad, 0);
    TfmBaseMain::AfterConnect();
  }
};

using tt_test::TRecordingDialogClass;

class TOtherClass : public TRegisteredClass {
 public:
  QString ClassName() const override { return QStringLiteral("TdlgOther"); }
};

void FillOrder(TRvsParams& params, const char* security, double price, int lots) {
  params.Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
  params.Add(QStringLiteral("SECCODE"), Variant(QString::fromLatin1(security)));
  params.Add(QStringLiteral("BUYSELL"), Variant(QStringLiteral("B")));
  params.Add(QStringLiteral("PRICE"), Variant(price));
  params.Add(QStringLiteral("QUANTITY"), Variant(lots));
  params.Add(QStringLiteral("HIDDEN"), Variant(0));
}

class BaseMainFormExecuteTest : public tt_test::MainFormExchangeTest {
 protected:
  BaseMainFormExecuteTest() : MainFormExchangeTest("base-main-form-execute") {}

  std::unique_ptr<TExecMain> MakeMain() {
    auto main = std::make_unique<TExecMain>(fUi, fEdition, fEnv, LibraryFolder());
    main->SetConnection(&fProfile);
    main->Settings().ConfirmQuit = false;
    main->initialize();
    return main;
  }

  // Logs on to the exchange and opens ORDERS; false when the session did not open.
  bool OpenSession(TExecMain& main) {
    fUi.boardChoices.push_back(QStringList{QStringLiteral("CETS")});
    TConnectLogon logon;
    logon.User = QStringLiteral("MU0001");
    logon.Password = QStringLiteral("demo1");
    logon.Profile = QStringLiteral("Local");
    logon.NoCache = true;
    fUi.logons.push_back(logon);
    if (!main.Connect(fProfile) ||
        !PumpUntil([&] { return fUi.sessionsOpened > 0 || !fUi.errors.isEmpty(); }, 8000) ||
        fUi.sessionsOpened == 0)
      return false;
    main.Ulso()->LoadTable(QStringLiteral("ORDERS"), nullptr, false, TTarvoJobDoneEvent(), tltLoad,
                           0);
    return PumpUntil([&] { return Rows(main, "ORDERS") >= 0; });
  }

  static int Rows(TExecMain& main, const char* name) {
    TRvsTable* table = main.Ulso()->FindRvsTable(QString::fromLatin1(name));
    return table ? table->Records()->Count() : -1;
  }
  static TRvsTable* Log(TExecMain& main) {
    return main.Store()->FindTable(QStringLiteral("SYS_TRANSLOG"));
  }
  static QString LogValue(TExecMain& main, int row, const char* column) {
    return VarToStr(Log(main)->Records()->Records(row)->GetDataN(QString::fromLatin1(column)));
  }

  TConfirmingUi fUi;
};

TEST_F(BaseMainFormExecuteTest, ConfirmedOrdersAreSentAndRefusedOnesAreNot) {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  UseExchange(sim);
  auto main = MakeMain();
  ASSERT_TRUE(OpenSession(*main)) << S(fUi.events.join(u','));
  ASSERT_NE(Log(*main), nullptr);
  const int ordersBefore = Rows(*main, "ORDERS");
  const int logBefore = Log(*main)->Records()->Count();

  TRvsParams order;
  FillOrder(order, "USD000UTSTOM", 92.5, 2);
  TExecuteRequest request;
  request.Params = &order;
  request.Transaction = QStringLiteral("ORDER");
  request.Confirmation = QStringLiteral("Buy <quantity> lots of <SecCode> at <PRICE>? <Quantity>");
  request.ConfirmationDetail = QStringLiteral("detail");
  request.OnDone = TTarvoJobDoneEvent(main.get(), &TExecMain::Done);

  // No: nothing reaches the exchange or the log.
  fUi.answer = false;
  EXPECT_FALSE(main->ExecuteRequest(request));
  ASSERT_EQ(fUi.shown.size(), 1u);
  EXPECT_EQ(Log(*main)->Records()->Count(), logBefore);
  PumpFor(300);
  EXPECT_TRUE(main->done.empty());

  // Yes: the text is filled, the parameters shown, the flags passed, and the order is sent.
  fUi.answer = true;
  request.Options = TRvsExecuteOptions{eoDoubleConfirm};
  EXPECT_TRUE(main->ExecuteRequest(request));
  ASSERT_EQ(fUi.shown.size(), 2u);
  EXPECT_EQ(S(fUi.shown[1].Text), "Buy 2 lots of USD000UTSTOM at 92.5? 2");
  EXPECT_EQ(S(fUi.shown[1].Transaction), "ORDER");
  EXPECT_TRUE(fUi.shown[1].WithParams);
  EXPECT_FALSE(fUi.shown[1].Force);
  EXPECT_TRUE(fUi.shown[1].Double);
  EXPECT_EQ(S(fUi.shown[1].Detail), "detail");
  ASSERT_EQ(Log(*main)->Records()->Count(), logBefore + 1);
  EXPECT_EQ(S(LogValue(*main, logBefore, "TRANSACTION")), "KQ:ORDER");
  ASSERT_TRUE(PumpUntil([&] { return !main->done.empty(); }));
  EXPECT_TRUE(main->done.front());
  EXPECT_EQ(S(LogValue(*main, logBefore, "STATUS")), "Y");
  ASSERT_TRUE(PumpUntil([&] { return Rows(*main, "ORDERS") > ordersBefore; }));
  EXPECT_TRUE(main->failedCalls.empty());

  // eoHideParams: the confirmation shows none, the exchange gets them all (the order is
  // accepted, which it is not without its price and quantity).
  request.Options = TRvsExecuteOptions{eoHideParams, eoForceConfirm};
  main->done.clear();
  EXPECT_TRUE(main->ExecuteRequest(request));
  ASSERT_EQ(fUi.shown.size(), 3u);
  EXPECT_FALSE(fUi.shown[2].WithParams);
  EXPECT_TRUE(fUi.shown[2].Force);
  EXPECT_EQ(S(fUi.shown[2].Text), "Buy 2 lots of USD000UTSTOM at 92.5? 2");
  ASSERT_TRUE(PumpUntil([&] { return !main->done.empty(); }));
  EXPECT_TRUE(main->done.front());
  EXPECT_EQ(S(LogValue(*main, logBefore + 1, "STATUS")), "Y");
  EXPECT_TRUE(fUi.errors.isEmpty()) << S(fUi.errors.join(u','));
  main->Disconnect();
  ASSERT_TRUE(PumpUntil([&] { return main->ConnectionState() == mcsDisconnected; }));
}

TEST_F(BaseMainFormExecuteTest, AFailureWithoutACompletionIsQuiet) {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  UseExchange(sim);
  auto main = MakeMain();
  ASSERT_TRUE(OpenSession(*main)) << S(fUi.events.join(u','));
  // From here on any task dialog (a job error) is a failure.
  tt_test::ScriptedTaskDialogs dialogs;
  const qsizetype errorsBefore = fUi.errors.size();
  const qsizetype tasksBefore = fUi.taskTexts.size();
  TRvsParams order;
  FillOrder(order, "NOSUCHSEC", 92.5, 2);
  // No confirmation text: sent at once, with no question.
  TExecuteRequest request;
  request.Params = &order;
  request.Transaction = QStringLiteral("ORDER");
  EXPECT_TRUE(main->ExecuteRequest(request));
  EXPECT_TRUE(fUi.shown.empty());
  ASSERT_TRUE(PumpUntil([&] { return !main->failedCalls.empty(); }));
  ASSERT_EQ(main->failedCalls.size(), 1u);
  EXPECT_FALSE(main->failedCalls[0].Success);
  EXPECT_TRUE(main->failedCalls[0].Silent);
  PumpFor(300);
  EXPECT_EQ(fUi.errors.size(), errorsBefore) << S(fUi.errors.join(u','));
  EXPECT_EQ(fUi.taskTexts.size(), tasksBefore) << S(fUi.taskTexts.join(u','));
  EXPECT_TRUE(dialogs.Questions().empty());
  main->Disconnect();
  ASSERT_TRUE(PumpUntil([&] { return main->ConnectionState() == mcsDisconnected; }));
}

TEST_F(BaseMainFormExecuteTest, DialogClassesAreFoundByName) {
  auto main = MakeMain();
  TRvsParams params;
  params.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  TExecuteRequest request;
  request.Options = TRvsExecuteOptions{eoDialog};
  request.Params = &params;
  request.Confirmation = QStringLiteral("New order");

  // An unknown name is the registry's own error.
  request.Transaction = QStringLiteral("TdlgNoSuchDialog");
  try {
    main->ExecuteRequest(request);
    ADD_FAILURE() << "no error";
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(S(e.Message()), "Class TdlgNoSuchDialog not found");
  }

  // A registered class of another family.
  RegisterClass(std::make_shared<TOtherClass>());
  request.Transaction = QStringLiteral("TdlgOther");
  try {
    main->ExecuteRequest(request);
    ADD_FAILURE() << "no error";
  } catch (const EClassNotFound&) {
    ADD_FAILURE() << "the class is registered";
  } catch (const Exception& e) {
    EXPECT_EQ(S(e.Message()), "Transaction dialog class is not supported (TdlgOther)");
  }
  UnregisterClass(QStringLiteral("TdlgOther"));

  // With two markets the current market's own dialog goes first; without it the plain one.
  auto plain = std::make_shared<TRecordingDialogClass>(QStringLiteral("TdlgOrder"));
  auto own = std::make_shared<TRecordingDialogClass>(QStringLiteral("TdlgOrder") +
                                                     MarketSuffix(mktCurrency));
  RegisterClass(plain);
  request.Transaction = QStringLiteral("TdlgOrder");
  EXPECT_TRUE(main->ExecuteRequest(request));
  EXPECT_EQ(plain->shows, 1);
  EXPECT_EQ(plain->shownStore, main->MainStore());
  EXPECT_EQ(plain->shownParams, std::vector<int>{1});
  EXPECT_EQ(S(plain->shownCaption), "New order");
  RegisterClass(own);
  TRvsStore other(nullptr);
  request.Store = &other;
  EXPECT_TRUE(main->ExecuteRequest(request));
  EXPECT_EQ(plain->shows, 1);
  EXPECT_EQ(own->shows, 1);
  EXPECT_EQ(own->shownStore, &other);
  // The market is that of the active sheet, not the one the session started in: on the
  // clearing sheet the clearing's own dialog answers, and the currency's stays unused.
  auto clearing = std::make_shared<TRecordingDialogClass>(QStringLiteral("TdlgOrder") +
                                                          MarketSuffix(mktClearing));
  RegisterClass(clearing);
  TMDIManager* desktop = main->MDIManager();
  ASSERT_NE(desktop, nullptr);
  ASSERT_NE(desktop->ActiveBoard(), nullptr);
  const TRvsMarketType sheetMarket = desktop->ActiveBoard()->Market();
  desktop->ActiveBoard()->SetMarket(mktClearing);
  ASSERT_EQ(main->CurrentMarket(), mktClearing);
  EXPECT_TRUE(main->ExecuteRequest(request));
  EXPECT_EQ(clearing->shows, 1);
  EXPECT_EQ(own->shows, 1);
  desktop->ActiveBoard()->SetMarket(sheetMarket);
  UnregisterClass(clearing->ClassName());
  UnregisterClass(own->ClassName());
  UnregisterClass(plain->ClassName());
  EXPECT_TRUE(fUi.shown.empty());
}

} // namespace

namespace {

// The catalogue's table actions find the main window as their host: a context is merged with
// the global parameters as it is prepared, a context of no known kind is refused, and a
// window context with no window kind registered opens nothing.
TEST_F(BaseMainFormExecuteTest, TableActionContextsReachTheMainWindow) {
  auto main = MakeMain();
  ASSERT_EQ(main->ActionCatalogue()->ContextHandler(), static_cast<IRvsHandler*>(main.get()));
  auto* list = new TActionList(main->ActionCatalogue());
  main->GlobalParams()->Put(QStringLiteral("USERID"), Variant(QStringLiteral("MU0001")));

  TRvsExecuteAction execute;
  execute.SetName(QStringLiteral("Execute"));
  execute.SetActionList(list);
  execute.Params()->Add(QStringLiteral("TRADERID"), Variant(QStringLiteral("%%USERID")));
  // No window gives an order number: the parameter goes rather than carry its macro.
  execute.Params()->Add(QStringLiteral("ORDERNO"), Variant(QStringLiteral("%ORDERNO")));
  const InterfacePtr<IRvsContext> prepared = execute.Prepare();
  EXPECT_EQ(S(VarToStr(prepared->GetParams()->Get(QStringLiteral("TRADERID")))), "MU0001");
  EXPECT_EQ(prepared->GetParams()->Find(QStringLiteral("ORDERNO")), nullptr);
  EXPECT_EQ(S(VarToStr(main->GlobalParams()->Get(QStringLiteral("MARKETID")))),
            S(MarketSuffix(main->CurrentMarket())));
  EXPECT_EQ(S(VarToStr(execute.Params()->Get(QStringLiteral("ORDERNO")))), "%ORDERNO");

  // The table commands' services (a single trading-time event deleted, say) run an execute
  // context as the window's request: its confirmation is asked, with the placeholders filled;
  // refused, nothing is sent.
  execute.SetTransaction(QStringLiteral("OPR_TIME_RESET"));
  execute.SetConfirmation(QStringLiteral("delete time event of <traderid>"));
  TMainFormWindowServices services(*main);
  services.ExecuteContext(execute.Prepare());
  ASSERT_EQ(fUi.shown.size(), 1u);
  EXPECT_EQ(S(fUi.shown[0].Text), "delete time event of MU0001");
  EXPECT_EQ(S(fUi.shown[0].Transaction), "OPR_TIME_RESET");
  EXPECT_TRUE(main->failedCalls.empty());

  TRvsContextAction plain;
  plain.SetName(QStringLiteral("Plain"));
  plain.SetActionList(list);
  EXPECT_THROW(plain.HandleContext(plain.Prepare()), Exception);

  TRvsBrowseAction browse;
  browse.SetName(QStringLiteral("Browse"));
  browse.SetActionList(list);
  browse.SetOptions({boLateBinding});
  EXPECT_NO_THROW(browse.HandleContext(browse.Prepare()));
  EXPECT_EQ(main->MDIManager()->ActiveChild(), nullptr);
}

} // namespace
