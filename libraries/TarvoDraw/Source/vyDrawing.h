#pragma once
// A small integer-coordinate drawing interface in the style of a classic desktop canvas:
// pen, brush, pen position, text rectangles with alignment flags and a clip region. One
// implementation draws with QPainter (vyCanvasQt.h); which one drawing code gets is chosen
// at start-up from the "Graphics" command-line switch.
//
// Colours are 24-bit values in the classic layout $00BBGGRR. Coordinates are integer pixels;
// a rectangle's Right and Bottom are exclusive, as everywhere in TRect.

#include "Platform/Rtl/Geometry.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class QPainter;

using TColor = uint32_t; // $00BBGGRR

enum TGraphicsKind { gkUnknown, gkDefault, gkQt };

enum TTextFormats : uint32_t {
  tfBottom = 1u << 0,
  tfCenter = 1u << 1,
  tfLeft = 1u << 2,
  tfRight = 1u << 3,
  tfTop = 1u << 4,
  tfVerticalCenter = 1u << 5,
  tfWordBreak = 1u << 6,
};
using TTextFormat = uint32_t; // a set of TTextFormats

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };

struct TPolyline {
  int32_t Count = 0;
  QList<TPoint> Items; // the operations that take a polyline use all of Items
};

class TVYCustomCanvas {
 public:
  TVYCustomCanvas(QPainter* canvas, const TRect& targetRect, bool monochrome);
  virtual ~TVYCustomCanvas();
  TVYCustomCanvas(const TVYCustomCanvas&) = delete;
  TVYCustomCanvas& operator=(const TVYCustomCanvas&) = delete;

  const TRect& TargetRect() const { return fTargetRect; }
  bool Monochrome() const { return fMonochrome; }
  QPainter* RawCanvas() const { return fCanvas; }

  virtual TPoint PenPos() const = 0;
  virtual void SetPenPos(TPoint point) = 0;

  // Clip to the target rectangle, and back.
  virtual void BeginDraw();
  virtual void EndDraw();

  void InitPen(TColor color, int width = 1, TPenStyle style = psSolid);
  virtual void InitPenAlpha(TColor color, int alpha, int width = 1, TPenStyle style = psSolid) = 0;
  void InitBrush(TColor color);
  virtual void InitBrushAlpha(TColor color, int alpha) = 0;
  virtual void DropBrush() = 0;

  virtual void MoveTo(int x, int y) = 0;
  // Smoothed only when the line is neither horizontal nor vertical.
  void LineTo(int x, int y);
  void Line(int x1, int y1, int x2, int y2);
  virtual void VLine(int x, int top, int bottom);

  // Each is drawn with smoothing on.
  void Circle(int x, int y, int radius);
  void Ellipse(const TRect& rect);
  void Polyline(const QList<TPoint>& points);
  void Polyline(const TPolyline& line) { Polyline(line.Items); }
  void Polygon(const QList<TPoint>& points);
  void Polygon(const TPolyline& line) { Polygon(line.Items); }
  void Curve(const QList<TPoint>& points);
  void Curve(const TPolyline& line) { Curve(line.Items); }
  void RoundRect(int x1, int y1, int x2, int y2, int cornerX, int cornerY);
  void RoundRect(const TRect& rect, int cornerX, int cornerY);
  // Smoothed when the rectangle's size differs from the bitmap's.
  void StretchDraw(const TRect& rect, const QImage& bitmap);

  // Filled with the brush and outlined with the pen.
  virtual void Rectangle(const TRect& rect) = 0;
  // Outlined in the brush's colour; the pen is kept.
  virtual void FrameRect(const TRect& rect) = 0;
  virtual void FillRect(const TRect& rect) = 0;

  virtual void AssignFont(const QFont& font) = 0;
  virtual void SetFont(int size, TColor color) = 0;
  virtual void TextOut(int x, int y, const QString& text) = 0;
  // Horizontally: right with tfRight, else centred with tfCenter, else left. Vertically: top
  // with tfTop, else centred with tfVerticalCenter, else bottom.
  virtual void TextRect(const TRect& rect, const QString& text, TTextFormat format) = 0;
  // The text at (x, y), clipped to the rectangle.
  virtual void TextRect(const TRect& rect, int x, int y, const QString& text) = 0;
  virtual int TextWidth(const QString& text) const = 0;
  virtual TSize TextExtent(const QString& text) const = 0;
  // The rectangle becomes the one the text takes inside it under the same alignment.
  virtual void TextMetrics(TRect& rect, const QString& text, TTextFormat format) const = 0;

  // SetupRegion saves the drawing state and clips to the rectangle; ResetRgn goes back to
  // the state saved by the matching SetupRegion.
  virtual void SetupRegion(const TRect& rect) = 0;
  virtual void ResetRgn() = 0;
  virtual void IntersectClipRect(const TRect& rect) = 0;
  virtual void SelectClipRgn(const TRect& rect) = 0;
  virtual void Draw(int x, int y, const QImage& bitmap) = 0;

  virtual void PushLayer(const TRect& rect, double opacity);
  virtual void PopLayer();
  virtual bool Animatable() const;

 protected:
  bool Antialiased() const { return fAntialiased; }
  void SetAntialiased(bool value);

  virtual void AntialiasedChanged();
  virtual void DoCircle(int x, int y, int radius);
  virtual void DoEllipse(const TRect& rect);
  virtual void DoCurve(const QList<TPoint>& points);
  virtual void DoLineTo(int x, int y);
  virtual void DoPolyline(const QList<TPoint>& points);
  virtual void DoPolygon(const QList<TPoint>& points);
  virtual void DoRoundRect(const TRect& rect, int cornerX, int cornerY);
  virtual void DoStretchDraw(const TRect& rect, const QImage& bitmap);

 private:
  TRect fTargetRect;
  bool fMonochrome;
  QPainter* fCanvas; // not owned
  bool fAntialiased = false;
};

// The canvas class drawing code gets: a maker of canvases over an active painter.
using TVYCanvasMaker = std::unique_ptr<TVYCustomCanvas> (*)(QPainter* canvas,
                                                            const TRect& targetRect,
                                                            bool monochrome);

TGraphicsKind GraphicsKind();
// Records the kind, the painter canvas as the canvas class and "Qt" as the graphics name.
void SetGraphicsKind(TGraphicsKind kind);
QString GraphicsName();
// Sets gkDefault, then, when `arguments` carry the switch "Graphics" (-Graphics:VALUE,
// -Graphics VALUE, or with "/"; the name in any case) with a value, gkQt for "Qt" in any
// case and gkUnknown for anything else.
void SelectGraphicsFromCommandLine(const QStringList& arguments);
// Clears the graphics name at shut-down.
void FinishGraphics();
std::unique_ptr<TVYCustomCanvas> CreateCanvas(QPainter* canvas, const TRect& targetRect,
                                              bool monochrome = false);
