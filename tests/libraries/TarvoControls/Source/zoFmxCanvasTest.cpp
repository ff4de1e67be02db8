// The canvas and group-box helpers: the fill and stroke brushes a painter draws with, and
// where a group box draws its caption.

#include "libraries/TarvoControls/Source/zoFmxHelpers.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <gtest/gtest.h>

namespace {

TEST(FmxCanvas, BrushAndPenAreWhatThePainterDrawsWith) {
  QImage image(40, 40, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QPen pen(Qt::black);
  pen.setWidth(3);
  painter.setPen(pen);
  SetBrush(painter, QBrush(Qt::red));
  SetPen(painter, QBrush(Qt::blue));
  EXPECT_EQ(Brush(painter).color(), QColor(Qt::red));
  EXPECT_EQ(Pen(painter).color(), QColor(Qt::blue));
  // The pen keeps its width.
  EXPECT_EQ(painter.pen().width(), 3);
  FillRect(painter, TRect{0, 0, 20, 20});
  painter.drawLine(25, 5, 25, 35);
  painter.end();
  EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(25, 20), QColor(Qt::blue));
  EXPECT_EQ(image.pixelColor(35, 35), QColor(Qt::white));
}

TEST(FmxCanvas, CaptionPositionOnlyForABoxWithACaption) {
  QGroupBox none;
  none.resize(200, 100);
  EXPECT_FALSE(CaptionPosition(none).has_value());
  QGroupBox box(QStringLiteral("Account"));
  box.resize(200, 100);
  const std::optional<TRect> caption = CaptionPosition(box);
  ASSERT_TRUE(caption.has_value());
  EXPECT_GT(caption->Width(), 0);
  EXPECT_GT(caption->Height(), 0);
  EXPECT_GE(caption->Left, 0);
  EXPECT_LE(caption->Right, 200);
  EXPECT_LT(caption->Top, 50);
  // Aligned right, the caption moves right.
  box.setAlignment(Qt::AlignRight);
  const std::optional<TRect> right = CaptionPosition(box);
  ASSERT_TRUE(right.has_value());
  EXPECT_GT(right->Left, caption->Left);
}

} // namespace
