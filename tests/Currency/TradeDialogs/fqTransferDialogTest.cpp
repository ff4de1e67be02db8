// The transfer dialog over real store tables and the fake facade: the tab it opens on, a
// transfer by quantity or by value as the interface's transaction decides, what it gathers,
// the limit-check frames of a trader and an administrator by board, and the wording of a
// transfer's partner and position.

#include "Currency/fqTransferDialog.h"

#include "Currency/fqTransferComplexDialog.h"

#include "Core/TransDialogs/zoTransControls.h"
#include "Repository/TransElem/zoTransElemFirmFrame.h"
#include "Repository/TransElem/zoTransElemOrderValueFrame.h"
#include "Repository/TransElem/zoTransElemRmCheckTransferFrame.h"
#include "Repository/TransElem/zoTransElemSecFrame.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "libraries/TarvoControls/Source/TarvoTabControlModel.h"
#include "tests/Currency/TradeDialogs/TradeDialogFixture.h"
#include "tests/support/FakeElemPort.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/FixtureTables.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace tt_test;

namespace {

// Builds transfer dialogs through one fixture, which owns the tables, the port and the two dialog
// metas. A test puts its inputs in place first (ByValue on the port, the static Admin flag, extra
// rows), then opens a dialog, moves its frames, and reads the result from the widgets or from a
// TRvsParams that GatherParams fills. The side ties the checks together: tab 0 stands for B and
// assigning, tab 1 for S and withdrawing. The last test needs no fixture, because the prompts are
// static functions of the direction alone.
QString S(const char* text) {
  return QString::fromUtf8(text);
}

// The facade's COMPLEX_TRANSFER with or without VALUE.
class TTransferPort : public TFakeElemPort {
 public:
  // Answers from ByValue at the moment of the call, so a test can flip the flag between two
  // dialogs on the same port. VALUE and TRANSFERTYPE come and go together; QUANTITY stays listed
  // either way.
  QStringList TransactionFields(const QString& name) const override {
    QStringList fields{S("SECBOARD"), S("SECCODE"),   S("BUYSELL"),    S("QUANTITY"), S("ACCOUNT"),
                       S("CPFIRMID"), S("CPACCOUNT"), S("CLIENTCODE"), S("BROKERREF")};
    // The suffix match covers both names the dialog uses: COMPLEX_TRANSFER for a trader and
    // OPR_COMPLEX_TRANSFER for an administrator.
    if (name.endsWith(u"COMPLEX_TRANSFER") && ByValue)
      fields << S("VALUE") << S("TRANSFERTYPE");
    return fields;
  }
  bool ByValue = false;
};

// The dialogs of a user who is an administrator or not.
using TdlgTransferTest = TTestDialog<TdlgTransTransfer>;
using TTransferTestMeta = TTestDialogMeta<TTransTransferMeta, TdlgTransferTest>;
using TTransferComplexTestMeta =
    TTestDialogMeta<TTransTransferComplexMeta, TTestDialog<TdlgTransTransferComplex>>;

// Adds the transfer boards, their securities and one more account to what the base fixture
// provides. GoogleTest builds a new instance for each test, so rows and port settings made in one
// test do not reach the next; the static Admin flag is not part of that.
struct TransferFixture : TradeDialogFixture<TTransferPort> {
  TransferFixture() {
    // TRAN and TRNX carry the same value and CETS another. The limit-check test relies on this mix
    // when it expects two of the three boards in the combo.
    port.OrderMethods = {{S("TRAN"), 8u}, {S("TRNX"), 8u}, {S("CETS"), 1u}};
    boards.Row({"TRAN", "Transfers"}).Row({"TRNX", "Other transfers"}).Row({"CETS", "Main"});
    // The columns come before the rows, whose values follow the column order. The key takes both
    // fields because USD000000TOD stands on TRAN and on TRNX; SECCODE alone would not tell those
    // rows apart.
    secs.Chars("SECBOARD", 4)
        .Chars("SECCODE", 12)
        .Chars("SHORTNAME", 20)
        .Column("SYS_INVALUESET", dtBoolean)
        .Column("LOTSIZE", dtInteger)
        .Column("DECIMALS", dtInteger)
        .Key("SECBOARD,SECCODE");
    secs.Row({"TRAN", "USD000000TOD", "USD TOD", true, int32_t(1000), int32_t(4)});
    secs.Row({"TRNX", "USD000000TOD", "USD TOD", true, int32_t(1000), int32_t(4)});
    secs.Row({"CETS", "USD000UTSTOM", "USD TOM", true, int32_t(1000), int32_t(4)});
    DemoTrader();
    accounts.Row({"MB0001TA0002", "MB0001", "Second", "MB0001BA0001", "", "O", "N"});
  }
  // Returns the base dialog type for both metas. With complex set the object is really a
  // TdlgTransTransferComplex, and the caller casts down to reach its own frames. The metas are
  // fixture members, so they outlive a dialog held in a test's local pointer.
  std::unique_ptr<TdlgTransTransfer> Open(const std::map<QString, QString>& shown = {},
                                          bool complex = false) {
    // The two metas are different template instances, neither derived from the other, so the
    // conditional needs one side cast to the shared base; the other side then converts to it.
    return OpenDialog<TdlgTransTransfer>(
        complex ? static_cast<const TTransDialogMeta&>(complexMeta) : meta, shown);
  }

  TTransferTestMeta meta;
  TTransferComplexTestMeta complexMeta;
};

// A missing BUYSELL must behave exactly like S: tab 1, and S gathered although nothing was passed
// in. The captions swap with the side, so the source box reads " Assign to " for B and " Withdraw
// from " for S, the spaces at both ends included.
TEST_F(TransferFixture, ItOpensOnWithdrawUnlessTheParametersChooseASide) {
  struct Case {
    const char* name;
    std::map<QString, QString> shown;
    int tab;
    const char* source;
    const char* target;
  };
  const Case cases[] = {
      {"no side", {}, 1, " Withdraw from ", " Assign to "},
      {"assign", {{S("BUYSELL"), S("B")}}, 0, " Assign to ", " Withdraw from "},
      {"withdraw", {{S("BUYSELL"), S("S")}}, 1, " Withdraw from ", " Assign to "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dialog = Open(c.shown);
    const TTabControlModel& tabs = dialog->BuySell()->Tabs();
    EXPECT_EQ(tabs.TabText(0), S("Assign"));
    EXPECT_EQ(tabs.TabText(1), S("Withdraw"));
    EXPECT_EQ(dialog->BuySell()->TabIndex(), c.tab);
    EXPECT_EQ(dialog->SourceBox()->Caption(), S(c.source));
    EXPECT_EQ(dialog->TargetBox()->Caption(), S(c.target));
    EXPECT_EQ(dialog->Caption(), S("Enter Transfer Order"));
    TRvsParams gathered;
    dialog->GatherParams(&gathered);
    EXPECT_EQ(Gathered(gathered, "BUYSELL"), c.tab == 0 ? S("B") : S("S"));
  }
}

// One dialog class serves both kinds of transfer, and the field list of the transaction picks the
// frame: without VALUE the quantity frame exists and the value frame is null, with VALUE it is the
// other way round.
TEST_F(TransferFixture, TheInterfaceDecidesQuantityOrValue) {
  for (const bool byValue : {false, true}) {
    SCOPED_TRACE(byValue);
    port.ByValue = byValue;
    // TRANSFERTYPE is passed in both rounds. In the quantity round the transaction has no such
    // field, so the box stays hidden and unticked and the parameter is not gathered.
    auto dialog = Open({{S("BUYSELL"), S("S")}, {S("TRANSFERTYPE"), S("F")}});
    EXPECT_EQ(dialog->TransactionName(), S("COMPLEX_TRANSFER"));
    // These two are assertions rather than expectations because frmValue is dereferenced below in
    // the value round.
    ASSERT_EQ(dialog->frmQty() == nullptr, byValue);
    ASSERT_EQ(dialog->frmValue() != nullptr, byValue);
    EXPECT_EQ(dialog->TransferType()->Visible(), byValue);
    // The available-amount box follows TRANSFERTYPE.
    EXPECT_EQ(dialog->TransferType()->Checked(), byValue);
    if (byValue)
      dialog->frmValue()->EdOrderValue()->SetText(S("1500.5"));
    TRvsParams gathered;
    dialog->GatherParams(&gathered);
    // An empty optional means the parameter was not gathered at all, which is a different result
    // from one gathered as a blank.
    EXPECT_EQ(Gathered(gathered, "TRANSFERTYPE"),
              byValue ? std::optional<QString>(S("F")) : std::nullopt);
    EXPECT_EQ(Gathered(gathered, "VALUE").has_value(), byValue);
    // The amount is typed into the order value frame but leaves under the name VALUE, so
    // ORDERVALUE has to be absent in both rounds.
    EXPECT_FALSE(Gathered(gathered, "ORDERVALUE").has_value());
    if (byValue) {
      EXPECT_EQ(Gathered(gathered, "VALUE"), S("1500.5"));
      // Unticking does not drop the parameter: TRANSFERTYPE changes from F to a single space and
      // stays visible. A second TRvsParams is used so that nothing left from the first gathering
      // can satisfy the check.
      dialog->TransferType()->SetChecked(false);
      TRvsParams again;
      dialog->GatherParams(&again);
      EXPECT_EQ(Gathered(again, "TRANSFERTYPE"), S(" "));
      EXPECT_TRUE(again.Find(S("TRANSFERTYPE"))->Visible());
    }
    // The target account goes as the counterparty's, its firm invisibly.
    EXPECT_TRUE(gathered.Find(S("CPACCOUNT")) != nullptr);
    // Stops the test here if the parameter is missing, since the next line dereferences the result
    // of Find.
    ASSERT_NE(gathered.Find(S("CPFIRMID")), nullptr);
    EXPECT_FALSE(gathered.Find(S("CPFIRMID"))->Visible());
    EXPECT_EQ(Gathered(gathered, "CPFIRMID"), dialog->frmTarget()->FirmID());
  }
}

// A trader gets the user frame and an administrator the admin frame, never both in these cases.
// For the trader the board then decides whether the frame is enabled: choosing TRAN enables it,
// choosing TRNX leaves it disabled.
TEST_F(TransferFixture, TheLimitChecksFollowTheUserAndTheBoard) {
  struct Case {
    bool admin;
    const char* board;
    bool userFrame;
    bool userEnabled;
    const char* transaction;
  };
  // The administrator's row has no user frame, so its board and userEnabled values are not
  // checked; the loop moves on before using them.
  const Case cases[] = {
      {false, "TRAN", true, true, "COMPLEX_TRANSFER"},
      {false, "TRNX", true, false, "COMPLEX_TRANSFER"},
      {true, "TRAN", false, false, "OPR_COMPLEX_TRANSFER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.admin << c.board);
    // Admin is static and shared by every dialog of this class, so each case sets it before
    // opening.
    TdlgTransferTest::Admin = c.admin;
    auto dialog = Open({{S("BUYSELL"), S("S")}});
    EXPECT_EQ(dialog->TransactionName(), S(c.transaction));
    EXPECT_EQ(dialog->frmRmCheckAdmin() != nullptr, c.admin);
    ASSERT_EQ(dialog->frmRmCheckUser() != nullptr, c.userFrame);
    if (!c.userFrame)
      continue;
    // Disabled until a board is chosen.
    EXPECT_FALSE(dialog->frmRmCheckUser()->Enabled());
    // Only transfer boards are offered.
    EXPECT_EQ(dialog->frmSec()->lcBoard()->RowCount(), 2);
    dialog->frmSec()->lcBoard()->SetKeyValue(Variant(S(c.board)));
    EXPECT_EQ(dialog->frmRmCheckUser()->Enabled(), c.userEnabled);
  }
}

// Board and security are both chosen before gathering. RMCHECKFLAGS must still be present, as a
// single space, and Confirm must put exactly one question.
TEST_F(TransferFixture, TheConfirmationAsksForATransferOrder) {
  auto dialog = Open({{S("BUYSELL"), S("S")}});
  dialog->frmSec()->lcBoard()->SetKeyValue(Variant(S("TRAN")));
  dialog->frmSec()->lcSec()->SetKeyValue(Variant(S("USD000000TOD")));
  dialog->SetConfirmFlags(cfConfirm);
  TRvsParams gathered;
  dialog->GatherParams(&gathered);
  EXPECT_EQ(Gathered(gathered, "SECBOARD"), S("TRAN"));
  EXPECT_EQ(Gathered(gathered, "RMCHECKFLAGS"), S(" "));
  EXPECT_TRUE(dialog->Confirm(&gathered));
  EXPECT_EQ(questions, QStringList{S("enter transfer order")});
}

// Here the counterparty firm is picked by hand instead of following from the target account, which
// is why CPFIRMID is visible, unlike in the plain transfer.
TEST_F(TransferFixture, TheMemberTransferChoosesTheCounterpartyInTheTargetBox) {
  firms.Row({"MB0002", "Second Bank", int32_t(1)});
  for (const bool admin : {false, true}) {
    SCOPED_TRACE(admin);
    TdlgTransferTest::Admin = admin;
    auto opened = Open({}, true);
    // The static cast is valid only because Open was called with complex set, which selects the
    // meta that creates this class.
    auto* dialog = static_cast<TdlgTransTransferComplex*>(opened.get());
    EXPECT_EQ(dialog->Caption(), S("Enter Transfer Order to Trading Member"));
    // Without a side it keeps the base's first tab.
    EXPECT_EQ(dialog->BuySell()->TabIndex(), 0);
    ASSERT_EQ(dialog->TrdAccFirmFrame(), dialog->frmTrdAccFirm());
    TfrmTransElemFirm* member = dialog->frmTrdAccFirm();
    EXPECT_EQ(member->FirmIDName, S("CPFIRMID"));
    EXPECT_EQ(member->FirmLabel()->Caption(), S("Trading member:"));
    // The own firm is offered to an administrator only.
    bool ownOffered = false;
    // Looks through the whole filtered view for MB0001, as its position is not fixed by the test.
    // The result must equal the admin flag: found for an administrator, not found for a trader.
    for (int i = 0; i < member->FirmsView()->Count(); ++i)
      ownOffered = ownOffered ||
                   RowText(member->FirmsView()->Records()->GetItem(i), S("FIRMID")) == u"MB0001";
    EXPECT_EQ(ownOffered, admin);
    // The chosen member is the target's firm and goes as CPFIRMID, visibly.
    member->SetFirmId(S("MB0002"));
    // The frame change is reported by hand after SetFirmId, and the target box is checked only
    // after this call, which hands the chosen member on to it.
    dialog->FrameChanged(member, member->lcFirm());
    EXPECT_EQ(dialog->frmTarget()->FirmID(), S("MB0002"));
    TRvsParams gathered;
    dialog->GatherParams(&gathered);
    EXPECT_EQ(Gathered(gathered, "CPFIRMID"), S("MB0002"));
    EXPECT_TRUE(gathered.Find(S("CPFIRMID"))->Visible());
  }
}

// The partner prompt keeps its %s, so filling it in is left to the caller. A direction other than
// B or S, the null character included, gives empty text for both prompts.
TEST(TransferPrompts, PartnerAndPositionOfEachDirection) {
  struct Case {
    QChar direction;
    const char* partner;
    const char* position;
  };
  const Case cases[] = {{u'B', "%s partner", "Position to assign to"},
                        {u'S', "%s partner", "Position to withdraw"},
                        {u'X', "", ""},
                        {QChar(), "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(QString(c.direction).toStdString());
    EXPECT_EQ(TdlgTransTransfer::PartnerPrompt(c.direction), S(c.partner));
    EXPECT_EQ(TdlgTransTransfer::PositionPrompt(c.direction), S(c.position));
  }
}

} // namespace
