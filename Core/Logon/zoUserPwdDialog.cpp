/*
 * Lets one user of the trading store be picked and given a new password. DisplayParams passes the
 * incoming firm and user to FillUsers, which builds the list; OkClick checks the password's
 * characters before the base dialog gets the click, and GatherParams turns the controls into
 * transaction parameters. FillUsers writes the list texts and fUserIds in the same pass, so one
 * index serves both, and UserValue relies on that to get from the selected line back to a USERID.
 * Anything that reorders or filters one of them must do the same to the other.
 */
#include "Core/Logon/zoUserPwdDialog.h"

#include "Base/zoKQSettings.h"
#include "Base/zoSettings.h"
#include "Core/Logon/zoChangePwdDialog.h"
#include "Core/Logon/zoPasswordRules.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/TransDialogs/zoTransControls.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <algorithm>
#include <vector>

namespace {

const QString kChangePwdLogon = QStringLiteral("CHANGEPWDLOGON");

class TUserPwdMeta : public TKQDialogMeta {
 public:
  QString ClassName() const override { return QStringLiteral("TdlgUserPwd"); }
  QString DefaultTransName() const override { return QStringLiteral("OPR_USER_PASSWORD"); }
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override {
    return new TdlgUserPwd(*this, owner, store, mode, market, TdlgBaseKQ::DefaultManager(),
                           TdlgBaseKQ::DefaultValueSets());
  }
};

// The column's text without surrounding blanks. DisplayParams trims FIRMID and USERID in the same
// way, so padding does not upset the exact comparisons in FillUsers.
QString Cell(TRvsRecord* row, const QString& column) {
  return VarToStr(row->GetDataN(column)).trimmed();
}

// The profile lists users by name first; without a profile by their IDs.
bool NamesFirst() {
  // The cast gives null both when no settings manager is installed and when it is of another
  // class; either way the list falls back to IDs first.
  auto* settings = dynamic_cast<TKQSettingsManager*>(InstalledSettingsManager());
  const TKQProfile* profile = settings ? settings->Profile() : nullptr;
  return profile && profile->NamesInsteadOfIds;
}

} // namespace

TdlgUserPwd::TdlgUserPwd(const TTransDialogMeta& meta, QObject* owner, TRvsStore* store,
                         TDialogMode mode, TRvsMarketType market, IUlsoManager* manager,
                         TValueSets* valueSets)
    : TdlgBaseKQ(meta, owner, store, mode, market, manager, valueSets) {
  SetCaption(QStringLiteral("Change Password"));
  // The password is never written to the last used parameters.
  SaveLastUsedParams = false;
}

TdlgUserPwd::~TdlgUserPwd() {
  WipePasswordEdit(fPassword);
}

void TdlgUserPwd::BuildForm() {
  fPanel = Add<TTransPanel>(QStringLiteral("pnUserPwd"));
  fUser = fPanel->Add<TTransComboBox>(QStringLiteral("lcUser"));
  fUser->SetCaption(QStringLiteral("Trader:"));
  fUser->TabStop = true;
  fPassword = fPanel->Add<TTransEdit>(QStringLiteral("edPwd"));
  fPassword->SetCaption(QStringLiteral("Password:"));
  fPassword->Password = true;
  fPassword->MaxLength = 10;
  fPassword->TabStop = true;
  fForce = fPanel->Add<TTransCheckBox>(QStringLiteral("cbForcePwdChange"));
  fForce->SetCaption(QStringLiteral("Force password change at next login "));
  fForce->TabStop = true;
  TdlgBaseKQ::BuildForm();
}

// Uses fForce and fPassword without a null check, so BuildForm must have created the controls by
// then.
void TdlgUserPwd::FormCreate() {
  TdlgBaseKQ::FormCreate();
  SetTransactionName(QStringLiteral("OPR_USER_PASSWORD"));
  if (!HasTransactionField(kChangePwdLogon))
    fForce->SetVisible(false);
  const TfmBaseMain* form = TfmBaseMain::MainForm();
  // Lowers the limit of 10 set in BuildForm to 8 for editions with this flag; without a main
  // window the 10 stays.
  if (form && form->Edition().Has(ibLimitPasswordLength))
    fPassword->MaxLength = 8;
}

void TdlgUserPwd::DisplayParams(TRvsParams* params) {
  TdlgBaseKQ::DisplayParams(params);
  // Null parameters leave both strings empty, which lists the users of all firms and selects none.
  const QString firm =
      params ? VarToStr(params->Get(QStringLiteral("FIRMID"))).trimmed() : QString();
  const QString user =
      params ? VarToStr(params->Get(QStringLiteral("USERID"))).trimmed() : QString();
  FillUsers(firm, user);
}

void TdlgUserPwd::FillUsers(const QString& firm, const QString& user) {
  struct TUserItem {
    QString Id;
    QString Name;
    QString Firm;
  };
  std::vector<TUserItem> users;
  // Without a store or a USERS table the loop below does not run, and the list is simply emptied.
  TRvsTable* table = Store() ? Store()->FindTable(QStringLiteral("USERS")) : nullptr;
  for (int i = 0; table && i < table->Records()->Count(); ++i) {
    TRvsRecord* row = table->Records()->Records(i);
    TUserItem item{Cell(row, QStringLiteral("USERID")), Cell(row, QStringLiteral("USERNAME")),
                   Cell(row, QStringLiteral("FIRMID"))};
    if (!item.Id.isEmpty() && (firm.isEmpty() || item.Firm == firm))
      users.push_back(item);
  }
  // Read once, so that the sort order and the item texts cannot disagree.
  const bool namesFirst = NamesFirst();
  // Ordered by firm, then by the column shown first.
  std::stable_sort(
      users.begin(), users.end(), [namesFirst](const TUserItem& a, const TUserItem& b) {
        // Users given as firm/ID/name B/1/Ann, A/2/Zed and A/3/Bob come out as Bob, Zed, Ann with
        // names first and as 2, 3, 1 with IDs first. IDs compare as text, so "10" stands before
        // "9".
        if (a.Firm != b.Firm)
          return a.Firm < b.Firm;
        return namesFirst ? QString::localeAwareCompare(a.Name, b.Name) < 0 : a.Id < b.Id;
      });
  QStringList texts;
  fUserIds.clear();
  for (const TUserItem& item : users) {
    fUserIds << item.Id;
    texts << (namesFirst ? item.Name + QStringLiteral(" - ") + item.Id
                         : item.Id + QStringLiteral(" - ") + item.Name);
  }
  fUser->SetItems(texts);
  // An empty or unlisted user gives -1, no selection, because rows without an ID were skipped
  // above. InputAccepted then refuses until someone is chosen.
  fUser->SetItemIndex(int(fUserIds.indexOf(user)));
}

QString TdlgUserPwd::UserValue() const {
  // fUser is null until BuildForm has run, and the index is -1 while nothing is chosen; both give
  // an empty ID.
  const int index = fUser ? fUser->ItemIndex() : -1;
  return index >= 0 && index < fUserIds.size() ? fUserIds.at(index) : QString();
}

void TdlgUserPwd::GatherParams(TRvsParams* params) {
  TdlgBaseKQ::GatherParams(params);
  params->Put(QStringLiteral("USERID"), Variant(UserValue()));
  params->Put(QStringLiteral("NEWPW"), Variant(fPassword->Text()));
  params->Put(kChangePwdLogon,
              Variant(fForce->Checked() ? QStringLiteral("Y") : QStringLiteral("N")));
}

bool TdlgUserPwd::InputAccepted() {
  return TdlgBaseKQ::InputAccepted() && !UserValue().isEmpty();
}

void TdlgUserPwd::OkClick() {
  // A click that comes while the transaction is executing, or once the dialog has its result, is
  // dropped, so it does not start the sending again.
  if (Executing() || ModalResult() != 0)
    return;
  // Checked before the inherited click. The modal result is not touched on failure, so the user
  // can correct the entry in the open dialog.
  if (!PasswordCharsValid(fPassword->Text())) {
    ShowTaskDialog(View() ? View()->Window() : nullptr, PasswordCheckText(pcBadChars), zoError,
                   {mrOk});
    return;
  }
  TdlgBaseKQ::OkClick();
}

std::shared_ptr<const TTransDialogMeta> UserPwdDialogClass() {
  // Made on the first call and shared by later ones. The static pointer keeps the object alive, so
  // the reference NewInstance passes to each dialog stays valid while dialogs come and go.
  static const std::shared_ptr<const TTransDialogMeta> kMeta = std::make_shared<TUserPwdMeta>();
  return kMeta;
}
