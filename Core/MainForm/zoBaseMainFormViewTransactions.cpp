// The main window's confirmation of a transaction, in the transaction dialogs' confirmation
// window.

#include "Core/MainForm/zoBaseMainFormView.h"
#include "Core/TransDialogs/zoTransConfirmDialog.h"

bool TfmBaseMainView::ConfirmTransaction(const QString& text, const QString& transaction,
                                         const TRvsParams* shownParams, bool forceConfirm,
                                         bool doubleConfirm, const QString& detail) {
  TConfirmFlags flags;
  if (forceConfirm)
    flags |= cfForce;
  if (doubleConfirm)
    flags |= cfConfirm;
  return TdlgTransConfirmation::Confirm(this, text, transaction, shownParams, flags, detail);
}
