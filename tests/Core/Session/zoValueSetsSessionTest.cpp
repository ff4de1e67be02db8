// The value sets' part of a logon's settings: the profile's "UseValueSets" as the connection is
// made, and the settings manager's user that a logon gave it, cleared at the disconnect.

#include "Core/Session/zoValueSetsSession.h"

#include "Base/zoKQSettings.h"
#include "Base/zoSettings.h"
#include "tests/support/TempFolder.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

const QString kUser = QStringLiteral("MU0001");

class ValueSetsSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString folder = QString::fromStdString(fTemp.Path());
    SetSettingsManagerFactory([folder] {
      return std::make_unique<TKQSettingsManager>(false, nullptr, nullptr, folder,
                                                  QStringList{QStringLiteral("tradeterm")});
    });
  }
  void TearDown() override {
    ClearLogonSettingsUser();
    FreeSettingsManager();
    SetSettingsManagerFactory({});
  }
  static TKQProfile* Profile() { return dynamic_cast<TKQProfile*>(SettingsManager()->Profile()); }

  tt_test::TempFolder fTemp{"tt-valuesets-session"};
};

} // namespace

// The sets stay as the profile has them when the logon restores the last desktop, are
// switched off when it does not, and always apply when an administrator keeps them.
TEST_F(ValueSetsSessionTest, TheConnectionDecidesWhetherTheSetsApply) {
  struct TCase {
    const char* name;
    bool lastUsedLayout;
    bool readOnly;
    bool before;
    bool after;
  };
  const TCase cases[] = {
      {"last desktop, sets on", true, false, true, true},
      {"last desktop, sets off", true, false, false, false},
      {"empty desktop", false, false, true, false},
      {"read-only sets, empty desktop", false, true, false, true},
      {"read-only sets, last desktop", true, true, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(UserDatasets(kUser), nullptr);
    UserDatasets(kUser)->SetSpecialPath(c.readOnly ? QString::fromStdString(fTemp.Path())
                                                   : QString());
    ASSERT_NE(Profile(), nullptr);
    Profile()->UseValueSets = c.before;
    ApplyConnectValueSetsRule(c.lastUsedLayout, kUser);
    EXPECT_EQ(SettingsManager()->UserID(), kUser);
    EXPECT_EQ(Profile()->UseValueSets, c.after);
  }
}

// The disconnect leaves the settings without a user, and the user's profile saved; a user the
// settings' owner chose is not the logon's to clear.
TEST_F(ValueSetsSessionTest, TheDisconnectClearsTheLogonsUserOnly) {
  ASSERT_NE(UserDatasets(kUser), nullptr);
  Profile()->UseValueSets = false;
  ClearLogonSettingsUser();
  EXPECT_TRUE(SettingsManager()->UserID().isEmpty());
  ASSERT_NE(UserDatasets(kUser), nullptr);
  EXPECT_FALSE(Profile()->UseValueSets) << "the profile was saved and read again";
  ClearLogonSettingsUser();

  SettingsManager()->SetUserID(QStringLiteral("OWNER1"));
  EXPECT_EQ(UserDatasets(kUser), nullptr);
  ClearLogonSettingsUser();
  EXPECT_EQ(SettingsManager()->UserID(), QStringLiteral("OWNER1"));
  SettingsManager()->SetUserID(QString());
}
