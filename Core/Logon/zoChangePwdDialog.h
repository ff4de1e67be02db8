#pragma once
// TdlgChangePwd: the logged-on user changes the password: the current one, the new one twice.
// A trading-engine transaction dialog: the new password is checked here (zoPasswordRules.h)
// before the base dialog sends CHANGE_PASSWORD with CURRENTPW and NEWPW, waits for the
// answer with its controls locked, closes on success and shows the refusal otherwise. No
// confirmation is asked, no parameter is kept for the next time, and the fields are emptied
// when the dialog goes.

#include "Core/TransDialogs/zoBaseKQDialog.h"

class TTransEdit;
class TTransPanel;
class TfmBaseMain;

class TdlgChangePwd : public TdlgBaseKQ {
  Q_OBJECT

 public:
  TdlgChangePwd(const TTransDialogMeta& meta, QObject* owner, TRvsStore* store, TDialogMode mode,
                TRvsMarketType market, IUlsoManager* manager, TValueSets* valueSets);
  ~TdlgChangePwd() override;

  TTransEdit* OldPassword() const { return fOld; }
  TTransEdit* NewPassword() const { return fNew; }
  TTransEdit* RepeatPassword() const { return fRepeat; }

  // The checks in their order; a failed one is shown and nothing is sent.
  void OkClick() override;
  void GatherParams(TRvsParams* params) override;
  // Asks nothing.
  bool Confirm(TRvsParams* params) override;

 protected:
  void BuildForm() override;
  void FormCreate() override;

 private:
  TTransPanel* fPanel = nullptr;
  TTransEdit* fOld = nullptr;
  TTransEdit* fNew = nullptr;
  TTransEdit* fRepeat = nullptr;
};

// The class of the dialog ("TdlgChangePwd", transaction "CHANGE_PASSWORD").
const TTransDialogMeta& ChangePwdDialogClass();

// The dialog over `form` (owner, session facade, main store, value sets), modal; true when
// the trading system took the new password.
bool ExecuteChangePassword(TfmBaseMain& form);

// Empties a password edit, overwriting its text first.
void WipePasswordEdit(TTransEdit* edit);
