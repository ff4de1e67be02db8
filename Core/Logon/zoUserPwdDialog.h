#pragma once
// TdlgUserPwd: an administrator sets another user's password (transaction
// OPR_USER_PASSWORD). A trading-engine transaction dialog: the user is chosen from the
// trading store's USERS (those of the firm FIRMID when the parameters give one), the password
// is checked here (zoPasswordRules.h) before the base dialog sends USERID, NEWPW and
// CHANGEPWDLOGON ("Y" when the check box is ticked, else "N", gathered even where the
// transaction has no such field and the box is hidden). The password is never kept for the
// next time and is emptied when the dialog goes.

#include "Core/TransDialogs/zoBaseKQDialog.h"

#include <QStringList>

#include <memory>

class TTransCheckBox;
class TTransComboBox;
class TTransEdit;
class TTransPanel;

class TdlgUserPwd : public TdlgBaseKQ {
  Q_OBJECT

 public:
  TdlgUserPwd(const TTransDialogMeta& meta, QObject* owner, TRvsStore* store, TDialogMode mode,
              TRvsMarketType market, IUlsoManager* manager, TValueSets* valueSets);
  ~TdlgUserPwd() override;

  TTransComboBox* User() const { return fUser; }
  TTransEdit* Password() const { return fPassword; }
  TTransCheckBox* ForcePwdChange() const { return fForce; }
  // The USERID of the chosen user; empty when none is.
  QString UserValue() const;

  void DisplayParams(TRvsParams* params) override;
  void GatherParams(TRvsParams* params) override;
  // The inherited answer, and a user is chosen.
  bool InputAccepted() override;
  // The character check on the password; a failure is shown and nothing is sent.
  void OkClick() override;

 protected:
  void BuildForm() override;
  void FormCreate() override;

 private:
  // Lists the users of `firm` (all when empty) and chooses `user` among them.
  void FillUsers(const QString& firm, const QString& user);

  TTransPanel* fPanel = nullptr;
  TTransComboBox* fUser = nullptr;
  TTransEdit* fPassword = nullptr;
  TTransCheckBox* fForce = nullptr;
  // The USERID of each item of the user list, in its order.
  QStringList fUserIds;
};

// The class of the dialog ("TdlgUserPwd", transaction "OPR_USER_PASSWORD"), as the class
// registry takes it.
std::shared_ptr<const TTransDialogMeta> UserPwdDialogClass();
