#pragma once
// The base of the edition's main-window tests that log a trader on to the local exchange's
// currency market: the main-window log-on fixture with the edition's start-up values in
// force (the markets before them restored afterwards), and the edition's main window made
// over its environment and profile.

#include "Currency/fqMainForm.h"
#include "tests/support/MainFormExchangeTest.h"

#include <memory>

namespace tt_test {

// The supported markets when the test began, set again when it is over: a base that is made
// before the fixture's and undone after it.
struct SupportedMarketsKept {
  TRvsMarketTypes Previous = SupportedMarkets();
  ~SupportedMarketsKept() { SetSupportedMarkets(Previous); }
};

class EditionExchangeTest : private SupportedMarketsKept, public MainFormExchangeTest {
 protected:
  explicit EditionExchangeTest(const char* folder) : MainFormExchangeTest(folder) {
    TfmMain::UnitInitialization();
  }

  // A main window (of `Main`, the edition's or a class over it) on `ui` with the test's
  // environment and profile, initialised, quitting without asking.
  template <class Main = TfmMain> std::unique_ptr<Main> MakeMain(IMainWindowUi& ui) {
    auto main = std::make_unique<Main>(ui, fEnv, core_test::LibraryFolder());
    main->SetConnection(&fProfile);
    main->Settings().ConfirmQuit = false;
    main->initialize();
    return main;
  }
};

} // namespace tt_test
