// The widget window base on a real desktop: its frame's view follows the layout (state,
// header, normal rectangle), the caption menu's header entries and sheets, and the busy
// curtain with the hour-glass.

#include "ViewFixture.h"

#include "Core/Desktop/zoMDIViews.h"

#include <QLineEdit>
#include <QMenu>
#include <gtest/gtest.h>

using namespace tt_test;

namespace {

TBaseChildClass gText = FakeClass(QStringLiteral("Text"));

// Gives the frame's view as a widget, or null when the view is of another kind.
TMDIFrameWidget* View(TBaseChild* window) {
  return dynamic_cast<TMDIFrameWidget*>(window->Frame()->View());
}

} // namespace

TEST(ChildView, TheWindowIsItsFramesInterior) {
  BindText(gText);
  TWidgetDesktop desktop;
  desktop.Manager->Empty();
  TTextWindow* window = desktop.Open(gText, QStringLiteral("Orders"));
  ASSERT_NE(window, nullptr);
  ASSERT_NE(View(window), nullptr);
  EXPECT_EQ(View(window)->Interior(), window);
  EXPECT_EQ(View(window)->Caption(), QStringLiteral("Orders"));
  window->SetInstanceIndex(2);
  // gText is made without cbNoInstanceIndex, so the index set on the window is joined to its
  // caption and reaches the view without a further call.
  EXPECT_EQ(View(window)->Caption(), QStringLiteral("Orders: 2"));
  // Freeing the frame frees the window.
  QPointer<QWidget> alive(window);
  // The pointer clears when the widget is destroyed, and no events run in between, so the window
  // has to go during Free itself.
  window->Frame()->Free();
  EXPECT_TRUE(alive.isNull());
}

TEST(ChildView, LayoutReachesTheView) {
  BindText(gText);
  TWidgetDesktop desktop;
  desktop.Manager->Empty();
  TTextWindow* window = desktop.Open(gText, QStringLiteral("Orders"));
  const TXmlDocument layout = TXmlDocument::LoadFromString(QStringLiteral(
      R"(<Text><Position x="30" y="40" w="300" h="200" maximized="1" align="left" tiny="1"/></Text>)"));
  window->LoadLayout(layout.DocumentElement(), lmComplete);
  window->Display();
  TMDIFrameWidget* view = View(window);
  EXPECT_EQ(view->Status(), wsMaximized);
  EXPECT_EQ(view->Header().Position(), hpLeft);
  EXPECT_TRUE(view->Header().TinySize());

  // Saved maximised: the normal rectangle, not the maximised one.
  TXmlDocument saved(QStringLiteral("Text"));
  window->SaveLayout(saved.DocumentElement(), lmComplete);
  const TXmlNode position = saved.DocumentElement().Child(QStringLiteral("Position"));
  // The desktop is 800 by 520, so a size taken from the maximised window would not be the 300 by
  // 200 that was loaded.
  EXPECT_EQ(position.IntAttribute(QStringLiteral("w")), 300);
  EXPECT_EQ(position.IntAttribute(QStringLiteral("h")), 200);
  EXPECT_TRUE(position.BoolAttribute(QStringLiteral("maximized")));
  EXPECT_EQ(position.Attribute(QStringLiteral("align")), QStringLiteral("left"));
}

TEST(ChildView, CaptionMenuHeaderEntries) {
  BindText(gText);
  TWidgetDesktop desktop;
  desktop.Manager->Empty();
  TTextWindow* window = desktop.Open(gText, QStringLiteral("Orders"));
  // Called directly in place of opening the menu: it sets the check marks from the header's
  // current state. The clicks below change the header, so it has to be called again before the
  // marks are read.
  window->CaptionMenuPopup();
  EXPECT_TRUE(window->CaptionTop->isChecked());
  EXPECT_FALSE(window->CaptionLeft->isChecked());
  window->HeaderPositionClick(window->CaptionLeft);
  EXPECT_EQ(View(window)->Header().Position(), hpLeft);
  window->HeaderPositionClick(window->CaptionHide);
  EXPECT_FALSE(View(window)->Header().Visible());
  window->CaptionMenuPopup();
  EXPECT_TRUE(window->CaptionHide->isChecked());
  // The header was put on the left before it was hidden, yet hidden takes precedence and Left is
  // unmarked.
  EXPECT_FALSE(window->CaptionLeft->isChecked());
  window->HeaderPositionClick(window->CaptionTiny);
  EXPECT_TRUE(View(window)->Header().Visible());
  EXPECT_TRUE(View(window)->Header().TinySize());
}

TEST(ChildView, MoveToSheetListsTheBoardsSheets) {
  BindText(gText);
  TWidgetDesktop desktop;
  desktop.Manager->Empty();
  TZOBoard* board = desktop.Manager->ActiveBoard();
  TMDILayer* other = board->Append(QStringLiteral("Other"), 0);
  TTextWindow* window = desktop.Open(gText, QStringLiteral("Orders"));
  window->PopulateMoveToLayerMenu();
  const QList<QAction*> items = window->MoveToSheet->actions();
  // The board has three sheets, but the on-top one is left out of the menu. The window's own
  // sheet, Default, is listed and disabled, since moving there would change nothing.
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), QStringLiteral("Default"));
  EXPECT_FALSE(items[0]->isEnabled());
  EXPECT_EQ(items[1]->text(), QStringLiteral("Other"));
  items[1]->trigger();
  EXPECT_EQ(window->Frame()->Layer(), other);
}

TEST(ChildView, BusyCurtainAndHourGlass) {
  auto* cursors = new TFakeCursorService;
  ServiceScope<ICursorService> scope(&SetCursorService, cursors);
  QWidget desktop;
  desktop.resize(400, 300);
  {
    TMDIBusyCurtain curtain(&desktop);
    curtain.SetBusy(true, 0xFF203040);
    ASSERT_NE(curtain.Curtain(), nullptr);
    EXPECT_EQ(curtain.Curtain()->geometry(), desktop.rect());
    EXPECT_EQ(cursors->ScreenCursor(), crHourGlass);
    curtain.SetBusy(true); // already busy: nothing new
    curtain.SetBusy(false);
    EXPECT_EQ(curtain.Curtain(), nullptr);
    EXPECT_EQ(cursors->ScreenCursor(), crDefault);
    // Left busy as the block ends, so the destructor alone has to take away the curtain and the
    // hour-glass.
    curtain.SetBusy(true);
  }
  // Gone with the curtain object, also while busy.
  EXPECT_EQ(cursors->ScreenCursor(), crDefault);
  // No events have run since, so the curtain widget must be deleted directly and not later.
  EXPECT_TRUE(desktop.children().isEmpty());
}

TEST(ChildView, FocusGoesToTheFirstControl) {
  BindText(gText);
  TWidgetDesktop desktop;
  desktop.Manager->Empty();
  TTextWindow* first = desktop.Open(gText, QStringLiteral("Orders"));
  auto* edit = new QLineEdit(first);
  // A label takes no focus by default, so the line edit is the first control that can.
  first->layout()->addWidget(edit);
  TTextWindow* second = desktop.Open(gText, QStringLiteral("Trades"));
  (void)second;
  desktop.Manager->SelectFrame(first->Frame());
  // focusWidget remembers the child that was given focus even when the window is not on screen, as
  // here, where the test never shows Screen.
  EXPECT_EQ(first->focusWidget(), edit);
  EXPECT_EQ(desktop.Manager->ActiveChild(), first);
}
