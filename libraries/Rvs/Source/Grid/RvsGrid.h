#pragma once
// TCustomRvsGrid: the grid that shows one data-table view. Every row is a record of the view
// in the view's order; every grid column shows the table column its Mapping names. The grid
// fills and refreshes itself from the view's notifications, keeps the focused record, the
// check list and the selection across refreshes, sorts from the header, searches as the user
// types and copies its cells as text.
//
// The model keeps no cell texts: every text is formatted from the view's record of the row
// when it is asked for. A view that is not actual counts as empty (no rows, no texts, no
// search hits, no copy).
//
// GUI thread only; the view's notifications arrive synchronously on it.

#include "libraries/Rvs/Source/Data/RvsBookmarks.h"
#include "libraries/Rvs/Source/Data/RvsExport.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsStylers.h"
#include "libraries/TarvoControls/Source/TarvoGrid.h"

#include <QString>
#include <cstdint>
#include <memory>

class IProgressIndicator;
class TCustomRvsGrid;
class TRvsGridModel;

enum TRvsGridOption : uint8_t { egoShowHiddenFields, egoSkipRendering };
using TRvsGridOptions = uint8_t;
constexpr TRvsGridOptions RvsGridOptionBit(TRvsGridOption option) {
  return TRvsGridOptions(1u << option);
}
enum TRvsSearchMode : uint8_t { rsmGrid, rsmView };
enum TTextShortenStyle : uint8_t { tsAuto, tsAsterisk, tsEllipsis };

// The data-type classes the grid aligns, measures and shortens by.
bool IsGridStringType(TRvsDataType type);
bool IsGridNumericType(TRvsDataType type);
bool IsGridCentredType(TRvsDataType type);
bool IsGridAsteriskType(TRvsDataType type);

// A cell renderer of a table column (TRvsColumn::Renderer).
class IRvsRender : public virtual IInterface {
 public:
  // May change the optimal width of the column.
  virtual void Adjust(int& width) = 0;
  // Prepares a cell before drawing (colours of the canvas); false stops the drawing of the
  // cell.
  virtual bool Format(ICanvas& canvas, TRvsColumn* column, TRvsRecord* row, const TRect& rect) = 0;
  // Draws the cell; true when no text is to be drawn after it. `rect` starts as the cell and
  // may be narrowed: the cell's text then goes into what is left of it.
  virtual bool Render(ICanvas& canvas, TRvsColumn* column, TRvsRecord* row, TRect& rect) = 0;
};

// A grid column bound by name to a column of the view's table.
class TRvsGridColumn : public TVornGridColumn {
 public:
  explicit TRvsGridColumn(TVornGridColumns& collection) : TVornGridColumn(collection) {}

  TCustomRvsGrid* RvsGrid() const;
  const QString& Mapping() const { return fMapping; }
  // A different name re-binds the column at once.
  void SetMapping(const QString& value);
  // The table column found for Mapping in the view's table; null without one.
  TRvsColumn* Binding() const { return fBinding; }
  TTextShortenStyle Shorten = tsAuto;
  // Made by the grid from the view (freed on every new source), not by the program.
  bool AutoCreated() const { return fAutoCreated; }
  void SetAutoCreated(bool value) { fAutoCreated = value; }

  // Looks the binding up again.
  void Rebind();
  // Takes caption, hint and alignment defaults from the binding.
  void UpdateDefaults();
  // The renderer of the binding when it is in use; null otherwise.
  IRvsRender* Renderer() const;

  int GetSortMode() const override;
  int DefaultWidth() const override;
  int OptimalWidth() const override { return OptimalWidth(0); }
  // The widest cell text, measured for at most `maxMeasuringTime` ms (32 when 0) beyond the
  // displayed rows, which are always measured; within [MinWidth, MaxWidth].
  int OptimalWidth(unsigned maxMeasuringTime) const;

 private:
  int CellWidth(const QString& text) const;

  QString fMapping;
  TRvsColumn* fBinding = nullptr;
  bool fAutoCreated = false;
};

class TRvsGridColumns : public TVornGridColumns {
 public:
  using TVornGridColumns::TVornGridColumns;
  TRvsGridColumn* Items(int index) const {
    return static_cast<TRvsGridColumn*>(TVornGridColumns::Items(index));
  }
  TRvsGridColumn* Add() { return static_cast<TRvsGridColumn*>(TVornGridColumns::Add()); }
  // The first column whose Mapping equals `name` without regard to case; null when none.
  TRvsGridColumn* Find(const QString& name) const;
};

// The view link that hands the view's notifications to the model.
class TRvsGridLink : public TRvsViewLink {
 public:
  explicit TRvsGridLink(TRvsGridModel* owner);
  TRvsGridModel* Owner() const { return fOwner; }
  void HandleEvent(PRvsEvent event) override;

 private:
  TRvsGridModel* fOwner;
};

class TRvsGridModel : public TVornGridModel {
 public:
  TRvsGridModel();
  ~TRvsGridModel() override;

  TCustomRvsGrid* RvsGrid() const;
  TRvsGridLink& Link() { return fLink; }
  TRvsView* View() const { return fLink.View(); }
  void SetView(TRvsView* view) { fLink.SetView(view); }
  // The view when it is there and actual, else null.
  TRvsView* ActualView() const;
  TRvsTable* Table() const { return fTable; }
  TRvsRecord* FocusedRecord() const { return fFocusedRecord; }
  TRvsGridBookmarks* CheckList() const { return fCheckList.get(); }
  TRvsGridBookmarks* Selection() const { return fSelection.get(); }

  std::unique_ptr<TVornGridColumn> CreateGridColumn(TVornGridColumns& collection) override;

 private:
  friend class TRvsGridLink;
  friend class TCustomRvsGrid;
  class TSexton;

  void HandleEvent(const TRvsEvent& event);
  void AttachTable(TRvsTable* table);
  void BindColumns();
  void SetupFromView();
  void UpdateCallTime();
  void RecordGone(TRvsRecord* record);
  // Drops the focused record when the actual view no longer holds it.
  void ForgetFocusedRecordIfGone();
  void TableGone(TRvsTable* table);

  TRvsGridLink fLink{this};
  TRvsTable* fTable = nullptr;
  TRvsRecord* fFocusedRecord = nullptr;
  std::unique_ptr<TRvsGridBookmarks> fCheckList;
  std::unique_ptr<TRvsGridBookmarks> fSelection;
  InterfacePtr<IRvsSexton> fSexton;
  bool fClosing = false;
};

class TCustomRvsGrid : public TCustomVornGrid, public IRvsStyledGrid {
 public:
  TCustomRvsGrid();
  ~TCustomRvsGrid() override;

  TRvsGridModel& Model() const { return static_cast<TRvsGridModel&>(TCustomVornGrid::Model()); }
  TRvsGridColumns& Columns() const {
    return static_cast<TRvsGridColumns&>(TCustomVornGrid::Columns());
  }
  TRvsView* View() const { return Model().View(); }
  void SetView(TRvsView* view) { Model().SetView(view); }
  TRvsGridBookmarks* CheckList() const { return Model().CheckList(); }
  TRvsGridBookmarks* Selection() const { return Model().Selection(); }
  TRvsRecord* FocusedRow() const { return Model().FocusedRecord(); }
  // The focus stops following its record and keeps its place: for an owner about to replace
  // the view's records while the table holds its events back (no delete reaches the grid).
  void ForgetFocusedRecord() { Model().fFocusedRecord = nullptr; }

  TRvsGridOptions OptionsEx() const { return fOptionsEx; }
  void SetOptionsEx(TRvsGridOptions value);
  TRvsSearchMode SearchMode = rsmGrid;
  TRvsGridTextEvent OnGetText;
  TRvsGridSizeEvent OnOptimize;
  // Adjusts the automatic width of a column the user has not sized (the width its data type
  // and caption give arrives in `width`); the grid asks it at every layout.
  TRvsGridSizeEvent OnDefaultWidth;
  // Raised for a data cell of a bound column after OnRenderCell, before the column's renderer
  // and the cell's text: both are drawn in `rect` as the handler leaves it, so a handler that
  // draws a picture beside the text moves the rectangle's edge past it.
  std::function<void(TCustomRvsGrid& sender, ICanvas& canvas, TRect& rect, TPoint cell,
                     TTarvoDrawStates states)>
      OnRenderCellRect;
  TRvsGridTextEvent& TextEvent() override { return OnGetText; }
  TRvsGridSizeEvent& SizeEvent() override { return OnOptimize; }

  TRvsGridColumn* ColumnByCell(int col) const {
    return static_cast<TRvsGridColumn*>(TCustomVornGrid::ColumnByCell(col));
  }
  // The view's record of a row; null outside the rows or without an actual view.
  TRvsRecord* RecordOf(int row) const;
  // The record's text for the column of display column cell.X, through OnGetText; empty
  // without a view or a binding.
  QString GetCellText(TPoint cell);

  // The text a copy puts on the clipboard: with `extendedContent` a header line (the captions
  // the header shows when `columnNames`, else the mappings) and one line per record of the
  // view, the visible columns only, cells separated by tabs, lines ended by CR LF; without it
  // the current cell's text alone.
  // Numbers are copied without group separators. Empty without an actual view, without
  // display columns, or (plain copy) without a current cell.
  QString CopyText(bool columnNames, bool extendedContent);
  // Puts CopyText on the installed clipboard; nothing when it is empty.
  void CopyToClipboard(bool columnNames, bool extendedContent);
  // Shows the progress of copies with extendedContent, a step per record; the owner's (not
  // owned), none by default.
  IProgressIndicator* ProgressIndicator = nullptr;
  // Every visible column gets its optimal width, within a budget of 500 ms in all.
  void OptimizeColumns();
  int GetDesiredHeight(int count) const;
  int DesiredWidth() const;

  void CreateSelection() override;
  void DeleteSelection() override;
  void CreateCheckList() override;
  void DeleteCheckList() override;
  ITarvoBookmarks* GetCheckListBookmarks() override { return CheckList(); }
  ITarvoBookmarks* GetSelectionBookmarks() override { return Selection(); }
  bool FormatCell(ICanvas& canvas, const TRect& rect, TPoint cell,
                  TTarvoDrawStates states) override;
  void RenderCell(ICanvas& canvas, const TRect& rect, TPoint cell,
                  TTarvoDrawStates states) override;
  int IncrementalSearch(TVornGridColumn* column, const QString& text) override;
  // The hint of the column's renderer in use, else of its formatter, for the cell's record
  // (IHintProvider); empty when neither gives one.
  QString GetCellHint(TPoint cell) override;
  void DoClickCell(TPoint cell) override;
  void DoFocusCell(TPoint cell) override;
  void FixFocus() override;

  // The width of the vertical scroll bar while one shows; 0 headless.
  virtual int VerticalScrollBarWidth() const { return 0; }

 protected:
  std::unique_ptr<TVornGridColumns> CreateColumns() override;
  // Draws a cell's text in the column's alignment; a text wider than the cell becomes as
  // many "*" as it has characters (tsAsterisk, or tsAuto for numbers, dates and times) or
  // is cut with an ellipsis.
  virtual void DrawCellText(ICanvas& canvas, const TRect& rect, TRvsGridColumn* column,
                            const QString& text);

 private:
  // The order a header click on `column` gives the view.
  QString ClickedOrder(TRvsGridColumn* column, bool ctrl) const;
  QString CopyCellText(TPoint cell);

  TRvsGridOptions fOptionsEx = 0;
};

// Delimited text whose values are the grid's cell texts as shown, written as Windows-1251
// bytes (a character the code page lacks becomes "?"): the form of a grid saved to a file.
// The exported fields are table columns; each value is the text of the first display column
// bound to that field, in the record's row.
class TRvsGridTextExporter : public TRvsTextExporter {
 public:
  TCustomRvsGrid* Grid = nullptr;

 protected:
  friend class TRvsExporter;
  TRvsGridTextExporter(TRvsView* view, const TStringList* captions)
      : TRvsTextExporter(view, captions) {}
  void WriteValue(TRvsExportPosition position, TRvsColumn* column, TRvsRecord* row) override;
};
