#pragma once
// One QCoreApplication for a test program whose tests need an event loop (posted messages,
// timers, queued calls) but no widgets:
//
//   const auto* const kQt = ::testing::AddGlobalTestEnvironment(new tt_test::TQtEnvironment);
//
// A program that already has an application object keeps it.

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>

namespace tt_test {

class TQtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The application keeps references to both for its lifetime.
    static int argc = 1;
    static char name[] = "core-test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
      fApp = std::make_unique<QCoreApplication>(argc, argv);
  }
  void TearDown() override { fApp.reset(); }

 private:
  std::unique_ptr<QCoreApplication> fApp;
};

} // namespace tt_test
