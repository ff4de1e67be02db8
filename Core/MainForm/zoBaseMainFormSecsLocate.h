#pragma once
// Opening the securities window from the main window: the security of the window the user
// looks at (its current record's board and code) is located in the securities window once it
// is open, its row marked and focused. A command that insists on the security being shown
// (showing a security again after its data set hid it) hears through a notice when it
// cannot be found there. GUI thread only.

#include "Platform/Rtl/Variant.h"

class IRvsContext;
class TfmBaseMain;

// The execute handler of "Secs" and its per-market copies.
void OpenSecuritiesWindow(TfmBaseMain& form, const InterfacePtr<IRvsContext>& context);

// While it lives, the securities window's lookup insists on the security being shown.
class TSecMustBeShown {
 public:
  explicit TSecMustBeShown(TfmBaseMain& form);
  ~TSecMustBeShown();
  TSecMustBeShown(const TSecMustBeShown&) = delete;
  TSecMustBeShown& operator=(const TSecMustBeShown&) = delete;

 private:
  TfmBaseMain& fForm;
  bool fBefore;
};
