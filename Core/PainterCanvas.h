#pragma once
// TPainterCanvas: ICanvas over a QPainter, for grids and for drawing cells into images.

#include "Platform/Rtl/Canvas.h"

#include <QColor>

class QPainter;

class TPainterCanvas : public ICanvas {
 public:
  // The painter is not owned and must be active while the canvas draws; text is measured
  // and drawn with its current font.
  explicit TPainterCanvas(QPainter* painter);

  QPainter* Painter() const { return fPainter; }

  void FillRect(const TRect& rect, TArgbColor color = kNoColor) override;
  void Line(TPoint from, TPoint to, TArgbColor color = kNoColor) override;
  void TextOut(const TRect& rect, const QString& text,
               TTextAlignment alignment = taLeftJustify) override;
  TSize TextExtent(const QString& text) override;

 private:
  // Sets the pen only when its colour changes: a pen costs an allocation.
  void UsePen(TArgbColor color);

  QPainter* fPainter;
  TArgbColor fPenColor = kNoColor;
  bool fPenSet = false;
};
