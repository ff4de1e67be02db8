/*
 * Links users to firms and lets an administrator choose the member an operation is made for. One
 * junction object watches the USERS and FIRMS tables, hands out filtered views of both and picks a
 * firm's special user; the frame puts those views behind a firm combo and a user combo and keeps
 * the two in step. Picking a firm narrows the user view and selects its special user, while
 * picking a user sets the firm. The junction needs its store before it can give out views, and the
 * frame hands them back only while that same junction is the live instance.
 */
#include "Repository/TransElem/zoTransElemMemberFrame.h"

#include "Base/zoKQSettings.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoFirmFilter.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "Platform/Rtl/TextMeasurer.h"
#include "Repository/TransElem/zoTransElemFirmFrame.h"
#include "Repository/TransElem/zoTransElemSession.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <algorithm>

// While this is true, DisplayParams fills in the member even when the dialog is repeating an
// operation.
bool LiquidationNettingInProgress = false;

namespace {

// Not an owner: the constructor sets it and the destructor clears it, so Instance() is null when
// no junction exists.
TUserFirmJunction* gInstance = nullptr;

constexpr uint32_t kLinkColor = 0xFF000080;
constexpr uint32_t kPlainColor = 0xFF000000;
constexpr uint32_t kInfoColor = 0xFFA9A9A9;

// A missing row, column or value reads as 0, which shares no bit with any mask, so a nonzero mask
// turns such a row down.
int64_t IntOf(TRvsRecord* row, TRvsColumn* column) {
  if (!row || !column || row->GetIsNullC(column))
    return 0;
  try {
    return row->GetDataC(column).AsInt64();
  } catch (const std::exception&) {
    return 0; // a value that is no number has no bits
  }
}

QString Tr(const char* key, const char* text) {
  return TdlgBaseTransaction::Tr(QString::fromLatin1(key), QString::fromUtf8(text));
}

const char* const kUserFirmMissing =
    "Selected order was introduced by a firm %s with no special user.\r\nAction cancelled.";
const char* const kUserFirmMismatch = "Selected order was introduced by a user %s different from "
                                      "special firm user %s.\r\nContinue operation?";
const char* const kUserFirmMismatchPktEnter =
    "You can't enter the order into the packet from the user specified. Check \"Calculate "
    "provision\" options to calculate provision.";

// Fills up to two %s marks from left to right; with U1 and U2 the mismatch text reads "a user U1
// different from special firm user U2". With a single mark the second value is dropped.
QString Format2(QString text, const QString& first, const QString& second = QString()) {
  const int at = int(text.indexOf(QStringLiteral("%s")));
  if (at >= 0)
    text.replace(at, 2, first);
  const int next = int(text.indexOf(QStringLiteral("%s")));
  if (next >= 0)
    text.replace(next, 2, second);
  return text;
}

} // namespace

// --- TUserFirmJunction ----------------------------------------------------------------------

TUserFirmJunction::TUserFirmJunction() : fAlive(std::make_shared<TUserFirmJunction*>(this)) {
  check(gInstance == nullptr, "TUserFirmJunction class instance should be singleton");
  gInstance = this;
}

TUserFirmJunction::~TUserFirmJunction() {
  // Detaching here deletes the junction's own view and expires the token that views still held by
  // others check.
  Detach();
  if (gInstance == this)
    gInstance = nullptr;
}

TUserFirmJunction* TUserFirmJunction::Instance() {
  return gInstance;
}

void TUserFirmJunction::SetStore(TRvsStore* value) {
  if (value == fStore)
    return;
  // The old store is let go before the new one is taken. Views handed out earlier accept no rows
  // from then on, so their holders have to ask for new ones.
  Detach();
  fStore = value;
  if (fStore)
    Attach();
}

void TUserFirmJunction::Attach() {
  fUsersTable = fStore->FindTable(QStringLiteral("USERS"));
  fFirmsTable = fStore->FindTable(QStringLiteral("FIRMS"));
  // Both tables or neither: with one missing the junction acts as if it had no store, so a null
  // test on either pointer is enough elsewhere.
  if (!fUsersTable || !fFirmsTable) {
    fUsersTable = nullptr;
    fFirmsTable = nullptr;
    return;
  }
  fUserIdColumn = FindColumn(fUsersTable, QStringLiteral("USERID"));
  fUserNameColumn = FindColumn(fUsersTable, QStringLiteral("USERNAME"));
  fUserStatusColumn = FindColumn(fUsersTable, QStringLiteral("STATUS"));
  fUserTypeColumn = FindColumn(fUsersTable, QStringLiteral("USERTYPE"));
  fUserFirmColumn = FindColumn(fUsersTable, QStringLiteral("FIRMID"));
  fFirmTypeColumn = FindColumn(fFirmsTable, QStringLiteral("TYPE"));
  fExchangeColumn = FindColumn(fFirmsTable, QStringLiteral("EXCHANGE"));
  fFirmIdColumn = FindColumn(fFirmsTable, QStringLiteral("FIRMID"));
  fFirmNameColumn = FindColumn(fFirmsTable, QStringLiteral("FIRMNAME"));
  // FIRMID has to stay first in the order, because FirmRange relies on a firm's users lying side
  // by side. Only the type mask filters this view, so inactive users are in it too.
  fUsersView = fUsersTable->Select(
      QStringLiteral("FIRMID,STATUS,USERID"), QString(),
      [this](TRvsView*, TRvsRecord* row, bool& accept) { accept = UserTypeAccepted(row); });
  fUsersHandler = std::make_unique<TRvsViewHandler>();
  fUsersHandler->OnHandle = [this](TRvsView*, PRvsEvent event) { UsersEvent(event); };
  fUsersHandler->SetView(fUsersView);
}

void TUserFirmJunction::Detach() {
  // The handler is dropped before its view is deleted, so no event of the dying view reaches
  // UsersEvent.
  fUsersHandler.reset();
  fFirmsWithUsersDirty = true;
  // Views handed out before stay with their owners but hold nothing from now on.
  fAlive = std::make_shared<TUserFirmJunction*>(this);
  // Only the bookkeeping goes; the views themselves are not deleted. Their owners can still pass
  // them to RemoveUsers or RemoveFirms, which also take views no longer listed here.
  fUserViews.clear();
  fFirmViews.clear();
  delete fUsersView;
  fUsersView = nullptr;
  fUsersTable = nullptr;
  fFirmsTable = nullptr;
  fUserIdColumn = fUserNameColumn = fUserStatusColumn = fUserTypeColumn = fUserFirmColumn = nullptr;
  fFirmTypeColumn = fExchangeColumn = fFirmIdColumn = fFirmNameColumn = nullptr;
}

void TUserFirmJunction::UsersEvent(PRvsEvent event) {
  // Marked for every event, even those that refresh nothing below, so the next firm check gathers
  // the set again.
  fFirmsWithUsersDirty = true;
  switch (event->Reason) {
  case evRecordInsert:
  case evRecordDelete:
  case evRecordUpdate:
    RefreshFirms();
    break;
  case evSourceChange:
  case evStatusChange:
    // After a source or status change the firms are refreshed only once the user view is up to
    // date; until then it could not tell which firms have users.
    if (fUsersView && fUsersView->Actual())
      RefreshFirms();
    break;
  default:
    break;
  }
}

void TUserFirmJunction::RefreshFirms() {
  ++fFirmRefreshes;
  fFirmsWithUsersDirty = true;
  // The loop runs over a copy, so a SelectFirms called during a refresh cannot invalidate the
  // iteration.
  for (TRvsView* view : std::vector<TRvsView*>(fFirmViews))
    view->Refresh();
}

bool TUserFirmJunction::UserTypeAccepted(TRvsRecord* row) const {
  // One shared bit is enough: with mask 6 a user of type 4 passes and one of type 1 does not. Mask
  // 0 lets all types through.
  return fUserMask == 0 || (uint64_t(IntOf(row, fUserTypeColumn)) & fUserMask) != 0;
}

void TUserFirmJunction::SetUserTypeMask(uint32_t value) {
  if (value == fUserMask)
    return;
  // The mask is stored before the refresh because the view's accept callback reads it. Firm views
  // are not refreshed here directly; that happens through UsersEvent. Views from SelectUsers apply
  // the new mask at their next refresh.
  fUserMask = value;
  fFirmsWithUsersDirty = true;
  if (fUsersView)
    fUsersView->Refresh();
}

void TUserFirmJunction::SetFirmTypeMask(uint32_t value) {
  if (value == fFirmMask)
    return;
  fFirmMask = value;
  for (TRvsView* view : std::vector<TRvsView*>(fFirmViews))
    view->Refresh();
}

void TUserFirmJunction::SetExchange(const QString& value) {
  if (value == fExchange)
    return;
  fExchange = value;
  for (TRvsView* view : std::vector<TRvsView*>(fFirmViews))
    view->Refresh();
}

void TUserFirmJunction::Assign(const TUserFirmJunction& source) {
  // The exchange, masks and preferences come before the store, so the views that Attach builds are
  // filtered by the new values from the start.
  SetExchange(source.fExchange);
  SetUserTypeMask(source.fUserMask);
  SetFirmTypeMask(source.fFirmMask);
  fPrefUserType.Clear();
  for (int i = 0; i < source.fPrefUserType.Count(); ++i)
    fPrefUserType.Add(source.fPrefUserType.GetItem(i)->Flags(),
                      source.fPrefUserType.GetItem(i)->Mode());
  SetStore(source.fStore);
}

// Gives the first and last index of the firm's rows in fUsersView, both inclusive: with users of
// firms A, A, B, B, B the range for B is 2 to 4. On false both are -1.
bool TUserFirmJunction::FirmRange(const QString& firm, int& first, int& last) const {
  first = last = -1;
  if (!fUsersView || firm.isEmpty())
    return false;
  // The view is ordered by firm first: the firm's users lie together.
  const std::vector<Variant> key{Variant(firm)};
  const int at = fUsersView->Find(key, TRvsLocateOptions{loNearest});
  // A nearest search may stop at a row of another firm, so the row's own FIRMID decides whether
  // the firm was really found.
  if (at < 0 || at >= fUsersView->Count() ||
      RowText(fUsersView->Records()->GetItem(at), fUserFirmColumn) != firm)
    return false;
  first = at;
  last = fUsersView->Find(key, TRvsLocateOptions{loNearest, loLastRow});
  // If the search for the last row gives no usable index, the range shrinks to the one row already
  // confirmed.
  if (last < first || last >= fUsersView->Count())
    last = first;
  return true;
}

// A firm has to pass every test in turn: the profile's firm list when enabled, a user of the
// wanted kind, the type mask and the exchange. A test whose mask or value is not set is skipped,
// as are the last two when the table lacks their column.
bool TUserFirmJunction::FirmAccepted(TRvsRecord* row) const {
  const QString firm = RowText(row, fFirmIdColumn);
  if (const TKQProfile* profile = TransElemProfile();
      profile && profile->FirmFilterList.Enabled() && profile->FirmFilterList.IndexOf(firm) < 0)
    return false;
  if (fUserMask != 0) {
    // The firms with users of the kind, gathered once after each change of the users.
    if (fFirmsWithUsersDirty) {
      // fUsersView is already narrowed by the mask, so each firm met in it has a matching user.
      // Gathering the set once spares a walk through the users for each firm row.
      fFirmsWithUsers.clear();
      for (int i = 0; fUsersView && i < fUsersView->Count(); ++i)
        fFirmsWithUsers.insert(RowText(fUsersView->Records()->GetItem(i), fUserFirmColumn));
      fFirmsWithUsersDirty = false;
    }
    if (!fFirmsWithUsers.contains(firm))
      return false;
  }
  if (fFirmMask != 0 && fFirmTypeColumn && (uint64_t(IntOf(row, fFirmTypeColumn)) & fFirmMask) == 0)
    return false;
  if (!fExchange.isEmpty() && fExchangeColumn && RowText(row, fExchangeColumn) != fExchange)
    return false;
  return true;
}

// The caller owns the returned view and gives it back through RemoveFirms. The accept callback is
// asked only about rows the junction has already accepted, so it can narrow the list but not widen
// it. Without a FIRMS table the result is null.
TRvsView* TUserFirmJunction::SelectFirms(const QString& order,
                                         const TRvsAcceptRecordEvent& accept) {
  if (!fFirmsTable)
    return nullptr;
  const QString by = order.isEmpty() ? ProfileFirmListLayout().Key : order;
  // A view kept after the junction has gone (or left its store) holds nothing.
  std::weak_ptr<TUserFirmJunction*> alive = fAlive;
  TRvsView* view = fFirmsTable->Select(
      by, QString(), [alive, accept](TRvsView* sender, TRvsRecord* row, bool& ok) {
        const auto self = alive.lock();
        ok = self && (*self)->FirmAccepted(row);
        if (ok && accept)
          accept(sender, row, ok);
      });
  fFirmViews.push_back(view);
  return view;
}

void TUserFirmJunction::RemoveFirms(TRvsView*& view) {
  if (!view)
    return;
  // Taken off the list before deletion, so a later refresh of the firm views does not reach a
  // deleted one.
  fFirmViews.erase(std::remove(fFirmViews.begin(), fFirmViews.end(), view), fFirmViews.end());
  delete view;
  view = nullptr;
}

void TUserFirmJunction::SetCriteria(TParamsFilter& filter, const QString& firm) const {
  TRvsParams criteria;
  // Active users only; an empty firm adds no FIRMID condition and so means the active users of all
  // firms.
  criteria.Put(QStringLiteral("STATUS"), Variant(QStringLiteral("A")));
  if (!firm.isEmpty())
    criteria.Put(QStringLiteral("FIRMID"), Variant(firm));
  filter.Setup(&criteria);
}

TRvsView* TUserFirmJunction::SelectUsers(const QString& firm, const QString& order) {
  if (!fUsersTable)
    return nullptr;
  auto filter = std::make_shared<TParamsFilter>(fUsersTable);
  // The criteria are set before Select, so they are in place whenever the callback is first asked
  // about a row.
  SetCriteria(*filter, firm);
  // The criteria live as long as the view; the type mask is asked while the junction does.
  std::weak_ptr<TUserFirmJunction*> alive = fAlive;
  TRvsView* view = fUsersTable->Select(
      order, QString(), [alive, filter](TRvsView*, TRvsRecord* row, bool& accept) {
        const auto self = alive.lock();
        accept = self && filter->Match(row) && (*self)->UserTypeAccepted(row);
      });
  // The map and the view's callback share one filter object, which lets UpdateUsers switch the
  // firm in place while the combo keeps the same view.
  fUserViews[view] = std::move(filter);
  return view;
}

void TUserFirmJunction::UpdateUsers(TRvsView* view, const QString& firm) {
  // A null view, or one handed out before the last Detach, is not in the map and is left alone.
  const auto found = view ? fUserViews.find(view) : fUserViews.end();
  if (found == fUserViews.end())
    return;
  SetCriteria(*found->second, firm);
  view->Refresh();
}

void TUserFirmJunction::RemoveUsers(TRvsView*& view) {
  if (!view)
    return;
  TRvsView* gone = view;
  // The caller's pointer is cleared before the deletion, so code that runs during it no longer
  // finds the view. Afterwards the old address serves only as the map key.
  view = nullptr;
  delete gone;
  fUserViews.erase(gone);
}

QString TUserFirmJunction::FirmOfUser(const QString& user, bool withName) const {
  if (!fUsersTable || user.isEmpty())
    return {};
  TRvsRecord* row = nullptr;
  // Searches the whole USERS table and not fUsersView, so a user whose type the mask excludes
  // still yields a firm.
  for (int i = 0; i < fUsersTable->Records()->Count() && !row; ++i) {
    auto* candidate = static_cast<TRvsRecord*>(fUsersTable->Records()->GetItem(i));
    if (RowText(candidate, fUserIdColumn) == user)
      row = candidate;
  }
  QString firm = RowText(row, fUserFirmColumn);
  if (!withName || firm.isEmpty() || !fFirmsTable)
    return firm;
  for (int i = 0; i < fFirmsTable->Records()->Count(); ++i) {
    auto* candidate = static_cast<TRvsRecord*>(fFirmsTable->Records()->GetItem(i));
    if (RowText(candidate, fFirmIdColumn) == firm)
      return RowText(candidate, fFirmNameColumn);
  }
  // A firm without a row in FIRMS is returned by its id even when the name was asked for.
  return firm;
}

// Tells whether a is the better choice for special user: active before inactive, then a preferred
// type, then the smaller USERID. Active U9 beats inactive U1, but of two active users equal in
// type U1 wins.
bool TUserFirmJunction::Greater(TRvsRecord* a, TRvsRecord* b) const {
  const bool activeA = RowText(a, fUserStatusColumn) == QStringLiteral("A");
  const bool activeB = RowText(b, fUserStatusColumn) == QStringLiteral("A");
  if (activeA != activeB)
    return activeA;
  if (fPrefUserType.Count() > 0) {
    const bool prefA = fPrefUserType.Match(IntOf(a, fUserTypeColumn));
    const bool prefB = fPrefUserType.Match(IntOf(b, fUserTypeColumn));
    if (prefA != prefB)
      return prefA;
  }
  return RowText(a, fUserIdColumn) < RowText(b, fUserIdColumn);
}

// Walks the inclusive range and keeps the best row. An empty range is a normal input: FirmChange
// passes 0 and -1 for a firm without users and gets null.
TRvsRecord* TUserFirmJunction::SpecialUser(TRvsView* view, int first, int last) const {
  if (!view || first < 0 || first > last || last >= view->Count())
    return nullptr;
  TRvsRecord* best = view->Records()->GetItem(first);
  for (int i = first + 1; i <= last; ++i) {
    TRvsRecord* row = view->Records()->GetItem(i);
    if (Greater(row, best))
      best = row;
  }
  return best;
}

QString TUserFirmJunction::UserOfFirm(const QString& firm, bool withName) const {
  if (!fUsersView || firm.isEmpty())
    return {};
  int first = -1, last = -1;
  if (!FirmRange(firm, first, last))
    return {};
  // The range covers inactive users as well, so a firm with no active user still gives one of
  // them.
  TRvsRecord* best = SpecialUser(fUsersView, first, last);
  return RowText(best, withName ? fUserNameColumn : fUserIdColumn);
}

// Returns the user unchanged when active and of the accepted kind, otherwise the firm's special
// user. If U1 is inactive and U2 active in the same firm, asking for U1 gives U2. The result is
// empty when the firm has no users in the view.
QString TUserFirmJunction::GetValidUser(const QString& user) const {
  if (!fUsersView)
    return {};
  const QString firm = FirmOfUser(user);
  int first = -1, last = -1;
  if (FirmRange(firm, first, last))
    for (int i = first; i <= last; ++i) {
      TRvsRecord* row = fUsersView->Records()->GetItem(i);
      if (RowText(row, fUserIdColumn) == user &&
          RowText(row, fUserStatusColumn) == QStringLiteral("A"))
        return user;
    }
  return UserOfFirm(firm);
}

void TUserFirmJunction::CheckUser(const QString& user) {
  const QString valid = GetValidUser(user);
  if (valid.isEmpty()) {
    TaskMessageDlg(Format2(Tr("UserFirmMissing", kUserFirmMissing), FirmOfUser(user)), zoWarning,
                   {mrClose});
    // EAbort is how the caller's operation is stopped, both here and when the user declines the
    // question below.
    throw EAbort();
  }
  if (valid == user || DontAskUserMismatch)
    return;
  bool dontAsk = false;
  const int answer = TaskMessageDlg(Format2(Tr("UserFirmMismatch", kUserFirmMismatch), user, valid),
                                    zoConfirmation, {mrYes, mrAbort}, 0, mrAbort, &dontAsk);
  if (answer != mrYes)
    throw EAbort();
  // Reached only after a yes, so ticking the box while refusing does not silence later questions.
  DontAskUserMismatch = dontAsk;
}

// --- TfrmTransElemMember --------------------------------------------------------------------

TfrmTransElemMember::TfrmTransElemMember(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  fMember = Add<TTransLabel>(QStringLiteral("Member"));
  fMember->SetCaption(QStringLiteral("Member:"));
  fLcFirm = Add<TTransLookupCombo>(QStringLiteral("lcFirm"));
  fLcFirm->SetKeyField(QStringLiteral("FIRMID"));
  fLcFirm->Model().SetListFields(QStringLiteral("FIRMNAME;FIRMID"));
  fLcFirm->Model().SetStyle(lcsDropDownList);
  fLcFirm->Model().SetSortable(true);
  fLcFirm->Model().ChangeDelay = 250;
  fUser = Add<TTransLabel>(QStringLiteral("User"));
  fUser->SetCaption(QStringLiteral("User:"));
  fTxUser = Add<TTransLabel>(QStringLiteral("txUser"));
  fLcUser = Add<TTransLookupCombo>(QStringLiteral("lcUser"));
  fLcUser->SetKeyField(QStringLiteral("USERID"));
  fLcUser->Model().SetListFields(QStringLiteral("USERNAME;USERID"));
  fLcUser->Model().SetStyle(lcsDropDownList);
  fLcUser->Model().SetSortable(true);
  // The user is normally shown as text; the combo appears only through UserClick, when there is a
  // choice to make.
  fLcUser->SetVisible(false);
  // Both combos report through Guarded, and each handler can set the other combo; fChangeHandler
  // keeps the two from undoing each other's pick.
  connect(fLcFirm, &TTransControl::ValueChanged, this,
          [this] { TdlgBaseTransaction::Guarded([this] { FirmChange(); }); });
  connect(fLcUser, &TTransControl::ValueChanged, this,
          [this] { TdlgBaseTransaction::Guarded([this] { UserChange(); }); });
}

TfrmTransElemMember::~TfrmTransElemMember() {
  // The combos let go of the views before these are deleted. If the junction has gone or another
  // took its place, fBrokerJoin is only compared and not followed.
  DetachLookups(this);
  if (TUserFirmJunction* join = TUserFirmJunction::Instance(); join && join == fBrokerJoin) {
    join->RemoveUsers(fUsers);
    join->RemoveFirms(fFirms);
  }
}

void TfrmTransElemMember::InitializeColors() {
  TfrmBaseTransElem::InitializeColors();
  fTxUser->SetColor(kInfoColor);
}

void TfrmTransElemMember::InitializeControls() {
  // Users who are not administrators get no member row. The early return below then leaves
  // fBrokerJoin unset, and the other methods test Visible() before doing their work.
  if (Visible() && !TransElemIsAdministrator())
    HideAndAdjustRest();
  fLcFirm->Model().AutoDropDown = false;
  fLcUser->Model().AutoDropDown = false;
  fTxUser->SetCaption(QString());
  TfrmBaseTransElem::InitializeControls();
  if (!Visible())
    return;
  TdlgBaseKQ* dialog = Dialog();
  if (dialog->Mode() == dmPacket)
    dialog->ForEachDescendant([this](TTransControl* control) {
      // The first descendant frame of that class name is kept; Validate later reads its check box.
      // Outside a packet the search is not made.
      if (!fCalcProvisionFrame && control->AsFrame() &&
          QLatin1String(control->metaObject()->className()) ==
              QLatin1String("TfrmTransElemCalcProvision"))
        fCalcProvisionFrame = control->AsFrame();
    });
  fBrokerJoin = TUserFirmJunction::Instance();
  SetupFirms();
  if (fBrokerJoin) {
    // With no firm given, the list starts with the active users of all firms, so a user can be
    // picked first and the firm follows.
    fUsers = fBrokerJoin->SelectUsers(QString(), QStringLiteral("USERNAME"));
    fLcUser->SetListSource(fUsers);
    fLcUser->FitDropDownCount();
  }
  const TDialogMode mode = dialog->Mode();
  fLcFirm->SetEnabled(mode == dmEnter || mode == dmPacket);
  fMember->SetEnabled(fLcFirm->Enabled());
}

void TfrmTransElemMember::SetupFirms() {
  if (!fBrokerJoin)
    return;
  const TFirmListLayout layout = ProfileFirmListLayout();
  fLcFirm->SetListFields(layout.Fields);
  // The old view is kept until the combo lists the new one and is removed last, so the combo is
  // not left on a deleted view. SettingsChanged relies on this when it calls here for a changed
  // layout.
  TRvsView* previous = fFirms;
  fFirms =
      fBrokerJoin->SelectFirms(layout.Key, [this](TRvsView* view, TRvsRecord* row, bool& accept) {
        // FirmAccept is looked up at each row, so one assigned after this call takes effect at the
        // view's next refresh.
        if (FirmAccept)
          FirmAccept(view, row, accept);
      });
  fLcFirm->SetKeyField(QStringLiteral("FIRMID"));
  fLcFirm->SetListSource(fFirms);
  fLcFirm->FitDropDownCount();
  fBrokerJoin->RemoveFirms(previous);
}

void TfrmTransElemMember::SettingsChanged() {
  TfrmBaseTransElem::SettingsChanged();
  if (Visible() && fFirms)
    SetupFirms();
}

int TfrmTransElemMember::UserCount() const {
  return fUsers ? fUsers->Count() : 0;
}

void TfrmTransElemMember::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  if (!Visible() || !fBrokerJoin)
    return;
  TdlgBaseKQ* dialog = Dialog();
  QString filterFirm;
  bool filterCounts = false;
  if (TfmBaseMain* main = TfmBaseMain::MainForm())
    if (TMainFirmFilter* filter = main->FirmFilter(); filter && filter->Enabled()) {
      filterFirm = filter->Firm();
      filterCounts = !filterFirm.isEmpty();
    }
  TRvsParam* param = params ? params->Find(ParamName) : nullptr;
  if (!param) {
    // With no parameter, a sole available user is chosen together with its firm; otherwise the
    // main window's firm filter, if it names a firm, supplies just the firm.
    if (UserCount() == 1) {
      const Variant user = fLcUser->Model().RecordKey(fUsers->Records()->GetItem(0));
      fLcFirm->SetKeyValue(Variant(fBrokerJoin->FirmOfUser(VarToStr(user).trimmed())));
      fLcUser->SetKeyValue(user);
    } else if (filterCounts) {
      fLcFirm->SetKeyValue(Variant(filterFirm));
    }
  } else {
    const QString user = VarToStr(param->Value()).trimmed();
    const QString firm = fBrokerJoin->FirmOfUser(user);
    // A repeated operation keeps its member only during liquidation netting or when the firm
    // filter names that same firm. Otherwise both combos are emptied and the member has to be
    // chosen again.
    if (!dialog->Repeating() || LiquidationNettingInProgress ||
        (filterCounts && filterFirm == firm)) {
      fLcFirm->SetKeyValue(firm.isEmpty() ? Variant::Null() : Variant(firm));
      // fUsers holds only active users of the accepted kind, so the parameter's user may be
      // missing from it; its key is then not put into the combo.
      bool listed = false;
      for (int i = 0; fUsers && i < fUsers->Count() && !listed; ++i)
        listed = RowText(fUsers->Records()->GetItem(i), QStringLiteral("USERID")) == user;
      if (listed)
        fLcUser->SetKeyValue(Variant(user));
    } else {
      fLcFirm->SetKeyValue(Variant::Null());
      fLcUser->SetKeyValue(Variant::Null());
    }
  }
  UpdateUserText();
}

void TfrmTransElemMember::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  // When shown, the parameter is written in any case, as an empty string if no user is chosen. A
  // hidden frame leaves params untouched.
  if (Visible())
    params->Put(ParamName, fLcUser->HasRow() ? fLcUser->KeyValue() : Variant(QString()));
}

void TfrmTransElemMember::FinalizeControls() {
  TfrmBaseTransElem::FinalizeControls();
  // The combos are released before the views they list are deleted.
  ReleaseLookups(this);
  if (fBrokerJoin && fBrokerJoin == TUserFirmJunction::Instance()) {
    fBrokerJoin->RemoveUsers(fUsers);
    fBrokerJoin->RemoveFirms(fFirms);
  }
  // Cleared whatever the junction's state, so UserCount() gives 0 and the destructor has nothing
  // left to remove.
  fUsers = nullptr;
  fFirms = nullptr;
}

bool TfrmTransElemMember::InputAccepted() {
  if (!TfrmBaseTransElem::InputAccepted())
    return false;
  // A hidden frame asks for nothing; a shown one needs both a firm and a user before the input
  // counts as complete.
  return !Visible() || (fLcFirm->HasRow() && fLcUser->HasRow());
}

bool TfrmTransElemMember::Validate(TRvsParams* params) {
  if (!TfrmBaseTransElem::Validate(params))
    return false;
  // The check concerns packets that have a provision frame. There, either the provision option is
  // ticked or the chosen user must be the one GetValidUser returns; a missing check box counts as
  // not ticked.
  if (!Visible() || !fBrokerJoin || Dialog()->Mode() != dmPacket || !fCalcProvisionFrame)
    return true;
  auto* box = dynamic_cast<TTransCheckBox*>(
      fCalcProvisionFrame->FindControl(QStringLiteral("CalcProvision")));
  if (box && box->Checked())
    return true;
  const QString user = VarToStr(fLcUser->KeyValue()).trimmed();
  if (user == fBrokerJoin->GetValidUser(user))
    return true;
  TaskMessageDlg(Tr("UserFirmMismatchPktEnter", kUserFirmMismatchPktEnter), zoWarning, {mrClose});
  return false;
}

bool TfrmTransElemMember::CanShow() {
  // Only accepting an operation needs the firm to be known beforehand, since the firm combo is
  // disabled in that mode.
  if (!Visible() || Dialog()->Mode() != dmAccept || fLcFirm->HasRow())
    return true;
  TaskMessageDlg(NoCpFirmMain, zoInformation, {mrClose}, 0, mrNone, nullptr, NoCpFirmText);
  return false;
}

void TfrmTransElemMember::SetUserLink(bool link) {
  fUserLinked = link;
  fUser->SetColor(link ? kLinkColor : kPlainColor);
}

void TfrmTransElemMember::FirmChange() {
  if (Visible() && fBrokerJoin) {
    const Variant key = fLcFirm->KeyValue();
    const QString firm = VarToStr(key).trimmed();
    // Clearing the firm also clears the user and widens the user list back to all firms.
    if (firm.isEmpty()) {
      fLcUser->SetVisible(false);
      fLcUser->SetKeyValue(Variant::Null());
      fBrokerJoin->UpdateUsers(fUsers, QString());
      fTxUser->SetCaption(QString());
      SetUserLink(false);
    } else {
      fBrokerJoin->UpdateUsers(fUsers, firm);
      // The flag is already set when UserChange is what set the firm; the special user must not
      // replace that pick then. Otherwise it is set here, so that selecting the user does not set
      // the firm in turn.
      if (!fChangeHandler) {
        fChangeHandler = true;
        try {
          fLcUser->SetVisible(false);
          TRvsRecord* best = fBrokerJoin->SpecialUser(fUsers, 0, UserCount() - 1);
          fLcUser->SetKeyValue(best ? fLcUser->Model().RecordKey(best) : Variant::Null());
          // The label looks like a link only when there are at least two users, the same limit
          // UserClick applies.
          SetUserLink(UserCount() >= 2);
        } catch (...) {
          // Resetting the flag on failure matters: left set, it would make both handlers skip
          // syncing from then on.
          fChangeHandler = false;
          throw;
        }
        fChangeHandler = false;
      }
      UpdateUserText();
    }
    fLcUser->FitDropDownCount();
  }
  NotifyDialog(fLcFirm);
}

void TfrmTransElemMember::UserChange() {
  if (Visible() && !fChangeHandler && fBrokerJoin) {
    fChangeHandler = true;
    try {
      const QString user = VarToStr(fLcUser->KeyValue()).trimmed();
      // An emptied user combo leaves the firm as it is; only a real pick changes it.
      if (fLcUser->HasRow() && !user.isEmpty())
        fLcFirm->SetKeyValue(Variant(fBrokerJoin->FirmOfUser(user)));
    } catch (...) {
      fChangeHandler = false;
      throw;
    }
    fChangeHandler = false;
    UpdateUserText();
  }
  NotifyDialog(fLcUser);
}

void TfrmTransElemMember::UserClick() {
  // With one user or none there is nothing to choose, so the combo stays hidden.
  if (UserCount() < 2)
    return;
  SetUserLink(false);
  fLcUser->SetVisible(true);
  Dialog()->SetActiveControl(fLcUser);
}

// Shortens the name, never the id, until the text fits the width. "Alpha Beta" with id U1 goes
// through "Alpha Bet... (U1)" to "Alpha... (U1)", as spaces and dots before the ellipsis are cut
// too. At least one character of the name stays, so a very small width can still be exceeded.
QString TfrmTransElemMember::UserText(const QString& name, const QString& id, int width) {
  QString text = QStringLiteral("%1 (%2)").arg(name, id);
  const ITextMeasurer& measurer = TextMeasurer();
  QString shortened = name;
  while (measurer.TextWidth(text) > width && shortened.size() >= 2) {
    shortened.chop(1);
    while (shortened.size() >= 2 && (shortened.endsWith(u' ') || shortened.endsWith(u'.')))
      shortened.chop(1);
    text = QStringLiteral("%1... (%2)").arg(shortened, id);
  }
  return text;
}

void TfrmTransElemMember::UpdateUserText() {
  // Read from the combo's current row, so call this after the user key has been set; with no row
  // the text is emptied.
  TRvsRecord* row = fLcUser->CurrentRow();
  fTxUser->SetCaption(row ? UserText(RowText(row, QStringLiteral("USERNAME")),
                                     VarToStr(fLcUser->KeyValue()).trimmed(), UserTextWidth)
                          : QString());
}
