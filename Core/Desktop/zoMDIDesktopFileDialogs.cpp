/*
 * Lets the user pick a layout file and hands its path to the desktop file object, which does the
 * reading or writing. Each function sets up the dialog it is given and returns false on cancel or
 * after showing an error. The form may be null; it is the dialog's owner and is closed only on
 * success.
 */
#include "Core/Desktop/zoMDIDesktopFileDialogs.h"

#include "Base/TaskDialogs.h"
#include "Base/zoBaseDialog.h"
#include "Core/Desktop/zoMDIDesktopFile.h"
#include "libraries/TarvoControls/Source/TarvoFileDialogs.h"
#include "libraries/TarvoLocale/Source/Translate.h"

namespace {

QString LayoutFilesFilter(QStringView key) {
  return Translator().Translate(u"Consts", key,
                                QStringLiteral("XML Files (*.xml)|*.xml|Any Files (*.*)|*"));
}

} // namespace

bool ImportLayout(TDesktopFile& file, TTarvoOpenDialog& dialog, TdlgBase* form,
                  const QString& initialDir) {
  dialog.Title = form ? QString()
                      : Translator().Translate(u"Consts", u"LoadDefaultDesktop",
                                               QStringLiteral("Choose default desktop layout"));
  dialog.Filter = LayoutFilesFilter(u"ImportLayoutFiles");
  dialog.DefaultExt = QStringLiteral("*.xml");
  dialog.InitialDir = initialDir;
  if (!dialog.Execute(form))
    return false;
  bool loaded = false;
  // Only a file that cannot be read arrives in the handler. Unusable contents return false,
  // already reported by LoadLayoutDocument.
  try {
    loaded = file.LoadLayoutFile(dialog.FileName);
  } catch (const Exception& error) {
    // The file could not be read: nothing was changed.
    TaskMessageDlg(error.Message(), zoError, {mrClose});
    return false;
  }
  // After a failed load the form stays open, so the user can choose another file.
  if (loaded && form)
    form->SetModalResult(mrCancel);
  return loaded;
}

bool ExportLayout(TDesktopFile& file, TTarvoSaveDialog& dialog, TdlgBase* form) {
  dialog.Filter = LayoutFilesFilter(u"ExportLayoutFiles");
  dialog.DefaultExt = QStringLiteral("*.xml");
  if (!dialog.Execute(form))
    return false;
  try {
    file.ExportLayout(dialog.FileName);
  } catch (const Exception& error) {
    TaskMessageDlg(error.Message(), zoError, {mrClose});
    return false;
  }
  if (form)
    form->SetModalResult(mrCancel);
  return true;
}
