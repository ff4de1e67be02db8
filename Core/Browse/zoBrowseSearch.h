#pragma once
// The table window's incremental column search: the find box (TfmSearch) over the grid,
// searching the focused column's display texts from the focused row. The box is made on
// first use and reused; while it shows, the grid shows its focus, and closing the box puts
// the grid's focus option back. GUI thread only.

#include <QObject>
#include <QString>

class TRvsGrid;
class TfmSearch;

class TBrowseSearch : public QObject {
  Q_OBJECT

 public:
  // `startsWith`: the box's "Text starts with" starts checked (unless the window's action
  // asks for a search anywhere in the text).
  TBrowseSearch(TRvsGrid& grid, bool startsWith);
  ~TBrowseSearch() override;

  // Pops the box up below the focused column's header with `firstChar` as its text (none
  // from the menu). Nothing without a focused data cell.
  void Start(const QString& firstChar = QString());
  TfmSearch* Box() const { return fBox; }

 private:
  void SearchNext(TfmSearch& box, bool& found);
  void SearchClosed();

  TRvsGrid& fGrid;
  TfmSearch* fBox = nullptr;
  bool fStartsWith;
  bool fHideFocus = false;
  int fStartCol = -1;
};
