/*
 * Loads picture strips from the built-in resources, caches them by name in a static hash, and cuts
 * square icons out of them; counting and cutting share the same cached pixmap.
 */
#include "Core/Filters/zoFilterImages.h"

#include <QHash>
#include <QPixmap>

// The resources of a static library are registered by hand, outside any namespace.
static void InitFilterImages() {
  static const bool kDone = [] {
    Q_INIT_RESOURCE(FilterImages);
    return true;
  }();
  (void)kDone;
}

namespace {
constexpr int kImageSize = 16;

const QPixmap& Strip(const QString& strip) {
  InitFilterImages();
  static QHash<QString, QPixmap> strips;
  auto found = strips.find(strip);
  if (found == strips.end())
    found = strips.insert(strip, QPixmap(QStringLiteral(":/filters/") + strip));
  return found.value();
}
} // namespace

int FilterStripCount(const QString& strip) {
  const QPixmap& pixmap = Strip(strip);
  // A 64 by 16 strip gives 4; a pixmap that failed to load has height 0 and gives 0.
  return pixmap.height() == kImageSize ? pixmap.width() / kImageSize : 0;
}

QIcon FilterStripIcon(const QString& strip, int index) {
  if (index < 0 || index >= FilterStripCount(strip))
    return QIcon();
  return QIcon(Strip(strip).copy(index * kImageSize, 0, kImageSize, kImageSize));
}
