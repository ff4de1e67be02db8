#pragma once
// The main window's own dialogs as its window runs them, declared apart from the dialogs: their
// base declares a border style "bsSingle" of its own beside the window widgets' one, so the
// dialogs' headers and the window's view cannot meet in one file.

class QString;
class QWidget;
class TMDIManager;

// The about box, modal over `owner`, with the program's version and the logged-on user (empty:
// none).
void ShowAboutDialog(QWidget* owner, const QString& version, const QString& userId);

// Whether the desktop's active window is a display with properties, and those properties
// shown modally on their "Styles" page (nothing without such a window).
bool HasActiveDisplay(TMDIManager* manager);
void ShowActiveDisplayStyles(TMDIManager* manager);
