#pragma once
// The "Go To Window" list without widgets: the windows of one board as rows (window caption,
// sheet), narrowed by a caption filter and by sheet, sorted by a header column or kept in
// listing order, and searched by typed text.
//
// The list follows its desktop system: a window removed from its sheet while the list is open
// (closed, or moved away) drops its row at once, so no row ever names a freed frame.

#include "libraries/TarvoControls/Source/MDIModel.h"

#include <QString>
#include <functional>
#include <vector>

// Text colours of the list and its sheet selector (ARGB).
inline constexpr TAlphaColor kWindowListOnTopColor = 0xFF0066CC;
inline constexpr TAlphaColor kWindowListOtherSheetColor = 0xFF808080;
inline constexpr TAlphaColor kWindowListTextColor = 0xFF000000;
// An entry of the sheet selector drawn in the widget's own colour.
inline constexpr TAlphaColor kWindowListDefaultColor = 0;

class TWindowList : public IMDIObserver {
 public:
  struct TSheetEntry {
    QString Caption;
    int Icon = -1;
    TMDILayer* Layer = nullptr; // null: all sheets
    TAlphaColor Color = kWindowListDefaultColor;
  };
  struct TRow {
    TMDIFrame* Frame = nullptr;
    QString Caption; // without the instance prefix
    int ImageIndex = -1;
    // Sheet position among the listed sheets * 65536 + window index on its sheet.
    int CreationOrderIndex = 0;
    bool Visible = true;
  };

  explicit TWindowList(TMDISystem& system);
  ~TWindowList() override;
  TWindowList(const TWindowList&) = delete;
  TWindowList& operator=(const TWindowList&) = delete;

  // Lists the board of `layer`, all sheets shown; the selector's entries are made afresh.
  void Prepare(TMDILayer* layer);

  TMDIBoard* Board() const { return fBoard; }
  const std::vector<TSheetEntry>& SheetEntries() const { return fEntries; }
  // The entry of the sheet shown (the all-sheets entry when all are shown); -1 when none.
  int ShownEntry() const;
  // Shows the sheet of the entry (with the on-top sheet), or all sheets for the entry
  // without a sheet; -1 also shows all.
  void ChooseEntry(int entry);
  TMDILayer* ShownLayer() const { return fActiveLayer; }
  bool ShowsAllSheets() const { return fAllSheets; }

  const QString& CaptionFilter() const { return fCaptionFilter; }
  void SetCaptionFilter(const QString& value);

  // Every row, hidden ones included, in listing order.
  const std::vector<TRow>& Rows() const { return fRows; }
  // The visible rows in display order (sorted when a sort column is set), as indexes into
  // Rows().
  const std::vector<int>& Displayed() const { return fDisplayed; }
  QString Text(int row, int column) const;
  TAlphaColor TextColor(int row, int column, bool selectedInFocus) const;
  int SheetIcon(int row) const;

  // -1: listing order.
  int SortColumn() const { return fSortColumn; }
  bool SortAscending() const { return fAscending; }
  // A new column sorts ascending, the sort column then descending, then listing order again.
  void HeaderClick(int column);

  // The first displayed row whose caption starts with `text`, whatever the case; -1 when
  // none or `text` is empty.
  int IncrementalSearch(const QString& text) const;

  // The selected row's frame; null when none is selected (or its row went).
  TMDIFrame* Selected() const { return fSelected; }
  void SetSelected(TMDIFrame* frame) { fSelected = frame; }
  int SelectedRow() const;

  // Told after every change of Rows() or Displayed().
  std::function<void()> OnChanged;

  void MDIEvent(const TMDIEvent& event) override;

 private:
  void Rebuild();
  void ApplyFilter();
  void Resort();
  void DropFrame(const TMDIFrame* frame);
  void DropLayer(const TMDILayer* layer);
  void Changed();

  TMDISystem& fSystem;
  TMDIBoard* fBoard = nullptr;
  TMDILayer* fActiveLayer = nullptr;
  TMDILayer* fTopmostLayer = nullptr;
  std::vector<TMDILayer*> fAllLayers;
  std::vector<TSheetEntry> fEntries;
  bool fAllSheets = true;
  QString fCaptionFilter;
  std::vector<TRow> fRows;
  std::vector<int> fDisplayed;
  int fSortColumn = -1;
  bool fAscending = true;
  TMDIFrame* fSelected = nullptr;
};
