/*
 * Keeps two lists in step: the collection's grid columns and the model columns behind them.
 * Constructing a grid column in a collection with a grid adds its model column, and destroying it
 * deletes that one again. Captions, hints, alignment and widths are set on the grid column and
 * pushed to the model column, but order travels the other way: the model moves its column first
 * and Moved then reorders the collection. Structural changes pass through Changed, which reports
 * at once or, inside update brackets, once at the end. Without a grid there is no model column,
 * hence the null tests throughout.
 */
#include "libraries/TarvoControls/Source/TarvoGridColumns.h"

#include "libraries/TarvoControls/Source/TarvoGrid.h"
#include "libraries/TarvoControls/Source/TarvoGridModel.h"

#include <algorithm>

// --- TVornGridColors ---

TAlphaColor TVornGridColors::Color(int index) const {
  check(index >= 0 && index < kCount, "Grid colour index out of range");
  return fColors[size_t(index)];
}

void TVornGridColors::SetColor(int index, TAlphaColor value) {
  check(index >= 0 && index < kCount, "Grid colour index out of range");
  fColors[size_t(index)] = value;
}

// --- TVornGridCombo ---

void TVornGridCombo::SetImage(const InterfacePtr<IImageList>& images, int index) {
  fImages = images;
  fImageIndex = index;
  if (fGrid != nullptr)
    fGrid->Invalidate();
}

void TVornGridCombo::SetStyle(TComboButtonStyle value) {
  fStyle = value;
  if (fGrid != nullptr)
    fGrid->Invalidate();
}

bool TVornGridCombo::DrawImage(ICanvas& canvas, const TRect& rect) const {
  // SetImage stores any index, so the range is tested here, against the list as it stands at the
  // time of drawing.
  if (!fImages || fImageIndex < 0 || fImageIndex >= fImages->Count() ||
      fImages->ImageSize().IsEmpty())
    return false;
  canvas.DrawImage(*fImages, fImageIndex, rect, 1.0);
  return true;
}

void TVornGridCombo::Assign(const TVornGridCombo& source) {
  fImages = source.fImages;
  fImageIndex = source.fImageIndex;
  fStyle = source.fStyle;
  if (fGrid != nullptr)
    fGrid->Invalidate();
}

// --- TVornGridHeader ---

TVornGridHeader::TVornGridHeader(TCustomVornGrid* grid) : fGrid(grid), fCombo(grid) {
  if (grid != nullptr)
    fFont = grid->Font();
}

void TVornGridHeader::SetOptions(TVornHeaderOptions value) {
  if (value == fOptions)
    return;
  const TVornHeaderOptions layoutBits =
      HeaderOptionBit(vhoVisible) | HeaderOptionBit(vhoWordWrap) | HeaderOptionBit(vhoTinySize);
  // XOR leaves only the bits that differ. Adding vhoCombobox to vhoVisible gives 0x01 ^ 0x09 =
  // 0x08, which misses the layout mask 0x07, so a repaint is enough.
  const bool relayout = ((value ^ fOptions) & layoutBits) != 0;
  fOptions = value;
  if (fGrid == nullptr)
    return;
  if (relayout)
    fGrid->Relayout();
  else
    fGrid->Invalidate();
  fGrid->Model().SetHeaderOptions(value);
  fGrid->MirrorFlavors();
}

void TVornGridHeader::SetPopupMenu(QObject* value) {
  fPopupMenu = value;
  if (fGrid != nullptr)
    fGrid->Model().SetHeaderPopupMenu(value);
}

void TVornGridHeader::Assign(const TVornGridHeader& source) {
  fColor = source.fColor;
  fFont = source.fFont;
  // Colour and font are stored before this call, so a layout or repaint it starts already finds
  // them. Equal options start neither.
  SetOptions(source.fOptions);
  SetPopupMenu(source.PopupMenu());
}

// --- TVornGridModelColumn ---

TVornGridModelColumn::TVornGridModelColumn() {
  SetPadding({2, 1, 2, 1});
}

void TVornGridModelColumn::InitGridColumn(TVornGridColumn* gridColumn) {
  fGridColumn = gridColumn;
  SetHeaderAlign(gridColumn->ActualAlign());
  TCustomVornGrid* grid = gridColumn->Grid();
  SetHeaderWordWrap(grid != nullptr && grid->Header().HasOption(vhoWordWrap));
}

// Second half of a move: the model list is already in its new order, and the same two positions
// applied to the collection make both match. The collection is reordered even while the grid
// loads, is destroyed or lays out; only DoColumnMoved is held back then.
void TVornGridModelColumn::Moved(int from, int to) {
  if (fGridColumn == nullptr)
    return;
  TVornGridColumns& columns = fGridColumn->Collection();
  columns.MoveItem(from, to);
  TCustomVornGrid* grid = columns.Grid();
  if (grid != nullptr && !grid->Loading() && !grid->Destroying() && grid->LayoutNesting() == 0)
    grid->DoColumnMoved(to);
}

// --- TVornGridColumn ---

TVornGridColumn::TVornGridColumn(TVornGridColumns& collection) : fCollection(&collection) {
  TCustomVornGrid* grid = collection.Grid();
  if (grid == nullptr)
    return;
  // The automatic width must be known before it goes to the model column, and InitGridColumn comes
  // last because it asks this column for its alignment and grid.
  fAutoWidth = grid->DefaultColumnWidth();
  fGridModelColumn = grid->Model().AddColumn();
  fGridModelColumn->SetWidth(fAutoWidth);
  fGridModelColumn->InitGridColumn(this);
}

// The model column is reached through a plain pointer, so it must still exist here unless
// fGridModelColumn was reset to null. The collection therefore has to go before the model columns
// do.
TVornGridColumn::~TVornGridColumn() {
  if (fGridModelColumn != nullptr && fGridModelColumn->Owner() != nullptr)
    fGridModelColumn->Owner()->DeleteColumn(fGridModelColumn);
}

TCustomVornGrid* TVornGridColumn::Grid() const {
  return fCollection->Grid();
}

int TVornGridColumn::Index() const {
  if (fGridModelColumn != nullptr && fGridModelColumn->Owner() != nullptr)
    return fGridModelColumn->Index();
  return fCollection->IndexOf(this);
}

void TVornGridColumn::SetIndex(int value) {
  const int from = Index();
  if (from < 0 || value == from)
    return;
  // Clamped after the comparison above, so a request can still end where it began: for the last of
  // four columns 99 becomes 3, and the move then returns without effect.
  value = std::clamp(value, 0, fCollection->Count() - 1);
  if (fGridModelColumn != nullptr && fGridModelColumn->Owner() != nullptr)
    fGridModelColumn->Owner()->MoveColumn(from, value); // the collection follows
  else
    fCollection->MoveItem(from, value);
}

void TVornGridColumn::SetAlignment(TColumnAlignment value) {
  fAlignment = value;
  if (fGridModelColumn != nullptr)
    fGridModelColumn->SetHeaderAlign(ActualAlign());
  fCollection->Changed(this);
}

// Precedence is the header's vhoAlwaysLeft, then the column's own alignment, then the default one.
// A caRight column under vhoAlwaysLeft thus answers caLeft.
TColumnAlignment TVornGridColumn::ActualAlignment() const {
  const TCustomVornGrid* grid = Grid();
  if (grid != nullptr && grid->Header().HasOption(vhoAlwaysLeft))
    return caLeft;
  if (fAlignment != caDefault)
    return fAlignment;
  return fDefaultAlignment;
}

TTextAlignment TVornGridColumn::ActualAlign() const {
  switch (ActualAlignment()) {
  case caRight:
    return taRightJustify;
  case caCenter:
    return taCenter;
  // Also takes caDefault, which gets here when the default alignment itself is caDefault.
  default:
    return taLeftJustify;
  }
}

void TVornGridColumn::SetCaption(const QString& value) {
  if (value == fCaption)
    return;
  // The default caption is not stored: the column keeps following it.
  fCaption = value == fDefaultCaption ? QString() : value;
  if (fGridModelColumn != nullptr)
    fGridModelColumn->SetHeaderText(ActualCaption());
  fCollection->Changed(this);
}

void TVornGridColumn::SetHint(const QString& value) {
  if (value == fHint)
    return;
  fHint = value == fDefaultHint ? QString() : value;
  if (fGridModelColumn != nullptr)
    fGridModelColumn->SetHint(ActualHint());
}

void TVornGridColumn::SetDefaultAlignment(TColumnAlignment value) {
  fDefaultAlignment = value;
  if (fGridModelColumn != nullptr)
    fGridModelColumn->SetHeaderAlign(ActualAlign());
}

void TVornGridColumn::SetDefaultCaption(const QString& value) {
  fDefaultCaption = value;
  // A caption of the column's own still wins: with "Id" stored, a new default "Number" leaves the
  // header at "Id"; with nothing stored it becomes "Number".
  if (fGridModelColumn != nullptr)
    fGridModelColumn->SetHeaderText(ActualCaption());
}

void TVornGridColumn::SetDefaultHint(const QString& value) {
  fDefaultHint = value;
  if (fGridModelColumn != nullptr)
    fGridModelColumn->SetHint(ActualHint());
}

TAlphaColor TVornGridColumn::ActualColor() const {
  const TCustomVornGrid* grid = Grid();
  return grid != nullptr ? grid->Color() : 0xFFFFFFFF;
}

void TVornGridColumn::SetMinWidth(int value) {
  // Together with SetMaxWidth this keeps 10 <= fMinWidth <= fMaxWidth, the order std::clamp needs
  // in ApplyModelWidth. With a maximum of 50, asking for 80 gives 50 and asking for 3 gives 10.
  value = std::min(std::max(value, 10), fMaxWidth);
  if (value == fMinWidth)
    return;
  fMinWidth = value;
  const int width = Width();
  // A width of 0 means none is stored and there is no model column; it stays unset.
  if (width > 0 && width < fMinWidth)
    SetWidth(fMinWidth);
}

void TVornGridColumn::SetMaxWidth(int value) {
  value = std::max(value, fMinWidth);
  if (value == fMaxWidth)
    return;
  fMaxWidth = value;
  if (Width() > fMaxWidth)
    SetWidth(fMaxWidth);
}

void TVornGridColumn::SetOptions(TVornColumnOptions value) {
  const TVornColumnOptions watched = ColumnOptionBit(vcoVisible) | ColumnOptionBit(vcoFixed);
  const bool follow = ((value ^ fOptions) & watched) != 0;
  fOptions = value;
  if (follow && fGridModelColumn != nullptr) {
    fGridModelColumn->SetVisible(HasOption(vcoVisible));
    fGridModelColumn->SetReadOnly(HasOption(vcoReadOnly));
  }
  // Visibility and the fixed run change the geometry.
  if (follow)
    fCollection->Changed(nullptr);
}

int TVornGridColumn::Width() const {
  return fGridModelColumn != nullptr ? fGridModelColumn->Width() : fStoredWidth;
}

void TVornGridColumn::ApplyModelWidth() {
  if (fGridModelColumn == nullptr)
    return;
  // fStoredWidth keeps the width as asked, and the model column gets the effective one. Stored 0
  // with automatic width 64 gives 64; stored 5 with minimum 10 gives 10, while StoredWidth still
  // answers 5.
  if (fStoredWidth < 1)
    fGridModelColumn->SetWidth(fAutoWidth);
  else
    fGridModelColumn->SetWidth(std::clamp(fStoredWidth, fMinWidth, fMaxWidth));
}

void TVornGridColumn::SetWidth(int value) {
  if (value == Width())
    return;
  fStoredWidth = value;
  ApplyModelWidth();
  TCustomVornGrid* grid = Grid();
  if (grid == nullptr)
    return;
  grid->Relayout();
  grid->DoColumnSized(Index());
}

int TVornGridColumn::ActualWidth() const {
  if (!HasOption(vcoVisible))
    return 0;
  const int width = Width();
  return width >= 1 ? width : fAutoWidth;
}

bool TVornGridColumn::CustomWidth() const {
  const int width = Width();
  // A width set by hand that equals the automatic one does not count as custom.
  return width >= 1 && width != fAutoWidth;
}

int TVornGridColumn::DefaultWidth() const {
  const TCustomVornGrid* grid = Grid();
  return grid != nullptr ? grid->DefaultColumnWidth() : 64;
}

void TVornGridColumn::Assign(const TVornGridColumn& source) {
  if (&source == this)
    return;
  SetAlignment(source.fAlignment);
  SetCaption(source.fCaption);
  SetHint(source.fHint);
  // The limits are opened first because each setter clamps against the other limit. Going from
  // 200..300 to 20..100 without this, SetMaxWidth(100) would be raised to 200.
  fMaxWidth = 10000;
  fMinWidth = 10;
  SetMaxWidth(source.fMaxWidth);
  SetMinWidth(source.fMinWidth);
  SetOptions(source.fOptions);
  fTag = source.fTag;
  // Comes after the limits so that it is clamped to the new ones. The stored width is copied, not
  // the effective one, so a source without a width returns this column to its own automatic width.
  SetWidth(source.fStoredWidth);
}

// --- TVornGridColumns ---

TVornGridColumns::TVornGridColumns(TCustomVornGrid* grid) : fGrid(grid) {}

TVornGridColumns::~TVornGridColumns() {
  // Columns go last to first, each taking its model column with it.
  while (!fItems.empty())
    fItems.pop_back();
}

TVornGridColumn* TVornGridColumns::Items(int index) const {
  check(index >= 0 && index < Count(), "List index out of bounds");
  return fItems[size_t(index)].get();
}

void TVornGridColumns::SetItem(int index, const TVornGridColumn& value) {
  Items(index)->Assign(value);
}

TVornGridColumn* TVornGridColumns::Add() {
  std::unique_ptr<TVornGridColumn> column = fGrid != nullptr
                                                ? fGrid->Model().CreateGridColumn(*this)
                                                : std::make_unique<TVornGridColumn>(*this);
  fItems.push_back(std::move(column));
  TVornGridColumn* added = fItems.back().get();
  Changed(nullptr);
  return added;
}

void TVornGridColumns::Delete(int index) {
  check(index >= 0 && index < Count(), "List index out of bounds");
  std::unique_ptr<TVornGridColumn> gone = std::move(fItems[size_t(index)]);
  fItems.erase(fItems.begin() + index);
  // Freed here and not at the end of the function, so that the model column is gone too when
  // Changed reports. The item has already left the list, so IndexOf no longer finds it during its
  // destruction.
  gone.reset();
  Changed(nullptr);
}

void TVornGridColumns::Clear() {
  if (fItems.empty())
    return;
  BeginUpdate();
  while (!fItems.empty())
    fItems.pop_back();
  // Removing items directly does not call Changed, so the flag is set by hand. EndUpdate then
  // reports once, or leaves that to an outer bracket.
  fChangedInUpdate = true;
  EndUpdate();
}

int TVornGridColumns::IndexOf(const TVornGridColumn* column) const {
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i].get() == column)
      return int(i);
  return -1;
}

void TVornGridColumns::EndUpdate() {
  if (fUpdating == 0)
    return;
  if (--fUpdating == 0 && fChangedInUpdate) {
    // Reset before the call, so that a handler which opens its own brackets starts with no change
    // pending.
    fChangedInUpdate = false;
    Notify(nullptr);
  }
}

void TVornGridColumns::Changed(TVornGridColumn* column) {
  if (fUpdating > 0) {
    // Inside the brackets every change folds into one structural change at the end.
    fChangedInUpdate = true;
    return;
  }
  Notify(column);
}

void TVornGridColumns::Notify(TVornGridColumn* column) {
  // The presentation hears only of changes to the set while there are no rows, and before
  // OnUpdate; OnUpdate also gets changes of a single column.
  if (column == nullptr && fGrid != nullptr && fGrid->RowCount() == 0 &&
      fGrid->Presentation() != nullptr)
    fGrid->Presentation()->ColumnsChangedWhileEmpty();
  if (OnUpdate)
    OnUpdate(column);
}

void TVornGridColumns::MoveItem(int from, int to) {
  // Positions out of range are ignored, where the model's MoveColumn checks them. No change is
  // reported from here.
  if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
    return;
  std::unique_ptr<TVornGridColumn> moving = std::move(fItems[size_t(from)]);
  fItems.erase(fItems.begin() + from);
  fItems.insert(fItems.begin() + to, std::move(moving));
}
