/*
 * Registers a styler factory for three kinds of styled action and does the grid styler's work of
 * taking over a grid and giving it back. Attaching puts a painter and up to two event handlers
 * into the grid and keeps what they replaced; detaching returns those. The painter is shared with
 * the grid but holds a plain pointer to the styler's styles, so the styler's destructor clears
 * that pointer and the painter falls back to the inherited drawing.
 */
#include "libraries/Rvs/Source/Grid/RvsStylers.h"

#include "libraries/TarvoControls/Source/TarvoGrid.h"

#include <QtGlobal>
#include <utility>

void RegisterActionStylers() {
  // The cast is unchecked, so an action registered under skBrowse has to be a TRvsBrowseAction.
  TRvsStyledAction::RegisterStyler(skBrowse, [](TRvsStyledAction* action) {
    return std::unique_ptr<TRvsActionStyler>(
        new TRvsBrowseStyler(static_cast<TRvsBrowseAction*>(action)));
  });
  TRvsStyledAction::RegisterStyler(skChart, [](TRvsStyledAction*) {
    return std::unique_ptr<TRvsActionStyler>(new TBandChartStyler());
  });
  TRvsStyledAction::RegisterStyler(skWebView, [](TRvsStyledAction*) {
    return std::unique_ptr<TRvsActionStyler>(new TWebViewStyler());
  });
}

// ---- TRvsGridPainter

TRvsGridPainter::TRvsGridPainter(const TRvsBrowseAction& action, TTarvoGridStyles* styles)
    : fOnFormat(action.OnFormat), fOnRender(action.OnRender), fStyles(styles) {}

bool TRvsGridPainter::PaintCellBackground(const TRect& rect, TPoint cell) {
  if (!TVornGridPainter::PaintCellBackground(rect, cell))
    return false;
  if (fOnFormat && fStyles) {
    TRect bounds = rect;
    // A format handler's bold face and larger font are for its own cell.
    Canvas().SetFontBold(false);
    Canvas().SetFontGrowth(0);
    fOnFormat(this, *fStyles, Canvas(), bounds, cell, Item().State);
  }
  return true;
}

void TRvsGridPainter::DrawCell(const TRect& rect, TPoint cell) {
  if (fOnRender && fStyles) {
    // The handler works on a copy, so when it leaves handled false the inherited drawing still
    // gets the original rect.
    TRect bounds = rect;
    bool handled = false;
    fOnRender(this, *fStyles, Canvas(), bounds, cell, Item().State, handled);
    if (handled)
      return;
  }
  TVornGridPainter::DrawCell(rect, cell);
}

// ---- TRvsBrowseStyler

TRvsBrowseStyler::TRvsBrowseStyler(TRvsBrowseAction* action, TComponent* owner)
    : TTarvoGridStyler(owner), fAction(action) {
  // Asks to be told of the action's destruction, so that Notification can clear fAction before it
  // dangles.
  if (fAction)
    FreeNotification(fAction);
}

TRvsBrowseStyler::~TRvsBrowseStyler() {
  // The grid gets its own painter and events back before this part is gone.
  try {
    // Has to run in this destructor: once its body ends, virtual calls no longer reach this
    // class's DetachTarget. A failure is only logged, because an exception leaving a destructor
    // ends the program.
    SetTarget(nullptr);
  } catch (...) {
    qWarning("A browse styler failed while it let go of its grid");
  }
  if (fPainter)
    fPainter->ForgetStyles();
  if (fAction)
    RemoveFreeNotification(fAction);
}

void TRvsBrowseStyler::BorrowColors(const TTarvoColorsCollection& colors) {
  Styles().Items().Borrow(colors);
}

void TRvsBrowseStyler::AttachTarget() {
  TTarvoGridStyler::AttachTarget();
  TCustomVornGrid* grid = Target() ? Target()->StyledGrid() : nullptr;
  if (!grid || !fAction)
    return;
  fGrid = grid;
  fChained = grid->Painter();
  fPainter = std::make_shared<TRvsGridPainter>(*fAction, &Styles());
  grid->SetPainter(fPainter);
  // A grid without these slots gets the painter only. The flags record which slots were swapped,
  // because an empty saved handler could equally be what the grid had before.
  if (auto* events = dynamic_cast<IRvsStyledGrid*>(grid)) {
    if (fAction->OnGetText) {
      fSaveGetText = std::exchange(events->TextEvent(), fAction->OnGetText);
      fTextSwapped = true;
    }
    if (fAction->OnOptimize) {
      fSaveOptimize = std::exchange(events->SizeEvent(), fAction->OnOptimize);
      fSizeSwapped = true;
    }
  }
}

void TRvsBrowseStyler::DetachTarget() {
  // fGrid is set only when AttachTarget got past its early return, so otherwise there is nothing
  // to give back.
  if (fGrid) {
    fGrid->SetPainter(std::exchange(fChained, nullptr));
    if (auto* events = dynamic_cast<IRvsStyledGrid*>(fGrid)) {
      if (fTextSwapped)
        events->TextEvent() = std::move(fSaveGetText);
      if (fSizeSwapped)
        events->SizeEvent() = std::move(fSaveOptimize);
    }
    fSaveGetText = nullptr;
    fSaveOptimize = nullptr;
    fTextSwapped = false;
    fSizeSwapped = false;
    fGrid = nullptr;
  }
  TTarvoGridStyler::DetachTarget();
}

void TRvsBrowseStyler::Notification(TComponent* component, TOperation operation) {
  TTarvoGridStyler::Notification(component, operation);
  // From here on AttachTarget installs nothing, while DetachTarget still restores the grid, as it
  // does not need the action.
  if (operation == opRemove && component == fAction)
    fAction = nullptr;
}

// ---- Chart and web-view stylers

TBandChartStyler::TBandChartStyler(TComponent* owner)
    : TTarvoCustomStyler(owner, std::make_unique<TTarvoSimpleStyles>(this)) {}

void TBandChartStyler::BorrowColors(const TTarvoColorsCollection& colors) {
  Styles().Items().Borrow(colors);
}

TWebViewStyler::TWebViewStyler(TComponent* owner)
    : TTarvoCustomStyler(owner, std::make_unique<TTarvoSimpleStyles>(this)) {}

void TWebViewStyler::BorrowColors(const TTarvoColorsCollection& colors) {
  Styles().Items().Borrow(colors);
}
