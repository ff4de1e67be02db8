// The logon and profile dialogs as a user sees them.

#include "tests/Core/Logon/forms/LogonFixture.h"

#include "Core/Logon/zoConnectionDialog.h"
#include "Core/Logon/zoConnectionFrame.h"
#include "libraries/TarvoControls/Source/TarvoPasswordEdit.h"
#include "tests/support/Screenshot.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using tt_test::LogonFixture;

// The first picture is taken before the options button is clicked and the second after it. The
// only demand on their content is that the second is taller, so the test needs no stored reference
// image.
TEST_F(LogonFixture, LogonDialogShots) {
  TdlgKQLogon* dialog = Dialog({QStringLiteral("-allowsnapshot")});
  dialog->show();
  const QImage hidden = tt_test::Screenshot(*dialog, QStringLiteral("logon-options-hidden"));
  EXPECT_FALSE(hidden.isNull());
  dialog->OptionsButton()->click();
  dialog->Password()->setText(QStringLiteral("secret"));
  const QImage shown = tt_test::Screenshot(*dialog, QStringLiteral("logon-options-shown"));
  EXPECT_GT(shown.height(), hidden.height());
}

// The profile is edited in place inside the settings' own list, so the list must already hold at
// least one item. The dialog gets both the list and the profile, and the values must be set before
// it is constructed.
TEST_F(LogonFixture, ProfileDialogShot) {
  TKQConnections& profiles = KQSettings()->Globals()->Connections();
  auto* profile = static_cast<TKQConnection*>(profiles.Item(0));
  profile->Ulso.LOKT.Server = QStringLiteral("EXSIM-FX");
  profile->Ulso.LOKT.Service = QStringLiteral("15100");
  profile->Ulso.LOKT.Broadcast = QStringLiteral("127.0.0.1");
  TdlgConnection connection(nullptr, &profiles, profile);
  connection.show();
  EXPECT_FALSE(tt_test::Screenshot(connection, QStringLiteral("connection-profile")).isNull());
}
