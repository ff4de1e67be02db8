/*
 * Answers the registry's questions from one shared, constant dialog description and opens dialogs
 * from it. Show gets a dialog, fills it from the caller's parameters, runs it and then frees it
 * unless it stays open without modality.
 */
#include "Core/TransDialogs/zoTransDialogClass.h"

#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/TransDialogs/zoBaseTransDialog.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <QPointer>

TTransDialogClass::TTransDialogClass(std::shared_ptr<const TTransDialogMeta> meta)
    : fMeta(std::move(meta)) {}

QString TTransDialogClass::ClassName() const {
  return fMeta->ClassName();
}

QString TTransDialogClass::TransactionName() const {
  return fMeta->DefaultTransName();
}

bool TTransDialogClass::IsModal(int mode) const {
  return fMeta->IsModal(TDialogMode(mode));
}

uint32_t TTransDialogClass::ClassOptions() const {
  return fMeta->ClassOptions();
}

int TTransDialogClass::Show(TRvsStore* store, const TRvsParams& params, const QString& caption) {
  TfmBaseMain* form = TfmBaseMain::MainForm();
  const TRvsMarketType market = form ? form->CurrentMarket() : mktAnything;
  const size_t before = TdlgBaseTransaction::Dialogs().size();
  // The guarded pointer turns null if the dialog is destroyed while it runs, so the later checks
  // see that.
  QPointer<TdlgBaseTransaction> dialog =
      TdlgBaseTransaction::Create(*fMeta, form, store, dmEnter, market);
  // A longer list means that Create added a dialog: 2 before and 3 after is a new one, 2 and 2 a
  // reused one.
  const bool made = TdlgBaseTransaction::Dialogs().size() > before;
  int result = mrCancel;
  try {
    if (!caption.isEmpty())
      dialog->SetCaption(caption);
    TRvsParams shown;
    shown.Assign(params);
    dialog->RestoreParams(&shown);
    result = dialog->ShowModal();
  } catch (...) {
    // After an exception, a reused dialog or one still executing is left alone.
    if (made && dialog && !dialog->Executing())
      delete dialog.data();
    throw;
  }
  // A dialog left open without modality frees itself when it closes.
  if (result != kShownNonModal && dialog)
    delete dialog.data();
  return result;
}

void RegisterTransDialogClass(std::shared_ptr<const TTransDialogMeta> meta) {
  RegisterClass(std::make_shared<TTransDialogClass>(std::move(meta)));
}
