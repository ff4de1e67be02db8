// The main window's rules for the entries of its tool-bar menu.

#include "Core/MainForm/zoBaseMainForm.h"

bool TfmBaseMain::ToolbarToggleVisible(const QString& toolbar, bool barEnabled,
                                       bool sheetsShown) const {
  (void)sheetsShown;
  if (toolbar == u"ChartsToolbar" || toolbar == u"QmvToolbar")
    return false;
  if (toolbar == u"SecFinderToolbar")
    return fEdition.Has(ibSecFinderToolbar);
  if (toolbar == u"FirmFilterToolbar")
    return barEnabled && fFirmMaster != nullptr;
  return true;
}
