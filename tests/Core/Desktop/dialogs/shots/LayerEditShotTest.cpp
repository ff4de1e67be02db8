// The sheet edit dialog as a user sees it: adding a sheet whose name is taken, and editing a
// sheet whose icon was read from a file (the icon box then shows that icon with no item
// chosen).

#include "Core/Desktop/zoMDILayerEditDialog.h"
#include "Platform/Ui/ImageList.h"
#include "libraries/TarvoControls/Source/MDIModel.h"
#include "tests/support/Screenshot.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class TShotHost : public ILayerEditHost {
 public:
  TShotHost() {
    const QColor colors[] = {Qt::darkGreen, Qt::darkBlue, Qt::darkYellow, Qt::darkCyan};
    for (const QColor& color : colors) {
      QPixmap pixmap(16, 16);
      pixmap.fill(color);
      fImages.AddBitmap(QIcon(pixmap));
    }
  }
  TImageList& GetSheetImages() override { return fImages; }
  int PageImagesCount() override { return fImages.Count(); }
  int IndexToIcon(int index) override { return index; }
  int IconToIndex(int icon) override { return icon; }
  TImageList fImages;
};

} // namespace

TEST(LayerEditShot, DuplicateName) {
  TShotHost host;
  TMDIBoard board;
  board.CreateEmpty(nullptr);
  TMDILayer* quotes = board.Append(QStringLiteral("Quotes"), 1);
  board.Append(QStringLiteral("Orders"), 2);
  TdlgLayerEdit dialog(nullptr, host);
  QTimer::singleShot(0, &dialog, [&] {
    dialog.SheetName()->setText(QStringLiteral("orders"));
    const QImage shot = tt_test::Screenshot(dialog, QStringLiteral("sheet-edit-duplicate"));
    EXPECT_FALSE(shot.isNull());
    EXPECT_FALSE(dialog.Ok()->isEnabled());
    EXPECT_TRUE(dialog.NameHint()->isVisible());
    dialog.Cancel()->click();
  });
  EXPECT_FALSE(dialog.Edit(quotes));
}

TEST(LayerEditShot, IconFromFile) {
  TShotHost host;
  QTemporaryDir folder;
  QPixmap red(16, 16);
  red.fill(QColor(220, 0, 0));
  const QString path = folder.filePath(QStringLiteral("red.png"));
  ASSERT_TRUE(red.save(path, "PNG"));
  TMDIBoard board;
  board.CreateEmpty(nullptr);
  TMDILayer* sheet = board.Append(QStringLiteral("Red sheet"), IconFromFile(host, path));
  sheet->FileName = path;
  TdlgLayerEdit dialog(nullptr, host);
  QTimer::singleShot(0, &dialog, [&] {
    const QImage shot = tt_test::Screenshot(dialog, QStringLiteral("sheet-edit-file-icon"));
    ASSERT_FALSE(shot.isNull());
    // The file's red icon is drawn inside the box, though no item is chosen.
    QWidget& box = *dialog.IconBox();
    int reds = 0;
    for (int y = 0; y < box.height(); ++y)
      for (int x = 0; x < box.width(); ++x)
        if (tt_test::PixelAt(shot, dialog, box, QPoint(x, y)) == qRgb(220, 0, 0))
          ++reds;
    EXPECT_GE(reds, 16 * 16);
    dialog.Ok()->click();
  });
  EXPECT_FALSE(dialog.Edit(sheet));
  EXPECT_EQ(sheet->FileName, path);
}
