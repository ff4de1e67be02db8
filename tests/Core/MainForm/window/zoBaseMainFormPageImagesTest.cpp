// The sheet icons with the additional page images: padded to 100 with the window's image 131
// only when there are additional images, which then start at index 100; the images a
// session's sheets added trimmed away again.

#include "Core/MainForm/zoBaseMainFormPageImages.h"

#include "Platform/Rtl/Exception.h"
#include "Platform/Ui/ImageList.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

void AddColored(TImageList& list, QRgb color, int count = 1) {
  QPixmap pixmap(16, 16);
  pixmap.fill(QColor::fromRgb(color));
  for (int i = 0; i < count; ++i)
    list.AddBitmap(QIcon(pixmap));
}

QRgb ColorAt(const TImageList& list, int index) {
  return list.Pixmap(index).toImage().pixel(8, 8);
}

constexpr QRgb kStandard = 0xFF808080;
constexpr QRgb kPadding = 0xFF0000FF;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;

// The window's images: image 131 is the padding one.
TImageList WindowImages() {
  TImageList images;
  AddColored(images, kStandard, 131);
  AddColored(images, kPadding);
  return images;
}

TEST(PageImages, PaddedOnlyForAdditionalImagesThatStartAt100) {
  const TImageList images = WindowImages();
  TImageList sheetIcons;
  AddColored(sheetIcons, kStandard, 5);
  TImageList none;
  EXPECT_EQ(AppendPageImages(sheetIcons, images, none), 5);
  EXPECT_EQ(sheetIcons.Count(), 5);

  TImageList additional;
  AddColored(additional, kRed);
  AddColored(additional, kGreen);
  EXPECT_EQ(AppendPageImages(sheetIcons, images, additional), 102);
  EXPECT_EQ(ColorAt(sheetIcons, 4), kStandard);
  EXPECT_EQ(ColorAt(sheetIcons, 5), kPadding);
  EXPECT_EQ(ColorAt(sheetIcons, 99), kPadding);
  EXPECT_EQ(ColorAt(sheetIcons, 100), kRed);
  EXPECT_EQ(ColorAt(sheetIcons, 101), kGreen);

  // Exactly 100 standard icons: nothing to pad.
  TImageList full;
  AddColored(full, kStandard, 100);
  EXPECT_EQ(AppendPageImages(full, images, additional), 102);
  EXPECT_EQ(ColorAt(full, 100), kRed);
}

TEST(PageImages, TooManyIconsOrNoPaddingImageAreRefused) {
  const TImageList images = WindowImages();
  TImageList additional;
  AddColored(additional, kRed);
  TImageList tooMany;
  AddColored(tooMany, kStandard, 101);
  EXPECT_THROW(AppendPageImages(tooMany, images, additional), EAssertionFailed);
  TImageList none;
  EXPECT_THROW(AppendPageImages(tooMany, images, none), EAssertionFailed);

  TImageList sheetIcons;
  AddColored(sheetIcons, kStandard, 3);
  TImageList fewImages;
  AddColored(fewImages, kStandard, 10);
  EXPECT_THROW(AppendPageImages(sheetIcons, fewImages, additional), EInvalidImage);
}

TEST(PageImages, TrimmedBackToTheCountAfterAppending) {
  const TImageList images = WindowImages();
  TImageList sheetIcons;
  AddColored(sheetIcons, kStandard, 5);
  TImageList additional;
  AddColored(additional, kGreen);
  const int total = AppendPageImages(sheetIcons, images, additional);
  // A session's sheets added their own images.
  AddColored(sheetIcons, kRed, 3);
  TrimPageImages(sheetIcons, total);
  EXPECT_EQ(sheetIcons.Count(), 101);
  EXPECT_EQ(ColorAt(sheetIcons, 100), kGreen);
  // Nothing was added: nothing goes.
  TrimPageImages(sheetIcons, total);
  EXPECT_EQ(sheetIcons.Count(), 101);
}

} // namespace
