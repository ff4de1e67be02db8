/*
 * Works out where a sheet's windows go and moves them there. RearrangeLimits bounds the number of
 * columns and lines, CascadeRects and GridRects turn a number of windows into rectangles, and
 * PreviewGeometry and ScaleRect map desktop units to a preview. These keep no state; ArrangeLayer
 * combines the limits and rectangles, and it alone changes windows, through Place.
 */
#include "Core/Desktop/zoMDIRearrangeGeometry.h"

#include "Core/Desktop/zoMDI.h"

#include <algorithm>
#include <cmath>

int NearInt(double value) {
  // The default floating-point rounding mode rounds halves to even.
  return int(std::nearbyint(value));
}

int TRearrangeLimits::Snap(TRearrangeAxis axis, int value) const {
  if (value < MinOf(axis))
    return MinOf(axis);
  if (value > MaxOf(axis))
    return MaxOf(axis);
  return value;
}

// Equal ranges give columns.
TRearrangeAxis TRearrangeLimits::TileAxis() const {
  const int columns = Max[size_t(TRearrangeAxis::Columns)] - Min[size_t(TRearrangeAxis::Columns)];
  const int lines = Max[size_t(TRearrangeAxis::Lines)] - Min[size_t(TRearrangeAxis::Lines)];
  return columns < lines ? TRearrangeAxis::Lines : TRearrangeAxis::Columns;
}

TRearrangeLimits RearrangeLimits(int windows, double panelWidth, double panelHeight) {
  TRearrangeLimits limits;
  const int width = NearInt(panelWidth);
  const int height = NearInt(panelHeight);
  // Without area the ratio below is infinite or undefined and no number of columns would
  // ever satisfy the elongation bound.
  if (width <= 0 || height <= 0)
    return limits;
  const int n = std::max(windows, 0);
  for (const TRearrangeAxis axis : {TRearrangeAxis::Columns, TRearrangeAxis::Lines}) {
    const bool lines = axis == TRearrangeAxis::Lines;
    const int along = lines ? height : width;
    const int across = lines ? width : height;
    const int smallest = lines ? kMinLineHeight : kMinColumnWidth;
    // d / m^2 is a window's width-to-height ratio with n windows in m columns (its
    // height-to-width ratio with m lines).
    const double d = double(n) * along / across;
    // The square root gives the fewest columns directly, and the two loops correct a result that
    // floating-point error put one off. For 20 windows on 1600 by 800, d is 40 and the root of 40
    // / 9 is 2.1, so m is 3: 40 / 9 passes the bound, while two columns would give 40 / 4 = 10.
    int m = std::max(1, int(std::ceil(std::sqrt(d / kMostElongated))));
    while (d / (double(m) * m) > kMostElongated)
      ++m;
    while (m > 1 && d / (double(m - 1) * (m - 1)) <= kMostElongated)
      --m;
    const size_t i = size_t(axis);
    limits.Norm[i] = std::min(NearInt(std::sqrt(d / kNaturalRatio)), n);
    limits.Min[i] = std::min(m, n);
    // On a narrow panel the smallest width may allow fewer columns than Min, even 0 (100 / 160),
    // so Max is raised to Min to keep the range valid for Snap.
    limits.Max[i] = std::max(std::min(along / smallest, n), limits.Min[i]);
  }
  return limits;
}

// Each window beyond the first takes one step from the room, until a side would fall below a
// quarter of the panel. That side then becomes a third, and the run is as long as the other two
// thirds allow. With 40 windows on 800 by 600 the width falls to 0, giving width 266, run 27 and
// height 60; that height is too small as well, so the result is height 200, run 21 and width 380.
TCascadeSizes CascadeSizes(int width, int height, int windows) {
  TCascadeSizes sizes;
  sizes.Width = width - kCascadeStep * windows;
  sizes.Height = height - kCascadeStep * windows;
  sizes.Run = windows + 1;
  if (sizes.Width < width / 4) {
    sizes.Width = width / 3;
    sizes.Run = (2 * sizes.Width) / kCascadeStep + 1;
    sizes.Height = height - kCascadeStep * sizes.Run;
  }
  if (sizes.Height < height / 4) {
    sizes.Height = height / 3;
    sizes.Run = (2 * sizes.Height) / kCascadeStep + 1;
    sizes.Width = width - kCascadeStep * sizes.Run;
  }
  // CascadeRects divides by Run, so it must not be zero.
  sizes.Run = std::max(sizes.Run, 1);
  return sizes;
}

std::vector<QRect> CascadeRects(int width, int height, int windows, double scale) {
  std::vector<QRect> rects(size_t(std::max(windows, 0)));
  const TCascadeSizes sizes = CascadeSizes(width, height, windows);
  for (int i = 0; i < windows; ++i) {
    const int corner = NearInt(scale * ((i % sizes.Run) * kCascadeStep));
    // Step i counts from the corner while entries count from the most recent window, hence the
    // reversed index.
    rects[size_t(windows - 1 - i)] =
        QRect(corner, corner, NearInt(sizes.Width * scale), NearInt(sizes.Height * scale));
  }
  return rects;
}

std::vector<QRect> GridRects(TRearrangeAxis axis, int count, const QRectF& area, int windows) {
  std::vector<QRect> rects;
  if (windows <= 0)
    return rects;
  rects.reserve(size_t(windows));
  // Zero bands would divide by zero below. Norm can be 0: one window on a 100 by 1600 panel rounds
  // 0.26 columns down.
  const int bands = std::max(count, 1);
  const bool lines = axis == TRearrangeAxis::Lines;
  const double acrossExtent = lines ? area.height() : area.width();
  const double alongExtent = lines ? area.width() : area.height();
  const double acrossStep = acrossExtent / bands;
  // Starting one band before the area, with one band too many, lets the first window open its band
  // through the same branch as later ones. Five windows in two columns: the first band takes 3 of
  // 5, the second the remaining 2, each window there being half the height.
  double bandPos = -acrossStep;
  int remainingBands = bands + 1;
  int remainingWindows = windows;
  int bandStart = 0;
  double alongStep = 0;
  for (int j = 0; j < windows; ++j) {
    // remainingWindows still includes the current band's windows; they are subtracted only when
    // the next band opens.
    const int per = (remainingWindows + remainingBands - 1) / remainingBands;
    if (per <= 0 || (j - bandStart) % per == 0) {
      bandPos += acrossStep;
      remainingBands = std::max(remainingBands - 1, 1);
      remainingWindows -= j - bandStart;
      // The windows of the new band share its length.
      const int bandWindows = (remainingWindows + remainingBands - 1) / remainingBands;
      alongStep = alongExtent / bandWindows;
      bandStart = j;
    }
    const double along = (j - bandStart) * alongStep;
    const double left = area.left() + (lines ? along : bandPos);
    const double top = area.top() + (lines ? bandPos : along);
    const double cellWidth = lines ? alongStep : acrossStep;
    const double cellHeight = lines ? acrossStep : alongStep;
    const int l = NearInt(left);
    const int t = NearInt(top);
    // Sizes are differences of rounded edges, so cells meet without gaps: 100 units in three
    // columns give widths 33, 34 and 33.
    rects.emplace_back(l, t, NearInt(left + cellWidth) - l, NearInt(top + cellHeight) - t);
  }
  return rects;
}

TPreviewGeometry PreviewGeometry(double panelWidth, double panelHeight, int boxWidth,
                                 int boxHeight) {
  TPreviewGeometry geometry;
  if (panelWidth <= 0 || panelHeight <= 0 || boxWidth <= 0 || boxHeight <= 0)
    return geometry;
  int x = 0;
  int y = 0;
  // The side that fills the box first sets the scale, and the other is centred. A 1600 by 800
  // panel in a 200 by 200 box gets scale 0.125, y 50 and an area of 200 by 100.
  if (panelWidth / panelHeight > double(boxWidth) / boxHeight) {
    geometry.Scale = boxWidth / panelWidth;
    y = int(boxHeight - panelHeight * geometry.Scale) / 2;
  } else {
    geometry.Scale = boxHeight / panelHeight;
    x = int(boxWidth - panelWidth * geometry.Scale) / 2;
  }
  geometry.Pos = QPoint(x, y);
  geometry.Area = QRect(0, 0, NearInt(boxWidth - x) - x, NearInt(boxHeight - y) - y);
  return geometry;
}

QRect ScaleRect(const QRect& rect, double scale) {
  const int left = NearInt(rect.left() * scale);
  const int top = NearInt(rect.top() * scale);
  // QRect::right() lies one short of x + width, so the outer edge is computed from the width.
  const int right = NearInt((rect.x() + rect.width()) * scale);
  const int bottom = NearInt((rect.y() + rect.height()) * scale);
  return QRect(left, top, right - left, bottom - top);
}

namespace {

// Restores the system's snapping when the arrangement ends.
class TSnappingOff {
 public:
  explicit TSnappingOff(TMDISystem* system)
      : fSystem(system), fWas(system && system->Snapping().Switch(false)) {}
  ~TSnappingOff() {
    if (fSystem)
      fSystem->Snapping().SetEnabled(fWas);
  }
  // A copy would restore the snapping a second time, possibly too early.
  TSnappingOff(const TSnappingOff&) = delete;
  TSnappingOff& operator=(const TSnappingOff&) = delete;

 private:
  TMDISystem* fSystem;
  bool fWas;
};

void Place(TMDIFrame* frame, const QRect& rect) {
  // The normal state comes first, so that the bounds are given to a window already in it.
  if (auto* zoFrame = dynamic_cast<TZOFrame*>(frame))
    zoFrame->SetStatus(wsNormal);
  frame->SetBounds(
      TRect(rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()));
}

} // namespace

bool ArrangeLayer(TMDILayer& layer, TRearrangeKind kind, int count) {
  const int n = layer.Count();
  if (n == 0 || !layer.Panel())
    return false;
  const TRect area = layer.Panel()->WorkArea();
  const int width = area.Right - area.Left;
  const int height = area.Bottom - area.Top;
  if (width <= 0 || height <= 0)
    return false;
  // The windows in most-recently-used order, taken before any of them moves.
  std::vector<TMDIFrame*> frames;
  frames.reserve(size_t(n));
  for (int i = 0; i < n; ++i)
    frames.push_back(layer.MRU(i));
  TMDISystem* system = layer.Owner() ? layer.Owner()->Owner() : nullptr;
  // A named object, so that snapping stays off until the function returns, whichever case it
  // leaves by.
  const TSnappingOff snappingOff(system);
  const TRearrangeLimits limits = RearrangeLimits(n, width, height);
  std::vector<QRect> rects;
  // The grids take the work area's offset from here; the cascade is computed from 0, 0 and
  // translated when placed.
  const QRectF bounds(area.Left, area.Top, width, height);
  switch (kind) {
  case TRearrangeKind::Cascade:
    rects = CascadeRects(width, height, n);
    // From the least recently used up, so that the most recent one ends on top.
    for (int i = n - 1; i >= 0; --i)
      Place(frames[size_t(i)], rects[size_t(i)].translated(area.Left, area.Top));
    return true;
  case TRearrangeKind::Tile: {
    // Twenty windows on 1600 by 800 allow 3 to 10 columns but 2 to 10 lines, so they are tiled in
    // lines: 3 of them, holding 7, 7 and 6 windows.
    const TRearrangeAxis axis = limits.TileAxis();
    rects = GridRects(axis, limits.NormOf(axis), bounds, n);
    break;
  }
  case TRearrangeKind::Columns:
    // The default count of 0 snaps to the fewest columns allowed.
    rects =
        GridRects(TRearrangeAxis::Columns, limits.Snap(TRearrangeAxis::Columns, count), bounds, n);
    break;
  case TRearrangeKind::Lines:
    rects = GridRects(TRearrangeAxis::Lines, limits.Snap(TRearrangeAxis::Lines, count), bounds, n);
    break;
  }
  for (int i = 0; i < n; ++i)
    Place(frames[size_t(i)], rects[size_t(i)]);
  return true;
}
