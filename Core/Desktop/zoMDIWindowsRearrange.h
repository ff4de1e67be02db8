#pragma once
// The choices of the rearrange dialog without widgets: the arrangement (tile, cascade, a
// number of columns or lines), the typed numbers kept inside the sheet's limits, whether OK
// may arrange, the preview rectangles and the arrangement itself. Windows closed while the
// dialog is open leave its list, and the limits and typed numbers follow.

#include "Core/Desktop/zoMDIRearrangeGeometry.h"
#include "libraries/TarvoControls/Source/MDIModel.h"

#include <QRect>
#include <functional>
#include <optional>
#include <vector>

class TWindowsRearrange : public IMDIObserver {
 public:
  // The sheet's windows in most-recently-used order and the limits for all of them.
  explicit TWindowsRearrange(TMDILayer& layer);
  ~TWindowsRearrange() override;
  TWindowsRearrange(const TWindowsRearrange&) = delete;
  TWindowsRearrange& operator=(const TWindowsRearrange&) = delete;

  // Follows the windows closed on the sheet's system until destroyed.
  void Observe();

  TMDILayer& Layer() const { return fLayer; }
  const std::vector<TMDIFrame*>& Windows() const { return fWindows; }
  const TRearrangeLimits& Limits() const { return fLimits; }

  TRearrangeKind Kind() const { return fKind; }
  void SetKind(TRearrangeKind kind) { fKind = kind; }
  // The number typed for columns or lines; empty when the edit holds no number.
  std::optional<int> Count(TRearrangeAxis axis) const { return fCounts[size_t(axis)]; }
  // Stores the typed number moved into the axis's limits (the value the edit then shows).
  std::optional<int> SetCount(TRearrangeAxis axis, std::optional<int> typed);
  // The numbers shown first: the windows per natural line as columns, the natural lines.
  void SetNaturalCounts();

  // Whether any window is left to arrange (else every choice is disabled).
  bool HasWindows() const { return !fWindows.empty(); }
  // OK's state: tile or cascade, or columns or lines with a number typed; never without
  // windows.
  bool CanArrange() const;

  // The preview in a box of the given size: where the sheet appears and one rectangle per
  // window (most recently used first), in preview units. Before anything can be arranged the
  // windows stand where they are.
  struct TPreview {
    TPreviewGeometry Geometry;
    std::vector<QRect> Rects;
    // Where they are, the windows of the on-top sheet, drawn over the others; none when the
    // sheet arranged is the on-top sheet.
    std::vector<QRect> OnTop;
  };
  TPreview Preview(int boxWidth, int boxHeight) const;

  // Arranges the windows as chosen; false when nothing could be arranged.
  bool Arrange() const;

  // Told after a window of the sheet closed and left the choices.
  std::function<void()> OnWindowClosed;

  void MDIEvent(const TMDIEvent& event) override;

 private:
  TRearrangeLimits LimitsFor(int windows) const;
  QRectF PanelArea() const;

  TMDILayer& fLayer;
  TMDISystem* fObserved = nullptr;
  std::vector<TMDIFrame*> fWindows;
  TRearrangeLimits fLimits;
  TRearrangeKind fKind = TRearrangeKind::Tile;
  std::optional<int> fCounts[2];
};
