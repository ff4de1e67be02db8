#pragma once
// TRvsGrid: the data grid on screen, a grid view over a TCustomRvsGrid. A click on a header
// cell sorts the view (with Ctrl, adds or replaces the column's key); the desired width
// counts the vertical scroll bar while it shows.

#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/TarvoControls/Source/TarvoGridPresentation.h"

class TRvsGrid : public TTarvoGridPresentation {
  Q_OBJECT
 public:
  explicit TRvsGrid(QWidget* parent = nullptr);

  TCustomRvsGrid& DataGrid() const { return static_cast<TCustomRvsGrid&>(Grid()); }
  TRvsView* View() const { return DataGrid().View(); }
  void SetView(TRvsView* view) { DataGrid().SetView(view); }
};
