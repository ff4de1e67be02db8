#pragma once
// An offscreen desktop for the fuzz targets that load real windows: one MDI desktop over a
// store of its own, made with the application before the first input and freed at exit,
// the windows first, then the store with its tables, while the application is still there.

#include "tests/Core/Desktop/MDIFixture.h"

#include "Core/Desktop/zoMDI.h"
#include "Platform/Ui/QtServices.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/TarvoControls/Source/MDI.h"

#include <QApplication>
#include <QString>
#include <QWidget>

#include <cstdlib>
#include <memory>

namespace fuzz {

class TOffscreenDesk {
 public:
  explicit TOffscreenDesk(const QString& storeName) : fStoreName(storeName) {
    InstallQtServices();
    Screen.resize(900, 600);
    Manager = std::make_unique<TMDIManager>(&Host, [this] { return TMDIPanel::CreateOn(&Screen); });
    Manager->Snapping().SetEnabled(false);
    Manager->Empty();
    Store = new TRvsStore(storeName);
    RvsStores()->Add(Store);
  }
  virtual ~TOffscreenDesk() {
    Manager.reset();
    delete Store;
    ClearChildFactories();
  }
  TOffscreenDesk(const TOffscreenDesk&) = delete;
  TOffscreenDesk& operator=(const TOffscreenDesk&) = delete;

  // A table-window action over `table` of the desk's store, owned by the desk.
  TRvsBrowseAction* Action(const QString& name, const QString& caption, const QString& table) {
    auto* action = new TRvsBrowseAction(&Owner);
    action->SetName(name);
    action->SetCaption(caption);
    action->SetStore(fStoreName);
    action->SetTable(table);
    return action;
  }

  QWidget Screen;
  TComponent Owner;
  tt_test::TFakeHost Host;
  std::unique_ptr<TMDIManager> Manager;
  TRvsStore* Store = nullptr;

 private:
  QString fStoreName;
};

// Makes the offscreen application and the target's desk into `slot`, once, for the whole
// run; both go at exit, and `slot` is emptied before.
template <class TDesk> void MakeOffscreenDesk(int* argc, char*** argv, TDesk*& slot) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(*argc, *argv);
  static TDesk** desk = &slot;
  *desk = new TDesk;
  std::atexit([] {
    delete *desk;
    *desk = nullptr;
    delete app;
  });
}

} // namespace fuzz
