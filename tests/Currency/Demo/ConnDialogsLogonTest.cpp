// The connection dialogs of the terminal logged on to the local exchange: the board selection
// after the logon with the boards it sends to the session, the connection information from its
// command and from the status bar's panels, and the certificates of the TLS channel.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TempFolder.h"

#include "Base/zoAccessManager.h"
#include "Core/ConnDialogs/zoCertInfoDialog.h"
#include "Core/ConnDialogs/zoConnInfoFrame.h"
#include "Core/ConnDialogs/zoSelectBoardsForm.h"
#include "Core/ConnDialogs/zoServerInfoDialog.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/Session/zoJxtJobQueue.h"
#include "Platform/Rtl/ActionList.h"
#include "libraries/TarvoControls/Source/TarvoFileDialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

constexpr int kLogonMs = 60000;

QStringList ItemTexts(const QListWidget& list, bool selectedOnly) {
  QStringList texts;
  for (int i = 0; i < list.count(); ++i)
    if (!selectedOnly || list.item(i)->isSelected())
      texts << list.item(i)->text();
  return texts;
}

// A click on the item, with Ctrl to toggle it as a user adds to or takes from the selection.
void ToggleItem(QListWidget& list, const QString& text) {
  const QList<QListWidgetItem*> found = list.findItems(text, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << text.toStdString();
  QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier,
                    list.visualItemRect(found.front()).center());
}

// The demo's command line without "-noselectboards": the board selection shows after the
// logon, with the profile's boards chosen.
QStringList AskingBoards(const TDemoRun& run) {
  QStringList arguments = DemoCommandLine(run.PasswordFile()) << QStringLiteral("-nss");
  arguments.removeAll(QStringLiteral("-noselectboards"));
  return arguments;
}

// The demo trader's profile as the next start reads it from the files.
TKQProfile* TraderProfile() {
  TKQSettingsManager* manager = GVSettings();
  manager->SetFolder(manager->GetAppDataFolder());
  manager->SetUserID(QStringLiteral("MU0001"));
  return manager->Profile();
}

} // namespace

TEST(ConnDialogsLogon, TheBoardSelectionAfterTheLogonSendsTheChosenBoards) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  QStringList markets, boards, preselected;
  QString summaryBefore, summaryAfter;
  bool okBefore = false, okNone = true, connInfoShown = true;
  run.BoardSelection().OnShown = [&](QDialog& shown) {
    auto& dialog = dynamic_cast<TdlgSelectBoards&>(shown);
    markets = ItemTexts(*dialog.Markets(), false);
    boards = ItemTexts(*dialog.BoardList(), false);
    preselected = ItemTexts(*dialog.BoardList(), true);
    summaryBefore = dialog.Summary()->text();
    okBefore = dialog.Ok()->isEnabled();
    connInfoShown = dialog.ConnInfo()->isVisible();
    // Every board off, then two back on: OK follows the count.
    for (const QString& board : preselected)
      if (board != u"Currency market")
        ToggleItem(*dialog.BoardList(), board);
    okNone = dialog.Ok()->isEnabled();
    ToggleItem(*dialog.BoardList(), QStringLiteral("Currency: system trades"));
    ToggleItem(*dialog.BoardList(), QStringLiteral("Currency: negotiated deals"));
    summaryAfter = dialog.Summary()->text();
    dialog.Ok()->click();
  };
  TCurrencyShell& shell = run.Start(QSize(1280, 800), AskingBoards(run));
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, kLogonMs));
  EXPECT_EQ(run.BoardSelection().Shown, 1);
  EXPECT_EQ(markets, QStringList{"Currency market"});
  // The single market comes chosen with every board, under one header.
  EXPECT_EQ(boards, (QStringList{"Currency market", "Currency: negotiated deals",
                                 "Currency: system trades", "Currency: transfers"}));
  EXPECT_EQ(preselected, boards);
  EXPECT_EQ(summaryBefore, "Boards selected: 3 of 3");
  EXPECT_TRUE(okBefore);
  EXPECT_FALSE(okNone);
  EXPECT_EQ(summaryAfter, "Boards selected: 2 of 3");
  // A direct connection has no status strip in the dialog.
  EXPECT_FALSE(connInfoShown);
  EXPECT_EQ(shell.Core().SelectedBoards(), (QStringList{"CETS", "CNGD"}));
  EXPECT_TRUE(core_test::PumpUntil(
      [&] { return shell.Core().Ulso()->Principal()->SelectedBoards() == u"CETS,CNGD"; }));

  // The choice is the profile's: the next start with "-noselectboards" takes it unasked.
  run.Quit(dialogs);
  EXPECT_EQ(TraderProfile()->SelectedBoards.ToStringList(), (QStringList{"CETS", "CNGD"}));
  FreeSettingsManager();
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  TCurrencyShell& again = run.Start();
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, kLogonMs));
  EXPECT_EQ(run.BoardSelection().Shown, 1);
  EXPECT_TRUE(core_test::PumpUntil(
      [&] { return again.Core().Ulso()->Principal()->SelectedBoards() == u"CETS,CNGD"; }));
}

// Stored boards the exchange no longer has are set aside; with none left the user is asked
// even with "-noselectboards".
TEST(ConnDialogsLogon, StoredBoardsThatAreGoneAskForBoardsDespiteTheSwitch) {
  TDemoRun run;
  TKQProfile* profile = TraderProfile();
  profile->SelectedBoards.Clear();
  profile->SelectedBoards.Add(QStringLiteral("GONE"));
  profile->Save();
  FreeSettingsManager();
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  QStringList preselected;
  run.BoardSelection().OnShown = [&](QDialog& shown) {
    auto& dialog = dynamic_cast<TdlgSelectBoards&>(shown);
    preselected = ItemTexts(*dialog.BoardList(), true);
    ToggleItem(*dialog.BoardList(), QStringLiteral("Currency: system trades"));
    dialog.Ok()->click();
  };
  TCurrencyShell& shell = run.Start();
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, kLogonMs));
  EXPECT_EQ(run.BoardSelection().Shown, 1);
  // Nothing is left to propose: the single market comes chosen with every board.
  EXPECT_EQ(preselected, (QStringList{"Currency market", "Currency: negotiated deals",
                                      "Currency: system trades", "Currency: transfers"}));
  EXPECT_EQ(shell.Core().UnavailableBoards(), QStringList{"GONE"});
  EXPECT_EQ(shell.Core().SelectedBoards(), (QStringList{"CNGD", "TRAN"}));
  run.Quit(dialogs);
  TKQProfile* stored = TraderProfile();
  EXPECT_EQ(stored->SelectedBoards.ToStringList(), (QStringList{"CNGD", "TRAN"}));
  EXPECT_EQ(stored->UnavailableBoards.ToStringList(), QStringList{"GONE"});
  FreeSettingsManager();
}

TEST(ConnDialogsLogon, CancellingTheBoardSelectionDisconnects) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  bool cancelled = false;
  run.BoardSelection().OnShown = [&](QDialog& shown) {
    auto& dialog = dynamic_cast<TdlgSelectBoards&>(shown);
    cancelled = true;
    dialog.Cancel()->click();
  };
  TCurrencyShell& shell = run.Start(QSize(1280, 800), AskingBoards(run));
  ASSERT_TRUE(core_test::PumpUntil([&] { return cancelled; }, kLogonMs));
  EXPECT_TRUE(core_test::PumpUntil(
      [&] { return shell.Core().ConnectionState() == mcsDisconnected; }, kLogonMs));
  EXPECT_FALSE(run.Online());
}

TEST(ConnDialogsLogon, ConnectionInformationFromItsCommandAndTheStatusPanels) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  TCurrencyShell& shell = run.Start();
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, kLogonMs));
  TfmMain& core = shell.Core();
  TJxtClient* principal = core.Ulso()->Principal();
  TJxtClient* clearing = core.Ulso()->Secondary();

  TCustomAction* serverInfo = core.ActionCatalogue()->FindAction(QStringLiteral("ServerInfo"));
  ASSERT_NE(serverInfo, nullptr);
  serverInfo->Update();
  ASSERT_TRUE(serverInfo->Visible());
  ASSERT_TRUE(serverInfo->Enabled());
  ASSERT_TRUE(serverInfo->Execute());
  TdlgServerInfo* info = TdlgServerInfo::Instance();
  ASSERT_NE(info, nullptr);
  ASSERT_TRUE(core_test::PumpUntil([&] { return info->isVisible(); }));
  EXPECT_EQ(info->windowTitle(), "Connection Information");
  EXPECT_EQ(info->Client(), principal);
  // Both engines are connected: a tab for each.
  EXPECT_TRUE(info->SessionPanel()->isVisible());
  ASSERT_EQ(info->Sessions()->count(), 2);
  EXPECT_EQ(info->Sessions()->currentIndex(), 0);
  EXPECT_TRUE(core_test::PumpUntil([&] {
    return info->ConnInfo()->SecureHint()->text().startsWith(u"Secure connection");
  })) << info->ConnInfo()->SecureHint()->text().toStdString();
  EXPECT_EQ(info->ConnInfo()->ServerName()->text().isEmpty(), false);
  EXPECT_FALSE(info->ConnSetup()->isVisible());
  // The details: opened, filled and remembered for the next showing.
  EXPECT_TRUE(info->OptionsHidden());
  EXPECT_FALSE(info->OptionsPanel()->isVisible());
  const int hiddenHeight = info->height();
  QTest::mouseClick(info->OptionsButton(), Qt::LeftButton);
  EXPECT_FALSE(info->OptionsHidden());
  // The panel of details opens under the status line and the window grows to hold it.
  EXPECT_TRUE(info->OptionsPanel()->isVisible());
  EXPECT_GT(info->height(), hiddenHeight);
  EXPECT_EQ(info->Detail("lbUserID")->text(), "MU0001");
  EXPECT_EQ(info->Detail("lbServerIp")->text(), "127.0.0.1");
  EXPECT_FALSE(info->Detail("lbDllVersion")->text().isEmpty());
  // The clearing tab shows the clearing session.
  info->Sessions()->setCurrentIndex(1);
  EXPECT_EQ(info->Client(), clearing);
  QTest::keyClick(info, Qt::Key_Escape);
  ASSERT_TRUE(core_test::PumpUntil([&] { return TdlgServerInfo::Instance() == nullptr; }));

  // A double click on the clock: the trading session's, with the details at once.
  auto* clock = shell.View().findChild<QLabel*>(QStringLiteral("SysTime"));
  ASSERT_NE(clock, nullptr);
  QTest::mouseDClick(clock, Qt::LeftButton);
  info = TdlgServerInfo::Instance();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->Client(), principal);
  EXPECT_TRUE(core_test::PumpUntil([&] { return info->isVisible(); }));
  EXPECT_FALSE(info->OptionsHidden());

  // The clearing indicator's double click and the clearing signal's command: the same window,
  // now on the clearing session.
  auto* indicator = shell.View().findChild<QLabel*>(QStringLiteral("SecondaryState"));
  ASSERT_NE(indicator, nullptr);
  QTest::mouseDClick(indicator, Qt::LeftButton);
  EXPECT_EQ(TdlgServerInfo::Instance(), info);
  EXPECT_EQ(info->Client(), clearing);
  EXPECT_EQ(info->Sessions()->currentIndex(), 1);
  TCustomAction* failure = core.ActionCatalogue()->FindAction(QStringLiteral("SecondaryFailure"));
  ASSERT_NE(failure, nullptr);
  info->Sessions()->setCurrentIndex(0);
  ASSERT_TRUE(failure->Execute());
  EXPECT_EQ(info->Client(), clearing);
}

// Without the clearing engine in use the information window leaves one session's tab out: the
// clearing engine's, or the trading engine's when the application runs for the clearing
// market.
TEST(ConnDialogsLogon, TheSessionTabsWithoutTheClearingEngine) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TUlsoManager* ulso = run.Shell().Core().Ulso();
  const TRvsMarketTypes markets = SupportedMarkets();
  struct Case {
    bool clearingMarket;
    QStringList tabs;
  };
  const Case cases[] = {{false, {ulso->Principal()->Name()}}, {true, {ulso->Secondary()->Name()}}};
  ulso->SetClearingEnabled(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clearingMarket);
    SetSupportedMarkets(c.clearingMarket ? markets | MarketBit(mktClearing)
                                         : markets & ~MarketBit(mktClearing));
    TdlgServerInfo info(ulso);
    QStringList tabs;
    for (int i = 0; i < info.Sessions()->count(); ++i)
      tabs << info.Sessions()->tabText(i);
    EXPECT_EQ(tabs, c.tabs);
  }
  ulso->SetClearingEnabled(true);
  SetSupportedMarkets(markets);
  EXPECT_NE(ulso->Principal()->Name(), ulso->Secondary()->Name());
}

TEST(ConnDialogsLogon, TheCertificatesOfTheTlsChannelAndTheirExport) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  TCurrencyShell& shell = run.Start();
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, kLogonMs));
  TJxtClient* principal = shell.Core().Ulso()->Principal();
  TdlgCertificateInfo dialog(principal);
  EXPECT_TRUE(dialog.Executing());
  // The tabs wait for the job.
  EXPECT_FALSE(dialog.Certs()->isEnabled());
  dialog.show();
  ASSERT_TRUE(core_test::PumpUntil([&] { return !dialog.Executing(); }));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.CertStatus()->text().startsWith(u"Certificate type: OpenSSL"))
      << dialog.CertStatus()->text().toStdString();
  EXPECT_FALSE(dialog.findChild<QLineEdit*>(QStringLiteral("edIssuerSubject"))->text().isEmpty());
  ASSERT_TRUE(dialog.SaveButton()->isEnabled());

  // The server's certificate goes out as it came, DER.
  TempFolder folder("tt-cert");
  const QString target = QString::fromStdString(folder.File("server"));
  dialog.SaveDlg().OnShow = [&](QFileDialog& chooser) {
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    QTimer::singleShot(0, &chooser, [&chooser, target] {
      chooser.selectFile(target);
      QMetaObject::invokeMethod(&chooser, "accept");
    });
  };
  QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
  QFile saved(target + QStringLiteral(".cer"));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << saved.fileName().toStdString();
  const QByteArray der = saved.readAll();
  ASSERT_GT(der.size(), 100);
  EXPECT_EQ(uint8_t(der[0]), 0x30); // a DER sequence

  // The other tab shows the workstation's own certificate of the channel.
  const QString serverSubject =
      dialog.findChild<QLineEdit*>(QStringLiteral("edOwnerSubject"))->text();
  dialog.Certs()->setCurrentIndex(1);
  EXPECT_TRUE(dialog.CertStatus()->text().startsWith(u"Certificate type: OpenSSL"))
      << dialog.CertStatus()->text().toStdString();
  EXPECT_NE(dialog.findChild<QLineEdit*>(QStringLiteral("edOwnerSubject"))->text(), serverSubject);
}

TEST(ConnDialogsLogon, TheCertificateJobOutlivesItsDialogSafely) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  TCurrencyShell& shell = run.Start();
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, kLogonMs));
  TJxtClient* principal = shell.Core().Ulso()->Principal();
  {
    // Closed at once: a job still queued is taken back and the dialog closes; one the worker
    // already runs on the connected session keeps it open until the job is done.
    TdlgCertificateInfo dialog(principal);
    dialog.show();
    dialog.reject();
    if (dialog.isVisible()) {
      EXPECT_TRUE(dialog.Executing());
      ASSERT_TRUE(core_test::PumpUntil([&] { return !dialog.Executing(); }));
      dialog.reject();
    }
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.Executing());
  }
  // Freed with its job pending: the job's completion reaches nothing.
  const int before = principal->JobQueue().PendingCount();
  delete new TdlgCertificateInfo(principal);
  EXPECT_TRUE(core_test::PumpUntil([&] { return principal->JobQueue().PendingCount() <= before; }));
  core_test::PumpUntil([] { return false; }, 500);
  EXPECT_TRUE(run.Online());
}
