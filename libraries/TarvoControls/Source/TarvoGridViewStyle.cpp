/*
 * Turns a widget's palette and style into the colours and check box images a grid paints with, and
 * converts fonts between QFont and the library's own font value. FromWidget paints the glyphs into
 * pixmaps and hands them to a TGridGlyphList, which later fits them into the target rectangle on a
 * painter canvas. Everything is read at the moment of the call, so a later palette or style change
 * needs a new call.
 */
#include "libraries/TarvoControls/Source/TarvoGridViewStyle.h"

#include "libraries/TarvoControls/Source/TarvoGrid.h"
#include "libraries/TarvoDraw/Source/PainterCanvas.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

TSize TGridGlyphList::ImageSize() const {
  if (fImages.empty())
    return {};
  // Device pixels are divided by the pixmap's ratio, so 34 pixels at ratio 2 count as 17; the
  // first image speaks for the whole list.
  const QPixmap& first = fImages.front();
  return {int(first.width() / first.devicePixelRatio()),
          int(first.height() / first.devicePixelRatio())};
}

void TGridGlyphList::Draw(ICanvas& canvas, int index, const TRect& rect, double opacity) const {
  auto* painterCanvas = dynamic_cast<TPainterCanvas*>(&canvas);
  if (painterCanvas == nullptr || index < 0 || index >= Count())
    return;
  QPainter* painter = painterCanvas->Painter();
  const double oldOpacity = painter->opacity();
  painter->setOpacity(opacity);
  painter->drawPixmap(ToQRect(rect), fImages[size_t(index)]);
  painter->setOpacity(oldOpacity);
}

TTarvoGridStyle TTarvoGridStyle::FromWidget(const QWidget& widget) {
  TTarvoGridStyle style;
  const QPalette& palette = widget.palette();
  style.HeaderTextColor = palette.color(QPalette::ButtonText).rgba();
  style.HeaderLineColor = palette.color(QPalette::Dark).rgba();
  style.LineColor = palette.color(QPalette::Midlight).rgba();
  std::vector<QPixmap> glyphs;
  const int size = TCustomVornGrid::kCheckBoxSize;
  for (const bool checked : {false, true}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOptionButton option;
    option.initFrom(&widget);
    option.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    // At least one pixel stays free on both sides: with a size of 17, an indicator of 20 is cut to
    // 15 and placed at offset 1.
    const int indicator = std::min(
        widget.style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, &widget), size - 2);
    option.rect = QRect((size - indicator) / 2, (size - indicator) / 2, indicator, indicator);
    widget.style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, &widget);
    // Painting ends before the pixmap is copied into the vector, so the copy is taken from a
    // finished image.
    painter.end();
    glyphs.push_back(pixmap);
  }
  style.Glyphs = MakeInterface<TGridGlyphList>(std::move(glyphs));
  return style;
}

QFont ToQFont(const TTarvoFont& font, const QFont& base) {
  QFont result = base;
  if (!font.Family.isEmpty())
    result.setFamily(font.Family);
  if (font.Size > 0)
    result.setPointSizeF(font.Size);
  result.setBold(font.Bold);
  result.setItalic(font.Italic);
  result.setUnderline(font.Underline);
  result.setStrikeOut(font.StrikeOut);
  return result;
}

TTarvoFont FromQFont(const QFont& font) {
  TTarvoFont result;
  result.Family = font.family();
  // pointSizeF is -1 for a font sized in pixels; such a font gets 9 points.
  result.Size = font.pointSizeF() > 0 ? font.pointSizeF() : 9;
  result.Bold = font.bold();
  result.Italic = font.italic();
  result.Underline = font.underline();
  result.StrikeOut = font.strikeOut();
  return result;
}
