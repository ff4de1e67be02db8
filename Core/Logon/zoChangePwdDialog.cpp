/*
 * Runs a password change as a transaction dialog. ExecuteChangePassword creates it through the
 * meta object; BuildForm makes three masked edits and FormCreate adjusts them to the edition.
 * OkClick checks the texts before the base goes on with the transaction, and GatherParams adds the
 * two passwords to its parameters.
 */
#include "Core/Logon/zoChangePwdDialog.h"

#include "Core/Logon/zoPasswordRules.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/TransDialogs/zoTransControls.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <memory>

namespace {

// NewInstance passes this object on as the dialog's meta. The instance used is the static one in
// ChangePwdDialogClass, so the reference outlives the dialogs made from it.
class TChangePwdMeta : public TKQDialogMeta {
 public:
  QString ClassName() const override { return QStringLiteral("TdlgChangePwd"); }
  QString DefaultTransName() const override { return QStringLiteral("CHANGE_PASSWORD"); }
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override {
    return new TdlgChangePwd(*this, owner, store, mode, market, TdlgBaseKQ::DefaultManager(),
                             TdlgBaseKQ::DefaultValueSets());
  }
};

TTransEdit* AddPasswordEdit(TTransPanel* panel, const char* name, const QString& caption,
                            int maxLength) {
  auto* edit = panel->Add<TTransEdit>(QLatin1String(name));
  edit->SetCaption(caption);
  edit->Password = true;
  edit->MaxLength = maxLength;
  edit->TabStop = true;
  return edit;
}

// Without a main form there is no edition to ask, and the answer is false.
bool LimitPasswordLength() {
  const TfmBaseMain* form = TfmBaseMain::MainForm();
  return form && form->Edition().Has(ibLimitPasswordLength);
}

} // namespace

void WipePasswordEdit(TTransEdit* edit) {
  if (edit)
    edit->WipeText();
}

TdlgChangePwd::TdlgChangePwd(const TTransDialogMeta& meta, QObject* owner, TRvsStore* store,
                             TDialogMode mode, TRvsMarketType market, IUlsoManager* manager,
                             TValueSets* valueSets)
    : TdlgBaseKQ(meta, owner, store, mode, market, manager, valueSets) {
  SetCaption(QStringLiteral("Change password"));
  // The passwords are never written to the last used parameters.
  SaveLastUsedParams = false;
}

// The edits are null until BuildForm has run; WipePasswordEdit accepts that, so a dialog that was
// never built can be destroyed too.
TdlgChangePwd::~TdlgChangePwd() {
  for (TTransEdit* edit : {fOld, fNew, fRepeat})
    WipePasswordEdit(edit);
}

void TdlgChangePwd::BuildForm() {
  fPanel = Add<TTransPanel>(QStringLiteral("pnPasswords"));
  // The current password may be longer than a new one, 10 characters against 8, unless FormCreate
  // cuts it to 8 for the edition.
  fOld = AddPasswordEdit(fPanel, "edOld", QStringLiteral("Current password:"), 10);
  fNew = AddPasswordEdit(fPanel, "edNew", QStringLiteral("New password:"), 8);
  fRepeat = AddPasswordEdit(fPanel, "edRepeat", QStringLiteral("Repeat password:"), 8);
  TdlgBaseKQ::BuildForm();
}

void TdlgChangePwd::FormCreate() {
  TdlgBaseKQ::FormCreate();
  SetTransactionName(QStringLiteral("CHANGE_PASSWORD"));
  // Uses fOld, so BuildForm must have run by now.
  if (LimitPasswordLength())
    fOld->MaxLength = 8;
}

void TdlgChangePwd::OkClick() {
  // A second OK during the transaction, or after the dialog has its result, is dropped, so the
  // request is not started twice.
  if (Executing() || ModalResult() != 0)
    return;
  const TPasswordCheck check = CheckChangePassword(fOld->Text(), fNew->Text(), fRepeat->Text());
  if (check != pcOk) {
    ShowTaskDialog(View() ? View()->Window() : nullptr, PasswordCheckText(check), zoError, {mrOk});
    return;
  }
  TdlgBaseKQ::OkClick();
}

// The repeated password serves only the check in OkClick and is not put into the parameters.
void TdlgChangePwd::GatherParams(TRvsParams* params) {
  TdlgBaseKQ::GatherParams(params);
  params->Put(QStringLiteral("CURRENTPW"), Variant(fOld->Text()));
  params->Put(QStringLiteral("NEWPW"), Variant(fNew->Text()));
}

bool TdlgChangePwd::Confirm(TRvsParams* params) {
  (void)params;
  return true;
}

const TTransDialogMeta& ChangePwdDialogClass() {
  static const TChangePwdMeta kMeta;
  return kMeta;
}

// The dialog is deleted on return, however it was closed, and its destructor wipes the fields. Any
// result but mrOk counts as not changed.
bool ExecuteChangePassword(TfmBaseMain& form) {
  std::unique_ptr<TdlgBaseTransaction> dialog(
      TdlgBaseTransaction::Create(ChangePwdDialogClass(), &form, form.MainStore(), dmEnter));
  return dialog->ShowModal() == mrOk;
}
