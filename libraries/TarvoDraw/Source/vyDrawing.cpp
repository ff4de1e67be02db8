/*
 * Holds the device-independent half of the canvas and the program-wide choice of canvas class.
 * Each smoothed shape follows one pattern: set the smoothing flag, call the virtual Do method,
 * clear the flag. Subclasses therefore override the Do methods and need not handle smoothing per
 * shape. The choice of class sits in one shared state, written by the selection functions and read
 * by CreateCanvas.
 */
#include "libraries/TarvoDraw/Source/vyDrawing.h"

#include "libraries/TarvoDraw/Source/vyCanvasQt.h"

TVYCustomCanvas::TVYCustomCanvas(QPainter* canvas, const TRect& targetRect, bool monochrome)
    : fTargetRect(targetRect), fMonochrome(monochrome), fCanvas(canvas) {}

TVYCustomCanvas::~TVYCustomCanvas() = default;

// Must be paired with EndDraw, since SetupRegion saves drawing state that only ResetRgn gives
// back.
void TVYCustomCanvas::BeginDraw() {
  SetupRegion(fTargetRect);
}

void TVYCustomCanvas::EndDraw() {
  ResetRgn();
}

void TVYCustomCanvas::InitPen(TColor color, int width, TPenStyle style) {
  InitPenAlpha(color, 255, width, style);
}

void TVYCustomCanvas::InitBrush(TColor color) {
  InitBrushAlpha(color, 255);
}

void TVYCustomCanvas::SetAntialiased(bool value) {
  if (fAntialiased == value)
    return;
  // Stored before the hook runs, because the hook reads the new value through Antialiased(). The
  // early return above spares the painter needless hint changes.
  fAntialiased = value;
  AntialiasedChanged();
}

void TVYCustomCanvas::LineTo(int x, int y) {
  const TPoint from = PenPos();
  // From (0, 0), a line to (10, 0) stays crisp, while one to (10, 5) is smoothed. The pen position
  // must be current here, as it decides the choice.
  SetAntialiased(from.X != x && from.Y != y);
  DoLineTo(x, y);
  SetAntialiased(false);
}

void TVYCustomCanvas::Line(int x1, int y1, int x2, int y2) {
  MoveTo(x1, y1);
  LineTo(x2, y2);
}

void TVYCustomCanvas::VLine(int x, int top, int bottom) {
  Line(x, top, x, bottom);
}

void TVYCustomCanvas::Circle(int x, int y, int radius) {
  SetAntialiased(true);
  DoCircle(x, y, radius);
  SetAntialiased(false);
}

void TVYCustomCanvas::Ellipse(const TRect& rect) {
  SetAntialiased(true);
  DoEllipse(rect);
  SetAntialiased(false);
}

void TVYCustomCanvas::Polyline(const QList<TPoint>& points) {
  SetAntialiased(true);
  DoPolyline(points);
  SetAntialiased(false);
}

void TVYCustomCanvas::Polygon(const QList<TPoint>& points) {
  SetAntialiased(true);
  DoPolygon(points);
  SetAntialiased(false);
}

void TVYCustomCanvas::Curve(const QList<TPoint>& points) {
  SetAntialiased(true);
  DoCurve(points);
  SetAntialiased(false);
}

void TVYCustomCanvas::RoundRect(int x1, int y1, int x2, int y2, int cornerX, int cornerY) {
  RoundRect(TRect(x1, y1, x2, y2), cornerX, cornerY);
}

void TVYCustomCanvas::RoundRect(const TRect& rect, int cornerX, int cornerY) {
  SetAntialiased(true);
  DoRoundRect(rect, cornerX, cornerY);
  SetAntialiased(false);
}

void TVYCustomCanvas::StretchDraw(const TRect& rect, const QImage& bitmap) {
  // A 16 by 16 bitmap drawn into 16 by 16 is copied unsmoothed; into 32 by 16 it is smoothed.
  SetAntialiased(rect.Width() != bitmap.width() || rect.Height() != bitmap.height());
  DoStretchDraw(rect, bitmap);
  SetAntialiased(false);
}

// Layers do nothing unless a subclass overrides both calls.
void TVYCustomCanvas::PushLayer(const TRect& /*rect*/, double /*opacity*/) {}
void TVYCustomCanvas::PopLayer() {}
bool TVYCustomCanvas::Animatable() const {
  return false;
}

void TVYCustomCanvas::AntialiasedChanged() {}
void TVYCustomCanvas::DoCircle(int /*x*/, int /*y*/, int /*radius*/) {}
void TVYCustomCanvas::DoEllipse(const TRect& /*rect*/) {}
// Without an override, a curve is drawn as straight segments through its points.
void TVYCustomCanvas::DoCurve(const QList<TPoint>& points) {
  DoPolyline(points);
}
void TVYCustomCanvas::DoLineTo(int /*x*/, int /*y*/) {}

// A lone point has no segment to draw, so it becomes a small circle. Subclasses call this for
// short lists; two or more points draw nothing here.
void TVYCustomCanvas::DoPolyline(const QList<TPoint>& points) {
  if (points.size() == 1)
    DoCircle(points[0].X, points[0].Y, 1);
}

void TVYCustomCanvas::DoPolygon(const QList<TPoint>& points) {
  if (points.size() == 1)
    DoCircle(points[0].X, points[0].Y, 1);
}

void TVYCustomCanvas::DoRoundRect(const TRect& /*rect*/, int /*cornerX*/, int /*cornerY*/) {}
void TVYCustomCanvas::DoStretchDraw(const TRect& /*rect*/, const QImage& /*bitmap*/) {}

namespace {

// The defaults are usable as they stand, so CreateCanvas works even before any selection.
struct TGraphicsState {
  TGraphicsKind Kind = gkDefault;
  TVYCanvasMaker Maker = &TVYCanvasQt::Make;
  QString Name = QStringLiteral("Qt");
};

TGraphicsState& State() {
  // Built on first use, which avoids depending on the initialisation order of globals.
  static TGraphicsState state;
  return state;
}

bool IsSwitchChar(QChar c) {
  return c == u'-' || c == u'/';
}

} // namespace

TGraphicsKind GraphicsKind() {
  return State().Kind;
}

// The kind is only recorded: gkUnknown gets the same canvas class and name as gkQt.
void SetGraphicsKind(TGraphicsKind kind) {
  State().Kind = kind;
  State().Maker = &TVYCanvasQt::Make;
  State().Name = QStringLiteral("Qt");
}

QString GraphicsName() {
  return State().Name;
}

void SelectGraphicsFromCommandLine(const QStringList& arguments) {
  SetGraphicsKind(gkDefault);
  const QLatin1String name("graphics");
  // arguments[0] is the program.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    // The length test skips empty arguments and a lone "-" before a character is read.
    if (argument.size() < 2 || !IsSwitchChar(argument[0]))
      continue;
    const QStringView rest = QStringView(argument).mid(1);
    QString value;
    bool found = false;
    if (rest.compare(name, Qt::CaseInsensitive) == 0) {
      // The next argument counts as the value only if it is not itself a switch: "-Graphics -x"
      // has no value, and the search goes on.
      if (i + 1 < arguments.size() && !arguments[i + 1].isEmpty() &&
          !IsSwitchChar(arguments[i + 1][0])) {
        value = arguments[i + 1];
        found = true;
      }
    } else if (rest.size() > name.size() && rest[name.size()] == u':' &&
               rest.left(name.size()).compare(name, Qt::CaseInsensitive) == 0) {
      // For "-graphics:Qt" the name takes 8 characters, the colon is at index 8 and the value
      // starts at 9. An empty value, as in "-graphics:", does not end the search.
      value = rest.mid(name.size() + 1).toString();
      found = !value.isEmpty();
    }
    if (found) {
      SetGraphicsKind(value.compare(QLatin1String("Qt"), Qt::CaseInsensitive) == 0 ? gkQt
                                                                                   : gkUnknown);
      // The first switch with a value wins; later ones are not looked at.
      return;
    }
  }
}

void FinishGraphics() {
  // The kind and maker stay, so canvases can still be created afterwards.
  State().Name.clear();
}

std::unique_ptr<TVYCustomCanvas> CreateCanvas(QPainter* canvas, const TRect& targetRect,
                                              bool monochrome) {
  return State().Maker(canvas, targetRect, monochrome);
}
