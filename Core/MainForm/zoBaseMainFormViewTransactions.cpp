// The main window's confirmation of a transaction and its window of a logged transaction,
// through the transaction dialogs' confirmation window.

#include "Core/MainForm/zoBaseMainFormView.h"
#include "Core/TransDialogs/zoTransConfirmDialog.h"
#include "Platform/Rtl/DateTime.h"
#include "libraries/TarvoLocale/Source/Translate.h"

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

void TfmBaseMainView::ShowTransaction(const QString& transaction, const TRvsParams& params,
                                      int status, TDateTime time, const QString& message) {
  const auto tr = [](QStringView key, const char* text) {
    return Translator().Translate(u"Consts", key, QString::fromLatin1(text));
  };
  const int picture = status == 0   ? kTransFailedImage
                      : status == 1 ? kTransSucceededImage
                                    : kTransPendingImage;
  const QString state = status == 0   ? tr(u"TransLogFailed", "failed")
                        : status == 1 ? tr(u"TransLogSucceeded", "succeeded")
                                      : tr(u"TransLogPending", "pending");
  QString text = message;
  if (time.Value != 0)
    text = FormatDateTime(QStringLiteral("hh:nn:ss"), time) + u' ' + message;
  TdlgTransConfirmation::ShowTransaction(this, transaction, &params, picture, transaction,
                                         QStringLiteral(": ") + state, text.trimmed());
}
