/*
 * Shows a table window's setup dialog without blocking, counts its pending changes, and installs a
 * settings manager over a chosen folder. Registration comes before showing; the caller owns the
 * returned dialog, or gets null when none was created.
 */
#include "tests/Core/Quotes/window/probe/SetupDialogProbe.h"

#include "Base/zoSettings.h"
#include "Core/Browse/zoBaseDisplayFrame.h"
#include "Core/Browse/zoBrowseSetupDialog.h"

namespace quotes_test {

namespace {

class TFolderSettings : public TTarvoSettingsManager {
 public:
  TFolderSettings() : TTarvoSettingsManager(false) {}

 protected:
  TTarvoGlobals* GetGlobals() override { return nullptr; }
  TTarvoProfile* GetProfile() override { return nullptr; }
};

} // namespace

TProbeSettings::TProbeSettings(const QString& folder) {
  // The folder is captured by value, since the factory may run after the constructor's argument is
  // gone.
  SetSettingsManagerFactory([folder] {
    auto manager = std::make_unique<TFolderSettings>();
    manager->SetFolder(folder);
    return manager;
  });
}

TProbeSettings::~TProbeSettings() {
  FreeSettingsManager();
  SetSettingsManagerFactory({});
}

void RegisterTableSetup() {
  TdlgBrowseSetup::Register();
}

std::unique_ptr<QDialog> ShowSetup(TfrBaseDisplay* window, const QString& page) {
  std::unique_ptr<TdlgDisplaySetup> dialog = TdlgDisplaySetup::Create(window, page);
  // An empty template store of its own: the tests run without a settings manager.
  static TTarvoTemplates templates;
  if (dialog) {
    dialog->SetTemplates(&templates);
    dialog->show();
  }
  return dialog;
}

int SetupChangeCount(const QDialog& dialog) {
  const auto* setup = qobject_cast<const TdlgDisplaySetup*>(&dialog);
  // -1 marks a dialog of another class, so it cannot be mistaken for one with no changes.
  return setup != nullptr ? setup->ChangeCount() : -1;
}

} // namespace quotes_test
