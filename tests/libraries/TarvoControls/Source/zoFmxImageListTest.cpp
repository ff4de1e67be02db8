/*
 * Checks how images enter, move between and leave a TImageList, by drawing one-colour squares and
 * reading back the middle pixel of the stored cuts. The list keeps its images at a fixed logical
 * size and hands out a cut for each scale in kScales. Colours serve as identity: they tell which
 * source image, or which resolution of it, ended up at an index. Indices are dense, so additions
 * append and a deletion renumbers what follows.
 */
#include "libraries/TarvoControls/Source/zoFmxHelpers.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// A square of one colour, `side` device pixels, at the given device-pixel ratio.
QPixmap Square(int side, QColor color, double ratio = 1.0) {
  // The size is in device pixels; setting the ratio later changes the logical size and not the
  // pixel count.
  QPixmap pixmap(side, side);
  pixmap.fill(color);
  pixmap.setDevicePixelRatio(ratio);
  return pixmap;
}

// The middle is sampled because stretching may blend pixels near an edge. The image's size is in
// device pixels, so this holds for every ratio.
QRgb Middle(const QPixmap& pixmap) {
  const QImage image = pixmap.toImage();
  return image.pixel(image.width() / 2, image.height() / 2);
}

} // namespace

TEST(ImageListHelpers, AddStretchesTheBitmapAndPicksTheResolutionPerScale) {
  TImageList list({16, 16});
  EXPECT_EQ(ImageListWidth(list), 16);
  // One resolution: stretched to every cut.
  EXPECT_EQ(Add(list, QIcon(Square(5, Qt::red))), 0);
  // Two: the 2x cut comes from the 32-pixel drawing, not from the 16-pixel one enlarged.
  QIcon twoSizes;
  twoSizes.addPixmap(Square(16, Qt::green));
  twoSizes.addPixmap(Square(32, Qt::blue));
  EXPECT_EQ(Add(list, twoSizes), 1);
  ASSERT_EQ(list.Count(), 2);
  for (const double scale : TImageList::kScales) {
    SCOPED_TRACE(scale);
    const QPixmap cut = list.Pixmap(0, scale);
    EXPECT_EQ(cut.width(), qRound(16 * scale));
    EXPECT_EQ(cut.height(), qRound(16 * scale));
    EXPECT_DOUBLE_EQ(cut.devicePixelRatio(), scale);
    EXPECT_EQ(Middle(cut), qRgb(255, 0, 0));
  }
  EXPECT_EQ(Middle(list.Pixmap(1, 1.0)), qRgb(0, 255, 0));
  EXPECT_EQ(Middle(list.Pixmap(1, 2.0)), qRgb(0, 0, 255));
  EXPECT_EQ(list.Pixmap(1, 2.0).width(), 32);
  // An empty icon is refused before anything is added, so the count stays 2.
  EXPECT_THROW(Add(list, QIcon()), EInvalidImage);
  EXPECT_EQ(list.Count(), 2);
}

TEST(ImageListHelpers, CopiesOneOrAllImagesOfAnotherListOrOfItself) {
  TImageList source({16, 16});
  Add(source, QIcon(Square(16, Qt::red)));
  Add(source, QIcon(Square(16, Qt::green)));

  TImageList list({16, 16});
  Add(list, QIcon(Square(16, Qt::blue)));
  EXPECT_EQ(AddImage(list, source, 1), 1);
  EXPECT_EQ(Middle(list.Pixmap(1, 1.5)), qRgb(0, 255, 0));
  EXPECT_THROW(AddImage(list, source, 2), EInvalidImage);
  EXPECT_THROW(AddImage(list, source, -1), EInvalidImage);

  // Blue and green are followed by red and green, in the source's order.
  AddImages(list, source);
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(Middle(list.Pixmap(2)), qRgb(255, 0, 0));
  EXPECT_EQ(Middle(list.Pixmap(3)), qRgb(0, 255, 0));

  // Added to itself, the list doubles once and does not chase its own new images.
  AddImages(list, list);
  ASSERT_EQ(list.Count(), 8);
  EXPECT_EQ(Middle(list.Pixmap(4)), qRgb(0, 0, 255));
  EXPECT_EQ(Middle(list.Pixmap(7)), qRgb(0, 255, 0));
  EXPECT_EQ(AddImage(list, list, 0), 8);
  EXPECT_EQ(Middle(list.Pixmap(8, 2.0)), qRgb(0, 0, 255));
}

TEST(ImageListHelpers, ACopyIntoAListOfAnotherSizeIsStretched) {
  TImageList source({16, 16});
  Add(source, QIcon(Square(16, Qt::red)));
  // A size that is not square shows that width and height are stretched independently.
  TImageList large({24, 20});
  EXPECT_EQ(AddImage(large, source, 0), 0);
  for (const double scale : TImageList::kScales) {
    SCOPED_TRACE(scale);
    const QPixmap cut = large.Pixmap(0, scale);
    EXPECT_EQ(cut.width(), qRound(24 * scale));
    EXPECT_EQ(cut.height(), qRound(20 * scale));
    EXPECT_DOUBLE_EQ(cut.devicePixelRatio(), scale);
    EXPECT_EQ(Middle(cut), qRgb(255, 0, 0));
  }
}

TEST(ImageListHelpers, DeleteMovesTheLaterImagesUp) {
  TImageList list({16, 16});
  Add(list, QIcon(Square(16, Qt::red)));
  Add(list, QIcon(Square(16, Qt::green)));
  Add(list, QIcon(Square(16, Qt::blue)));
  Delete(list, 1);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(Middle(list.Pixmap(0)), qRgb(255, 0, 0));
  EXPECT_EQ(Middle(list.Pixmap(1)), qRgb(0, 0, 255));
  EXPECT_THROW(Delete(list, 2), EInvalidImage);
  EXPECT_THROW(Delete(list, -1), EInvalidImage);
  // The same index twice empties the list, since the remaining image moves up to 0. The list's
  // image size survives that.
  Delete(list, 0);
  Delete(list, 0);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(ImageListWidth(list), 16);
}
