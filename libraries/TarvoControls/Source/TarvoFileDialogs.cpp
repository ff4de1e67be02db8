/*
 * Runs one QFileDialog per Execute call: the fields are loaded into it, Prepare sets the mode,
 * OnShow may adjust it, and an accepted choice is written back before Accepted does its follow-up
 * work.
 */
#include "libraries/TarvoControls/Source/TarvoFileDialogs.h"

#include <QFileDialog>

bool TTarvoFileDialog::Execute(QWidget* parent) {
  // The normalized text is stored back, so the field itself changes even when the dialog is
  // cancelled.
  Filter = NormalizeDialogFilter(Filter);
  QFileDialog dialog(parent, Title, InitialDir);
  const QStringList filters = DialogNameFilters(Filter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // A stored index beyond the list selects the first filter.
    dialog.selectNameFilter(filters.value(fIndex.ZeroBased(), filters.front()));
  }
  if (!FileName.isEmpty())
    dialog.selectFile(FileName);
  Prepare(dialog);
  if (OnShow)
    OnShow(dialog);
  // On cancel, or without a selected file, FileName and the filter index keep their earlier
  // values.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return false;
  FileName = dialog.selectedFiles().front();
  const qsizetype selected = filters.indexOf(dialog.selectedNameFilter());
  if (selected >= 0)
    fIndex.SetZeroBased(int(selected));
  // Runs last because the save dialog's version reads both FileName and the index of the filter
  // the user ended on.
  Accepted();
  return true;
}

void TTarvoOpenDialog::Prepare(QFileDialog& dialog) {
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
}

void TTarvoSaveDialog::Prepare(QFileDialog& dialog) {
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The extension rule below decides; Qt's own default suffix would pre-empt it.
  dialog.setDefaultSuffix(QString());
}

void TTarvoSaveDialog::Accepted() {
  FileName = AddSaveExtension(FileName, Filter, fIndex.ZeroBased(), DefaultExt);
}
