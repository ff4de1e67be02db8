#include "Core/Logon/zoChangePwdDialog.h"

#include "Core/Logon/zoLogonCredentials.h"
#include "Core/Logon/zoPasswordRules.h"
#include "libraries/TarvoControls/Source/TarvoPasswordEdit.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

namespace {

TTarvoPasswordEdit* MakeEdit(QWidget* parent, const char* name, int maxLength) {
  auto* edit = new TTarvoPasswordEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setMaxLength(maxLength);
  return edit;
}

} // namespace

TdlgChangePwd::TdlgChangePwd(QWidget* popupParent, TPasswordTransaction execute, bool limitCurrent)
    : TdlgBaseOkCancel(popupParent), fOld(MakeEdit(this, "edOld", limitCurrent ? 8 : 10)),
      fNew(MakeEdit(this, "edNew", 8)), fRepeat(MakeEdit(this, "edRepeat", 8)),
      fExecute(std::move(execute)) {
  setObjectName(QStringLiteral("dlgChangePwd"));
  setWindowTitle(QStringLiteral("Change password"));
  auto* form = new QFormLayout(this);
  form->setContentsMargins(12, 12, 12, 48);
  const auto row = [form](const char* name, const QString& text, QWidget* edit) {
    auto* label = new QLabel(text, edit->parentWidget());
    label->setObjectName(QLatin1String(name));
    label->setBuddy(edit);
    form->addRow(label, edit);
  };
  row("OldPwd", QStringLiteral("Current password:"), fOld);
  row("NewPwd", QStringLiteral("New password:"), fNew);
  row("RepeatPwd", QStringLiteral("Repeat password:"), fRepeat);
  resize(336, 148);
  disconnect(Ok(), nullptr, this, nullptr);
  connect(Ok(), &QPushButton::clicked, this, [this] { OkClick(); });
}

TdlgChangePwd::~TdlgChangePwd() {
  *fAlive = false;
  Clear();
}

void TdlgChangePwd::OkClick() {
  if (fWaiting)
    return;
  const TPasswordCheck check = CheckChangePassword(fOld->text(), fNew->text(), fRepeat->text());
  if (check != pcOk) {
    ShowTaskDialog(this, PasswordCheckText(check), zoError, {mrOk});
    return;
  }
  if (!fExecute)
    return;
  Lock(true);
  const std::shared_ptr<bool> alive = fAlive;
  fExecute(TransactionName(),
           {{QStringLiteral("CURRENTPW"), fOld->text()}, {QStringLiteral("NEWPW"), fNew->text()}},
           [this, alive](bool success, const QString& message) {
             if (!*alive)
               return;
             Lock(false);
             if (success) {
               done(mrOk);
               return;
             }
             ShowTaskDialog(this, message, zoError, {mrOk});
           });
}

void TdlgChangePwd::Lock(bool locked) {
  fWaiting = locked;
  for (QWidget* control : {static_cast<QWidget*>(fOld), static_cast<QWidget*>(fNew),
                           static_cast<QWidget*>(fRepeat), static_cast<QWidget*>(Ok())})
    control->setEnabled(!locked);
}

void TdlgChangePwd::Clear() {
  for (TTarvoPasswordEdit* edit : {fOld, fNew, fRepeat}) {
    QString text = edit->text();
    WipeSecret(text);
    edit->clear();
  }
}

void TdlgChangePwd::done(int result) {
  // While the answer is on its way only it closes the dialog.
  if (fWaiting && result != mrOk)
    return;
  Clear();
  TdlgBaseOkCancel::done(result);
}
