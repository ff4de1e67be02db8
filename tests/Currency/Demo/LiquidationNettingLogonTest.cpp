// Liquidation netting in the terminal logged on to the local exchange as a clearing
// administrator: the command opens the dialog over the session's firms, switching netting on
// shows it in the title and gives a new order the netting member's user, account and broker
// reference; switching it off returns to normal order entry.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoTransactionDialogClass.h"
#include "Currency/zoLiquidationNettingDialog.h"
#include "Platform/Rtl/ClassRegistry.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Grid/RvsLookup.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

constexpr int kLogonMs = 60000;

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// The clearing administrator's password in a file only its owner may read.
QString PasswordFileOf(const TDemoRun& run) {
  QString path = QString::fromStdString(run.Root()) + S("/clear-password");
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  file.write("clear1\n");
  return path;
}

// Runs `step` on the netting dialog once it is the active modal window.
void OnNettingDialog(std::function<void(TdlgLiquidationNetting&)> step) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [step = std::move(step), poll] {
    auto* dialog = qobject_cast<TdlgLiquidationNetting*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) {
      QTimer::singleShot(5, *poll);
      return;
    }
    step(*dialog);
    *poll = nullptr;
  };
  QTimer::singleShot(0, *poll);
}

// The order dialog as the order command opens it: the parameters it was handed are kept.
class TOrderDialogProbe : public TTransactionDialogClass {
 public:
  explicit TOrderDialogProbe(QString name) : fName(std::move(name)) {}
  QString ClassName() const override { return fName; }
  int Show(TRvsStore*, const TRvsParams& params, const QString&) override {
    shown.Assign(params);
    ++shows;
    return mrCancel;
  }
  TRvsParams shown;
  int shows = 0;

 private:
  QString fName;
};

} // namespace

TEST(LiquidationNettingLogon, TheCommandSwitchesNettingForOrdersAndTheTitle) {
  TDemoRun run({"user MC0001 clear1 firm=MB0001 name=\"Clearing Administrator\" lang=E "
                "role=CLEARADMIN"});
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, S("logged on"));
  TCurrencyShell& shell =
      run.Start(QSize(1280, 800), {S("tradeterm"), S("-user"), S("MC0001"), S("-password"),
                                   u'@' + PasswordFileOf(run), S("-nss"), S("-layout"),
                                   S(TT_LAYOUTS_FOLDER) + S("/Trader.xml")});
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, kLogonMs));
  TfmMain& core = shell.Core();
  TfmBaseMainView& view = shell.View();
  // The order dialogs are stood in for by probes that keep what the command handed them.
  auto order = std::make_shared<TOrderDialogProbe>(S("TdlgTransOrder"));
  auto swap = std::make_shared<TOrderDialogProbe>(S("TdlgTransOrderSwap"));
  RegisterClass(order);
  RegisterClass(swap);
  auto* netting =
      dynamic_cast<TRvsContextAction*>(core.ActionCatalogue()->FindAction(S("LiqNetting")));
  auto* buy =
      dynamic_cast<TRvsContextAction*>(core.ActionCatalogue()->FindAction(S("OrderFromMenu")));
  ASSERT_TRUE(netting && buy && buy->OnExecute);
  netting->Update();
  ASSERT_TRUE(netting->Enabled()) << "the clearing administrator's command";
  // Orders are entered from the securities window.
  TfrBaseBrowse* securities = nullptr;
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        securities = BrowseWindow(core, S("Secs"));
        return securities && !WindowRows(securities).isEmpty();
      },
      20000));
  core.MDIManager()->SelectFrame(securities->Frame());
  const QString normalTitle = view.windowTitle();
  EXPECT_FALSE(normalTitle.contains(S("Liquidation Netting")));
  const auto enterOrder = [&] {
    const int before = order->shows + swap->shows;
    buy->OnExecute(buy, buy->Prepare());
    EXPECT_EQ(order->shows + swap->shows, before + 1);
    return order->shows > 0 && (swap->shows == 0 || order->shows >= swap->shows) ? &order->shown
                                                                                 : &swap->shown;
  };

  // On for the second bank, chosen from the session's firms.
  QStringList listed;
  OnNettingDialog([&](TdlgLiquidationNetting& dialog) {
    TRvsView* list = dialog.Firms()->ListSource();
    for (int i = 0; list && i < list->Count(); ++i)
      listed << VarToStr(list->Records()->GetItem(i)->GetDataN(S("FIRMID")));
    EXPECT_FALSE(dialog.TurnOnButton()->isHidden());
    EXPECT_TRUE(dialog.TurnOffButton()->isHidden());
    dialog.Firms()->SetKeyValue(Variant(S("MB0002")));
    dialog.UpdateActions();
    QTest::mouseClick(dialog.TurnOnButton(), Qt::LeftButton);
  });
  EXPECT_TRUE(netting->Execute());
  EXPECT_TRUE(listed.contains(S("MB0001")) && listed.contains(S("MB0002")))
      << listed.join(u',').toStdString();
  ASSERT_TRUE(TdlgLiquidationNetting::Active());
  EXPECT_TRUE(view.windowTitle().endsWith(S("  [Liquidation Netting. MB0002 Second Bank]")))
      << view.windowTitle().toStdString();

  const TRvsParams* netted = enterOrder();
  EXPECT_EQ(VarToStr(netted->Get(S("USERFIRMID"))), S("Vqe000100000"));
  EXPECT_EQ(VarToStr(netted->Get(S("ACCOUNT"))), S("Vqe000199999"));
  EXPECT_EQ(VarToStr(netted->Get(S("BROKERREF"))), S("LN//MB0002"));
  EXPECT_TRUE(netted->Get(S("CLIENTCODE")).IsEmpty());

  // Opened again: the member fixed, only TurnOff; that ends the netting.
  QString shownFirm;
  bool firmsEnabled = true;
  OnNettingDialog([&](TdlgLiquidationNetting& dialog) {
    shownFirm = VarToStr(dialog.Firms()->KeyValue());
    firmsEnabled = dialog.Firms()->isEnabled();
    EXPECT_TRUE(dialog.TurnOnButton()->isHidden());
    EXPECT_FALSE(dialog.TurnOffButton()->isHidden());
    QTest::mouseClick(dialog.TurnOffButton(), Qt::LeftButton);
  });
  EXPECT_TRUE(netting->Execute());
  EXPECT_EQ(shownFirm, S("MB0002"));
  EXPECT_FALSE(firmsEnabled);
  EXPECT_FALSE(TdlgLiquidationNetting::Active());
  EXPECT_EQ(view.windowTitle(), normalTitle);
  const TRvsParams* normal = enterOrder();
  EXPECT_NE(VarToStr(normal->Get(S("BROKERREF"))), S("LN//MB0002"));
  EXPECT_NE(VarToStr(normal->Get(S("USERFIRMID"))), S("Vqe000100000"));

  // A session that closes under netting ends it.
  OnNettingDialog([&](TdlgLiquidationNetting& dialog) {
    dialog.Firms()->SetKeyValue(Variant(S("MB0003")));
    dialog.UpdateActions();
    QTest::mouseClick(dialog.TurnOnButton(), Qt::LeftButton);
  });
  EXPECT_TRUE(netting->Execute());
  EXPECT_TRUE(TdlgLiquidationNetting::Active());
  UnregisterClass(order->ClassName());
  UnregisterClass(swap->ClassName());
  core.Disconnect();
  ASSERT_TRUE(
      core_test::PumpUntil([&] { return core.ConnectionState() == mcsDisconnected; }, 20000));
  ASSERT_TRUE(core_test::PumpUntil([&] { return !TdlgLiquidationNetting::Active(); }, 20000));
  EXPECT_FALSE(view.windowTitle().contains(S("Liquidation Netting")))
      << view.windowTitle().toStdString();
  dialogs.Answer(mrYes, S("quit"));
  view.close();
  run.Close();
}
