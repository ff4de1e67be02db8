// The Setup Sheets dialog as a user sees it: three sheets with icons, six windows, two of them
// on top of all sheets (grey rows with the pin), one window selected.

#include "Core/Desktop/zoMDISetupSheetsDialog.h"

#include "Core/Desktop/zoMDILayerEditDialog.h"
#include "Platform/Ui/ImageList.h"
#include "tests/Core/Desktop/SheetsFixture.h"
#include "tests/Core/Desktop/dialogs/SheetImagesHost.h"
#include "tests/support/Screenshot.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// The object sits at file scope because OpenOnSheet hands its address to the manager, so it has to
// outlive each window made from it.
TBaseChildClass gShot = FakeClass(QStringLiteral("Shot"), TChildBehaviour{cbNoInstanceIndex});

} // namespace

TEST(SetupSheetsShot, SixWindowsOnThreeSheets) {
  Bind(gShot);
  TSheetImagesHost host;
  TImageList windowImages;
  // Each colour goes into both lists at the same index, lighter for sheets and plain for windows,
  // so image 0 is green, 1 blue and 2 red in either list.
  for (QColor color :
       {QColor(0x2e, 0x7d, 0x32), QColor(0x15, 0x65, 0xc0), QColor(0xc6, 0x28, 0x28)}) {
    host.Images.AddBitmap(Swatch(color.lighter(130)));
    windowImages.AddBitmap(Swatch(color));
  }
  auto manager = MakeManager(host);
  manager->Empty();
  TMDIBoard* board = manager->ActiveBoard();
  board->Item(1)->SetCaption(QStringLiteral("Trading"));
  TMDILayer* night = board->Append(QStringLiteral("Night session"), 1);
  board->Append(QStringLiteral("Futures"), 2);
  // Trading is current before any window opens; OpenOnSheet then moves a window only when it did
  // not land on the wanted sheet.
  board->SetActive(1);
  struct Window {
    const char* caption;
    TMDILayer* sheet;
    int image;
  };
  const Window windows[] = {{"Orders", board->Item(1), 0},         {"Trades", board->Item(1), 1},
                            {"Order book USD", board->Item(1), 2}, {"Deals", night, 0},
                            {"Quotes", board->Item(0), 1},         {"News", board->Item(0), 2}};
  for (const Window& w : windows) {
    OpenOnSheet(*manager, gShot, QString::fromLatin1(w.caption), w.sheet)->ImageIndex = w.image;
  }
  TdlgSetupSheets dialog(*manager, &windowImages);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const QImage shot = Screenshot(dialog, QStringLiteral("setup-sheets"));
  EXPECT_FALSE(shot.isNull());
  // Three windows on Trading plus the two on sheet 0 give five rows; Deals, on the inactive Night
  // session, is not counted.
  EXPECT_EQ(dialog.Setup().WindowRowCount(), 5);
}
