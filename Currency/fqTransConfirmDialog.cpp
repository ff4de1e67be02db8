/*
 * Transaction confirmations are routed to the currency edition's dialog through the callback
 * registered at the end. A request reaches Confirm, which either accepts at once or shows a modal
 * dialog whose field texts come from MakeFields. For administrators those fields call back into
 * the firm lookup, which reads the main window's tables anew each time.
 */
#include "Currency/fqTransConfirmDialog.h"

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Core/TransDialogs/zoBaseTransDialog.h"
#include "Currency/fqMainForm.h"
#include "Currency/fqRvsHelpers.h"
#include "Repository/TransElem/zoTransElemMemberFrame.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QWidget>

namespace {

// The name of the firm that the main window's user-to-firm lookup gives for a user firm, from
// the session's FIRMS.
QString FirmNameOfUserFirm(const QString& userFirm) {
  TfmMain* form = TfmMain::MainForm();
  const TUserFirmJunction* junction = form ? form->BrokerJoin() : nullptr;
  const TGVStorage* storage = form ? form->Storage() : nullptr;
  const TGVFirms* firms = storage ? storage->Firms() : nullptr;
  if (!junction || !firms || !firms->Table())
    return QString();
  // An empty id stops here, because the trimmed comparison below would otherwise match a record
  // whose firm id is blank.
  const QString firm = junction->FirmOfUser(userFirm).trimmed();
  if (firm.isEmpty())
    return QString();
  TRvsTableRecordList* records = firms->Table()->Records();
  for (int i = 0; i < records->Count(); ++i) {
    const TRvsRecordHelper row(records->Records(i));
    if (row.AsString(firms->cFirmID).trimmed() == firm)
      return row.AsString(firms->cFirmName).trimmed();
  }
  return QString();
}

} // namespace

std::unique_ptr<TTransConfirmFieldsFQ>
TdlgTransConfirmationFQ::MakeFields(const QString& transactionName, const TRvsParams* params) {
  // With no main window the administrator flag is false, so the firm lookup is never called.
  TfmMain* form = TfmMain::MainForm();
  return std::make_unique<TTransConfirmFieldsFQ>(
      FindConfirmTransaction(transactionName), ProfileNamesInsteadOfIds(), transactionName, params,
      form && form->IsAdministrator(), FirmNameOfUserFirm);
}

bool TdlgTransConfirmationFQ::Confirm(QWidget* popupParent, const QString& action,
                                      const QString& transactionName, const TRvsParams* params,
                                      TConfirmFlags flags, const QString& detail) {
  // True here means that the transaction goes ahead without a question.
  if (!ConfirmationWanted(flags, ProfileConfirmsTransactions()))
    return true;
  TdlgTransConfirmationFQ dialog(popupParent);
  // The fields stay owned by this function; Prepare gets a raw pointer, and the object lives until
  // the modal dialog has returned.
  const std::unique_ptr<TTransConfirmFieldsFQ> fields = MakeFields(transactionName, params);
  dialog.Prepare(action, transactionName, params, flags, QString(), false, detail, fields.get());
  // Any result other than Yes or OK counts as a refusal.
  const TModalResult result = dialog.ShowModal();
  return result == mrYes || result == mrOk;
}

void RegisterCurrencyTransConfirmDialog() {
  SetTransactionConfirmation([](const TTransConfirmRequest& request) {
    // The parent ends up null when there is no dialog, no view or no widget behind the view's
    // window.
    ITransDialogView* view = request.Dialog ? request.Dialog->View() : nullptr;
    QWidget* parent = view ? qobject_cast<QWidget*>(view->Window()) : nullptr;
    return TdlgTransConfirmationFQ::Confirm(parent, request.Question, request.TransactionName,
                                            request.Params, request.Flags);
  });
}
