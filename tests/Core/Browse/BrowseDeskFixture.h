#pragma once
// Table windows on a real desktop (offscreen): an MDI desktop on a screen widget, one store
// registered under its name for the windows' actions, the table window kind registered, and
// helpers that make browse actions and open windows from them. A fixture derives from
// TBrowseDeskTest, calls OpenDesk in its SetUp and fills the store; TearDown closes the
// desktop before the store goes (a fixture that tears down more calls CloseDesk itself).
//
//   class BrowseMenus : public tt_test::TBrowseDeskTest<> {
//     void SetUp() override { OpenDesk("MENUSTORE"); fStore->Tables()->Add(...); }
//   };
//
// The desktop's panel comes from BrowseDeskPanel.cpp, which a test using the fixture links
// (see the CMakeLists beside the tests): the panel's header and the dialogs' base header
// both name a border style "bsSingle", so a test of a dialog could not include both.

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Platform/Ui/QtServices.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "tests/Core/Desktop/MDIFixture.h"

#include <QSize>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace tt_test {

// The MDI panel of a desktop on `screen`.
std::unique_ptr<IMDIPanel> MakeBrowseDeskPanel(QWidget* screen);

template <class TBase = ::testing::Test> class TBrowseDeskTest : public TBase {
 protected:
  // The desktop on a screen of `screen` pixels and the empty store `storeName`.
  void OpenDesk(const char* storeName, QSize screen = QSize(900, 600)) {
    InstallQtServices();
    fStoreName = QString::fromUtf8(storeName);
    fScreen.resize(screen);
    fManager =
        std::make_unique<TMDIManager>(&fHost, [this] { return MakeBrowseDeskPanel(&fScreen); });
    fManager->Snapping().SetEnabled(false);
    fManager->Empty();
    fStore = new TRvsStore(fStoreName);
    RvsStores()->Add(fStore);
    RegisterFactory(TfrBaseBrowse::ClassInfo());
  }
  // The windows go with the desktop, then the store with its tables.
  void CloseDesk() {
    fManager.reset();
    delete fStore;
    fStore = nullptr;
    ClearChildFactories();
  }
  void TearDown() override { CloseDesk(); }

  // A browse action of the desk's store over `table`, owned by the fixture.
  TRvsBrowseAction* NewAction(const QString& name, const QString& caption, const QString& table,
                              TRvsBrowseOptions options, const QString& order) {
    auto* action = new TRvsBrowseAction(&fOwner);
    action->SetName(name);
    action->SetCaption(caption);
    action->SetStore(fStoreName);
    action->SetTable(table);
    action->SetOptions(options);
    action->SetOrder(order);
    return action;
  }
  // A window of `kind` for the context the action prepares, bound to its table; null when the
  // desktop refused it.
  TfrBaseBrowse* OpenWindow(const InterfacePtr<IRvsContext>& context,
                            const TBaseChildClass& kind = TfrBaseBrowse::ClassInfo()) {
    auto* window =
        dynamic_cast<TfrBaseBrowse*>(fManager->AppendChild(&kind, context, TXmlNode(), true));
    if (window != nullptr)
      window->Display();
    return window;
  }
  TfrBaseBrowse* OpenWindow(TRvsBrowseAction* action,
                            const TBaseChildClass& kind = TfrBaseBrowse::ClassInfo()) {
    return OpenWindow(action->Prepare(), kind);
  }
  // Shows the screen and makes the window and its frame `size` large, so that the columns and
  // rows it should show are on the screen.
  void ShowSized(QWidget* window, QSize size) {
    fScreen.show();
    for (QWidget* widget = window; widget != nullptr && widget != &fScreen;
         widget = widget->parentWidget())
      widget->resize(size);
  }

  QWidget fScreen;
  TComponent fOwner;
  TFakeHost fHost;
  std::unique_ptr<TMDIManager> fManager;
  TRvsStore* fStore = nullptr;
  QString fStoreName;
  int fActions = 0;
};

} // namespace tt_test
