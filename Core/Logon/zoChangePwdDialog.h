#pragma once
// TdlgChangePwd: the logged-on user changes the password: the current one, the new one twice.
// The new password is checked here (zoPasswordRules.h) before the transaction CHANGE_PASSWORD
// goes out with CURRENTPW and NEWPW; the dialog waits for the trading system's answer with its
// controls locked, closes with OK on success and shows the refusal otherwise. The fields are
// emptied when the dialog closes.

#include "Base/zoBaseOkCancelDialog.h"
#include "Core/Logon/zoLogonDialogs.h"

#include <QString>
#include <functional>
#include <utility>
#include <vector>

class QLabel;
class TTarvoPasswordEdit;

class TdlgChangePwd : public TdlgBaseOkCancel {
  Q_OBJECT

 public:
  // `limitCurrent`: the current password takes 8 characters instead of 10.
  TdlgChangePwd(QWidget* popupParent, TPasswordTransaction execute, bool limitCurrent);
  ~TdlgChangePwd() override;

  TTarvoPasswordEdit* OldPassword() const { return fOld; }
  TTarvoPasswordEdit* NewPassword() const { return fNew; }
  TTarvoPasswordEdit* RepeatPassword() const { return fRepeat; }
  QString TransactionName() const { return QStringLiteral("CHANGE_PASSWORD"); }
  // A transaction is on its way.
  bool Waiting() const { return fWaiting; }

  void OkClick();
  void done(int result) override;

 private:
  void Lock(bool locked);
  void Clear();

  TTarvoPasswordEdit* fOld;
  TTarvoPasswordEdit* fNew;
  TTarvoPasswordEdit* fRepeat;
  TPasswordTransaction fExecute;
  bool fWaiting = false;
  // Told when the dialog goes, so that a late answer reaches nothing.
  std::shared_ptr<bool> fAlive = std::make_shared<bool>(true);
};
