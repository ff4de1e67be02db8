// The plug-in manager over real packages (fixtures/PluginFixture.cpp built in four kinds)
// copied into a temporary application folder under the names each case needs.

#include "Core/Plugins/zoPlugins.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gLog;

} // namespace

extern "C" __attribute__((visibility("default"))) void PluginFixtureLog(const char* line) {
  gLog.emplace_back(line);
}

namespace {

class TTestPluginManager : public TPluginManager {
 public:
  explicit TTestPluginManager(const QString& folder, QStringList known)
      : TPluginManager(nullptr, folder), fKnown(std::move(known)) {}

  QStringList Errors;
  int TranslatorUpdates = 0;
  int Setups = 0;

 protected:
  void RegisterKnownPlugins() override {
    for (const QString& name : fKnown)
      AddKnownPlugin(name);
  }
  void SetupPlugins() override { ++Setups; }
  void UpdateTranslator() override { ++TranslatorUpdates; }
  void ShowError(const QString& /*className*/, const QString& message) override {
    Errors << message;
  }

 private:
  QStringList fKnown;
};

class PluginManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fFolder.isValid());
    gLog.clear();
    TPluginManager::ClearKnownPlugins();
  }
  void TearDown() override { TPluginManager::ClearKnownPlugins(); }

  // Copies the package of `kind` into Plugins/ as `name`.
  void Install(int kind, const QString& name) {
    QDir(fFolder.path()).mkpath(QStringLiteral("Plugins"));
    const QString source = QStringLiteral(PLUGIN_FIXTURE_DIR "/libplugin_fixture_%1.so").arg(kind);
    ASSERT_TRUE(QFile::copy(source, fFolder.filePath(QStringLiteral("Plugins/") + name)))
        << source.toStdString();
  }

  std::unique_ptr<TTestPluginManager> Create(const QStringList& known) {
    return TPluginManager::Create<TTestPluginManager>(fFolder.path() + "/", known);
  }

  QTemporaryDir fFolder;
};

TEST_F(PluginManagerTest, WithoutFolderNothingLoadsAndSetupStillRuns) {
  auto manager = Create({QStringLiteral("good.bpl")});
  EXPECT_EQ(manager->ModuleCount(), 0);
  EXPECT_EQ(manager->PluginCount(), 0);
  EXPECT_EQ(manager->TranslatorUpdates, 0);
  EXPECT_EQ(manager->Setups, 1);
  EXPECT_FALSE(manager->PluginSetup(QStringLiteral("GoodPlugin"), QStringLiteral("x")));
}

// Which files load: known names in any case, ".bpl" in any case as the last extension only;
// failing packages are reported and unloaded with what they registered.
TEST_F(PluginManagerTest, LoadsKnownPackagesAndContainsFailures) {
  Install(1, QStringLiteral("Good.bpl"));
  Install(1, QStringLiteral("upper.BPL"));
  Install(1, QStringLiteral("x.bpl.bak"));
  Install(1, QStringLiteral("stray.bpl"));
  Install(2, QStringLiteral("noentry.bpl"));
  Install(3, QStringLiteral("half.bpl"));
  Install(4, QStringLiteral("faulty.bpl"));
  auto manager = Create(
      {"good.bpl", "UPPER.bpl", "x.bpl", "x.bpl.bak", "noentry.bpl", "half.bpl", "faulty.bpl"});

  EXPECT_EQ(manager->ModuleCount(), 3); // faulty, Good, upper
  ASSERT_EQ(manager->PluginCount(), 3);
  EXPECT_EQ(manager->TranslatorUpdates, 1);
  EXPECT_EQ(manager->Setups, 1);
  EXPECT_EQ(manager->Errors,
            QStringList({"noentry.bpl is not a valid plugin", "registration failed"}));
  EXPECT_TRUE(manager->Plugin(0)->FileName().endsWith("/Plugins/faulty.bpl"));
  EXPECT_EQ(manager->Plugin(1)->PluginName(), "GoodPlugin");

  // Last to first; the half-registered package's plug-in went with its package, so nothing
  // calls into unloaded code. The raising handler is dropped after its call.
  manager->Notify(7);
  EXPECT_EQ(gLog, std::vector<std::string>({"notify 1:7", "notify 1:7", "notify 4:7"}));
  EXPECT_EQ(manager->PluginCount(), 2);
  gLog.clear();
  manager->Notify(8);
  EXPECT_EQ(gLog, std::vector<std::string>({"notify 1:8", "notify 1:8"}));
}

TEST_F(PluginManagerTest, SetupGoesToTheNamedPluginsPackage) {
  Install(1, QStringLiteral("good.bpl"));
  Install(4, QStringLiteral("faulty.bpl"));
  auto manager = Create({"good.bpl", "faulty.bpl"});
  ASSERT_EQ(manager->PluginCount(), 2);

  EXPECT_FALSE(manager->PluginSetup(QStringLiteral("goodPlugin"), QStringLiteral("a")));
  EXPECT_FALSE(manager->PluginSetup(QStringLiteral("Nobody"), QStringLiteral("a")));
  EXPECT_TRUE(gLog.empty());
  EXPECT_EQ(manager->PluginCount(), 2);

  EXPECT_TRUE(manager->PluginSetup(QStringLiteral("GoodPlugin"), QStringLiteral("k=v")));
  EXPECT_EQ(gLog, std::vector<std::string>({"setup 1:k=v"}));

  // A raising setup unloads the package and every plug-in it made; the rest goes on.
  gLog.clear();
  EXPECT_FALSE(manager->PluginSetup(QStringLiteral("FaultyPlugin"), QStringLiteral("b")));
  EXPECT_EQ(gLog, std::vector<std::string>({"setup 4:b"}));
  EXPECT_EQ(manager->Errors, QStringList({"setup failed"}));
  EXPECT_EQ(manager->PluginCount(), 1);
  EXPECT_EQ(manager->ModuleCount(), 1);
  gLog.clear();
  manager->Notify(3);
  EXPECT_EQ(gLog, std::vector<std::string>({"notify 1:3"}));
}

} // namespace
