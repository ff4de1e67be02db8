/*
 * Decides what the logged-on user may do. The role file fills three tables: roles with their
 * aliases, groups, and the roles listed for each action. SetupUserRole then turns the user and
 * firm type bits, or an explicit role name, into the current role, and the Accessible overloads
 * test an action against it, optionally together with markets and order methods. Table keys go
 * through FoldIdentifier, so lookups must fold names too. Separately from the role file, fSwitches
 * remembers the market of context actions that were switched, because switching one off overwrites
 * its market with mktNone.
 */
#include "Base/zoAccessManager.h"

#include "Platform/Rtl/ActionList.h"
#include "Platform/Rtl/Component.h"
#include "Platform/Rtl/SameText.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QFile>
#include <QLoggingCategory>
#include <array>
#include <atomic>
#include <bit>

Q_LOGGING_CATEGORY(lcAccess, "tradeterm.access")

namespace {

// Written once at start-up, read from any thread.
std::atomic<TRvsMarketTypes> gSupportedMarkets{0};
std::atomic<TRvsMarketTypes> gEditionMarkets{0};

// All bits of `mask` are set.
constexpr bool Has(uint32_t value, uint32_t mask) {
  return (value & mask) == mask;
}
// One shared bit is enough: 0x1000 against the mask 0x3000 passes here but fails Has.
constexpr bool HasAny(uint32_t value, uint32_t mask) {
  return (value & mask) != 0;
}

bool HasDerivatives(TRvsMarketTypes markets) {
  return HasMarket(markets, mktFO) || HasMarket(markets, mktCommodity);
}

// The position is the class number returned by UserTypeClass, so the order is fixed: class 13 is
// "Trader", class 22 "SuperUser".
constexpr std::array<const char*, 25> kClassRoles = {
    "Unknown",      "TechAdmin",    "Makler",       "ClearAdmin",  "RiskAdmin",
    "TreasurAdmin", "ClearWatch",   "RegBridge",    "RegMakler",   "CentralBank",
    "FsfrInspect",  "FirmManager",  "GroupManager", "Trader",      "Investor",
    "ClearManager", "TechCenter",   "Corporate",    "FirmAdmin",   "Custodian",
    "ClearOper",    "AuctionOwner", "SuperUser",    "RiskManager", "MarketWatch"};

const QString kUserRoleUnavailable = QStringLiteral("user role unavailable!");

bool ListContains(const TStringList& list, const QString& entry) {
  int index = 0;
  return list.Find(entry, index);
}

} // namespace

TRvsMarketTypes SupportedMarkets() {
  // Relaxed order is enough, as the mask is complete in itself and announces no other data.
  return gSupportedMarkets.load(std::memory_order_relaxed);
}

void SetSupportedMarkets(TRvsMarketTypes markets) {
  gSupportedMarkets.store(markets, std::memory_order_relaxed);
}

int SupportedMarketCount() {
  return std::popcount(SupportedMarkets());
}

TRvsMarketTypes EditionMarkets() {
  return gEditionMarkets.load(std::memory_order_relaxed);
}

void SetEditionMarkets(TRvsMarketTypes markets) {
  gEditionMarkets.store(markets, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------------------------

const TUserRole& TUserRoles::GetItem(int aIndex) const {
  if (aIndex < 0 || aIndex >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(aIndex));
  return *fRoles[size_t(aIndex)];
}

// Accepts a name or an alias and gives null for an unknown one. The role still belongs to this
// list, so the pointer ends with Clear.
const TUserRole* TUserRoles::Find(const QString& aName) const {
  return fAlias.value(FoldIdentifier(aName), nullptr);
}

// Registers the name and each comma-separated alias as keys to one role: Name "A" with Alias "B,
// C" gives three keys. The raw pointers in fAlias survive the move into fRoles, since only the
// unique_ptr moves and not the role.
void TUserRoles::Add(std::unique_ptr<TUserRole> role) {
  QStringList names{role->Name};
  if (!role->Alias.isEmpty())
    for (const QString& alias : role->Alias.split(u','))
      names << alias.trimmed();
  for (const QString& name : names) {
    if (name.isEmpty())
      continue;
    const TUserRole* known = fAlias.value(FoldIdentifier(name), nullptr);
    // A role may repeat its own name among its aliases; only a name held by another role is a
    // clash.
    if (known != nullptr && known != role.get())
      throw EAccessError(QStringLiteral("Duplicate role name \"%1\"").arg(name));
    fAlias.insert(FoldIdentifier(name), role.get());
  }
  role->Index = Count();
  fRoles.push_back(std::move(role));
}

void TUserRoles::Clear() {
  fAlias.clear();
  fRoles.clear();
}

// ---------------------------------------------------------------------------------------------

int UserTypeClass(uint32_t userType, uint32_t firmType, TRvsMarketTypes sessionMarkets,
                  TRvsMarketTypes editionMarkets) {
  // The first matching rule wins throughout, so moving a test changes the class of users who carry
  // several bits.
  const uint32_t u = userType;
  const uint32_t f = firmType;
  if (HasDerivatives(sessionMarkets)) {
    struct Rule {
      uint32_t mask;
      int userClass;
    };
    // Each mask needs all its bits: 0x2100 gives class 2, while 0x100 alone matches nothing and
    // gives 0. A user with 0x4040 gets 22, because that row stands before 0x40.
    static constexpr std::array<Rule, 7> kRules = {{{0x4000, 22},
                                                    {0x2100, 2},
                                                    {0x40, 24},
                                                    {0x100000, 23},
                                                    {0x10000, 11},
                                                    {0x8000, 13},
                                                    {0x200, 14}}};
    for (const Rule& rule : kRules)
      if (Has(u, rule.mask))
        return rule.userClass;
    return 0;
  }
  const bool noDeposits = !HasMarket(editionMarkets, mktDeposits);
  // A central-bank firm's user with one of these bits is not a clearing administrator.
  const bool x = Has(f, 0x80) && HasAny(u, 0x8080003);
  // Must precede the next test, whose mask 0x1200 is contained in 0x801200.
  if (Has(u, 0x801200) || Has(u, 0x8000))
    return 1;
  if (Has(u, 0x1200))
    return 2;
  // With f = 1, u = 0x1100 gives 4, 0x10001000 gives 5, 0x801040 gives 6 and 0x801000 gives 3.
  // Users for whom x holds skip this block and fall through to the later tests.
  if (noDeposits && HasAny(u, 0x3000) && HasAny(u, 0x10800100) && !x) {
    if ((u & 0x800100) == 0x100)
      return 4;
    if ((u & 0x10800000) == 0x10000000)
      return 5;
    if (Has(u, 0x40))
      return 6;
    return 3;
  }
  if (noDeposits && Has(u, 0x800000) && !x)
    return 6;
  // Without the currency market in the edition, bit 0x2000 is required as well, so u = 0x4200 then
  // no longer qualifies.
  const uint32_t inspector = HasMarket(editionMarkets, mktCurrency) ? 0x4200 : 0x6200;
  if (Has(u, inspector) && Has(f, 0x80))
    return noDeposits || Has(f, 0x1000) ? 9 : 21;
  // These three tests run from the widest mask to the narrowest: u = 0x22C0 would satisfy all of
  // them, and 0x2000 alone reaches only the last.
  if (Has(u, 0x22C0))
    return 7;
  if (Has(u, 0x2240))
    return 8;
  if (Has(u, 0x2000))
    return 10;
  // The firm's bits are asked before the user's further bits. With none of those firm bits set, u
  // = 0x3 gives 11 and u = 0x1 falls through to 13.
  if (Has(u, 0x1)) {
    if (Has(f, 0x4))
      return 19;
    if (Has(f, 0x20000))
      return 17;
    if (Has(f, 0x100))
      return 14;
    if (Has(u, 0x8000000))
      return 18;
    if (Has(u, 0x3))
      return 11;
    if (Has(u, 0x80001))
      return 12;
    return 13;
  }
  if (Has(u, 0x8))
    return 15;
  if (Has(u, 0x4))
    return 20;
  if (Has(u, 0x40000))
    return 16;
  if (Has(u, 0x40))
    return 14;
  return 0;
}

QString UserTypeClassRole(int userClass, TRvsMarketTypes editionMarkets) {
  if (userClass < 0 || size_t(userClass) >= kClassRoles.size())
    return QString();
  // An empty result means no role can be derived, which ComputeRole handles. Class 0 differs: it
  // gives the name "Unknown", which is looked up like any other.
  if (userClass == 10 && !HasMarket(editionMarkets, mktEquities))
    return QString();
  return QString::fromLatin1(kClassRoles[size_t(userClass)]);
}

// ---------------------------------------------------------------------------------------------

TAccessManager::TAccessManager() = default;
TAccessManager::~TAccessManager() = default;

// Sorting serves the Find in ListContains, and dupIgnore drops a role that is named twice in the
// same group or action.
TStringList TAccessManager::NewRoleList() {
  TStringList list;
  list.SetSorted(true);
  list.Duplicates = dupIgnore;
  return list;
}

// The logged-on user is forgotten too, so after a reload SetupUserRole must run again before
// UserRole answers. The market type and the remembered action switches are kept.
void TAccessManager::Clear() {
  fRoles.Clear();
  fGroups.clear();
  fActions.clear();
  fUserType = 0;
  fFirmType = 0;
  fRawRole.clear();
  fUserRole.clear();
}

void TAccessManager::LoadFromStream(QByteArrayView bytes) {
  try {
    const TXmlDocument xml = TXmlDocument::LoadFromBytes(bytes);
    LoadFromXML(&xml);
  } catch (const EAccessError&) {
    // LoadFromXML has already cleared the tables before this error arrives. Other exceptions, such
    // as those from parsing, are turned into EAccessError below, so callers have one type to
    // catch.
    throw;
  } catch (const Exception& error) {
    Clear();
    throw EAccessError(error.Message());
  }
}

void TAccessManager::LoadFromXML(const TXmlDocument* aXml, const QString& language) {
  // The tables are emptied before loading and again on failure, so a file that breaks off half-way
  // leaves no roles, groups or actions behind.
  Clear();
  try {
    if (aXml == nullptr || aXml->DocumentElement().IsNull())
      throw EAccessError(QStringLiteral("Empty role-file"));
    if (aXml->DocumentElement().Name() != QStringLiteral("RolePerms"))
      throw EAccessError(QStringLiteral("Invalid root of role-file"));
    LoadLists(*aXml, language.isEmpty() ? Translator().Language() : language);
  } catch (...) {
    Clear();
    throw;
  }
}

// Roles must be read first, because every group and action entry is checked against fRoles.
void TAccessManager::LoadLists(const TXmlDocument& xml, const QString& language) {
  const TXmlNode root = xml.DocumentElement();
  for (const TXmlNode& node :
       root.Child(QStringLiteral("Roles")).Children(QStringLiteral("Role"))) {
    auto role = std::make_unique<TUserRole>();
    role->Name = node.Attribute(QStringLiteral("Id"));
    if (role->Name.isEmpty())
      throw EAccessError(QStringLiteral("Role without Id"));
    role->Alias = node.Attribute(QStringLiteral("Alias"));
    role->Target = node.Attribute(QStringLiteral("Target"), role->Name);
    // Covers a Target attribute that is present but empty; the default above serves a missing one.
    // Either way the role becomes its own target.
    if (role->Target.isEmpty())
      role->Target = role->Name;
    role->Enabled = node.BoolAttribute(QStringLiteral("Enabled"), true);
    // Stays null when no Text matches the language, and the role's name then serves as caption and
    // description. In a matching Text, a missing Caption is filled from Description and an empty
    // Description from Caption.
    TXmlNode text;
    for (const TXmlNode& candidate : node.Children(QStringLiteral("Text")))
      if (SameIdentifier(candidate.Attribute(QStringLiteral("Lang")), language)) {
        text = candidate;
        break;
      }
    if (text.IsNull()) {
      role->Caption = role->Name;
      role->Description = role->Name;
    } else {
      role->Description = text.Attribute(QStringLiteral("Description"));
      role->Caption = text.HasAttribute(QStringLiteral("Caption"))
                          ? text.Attribute(QStringLiteral("Caption"))
                          : role->Description;
      if (role->Description.isEmpty())
        role->Description = role->Caption;
    }
    fRoles.Add(std::move(role));
  }

  // Groups and actions: a list of role Ids each; an action's Id may carry a leading "-".
  const auto loadLists = [this, &root](const QString& section, const QString& element,
                                       bool exclusions, const QString& missingRole,
                                       const QString& emptyList, const QString& duplicate,
                                       QHash<QString, TStringList>& target) {
    for (const TXmlNode& node : root.Child(section).Children(element)) {
      const QString id = node.Attribute(QStringLiteral("Id"));
      TStringList roles = NewRoleList();
      for (const TXmlNode& roleNode : node.Children(QStringLiteral("Role"))) {
        const QString entry = roleNode.Attribute(QStringLiteral("Id"));
        // The dash is removed only for the check: "-Trader" in an action requires a role "Trader",
        // but the entry is stored with its dash for ListedActionAllows. In groups the dash counts
        // as part of the name.
        const QString name = exclusions && entry.startsWith(u'-') ? entry.mid(1) : entry;
        if (fRoles.Find(name) == nullptr)
          throw EAccessError(missingRole.arg(id, name));
        roles.Add(entry);
      }
      if (roles.IsEmpty())
        throw EAccessError(emptyList.arg(id));
      // Ids are compared folded, so two spellings that fold alike count as duplicates.
      if (target.contains(FoldIdentifier(id)))
        throw EAccessError(duplicate.arg(id));
      target.insert(FoldIdentifier(id), roles);
    }
  };
  loadLists(QStringLiteral("Groups"), QStringLiteral("Group"), false,
            QStringLiteral("Group \"%1\": role \"%2\" not found"),
            QStringLiteral("Empty group \"%1\""), QStringLiteral("Duplicate group \"%1\""),
            fGroups);
  loadLists(QStringLiteral("Actions"), QStringLiteral("Action"), true,
            QStringLiteral("Action \"%1\": role \"%2\" not found"),
            QStringLiteral("Empty action perms \"%1\""), QStringLiteral("Duplicate action \"%1\""),
            fActions);
}

// The role file is compiled into this library; a static library's resources are registered
// by hand.
static void RegisterUserRolesResource() {
  // Q_INIT_RESOURCE must not be used inside a namespace, which is why this function stands outside
  // the unnamed ones. The local static makes it run once.
  static const bool kRegistered = [] {
    Q_INIT_RESOURCE(UserRoles);
    return true;
  }();
  (void)kRegistered;
}

namespace {

// A function-local static is constructed at first use, so a source can be set whatever the order
// of static initialisation.
std::function<QByteArray()>& UserRolesSource() {
  static std::function<QByteArray()> source;
  return source;
}

} // namespace

void SetUserRolesSource(std::function<QByteArray()> source) {
  UserRolesSource() = std::move(source);
}

void TAccessManager::LoadUserRoles() {
  // A source that was set replaces the compiled-in file entirely; an empty function counts as
  // none.
  if (const std::function<QByteArray()>& source = UserRolesSource()) {
    LoadFromStream(source());
    return;
  }
  RegisterUserRolesResource();
  QFile file(QStringLiteral(":/UserRoles"));
  if (!file.open(QIODevice::ReadOnly))
    throw EAccessError(QStringLiteral("Empty role-file"));
  LoadFromStream(file.readAll());
}

// A known role name wins over the type bits; an empty or unknown one falls back to them. Without
// derivatives, u = 0x1 and f = 1 give class 13 and so "Trader". With `storing`, a missing or
// disabled role yields an empty string; without it, a missing role reads "Unknown" and Enabled is
// ignored. An alias comes back as the role's own name.
QString TAccessManager::ComputeRole(uint32_t aUserType, uint32_t aFirmType,
                                    const QString& aRoleName, bool storing) const {
  const TUserRole* role = aRoleName.isEmpty() ? nullptr : fRoles.Find(aRoleName);
  if (role == nullptr) {
    const QString derived = UserTypeClassRole(
        UserTypeClass(aUserType, aFirmType, fMarketType, EditionMarkets()), EditionMarkets());
    if (!derived.isEmpty())
      role = fRoles.Find(derived);
  }
  if (role == nullptr)
    return storing ? QString() : QStringLiteral("Unknown");
  if (storing && !role->Enabled)
    return QString();
  return role->Name;
}

void TAccessManager::SetupUserRole(uint32_t aUserType, uint32_t aFirmType,
                                   const QString& aRoleName) {
  // Two zero types with an empty name count as nothing recorded. After a logon only the same three
  // values are accepted until Clear; repeating them recomputes the role and so drops an override.
  const bool recorded = fUserType != 0 || fFirmType != 0 || !fRawRole.isEmpty();
  if (recorded && (aUserType != fUserType || aFirmType != fFirmType || aRoleName != fRawRole))
    throw EAssertionFailed(QStringLiteral("User type has changed after logon"));
  fUserType = aUserType;
  fFirmType = aFirmType;
  fRawRole = aRoleName;
  fUserRole = ComputeRole(aUserType, aFirmType, aRoleName, true);
}

// The role is empty before SetupUserRole, and also after it when the role found was disabled or
// none was found.
QString TAccessManager::UserRole() const {
  if (fUserRole.isEmpty())
    throw EAccessError(kUserRoleUnavailable);
  return fUserRole;
}

QString TAccessManager::UserRole(uint32_t aUserType, uint32_t aFirmType,
                                 const QString& aRoleName) const {
  return ComputeRole(aUserType, aFirmType, aRoleName, false);
}

void TAccessManager::OverrideUserRole(const QString& newUserRole) {
  // Throws when there is no current role, so an override is possible only after a successful
  // setup.
  const QString current = UserRole();
  if (newUserRole == current)
    return;
  if (fRoles.Find(newUserRole) == nullptr)
    throw EAccessError(QStringLiteral("Overriden role \"%1\" not found").arg(newUserRole));
  fUserRole = newUserRole;
}

// An unknown role is its own target.
QString TAccessManager::TargetOf(const QString& roleName) const {
  const TUserRole* role = fRoles.Find(roleName);
  return role != nullptr ? role->Target : roleName;
}

bool TAccessManager::IsListed(const QString& actionName) const {
  return fActions.contains(FoldIdentifier(actionName));
}

// The list is matched against the role's target, and a dashed entry then takes out a single role.
// If R has target T and the action lists "T" and "-R", T is allowed and R refused. A role that is
// its own target is not checked for a dashed entry.
bool TAccessManager::ListedActionAllows(const QString& actionName, const QString& aUserRole) const {
  const auto found = fActions.constFind(FoldIdentifier(actionName));
  if (found == fActions.cend())
    return false;
  const QString target = TargetOf(aUserRole);
  if (!ListContains(*found, target))
    return false;
  return SameIdentifier(aUserRole, target) || !ListContains(*found, u'-' + aUserRole);
}

bool TAccessManager::Accessible(TBasicAction* action) const {
  return action == nullptr || Accessible(action, UserRole());
}

bool TAccessManager::ListAllows(TBasicAction* action, const QString& aUserRole) const {
  const QString& name = action->Name();
  // A row in the role file takes precedence over an owner that implements IExtAccessManager; the
  // owner is asked only about unlisted actions.
  if (IsListed(name))
    return ListedActionAllows(name, aUserRole);
  if (auto* external = dynamic_cast<IExtAccessManager*>(action->Owner()))
    return external->ActionAccessible(action, aUserRole);
  // Each name is logged once, as this check can run often for the same action.
  if (!fReportedUnlisted.contains(name)) {
    // An action without a row would be open to every role: it is offered to none.
    fReportedUnlisted.insert(name);
    qCWarning(lcAccess, "action \"%s\" is not in the role file: denied", qUtf8Printable(name));
  }
  return false;
}

// mktAnything on the action fits every set and mktNone fits none. An action with order methods 0
// is unrestricted; otherwise one common bit is enough, so 0x6 fits 0x4.
bool TAccessManager::MarketFits(TRvsMarketType market, uint32_t orderMethods,
                                TRvsMarketTypes aMarkets, uint32_t aOrderMethods) {
  const bool marketFits =
      market == mktAnything ||
      (market != mktNone && (HasMarket(aMarkets, market) || HasMarket(aMarkets, mktAnything)));
  return marketFits && (orderMethods == 0 || (orderMethods & aOrderMethods) != 0);
}

bool TAccessManager::Accessible(TBasicAction* action, const QString& aUserRole) const {
  if (action == nullptr)
    return true;
  if (!ListAllows(action, aUserRole))
    return false;
  // mktNone is what Apply writes into an action that is switched off, so such an action is refused
  // even where the role allows it.
  if (const auto* tableAction = dynamic_cast<const TRvsContextAction*>(action))
    return tableAction->Market() != mktNone;
  return true;
}

bool TAccessManager::Accessible(TBasicAction* action, TRvsMarketTypes aMarkets,
                                uint32_t aOrderMethods) const {
  return action == nullptr || Accessible(action, UserRole(), aMarkets, aOrderMethods);
}

bool TAccessManager::Accessible(TBasicAction* action, const QString& aUserRole,
                                TRvsMarketTypes aMarkets, uint32_t aOrderMethods) const {
  if (!Accessible(action, aUserRole))
    return false;
  if (action == nullptr)
    return true;
  if (const auto* tableAction = dynamic_cast<const TRvsContextAction*>(action))
    return MarketFits(tableAction->Market(), tableAction->OrderMethods(), aMarkets, aOrderMethods);
  if (const auto* multi = dynamic_cast<const TRvsMultiAction*>(action)) {
    // One accessible item opens the whole multi-action, by the same rules applied recursively.
    // Without items, or with none that carries an action, it is refused.
    const TRvsActionItems* items = multi->Items();
    for (int i = 0; i < items->Count(); ++i)
      if (TContainedAction* item = items->Items(i)->Action())
        if (Accessible(item, aUserRole, aMarkets, aOrderMethods))
          return true;
    return false;
  }
  // Updating comes first, so that Visible is read after the action has had the chance to refresh
  // its state.
  action->Update();
  if (const auto* custom = dynamic_cast<const TCustomAction*>(action))
    return custom->Visible();
  return true;
}

// Answers for a context action as if it were not switched off: the market comes from fSwitches
// when one is remembered there, since the action itself may hold mktNone by now.
bool TAccessManager::RoleAllows(TBasicAction* action, const QString& aUserRole,
                                TRvsMarketTypes aMarkets, uint32_t aOrderMethods) const {
  const auto* tableAction = dynamic_cast<const TRvsContextAction*>(action);
  if (tableAction == nullptr)
    return Accessible(action, aUserRole, aMarkets, aOrderMethods);
  const auto known = fSwitches.constFind(FoldIdentifier(tableAction->Name()));
  const TRvsMarketType own = known == fSwitches.cend() ? tableAction->Market() : known->Market;
  return ListAllows(action, aUserRole) &&
         MarketFits(own, tableAction->OrderMethods(), aMarkets, aOrderMethods);
}

// Must be called before the first SetMarket on an action, because it records the original market
// then. Entries are keyed by name, so actions with equal names share one. The reference holds only
// until the next insertion into fSwitches.
TAccessManager::TSwitch& TAccessManager::SwitchOf(const TRvsContextAction& action) {
  const QString key = FoldIdentifier(action.Name());
  auto known = fSwitches.find(key);
  if (known == fSwitches.end())
    known = fSwitches.insert(key, TSwitch{action.Market(), true, true});
  return *known;
}

void TAccessManager::Apply(TRvsContextAction& action, const TSwitch& reasons) {
  action.SetMarket(reasons.Present && reasons.Permitted ? reasons.Market : mktNone);
}

// The two reasons are kept apart, and the action gets its market back only when both hold. With
// Present false, setting Permitted to true still leaves mktNone.
void TAccessManager::UpdateAccessible(TBasicAction* action, bool accessible, TAccessReason reason) {
  auto* tableAction = dynamic_cast<TRvsContextAction*>(action);
  if (tableAction == nullptr)
    return;
  TSwitch& reasons = SwitchOf(*tableAction);
  (reason == arPresence ? reasons.Present : reasons.Permitted) = accessible;
  Apply(*tableAction, reasons);
}

void TAccessManager::ResetAccessible(TBasicAction* action) {
  auto* tableAction = dynamic_cast<TRvsContextAction*>(action);
  if (tableAction == nullptr)
    return;
  TSwitch& reasons = SwitchOf(*tableAction);
  reasons.Present = true;
  reasons.Permitted = true;
  Apply(*tableAction, reasons);
}

// Context and multi-actions count even when unlisted, as their access also depends on markets or
// items; others count only with a row in the role file.
bool TAccessManager::Sensitive(TBasicAction* action) const {
  if (action == nullptr)
    return false;
  if (dynamic_cast<const TRvsContextAction*>(action) != nullptr ||
      dynamic_cast<const TRvsMultiAction*>(action) != nullptr)
    return true;
  return IsListed(action->Name());
}

QStringList TAccessManager::UnlistedActions(const TComponent* root) const {
  QStringList unlisted;
  if (root == nullptr)
    return unlisted;
  for (int i = 0; i < root->ComponentCount(); ++i) {
    const TComponent* component = root->Components(i);
    // A root that implements IExtAccessManager answers for its direct children, so these are not
    // reported. The recursion makes each child a root in turn, so deeper levels are judged by
    // their own owner.
    if (dynamic_cast<const TBasicAction*>(component) != nullptr && !IsListed(component->Name()) &&
        dynamic_cast<const IExtAccessManager*>(root) == nullptr)
      unlisted << component->Name();
    unlisted << UnlistedActions(component);
  }
  return unlisted;
}

// Matches the role's own name or its target's; aliases are not resolved here.
bool TAccessManager::AmI(const QString& aRoleName) const {
  const QString role = UserRole();
  return SameIdentifier(aRoleName, role) || SameIdentifier(aRoleName, TargetOf(role));
}

// Only the target is looked up, so a role belongs to the groups that list its target. An unknown
// group throws, and HasGroup can be asked first.
bool TAccessManager::MemberOf(const QString& aGroupName) const {
  const QString role = UserRole();
  const auto found = fGroups.constFind(FoldIdentifier(aGroupName));
  if (found == fGroups.cend())
    throw EAccessError(QStringLiteral("Group \"%1\" not found").arg(aGroupName));
  return ListContains(*found, TargetOf(role));
}

bool TAccessManager::HasGroup(const QString& aGroupName) const {
  return fGroups.contains(FoldIdentifier(aGroupName));
}

TFirmKind TAccessManager::FirmKind(uint32_t aFirmType) const {
  const uint32_t f = aFirmType;
  if (HasDerivatives(fMarketType)) {
    // An exact comparison, like the one with 1 below: any further bit sends the firm on to the
    // other tests.
    if (f == 2048)
      return fkFoClearingHouse;
    if (Has(f, 8))
      return fkExchange;
    if (Has(f, 4096))
      return fkTechnicalCenter;
    if (Has(f, 128))
      return fkCentralBank;
    if (f == 1)
      return fkFoWatcher;
    if (!Has(f, 1024))
      return fkUnknown;
    // The two upper bits count only together with 0x10000000: f = 0x50000400 gives fkFoMemberGCM,
    // while 0x40000400 stays fkFoMember.
    if (!Has(f, 0x10000000))
      return fkFoMember;
    const bool itm = Has(f, 0x20000000);
    const bool gcm = Has(f, 0x40000000);
    if (itm && gcm)
      return fkFoMemberICM;
    if (gcm)
      return fkFoMemberGCM;
    if (itm)
      return fkFoMemberITM;
    return fkFoMemberGTM;
  }
  if (Has(f, 0x20000))
    return fkCorporate;
  if (Has(f, 32768))
    return fkTechnicalCenter;
  if (Has(f, 256))
    return fkInvestor;
  // Bit 4096 separates the two kinds only in an edition with deposits; elsewhere the firm is
  // fkCentralBank either way.
  if (Has(f, 128))
    return HasMarket(EditionMarkets(), mktDeposits) && !Has(f, 4096) ? fkAuctionOwner
                                                                     : fkCentralBank;
  if (Has(f, 8))
    return fkExchange;
  if (!Has(f, 1))
    return fkUnknown;
  if (Has(f, 512))
    return fkFinInst;
  // With the auction market, f = 3 passes on to fkAuctionOwner; without it the same firm is
  // fkMember.
  if (!HasMarket(fMarketType, mktAuction) || !Has(f, 2))
    return fkMember;
  return fkAuctionOwner;
}

TAccessManager& AccessManager() {
  static TAccessManager manager;
  return manager;
}
