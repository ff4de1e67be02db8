#pragma once
// The base of the edition's tests of real table windows on the main window's desktop, logged
// on to the local exchange's currency market: the boards on panels of an offscreen screen,
// the session's tables loaded, and table windows opened through browse actions of the test.
#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Ui/QtServices.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoControls/Source/MDI.h"
#include "tests/Currency/support/EditionExchange.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/JxtWorkerFixture.h"

#include <QWidget>

#include <memory>

#include <gtest/gtest.h>

namespace tt_test {

// The window port: boards on panels of a real screen.
class EditionDesktopUi : public FakeMainWindowUi {
 public:
  explicit EditionDesktopUi(QWidget& screen) : fScreen(screen) {}
  std::unique_ptr<IMDIPanel> CreateBoardPanel() override { return TMDIPanel::CreateOn(&fScreen); }

 private:
  QWidget& fScreen;
};

// `Ui` is the window port, an EditionDesktopUi or a class over it.
template <class Ui = EditionDesktopUi> class EditionDesktopTest : public EditionExchangeTest {
 protected:
  explicit EditionDesktopTest(const char* folder) : EditionExchangeTest(folder) {
    InstallQtServices();
    RegisterFactory(TfrBaseBrowse::ClassInfo());
    fScreen.resize(900, 600);
  }
  ~EditionDesktopTest() override {
    CloseMain();
    ClearChildFactories();
  }

  // Logs off and drops the main window, if there is one.
  void CloseMain() {
    if (fMain)
      fMain->Disconnect();
    fMain.reset();
  }

  // Makes the main window over fSim, logs `user` on and loads `tables`.
  bool LogOn(const QString& user, const QString& password, const QStringList& tables) {
    UseExchange(*fSim);
    if (HasFatalFailure())
      return false;
    fMain = MakeMain(fUi);
    fMain->MDIManager()->Empty();
    // As the program's shell does: the table actions find the session's tables by the store.
    RvsStores()->Add(fMain->MainStore());
    if (!OpenSession(*fMain, fUi, user, password))
      return false;
    for (const QString& table : tables) {
      fMain->Ulso()->LoadTable(table, nullptr, false, TTarvoJobDoneEvent(), tltLoad, 0);
      if (!core_test::PumpUntil([&] { return fMain->Ulso()->FindRvsTable(table) != nullptr; }))
        return false;
    }
    return true;
  }

  // Marks every board of the session as one the user works on (the boards' SYS_USERSTATUS),
  // so that the boards' order methods count for all of them.
  void WorkOnEveryBoard() {
    TRvsTable* boards = Table("BOARDS");
    for (int i = 0; boards && i < boards->Records()->Count(); ++i) {
      TRvsRecord* board = boards->Records()->Records(i);
      board->Edit();
      board->SetDataN(QStringLiteral("SYS_USERSTATUS"), Variant(true));
      board->Post();
    }
  }

  // A browse action of the test's own, `code`, over the store's `table`.
  TRvsBrowseAction* BrowseAction(const char* code, const char* table) {
    auto* action = new TRvsBrowseAction(&fOwner);
    action->SetName(QString::fromLatin1(code));
    action->SetCaption(QString::fromLatin1(code));
    action->SetStore(QStringLiteral("KQ"));
    action->SetTable(QString::fromLatin1(table));
    return action;
  }

  // The table window of `action`, appended to the desktop (not yet shown); null if none.
  TfrBaseBrowse* AppendWindow(TRvsBrowseAction* action) {
    return dynamic_cast<TfrBaseBrowse*>(fMain->MDIManager()->AppendChild(
        &TfrBaseBrowse::ClassInfo(), action->Prepare(), TXmlNode(), true));
  }

  // The window shown, once its rows are in; null when there is none or no rows come.
  static TfrBaseBrowse* Shown(TfrBaseBrowse* window) {
    if (!window)
      return nullptr;
    window->Display();
    if (!core_test::PumpUntil(
            [&] { return window->GetDataSet() && window->GetDataSet()->Count() > 0; }))
      return nullptr;
    return window;
  }

  // Focuses the row of `window` whose `column` is `value`.
  static bool Focus(TfrBaseBrowse* window, const char* column, const char* value) {
    TRvsView* view = window->GetDataSet();
    for (int i = 0; view && i < view->Count(); ++i) {
      TRvsRecord* row = view->Records()->GetItem(i);
      if (VarToStr(row->GetDataN(QString::fromLatin1(column))).trimmed() ==
          QLatin1StringView(value)) {
        window->Grid->DataGrid().MoveFocusTo(TPoint{0, i}, false, {});
        return window->GetCurrent() == row;
      }
    }
    return false;
  }

  TRvsTable* Table(const char* name) const {
    return fMain->Ulso()->FindRvsTable(QString::fromLatin1(name));
  }

  TCustomAction* Action(const char* name) const {
    return dynamic_cast<TCustomAction*>(
        fMain->ActionCatalogue()->FindAction(QString::fromLatin1(name)));
  }

  // Runs the action's update handler from the opposite state; whether it enabled the action.
  bool Enabled(const char* name) const {
    TCustomAction* action = Action(name);
    EXPECT_NE(action, nullptr) << name;
    if (!action || !action->OnUpdate)
      return false;
    action->SetEnabled(!action->Enabled());
    action->OnUpdate(action);
    return action->Enabled();
  }

  std::unique_ptr<ExchangeSim> fSim = std::make_unique<ExchangeSim>(FxMarketOptions());
  QWidget fScreen;
  Ui fUi{fScreen};
  TComponent fOwner;
  std::unique_ptr<TfmMain> fMain;
};

} // namespace tt_test
