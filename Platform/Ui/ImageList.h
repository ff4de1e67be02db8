#pragma once
// TImageList: equally sized images cut from PNG strips, as icons for actions, menus and
// tool bars and as the pixmaps grids draw.
//
// A strip is one row of images side by side, at 1x the image height high. Beside a strip
// "name.png" may stand "name@1.5x.png" and "name@2x.png", the same images drawn at 1.5 and
// 2 times the size; each image then has a cut at each of the three scales, and a scale
// without a strip of its own is scaled from the largest strip there is.
//
// It is the image list that the cell renderers draw from (SharedImageList()): it draws on
// a painter canvas, with the cut that suits the painter's device.

#include "Platform/Rtl/Canvas.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Geometry.h"
#include "Platform/Rtl/Variant.h"

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <array>
#include <vector>

TT_DECLARE_EXCEPTION(EInvalidImage, Exception)

class TImageList : public IImageList {
 public:
  // The scales every image is cut at.
  static constexpr std::array<double, 3> kScales = {1.0, 1.5, 2.0};

  // `imageSize` in logical pixels, each side at least 1.
  explicit TImageList(TSize imageSize = {16, 16});

  // Appends the images of the strip at `path` (a file or a ":/" resource) and of its
  // larger-scale siblings; returns the index of the first image added. Raises EInvalidImage
  // when the strip cannot be read, is not as high as an image, its width is not a whole
  // number of images, or a sibling holds another number of images; nothing is added then.
  int AddStrip(const QString& path);

  // Appends a copy of image `index` of `source` (this list itself included), each cut taken
  // from the source's cut at the same scale, stretched when the lists' sizes differ; returns
  // its index. EInvalidImage for an index out of range.
  int AddCopy(const TImageList& source, int index);
  // Appends the image drawn by `bitmap` (one or more resolutions) stretched to the image size,
  // each cut from the resolution that suits its scale; returns its index. EInvalidImage for a
  // null bitmap.
  int AddBitmap(const QIcon& bitmap);
  // Removes image `index`; the images after it move up. EInvalidImage for an index out of
  // range.
  void Delete(int index);

  int Count() const override { return int(fImages.size()); }
  // The logical size of every image; {0, 0} while the list is empty.
  TSize ImageSize() const override { return fImages.empty() ? TSize() : fImageSize; }
  // Draws on a TPainterCanvas only; other canvases get nothing.
  void Draw(ICanvas& canvas, int index, const TRect& rect, double opacity) const override;

  // The cut of image `index` at the smallest of kScales not below `scale` (2x above 2), with
  // that device-pixel ratio; a null pixmap for an index out of range.
  QPixmap Pixmap(int index, double scale = 1.0) const;
  // An icon holding the three cuts; a null icon for an index out of range.
  QIcon Icon(int index) const;

 private:
  struct TImage {
    std::array<QPixmap, kScales.size()> Cuts;
  };

  TSize fImageSize;
  std::vector<TImage> fImages;
};
