/*
 * Builds the lists from which a dialog picks a firm, a counterparty or a trader, and edits for a
 * bank account's identifiers. The firm lists are filtered views of FIRMS: each row passes through
 * the frame's CheckValueSet, so whatever that filter reads must be set before the view is built
 * and the list refreshed when it changes. The first frame can narrow its list to a clearing firm
 * and the firms found through bank accounts. The counterparty frame postpones refreshes while
 * parameters are displayed, so that a default choice does not override the restored one.
 */
#include "Repository/TransElem/zoTransElemFirmFrame.h"

#include "Base/zoKQSettings.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "Repository/TransElem/zoTransElemSession.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <QPointer>

namespace {

// Two bits, 0x2000 and 0x4000. TfrmTransElemFirm rejects a firm with either, while
// TfrmTransElemCpFirm::BoardChanged rules on them one by one.
constexpr uint32_t kPseudoFirmTypes = 0x6000;

// A missing row, column or value also gives 0. Zero passes the pseudo-firm test of
// TfrmTransElemFirm but fails the type mask of TfrmTransElemCpFirm.
uint32_t FirmType(TRvsRecord* row, TRvsColumn* column) {
  if (!row || !column || row->GetIsNullC(column))
    return 0;
  try {
    return uint32_t(row->GetDataC(column).AsInteger());
  } catch (const std::exception&) {
    return 0; // a type that is no number has no bits
  }
}

// The firm of the key; null when the view or the table holds none.
TRvsRecord* FindFirm(TRvsTable* firms, TRvsColumn* idColumn, const QString& id) {
  if (!firms || !idColumn || id.isEmpty())
    return nullptr;
  for (int i = 0; i < firms->Records()->Count(); ++i) {
    auto* row = static_cast<TRvsRecord*>(firms->Records()->GetItem(i));
    if (RowText(row, idColumn) == id)
      return row;
  }
  return nullptr;
}

// Searches the filtered view, so a firm that exists in the table but was rejected by the filter
// counts as not listed.
bool Listed(TRvsView* view, TRvsColumn* idColumn, const QString& id) {
  if (!view || !idColumn)
    return false;
  for (int i = 0; i < view->Count(); ++i)
    if (RowText(view->Records()->GetItem(i), idColumn) == id)
      return true;
  return false;
}

} // namespace

// Names first with short ids gives the fields "FIRMNAME;FIRMCODE" and FIRMNAME for the rest. With
// both flags off it gives "FIRMID;FIRMNAME" and FIRMID. The combos keep FIRMID as their key in
// either layout.
TFirmListLayout FirmListLayout(bool namesFirst, bool shortIds) {
  const QString id = shortIds ? QStringLiteral("FIRMCODE") : QStringLiteral("FIRMID");
  if (namesFirst)
    return {QStringLiteral("FIRMNAME;") + id, QStringLiteral("FIRMNAME"),
            QStringLiteral("FIRMNAME")};
  return {id + QStringLiteral(";FIRMNAME"), id, id};
}

TFirmListLayout ProfileFirmListLayout() {
  const TKQProfile* profile = TransElemProfile();
  return profile ? FirmListLayout(profile->NamesInsteadOfIds, profile->ShortFirmID)
                 : FirmListLayout(false, false);
}

// --- TfrmTransElemFirm ----------------------------------------------------------------------

TfrmTransElemFirm::TfrmTransElemFirm(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  fFirm = Add<TTransLabel>(QStringLiteral("Firm"));
  fFirm->SetCaption(QStringLiteral("Firm:"));
  fLcFirm = Add<TTransLookupCombo>(QStringLiteral("lcFirm"));
  fFirm->FocusControl = fLcFirm;
  fLcFirm->SetKeyField(QStringLiteral("FIRMID"));
  fLcFirm->Model().SetListFields(QStringLiteral("FIRMNAME;FIRMID"));
  fLcFirm->Model().SetStyle(lcsDropDownList);
  fLcFirm->Model().SetSortable(true);
  fLcFirm->Model().ChangeDelay = 200;
  connect(fLcFirm, &TTransControl::ValueChanged, this,
          [this] { TdlgBaseTransaction::Guarded([this] { BoxChanged(); }); });
  // The sink gets the job that loads BANKACC, so the second-level firms are built again once the
  // accounts have arrived.
  fSink = std::make_unique<TTransElemJobSink>([this](TTarvoJob* job) { BankAccountsLoaded(job); });
}

TfrmTransElemFirm::~TfrmTransElemFirm() {
  // The combo still refers to fView, so it is detached before the views go.
  DetachLookups(this);
  delete fView;
  delete fBankAccView;
}

// The order matters: own firm, table and columns feed CheckValueSet, and the bank accounts feed
// BuildSecondLevel. SetupLookup comes after them because it creates the view that runs the filter.
void TfrmTransElemFirm::InitializeControls() {
  TfrmBaseTransElem::InitializeControls();
  TdlgBaseKQ* dialog = Dialog();
  fOwnFirm = TransElemOwnFirm(dialog);
  fFirmsTable = StoreTable(dialog, QStringLiteral("FIRMS"));
  fFirmIdColumn = FindColumn(fFirmsTable, QStringLiteral("FIRMID"));
  if (!fFirmIdColumn)
    throw Exception(QStringLiteral("Column FIRMID of the table FIRMS is missing"));
  // Without a TYPE column FirmType gives 0 and no firm is rejected for its type.
  fFirmTypeColumn = FindColumn(fFirmsTable, QStringLiteral("TYPE"));
  LoadSessionTable(dialog, QStringLiteral("FIRMS"), nullptr,
                   HasMarket(TransElemMarkets(dialog), mktFO));
  LoadBankAccounts();
  BuildSecondLevel();
  SetupLookup();
  UpdateControlsState();
}

void TfrmTransElemFirm::FinalizeControls() {
  ReleaseLookups(this);
  delete fView;
  fView = nullptr;
  delete fBankAccView;
  // Both pointers are nulled so that the destructor deletes nothing twice and ControlsReady
  // reports false from here on.
  fBankAccView = nullptr;
  TfrmBaseTransElem::FinalizeControls();
}

void TfrmTransElemFirm::LoadBankAccounts() {
  TdlgBaseKQ* dialog = Dialog();
  QString name = QStringLiteral("RISK_BANKACC");
  fBankAccTable = StoreTable(dialog, name);
  if (!fBankAccTable) {
    name = QStringLiteral("BANKACC");
    fBankAccTable = StoreTable(dialog, name);
  }
  // With neither table the second level consists of the clearing firm alone, or of nothing if that
  // is excluded.
  if (!fBankAccTable)
    return;
  fBankAccFirmColumn = FindColumn(fBankAccTable, QStringLiteral("FIRMID"));
  fBankAccLevelColumn = FindColumn(fBankAccTable, QStringLiteral("FIRSTLEVEL"));
  fBankAccClearingColumn = FindColumn(fBankAccTable, QStringLiteral("CLEARINGFIRMID"));
  // RISK_BANKACC comes with the clearing engine's session, which keeps it loaded; the dialog's
  // session is the trading engine's and knows only BANKACC.
  if (name == u"BANKACC")
    LoadSessionTable(dialog, name, nullptr, true, static_cast<TTransElemJobSink*>(fSink.get()));
}

void TfrmTransElemFirm::BankAccountsLoaded(TTarvoJob* job) {
  // A failed load keeps the present list. A null job is treated like a successful one.
  if (job && !job->Success())
    return;
  BuildSecondLevel();
  RefreshList();
}

// Collects the firms allowed under fClearingFirmID. With clearing firm A and accounts B/N/A, C/Y/A
// and B/N/A (firm, level, clearing firm) the result is A, B; with fExcludeClearingFirm it is just
// B. Without a clearing firm the list is empty, and CheckValueSet does not consult it.
void TfrmTransElemFirm::BuildSecondLevel() {
  QStringList firms;
  if (!fClearingFirmID.isEmpty()) {
    if (!fExcludeClearingFirm)
      firms << fClearingFirmID;
    if (fBankAccTable && fBankAccFirmColumn && fBankAccLevelColumn && fBankAccClearingColumn) {
      if (!fBankAccView) {
        TRvsColumn* level = fBankAccLevelColumn;
        TRvsColumn* clearing = fBankAccClearingColumn;
        // The view's filter holds a guarded pointer, so if it runs after the frame is gone it
        // rejects the row and does not touch freed memory.
        QPointer<TfrmTransElemFirm> self(this);
        fBankAccView = fBankAccTable->Select(
            QStringLiteral("FIRMID"), QString(),
            [self, level, clearing](TRvsView*, TRvsRecord* row, bool& accept) {
              accept = self && RowText(row, level) == QStringLiteral("N") &&
                       RowText(row, clearing) == self->fClearingFirmID;
            });
      }
      for (int i = 0; i < fBankAccView->Count(); ++i) {
        const QString firm = RowText(fBankAccView->Records()->GetItem(i), fBankAccFirmColumn);
        // A firm may have several accounts but is listed once.
        if (!firm.isEmpty() && !firms.contains(firm))
          firms << firm;
      }
    }
  }
  // Refreshing only on a difference spares the combo needless work. During InitializeControls the
  // refresh does nothing, as fView does not exist yet.
  if (firms != fSecondLevelFirms) {
    fSecondLevelFirms = firms;
    RefreshList();
  }
}

// Creates the view on the first call. Later calls, made when the profile's layout changes, keep
// the view and its filter and merely sort it anew.
void TfrmTransElemFirm::SetupLookup() {
  const TFirmListLayout layout = ProfileFirmListLayout();
  fListFields = layout.Fields;
  if (!fView) {
    QPointer<TfrmTransElemFirm> self(this);
    fView = fFirmsTable->Select(layout.Order, QString(),
                                [self](TRvsView*, TRvsRecord* row, bool& accept) {
                                  accept = self && self->CheckValueSet(row);
                                });
  } else if (fView->OrderBy() != layout.Order) {
    fView->SetOrderBy(layout.Order);
  }
  fLcFirm->SetListSource(fView);
  fLcFirm->SetListFields(layout.Fields);
  fLcFirm->FitDropDownCount();
}

void TfrmTransElemFirm::RefreshList() {
  if (!fView)
    return;
  fLcFirm->Refresh();
  fLcFirm->FitDropDownCount();
  // The refresh can change the number of rows, on which the enabled state depends.
  UpdateControlsState();
}

// A type of 0x2001 shares the bit 0x2000 with kPseudoFirmTypes and is rejected, while 0x0001
// passes. After that come the clearing firm's list, the own firm and last the base class's own
// check.
bool TfrmTransElemFirm::CheckValueSet(TRvsRecord* record) const {
  if (FirmType(record, fFirmTypeColumn) & kPseudoFirmTypes)
    return false;
  const QString id = RowText(record, fFirmIdColumn);
  if (!fClearingFirmID.isEmpty() && !fSecondLevelFirms.contains(id))
    return false;
  // An unknown own firm is empty and excludes nothing.
  if (fExcludeOwnFirm && !fOwnFirm.isEmpty() && id == fOwnFirm)
    return false;
  return TfrmBaseTransElem::CheckValueSet(record);
}

void TfrmTransElemFirm::UpdateControlsState() {
  if (!ControlsReady())
    return;
  const TDialogMode mode = Dialog()->Mode();
  // With a single row that is already chosen there is nothing left to pick, so the box is
  // disabled. If nothing is chosen yet, it stays enabled even for one row.
  const bool single = fView && fView->Count() == 1;
  fLcFirm->SetEnabled(FrameEnabled() && mode != dmAccept && mode != dmCpEdit &&
                      (FirmID().isEmpty() || !single));
}

bool TfrmTransElemFirm::ControlsReady() const {
  return fView != nullptr;
}

void TfrmTransElemFirm::SetClearingFirmID(const QString& value) {
  if (value == fClearingFirmID)
    return;
  fClearingFirmID = value;
  // The accounts view was filtered by the former clearing firm, so it is dropped and
  // BuildSecondLevel selects a new one.
  delete fBankAccView;
  fBankAccView = nullptr;
  BuildSecondLevel();
  RefreshList();
}

void TfrmTransElemFirm::SetExcludeClearingFirm(bool value) {
  if (value == fExcludeClearingFirm)
    return;
  fExcludeClearingFirm = value;
  fSecondLevelFirms.clear();
  BuildSecondLevel();
  // Needed besides the call above: if the rebuilt list is empty, it equals the cleared one and
  // BuildSecondLevel does not refresh.
  RefreshList();
}

void TfrmTransElemFirm::SetExcludeOwnFirm(bool value) {
  if (value == fExcludeOwnFirm)
    return;
  fExcludeOwnFirm = value;
  RefreshList();
}

// The row of the list comes first. fGivenFirm stands in for a firm that was set but has no row.
QString TfrmTransElemFirm::FirmID() const {
  if (fLcFirm->HasRow())
    return VarToStr(fLcFirm->KeyValue()).trimmed();
  return fGivenFirm;
}

void TfrmTransElemFirm::SetFirmId(const QString& id) {
  // Cleared first, since FirmID would otherwise return the former given firm while the list has no
  // row.
  fGivenFirm.clear();
  fLcFirm->SetKeyValue(id.isEmpty() ? Variant::Null() : Variant(id));
  // A firm that is not in the list is kept in fGivenFirm and shown as plain text. BoxChanged is
  // called by hand because FirmID changes here without a new row in the box.
  if (!id.isEmpty() && !fLcFirm->HasRow()) {
    fGivenFirm = id;
    fLcFirm->Model().SetText(id);
    BoxChanged();
  }
}

QString TfrmTransElemFirm::GetFirmText() const {
  return fLcFirm->Text();
}

void TfrmTransElemFirm::SetFirmText(const QString& text) {
  fGivenFirm.clear();
  fLcFirm->SetText(text);
}

bool TfrmTransElemFirm::FirmAllowed(const QString& id) const {
  if (id.isEmpty())
    return false;
  TRvsRecord* row = FindFirm(fFirmsTable, fFirmIdColumn, id);
  // A firm absent from the table is allowed, and SetFirmId then shows it as text. Only a known
  // firm with a pseudo type is refused.
  return !row || !(FirmType(row, fFirmTypeColumn) & kPseudoFirmTypes);
}

void TfrmTransElemFirm::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  TRvsParam* param = params ? params->Find(FirmIDName) : nullptr;
  const QString id = param && param->Enabled() ? VarToStr(param->Value()).trimmed() : QString();
  // A missing, disabled, empty or refused firm gives way to the clearing firm. Without a clearing
  // firm the current choice remains.
  if (param && param->Enabled() && FirmAllowed(id))
    SetFirmId(id);
  else if (!fClearingFirmID.isEmpty())
    SetFirmId(fClearingFirmID);
}

void TfrmTransElemFirm::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  const QString id = FirmID();
  // The parameter is put even when the id is empty. It is marked invisible when the frame or box
  // is hidden or the firm is merely the clearing firm.
  TRvsParam* param = params->Put(FirmIDName, Variant(id));
  param->SetVisible(fLcFirm->Visible() && Visible() && id != fClearingFirmID);
}

void TfrmTransElemFirm::BoxChanged() {
  const QString id = FirmID();
  if (fLcFirm->HasRow())
    fGivenFirm.clear();
  // Reports the same firm once, however often the box signals. An empty choice is stored as null
  // and so passes this test and is reported at each call.
  if (VarToStr(fSelectedFirm) == id && !fSelectedFirm.IsNull())
    return;
  // Stored before the notification, so that a signal raised during FirmChanged finds the firm
  // already recorded.
  fSelectedFirm = id.isEmpty() ? Variant::Null() : Variant(id);
  UpdateControlsState();
  FirmChanged();
}

void TfrmTransElemFirm::FirmChanged() {
  NotifyDialog(fLcFirm);
}

void TfrmTransElemFirm::SettingsChanged() {
  TfrmBaseTransElem::SettingsChanged();
  // The fields differ between layouts, so comparing them is enough to tell whether the profile's
  // choice changed.
  if (fView && ProfileFirmListLayout().Fields != fListFields)
    SetupLookup();
}

bool TfrmTransElemFirm::InputAccepted() {
  return !FirmID().isEmpty();
}

bool TfrmTransElemFirm::CanShow() {
  // A hidden frame does not hold the dialog back, whatever its list contains.
  if (!Visible() || (fView && fView->Count() > 0))
    return true;
  TaskMessageDlg(
      TdlgBaseTransaction::Tr(QStringLiteral("NoCpFirmMain"),
                              QStringLiteral("There are no counterparties suitable for this "
                                             "operation")),
      zoInformation, {mrClose}, 0, mrNone, nullptr,
      TdlgBaseTransaction::Tr(QStringLiteral("NoCpFirmText"),
                              QStringLiteral("Perhaps, you do not have trading members for "
                                             "clearing, or firms table is not loaded yet. Try "
                                             "again later.")));
  return false;
}

// --- TfrmTransElemCpFirm --------------------------------------------------------------------

TfrmTransElemCpFirm::TfrmTransElemCpFirm(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  RequireValue = rvNotNull;
  fCpFirm = Add<TTransLabel>(QStringLiteral("CpFirm"));
  fCpFirm->SetCaption(QStringLiteral("Counterparty:"));
  fLcCpFirm = Add<TTransLookupCombo>(QStringLiteral("lcCpFirm"));
  fCpFirm->FocusControl = fLcCpFirm;
  fLcCpFirm->SetKeyField(QStringLiteral("FIRMID"));
  fLcCpFirm->Model().SetListFields(QStringLiteral("FIRMNAME;FIRMID"));
  fLcCpFirm->Model().SetStyle(lcsDropDownList);
  connect(fLcCpFirm, &TTransControl::ValueChanged, this,
          [this] { TdlgBaseTransaction::Guarded([this] { NotifyDialog(fLcCpFirm); }); });
}

TfrmTransElemCpFirm::~TfrmTransElemCpFirm() {
  DetachLookups(this);
  delete fView;
}

void TfrmTransElemCpFirm::InitializeControls() {
  TfrmBaseTransElem::InitializeControls();
  TdlgBaseKQ* dialog = Dialog();
  fFirms = StoreTable(dialog, QStringLiteral("FIRMS"));
  if (!FindColumn(fFirms, QStringLiteral("FIRMID")))
    throw Exception(QStringLiteral("Column FIRMID of the table FIRMS is missing"));
  LoadSessionTable(dialog, QStringLiteral("FIRMS"), nullptr,
                   HasMarket(TransElemMarkets(dialog), mktFO));
  // Value set and columns are assigned before SetupLookup, whose filter runs over the rows with
  // them.
  if (TValueSets* sets = dialog->ValueSets())
    ValueSet = sets->GetSet(vstFirms);
  fFirmTypeColumn = FindColumn(fFirms, QStringLiteral("TYPE"));
  ValueSetColumn = FindColumn(fFirms, QStringLiteral("FIRMID"));
  SetupLookup();
  UpdateControlsState();
}

void TfrmTransElemCpFirm::FinalizeControls() {
  ReleaseLookups(this);
  delete fView;
  fView = nullptr;
  TfrmBaseTransElem::FinalizeControls();
}

void TfrmTransElemCpFirm::SetupLookup() {
  const TFirmListLayout layout = ProfileFirmListLayout();
  fListFields = layout.Fields;
  if (!fView) {
    QPointer<TfrmTransElemCpFirm> self(this);
    fView =
        fFirms->Select(layout.Order, QString(), [self](TRvsView*, TRvsRecord* row, bool& accept) {
          accept = self && self->CheckValueSet(row);
        });
  } else if (fView->OrderBy() != layout.Order) {
    fView->SetOrderBy(layout.Order);
  }
  fLcCpFirm->SetListSource(fView);
  fLcCpFirm->SetListFields(layout.Fields);
  fLcCpFirm->FitDropDownCount();
}

// Entering needs an enabled frame. In edit mode CanBeEdited alone decides, even if FrameEnabled is
// false.
void TfrmTransElemCpFirm::UpdateControlsState() {
  const TDialogMode mode = Dialog()->Mode();
  SetEnabled((FrameEnabled() && (mode == dmEnter || mode == dmPacket)) ||
             (mode == dmEdit && CanBeEdited));
}

bool TfrmTransElemCpFirm::CheckValueSet(TRvsRecord* record) const {
  if (fFirmTypeColumn) {
    const uint32_t type = FirmType(record, fFirmTypeColumn);
    // A firm needs at least one bit of fFirmTypeMask and none of fFirmTypeNotMask. A type of 0
    // therefore fails, but a table without TYPE skips the test altogether.
    if (!(type & fFirmTypeMask) || (type & fFirmTypeNotMask))
      return false;
  }
  // The caller's filter can reject a row but cannot admit one that the type test refused.
  if (fOnAccept) {
    bool accept = true;
    fOnAccept(fView, record, accept);
    if (!accept)
      return false;
  }
  return TfrmBaseTransElem::CheckValueSet(record);
}

void TfrmTransElemCpFirm::SetFirmTypeMask(uint32_t value) {
  if (value == fFirmTypeMask)
    return;
  fFirmTypeMask = value;
  Refresh();
}

void TfrmTransElemCpFirm::SetOnAccept(TRvsAcceptRecordEvent value) {
  fOnAccept = std::move(value);
  Refresh();
}

// Each method bit that is absent bans one type bit: without bit 18 it is 0x4000, without bit 19 it
// is 0x2000. If only bit 18 is set, the mask becomes 0x2000. Without a security, or on an mktFO or
// mktCommodity market, nothing is banned.
void TfrmTransElemCpFirm::BoardChanged(TRvsRecord* board) {
  TfrmBaseTransElem::BoardChanged(board);
  TdlgBaseKQ* dialog = Dialog();
  const TRvsMarketTypes markets = TransElemMarkets(dialog);
  uint32_t notMask = 0;
  if (dialog->CurrentSecRow() && !HasMarket(markets, mktFO) && !HasMarket(markets, mktCommodity)) {
    const uint32_t methods = dialog->CurrentOrderMethods();
    if (!(methods & (1u << 18)))
      notMask |= 0x4000;
    if (!(methods & (1u << 19)))
      notMask |= 0x2000;
  }
  if (notMask != fFirmTypeNotMask) {
    fFirmTypeNotMask = notMask;
    Refresh();
  }
}

void TfrmTransElemCpFirm::EndUpdate() {
  // Locks nest, and the refresh waits for the last one. Any number of requests made meanwhile
  // result in one refresh, and an unmatched call does nothing.
  if (fLockCount > 0 && --fLockCount == 0 && fRefreshPending) {
    fRefreshPending = false;
    Refresh();
  }
}

void TfrmTransElemCpFirm::Refresh() {
  if (!fView)
    return;
  if (fLockCount > 0) {
    fRefreshPending = true;
    return;
  }
  ++fRefreshes;
  fLcCpFirm->Refresh();
  fLcCpFirm->FitDropDownCount();
  // While parameters are being restored no default is chosen, since the saved value is still to be
  // applied.
  if (!fRestoringParams)
    SelectDefault(false);
}

// Tries the value set's default for the board if it is listed, then the sole row when a value is
// required. Failing both, force clears the choice; otherwise the present one is kept.
void TfrmTransElemCpFirm::SelectDefault(bool force) {
  if (!FrameEnabled() || !fLcCpFirm->Enabled() || !fView)
    return;
  TdlgBaseKQ* dialog = Dialog();
  if (ValueSet) {
    const QString candidate = VarToStr(ValueSet->GetDefault(dialog->CurrentBoard())).trimmed();
    if (!candidate.isEmpty() && Listed(fView, ValueSetColumn, candidate)) {
      fLcCpFirm->SetKeyValue(Variant(candidate));
      return;
    }
  }
  if (RequireValue != rvAny && fView->Count() == 1) {
    fLcCpFirm->SetKeyValue(fLcCpFirm->Model().RecordKey(fView->Records()->GetItem(0)));
    return;
  }
  if (force)
    fLcCpFirm->SetKeyValue(Variant::Null());
}

void TfrmTransElemCpFirm::BeforeDisplayParams() {
  TfrmBaseTransElem::BeforeDisplayParams();
  // The flag lets repeated calls take a single lock, which matches the single EndUpdate in
  // AfterDisplayParams.
  if (!fDisplaying) {
    fDisplaying = true;
    BeginUpdate();
  }
}

void TfrmTransElemCpFirm::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  TRvsParam* param = params ? params->Find(CpFirmIdName) : nullptr;
  // The value is only stored here. Within a dialog's display the list may still change as other
  // frames show their parameters, so it is applied in AfterDisplayParams.
  fSavedParamValue = param ? param->Value() : Variant::Null();
  fRestoringParams = true;
  // Outside a dialog's display (no BeforeDisplayParams) the value applies at once.
  if (!fDisplaying) {
    ApplySavedValue();
    fRestoringParams = false;
  }
}

void TfrmTransElemCpFirm::AfterDisplayParams() {
  TfrmBaseTransElem::AfterDisplayParams();
  if (!fDisplaying)
    return;
  fDisplaying = false;
  // The postponed refresh runs first, so that the saved value meets the final list.
  // fRestoringParams falls last, which keeps that refresh from selecting a default.
  EndUpdate();
  ApplySavedValue();
  fRestoringParams = false;
}

void TfrmTransElemCpFirm::ApplySavedValue() {
  const QString value = VarToStr(fSavedParamValue).trimmed();
  fSavedParamValue = Variant::Null();
  if (value.isEmpty()) {
    // Without a saved value the choice is made afresh, and a leftover one is cleared if no default
    // fits.
    SelectDefault(true);
    return;
  }
  TRvsColumn* id = FindColumn(fFirms, QStringLiteral("FIRMID"));
  // A value the filter hid may be added to the board's value list. The value list is then read
  // again and the combo refreshed before the key is set, so that the firm can be found.
  if (!Listed(fView, id, value) &&
      IncludeInBoardValueList(this, value, FindFirm(fFirms, id, value) != nullptr)) {
    ValueList = ValueSet->GetList(Dialog()->CurrentBoard());
    ++fRefreshes;
    fLcCpFirm->Refresh();
  }
  fLcCpFirm->SetKeyValue(Variant(value));
}

void TfrmTransElemCpFirm::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  const QString id = VarToStr(fLcCpFirm->KeyValue()).trimmed();
  // A blank choice puts nothing, so a value already in params stays there.
  if (!id.isEmpty())
    params->Put(CpFirmIdName, Variant(id));
}

void TfrmTransElemCpFirm::SettingsChanged() {
  TfrmBaseTransElem::SettingsChanged();
  if (fView && ProfileFirmListLayout().Fields != fListFields)
    SetupLookup();
}

bool TfrmTransElemCpFirm::InputAccepted() {
  // A box the user cannot change does not block the input, even when it is empty.
  return RequireValue == rvAny || !fLcCpFirm->Enabled() || fLcCpFirm->HasRow();
}

// --- TfrmTransElemTrader --------------------------------------------------------------------

TfrmTransElemTrader::TfrmTransElemTrader(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  fTrader = Add<TTransLabel>(QStringLiteral("Trader"));
  fTrader->SetCaption(QStringLiteral("Trader:"));
  fLcTrader = Add<TTransLookupCombo>(QStringLiteral("lcTrader"));
  fTrader->FocusControl = fLcTrader;
  fLcTrader->SetKeyField(QStringLiteral("USERID"));
  fLcTrader->Model().SetListFields(QStringLiteral("USERID;USERNAME"));
  fLcTrader->Model().SetStyle(lcsDropDownList);
  connect(fLcTrader, &TTransControl::ValueChanged, this,
          [this] { TdlgBaseTransaction::Guarded([this] { NotifyDialog(fLcTrader); }); });
}

TfrmTransElemTrader::~TfrmTransElemTrader() {
  DetachLookups(this);
  delete fView;
}

void TfrmTransElemTrader::InitializeControls() {
  TfrmBaseTransElem::InitializeControls();
  TdlgBaseKQ* dialog = Dialog();
  TRvsTable* users = StoreTable(dialog, QStringLiteral("USERS"));
  LoadSessionTable(dialog, QStringLiteral("USERS"), nullptr,
                   HasMarket(TransElemMarkets(dialog), mktFO));
  // An existing view is reused. Without a USERS table the combo gets a null list source.
  if (users && !fView)
    fView = users->Select(QStringLiteral("USERID"));
  fLcTrader->SetListSource(fView);
  fLcTrader->FitDropDownCount();
  UpdateControlsState();
}

void TfrmTransElemTrader::FinalizeControls() {
  // The lookup is released before its view is deleted, and the null pointer lets a later
  // InitializeControls select a new view.
  ReleaseLookups(this);
  delete fView;
  fView = nullptr;
  TfrmBaseTransElem::FinalizeControls();
}

void TfrmTransElemTrader::UpdateControlsState() {
  SetEnabled(FrameEnabled());
}

void TfrmTransElemTrader::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  // A missing parameter leaves the chosen trader untouched, while a present one replaces it even
  // if its value is blank.
  if (params && params->Find(TraderIdName))
    fLcTrader->SetKeyValue(params->Get(TraderIdName));
}

void TfrmTransElemTrader::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  if (fLcTrader->HasRow())
    params->Put(TraderIdName, fLcTrader->KeyValue());
}

// --- TfrmTransElemBankAccId -----------------------------------------------------------------

TfrmTransElemBankAccId::TfrmTransElemBankAccId(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  // The rows must stay in this order, because the edits are assigned to their members by index
  // after the loop, and their number must match the size of edits.
  const struct {
    const char* Label;
    const char* Caption;
    const char* Edit;
    int Length;
  } fields[] = {{"Tagg", "Position:", "edTag", 4},
                {"CurrCode", "Currency:", "edCurrCode", 4},
                {"BankAccId", "${Bankacc} account:", "edBankAccId", 12}};
  TTransEdit* edits[3] = {};
  int i = 0;
  for (const auto& field : fields) {
    auto* caption = Add<TTransLabel>(QString::fromLatin1(field.Label));
    caption->SetCaption(QString::fromLatin1(field.Caption));
    TTransEdit* edit = Add<TTransEdit>(QString::fromLatin1(field.Edit));
    caption->FocusControl = edit;
    edit->MaxLength = field.Length;
    edit->TabStop = true;
    connect(edit, &TTransControl::ValueChanged, this,
            [this, edit] { TdlgBaseTransaction::Guarded([this, edit] { NotifyDialog(edit); }); });
    edits[i++] = edit;
  }
  fEdTag = edits[0];
  fEdCurrCode = edits[1];
  fEdBankAccId = edits[2];
}

void TfrmTransElemBankAccId::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  if (!params)
    return;
  fEdTag->SetText(VarToStr(params->Get(QStringLiteral("TAG"))).trimmed());
  fEdCurrCode->SetText(VarToStr(params->Get(QStringLiteral("CURRCODE"))).trimmed());
  fEdBankAccId->SetText(VarToStr(params->Get(QStringLiteral("BANKACCID"))).trimmed());
}

void TfrmTransElemBankAccId::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  const std::pair<const char*, TTransEdit*> fields[] = {
      {"TAG", fEdTag}, {"CURRCODE", fEdCurrCode}, {"BANKACCID", fEdBankAccId}};
  // Blank edits are skipped, so they neither add a parameter nor overwrite one already in params.
  for (const auto& [name, edit] : fields)
    if (!edit->Text().trimmed().isEmpty())
      params->Put(QString::fromLatin1(name), Variant(edit->Text().trimmed()));
}
