/*
 * Runs the logon dialog for the main window and copies its answers into a plain structure. The
 * dialog object is kept between logons, so AskKQLogon resets its password and result on both ways
 * out; otherwise the next call would find the old answer.
 */
#include "Core/Logon/zoLogonDialogs.h"

#include "Base/zoKQSettings.h"
#include "Core/Logon/kqLogonDialog.h"
#include "Core/Logon/zoLogonCredentials.h"
#include "libraries/TarvoControls/Source/TarvoPasswordEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>

TLogonHost& LogonHost() {
  static TLogonHost host = [] {
    // The other callbacks start empty and have to be set by the main window.
    TLogonHost defaults;
    defaults.ChooseFolder = [](QWidget* parent, const QString& prompt, const QString& start) {
      return QFileDialog::getExistingDirectory(parent, prompt, start);
    };
    return defaults;
  }();
  return host;
}

bool AskKQLogon(TLogonAnswers& answers, const std::function<void(const QString&)>& showError) {
  TdlgKQLogon* dialog = LogonDialog(true);
  // The error is taken from the dialog even when there is no showError to receive it.
  if (const QString error = dialog->TakeCommandLineError(); !error.isEmpty() && showError)
    showError(error);
  // A dialog the command line answered comes with its result OK and is not shown.
  if (dialog->ModalResult() != mrOk && dialog->ShowModal() != mrOk) {
    dialog->ClearPassword();
    dialog->setResult(mrNone);
    return false;
  }
  // The old password is overwritten before the assignment would merely release it.
  WipeSecret(answers.Password);
  answers.User = dialog->User()->currentText();
  answers.Password = dialog->Password()->text();
  dialog->ClearPassword();
  // Without a selected profile answers.Profile keeps the value the caller passed in.
  if (const TKQConnection* profile = dialog->SelectedProfile())
    answers.Profile = profile->Name;
  answers.NoCache = dialog->NoCache()->isChecked();
  answers.NoLayout = dialog->NoLayout()->isChecked();
  // isVisibleTo also works while the dialog itself is hidden, as it is by now; isVisible would be
  // false here.
  answers.TurnOnLogging =
      dialog->TurnOnLogging()->isVisibleTo(dialog) && dialog->TurnOnLogging()->isChecked();
  answers.OfflinePath = dialog->OfflinePath();
  dialog->SetOfflinePath(QString());
  answers.InterfaceID = TdlgKQLogon::InterfaceID();
  answers.RiskIfaceID = TdlgKQLogon::RiskIfaceID();
  // The next attempt asks again.
  dialog->setResult(mrNone);
  return true;
}

void FreeKQLogonDialog() {
  FreeLogonDialog();
}
