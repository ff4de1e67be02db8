// The multi-board levels over MARKETS, BOARDS, INSTRUMENTS and SECUNIQ, the firm or trader
// choice with its exclusive levels, and the packing of a board and security into SECUNIQ.

#include "Repository/TransElem/zoTransElemIdMBISecFrame.h"

#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Grid/RvsLookupModel.h"
#include "tests/support/ElementDialog.h"
#include "tests/support/ElementPort.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using tt_test::TdlgTestElements;

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// The packed key is "0", the board padded on the left to four characters, then the security code.
// On success it replaces BOARDID and SECCODE; otherwise the list stays as it was.
TEST(PackSecUniq, PacksABoardAndSecurityWithoutAnotherLevel) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> params;
    const char* secUniq; // null: unchanged
  };
  // "EQ" becomes "  EQ", giving "0  EQSBER". The next two rows hold a market or an instrument
  // beside the pair, and the last has no security, so none of them is packed.
  const Case cases[] = {
      {{{"BOARDID", "CETS"}, {"SECCODE", "USD000UTSTOM"}}, "0CETSUSD000UTSTOM"},
      {{{"BOARDID", "EQ"}, {"SECCODE", "SBER"}}, "0  EQSBER"},
      {{{"MARKETID", "FX"}, {"BOARDID", "CETS"}, {"SECCODE", "USD000UTSTOM"}}, nullptr},
      {{{"INSTRID", "CURR"}, {"BOARDID", "CETS"}, {"SECCODE", "USD000UTSTOM"}}, nullptr},
      {{{"BOARDID", "CETS"}}, nullptr},
  };
  for (const Case& c : cases) {
    TRvsParams params;
    for (const auto& [name, value] : c.params)
      params.Put(S(name), Variant(S(value)));
    SCOPED_TRACE(params.Count());
    PackSecUniq(&params);
    if (!c.secUniq) {
      // The count catches a parameter that was removed or added although no key was built.
      EXPECT_EQ(params.Count(), int(c.params.size()));
      EXPECT_EQ(params.Find(S("SECUNIQ")), nullptr);
      continue;
    }
    EXPECT_EQ(VarToStr(params.Get(S("SECUNIQ"))), S(c.secUniq));
    EXPECT_EQ(params.Find(S("BOARDID")), nullptr);
    EXPECT_EQ(params.Find(S("SECCODE")), nullptr);
  }
}

// Small tables for each level and for both kinds of owner, with one security on each of two
// boards, so that narrowing by board changes the row count from 2 to 1.
struct TMBIFixture : ::testing::Test {
  TMBIFixture() {
    tt_test::TFixtureTable markets(data.store, "MARKETS");
    markets.Chars("MARKETID", 4).Chars("MARKETNAME", 20).Key("MARKETID");
    // The second market has an empty name on purpose; it must be missing from the market box.
    markets.Row({"FX", "Currency"}).Row({"HID", ""});
    tt_test::TFixtureTable instruments(data.store, "INSTRUMENTS");
    instruments.Chars("INSTRID", 4).Chars("INSTRNAME", 20).Key("INSTRID");
    instruments.Row({"CURR", "Currencies"});
    tt_test::TFixtureTable secUniq(data.store, "SECUNIQ");
    secUniq.Chars("SECCODE", 12).Chars("SHORTNAME", 20).Key("SECCODE");
    secUniq.Row({"USD000UTSTOM", "USDRUB_TOM"}).Row({"CNYRUB_TOM", "CNYRUB_TOM"});
    tt_test::TFixtureTable firms(data.store, "FIRMS");
    firms.Chars("FIRMID", 12).Chars("FIRMNAME", 20).Key("FIRMID");
    firms.Row({"MB0001", "First"}).Row({"MB0002", "Second"});
    tt_test::TFixtureTable users(data.store, "USERS");
    users.Chars("USERID", 12).Chars("USERNAME", 20).Chars("FIRMID", 12).Key("USERID");
    users.Row({"MU0001", "Trader", "MB0001"});
    data.Board("CETS", "Main").Board("CNGD", "Negotiated");
    data.Sec("CETS", "USD000UTSTOM", "USDRUB_TOM").Sec("CNGD", "CNYRUB_TOM", "CNYRUB_TOM");
  }
  tt_test::TElementStore data;
  tt_test::TElementPort port;
  // Set anew by each Open, so after a second dialog is opened it no longer refers to the first.
  TfrmTransElemIdMBISec* frame = nullptr;
  tt_test::TElementDialogMeta meta{
      &port, [this](TdlgTestElements& dialog) { frame = dialog.Add<TfrmTransElemIdMBISec>(); }};
};

// Chooses the levels one after another in a single dialog and checks what each choice clears, then
// opens a second dialog for the trader case.
TEST_F(TMBIFixture, AFirmOrATraderAndExclusiveLevels) {
  auto dialog = meta.Open(&data.store);
  TRvsParams firm;
  // The presence of FIRMID decides between firm and trader; the caption, the list and the gathered
  // name follow from it.
  firm.Put(S("FIRMID"), Variant(S("MB0002")));
  firm.Put(S("BOARDID"), Variant(S("CETS")));
  dialog->RestoreParams(&firm);
  EXPECT_FALSE(frame->UserIdMode);
  EXPECT_EQ(frame->lcId()->Caption(), S("Firm:"));
  // The firm stands above the levels in the frame's order (the window's and the focus's).
  const auto& rows = frame->Controls();
  // Compares positions in the control list: the iterator found first belongs to the control that
  // stands higher.
  EXPECT_LT(std::find(rows.begin(), rows.end(), frame->lcId()),
            std::find(rows.begin(), rows.end(), frame->lcMarket()));
  EXPECT_EQ(frame->lcId()->RowCount(), 2);
  EXPECT_EQ(frame->lcId()->DropDownCount(), 8);
  EXPECT_EQ(VarToStr(frame->lcId()->KeyValue()).trimmed(), S("MB0002"));
  // A market without a name is not offered.
  EXPECT_EQ(frame->lcMarket()->RowCount(), 1);
  EXPECT_TRUE(frame->lcBoard()->HasRow());
  EXPECT_TRUE(dialog->InputAccepted());

  // Levels are exclusive.
  frame->lcSec()->SetKeyValue(Variant(S("CNYRUB_TOM")));
  // An instrument excludes both the board and the security, so two boxes are emptied by this one
  // choice.
  frame->lcInstr()->SetKeyValue(Variant(S("CURR")));
  EXPECT_FALSE(frame->lcBoard()->HasRow());
  EXPECT_FALSE(frame->lcSec()->HasRow());
  frame->lcMarket()->SetKeyValue(Variant(S("FX")));
  EXPECT_FALSE(frame->lcInstr()->HasRow());
  // Board and security form one level together: choosing them clears the market but neither clears
  // the other.
  frame->lcBoard()->SetKeyValue(Variant(S("CNGD")));
  frame->lcSec()->SetKeyValue(Variant(S("CNYRUB_TOM")));
  EXPECT_FALSE(frame->lcMarket()->HasRow());
  TRvsParams gathered;
  dialog->GatherParams(&gathered);
  // Exactly FIRMID, BOARDID and SECCODE: the cleared levels leave no empty parameters behind,
  // which PackSecUniq relies on below, since a market or instrument would stop the packing.
  ASSERT_EQ(gathered.Count(), 3);
  EXPECT_EQ(gathered.Items(0)->Name(), S("FIRMID"));
  EXPECT_EQ(VarToStr(gathered.Get(S("BOARDID"))), S("CNGD"));
  EXPECT_EQ(gathered.Find(S("MARKETID")), nullptr);
  EXPECT_EQ(gathered.Find(S("INSTRID")), nullptr);
  // "0", "CNGD" and "CNYRUB_TOM" are joined; the board already has four characters, so no blanks
  // are added.
  PackSecUniq(&gathered);
  EXPECT_EQ(VarToStr(gathered.Get(S("SECUNIQ"))), S("0CNGDCNYRUB_TOM"));

  // Without FIRMID: a trader.
  auto trader = meta.Open(&data.store);
  TRvsParams user;
  user.Put(S("USERID"), Variant(S("MU0001")));
  trader->RestoreParams(&user);
  EXPECT_TRUE(frame->UserIdMode);
  EXPECT_EQ(frame->lcId()->Caption(), S("Trader:"));
  EXPECT_EQ(VarToStr(frame->lcId()->KeyValue()).trimmed(), S("MU0001"));
  TRvsParams gatheredUser;
  trader->GatherParams(&gatheredUser);
  EXPECT_EQ(VarToStr(gatheredUser.Get(S("USERID"))).trimmed(), S("MU0001"));
  // No level was given for the trader, so USERID is the whole result.
  EXPECT_EQ(gatheredUser.Count(), 1);
}

// The first dialog tests the board filter on securities, the second the auction market, which is
// set on the port before that dialog is opened.
TEST_F(TMBIFixture, ABoardNarrowsTheSecuritiesUnderTheFilterAndAnAuctionHasNoInstruments) {
  auto dialog = meta.Open(&data.store);
  TRvsParams none;
  dialog->RestoreParams(&none);
  EXPECT_EQ(frame->lcSec()->RowCount(), 2);
  frame->lcBoard()->SetKeyValue(Variant(S("CNGD")));
  // With the filter off, a chosen board leaves both securities in the list.
  EXPECT_EQ(frame->lcSec()->RowCount(), 2);
  // Switching the filter on applies it at once to the board already chosen; no new choice is
  // needed.
  frame->SetSecBoardFilter(true);
  EXPECT_EQ(frame->lcSec()->RowCount(), 1);
  frame->lcBoard()->SetKeyValue(Variant(S("CETS")));
  ASSERT_EQ(frame->lcSec()->RowCount(), 1);
  // One row remains for either board, so the count cannot tell whether the list followed the
  // change; the key does.
  EXPECT_EQ(VarToStr(frame->lcSec()->Model().RecordKey(frame->lcSec()->Row(0))).trimmed(),
            S("USD000UTSTOM"));

  // The market types are a set of bits, here with the auction bit alone.
  port.Markets = TRvsMarketTypes(1u << mktAuction);
  // The first dialog used the same port, so the count before and after is compared instead of
  // expecting zero loads.
  const qsizetype instrumentLoads = port.Loaded.count(S("INSTRUMENTS"));
  auto auction = meta.Open(&data.store);
  EXPECT_EQ(port.Loaded.count(S("INSTRUMENTS")), instrumentLoads);
  EXPECT_FALSE(frame->lcInstr()->Visible());
  EXPECT_FALSE(frame->lcInstr()->Enabled());
  EXPECT_TRUE(frame->lcMarket()->Visible());
}

} // namespace
