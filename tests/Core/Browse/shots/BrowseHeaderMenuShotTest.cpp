// A securities window with its header menu open over the sorted column, as the X server
// shows it.
#include "Core/Browse/zoBaseBrowseFrame.h"

#include "Core/Desktop/zoMDI.h"
#include "Platform/Ui/QtServices.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoControls/Source/MDI.h"
#include "tests/Core/Desktop/MDIFixture.h"
#include "tests/support/Screenshot.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// The window is built the way an action opens it: the action names a store and a table, and the
// manager creates the frame from the prepared action. A context menu event on the header then
// opens the menu, and the picture is taken from the screen.
TEST(BrowseHeaderMenuShot, TheHeaderMenuOverTheSortedColumn) {
  InstallQtServices();
  QWidget screen;
  screen.setWindowTitle(S("Securities"));
  screen.resize(640, 360);
  screen.move(40, 80);
  tt_test::TFakeHost host;
  // Held by pointer so that the manager and its windows can be destroyed before the store at the
  // end. The panel callback keeps a reference to the screen widget, which is declared earlier and
  // so outlives the manager.
  auto managerOwner =
      std::make_unique<TMDIManager>(&host, [&screen] { return TMDIPanel::CreateOn(&screen); });
  TMDIManager& manager = *managerOwner;
  manager.Snapping().SetEnabled(false);
  manager.Empty();
  auto* store = new TRvsStore(S("SHOTSTORE"));
  RvsStores()->Add(store);
  TRvsTable* table = store->Tables()->Add(S("SECURITIES"));
  table->Columns()->Add(S("SECBOARD"), dtChars)->SetLength(4);
  table->Columns()->Add(S("SECCODE"), dtChars)->SetLength(12);
  table->Columns()->Add(S("SHORTNAME"), dtWideString)->SetLength(20);
  table->SetPrimaryKey(S("SECBOARD,SECCODE"));
  // The rows go in out of code order, so the sorting can be seen in the picture: by SECCODE they
  // read GAZP, LKOH, OFZ1, SBER.
  table->Insert({S("TQBR"), S("SBER"), S("Sberbank")});
  table->Insert({S("TQBR"), S("GAZP"), S("Gazprom")});
  table->Insert({S("TQBR"), S("LKOH"), S("Lukoil")});
  table->Insert({S("EQOB"), S("OFZ1"), S("Bond 1")});
  // The manager is given only the class info, so the factory has to be registered before
  // AppendChild. ClearChildFactories takes it back at the end.
  RegisterFactory(TfrBaseBrowse::ClassInfo());

  TComponent owner;
  auto* action = new TRvsBrowseAction(&owner);
  action->SetName(S("actSecurities"));
  action->SetCaption(S("Securities"));
  action->SetStore(S("SHOTSTORE"));
  action->SetTable(S("SECURITIES"));
  action->SetOptions({boRowHilight});
  // This order is what the menu later shows as a checked ascending item; no header is clicked to
  // sort.
  action->SetOrder(S("SECCODE"));
  auto* window = dynamic_cast<TfrBaseBrowse*>(
      manager.AppendChild(&TfrBaseBrowse::ClassInfo(), action->Prepare(), TXmlNode(), true));
  ASSERT_NE(window, nullptr);
  window->Display();
  screen.show();
  // The window sits inside parent widgets, so each one up to the screen widget gets the size too.
  // Resizing the frame alone could leave it cut off by its parent.
  for (QWidget* widget = window; widget != nullptr && widget != &screen;
       widget = widget->parentWidget())
    widget->resize(600, 320);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));

  TCustomRvsGrid& grid = window->Grid->DataGrid();
  // Row -1 is the header, and column 1 is SECCODE, the sorted one.
  const TRect header = grid.GetActualCellBounds({1, -1});
  const QPoint local((header.Left + header.Right) / 2, (header.Top + header.Bottom) / 2);
  QWidget* viewport = window->Grid->viewport();
  QContextMenuEvent event(QContextMenuEvent::Mouse, local, viewport->mapToGlobal(local));
  // sendEvent returns only after the event is handled, so the menu has to open without blocking
  // for the next line to be reached.
  QApplication::sendEvent(viewport, &event);
  ASSERT_TRUE(window->HeaderMenu->isVisible());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window->HeaderMenu));
  EXPECT_TRUE(window->SortAscending->isChecked());
  // Runs the event loop for about 200 ms, giving the window and the menu time to be painted before
  // the grab.
  for (int i = 0; i < 10; ++i)
    QTest::qWait(20);

  // The menu is a window of its own and may reach past the screen widget, so the area covers both
  // frames plus a margin of 4 pixels.
  const QRect area =
      screen.frameGeometry().united(window->HeaderMenu->frameGeometry()).adjusted(-4, -4, 4, 4);
  QImage image;
  // Window 0 stands for the whole screen. Grabbing the widget itself would leave the menu out.
  if (QScreen* shown = screen.screen(); shown != nullptr)
    image = shown->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
  QDir().mkpath(tt_test::ScreenshotDir());
  EXPECT_FALSE(image.isNull());
  EXPECT_TRUE(image.save(tt_test::ScreenshotDir() + QStringLiteral("/browse-header-menu.png")));
  window->HeaderMenu->hide();
  // The windows go before the store whose tables they show.
  managerOwner.reset();
  delete store;
  ClearChildFactories();
}

} // namespace
