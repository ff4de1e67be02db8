/*
 * Keeps the edits to a board's sheets in a copy and addresses them by rows that a view can use
 * directly. Index 0 of the board is the on-top sheet, so a sheet row is one less than its board
 * index, and fFixed caches how many window rows belong to that sheet. Window rows also depend on
 * fShownRow, so ShowSheet decides what WindowOf, Pin and MoveWindows act on. Apply assigns the
 * copy to the real board, while MDIEvent removes windows from the copy that close in the meantime.
 */
#include "Core/Desktop/zoMDISetupSheets.h"

#include "Base/TaskDialogs.h"
#include "Core/Desktop/zoMDI.h"

#include <algorithm>

TSetupSheets::TSetupSheets(TMDIManager& manager)
    : fManager(manager), fSource(manager.ActiveBoard()) {
  check(fSource != nullptr, "The desktop has no board to set up");
  auto copy = std::make_unique<TZOBoard>();
  copy->CreateCopy(*fSource);
  fTarget = std::move(copy);
  fShowCaptions = manager.Host().ShowLayerCaptions();
  Recount();
  // Attached last, because MDIEvent needs fTarget to be in place.
  fManager.Attach(this);
}

TSetupSheets::~TSetupSheets() {
  fManager.Detach(this);
}

TMDILayer* TSetupSheets::SheetOf(int row) const {
  if (row < 0 || row + 1 >= fTarget->Count())
    return nullptr;
  return fTarget->Item(row + 1);
}

void TSetupSheets::ShowSheet(int row) {
  fShownRow = SheetOf(row) ? row : -1;
}

int TSetupSheets::WindowRowCount() const {
  const TMDILayer* shown = SheetOf(fShownRow);
  return fFixed + (shown ? shown->Count() : 0);
}

// With 2 on-top windows, rows 0 and 1 come from the on-top sheet and row 3 is item 1 of the shown
// sheet.
TMDIFrame* TSetupSheets::WindowOf(int row) const {
  if (row < 0)
    return nullptr;
  if (row < fFixed)
    return fTarget->Item(0)->Item(row);
  const TMDILayer* shown = SheetOf(fShownRow);
  if (!shown || row - fFixed >= shown->Count())
    return nullptr;
  return shown->Item(row - fFixed);
}

QString TSetupSheets::WindowText(int row) const {
  const TMDIFrame* frame = WindowOf(row);
  QString caption = frame ? frame->Caption() : QString();
  StripInstancePrefix(caption);
  return caption;
}

QString TSetupSheets::ChildrenText() const {
  const TMDILayer* shown = SheetOf(fShownRow);
  return QStringLiteral("Windows of %1:").arg(shown ? shown->DisplayName() : QString());
}

QString TSetupSheets::WindowCountText() const {
  return QStringLiteral("( Windows per sheet: %1 )").arg(WindowRowCount() - fFixed);
}

QString TSetupSheets::OnTopText() const {
  return QStringLiteral("On top of all sheets (%1)").arg(fFixed);
}

int TSetupSheets::AddSheet(int row) {
  // For row 1 the new sheet goes in at index 3; without a valid row it goes in at index 1, ahead
  // of the user sheets. fShownRow is left alone, so the caller has to show the new row.
  const int position = SheetOf(row) ? row + 1 : 0; // the focused sheet's index
  TMDILayer* layer = fManager.AppendLayer(fTarget.get(), position + 1);
  if (!layer)
    return -1;
  fModified = true;
  return layer->Index() - 1;
}

int TSetupSheets::DeleteSheet(int row) {
  TMDILayer* sheet = SheetOf(row);
  if (!sheet || !CanDeleteSheet(row))
    return -1;
  const QString text = TranslateMDIConst(QStringLiteral("DeleteSheet"),
                                         QStringLiteral("Delete sheet '%s' and close all "
                                                        "windows on it?"))
                           .replace(QStringLiteral("%s"), sheet->DisplayName());
  if (TaskMessageDlg(text, zoConfirmation, {mrYes, mrNo}, 0, mrNo) != mrYes)
    return -1;
  int index = row + 1;
  fTarget->Delete(index);
  Recount();
  // Picks the sheet that moved up into the gap, or the new last one. Deleting the last of 3 rows
  // leaves Count() at 3, so index falls from 3 to 2 and row 1 is returned.
  index = std::min(index, fTarget->Count() - 1);
  fModified = true;
  ShowSheet(index - 1);
  return index - 1;
}

bool TSetupSheets::RenameSheet(int row, const std::function<bool(TMDILayer*)>& edit) {
  TMDILayer* sheet = SheetOf(row);
  if (!sheet || !edit || !edit(sheet))
    return false;
  fModified = true;
  return true;
}

bool TSetupSheets::CanDrop(int target, int focusedSheetRow) const {
  return SheetOf(target) != nullptr && target != focusedSheetRow;
}

void TSetupSheets::MoveSheet(int row, int target) {
  if (!SheetOf(row) || !SheetOf(target) || row == target)
    return;
  fTarget->MoveTo(row + 1, target + 1);
  if (fShownRow == row)
    fShownRow = target;
  fModified = true;
}

void TSetupSheets::MoveWindows(const std::vector<int>& rows, int target) {
  TMDILayer* to = SheetOf(target);
  if (!to || target == fShownRow)
    return;
  // Duplicates must go, since after a move the same row number names the next window.
  std::vector<int> sorted = rows;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  // From the last to the first, so that the rows still to move keep their numbers.
  for (auto at = sorted.rbegin(); at != sorted.rend(); ++at)
    if (!IsOnTopRow(*at))
      if (TMDIFrame* frame = WindowOf(*at))
        frame->SetLayer(to);
  fModified = true;
}

// Adjusts fFixed in step with the move and returns the window's new row. With 2 on-top windows,
// unpinning gives fFixed 1 and row 1, the shown sheet's first; pinning gives fFixed 3 and row 2,
// the last on-top row.
int TSetupSheets::Pin(int row) {
  TMDIFrame* frame = WindowOf(row);
  TMDILayer* shown = SheetOf(fShownRow);
  if (!frame || !shown)
    return -1;
  TMDILayer* onTop = fTarget->Item(0);
  int focus = 0;
  if (row < fFixed) {
    shown->Insert(0, onTop->Remove(frame));
    --fFixed;
    focus = fFixed;
  } else {
    onTop->Insert(onTop->Count(), shown->Remove(frame));
    ++fFixed;
    focus = fFixed - 1;
  }
  fModified = true;
  return focus;
}

void TSetupSheets::CloseWindows(const std::vector<int>& rows) {
  // Pointers are collected before anything is freed, because freeing a window renumbers the rows
  // after it. A row given twice must not be freed twice.
  std::vector<TMDIFrame*> frames;
  for (int row : rows)
    if (TMDIFrame* frame = WindowOf(row))
      frames.push_back(frame);
  std::sort(frames.begin(), frames.end());
  frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
  for (TMDIFrame* frame : frames)
    frame->Free();
  Recount();
  fModified = true;
}

void TSetupSheets::SetShowCaptions(bool value) {
  fShowCaptions = value;
  if (value != fManager.Host().ShowLayerCaptions())
    fModified = true;
}

bool TSetupSheets::Apply(int* limitRow) {
  if (limitRow)
    *limitRow = -1;
  if (!fModified)
    return true;
  fManager.Host().SetShowLayerCaptions(fShowCaptions);
  for (int i = 0; i < fTarget->Count(); ++i) {
    const TMDILayer* sheet = fTarget->Item(i);
    if (sheet->Count() <= kMaxWindowsPerSheet)
      continue;
    if (limitRow)
      *limitRow = i - 1;
    if (i > 0)
      ShowSheet(i - 1);
    // The name is filled in last, so a %d within a sheet's name stays as it is.
    const QString text =
        TranslateMDIConst(QStringLiteral("WindowLimit"),
                          QStringLiteral("No more than %d windows can be on '%s' sheet"))
            .replace(QStringLiteral("%d"), QString::number(kMaxWindowsPerSheet))
            .replace(QStringLiteral("%s"), sheet->DisplayName());
    const QString explanation = TranslateMDIConst(
        QStringLiteral("RearrangeWindows"),
        QStringLiteral("Move excessive windows to another sheets or close unnecessary."));
    TaskMessageDlg(text, zoInformation, {mrClose}, 0, mrNone, nullptr, explanation);
    return false;
  }
  // MDIEvent stands aside while this is set, so closings reported during Assign cannot alter
  // fTarget while it is being read.
  fApplying = true;
  fManager.BeginWork(mdiRegular, 0);
  try {
    fSource->Assign(*fTarget);
    // The copy's entries take the real windows' captions, as Apply may be used again.
    for (int i = 0; i < fTarget->Count(); ++i)
      for (int j = 0; j < fTarget->Item(i)->Count(); ++j) {
        TMDIFrame* entry = fTarget->Item(i)->Item(j);
        if (const TMDIFrame* real = fSource->FindFrame(entry->Child()))
          entry->SetCaption(real->Caption());
      }
    fManager.UpdateLayers();
  } catch (...) {
    // EndWork has to match BeginWork on failure too. fModified stays true, so Apply can be tried
    // again.
    fManager.EndWork();
    fApplying = false;
    throw;
  }
  fManager.EndWork();
  fApplying = false;
  fModified = false;
  return true;
}

void TSetupSheets::MDIEvent(const TMDIEvent& event) {
  if (fApplying || event.Event != mdiFrameClosed || event.Owner != &fManager || event.Board < 0 ||
      event.Board >= fManager.Count())
    return;
  const TMDIBoard* board = fManager.Item(event.Board);
  if (board != fSource || event.Layer < 0 || event.Layer >= board->Count())
    return;
  const TMDILayer* layer = board->Item(event.Layer);
  if (event.Frame < 0 || event.Frame >= layer->Count())
    return;
  // The copy may hold the window on another sheet or row by now, so its entry is found through
  // Child() and not by the event's indexes.
  TMDIFrame* entry = fTarget->FindFrame(layer->Item(event.Frame)->Child());
  if (!entry)
    return;
  entry->Free();
  Recount();
  if (OnChanged)
    OnChanged();
}
