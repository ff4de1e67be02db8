// The desktop panel of the table-window tests (BrowseDeskFixture.h), in a unit of its own.
#include "libraries/TarvoControls/Source/MDI.h"
#include "tests/Core/Browse/BrowseDeskFixture.h"

namespace tt_test {

std::unique_ptr<IMDIPanel> MakeBrowseDeskPanel(QWidget* screen) {
  return TMDIPanel::CreateOn(screen);
}

} // namespace tt_test
