#include "Base/zoSettings.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(TerminalFlags, TestBuildFollowsVersionFileAndDemoFollowsSwitch) {
  tt_test::TempFolder exe("tt-flags");
  const QString folder = QString::fromStdString(exe.Path());
  const QString program = folder + QStringLiteral("/tradeterm");

  InitializeProgramFlags(folder, {program});
  EXPECT_FALSE(IsTestVersion());
  EXPECT_FALSE(IsDemoMode());

  std::ofstream(exe.File("version.dat")) << "1";
  struct Case {
    QStringList arguments;
    bool demo;
  };
  const Case cases[] = {
      {{program, QStringLiteral("-demo")}, true},
      {{program, QStringLiteral("/DEMO")}, true},
      {{program, QStringLiteral("-user"), QStringLiteral("a"), QStringLiteral("-Demo")}, true},
      {{program, QStringLiteral("demo")}, false},
      {{program, QStringLiteral("-demos")}, false},
      {{QStringLiteral("-demo")}, false}, // the program itself is not a switch
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    InitializeProgramFlags(folder, c.arguments);
    EXPECT_TRUE(IsTestVersion());
    EXPECT_EQ(IsDemoMode(), c.demo);
  }
}

} // namespace
