/*
 * Runs the desktop name dialog and ties its events to the desktop file. Saving, deleting and
 * selecting act on the stored layouts through that file, while export and import also use the
 * caller's file dialogs. The work is done inside ShowModal, and the flag the dialog holds
 * afterwards is the result.
 */
#include "Core/MainForm/zoDesktopLoadCommand.h"

#include "Base/zoBaseDialog.h"
#include "Base/zoSettings.h"
#include "Core/Desktop/zoDesktopNameDialog.h"
#include "Core/Desktop/zoMDIDesktopFile.h"
#include "Core/Desktop/zoMDIDesktopFileDialogs.h"
#include "Core/MainForm/zoBaseMainForm.h"

bool DesktopLoadExecute(TfmBaseMain& main, TTarvoLayouts& layouts, bool saveMode,
                        TTarvoOpenDialog& open, TTarvoSaveDialog& save, QWidget* popupParent) {
  TDesktopFile& file = main.DesktopFile();
  TdlgDesktopName dialog(layouts, popupParent);
  dialog.SaveMode = saveMode;
  // The handlers capture locals by reference, which holds because the dialog is a local too and
  // runs modally before the function returns.
  dialog.OnAppend = [&](TdlgBasePresets&, const QString& name) {
    file.SaveNamedDesktop(layouts, name);
  };
  dialog.OnDelete = [&](TdlgBasePresets&, const QString& name) {
    file.DropNamedDesktop(layouts, name);
  };
  dialog.OnSelect = [&](TdlgBasePresets& sender, const QString& name) {
    // The entry of the previous session selects the layout without a name: the session's.
    const bool loaded =
        name.isEmpty() ? file.LoadLayoutDocument(layouts.Find(QString(), QStringLiteral("session")))
                       : file.LoadNamedDesktop(layouts, name);
    // A desktop that did not load leaves the dialog open for another choice.
    if (!loaded)
      sender.KeepOpen();
  };
  dialog.OnExport = [&](TdlgDesktopName& sender) { ExportLayout(file, save, &sender); };
  dialog.OnImport = [&](TdlgBasePresets& sender, const QString& folder) {
    ImportLayout(file, open, &sender, folder);
  };
  dialog.ShowModal();
  return dialog.ResultFlag();
}

void SaveDesktopDialogs(TXmlNode element) {
  SaveOpenDialogs(element);
}
