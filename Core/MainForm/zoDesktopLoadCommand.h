#pragma once
// "Load Desktop..." and "Save Desktop..." of the main window: the desktop name dialog over the
// saved layouts, bound to the window's desktop file. Saving stores the desktop under the
// typed name, deleting drops the named desktop, loading loads it ("<Previous session>": the
// session's desktop) with the backup and recovery; export and import go through the file
// dialogs the caller hands in and close the name dialog when they succeed.

#include "Platform/Rtl/Xml.h"

class QWidget;
class TTarvoLayouts;
class TTarvoOpenDialog;
class TTarvoSaveDialog;
class TfmBaseMain;

// Shows the dialog modally (save mode with `saveMode`) and frees it, also when an exception
// passes. True when something was saved, renamed, deleted or loaded.
bool DesktopLoadExecute(TfmBaseMain& main, TTarvoLayouts& layouts, bool saveMode,
                        TTarvoOpenDialog& open, TTarvoSaveDialog& save,
                        QWidget* popupParent = nullptr);

// The desktop's "Dialogs": the places of the open dialogs that keep theirs brought up to date,
// then the position store put into `element`.
void SaveDesktopDialogs(TXmlNode element);
