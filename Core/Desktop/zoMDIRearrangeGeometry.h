#pragma once
// The geometry of rearranging the windows of one sheet: the limits on the number of columns
// and lines, cascades, grids of columns or lines, and the scaling of the sheet into the
// rearrange dialog's preview. Pure functions of sizes, shared by the dialog and by the
// arrangement done without it.
//
// Windows are addressed in most-recently-used order: entry 0 is the most recently used one
// and takes the top-left cell of a grid and the top of a cascade. All sizes are desktop
// units; NearInt rounds halves to even and the integer divisions truncate toward zero.

#include <QPoint>
#include <QRect>
#include <array>
#include <vector>

enum class TRearrangeAxis : int { Columns = 0, Lines = 1 };

// Offset between two cascaded windows, in both directions.
inline constexpr int kCascadeStep = 20;
inline constexpr int kMinColumnWidth = 160;
inline constexpr int kMinLineHeight = 80;
// With the fewest columns a window is at most this many times as wide as high (and with the
// fewest lines as high as wide).
inline constexpr double kMostElongated = 9.0;
// The natural number of columns aims at windows this many times as wide as high.
inline constexpr double kNaturalRatio = 0.9;

int NearInt(double value);

struct TRearrangeLimits {
  // Indexed by TRearrangeAxis.
  std::array<int, 2> Min{1, 1};
  std::array<int, 2> Max{1, 1};
  std::array<int, 2> Norm{1, 1};

  int MinOf(TRearrangeAxis axis) const { return Min[size_t(axis)]; }
  int MaxOf(TRearrangeAxis axis) const { return Max[size_t(axis)]; }
  int NormOf(TRearrangeAxis axis) const { return Norm[size_t(axis)]; }
  // A typed number of columns or lines moved into the range of its axis.
  int Snap(TRearrangeAxis axis, int value) const;
  // The axis a tiling uses: lines when the columns leave less choice than the lines.
  TRearrangeAxis TileAxis() const;
};

// The limits for `windows` windows on a panel of the given size (rounded here). A panel
// without area (zero or negative width or height, as before the desktop is laid out) gives
// every limit 1.
TRearrangeLimits RearrangeLimits(int windows, double panelWidth, double panelHeight);

struct TCascadeSizes {
  int Width = 0;
  int Height = 0;
  // Windows per run: the cascade restarts at the corner after this many.
  int Run = 1;
};
TCascadeSizes CascadeSizes(int width, int height, int windows);

// The cascade of `windows` windows on a width x height panel, scaled by `scale` (1: the
// windows' own bounds), by MRU entry: the least recently used one stands at the corner.
std::vector<QRect> CascadeRects(int width, int height, int windows, double scale = 1.0);

// The cells of `windows` windows in `count` columns (top to bottom, column after column) or
// lines (left to right, line after line) over `area`. The first band holds ceil(windows /
// count) windows, every further one ceil(remaining windows / remaining bands); a band's
// windows share its length equally. A count below 1 is taken as 1.
std::vector<QRect> GridRects(TRearrangeAxis axis, int count, const QRectF& area, int windows);

// Where the panel appears in a preview box of the given size: the scale (preview units per
// desktop unit), the preview rectangle with its top-left corner at 0, 0 and that corner's
// place in the box. A panel without area gives scale 0 and an empty rectangle.
struct TPreviewGeometry {
  double Scale = 0.0;
  QRect Area;
  QPoint Pos;
};
TPreviewGeometry PreviewGeometry(double panelWidth, double panelHeight, int boxWidth,
                                 int boxHeight);

// `rect` with every side multiplied by `scale` and rounded.
QRect ScaleRect(const QRect& rect, double scale);

// ---- Arranging a sheet --------------------------------------------------------------------

class TMDILayer;

// Numbered as the rearrange dialog addresses its choices.
enum class TRearrangeKind : int { Tile = 0, Columns = 1, Lines = 2, Cascade = 3 };

// Arranges the windows of `layer` on its panel's work area: tiled by the natural number of
// columns or lines, in `count` columns or lines (moved into the limits), or cascaded. Every
// window is restored to its normal state first; the system's snapping is off meanwhile and
// restored afterwards, also on failure. A layer without windows or without a panel with area
// is left as it is (false).
bool ArrangeLayer(TMDILayer& layer, TRearrangeKind kind, int count = 0);
