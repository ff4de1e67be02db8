// Test entry for tests of the window layers: the terminal's own application object, so that
// key dispatch and fault reports work as in the program.

#include "Platform/Ui/Application.h"
#include "tests/support/BoardSelectionAnswer.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication app(argc, argv);
  tt_test::TBoardSelectionAnswer::Instance();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
