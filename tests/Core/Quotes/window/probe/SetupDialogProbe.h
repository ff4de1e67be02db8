#pragma once
// The table windows' setup dialog as the quotes tests drive it. The dialog's header cannot
// stand beside the desktop fixture's (both declare a border style), so it is reached through
// this small unit: the dialog as a QDialog, its controls found by their names ("Client",
// "OK", "btApply", "Cancel").

#include <QString>

#include <memory>

class QDialog;
class TfrBaseDisplay;

namespace quotes_test {

// The table windows' dialog registered for the table and quotes windows.
void RegisterTableSetup();
// The setup dialog of `window`, shown without its modal loop, asked for `page` first.
std::unique_ptr<QDialog> ShowSetup(TfrBaseDisplay* window, const QString& page);
// The number of changes not yet applied.
int SetupChangeCount(const QDialog& dialog);
// A settings manager over `folder` (no globals, no profile) for what opens the dialog
// itself, until the object goes.
class TProbeSettings {
 public:
  explicit TProbeSettings(const QString& folder);
  ~TProbeSettings();
  TProbeSettings(const TProbeSettings&) = delete;
  TProbeSettings& operator=(const TProbeSettings&) = delete;
};

} // namespace quotes_test
