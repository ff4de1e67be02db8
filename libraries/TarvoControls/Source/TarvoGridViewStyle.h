#pragma once
// TTarvoGridStyle: what the grid's view takes from the widget style: the padding of the
// indicator column and of the header band, the grid lines' width and colour, the header's
// colours and the check box glyphs, drawn once by the style's own check box.

#include "Platform/Rtl/Canvas.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/TarvoDraw/Source/TarvoPaint.h"
#include "libraries/TarvoDraw/Source/TarvoStyle.h"

#include <QFont>
#include <QPixmap>
#include <array>

class QWidget;

// Pixmaps drawn on a painter canvas (TPainterCanvas); other canvases get nothing.
class TGridGlyphList : public IImageList {
 public:
  explicit TGridGlyphList(std::vector<QPixmap> images) : fImages(std::move(images)) {}
  int Count() const override { return int(fImages.size()); }
  TSize ImageSize() const override;
  void Draw(ICanvas& canvas, int index, const TRect& rect, double opacity) const override;

 private:
  std::vector<QPixmap> fImages;
};

struct TTarvoGridStyle {
  int IndicatorPadding = 0;
  int HeaderPadding = 0;
  int LineWidth = 1;
  TAlphaColor LineColor = 0xFFC8C8C8;
  TAlphaColor HeaderLineColor = 0xFFA0A0A0;
  TAlphaColor HeaderTextColor = 0xFF000000;
  // kGlyphUnchecked and kGlyphChecked, 17 x 17.
  InterfacePtr<IImageList> Glyphs;

  // The style of the widget's QStyle and palette.
  static TTarvoGridStyle FromWidget(const QWidget& widget);
};

// The toolkit font of a font value; an empty family keeps the base font's family.
QFont ToQFont(const TTarvoFont& font, const QFont& base);
TTarvoFont FromQFont(const QFont& font);
