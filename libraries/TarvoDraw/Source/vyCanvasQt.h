/*
 * Declares the QPainter version of the canvas interface. Callers use it through TVYCustomCanvas,
 * whose non-virtual drawing methods set smoothing and then call the protected Do methods
 * overridden here. The private fields hold what the painter does not keep for the canvas.
 */
#pragma once
// The drawing canvas over QPainter. The painter must be active for the canvas's lifetime;
// the canvas sets its pen, brush, font, clip and render hints and leaves the rest alone.

#include "libraries/TarvoDraw/Source/vyDrawing.h"

#include <QColor>
#include <QPainterPath>

class TVYCanvasQt : public TVYCustomCanvas {
 public:
  TVYCanvasQt(QPainter* canvas, const TRect& targetRect, bool monochrome);
  // Its signature matches TVYCanvasMaker, so the graphics selection can store it as a plain
  // function pointer.
  static std::unique_ptr<TVYCustomCanvas> Make(QPainter* canvas, const TRect& targetRect,
                                               bool monochrome);

  // An alpha of 255 is opaque and 0 is fully transparent.
  static QColor ToQColor(TColor color, int alpha = 255);

  TPoint PenPos() const override;
  void SetPenPos(TPoint point) override;

  void InitPenAlpha(TColor color, int alpha, int width = 1, TPenStyle style = psSolid) override;
  void InitBrushAlpha(TColor color, int alpha) override;
  void DropBrush() override;

  void MoveTo(int x, int y) override;
  void Rectangle(const TRect& rect) override;
  void FrameRect(const TRect& rect) override;
  void FillRect(const TRect& rect) override;

  void AssignFont(const QFont& font) override;
  void SetFont(int size, TColor color) override;
  void TextOut(int x, int y, const QString& text) override;
  void TextRect(const TRect& rect, const QString& text, TTextFormat format) override;
  void TextRect(const TRect& rect, int x, int y, const QString& text) override;
  int TextWidth(const QString& text) const override;
  TSize TextExtent(const QString& text) const override;
  void TextMetrics(TRect& rect, const QString& text, TTextFormat format) const override;

  void SetupRegion(const TRect& rect) override;
  void ResetRgn() override;
  void IntersectClipRect(const TRect& rect) override;
  void SelectClipRgn(const TRect& rect) override;
  void Draw(int x, int y, const QImage& bitmap) override;

 protected:
  // Runs only when the smoothing flag really changes, and reads the new value through
  // Antialiased().
  void AntialiasedChanged() override;
  void DoCircle(int x, int y, int radius) override;
  void DoEllipse(const TRect& rect) override;
  void DoLineTo(int x, int y) override;
  void DoPolyline(const QList<TPoint>& points) override;
  void DoPolygon(const QList<TPoint>& points) override;
  void DoRoundRect(const TRect& rect, int cornerX, int cornerY) override;
  void DoStretchDraw(const TRect& rect, const QImage& bitmap) override;

 private:
  // MoveTo restarts it and DoLineTo extends it; it is never painted.
  QPainterPath fPathData; // holds the pen position
  // Becomes the pen colour only while text is drawn. AssignFont leaves it alone; SetFont replaces
  // it.
  QColor fFontColor = Qt::black;
  int fRegionDepth = 0; // SetupRegion calls not yet matched by ResetRgn
};
