/*
 * Cuts strips, copies and icons into images that hold one pixmap for each entry of kScales, then
 * hands them out or paints them by index. Each way of adding completes a TImage before appending
 * it, so Pixmap can pick a scale without asking whether its cut exists. A cut measures the logical
 * size times the scale, rounded, and carries that scale as its device pixel ratio, so Qt lays it
 * out at the logical size. Bad input raises EInvalidImage when adding or deleting, while reading
 * and drawing answer a bad index with nothing.
 */
#include "Platform/Ui/ImageList.h"

#include "libraries/TarvoDraw/Source/PainterCanvas.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <optional>

namespace {

// "dir/name.png" -> "dir/name@2x.png".
QString ScaledPath(const QString& path, const QString& suffix) {
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  // A dot before the last slash belongs to a directory: "icons.d/tool" becomes "icons.d/tool@2x".
  // With neither dot nor slash both are -1, and the suffix is appended too.
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  if (dot <= slash)
    return path + suffix;
  return path.left(dot) + suffix + path.mid(dot);
}

QString ScaleSuffix(size_t scaleIndex) {
  // Runs parallel to kScales: a scale added there needs its suffix here, at the same position.
  static const QString kSuffixes[] = {QString(), QStringLiteral("@1.5x"), QStringLiteral("@2x")};
  return kSuffixes[scaleIndex];
}

QImage ReadStrip(const QString& path) {
  QImageReader reader(path);
  reader.setAutoTransform(false);
  QImage image = reader.read();
  if (image.isNull())
    throw EInvalidImage(
        QStringLiteral("Cannot read the image strip %1: %2").arg(path, reader.errorString()));
  // Premultiplied alpha keeps the colour of transparent pixels from bleeding into the edges when a
  // cut is smoothly scaled.
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

TImageList::TImageList(TSize imageSize) : fImageSize(imageSize) {
  // AddStrip divides by the width, so zero must not get past here.
  check(imageSize.Width > 0 && imageSize.Height > 0, "TImageList: bad image size");
}

// Works in two passes: every strip is read and checked before the first image is appended, so a
// bad sibling leaves the list as it was.
int TImageList::AddStrip(const QString& path) {
  std::array<std::optional<QImage>, kScales.size()> strips;
  int count = -1;
  for (size_t s = 0; s < kScales.size(); ++s) {
    // The 1x strip is required and is read without an existence test, so its absence raises; the
    // larger ones are optional.
    const QString stripPath = s == 0 ? path : ScaledPath(path, ScaleSuffix(s));
    if (s > 0 && !QFileInfo::exists(stripPath))
      continue;
    QImage strip = ReadStrip(stripPath);
    // For 16 x 16 images the 1.5x cut is 24 x 24: a 1x strip of 64 x 16 holds four images, and its
    // "@1.5x" sibling must then be 96 x 24.
    const int width = qRound(fImageSize.Width * kScales[s]);
    const int height = qRound(fImageSize.Height * kScales[s]);
    if (strip.height() != height || strip.width() % width != 0)
      throw EInvalidImage(QStringLiteral("The image strip %1 is %2 x %3, not a row of %4 x %5 "
                                         "images")
                              .arg(stripPath)
                              .arg(strip.width())
                              .arg(strip.height())
                              .arg(width)
                              .arg(height));
    const int images = strip.width() / width;
    if (count >= 0 && images != count)
      throw EInvalidImage(QStringLiteral("The image strip %1 holds %2 images, not %3")
                              .arg(stripPath)
                              .arg(images)
                              .arg(count));
    count = images;
    strips[s] = std::move(strip);
  }
  // The largest strip present is the source of the scales without one.
  size_t largest = 0;
  // With strips at 1x and 2x, the 1.5x cuts are shrunk from 2x; with 1x alone, both larger cuts
  // are enlarged from it. The 1x strip is always present, so strips[largest] holds an image.
  for (size_t s = 0; s < kScales.size(); ++s)
    if (strips[s])
      largest = s;

  const int first = Count();
  for (int i = 0; i < count; ++i) {
    TImage image;
    for (size_t s = 0; s < kScales.size(); ++s) {
      const int width = qRound(fImageSize.Width * kScales[s]);
      const int height = qRound(fImageSize.Height * kScales[s]);
      QImage cut;
      if (strips[s]) {
        cut = strips[s]->copy(i * width, 0, width, height);
      } else {
        const int sourceWidth = qRound(fImageSize.Width * kScales[largest]);
        const int sourceHeight = qRound(fImageSize.Height * kScales[largest]);
        cut = strips[largest]
                  ->copy(i * sourceWidth, 0, sourceWidth, sourceHeight)
                  .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      }
      QPixmap pixmap = QPixmap::fromImage(cut);
      pixmap.setDevicePixelRatio(kScales[s]);
      image.Cuts[s] = pixmap;
    }
    fImages.push_back(std::move(image));
  }
  return first;
}

int TImageList::AddCopy(const TImageList& source, int index) {
  if (index < 0 || index >= source.Count())
    throw EInvalidImage(
        QStringLiteral("No image %1 in a list of %2").arg(index).arg(source.Count()));
  // Copied first: `source` may be this list, whose storage the append can move.
  TImage image = source.fImages[size_t(index)];
  // With equal sizes the pixmaps stay as they are, and Qt shares their data instead of duplicating
  // it.
  if (!(source.fImageSize == fImageSize)) {
    for (size_t s = 0; s < kScales.size(); ++s) {
      const int width = qRound(fImageSize.Width * kScales[s]);
      const int height = qRound(fImageSize.Height * kScales[s]);
      QPixmap cut =
          image.Cuts[s].scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      cut.setDevicePixelRatio(kScales[s]);
      image.Cuts[s] = cut;
    }
  }
  fImages.push_back(std::move(image));
  return Count() - 1;
}

int TImageList::AddBitmap(const QIcon& bitmap) {
  if (bitmap.isNull())
    throw EInvalidImage(QStringLiteral("An image list cannot take a null bitmap"));
  TImage image;
  for (size_t s = 0; s < kScales.size(); ++s) {
    const int width = qRound(fImageSize.Width * kScales[s]);
    const int height = qRound(fImageSize.Height * kScales[s]);
    // QIcon does not enlarge its bitmaps: an icon with only a 16 x 16 picture returns that for the
    // 32 x 32 cut, and the stretch below makes up the size.
    QImage cut = bitmap.pixmap(QSize(fImageSize.Width, fImageSize.Height), kScales[s]).toImage();
    if (cut.width() != width || cut.height() != height)
      cut = cut.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap pixmap = QPixmap::fromImage(cut.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    pixmap.setDevicePixelRatio(kScales[s]);
    image.Cuts[s] = pixmap;
  }
  fImages.push_back(std::move(image));
  return Count() - 1;
}

void TImageList::Delete(int index) {
  if (index < 0 || index >= Count())
    throw EInvalidImage(QStringLiteral("No image %1 in a list of %2").arg(index).arg(Count()));
  fImages.erase(fImages.begin() + index);
}

QPixmap TImageList::Pixmap(int index, double scale) const {
  if (index < 0 || index >= Count())
    return {};
  size_t s = 0;
  // A scale of 1.25 gives the 1.5x cut; 3.0 stops at the last one, 2x.
  while (s + 1 < kScales.size() && kScales[s] < scale)
    ++s;
  return fImages[size_t(index)].Cuts[s];
}

QIcon TImageList::Icon(int index) const {
  if (index < 0 || index >= Count())
    return {};
  QIcon icon;
  // Each cut brings its device pixel ratio, by which QIcon chooses for a screen.
  for (const QPixmap& cut : fImages[size_t(index)].Cuts)
    icon.addPixmap(cut);
  return icon;
}

void TImageList::Draw(ICanvas& canvas, int index, const TRect& rect, double opacity) const {
  auto* painterCanvas = dynamic_cast<TPainterCanvas*>(&canvas);
  if (painterCanvas == nullptr || index < 0 || index >= Count() || rect.IsEmpty())
    return;
  QPainter* painter = painterCanvas->Painter();
  const QPaintDevice* device = painter->device();
  const double scale = device != nullptr ? device->devicePixelRatioF() : 1.0;
  const double saved = painter->opacity();
  // Multiplies the caller's opacity instead of replacing it: 0.5 on a painter at 0.5 draws at
  // 0.25. The old value is put back below because the painter belongs to the caller.
  painter->setOpacity(saved * std::clamp(opacity, 0.0, 1.0));
  // The cut is stretched to fill the rectangle, whatever the image size.
  painter->drawPixmap(ToQRect(rect), Pixmap(index, scale));
  painter->setOpacity(saved);
}
