/*
 * Keeps a grid's layout, focus, hit testing and repainting in step with its model. Changes to
 * options, font or columns lead to Relayout, which runs UpdateLayout between LaunchLayout and
 * FinishLayout unless fUpdateLock or fLayoutNesting holds it off. UpdateLayout fills the column
 * and row axes, and the geometry methods read leads and spacing from them, so they answer for the
 * last layout. Cells count from the first data cell: -1 is the header row or the indicator column,
 * kNoCell is no cell. Repaints go as rectangles to the presentation, which may be null.
 */
#include "libraries/TarvoControls/Source/TarvoGrid.h"

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/TextMeasurer.h"
#include "libraries/Rvs/Source/Data/RvsBookmarks.h"
#include "libraries/TarvoControls/Source/TarvoGridPainter.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Text measured in an unbounded box is limited to this many pixels on either axis.
constexpr int kMeasureBox = 65535;

} // namespace

// A null model is replaced by a default one, so fModel can be used without a test. The model gets
// its back pointer before its first row count is set.
TCustomVornGrid::TCustomVornGrid(std::unique_ptr<TVornGridModel> model)
    : fModel(model ? std::move(model) : std::make_unique<TVornGridModel>()), fColors(this) {
  fModel->fGrid = this;
  fModel->SetRowCount(0);
  // The header has to exist before MirrorFlavors below, which reads its visibility into the
  // model's options.
  fHeader = std::make_unique<TVornGridHeader>(this);
  // The axes hold pointers to the size methods; the bounds calculations call through them, so
  // these must be set before bounds are asked for.
  fColumnAxis.ItemSize = &TCustomVornGrid::ColumnSize;
  fRowAxis.ItemSize = &TCustomVornGrid::RowSize;
  MirrorFlavors();
}

TCustomVornGrid::~TCustomVornGrid() {
  // Set first, so that column notifications raised during the teardown are ignored by
  // ColumnUpdated and ColumnSized.
  fDestroying = true;
  if (HasOption(vgoMultiSelect))
    DeleteSelection();
  if (HasOption(vgoCheckboxes))
    DeleteCheckList();
  // The columns take their model columns with them, so they go before the model.
  fColumns.reset();
  fHeader.reset();
  fModel->SetPresentation(nullptr);
}

// Null only detaches. A new presentation brings its default line width, which replaces the current
// one, and the model is told last, when the width is already in place.
void TCustomVornGrid::SetPresentation(IVornGridPresentation* presentation) {
  fModel->SetPresentation(presentation);
  if (presentation == nullptr)
    return;
  fDefaultLineWidth = presentation->DefaultLineWidth();
  SetLineWidth(fDefaultLineWidth);
  fModel->StyleApplied();
}

// A measurer set on this grid takes precedence over the shared one.
const ITextMeasurer& TCustomVornGrid::Measurer() const {
  return fMeasurer != nullptr ? *fMeasurer : TextMeasurer();
}

// The column set is made on first use, from const methods too, which is why the constness is cast
// away. Its update callback is connected here, once, and leads to ColumnUpdated.
TVornGridColumns& TCustomVornGrid::Columns() const {
  if (!fColumns) {
    auto* self = const_cast<TCustomVornGrid*>(this);
    fColumns = self->CreateColumns();
    fColumns->OnUpdate = [self](TVornGridColumn* column) { self->ColumnUpdated(column); };
  }
  return *fColumns;
}

std::unique_ptr<TVornGridColumns> TCustomVornGrid::CreateColumns() {
  return std::make_unique<TVornGridColumns>(this);
}

void TCustomVornGrid::SetOptions(TVornGridOptions value) {
  if (value == fOptions)
    return;
  const TVornGridOptions old = fOptions;
  fOptions = value;
  // The exclusive or leaves the bits that differ: an option in `old` but not in `value` is
  // switched and not on, so its store is freed below; the reverse creates one.
  const auto switched = [old, value](TVornGridOption option) {
    return ((old ^ value) & GridOptionBit(option)) != 0;
  };
  const auto on = [value](TVornGridOption option) { return (value & GridOptionBit(option)) != 0; };
  // The stores exist exactly while their option is set; a descendant that sets an option
  // must make (and later free) its store.
  if (switched(vgoCheckboxes) && !on(vgoCheckboxes)) {
    DeleteCheckList();
    check(GetCheckListBookmarks() == nullptr,
          "Hey! Ensure CheckList is destroyed (override DeleteCheckList)");
  }
  if (switched(vgoMultiSelect) && !on(vgoMultiSelect)) {
    DeleteSelection();
    check(GetSelectionBookmarks() == nullptr,
          "Hey! Ensure Selection is destroyed (override DeleteSelection)");
  }
  if (switched(vgoCheckboxes) && on(vgoCheckboxes)) {
    CreateCheckList();
    check(GetCheckListBookmarks() != nullptr,
          "Hey! Ensure CheckList is created (override CreateCheckList)");
  }
  if (switched(vgoMultiSelect) && on(vgoMultiSelect)) {
    CreateSelection();
    check(GetSelectionBookmarks() != nullptr,
          "Hey! Ensure Selection is created (override CreateSelection)");
  }
  // Turning the option on permits one new fit, even if the columns were fitted earlier.
  if (switched(vgoFitWidth) && on(vgoFitWidth))
    fFitted = false;
  // The model takes over the new options before the layout, since UpdateLayout works with model
  // values such as the row height.
  MirrorFlavors();
  Relayout();
  Invalidate();
}

void TCustomVornGrid::MirrorFlavors() {
  const TVornGridFlavors flavors = TVornGridModel::FlavorsOf(fOptions);
  if (flavors != fModel->Flavors()) {
    fModel->SetFlavors(flavors);
    return;
  }
  // The header bit is cleared and then set again from the header's own visibility; the model's
  // other options pass through unchanged.
  TVornGridBaseOptions options = fModel->Options() & ~GridBaseOptionBit(gboHeader);
  if (fHeader && fHeader->HasOption(vhoVisible))
    options |= GridBaseOptionBit(gboHeader);
  fModel->SetOptions(options);
}

void TCustomVornGrid::SetColor(TAlphaColor value) {
  if (value == fColor)
    return;
  fColor = value;
  Invalidate();
}

void TCustomVornGrid::SetFont(const TTarvoFont& value) {
  if (value == fFont)
    return;
  fFont = value;
  // The row height and the header band come from the text height, so a font needs a layout where a
  // colour needs just a repaint.
  Relayout();
}

void TCustomVornGrid::SetHiliteStep(int value) {
  if (value == fHiliteStep)
    return;
  fHiliteStep = value;
  Invalidate();
}

void TCustomVornGrid::SetLineWidth(int value) {
  if (value == fLineWidth)
    return;
  fLineWidth = value;
  // The width enters the layout as spacing, and just for the axes whose lines are switched on.
  if (HasOption(vgoColLines) || HasOption(vgoRowLines))
    Relayout();
}

// The default painter is made on demand, so after SetPainter with null the next call here supplies
// a new one.
const std::shared_ptr<TVornGridPainter>& TCustomVornGrid::Painter() {
  if (!fPainter)
    fPainter = std::make_shared<TVornGridPainter>();
  return fPainter;
}

void TCustomVornGrid::SetPainter(std::shared_ptr<TVornGridPainter> painter) {
  fPainter = std::move(painter);
  Invalidate();
}

// --- Layout ---

void TCustomVornGrid::LaunchLayout() {
  // Pairs with FinishLayout and may be nested. The outermost call opens the update blocks of the
  // model and the columns, and the matching outermost FinishLayout closes them.
  ++fUpdateLock;
  if (fLayoutNesting == 0) {
    fModel->BeginUpdate();
    Columns().BeginUpdate();
  }
  ++fLayoutNesting;
}

void TCustomVornGrid::FinishLayout() {
  // A call without a matching LaunchLayout does nothing, which keeps the lock and the nesting
  // count from falling below their start.
  if (fLayoutNesting == 0)
    return;
  if (fLayoutNesting == 1) {
    // The layout runs once, for the outermost pair, while both update blocks are still open.
    UpdateLayout();
    // Changes the layout itself made fold into the closing notification; keep them from
    // laying out a second time.
    ++fUpdateLock;
    Columns().EndUpdate();
    --fUpdateLock;
    fModel->EndUpdate();
  }
  --fLayoutNesting;
  LowerUpdateLock();
}

void TCustomVornGrid::Relayout() {
  // A request made during a layout or under a lock is dropped here, not queued.
  if (fUpdateLock != 0 || fLayoutNesting != 0)
    return;
  LaunchLayout();
  FinishLayout();
}

// Counts lines and multiplies by the line height. For words of 30, 30 and 40 pixels, a space of 5
// and a width of 70, the first two join to 65 and the third would reach 110, so the result is two
// lines. An empty text or paragraph still takes one line.
int TCustomVornGrid::WrappedTextHeight(const QString& text, int width) const {
  const ITextMeasurer& measurer = Measurer();
  const int lineHeight = measurer.LineHeight();
  if (text.isEmpty())
    return lineHeight;
  int lines = 0;
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    // Greedy wrapping at spaces; a word wider than the box stands on a line of its own.
    const QStringList words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ++lines;
    int used = 0;
    for (const QString& word : words) {
      const int wordWidth = measurer.TextWidth(word);
      if (used == 0) {
        used = wordWidth;
        continue;
      }
      const int joined = used + measurer.TextWidth(QStringLiteral(" ")) + wordWidth;
      if (joined <= width) {
        used = joined;
      } else {
        ++lines;
        used = wordWidth;
      }
    }
  }
  return std::min(lines * lineHeight, kMeasureBox);
}

// The height of the tallest visible caption plus 6 pixels; the same 6 are taken off the width
// before wrapping. With a line height of 15, one line gives 21 and two give 36. Without word wrap
// the captions are not looked at.
int TCustomVornGrid::MeasureHeaderHeight() const {
  int height = Measurer().LineHeight() + 6;
  if (!fHeader->HasOption(vhoWordWrap))
    return height;
  const TVornGridColumns& columns = Columns();
  for (int i = 0; i < columns.Count(); ++i) {
    const TVornGridColumn* column = columns.Items(i);
    if (!column->HasOption(vcoVisible))
      continue;
    const int width = column->ActualWidth() + fColumnAxis.Spacing - 6;
    if (width > 0)
      height = std::max(height, WrappedTextHeight(column->ActualCaption(), width) + 6);
  }
  return height;
}

// Recomputes both axes, the row height, the automatic widths and the header band from scratch.
// Later steps use the results of earlier ones, so their order matters: spacing and leads first,
// then widths, the header, the totals and the fit.
void TCustomVornGrid::UpdateLayout() {
  ++fLayoutCount;
  TVornGridColumns& columns = Columns();
  // 1. Sorted columns.
  fSortedColumnCount = 0;
  for (int i = 0; i < columns.Count(); ++i)
    if (columns.Items(i)->HasOption(vcoVisible) && columns.Items(i)->SortMode() != 0)
      ++fSortedColumnCount;
  // 2. Column axis.
  fColumnAxis.Spacing = HasOption(vgoColLines) ? fLineWidth : 0;
  // Without columns there is no indicator either, so an empty grid has no lead on the left.
  fColumnAxis.Lead = HasOption(vgoIndicator) && ColCount() > 0 ? kIndicatorWidth : 0;
  if (Presentation() != nullptr && fColumnAxis.Lead > 0)
    fColumnAxis.Lead += std::max(Presentation()->IndicatorPadding(), 0);
  fColumnAxis.FixedCount = 0;
  fColumnAxis.Count = ColCount();
  // 3. Row axis.
  fRowAxis.Spacing = HasOption(vgoRowLines) ? fLineWidth : 0;
  fRowAxis.FixedCount = 0;
  fRowAxis.Count = RowCount();
  fRowAxis.Lead = fRowAxis.FixedExtent = fRowAxis.Extent = 0;
  // 4. Row height.
  if (!fLoading && !fDestroying) {
    const int textHeight = Measurer().LineHeight();
    // Text of 15 pixels gives rows of 17. If the measurer reports less than 1, the model's present
    // height is kept. The handler may then change the value through its reference.
    int height = textHeight >= 1 ? textHeight + 2 : fModel->RowHeight();
    if (OnDefaultRowHeight)
      OnDefaultRowHeight(*this, height);
    fModel->SetRowHeight(height);
  }
  // 6 (before the header, whose wrapped captions depend on the widths). Automatic widths.
  for (int i = 0; i < columns.Count(); ++i) {
    TVornGridColumn* column = columns.Items(i);
    // The maximum is applied last and so wins over a larger minimum: default 40, minimum 60 and
    // maximum 50 give 50.
    int width = column->DefaultWidth();
    if (column->MinWidth() > 0)
      width = std::max(width, column->MinWidth());
    if (column->MaxWidth() > 0)
      width = std::min(width, column->MaxWidth());
    column->SetAutoWidth(width);
    // A stored width takes precedence: the automatic one reaches the model column only where
    // nothing is stored.
    if (column->StoredWidth() == 0 && column->GridModelColumn() != nullptr)
      column->GridModelColumn()->SetWidth(width);
  }
  // 5. Header band.
  int lead = 0;
  if (fHeader->HasOption(vhoVisible)) {
    lead = fHeader->HasOption(vhoTinySize) ? kTinyHeaderHeight : MeasureHeaderHeight();
    fModel->SetHeaderHeight(lead);
  }
  // The presentation has the last word on the height of the band, even when the header is hidden
  // and the value passed in is 0.
  if (Presentation() != nullptr)
    lead = Presentation()->HeaderExtent(lead);
  fRowAxis.Lead = fRowAxis.FixedExtent = lead;
  // With a lead of 21 and ten rows of 17 plus 1 for the line, the extent is 21 + 180 = 201.
  fRowAxis.Extent = lead + RowCount() * (fModel->RowHeight() + fRowAxis.Spacing);
  // 7. Column totals.
  ComputeColumnTotals();
  // 8. Fit to the width.
  FitToWidth();
  // The viewport is what the bands leave of the view.
  fModel->SetViewportSize(
      {fClientSize.Width - fColumnAxis.Lead, fClientSize.Height - fRowAxis.Lead});
  fModel->ContentChanged();
}

// Sums the visible columns, a spacing behind each. With a lead of 12, spacing 1, a fixed column of
// 50 and a normal one of 80, the fixed extent is 63 and the whole extent 144. The fixed run ends
// at the first visible column that is not fixed; a fixed one further right scrolls with the rest.
void TCustomVornGrid::ComputeColumnTotals() {
  fColumnAxis.Extent = fColumnAxis.Lead;
  fColumnAxis.FixedExtent = fColumnAxis.Lead;
  fColumnAxis.FixedCount = 0;
  bool fixedRun = true;
  for (int i = 0; i < ColCount(); ++i) {
    const TVornGridColumn* column = ColumnByCell(i);
    if (column == nullptr || !column->HasOption(vcoVisible))
      continue;
    fColumnAxis.Extent += column->ActualWidth() + fColumnAxis.Spacing;
    if (fixedRun && column->HasOption(vcoFixed)) {
      ++fColumnAxis.FixedCount;
      fColumnAxis.FixedExtent = fColumnAxis.Extent;
    } else {
      fixedRun = false;
    }
  }
}

// Changes the header band without a new layout: the extents contain the lead, so they move by the
// same difference. From 21 to 36, both grow by 15.
void TCustomVornGrid::ApplyRowLead(int lead) {
  const int delta = lead - fRowAxis.Lead;
  fRowAxis.Lead = lead;
  fRowAxis.FixedExtent += delta;
  fRowAxis.Extent += delta;
}

void TCustomVornGrid::FitToWidth() {
  // Not before the view has a size: fitting into nothing would squeeze every column to its
  // minimum for good.
  if (!HasOption(vgoFitWidth) || fFitted || Presentation() == nullptr ||
      fClientSize.Width - fColumnAxis.Lead <= 0)
    return;
  // From here on resizing the view does not fit again; SetOptions clears the flag when the option
  // is switched on.
  fFitted = true;
  fModel->BeginUpdate();
  const TVornHeaderOptions shape =
      fHeader->Options() &
      (HeaderOptionBit(vhoVisible) | HeaderOptionBit(vhoWordWrap) | HeaderOptionBit(vhoTinySize));
  // The comparison covers three bits, so it holds for a visible, wrapping header that is not of
  // the tiny size.
  const bool wrapped = shape == (HeaderOptionBit(vhoVisible) | HeaderOptionBit(vhoWordWrap));
  // Narrower columns wrap their captions into more lines, which changes the header; a second
  // pass settles the widths against the new band.
  for (int pass = 0; pass < (wrapped ? 2 : 1); ++pass) {
    FitPass();
    if (wrapped) {
      const int height = MeasureHeaderHeight();
      fModel->SetHeaderHeight(height);
      // The presentation may turn the measured height into another extent, as in UpdateLayout, so
      // the lead is taken from its answer.
      ApplyRowLead(Presentation()->HeaderExtent(height));
    }
  }
  InvalidateRow(-1);
  fModel->EndUpdate();
}

// Scales the visible columns to the data width in proportion, then hands out the rounding
// remainder pixel by pixel. Three columns of 100 in 200 pixels round to 67 each, 201 in all; the
// last one gives up a pixel and they end at 67, 67 and 66. Returns false when there is nothing to
// change.
bool TCustomVornGrid::FitPass() {
  const int count = ColCount();
  if (count == 0)
    return false;
  struct Item {
    TVornGridColumn* Column;
    int Min;
    int Width;
    bool Shrinkable;
  };
  std::vector<Item> items;
  items.reserve(size_t(count));
  int64_t total = 0;
  const int spacing = fColumnAxis.Spacing;
  for (int i = 0; i < count; ++i) {
    TVornGridColumn* column = ColumnByCell(i);
    if (column == nullptr || !column->HasOption(vcoVisible))
      continue;
    // Minimum and width both include the spacing, so their sum can be compared directly with the
    // available width. The spacing is taken off again before SetWidth.
    items.push_back({column, column->MinWidth() + spacing, column->ActualWidth() + spacing, true});
    total += items.back().Width;
  }
  // The data viewport: what the indicator leaves of the view.
  const int avail = std::max(fClientSize.Width - fColumnAxis.Lead, 0);
  if (items.empty() || total == 0 || avail == total)
    return false;
  const double ratio = double(avail) / double(total);
  int64_t sum = 0;
  for (Item& item : items) {
    item.Width = RoundHalfEven(item.Width * ratio);
    // A column raised to its minimum cannot give anything up; the others have to cover the
    // difference in the loop below.
    if (item.Width < item.Min) {
      item.Width = item.Min;
      item.Shrinkable = false;
    }
    sum += item.Width;
  }
  int64_t diff = avail - sum;
  while (diff != 0) {
    bool changed = false;
    // Goes from the last column to the first, one pixel per column and round, so the remainder is
    // spread and the right-hand columns take the odd pixels.
    for (auto it = items.rbegin(); it != items.rend() && diff != 0; ++it) {
      if (diff > 0) {
        ++it->Width;
        --diff;
        changed = true;
      } else if (it->Shrinkable) {
        if (it->Width > it->Min) {
          --it->Width;
          ++diff;
        } else {
          // Reaching the minimum counts as a change, so one more round follows. Once no column can
          // shrink, a round changes nothing and the loop ends, with the columns wider than the
          // view.
          it->Shrinkable = false;
        }
        changed = true;
      }
    }
    if (!changed)
      break;
  }
  ++fLayoutNesting; // no relayout between the columns
  for (const Item& item : items)
    item.Column->SetWidth(item.Width - spacing);
  --fLayoutNesting;
  // The widths have just changed, so the extents and the fixed run are summed again.
  ComputeColumnTotals();
  return true;
}

// --- Rows ---

void TCustomVornGrid::SetupRows(int count, bool updateBookmarks) {
  // The focus is read before the new row count is set, because the decisions below compare it with
  // the row count of the previous call.
  const TPoint old = Current();
  const int c0 = old.X;
  const int r0 = old.Y;
  fModel->SetRowCount(count);
  fRowAxis.Count = RowCount();
  // Only the row axis is brought up to date here; widths, header and row height stay as the last
  // layout left them.
  fRowAxis.Extent = fRowAxis.Lead + RowCount() * (fModel->RowHeight() + fRowAxis.Spacing);
  if (updateBookmarks) {
    if (HasOption(vgoMultiSelect) && GetSelectionBookmarks() != nullptr)
      GetSelectionBookmarks()->Update();
    if (HasOption(vgoCheckboxes) && GetCheckListBookmarks() != nullptr)
      GetCheckListBookmarks()->Update();
  }
  const bool hadRows = fLastRowCount != 0;
  // Selects how the focus move treats the selection. Filling an empty grid, or having exactly one
  // row selected, gives the modes of a plain move. Otherwise 0 is used, which has no toggle or
  // select bit, so DoFocusCell leaves the selection alone.
  const auto focusModes = [this, hadRows]() -> TSelectionModes {
    if (!HasOption(vgoMultiSelect))
      return 0;
    ITarvoBookmarks* selection = GetSelectionBookmarks();
    if (!hadRows || (selection != nullptr && selection->Count() == 1))
      return kPlainMoveModes;
    return 0;
  };
  bool keep = false;
  bool done = false;
  if (HasOption(vgoKeepOnLast) && RowCount() > 0) {
    // Following the end applies when the focus stood on the old last row or there were no rows.
    // With ten rows growing to twelve, focus on row 9 moves to row 11, or to row 0 with
    // vgoLastOnTop; focus on row 4 is kept.
    if (hadRows && r0 >= 0 && r0 != fLastRowCount - 1) {
      keep = true;
    } else {
      const int column = std::max(c0, 0);
      const int target = HasOption(vgoLastOnTop) ? 0 : RowCount() - 1;
      MoveFocusTo({column, target}, !hadRows, focusModes());
      fModel->SetTopRow(HasOption(vgoLastOnTop) ? 0 : RowCount());
      done = true;
    }
  }
  if (!done) {
    // A focus on the very first row stays there and the view goes to the top, so rows that arrive
    // above become visible.
    if (keep && r0 == 0) {
      MoveFocusTo({c0, 0}, !hadRows, focusModes());
      fModel->SetTopRow(0);
    }
    FixFocus();
    const TPoint now = Current();
    if (keep && r0 >= 0 && now.Y >= 0 && now.Y < RowCount()) {
      // The focused row keeps its place on the screen: when it moved (its record now stands
      // at another row), the view moves with it.
      const int moved = RowTopOf(now.Y) - RowTopOf(r0);
      if (moved != 0) {
        const TPoint position = fModel->ViewportPosition();
        fModel->SetViewportPosition({position.X, position.Y + moved});
      }
    }
  }
  fModel->ContentChanged();
  // Compared before the old count is overwritten; the handler runs after that, so a nested call
  // already sees the new count.
  const bool changed = fLastRowCount != RowCount();
  fLastRowCount = RowCount();
  if (changed)
    DoRowNoChange();
  InvalidateData();
}

// Empties the grid together with its selection and check marks. The horizontal scroll position is
// kept, and the row number event is raised only if there were rows before.
void TCustomVornGrid::ClearRows() {
  fModel->SetRowCount(0);
  fRowAxis.Count = 0;
  fRowAxis.Extent = fRowAxis.Lead;
  if (ITarvoBookmarks* selection = GetSelectionBookmarks())
    selection->Clear();
  if (ITarvoBookmarks* checks = GetCheckListBookmarks())
    checks->Clear();
  fModel->SetViewportPosition({fModel->ViewportPosition().X, 0});
  fModel->ContentChanged();
  const bool changed = fLastRowCount != 0;
  // With 0 remembered here, the next SetupRows treats its rows as a first fill.
  fLastRowCount = 0;
  if (changed)
    DoRowNoChange();
  InvalidateData();
}

// Brings the focus back inside the grid after rows or columns changed, without scrolling. With
// five rows, (2, 9) becomes (2, 4). A valid column without a row goes to the first cell, and a
// column past the end goes to the last one.
void TCustomVornGrid::FixFocus() {
  const TPoint cell = Current();
  const int rows = RowCount();
  const int cols = ColCount();
  const bool validCol = cell.X >= 0 && cell.X < cols;
  if (validCol && cell.Y >= 0 && cell.Y < rows) {
    MoveFocusTo(cell, false, 0);
  } else if (rows > 0 && cell.Y >= rows) {
    MoveFocusTo({validCol ? cell.X : cols - 1, rows - 1}, false, 0);
  } else if (rows > 0 && cell.Y < rows && validCol) {
    MoveFocusTo({0, 0}, false, 0);
  } else if (cols > 0 && cell.X >= cols && cell.Y >= 0 && cell.Y < rows) {
    MoveFocusTo({cols - 1, cell.Y}, false, 0);
  }
  // Without rows the focus stays where it was; the next rows clamp it.
}

void TCustomVornGrid::MoveFocusTo(TPoint cell, bool show, TSelectionModes modes) {
  // A cell outside the data is ignored before the mode is stored, so a rejected move leaves no
  // mode behind.
  if (cell.X < 0 || cell.X >= ColCount() || cell.Y < 0 || cell.Y >= RowCount())
    return;
  // Has to be set before SelectCell, since DoFocusCell reads it to decide about the selection.
  fNextSelectionMode = modes;
  if (fModel->SelectCell(cell) && show)
    ScrollIntoView(cell);
}

// A row outside the data, a switched-off option and an absent store all answer false, so callers
// need no test of their own.
bool TCustomVornGrid::GetRowSelected(int row) {
  if (!HasOption(vgoMultiSelect) || row < 0 || row >= RowCount())
    return false;
  ITarvoBookmarks* selection = GetSelectionBookmarks();
  return selection != nullptr && selection->Contains(row);
}

bool TCustomVornGrid::GetRowChecked(int row) {
  if (!HasOption(vgoCheckboxes) || row < 0 || row >= RowCount())
    return false;
  ITarvoBookmarks* checks = GetCheckListBookmarks();
  return checks != nullptr && checks->Contains(row);
}

// --- Geometry ---

int TCustomVornGrid::ColumnSize(int index) const {
  check(index >= 0, "Assertion failure");
  const TVornGridColumn* column = ColumnByCell(index);
  return column != nullptr ? column->ActualWidth() : 0;
}

// An index past the last row has size 0; a negative one is a caller's error.
int TCustomVornGrid::RowSize(int index) const {
  check(index >= 0, "Assertion failure");
  return index < RowCount() ? fModel->RowHeight() : 0;
}

int TCustomVornGrid::RowTopOf(int row) const {
  if (row <= 0)
    return 0;
  // Variable heights are summed row by row, so the cost grows with the row number. With a fixed
  // height, row 3 at 18 pixels plus 1 of spacing starts at 57.
  if (HasOption(vgoVarHeight)) {
    int top = 0;
    for (int i = 0; i < row; ++i)
      top += (this->*fRowAxis.ItemSize)(i) + fRowAxis.Spacing;
    return top;
  }
  return row * (fModel->RowHeight() + fRowAxis.Spacing);
}

// The rectangle is in data coordinates: the first data column starts at 0 and the indicator lies
// to the left of it, from minus the lead to 0. Scrolling is not included; GetActualColBounds adds
// it.
TRect TCustomVornGrid::GetColBounds(int col) const {
  if (col == kNoCell.X)
    return {};
  TRect rect;
  rect.Top = -fRowAxis.Lead;
  rect.Bottom = rect.Top + fRowAxis.Extent;
  if (col >= 0) {
    int left = 0;
    for (int i = 0; i < col; ++i) {
      const int size = (this->*fColumnAxis.ItemSize)(i);
      left += size;
      // A column without width brings no line either. Widths of 50, 0 and 30 with spacing 1 put
      // the third column at 51 to 81.
      if (size > 0)
        left += fColumnAxis.Spacing;
    }
    rect.Left = left;
    rect.Right = left + (this->*fColumnAxis.ItemSize)(col);
  } else {
    rect.Left = -fColumnAxis.Lead;
    rect.Right = 0;
  }
  return rect;
}

// The counterpart for rows: the header lies above 0, and the rectangle spans the whole column
// extent, indicator included.
TRect TCustomVornGrid::GetRowBounds(int row) const {
  if (row == kNoCell.Y)
    return {};
  TRect rect;
  rect.Left = -fColumnAxis.Lead;
  rect.Right = rect.Left + fColumnAxis.Extent;
  if (row >= 0) {
    rect.Top = RowTopOf(row);
    rect.Bottom = rect.Top + (this->*fRowAxis.ItemSize)(row);
  } else {
    rect.Top = -fRowAxis.Lead;
    rect.Bottom = 0;
  }
  return rect;
}

TRect TCustomVornGrid::GetCellBounds(TPoint cell) const {
  if (cell == kNoCell)
    return {};
  const TRect col = GetColBounds(cell.X);
  const TRect row = GetRowBounds(cell.Y);
  return {col.Left, row.Top, col.Right, row.Bottom};
}

// Turns data coordinates into view coordinates: the leads move the origin past the bands, then the
// scroll position is taken off. An index of -1 is below the fixed count, which keeps the header in
// place vertically and the indicator horizontally.
TRect TCustomVornGrid::ScrollShift(TRect rect, int col, int row) const {
  rect.Offset(fColumnAxis.Lead, fRowAxis.Lead);
  const TPoint position = fModel->ViewportPosition();
  if (row >= fRowAxis.FixedCount)
    rect.Offset(0, -position.Y);
  // Columns after the fixed run scroll sideways; the header row goes with them.
  if (col >= fColumnAxis.FixedCount)
    rect.Offset(-position.X, 0);
  return rect;
}

TRect TCustomVornGrid::GetActualRowBounds(int row) const {
  const TRect rect = GetRowBounds(row);
  if (rect.IsEmpty())
    return rect;
  TRect shifted = ScrollShift(rect, -1, row);
  return shifted;
}

TRect TCustomVornGrid::GetActualColBounds(int col) const {
  const TRect rect = GetColBounds(col);
  if (rect.IsEmpty())
    return rect;
  return ScrollShift(rect, col, -1);
}

TRect TCustomVornGrid::GetActualCellBounds(TPoint cell) const {
  const TRect rect = GetCellBounds(cell);
  if (rect.IsEmpty())
    return rect;
  return ScrollShift(rect, cell.X, cell.Y);
}

TRect TCustomVornGrid::LocalRect() const {
  return {0, 0, fClientSize.Width, fClientSize.Height};
}

// Finds the row and the column separately and needs both: a point on a grid line, beyond the last
// cell or outside the view gives kNoCell. The header gives row -1 and the indicator column -1, so
// the corner is (-1, -1).
TPoint TCustomVornGrid::GetCellAtPoint(TPoint point) const {
  if (!LocalRect().Contains(point))
    return kNoCell;
  const TPoint position = fModel->ViewportPosition();
  int row = kNoCell.Y;
  if (point.Y < fRowAxis.Lead) {
    row = -1;
  } else {
    const int y = point.Y - fRowAxis.Lead + position.Y;
    if (HasOption(vgoVarHeight)) {
      for (int i = 0, top = 0; i < RowCount(); ++i) {
        const int size = RowSize(i);
        if (y >= top && y < top + size) {
          row = i;
          break;
        }
        top += size + fRowAxis.Spacing;
        if (top > y)
          break;
      }
    } else {
      const int pitch = fModel->RowHeight() + fRowAxis.Spacing;
      const int candidate = pitch > 0 ? y / pitch : -1;
      // The last test excludes the line below a row. With a height of 18 and a pitch of 19, y = 18
      // lies on the line and has no row, while y = 19 belongs to row 1.
      if (candidate >= 0 && candidate < RowCount() && y - candidate * pitch < fModel->RowHeight())
        row = candidate;
    }
  }
  int col = kNoCell.X;
  if (point.X < fColumnAxis.Lead) {
    col = -1;
  } else {
    const int x = point.X - fColumnAxis.Lead + position.X;
    for (int i = 0, left = 0; i < ColCount(); ++i) {
      const int size = ColumnSize(i);
      if (size <= 0)
        continue;
      if (x >= left && x < left + size) {
        col = i;
        break;
      }
      left += size + fColumnAxis.Spacing;
      if (left > x)
        break;
    }
  }
  if (row == kNoCell.Y || col == kNoCell.X)
    return kNoCell;
  return {col, row};
}

int TCustomVornGrid::GetColAtPoint(int x) const {
  // Probes just below the header. In a view lower than the header the clamp keeps the point
  // inside: a lead of 24 and a height of 10 probe at 9, within the header row.
  return GetCellAtPoint({x, std::min(fRowAxis.Lead, std::max(fClientSize.Height - 1, 0))}).X;
}

int TCustomVornGrid::GetRowAtPoint(int y) const {
  return GetCellAtPoint({std::min(fColumnAxis.Lead, std::max(fClientSize.Width - 1, 0)), y}).Y;
}

// The inverse of ColumnByCell. The cell index is the index of the model column, so a column
// without one answers -1, which callers must not take for the indicator.
int TCustomVornGrid::CellByColumn(const TVornGridColumn* column) const {
  if (column == nullptr || column->GridModelColumn() == nullptr)
    return -1;
  return column->GridModelColumn()->Index();
}

TVornGridColumn* TCustomVornGrid::ColumnByCell(int col) const {
  // The cast gives null both when the model has no such column and when its column is of another
  // kind, so callers have to test the result.
  auto* column = dynamic_cast<TVornGridModelColumn*>(fModel->Column(col));
  return column != nullptr ? column->GridColumn() : nullptr;
}

void TCustomVornGrid::SetClientSize(TSize size) {
  if (size == fClientSize)
    return;
  fClientSize = size;
  fModel->SetViewportSize({size.Width - fColumnAxis.Lead, size.Height - fRowAxis.Lead});
  // A resize needs a layout only while the fit is still waiting for a usable width.
  if (HasOption(vgoFitWidth) && !fFitted)
    Relayout();
}

// --- Invalidation ---

void TCustomVornGrid::Invalidate() {
  if (Presentation() != nullptr)
    Presentation()->InvalidateRect(LocalRect());
}

void TCustomVornGrid::InvalidateData() {
  TRect rect = LocalRect();
  // The header is left out of the repaint, unless it fills the whole view; then the full rectangle
  // is used.
  if (fRowAxis.Lead < rect.Height())
    rect.Top = fRowAxis.Lead;
  if (Presentation() != nullptr)
    Presentation()->InvalidateRect(rect);
}

// Widening takes in the line to the right of a header or indicator cell. The result is cut to the
// view, so a cell scrolled out of sight causes no repaint.
void TCustomVornGrid::InvalidateActual(TRect rect, bool widen) {
  if (rect.IsEmpty() || Presentation() == nullptr)
    return;
  if (widen)
    rect.Right += fColumnAxis.Spacing;
  rect = rect.Intersect(LocalRect());
  if (!rect.IsEmpty())
    Presentation()->InvalidateRect(rect);
}

void TCustomVornGrid::InvalidateCell(TPoint cell) {
  InvalidateActual(GetActualCellBounds(cell), cell.Y == -1 || cell.X == -1);
}

void TCustomVornGrid::InvalidateCol(int col) {
  InvalidateActual(GetActualColBounds(col), col == -1);
}

// With propagate the area reaches down to the bottom of the view, covering the rows below as well.
// The header row also gets its own repaint call.
void TCustomVornGrid::InvalidateRow(int row, bool propagate) {
  TRect rect = GetActualRowBounds(row);
  if (propagate && !rect.IsEmpty())
    rect.Bottom = std::max(rect.Bottom, fClientSize.Height);
  InvalidateActual(rect, row == -1);
  if (row == -1 && Presentation() != nullptr)
    Presentation()->RepaintHeader();
}

// Acts for the focused data cell only and scrolls by the least amount. In a viewport of 100 at
// position 0, a row from 114 to 132 moves the view to 32.
void TCustomVornGrid::ScrollIntoView(TPoint cell) {
  if (cell != Current() || cell.X < 0 || cell.Y < 0)
    return;
  const TRect bounds = GetCellBounds(cell);
  const TSize viewport = fModel->ViewportSize();
  TPoint position = fModel->ViewportPosition();
  if (bounds.Bottom > position.Y + viewport.Height)
    position.Y = bounds.Bottom - viewport.Height;
  // Tested after the bottom edge, so for a row taller than the viewport the top wins. The left
  // edge has the same precedence over the right one.
  if (bounds.Top < position.Y)
    position.Y = bounds.Top;
  if (bounds.Right > position.X + viewport.Width)
    position.X = bounds.Right - viewport.Width;
  if (bounds.Left < position.X)
    position.X = bounds.Left;
  fModel->SetViewportPosition(position);
}

// --- Column changes ---

void TCustomVornGrid::ColumnUpdated(TVornGridColumn* column) {
  if (fLoading || fDestroying)
    return;
  if (column != nullptr) {
    if (column->GridModelColumn() != nullptr)
      InvalidateCol(CellByColumn(column));
    return;
  }
  Relayout();
}

void TCustomVornGrid::ColumnSized(TVornGridColumn* column) {
  if (fLoading || fDestroying)
    return;
  ColumnUpdated(nullptr);
  // Width changes made while a layout is running, as in FitPass, are not reported as the resizing
  // of a column.
  if (fLayoutNesting == 0)
    DoColumnSized(CellByColumn(column));
}

// --- Events ---

bool TCustomVornGrid::FormatCell(ICanvas& canvas, const TRect& rect, TPoint cell,
                                 TTarvoDrawStates states) {
  if (OnFormatCell)
    OnFormatCell(*this, canvas, rect, cell, states);
  return true;
}

void TCustomVornGrid::RenderCell(ICanvas& canvas, const TRect& rect, TPoint cell,
                                 TTarvoDrawStates states) {
  if (OnRenderCell)
    OnRenderCell(*this, canvas, rect, cell, states);
}

bool TCustomVornGrid::DoColComboActive(int col) {
  bool active = false;
  if (OnColComboActive)
    OnColComboActive(*this, col, active);
  return active;
}

// Allowed unless a handler refuses, whereas DoColComboActive answers false unless a handler says
// otherwise.
bool TCustomVornGrid::DoCanColCombo(int col) {
  bool allow = true;
  if (OnCanColCombo)
    OnCanColCombo(*this, col, allow);
  return allow;
}

void TCustomVornGrid::DoColumnCombo(int col) {
  if (OnColumnCombo)
    OnColumnCombo(*this, col);
}

void TCustomVornGrid::DoColumnMoved(int col) {
  if (OnColumnMoved)
    OnColumnMoved(*this, col);
}

void TCustomVornGrid::DoColumnSized(int col) {
  if (OnColumnSized)
    OnColumnSized(*this, col);
}

void TCustomVornGrid::DoClickCell(TPoint cell) {
  if (OnClickCell)
    OnClickCell(*this, cell);
}

void TCustomVornGrid::DoFocusCell(TPoint cell) {
  // The focused row looks different: the old and the new one are drawn again.
  if (fUpdateLock == 0) {
    if (fFocusedRow >= 0 && fFocusedRow != cell.Y)
      InvalidateRow(fFocusedRow);
    if (cell.Y >= 0)
      InvalidateRow(cell.Y);
  }
  fFocusedRow = cell.Y;
  if (OnFocusCell)
    OnFocusCell(*this, cell);
  // The selection is applied after OnFocusCell, and only for a mode that toggles or selects.
  if (OnApplySelection && HasOption(vgoMultiSelect) &&
      (fNextSelectionMode & (SelectionModeBit(smToggle) | SelectionModeBit(smSelect))) != 0)
    OnApplySelection(*this, cell, fNextSelectionMode);
  // The mode counts for one move; without this reset the next focus change would apply it again.
  fNextSelectionMode = 0;
}

void TCustomVornGrid::DoRowNoChange() {
  if (OnRowNoChange)
    OnRowNoChange(*this);
}
