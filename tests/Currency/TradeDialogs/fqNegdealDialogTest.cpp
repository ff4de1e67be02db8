// The negotiated-deal dialog over real store tables and the fake facade: the fixing rule on
// the price (a table over fixing and weighted-average securities), the account of a market
// with and without client codes, and the accepted deal's number in the accept mode.

#include "Currency/fqNegdealDialog.h"

#include "Currency/fqTransElemClientRefFrame.h"
#include "Currency/fqTransElemPriceFrame.h"
#include "Currency/fqTransElemSecFrame.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "tests/Currency/TradeDialogs/TradeDialogFixture.h"
#include "tests/support/FakeElemPort.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/FixtureTables.h"

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// The facade's transactions: ORDER with or without CLIENTCODE.
class TDealPort : public TFakeElemPort {
 public:
  // Only ORDER gains or loses CLIENTCODE; any other name, the deal's own included, gets the same
  // six fields. The deal dialog still changes its account frames with this switch, so what it
  // learns about client codes comes from the order's fields.
  QStringList TransactionFields(const QString& name) const override {
    QStringList fields{S("BUYSELL"), S("SECBOARD"), S("SECCODE"),
                       S("PRICE"),   S("QUANTITY"), S("ACCOUNT")};
    if (name == u"ORDER" && ClientCodes)
      fields << S("CLIENTCODE");
    return fields;
  }
  // Read on each call to TransactionFields, so a test changes it before opening the dialog that
  // should see it.
  bool ClientCodes = true;
};

// The tables are filled in the constructor, before a test opens a dialog, because the dialogs read
// boards, securities and accounts from this store.
struct NegdealFixture : TradeDialogFixture<TDealPort> {
  NegdealFixture() {
    port.OrderMethods = {{S("CNGD"), 4u}};
    boards.Row({"CNGD", "Negotiated"});
    secs.CurrencyPairColumns()
        .Chars("INSTRTYPE", 1)
        .Column("DECIMALS", dtInteger)
        .Column("MINSTEP", dtDouble)
        .Column("FIXINGDATE", dtDouble)
        .Key("SECBOARD,SECCODE");
    Sec("USD000UTSTOM", "TOM", Variant::Null());
    Sec("USDFIX_TOM", "FIX", Variant(2.0));
    Sec("USDFIX__WAPV", "WAPV", Variant(2.0));
    firms.Row({"MB0002", "Second Bank", int32_t(1)});
    accounts.Chars("TRDACCID", 12).Chars("FIRMID", 12).Chars("DESCRIPTION", 30);
    accounts.Chars("BANKACCID", 12).Chars("CLEARINGBANKACCID", 12).Chars("TRDACCTYPE", 1);
    accounts.Chars("FIRSTLEVEL", 1).Key("TRDACCID");
    accounts.Row({"MB0001TA0001", "MB0001", "Own", "MB0001BA0001", "", "O", "Y"});
  }
  // The last four values fill the columns appended in the constructor, in their order: INSTRTYPE
  // "C", DECIMALS 4, MINSTEP 0.0001 and FIXINGDATE. A null fixing marks an ordinary security. The
  // two fixing rows share the date 2.0 and differ in code and suffix.
  void Sec(const char* code, const char* suffix, const Variant& fixing) {
    secs.Row({"CNGD", code, code, true, 2.0, "USD", "RUB", "USD/RUB", suffix, "C", int32_t(4),
              0.0001, fixing});
  }
  // Opens on the sell side with board and security already chosen, so the price rule for that
  // security is in force by the time the test looks at the frame.
  std::unique_ptr<TdlgTransNegdeal> Open(const char* security, TDialogMode mode = dmEnter) {
    return OpenDialog<TdlgTransNegdeal>(
        meta, {{S("SECBOARD"), S("CNGD")}, {S("SECCODE"), S(security)}, {S("BUYSELL"), S("S")}},
        mode);
  }

  TTransNegdealMeta meta;
};

// Three outcomes: without a fixing date the price must be given and be neither zero nor negative;
// with one the price edit is closed and nothing is required; a weighted-average security has a
// fixing date too, yet its edit stays open and takes negative and zero values but not an empty
// one.
TEST_F(NegdealFixture, TheFixingRuleOnThePrice) {
  struct Case {
    const char* security;
    bool enabled;
    TRequireValue require;
    bool negative;
    bool zeroPrice; // PRICE 0 added when none is gathered
  };
  const Case cases[] = {
      {"USD000UTSTOM", true, rvNotNullOrZero, false, false},
      {"USDFIX_TOM", false, rvAny, false, true},
      {"USDFIX__WAPV", true, rvNotNull, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.security);
    auto dialog = Open(c.security);
    ASSERT_EQ(dialog->CurrentSec(), S(c.security));
    EXPECT_EQ(dialog->frmPrice()->FrameEnabled(), c.enabled);
    EXPECT_EQ(dialog->frmPrice()->RequireValue, c.require);
    EXPECT_EQ(dialog->frmPrice()->NegativeAllowed, c.negative);
    TRvsParams params;
    QString name = dialog->TransactionName();
    // The parameters go in empty, without GatherParams, so a PRICE found afterwards can only have
    // been added by BeforeExecute.
    dialog->BeforeExecute(name, &params);
    const TRvsParam* price = params.Find(S("PRICE"));
    // Presence is compared, not just the value: USDFIX_TOM must gain PRICE 0, while the other two
    // must stay without a PRICE even though none was gathered.
    ASSERT_EQ(price != nullptr, c.zeroPrice);
    if (price) {
      EXPECT_EQ(VarToStr(price->Value()), S("0"));
      EXPECT_FALSE(price->Visible());
    }
  }
  // A price already gathered stays as it is.
  auto dialog = Open("USDFIX_TOM");
  TRvsParams params;
  // The same fixing security as in the table, now with 5 already present: the added zero fills a
  // gap and must not overwrite it.
  params.Put(S("PRICE"), Variant(5));
  QString name = dialog->TransactionName();
  dialog->BeforeExecute(name, &params);
  EXPECT_EQ(VarToStr(params.Get(S("PRICE"))), S("5"));
}

TEST_F(NegdealFixture, TheAccountByClientCodes) {
  {
    SCOPED_TRACE("with client codes: the account group's ACCOUNT, none of the dialog's own");
    auto dialog = Open("USD000UTSTOM");
    EXPECT_NE(dialog->frmTrdAcc(), nullptr);
    EXPECT_EQ(dialog->frmClientRef(), nullptr);
    EXPECT_EQ(dialog->Account(), nullptr);
    TRvsParams params;
    dialog->GatherParams(&params);
    // The group's account is what the user chose: shown in the confirmation.
    const TRvsParam* account = params.Find(S("ACCOUNT"));
    EXPECT_TRUE(account == nullptr || account->Visible());
  }
  {
    SCOPED_TRACE("without: the client/reference frame and the default account, invisible");
    // Must precede Open, since which account frames exist is checked on the newly opened dialog.
    // The first dialog is already gone with its scope.
    port.ClientCodes = false;
    auto dialog = Open("USD000UTSTOM");
    EXPECT_EQ(dialog->frmTrdAcc(), nullptr);
    EXPECT_NE(dialog->frmClientRef(), nullptr);
    ASSERT_NE(dialog->Account(), nullptr);
    TRvsParams params;
    dialog->GatherParams(&params);
    const TRvsParam* account = params.Find(S("ACCOUNT"));
    ASSERT_NE(account, nullptr);
    EXPECT_FALSE(account->Visible());
  }
}

// OrdinalNumber is set to 77 in both modes, so the mode alone decides whether ACCEPTEDORDERNO is
// sent.
TEST_F(NegdealFixture, TheAcceptModeSendsTheAcceptedDeal) {
  for (TDialogMode mode : {dmEnter, dmAccept}) {
    SCOPED_TRACE(mode);
    auto dialog = Open("USD000UTSTOM", mode);
    dialog->OrdinalNumber = Variant(int64_t(77));
    TRvsParams params;
    dialog->GatherParams(&params);
    const TRvsParam* accepted = params.Find(S("ACCEPTEDORDERNO"));
    ASSERT_EQ(accepted != nullptr, mode == dmAccept);
    if (accepted) {
      EXPECT_EQ(VarToStr(accepted->Value()), S("77"));
      EXPECT_FALSE(accepted->Visible());
    }
  }
  // The deal's own modes map onto the general dialog modes: accepting gives the mode that sends
  // the number above, and a plain edit opens as a new entry.
  EXPECT_EQ(NegdealDialogMode(ndmAccept), dmAccept);
  EXPECT_EQ(NegdealDialogMode(ndmCounter), dmCpEdit);
  EXPECT_EQ(NegdealDialogMode(ndmEdit), dmEnter);
}

} // namespace
