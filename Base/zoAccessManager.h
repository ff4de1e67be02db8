#pragma once
// What the logged-on user may see and do: the user roles, role groups and per-action role
// lists of the role file, the user's role derived from the user-type and firm-type masks of
// the logon reply, and the program-wide market sets the rules test. One access manager per
// process, on the GUI thread. The trading system enforces the real rights; this decides what
// the terminal offers.

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/StringList.h"
#include "libraries/Rvs/Source/Data/RvsMarkets.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TBasicAction;
class TComponent;
class TRvsContextAction;
class TXmlDocument;

// The markets the application supports (one bit per TRvsMarketType); empty until set.
TRvsMarketTypes SupportedMarkets();
void SetSupportedMarkets(TRvsMarketTypes markets);
// The number of markets in SupportedMarkets().
int SupportedMarketCount();

// The role file TAccessManager::LoadUserRoles reads: an edition whose actions are not the base
// window's sets its own text (process-wide, before the first logon); empty restores the file
// built into the program.
void SetUserRolesSource(std::function<QByteArray()> source);

// The markets of the edition, which the role derivation and firm kinds test.
TRvsMarketTypes EditionMarkets();
void SetEditionMarkets(TRvsMarketTypes markets);

// The set bit of one market.
inline constexpr TRvsMarketTypes MarketBit(TRvsMarketType market) {
  return static_cast<TRvsMarketTypes>(1U << market);
}
inline constexpr bool HasMarket(TRvsMarketTypes markets, TRvsMarketType market) {
  return (markets & MarketBit(market)) != 0;
}

TT_DECLARE_EXCEPTION(EAccessError, Exception)

enum TFirmKind {
  fkUnknown,
  fkTechnicalCenter,
  fkInvestor,
  fkCentralBank,
  fkExchange,
  fkMember,
  fkCorporate,
  fkFinInst,
  fkAuctionOwner,
  fkFoMember,
  fkFoMemberICM,
  fkFoMemberGCM,
  fkFoMemberITM,
  fkFoMemberGTM,
  fkFoWatcher,
  fkFoClearingHouse,
};

// Implemented by a module that decides itself on its actions that the role file does not
// list.
class IExtAccessManager {
 public:
  virtual ~IExtAccessManager() = default;
  virtual bool ActionAccessible(TBasicAction* action, const QString& roleName) = 0;
};

class TUserRole {
 public:
  // The role identifier.
  QString Name;
  // Comma-separated other names of the role.
  QString Alias;
  // The role whose permissions this one uses; the role itself unless the file names another.
  QString Target;
  QString Caption;
  QString Description;
  // Position in the role list.
  int32_t Index = 0;
  bool Enabled = true;
};

// The roles in file order, found by name or alias (ASCII case folded).
class TUserRoles {
 public:
  int Count() const { return int(fRoles.size()); }
  // Raises EListError for a bad index.
  const TUserRole& GetItem(int aIndex) const;
  const TUserRole* Find(const QString& aName) const;

  // Takes the role; a name or alias that another role already has raises EAccessError.
  void Add(std::unique_ptr<TUserRole> role);
  void Clear();

 private:
  std::vector<std::unique_ptr<TUserRole>> fRoles;
  // Folded name or alias -> role.
  QHash<QString, const TUserRole*> fAlias;
};

// Why a table action is switched off. Each reason is kept on its own and the action is usable
// only while neither says no: the session lacks what the action needs (its interface has no
// such table, column or transaction, or the options leave the window out), or the user's
// role, the session's markets or the board's order methods do not allow it.
enum TAccessReason : uint8_t { arPresence, arRole };

// The role class of a user: 0 to 24, by the first rule that the masks match. `sessionMarkets`
// is the session's market set, `editionMarkets` the edition's.
int UserTypeClass(uint32_t userType, uint32_t firmType, TRvsMarketTypes sessionMarkets,
                  TRvsMarketTypes editionMarkets);
// The role name of the class ("Unknown" for 0); "FsfrInspect" only when the edition has the
// equities market, else empty.
QString UserTypeClassRole(int userClass, TRvsMarketTypes editionMarkets);

class TAccessManager {
 public:
  TAccessManager();
  ~TAccessManager();
  TAccessManager(const TAccessManager&) = delete;
  TAccessManager& operator=(const TAccessManager&) = delete;

  const TUserRoles& Roles() const { return fRoles; }

  // Parses the bytes as an XML role file and loads it.
  void LoadFromStream(QByteArrayView bytes);
  // Replaces the roles, groups and actions, and clears the user. Role texts are taken in
  // `language` (the translator's current language when empty). Any error leaves the
  // manager empty and is raised as EAccessError.
  void LoadFromXML(const TXmlDocument* aXml, const QString& language = QString());
  // Loads the role file built into the program.
  void LoadUserRoles();
  // Empties the manager: roles, groups, actions and the user.
  void Clear();

  // Records the logon values once per logon and computes the effective role (empty when the
  // role is unknown to the file or disabled). Other values after the first call are an
  // assertion failure.
  void SetupUserRole(uint32_t aUserType, uint32_t aFirmType, const QString& aRoleName);
  // The effective role; EAccessError "user role unavailable!" when there is none.
  QString UserRole() const;
  QString UserRoleSafe() const { return fUserRole; }
  // The role these values would give, storing nothing; "Unknown" when none results.
  QString UserRole(uint32_t aUserType, uint32_t aFirmType, const QString& aRoleName) const;
  // Replaces the effective role by another role of the file.
  void OverrideUserRole(const QString& newUserRole);

  // The role whose permissions `roleName` uses: its Target, or the name itself when the file
  // does not know it.
  QString TargetOf(const QString& roleName) const;

  // Whether the role file lists the action.
  bool IsListed(const QString& actionName) const;
  // Whether a listed action allows the role: its list holds the role's target and, for a
  // role other than its target, does not exclude the role by name ("-" and the name).
  bool ListedActionAllows(const QString& actionName, const QString& aUserRole) const;

  // Whether the role may use the action. No action is accessible. An action the role file
  // does not list is decided by its owner when that implements IExtAccessManager, and is
  // denied otherwise. A table action switched off (market mktNone) is not accessible. The
  // forms without a role use UserRole() and raise without one.
  bool Accessible(TBasicAction* action) const;
  bool Accessible(TBasicAction* action, const QString& aUserRole) const;
  // Also the markets and order methods: a table action's market must be mktAnything or in
  // `aMarkets` (which matches every market when it holds mktAnything), and its order
  // methods, when it has any, must share one with `aOrderMethods`; a multi action is
  // accessible when one of its items' actions is; any other action is updated and its
  // visibility decides.
  bool Accessible(TBasicAction* action, TRvsMarketTypes aMarkets, uint32_t aOrderMethods) const;
  bool Accessible(TBasicAction* action, const QString& aUserRole, TRvsMarketTypes aMarkets,
                  uint32_t aOrderMethods) const;
  // Sets one reason of a table action: the action takes its own market again when no reason
  // says no, mktNone while one does. The market an action name had when first seen here is
  // its own market.
  void UpdateAccessible(TBasicAction* action, bool accessible, TAccessReason reason = arPresence);
  // Both reasons of a table action back to yes: its own market again.
  void ResetAccessible(TBasicAction* action);
  // The role's verdict on an action as Accessible with markets gives it, for a table action
  // by its own market whatever its reasons say now.
  bool RoleAllows(TBasicAction* action, const QString& aUserRole, TRvsMarketTypes aMarkets,
                  uint32_t aOrderMethods) const;
  // True for table and multi actions, and for other actions the role file lists.
  bool Sensitive(TBasicAction* action) const;
  // The names of the actions owned by `root` (and the components it owns, recursively) that
  // the role file does not list and that no IExtAccessManager owner decides.
  QStringList UnlistedActions(const TComponent* root) const;

  bool AmI(const QString& aRoleName) const;
  bool MemberOf(const QString& aGroupName) const;
  bool HasGroup(const QString& aGroupName) const;

  TFirmKind FirmKind(uint32_t aFirmType) const;
  TFirmKind FirmKind() const { return FirmKind(fFirmType); }

  TRvsMarketTypes MarketType() const { return fMarketType; }
  void SetMarketType(TRvsMarketTypes markets) { fMarketType = markets; }
  uint32_t UserType() const { return fUserType; }
  uint32_t FirmType() const { return fFirmType; }
  const QString& RawRole() const { return fRawRole; }

 private:
  QString ComputeRole(uint32_t aUserType, uint32_t aFirmType, const QString& aRoleName,
                      bool storing) const;
  void LoadLists(const TXmlDocument& xml, const QString& language);
  static TStringList NewRoleList();
  // The listed or owner's verdict of Accessible, before any switch is looked at.
  bool ListAllows(TBasicAction* action, const QString& aUserRole) const;
  // Whether a table action of `market` and `orderMethods` fits the markets and methods.
  static bool MarketFits(TRvsMarketType market, uint32_t orderMethods, TRvsMarketTypes aMarkets,
                         uint32_t aOrderMethods);

  // A table action's own market and its two reasons (true: this reason lets it be used).
  struct TSwitch {
    // The market the action had before it was first switched here.
    TRvsMarketType Market = mktAnything;
    bool Present = true;
    bool Permitted = true;
  };
  // The switch of a table action, made with its current market when first asked for.
  TSwitch& SwitchOf(const TRvsContextAction& action);
  // Gives the action its own market, or mktNone while one reason says no.
  static void Apply(TRvsContextAction& action, const TSwitch& reasons);

  TUserRoles fRoles;
  // Folded group identifier -> sorted role names.
  QHash<QString, TStringList> fGroups;
  // Folded action name -> sorted role entries ("Name" or "-Name").
  QHash<QString, TStringList> fActions;
  TRvsMarketTypes fMarketType = 0;
  uint32_t fUserType = 0;
  uint32_t fFirmType = 0;
  QString fRawRole;
  QString fUserRole;
  // Folded action name -> its own market and its reasons.
  QHash<QString, TSwitch> fSwitches;
  // Unlisted action names already reported to the log.
  mutable QSet<QString> fReportedUnlisted;
};

// The access manager of the process, created empty on first use.
TAccessManager& AccessManager();
