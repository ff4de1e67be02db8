#pragma once
// The "Setup Sheets" dialog without widgets. It edits a working copy of the active board:
// sheets are added, deleted, renamed and reordered, windows are moved between sheets, pinned
// to the on-top sheet or back, and closed; the sheet captions option is set. Nothing reaches
// the real board until Apply, which first checks that no sheet holds more than 200 windows
// and then makes the real board equal to the copy in one step.
//
// Rows: sheet row i is user sheet i + 1 of the copy; window rows 0 .. FixedChildCount() - 1
// are the on-top windows, the rows after them the windows of the sheet shown. A window closed
// elsewhere while the dialog is open leaves the copy, so Apply never brings it back.

#include "libraries/TarvoControls/Source/MDIModel.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TMDIManager;

class TSetupSheets : public IMDIObserver {
 public:
  explicit TSetupSheets(TMDIManager& manager);
  ~TSetupSheets() override;
  TSetupSheets(const TSetupSheets&) = delete;
  TSetupSheets& operator=(const TSetupSheets&) = delete;

  TMDIBoard& Source() const { return *fSource; }
  TMDIBoard& Target() const { return *fTarget; }
  bool Modified() const { return fModified; }

  // ---- Sheet rows
  int SheetRowCount() const { return fTarget->Count() - 1; }
  // Null for no row or a row beyond the copy's sheets.
  TMDILayer* SheetOf(int row) const;
  // The sheet row whose windows are shown; -1 for none.
  int ShownRow() const { return fShownRow; }
  void ShowSheet(int row);

  // ---- Window rows
  int FixedChildCount() const { return fFixed; }
  int WindowRowCount() const;
  TMDIFrame* WindowOf(int row) const;
  bool IsOnTopRow(int row) const { return row >= 0 && row < fFixed; }
  // The caption without its instance prefix.
  QString WindowText(int row) const;
  // "Windows of %s:", "( Windows per sheet: %d )" and "On top of all sheets (%d)" filled in.
  QString ChildrenText() const;
  QString WindowCountText() const;
  QString OnTopText() const;

  // ---- Actions
  bool CanDeleteSheet(int row) const { return SheetOf(row) && SheetRowCount() >= 2; }
  bool CanRenameSheet(int row) const { return SheetOf(row) != nullptr; }
  // A new sheet after the sheet of `row` (-1: before the first) through the desktop's sheet
  // editor; its row, or -1 when cancelled.
  int AddSheet(int row);
  // Asks first ("Delete sheet '%s' and close all windows on it?", No the default); the row
  // to select afterwards, or -1 when nothing was deleted.
  int DeleteSheet(int row);
  // `edit` changes the sheet (the sheet edit dialog) and says whether it did.
  bool RenameSheet(int row, const std::function<bool(TMDILayer*)>& edit);
  // Drops of sheet rows and of window rows on the sheet row `target`.
  bool CanDrop(int target, int focusedSheetRow) const;
  void MoveSheet(int row, int target);
  // The selected window rows that are not on-top rows move to the end of the target sheet.
  void MoveWindows(const std::vector<int>& rows, int target);
  // Pins a window of the shown sheet (to the end of the on-top sheet) or unpins an on-top one
  // (to the front of the shown sheet); the row to focus afterwards, -1 when nothing moved.
  int Pin(int row);
  void CloseWindows(const std::vector<int>& rows);

  bool ShowCaptions() const { return fShowCaptions; }
  void SetShowCaptions(bool value);

  // Nothing without a change. A sheet with more than 200 windows stops it with a message
  // naming the sheet (its row in `limitRow`, -1 for the on-top sheet) and nothing is applied:
  // false. Otherwise the real board becomes the copy.
  bool Apply(int* limitRow = nullptr);

  // Told whenever the rows changed outside the dialog (a window closed elsewhere).
  std::function<void()> OnChanged;

  void MDIEvent(const TMDIEvent& event) override;

 private:
  void Recount() { fFixed = fTarget->Item(0)->Count(); }

  TMDIManager& fManager;
  TMDIBoard* fSource;
  std::unique_ptr<TMDIBoard> fTarget;
  int fFixed = 0;
  int fShownRow = -1;
  bool fModified = false;
  bool fShowCaptions = true;
  bool fApplying = false;
};
