/*
 * Keeps the tree of an in-window desktop, in which a system owns boards, boards own layers and
 * layers own windows, and works out where windows sit and which is active. A new rectangle goes
 * from TMDIFrame::SetBounds, through the view if there is one, to Adjust, which has SnapBounds
 * correct it and records anchors that Realign replays when the panel is resized. Notices climb
 * from layer to board to system, each level adding its index, and end at a missing owner. Removal
 * notices precede the change and insertion notices follow it, so the index they carry can be
 * looked up.
 */
#include "libraries/TarvoControls/Source/MDIModel.h"

#include "Platform/Rtl/Exception.h"

#include <algorithm>
#include <cstdlib>

// ---- Snapping options --------------------------------------------------------------------

TSnapping::TSnapping() {
  // The lower bound of 1 is needed: GridValue divides by the grid step, and Near with a distance
  // of 0 would match nothing, not even an edge already on its target.
  fGridSize.SetRangeX(1, 128);
  fGridSize.SetRangeY(1, 128);
  fSnapSize.SetRangeX(1, 128);
  fSnapSize.SetRangeY(1, 128);
}

void TSnapping::SetEnabled(bool value) {
  if (value == fEnabled)
    return;
  fEnabled = value;
  if (OnSwitch)
    OnSwitch();
}

bool TSnapping::Switch(bool enable) {
  const bool previous = fEnabled;
  SetEnabled(enable);
  return previous;
}

// The held keys must equal SnapKeys exactly. With SnapKeys empty, holding Shift suspends snapping;
// with only skAlt in it, Alt snaps while Alt and Shift together do not.
bool TSnapping::CanSnap(TShiftState held) const {
  TSnapKeys keys;
  if (held & ssShift)
    keys.Include(skShift);
  if (held & ssAlt)
    keys.Include(skAlt);
  if (held & ssCtrl)
    keys.Include(skCtrl);
  return fEnabled && keys == SnapKeys;
}

void TSnapping::Assign(const TSnapping& source) {
  SetEnabled(source.fEnabled);
  fGridSize.Assign(source.fGridSize);
  fSnapSize.Assign(source.fSnapSize);
  FriendSnap = source.FriendSnap;
  ParentSnap = source.ParentSnap;
  SnapKeys = source.SnapKeys;
  SnapToGrid = source.SnapToGrid;
  KeepInside = source.KeepInside;
}

// ---- Snapping engine ---------------------------------------------------------------------

namespace {

// The limit is exclusive: with a distance of 10, edges 9 apart are near and edges 10 apart are
// not.
bool Near(int a, int b, int distance) {
  return std::abs(a - b) < distance;
}

// The proposed rectangle with the edges that may no longer move (Fixed) and the edges that
// lie on a target (Snapped). One axis at a time: `low`/`high` are left/right or top/bottom.
class TSnapper {
 public:
  TSnapper(TRect& rect, bool hResize, bool vResize) : fRect(rect), fH(hResize), fV(vResize) {}

  // Fixed blocks further changes, while Snapped feeds the anchors and the lining up with
  // neighbours. An edge the caller left unchanged in a resize is fixed without being snapped.
  TEdges Fixed;
  TEdges Snapped;

  bool Done() const { return Fixed == kAllEdges; }

  void Left(int x) { SnapLow(true, x); }
  void Right(int x) { SnapHigh(true, x); }
  void Top(int y) { SnapLow(false, y); }
  void Bottom(int y) { SnapHigh(false, y); }

  void BothHorizontal(int l, int r) { SnapBoth(true, l, r); }
  void BothVertical(int t, int b) { SnapBoth(false, t, b); }

  void KeepInside(const TRect& area) {
    KeepAxis(true, area.Left, area.Right);
    KeepAxis(false, area.Top, area.Bottom);
  }

  void SnapTo(const TRect& target, int sx, int sy) {
    if (Near(fRect.Left, target.Left, sx)) {
      if (Near(fRect.Right, target.Right, sx))
        BothHorizontal(target.Left, target.Right);
      else
        Left(target.Left);
    } else if (Near(fRect.Right, target.Right, sx)) {
      Right(target.Right);
    }
    if (Near(fRect.Top, target.Top, sy)) {
      if (Near(fRect.Bottom, target.Bottom, sy))
        BothVertical(target.Top, target.Bottom);
      else
        Top(target.Top);
    } else if (Near(fRect.Bottom, target.Bottom, sy)) {
      Bottom(target.Bottom);
    }
  }

 private:
  struct TAxis {
    int& Low;
    int& High;
    TEdge LowEdge;
    TEdge HighEdge;
    bool Resize;
  };
  TAxis Axis(bool horizontal) {
    if (horizontal)
      return {fRect.Left, fRect.Right, edLeft, edRight, fH};
    return {fRect.Top, fRect.Bottom, edTop, edBottom, fV};
  }

  // Puts the low edge on value. A resize moves that edge alone; a move shifts the opposite edge by
  // the same amount and fixes both, so the size is kept: 13..113 taken to 10 becomes 10..110. A
  // fixed edge still counts as snapped if it already lies on the target, hence the first test.
  void SnapLow(bool horizontal, int value) {
    TAxis a = Axis(horizontal);
    if (a.Low == value)
      Snapped.Include(a.LowEdge);
    if (Fixed.Contains(a.LowEdge))
      return;
    if (a.Resize) {
      a.Low = value;
    } else {
      if (Fixed.Contains(a.HighEdge))
        return;
      a.High += value - a.Low;
      a.Low = value;
      Fixed.Include(a.HighEdge);
    }
    Snapped.Include(a.LowEdge);
    Fixed.Include(a.LowEdge);
  }

  void SnapHigh(bool horizontal, int value) {
    TAxis a = Axis(horizontal);
    if (a.High == value)
      Snapped.Include(a.HighEdge);
    if (Fixed.Contains(a.HighEdge))
      return;
    if (a.Resize) {
      a.High = value;
    } else {
      if (Fixed.Contains(a.LowEdge))
        return;
      a.Low += value - a.High;
      a.High = value;
      Fixed.Include(a.LowEdge);
    }
    Snapped.Include(a.HighEdge);
    Fixed.Include(a.HighEdge);
  }

  // A resize takes the edges still free to the target. A move can satisfy only one edge unless the
  // sizes match, so the nearer one wins and a tie goes to the low edge: 3..198 against 0..200 is 3
  // off on the left and 2 on the right, giving 5..200.
  void SnapBoth(bool horizontal, int low, int high) {
    TAxis a = Axis(horizontal);
    if (a.Resize) {
      if (!Fixed.Contains(a.LowEdge)) {
        a.Low = low;
        Fixed.Include(a.LowEdge);
      }
      if (!Fixed.Contains(a.HighEdge)) {
        a.High = high;
        Fixed.Include(a.HighEdge);
      }
    } else if (std::abs(a.Low - low) <= std::abs(a.High - high)) {
      SnapLow(horizontal, low);
    } else {
      SnapHigh(horizontal, high);
    }
    if (a.Low == low)
      Snapped.Include(a.LowEdge);
    if (a.High == high)
      Snapped.Include(a.HighEdge);
  }

  // The low side comes second and so has the last word when the window is larger than the area.
  // Moving 10..130 within 0..100 first gives -20..100, then 0..120; the high edge is then outside
  // the area and leaves Snapped again.
  void KeepAxis(bool horizontal, int low, int high) {
    TAxis a = Axis(horizontal);
    if (a.High > high) {
      if (a.Resize) {
        a.High = high;
      } else {
        a.Low -= a.High - high;
        a.High = high;
      }
      Fixed.Include(a.HighEdge);
      Snapped.Include(a.HighEdge);
    }
    if (a.Low < low) {
      if (a.Resize) {
        a.Low = low;
      } else {
        a.High += low - a.Low;
        a.Low = low;
        Snapped.Exclude(a.HighEdge);
      }
      Fixed.Include(a.LowEdge);
      Snapped.Include(a.LowEdge);
    }
  }

  TRect& fRect;
  bool fH;
  bool fV;
};

// v on the grid of `step`: already whole pixels, so only the truncating division remains.
int GridValue(int value, int step) {
  // Division truncates towards zero: with a step of 8, 37 becomes 32 and -13 becomes -8.
  return value / step * step;
}

// Works in two rounds: first an edge of r is brought against the facing edge of o, then, if they
// touch, the edges along the shared side are lined up. r is the rectangle the snapper changes, so
// the second round sees the result of the first.
void SnapToWindow(TSnapper& s, TRect& r, const TRect& o, const TRect& area, int sx, int sy) {
  // A window farther than the snapping distance on either axis can neither be near an edge
  // nor touch one, so none of the steps below can change anything.
  if (o.Left >= r.Right + sx || o.Right <= r.Left - sx || o.Top >= r.Bottom + sy ||
      o.Bottom <= r.Top - sy)
    return;
  if (o.Bottom >= r.Top && r.Bottom >= o.Top) {
    // The area tests leave out neighbours whose facing edge lies on or beyond the work area's
    // border, where snapping would push the window outside.
    if (Near(o.Left, r.Right, sx) && o.Left > area.Left)
      s.Right(o.Left);
    else if (Near(o.Right, r.Left, sx) && o.Right < area.Right)
      s.Left(o.Right);
  }
  if (o.Right >= r.Left && r.Right >= o.Left) {
    if (Near(o.Top, r.Bottom, sy) && o.Top > area.Top)
      s.Bottom(o.Top);
    else if (Near(o.Bottom, r.Top, sy) && o.Bottom < area.Bottom)
      s.Top(o.Bottom);
  }
  // Side by side: line the top and bottom up.
  if ((s.Snapped.Contains(edLeft) && r.Left == o.Right) ||
      (s.Snapped.Contains(edRight) && r.Right == o.Left)) {
    if (Near(o.Bottom, r.Bottom, sy)) {
      if (Near(o.Top, r.Top, sy))
        s.BothVertical(o.Top, o.Bottom);
      else
        s.Bottom(o.Bottom);
    } else if (Near(o.Top, r.Top, sy)) {
      s.Top(o.Top);
    }
  }
  // Stacked: line the sides up.
  if ((s.Snapped.Contains(edTop) && r.Top == o.Bottom) ||
      (s.Snapped.Contains(edBottom) && r.Bottom == o.Top)) {
    if (Near(o.Right, r.Right, sx)) {
      if (Near(o.Left, r.Left, sx))
        s.BothHorizontal(o.Left, o.Right);
      else
        s.Right(o.Right);
    } else if (Near(o.Left, r.Left, sx)) {
      s.Left(o.Left);
    }
  }
}

} // namespace

// Applies the rules by priority: staying inside, area edges, neighbours, grid. An edge fixed by an
// earlier rule is not moved by a later one. Neighbours are tried in list order, so the first match
// for an edge wins.
TSnapResult SnapBounds(const TSnapInput& input, const TSnapping& options) {
  TSnapResult result;
  result.Rect = input.Proposed;
  TRect& r = result.Rect;
  const TRect& current = input.Current;
  // A changed width or height marks a resize, in which edges equal to the current ones become
  // fixed: widening 0..100 to 0..107 lets only the right edge react. A pure move leaves the four
  // edges free.
  const bool hResize = r.Width() != current.Width();
  const bool vResize = r.Height() != current.Height();
  TSnapper s(r, hResize, vResize);
  if (hResize || vResize) {
    if (r.Left == current.Left)
      s.Fixed.Include(edLeft);
    if (r.Top == current.Top)
      s.Fixed.Include(edTop);
    if (r.Right == current.Right)
      s.Fixed.Include(edRight);
    if (r.Bottom == current.Bottom)
      s.Fixed.Include(edBottom);
  }
  const TRect& area = input.WorkArea;
  const int sx = options.SnapSize().X();
  const int sy = options.SnapSize().Y();

  if (options.KeepInside && !s.Done())
    s.KeepInside(area);
  if (options.ParentSnap && !s.Done()) {
    s.SnapTo(area, sx, sy);
    // Copied before neighbours and grid are looked at, so it holds only edges on the work area,
    // which Adjust turns into anchors.
    result.SheetSnapped = s.Snapped;
  }
  if (options.FriendSnap) {
    for (const TRect& other : input.Others) {
      if (s.Done())
        break;
      SnapToWindow(s, r, other, area, sx, sy);
    }
  }
  if (options.SnapToGrid && !s.Done()) {
    const int gx = options.GridSize().X();
    const int gy = options.GridSize().Y();
    // When a resize has the left edge fixed, the right edge is the one changing, so that one goes
    // to the grid; otherwise the left edge does, and in a move the right follows.
    if ((input.Status == wsNormal || input.Position == hpTop) && hResize &&
        s.Fixed.Contains(edLeft))
      s.Right(GridValue(r.Right, gx));
    else
      s.Left(GridValue(r.Left, gx));
    if ((input.Status == wsNormal || input.Position == hpLeft) && vResize &&
        s.Fixed.Contains(edTop))
      s.Bottom(GridValue(r.Bottom, gy));
    else
      s.Top(GridValue(r.Top, gy));
  }
  result.Fixed = s.Fixed;
  result.Snapped = s.Snapped;
  return result;
}

// Only the far edges need remembering, since a window at the left or top stays there by itself. In
// an area 800 wide, 600..800 gives Right, 0..800 gives FullWidth and 0..200 neither.
TAnchors AnchorsOf(const TRect& bounds, const TRect& area, bool maximized) {
  TAnchors anchors;
  if (maximized) {
    anchors.Maximized = true;
    return anchors;
  }
  if (bounds.Right == area.Right) {
    anchors.FullWidth = bounds.Left == area.Left;
    anchors.Right = !anchors.FullWidth;
  }
  if (bounds.Bottom == area.Bottom) {
    anchors.FullHeight = bounds.Top == area.Top;
    anchors.Bottom = !anchors.FullHeight;
  }
  return anchors;
}

// Counterpart of AnchorsOf for a new area: if the width goes from 800 to 1000, a window at
// 600..800 with Right moves to 800..1000 and one with FullWidth becomes 0..1000.
TRect AnchoredBounds(const TRect& bounds, const TRect& area, const TAnchors& anchors) {
  if (anchors.Maximized)
    return area;
  TRect r = bounds;
  if (anchors.FullWidth) {
    r.Left = area.Left;
    r.Right = area.Right;
  } else if (anchors.Right) {
    r.Offset(area.Right - r.Right, 0);
  }
  if (anchors.FullHeight) {
    r.Top = area.Top;
    r.Bottom = area.Bottom;
  } else if (anchors.Bottom) {
    r.Offset(0, area.Bottom - r.Bottom);
  }
  return r;
}

// ---- Children ----------------------------------------------------------------------------

IMDIChild* UnwrapChild(IMDIChild* child) {
  if (auto* dummy = dynamic_cast<IMDIDummy*>(child))
    return dummy->GetChild();
  return child;
}

// ---- Factory -----------------------------------------------------------------------------

namespace {

TMDIFactory WithDefaults(TMDIFactory factory) {
  if (!factory.CreateBoard)
    factory.CreateBoard = [] { return std::make_unique<TMDIBoard>(); };
  if (!factory.CreateLayer)
    factory.CreateLayer = [] { return std::make_unique<TMDILayer>(); };
  if (!factory.CreateFrame)
    factory.CreateFrame = [] { return std::make_unique<TMDIFrame>(); };
  return factory;
}

TMDIFactory& RegisteredFactory() {
  static TMDIFactory factory = WithDefaults({});
  return factory;
}

} // namespace

const TMDIFactory& TMDIFactory::Instance() {
  return RegisteredFactory();
}

// Replaces the whole set: a creator left empty falls back to the standard class, not to the one
// registered before.
void TMDIFactory::Register(TMDIFactory factory) {
  RegisteredFactory() = WithDefaults(std::move(factory));
}

// ---- Window ------------------------------------------------------------------------------

TMDIFrame::TMDIFrame() = default;

TMDIFrame::~TMDIFrame() {
  // The layer has already let the window go (or is being destroyed itself).
  SetChild(nullptr);
}

int TMDIFrame::Index() const {
  return fLayer ? fLayer->IndexOf(this) : -1;
}

// With a view, its geometry is the truth and fBounds is not kept up to date; fBounds serves
// windows without one, such as those on a copied board.
TRect TMDIFrame::Bounds() const {
  return fView ? fView->Bounds() : fBounds;
}

void TMDIFrame::SetBounds(const TRect& bounds) {
  if (fView) {
    fView->SetBounds(bounds); // the view runs Adjust
    return;
  }
  TRect proposed = bounds;
  Adjust(proposed);
  fBounds = proposed;
}

bool TMDIFrame::Visible() const {
  return fView ? fView->Visible() : fVisible;
}

void TMDIFrame::SetCaption(const QString& caption) {
  fCaption = caption;
  if (fView)
    fView->SetCaption(caption);
}

void TMDIFrame::SetHint(const QString& hint) {
  fHint = hint;
  if (fView)
    fView->SetHint(hint);
}

// The old child is told first that it has no window, then the view hands its interior back. For
// the new child, fChild and the interior are in place before SetFrame, so that it finds a complete
// window.
void TMDIFrame::SetChild(IMDIChild* child) {
  if (IMDIChild* old = fChild.Get()) {
    old->SetFrame(nullptr);
    if (fView && old->Interior())
      fView->SetInterior(nullptr);
  }
  fChild = TMDIChildGuard(child);
  if (child) {
    if (fView && child->Interior())
      fView->SetInterior(child->Interior());
    child->SetFrame(this);
  }
}

void TMDIFrame::SetLayer(TMDILayer* layer) {
  if (layer == fLayer)
    return;
  std::unique_ptr<TMDIFrame> self = fLayer ? fLayer->Remove(this) : nullptr;
  if (!self)
    return; // not owned by a layer: nothing can take it over
  if (layer)
    layer->Insert(layer->Count(), std::move(self));
  // Without a new layer nothing owns the window any more: it goes with `self`.
}

// Hides, reports and destroys the window. mdiFrameClosed goes out while the layer still lists it,
// so Index is valid. With a layer, the last statement deletes this object, so neither this method
// nor its caller may touch the window afterwards.
void TMDIFrame::Free() {
  if (Visible()) {
    if (fView)
      fView->SetVisible(false);
    fVisible = false;
    if (fLayer)
      fLayer->Notify(mdiFrameClosed, Index());
  }
  if (fLayer)
    fLayer->Remove(this).reset();
}

// The test stops a loop: SetActiveFrame gives the view the focus, and the view reports that focus
// back here.
void TMDIFrame::ViewFocused() {
  if (fLayer && fLayer->ActiveFrame() != this)
    fLayer->SetActiveFrame(this);
}

void TMDIFrame::Display() {
  IMDIChild* child = Child();
  check(child != nullptr && child->Interior() != nullptr,
        "Why do u think I should show an empty frame?");
  // A position set by SetLocation wins and is used up; otherwise the layer's cascade supplies one.
  // It is still a proposal, since SetBounds may snap it.
  TPoint position;
  if (fLocation) {
    position = fLocation->AsPoint();
    fLocation.reset();
  } else if (fLayer) {
    position = fLayer->NextPosition();
  } else {
    position = Bounds().TopLeft();
  }
  const TRect bounds = Bounds();
  SetBounds(TRect::Bounds(position.X, position.Y, bounds.Width(), bounds.Height()));
  UpdateAnchors();
  if (!Visible()) {
    if (fView)
      fView->SetVisible(true);
    fVisible = true;
    if (fLayer)
      fLayer->Notify(mdiFrameOpened, Index());
  }
}

TPoint TMDIFrame::GetLocation() const {
  return fLocation ? fLocation->AsPoint() : Bounds().TopLeft();
}

void TMDIFrame::SetLocation(int x, int y) {
  if (!fLocation)
    fLocation.emplace();
  fLocation->SetX(x);
  fLocation->SetY(y);
}

void TMDIFrame::RequestSize(int width, int height) {
  const TRect bounds = Bounds();
  SetBounds(TRect::Bounds(bounds.Left, bounds.Top, width, height));
}

TRect TMDIFrame::WorkArea() const {
  return fLayer && fLayer->Panel() ? fLayer->Panel()->WorkArea() : TRect();
}

void TMDIFrame::UpdateAnchors() {
  if (!fLayer || !fLayer->Panel())
    return;
  const bool maximized = fView && fView->Status() == wsMaximized;
  fAnchors = AnchorsOf(Bounds(), WorkArea(), maximized);
}

void TMDIFrame::Adjust(TRect& proposed) {
  // While Realign runs, its rectangles must pass through as they are; snapping them again could
  // also overwrite the anchors being replayed.
  if (!fLayer || fLayer->Aligning() || !fLayer->Panel())
    return;
  const TRect area = WorkArea();
  if (fView && fView->Status() == wsMaximized) {
    fAnchors = TAnchors{};
    fAnchors.Maximized = true;
    proposed = area;
    return;
  }
  fAnchors.Maximized = false;
  if (fView && fView->Resizing())
    return;
  TMDIBoard* board = fLayer->Owner();
  TMDISystem* system = board ? board->Owner() : nullptr;
  if (!system)
    return;
  const TSnapping& options = system->Snapping();
  const TRect current = Bounds();
  if (!options.CanSnap(ModifierKeys().Current()) || proposed == current)
    return;
  const std::vector<TRect> others = fLayer->SnapTargets(this);
  TSnapInput input;
  input.Proposed = proposed;
  input.Current = current;
  input.WorkArea = area;
  input.Others = others;
  if (fView) {
    input.Status = fView->Status();
    input.Position = fView->HeaderPosition();
  }
  const TSnapResult result = SnapBounds(input, options);
  proposed = result.Rect;
  if (result.SheetSnapped) {
    // Left and right both on the area mean full width, right alone means keeping to the right
    // edge; top and bottom work alike. Writing the four flags anew also clears an anchor whose
    // edge the window has left.
    const TEdges snapped = *result.SheetSnapped;
    const bool left = snapped.Contains(edLeft);
    const bool top = snapped.Contains(edTop);
    fAnchors.FullWidth = snapped.Contains(edRight) && left;
    fAnchors.Right = snapped.Contains(edRight) && !left;
    fAnchors.FullHeight = snapped.Contains(edBottom) && top;
    fAnchors.Bottom = snapped.Contains(edBottom) && !top;
  }
}

// ---- Layer -------------------------------------------------------------------------------

TMDILayer::TMDILayer() = default;

TMDILayer::~TMDILayer() {
  // fOrder holds plain pointers to the windows in fItems, so it is emptied before they go. Unlike
  // in Clear, the layer sends no notices for them.
  fOrder.clear();
  while (!fItems.empty())
    fItems.pop_back();
}

int TMDILayer::IndexOf(const TMDIFrame* frame) const {
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i].get() == frame)
      return int(i);
  return -1;
}

int TMDILayer::Index() const {
  return fOwner ? fOwner->IndexOf(this) : -1;
}

void TMDILayer::Notify(TMDIEventType event, int frame) {
  if (!fOwner)
    return;
  const int index = fOwner->IndexOf(this);
  if (index >= 0)
    fOwner->Notify(event, index, frame);
}

// The board's panel makes the view, and Insert then moves it to the layer's own panel. The child
// is attached before Insert, so an observer of mdiFrameInsert can already read it. Showing and
// activating are left to the caller, through Display and SetActiveFrame.
TMDIFrame* TMDILayer::Append(IMDIChild* child) {
  check(child != nullptr, "Why should I create a no-child frame?");
  std::unique_ptr<TMDIFrame> frame = TMDIFactory::Instance().CreateFrame();
  IMDIPanel* boardPanel = fOwner ? fOwner->Panel() : nullptr;
  if (boardPanel)
    frame->fView = boardPanel->CreateFrameView(*frame);
  frame->SetChild(child);
  TMDIFrame* result = frame.get();
  Insert(Count(), std::move(frame));
  return result;
}

void TMDILayer::Clear() {
  while (!fItems.empty())
    fItems.back()->Free();
  fAutoCount = 0;
}

QString TMDILayer::DisplayName() const {
  // Up to 35 characters are returned whole. A longer caption is cut to 32 plus three dots, again
  // 35: one of 36 characters loses its last 4.
  if (fCaption.size() < 36)
    return fCaption;
  return fCaption.left(32) + QStringLiteral("...");
}

void TMDILayer::SetCaption(const QString& value) {
  if (value == fCaption)
    return;
  fCaption = value;
  if (fOwner) {
    const int index = fOwner->IndexOf(this);
    if (index >= 0)
      fOwner->Notify(mdiLayerUpdate, index, -1);
  }
}

void TMDILayer::SetIcon(int value) {
  if (value == fImage)
    return;
  fImage = value;
  if (fOwner) {
    const int index = fOwner->IndexOf(this);
    if (index >= 0)
      fOwner->Notify(mdiLayerUpdate, index, -1);
  }
}

void TMDILayer::SetOwner(TMDIBoard* board) {
  check(board != nullptr && fOwner != nullptr, "A layer moves from one board to another");
  if (board == fOwner)
    return;
  check(fOwner->IndexOf(this) != 0, "The always-on-top layer stays on its board");
  const bool hasViews = std::any_of(fItems.begin(), fItems.end(),
                                    [](const auto& frame) { return frame->fView != nullptr; });
  check(board->Panel() != nullptr || !hasViews,
        "A layer with windows cannot move to a board without a panel");
  std::unique_ptr<IMDIPanel> panel = board->Panel() ? board->Panel()->CreateLayerPanel() : nullptr;
  // self keeps this layer alive while no board owns it; without it, the layer would be destroyed
  // in the middle of its own method.
  std::unique_ptr<TMDILayer> self = fOwner->RemoveLayer(this);
  // The windows leave the old layer panel before it goes.
  for (const auto& frame : fItems)
    if (frame->fView)
      frame->fView->SetPanel(panel.get());
  fOwnPanel = std::move(panel);
  fPanel = fOwnPanel.get();
  board->InsertLayer(board->Count(), std::move(self));
}

// fOrder ranks windows from most to least recently used, while fItems keeps their positions. With
// three windows present, index 3 gives order place 0, the most recent, and index 0 gives place 3.
// The notice is sent last, when the window has its layer, panel and anchors.
void TMDILayer::Insert(int index, std::unique_ptr<TMDIFrame> frame) {
  check(frame != nullptr && index >= 0 && index <= Count(), "List index out of bounds");
  TMDIFrame* raw = frame.get();
  // A window inserted at the end becomes the most recent one.
  const size_t orderAt = fOrder.size() - size_t(index);
  fItems.insert(fItems.begin() + index, std::move(frame));
  fOrder.insert(fOrder.begin() + std::ptrdiff_t(orderAt), raw);
  raw->fLayer = this;
  if (raw->fView)
    raw->fView->SetPanel(fPanel);
  raw->UpdateAnchors();
  Notify(mdiFrameInsert, index);
}

// Hands the window to the caller, who destroys it by dropping the result; an unknown window gives
// null. fAnchors is reset because it describes edges of this layer's area. If the active window
// goes, the most recently used of the rest takes over.
std::unique_ptr<TMDIFrame> TMDILayer::Remove(TMDIFrame* frame) {
  const int index = IndexOf(frame);
  if (index < 0)
    return nullptr;
  Notify(mdiFrameRemove, index);
  std::unique_ptr<TMDIFrame> owned = std::move(fItems[size_t(index)]);
  fItems.erase(fItems.begin() + index);
  fOrder.erase(std::find(fOrder.begin(), fOrder.end(), frame));
  owned->fAnchors = TAnchors{};
  owned->fLayer = nullptr;
  if (fItems.empty()) {
    fActive = -1;
    Notify(mdiFrameSwitch, -1);
  } else if (index < fActive) {
    --fActive;
    Notify(mdiFrameSwitch, fActive);
  } else if (index == fActive) {
    SetActiveFrame(fOrder.front());
  }
  return owned;
}

// Null, or a window of another layer, leaves this layer without an active window (-1), and that is
// reported too.
void TMDILayer::SetActiveFrame(TMDIFrame* frame) {
  if (frame) {
    fActive = IndexOf(frame);
    if (fActive >= 0) {
      auto at = std::find(fOrder.begin(), fOrder.end(), frame);
      // Brings the window to the front and keeps the others in sequence: with C, A, B, activating
      // B gives B, C, A.
      std::rotate(fOrder.begin(), at, at + 1);
      // The window the user works in takes the keys, while its sheet is the one shown.
      IMDIFrameView* view = frame->View();
      if (fOwner != nullptr && fOwner->ActiveLayer() == this && view != nullptr && view->CanFocus())
        view->Focus();
    }
  } else {
    fActive = -1;
  }
  Notify(mdiFrameSwitch, fActive);
}

void TMDILayer::Realign() {
  if (!fPanel)
    return;
  struct TAligning {
    bool& flag;
    explicit TAligning(bool& f) : flag(f) { flag = true; }
    ~TAligning() { flag = false; }
    TAligning(const TAligning&) = delete;
    TAligning& operator=(const TAligning&) = delete;
  } aligning(fAligning);
  const TRect area = fPanel->WorkArea();
  for (const auto& frame : fItems) {
    const TRect bounds = frame->Bounds();
    // The anchors come from earlier and are not recomputed first: the old bounds would no longer
    // touch the new area's edges, and the anchors would be lost.
    const TRect moved = AnchoredBounds(bounds, area, frame->fAnchors);
    if (moved != bounds)
      frame->SetBounds(moved);
  }
}

void TMDILayer::UpdateAnchors() {
  for (const auto& frame : fItems)
    frame->UpdateAnchors();
}

// Steps 0, 16, 32 up to 112 on both axes, then starts over, so the ninth window lands where the
// first did.
TPoint TMDILayer::NextPosition() {
  const TPoint position(16 * fAutoCount, 16 * fAutoCount);
  fAutoCount = (fAutoCount + 1) % 8;
  return position;
}

// The always-on-top windows come first and so are tried first. A sheet's window adds its own
// sheet; an always-on-top window adds the sheet now active. Hidden windows and the window itself
// are left out.
std::vector<TRect> TMDILayer::SnapTargets(const TMDIFrame* frame) const {
  std::vector<TRect> targets;
  auto add = [&](const TMDILayer* layer) {
    for (const auto& other : layer->fItems)
      if (other.get() != frame && other->Visible())
        targets.push_back(other->Bounds());
  };
  if (!fOwner) {
    add(this);
    return targets;
  }
  add(fOwner->Item(0));
  const int own = Index();
  if (own > 0)
    add(this);
  else if (fOwner->Active() > 0)
    add(fOwner->Item(fOwner->Active()));
  return targets;
}

// ---- Visits ------------------------------------------------------------------------------

void TVisitList::Add(TMDILayer* layer) {
  // A layer may be listed more than once; when the list is full, the oldest visit drops out.
  fList.push_back(layer);
  if (fList.size() > kCapacity)
    fList.erase(fList.begin());
}

void TVisitList::Remove(TMDILayer* layer) {
  std::erase(fList, layer);
}

bool TVisitList::Pop(TMDILayer*& layer) {
  if (fList.empty())
    return false;
  layer = fList.back();
  fList.pop_back();
  return true;
}

// ---- Board -------------------------------------------------------------------------------

TMDIBoard::TMDIBoard() = default;

TMDIBoard::~TMDIBoard() {
  // The panel is destroyed with this board; without clearing the callback, its destructor would
  // ask the system to remove a board already going.
  if (fPanel)
    fPanel->OnDestroying = nullptr;
  FreeLayers();
}

void TMDIBoard::FreeLayers() {
  // Detached already; the layers go last first, each with its windows, before the panel.
  while (!fItems.empty()) {
    fItems.back()->fOwner = nullptr;
    fItems.pop_back();
  }
}

// Layer 0 uses the board's panel itself and has no fOwnPanel, so it does not free the shared
// panel. fVisits is created only here; a board filled by CreateCopy alone has no history, hence
// the null tests elsewhere.
void TMDIBoard::CreateEmpty(std::unique_ptr<IMDIPanel> panel) {
  fColor = 0;
  fPanel = std::move(panel);
  fVisits = std::make_unique<TVisitList>();
  std::unique_ptr<TMDILayer> top = TMDIFactory::Instance().CreateLayer();
  top->fPanel = fPanel.get();
  top->fCaption = QStringLiteral("[AlwaysOnTop]");
  top->fLayerID = QUuid::createUuid();
  top->fAutoID = true;
  top->fImage = -1;
  InsertLayer(0, std::move(top));
}

// Builds a picture of source, without views on a board that has no panel, which Assign can read
// back. Layers keep their ids, by which Assign matches them, and windows hold a TMDIDummy around
// the real child, which stays attached to its own window.
void TMDIBoard::CreateCopy(const TMDIBoard& source) {
  fColor = source.Color();
  for (int i = 0; i < source.Count(); ++i) {
    const TMDILayer* from = source.Item(i);
    InsertLayer(i, CloneLayer(*from));
    TMDILayer* to = Item(i);
    for (const auto& window : from->fItems) {
      auto dummy = std::make_unique<TMDIDummy>(window->Child());
      TMDIFrame* copy = to->Append(dummy.get());
      // The window keeps its dummy alive, because the destructor of TMDIFrame still calls it
      // through SetChild(nullptr) before members are destroyed.
      copy->fOwnedChild = std::move(dummy);
      copy->SetCaption(window->Caption());
      copy->ImageIndex = window->ImageIndex;
    }
  }
  fActive = source.fActive;
}

std::unique_ptr<TMDILayer> TMDIBoard::CloneLayer(const TMDILayer& source) {
  std::unique_ptr<TMDILayer> layer =
      CreateLayer(source.Caption(), source.LayerID(), source.AutoID(), source.Icon());
  layer->FileName = source.FileName;
  return layer;
}

std::unique_ptr<TMDILayer> TMDIBoard::CreateLayer(const QString& caption, const QUuid& id,
                                                  bool autoID, int icon) {
  std::unique_ptr<TMDILayer> layer = TMDIFactory::Instance().CreateLayer();
  if (fPanel) {
    layer->fOwnPanel = fPanel->CreateLayerPanel();
    layer->fPanel = layer->fOwnPanel.get();
  }
  layer->fCaption = caption;
  layer->fLayerID = id;
  layer->fAutoID = autoID;
  layer->fImage = icon;
  layer->fActive = -1;
  return layer;
}

int TMDIBoard::IndexOf(const TMDILayer* layer) const {
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i].get() == layer)
      return int(i);
  return -1;
}

int TMDIBoard::Index() const {
  return fOwner ? fOwner->IndexOf(this) : -1;
}

void TMDIBoard::Notify(TMDIEventType event, int layer, int frame) {
  if (!fOwner)
    return;
  const int index = fOwner->IndexOf(this);
  if (index >= 0)
    fOwner->Notify(event, index, layer, frame);
}

TMDILayer* TMDIBoard::ActiveLayer() const {
  return fActive >= 0 && fActive < Count() ? Item(fActive) : nullptr;
}

// A stored 0 means the board has no colour of its own and shows its panel's.
TAlphaColor TMDIBoard::Color() const {
  if (fColor == 0 && fPanel)
    return fPanel->Color();
  return fColor;
}

void TMDIBoard::SetColor(TAlphaColor value) {
  if (value == Color())
    return;
  fColor = value;
  if (fPanel && value != 0)
    fPanel->SetColor(value);
  Notify(mdiBoardUpdate, -1, -1);
}

void TMDIBoard::SetActive(int value) {
  value = std::max(std::min(value, Count() - 1), 0);
  if (value == fActive)
    return;
  const int old = fActive;
  fActive = value;
  if (value < Count()) {
    TMDILayer* layer = Item(value);
    // The panel is shown, and fActive set, before a window is activated: SetActiveFrame passes the
    // focus only on the board's active layer, and a view on a hidden panel could not take it.
    if (layer->Panel())
      layer->Panel()->SetVisible(true);
    if (value != 0) {
      const TMDIFrame* top = Item(0)->ActiveFrame();
      const bool topHasFocus = top && top->View() && top->View()->Activity() != acInactive;
      if (!topHasFocus && !layer->fOrder.empty())
        layer->SetActiveFrame(layer->fOrder.front());
    }
  }
  if (old >= 1 && old < Count()) {
    TMDILayer* left = Item(old);
    if (left->Panel())
      left->Panel()->SetVisible(false);
    if (!(fLocks & kNoVisits) && fVisits)
      fVisits->Add(left);
  }
  if (!(fLocks & kNoSwitch))
    Notify(mdiLayerSwitch, fActive, -1);
}

void TMDIBoard::InsertLayer(int index, std::unique_ptr<TMDILayer> layer) {
  check(layer != nullptr && index >= 0 && index <= Count(), "List index out of bounds");
  layer->fOwner = this;
  fItems.insert(fItems.begin() + index, std::move(layer));
  Notify(mdiLayerInsert, index, -1);
  // The active layer keeps being the active one when a layer goes in before it.
  if (fActive > 0 && index <= fActive && Count() > 1) {
    ++fActive;
    if (!(fLocks & kNoSwitch))
      Notify(mdiLayerSwitch, fActive, -1);
  }
}

std::unique_ptr<TMDILayer> TMDIBoard::RemoveLayer(TMDILayer* layer) {
  const int index = IndexOf(layer);
  if (index < 0)
    return nullptr;
  // The active layer is left before it is taken out. Removing layer 2 of four activates 3, which
  // the shift below renumbers to 2; removing the last, 3, activates 2; if it is the only sheet,
  // layer 0 takes over.
  if (index == fActive) {
    const int count = Count();
    if (count == 2 && index == 1)
      SetActive(0);
    else if (index < count - 1)
      SetActive(index + 1);
    else
      SetActive(index - 1 < 1 ? count - 1 : index - 1);
  }
  // After the switch above, because SetActive may just have put the leaving layer into the
  // history; a pointer left there would dangle for GoBack.
  if (fVisits)
    fVisits->Remove(layer);
  Notify(mdiLayerRemove, index, -1);
  std::unique_ptr<TMDILayer> owned = std::move(fItems[size_t(index)]);
  fItems.erase(fItems.begin() + index);
  owned->fOwner = nullptr;
  if (index < fActive) {
    --fActive;
    if (!(fLocks & kNoSwitch))
      Notify(mdiLayerSwitch, fActive, -1);
  }
  // The layer's own panel goes with the layer, after its windows.
  return owned;
}

TMDILayer* TMDIBoard::Append(const QString& caption, int iconIndex, const QString& sid) {
  return Insert(Count(), caption, iconIndex, sid);
}

TMDILayer* TMDIBoard::Insert(int index, const QString& caption, int iconIndex, const QString& sid) {
  QUuid id = QUuid::createUuid();
  bool autoID = true;
  // Only a well-formed, non-null id in braces is adopted; anything else keeps the generated one
  // and leaves autoID true.
  if (sid.startsWith(u'{') && sid.endsWith(u'}')) {
    const QUuid parsed = QUuid::fromString(sid);
    if (!parsed.isNull()) {
      id = parsed;
      autoID = false;
    }
  }
  std::unique_ptr<TMDILayer> layer = CreateLayer(caption, id, autoID, iconIndex);
  TMDILayer* result = layer.get();
  InsertLayer(index, std::move(layer));
  return result;
}

void TMDIBoard::Delete(int index) {
  if (index > 0 && index < Count())
    RemoveLayer(Item(index)).reset();
}

// newIndex is the final position, counted after the layer has been taken out: with sheets A, B, C
// at 1 to 3, moving 1 to 3 gives B, C, A. Working on fItems directly keeps the layer's owner and
// its history entries, which RemoveLayer would clear.
void TMDIBoard::MoveTo(int oldIndex, int newIndex) {
  if (!(oldIndex > 0 && oldIndex < Count() && newIndex >= 1 && newIndex < Count()))
    return;
  // The active layer stays the active one wherever the move puts it.
  const TMDILayer* active = ActiveLayer();
  Notify(mdiLayerRemove, oldIndex, -1);
  std::unique_ptr<TMDILayer> layer = std::move(fItems[size_t(oldIndex)]);
  fItems.erase(fItems.begin() + oldIndex);
  fItems.insert(fItems.begin() + newIndex, std::move(layer));
  Notify(mdiLayerInsert, newIndex, -1);
  const int now = IndexOf(active);
  if (now >= 0 && now != fActive) {
    fActive = now;
    if (!(fLocks & kNoSwitch))
      Notify(mdiLayerSwitch, fActive, -1);
  }
}

void TMDIBoard::Clear() {
  SetActive(0);
  while (Count() > 1)
    Delete(Count() - 1);
  Item(0)->Clear();
  if (fVisits)
    fVisits->Clear();
}

// Both sides are unwrapped, so a real child finds its dummy on a copied board and a dummy finds
// the window of the real child.
TMDIFrame* TMDIBoard::FindFrame(IMDIChild* child) const {
  IMDIChild* target = UnwrapChild(child);
  if (!target)
    return nullptr;
  for (const auto& layer : fItems)
    for (const auto& frame : layer->fItems) {
      IMDIChild* own = frame->Child();
      if (own && (own == target || UnwrapChild(own) == target))
        return frame.get();
    }
  return nullptr;
}

void TMDIBoard::GoBack() {
  TMDILayer* layer = nullptr;
  if (!fVisits || !fVisits->Pop(layer))
    return;
  // History entries leave with their layer, so `layer` is still on this board.
  const int index = IndexOfLayerID(layer->LayerID());
  if (index < 0)
    return;
  // Without this lock the layer being left would enter the history, and repeated calls would swap
  // between two layers instead of going further back.
  fLocks |= kNoVisits;
  SetActive(index);
  fLocks &= uint8_t(~kNoVisits);
}

int TMDIBoard::IndexOfLayerID(const QUuid& id) const {
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i]->LayerID() == id)
      return int(i);
  return -1;
}

int TMDIBoard::FindLayerID(const QString& text) const {
  if (text.isEmpty())
    return -1;
  const QUuid id = QUuid::fromString(text);
  return id.isNull() ? -1 : IndexOfLayerID(id);
}

// Makes this board match an edited copy in two passes. The first creates, updates and reorders
// layers and moves windows to them; the second frees what the copy no longer has. Moving first
// keeps a surviving window from being destroyed with its old layer. Windows are moved, not
// rebuilt, so their children stay attached.
void TMDIBoard::Assign(const TMDIBoard& value) {
  const TMDILayer* active = ActiveLayer();
  const QUuid activeID = active ? active->LayerID() : QUuid();
  // The temporary stay on layer 0 is not reported as a switch and leaves no history; insert and
  // remove notices still go out.
  fLocks |= kNoSwitch | kNoVisits;
  SetActive(0);

  for (int i = 0; i < value.Count(); ++i) {
    const TMDILayer* edited = value.Item(i);
    int here = IndexOfLayerID(edited->LayerID());
    if (here >= 0) {
      TMDILayer* layer = Item(here);
      layer->SetCaption(edited->Caption());
      layer->SetIcon(edited->Icon());
      layer->FileName = edited->FileName;
      // By step i the places before i already match the copy, so a layer moves only when it is not
      // yet at its place.
      const int to = std::min(i, Count() - 1);
      if (here != to) {
        Notify(mdiLayerRemove, here, -1);
        std::unique_ptr<TMDILayer> moving = std::move(fItems[size_t(here)]);
        fItems.erase(fItems.begin() + here);
        fItems.insert(fItems.begin() + to, std::move(moving));
        Notify(mdiLayerInsert, to, -1);
      }
      here = to;
    } else {
      here = std::min(i, Count());
      InsertLayer(here, CloneLayer(*edited));
    }
    TMDILayer* target = Item(here);
    for (const auto& window : edited->fItems)
      if (TMDIFrame* real = FindFrame(window->Child()))
        real->SetLayer(target);
  }

  // Backwards, so that Free and RemoveLayer do not shift the indexes still to be visited.
  for (int k = Count() - 1; k >= 0; --k) {
    TMDILayer* layer = Item(k);
    for (int f = layer->Count() - 1; f >= 0; --f) {
      TMDIFrame* frame = layer->Item(f);
      if (!value.FindFrame(frame->Child()))
        frame->Free();
    }
    const int edited = value.IndexOfLayerID(layer->LayerID());
    if (edited >= 0) {
      const int activeWindow = value.Item(edited)->Active();
      layer->SetActiveFrame(
          activeWindow >= 0 && activeWindow < layer->Count() ? layer->Item(activeWindow) : nullptr);
    } else if (k > 0) {
      RemoveLayer(layer).reset();
    }
  }

  fLocks &= uint8_t(~(kNoSwitch | kNoVisits));
  // The locks are off again, so a switch from layer 0 is announced. If the earlier layer is gone,
  // the copy's active index is used.
  const int keep = IndexOfLayerID(activeID);
  SetActive(keep >= 0 ? keep : value.Active());
}

void TMDIBoard::PanelResized() {
  if (!fPanel || !fPanel->WasResized)
    return;
  fPanel->WasResized = false;
  for (int i = Count() - 1; i >= 0; --i)
    Item(i)->Realign();
}

// ---- System ------------------------------------------------------------------------------

TMDISystem::TMDISystem() {
  fSnapping.OnSwitch = [this] { SnappingSwitched(); };
}

TMDISystem::~TMDISystem() {
  // Set first, so a panel going away meanwhile does not make PanelRemoved search the boards.
  // Observers are dropped before the boards and hear nothing of the teardown.
  fDestroying = true;
  fSnapping.OnSwitch = nullptr;
  fObservers.reset();
  while (!fItems.empty()) {
    fItems.back()->fOwner = nullptr;
    fItems.pop_back();
  }
}

// The board gets its owner only after CreateEmpty, so its always-on-top layer is not announced
// separately; observers hear one mdiBoardInsert for a finished board. The two callbacks hold plain
// pointers, which RemoveBoard clears again. The new board is not made active.
TMDIBoard* TMDISystem::Append(std::unique_ptr<IMDIPanel> panel) {
  std::unique_ptr<TMDIBoard> board = TMDIFactory::Instance().CreateBoard();
  board->CreateEmpty(std::move(panel));
  TMDIBoard* result = board.get();
  board->fOwner = this;
  if (IMDIPanel* boardPanel = board->Panel()) {
    boardPanel->OnResized = [result] { result->PanelResized(); };
    boardPanel->OnDestroying = [this, boardPanel] { PanelRemoved(boardPanel); };
  }
  fItems.push_back(std::move(board));
  Notify(mdiBoardInsert, Count() - 1, -1, -1);
  return result;
}

int TMDISystem::IndexOf(const TMDIBoard* board) const {
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i].get() == board)
      return int(i);
  return -1;
}

std::unique_ptr<TMDIBoard> TMDISystem::RemoveBoard(TMDIBoard* board) {
  const int index = IndexOf(board);
  if (index < 0)
    return nullptr;
  // Removing board 0 of three while it is active activates 1, which becomes 0 after the erase;
  // removing an active 2 activates 1; removing the only board gives -1.
  if (index == fActive)
    SetActive(Count() == 1 ? -1 : index == 0 ? 1 : index - 1);
  Notify(mdiBoardRemove, index, -1, -1);
  std::unique_ptr<TMDIBoard> owned = std::move(fItems[size_t(index)]);
  fItems.erase(fItems.begin() + index);
  owned->fOwner = nullptr;
  if (owned->fPanel) {
    owned->fPanel->OnResized = nullptr;
    owned->fPanel->OnDestroying = nullptr;
  }
  if (index < fActive)
    SetActive(fActive - 1);
  return owned;
}

void TMDISystem::FreeBoard(TMDIBoard* board) {
  RemoveBoard(board).reset();
}

void TMDISystem::PanelRemoved(const IMDIPanel* panel) {
  if (fDestroying)
    return;
  for (int i = Count() - 1; i >= 0; --i) {
    // Removing a board notifies observers, who may remove others, so the index is tested again.
    if (i >= Count())
      continue;
    TMDIBoard* board = Item(i);
    if (board->Panel() != nullptr && board->Panel() != panel)
      continue;
    std::unique_ptr<TMDIBoard> owned = RemoveBoard(board);
    // Its layers and windows go first, while the panel still stands; the panel itself is
    // already being destroyed and is let go of instead of being freed again.
    owned->FreeLayers();
    if (panel != nullptr && owned->fPanel.get() == panel)
      (void)owned->fPanel.release();
    owned.reset();
  }
}

void TMDISystem::SetActive(int value) {
  if (value == fActive)
    return;
  fActive = value;
  Notify(mdiBoardSwitch, value, -1, -1);
}

// Observers are not owned and must detach before they are destroyed. One attached twice is called
// twice per event, and Detach takes out one entry at a time.
void TMDISystem::Attach(IMDIObserver* observer) {
  if (!fObservers)
    fObservers = std::make_unique<std::vector<IMDIObserver*>>();
  fObservers->push_back(observer);
}

void TMDISystem::Detach(IMDIObserver* observer) {
  if (!fObservers)
    return;
  auto at = std::find(fObservers->begin(), fObservers->end(), observer);
  if (at != fObservers->end())
    fObservers->erase(at);
  // The list goes with its last observer, which can happen during Notify; hence the null test
  // inside its loop.
  if (fObservers->empty())
    fObservers.reset();
}

void TMDISystem::Notify(TMDIEventType event, int board, int layer, int frame) {
  const TMDIEvent record{this, event, board, layer, frame};
  DoNotify(record);
  if (!fObservers)
    return;
  // Observers may attach or detach while they are called: the count is read once, and
  // the list is looked at afresh for every entry.
  const size_t count = fObservers->size();
  for (size_t i = 0; i < count; ++i) {
    if (!fObservers || i >= fObservers->size())
      break;
    (*fObservers)[i]->MDIEvent(record);
  }
}

void TMDISystem::SnappingSwitched() {
  // Switching on recomputes the anchors from the present positions, because Adjust does not update
  // the edge anchors of windows moved while snapping was off. Switching off keeps them, so Realign
  // still honours them.
  if (!fSnapping.Enabled())
    return;
  for (const auto& board : fItems)
    for (int i = 0; i < board->Count(); ++i)
      board->Item(i)->UpdateAnchors();
}
