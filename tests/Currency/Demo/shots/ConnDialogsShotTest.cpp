// The connection dialogs of the terminal on the local exchange, on a display: the board
// selection after the logon, the connection information with its details open and the
// certificates of the TLS channel. Saved as screenshots/board-selection.png,
// screenshots/connection-information.png and screenshots/certificates.png.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/ConnDialogs/zoCertInfoDialog.h"
#include "Core/ConnDialogs/zoSelectBoardsForm.h"
#include "Core/ConnDialogs/zoServerInfoDialog.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Platform/Rtl/ActionList.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace tt_test;

TEST(DemoShots, ConnectionDialogs) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  QImage boards;
  run.BoardSelection().OnShown = [&](QDialog& shown) {
    auto& dialog = dynamic_cast<TdlgSelectBoards&>(shown);
    boards = Screenshot(dialog, QStringLiteral("board-selection"));
    dialog.Ok()->click();
  };
  // Without "-noselectboards" the board selection shows after the logon.
  QStringList arguments = DemoCommandLine(run.PasswordFile()) << QStringLiteral("-nss");
  arguments.removeAll(QStringLiteral("-noselectboards"));
  TCurrencyShell& shell = run.Start(QSize(1280, 800), arguments);
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, 60000));
  ASSERT_FALSE(boards.isNull());

  TCustomAction* serverInfo =
      shell.Core().ActionCatalogue()->FindAction(QStringLiteral("ServerInfo"));
  ASSERT_NE(serverInfo, nullptr);
  ASSERT_TRUE(serverInfo->Execute());
  TdlgServerInfo* info = TdlgServerInfo::Instance();
  ASSERT_NE(info, nullptr);
  info->OptionsButton()->click();
  ASSERT_TRUE(core_test::PumpUntil([&] { return info->Detail("lbUserID")->text() == u"MU0001"; }));
  Screenshot(*info, QStringLiteral("connection-information"));
  info->close();

  TdlgCertificateInfo certificates(shell.Core().Ulso()->Principal());
  certificates.show();
  ASSERT_TRUE(core_test::PumpUntil([&] { return !certificates.Executing(); }));
  Screenshot(certificates, QStringLiteral("certificates"));
}
