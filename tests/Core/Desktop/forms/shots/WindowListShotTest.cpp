// The "Go To Window" dialog as a user sees it: windows of three sheets and the on-top sheet,
// with window and sheet icons, one row selected, the other sheets' names in grey and the
// on-top sheet's in blue.

#include "Core/Desktop/zoMDIWindowListDialog.h"

#include "Platform/Ui/ImageList.h"
#include "libraries/VirtualTrees/Source/GridTreePresentation.h"
#include "tests/Core/Desktop/SheetsFixture.h"
#include "tests/support/Screenshot.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace tt_test;

namespace {

TBaseChildClass gShown = FakeClass(QStringLiteral("Shown"), TChildBehaviour{cbNoInstanceIndex});

} // namespace

TEST(WindowListShot, ThreeSheetsAndTheOnTopSheet) {
  Bind(gShown);
  TFakeHost host;
  auto manager = MakeManager(host);
  manager->Empty();
  TMDIBoard* board = manager->ActiveBoard();
  board->Item(0)->SetCaption(QStringLiteral("[AlwaysOnTop]"));
  board->Item(1)->SetCaption(QStringLiteral("Trading"));
  board->Item(1)->SetIcon(0);
  TMDILayer* night = board->Append(QStringLiteral("Night session"), 1);
  TMDILayer* futures = board->Append(QStringLiteral("Futures"), 2);
  board->SetActive(1);
  // The dialog gets plain pointers to both lists, so they are declared ahead of it and outlive it.
  TImageList windowImages;
  TImageList sheetImages;
  // Fills both lists in step: index 0 is green, 1 blue and 2 red, with the sheet's version
  // lighter.
  for (QColor color :
       {QColor(0x2e, 0x7d, 0x32), QColor(0x15, 0x65, 0xc0), QColor(0xc6, 0x28, 0x28)}) {
    windowImages.AddBitmap(Swatch(color));
    sheetImages.AddBitmap(Swatch(color.lighter(130)));
  }
  struct Window {
    const char* caption;
    TMDILayer* sheet;
    int image;
  };
  // The image number is an index into windowImages, so it must stay within 0 to 2.
  const Window windows[] = {{"Orders", board->Item(1), 0}, {"Trades", board->Item(1), 1},
                            {"Order book USD", night, 2},  {"Quotes", board->Item(0), 1},
                            {"Positions", futures, 0},     {"2 - Order book EUR", night, 2}};
  for (const Window& w : windows) {
    OpenOnSheet(*manager, gShown, QString::fromLatin1(w.caption), w.sheet)->ImageIndex = w.image;
  }

  TdlgWindowList dialog(*manager, &windowImages, &sheetImages);
  // Trading is the sheet the list is prepared for, so Night session and Futures are the others
  // whose names show in grey.
  dialog.Prepare(board->Item(1));
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.WinList()->setFocus();
  // The typed text is all lower case while the caption is Trades; the check after it asks only
  // that some row is selected.
  QTest::keyClicks(dialog.WinList(), QStringLiteral("trades"));
  ASSERT_NE(dialog.Selected(), nullptr);
  const QImage shot = Screenshot(dialog, QStringLiteral("window-list"));
  EXPECT_FALSE(shot.isNull());
  // Typing jumps to a row and hides none: all six windows are still listed.
  EXPECT_EQ(dialog.ShownCaptions().size(), 6);
}
