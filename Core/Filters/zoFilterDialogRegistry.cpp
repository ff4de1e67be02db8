/*
 * Keeps two tables from class name to dialog function, one for whole-table filters and one for
 * single columns. The window layer fills them, and the Show methods look a name up and run what
 * they find. Registering a name again replaces its function.
 */
#include "Core/Filters/zoFilterDialogRegistry.h"

#include <QHash>

namespace {
QHash<QString, TFilterDialogRegistry::TTableFilterDialog>& TableFilters() {
  // Created at the first call, so code that registers during static initialisation does not depend
  // on the order of source files.
  static QHash<QString, TFilterDialogRegistry::TTableFilterDialog> dialogs;
  return dialogs;
}

QHash<QString, TFilterDialogRegistry::TColumnFilterDialog>& ColumnFilters() {
  static QHash<QString, TFilterDialogRegistry::TColumnFilterDialog> dialogs;
  return dialogs;
}
} // namespace

void TFilterDialogRegistry::RegisterTableFilter(const QString& className,
                                                const TTableFilterDialog& dialog) {
  if (dialog)
    TableFilters().insert(className, dialog);
  else
    TableFilters().remove(className);
}

void TFilterDialogRegistry::RegisterColumnFilter(const QString& className,
                                                 const TColumnFilterDialog& dialog) {
  if (dialog)
    ColumnFilters().insert(className, dialog);
  else
    ColumnFilters().remove(className);
}

bool TFilterDialogRegistry::HasTableFilter(const QString& className) {
  return TableFilters().contains(className);
}

bool TFilterDialogRegistry::HasColumnFilter(const QString& className) {
  return ColumnFilters().contains(className);
}

bool TFilterDialogRegistry::ShowTableFilter(IRvsFilterBrowser* browser, bool& changed,
                                            const QString& className) {
  // Set before any return, so the caller never reads an old value when no dialog runs.
  changed = false;
  const auto found = TableFilters().constFind(className);
  if (found == TableFilters().constEnd() || !browser)
    return false;
  // A copy: the dialog's modal loop may register again.
  const TTableFilterDialog dialog = found.value();
  changed = dialog(browser);
  return true;
}

bool TFilterDialogRegistry::ShowFieldFilter(IRvsFilterBrowser* browser, TRvsColumn* column,
                                            const TRect& anchor, const Variant& value,
                                            std::function<void(int result)> closed,
                                            const QString& className) {
  // On a false return `closed` is never called, so the caller must not wait for it.
  const auto found = ColumnFilters().constFind(className);
  if (found == ColumnFilters().constEnd() || !browser || !column)
    return false;
  // Copied so that a dialog which changes the registrations while it runs does not destroy the
  // function being executed.
  const TColumnFilterDialog dialog = found.value();
  dialog(browser, column, anchor, value, std::move(closed));
  return true;
}
