// The drawing canvas into a QImage, checked by pixel probes: colours, clipping, smoothing,
// frames, one-point shapes, text alignment and measuring; and the graphics switch.

#include "libraries/TarvoDraw/Source/vyCanvasQt.h"
#include "libraries/TarvoDraw/Source/vyDrawing.h"
#include "libraries/TarvoDraw/Source/zoGraphics.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr TColor kRed = 0x000000FF; // $00BBGGRR
// Blue sits in the high byte here, so 0x00FF0000 is blue, while the same number read as a QRgb
// would be red. The probes therefore compare with qRgb values, not with these constants.
constexpr TColor kBlue = 0x00FF0000;
constexpr TColor kBlack = 0x00000000;
const QRgb kWhite = qRgb(255, 255, 255);

// The image starts white, so a pixel that still equals kWhite was not painted. The painter is
// ended before the return because a QImage should not be handed on while a painter is active on
// it.
QImage Paint(int width, int height, const std::function<void(TVYCustomCanvas&)>& draw) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(kWhite);
  QPainter painter(&image);
  const std::unique_ptr<TVYCustomCanvas> canvas =
      CreateCanvas(&painter, TRect(0, 0, width, height));
  canvas->BeginDraw();
  draw(*canvas);
  canvas->EndDraw();
  painter.end();
  return image;
}

// A pixel is pure when each channel is fully off or fully on, as in white, black, red and blue. A
// half-covered edge pixel such as (128, 128, 128) is not, which is how smoothing is detected.
bool IsPure(QRgb pixel) {
  const int channels[] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
  for (const int c : channels)
    if (c != 0 && c != 255)
      return false;
  return true;
}

TEST(VYCanvasQt, ColoursAreClassicBgr) {
  const QImage image = Paint(20, 10, [](TVYCustomCanvas& c) {
    c.InitBrush(kRed);
    c.FillRect(TRect(0, 0, 10, 10));
    c.InitBrushAlpha(kBlue, 255);
    c.FillRect(TRect(10, 0, 20, 10));
  });
  EXPECT_EQ(image.pixel(5, 5), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(15, 5), qRgb(0, 0, 255));
  // The right edge is exclusive.
  EXPECT_EQ(TVYCanvasQt::ToQColor(0x00336699, 128), QColor(0x99, 0x66, 0x33, 128));
}

TEST(VYCanvasQt, ClippedFillStaysInsideTheClip) {
  const QImage image = Paint(40, 40, [](TVYCustomCanvas& c) {
    // The clip keeps columns and rows 10 to 19, so the fill of the whole target below may colour
    // only that square.
    c.SetupRegion(TRect(10, 10, 20, 20));
    c.InitBrush(kRed);
    c.FillRect(TRect(0, 0, 40, 40));
    c.ResetRgn();
    // After the reset the clip is the target rectangle again.
    c.InitBrush(kBlue);
    // This rectangle lies wholly outside the earlier clip, so it can show up only if the reset
    // took effect.
    c.FillRect(TRect(30, 30, 35, 35));
    // An unmatched reset does nothing.
    c.ResetRgn();
  });
  EXPECT_EQ(image.pixel(10, 10), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(19, 19), qRgb(255, 0, 0));
  // Each point is one pixel beyond one edge of the clip: 9 is just before it, and 20 is the
  // exclusive end.
  for (const QPoint outside : {QPoint(9, 15), QPoint(20, 15), QPoint(15, 9), QPoint(15, 20)})
    EXPECT_EQ(image.pixel(outside), kWhite) << outside.x() << "," << outside.y();
  EXPECT_EQ(image.pixel(32, 32), qRgb(0, 0, 255));

  // Columns 0 to 19 cut with columns 10 to 39 leave 10 to 19. The probes at 5, 15 and 25 fall
  // before, inside and after that strip, so a second clip that replaced the first would colour 25.
  const QImage nested = Paint(40, 40, [](TVYCustomCanvas& c) {
    c.SelectClipRgn(TRect(0, 0, 20, 40));
    c.IntersectClipRect(TRect(10, 0, 40, 40));
    c.InitBrush(kRed);
    c.FillRect(TRect(0, 0, 40, 40));
  });
  EXPECT_EQ(nested.pixel(5, 5), kWhite);
  EXPECT_EQ(nested.pixel(15, 5), qRgb(255, 0, 0));
  EXPECT_EQ(nested.pixel(25, 5), kWhite);
}

TEST(VYCanvasQt, OnlySlantedLinesAreSmoothed) {
  auto countBlended = [](const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        count += IsPure(image.pixel(x, y)) ? 0 : 1;
    return count;
  };
  const QImage slanted = Paint(60, 30, [](TVYCustomCanvas& c) {
    c.InitPen(kBlack);
    // This line runs 48 across and 19 down, so it keeps crossing between pixel rows. The bound of
    // 10 blended pixels is loose on purpose, as the exact number depends on the rasteriser.
    c.Line(2, 2, 50, 21);
  });
  EXPECT_GT(countBlended(slanted), 10);
  const QImage straight = Paint(60, 30, [](TVYCustomCanvas& c) {
    c.InitPen(kBlack);
    c.Line(2, 5, 50, 5);
    c.VLine(10, 2, 25);
    // The pen position follows the lines; smoothing is off again afterwards.
    EXPECT_EQ(c.PenPos(), TPoint(10, 25));
    // Moving the pen draws nothing; LineTo then starts from that point, which makes (40, 15)
    // black.
    c.SetPenPos(TPoint(40, 10));
    c.LineTo(40, 20);
  });
  EXPECT_EQ(countBlended(straight), 0);
  EXPECT_EQ(straight.pixel(30, 5), qRgb(0, 0, 0));
  EXPECT_EQ(straight.pixel(10, 20), qRgb(0, 0, 0));
  EXPECT_EQ(straight.pixel(40, 15), qRgb(0, 0, 0));
}

TEST(VYCanvasQt, RectangleFrameAndPenKept) {
  const QImage image = Paint(30, 30, [](TVYCustomCanvas& c) {
    c.InitPen(kBlack);
    c.InitBrush(kRed);
    // The pen draws the outline and the brush the inside, both within the exclusive bounds: (9, 9)
    // is still outline and (10, 5) is untouched.
    c.Rectangle(TRect(0, 0, 10, 10));
    c.InitBrush(kBlue);
    // The frame takes the brush colour, not the pen colour, so it is blue although the pen is
    // black.
    c.FrameRect(TRect(15, 15, 25, 25));
    // The pen is still black after the frame.
    c.Line(0, 28, 29, 28);
  });
  EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(9, 9), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(5, 5), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(10, 5), kWhite);
  EXPECT_EQ(image.pixel(15, 20), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(24, 24), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(20, 20), kWhite); // a frame is not filled
  EXPECT_EQ(image.pixel(10, 28), qRgb(0, 0, 0));
}

TEST(VYCanvasQt, PolygonsPolylinesAndOnePointCircles) {
  const QImage image = Paint(40, 40, [](TVYCustomCanvas& c) {
    c.InitPen(kBlack);
    c.InitBrush(kRed);
    c.Polygon(QList<TPoint>{{2, 2}, {18, 2}, {18, 18}, {2, 18}});
    // A polyline with a single point has no segment to draw; it gives a small ring around the
    // point instead.
    TPolyline one;
    one.Count = 1;
    one.Items = {{30, 30}};
    c.Polyline(one);
    c.Polyline(QList<TPoint>{{20, 35}, {39, 35}});
    c.RoundRect(TRect(22, 2, 38, 18), 12, 12);
  });
  EXPECT_EQ(image.pixel(10, 10), qRgb(255, 0, 0));
  // Only a difference from white is asked for, since a smoothed ring may leave blended pixels.
  EXPECT_NE(image.pixel(30, 29), kWhite); // the ring of radius 1 around (30, 30)
  EXPECT_NE(image.pixel(30, 35), kWhite);
  EXPECT_EQ(image.pixel(30, 10), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(22, 2), kWhite); // rounded corner
}

TEST(VYCanvasQt, StretchedBitmapAndDraw) {
  QImage bitmap(2, 2, QImage::Format_RGB32);
  bitmap.fill(qRgb(0, 255, 0));
  const QImage image = Paint(30, 30, [&](TVYCustomCanvas& c) {
    // The bitmap has one colour, so scaling 2 by 2 up to 20 by 20 cannot change the probed values,
    // whatever the interpolation.
    c.StretchDraw(TRect(0, 0, 20, 20), bitmap);
    // Drawn unscaled, the bitmap covers only pixels 25 and 26 in each direction.
    c.Draw(25, 25, bitmap);
  });
  EXPECT_EQ(image.pixel(10, 10), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(19, 19), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(21, 21), kWhite);
  EXPECT_EQ(image.pixel(26, 26), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(24, 24), kWhite);
}

TEST(VYCanvasQt, AlignedTextAndMeasuring) {
  const QString text = QStringLiteral("WWW");
  struct Case {
    TTextFormat format;
    int third; // 0 left, 1 middle, 2 right
    int band;  // 0 top, 1 middle, 2 bottom
  };
  // Two rules show up here: without a vertical flag the text goes to the bottom band, and tfRight
  // wins when tfCenter is given as well.
  const Case cases[] = {
      {tfRight | tfTop, 2, 0},
      {tfCenter | tfVerticalCenter, 1, 1},
      {tfLeft, 0, 2},
      {tfRight | tfCenter | tfBottom, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const QImage image = Paint(300, 90, [&](TVYCustomCanvas& canvas) {
      canvas.SetFont(14, kBlack);
      canvas.TextRect(TRect(0, 0, 300, 90), text, c.format);
    });
    // The bounds start inverted, so if no text was painted maxX stays -1 and the assertion after
    // the scan stops the test.
    int minX = 300, maxX = -1, minY = 90, maxY = -1;
    for (int y = 0; y < 90; ++y)
      for (int x = 0; x < 300; ++x)
        if (image.pixel(x, y) != kWhite) {
          minX = std::min(minX, x), maxX = std::max(maxX, x);
          minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    ASSERT_GE(maxX, 0);
    // Both ends of the text must fall in the same third, so the whole text is inside it: columns
    // 200 to 299 all divide to 2.
    EXPECT_EQ(minX / 100, c.third);
    EXPECT_EQ(maxX / 100, c.third);
    EXPECT_EQ(minY / 30, c.band);
    EXPECT_EQ(maxY / 30, c.band);
  }

  // The target is only 10 pixels high while the extent must be at least 14, so measuring is not
  // limited by the target.
  QImage image(10, 10, QImage::Format_RGB32);
  QPainter painter(&image);
  TVYCanvasQt canvas(&painter, TRect(0, 0, 10, 10), false);
  canvas.SetFont(14, kBlack);
  const TSize extent = canvas.TextExtent(text);
  EXPECT_EQ(extent.Width, canvas.TextWidth(text));
  EXPECT_GT(extent.Width, canvas.TextWidth(QStringLiteral("W")));
  EXPECT_GE(extent.Height, 14);
  // TextMetrics narrows the rectangle in place to the text. With right and top alignment the right
  // edge stays 300 and the top 0, while the left edge moves in.
  TRect rect(0, 0, 300, 90);
  canvas.TextMetrics(rect, text, tfRight | tfTop);
  EXPECT_EQ(rect.Top, 0);
  EXPECT_EQ(rect.Right, 300);
  EXPECT_NEAR(rect.Width(), extent.Width, 1);
  EXPECT_FALSE(canvas.Animatable());
}

TEST(VYCanvasQt, TextOutAndClippedTextRect) {
  const QImage image = Paint(200, 40, [](TVYCustomCanvas& c) {
    c.SetFont(14, kRed);
    c.TextRect(TRect(0, 0, 20, 40), 5, 5, QStringLiteral("WWWWWWWW"));
    c.TextOut(120, 5, QStringLiteral("W"));
  });
  bool beyondClip = false, red = false, textOut = false;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 200; ++x) {
      const QRgb p = image.pixel(x, y);
      if (p == kWhite)
        continue;
      // Columns 110 to 119 belong to neither check, so a glyph edge slightly left of 120 is not
      // taken for text escaping the clip.
      if (x >= 20 && x < 110)
        beyondClip = true;
      if (x >= 120)
        textOut = true;
      // Glyph edges may be blended with white, so one mostly red pixel is enough.
      red = red || (qRed(p) > 200 && qGreen(p) < 80);
    }
  }
  EXPECT_FALSE(beyondClip);
  EXPECT_TRUE(red);
  EXPECT_TRUE(textOut);
}

TEST(VYDrawing, GraphicsSwitch) {
  struct Case {
    QStringList args;
    TGraphicsKind kind;
  };
  const Case cases[] = {
      {{"prog"}, gkDefault},
      {{"prog", "-Graphics:Qt"}, gkQt},
      {{"prog", "/graphics", "qt"}, gkQt},
      {{"prog", "-GRAPHICS", "Other"}, gkUnknown},
      {{"prog", "-Graphics"}, gkDefault},       // no value
      {{"prog", "-Graphics", "-x"}, gkDefault}, // the next argument is a switch
      {{"prog", "-Graphicsx:Qt"}, gkDefault},
      {{"prog", "Graphics:Qt"}, gkDefault}, // not a switch
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    // Starting from gkQt shows that a command line without a usable switch sets the kind back to
    // gkDefault instead of leaving it alone.
    SetGraphicsKind(gkQt);
    SelectGraphicsFromCommandLine(c.args);
    EXPECT_EQ(GraphicsKind(), c.kind);
    // The name is Qt even when the kind is gkUnknown, as after "-GRAPHICS Other".
    EXPECT_EQ(GraphicsName(), QStringLiteral("Qt"));
  }
  // Finishing clears the name, so it has to come after the loop. The kind is then put back to the
  // default, as it outlives this test.
  FinishGraphics();
  EXPECT_EQ(GraphicsName(), QString());
  SetGraphicsKind(gkDefault);
  EXPECT_TRUE(LayerPreviewsAvailable());
}

} // namespace
