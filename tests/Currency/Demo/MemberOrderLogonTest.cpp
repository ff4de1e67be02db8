// The administrator's order dialog on the terminal logged on to the local exchange as MA0001:
// the member frame lists the firms that have a firm user, choosing one hands it to the
// trading-account firm (which keeps the choice), and the order goes as OPR_ORDER for the
// firm's user and shows in ORDERS as that user's.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/Currency/Demo/DialogSteps.h"
#include "tests/support/ConfirmDialogDriver.h"
#include "tests/support/DemoTransDialogs.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/TransDialogs/zoTransConfirmDialog.h"
#include "Currency/fqOrderDialog.h"
#include "Repository/TransElem/zoTransElemFirmFrame.h"
#include "Repository/TransElem/zoTransElemMemberFrame.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsHelpers.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// The order of the exchange at that price; null when there is none.
TRvsRecord* OrderAt(TfmMain& core, const TFixed& price) {
  TRvsTable* orders = core.Store()->Tables()->FindTable(S("ORDERS"));
  for (int i = 0; orders && i < orders->Records()->Count(); ++i) {
    TRvsRecord* row = orders->Records()->Records(i);
    if (TRvsRecordHelper(row).AsFixed(S("PRICE")) == price)
      return row;
  }
  return nullptr;
}

} // namespace

TEST(MemberOrderLogon, AnAdministratorEntersAnOrderForAFirmsUser) {
  TDemoRun run({"interface-add " + ExchangeSim::DataDir() + "/operator-orders.iface"});
  ScriptedTaskDialogs dialogs;
  TfmMain* started = StartAsUser(run, dialogs, "MA0001", "admin1",
                                 {S("-layout"), S(TT_LAYOUTS_FOLDER) + S("/Trader.xml")});
  ASSERT_NE(started, nullptr);
  TfmMain& core = *started;
  ASSERT_TRUE(core.IsAdministrator());

  QStringList firms;
  QString secondFirm, secondUser;
  OnModalWindow(S("TdlgTransOrder"), [&](QWidget& window) {
    TdlgTransOrder* dialog = LastOpenDialog<TdlgTransOrder>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->TransactionName(), S("OPR_ORDER"));
    TfrmTransElemMember* member = dialog->frmMember();
    ASSERT_TRUE(member->Visible());
    TTransLookupCombo* firm = member->lcFirm();
    for (int i = 0; i < firm->RowCount(); ++i)
      firms << TRvsRecordHelper(firm->ListSource()->Records()->GetItem(i)).AsString(S("FIRMID"));
    firms.sort();
    auto* ok = window.findChild<QPushButton*>(S("Ok"));
    ASSERT_NE(ok, nullptr);
    // Another member: the trading-account firm follows and keeps the choice.
    firm->SetKeyValue(Variant(S("MB0002")));
    const auto userIs = [&](const char* id) {
      return IdleUntil([&] { return VarToStr(member->lcUser()->KeyValue()).trimmed() == S(id); });
    };
    EXPECT_TRUE(userIs("MU0022"));
    secondFirm = dialog->frmTrdAccFirm()->FirmID();
    secondUser = VarToStr(member->lcUser()->KeyValue()).trimmed();
    // The trader's firm: its firm user enters the order.
    firm->SetKeyValue(Variant(S("MB0001")));
    ASSERT_TRUE(userIs("MU0021"));
    EXPECT_EQ(dialog->frmTrdAccFirm()->FirmID(), S("MB0001"));
    TypeInto(window, "edPrice", S("80.2500"));
    TypeInto(window, "edQty", S("3"));
    dialog->frmTrdAcc()->lcTrdAcc()->SetKeyValue(Variant(S("MB0001TA0001")));
    ASSERT_TRUE(IdleUntil([&] { return ok->isEnabled(); }, 20000));
    OnConfirmation([](TdlgTransConfirmation& confirmation) {
      QTest::mouseClick(confirmation.Ok(), Qt::LeftButton);
    });
    dialogs.Answer(mrOk, S("registered"));
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  TRvsParams params;
  params.Put(S("SECBOARD"), Variant(S("CETS")));
  params.Put(S("SECCODE"), Variant(S("USD000UTSTOM")));
  params.Put(S("BUYSELL"), Variant(S("B")));
  EXPECT_EQ(core.ShowTransactionDialog(S("TdlgTransOrder"), &params), mrOk) << dialogs.Pending();
  // The firms with a firm user; the stream's and the third bank's have none.
  EXPECT_EQ(firms.join(u',').toStdString(), "MB0001,MB0002");
  EXPECT_EQ(secondFirm, S("MB0002"));
  EXPECT_EQ(secondUser, S("MU0022"));
  const TFixed price = StrToFixed(S("80.25"));
  ASSERT_TRUE(core_test::PumpUntil([&] { return OrderAt(core, price) != nullptr; }, 20000));
  const TRvsRecordHelper row(OrderAt(core, price));
  EXPECT_EQ(row.AsString(S("USERID")), S("MU0021"));
  EXPECT_EQ(row.AsString(S("FIRMID")), S("MB0001"));
  EXPECT_EQ(row.AsString(S("ACCOUNT")), S("MB0001TA0001"));
  EXPECT_EQ(row.AsInt64(S("QUANTITY")), 3);
  EXPECT_EQ(dialogs.Pending(), 0u);
  const std::string log = SimLogText(run);
  EXPECT_NE(log.find("transaction OPR_ORDER -> 0"), std::string::npos) << log;
}
