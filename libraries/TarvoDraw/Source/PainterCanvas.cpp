/*
 * Draws filled rectangles, lines and single-line text through a borrowed QPainter, turning the
 * base canvas's colours and font settings into painter calls. Lines and text get their pen from
 * UsePen; drawing and measuring text both go through UseFont, so both use the same font. Pen and
 * font stay changed on the painter between calls.
 */
#include "libraries/TarvoDraw/Source/PainterCanvas.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

TPainterCanvas::TPainterCanvas(QPainter* painter) : fPainter(painter) {}

void TPainterCanvas::UsePen(TArgbColor color) {
  const QPen& current = fPainter->pen();
  if (current.style() == Qt::SolidLine && current.color().rgba() == color)
    return;
  for (int i = 0; i < fPenCount; ++i)
    if (fPens[size_t(i)].Color == color) {
      fPainter->setPen(fPens[size_t(i)].Pen);
      return;
    }
  // Slots are filled in a ring: with four pens kept, a fifth colour replaces the one added first.
  TPenEntry& entry = fPens[size_t(fNextPen)];
  entry.Color = color;
  entry.Pen = QPen(QColor::fromRgba(color));
  fNextPen = (fNextPen + 1) % kKeptPens;
  fPenCount = std::min(fPenCount + 1, kKeptPens);
  fPainter->setPen(entry.Pen);
}

void TPainterCanvas::UseFont() {
  const bool bold = FontBold();
  const int growth = FontGrowth();
  if (bold == fBolded && growth == fGrown)
    return;
  // Once altered, the painter's font is no longer its own, so it is not read again until both
  // settings have been cleared.
  if (!fBolded && fGrown == 0)
    fOwnFont = fPainter->font();
  // Building from fOwnFont keeps steps from adding up: 9 points with growth 2 and then 3 become
  // 12, not 14.
  QFont font = fOwnFont;
  if (bold)
    font.setBold(true);
  // For a pixel-sized font the step rounds away from zero: growth 1 adds (4 + 2) / 3 = 2 pixels.
  if (growth != 0) {
    if (font.pointSizeF() > 0)
      font.setPointSizeF(std::max(1.0, font.pointSizeF() + growth));
    else if (font.pixelSize() > 0) // a pixel-sized font: a point is 4/3 of a pixel at 96 dpi
      font.setPixelSize(std::max(1, font.pixelSize() + (growth * 4 + (growth > 0 ? 2 : -2)) / 3));
  }
  fPainter->setFont(font);
  fBolded = bold;
  fGrown = growth;
}

void TPainterCanvas::FillRect(const TRect& rect, TArgbColor color) {
  if (color == kNoColor)
    color = BrushColor();
  if (color == kNoColor || rect.IsEmpty())
    return;
  fPainter->fillRect(ToQRect(rect), QColor::fromRgba(color));
}

void TPainterCanvas::Line(TPoint from, TPoint to, TArgbColor color) {
  if (color == kNoColor)
    color = FontColor();
  UsePen(color == kNoColor ? 0xFF000000u : color);
  fPainter->drawLine(ToQPoint(from), ToQPoint(to));
}

void TPainterCanvas::TextOut(const TRect& rect, const QString& text, TTextAlignment alignment) {
  if (rect.IsEmpty() || text.isEmpty())
    return;
  UsePen(FontColor() == kNoColor ? 0xFF000000u : FontColor());
  UseFont();
  int flags = Qt::AlignVCenter | Qt::TextSingleLine;
  switch (alignment) {
  case taRightJustify:
    flags |= Qt::AlignRight;
    break;
  case taCenter:
    flags |= Qt::AlignHCenter;
    break;
  case taLeftJustify:
    flags |= Qt::AlignLeft;
    break;
  }
  // Without Qt::TextDontClip the text stays inside the rectangle.
  fPainter->drawText(ToQRect(rect), flags, text);
}

TSize TPainterCanvas::TextExtent(const QString& text) {
  UseFont();
  const QFontMetrics metrics = fPainter->fontMetrics();
  return {metrics.horizontalAdvance(text), metrics.height()};
}
