#include "libraries/TarvoDraw/Source/PainterCanvas.h"
#include "Core/Renderers/zoRvsFormat.h"

#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Image N is a square of one colour, drawn through the painter canvas it is given.
class TColourImages : public IImageList {
 public:
  static QRgb ColourOf(int index) { return qRgb(10 * index, 200, 255 - 10 * index); }
  int Count() const override { return 30; }
  TSize ImageSize() const override { return {12, 12}; }
  void Draw(ICanvas& canvas, int index, const TRect& rect, double opacity) const override {
    auto* painterCanvas = dynamic_cast<TPainterCanvas*>(&canvas);
    if (!painterCanvas || index < 0 || index >= Count())
      return;
    QPainter* painter = painterCanvas->Painter();
    const qreal saved = painter->opacity();
    painter->setOpacity(opacity);
    painter->fillRect(ToQRect(rect), QColor(ColourOf(index)));
    painter->setOpacity(saved);
  }
};

QImage WhiteImage(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::white);
  return image;
}

// Pixels in the rectangle that are not white.
int InkIn(const QImage& image, const QRect& rect) {
  int ink = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      ink += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
  return ink;
}

} // namespace

TEST(PainterCanvas, FillsLinesAndText) {
  QImage image = WhiteImage(200, 40);
  {
    QPainter painter(&image);
    TPainterCanvas canvas(&painter);
    canvas.FillRect({0, 0, 10, 10}, 0xFF0000FF);
    canvas.FillRect({10, 0, 20, 10}); // neither colour set: nothing
    canvas.SetBrushColor(0xFF00FF00);
    canvas.FillRect({20, 0, 30, 10});
    canvas.Line({0, 30}, {9, 30}, 0xFFFF0000);
    canvas.SetFontColor(0xFF000000);
    canvas.TextOut({100, 0, 200, 20}, QStringLiteral("Wide"));
    canvas.TextOut({100, 20, 120, 40}, QStringLiteral("WWWWWWWWWWWWWWWWWWWW"));
    EXPECT_EQ(canvas.TextExtent(QStringLiteral("abc")).Width,
              QFontMetrics(painter.font()).horizontalAdvance(QStringLiteral("abc")));
    EXPECT_EQ(canvas.TextWidth(QString()), 0);
    EXPECT_GT(canvas.TextExtent(QStringLiteral("x")).Height, 0);
  }
  // Exclusive right and bottom edges.
  EXPECT_EQ(image.pixel(9, 9), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(10, 5), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(0, 10), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(25, 5), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(30, 5), qRgb(255, 255, 255));
  // Both end points of a line.
  EXPECT_EQ(image.pixel(0, 30), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(9, 30), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(10, 30), qRgb(255, 255, 255));
  EXPECT_GT(InkIn(image, QRect(100, 0, 100, 20)), 0);
  // Text stays inside its rectangle.
  EXPECT_GT(InkIn(image, QRect(100, 20, 20, 20)), 0);
  EXPECT_EQ(InkIn(image, QRect(120, 20, 80, 20)), 0);
}

TEST(PainterCanvas, RenderersDrawCellsIntoAnImage) {
  SetSharedImageList(InterfacePtr<IImageList>(new TColourImages()));
  TRvsTable table(QStringLiteral("CELLS"));
  table.Columns()->Add(QStringLiteral("ID"), dtString)->SetLength(2);
  table.Columns()->Add(QStringLiteral("V"), dtDouble);
  TRvsColumn* value = table.Columns()->GetName(QStringLiteral("V"));
  const char* ids[] = {"A", "C", "J", "F"};
  TCheckMarkRenderer checkMarks;
  TCharMapImageRenderer statuses(QStringLiteral("ACF"), 20);
  TPlusMinusRenderer plusMinus;

  QImage image = WhiteImage(240, 80);
  {
    QPainter painter(&image);
    TPainterCanvas canvas(&painter);
    for (int i = 0; i < 4; ++i) {
      TRvsRecord* row = table.Insert({QString::fromLatin1(ids[i]), i % 2 ? -1.5 : 2.5});
      TRect cell = TRect::Bounds(0, i * 20, 80, 20);
      checkMarks.Render(canvas, value, row, cell);
      cell = TRect::Bounds(80, i * 20, 80, 20);
      statuses.Render(canvas, value, row, cell);
      cell = TRect::Bounds(160, i * 20, 80, 20);
      canvas.SetBrushColor(0xFFFFFFFF);
      canvas.SetFontColor(0xFF000000);
      plusMinus.Format(canvas, value, row, cell);
      canvas.TextOut(cell, row->Format(value), taRightJustify);
    }
  }
  SetSharedImageList(nullptr);
  // Image centres: 12 x 12 at the left of each 20-pixel row, from y = 4.
  EXPECT_EQ(image.pixel(6, 10), TColourImages::ColourOf(6));  // "A"
  EXPECT_EQ(image.pixel(6, 30), TColourImages::ColourOf(8));  // "C"
  EXPECT_EQ(InkIn(image, QRect(0, 40, 80, 20)), 0);           // "J": no check mark
  EXPECT_EQ(image.pixel(6, 70), TColourImages::ColourOf(11)); // "F"
  EXPECT_EQ(image.pixel(86, 10), TColourImages::ColourOf(20));
  EXPECT_EQ(image.pixel(86, 30), TColourImages::ColourOf(21));
  EXPECT_EQ(InkIn(image, QRect(80, 40, 80, 20)), 0);
  EXPECT_EQ(image.pixel(86, 70), TColourImages::ColourOf(22));
  // The plus-minus text takes its colour: some green ink in row 0, red in row 1.
  auto hasInk = [&](int top, auto test) {
    for (int y = top; y < top + 20; ++y)
      for (int x = 160; x < 240; ++x)
        if (test(QColor(image.pixel(x, y))))
          return true;
    return false;
  };
  EXPECT_TRUE(hasInk(0, [](const QColor& c) { return c.green() > c.red() + 40; }));
  EXPECT_TRUE(hasInk(20, [](const QColor& c) { return c.red() > c.green() + 40; }));
}

// Bold text is measured and drawn in the bold face while it is asked for; cleared, the
// painter has its own font back, and a font given bold is not thinned.
TEST(PainterCanvas, BoldFaceWhileAskedFor) {
  QImage image = WhiteImage(200, 40);
  QPainter painter(&image);
  TPainterCanvas canvas(&painter);
  const QString text = QStringLiteral("WWWWWWWWWW");
  const int regular = canvas.TextWidth(text);
  canvas.SetFontBold(true);
  const int bold = canvas.TextWidth(text);
  EXPECT_GT(bold, regular);
  EXPECT_TRUE(painter.font().bold());
  canvas.TextOut(TRect::Bounds(0, 0, 200, 20), text);
  canvas.SetFontBold(false);
  EXPECT_EQ(canvas.TextWidth(text), regular);
  EXPECT_FALSE(painter.font().bold());

  QFont given = painter.font();
  given.setBold(true);
  painter.setFont(given);
  canvas.SetFontBold(true);
  canvas.TextOut(TRect::Bounds(0, 20, 200, 20), text);
  canvas.SetFontBold(false);
  canvas.TextOut(TRect::Bounds(0, 20, 200, 20), text);
  EXPECT_TRUE(painter.font().bold());
}

// A larger font is measured and drawn while asked for, with or without the bold face, for
// fonts sized in points and in pixels; cleared, the painter has its own font back.
TEST(PainterCanvas, LargerFontWhileAskedFor) {
  for (const bool pixels : {false, true}) {
    SCOPED_TRACE(pixels ? "pixel-sized font" : "point-sized font");
    QImage image = WhiteImage(300, 40);
    QPainter painter(&image);
    QFont own = painter.font();
    if (pixels)
      own.setPixelSize(12);
    else
      own.setPointSize(9);
    painter.setFont(own);
    TPainterCanvas canvas(&painter);
    const QString text = QStringLiteral("8888888888");
    const int regular = canvas.TextWidth(text);
    canvas.SetFontGrowth(1);
    const int larger = canvas.TextWidth(text);
    EXPECT_GT(larger, regular);
    canvas.SetFontBold(true);
    EXPECT_GT(canvas.TextWidth(text), larger);
    canvas.TextOut(TRect::Bounds(0, 0, 300, 20), text);
    canvas.SetFontBold(false);
    EXPECT_EQ(canvas.TextWidth(text), larger);
    canvas.SetFontGrowth(0);
    EXPECT_EQ(canvas.TextWidth(text), regular);
    EXPECT_EQ(painter.font(), own);
  }
}
