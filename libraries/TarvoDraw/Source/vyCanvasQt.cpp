/*
 * Carries out canvas calls on a QPainter. The public drawing calls in the base class switch
 * smoothing and then reach the Do methods here, while text, clipping and plain rectangles arrive
 * directly. Pen, brush, font and clip live in the painter; the pen position, font colour and count
 * of open regions live in this object, so restoring the painter does not bring those back. Methods
 * that borrow the pen, brush or opacity put them back before returning.
 */
#include "libraries/TarvoDraw/Source/vyCanvasQt.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace {

QPolygon ToPolygon(const QList<TPoint>& points) {
  QPolygon polygon;
  polygon.reserve(points.size());
  for (const TPoint& p : points)
    polygon.append(QPoint(p.X, p.Y));
  return polygon;
}

// Right wins over centre and top over vertical centre when both bits are set. A format of 0 gives
// left and bottom, so callers wanting the top must pass tfTop.
Qt::Alignment Alignment(TTextFormat format) {
  Qt::Alignment alignment;
  if (format & tfRight)
    alignment |= Qt::AlignRight;
  else if (format & tfCenter)
    alignment |= Qt::AlignHCenter;
  else
    alignment |= Qt::AlignLeft;
  if (format & tfTop)
    alignment |= Qt::AlignTop;
  else if (format & tfVerticalCenter)
    alignment |= Qt::AlignVCenter;
  else
    alignment |= Qt::AlignBottom;
  return alignment;
}

// Shared by TextRect and TextMetrics, so text is measured under the same flags it is drawn with.
int TextFlags(TTextFormat format) {
  return int(Alignment(format)) | ((format & tfWordBreak) ? int(Qt::TextWordWrap) : 0);
}

// The outline of an exclusive rectangle: a one-pixel pen covers Left..Right-1 and
// Top..Bottom-1.
QRect OutlineRect(const TRect& rect) {
  return QRect(rect.Left, rect.Top, rect.Width() - 1, rect.Height() - 1);
}

} // namespace

TVYCanvasQt::TVYCanvasQt(QPainter* canvas, const TRect& targetRect, bool monochrome)
    : TVYCustomCanvas(canvas, targetRect, monochrome) {}

std::unique_ptr<TVYCustomCanvas> TVYCanvasQt::Make(QPainter* canvas, const TRect& targetRect,
                                                   bool monochrome) {
  return std::make_unique<TVYCanvasQt>(canvas, targetRect, monochrome);
}

// Red is in the low byte: $00FF8000 gives red 0, green 128, blue 255. The top byte is ignored, and
// alpha is clamped because QColor accepts only 0 to 255.
QColor TVYCanvasQt::ToQColor(TColor color, int alpha) {
  return QColor(int(color & 0xff), int((color >> 8) & 0xff), int((color >> 16) & 0xff),
                std::clamp(alpha, 0, 255));
}

// Before the first MoveTo the path is empty and its position is (0, 0).
TPoint TVYCanvasQt::PenPos() const {
  const QPointF p = fPathData.currentPosition();
  return {int(std::lround(p.x())), int(std::lround(p.y()))};
}

void TVYCanvasQt::SetPenPos(TPoint point) {
  MoveTo(point.X, point.Y);
}

void TVYCanvasQt::InitPenAlpha(TColor color, int alpha, int width, TPenStyle style) {
  // Indexed by TPenStyle, so the order must match that enum; psClear, the last entry, draws no
  // line.
  static const Qt::PenStyle kStyles[] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                         Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen};
  QPen pen(ToQColor(color, alpha));
  // Width 0 is kept: Qt draws it as a one-pixel line whatever the transform. Negative widths
  // become 0.
  pen.setWidth(std::max(width, 0));
  pen.setStyle(kStyles[std::clamp(int(style), 0, int(psClear))]);
  RawCanvas()->setPen(pen);
}

void TVYCanvasQt::InitBrushAlpha(TColor color, int alpha) {
  RawCanvas()->setBrush(QBrush(ToQColor(color, alpha), Qt::SolidPattern));
}

void TVYCanvasQt::DropBrush() {
  RawCanvas()->setBrush(Qt::NoBrush);
}

void TVYCanvasQt::MoveTo(int x, int y) {
  // Clearing first keeps only the current position; otherwise the path would grow with each move.
  fPathData.clear();
  fPathData.moveTo(x, y);
}

void TVYCanvasQt::DoLineTo(int x, int y) {
  // The start must be read before lineTo below moves the position. The path only tracks the pen;
  // the painter draws the line itself.
  const TPoint from = PenPos();
  RawCanvas()->drawLine(from.X, from.Y, x, y);
  fPathData.lineTo(x, y);
}

void TVYCanvasQt::Rectangle(const TRect& rect) {
  RawCanvas()->drawRect(OutlineRect(rect));
}

void TVYCanvasQt::FrameRect(const TRect& rect) {
  QPainter* painter = RawCanvas();
  const QPen saved = painter->pen();
  const QBrush brush = painter->brush();
  // The frame takes the brush's colour. After DropBrush that is black, the colour Qt gives a brush
  // set by style alone.
  painter->setPen(QPen(brush.color(), 1));
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(OutlineRect(rect));
  painter->setBrush(brush);
  painter->setPen(saved);
}

void TVYCanvasQt::FillRect(const TRect& rect) {
  QPainter* painter = RawCanvas();
  const qreal opacity = painter->opacity();
  // Fills at full painter opacity; the alpha in the brush's own colour still counts.
  painter->setOpacity(1);
  painter->fillRect(ToQRect(rect), painter->brush());
  painter->setOpacity(opacity);
}

void TVYCanvasQt::AssignFont(const QFont& font) {
  RawCanvas()->setFont(font);
}

// Changes only the pixel size of the current font, keeping its family and weight. Qt rejects sizes
// below 1, hence the lower limit. The colour is held back until text is drawn, so the pen is
// untouched.
void TVYCanvasQt::SetFont(int size, TColor color) {
  QFont font = RawCanvas()->font();
  font.setPixelSize(std::max(size, 1));
  RawCanvas()->setFont(font);
  fFontColor = ToQColor(color);
}

void TVYCanvasQt::TextOut(int x, int y, const QString& text) {
  const TSize extent = TextExtent(text);
  // The rectangle has the measured size, with (x, y) as its top left corner.
  TextRect(TRect::Bounds(x, y, extent.Width, extent.Height), text, tfLeft | tfTop);
}

void TVYCanvasQt::TextRect(const TRect& rect, const QString& text, TTextFormat format) {
  QPainter* painter = RawCanvas();
  const QPen saved = painter->pen();
  // QPainter draws text in the pen's colour, so the pen is swapped for the call.
  painter->setPen(fFontColor);
  painter->drawText(ToQRect(rect), TextFlags(format), text);
  painter->setPen(saved);
}

void TVYCanvasQt::TextRect(const TRect& rect, int x, int y, const QString& text) {
  QPainter* painter = RawCanvas();
  painter->save();
  painter->setClipRect(ToQRect(rect), Qt::IntersectClip);
  painter->setPen(fFontColor);
  const QFontMetricsF metrics(painter->font());
  // Here drawText takes a baseline, while y is the top of the text: with y 10 and an ascent of 12
  // the baseline is 22.
  painter->drawText(QPointF(x, y + metrics.ascent()), text);
  painter->restore();
}

int TVYCanvasQt::TextWidth(const QString& text) const {
  return int(std::lround(QFontMetricsF(RawCanvas()->font()).horizontalAdvance(text)));
}

TSize TVYCanvasQt::TextExtent(const QString& text) const {
  const QFontMetricsF metrics(RawCanvas()->font());
  return {int(std::lround(metrics.horizontalAdvance(text))), int(std::lround(metrics.height()))};
}

// The incoming rectangle is the layout area, and with tfWordBreak its width decides where lines
// break. It is overwritten with the text's bounds, each edge rounded on its own.
void TVYCanvasQt::TextMetrics(TRect& rect, const QString& text, TTextFormat format) const {
  const QFontMetricsF metrics(RawCanvas()->font());
  const QRectF bounds = metrics.boundingRect(QRectF(ToQRect(rect)), TextFlags(format), text);
  rect = TRect(int(std::lround(bounds.left())), int(std::lround(bounds.top())),
               int(std::lround(bounds.right())), int(std::lround(bounds.bottom())));
}

void TVYCanvasQt::SetupRegion(const TRect& rect) {
  // Saving comes before clipping, so that restoring removes the clip. Pen, brush and font changes
  // made inside the region are undone with it.
  RawCanvas()->save();
  ++fRegionDepth;
  RawCanvas()->setClipRect(ToQRect(rect), Qt::IntersectClip);
}

void TVYCanvasQt::ResetRgn() {
  // An unmatched reset would restore a state the caller saved for itself.
  if (fRegionDepth == 0)
    return;
  --fRegionDepth;
  RawCanvas()->restore();
}

void TVYCanvasQt::IntersectClipRect(const TRect& rect) {
  RawCanvas()->setClipRect(ToQRect(rect), Qt::IntersectClip);
}

// Replaces the clip instead of narrowing it, so it can reach outside the rectangle given to
// SetupRegion until ResetRgn.
void TVYCanvasQt::SelectClipRgn(const TRect& rect) {
  RawCanvas()->setClipRect(ToQRect(rect), Qt::ReplaceClip);
}

void TVYCanvasQt::Draw(int x, int y, const QImage& bitmap) {
  RawCanvas()->drawImage(x, y, bitmap);
}

void TVYCanvasQt::AntialiasedChanged() {
  RawCanvas()->setRenderHint(QPainter::Antialiasing, Antialiased());
  // This hint is what smooths the scaled image in DoStretchDraw.
  RawCanvas()->setRenderHint(QPainter::SmoothPixmapTransform, Antialiased());
}

void TVYCanvasQt::DoCircle(int x, int y, int radius) {
  RawCanvas()->drawEllipse(QPointF(x, y), radius, radius);
}

void TVYCanvasQt::DoEllipse(const TRect& rect) {
  RawCanvas()->drawEllipse(ToQRect(rect));
}

void TVYCanvasQt::DoPolyline(const QList<TPoint>& points) {
  // The base draws a single point as a circle of radius 1, through DoCircle here, and nothing for
  // an empty list.
  if (points.size() < 2)
    return TVYCustomCanvas::DoPolyline(points);
  RawCanvas()->drawPolyline(ToPolygon(points));
}

void TVYCanvasQt::DoPolygon(const QList<TPoint>& points) {
  if (points.size() < 2)
    return TVYCustomCanvas::DoPolygon(points);
  RawCanvas()->drawPolygon(ToPolygon(points));
}

void TVYCanvasQt::DoRoundRect(const TRect& rect, int cornerX, int cornerY) {
  // The corner arguments are full widths and heights, while Qt takes radii; dividing by 2.0 keeps
  // halves, so 5 becomes 2.5.
  RawCanvas()->drawRoundedRect(OutlineRect(rect), cornerX / 2.0, cornerY / 2.0);
}

void TVYCanvasQt::DoStretchDraw(const TRect& rect, const QImage& bitmap) {
  QPainter* painter = RawCanvas();
  const qreal opacity = painter->opacity();
  // Ignores the painter's opacity, unlike Draw, which leaves it in force.
  painter->setOpacity(1);
  painter->drawImage(ToQRect(rect), bitmap);
  painter->setOpacity(opacity);
}
