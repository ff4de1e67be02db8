// The edition's negotiated-deal book over a store the test made: a swap's book captions its
// sides with the swap formats, a spot book with the plain ones.

#include "Currency/fqBrowseNegdealbookFrame.h"

#include "Core/Desktop/zoMDI.h"
#include "Platform/Ui/QtServices.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoControls/Source/MDI.h"
#include "tests/Core/Desktop/MDIFixture.h"
#include "tests/support/FixtureTables.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Opens deal-book windows on a small desktop and checks the side captions of the quotes table each
// window builds. SetUp registers the window class, fills a store with two securities and three
// deals and makes the desktop manager, so it has to run before Open can find a table. Open creates
// a window for one security code, and CaptionOf then reads labels from that window's quotes. The
// store is shared by the windows through its name, KQ.
class NegdealbookGV : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallQtServices();
    RegisterFactory(TfrBrowseNegdealbookGV::ClassInfo());
    fStore = new TRvsStore(QStringLiteral("KQ"));
    RvsStores()->Add(fStore);
    tt_test::TFixtureTable securities(*fStore, "SECURITIES");
    securities.Chars("SECBOARD", 4)
        .Chars("SECCODE", 12)
        .Chars("INSTRTYPE", 1)
        .Column("LOTSIZE", dtInteger)
        .Key("SECBOARD,SECCODE");
    // The two rows share the board and the lot size and differ in SECCODE and INSTRTYPE. The test
    // expects a swap book for the W row and a plain one for the C row.
    securities.Row({"CNGD", "USD000UTSTOM", "C", 1000}).Row({"CNGD", "USD000TODTOM", "W", 1000});
    tt_test::TFixtureTable book(*fStore, "NEGDEALBOOK");
    book.Column("DEALNO", dtInt64)
        .Chars("SECBOARD", 4)
        .Chars("SECCODE", 12)
        .Chars("BUYSELL", 1)
        .Column("PRICE", dtDouble)
        .Column("QUANTITY", dtInteger)
        .Key("DEALNO");
    // The swap code has a deal on each side, the other code only a buy. The test still expects a
    // sell caption there, so captions must not depend on a side having deals.
    book.Row({Variant(int64_t(1)), "CNGD", "USD000TODTOM", "B", 0.05, 3})
        .Row({Variant(int64_t(2)), "CNGD", "USD000TODTOM", "S", 0.06, 4})
        .Row({Variant(int64_t(3)), "CNGD", "USD000UTSTOM", "B", 92.4, 5});
    // This label is the part after the brackets in the expected captions: "Lots" becomes "(B)
    // Lots" for QUANTITYB. Change both together.
    fStore->FindTable(QStringLiteral("NEGDEALBOOK"))
        ->Columns()
        ->FindColumn(QStringLiteral("QUANTITY"))
        ->SetDisplayLabel(QStringLiteral("Lots"));
    fScreen.resize(700, 400);
    fManager =
        std::make_unique<TMDIManager>(&fHost, [this] { return TMDIPanel::CreateOn(&fScreen); });
    fManager->Snapping().SetEnabled(false);
    fManager->Empty();
  }
  void TearDown() override {
    // The manager goes first because its windows show tables of the store, which is deleted last.
    fManager.reset();
    ClearChildFactories();
    delete fStore;
  }

  TfrBrowseNegdealbookGV* Open(const char* code) {
    auto* action = new TRvsBrowseAction(&fOwner);
    // Nine characters keep the names apart: USD000TOD for one code, USD000UTS for the other.
    action->SetName(QStringLiteral("actNegdealbook") + QString::fromLatin1(code).left(9));
    action->SetCaption(QStringLiteral("Negdealbook"));
    action->SetStore(QStringLiteral("KQ"));
    action->SetTable(QStringLiteral("NEGDEALBOOK"));
    action->SetOptions({boNoLoadTable});
    auto* window = dynamic_cast<TfrBrowseNegdealbookGV*>(fManager->AppendChild(
        &TfrBrowseNegdealbookGV::ClassInfo(), action->Prepare(), TXmlNode(), true));
    if (window == nullptr)
      return nullptr;
    // The security must be in the context before Display, which is the call that shows the book
    // for it.
    TRvsParams* params = window->BrowseContext()->GetParams();
    params->Put(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CNGD")));
    params->Put(QStringLiteral("SECCODE"), Variant(QString::fromLatin1(code)));
    window->Display();
    return window;
  }

  static QString CaptionOf(TfrBrowseNegdealbookGV* window, const char* column) {
    TRvsTable* quotes = window->QuotesTable().Quotes();
    TRvsColumn* found =
        quotes ? quotes->Columns()->FindColumn(QString::fromLatin1(column)) : nullptr;
    // A missing table or column gives an empty caption, so the comparison in the test fails
    // instead of a null pointer being followed.
    return found ? found->DisplayLabel() : QString();
  }

  TRvsStore* fStore = nullptr;
  QWidget fScreen;
  TComponent fOwner;
  tt_test::TFakeHost fHost;
  std::unique_ptr<TMDIManager> fManager;
};

TEST_F(NegdealbookGV, ASwapBookCaptionsItsSidesAsASwap) {
  struct Case {
    const char* Code;
    bool Swap;
    const char* Buy;
    const char* Sell;
  };
  for (const Case& c : {Case{"USD000TODTOM", true, "(S/B) Lots", "(B/S) Lots"},
                        Case{"USD000UTSTOM", false, "(B) Lots", "(S) Lots"}}) {
    SCOPED_TRACE(c.Code);
    TfrBrowseNegdealbookGV* window = Open(c.Code);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->QuotesTable().Quotes(), nullptr);
    EXPECT_EQ(window->IsSwap(), c.Swap);
    EXPECT_EQ(CaptionOf(window, "QUANTITYB"), QString::fromLatin1(c.Buy));
    EXPECT_EQ(CaptionOf(window, "QUANTITYS"), QString::fromLatin1(c.Sell));
    // Freed at the end of the pass, so the second book opens without the first one beside it.
    window->Frame()->Free();
  }
}

} // namespace
