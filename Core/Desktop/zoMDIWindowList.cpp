/*
 * Builds the window list in stages: Prepare gathers a board's sheets, Rebuild turns them into
 * rows, ApplyFilter marks the visible rows, Resort makes the display order and Changed tells the
 * listener. A later change enters at the stage it touches, so a new filter starts at ApplyFilter
 * and a header click at Resort. fDisplayed holds indexes into fRows, so whatever adds or erases
 * rows has to run Resort before the listener reads them. The object also observes the desktop
 * system and drops rows as windows and sheets are removed.
 */
#include "Core/Desktop/zoMDIWindowList.h"

#include "Core/Desktop/zoMDI.h"
#include "Platform/Rtl/SameText.h"

#include <algorithm>

TWindowList::TWindowList(TMDISystem& system) : fSystem(system) {
  // The destructor detaches through the same reference, so the system has to outlive the list.
  fSystem.Attach(this);
}

TWindowList::~TWindowList() {
  fSystem.Detach(this);
}

void TWindowList::Prepare(TMDILayer* layer) {
  fAllSheets = true;
  fBoard = layer ? layer->Owner() : nullptr;
  fEntries.clear();
  fAllLayers.clear();
  fRows.clear();
  fDisplayed.clear();
  fSelected = nullptr;
  // Without a sheet, or with one that has no board, the list stays empty and OnChanged is not
  // called.
  if (!fBoard)
    return;
  // The sheet marked as on top is the one of the previous listing: on a first listing none,
  // so the entry without a sheet takes the on-top colour.
  auto colorOf = [this](TMDILayer* sheet) {
    if (sheet == fTopmostLayer)
      return kWindowListOnTopColor;
    if (sheet == fBoard->ActiveLayer())
      return kWindowListDefaultColor;
    return kWindowListOtherSheetColor;
  };
  // A board with only the on-top sheet and one user sheet gets no all-sheets entry; ShownEntry is
  // then -1 while all sheets are shown.
  if (fBoard->Count() > 2)
    fEntries.push_back(
        {TranslateMDIConst(QStringLiteral("ShowAllSheets"), QStringLiteral("[ Show all sheets ]")),
         -1, nullptr, colorOf(nullptr)});
  for (int i = 0; i < fBoard->Count(); ++i) {
    TMDILayer* sheet = fBoard->Item(i);
    fAllLayers.push_back(sheet);
    if (i > 0)
      fEntries.push_back({sheet->Caption(), sheet->Icon(), sheet, colorOf(sheet)});
  }
  fTopmostLayer = fBoard->Item(0);
  // Set so that ChooseEntry(-1) sees a change from this sheet to null. With null already here its
  // equality test would return early and no rows would be built.
  fActiveLayer = layer;
  ChooseEntry(-1);
}

int TWindowList::ShownEntry() const {
  // Showing all sheets is stored as a null fActiveLayer, which matches the entry whose Layer is
  // null.
  for (size_t i = 0; i < fEntries.size(); ++i)
    if (fEntries[i].Layer == fActiveLayer)
      return int(i);
  return -1;
}

void TWindowList::ChooseEntry(int entry) {
  TMDILayer* sheet =
      entry >= 0 && entry < int(fEntries.size()) ? fEntries[size_t(entry)].Layer : nullptr;
  if (sheet == fActiveLayer)
    return;
  fAllSheets = sheet == nullptr;
  fActiveLayer = sheet;
  Rebuild();
}

void TWindowList::Rebuild() {
  fRows.clear();
  std::vector<TMDILayer*> listed;
  if (fAllSheets)
    listed = fAllLayers;
  else if (!fAllLayers.empty())
    listed = {fAllLayers.front(), fActiveLayer};
  for (size_t position = 0; position < listed.size(); ++position) {
    TMDILayer* sheet = listed[position];
    if (!sheet)
      continue;
    for (int i = 0; i < sheet->Count(); ++i) {
      TMDIFrame* frame = sheet->Item(i);
      TRow row;
      row.Frame = frame;
      row.Caption = frame->Caption();
      StripInstancePrefix(row.Caption);
      row.ImageIndex = frame->ImageIndex;
      // Window 3 of the sheet at position 2 gets 2 * 65536 + 3 = 131075. Sheet order comes before
      // window order as long as a sheet holds fewer than 65536 windows.
      row.CreationOrderIndex = int(position) * 65536 + i;
      fRows.push_back(std::move(row));
    }
  }
  // The selection is kept as a frame, not a row number, so it survives a rebuild that moves its
  // row and is cleared only when the frame has no row any more.
  if (SelectedRow() < 0)
    fSelected = nullptr;
  // The filter stays as typed and applies to the new rows.
  ApplyFilter();
  Resort();
  Changed();
}

void TWindowList::SetCaptionFilter(const QString& value) {
  // Matching ignores case, so a value that differs only in case would give the same rows.
  if (value.compare(fCaptionFilter, Qt::CaseInsensitive) == 0)
    return;
  fCaptionFilter = value;
  ApplyFilter();
  Resort();
  Changed();
}

void TWindowList::ApplyFilter() {
  for (TRow& row : fRows)
    row.Visible =
        fCaptionFilter.isEmpty() || row.Caption.contains(fCaptionFilter, Qt::CaseInsensitive);
}

void TWindowList::Resort() {
  fDisplayed.clear();
  for (size_t i = 0; i < fRows.size(); ++i)
    if (fRows[i].Visible)
      fDisplayed.push_back(int(i));
  if (fSortColumn < 0)
    return; // the rows are kept in listing order
  // Keys are made once per visible row and indexed by row number, so the comparison does not fetch
  // texts again. Upper case makes the order ignore case.
  std::vector<QString> keys(fRows.size());
  for (int i : fDisplayed)
    keys[size_t(i)] = Text(i, fSortColumn).toUpper();
  // Rows with equal keys stay in listing order in both directions, because the comparison is
  // strict and the sort is stable.
  std::stable_sort(fDisplayed.begin(), fDisplayed.end(), [&](int left, int right) {
    const int order = keys[size_t(left)].compare(keys[size_t(right)]);
    return fAscending ? order < 0 : order > 0;
  });
}

QString TWindowList::Text(int row, int column) const {
  const TRow& item = fRows.at(size_t(row));
  if (column <= 0)
    return item.Caption;
  TMDILayer* sheet = item.Frame->Layer();
  QString name = sheet ? sheet->DisplayName() : QString();
  // The on-top sheet's identifier is replaced by a translated text here, so sorting by this column
  // uses the text that is shown.
  if (CompareIdentifiers(name, u"[AlwaysOnTop]") == 0)
    return TranslateMDIConst(QStringLiteral("AlwaysOnTopSheet"),
                             QStringLiteral("[ On top of all sheets ]"));
  return name;
}

TAlphaColor TWindowList::TextColor(int row, int column, bool selectedInFocus) const {
  if (selectedInFocus)
    return kWindowListDefaultColor;
  const TMDILayer* sheet = fRows.at(size_t(row)).Frame->Layer();
  // This test comes before the next one, which would give an on-top sheet that is not active the
  // other-sheet colour.
  if (column == 1 && sheet == fTopmostLayer)
    return kWindowListOnTopColor;
  if (column != 0 && fBoard && sheet != fBoard->ActiveLayer())
    return kWindowListOtherSheetColor;
  return kWindowListTextColor;
}

int TWindowList::SheetIcon(int row) const {
  const TMDILayer* sheet = fRows.at(size_t(row)).Frame->Layer();
  return sheet ? sheet->Icon() : -1;
}

void TWindowList::HeaderClick(int column) {
  if (column != fSortColumn) {
    fSortColumn = column;
    fAscending = true;
  } else if (fAscending) {
    fAscending = false;
  } else {
    fSortColumn = -1;
    fAscending = true;
  }
  Resort();
  Changed();
}

int TWindowList::IncrementalSearch(const QString& text) const {
  if (text.isEmpty())
    return -1;
  // The search follows display order, but the result is an index into fRows, not a position in
  // fDisplayed.
  for (int i : fDisplayed)
    if (fRows[size_t(i)].Caption.startsWith(text, Qt::CaseInsensitive))
      return i;
  return -1;
}

int TWindowList::SelectedRow() const {
  if (!fSelected)
    return -1;
  for (size_t i = 0; i < fRows.size(); ++i)
    if (fRows[i].Frame == fSelected)
      return int(i);
  return -1;
}

void TWindowList::MDIEvent(const TMDIEvent& event) {
  // The board index is checked before Item uses it, and events of another system are ignored.
  if (event.Owner != &fSystem || event.Board < 0 || event.Board >= fSystem.Count())
    return;
  const TMDIBoard* board = fSystem.Item(event.Board);
  if (board != fBoard)
    return;
  // The notices come while the sheet or window is still in place, so their indexes name it.
  if (event.Event == mdiFrameRemove && event.Layer >= 0 && event.Layer < board->Count()) {
    const TMDILayer* sheet = board->Item(event.Layer);
    if (event.Frame >= 0 && event.Frame < sheet->Count())
      DropFrame(sheet->Item(event.Frame));
  } else if (event.Event == mdiLayerRemove && event.Layer >= 0 && event.Layer < board->Count()) {
    DropLayer(board->Item(event.Layer));
  } else if (event.Event == mdiBoardRemove) {
    // The pointers into the board are dropped before the listener is told, so it finds an empty
    // list. The filter and the sort column stay.
    fBoard = nullptr;
    fActiveLayer = fTopmostLayer = nullptr;
    fSelected = nullptr;
    fAllLayers.clear();
    fEntries.clear();
    fRows.clear();
    fDisplayed.clear();
    Changed();
  }
}

void TWindowList::DropFrame(const TMDIFrame* frame) {
  const auto gone = std::remove_if(fRows.begin(), fRows.end(),
                                   [frame](const TRow& row) { return row.Frame == frame; });
  if (gone == fRows.end())
    return;
  fRows.erase(gone, fRows.end());
  if (fSelected == frame)
    fSelected = nullptr;
  // Erasing a row shifts the indexes behind it, so the display order is made anew.
  Resort();
  Changed();
}

void TWindowList::DropLayer(const TMDILayer* layer) {
  // SelectedRow comes first so that fSelected is dereferenced only while a row still names it.
  if (SelectedRow() >= 0 && fSelected->Layer() == layer)
    fSelected = nullptr;
  // This reads each row's frame, so it relies on the notice arriving while the sheet's windows
  // still exist.
  std::erase_if(fRows, [layer](const TRow& row) { return row.Frame->Layer() == layer; });
  // The sheet must leave this list before the Rebuild below, which would otherwise list its
  // windows again.
  std::erase(fAllLayers, layer);
  std::erase_if(fEntries, [layer](const TSheetEntry& entry) { return entry.Layer == layer; });
  if (fActiveLayer == layer) {
    // The sheet shown goes: all sheets are shown instead.
    fActiveLayer = nullptr;
    fAllSheets = true;
    Rebuild();
    return;
  }
  Resort();
  Changed();
}

void TWindowList::Changed() {
  if (OnChanged)
    OnChanged();
}
