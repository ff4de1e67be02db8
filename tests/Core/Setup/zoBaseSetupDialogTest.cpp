// The base setup dialog offscreen over real settings in a temporary folder: the pages without
// and with a user, what OK writes and what Cancel leaves, the access rules that keep stored
// values, the conversions through the edits, the title constants' moves and the deletion of
// connection profiles.

#include "Core/Setup/zoBaseSetupDialog.h"

#include "Base/zoKQSettings.h"
#include "Core/Logon/zoConnectionFrame.h"
#include "Core/Setup/zoColorBoxFrame.h"
#include "tests/support/TempFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Runs the real dialog against a settings manager that is rebuilt for each test. The constructor
// seeds known profiles and title constants, Environment() passes those settings on, and Open()
// builds and shows the dialog. A test then works the widgets, ends with accept() or reject(), and
// compares the settings, and in some tests the config file, with what was there before. The dialog
// edits copies, so a value that changes in the settings before accept() is a failure.
class SetupDialogTest : public ::testing::Test {
 protected:
  SetupDialogTest() {
    QDir().mkpath(Folder());
    fSettings = std::make_unique<TKQSettingsManager>(true, nullptr, nullptr, Folder(),
                                                     QStringList{QStringLiteral("tradeterm")});
    // The folder has to exist and be set before anything is saved, since the tests look for
    // config.xml in exactly this place.
    fSettings->SetFolder(Folder());
    TKQConnections& profiles = fSettings->Globals()->Connections();
    profiles.Clear();
    // The lower-case "beta" gives the sorting check its point: a case-sensitive sort would put it
    // after "Gamma" instead of at row 1.
    for (const char* name : {"Alpha", "beta", "Gamma"})
      profiles.Add()->Name = QLatin1String(name);
    profiles.SetActiveIndex(0);
    fSettings->Profile()->TitleConstants().Clear();
    // Each constant has one letter as its key and name, so a test can join the rows and read the
    // order as one word, such as "ABCDE".
    for (const char* key : {"A", "B", "C", "D", "E"})
      fSettings->Profile()->TitleConstants().Add(QLatin1String(key), true).Name =
          QLatin1String(key);
  }

  // The trailing slash matters, because ConfigFile() appends the file name without a separator.
  QString Folder() const { return QString::fromStdString(fTemp.Path()) + QStringLiteral("/s/"); }
  QString ConfigFile() const { return Folder() + QStringLiteral("config.xml"); }

  // The environment refers to the fixture's own settings, so what the dialog writes on OK can be
  // read back through fSettings.
  TSetupEnvironment Environment() {
    TSetupEnvironment environment;
    environment.Globals = fSettings->Globals();
    environment.Profile = fSettings->Profile();
    environment.Languages = {QStringLiteral("English"), QStringLiteral("Russian"),
                             QStringLiteral("Ukrainian")};
    environment.TransactionsAllowed = true;
    return environment;
  }

  // The user flag is set before show(), so the pages are already the right ones when the dialog
  // appears. The dialog must really be shown, as isVisible() on a child is false while its window
  // is hidden.
  std::unique_ptr<TdlgBaseSetup> Open(TSetupEnvironment environment, bool user) {
    auto dialog = std::make_unique<TdlgBaseSetup>(std::move(environment));
    dialog->SetShowUserOptions(user);
    dialog->show();
    return dialog;
  }

  // Declared before fSettings, so it is constructed first and destroyed last: Folder() already
  // works in the constructor, and the folder object outlives the settings manager.
  tt_test::TempFolder fTemp{"tt-setup"};
  std::unique_ptr<TKQSettingsManager> fSettings;
};

TEST_F(SetupDialogTest, WithoutAUserOnlyConnectionAndToolsAndOnlyTheirOptionsAreSaved) {
  TKQProfile& profile = *fSettings->Profile();
  auto dialog = Open(Environment(), false);
  // Hidden tabs stay in the tab widget and still count, so the visible ones are picked out by
  // object name, in tab order.
  QStringList shown;
  for (int i = 0; i < dialog->pcSetup()->count(); ++i)
    if (dialog->pcSetup()->isTabVisible(i))
      shown << dialog->pcSetup()->widget(i)->objectName();
  EXPECT_EQ(shown, (QStringList{QStringLiteral("GeneralPage"), QStringLiteral("ToolsPage")}));
  ASSERT_EQ(dialog->vtTitleConsts()->topLevelItemCount(), 1);
  EXPECT_EQ(dialog->vtTitleConsts()->topLevelItem(0)->text(0),
            QStringLiteral("User not registered"));
  EXPECT_FALSE(dialog->vtTitleConsts()->isEnabled());
  EXPECT_TRUE(dialog->Check(QStringLiteral("CheckGWSlowdown"))->isHidden());
  // Not a test build: no telemetry box.
  EXPECT_TRUE(dialog->Check(QStringLiteral("Telemetry"))->isHidden());
  // Environment() names three languages, but only the supported ones reach the box; Ukrainian is
  // dropped.
  auto* languages = dialog->findChild<QComboBox*>(QStringLiteral("cbLang"));
  EXPECT_EQ(languages->count(), 2);
  // Profiles sorted without regard to case, the current one selected.
  EXPECT_EQ(dialog->cbProfile()->itemText(1), QStringLiteral("beta"));
  EXPECT_EQ(dialog->cbProfile()->currentText(), QStringLiteral("Alpha"));

  dialog->Check(QStringLiteral("ConfirmQuit"))->setChecked(false);
  // Set after the dialog has opened and opposite to the box below, so a profile written by mistake
  // would turn it to false.
  profile.ThousandSeparators = true;
  dialog->Check(QStringLiteral("ThousandSeparators"))->setChecked(false);
  dialog->accept();
  EXPECT_FALSE(fSettings->Globals()->ConfirmQuit);
  EXPECT_TRUE(QFileInfo::exists(ConfigFile()));
  EXPECT_TRUE(profile.ThousandSeparators) << "no user: the profile is not touched";
}

TEST_F(SetupDialogTest, CancelLeavesEverythingAndOkWritesTheConversions) {
  TKQProfile& profile = *fSettings->Profile();
  profile.BlendingValue = 111;
  profile.Shaders().LifeTime = 2500;
  {
    auto dialog = Open(Environment(), true);
    EXPECT_TRUE(dialog->PageShown(QStringLiteral("ActionsPage")));
    // Blending 111 lands on position 28, and 2500 ms show as 2 whole seconds. Neither survives a
    // trip back exactly, so Cancel must not write the shown values.
    EXPECT_EQ(dialog->tbBlendingAmount()->value(), 28);
    EXPECT_EQ(dialog->neSecsLifeTime()->text(), QStringLiteral("2"));
    dialog->Check(QStringLiteral("ConfirmQuit"))->setChecked(false);
    dialog->neSecsLifeTime()->setText(QStringLiteral("9"));
    dialog->reject();
    EXPECT_TRUE(fSettings->Globals()->ConfirmQuit);
    EXPECT_EQ(profile.Shaders().LifeTime, 2500U);
    EXPECT_FALSE(QFileInfo::exists(ConfigFile()));
    EXPECT_EQ(SetupPageName(), QStringLiteral("GeneralPage"));
  }
  // A fresh dialog over the same settings; the rejected one went out of scope with the block
  // above.
  auto dialog = Open(Environment(), true);
  dialog->tbBlendingAmount()->setValue(10);
  dialog->neSecsLifeTime()->setText(QStringLiteral("3"));
  QTest::keyClicks(dialog->neRefresh(), QString());
  dialog->neRefresh()->setText(QString());
  // Typed key by key: "7" is within the limit and stays, while "75" exceeds it and becomes 60 at
  // once, without leaving the edit.
  QTest::keyClicks(dialog->neRefresh(), QStringLiteral("75"));
  EXPECT_EQ(dialog->neRefresh()->text(), QStringLiteral("60"));
  dialog->Check(QStringLiteral("SignalSoundOn"))->setChecked(true);
  dialog->StandardSoundClick();
  dialog->accept();
  // Position 10 is stored as 204 and 3 seconds as 3000 ms.
  EXPECT_EQ(profile.BlendingValue, 204);
  EXPECT_EQ(profile.Shaders().LifeTime, 3000U);
  EXPECT_DOUBLE_EQ(profile.RefreshInterval, 60.0);
  EXPECT_TRUE(profile.Signals().SoundOn);
  EXPECT_EQ(profile.Signals().SoundWav, QString()) << "the standard sound is stored as none";
}

TEST_F(SetupDialogTest, TheRememberedSessionShowsOnItsTab) {
  ConnectionSessionProvider() = [] {
    TConnectionSessionSource source;
    source.Sessions = {{QStringLiteral("KQ"), QStringLiteral("Trading System"), csrPrincipal},
                       {QStringLiteral("RE"), QStringLiteral("Clearing System"), csrSecondary}};
    source.ClearingEnabled = true;
    return source;
  };
  // The provider is global, so the guard restores it on each way out, including the early return
  // of a failed ASSERT_GE.
  const auto reset = qScopeGuard([] { ResetConnectionSessionProvider(); });
  // Lower case on purpose: the tab with the ID "RE" must be found without regard to case. It is
  // set before the dialog opens.
  SetupSessionID() = QStringLiteral("re");
  auto dialog = Open(Environment(), false);
  const std::vector<TConnectionSession>& sessions = dialog->frmConnection()->Sessions();
  ASSERT_GE(sessions.size(), 2U);
  // The tabs follow the order of Sessions(), so the current tab's index also picks its session.
  EXPECT_EQ(sessions[std::size_t(dialog->frmConnection()->SessionTabs()->currentIndex())].ID,
            QStringLiteral("RE"));
  dialog->reject();
  EXPECT_TRUE(SetupSessionID().isEmpty()) << "cleared as the dialog closes";
}

TEST_F(SetupDialogTest, DisabledBoxesKeepTheStoredValues) {
  TKQProfile& profile = *fSettings->Profile();
  profile.ThousandSeparators = false;
  profile.AsyncTransactions = true;
  // An administrator who may not trade: the entry options are locked.
  TSetupEnvironment environment = Environment();
  environment.IsAdministrator = true;
  auto dialog = Open(std::move(environment), true);
  QCheckBox* separators = dialog->Check(QStringLiteral("ThousandSeparators"));
  EXPECT_FALSE(separators->isEnabled());
  EXPECT_TRUE(dialog->Check(QStringLiteral("SyncTrans"))->isEnabled());
  // setChecked() works on a disabled box too, so the box now differs from the profile. OK has to
  // skip it because it is disabled, not because it is unchanged.
  separators->setChecked(true);
  dialog->Check(QStringLiteral("SyncTrans"))->setChecked(true);
  dialog->accept();
  EXPECT_FALSE(profile.ThousandSeparators);
  // The box is the inverse of the stored flag: ticking SyncTrans stores AsyncTransactions as
  // false.
  EXPECT_FALSE(profile.AsyncTransactions);
}

TEST_F(SetupDialogTest, TitleConstantsMoveDownAndProfilesAreDeleted) {
  auto dialog = Open(Environment(), true);
  QTreeWidget* titles = dialog->vtTitleConsts();
  ASSERT_EQ(titles->topLevelItemCount(), 5);
  // Selects rows 1 and 2, B and C; the end of the range is exclusive. Moving them down lets D pass
  // in front, so ABCDE becomes ADBCE.
  SelectNodeRange(titles, 1, 3);
  dialog->TitleConstDownClick();
  QString order;
  for (int i = 0; i < titles->topLevelItemCount(); ++i)
    order += titles->topLevelItem(i)->text(0);
  EXPECT_EQ(order, QStringLiteral("ADBCE"));
  // The selection goes along with the moved block, from rows 1 and 2 to rows 2 and 3.
  EXPECT_EQ(FirstSelectedIndex(titles), 2);
  EXPECT_EQ(LastSelectedIndex(titles), 3);

  // Deleting the last row selects the one before it, any other the row after.
  QComboBox* profiles = dialog->cbProfile();
  profiles->setCurrentIndex(2);
  dialog->ConnectionDeleteClick();
  EXPECT_EQ(profiles->currentText(), QStringLiteral("beta"));
  profiles->setCurrentIndex(0);
  dialog->ConnectionDeleteClick();
  EXPECT_EQ(profiles->currentText(), QStringLiteral("beta"));
  // One profile is left, and the last one cannot be deleted.
  EXPECT_FALSE(dialog->findChild<QWidget*>(QStringLiteral("ConnectionDelete"))->isEnabled());
  // The copy only: the settings keep their three profiles until OK.
  EXPECT_EQ(fSettings->Globals()->Connections().Count(), 3);
  dialog->accept();
  EXPECT_EQ(fSettings->Globals()->Connections().Count(), 1);
  // The same OK also stores the new order of the constants: D is second in ADBCE.
  EXPECT_EQ(fSettings->Profile()->TitleConstants().Item(1).Key, QStringLiteral("D"));
}

} // namespace

namespace {

TEST_F(SetupDialogTest, AddWorksOnTheCopyAndCancelTakesTheNewProfileBack) {
  TSetupEnvironment environment = Environment();
  // The callback captures this flag and the captions by reference. Both are declared before the
  // dialog and so outlive it, and changing the flag later changes the callback's next answer.
  bool accept = false;
  QStringList captions;
  environment.EditConnection = [&](TTarvoConnections&, TTarvoConnection& profile,
                                   const QString& caption) {
    captions << caption;
    EXPECT_EQ(profile.Name, QStringLiteral("<new>"));
    // The profile is renamed even when the answer is false, so the first attempt shows that a
    // cancelled edit removes the new entry whatever was done to it.
    profile.Name = QStringLiteral("Delta");
    return accept;
  };
  auto dialog = Open(std::move(environment), true);
  ASSERT_NE(dialog->frmConnection(), nullptr);
  EXPECT_TRUE(dialog->frmConnection()->isVisible());
  // The frame works on the dialog's copy of the connections, not on those in the settings.
  EXPECT_EQ(dialog->frmConnection()->Connection(), dialog->ConnectionsCopy().Current());
  dialog->ConnectionAppendClick();
  EXPECT_EQ(dialog->cbProfile()->count(), 3);
  EXPECT_EQ(dialog->ConnectionsCopy().Count(), 3);
  accept = true;
  dialog->ConnectionAppendClick();
  EXPECT_EQ(captions, (QStringList{QStringLiteral("New Connection Profile"),
                                   QStringLiteral("New Connection Profile")}));
  ASSERT_EQ(dialog->cbProfile()->count(), 4);
  // The new profile is sorted in, not appended: Alpha, beta, Delta, Gamma. It also becomes the
  // current one.
  EXPECT_EQ(dialog->cbProfile()->itemText(2), QStringLiteral("Delta"));
  EXPECT_EQ(dialog->cbProfile()->currentText(), QStringLiteral("Delta"));
  EXPECT_FALSE(QFileInfo::exists(ConfigFile())) << "written on OK only";
  dialog->accept();
  EXPECT_EQ(fSettings->Globals()->Connections().Count(), 4);
  EXPECT_EQ(fSettings->Globals()->Connections().Current()->Name, QStringLiteral("Delta"));
  // Reads the file itself, since the settings in memory would look the same if nothing had been
  // saved.
  QFile config(ConfigFile());
  ASSERT_TRUE(config.open(QIODevice::ReadOnly));
  EXPECT_TRUE(config.readAll().contains("Delta"));
}

} // namespace
