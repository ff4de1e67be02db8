#pragma once
// The base of the edition's main-window tests that log a user on to the local exchange's
// currency market through a new main window each time: the boards on panels of an offscreen
// screen, the window logged off (and the disconnection waited for) before the next logon and
// when the test ends.

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/Session/zoJxtExecutor.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Ui/QtServices.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "tests/Currency/support/EditionDesktop.h"
#include "tests/Currency/support/EditionExchange.h"
#include "tests/support/JxtWorkerFixture.h"

#include <QWidget>

#include <memory>

#include <gtest/gtest.h>

namespace tt_test {

// Whether the session's desktop opens table windows: the browse window's factory registered
// for the test and, as the program's shell does, the session's store added to the stores the
// table actions find their tables in.
enum class TTableWindows { None, Open };

// `Main` is the main window made at each logon, the edition's or a class over it.
template <class Main = TfmMain> class EditionLogonTest : public EditionExchangeTest {
 protected:
  EditionLogonTest(const char* folder, TTableWindows windows)
      : EditionExchangeTest(folder), fTableWindows(windows) {
    InstallQtServices();
    if (fTableWindows == TTableWindows::Open)
      RegisterFactory(TfrBaseBrowse::ClassInfo());
    fScreen.resize(900, 600);
  }
  ~EditionLogonTest() override {
    CloseMain();
    if (fTableWindows == TTableWindows::Open)
      ClearChildFactories();
  }

  // Logs `user` on to `sim` through a new main window; null (with a failure) when no session
  // opens.
  Main* LogOn(const ExchangeSim& sim, const char* user, const char* password) {
    CloseMain();
    UseExchange(sim);
    fUi.errors.clear();
    fUi.sessionsOpened = 0;
    fMain = MakeMain<Main>(fUi);
    fMain->MDIManager()->Empty();
    if (fTableWindows == TTableWindows::Open)
      RvsStores()->Add(fMain->MainStore());
    if (!OpenSession(*fMain, fUi, QString::fromLatin1(user), QString::fromLatin1(password))) {
      ADD_FAILURE() << user << ": " << fUi.events.join(u',').toStdString()
                    << fUi.errors.join(u'\n').toStdString();
      return nullptr;
    }
    return fMain.get();
  }

  // Logs off, waiting for the disconnection, and drops the main window, if there is one.
  void CloseMain() {
    if (!fMain)
      return;
    fMain->Disconnect();
    core_test::PumpUntil([&] { return fMain->ConnectionState() == mcsDisconnected; }, 5000);
    fMain.reset();
  }

  // Whether the session has opened `table` on the trading engine.
  bool Opened(const char* table) const {
    TTableList& opened = fMain->Ulso()->Executor().OpenedTables();
    for (int i = 0; i < opened.Count(); ++i)
      if (opened.GetTable(i)->TableName == QLatin1StringView(table))
        return true;
    return false;
  }

  QWidget fScreen;
  EditionDesktopUi fUi{fScreen};
  std::unique_ptr<Main> fMain;

 private:
  TTableWindows fTableWindows;
};

} // namespace tt_test
