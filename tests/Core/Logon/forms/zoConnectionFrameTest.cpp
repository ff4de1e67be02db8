// The profile frame and the profile dialog offscreen: tabs per session, edits kept across
// tabs, the auxiliary session's switch, the typing filter, the name check, copy and paste.

#include "Core/Logon/zoConnectionFrame.h"
#include "Core/Connection/zoValidataForm.h"
#include "Core/Logon/zoConnectionDialog.h"
#include "Core/Logon/zoPasteConnectionDialog.h"
#include "Platform/Rtl/Clipboard.h"
#include "Platform/Rtl/Exception.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/UserHome.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Keeps the clipboard text in memory, so the tests can set and read it without the desktop's
// clipboard.
class MemoryClipboard : public IClipboard {
 public:
  QString Text() const override { return fText; }
  void SetText(const QString& text) override { fText = text; }
  QString fText;
};

// Replaces three process-wide hooks, the session provider, the beep and the clipboard, and puts
// them back in the destructor. The beep refers to this object, so it must not stay installed after
// the fixture has gone.
class ConnectionFrame : public ::testing::Test {
 protected:
  ConnectionFrame() {
    fSavedProvider = ConnectionSessionProvider();
    ConnectionSessionProvider() = [] {
      TConnectionSessionSource source;
      // The order of the sessions is the order of the tabs: 0 is the principal "KQ", 1 the
      // secondary "RE" and 2 the auxiliary "GW". The tests use these indexes.
      source.Sessions = {{QStringLiteral("KQ"), QStringLiteral("Trading System"), csrPrincipal},
                         {QStringLiteral("RE"), QStringLiteral("Clearing System"), csrSecondary},
                         {QStringLiteral("GW"), QStringLiteral("Gateway"), csrAuxiliary}};
      source.ClearingEnabled = true;
      return source;
    };
    fSavedBeep = TfrmConnection::Beep();
    TfrmConnection::Beep() = [this] { ++fBeeps; };
    auto clipboard = std::make_unique<MemoryClipboard>();
    // The plain pointer is taken before ownership moves to SetClipboard. It is valid until the
    // destructor puts the saved clipboard back.
    fClipboard = clipboard.get();
    fSavedClipboard = SetClipboard(std::move(clipboard));
    fProfile.Name = QStringLiteral("Main");
    // Two different servers show which part of the profile a tab displays: Ulso belongs to the
    // first tab and Risk to the second.
    fProfile.Ulso.LOKT.Server = QStringLiteral("SRV1");
    fProfile.Risk.LOKT.Server = QStringLiteral("SRV2");
  }
  ~ConnectionFrame() override {
    ConnectionSessionProvider() = fSavedProvider;
    TfrmConnection::Beep() = fSavedBeep;
    SetClipboard(std::move(fSavedClipboard));
  }

  TConnectionSessionProvider fSavedProvider;
  std::function<void()> fSavedBeep;
  std::unique_ptr<IClipboard> fSavedClipboard;
  MemoryClipboard* fClipboard = nullptr;
  int fBeeps = 0;
  TKQConnection fProfile;
};

// Clicks a button of the next modal dialog once it is shown.
void ClickInNextModal(const QString& button) {
  // Must be called before the click that opens the dialog, because that click does not return
  // until the dialog closes. The timer then fires inside the dialog's own event loop; if no modal
  // window is up yet, the function arms itself again.
  QTimer::singleShot(0, [button] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
      ClickInNextModal(button);
      return;
    }
    if (auto* target = modal->findChild<QPushButton*>(button))
      target->click();
  });
}

} // namespace

TEST_F(ConnectionFrame, TabsAndEditsKeptAcrossTabs) {
  TfrmConnection frame;
  ASSERT_EQ(frame.SessionTabs()->count(), 3);
  EXPECT_EQ(frame.SessionTabs()->tabText(1), QStringLiteral("Clearing System"));
  frame.Load(&fProfile);
  frame.show();
  EXPECT_EQ(frame.DirectServer()->text(), QStringLiteral("SRV1"));
  EXPECT_TRUE(frame.ConfirmConnection()->isVisible());
  frame.DirectServer()->setText(QStringLiteral("EDITED"));
  // Leaving a tab stores its edits in the loaded profile before the other session is shown.
  // Without that the text "EDITED" would be lost, or would end up in the server of the second
  // session.
  frame.SessionTabs()->setCurrentIndex(1);
  EXPECT_EQ(frame.DirectServer()->text(), QStringLiteral("SRV2"));
  // The confirmation box belongs to the principal session, and the connect switch to the auxiliary
  // one, so the middle tab shows neither.
  EXPECT_FALSE(frame.ConfirmConnection()->isVisible());
  EXPECT_FALSE(frame.ConnectEnabledPanel()->isVisible());
  frame.SessionTabs()->setCurrentIndex(0);
  EXPECT_EQ(frame.DirectServer()->text(), QStringLiteral("EDITED"));
  EXPECT_EQ(fProfile.Ulso.LOKT.Server, QStringLiteral("EDITED"));
  EXPECT_EQ(fProfile.Risk.LOKT.Server, QStringLiteral("SRV2"));
}

TEST_F(ConnectionFrame, AuxiliarySessionConnectEnabled) {
  // Enabled is set beforehand so that the click below is known to turn the switch off.
  fProfile.Sessions.Get(QStringLiteral("GW"))->Enabled = true;
  TfrmConnection frame;
  frame.Load(&fProfile);
  frame.show();
  frame.SessionTabs()->setCurrentIndex(2);
  ASSERT_TRUE(frame.ConnectEnabledPanel()->isVisible());
  EXPECT_TRUE(frame.ConnectEnabled()->isChecked());
  EXPECT_TRUE(frame.DirectServer()->isEnabled());
  frame.ConnectEnabled()->click();
  // Switching the session off disables the edits of both layouts, the direct and the bridged one,
  // and not just those in view. The object name tells which edit failed.
  for (QLineEdit* edit : {frame.DirectServer(), frame.DirectService(), frame.DirectBroadcast(),
                          frame.DirectPrefBcast(), frame.BridgeHosts(), frame.BridgeServer()})
    EXPECT_FALSE(edit->isEnabled()) << edit->objectName().toStdString();
  frame.Save(&fProfile);
  EXPECT_FALSE(fProfile.Sessions.Get(QStringLiteral("GW"))->Enabled);
}

TEST_F(ConnectionFrame, KindSwitchesTheLayouts) {
  fProfile.Kind = dllBridge;
  // A bridged profile must open with the bridge layout already chosen, and with its hosts loaded
  // into it.
  fProfile.Ulso.Bridge.Hosts = QStringLiteral("h:1");
  TfrmConnection frame;
  frame.Load(&fProfile);
  frame.show();
  EXPECT_TRUE(frame.BridgeButton()->isChecked());
  EXPECT_TRUE(frame.BridgePanel()->isVisible());
  EXPECT_FALSE(frame.DirectPanel()->isVisible());
  EXPECT_EQ(frame.BridgeHosts()->text(), QStringLiteral("h:1"));
  frame.DirectButton()->click();
  EXPECT_TRUE(frame.DirectPanel()->isVisible());
  EXPECT_FALSE(frame.BridgePanel()->isVisible());
  // The button changes the layout on screen; the check reads the profile after Save, where the
  // direct layout is stored as dllLocal.
  frame.Save(&fProfile);
  EXPECT_EQ(fProfile.Kind, dllLocal);
}

TEST_F(ConnectionFrame, TypingFilter) {
  TfrmConnection frame;
  frame.Load(&fProfile);
  frame.show();
  frame.DirectServer()->clear();
  // The server edit turns letters to upper case and a space into "_", both silently, so "ab c"
  // gives "AB_C" with no beep.
  QTest::keyClicks(frame.DirectServer(), QStringLiteral("ab c"));
  EXPECT_EQ(frame.DirectServer()->text(), QStringLiteral("AB_C"));
  EXPECT_EQ(fBeeps, 0);
  // A character with no replacement is dropped with one beep, and the text stays as it was.
  QTest::keyClicks(frame.DirectServer(), QStringLiteral("-"));
  EXPECT_EQ(frame.DirectServer()->text(), QStringLiteral("AB_C"));
  EXPECT_EQ(fBeeps, 1);
  frame.DirectBroadcast()->clear();
  // The broadcast edit has rules of its own: "?" becomes "," and "-", refused in the server edit,
  // is allowed here.
  QTest::keyClicks(frame.DirectBroadcast(), QStringLiteral("a?b-c"));
  EXPECT_EQ(frame.DirectBroadcast()->text(), QStringLiteral("a,b-c"));
  frame.DirectService()->clear();
  // The service edit goes the other way and turns letters to lower case. The beep count is still
  // 1, so none of the changes since the refused "-" made a sound.
  QTest::keyClicks(frame.DirectService(), QStringLiteral("AbC"));
  EXPECT_EQ(frame.DirectService()->text(), QStringLiteral("abc"));
  EXPECT_EQ(fBeeps, 1);
}

TEST_F(ConnectionFrame, DialogRefusesADuplicateNameInOtherCase) {
  TKQConnections profiles;
  auto* first = static_cast<TKQConnection*>(profiles.Add());
  first->Name = QStringLiteral("Main");
  auto* second = static_cast<TKQConnection*>(profiles.Add());
  second->Name = QStringLiteral("Backup");
  tt_test::ScriptedTaskDialogs dialogs;
  // One answer is queued for the whole test, so the refusal may show its message once and the
  // accepted name further down must show none.
  dialogs.Answer(mrOk, QStringLiteral("Profile should have a unique name"));
  TdlgConnection dialog(nullptr, &profiles, second);
  dialog.show();
  EXPECT_EQ(dialog.FrmConnection()->NameEdit()->text(), QStringLiteral("Backup"));
  // The name is trimmed and compared without regard to case: " MAIN " becomes "MAIN", which
  // collides with "Main". The trimmed text stays in the edit, while the profile keeps its old
  // name.
  dialog.FrmConnection()->NameEdit()->setText(QStringLiteral(" MAIN "));
  // This edit is made before the refused Ok and checked after the accepted one, so a refusal must
  // not throw away the other changes.
  dialog.FrmConnection()->DirectServer()->setText(QStringLiteral("X"));
  dialog.Ok()->click();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.FrmConnection()->NameEdit()->text(), QStringLiteral("MAIN"));
  EXPECT_EQ(second->Name, QStringLiteral("Backup"));
  EXPECT_EQ(dialogs.Pending(), 0u);
  // An empty name is stopped earlier than a duplicate: UpdateActions disables Ok, so no message is
  // needed.
  dialog.FrmConnection()->NameEdit()->clear();
  dialog.UpdateActions();
  EXPECT_FALSE(dialog.Ok()->isEnabled());
  dialog.FrmConnection()->NameEdit()->setText(QStringLiteral("Reserve"));
  dialog.UpdateActions();
  ASSERT_TRUE(dialog.Ok()->isEnabled());
  dialog.Ok()->click();
  EXPECT_EQ(dialog.result(), mrOk);
  EXPECT_EQ(second->Name, QStringLiteral("Reserve"));
  EXPECT_EQ(second->Ulso.LOKT.Server, QStringLiteral("X"));
}

TEST_F(ConnectionFrame, DialogCancelLeavesTheProfile) {
  TKQConnections profiles;
  auto* item = static_cast<TKQConnection*>(profiles.Add());
  item->Name = QStringLiteral("Main");
  TdlgConnection dialog(nullptr, &profiles, item);
  dialog.show();
  // The new name lives in the edit until Ok, so Cancel has nothing to undo in the profile.
  dialog.FrmConnection()->NameEdit()->setText(QStringLiteral("Changed"));
  dialog.Cancel()->click();
  EXPECT_EQ(item->Name, QStringLiteral("Main"));
}

TEST_F(ConnectionFrame, DialogWithoutAFrameIsRefused) {
  class TNoFrame : public TdlgBaseConnection {
   public:
    // The base dialog looks for its frame when FindConnectionFrame is called. This class has none,
    // so the constructor throws and the dialog never comes into being.
    TNoFrame() : TdlgBaseConnection(nullptr, nullptr, nullptr) { FindConnectionFrame(); }
  };
  try {
    TNoFrame dialog;
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Frame MUST implement IBaseConnectionFrame"));
  }
}

TEST_F(ConnectionFrame, CopyAndPasteIntoAnotherProfile) {
  fProfile.Ulso.LOKT.Service = QStringLiteral("15100");
  // An empty value on the source side, set against "old" in the target below, shows that pasting
  // overwrites with empty values too instead of skipping them.
  fProfile.Ulso.LOKT.PrefBroadcast.clear();
  TfrmConnection frame;
  frame.Load(&fProfile);
  frame.show();
  frame.CopyConfig()->click();
  // The copied text starts with the profile's name, then a blank line, then the block of the first
  // engine.
  EXPECT_TRUE(fClipboard->fText.startsWith(QStringLiteral("Config=Main\n\nEngine=KQ\n")));

  TKQConnection other;
  other.Name = QStringLiteral("Other");
  other.Ulso.LOKT.PrefBroadcast = QStringLiteral("old");
  frame.Load(&other);
  // Armed before the click, since pasting opens a modal dialog of choices. Its defaults are
  // accepted, and they include the name.
  ClickInNextModal(QStringLiteral("Ok"));
  frame.PasteConfig()->click();
  EXPECT_EQ(frame.NameEdit()->text(), QStringLiteral("Main"));
  EXPECT_EQ(frame.DirectServer()->text(), QStringLiteral("SRV1"));
  // The pasted connection values are in the loaded profile without a call to Save.
  EXPECT_EQ(other.Ulso.LOKT.Service, QStringLiteral("15100"));
  EXPECT_TRUE(other.Ulso.LOKT.PrefBroadcast.isEmpty());
}

TEST_F(ConnectionFrame, PasteOfForeignTextShowsTheErrorAndChangesNothing) {
  // The text looks like the start of a copied profile, but has no name line and a space in the
  // server value. It is refused as a whole, so "SRV1" must survive.
  fClipboard->fText = QStringLiteral("Engine=KQ\nServer=bad value\n");
  TfrmConnection frame;
  frame.Load(&fProfile);
  tt_test::ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrOk, QStringLiteral("There is no connection settings in the clipboard"));
  frame.PasteConfig()->click();
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_EQ(fProfile.Ulso.LOKT.Server, QStringLiteral("SRV1"));
}

// The Validata page of bridged profiles: on the first tab only, loaded from and saved into the
// profile's bridge configuration.
TEST_F(ConnectionFrame, ValidataPageOnBridgedProfiles) {
  const tt_test::TUserHome home;
  // Registering the page changes three process-wide settings. They are saved here and restored at
  // the end, after the inner block has destroyed the profile and the frame that use them.
  const TCryptoConfigClass savedClass = CryptoConfigClass();
  const int savedKinds = CryptoConfigKinds();
  const TCryptoPageClass savedPage = CryptoPageClass();
  RegisterValidataPage();
  {
    TKQConnection profile;
    profile.Kind = dllBridge;
    // The cast relies on RegisterValidataPage having run first, as the registered class decides
    // what kind of configuration Crypto() gives.
    static_cast<TValidataConfig&>(profile.Ulso.Bridge.Crypto()).Secure = false;
    TfrmConnection frame;
    // The page is created for the bridge layout and not for the direct one.
    EXPECT_EQ(frame.LoktCryptoConfig(), nullptr);
    ASSERT_NE(frame.BridgeCryptoConfig(), nullptr);
    frame.Load(&profile);
    frame.show();
    EXPECT_TRUE(frame.BridgeCryptoConfig()->isVisible());
    EXPECT_FALSE(static_cast<TfrmValidata*>(frame.BridgeCryptoConfig())->Page().Secure());
    frame.SessionTabs()->setCurrentIndex(1);
    EXPECT_FALSE(frame.BridgeCryptoConfig()->isVisible());
  }
  CryptoConfigClass() = savedClass;
  CryptoConfigKinds() = savedKinds;
  CryptoPageClass() = savedPage;
}

TEST_F(ConnectionFrame, PasteDialogChoices) {
  // With false for the name, its box is disabled and unchecked, so a paste cannot rename the
  // profile. Each engine gets a box, placed one below the other in the order given.
  TdlgPasteConnection dialog(nullptr, false, {QStringLiteral("KQ"), QStringLiteral("RE")});
  EXPECT_FALSE(dialog.PasteName()->isEnabled());
  EXPECT_FALSE(dialog.PasteName()->isChecked());
  ASSERT_EQ(dialog.Engines().size(), 2u);
  EXPECT_EQ(dialog.Engines()[1]->text(), QStringLiteral("RE connection settings"));
  EXPECT_GT(dialog.Engines()[1]->y(), dialog.Engines()[0]->y());
  // Unchecking the first box leaves "RE" alone in the result, which also shows that the boxes
  // start checked.
  dialog.Engines()[0]->setChecked(false);
  EXPECT_EQ(dialog.CheckedEngines(), QStringList{QStringLiteral("RE")});
  EXPECT_GT(dialog.height(), 150);
}
