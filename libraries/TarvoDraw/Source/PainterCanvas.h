#pragma once
// TPainterCanvas: ICanvas over a QPainter, for grids and for drawing cells into images.

#include "Platform/Rtl/Canvas.h"

#include <QColor>
#include <QFont>
#include <QPen>

#include <array>

class QPainter;

class TPainterCanvas : public ICanvas {
 public:
  // The painter is not owned and must be active while the canvas draws; text is measured
  // and drawn with its current font (in its bold face while FontBold is set, larger by
  // FontGrowth points).
  explicit TPainterCanvas(QPainter* painter);

  QPainter* Painter() const { return fPainter; }

  void FillRect(const TRect& rect, TArgbColor color = kNoColor) override;
  void Line(TPoint from, TPoint to, TArgbColor color = kNoColor) override;
  void TextOut(const TRect& rect, const QString& text,
               TTextAlignment alignment = taLeftJustify) override;
  TSize TextExtent(const QString& text) override;

 private:
  // Sets a pen of the colour unless the painter has one. A new pen costs an allocation and
  // a copy of an existing one does not, so the pens of the last few colours are kept: cells
  // that switch between a handful of text colours then allocate nothing.
  void UsePen(TArgbColor color);
  // Makes the painter's font bold while FontBold is set and larger while FontGrowth is, and
  // gives the font it had back once both are cleared; a font the painter was given bold
  // stays bold.
  void UseFont();

  struct TPenEntry {
    TArgbColor Color = kNoColor;
    QPen Pen;
  };
  static constexpr int kKeptPens = 4;

  QPainter* fPainter;
  std::array<TPenEntry, kKeptPens> fPens;
  int fPenCount = 0;
  int fNextPen = 0;
  bool fBolded = false;
  int fGrown = 0;
  QFont fOwnFont; // the painter's font before the canvas changed it
};
