/*
 * Keeps a sheet's windows in most-recently-used order together with the chosen arrangement and the
 * typed counts, and turns them into preview rectangles or a real arrangement. Preview and Arrange
 * both ask CanArrange first, so a count is read only once it is known to exist. After Observe,
 * each window closed on the sheet leaves the list, the limits are worked out again and the stored
 * counts are fitted to them before OnWindowClosed runs.
 */
#include "Core/Desktop/zoMDIWindowsRearrange.h"

#include <algorithm>

TWindowsRearrange::TWindowsRearrange(TMDILayer& layer) : fLayer(layer) {
  for (int i = 0; i < layer.Count(); ++i)
    fWindows.push_back(layer.MRU(i));
  fLimits = LimitsFor(int(fWindows.size()));
}

// Detaching keeps the system from calling an observer that no longer exists.
TWindowsRearrange::~TWindowsRearrange() {
  if (fObserved)
    fObserved->Detach(this);
}

void TWindowsRearrange::Observe() {
  if (fObserved || !fLayer.Owner() || !fLayer.Owner()->Owner())
    return;
  fObserved = fLayer.Owner()->Owner();
  fObserved->Attach(this);
}

QRectF TWindowsRearrange::PanelArea() const {
  const IMDIPanel* panel = fLayer.Panel();
  if (!panel)
    return {};
  const TRect area = panel->WorkArea();
  return QRectF(area.Left, area.Top, area.Right - area.Left, area.Bottom - area.Top);
}

TRearrangeLimits TWindowsRearrange::LimitsFor(int windows) const {
  const QRectF area = PanelArea();
  return RearrangeLimits(windows, area.width(), area.height());
}

// An empty value is stored as it is and skips the limits; the return value lets the caller show
// what was really kept.
std::optional<int> TWindowsRearrange::SetCount(TRearrangeAxis axis, std::optional<int> typed) {
  if (typed)
    typed = fLimits.Snap(axis, *typed);
  fCounts[size_t(axis)] = typed;
  return typed;
}

// The division is whole: 7 windows on 2 natural lines give 3 columns. The lower bound of 1
// prevents a division by zero.
void TWindowsRearrange::SetNaturalCounts() {
  const int lines = std::max(1, fLimits.NormOf(TRearrangeAxis::Lines));
  fCounts[size_t(TRearrangeAxis::Columns)] = int(fWindows.size()) / lines;
  fCounts[size_t(TRearrangeAxis::Lines)] = fLimits.NormOf(TRearrangeAxis::Lines);
}

bool TWindowsRearrange::CanArrange() const {
  if (fWindows.empty())
    return false;
  switch (fKind) {
  case TRearrangeKind::Tile:
  case TRearrangeKind::Cascade:
    return true;
  case TRearrangeKind::Columns:
    return Count(TRearrangeAxis::Columns).has_value();
  case TRearrangeKind::Lines:
    return Count(TRearrangeAxis::Lines).has_value();
  }
  return false;
}

TWindowsRearrange::TPreview TWindowsRearrange::Preview(int boxWidth, int boxHeight) const {
  TPreview preview;
  const QRectF area = PanelArea();
  preview.Geometry = PreviewGeometry(area.width(), area.height(), boxWidth, boxHeight);
  const int n = int(fWindows.size());
  const double scale = preview.Geometry.Scale;
  if (scale <= 0 || n == 0)
    return preview;
  const QRectF box(preview.Geometry.Area);
  const TMDIBoard* board = fLayer.Owner();
  // Item(0) is the on-top sheet. Its window bounds lose the work area's origin before scaling: x
  // 120 with the area at 20 and a scale of 0.1 gives 10.
  if (board && board->Count() > 0 && board->Item(0) != &fLayer) {
    const TMDILayer* onTop = board->Item(0);
    for (int i = 0; i < onTop->Count(); ++i)
      preview.OnTop.push_back(ScaleRect(
          ToQRect(onTop->Item(i)->Bounds()).translated(-area.topLeft().toPoint()), scale));
  }
  if (!CanArrange()) {
    for (const TMDIFrame* frame : fWindows)
      preview.Rects.push_back(
          ScaleRect(ToQRect(frame->Bounds()).translated(-area.topLeft().toPoint()), scale));
    return preview;
  }
  switch (fKind) {
  case TRearrangeKind::Cascade:
    preview.Rects = CascadeRects(NearInt(area.width()), NearInt(area.height()), n, scale);
    break;
  case TRearrangeKind::Tile: {
    const TRearrangeAxis axis = fLimits.TileAxis();
    preview.Rects = GridRects(axis, fLimits.NormOf(axis), box, n);
    break;
  }
  case TRearrangeKind::Columns:
    preview.Rects = GridRects(TRearrangeAxis::Columns, *Count(TRearrangeAxis::Columns), box, n);
    break;
  case TRearrangeKind::Lines:
    preview.Rects = GridRects(TRearrangeAxis::Lines, *Count(TRearrangeAxis::Lines), box, n);
    break;
  }
  return preview;
}

bool TWindowsRearrange::Arrange() const {
  if (!CanArrange())
    return false;
  // Stays 0 for tile and cascade, which have no typed number.
  int count = 0;
  if (fKind == TRearrangeKind::Columns)
    count = *Count(TRearrangeAxis::Columns);
  else if (fKind == TRearrangeKind::Lines)
    count = *Count(TRearrangeAxis::Lines);
  return ArrangeLayer(fLayer, fKind, count);
}

// The indices are range-checked before they are used, and closings on other sheets are ignored.
void TWindowsRearrange::MDIEvent(const TMDIEvent& event) {
  if (event.Event != mdiFrameClosed || event.Owner != fObserved || event.Board < 0 ||
      event.Board >= event.Owner->Count())
    return;
  const TMDIBoard* board = event.Owner->Item(event.Board);
  if (event.Layer < 0 || event.Layer >= board->Count() || board->Item(event.Layer) != &fLayer)
    return;
  if (event.Frame < 0 || event.Frame >= fLayer.Count())
    return;
  // Searched by pointer because event.Frame counts in the sheet's own order, while fWindows is in
  // most-recently-used order.
  const auto at = std::find(fWindows.begin(), fWindows.end(), fLayer.Item(event.Frame));
  if (at == fWindows.end())
    return;
  fWindows.erase(at);
  // The sheet still counts the closing window.
  fLimits = LimitsFor(fLayer.Count() - 1);
  // Storing each count again moves it into the new limits; an empty one stays empty.
  for (TRearrangeAxis axis : {TRearrangeAxis::Columns, TRearrangeAxis::Lines})
    SetCount(axis, Count(axis));
  if (OnWindowClosed)
    OnWindowClosed();
}
