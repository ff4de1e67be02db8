// Header, columns and option sets of the virtual tree.

#include "libraries/VirtualTrees/Source/VirtualTreesHeader.h"

#include "libraries/VirtualTrees/Source/VirtualTrees.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------------
// Column

TVirtualTreeColumn::TVirtualTreeColumn(TVirtualTreeColumns& collection)
    : fCollection(collection), fWidth(collection.DefaultWidth()),
      fPosition(static_cast<uint32_t>(collection.Count())), fLastWidth(collection.DefaultWidth()) {}

// Searches fItems by address, so the result is the column's slot in creation order, not its place
// on screen, which is fPosition. Gives -1 when the collection does not hold this column.
int TVirtualTreeColumn::Index() const {
  const auto& items = fCollection.fItems;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].get() == this)
      return static_cast<int>(i);
  return -1;
}

// One character above code 255 replaces the whole caption with a generated name: such a caption on
// the column with index 2 yields "Column 2".
QString TVirtualTreeColumn::DisplayName() const {
  for (QChar c : fText)
    if (c.unicode() > 255)
      return QStringLiteral("Column %1").arg(Index());
  return fText;
}

// Reaches Update through ItemChanged, which drops the call while an update block is open.
void TVirtualTreeColumn::Changed() {
  fCollection.ItemChanged(this);
}

void TVirtualTreeColumn::SetAlignment(TAlignment value) {
  if (value == fAlignment)
    return;
  fAlignment = value;
  Changed();
  fCollection.Header().TreeView().Invalidate();
}

void TVirtualTreeColumn::SetBiDiMode(TBiDiMode value) {
  if (value == fBiDiMode)
    return;
  fBiDiMode = value;
  // An explicit mode ends inheritance from the parent. Setting the value already held returns
  // earlier and leaves coParentBidiMode as it was.
  fOptions.Exclude(coParentBidiMode);
  Changed();
  fCollection.Header().TreeView().Invalidate();
}

TAlignment TVirtualTreeColumn::CaptionAlignment() const {
  return fOptions.Contains(coUseCaptionAlignment) ? fCaptionAlignment : fAlignment;
}

void TVirtualTreeColumn::SetCaptionAlignment(TAlignment value) {
  // The value alone cannot decide this. While coUseCaptionAlignment is off, CaptionAlignment
  // returns fAlignment, so even an equal value must go on to switch the option on.
  if (fOptions.Contains(coUseCaptionAlignment) && value == fCaptionAlignment)
    return;
  fCaptionAlignment = value;
  fOptions.Include(coUseCaptionAlignment);
  Changed();
}

void TVirtualTreeColumn::SetMinWidth(int value) {
  // The minimum stays within 0 and fMaxWidth: with a maximum of 100, a request for 150 stores 100
  // and one for -5 stores 0.
  fMinWidth = std::clamp(value, 0, fMaxWidth);
  SetWidth(fWidth);
}

void TVirtualTreeColumn::SetMaxWidth(int value) {
  // A maximum below fMinWidth is raised to it, then the result is capped at 10000: with a minimum
  // of 10, a request for 5 stores 10 and one for 20000 stores 10000.
  fMaxWidth = std::min(std::max(value, fMinWidth), 10000);
  SetWidth(fWidth);
}

void TVirtualTreeColumn::SetOptions(TVTColumnOptions value) {
  if (value == fOptions)
    return;
  fOptions = value;
  Changed();
}

void TVirtualTreeColumn::SetText(const QString& value) {
  if (value == fText)
    return;
  fText = value;
  Changed();
}

void TVirtualTreeColumn::SetWidth(int value) {
  fWidth = value;
  Changed();
}

// Moves the column within the display order. A value past the end means the last position: with
// three columns, 9 becomes 2.
void TVirtualTreeColumn::SetPosition(uint32_t value) {
  const int count = fCollection.Count();
  if (value >= static_cast<uint32_t>(count))
    value = static_cast<uint32_t>(count - 1);
  if (value != fPosition) {
    // Columns added inside an update block may have no entry in fPositionToIndex yet. They must
    // get one before the erase below uses fPosition as an offset.
    fCollection.FixPositions();
    fCollection.Header().TreeView().CancelEditNode();
    auto& order = fCollection.fPositionToIndex;
    // With order 0, 1, 2, moving column 0 to position 2 first leaves 1, 2 and then gives 1, 2, 0.
    // The target counts positions after the removal.
    order.erase(order.begin() + fPosition);
    order.insert(order.begin() + value, Index());
    // Forced, because an open update block would otherwise leave fPosition stale, and the
    // neighbour lookup below reads it.
    fCollection.AdjustPositions(true);
    Changed();
    if (!fCollection.Updating())
      fCollection.Header().TreeView().Invalidate();
  }
  // A column takes the fixed state of the columns it is placed among.
  const TColumnIndex right = fCollection.ColumnFromPosition(fPosition + 1);
  // The right neighbour decides when there is one. The last column can only lose coFixed here, and
  // does so when its left neighbour is not fixed. This part also runs when the position did not
  // change.
  if (right >= 0) {
    if (fCollection.Items(right).fOptions.Contains(coFixed))
      fOptions.Include(coFixed);
    else
      fOptions.Exclude(coFixed);
  } else if (fOptions.Contains(coFixed) && fPosition > 0) {
    const TColumnIndex left = fCollection.ColumnFromPosition(fPosition - 1);
    if (left >= 0 && !fCollection.Items(left).fOptions.Contains(coFixed))
      fOptions.Exclude(coFixed);
  }
}

// Visible fixed columns keep their raw offset, while the others move with horizontal scrolling:
// fLeft 120 with an effective offset of 50 gives 70.
int TVirtualTreeColumn::Left() const {
  if (fOptions.Contains(coVisible) && fOptions.Contains(coFixed))
    return fLeft;
  return fLeft - fCollection.Header().TreeView().EffectiveOffsetX();
}

void TVirtualTreeColumn::Assign(const TVirtualTreeColumn& source) {
  // Copied before fOptions is cleared, so that assigning a column to itself does not lose its
  // options.
  const TVTColumnOptions options = source.fOptions;
  fOptions = TVTColumnOptions();
  // The maximum goes first because SetMinWidth clamps against it. With an old maximum of 100, a
  // source minimum of 150 would otherwise be cut to 100.
  SetMaxWidth(source.fMaxWidth);
  SetMinWidth(source.fMinWidth);
  SetPosition(source.fPosition);
  SetText(source.fText);
  SetHint(source.fHint);
  SetWidth(source.fWidth);
  SetAlignment(source.fAlignment);
  fCaptionAlignment = source.fCaptionAlignment;
  fBiDiMode = source.fBiDiMode;
  // Restored last, since SetPosition may have changed coFixed to suit the neighbours present at
  // that moment.
  fOptions = options;
  Changed();
}

bool TVirtualTreeColumn::Equals(const TVirtualTreeColumn& other) const {
  return fOptions == other.fOptions && fWidth == other.fWidth && fMinWidth == other.fMinWidth &&
         fMaxWidth == other.fMaxWidth && fPosition == other.fPosition && fText == other.fText &&
         fHint == other.fHint;
}

// ---------------------------------------------------------------------------------------------
// Columns

TVirtualTreeColumns::TVirtualTreeColumns(TVTHeader& header) : fHeader(header) {}

TVirtualTreeColumns::~TVirtualTreeColumns() {
  fClearing = true;
  fItems.clear();
}

void TVirtualTreeColumns::SendToTree(TMessageBase& message) {
  fHeader.TreeView().SendMessage(this, message);
}

// The column lives on the heap and is owned by fItems, so the returned reference survives later
// additions and stays valid until the column is deleted or the collection is cleared.
TVirtualTreeColumn& TVirtualTreeColumns::Add() {
  fItems.push_back(std::make_unique<TVirtualTreeColumn>(*this));
  TVirtualTreeColumn* column = fItems.back().get();
  fColumnNotification = canAdd;
  // Additions are counted so that an update block loses none: three calls inside one block lead to
  // three TAddColumnMessage sends when EndUpdate runs Update.
  ++fActionNotificationCount;
  if (!Updating())
    Update(nullptr);
  return *column;
}

// Removes one column and renumbers the stored indices that refer to it or to later columns. The
// index must lie between 0 and Count() - 1.
void TVirtualTreeColumns::Delete(int index) {
  check(index >= 0 && index < Count(), "Invalid parameter.");
  // Read now because the removal message needs the position after the column object is gone.
  const uint32_t position = fItems[static_cast<size_t>(index)]->fPosition;
  if (!fClearing) {
    auto& order = fPositionToIndex;
    // Order 2, 0, 1 without column 0 becomes 2, 1, and the renumbering below turns that into 1, 0,
    // matching the slots after the erase.
    order.erase(std::remove(order.begin(), order.end(), index), order.end());
    for (TColumnIndex& entry : order)
      if (entry > index)
        --entry;
  }
  // A reference to the deleted column becomes kNoColumn, and a higher one moves down by one:
  // deleting 2 turns 4 into 3 and leaves 1 alone.
  auto adjust = [index](TColumnIndex& value) {
    if (value == index)
      value = kNoColumn;
    else if (value > index)
      --value;
  };
  adjust(fDownIndex);
  adjust(fTrackIndex);
  adjust(fClickIndex);
  adjust(fHeader.fAutoSizeIndex);
  // Unlike the other references, the main column falls back to column 0 if another column remains.
  // Count() still includes the one being deleted, hence the comparison with 1.
  if (fHeader.fMainColumn == index)
    fHeader.fMainColumn = Count() > 1 ? 0 : kNoColumn;
  else if (fHeader.fMainColumn > index)
    --fHeader.fMainColumn;
  adjust(fHeader.fSortColumn);
  fItems.erase(fItems.begin() + index);
  // Update sends no message for canDelete. The removal is announced below instead, at once even
  // inside an update block.
  fColumnNotification = canDelete;
  if (!Updating())
    Update(nullptr);
  if (!fClearing) {
    TRemoveColumnMessage message(position);
    SendToTree(message);
  }
}

void TVirtualTreeColumns::Clear() {
  fClearing = true;
  fDownIndex = kNoColumn;
  fTrackIndex = kNoColumn;
  fClickIndex = kNoColumn;
  fHeader.fAutoSizeIndex = kNoColumn;
  // The header fields are written directly, because SetMainColumn and SetSortColumn would also act
  // on the tree, moving the focused column or starting a sort.
  fHeader.fMainColumn = kNoColumn;
  fHeader.fSortColumn = kNoColumn;
  fItems.clear();
  fPositionToIndex.clear();
  fColumnNotification = canNone;
  fActionNotificationCount = 0;
  TClearColumnsMessage message;
  SendToTree(message);
  fClearing = false;
}

void TVirtualTreeColumns::BeginUpdate() {
  ++fUpdateCount;
}

// Only the outermost call of nested blocks runs Update. It passes no item, so property changes
// made inside the block bring no TUpdateColumnMessage of their own.
void TVirtualTreeColumns::EndUpdate() {
  if (fUpdateCount > 0)
    --fUpdateCount;
  if (fUpdateCount == 0) {
    Update(nullptr);
    // An Add followed by a Delete in the same block leaves the count at 1, as Update skips the
    // canAdd branch. Without the reset, the next Add would send two messages.
    fActionNotificationCount = 0;
  }
}

void TVirtualTreeColumns::ItemChanged(TVirtualTreeColumn* item) {
  if (!Updating())
    Update(item);
}

void TVirtualTreeColumns::Update(TVirtualTreeColumn* item) {
  // Missing order entries must be filled in first, because AdjustPositions walks fPositionToIndex
  // and would pass over a new column.
  FixPositions();
  AdjustPositions(false);
  if (Count() > 0 && fHeader.fMainColumn < 0)
    fHeader.fMainColumn = 0;
  switch (fColumnNotification) {
  case canAdd:
    while (fActionNotificationCount > 0) {
      // Lowered before sending, so that an Update triggered from within SendToTree does not
      // announce the same column again.
      --fActionNotificationCount;
      TAddColumnMessage message;
      SendToTree(message);
    }
    break;
  case canDelete:
    break;
  case canNone:
    if (item != nullptr) {
      TUpdateColumnMessage message(static_cast<uint32_t>(item->Index()));
      SendToTree(message);
    }
    break;
  }
  fColumnNotification = canNone;
}

void TVirtualTreeColumns::FixPositions() {
  const auto count = static_cast<size_t>(Count());
  // Columns without an entry are appended in index order and the existing order is kept: 1, 0 with
  // three columns becomes 1, 0, 2.
  while (fPositionToIndex.size() < count)
    fPositionToIndex.push_back(static_cast<TColumnIndex>(fPositionToIndex.size()));
  if (fPositionToIndex.size() > count) {
    fPositionToIndex.resize(count);
    bool pastEnd = true;
    while (pastEnd) {
      pastEnd = false;
      for (TColumnIndex& entry : fPositionToIndex)
        if (entry >= static_cast<TColumnIndex>(count)) {
          --entry;
          pastEnd = true;
        }
    }
  }
}

// Rebuilds fPosition and fLeft from fPositionToIndex. Force overrides an open update block but not
// fNeedPositionsFix.
void TVirtualTreeColumns::AdjustPositions(bool force) {
  if (fNeedPositionsFix || (Updating() && !force))
    return;
  int left = 0;
  for (size_t p = 0; p < fPositionToIndex.size(); ++p) {
    TVirtualTreeColumn& column = Items(fPositionToIndex[p]);
    column.fPosition = static_cast<uint32_t>(p);
    // A hidden column gets an offset but takes no room: widths 50, 30 (hidden) and 40 give offsets
    // 0, 50 and 50.
    column.fLeft = left;
    if (column.fOptions.Contains(coVisible))
      left += column.fWidth;
  }
}

void TVirtualTreeColumns::Assign(const TVirtualTreeColumns& source) {
  BeginUpdate();
  while (Count() > 0)
    Delete(Count() - 1);
  for (const auto& item : source.fItems) {
    TVirtualTreeColumn& column = Add();
    column.Assign(*item);
  }
  EndUpdate();
  // The order built by the loop is provisional, since SetPosition clamps to the columns added so
  // far: the first column with source position 1 lands on 0. The source order therefore replaces
  // it once all columns exist.
  fPositionToIndex = source.fPositionToIndex;
  // AdjustPositions does nothing while this flag is set, even when forced. Forcing is needed too,
  // as the caller may have an update block open.
  fNeedPositionsFix = false;
  AdjustPositions(true);
}

bool TVirtualTreeColumns::Equals(const TVirtualTreeColumns& other) const {
  if (Count() != other.Count() || fPositionToIndex != other.fPositionToIndex)
    return false;
  for (int i = 0; i < Count(); ++i)
    if (!Items(i).Equals(other.Items(i)))
      return false;
  return true;
}

TColumnIndex TVirtualTreeColumns::ColumnFromPosition(uint32_t positionIndex) const {
  if (positionIndex >= fPositionToIndex.size())
    return kNoColumn;
  return fPositionToIndex[positionIndex];
}

void TVirtualTreeColumns::GetColumnBounds(TColumnIndex column, int& left, int& right) const {
  if (column >= 0 && column < Count()) {
    left = Items(column).Left();
    right = left + Items(column).Width();
  } else {
    // An invalid column, such as kNoColumn in a tree without columns, stands for the whole client
    // width.
    left = 0;
    right = fHeader.TreeView().ClientWidth();
  }
}

// Walks the display order, so the result is the leftmost match and not the lowest index. With
// considerAllowFocus, columns lacking coAllowFocus are passed over.
TColumnIndex TVirtualTreeColumns::GetFirstVisibleColumn(bool considerAllowFocus) const {
  for (TColumnIndex index : fPositionToIndex) {
    const TVTColumnOptions options = Items(index).Options();
    if (options.Contains(coVisible) && (!considerAllowFocus || options.Contains(coAllowFocus)))
      return index;
  }
  return kInvalidColumn;
}

TColumnIndex TVirtualTreeColumns::GetLastVisibleColumn(bool considerAllowFocus) const {
  for (auto it = fPositionToIndex.rbegin(); it != fPositionToIndex.rend(); ++it) {
    const TVTColumnOptions options = Items(*it).Options();
    if (options.Contains(coVisible) && (!considerAllowFocus || options.Contains(coAllowFocus)))
      return *it;
  }
  return kInvalidColumn;
}

TColumnIndex TVirtualTreeColumns::GetNextColumn(TColumnIndex column) const {
  if (column < 0 || column >= Count())
    return kInvalidColumn;
  // Steps by position, not by index: in order 2, 0, 1 the column after 0 is 1, and column 1 has no
  // successor.
  const uint32_t position = Items(column).Position() + 1;
  return position < fPositionToIndex.size() ? fPositionToIndex[position] : kInvalidColumn;
}

TColumnIndex TVirtualTreeColumns::GetPreviousColumn(TColumnIndex column) const {
  if (column < 0 || column >= Count())
    return kInvalidColumn;
  const uint32_t position = Items(column).Position();
  return position > 0 ? fPositionToIndex[position - 1] : kInvalidColumn;
}

// The starting column itself is not a candidate. An invalid start ends the search at once with
// kInvalidColumn.
TColumnIndex TVirtualTreeColumns::GetNextVisibleColumn(TColumnIndex column,
                                                       bool considerAllowFocus) const {
  TColumnIndex run = column;
  for (;;) {
    run = GetNextColumn(run);
    if (run < 0)
      return kInvalidColumn;
    const TVTColumnOptions options = Items(run).Options();
    if (options.Contains(coVisible) && (!considerAllowFocus || options.Contains(coAllowFocus)))
      return run;
  }
}

TColumnIndex TVirtualTreeColumns::GetPreviousVisibleColumn(TColumnIndex column,
                                                           bool considerAllowFocus) const {
  TColumnIndex run = column;
  for (;;) {
    run = GetPreviousColumn(run);
    if (run < 0)
      return kInvalidColumn;
    const TVTColumnOptions options = Items(run).Options();
    if (options.Contains(coVisible) && (!considerAllowFocus || options.Contains(coAllowFocus)))
      return run;
  }
}

int TVirtualTreeColumns::GetScrollWidth() const {
  int sum = 0;
  int count = 0;
  for (const auto& item : fItems)
    if (item->Options().Contains(coVisible) && !item->Options().Contains(coFixed)) {
      sum += item->Width();
      ++count;
    }
  // With no visible scrolling column there is no average to take, so the tree's indent serves as
  // the step and division by zero is avoided.
  if (count == 0)
    return static_cast<int>(fHeader.TreeView().Indent());
  // Under the default rounding mode halves go to the even number: widths 50 and 51 give 50, widths
  // 51 and 52 give 52.
  return static_cast<int>(std::nearbyint(static_cast<double>(sum) / count));
}

int TVirtualTreeColumns::GetVisibleFixedWidth() const {
  int sum = 0;
  for (const auto& item : fItems)
    if (item->Options().Contains(coVisible) && item->Options().Contains(coFixed))
      sum += item->Width();
  return sum;
}

bool TVirtualTreeColumns::IsValidColumn(TColumnIndex column) const {
  return column >= 0 && column < Count();
}

// The right edge of the last visible column in display order is the total. It uses fLeft rather
// than Left(), so scrolling has no effect: offset 50 plus width 40 gives 90.
int TVirtualTreeColumns::TotalWidth() const {
  if (Count() == 0 || fPositionToIndex.empty())
    return 0;
  TColumnIndex last = fPositionToIndex.back();
  if (!Items(last).Options().Contains(coVisible))
    last = GetPreviousVisibleColumn(last);
  if (last < 0)
    return 0;
  return Items(last).fLeft + Items(last).Width();
}

// ---------------------------------------------------------------------------------------------
// Header

TVTHeader::TVTHeader(TBaseVirtualTree& owner)
    : fOwner(owner), fColumns(std::make_unique<TVirtualTreeColumns>(*this)) {}

TVTHeader::~TVTHeader() = default;

void TVTHeader::SendUpdate() {
  TUpdateHeaderMessage message;
  fOwner.SendMessage(this, message);
}

bool TVTHeader::AllowFocus(TColumnIndex columnIndex) const {
  return fColumns->IsValidColumn(columnIndex) &&
         fColumns->Items(columnIndex).Options().Contains(coAllowFocus);
}

void TVTHeader::SetHeight(int value) {
  fHeight = value;
  SendUpdate();
}

void TVTHeader::SetDefaultHeight(int value) {
  value = std::clamp(value, fMinHeight, fMaxHeight);
  // The current height follows the default only while the two are equal, so this test must precede
  // the assignment to fDefaultHeight. A header at 25 with default 20 stays at 25.
  if (fHeight == fDefaultHeight)
    fHeight = value;
  fDefaultHeight = value;
  SendUpdate();
}

void TVTHeader::SetOptions(TVTHeaderOptions value) {
  if (value == fOptions)
    return;
  fOptions = value;
  SendUpdate();
}

TColumnIndex TVTHeader::MainColumn() const {
  return fColumns->Count() == 0 ? kNoColumn : fMainColumn;
}

void TVTHeader::SetMainColumn(TColumnIndex value) {
  const int count = fColumns->Count();
  // The empty case is separate because std::clamp requires its lower bound not to exceed the
  // upper, and count - 1 would be -1. With three columns, 7 becomes 2.
  value = count == 0 ? kNoColumn : std::clamp(value, 0, count - 1);
  if (value == fMainColumn)
    return;
  fMainColumn = value;
  fOwner.MainColumnMoved();
  // Without toExtendedFocus the focused column is tied to the main column and has to move with it.
  if (!fOwner.fOptions->SelectionOptions().Contains(toExtendedFocus))
    fOwner.fFocusedColumn = value;
  fOwner.Invalidate();
  SendUpdate();
}

void TVTHeader::SetSortColumn(TColumnIndex value) {
  ApplySortColumn(value);
}

void TVTHeader::ApplySortColumn(TColumnIndex value) {
  // kNoColumn is a permitted value here and means that no column is the sort column.
  value = std::clamp(value, kNoColumn, fColumns->Count() - 1);
  if (value == fSortColumn)
    return;
  fSortColumn = value;
  // Sorting happens at once only with toAutoSort on and no tree update running; otherwise just the
  // field changes.
  if (fOwner.fOptions->AutoOptions().Contains(toAutoSort) && fOwner.UpdateCount() == 0)
    fOwner.SortTree(fSortColumn, fSortDirection, true);
}

void TVTHeader::SetSortDirection(TSortDirection value) {
  if (value == fSortDirection)
    return;
  fSortDirection = value;
  if (fOwner.fOptions->AutoOptions().Contains(toAutoSort) && fOwner.UpdateCount() == 0)
    fOwner.SortTree(fSortColumn, fSortDirection, true);
}

void TVTHeader::Assign(const TVTHeader& source) {
  SetAutoSizeIndex(source.fAutoSizeIndex);
  fColumns->Assign(*source.fColumns);
  SetHeight(source.fHeight);
  // The columns must already be in place, because SetMainColumn and SetSortColumn clamp against
  // Count(). On an empty header both values would end up as kNoColumn.
  SetMainColumn(source.fMainColumn);
  SetOptions(source.fOptions);
  SetParentFont(source.fParentFont);
  SetSortColumn(source.fSortColumn);
  SetSortDirection(source.fSortDirection);
}

// ---------------------------------------------------------------------------------------------
// Options

void TCustomVirtualTreeOptions::SetPaintOptions(TVTPaintOptions value) {
  if (value == fPaintOptions)
    return;
  fPaintOptions = value;
  TUpdateGridTreeMessage message;
  fOwner.SendMessage(this, message);
}

void TCustomVirtualTreeOptions::SetMiscOptions(TVTMiscOptions value) {
  if (value == fMiscOptions)
    return;
  fMiscOptions = value;
  TUpdateGridTreeMessage message;
  fOwner.SendMessage(this, message);
}

void TCustomVirtualTreeOptions::SetSelectionOptions(TVTSelectionOptions value) {
  if (value == fSelectionOptions)
    return;
  const TVTSelectionOptions old = fSelectionOptions;
  const TVTSelectionOptions added = value - old;
  const TVTSelectionOptions removed = old - value;
  // Switching toMultiSelect either way clears the selection, as does adding a level or sibling
  // constraint, which the selected nodes might not meet. Dropping a constraint keeps the
  // selection.
  if (added.Contains(toMultiSelect) || removed.Contains(toMultiSelect) ||
      added.Contains(toLevelSelectConstraint) || added.Contains(toSiblingSelectConstraint))
    fOwner.ClearSelection();
  const TColumnIndex mainColumn = fOwner.Header().MainColumn();
  if (removed.Contains(toExtendedFocus) && fOwner.fFocusedColumn > 0)
    fOwner.fFocusedColumn = mainColumn;
  if (!value.Contains(toExtendedFocus))
    fOwner.fFocusedColumn = mainColumn;
  fSelectionOptions = value;
  TUpdateGridTreeMessage message;
  fOwner.SendMessage(this, message);
}

// Goes through the setters, so the target tree is notified of changes and may lose its selection
// under the rules of SetSelectionOptions.
void TCustomVirtualTreeOptions::AssignTo(TCustomVirtualTreeOptions& dest) const {
  dest.SetPaintOptions(fPaintOptions);
  dest.SetAutoOptions(fAutoOptions);
  dest.SetSelectionOptions(fSelectionOptions);
  dest.SetMiscOptions(fMiscOptions);
}

void TCustomStringTreeOptions::AssignTo(TCustomVirtualTreeOptions& dest) const {
  // The target may be a plain option set without string options. It then receives just the base
  // groups, copied by the qualified call below, which bypasses virtual dispatch and so does not
  // recurse.
  if (auto* strings = dynamic_cast<TCustomStringTreeOptions*>(&dest))
    strings->SetStringOptions(StringOptions());
  TCustomVirtualTreeOptions::AssignTo(dest);
}
