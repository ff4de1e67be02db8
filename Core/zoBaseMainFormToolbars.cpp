// The main window's rules for the entries of its tool-bar menu.

#include "Core/zoBaseMainForm.h"
#include "Core/zoRelationsManager.h"

bool TfmBaseMain::ToolbarToggleVisible(const QString& toolbar, bool barEnabled,
                                       bool sheetsShown) const {
  (void)sheetsShown;
  if (toolbar == u"ChartsToolbar" || toolbar == u"QmvToolbar")
    return false;
  if (toolbar == u"SecFinderToolbar")
    return fEdition.Has(ibSecFinderToolbar);
  if (toolbar == u"FirmFilterToolbar") {
    if (!barEnabled || !fRelationsManager)
      return false;
    // The firm master exists while a session is open (it is registered when the session
    // opens and the relations are cleared when it closes).
    for (int i = 0; i < fRelationsManager->MasterCount(); ++i)
      if (TRvsContextAction* action = fRelationsManager->Masters(i)->Action();
          action && action->Name() == u"Firms")
        return true;
    return false;
  }
  return true;
}
