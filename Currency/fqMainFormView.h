#pragma once
// The edition's parts of the main window on the screen: the "BankAcc Filter" tool bar holds
// the bank-account filter's tool window, and the table windows focus a row for the commands
// that open a window on a record. GUI thread only.

class IRvsBrowser;
class TfmBaseMainView;
class TfmMain;
class TfrBankAccFilterBar;

// Puts the bank-account filter's tool window into the view's "BankAccFilterToolbar", in
// place of the entries the catalogue gives that bar, over `core`'s filter: the lookup takes
// the session's accounts, the lower-level button the main window's handler. The window goes
// when the filter does (with `core`). Null when the view has no such bar.
TfrBankAccFilterBar* MountBankAccFilterBar(TfmBaseMainView& view, TfmMain& core);

// The table windows' row focus (TBrowserRowFocus) over the browse windows: the row of the
// view's index `row` becomes current, the focused column stays and the row is scrolled into
// view. Other windows are left alone.
void FocusBrowseRow(IRvsBrowser& browser, int row);
