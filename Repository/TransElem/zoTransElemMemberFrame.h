#pragma once
// TUserFirmJunction: the process-wide link between the trading system's users (USERS) and
// firms (FIRMS). It answers which firm a user belongs to, which special user acts for a firm
// and whether a user is a valid special user; it keeps filtered views of firms and users for
// lookup combos, refreshed when the users change (once for a whole refresh of the table),
// and asks or warns when an order's user is not its firm's special user. One instance exists
// at a time ("TUserFirmJunction class instance should be singleton").
//
// TfrmTransElemMember: the element frame that shows a member firm and its special user and
// writes "USERFIRMID". It offers itself only to administrators (the main window's
// IsAdministrator); otherwise it hides and closes its gap.
//
// Readings where the rules leave things open: UserOfFirm of a firm without users in the view
// is empty; a firm-type mask over a FIRMS table without TYPE, or an exchange over one without
// EXCHANGE, lets every firm pass; the criteria of a user view are kept by the junction beside
// the view; an aborted mismatch question does not store its "don't show again" box; the user
// text is elided to the width UserTextWidth (the view sets it from the text's control).

#include "Core/TransDialogs/Flags.h"
#include "Core/TransDialogs/zoBaseTransElem.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class TParamsFilter;
class TRvsColumn;
class TRvsStore;
class TRvsTable;
class TTransCheckBox;
class TTransLookupCombo;

// Set by the edition's liquidation-netting dialog while it executes: the member frame then
// keeps the user of repeated transactions.
extern bool LiquidationNettingInProgress;

class TUserFirmJunction {
 public:
  TUserFirmJunction();
  virtual ~TUserFirmJunction();
  TUserFirmJunction(const TUserFirmJunction&) = delete;
  TUserFirmJunction& operator=(const TUserFirmJunction&) = delete;

  // The current instance, or null.
  static TUserFirmJunction* Instance();

  TRvsStore* Store() const { return fStore; }
  void SetStore(TRvsStore* value);
  uint32_t UserTypeMask() const { return fUserMask; }
  void SetUserTypeMask(uint32_t value);
  uint32_t FirmTypeMask() const { return fFirmMask; }
  void SetFirmTypeMask(uint32_t value);
  const QString& Exchange() const { return fExchange; }
  void SetExchange(const QString& value);
  TMasks& PrefUserType() { return fPrefUserType; }
  const TMasks& PrefUserType() const { return fPrefUserType; }
  bool DontAskUserMismatch = false;
  // Exchange, UserTypeMask, FirmTypeMask, PrefUserType, Store, in this order.
  void Assign(const TUserFirmJunction& source);

  // A view of FIRMS (owned by the caller, returned through RemoveFirms) ordered by `order`,
  // or by the profile's firm key without one, holding the firms the firm test and `accept`
  // take.
  TRvsView* SelectFirms(const QString& order, const TRvsAcceptRecordEvent& accept = nullptr);
  void RemoveFirms(TRvsView*& view);
  // A view of the active users of a firm (every firm when empty) that pass the type mask.
  TRvsView* SelectUsers(const QString& firm, const QString& order);
  void UpdateUsers(TRvsView* view, const QString& firm);
  void RemoveUsers(TRvsView*& view);

  QString FirmOfUser(const QString& user, bool withName = false) const;
  QString UserOfFirm(const QString& firm, bool withName = false) const;
  QString GetValidUser(const QString& user) const;
  // Raises the silent abort when the order must not go on (after telling why).
  void CheckUser(const QString& user);
  // The special user among the records `first` to `last` of a users view; null when none.
  TRvsRecord* SpecialUser(TRvsView* view, int first, int last) const;

  TRvsView* UsersView() const { return fUsersView; }
  // The refreshes of all firm views so far.
  int FirmRefreshCount() const { return fFirmRefreshes; }

 private:
  void Attach();
  void Detach();
  void RefreshFirms();
  void UsersEvent(PRvsEvent event);
  bool FirmAccepted(TRvsRecord* row) const;
  // The records of the firm's users in the users view; false when it has none.
  bool FirmRange(const QString& firm, int& first, int& last) const;
  bool UserTypeAccepted(TRvsRecord* row) const;
  bool Greater(TRvsRecord* a, TRvsRecord* b) const;
  void SetCriteria(TParamsFilter& filter, const QString& firm) const;

  TRvsStore* fStore = nullptr;
  TRvsTable* fUsersTable = nullptr;
  TRvsTable* fFirmsTable = nullptr;
  TRvsView* fUsersView = nullptr;
  std::vector<TRvsView*> fFirmViews;
  std::map<TRvsView*, std::shared_ptr<TParamsFilter>> fUserViews;
  // Asked by the views' accept tests; replaced when the junction leaves a store.
  std::shared_ptr<TUserFirmJunction*> fAlive;
  std::unique_ptr<TRvsViewHandler> fUsersHandler;
  TRvsColumn* fUserIdColumn = nullptr;
  TRvsColumn* fUserNameColumn = nullptr;
  TRvsColumn* fUserStatusColumn = nullptr;
  TRvsColumn* fUserTypeColumn = nullptr;
  TRvsColumn* fUserFirmColumn = nullptr;
  TRvsColumn* fFirmTypeColumn = nullptr;
  TRvsColumn* fExchangeColumn = nullptr;
  TRvsColumn* fFirmIdColumn = nullptr;
  TRvsColumn* fFirmNameColumn = nullptr;
  uint32_t fUserMask = 0;
  uint32_t fFirmMask = 0;
  QString fExchange;
  TMasks fPrefUserType;
  int fFirmRefreshes = 0;
  mutable QSet<QString> fFirmsWithUsers;
  mutable bool fFirmsWithUsersDirty = true;
};

class TfrmTransElemMember : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemMember(TTransControl* parent = nullptr,
                               const QString& name = QStringLiteral("frmMember"));
  ~TfrmTransElemMember() override;

  TTransLabel* MemberLabel() const { return fMember; }
  TTransLookupCombo* lcFirm() const { return fLcFirm; }
  TTransLabel* UserLabel() const { return fUser; }
  TTransLabel* txUser() const { return fTxUser; }
  TTransLookupCombo* lcUser() const { return fLcUser; }

  QString ParamName = QStringLiteral("USERFIRMID");
  QString NoCpFirmText =
      QStringLiteral("Perhaps, the corresponding firm has no special user that can accept "
                     "negdeals.");
  QString NoCpFirmMain = QStringLiteral("Negdeal can not be accepted");
  TRvsAcceptRecordEvent FirmAccept;
  // The width of the user text in pixels, for its elision.
  int UserTextWidth = 180;
  // The user label looks like a link (two special users or more).
  bool UserLinked() const { return fUserLinked; }
  // The label's click: with two users or more the user combo shows.
  void UserClick();
  // The text "%s (%s)" of a user's name and id that fits `width` pixels.
  static QString UserText(const QString& name, const QString& id, int width);

  void InitializeColors() override;
  void InitializeControls() override;
  void SettingsChanged() override;
  void DisplayParams(TRvsParams* params) override;
  void GatherParams(TRvsParams* params) override;
  void FinalizeControls() override;
  bool InputAccepted() override;
  bool Validate(TRvsParams* params) override;
  bool CanShow() override;

 private:
  void SetupFirms();
  void FirmChange();
  void UserChange();
  void UpdateUserText();
  void SetUserLink(bool link);
  int UserCount() const;

  TTransLabel* fMember;
  TTransLookupCombo* fLcFirm;
  TTransLabel* fUser;
  TTransLabel* fTxUser;
  TTransLookupCombo* fLcUser;
  bool fChangeHandler = false;
  bool fUserLinked = false;
  TUserFirmJunction* fBrokerJoin = nullptr;
  TfrmBaseTransaction* fCalcProvisionFrame = nullptr;
  TRvsView* fFirms = nullptr;
  TRvsView* fUsers = nullptr;
};
