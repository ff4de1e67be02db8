// The trading-account, firm and member frames in the terminal logged on to the local
// exchange: the main window's user-firm junction follows the session (set up at connect for
// the user, without a store after the session), and a dialog of these frames opened by name
// sends the chosen account, client code and reference, which the exchange's order carries
// back in ORDERS.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/FirmElemDialog.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TestOrderDialog.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/TransDialogs/zoTransDialogClass.h"
#include "Core/TransDialogs/zoTransDialogView.h"
#include "Currency/fqBrokerJoin.h"
#include "Platform/Ui/ActionUpdater.h"
#include "Repository/TransElem/zoTransElemMemberFrame.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

bool IdleUntil(const std::function<bool()>& done, int ms = kPumpMs) {
  return PumpUntil(
      [&] {
        ActionUpdater::Instance()->UpdateAll();
        return done();
      },
      ms);
}

// The order dialog of the frames under test, registered by its name once.
std::shared_ptr<TFirmElemMeta> AccountsClass(IUlsoManager* port) {
  static std::shared_ptr<TFirmElemMeta> meta;
  if (!meta) {
    meta = std::make_shared<TFirmElemMeta>(
        nullptr,
        [](TdlgFirmElemTest& d) {
          d.Add<TfrmTestFields>(S("frmSecurity"), QStringList{S("SECBOARD"), S("SECCODE")});
          d.Add<TfrmTestBuySell>();
          d.Add<TfrmTestNumber>(S("PRICE"), false);
          d.Add<TfrmTestNumber>(S("QUANTITY"), true);
          d.Add<TfrmTransElemTrdAccGroup>();
          d.Add<TfrmTransElemMember>();
        },
        S("TdlgDemoAccounts"));
    meta->Modal = false;
    RegisterNonModalDialogs({meta->ClassName()});
    RegisterTransDialogClass(meta);
  }
  (void)port;
  return meta;
}

TdlgFirmElemTest* OpenAccounts(TfmMain& core, const TRvsParams& params) {
  AccountsClass(core.Ulso());
  if (core.ShowTransactionDialog(S("TdlgDemoAccounts"), &params) != 15)
    return nullptr;
  const auto& dialogs = TdlgBaseTransaction::Dialogs();
  for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
    if (auto* dialog = dynamic_cast<TdlgFirmElemTest*>(*it))
      return dialog;
  return nullptr;
}

TRvsRecord* OrderWithReference(TfmMain& core, const QString& reference) {
  TRvsTable* orders = core.Store()->Tables()->FindTable(S("ORDERS"));
  for (int i = 0; orders && i < orders->Records()->Count(); ++i) {
    TRvsRecord* row = orders->Records()->Records(i);
    if (VarToStr(row->GetDataN(S("BROKERREF"))).trimmed() == reference)
      return row;
  }
  return nullptr;
}

} // namespace

TEST(AccountFramesLogon, TheJunctionFollowsTheSessionAndAnOrderCarriesItsAccount) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, S("logged on"));
  TCurrencyShell& shell = run.Start();
  ASSERT_TRUE(PumpUntil([&] { return run.Online(); }, 60000));
  TfmMain& core = shell.Core();

  // Set up at connect for a trader: special users of type 0x200000, preferred as such.
  TUserFirmJunction* join = core.BrokerJoin();
  ASSERT_NE(join, nullptr);
  EXPECT_EQ(join, TUserFirmJunction::Instance());
  EXPECT_EQ(join->Store(), core.MainStore());
  EXPECT_EQ(join->UserTypeMask(), 0x200000u);
  EXPECT_EQ(join->PrefUserType().Count(), 2);
  EXPECT_EQ(join->Exchange(), QString());
  EXPECT_TRUE(LoadOwnFirmTrdAccs);
  EXPECT_TRUE(ShowClearingBankAcc);
  ASSERT_TRUE(bool(DefaultTrdAccProvider));

  // The dialog of the frames: the member frame is for administrators only.
  const TTransactionConfirmation previous =
      SetTransactionConfirmation([](const TTransConfirmRequest&) { return true; });
  TRvsParams params;
  params.Put(S("SECBOARD"), Variant(S("CETS")));
  params.Put(S("SECCODE"), Variant(S("USD000UTSTOM")));
  params.Put(S("BUYSELL"), Variant(S("B")));
  params.Put(S("PRICE"), Variant(S("92.0000")));
  params.Put(S("QUANTITY"), Variant(S("1")));
  QPointer<TdlgFirmElemTest> dialog = OpenAccounts(core, params);
  ASSERT_TRUE(dialog);
  auto* group = dialog->FindFrame<TfrmTransElemTrdAccGroup>();
  auto* member = dialog->FindFrame<TfrmTransElemMember>();
  ASSERT_TRUE(group && member);
  EXPECT_FALSE(member->Visible());
  EXPECT_TRUE(group->DedicatedClientCode());
  // The own firm's accounts arrive from the exchange.
  ASSERT_TRUE(PumpUntil([&] { return group->lcTrdAcc()->RecordCount() == 2; }, 20000))
      << group->lcTrdAcc()->RecordCount();
  group->lcTrdAcc()->SetKeyValue(Variant(S("MB0001TA0002")));
  EXPECT_EQ(group->edPosCode()->Text(), S("MB0001BA0002"));
  group->lcClient()->SetText(S("CLIENT01"));
  group->lcBrokerRef()->SetText(S("ACCFRAMES7"));

  auto* window = qobject_cast<TfmTransDialog*>(dialog->View()->Window());
  ASSERT_TRUE(window);
  auto* ok = window->findChild<QPushButton*>(S("Ok"));
  ASSERT_TRUE(ok);
  ASSERT_TRUE(IdleUntil([&] { return ok->isEnabled(); }));
  dialogs.Answer(mrOk, S("registered"));
  QTest::mouseClick(ok, Qt::LeftButton);
  ASSERT_TRUE(IdleUntil([&] { return dialog.isNull(); }, 20000))
      << (dialog ? dialog->LastReplyText().toStdString() : std::string());
  TRvsRecord* order = nullptr;
  ASSERT_TRUE(
      PumpUntil([&] { return (order = OrderWithReference(core, S("ACCFRAMES7"))); }, 20000));
  EXPECT_EQ(VarToStr(order->GetDataN(S("ACCOUNT"))).trimmed(), S("MB0001TA0002"));
  EXPECT_EQ(VarToStr(order->GetDataN(S("CLIENTCODE"))).trimmed(), S("CLIENT01"));
  SetTransactionConfirmation(previous);

  // The session's end takes the store away.
  TCustomAction* logout = core.ActionCatalogue()->FindAction(S("Disconnect"));
  ASSERT_NE(logout, nullptr);
  logout->Update();
  logout->Execute();
  ASSERT_TRUE(PumpUntil([&] { return core.ConnectionState() == mcsDisconnected; }, 20000));
  EXPECT_EQ(join->Store(), nullptr);
  EXPECT_EQ(join->UsersView(), nullptr);
  run.Close();
}
