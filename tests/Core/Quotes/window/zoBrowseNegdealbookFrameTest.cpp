// The negotiated-deal book window and its setup page over a store the test made, without a
// session: the extra sort keys, the parameters a saved layout brings back, the query group
// offline, and the page's lists and pending code.

#include "Core/Quotes/zoBrowseNegdealbookFrame.h"

#include "Core/Desktop/zoMDI.h"
#include "Core/Quotes/zoNegdealbookSetupFrame.h"
#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Xml.h"
#include "Platform/Ui/QtServices.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsViewStorages.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsLookup.h"
#include "libraries/TarvoControls/Source/MDI.h"
#include "libraries/TarvoLocale/Source/zoXmlUtils.h"
#include "tests/Core/Desktop/MDIFixture.h"
#include "tests/support/FixtureTables.h"
#include "tests/support/LimitLoadPort.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Runs the window inside a real MDI manager on an offscreen widget, over a global store holding a
// single deal. No session is set up, so whatever a test sees comes from that row, from the
// parameters Open puts, or from a layout the test loads.
class NegdealbookWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallQtServices();
    RegisterFactory(TfrBrowseNegdealbook::ClassInfo());
    fStore = new TRvsStore(QStringLiteral("KQ"));
    // The store joins the global list under the name "KQ", the same name Open gives its action;
    // the two must stay equal for the window to find the table.
    RvsStores()->Add(fStore);
    tt_test::TFixtureTable book(*fStore, "NEGDEALBOOK");
    book.Column("DEALNO", dtInt64)
        .Chars("SECBOARD", 4)
        .Chars("SECCODE", 12)
        .Chars("BUYSELL", 1)
        .Chars("FIRMID", 12)
        .Column("PRICE", dtDouble)
        .Column("QUANTITY", dtInteger)
        .Chars("SETTLECODE", 12)
        .Column("SETTLEDATE", dtDateTime)
        .Column("ORDERNO", dtInt64)
        .Key("DEALNO");
    // ORDERNO differs from DEALNO (1) and exceeds 32 bits, so a sort key that read the wrong
    // column or cut the number short would show at once.
    book.Row({Variant(int64_t(1)), "CNGD", "USD000UTSTOM", "B", "MB0002", 92.4, 5, "T1",
              Variant(TDateTime(46391.0)), Variant(int64_t(5000000001))});
    fScreen.resize(700, 400);
    fManager =
        std::make_unique<TMDIManager>(&fHost, [this] { return TMDIPanel::CreateOn(&fScreen); });
    fManager->Snapping().SetEnabled(false);
    fManager->Empty();
  }
  void TearDown() override {
    // The manager goes first because its windows read the store's records; deleting the store
    // before them would leave the windows with dangling pointers.
    fManager.reset();
    ClearChildFactories();
    delete fStore;
  }

  // Opens the window through the manager, as the desktop would, then names the security of the
  // fixture's only deal. The result is null when the manager made no window of this class, so
  // callers assert on it first. The manager keeps the window; the pointer is valid until TearDown.
  TfrBrowseNegdealbook* Open(const TXmlNode& layout = TXmlNode()) {
    auto* action = new TRvsBrowseAction(&fOwner);
    action->SetName(QStringLiteral("actNegdealbook"));
    action->SetCaption(QStringLiteral("Negdealbook"));
    action->SetStore(QStringLiteral("KQ"));
    action->SetTable(QStringLiteral("NEGDEALBOOK"));
    action->SetOptions({boNoLoadTable});
    auto* window = dynamic_cast<TfrBrowseNegdealbook*>(
        fManager->AppendChild(&TfrBrowseNegdealbook::ClassInfo(), action->Prepare(), layout, true));
    if (window != nullptr) {
      TRvsParams* params = window->BrowseContext()->GetParams();
      params->Put(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CNGD")));
      params->Put(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
    }
    return window;
  }

  // The record is borrowed from the store, and the table must exist and hold a row, as neither is
  // checked here.
  TRvsRecord* FirstDeal() const {
    return static_cast<TRvsRecord*>(
        fStore->FindTable(QStringLiteral("NEGDEALBOOK"))->Records()->GetItem(0));
  }

  TRvsStore* fStore = nullptr;
  QWidget fScreen;
  TComponent fOwner;
  tt_test::TFakeHost fHost;
  std::unique_ptr<TMDIManager> fManager;
};

TEST_F(NegdealbookWindow, QuotesOfOnePriceSortBySettleDateThenNumber) {
  TfrBrowseNegdealbook* window = Open();
  ASSERT_NE(window, nullptr);
  // Index 0 gives the settlement date and index 1 the ORDERNO value; the first index past them
  // returns an empty key, which is how the end of the extra keys is told.
  const TQuoteSortKey date = window->GetExtraHandler(0);
  const TQuoteSortKey number = window->GetExtraHandler(1);
  ASSERT_TRUE(date && number);
  EXPECT_EQ(date(FirstDeal()), 46391);
  // A number beyond 32 bits stays whole.
  EXPECT_EQ(number(FirstDeal()), int64_t(5000000001));
  EXPECT_FALSE(window->GetExtraHandler(2));
}

TEST_F(NegdealbookWindow, ASavedLayoutBringsBackOnlyFirmAndSettleCode) {
  TRvsParams saved;
  saved.Add(QStringLiteral("SETTLECODE"), Variant(QStringLiteral("T0")));
  saved.Add(QStringLiteral("FIRMID"), Variant(QStringLiteral("MB0003")));
  // DEPTH is stored as a well-formed value, so its absence after loading shows that it was refused
  // by name and not lost for being unreadable.
  saved.Add(QStringLiteral("DEPTH"), Variant(5));
  TXmlDocument layout(QStringLiteral("Window"));
  XmlSaveParams(layout.DocumentElement(), QStringLiteral("Params"), saved);
  struct Case {
    const char* Name;
    bool Accepted;
  };
  // The lower-case "settlecode" has to pass, so names are compared without regard to case. SECCODE
  // is refused like DEPTH: a layout must not name the security.
  for (const Case& c : {Case{"FIRMID", true}, Case{"settlecode", true}, Case{"DEPTH", false},
                        Case{"SECCODE", false}})
    EXPECT_EQ(TfrBrowseNegdealbook::AcceptSavedParam(QString::fromLatin1(c.Name)), c.Accepted)
        << c.Name;
  TfrBrowseNegdealbook* window = Open();
  ASSERT_NE(window, nullptr);
  window->LoadPosition(layout.DocumentElement(), lmComplete);
  const TRvsParams* params = window->BrowseContext()->GetParams();
  ASSERT_NE(params->Find(QStringLiteral("FIRMID")), nullptr);
  EXPECT_EQ(VarToStr(params->Get(QStringLiteral("FIRMID"))), QStringLiteral("MB0003"));
  // The test never sets poFirmId itself; after the load the option has to be on the parameter
  // along with its value.
  EXPECT_TRUE(params->Find(QStringLiteral("FIRMID"))->Options().Contains(poFirmId));
  EXPECT_EQ(VarToStr(params->Get(QStringLiteral("SETTLECODE"))), QStringLiteral("T0"));
  EXPECT_EQ(params->Find(QStringLiteral("DEPTH")), nullptr);
}

TEST_F(NegdealbookWindow, OfflineTheQueryIsDisabledAndKept) {
  TfrBrowseNegdealbook* window = Open();
  ASSERT_NE(window, nullptr);
  // The code goes in before the page is made, because InitPropertySheet takes the page's state
  // from the window: a settlement code among the parameters is what ticks the query box below.
  window->BrowseContext()->GetParams()->Put(QStringLiteral("SETTLECODE"),
                                            Variant(QStringLiteral("T1")));
  auto page = window->CreatePropertySheet(nullptr);
  auto* book = dynamic_cast<TfrSetupNegdealbook*>(page.get());
  ASSERT_NE(book, nullptr);
  window->InitPropertySheet(*book);
  // Disabled does not mean empty: the group is locked, yet the box still shows the query as on,
  // and T1 waits as the pending code.
  EXPECT_FALSE(book->Filter->isEnabled());
  EXPECT_TRUE(book->ExtraParams->isChecked());
  EXPECT_TRUE(window->ExtraParams());
  EXPECT_EQ(VarToStr(book->PendingSettleCode()), QStringLiteral("T1"));
  // Offline the page changes nothing: no request is tried, and the query stays.
  tt_test::ScriptedTaskDialogs dialogs;
  // Saved twice: first untouched, then with the query box cleared. The second save is the telling
  // one, since taking the cleared box at its word would drop SETTLECODE from the window.
  window->SavePropertySheet(*book);
  book->ExtraParams->setChecked(false);
  window->SavePropertySheet(*book);
  EXPECT_TRUE(dialogs.Questions().empty());
  EXPECT_NE(window->BrowseContext()->GetParams()->Find(QStringLiteral("SETTLECODE")), nullptr);
}

// Tests the page alone, with no window or manager. The port records the page's load requests and
// answers them only when a test says so, which lets a test choose whether the page is still alive
// by then.
class NegdealbookPage : public ::testing::Test {
 protected:
  NegdealbookPage() {
    tt_test::TFixtureTable securities(fStore, "SECURITIES");
    securities.Chars("SECBOARD", 4)
        .Chars("SECCODE", 12)
        .Chars("SETTLECODE", 12)
        .Key("SECBOARD,SECCODE");
    // Both securities settle at T1, so the code alone cannot tell whose list is shown; the counts
    // can, with two codes for USD000UTSTOM and one for A'B.
    securities.Row({"CNGD", "USD000UTSTOM", "T1"}).Row({"CNGD", "A'B", "T1"});
    tt_test::TFixtureTable codes(fStore, "SEC_SETTLECODE");
    codes.Chars("SECBOARD", 4)
        .Chars("SECCODE", 12)
        .Chars("SETTLECODE", 12)
        .Column("SETTLEDATE", dtDateTime)
        .Key("SECBOARD,SECCODE,SETTLECODE");
    // T0 is added after T1 but has the earlier date, 46387 against 46391, so a list left in the
    // order of adding would start with T1.
    codes.Row({"CNGD", "USD000UTSTOM", "T1", Variant(TDateTime(46391.0))})
        .Row({"CNGD", "USD000UTSTOM", "T0", Variant(TDateTime(46387.0))})
        .Row({"CNGD", "A'B", "T1", Variant(TDateTime(46391.0))});
    tt_test::TFixtureTable firms(fStore, "FIRMS");
    firms.Chars("FIRMID", 12).Chars("FIRMNAME", 30).Column("TYPE", dtInteger).Key("FIRMID");
    // Three cases for the firm list: type 1 is kept, 0x2000 is dropped, and an empty TYPE is kept,
    // which makes the two rows the test expects.
    firms.Row({"MB0001", "Demo Bank", 1})
        .Row({"*CB", "Pseudo", 0x2000})
        .Row({"MB0002", "Second Bank", Variant()});
    // Only the board is common to the tests; each one puts its own SECCODE before calling Prepare.
    fParams.Put(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CNGD")));
  }

  TRvsStore fStore{QStringLiteral("KQ")};
  tt_test::TLimitLoadPort fSession;
  TRvsParams fParams;
};

TEST_F(NegdealbookPage, ListsTheSecuritysCodesAndTheTradingMembers) {
  TfrSetupNegdealbook page;
  fParams.Put(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  page.Prepare(&fSession, &fStore, &fParams);
  ASSERT_NE(page.lcSettleCode->ListSource(), nullptr);
  // By settlement date: T0 first; the other security's code is not listed.
  TRvsView* codes = page.lcSettleCode->ListSource();
  ASSERT_EQ(codes->Count(), 2);
  EXPECT_EQ(VarToStr((*codes->Records())[0]->GetDataN(QStringLiteral("SETTLECODE"))).trimmed(),
            QStringLiteral("T0"));
  // Pseudo firms are left out; a firm without a type is listed.
  ASSERT_NE(page.lcFirm->ListSource(), nullptr);
  EXPECT_EQ(page.lcFirm->ListSource()->Count(), 2);
  // Rows already in the store do not spare the request: the page still asks the session for FIRMS.
  EXPECT_TRUE(std::any_of(fSession.Loads.begin(), fSession.Loads.end(),
                          [](const auto& load) { return load->Table == u"FIRMS"; }));

  // The query's controls follow the box.
  EXPECT_FALSE(page.lcSettleCode->isEnabled());
  page.ExtraParams->setChecked(true);
  // In Qt, setChecked does not emit the clicked signal, so the handler is called by hand.
  page.ExtraParamsClick();
  EXPECT_TRUE(page.lcSettleCode->isEnabled());
  EXPECT_TRUE(page.lcFirm->isEnabled());
  EXPECT_TRUE(page.Firm->isEnabled());

  // A quote in the security's code lists that security's code only.
  TfrSetupNegdealbook quoted;
  fParams.Put(QStringLiteral("SECCODE"), Variant(QStringLiteral("A'B")));
  quoted.Prepare(&fSession, &fStore, &fParams);
  EXPECT_EQ(quoted.lcSettleCode->ListSource()->Count(), 1);
}

TEST_F(NegdealbookPage, ThePendingCodeIsChosenWhenTheCodesArrive) {
  TfrSetupNegdealbook page;
  fParams.Put(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  page.Prepare(&fSession, &fStore, &fParams);
  // The code is set apart from the list and stays pending until SettleCodesLoaded can select its
  // row. The test calls that method directly, in place of an answer from the session.
  page.SetSettleCode(Variant(QStringLiteral("T1")));
  // With the query off nothing is chosen.
  page.SettleCodesLoaded();
  // A negative row means no selection. The pending code must survive this call, because the next
  // one, with the box ticked, still has to find T1.
  EXPECT_LT(page.lcSettleCode->RowIndex(), 0);
  page.ExtraParams->setChecked(true);
  page.SettleCodesLoaded();
  EXPECT_EQ(VarToStr(page.lcSettleCode->KeyValue()), QStringLiteral("T1"));
  // Once chosen, the pending code is cleared, so a later arrival of codes has nothing left to
  // select over the user's choice.
  EXPECT_TRUE(VarIsClear(page.PendingSettleCode()));
}

TEST_F(NegdealbookPage, ACodesAnswerAfterThePageWentReachesNobody) {
  fParams.Put(QStringLiteral("SECCODE"), Variant(QStringLiteral("NEWCODE")));
  // NEWCODE gets a row in SECURITIES but none in SEC_SETTLECODE, so its codes can come only from
  // the session. The table's columns already exist from the fixture's constructor.
  tt_test::TFixtureTable(fStore, "SECURITIES").Row({"CNGD", "NEWCODE", "T1"});
  auto page = std::make_unique<TfrSetupNegdealbook>();
  page->Prepare(&fSession, &fStore, &fParams);
  // The page goes while its requests are still held by the port; each is then answered as
  // successful, the case in which a callback would touch the page.
  page.reset();
  // AddressSanitizer would report a use of the freed page.
  for (size_t i = 0; i < fSession.Loads.size(); ++i)
    fSession.Answer(i, true);
  SUCCEED();
}

} // namespace
