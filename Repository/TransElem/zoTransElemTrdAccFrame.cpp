/*
 * Lets a transaction dialog pick a trading account and, in the richer frames, a client code, a
 * broker reference, a counterparty account or another firm's account. The frames share one
 * pattern: InitializeControls selects a filtered view over a table, a lookup combo lists that
 * view, and DisplayParams and GatherParams carry the choice. The view filters read frame fields,
 * so a field has to change before the combo is refreshed. In the group frame account and client
 * drive each other, and flags and a refresh counter keep that loop from undoing the user's entry.
 * The frames own their views and delete them after the combos let go.
 */
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"

#include "Base/zoAccessManager.h"
#include "Base/zoKQSettings.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Platform/Rtl/Exception.h"
#include "Repository/TransElem/zoTransElemSession.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <QPointer>

#include <algorithm>

// The two switches are read in InitializeControls, so a change reaches just the frames initialised
// after it.
bool LoadOwnFirmTrdAccs = false;
bool ShowClearingBankAcc = false;
// Optional callback that SelectDefault asks for an account when the value set names none. It gets
// the board and the firm and writes its answer into the candidate passed to it.
TDefaultTrdAccProvider DefaultTrdAccProvider;

namespace {

constexpr uint32_t kInfoColor = 0xFFA9A9A9;
const QString kAccountFields = QStringLiteral("TRDACCID;DESCRIPTION");

// Searches the whole table, including rows that the view's filter hides. SetTrdAccValue relies on
// this difference from ViewHolds to tell an account that exists but is filtered out from one that
// is unknown.
TRvsRecord* FindRow(TRvsTable* table, TRvsColumn* column, const QString& value) {
  if (!table || !column)
    return nullptr;
  for (int i = 0; i < table->Records()->Count(); ++i) {
    auto* row = static_cast<TRvsRecord*>(table->Records()->GetItem(i));
    if (RowText(row, column) == value)
      return row;
  }
  return nullptr;
}

// Searches the rows that passed the filter, which are the ones the combo can select.
bool ViewHolds(TRvsView* view, TRvsColumn* column, const QString& value) {
  if (!view || !column)
    return false;
  for (int i = 0; i < view->Count(); ++i)
    if (RowText(view->Records()->GetItem(i), column) == value)
      return true;
  return false;
}

bool IsAdministrator() {
  return TransElemIsAdministrator();
}

std::unique_ptr<TRvsParams> FirmParams(const QString& firm) {
  auto params = std::make_unique<TRvsParams>();
  params->Put(QStringLiteral("FIRMID"), Variant(firm));
  return params;
}

} // namespace

// --- TfrmTransElemTrdAcc --------------------------------------------------------------------

TfrmTransElemTrdAcc::TfrmTransElemTrdAcc(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  RequireValue = rvNotNull;
  ClearPosCodePrompt = QStringLiteral("Clearing ${bankacc} account:");
  TrdAccName = QStringLiteral("ACCOUNT");
  PosCodeName = QStringLiteral("BANKACCID");
  fTrdAccBox = Add<TTransPanel>(QStringLiteral("TrdAccBox"));
  fTrdAcc = fTrdAccBox->Add<TTransLabel>(QStringLiteral("TrdAcc"));
  fTrdAcc->SetCaption(QStringLiteral("Trading account:"));
  fPosCode = fTrdAccBox->Add<TTransLabel>(QStringLiteral("PosCode"));
  fPosCode->SetCaption(QStringLiteral("${Bankacc} account:"));
  fEdPosCode = fTrdAccBox->Add<TTransEdit>(QStringLiteral("edPosCode"));
  fEdPosCode->SetReadOnly(true);
  fEdPosCode->SetEnabled(false);
  fLcTrdAcc = fTrdAccBox->Add<TTransLookupCombo>(QStringLiteral("lcTrdAcc"));
  fLcTrdAcc->SetKeyField(QStringLiteral("TRDACCID"));
  fLcTrdAcc->Model().SetListFields(kAccountFields);
  fLcTrdAcc->Model().SetStyle(lcsDropDownList);
  fLcTrdAcc->Model().SetSortable(true);
  fLcTrdAcc->MaxLength = 12;
  fTrdAcc->FocusControl = fLcTrdAcc;
  fPosCode->FocusControl = fEdPosCode;
  fLbPosCode = fTrdAccBox->Add<TTransLabel>(QStringLiteral("lbPosCode"));
  fLbPosCode->SetVisible(false);
  connect(fLcTrdAcc, &TTransControl::ValueChanged, this,
          [this] { TdlgBaseTransaction::Guarded([this] { TrdAccChanged(); }); });
  // The sink brings the end of a load started in SetFirmID back to RefreshTrdAccList with a
  // non-null job. Local refreshes pass nullptr, and that is how the two are told apart there.
  fSink = std::make_unique<TTransElemJobSink>([this](TTarvoJob* job) { RefreshTrdAccList(job); });
}

TfrmTransElemTrdAcc::~TfrmTransElemTrdAcc() {
  // The combos are detached before the view they list is deleted; the reverse order would leave
  // them pointing at a destroyed view.
  DetachLookups(this);
  delete fView;
}

void TfrmTransElemTrdAcc::InitializeControls() {
  TdlgBaseKQ* dialog = Dialog();
  fOwnFirm = TransElemOwnFirm(dialog);
  // A firm set before the frame's initialisation stays.
  if (fFirmID.isEmpty())
    fFirmID = fOwnFirm;
  fTrdAccTable = StoreTable(dialog, QStringLiteral("TRDACC"));
  // Switches the position code to the clearing account when the option is on and the table has
  // that column. This has to precede the building of the combo's list fields below, which append
  // PosCodeName.
  if (ShowClearingBankAcc && FindColumn(fTrdAccTable, QStringLiteral("CLEARINGBANKACCID"))) {
    PosCodeName = QStringLiteral("CLEARINGBANKACCID");
    fPosCode->SetCaption(ClearPosCodePrompt);
  }
  TfrmBaseTransElem::InitializeControls();
  // A null parameter set asks for the table without naming a firm; with the switch on, the request
  // is narrowed to the dialog's own firm.
  std::unique_ptr<TRvsParams> own = LoadOwnFirmTrdAccs ? FirmParams(fOwnFirm) : nullptr;
  LoadSessionTable(dialog, QStringLiteral("TRDACC"), own.get(), false);
  if (TValueSets* sets = dialog->ValueSets())
    ValueSet = sets->GetSet(vstTrdAccs);
  fAccountIdColumn = FindColumn(fTrdAccTable, QStringLiteral("TRDACCID"));
  if (!fAccountIdColumn)
    throw Exception(QStringLiteral("Column TRDACCID of the table TRDACC is missing"));
  ValueSetColumn = fAccountIdColumn;
  fFirstLevelColumn = FindColumn(fTrdAccTable, QStringLiteral("FIRSTLEVEL"));
  // The firm filter has to exist before the view is selected, because AcceptTrdAcc lets rows of
  // every firm through while there is none.
  RebuildFirmFilter();
  // The view's callback holds a guarded pointer instead of a bare this: once the frame is
  // destroyed the pointer is null and rows are refused rather than a dead object called.
  // AcceptTrdAcc is virtual, so the group frame adds its own condition through this same callback.
  QPointer<TfrmTransElemTrdAcc> self(this);
  fView = fTrdAccTable->Select(QStringLiteral("TRDACCID,FIRMID"), fTrdAccFilter,
                               [self](TRvsView* view, TRvsRecord* row, bool& accept) {
                                 accept = false;
                                 if (self)
                                   self->AcceptTrdAcc(view, row, accept);
                               });
  fLcTrdAcc->SetListSource(fView);
  fLcTrdAcc->SetListFields(kAccountFields + u';' + PosCodeName);
  fLcTrdAcc->FitDropDownCount();
  if (!fEdPosCode->Visible())
    fLbPosCode->SetVisible(true);
  InitializeColors();
  UpdateControlsState();
}

void TfrmTransElemTrdAcc::FinalizeControls() {
  ReleaseLookups(this);
  delete fView;
  fView = nullptr;
  // The filter was built over the table for this view, and it goes once the view that consulted it
  // is gone. The combos were released first for the same reason as in the destructor.
  fTrdAccFirmFilter.reset();
  TfrmBaseTransElem::FinalizeControls();
}

void TfrmTransElemTrdAcc::InitializeColors() {
  fPosCode->SetColor(kInfoColor);
  fLbPosCode->SetColor(kInfoColor);
}

void TfrmTransElemTrdAcc::UpdateControlsState() {
  // An amendment may not move an order to another account, so the whole box is disabled in that
  // mode. InputAccepted counts a disabled box as acceptable, so an amendment is not held up by an
  // empty account.
  fTrdAccBox->SetEnabled(FrameEnabled() && Dialog()->Mode() != dmAmend);
  fEdPosCode->SetEnabled(false);
}

void TfrmTransElemTrdAcc::RebuildFirmFilter() {
  // Without a table there is nothing to filter yet; InitializeControls calls this again once it
  // has the table, and so picks up a firm set earlier.
  if (!fTrdAccTable)
    return;
  fTrdAccFirmFilter = std::make_unique<TParamsFilter>(fTrdAccTable);
  TRvsParams criteria;
  criteria.Put(QStringLiteral("FIRMID"), Variant(fFirmID));
  fTrdAccFirmFilter->Setup(&criteria);
}

// Decides whether an account row is listed. The tests run from firm to value set to level, and the
// external handler comes last, so it can refuse a row that passed but cannot bring back one
// already refused.
void TfrmTransElemTrdAcc::AcceptTrdAcc(TRvsView* view, TRvsRecord* row, bool& accept) {
  accept = !fTrdAccFirmFilter || fTrdAccFirmFilter->Match(row);
  if (accept)
    accept = CheckValueSet(row);
  // A row whose FIRSTLEVEL is null passes at every level setting. For example, with taclFirst a
  // row marked "N" is dropped, while "Y" and null stay.
  if (accept && fFirstLevelColumn && !row->GetIsNullC(fFirstLevelColumn)) {
    const QString level = RowText(row, fFirstLevelColumn);
    if (fTrdAccLevel == taclFirst)
      accept = level == QStringLiteral("Y");
    else if (fTrdAccLevel == taclSecondAndThird)
      accept = level == QStringLiteral("N");
  }
  if (accept && TrdAccOnAccept)
    TrdAccOnAccept(view, row, accept);
}

void TfrmTransElemTrdAcc::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  // A missing parameter set is passed on as Null, not as an empty Variant. Null asks for the
  // default account, whereas empty means "nothing waiting" in fLoadValue.
  SetTrdAccValue(params ? params->Get(TrdAccName) : Variant::Null());
}

// Selects an account, or the default when the value is blank. An account outside the view is
// offered for inclusion in the board's value list; if that is declined, the combo keeps what it
// had.
void TfrmTransElemTrdAcc::SetTrdAccValue(const Variant& value) {
  // While a firm's accounts are loading the wanted account may not be in the table yet, so the
  // value is parked and RefreshTrdAccList replays it after the last load. A later call overwrites
  // an earlier parked value.
  if (fLoadLevel >= 1) {
    fLoadValue = value;
    return;
  }
  const QString account = VarToStr(value).trimmed();
  if (account.isEmpty()) {
    SelectDefault(true);
    return;
  }
  if (ViewHolds(fView, fAccountIdColumn, account)) {
    fLcTrdAcc->SetKeyValue(Variant(account));
    return;
  }
  if (IncludeInBoardValueList(this, account,
                              FindRow(fTrdAccTable, fAccountIdColumn, account) != nullptr)) {
    // The list is fetched again and the combo refreshed before the key is set: the filter works
    // from ValueList, and the row has to be in the view for the combo to find it.
    ValueList = ValueSet->GetList(Dialog()->CurrentBoard());
    fLcTrdAcc->Refresh();
    fLcTrdAcc->SetKeyValue(Variant(account));
  }
}

// Tries the value set's default for the board, then the provider's answer, and takes either if the
// view holds it. Failing that, a single listed account is chosen. With several accounts and no
// usable default, force clears the combo, and without force the present choice stays. NoDefaults
// switches all of this off, the clearing included.
void TfrmTransElemTrdAcc::SelectDefault(bool force) {
  if (NoDefaults || !fView)
    return;
  TdlgBaseKQ* dialog = Dialog();
  QString candidate;
  if (ValueSet)
    candidate = VarToStr(ValueSet->GetDefault(dialog->CurrentBoard())).trimmed();
  if (candidate.isEmpty() && DefaultTrdAccProvider)
    DefaultTrdAccProvider(dialog->CurrentBoard(), fFirmID, candidate);
  candidate = candidate.trimmed();
  if (!candidate.isEmpty() && ViewHolds(fView, fAccountIdColumn, candidate))
    fLcTrdAcc->SetKeyValue(Variant(candidate));
  else if (fView->Count() == 1)
    fLcTrdAcc->SetKeyValue(fLcTrdAcc->Model().RecordKey(fView->Records()->GetItem(0)));
  else if (force)
    fLcTrdAcc->SetKeyValue(Variant::Null());
}

void TfrmTransElemTrdAcc::BoardChanged(TRvsRecord* board) {
  TfrmBaseTransElem::BoardChanged(board);
  if (!fView)
    return;
  fLcTrdAcc->Refresh();
  // While the dialog is still being filled, choosing a default here could replace the account that
  // DisplayParams is about to set or has just set.
  if (!Dialog()->Initializing())
    SelectDefault(false);
}

void TfrmTransElemTrdAcc::ValueSetChanged(bool used, const std::vector<TValueSetType>& kinds) {
  TfrmBaseTransElem::ValueSetChanged(used, kinds);
  // The dialog names the kinds of value set that changed; a change that does not touch the account
  // set leaves the list as it is.
  if (!ValueSet || std::find(kinds.begin(), kinds.end(), ValueSet->Id()) == kinds.end() || !fView)
    return;
  fLcTrdAcc->Refresh();
  fLcTrdAcc->FitDropDownCount();
}

// Moves the frame to another firm's accounts. The filter is rebuilt before any refresh, since
// AcceptTrdAcc matches rows against it. A foreign firm's rows are requested from the server when
// the manager is in the required state; otherwise the rows already held are filtered again at
// once.
void TfrmTransElemTrdAcc::SetFirmID(const QString& id) {
  if (id == fFirmID)
    return;
  fFirmID = id;
  RebuildFirmFilter();
  IUlsoManager* manager = Dialog()->Manager();
  if (!id.isEmpty() && id != fOwnFirm && manager && manager->State() == 4) {
    // The count is raised before the request, because RefreshTrdAccList lowers it only from 1 or
    // more; a job reported during the call is then still balanced. Two quick changes of firm give
    // 2, the first finished job gives 1, and the second gives 0 and releases the parked account.
    ++fLoadLevel;
    std::unique_ptr<TRvsParams> params = FirmParams(id);
    LoadSessionTable(Dialog(), QStringLiteral("TRDACC"), params.get(), false, fSink.get());
  } else {
    RefreshTrdAccList(nullptr);
  }
  // Called after the account side has been dealt with; the group frame overrides it to load and
  // refresh the client codes of the new firm.
  FirmIDChanged();
}

// Shared by filter changes and finished loads. A text filter that was changed is handed to the
// view first, then the combo rereads its rows and adapts its drop-down height.
void TfrmTransElemTrdAcc::RefreshTrdAccList(TTarvoJob* job) {
  if (!fView)
    return;
  if (fView->Filter() != fTrdAccFilter)
    fView->SetFilter(fTrdAccFilter);
  fLcTrdAcc->Refresh();
  fLcTrdAcc->FitDropDownCount();
  // Local refreshes carry no job and so leave the count alone. The parked value is copied and the
  // field emptied before the replay, so the same value is not applied again by a later load.
  if (job && fLoadLevel >= 1 && --fLoadLevel == 0) {
    const Variant value = fLoadValue;
    fLoadValue = Variant();
    if (!value.IsEmpty())
      SetTrdAccValue(value);
  }
}

void TfrmTransElemTrdAcc::SetTrdAccFilter(const QString& value) {
  if (value == fTrdAccFilter)
    return;
  fTrdAccFilter = value;
  RefreshTrdAccList(nullptr);
}

void TfrmTransElemTrdAcc::SetTrdAccLevel(TTrdAccLevel value) {
  if (value == fTrdAccLevel)
    return;
  fTrdAccLevel = value;
  RefreshTrdAccList(nullptr);
}

// Maps a radio-style number to a level: 1 gives first-level accounts, 2 gives second and third,
// and any other number gives all accounts.
void TfrmTransElemTrdAcc::SetYesNoFilter(int value) {
  SetTrdAccLevel(value == 1 ? taclFirst : value == 2 ? taclSecondAndThird : taclAll);
}

QString TfrmTransElemTrdAcc::Account() const {
  // Text that matches no row counts as no account, so callers get an empty string and not the
  // leftover key.
  return fLcTrdAcc->HasRow() ? VarToStr(fLcTrdAcc->KeyValue()).trimmed() : QString();
}

// Shows the position code of the chosen row in whichever of the two controls is in use, then tells
// the dialog. The combo's signal reaches the group frame's override, which calls this one first.
void TfrmTransElemTrdAcc::TrdAccChanged() {
  const QString text = RowText(fLcTrdAcc->CurrentRow(), PosCodeName);
  if (fEdPosCode->Visible())
    fEdPosCode->SetText(text);
  else
    fLbPosCode->SetCaption(text);
  NotifyDialog(fLcTrdAcc);
}

void TfrmTransElemTrdAcc::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  params->Put(TrdAccName, Variant(Account()));
}

bool TfrmTransElemTrdAcc::InputAccepted() {
  // A disabled box or frame and a frame that requires no value are accepted as they stand;
  // otherwise the combo has to stand on a listed row.
  return !fTrdAccBox->Enabled() || !EffectivelyEnabled() || RequireValue == rvAny ||
         fLcTrdAcc->HasRow();
}

// --- TfrmTransElemTrdAccGroup ---------------------------------------------------------------

TfrmTransElemTrdAccGroup::TfrmTransElemTrdAccGroup(TTransControl* parent, const QString& name)
    : TfrmTransElemTrdAcc(parent, name) {
  BrokerRefName = QStringLiteral("BROKERREF");
  ClientCodeName = QStringLiteral("CLIENTCODE");
  SetHeightHint(112);
  fClient = TrdAccBox()->Add<TTransLabel>(QStringLiteral("Client"));
  fClient->SetCaption(QStringLiteral("Client:"));
  fLcClient = TrdAccBox()->Add<TTransLookupCombo>(QStringLiteral("lcClient"));
  fLcClient->SetKeyField(QStringLiteral("CLIENTCODE"));
  fLcClient->Model().SetListFields(QStringLiteral("CLIENTCODE;DETAILS"));
  // Unlike the account combo, this one and the reference combo accept free text, so their value
  // may have no row behind it. ClientText and the refresh methods allow for that.
  fLcClient->Model().SetStyle(lcsDropDown);
  fLcClient->MaxLength = 12;
  fClient->FocusControl = fLcClient;
  fRef = TrdAccBox()->Add<TTransLabel>(QStringLiteral("Ref"));
  fRef->SetCaption(QStringLiteral("Reference:"));
  fLcBrokerRef = TrdAccBox()->Add<TTransLookupCombo>(QStringLiteral("lcBrokerRef"));
  fLcBrokerRef->SetKeyField(QStringLiteral("REFERENCE"));
  fLcBrokerRef->Model().SetListFields(QStringLiteral("REFERENCE"));
  fLcBrokerRef->Model().SetStyle(lcsDropDown);
  fLcBrokerRef->Model().SetColumnsHeader(false);
  fLcBrokerRef->MaxLength = 14;
  fRef->FocusControl = fLcBrokerRef;
  connect(fLcClient, &TTransControl::ValueChanged, this,
          [this] { TdlgBaseTransaction::Guarded([this] { ClientChanged(); }); });
  connect(fLcBrokerRef, &TTransControl::ValueChanged, this,
          [this] { TdlgBaseTransaction::Guarded([this] { NotifyDialog(fLcBrokerRef); }); });
}

TfrmTransElemTrdAccGroup::~TfrmTransElemTrdAccGroup() {
  DetachLookups(this);
  delete fClientView;
  delete fBrokerRefView;
}

void TfrmTransElemTrdAccGroup::InitializeControls() {
  // The base call finds the account table and columns that the code below reuses. It may also fire
  // TrdAccChanged before the client list exists, which is why that method checks for the list
  // first.
  TfrmTransElemTrdAcc::InitializeControls();
  TdlgBaseKQ* dialog = Dialog();
  if (!IsAdministrator())
    LoadSessionTable(dialog, QStringLiteral("CLIENTCODES"), nullptr, false);
  fTrdAccIdColumn = fAccountIdColumn;
  fTrdAccTypeColumn = FindColumn(fTrdAccTable, QStringLiteral("TRDACCTYPE"));
  fDedicatedClientCode = dialog->HasTransactionField(QStringLiteral("CLIENTCODE"));
  UpdateBrokerRefLength();
  fBrokerRefTable = StoreTable(dialog, QStringLiteral("SYS_BROKERREFS"));
  fBrokerRefBoardColumn = FindColumn(fBrokerRefTable, QStringLiteral("SECBOARD"));
  fBrokerRefAccountColumn = FindColumn(fBrokerRefTable, QStringLiteral("ACCOUNT"));
  if (fBrokerRefTable) {
    QPointer<TfrmTransElemTrdAccGroup> self(this);
    // References are narrowed by board, account and client. A blank board in the row fits every
    // board, while an account or client left blank in the frame drops that condition: with just
    // account "A1" chosen, references of all its clients are listed.
    fBrokerRefView = fBrokerRefTable->Select(
        QStringLiteral("REFERENCE"), QString(), [self](TRvsView*, TRvsRecord* row, bool& accept) {
          accept = false;
          if (!self)
            return;
          const QString board = RowText(row, self->fBrokerRefBoardColumn);
          const QString account = self->Account();
          const QString client = self->ClientText();
          accept = (board.isEmpty() || board == self->Dialog()->CurrentBoard()) &&
                   (account.isEmpty() || RowText(row, self->fBrokerRefAccountColumn) == account) &&
                   (client.isEmpty() || RowText(row, QStringLiteral("CLIENTCODE")) == client);
        });
    fLcBrokerRef->SetListSource(fBrokerRefView);
  }
  fTrdAccClientCodeTable = StoreTable(dialog, QStringLiteral("TRDACC_CLIENTCODE"));
  if (fTrdAccClientCodeTable) {
    fTrdAccClientCodeAccountColumn = FindColumn(fTrdAccClientCodeTable, QStringLiteral("ACCOUNT"));
    LoadSessionTable(dialog, QStringLiteral("TRDACC_CLIENTCODE"), nullptr, false);
  }
  // Comes last, because the linking mode it works out depends on the two link tables fetched above
  // and on whether they have records.
  SetupClientList();
}

void TfrmTransElemTrdAccGroup::FinalizeControls() {
  ReleaseLookups(this);
  delete fClientView;
  fClientView = nullptr;
  delete fBrokerRefView;
  fBrokerRefView = nullptr;
  TfrmTransElemTrdAcc::FinalizeControls();
}

// Chooses the source that ties clients to accounts; the first match wins. The reference table
// counts when it has records and value sets are in use, then the account-to-client table if it has
// records, then the market type. With records in both tables and value sets on, the result is
// therefore lmFile.
TTrdAccLinkingMode TfrmTransElemTrdAccGroup::LinkingMode() const {
  if (fBrokerRefTable && fBrokerRefTable->Records()->Count() > 0 && Dialog()->ValueSetsUsed())
    return lmFile;
  if (fTrdAccClientCodeTable && fTrdAccClientCodeTable->Records()->Count() > 0)
    return lmKQ;
  if (Dialog()->MarketType() == mktGko)
    return lmGKO;
  return lmNone;
}

// Builds the client view for the current linking mode and does nothing if the mode is unchanged
// since the last time. The mode can change while the dialog is open, for example when value sets
// are switched, so ValueSetChanged calls this again.
void TfrmTransElemTrdAccGroup::SetupClientList() {
  const TTrdAccLinkingMode mode = LinkingMode();
  if (fClientListMade && mode == fBrokerRefsDefined)
    return;
  // Stored before the view is selected, because AcceptClient reads the mode, and likewise the
  // columns found below, for each row it judges.
  fBrokerRefsDefined = mode;
  fClientListMade = true;
  // Swapping the list source can lose the typed client, so the text is kept here and put back at
  // the end.
  const Variant kept = fLcClient->Value();
  // The combo gives up the old view before it is deleted.
  fLcClient->SetListSource(nullptr);
  delete fClientView;
  fClientView = nullptr;
  fClientTable =
      mode == lmFile ? fBrokerRefTable : StoreTable(Dialog(), QStringLiteral("CLIENTCODES"));
  if (!fClientTable)
    return;
  QString fields = QStringLiteral("CLIENTCODE");
  // The column list is put together from what the table has. With CLIENTTYPE.TEXT and SUBDETAILS
  // present and QINVESTOR.TEXT absent it becomes "CLIENTCODE;CLIENTTYPE.TEXT;DETAILS;SUBDETAILS";
  // with no type column at all the type is left out. The reference table shows the code alone.
  if (mode != lmFile) {
    const QString type = FindColumn(fClientTable, QStringLiteral("CLIENTTYPE.TEXT"))
                             ? QStringLiteral("CLIENTTYPE.TEXT")
                             : QStringLiteral("CLIENTTYPE");
    QString suffix;
    if (FindColumn(fClientTable, QStringLiteral("SUBDETAILS")))
      suffix += QStringLiteral(";SUBDETAILS");
    if (FindColumn(fClientTable, QStringLiteral("QINVESTOR.TEXT")))
      suffix += QStringLiteral(";QINVESTOR.TEXT");
    fields = QStringLiteral("CLIENTCODE;%1;DETAILS%2").arg(type, suffix);
    if (!FindColumn(fClientTable, type))
      fields = QStringLiteral("CLIENTCODE;DETAILS") + suffix;
  }
  fLcClient->Model().SetColumnsHeader(mode != lmFile);
  fLcClient->Model().SetSortable(mode != lmFile);
  fClientCodeColumn = FindColumn(fClientTable, QStringLiteral("CLIENTCODE"));
  fFirmIDCanChange = IsAdministrator();
  fClientFirmID = FindColumn(fClientTable, QStringLiteral("FIRMID"));
  // Emptied before the selection, since codes remembered from the previous view would be refused
  // as duplicates.
  fUniqueClients.clear();
  QPointer<TfrmTransElemTrdAccGroup> self(this);
  fClientView = fClientTable->Select(fClientFirmID ? QStringLiteral("CLIENTCODE,FIRMID")
                                                   : QStringLiteral("CLIENTCODE"),
                                     QString(), [self](TRvsView*, TRvsRecord* row, bool& accept) {
                                       accept = false;
                                       if (self)
                                         self->AcceptClient(row, accept);
                                     });
  fLcClient->SetListFields(fields);
  fLcClient->SetListSource(fClientView);
  if (!VarToStr(kept).isEmpty())
    fLcClient->SetText(VarToStr(kept));
}

// Decides whether a client row is listed: it needs a code, the right firm where firms matter, a
// place in the board's value list if that list is not empty, and a link to the chosen account.
// While no account is chosen the link test is skipped.
void TfrmTransElemTrdAccGroup::AcceptClient(TRvsRecord* row, bool& accept) {
  accept = false;
  const QString code = RowText(row, fClientCodeColumn);
  if (code.isEmpty())
    return;
  if (fClientFirmID && fFirmIDCanChange && RowText(row, fClientFirmID) != FirmID())
    return;
  TdlgBaseKQ* dialog = Dialog();
  if (dialog->ValueSetsUsed() && dialog->ValueSets())
    if (TValueSet* set = dialog->ValueSets()->GetSet(vstClientCodes))
      if (TValueList* list = set->GetList(dialog->CurrentBoard());
          list && !list->Empty() && !list->Contains(code))
        return;
  const QString account = Account();
  // In the reference table a row for another board or another account is refused; a row without a
  // board fits all boards.
  if (fBrokerRefsDefined == lmFile && !account.isEmpty()) {
    const QString board = RowText(row, fBrokerRefBoardColumn);
    if (!board.isEmpty() && board != dialog->CurrentBoard())
      return;
    if (RowText(row, fBrokerRefAccountColumn) != account)
      return;
  } else if (fBrokerRefsDefined == lmKQ && !account.isEmpty()) {
    // An account with no links at all does not restrict the clients; the code has to be among the
    // links only once the account has one. If "A1" is linked to "C1", "C2" is hidden for "A1" but
    // still listed for an unlinked "A2".
    bool linked = false, hasLinks = false;
    TRvsColumn* linkCode = FindColumn(fTrdAccClientCodeTable, QStringLiteral("CLIENTCODE"));
    for (int i = 0; i < fTrdAccClientCodeTable->Records()->Count(); ++i) {
      auto* link = static_cast<TRvsRecord*>(fTrdAccClientCodeTable->Records()->GetItem(i));
      if (RowText(link, fTrdAccClientCodeAccountColumn) != account)
        continue;
      hasLinks = true;
      linked = linked || RowText(link, linkCode) == code;
    }
    if (hasLinks && !linked)
      return;
  }
  // One code can stand in many rows, above all in the reference table, and is listed once. The
  // test comes last so that a row refused for another reason does not use up its code. The set
  // grows with each accepted row and has to be emptied before the view is filtered again.
  if (fUniqueClients.contains(code))
    return;
  fUniqueClients << code;
  accept = true;
}

QString TfrmTransElemTrdAccGroup::ClientText() const {
  return VarToStr(fLcClient->Value()).trimmed().left(12);
}

// Filters the clients again after a change of account, firm or value set, then the references,
// whose filter depends on the client.
void TfrmTransElemTrdAccGroup::RefreshClientList() {
  ++fClientCodeRefreshCount;
  // Changing the combo's text below raises ClientChanged; the flag makes that handler return, so a
  // refresh is not mistaken for user input. It is lowered on an exception as well, or client
  // changes would be ignored from then on.
  fClientCodeRefreshing = true;
  try {
    fUniqueClients.clear();
    const QString client = ClientText();
    fLcClient->Refresh();
    // A typed code without a row is erased only in the two linked modes and when the list has
    // something to offer. In the other modes a code that is not listed stays as typed.
    if (!client.isEmpty() && fLcClient->HasRow() == false && fClientView &&
        fClientView->Count() > 0 && fBrokerRefsDefined != lmNone && fBrokerRefsDefined != lmGKO)
      fLcClient->SetText(QString());
  } catch (...) {
    fClientCodeRefreshing = false;
    throw;
  }
  fClientCodeRefreshing = false;
  RefreshBrokerRefs();
}

void TfrmTransElemTrdAccGroup::RefreshBrokerRefs() {
  // ClientChanged compares this count before and after it changes the account, to learn whether
  // the references were already refreshed on the way.
  ++fBrokerRefRefreshCount;
  if (!fBrokerRefView)
    return;
  fLcBrokerRef->Refresh();
  // In the linked modes a single remaining reference is filled in. In the other modes nothing is
  // filled in, but a text that is not among the references is erased if there are some.
  if (fBrokerRefsDefined == lmFile || fBrokerRefsDefined == lmKQ) {
    if (fBrokerRefView->Count() == 1)
      fLcBrokerRef->SetKeyValue(
          fLcBrokerRef->Model().RecordKey(fBrokerRefView->Records()->GetItem(0)));
  } else if (!fLcBrokerRef->HasRow() && fBrokerRefView->Count() > 0 &&
             !ViewHolds(fBrokerRefView, FindColumn(fBrokerRefTable, QStringLiteral("REFERENCE")),
                        VarToStr(fLcBrokerRef->Value()).trimmed())) {
    fLcBrokerRef->SetText(QString());
  }
}

// Reacts to a new client: clears the old reference, looks for an account that belongs to the
// client and selects it, and refreshes the references. Changing the account runs TrdAccChanged
// inside this call.
void TfrmTransElemTrdAccGroup::ClientChanged() {
  if (fClientCodeRefreshing)
    return;
  TdlgBaseKQ* dialog = Dialog();
  const TTrdAccLinkingMode mode = fBrokerRefsDefined;
  const bool linked = mode == lmFile || mode == lmKQ;
  // The old reference belongs to the previous client. While the dialog is being filled it stays,
  // because DisplayParams sets it itself.
  if (linked && !dialog->Initializing())
    fLcBrokerRef->SetText(QString());
  UpdateBrokerRefLength();
  const QString client = ClientText();
  const int refreshes = fBrokerRefRefreshCount;
  if (!client.isEmpty() && TrdAccBox()->Enabled()) {
    const QString account = Account();
    QString found = account;
    if (mode == lmFile && fBrokerRefTable) {
      TRvsColumn* code = FindColumn(fBrokerRefTable, QStringLiteral("CLIENTCODE"));
      const QString board = dialog->CurrentBoard();
      // Finds the first row for the client on board b, with or without the condition that it names
      // the present account.
      auto search = [&](const QString& b, bool byAccount) -> TRvsRecord* {
        for (int i = 0; i < fBrokerRefTable->Records()->Count(); ++i) {
          auto* row = static_cast<TRvsRecord*>(fBrokerRefTable->Records()->GetItem(i));
          if (RowText(row, fBrokerRefBoardColumn) == b && RowText(row, code) == client &&
              (!byAccount || RowText(row, fBrokerRefAccountColumn) == account))
            return row;
        }
        return nullptr;
      };
      // Searches from narrow to wide: this board with the present account, this board with another
      // account, then the same two for rows without a board. A row for this board and another
      // account thus beats a boardless row for the present one. The last two are skipped when the
      // current board is itself blank, as they would repeat the first two.
      TRvsRecord* row = search(board, true);
      if (!row)
        row = search(board, false);
      if (!row && !board.isEmpty())
        row = search(QString(), true);
      if (!row && !board.isEmpty())
        row = search(QString(), false);
      found = RowText(row, fBrokerRefAccountColumn);
    } else if (mode == lmKQ && fTrdAccClientCodeTable) {
      TRvsColumn* code = FindColumn(fTrdAccClientCodeTable, QStringLiteral("CLIENTCODE"));
      TRvsRecord* hit = nullptr;
      // The first pass looks for a link to the present account, so an account that already fits is
      // kept; the second takes the client's first link. Without a link found stays equal to
      // account and nothing is changed.
      for (int pass = 0; pass < 2 && !hit; ++pass)
        for (int i = 0; i < fTrdAccClientCodeTable->Records()->Count() && !hit; ++i) {
          auto* row = static_cast<TRvsRecord*>(fTrdAccClientCodeTable->Records()->GetItem(i));
          if (RowText(row, code) == client &&
              (pass == 1 || RowText(row, fTrdAccClientCodeAccountColumn) == account))
            hit = row;
        }
      if (hit)
        found = RowText(hit, fTrdAccClientCodeAccountColumn);
    } else if (mode == lmGKO && !dialog->Initializing() &&
               IsClientAccount(lcTrdAcc()->CurrentRow())) {
      // A full five-character code narrows the account list through AcceptTrdAcc, and a single
      // remaining account is selected directly. A code of another length names no account, so the
      // present one is deselected below.
      if (client.size() == 5) {
        fGkoClientCode = client;
        RefreshTrdAccList(nullptr);
        if (AccountsView() && AccountsView()->Count() == 1)
          lcTrdAcc()->SetKeyValue(
              lcTrdAcc()->Model().RecordKey(AccountsView()->Records()->GetItem(0)));
      } else {
        found.clear();
      }
    }
    if (found != account) {
      // Tells TrdAccChanged that the client caused this change; without the flag it would erase
      // the code the user has just entered. The flag is lowered on both ways out.
      fClientCodeChanging = true;
      try {
        lcTrdAcc()->SetKeyValue(found.isEmpty() ? Variant::Null() : Variant(found));
      } catch (...) {
        fClientCodeChanging = false;
        throw;
      }
      fClientCodeChanging = false;
    }
  }
  // If the account change above already refreshed the references, the count has moved and a second
  // refresh is spared.
  if (linked && refreshes == fBrokerRefRefreshCount)
    RefreshBrokerRefs();
  NotifyDialog(fLcClient);
}

void TfrmTransElemTrdAccGroup::TrdAccChanged() {
  TfrmTransElemTrdAcc::TrdAccChanged();
  // The base call can arrive while the frame is still being initialised, before there is a client
  // list to adjust.
  if (!fClientView && !fClientListMade)
    return;
  const QString account = Account();
  // The account handled last is remembered, so a repeated signal for it does not clear the client
  // again. ValueSetChanged resets the memory when it needs the work redone.
  if (!TrdAccBox()->Enabled() || account == VarToStr(fTrdAccValue))
    return;
  TdlgBaseKQ* dialog = Dialog();
  if (fBrokerRefsDefined == lmFile || fBrokerRefsDefined == lmKQ) {
    // A new account chosen by the user makes client and reference obsolete. They stay when the
    // client itself brought the account in, or while the dialog is being filled.
    if (!fClientCodeChanging && !dialog->Initializing()) {
      fLcClient->SetText(QString());
      fLcBrokerRef->SetText(QString());
    }
    RefreshClientList();
  } else if (fBrokerRefsDefined == lmGKO) {
    if (IsClientAccount(lcTrdAcc()->CurrentRow()))
      fLcClient->SetText(account.mid(7, 5));
    else
      fLcClient->SetText(QString());
  }
  // Runs after the mode's own rule, so a client known from the bank account replaces whatever that
  // rule set.
  ClientFromBankAccount();
  fTrdAccValue = account.isEmpty() ? Variant::Null() : Variant(account);
}

// Derives the client from the account's bank account. The bank row's own CLIENTCODE is used if it
// is filled; otherwise the first client with the same firm, details and subdetails is taken. When
// neither gives a code the client text is left alone.
void TfrmTransElemTrdAccGroup::ClientFromBankAccount() {
  TdlgBaseKQ* dialog = Dialog();
  TRvsTable* bank = StoreTable(dialog, QStringLiteral("BANKACC"));
  const QString bankAcc = RowText(lcTrdAcc()->CurrentRow(), QStringLiteral("BANKACCID"));
  if (!bank || bankAcc.isEmpty())
    return;
  TRvsRecord* row = FindRow(bank, FindColumn(bank, QStringLiteral("BANKACCID")), bankAcc);
  if (!row)
    return;
  QString client;
  if (TRvsColumn* code = FindColumn(bank, QStringLiteral("CLIENTCODE"));
      code && !row->GetIsNullC(code)) {
    client = RowText(row, code);
  } else if (FindColumn(bank, QStringLiteral("DETAILS")) &&
             FindColumn(bank, QStringLiteral("SUBDETAILS"))) {
    TRvsTable* clients = StoreTable(dialog, QStringLiteral("CLIENTCODES"));
    const QString firm = RowText(row, QStringLiteral("FIRMID"));
    const QString details = RowText(row, QStringLiteral("DETAILS"));
    const QString sub = RowText(row, QStringLiteral("SUBDETAILS"));
    for (int i = 0; clients && i < clients->Records()->Count(); ++i) {
      auto* c = static_cast<TRvsRecord*>(clients->Records()->GetItem(i));
      if (RowText(c, QStringLiteral("FIRMID")) == firm &&
          RowText(c, QStringLiteral("DETAILS")) == details &&
          RowText(c, QStringLiteral("SUBDETAILS")) == sub) {
        client = RowText(c, QStringLiteral("CLIENTCODE"));
        break;
      }
    }
  }
  if (!client.isEmpty())
    fLcClient->SetText(client);
}

// The profile's list works as a switch against the account type: types C, M and R count as client
// accounts only when listed, while other types count unless listed. A listed "C" account gives
// true, and a listed account of an unnamed type gives false.
bool TfrmTransElemTrdAccGroup::IsClientAccount(TRvsRecord* row) const {
  if (!row)
    return false;
  const QString id = RowText(row, fTrdAccIdColumn);
  const TKQProfile* profile = TransElemProfile();
  const bool listed = profile && profile->ClientAccounts.IndexOf(id) >= 0;
  const QString type = RowText(row, fTrdAccTypeColumn);
  if (type == QStringLiteral("C") || type == QStringLiteral("M") || type == QStringLiteral("R"))
    return listed;
  return !listed;
}

void TfrmTransElemTrdAccGroup::AcceptTrdAcc(TRvsView* view, TRvsRecord* row, bool& accept) {
  TfrmTransElemTrdAcc::AcceptTrdAcc(view, row, accept);
  // Once a client code is set, client accounts have to end with its five characters; accounts that
  // are not client accounts are still listed.
  if (accept && !fGkoClientCode.isEmpty() && IsClientAccount(row))
    accept = RowText(row, fTrdAccIdColumn).right(5) == fGkoClientCode;
}

// Gives the room left for the reference. Client, slash and reference share 20 characters, so a
// 12-character client leaves 19 - 12 = 7 and a 5-character one leaves 14. Without a separate
// client field the result is capped at 14: an empty client gives 14, not 19. With a separate field
// and no slash the reference has all 20.
int TfrmTransElemTrdAccGroup::BrokerRefLength() const {
  const TKQProfile* profile = TransElemProfile();
  const bool slash = profile ? profile->SlashInBrokerRef : true;
  if (fDedicatedClientCode && !slash)
    return 20;
  const int length = 19 - int(ClientText().size());
  return fDedicatedClientCode ? length : std::min(length, 14);
}

// Has to follow a change of client, since the limit depends on the client's length. A reference
// that is now too long is cut: growing the client from 5 to 12 characters cuts a 14-character
// reference to 7.
void TfrmTransElemTrdAccGroup::UpdateBrokerRefLength() {
  fLcBrokerRef->MaxLength = BrokerRefLength();
  const QString ref = VarToStr(fLcBrokerRef->Value());
  if (ref.size() > fLcBrokerRef->MaxLength)
    fLcBrokerRef->SetText(ref.left(fLcBrokerRef->MaxLength));
}

void TfrmTransElemTrdAccGroup::SelectDefaultClient(bool force) {
  TdlgBaseKQ* dialog = Dialog();
  QString code;
  if (TValueSets* sets = dialog->ValueSets())
    if (TValueSet* set = sets->GetSet(vstClientCodes))
      code = VarToStr(set->GetDefault(dialog->CurrentBoard())).trimmed();
  const bool listed =
      !code.isEmpty() && fClientView && ViewHolds(fClientView, fClientCodeColumn, code);
  // The value set's default normally has to be in the list; for the role named here it is taken
  // even if it is not.
  if (!code.isEmpty() &&
      (AccessManager().UserRoleSafe() == QStringLiteral("UserTrdAcc") || listed)) {
    fLcClient->SetText(code);
  } else if (force) {
    if (fBrokerRefsDefined == lmGKO && IsClientAccount(lcTrdAcc()->CurrentRow()))
      fLcClient->SetText(Account().mid(7, 5));
    else
      fLcClient->SetText(QString());
  }
  // As in TrdAccChanged, a client tied to the bank account wins over the default.
  ClientFromBankAccount();
}

void TfrmTransElemTrdAccGroup::BoardChanged(TRvsRecord* board) {
  TfrmTransElemTrdAcc::BoardChanged(board);
  if (!Dialog()->Initializing() && fClientListMade)
    SelectDefaultClient(false);
}

void TfrmTransElemTrdAccGroup::ValueSetChanged(bool used, const std::vector<TValueSetType>& kinds) {
  const auto named = [&kinds](TValueSetType kind) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
  };
  const bool clients = named(vstClientCodes) || named(vstBrokerRefs);
  // The list is rebuilt before the base frame reacts, because the change may have altered the
  // linking mode, and the refresh of the accounts can lead to code that reads it.
  if (clients && fClientListMade)
    SetupClientList();
  TfrmTransElemTrdAcc::ValueSetChanged(used, kinds);
  if (clients && fClientListMade)
    RefreshClientList();
  if (named(vstUseAsClient) && fBrokerRefsDefined == lmGKO) {
    // The profile may now class the same account differently; forgetting the last account gets
    // TrdAccChanged past its check for an unchanged one.
    fTrdAccValue = Variant::Null();
    TrdAccChanged();
  }
}

void TfrmTransElemTrdAccGroup::DisplayParams(TRvsParams* params) {
  // The account is set first: its change handler may fill or clear the client, and the values from
  // the parameters set below then have the last word.
  TfrmTransElemTrdAcc::DisplayParams(params);
  const QString brokerRef = params ? VarToStr(params->Get(BrokerRefName)) : QString();
  const bool hasRef = params && params->Find(BrokerRefName) && !brokerRef.isEmpty();
  if (fDedicatedClientCode) {
    TRvsParam* client = params ? params->Find(ClientCodeName) : nullptr;
    if (client) {
      const QString code = VarToStr(client->Value()).trimmed();
      // Setting an equal code again would only run the client handler once more, so it is skipped.
      if (code != ClientText())
        fLcClient->SetText(code);
    } else {
      SelectDefaultClient(true);
    }
    // The reference is cut to the limit, so the limit is first brought up to date with the client
    // just set.
    UpdateBrokerRefLength();
    fLcBrokerRef->SetText(hasRef ? brokerRef.left(fLcBrokerRef->MaxLength) : QString());
    return;
  }
  if (!hasRef) {
    SelectDefaultClient(true);
    fLcBrokerRef->SetText(QString());
    return;
  }
  QString text = brokerRef;
  // A doubled slash marks an empty client followed by a reference that has a slash of its own.
  // "//AB/CD" becomes "/AB/CD", which splits below at position 0 into no client and the reference
  // "AB/CD". GatherParams writes this form.
  if (text.startsWith(QStringLiteral("//")))
    text.remove(0, 1);
  const int slash = int(text.indexOf(u'/'));
  // Text without a slash is a client code alone, cut to 12 characters.
  if (slash < 0) {
    fLcClient->SetText(text.left(12));
    fLcBrokerRef->SetText(QString());
    return;
  }
  const QString client = text.left(slash).left(12);
  fLcClient->SetText(client);
  UpdateBrokerRefLength();
  fLcBrokerRef->SetText(text.mid(slash + 1).left(std::min(19 - int(client.size()), 14)));
}

// Writes client and reference as two parameters when the transaction has a client field, and
// otherwise joins them into the one text that DisplayParams splits again. Empty values are still
// put, but marked as not visible.
void TfrmTransElemTrdAccGroup::GatherParams(TRvsParams* params) {
  TfrmTransElemTrdAcc::GatherParams(params);
  const QString client = ClientText();
  QString ref = VarToStr(fLcBrokerRef->Value()).trimmed();
  if (fDedicatedClientCode) {
    params->Put(ClientCodeName, Variant(client))->SetVisible(!client.isEmpty());
    params->Put(BrokerRefName, Variant(ref))->SetVisible(!ref.isEmpty());
    return;
  }
  // With no client, a reference such as "AB/CD" would read back as client "AB". The extra slash
  // makes the joined text "//AB/CD", which keeps the reference whole; it also takes one of the 14
  // characters.
  if (client.isEmpty() && ref.indexOf(u'/') > 0)
    ref.prepend(u'/');
  // Client "ABC" with reference "R1" gives "ABC/R1", and without a reference "ABC/". When both are
  // empty just the slash is left, and that is cleared below.
  QString joined = client + u'/' + ref.left(std::min(19 - int(client.size()), 14));
  if (joined == QStringLiteral("/"))
    joined.clear();
  params->Put(BrokerRefName, Variant(joined))->SetVisible(!joined.isEmpty());
}

void TfrmTransElemTrdAccGroup::FirmIDChanged() {
  // Once a firm has been set from outside, AcceptClient compares the firm of each client row with
  // it, whatever the user's role.
  fFirmIDCanChange = true;
  if (!FirmID().isEmpty()) {
    // The firm travels as a parameter value, never inside a parameter text.
    std::unique_ptr<TRvsParams> params = FirmParams(FirmID());
    LoadSessionTable(Dialog(), QStringLiteral("CLIENTCODES"), params.get(), false);
  }
  if (fClientListMade)
    RefreshClientList();
}

// --- TfrmTransElemTrdAccJust ----------------------------------------------------------------

TfrmTransElemTrdAccJust::TfrmTransElemTrdAccJust(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  auto* caption = Add<TTransLabel>(QStringLiteral("TrdAcc"));
  caption->SetCaption(QStringLiteral("Trading account:"));
  fLcTrdAcc = Add<TTransLookupCombo>(QStringLiteral("lcTrdAcc"));
  caption->FocusControl = fLcTrdAcc;
  fLcTrdAcc->SetKeyField(QStringLiteral("TRDACCID"));
  fLcTrdAcc->Model().SetListFields(kAccountFields);
  fLcTrdAcc->Model().SetStyle(lcsDropDownList);
  fLcTrdAcc->MaxLength = 12;
  connect(fLcTrdAcc, &TTransControl::ValueChanged, this,
          [this] { TdlgBaseTransaction::Guarded([this] { NotifyDialog(fLcTrdAcc); }); });
}

TfrmTransElemTrdAccJust::~TfrmTransElemTrdAccJust() {
  DetachLookups(this);
  delete fView;
}

void TfrmTransElemTrdAccJust::InitializeControls() {
  TfrmBaseTransElem::InitializeControls();
  TdlgBaseKQ* dialog = Dialog();
  LoadSessionTable(dialog, QStringLiteral("TRDACC"), nullptr, false);
  fTable = StoreTable(dialog, QStringLiteral("TRDACC"));
  if (!FindColumn(fTable, QStringLiteral("TRDACCID")))
    throw Exception(QStringLiteral("Column TRDACCID of the table TRDACC is missing"));
  if (TValueSets* sets = dialog->ValueSets())
    ValueSet = sets->GetSet(vstTrdAccs);
  ValueSetColumn = FindColumn(fTable, QStringLiteral("TRDACCID"));
  QPointer<TfrmTransElemTrdAccJust> self(this);
  fView = fTable->Select(QStringLiteral("TRDACCID,FIRMID"), fTrdAccFilter,
                         [self](TRvsView*, TRvsRecord* row, bool& accept) {
                           // This frame filters by value set alone and has no firm or level test;
                           // the text filter is applied by the view.
                           accept = self && self->CheckValueSet(row);
                         });
  fLcTrdAcc->SetListSource(fView);
  fLcTrdAcc->FitDropDownCount();
}

void TfrmTransElemTrdAccJust::FinalizeControls() {
  ReleaseLookups(this);
  delete fView;
  fView = nullptr;
  TfrmBaseTransElem::FinalizeControls();
}

void TfrmTransElemTrdAccJust::SetTrdAccFilter(const QString& value) {
  // Kept even without a view, because InitializeControls passes it to the view it selects.
  fTrdAccFilter = value;
  if (fView) {
    fView->SetFilter(value);
    fLcTrdAcc->Refresh();
  }
}

// Same order of choice as in the full account frame, but with no provider to ask.
void TfrmTransElemTrdAccJust::SelectDefault(bool force) {
  if (NoDefaults || !fView)
    return;
  const QString candidate =
      ValueSet ? VarToStr(ValueSet->GetDefault(Dialog()->CurrentBoard())).trimmed() : QString();
  if (!candidate.isEmpty() && ViewHolds(fView, ValueSetColumn, candidate))
    fLcTrdAcc->SetKeyValue(Variant(candidate));
  else if (fView->Count() == 1)
    fLcTrdAcc->SetKeyValue(fLcTrdAcc->Model().RecordKey(fView->Records()->GetItem(0)));
  else if (force)
    fLcTrdAcc->SetKeyValue(Variant::Null());
}

void TfrmTransElemTrdAccJust::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  const QString account = params ? VarToStr(params->Get(TrdAccName)).trimmed() : QString();
  if (account.isEmpty()) {
    SelectDefault(true);
    return;
  }
  if (ViewHolds(fView, ValueSetColumn, account)) {
    fLcTrdAcc->SetKeyValue(Variant(account));
  } else if (IncludeInBoardValueList(this, account,
                                     FindRow(fTable, ValueSetColumn, account) != nullptr)) {
    ValueList = ValueSet->GetList(Dialog()->CurrentBoard());
    fLcTrdAcc->Refresh();
    fLcTrdAcc->SetKeyValue(Variant(account));
  }
}

void TfrmTransElemTrdAccJust::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  // With nothing chosen the parameter is left out, whereas the full account frame sends it with an
  // empty text.
  if (!fLcTrdAcc->Text().trimmed().isEmpty() && fLcTrdAcc->HasRow())
    params->Put(TrdAccName, fLcTrdAcc->KeyValue());
}

bool TfrmTransElemTrdAccJust::InputAccepted() {
  return RequireValue == rvAny || !Enabled() || fLcTrdAcc->HasRow();
}

// --- TfrmTransElemCpTrdAcc ------------------------------------------------------------------

TfrmTransElemCpTrdAcc::TfrmTransElemCpTrdAcc(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  auto* caption = Add<TTransLabel>(QStringLiteral("CpTrdAcc"));
  caption->SetCaption(QStringLiteral("Cpty. account:"));
  fLcCpTrdAcc = Add<TTransLookupCombo>(QStringLiteral("lcCpTrdAcc"));
  caption->FocusControl = fLcCpTrdAcc;
  fLcCpTrdAcc->SetKeyField(QStringLiteral("ACCOUNT"));
  fLcCpTrdAcc->Model().SetListFields(QStringLiteral("ACCOUNT"));
  fLcCpTrdAcc->Model().SetStyle(lcsDropDown);
  fLcCpTrdAcc->Model().SetColumnsHeader(false);
  fLcCpTrdAcc->Model().SetSortable(true);
  connect(fLcCpTrdAcc, &TTransControl::ValueChanged, this,
          [this] { TdlgBaseTransaction::Guarded([this] { NotifyDialog(fLcCpTrdAcc); }); });
}

TfrmTransElemCpTrdAcc::~TfrmTransElemCpTrdAcc() {
  DetachLookups(this);
  delete fView;
}

void TfrmTransElemCpTrdAcc::InitializeControls() {
  TfrmBaseTransElem::InitializeControls();
  TdlgBaseKQ* dialog = Dialog();
  if (TValueSets* sets = dialog->ValueSets())
    ValueSet = sets->GetSet(vstCpTrdAccs);
  TRvsTable* table = StoreTable(dialog, QStringLiteral("SYS_CPTRDACC"));
  fBoardColumn = FindColumn(table, QStringLiteral("SECBOARD"));
  fFirmColumn = FindColumn(table, QStringLiteral("FIRMID"));
  fAccountColumn = FindColumn(table, QStringLiteral("ACCOUNT"));
  // The filter below compares these three columns for each row, so the frame refuses to start
  // without them.
  if (!fBoardColumn || !fFirmColumn || !fAccountColumn)
    throw Exception(QStringLiteral("The table SYS_CPTRDACC needs SECBOARD, FIRMID and ACCOUNT"));
  QPointer<TfrmTransElemCpTrdAcc> self(this);
  fView = table->Select(QStringLiteral("ACCOUNT"), QString(),
                        [self](TRvsView*, TRvsRecord* row, bool& accept) {
                          accept = false;
                          if (!self)
                            return;
                          const QString board = self->Dialog()->CurrentBoard();
                          // Nothing is listed until both a board and a counterparty firm are
                          // known.
                          if (board.isEmpty() || self->fCurrentCpFirm.isEmpty())
                            return;
                          const QString rowBoard = RowText(row, self->fBoardColumn);
                          if (!rowBoard.isEmpty() && rowBoard != board)
                            return;
                          if (RowText(row, self->fFirmColumn) != self->fCurrentCpFirm)
                            return;
                          // The value list holds firm and account as one text parted by a tab, so
                          // an account number shared by two firms can be allowed for one of them.
                          // A missing or empty list allows every account.
                          accept = !self->ValueList || self->ValueList->Empty() ||
                                   self->ValueList->Contains(self->fCurrentCpFirm + u'\t' +
                                                             RowText(row, self->fAccountColumn));
                        });
  fLcCpTrdAcc->SetListSource(fView);
  UpdateControlsState();
}

void TfrmTransElemCpTrdAcc::FinalizeControls() {
  ReleaseLookups(this);
  delete fView;
  fView = nullptr;
  TfrmBaseTransElem::FinalizeControls();
}

void TfrmTransElemCpTrdAcc::UpdateControlsState() {
  const TDialogMode mode = Dialog()->Mode();
  // The counterparty account can be entered in a new transaction or a packet entry; the other
  // modes show it disabled.
  SetEnabled(FrameEnabled() && (mode == dmEnter || mode == dmPacket));
}

void TfrmTransElemCpTrdAcc::Refresh() {
  if (fView)
    fLcCpTrdAcc->Refresh();
}

// A single match is filled in; with none or several the text is cleared, so an account of the
// previous firm does not linger.
void TfrmTransElemCpTrdAcc::SelectDefault() {
  if (fView && fView->Count() == 1)
    fLcCpTrdAcc->SetKeyValue(fLcCpTrdAcc->Model().RecordKey(fView->Records()->GetItem(0)));
  else
    fLcCpTrdAcc->SetText(QString());
}

void TfrmTransElemCpTrdAcc::FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) {
  auto* cpFirm = dynamic_cast<TfrmTransElemCpFirm*>(sender);
  if (!cpFirm || control != cpFirm->lcCpFirm())
    return;
  // The firm is stored before the refresh, because the view's filter compares rows with this
  // field.
  fCurrentCpFirm = RowText(cpFirm->lcCpFirm()->CurrentRow(), QStringLiteral("FIRMID"));
  Refresh();
  if (!Dialog()->Initializing())
    SelectDefault();
}

void TfrmTransElemCpTrdAcc::BoardChanged(TRvsRecord* board) {
  TfrmBaseTransElem::BoardChanged(board);
  Refresh();
}

void TfrmTransElemCpTrdAcc::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  TRvsParam* param = params ? params->Find(QStringLiteral("CPACCOUNT")) : nullptr;
  // A parameter that is present is shown even if its text is blank or matches no row; the default
  // is used only when the parameter is absent.
  if (param)
    fLcCpTrdAcc->SetText(VarToStr(param->Value()).trimmed());
  else
    SelectDefault();
}

void TfrmTransElemCpTrdAcc::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  const QString account = VarToStr(fLcCpTrdAcc->Value()).trimmed();
  if (!account.isEmpty())
    params->Put(QStringLiteral("CPACCOUNT"), Variant(account));
}

bool TfrmTransElemCpTrdAcc::InputAccepted() {
  // Free text is enough here: the account need not be in the list, but it may not be blank.
  return !VarToStr(fLcCpTrdAcc->Value()).trimmed().isEmpty();
}

// --- TfrmTransElemFirmTrdAcc ----------------------------------------------------------------

TfrmTransElemFirmTrdAcc::TfrmTransElemFirmTrdAcc(TTransControl* parent, const QString& name)
    : TfrmTransElemFirm(parent, name) {
  SetHeightHint(50);
  auto* caption = Add<TTransLabel>(QStringLiteral("TrdAcc"));
  caption->SetCaption(QStringLiteral("Trading account:"));
  fLcTrdAcc = Add<TTransLookupCombo>(QStringLiteral("lcTrdAcc"));
  caption->FocusControl = fLcTrdAcc;
  fLcTrdAcc->SetKeyField(QStringLiteral("TRDACCID"));
  fLcTrdAcc->Model().SetListFields(kAccountFields);
  fLcTrdAcc->Model().SetStyle(lcsDropDownList);
  connect(fLcTrdAcc, &TTransControl::ValueChanged, this,
          [this] { TdlgBaseTransaction::Guarded([this] { NotifyDialog(fLcTrdAcc); }); });
}

TfrmTransElemFirmTrdAcc::~TfrmTransElemFirmTrdAcc() {
  DetachLookups(this);
  delete fView;
}

void TfrmTransElemFirmTrdAcc::InitializeControls() {
  TfrmTransElemFirm::InitializeControls();
  TdlgBaseKQ* dialog = Dialog();
  fOwnFirm = TransElemOwnFirm(dialog);
  std::unique_ptr<TRvsParams> own = LoadOwnFirmTrdAccs ? FirmParams(fOwnFirm) : nullptr;
  LoadSessionTable(dialog, QStringLiteral("TRDACC"), own.get(), false);
  fTrdAccs = StoreTable(dialog, QStringLiteral("TRDACC"));
  // Without the account table the firm part still works. fView stays null, and the methods that
  // refresh the combo check for that.
  if (!fTrdAccs)
    return;
  QPointer<TfrmTransElemFirmTrdAcc> self(this);
  fView = fTrdAccs->Select(QStringLiteral("TRDACCID,FIRMID"), QString(),
                           [self](TRvsView* view, TRvsRecord* row, bool& accept) {
                             // With no firm chosen no account is listed. The optional outside
                             // condition sees just the rows of the chosen firm and can refuse
                             // them.
                             accept = self && !self->fFirmID.isEmpty() &&
                                      RowText(row, QStringLiteral("FIRMID")) == self->fFirmID;
                             if (accept && self->fAccountsCondition)
                               self->fAccountsCondition(view, row, accept);
                           });
  fLcTrdAcc->SetListSource(fView);
}

void TfrmTransElemFirmTrdAcc::FinalizeControls() {
  ReleaseLookups(this);
  delete fView;
  fView = nullptr;
  TfrmTransElemFirm::FinalizeControls();
}

void TfrmTransElemFirmTrdAcc::SetAccountsCondition(TRvsAcceptRecordEvent value) {
  // The condition may be set before the view exists, as the callback looks it up for each row; if
  // there is a view, it is filtered again at once.
  fAccountsCondition = std::move(value);
  if (fView)
    fLcTrdAcc->Refresh();
}

void TfrmTransElemFirmTrdAcc::FirmChanged() {
  const QString firm = FirmID();
  // The own firm needs no further request, since InitializeControls has already asked for its
  // accounts.
  if (!firm.isEmpty() && firm != fOwnFirm) {
    std::unique_ptr<TRvsParams> params = FirmParams(firm);
    LoadSessionTable(Dialog(), QStringLiteral("TRDACC"), params.get(), false);
  }
  // Set before the refresh, which filters by it. The base handler follows last, when the combo is
  // already filtered for the new firm.
  fFirmID = firm;
  if (fView)
    fLcTrdAcc->Refresh();
  TfrmTransElemFirm::FirmChanged();
}

void TfrmTransElemFirmTrdAcc::DisplayParams(TRvsParams* params) {
  TfrmTransElemFirm::DisplayParams(params);
  if (params && params->Find(TrdAccName))
    fLcTrdAcc->SetKeyValue(params->Get(TrdAccName));
}

void TfrmTransElemFirmTrdAcc::GatherParams(TRvsParams* params) {
  TfrmTransElemFirm::GatherParams(params);
  // The parameter is put even without a chosen account, then with an empty text, and it is marked
  // visible only while the combo is shown.
  params->Put(TrdAccName, fLcTrdAcc->HasRow() ? fLcTrdAcc->KeyValue() : Variant(QString()))
      ->SetVisible(fLcTrdAcc->Visible());
}

bool TfrmTransElemFirmTrdAcc::InputAccepted() {
  // Both parts are needed: what the firm frame demands, and an account that stands on a listed
  // row.
  return TfrmTransElemFirm::InputAccepted() && fLcTrdAcc->HasRow();
}
