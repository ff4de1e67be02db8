#include "Core/Browse/zoBrowseSearch.h"

#include "Core/Browse/zoBrowseCommands.h"
#include "Core/Browse/zoSearcher.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>

TBrowseSearch::TBrowseSearch(TRvsGrid& grid, bool startsWith)
    : QObject(&grid), fGrid(grid), fStartsWith(startsWith) {}

TBrowseSearch::~TBrowseSearch() = default;

void TBrowseSearch::Start(const QString& firstChar) {
  TCustomRvsGrid& grid = fGrid.DataGrid();
  const TPoint cell = grid.Current();
  TRvsGridColumn* column = cell.X >= 0 ? grid.ColumnByCell(cell.X) : nullptr;
  if (column == nullptr || cell.Y < 0)
    return;
  if (fBox == nullptr) {
    fBox = new TfmSearch(&fGrid);
    fBox->StartsWith()->setChecked(fStartsWith);
    fBox->OnSearch = [this](TfmSearch& box, bool& found) { SearchNext(box, found); };
    fBox->OnHide = [this](TfmSearch&) { SearchClosed(); };
  }
  // The focus shows while the box is up.
  if (!fBox->isVisible()) {
    fHideFocus = (grid.Options() & GridOptionBit(vgoHideFocus)) != 0;
    grid.SetOptions(grid.Options() & ~GridOptionBit(vgoHideFocus));
  }
  fStartCol = cell.X;
  grid.MoveFocusTo(cell, true, 0);
  grid.InvalidateCell({cell.X, -1});
  fBox->SetPrompt(column->ActualCaption());
  const TRect header = grid.GetActualCellBounds({cell.X, -1});
  const QPoint anchor = fGrid.viewport()->mapToGlobal(QPoint(header.Left, header.Bottom));
  fBox->SetSearchText(QString());
  // Popup takes the point below the box; the box goes right below the header.
  fBox->layout()->activate();
  fBox->Popup(anchor.x(), anchor.y() + fBox->frameGeometry().height() + 1);
  // The frame's height is known only now that the box shows: put its top at the header's
  // bottom when it still fits on the screen there.
  const QRect frame = fBox->frameGeometry();
  if (QScreen* screen = QGuiApplication::screenAt(anchor)) {
    const QRect moved = frame.translated(0, anchor.y() - frame.top());
    if (screen->availableGeometry().contains(moved))
      fBox->move(moved.topLeft());
  }
  if (!firstChar.isEmpty())
    fBox->SetSearchText(firstChar);
}

void TBrowseSearch::SearchNext(TfmSearch& box, bool& found) {
  TCustomRvsGrid& grid = fGrid.DataGrid();
  const TPoint cell = grid.Current();
  TRvsGridColumn* column = cell.X >= 0 ? grid.ColumnByCell(cell.X) : nullptr;
  if (grid.View() == nullptr || column == nullptr || column->Binding() == nullptr ||
      box.SearchText().isEmpty())
    return;
  const bool numeric = TColumnSearchMatcher::IsNumericType(column->Binding()->DataType());
  const TColumnSearchMatcher matcher(box.SearchText(), numeric, box.StartsWith()->isChecked());
  if (matcher.Empty())
    return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  int row = -1;
  try {
    row = GridColumnSearch(grid, cell.X, std::max(cell.Y, 0), box.Backward(), box.FromNext(),
                           matcher);
  } catch (...) {
    QGuiApplication::restoreOverrideCursor();
    throw;
  }
  QGuiApplication::restoreOverrideCursor();
  if (row < 0)
    return;
  found = true;
  // The found row becomes the chosen one, as a plain move of the focus makes it.
  grid.MoveFocusTo({cell.X, row}, true, kPlainMoveModes);
}

void TBrowseSearch::SearchClosed() {
  TCustomRvsGrid& grid = fGrid.DataGrid();
  if (fHideFocus)
    grid.SetOptions(grid.Options() | GridOptionBit(vgoHideFocus));
  if (fStartCol >= 0)
    grid.InvalidateCell({fStartCol, -1});
}
