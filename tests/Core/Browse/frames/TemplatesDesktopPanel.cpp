// The desktop panel of the templates dialog's tests, in a unit of its own: the panel's
// header and the dialogs' base header both name a border style "bsSingle".
#include "libraries/TarvoControls/Source/MDI.h"

std::unique_ptr<IMDIPanel> MakeTemplatesDesktopPanel(QWidget* screen) {
  return TMDIPanel::CreateOn(screen);
}
