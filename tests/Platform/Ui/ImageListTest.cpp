#include "Platform/Ui/ImageList.h"

#include "libraries/TarvoDraw/Source/PainterCanvas.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kData = QStringLiteral(TT_UI_TEST_DATA);

QRgb PixelAt(const QPixmap& pixmap, int x, int y) {
  return pixmap.toImage().pixel(x, y);
}

} // namespace

TEST(ImageList, CutsEachImageAtEveryScale) {
  TImageList images({16, 16});
  EXPECT_EQ(images.ImageSize(), TSize());
  EXPECT_EQ(images.AddStrip(kData + QStringLiteral("/tools.png")), 0);
  ASSERT_EQ(images.Count(), 3);
  EXPECT_EQ(images.ImageSize(), TSize(16, 16));
  // A second strip appends.
  EXPECT_EQ(images.AddStrip(kData + QStringLiteral("/tools.png")), 3);
  EXPECT_EQ(images.Count(), 6);

  struct Case {
    double asked;
    double scale;
    int side;
  };
  const Case cases[] = {{1.0, 1.0, 16}, {0.5, 1.0, 16}, {1.25, 1.5, 24},
                        {1.5, 1.5, 24}, {2.0, 2.0, 32}, {3.0, 2.0, 32}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    const QPixmap cut = images.Pixmap(1, c.asked);
    EXPECT_EQ(cut.width(), c.side);
    EXPECT_EQ(cut.height(), c.side);
    EXPECT_DOUBLE_EQ(cut.devicePixelRatio(), c.scale);
  }
  // The 2x cut is the 2x strip's (its corner marker is white), not the 1x image enlarged.
  EXPECT_EQ(PixelAt(images.Pixmap(0, 2), 0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(qAlpha(PixelAt(images.Pixmap(0, 1), 0, 0)), 0);
  // The middle of each image shows its own drawing: a green plus, a red cross, a blue frame.
  EXPECT_EQ(PixelAt(images.Pixmap(0, 1), 8, 8), qRgb(0, 160, 0));
  EXPECT_EQ(PixelAt(images.Pixmap(1, 1), 8, 8), qRgb(200, 0, 0));
  EXPECT_EQ(qAlpha(PixelAt(images.Pixmap(2, 1), 8, 8)), 0);
  EXPECT_EQ(PixelAt(images.Pixmap(2, 1), 2, 8), qRgb(0, 0, 200));
  EXPECT_EQ(PixelAt(images.Pixmap(2, 2), 4, 16), qRgb(0, 0, 200));
  // 1.5x has no strip of its own: it is the 2x image scaled down.
  EXPECT_EQ(PixelAt(images.Pixmap(1, 1.5), 12, 12), qRgb(200, 0, 0));

  const QIcon icon = images.Icon(1);
  EXPECT_EQ(icon.availableSizes().size(), 3);
  EXPECT_EQ(icon.pixmap(QSize(16, 16), 2.0).width(), 32);
  EXPECT_TRUE(images.Icon(6).isNull());
  EXPECT_TRUE(images.Icon(-1).isNull());
  EXPECT_TRUE(images.Pixmap(99).isNull());
}

TEST(ImageList, BadStripsAddNothing) {
  const QTemporaryDir folder;
  const QString dir = folder.path();
  // A 2x sibling that holds two images where the 1x strip holds three.
  ASSERT_TRUE(QFile::copy(kData + QStringLiteral("/tools.png"), dir + QStringLiteral("/odd.png")));
  QImage(64, 32, QImage::Format_ARGB32).save(dir + QStringLiteral("/odd@2x.png"));
  // Not an image at all.
  QFile junk(dir + QStringLiteral("/junk.png"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a png");
  junk.close();

  TImageList images({16, 16});
  for (const QString& path :
       {kData + QStringLiteral("/short.png"), dir + QStringLiteral("/odd.png"),
        dir + QStringLiteral("/junk.png"), dir + QStringLiteral("/none.png")}) {
    SCOPED_TRACE(path.toStdString());
    EXPECT_THROW(images.AddStrip(path), EInvalidImage);
    EXPECT_EQ(images.Count(), 0);
  }
  EXPECT_THROW(TImageList({0, 16}), EAssertionFailed);
}

TEST(ImageList, DrawsOnPainterCanvasesWithTheCutOfTheDevice) {
  const InterfacePtr<TImageList> images = MakeInterface<TImageList>(TSize{16, 16});
  images->AddStrip(kData + QStringLiteral("/tools.png"));
  SetSharedImageList(images);
  ASSERT_EQ(SharedImageList()->Count(), 3);
  for (const double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    QImage target(int(40 * scale), int(20 * scale), QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(scale);
    target.fill(qRgb(128, 128, 128));
    {
      QPainter painter(&target);
      TPainterCanvas canvas(&painter);
      canvas.DrawImage(*SharedImageList(), 1, TRect::Bounds(20, 2, 16, 16));
      canvas.DrawImage(*SharedImageList(), 0, TRect::Bounds(2, 2, 16, 16), 0.5);
      canvas.DrawImage(*SharedImageList(), 7, TRect::Bounds(0, 0, 16, 16));
    }
    // The cross in the middle of its rectangle; at 2x the 2x cut, with its white corner.
    EXPECT_EQ(target.pixel(int(28 * scale), int(10 * scale)), qRgb(200, 0, 0));
    EXPECT_EQ(target.pixel(int(20 * scale), int(2 * scale)),
              scale == 2.0 ? qRgb(255, 255, 255) : qRgb(128, 128, 128));
    // The plus at half opacity over grey.
    const QRgb plus = target.pixel(int(10 * scale), int(10 * scale));
    EXPECT_NEAR(qRed(plus), 64, 2);
    EXPECT_NEAR(qGreen(plus), 144, 2);
  }
  SetSharedImageList(nullptr);
}
