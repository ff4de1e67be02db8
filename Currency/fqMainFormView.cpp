/*
 * Mounts the bank-account filter's window in its tool bar and moves the row focus of a browse
 * window's grid. Window and core are joined by callbacks: a click goes to the core, while the
 * account list and the filter's end reach the window through a guarded pointer, so a window
 * already gone is passed over.
 */
#include "Currency/fqMainFormView.h"

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/MainForm/zoBaseMainFormView.h"
#include "Currency/fqBankAccFilterBar.h"
#include "Currency/fqMainForm.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"

#include <QPointer>
#include <QToolBar>
#include <algorithm>

TfrBankAccFilterBar* MountBankAccFilterBar(TfmBaseMainView& view, TfmMain& core) {
  for (QToolBar* bar : view.CatalogueToolbars()) {
    if (bar->objectName() != QLatin1String("BankAccFilterToolbar"))
      continue;
    bar->clear();
    TBankAccFilter& filter = core.BankAccFilter();
    auto* window = new TfrBankAccFilterBar(filter, bar);
    bar->addWidget(window);
    window->OnLowerLevelClick = [&core] { core.BankAccLowerLevelClick(); };
    const QPointer<TfrBankAccFilterBar> guard(window);
    core.OnBankAccounts = [guard](TRvsView* accounts, const QString& listFields) {
      if (guard)
        guard->SetBankAccounts(accounts, listFields);
    };
    // The window reads the filter's state: it goes first.
    filter.OnDestroyed = [guard] { delete guard.data(); };
    return window;
  }
  return nullptr;
}

void FocusBrowseRow(IRvsBrowser& browser, int row) {
  auto* frame = dynamic_cast<TfrBaseBrowse*>(&browser);
  if (!frame || !frame->Grid)
    return;
  // The column is kept: a focus at column 4 stays there, while a negative one becomes 0.
  TCustomRvsGrid& grid = frame->Grid->DataGrid();
  // A window that has focused no cell yet starts at its first column.
  grid.MoveFocusTo(TPoint{std::max(grid.Current().X, 0), row}, true, {});
}
