// The swap order dialog over real store tables and the fake facade: what its BeforeExecute
// makes of whatever the frames gathered, as a table; the swaps-only security list and the
// boards it leaves out; the side tabs, the frames it carries and the administrator's
// transaction; a swap order without hidden quantities; the interface without client codes;
// the trading account's firm choosing the accounts.

#include "Currency/fqOrderSwapDialog.h"

#include "Currency/fqTransElemPriceFrame.h"
#include "Currency/fqTransElemQtyFrame.h"
#include "Currency/fqTransElemSecFrame.h"
#include "Currency/zoAccount.h"
#include "Repository/TransElem/zoTransElemFirmFrame.h"
#include "Repository/TransElem/zoTransElemHiddenFrame.h"
#include "Repository/TransElem/zoTransElemMktLimitFrame.h"
#include "Repository/TransElem/zoTransElemSplitFlagFrame.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransElemWaPriceFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "libraries/TarvoControls/Source/TarvoTabControlModel.h"
#include "tests/support/FakeElemPort.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/FixtureTables.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

class TSwapPort : public TFakeElemPort {
 public:
  // SwapHidden affects ORDER_SWAP alone; other transactions keep HIDDEN. This lets a test describe
  // an interface where plain orders may hide a quantity and swap orders may not.
  QStringList TransactionFields(const QString& name) const override {
    QStringList fields{
        S("SECBOARD"), S("SECCODE"),  S("BUYSELL"),   S("PRICE"),     S("QUANTITY"),
        S("ACCOUNT"),  S("MKTLIMIT"), S("SPLITFLAG"), S("BROKERREF"), S("PRICEYIELDENTERTYPE")};
    if (name != u"ORDER_SWAP" || SwapHidden)
      fields << S("HIDDEN");
    if (ClientCodes)
      fields << S("CLIENTCODE");
    return fields;
  }
  // Both switches describe the interface and are read on each call, so a test sets them before it
  // opens a dialog.
  bool ClientCodes = true;
  bool SwapHidden = true;
};

// The administrator flag is static because the meta creates the dialog, leaving the test no
// instance to set it on beforehand.
class TdlgSwapTest : public TdlgTransOrderSwap {
 public:
  using TdlgTransOrderSwap::TdlgTransOrderSwap;
  static inline bool Admin = false;

 protected:
  bool IsAdministrator() const override { return Admin; }
};

class TSwapTestMeta : public TTransOrderSwapMeta {
 public:
  // Create goes through this override, and that is what makes the downcast in the fixture's Open
  // valid. The dialog gets the fake port through the default manager.
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override {
    return new TdlgSwapTest(*this, owner, store, mode, market, TdlgBaseKQ::DefaultManager(),
                            nullptr);
  }
};

// Real tables, a fake facade: the dialog filters and looks up rows as it would in use, while the
// port supplies fields and order methods and records the loads asked for.
struct SwapFixture : ::testing::Test {
  SwapFixture() {
    RegisterFixedVariantType();
    // Must be set before a dialog is created, because NewInstance reads the default manager at
    // that moment.
    TdlgBaseKQ::SetDefaultManager(&port, nullptr);
    // All three boards accept the same order methods. A board missing from the dialog's list is
    // therefore left out by the dialog's own rule and not for want of methods.
    port.OrderMethods = {{S("CETS"), 3u}, {S("FIXS"), 3u}, {S("OTCT"), 3u}};
    boards.Chars("BOARDID", 4).Chars("BOARDNAME", 30).Key("BOARDID");
    boards.Row({"CETS", "Main"}).Row({"FIXS", "Fixing"}).Row({"OTCT", "Over the counter"});
    secs.CurrencyPairColumns()
        .Chars("INSTRTYPE", 1)
        .Column("DECIMALS", dtInteger)
        .Column("MINSTEP", dtDouble)
        .Column("LOTSIZE", dtInteger)
        .Column("FIXINGDATE", dtDouble)
        .Key("SECBOARD,SECCODE");
    // The same swap is listed on three boards, and CETS also has an ordinary security. So the list
    // test can tell a board that is left out from a security that is filtered out: both FIXS and
    // OTCT do hold a swap.
    Sec("CETS", "USD000TODTOM", "TDTM", "W");
    Sec("CETS", "USD000UTSTOM", "TOM", "C");
    Sec("FIXS", "USD000TODTOM", "TDTM", "W");
    Sec("OTCT", "USD000TODTOM", "TDTM", "W");
    firms.Chars("FIRMID", 12).Chars("FIRMNAME", 30).Column("TYPE", dtInteger).Key("FIRMID");
    firms.Row({"MB0001", "Demo Bank", int32_t(1)});
    firms.Row({"MB0002", "Second Bank", int32_t(1)});
    users.Chars("USERID", 12).Chars("USERNAME", 40).Chars("FIRMID", 12).Chars("STATUS", 1);
    users.Column("USERTYPE", dtInteger).Key("USERID");
    users.Row({"MU0001", "Demo Trader", "MB0001", "A", int32_t(1)});
    accounts.Chars("TRDACCID", 12).Chars("FIRMID", 12).Chars("DESCRIPTION", 30);
    accounts.Chars("BANKACCID", 12).Chars("CLEARINGBANKACCID", 12).Chars("TRDACCTYPE", 1);
    accounts.Chars("FIRSTLEVEL", 1).Chars("TYPE", 1).Key("TRDACCID");
    // The only account belongs to MB0001. MB0002 is a known firm without one, which is what the
    // tests of a missing default account rely on.
    accounts.Row({"MB0001TA0001", "MB0001", "Own", "MB0001BA0001", "", "O", "Y", "D"});
    clients.Chars("FIRMID", 12).Chars("CLIENTCODE", 12).Chars("CLIENTTYPE", 1).Chars("DETAILS", 20);
  }
  // The default manager is a pointer to this fixture's port, so it is cleared before the port is
  // destroyed. Resetting Admin here lets a test leave it set.
  ~SwapFixture() override {
    TdlgBaseKQ::SetDefaultManager(nullptr, nullptr);
    TdlgSwapTest::Admin = false;
  }
  // The values follow the column order set in the constructor. The instrument type is "W" for the
  // swap rows and "C" for the ordinary one; the fixing date is null throughout, so no fixing rule
  // interferes.
  void Sec(const char* board, const char* code, const char* suffix, const char* instrType) {
    secs.Row({board, code, code, true, 2.0, "USD", "RUB", "USD/RUB", suffix, instrType, int32_t(4),
              0.0001, int32_t(1000), Variant::Null()});
  }
  // Restores the side alone, "B" unless told otherwise; board and security are left for the test
  // to choose.
  std::unique_ptr<TdlgSwapTest> Open(const char* side = "B") {
    std::unique_ptr<TdlgSwapTest> dialog(
        static_cast<TdlgSwapTest*>(TdlgBaseTransaction::Create(meta, nullptr, &store, dmEnter)));
    dialog->SaveLastUsedParams = false;
    TRvsParams params;
    params.Put(S("BUYSELL"), Variant(S(side)));
    dialog->RestoreParams(&params);
    return dialog;
  }
  // A missing parameter gives nullopt and an empty one gives "<null>", so a check can require that
  // a parameter is sent without a value.
  static std::optional<QString> Value(const TRvsParams& params, const char* name) {
    const TRvsParam* param = params.Find(S(name));
    if (!param)
      return std::nullopt;
    return VarIsEmptyOrNull(param->Value()) ? S("<null>") : VarToStr(param->Value()).trimmed();
  }
  // The values of `column` in the rows the combo lists, in order, joined by commas.
  static std::string Listed(TTransLookupCombo* combo, const char* column) {
    QStringList listed;
    TRvsView* view = combo->ListSource();
    // A combo without a list source gives an empty string, not a crash, so the comparison fails
    // with a readable difference.
    for (int i = 0; view && i < view->Count(); ++i)
      listed << VarToStr(view->Records()->GetItem(i)->GetDataN(S(column))).trimmed();
    return listed.join(u',').toStdString();
  }

  // Members are built in this order and destroyed in reverse: the store comes before the tables
  // that refer to it, and the port outlives both the tables and the store.
  ServiceScope<ITextMeasurer> measurer{SetTextMeasurer, new TFakeTextMeasurer};
  TSwapTestMeta meta;
  TSwapPort port;
  TRvsStore store{S("IFACE")};
  TFixtureTable boards{store, "BOARDS"};
  TFixtureTable secs{store, "SECURITIES"};
  TFixtureTable firms{store, "FIRMS"};
  TFixtureTable users{store, "USERS"};
  TFixtureTable accounts{store, "TRDACC"};
  TFixtureTable clients{store, "CLIENTCODES"};
};

// A swap order has no order type, entry type or remainder choice, so these three are forced. The
// second row shows it: type "M", entry "W" and flag "O" become "L", "P" and "S", while its
// quantity 3 stays.
TEST_F(SwapFixture, BeforeExecuteSendsALimitOrderWhateverTheFramesGave) {
  struct Case {
    // An absent value means the parameter is not put at all, which covers a frame the form does
    // not have as well as one that gave another value.
    std::optional<QString> kind, entry, split, quantity;
  };
  const std::optional<QString> absent;
  const Case cases[] = {
      {absent, absent, absent, absent},
      {S("M"), S("W"), S("O"), S("3")},
      {S("W"), S("P"), S("S"), S("3")},
      {S("L"), absent, S("O"), absent},
  };
  // Shared by all cases; a result must depend on the parameters passed and not on an earlier row.
  auto dialog = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind.value_or(S("-")).toStdString() << " "
                                    << c.entry.value_or(S("-")).toStdString());
    TRvsParams params;
    params.Put(S("SECBOARD"), Variant(S("CETS")));
    params.Put(S("SECCODE"), Variant(S("USD000TODTOM")));
    params.Put(S("PRICE"), VarFixedCreate(StrToFixed(S("-0.0125"))));
    if (c.kind)
      params.Put(S("MKTLIMIT"), Variant(*c.kind));
    if (c.entry)
      params.Put(S("PRICEYIELDENTERTYPE"), Variant(*c.entry));
    if (c.split)
      params.Put(S("SPLITFLAG"), Variant(*c.split));
    if (c.quantity)
      params.Put(S("QUANTITY"), Variant(c.quantity->toLongLong()));
    QString name = S("ORDER_SWAP");
    dialog->BeforeExecute(name, &params);
    // The name is handed over as a variable, and for a trader's order it must come back unchanged.
    EXPECT_EQ(name, S("ORDER_SWAP"));
    EXPECT_EQ(Value(params, "MKTLIMIT"), S("L"));
    EXPECT_EQ(Value(params, "PRICEYIELDENTERTYPE"), S("P"));
    EXPECT_EQ(Value(params, "SPLITFLAG"), S("S"));
    // Values the user did not enter are kept out of the confirmation. QUANTITY is not in this
    // list, as it may be the user's own.
    for (const char* added : {"MKTLIMIT", "PRICEYIELDENTERTYPE", "SPLITFLAG", "HIDDEN"})
      EXPECT_FALSE(params.Find(S(added))->Visible()) << added;
    // A negative price (a swap's) goes as given; the absent quantities go null.
    EXPECT_EQ(Value(params, "PRICE"), S("-0.0125"));
    // Unlike the three forced values, a quantity already gathered is kept; only a missing one is
    // added as null.
    EXPECT_EQ(Value(params, "QUANTITY"), c.quantity ? c.quantity : S("<null>"));
    EXPECT_EQ(Value(params, "HIDDEN"), S("<null>"));
    // With client codes the account is the trader's choice: none is made up.
    EXPECT_EQ(Value(params, "ACCOUNT"), absent);
  }
}

TEST_F(SwapFixture, OnlySwapsOnTheBoardsThatTradeThemMayBeChosen) {
  auto dialog = Open();
  // FIXS and OTCT hold the same swap and accept orders, so their absence shows that the dialog
  // leaves these boards out.
  EXPECT_EQ(Listed(dialog->frmSec()->lcBoard(), "BOARDID"), "CETS");
  dialog->frmSec()->lcBoard()->SetKeyValue(Variant(S("CETS")));
  // USD000UTSTOM is on this board too and must not be listed, as it is no swap.
  EXPECT_EQ(Listed(dialog->frmSec()->lcSec(), "SECCODE"), "USD000TODTOM");
  dialog->frmSec()->lcSec()->SetKeyValue(Variant(S("USD000TODTOM")));
  EXPECT_EQ(dialog->CurrentSec(), S("USD000TODTOM"));
}

TEST_F(SwapFixture, TheFormCarriesTheSwapsSidesAndFrames) {
  auto dialog = Open("S");
  EXPECT_EQ(dialog->Caption(), S("Enter SWAP Order"));
  EXPECT_EQ(dialog->TransactionName(), S("ORDER_SWAP"));
  EXPECT_TRUE(dialog->ConfirmationOverridable());
  const TTabControlModel& tabs = dialog->BuySell()->Tabs();
  ASSERT_EQ(tabs.Count(), 2);
  EXPECT_EQ(tabs.TabText(0), S("Sell/Buy"));
  EXPECT_EQ(tabs.TabText(1), S("Buy/Sell"));
  // The sell side asked for is the "Buy/Sell" tab, and it is sent as "S".
  EXPECT_EQ(dialog->GetDirection(), QChar(u'S'));
  TRvsParams gathered;
  dialog->GatherParams(&gathered);
  EXPECT_EQ(Value(gathered, "BUYSELL"), S("S"));
  // The port does declare this field, yet the form gathers no value for it: the "P" a swap order
  // is sent with comes from BeforeExecute.
  EXPECT_EQ(Value(gathered, "PRICEYIELDENTERTYPE"), std::nullopt);
  // No order type, remainder or weighted-average choice: a swap order has none.
  EXPECT_EQ(dialog->FindFrame<TfrmTransElemMktLimit>(), nullptr);
  EXPECT_EQ(dialog->FindFrame<TfrmTransElemSplitFlag>(), nullptr);
  EXPECT_EQ(dialog->FindFrame<TfrmTransElemWaPrice>(), nullptr);
  EXPECT_TRUE(dialog->frmPrice()->NegativeAllowed);
  EXPECT_TRUE(dialog->frmQty()->ShowFaceValue);
  EXPECT_TRUE(dialog->frmHidden()->Visible());
  // The client codes of the interface keep the account group, not the reference.
  EXPECT_NE(dialog->frmTrdAcc(), nullptr);
  EXPECT_EQ(dialog->frmClientRef(), nullptr);
  EXPECT_EQ(dialog->Account(), nullptr);

  // Needs no reset here, since the fixture's destructor clears it.
  TdlgSwapTest::Admin = true;
  EXPECT_EQ(Open()->TransactionName(), S("OPR_ORDER_SWAP"));
}

TEST_F(SwapFixture, ASwapOrderWithoutHiddenQuantitiesHidesTheFrame) {
  // Set before Open, so the frame is already hidden when the dialog is first looked at.
  port.SwapHidden = false;
  auto dialog = Open();
  EXPECT_FALSE(dialog->frmHidden()->Visible());
  TRvsParams params;
  params.Put(S("SECBOARD"), Variant(S("CETS")));
  params.Put(S("SECCODE"), Variant(S("USD000TODTOM")));
  QString name = S("ORDER_SWAP");
  dialog->BeforeExecute(name, &params);
  // Hiding the frame does not drop the parameter: BeforeExecute still adds HIDDEN as null.
  EXPECT_EQ(Value(params, "HIDDEN"), S("<null>"));
}

TEST_F(SwapFixture, WithoutClientCodesTheDefaultAccountGoesAndOkWaitsForIt) {
  port.ClientCodes = false;
  auto dialog = Open();
  ASSERT_NE(dialog->Account(), nullptr);
  EXPECT_EQ(dialog->frmTrdAcc(), nullptr);
  EXPECT_NE(dialog->frmClientRef(), nullptr);
  // MB0001 has its account in the store, so the default account is known without a load.
  EXPECT_TRUE(dialog->Account()->IsReady());
  TRvsParams gathered;
  dialog->GatherParams(&gathered);
  EXPECT_EQ(Value(gathered, "ACCOUNT"), S("MB0001TA0001"));
  EXPECT_FALSE(gathered.Find(S("ACCOUNT"))->Visible());
  // A firm without a default account in the store: the account is asked for and OK waits;
  // sent meanwhile, the order carries the account made from the firm's code.
  dialog->Account()->SetFirmId(S("MB0002000000"));
  // Holding OK back and building the order are separate: input is refused here, yet BeforeExecute
  // below still fills in an account.
  EXPECT_FALSE(dialog->InputAccepted());
  TRvsParams params;
  // The firm's code is passed as a parameter, and the made-up account starts with it.
  // "MB0002000000" gives "MB00020CURR0": the first seven characters of the code, then "CURR0",
  // twelve characters in all, which fits the TRDACCID column.
  params.Put(S("FIRMID"), Variant(S("MB0002000000")));
  QString name = S("ORDER_SWAP");
  dialog->BeforeExecute(name, &params);
  EXPECT_EQ(Value(params, "ACCOUNT"), S("MB00020CURR0"));
}

} // namespace

// The firm chosen for the trading account re-targets the account choice, or without client
// codes the default account, which is then asked for and holds OK back.
TEST_F(SwapFixture, TheAccountsFirmChoosesTheAccounts) {
  auto dialog = Open();
  ASSERT_NE(dialog->frmTrdAcc(), nullptr);
  // Choosing the key in the combo is enough; the dialog hears of it and passes the firm on without
  // a further call from the test.
  dialog->frmTrdAccFirm()->lcFirm()->SetKeyValue(Variant(S("MB0002")));
  EXPECT_EQ(dialog->frmTrdAcc()->FirmID(), S("MB0002"));

  // Changed while the first dialog is still open; the checks that follow use just the one opened
  // afterwards.
  port.ClientCodes = false;
  auto without = Open();
  ASSERT_NE(without->Account(), nullptr);
  // Ready for MB0001 to begin with, so the unready state checked below can only come from the
  // change of firm.
  ASSERT_TRUE(without->Account()->IsReady());
  without->frmTrdAccFirm()->lcFirm()->SetKeyValue(Variant(S("MB0002")));
  EXPECT_EQ(without->Account()->FirmID(), S("MB0002"));
  // The store has no account row for MB0002, so the account is unknown until a load answers, and
  // the dialog refuses its input meanwhile.
  EXPECT_FALSE(without->Account()->IsReady());
  EXPECT_FALSE(without->InputAccepted());
  // Gives positions in the port's list of loads. The last one is examined because earlier account
  // loads may concern another firm; it must ask for MB0002.
  const std::vector<size_t> loads = port.LoadsOf(S("TRDACC"));
  ASSERT_FALSE(loads.empty());
  EXPECT_EQ(VarToStr(port.Loads[loads.back()]->Params.Get(S("FIRMID"))), S("MB0002"));
}
