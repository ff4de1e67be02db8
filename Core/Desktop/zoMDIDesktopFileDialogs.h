#pragma once
// Importing and exporting a stand-alone desktop file through the open and save dialogs. A form
// that asked for it (the desktop name dialog) closes with Cancel when the import loaded or the
// export was written.

#include <QString>

class TDesktopFile;
class TTarvoOpenDialog;
class TTarvoSaveDialog;
class TdlgBase;

// Asks for a file in `initialDir` and loads it; true when the desktop was loaded. Without a
// form the dialog's title asks for the default desktop. A file that cannot be read is told
// to the user (false); the desktop stays as it was.
bool ImportLayout(TDesktopFile& file, TTarvoOpenDialog& dialog, TdlgBase* form,
                  const QString& initialDir);
// Asks for a file name and writes the desktop there; true when it was written. A file that
// cannot be written is told to the user (false).
bool ExportLayout(TDesktopFile& file, TTarvoSaveDialog& dialog, TdlgBase* form);
