// The order-information dialog filled from an order, a negotiated deal and a swap record: names
// from the reference tables, the counterparty row, the direction's colour and caption, the
// order-only rows.

#include "Currency/fqOrderInfoDialog.h"

#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "tests/support/InfoDialogsFixture.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fills the order-information dialog from hand-written field lists and reads the result straight
// from its widgets, without showing it. The fixture object fData stands in for the program's data:
// it gives the dialog its enumeration texts and colours, and the names of users, firms, boards and
// securities. Each test builds a record with Record, passes it to Fill once and compares texts,
// titles and enabled states. A record with DEALNO is expected to come out as a negotiated deal,
// one with ORDERNO as an order.
class OrderInfoDialog : public ::testing::Test {
 protected:
  OrderInfoDialog() {
    // The key is an enumeration name with a constant, so the same B reads "Buy" under TBuySell and
    // "Buy/Sell" under TSwapOperation. A single blank is a constant of its own: it gives "Put in
    // queue" for TImmCancel, whereas a field that is absent gives no text.
    fData.Enums = {{{"TBuySell", "B"}, "Buy"},
                   {{"TBuySell", "S"}, "Sell"},
                   {{"TSwapOperation", "B"}, "Buy/Sell"},
                   {{"TMktLimit", "L"}, "Limit"},
                   {{"TImmCancel", " "}, "Put in queue"},
                   {{"TSplitFlag", "S"}, "By trade price"},
                   {{"TEntryType", " "}, "Price"}};
    // Only B has a colour, which leaves S to exercise the dialog's default. The value is laid out
    // as alpha, red, green, blue, so FF in front makes it opaque.
    fData.Colors = {{u'B', 0xFFCCE5FF}};
  }

  // The tests pass the returned object straight to Fill, so the parameters are destroyed when that
  // statement ends. The checks after it see only what the dialog kept for itself.
  static std::unique_ptr<TRvsParams>
  Record(std::initializer_list<std::pair<const char*, Variant>> fields) {
    auto params = std::make_unique<TRvsParams>();
    for (const auto& [name, value] : fields)
      params->Add(QString::fromLatin1(name), value);
    return params;
  }
  static QRgb PanelColor(const TdlgOrderInfo& dialog) {
    // Reads the colour set in the panel's palette, not a painted pixel, so the dialog need not be
    // visible.
    return dialog.BuySellPanel->palette().color(QPalette::Window).rgba();
  }

  tt_test::TInfoDialogsFixture fData;
};

TEST_F(OrderInfoDialog, AnOrderWithoutCounterparty) {
  TdlgOrderInfo dialog(fData);
  // CPFIRMID and ENTRYTYPE are left out on purpose for the checks below: the first decides the
  // counterparty row, the second tests a missing constant.
  dialog.Fill(*Record({{"ORDERNO", Variant(int64_t(17))},
                       {"ORDERTIME", Variant(QStringLiteral("10:15:00"))},
                       {"USERID", Variant(QStringLiteral("MU0001"))},
                       {"FIRMID", Variant(QStringLiteral("MB0001"))},
                       {"SECBOARD", Variant(QStringLiteral("CETS"))},
                       {"SECCODE", Variant(QStringLiteral("USD000UTSTOM"))},
                       {"ACCOUNT", Variant(QStringLiteral("MB0001TA0001"))},
                       {"BUYSELL", Variant(QStringLiteral("B"))},
                       {"PRICE", Variant(92.5)},
                       {"VALUE", Variant(QStringLiteral("185000.00"))},
                       {"QUANTITY", Variant(int64_t(2))},
                       {"HIDDEN", Variant(int64_t(0))},
                       {"BALANCE", Variant(int64_t(2))},
                       {"MKTLIMIT", Variant(QStringLiteral("L"))},
                       {"IMMCANCEL", Variant(QStringLiteral(" "))},
                       {"SPLITFLAG", Variant(QStringLiteral("S"))},
                       {"BROKERREF", Variant(QStringLiteral("note"))}}));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Order Information"));
  EXPECT_EQ(dialog.edNumber->text(), QStringLiteral("17"));
  EXPECT_EQ(dialog.edEntered->text(), QStringLiteral("10:15:00"));
  // Users, firms and boards show the name with the code in brackets, while the security shows its
  // name alone.
  EXPECT_EQ(dialog.edUserID->text(), QStringLiteral("Demo Trader (MU0001)"));
  EXPECT_EQ(dialog.edFirmID->text(), QStringLiteral("Demo Bank (MB0001)"));
  EXPECT_EQ(dialog.edSecBoard->text(), QStringLiteral("Currency: system trades (CETS)"));
  EXPECT_EQ(dialog.edSecCode->text(), QStringLiteral("USDRUB_TOM"));
  // The price goes in as the number 92.5 and is expected padded to four decimals.
  EXPECT_EQ(dialog.edPrice->text(), QStringLiteral("92.5000"));
  EXPECT_EQ(dialog.edQuantity->text(), QStringLiteral("2"));
  EXPECT_EQ(dialog.edBalance->text(), QStringLiteral("2"));
  // Without a counterparty both the label and the edit are disabled, and the edit stays empty.
  EXPECT_FALSE(dialog.CpFirm->isEnabled());
  EXPECT_FALSE(dialog.edCpFirm->isEnabled());
  EXPECT_TRUE(dialog.edCpFirm->text().isEmpty());
  // The title is the direction's text with one blank on each side.
  EXPECT_EQ(dialog.BuySell->title(), QStringLiteral(" Buy "));
  EXPECT_EQ(PanelColor(dialog), 0xFFCCE5FFu);
  EXPECT_EQ(dialog.edMktLimit->text(), QStringLiteral("Limit"));
  EXPECT_EQ(dialog.edImmCancel->text(), QStringLiteral("Put in queue"));
  EXPECT_EQ(dialog.edSplit->text(), QStringLiteral("By trade price"));
  // ENTRYTYPE is absent: an empty value, which names no constant.
  EXPECT_TRUE(dialog.edEntryType->text().isEmpty());
  EXPECT_TRUE(dialog.edMktLimit->isEnabled());
  EXPECT_EQ(dialog.edBrokerRef->text(), QStringLiteral("note"));
}

TEST_F(OrderInfoDialog, ANegotiatedDeal) {
  TdlgOrderInfo dialog(fData);
  // The deal brings MKTLIMIT although that row belongs to orders; the loop below relies on it.
  dialog.Fill(*Record({{"DEALNO", Variant(int64_t(5))},
                       {"DEALTIME", Variant(QStringLiteral("11:00:00"))},
                       {"USERID", Variant(QStringLiteral("MU0009"))},
                       {"SECBOARD", Variant(QStringLiteral("XXXX"))},
                       {"SECCODE", Variant(QStringLiteral("NONE"))},
                       {"CPFIRMID", Variant(QStringLiteral("MB0002"))},
                       {"BUYSELL", Variant(QStringLiteral("S"))},
                       {"MKTLIMIT", Variant(QStringLiteral("L"))},
                       {"MATCHREF", Variant(QStringLiteral("REF7"))}}));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Negotiated Deal"));
  EXPECT_EQ(dialog.edNumber->text(), QStringLiteral("5"));
  // The entry time comes from DEALTIME here and from ORDERTIME for an order.
  EXPECT_EQ(dialog.edEntered->text(), QStringLiteral("11:00:00"));
  // Names the reference tables lack leave the codes.
  EXPECT_EQ(dialog.edUserID->text(), QStringLiteral("MU0009"));
  EXPECT_EQ(dialog.edSecBoard->text(), QStringLiteral("XXXX"));
  EXPECT_EQ(dialog.edSecCode->text(), QStringLiteral("NONE"));
  EXPECT_EQ(dialog.edCpFirm->text(), QStringLiteral("Second Bank (MB0002)"));
  EXPECT_TRUE(dialog.edCpFirm->isEnabled());
  EXPECT_EQ(dialog.BuySell->title(), QStringLiteral(" Sell "));
  // No colour configured for a sell: the light grey.
  EXPECT_EQ(PanelColor(dialog), TdlgOrderInfo::kDefaultColor);
  // MKTLIMIT is L, which has the text "Limit" in fData, and still its edit must be empty. The rows
  // are blanked because the record is a deal, not because a value is lacking.
  for (QLineEdit* edit :
       {dialog.edMktLimit, dialog.edImmCancel, dialog.edSplit, dialog.edEntryType}) {
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_TRUE(edit->text().isEmpty());
  }
  for (QLabel* label : {dialog.MktLimit, dialog.ImmCancel, dialog.Split, dialog.EntryType})
    EXPECT_FALSE(label->isEnabled());
  EXPECT_EQ(dialog.edMatchRef->text(), QStringLiteral("REF7"));
}

TEST_F(OrderInfoDialog, ASwapTakesItsDirectionFromTheSwapEnumeration) {
  TdlgOrderInfo dialog(fData);
  // The direction is B as in the first test; the security is what differs, and it alone must
  // switch the title from "Buy" to "Buy/Sell".
  dialog.Fill(*Record({{"ORDERNO", Variant(int64_t(8))},
                       {"SECBOARD", Variant(QStringLiteral("CETS"))},
                       {"SECCODE", Variant(QStringLiteral("USD000TODTOM"))},
                       {"BUYSELL", Variant(QStringLiteral("B"))},
                       {"CPFIRMID", Variant(QStringLiteral(""))}}));
  EXPECT_EQ(dialog.BuySell->title(), QStringLiteral(" Buy/Sell "));
  EXPECT_EQ(dialog.edSecCode->text(), QStringLiteral("USDRUB_TODTOM"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Order Information"));
  EXPECT_FALSE(dialog.edCpFirm->isEnabled());
  // An unknown direction leaves only the framing blanks.
  TdlgOrderInfo other(fData);
  // X is in neither TBuySell nor TSwapOperation of fData, so no text is found whichever of the two
  // is consulted.
  other.Fill(
      *Record({{"ORDERNO", Variant(int64_t(9))}, {"BUYSELL", Variant(QStringLiteral("X"))}}));
  EXPECT_EQ(other.BuySell->title(), QStringLiteral("  "));
}

} // namespace
