#pragma once
// A logon dialog over settings of its own: a temporary home, the edition's settings manager
// over it with three profiles, and the user folders of a few users; the trading-engine logon
// registered and the command line given per test.

#include "Base/zoKQSettings.h"
#include "Core/Logon/kqLogonDialog.h"
#include "Core/Logon/kqLogonRules.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UserHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tt_test {

class LogonFixture : public ::testing::Test {
 protected:
  LogonFixture() {
    const QString folder = QString::fromStdString(fSettings.Path());
    SetSettingsManagerFactory([folder] {
      auto manager = std::make_unique<TKQSettingsManager>(true, nullptr, nullptr, folder,
                                                          QStringList{QStringLiteral("tradeterm")});
      manager->SetFolder(folder + u'/');
      return manager;
    });
    TKQGlobals& globals = *KQSettings()->Globals();
    TKQConnections& connections = globals.Connections();
    connections.Clear();
    for (const char* name : {"local", "Bridge", "Alpha"}) {
      auto* profile = static_cast<TKQConnection*>(connections.Add());
      profile->Name = QString::fromLatin1(name);
    }
    connections.SetActiveIndex(1);
    static_cast<TKQConnection*>(connections.Item(0))->SetUser(QStringLiteral("MU0002"));
    globals.LastUser = QStringLiteral("MU0001");
    fProfiles = TdlgKQLogon::ProfilesFolder();
    for (const char* user : {"MU0001", "MU0002", "1DIGIT", "ABCDEFGHIJKLM"})
      QDir().mkpath(fProfiles + QString::fromLatin1(user));
    fGood = QString::fromStdString(fSettings.File("password"));
    WritePassword(fGood, "s3cret\n", 0600);
    RegisterKQLogonDialog();
  }
  ~LogonFixture() override {
    FreeLogonDialog();
    SetLogonCommandLine({});
    FreeSettingsManager();
    SetSettingsManagerFactory({});
  }

  static void WritePassword(const QString& path, const char* text, mode_t mode) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), mode), 0);
  }

  // The dialog of a command line (the program's name put first).
  TdlgKQLogon* Dialog(QStringList arguments) {
    arguments.prepend(QStringLiteral("tradeterm"));
    SetLogonCommandLine(arguments);
    return LogonDialog(true);
  }

  TUserHome fHome;
  TempFolder fSettings{"logon-settings"};
  QString fProfiles;
  QString fGood;
};

} // namespace tt_test
