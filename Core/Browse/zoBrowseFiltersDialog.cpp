/*
 * Connects the base presets dialog to the filter store: the list is read by code, and a rename
 * changes the entry's "Name" attribute before the base dialog follows. Code and caption come from
 * the browse context when there is one, else from the values set by hand.
 */
#include "Core/Browse/zoBrowseFiltersDialog.h"

#include "Base/zoSettings.h"

TdlgBrowseFilters::TdlgBrowseFilters(QWidget* popupParent) : TdlgBasePresets(popupParent) {
  setObjectName(QStringLiteral("tdlgbrowsefilters"));
  setWindowTitle(QStringLiteral("Filter List"));
  PromptText = QStringLiteral("Filter name:");
  ExistsMessage = QStringLiteral("Filter %s already exists");
}

TTarvoFilters* TdlgBrowseFilters::Store() const {
  if (fStore != nullptr)
    return fStore;
  // The manager is asked on each call and may be absent, so callers test the result for null.
  TTarvoSettingsManager* manager = SettingsManager();
  return manager != nullptr ? manager->Filters() : nullptr;
}

void TdlgBrowseFilters::FormShow() {
  TdlgBasePresets::FormShow();
  setWindowTitle(
      QStringLiteral("Filter List - %1").arg(fContext ? fContext->GetCaption() : fCaption));
}

void TdlgBrowseFilters::FillList(QStringList& list) {
  list.clear();
  if (!Code().isEmpty() && Store() != nullptr)
    list = Store()->Enum(Code());
}

void TdlgBrowseFilters::DoRename(const QString& oldName, const QString& newName) {
  // Only the name changes: the filter's content stays as its opener wrote it.
  if (!Code().isEmpty() && Store() != nullptr) {
    TXmlNode entry = Store()->Find(Code(), oldName);
    if (entry)
      entry.SetAttribute(QStringLiteral("Name"), newName);
  }
  TdlgBasePresets::DoRename(oldName, newName);
}
