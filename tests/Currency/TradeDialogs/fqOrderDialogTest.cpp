// The currency order dialog over real store tables and the fake facade: the parameters its
// BeforeExecute completes, as a table over the order type, the weighted-average box and the
// fixing securities; the administrator's transaction; the interface without client codes;
// the order type a new order starts with.

#include "Currency/fqOrderDialog.h"

#include "Currency/zoAccount.h"
#include "Repository/TransElem/zoTransElemWaPriceFrame.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "tests/Currency/TradeDialogs/TradeDialogFixture.h"
#include "tests/support/FakeElemPort.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/FixtureTables.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

class TOrderPort : public TFakeElemPort {
 public:
  // The name is ignored, so the operator's OPR_ORDER has the same fields as ORDER, and the switch
  // takes CLIENTCODE from both.
  QStringList TransactionFields(const QString&) const override {
    QStringList fields{S("SECBOARD"), S("SECCODE"), S("BUYSELL"),  S("PRICE"),    S("QUANTITY"),
                       S("HIDDEN"),   S("ACCOUNT"), S("MKTLIMIT"), S("SPLITFLAG")};
    if (ClientCodes)
      fields << S("CLIENTCODE");
    return fields;
  }
  bool ClientCodes = true;
};

using TdlgOrderTest = TTestDialog<TdlgTransOrder>;
using TOrderTestMeta = TTestDialogMeta<TTransOrderMeta, TdlgOrderTest>;

// Holds one board and one account, the latter belonging to MB0001. Tests that need a firm without
// an account name MB0002, which has no row in the account table.
struct OrderFixture : TradeDialogFixture<TOrderPort> {
  OrderFixture() {
    port.OrderMethods = {{S("CETS"), 1u}};
    boards.Row({"CETS", "Main"});
    secs.CurrencyPairColumns()
        .Chars("INSTRTYPE", 1)
        .Column("DECIMALS", dtInteger)
        .Column("MINSTEP", dtDouble)
        .Column("LOTSIZE", dtInteger)
        .Column("FIXINGDATE", dtDouble)
        .Key("SECBOARD,SECCODE");
    Sec("USD000UTSTOM", Variant::Null());
    Sec("USDRUB_FIX01", Variant(46023.0));
    Sec("USDRUB_WAPV", Variant(46023.0));
    users.Chars("USERID", 12).Chars("USERNAME", 40).Chars("FIRMID", 12).Chars("STATUS", 1);
    users.Column("USERTYPE", dtInteger).Key("USERID");
    users.Row({"MU0001", "Demo Trader", "MB0001", "A", int32_t(1)});
    accounts.Chars("TRDACCID", 12).Chars("FIRMID", 12).Chars("DESCRIPTION", 30);
    accounts.Chars("BANKACCID", 12).Chars("CLEARINGBANKACCID", 12).Chars("TRDACCTYPE", 1);
    accounts.Chars("FIRSTLEVEL", 1).Chars("TYPE", 1).Key("TRDACCID");
    accounts.Row({"MB0001TA0001", "MB0001", "Own", "MB0001BA0001", "", "O", "Y", "D"});
  }
  // All rows share the suffix "TOM". The two fixing securities also share their date, so whatever
  // the dialog does differently for USDRUB_WAPV follows from its code.
  void Sec(const char* code, const Variant& fixing) {
    secs.Row({"CETS", code, code, true, 2.0, "USD", "RUB", "USD/RUB", "TOM", "C", int32_t(4),
              0.0025, int32_t(1000), fixing});
  }
  // Presets the side alone; the security comes later, with the parameters a test passes in.
  std::unique_ptr<TdlgOrderTest> Open() {
    return OpenDialog<TdlgOrderTest>(meta, {{S("BUYSELL"), S("B")}});
  }
  // Keeps three outcomes apart: nullopt when the parameter is missing, "<null>" when it is there
  // without a value, and the trimmed text otherwise. Missing and null differ here, because some
  // parameters must be sent even when empty.
  static std::optional<QString> Value(const TRvsParams& params, const char* name) {
    const TRvsParam* param = params.Find(S(name));
    if (!param)
      return std::nullopt;
    return VarIsEmptyOrNull(param->Value()) ? S("<null>") : VarToStr(param->Value()).trimmed();
  }

  TOrderTestMeta meta;
};

// The weighted-average entry "W" survives only on a limit order: there the price is dropped and
// the remainder flag stays "O". A market order turns "W" back into "P", keeps 92.5 and gets the
// flag "S". A plain fixing security gets "S" even as a limit order, as the first and fifth rows
// show: they differ in the security alone.
TEST_F(OrderFixture, BeforeExecuteCompletesTheOrder) {
  struct Case {
    const char* security;
    const char* kind;
    const char* entry; // as gathered: "W" with the weighted-average box
    std::optional<QString> entryOut, split, price;
  };
  const std::optional<QString> absent;
  const Case cases[] = {
      {"USD000UTSTOM", "L", "P", S("P"), S("O"), S("92.5")},
      {"USD000UTSTOM", "L", "W", S("W"), S("O"), absent},
      {"USD000UTSTOM", "M", "W", S("P"), S("S"), S("92.5")},
      {"USD000UTSTOM", "W", "P", S("P"), S("S"), S("92.5")},
      {"USDRUB_FIX01", "L", "P", S("P"), S("S"), S("92.5")},
      {"USDRUB_WAPV", "L", "W", S("W"), S("O"), absent},
  };
  // One dialog serves all cases and has no security chosen, so the results must follow from the
  // parameters given, with nothing carried over from the case before.
  auto dialog = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.security << " " << c.kind << " " << c.entry);
    TRvsParams params;
    params.Put(S("SECBOARD"), Variant(S("CETS")));
    params.Put(S("SECCODE"), Variant(S(c.security)));
    params.Put(S("MKTLIMIT"), Variant(S(c.kind)));
    params.Put(S("PRICEYIELDENTERTYPE"), Variant(S(c.entry)));
    params.Put(S("SPLITFLAG"), Variant(S("O")));
    // Put as a fixed-point variant, so the decimal 92.5 is compared as exact text afterwards.
    params.Put(S("PRICE"), VarFixedCreate(StrToFixed(S("92.5"))));
    QString name = S("ORDER");
    dialog->BeforeExecute(name, &params);
    EXPECT_EQ(Value(params, "PRICEYIELDENTERTYPE"), c.entryOut);
    EXPECT_EQ(Value(params, "SPLITFLAG"), c.split);
    // QUANTITY and HIDDEN always go; PRICE null only when "W" removed it and EnsureParam
    // put it back empty.
    EXPECT_EQ(Value(params, "QUANTITY"), S("<null>"));
    EXPECT_EQ(Value(params, "HIDDEN"), S("<null>"));
    EXPECT_EQ(Value(params, "PRICE"), c.price ? c.price : S("<null>"));
    EXPECT_FALSE(params.Find(S("HIDDEN"))->Visible());
  }
}

// Admin is a static of the test dialog, shared by its instances. It is switched back before the
// trader's dialog opens, and also so that later tests do not start as administrator.
TEST_F(OrderFixture, TheAdministratorSendsTheOperatorsOrderAndTheWeightedBoxDecidesTheEntry) {
  TdlgOrderTest::Admin = true;
  auto admin = Open();
  EXPECT_EQ(admin->TransactionName(), S("OPR_ORDER"));
  EXPECT_TRUE(admin->ConfirmationOverridable());
  TdlgOrderTest::Admin = false;
  auto trader = Open();
  EXPECT_EQ(trader->TransactionName(), S("ORDER"));
  TRvsParams gathered;
  trader->GatherParams(&gathered);
  EXPECT_EQ(Value(gathered, "PRICEYIELDENTERTYPE"), S("P"));
  // Ticking the box is the one change between the two gatherings, so it alone turns the entry type
  // from "P" to "W". A new parameter list is used so that the first result cannot linger.
  trader->frmWaPrice()->WaPrice()->SetChecked(true);
  TRvsParams weighted;
  trader->GatherParams(&weighted);
  EXPECT_EQ(Value(weighted, "PRICEYIELDENTERTYPE"), S("W"));
}

TEST_F(OrderFixture, WithoutClientCodesTheDefaultAccountGoesAndOkWaitsForIt) {
  port.ClientCodes = false;
  auto dialog = Open();
  ASSERT_NE(dialog->Account(), nullptr);
  EXPECT_EQ(dialog->frmTrdAcc(), nullptr);
  EXPECT_NE(dialog->frmClientRef(), nullptr);
  // Ready at once: the user's firm MB0001 has its account in the store, so nothing has to be asked
  // for.
  EXPECT_TRUE(dialog->Account()->IsReady());
  TRvsParams gathered;
  dialog->GatherParams(&gathered);
  EXPECT_EQ(Value(gathered, "ACCOUNT"), S("MB0001TA0001"));
  EXPECT_FALSE(gathered.Find(S("ACCOUNT"))->Visible());
  // A firm without a default account is asked for, and OK waits.
  dialog->Account()->SetFirmId(S("MB0002"));
  EXPECT_FALSE(dialog->InputAccepted());
}

// A new order opens as a limit order; the opening parameters (a repeated order) and a board
// without limit orders choose another type.
TEST_F(OrderFixture, TheOrderTypeStartsAtLimit) {
  // Here methods restricts the order types of the board: 0x3 leaves limit orders open, 0x1 allows
  // market orders alone, and 0 sets no restriction, so it also opens at "L".
  struct Case {
    const char* name;
    uint32_t methods;
    const char* shown; // MKTLIMIT of the opening parameters, none when empty
    const char* type;
  };
  const Case cases[] = {
      {"new order", 0x3, "", "L"},
      {"no restrictions", 0, "", "L"},
      {"repeated market order", 0x3, "M", "M"},
      {"market-only board", 0x1, "", "M"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaced before the dialog is created, since the starting type depends on what the board
    // allows.
    port.OrderMethods = {{S("CETS"), c.methods}};
    // Built by hand, because Open passes no MKTLIMIT and this test has to vary it.
    std::unique_ptr<TdlgOrderTest> dialog(
        static_cast<TdlgOrderTest*>(TdlgBaseTransaction::Create(meta, nullptr, &store, dmEnter)));
    dialog->SaveLastUsedParams = false;
    TRvsParams params;
    params.Put(S("SECBOARD"), Variant(S("CETS")));
    params.Put(S("SECCODE"), Variant(S("USD000UTSTOM")));
    params.Put(S("BUYSELL"), Variant(S("B")));
    // An empty string means the parameter is left out altogether, which is how a new order differs
    // from a repeated one.
    if (*c.shown)
      params.Put(S("MKTLIMIT"), Variant(S(c.shown)));
    dialog->RestoreParams(&params);
    TRvsParams gathered;
    // Gathered without BeforeExecute, so the type seen is the one the form itself starts with. For
    // the market-only board that is "M", though no type was asked for.
    dialog->GatherParams(&gathered);
    EXPECT_EQ(Value(gathered, "MKTLIMIT"), S(c.type));
  }
}

} // namespace
