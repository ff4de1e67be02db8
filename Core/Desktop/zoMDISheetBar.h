#pragma once
// The rules of the sheet buttons, the window menu, the move-to-sheet menu and the keyboard
// navigation between sheets, as pure functions of the desktop model. The sheets toolbar
// (zoMDISheetToolBar.h) and the main window's menus show what these give.
//
// Sheet 0 of a board is the on-top sheet, which has no button; user sheets are 1 .. Count-1.

#include <QString>
#include <Qt>
#include <vector>

class TMDIBoard;
class TMDIFrame;
class TMDILayer;
class TMDIManager;

// " (Alt+n)" for sheets 1 to 9, empty for every other index.
QString SheetShortcutSuffix(int index);
// The text of a sheet's button: its display name (32 characters and "..." from 36 on) when
// captions are shown or the sheet has no icon; otherwise none.
QString SheetButtonText(const TMDILayer& layer, bool showCaptions);
// The hint of a sheet's button: its caption and the shortcut suffix of its index.
QString SheetButtonHint(const TMDILayer& layer);

enum TSheetDirection : int {
  sdNext = 0,
  sdPrevious = 1,
  sdFirst = 2,
  sdLast = 3,
  sdBack = 4,
};

// The user sheet `direction` leads to from `active` on a board of `count` sheets; -1 when it
// leads nowhere (no wrap-around, and sdBack is the board's history, not an index).
int SheetTarget(int active, int count, int direction);
// Whether the direction leads anywhere on the manager's active board.
bool CanChooseLayer(const TMDIManager& manager, int direction);
// Makes the target sheet of the active board active; false when there is none.
bool ChooseLayer(TMDIManager& manager, int direction);
// Alt+1 .. Alt+9 (Alt alone held) activate user sheets 1 to 9 of the active board when it
// has them; true when the key was used.
bool SheetDialogKey(TMDIManager& manager, int key, Qt::KeyboardModifiers modifiers);

struct TWindowMenuEntry {
  enum TKind : uint8_t { Window, OtherWindows, GoToWindow };
  TKind Kind = Window;
  // "&n. caption" for windows, "&Other Windows..." for the overflow entry, empty for the
  // go-to-window entry (the caller gives it its action's caption).
  QString Text;
  TMDIFrame* Frame = nullptr;
  bool OnTop = false;
  bool Checked = false;
};

// The window menu: the windows of the on-top sheet, then those of the active sheet, each in
// its sheet's order, numbered 1 to 9 and 0; an eleventh window ends the list with "&Other
// Windows..." (checked when the active window was not listed); a shorter list ends with the
// go-to-window entry.
std::vector<TWindowMenuEntry> WindowMenuEntries(const TMDIManager& manager);

struct TMoveToSheetEntry {
  // Null for the separator and for "New Window..." (Separator tells them apart).
  TMDILayer* Layer = nullptr;
  QString Text;
  int Icon = -1;
  bool Checked = false;
  bool Separator = false;
};

// The move-to-sheet menu for the active window: its user sheets (the window's own one
// checked), a separator and the entry that moves it to a new sheet. Empty without an active
// window.
std::vector<TMoveToSheetEntry> MoveToSheetEntries(const TMDIManager& manager);
