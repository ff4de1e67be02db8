#pragma once
// The stylers that styled actions give the windows they open. A browse styler is a grid
// styler that, bound to a table window's grid, also installs its own painter (which runs the
// browse action's format and render events around the grid's own) and the action's text and
// size events, and gives the grid back exactly what it replaced when it lets go. The chart
// and web-view stylers are plain stylers over a plain style set.
//
// RegisterActionStylers makes the styled actions create these; the program calls it once at
// start-up.
//
// GUI thread only.

#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/TarvoControls/Source/TarvoGridPainter.h"
#include "libraries/TarvoControls/Source/TarvoGridStyle.h"

#include <memory>

class TCustomVornGrid;

void RegisterActionStylers();

// What a data grid offers a styler besides its painter: the slots of its text and size
// events, which the styler may fill and later restore.
class IRvsStyledGrid {
 public:
  virtual ~IRvsStyledGrid() = default;
  virtual TRvsGridTextEvent& TextEvent() = 0;
  virtual TRvsGridSizeEvent& SizeEvent() = 0;
};

// Formats and renders cells as the grid does, with a browse action's events on top: the
// action's OnFormat after the grid's own formatting (when that accepted), the action's
// OnRender before the grid's own rendering, which runs only when OnRender did not handle the
// cell. The events are copies taken when the painter is made, so that the painter may
// outlive the action.
class TRvsGridPainter : public TVornGridPainter {
 public:
  TRvsGridPainter(const TRvsBrowseAction& action, TTarvoGridStyles* styles);

  // The styler's styles are going: the events are no longer run.
  void ForgetStyles() { fStyles = nullptr; }

 protected:
  bool PaintCellBackground(const TRect& rect, TPoint cell) override;
  void DrawCell(const TRect& rect, TPoint cell) override;

 private:
  TRvsFormatEvent fOnFormat;
  TRvsRenderEvent fOnRender;
  TTarvoGridStyles* fStyles;
};

class TRvsBrowseStyler : public TTarvoGridStyler, public TRvsActionStyler {
 public:
  explicit TRvsBrowseStyler(TRvsBrowseAction* action, TComponent* owner = nullptr);
  ~TRvsBrowseStyler() override;

  // Cleared when the action is destroyed.
  TRvsBrowseAction* Action() const { return fAction; }
  void BorrowColors(const TTarvoColorsCollection& colors) override;
  void ColorsGone() override { Styles().Items().ForgetOrigin(); }

  // While bound to a grid: the painter installed on it, and the one it had before.
  const std::shared_ptr<TRvsGridPainter>& Painter() const { return fPainter; }
  const std::shared_ptr<TVornGridPainter>& Chained() const { return fChained; }

 protected:
  void AttachTarget() override;
  void DetachTarget() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TRvsBrowseAction* fAction;
  TCustomVornGrid* fGrid = nullptr;
  std::shared_ptr<TRvsGridPainter> fPainter;
  std::shared_ptr<TVornGridPainter> fChained;
  TRvsGridTextEvent fSaveGetText;
  TRvsGridSizeEvent fSaveOptimize;
  bool fTextSwapped = false;
  bool fSizeSwapped = false;
};

// The stylers of chart and web-view windows: a plain style set whose colours borrow the
// action's.
class TBandChartStyler : public TTarvoCustomStyler, public TRvsActionStyler {
 public:
  explicit TBandChartStyler(TComponent* owner = nullptr);
  void BorrowColors(const TTarvoColorsCollection& colors) override;
  void ColorsGone() override { Styles().Items().ForgetOrigin(); }
};

class TWebViewStyler : public TTarvoCustomStyler, public TRvsActionStyler {
 public:
  explicit TWebViewStyler(TComponent* owner = nullptr);
  void BorrowColors(const TTarvoColorsCollection& colors) override;
  void ColorsGone() override { Styles().Items().ForgetOrigin(); }
};
