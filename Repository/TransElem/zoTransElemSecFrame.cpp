/*
 * Lets the user pick a board and a security in two linked lookup combos, where either can be
 * chosen first and then narrows the list of the other. InitializeControls builds a filtered view
 * for each combo; the view callbacks read the entry mode, the parameter filters and the value set,
 * so this state must be up to date before a list is refreshed. BoardChanged and UpdateSecurity
 * recompute the mode, refresh what depends on it and report the chosen security to the dialog.
 * FreeLookups takes the views, filters and table observer down again.
 */
#include "Repository/TransElem/zoTransElemSecFrame.h"

#include "Base/zoKQSettings.h"
#include "Base/zoSettings.h"
#include "Core/Connection/zoTarvoIntf.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsLookupModel.h"

#include <algorithm>

bool KeepSingleBoardLookupEnabled = true;
bool KeepSingleSecLookupEnabled = true;

// One switch over two global flags: it reads as on when both are on, and setting it writes both.
bool SingleSecurityLookupEnabled() {
  return KeepSingleBoardLookupEnabled && KeepSingleSecLookupEnabled;
}

void SetSingleSecurityLookupEnabled(bool value) {
  KeepSingleBoardLookupEnabled = value;
  KeepSingleSecLookupEnabled = value;
}

namespace {

// The market identifier that board rows carry in SYS_MARKETID.
QString MarketId(TRvsMarketType market) {
  switch (market) {
  case mktGko:
    return QStringLiteral("GKO");
  case mktDeposits:
    return QStringLiteral("DEPZ");
  case mktAnything:
  case mktNone:
    return {};
  default:
    return QStringLiteral("???");
  }
}

// A null row or column gives an empty text, so callers can pass optional columns without a test of
// their own.
QString Text(TRvsRecord* row, TRvsColumn* column) {
  return row && column ? VarToStr(row->GetDataC(column)).trimmed() : QString();
}

// Flags may come as a boolean or as text. "1", "y" and "TRUE" count as true; null, "0", "N" and
// any other text as false.
bool IsTrue(const Variant& value) {
  if (VarIsEmptyOrNull(value))
    return false;
  if (value.VarType() == varBoolean)
    return value.AsBoolean();
  const QString text = VarToStr(value).trimmed();
  return text == u"1" || text.compare(u"Y", Qt::CaseInsensitive) == 0 ||
         text.compare(u"true", Qt::CaseInsensitive) == 0;
}

TTarvoSettingsManager* Settings() {
  return InstalledSettingsManager();
}

// Without a settings manager or datasets the answer is false, that is, editable.
bool DatasetsReadOnly() {
  TTarvoSettingsManager* settings = Settings();
  return settings && settings->Datasets() && settings->Datasets()->ReadOnly();
}

// Sets a flag for a scope and puts back the value found there, also when an exception leaves the
// scope. Restoring the saved value instead of false keeps nested scopes right.
struct TFlagGuard {
  bool& Flag;
  bool Saved;
  TFlagGuard(bool& flag, bool value) : Flag(flag), Saved(flag) { flag = value; }
  ~TFlagGuard() { Flag = Saved; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;
};

} // namespace

// Hands the observed table's confirmed changes to the frame; the frame drops it before it
// goes, and the table's end makes it forget the table.
class TfrmTransElemSec::TSecsObserver : public IRvsObserver, public IRvsSexton {
 public:
  explicit TSecsObserver(TfrmTransElemSec* owner) : fOwner(owner) {}
  void RecordEvent(TRvsTable* table, const TNotification& event) override {
    // Changes that are not yet confirmed are ignored, as are events that come after the frame has
    // let go.
    if (!fOwner || (event.Action != acConfirmUpdate && event.Action != acConfirmInsert))
      return;
    // The row is the event's target, or its sender when there is no target; anything that is not a
    // record is dropped.
    auto* row = dynamic_cast<TRvsRecord*>(event.Target ? event.Target : event.Sender);
    if (!row)
      return;
    TfrmTransElemSec* owner = fOwner;
    TdlgBaseTransaction::Guarded(
        [&] { owner->ObservedRowChanged(table, row, event.Action == acConfirmUpdate); });
  }
  void TableDestroying(TRvsTable* table) override {
    (void)table;
    // FreeLookups tests this pointer, so it will not try to unregister from a table that no longer
    // exists.
    if (fOwner)
      fOwner->fObservedTable = nullptr;
  }
  // Not owned. The observer is reference-counted and may outlive the frame, so FreeLookups nulls
  // this before it releases its reference.
  TfrmTransElemSec* fOwner;
};

TfrmTransElemSec::TfrmTransElemSec(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  // The combos carry their labels' captions, so that the window shows each beside its combo.
  fBoard = Add<TTransLabel>(QStringLiteral("Board"));
  fBoard->SetCaption(QStringLiteral("Board:"));
  fBoard->SetVisible(false);
  fLcBoard = Add<TTransLookupCombo>(QStringLiteral("lcBoard"));
  fLcBoard->SetCaption(fBoard->Caption());
  fLcBoard->SetKeyField(QStringLiteral("BOARDID"));
  fLcBoard->SetListFields(QStringLiteral("BOARDNAME;BOARDID"));
  fSec = Add<TTransLabel>(QStringLiteral("Sec"));
  fSec->SetCaption(QStringLiteral("Security:"));
  fSec->SetVisible(false);
  fLcSec = Add<TTransLookupCombo>(QStringLiteral("lcSec"));
  fLcSec->SetCaption(fSec->Caption());
  fLcSec->SetKeyField(QStringLiteral("SECCODE"));
  fLcSec->SetListFields(QStringLiteral("SHORTNAME;SECCODE;SYS_CHECKMARK.TEXT"));

  fLcBoard->OnChange = [this] { lcBoardChange(); };
  fLcBoard->OnDblClick = [this] { lcBoardDblClick(); };
  fLcSec->OnChange = [this] { lcSecChange(); };
  fLcSec->OnDblClick = [this] { lcSecDblClick(); };
  fLcSec->OnExit = [this] { lcSecExit(); };
  fLcSec->OnCloseUp = [this](bool accept) { lcSecCloseUp(accept); };

  // Both collections may change before InitializeControls has run. The filter is then still null
  // and the combo has no list, so RefreshLookup returns without doing anything.
  fOrderMethods.OnUpdate = [this](TMasks*) { RefreshLookup(fLcBoard, true); };
  fBoardsParams.SetOnUpdate([this](TExtendedCollection*, TRvsCollectionItem*) {
    if (fBoardsFilter)
      ApplyBoardsFilter();
    RefreshLookup(fLcBoard, true);
  });
}

// The callbacks are cut first, so that no change of the masks or parameters reaches the lists
// while they are released. After FinalizeControls this is the second run of FreeLookups, which its
// null tests allow.
TfrmTransElemSec::~TfrmTransElemSec() {
  fBoardsParams.SetOnUpdate(nullptr);
  fOrderMethods.OnUpdate = nullptr;
  FreeLookups();
}

TRvsTable* TfrmTransElemSec::BoardsTable() const {
  TRvsStore* store = Dialog()->Store();
  return store ? store->FindTable(QStringLiteral("BOARDS")) : nullptr;
}

TRvsTable* TfrmTransElemSec::SecuritiesTable() const {
  TRvsStore* store = Dialog()->Store();
  return store ? store->FindTable(QStringLiteral("SECURITIES")) : nullptr;
}

void TfrmTransElemSec::ApplyBoardsFilter() {
  fBoardsFilter->Setup(&fBoardsParams);
}

// The order matters: the market goes into the board parameters before the filter is set up from
// them, and the columns and filters exist before the views whose callbacks use them.
void TfrmTransElemSec::InitializeControls() {
  TdlgBaseKQ* dialog = Dialog();
  const TRvsMarketType market = dialog->MarketType();
  if (market != mktAnything) {
    TRvsParam* param = fBoardsParams.Put(QStringLiteral("SYS_MARKETID"), Variant(MarketId(market)));
    param->SetVisible(false);
  }
  TfrmBaseTransElem::InitializeControls();
  IUlsoManager* manager = dialog->Manager();
  if (manager) {
    manager->LoadTable(QStringLiteral("BOARDS"), nullptr, false, TTarvoJobDoneEvent(), tltLoad, 0);
    manager->LoadTable(QStringLiteral("SECURITIES"), nullptr, false, TTarvoJobDoneEvent(), tltLoad,
                       0);
  }
  const TRvsMarketTypes markets = manager ? manager->MarketType() : TRvsMarketTypes(0);
  // The manager reports its markets as a bit mask, unlike the dialog's single market. Futures and
  // commodity markets use the value set of security types, the others the set of securities;
  // DisplayParams chooses its key by the same test.
  const bool futures = (markets & (1u << mktFO)) || (markets & (1u << mktCommodity));
  ValueSet = dialog->ValueSets() ? dialog->ValueSets()->GetSet(futures ? vstFoSecTypes : vstSecs)
                                 : nullptr;

  TRvsTable* boards = BoardsTable();
  TRvsTable* securities = SecuritiesTable();
  if (!boards || !securities)
    throw Exception(QStringLiteral("The store has no BOARDS or SECURITIES table"));
  fBoardsId = boards->Columns()->GetName(QStringLiteral("BOARDID"));
  fBoardsFilter = std::make_unique<TParamsFilter>(boards);
  ApplyBoardsFilter();
  fBoardsView = boards->Select(
      QStringLiteral("BOARDNAME"), QString(),
      [this](TRvsView*, TRvsRecord* row, bool& accept) { accept = FilterLookupRecord(row); });
  fLcBoard->SetListSource(fBoardsView);
  RefreshLookup(fLcBoard, false);

  TRvsColumnList* columns = securities->Columns();
  // The settlement columns are optional. A table that has just SETTLEDATE serves it as both the
  // first and the second date.
  fSecsSettleCode = columns->FindColumn(QStringLiteral("SETTLECODE"));
  fSecsSettleDate1 = columns->FindColumn(QStringLiteral("SETTLEDATE1"));
  if (!fSecsSettleDate1)
    fSecsSettleDate1 = columns->FindColumn(QStringLiteral("SETTLEDATE"));
  fSecsSettleDate2 = columns->FindColumn(QStringLiteral("SETTLEDATE2"));
  if (!fSecsSettleDate2)
    fSecsSettleDate2 = columns->FindColumn(QStringLiteral("SETTLEDATE"));
  fSecsInValueSet = columns->GetName(QStringLiteral("SYS_INVALUESET"));
  fSecsSecCode = columns->GetName(QStringLiteral("SECCODE"));
  ValueSetColumn = fSecsSecCode;
  fSecBoardFilter = std::make_unique<TParamsFilter>(securities);
  // CheckValueSet fills this map while the view tests its rows, so it must start empty.
  fUniqueSecs.clear();
  QString order;
  if (TTarvoSettingsManager* settings = Settings(); settings && settings->Profile())
    order = settings->Profile()->SecsSortOrder;
  // The remembered sort column may not exist in this table; SHORTNAME then takes its place.
  if (order.isEmpty() || !columns->FindColumn(order))
    order = QStringLiteral("SHORTNAME");
  fSecsView =
      securities->Select(order, QString(), [this](TRvsView*, TRvsRecord* row, bool& accept) {
        accept = CheckValueSet(row);
      });
  fLcSec->SetListSource(fSecsView);
  // Comes after the list source is set, because RefreshLookup does nothing for a combo without
  // one.
  UpdateSecurityFilter();
  RefreshLookup(fLcSec, false);

  // With a table of the caller's in ObservableSecs, its rows are not the dialog's own security
  // rows, and ObservedRowChanged matches them by their codes.
  fObservedTable = ObservableSecs ? ObservableSecs : securities;
  // One object serves as both observer and sexton. The extra reference is the frame's own and
  // lasts until FreeLookups gives it back.
  fObserver = new TSecsObserver(this);
  fObserver->AddRef();
  fObservedTable->AppendObserver(InterfacePtr<IRvsObserver>(fObserver));
  fObservedTable->AppendSexton(InterfacePtr<IRvsSexton>(fObserver));

  const TDialogMode mode = dialog->Mode();
  // The board and security can be chosen when an order is entered or put in a packet; in other
  // modes the frame is disabled.
  fSelfEnabled = mode == dmEnter || mode == dmPacket;
  SetEnabled(fSelfEnabled);
  // Reads Enabled(), so it must follow SetEnabled. In a disabled frame the value sets filter
  // nothing unless the datasets are read-only.
  fUseValueSets = dialog->ValueSetsUsed() && ValueSet && (Enabled() || DatasetsReadOnly());
}

void TfrmTransElemSec::FreeLookups() {
  // Releasing the lists tells nobody: the dialog may be going.
  for (TTransLookupCombo* combo : {fLcBoard, fLcSec}) {
    combo->OnChange = nullptr;
    combo->OnExit = nullptr;
    combo->OnCloseUp = nullptr;
    combo->OnDblClick = nullptr;
  }
  // The combos let go of the lists before the views are deleted, and the views go before the
  // filters that their callbacks read.
  fLcBoard->SetListSource(nullptr);
  fLcSec->SetListSource(nullptr);
  if (fObserver) {
    // Null here means that the table ended first and there is nothing to unregister from.
    if (fObservedTable) {
      fObservedTable->RemoveObserver(InterfacePtr<IRvsObserver>(fObserver));
      fObservedTable->RemoveSexton(InterfacePtr<IRvsSexton>(fObserver));
    }
    fObserver->fOwner = nullptr;
    fObserver->Release();
    fObserver = nullptr;
  }
  fObservedTable = nullptr;
  if (fBoardsView) {
    delete fBoardsView;
    fBoardsView = nullptr;
  }
  if (fSecsView) {
    delete fSecsView;
    fSecsView = nullptr;
  }
  fBoardsFilter.reset();
  fSecBoardFilter.reset();
  fUniqueSecs.clear();
}

void TfrmTransElemSec::FinalizeControls() {
  TfrmBaseTransElem::FinalizeControls();
  // The user's sort of the security list is kept for the next dialog.
  if (fSecsView && fSecsView->Columns().Count() > 0)
    if (TTarvoSettingsManager* settings = Settings(); settings && settings->Profile())
      settings->Profile()->SecsSortOrder = fSecsView->Columns().Items(0)->Name();
  // Must come last, since it deletes the view whose sort column was just read.
  FreeLookups();
}

// Accept test of the security view: the board filter, the value set and the caller's callback in
// turn, then one row per security code. It writes to fUniqueSecs although it is const, so its
// answer depends on the rows tested since the map was last cleared.
bool TfrmTransElemSec::CheckValueSet(TRvsRecord* record) const {
  if (!record)
    return false;
  bool accept = !fSecBoardFilter || !fSecBoardFilter->Active() || fSecBoardFilter->Match(record);
  if (accept && fUseValueSets && fSecsInValueSet)
    accept = IsTrue(record->GetDataC(fSecsInValueSet));
  // The callback is asked about rows that have passed the tests before it and can still refuse
  // them.
  if (accept && SecurityAccept)
    SecurityAccept(fSecsView, record, accept);
  if (!accept)
    return false;
  const QString code = Text(record, fSecsSecCode);
  // The first accepted row of a code stands for it. If a code is listed on boards A and B and the
  // row of A is tested first, the row of B is refused, while testing the row of A again still
  // succeeds.
  const auto found = fUniqueSecs.constFind(code);
  if (found != fUniqueSecs.constEnd())
    return found.value() == record;
  fUniqueSecs.insert(code, record);
  return true;
}

// The board tests that do not depend on the chosen security. They are kept apart from
// FilterLookupRecord because UpdateSecurityFilter needs them alone.
bool TfrmTransElemSec::MatchBoardFilter(TRvsRecord* row) {
  if (!row)
    return false;
  TdlgBaseKQ* dialog = Dialog();
  const QString board = Text(row, fBoardsId);
  // Without a manager the masks are matched against 0.
  const uint32_t methods = dialog->Manager() ? dialog->Manager()->BoardOrderMethods(board, 0) : 0;
  bool accept = fOrderMethods.Match(methods);
  // A board whose value list is empty has nothing to offer and is left out; a board that has no
  // list at all stays.
  if (accept && ValueSet && dialog->ValueSetsUsed())
    if (TValueList* list = ValueSet->GetList(board); list && list->Empty())
      accept = false;
  if (accept && fBoardsFilter && fBoardsFilter->Active())
    accept = fBoardsFilter->Match(row);
  if (accept && BoardsAccept)
    BoardsAccept(fBoardsView, row, accept);
  return accept;
}

bool TfrmTransElemSec::FilterLookupRecord(TRvsRecord* row) {
  if (!MatchBoardFilter(row))
    return false;
  // When the security was chosen first, a board stays in the list if SECURITIES has a row for that
  // board and security. Find returns a negative index when there is none.
  if (fSelectionMode != smSecThenBoard)
    return true;
  TRvsTable* securities = SecuritiesTable();
  return securities &&
         securities->DefaultView()->Find({row->GetDataC(fBoardsId), fLcSec->KeyValue()},
                                         QStringLiteral("SECBOARD,SECCODE")) >= 0;
}

void TfrmTransElemSec::UpdateSecurityFilter() {
  if (!ShowExternalSecurities) {
    TRvsParam* external = fSecurityParams.Need(QStringLiteral("SYS_EXTERNALSECURITY"));
    external->SetRelation(prEN);
  }
  // With a board chosen the filter holds that one board. Otherwise it holds a list of the boards
  // that pass MatchBoardFilter, so that securities of unsuitable boards stay out before a board is
  // known.
  if (fSelectionMode == smBoardThenSec || fLcBoard->HasRow()) {
    TRvsParam* board = fSecurityParams.Put(QStringLiteral("SECBOARD"), fLcBoard->KeyValue());
    // The parameter set lives as long as the frame, so the board list of an earlier call has to go
    // before the single value applies.
    board->Items()->Clear();
  } else {
    TRvsParam* board = fSecurityParams.Put(QStringLiteral("SECBOARD"), Variant::Null());
    board->Items()->Clear();
    if (TRvsTable* boards = BoardsTable()) {
      // Walks the whole table and not fBoardsView, which may be narrowed to the boards of the
      // chosen security.
      TRvsView* all = boards->DefaultView();
      for (int i = 0; i < all->Count(); ++i) {
        TRvsRecord* row = all->Records()->GetItem(i);
        if (MatchBoardFilter(row))
          board->Items()->Add()->SetValue(row->GetDataC(fBoardsId));
      }
    }
  }
  if (fSecBoardFilter)
    fSecBoardFilter->Setup(&fSecurityParams);
  fUniqueSecs.clear();
  // With no rows the combo is disabled, with two or more it is enabled, and with exactly one the
  // answer of SingleRowAllowed decides.
  if (RefreshLookup(fLcSec, true))
    EnableCombo(fLcSec,
                fSelfEnabled && fLcSec->RowCount() > 0 &&
                    (fLcSec->RowCount() != 1 || SingleRowAllowed(KeepSingleSecLookupEnabled)));
}

// The frame's own state has the last word: in a disabled frame no combo is enabled here.
void TfrmTransElemSec::EnableCombo(TTransLookupCombo* combo, bool allowed) {
  combo->SetEnabled(allowed && Enabled());
}

// Returns false when the combo has no list yet. During a refresh fListUnderUpdate names the combo,
// and its change handler then returns at once; without that, a row lost or moved by the refresh
// would be taken for the user's choice.
bool TfrmTransElemSec::RefreshLookup(TTransLookupCombo* combo, bool refresh) {
  if (!combo || !combo->ListSource())
    return false;
  if (refresh) {
    TTransLookupCombo* saved = fListUnderUpdate;
    fListUnderUpdate = combo;
    // Restores the field at the end of the scope, also on an exception, and to the outer combo
    // when refreshes nest.
    struct TEnd {
      TTransLookupCombo*& Field;
      TTransLookupCombo* Saved;
      ~TEnd() { Field = Saved; }
    } end{fListUnderUpdate, saved};
    // Rows accepted in the last pass would otherwise block other rows of the same code in this
    // one.
    if (combo == fLcSec)
      fUniqueSecs.clear();
    combo->ListSource()->Refresh();
  }
  // At least eight lines: 3 rows give 8, 20 rows give 20.
  if (!combo->AutoDropDownCount())
    combo->SetDropDownCount(std::max(8, combo->RowCount()));
  return true;
}

// Works out which combo leads and returns the previous mode, so that callers can compare it with
// fSelectionMode. The board has precedence: with both chosen the mode is smBoardThenSec, and
// smSecThenBoard means a security without a board.
TSecBoardSelectionMode TfrmTransElemSec::UpdateEntryMode() {
  const TSecBoardSelectionMode old = fSelectionMode;
  TSecBoardSelectionMode mode = smAny;
  if (fLcBoard->HasRow())
    mode = smBoardThenSec;
  else if (fLcSec->HasRow())
    mode = smSecThenBoard;
  if (OnUpdateSelectionMode)
    OnUpdateSelectionMode(this, mode);
  fSelectionMode = mode;
  return old;
}

void TfrmTransElemSec::lcBoardChange() {
  if (fListUnderUpdate == fLcBoard)
    return;
  // The row goes to the dialog and not straight to this frame's BoardChanged.
  TdlgBaseTransaction::Guarded([this] { Dialog()->BoardChanged(fLcBoard->CurrentRow()); });
}

void TfrmTransElemSec::lcSecChange() {
  if (fListUnderUpdate == fLcSec)
    return;
  TdlgBaseTransaction::Guarded([this] { UpdateSecurity(); });
}

void TfrmTransElemSec::lcBoardDblClick() {
  // The value sets' editor belongs to the main window; the dialog offers no editing here.
}

void TfrmTransElemSec::lcSecDblClick() {}

void TfrmTransElemSec::lcSecExit() {
  TdlgBaseTransaction::Guarded([this] { AutoSelectBoard(); });
}

// A list closed without accepting leaves the board alone.
void TfrmTransElemSec::lcSecCloseUp(bool accept) {
  if (accept)
    TdlgBaseTransaction::Guarded([this] { AutoSelectBoard(); });
}

// Rebuilds the security list for the new board and sees that the security is reported.
// fBoardChanging tells a nested UpdateSecurity that the board list needs no refresh unless the
// mode has changed.
void TfrmTransElemSec::BoardChanged(TRvsRecord* board) {
  TfrmBaseTransElem::BoardChanged(board);
  TFlagGuard changing(fBoardChanging, true);
  fSecurityChangedCalled = false;
  const TSecBoardSelectionMode old = UpdateEntryMode();
  UpdateSecurityFilter();
  // The board list depends on the security in smSecThenBoard alone, so it is refreshed when that
  // mode is entered or left.
  if ((old == smSecThenBoard || fSelectionMode == smSecThenBoard) && old != fSelectionMode)
    RefreshLookup(fLcBoard, true);
  // A security that was chosen before its board is kept; the default is offered when the board
  // came first and the dialog is past its initialization.
  if (!Dialog()->Initializing() && fSelectionMode == smBoardThenSec && old != smSecThenBoard)
    SelectDefaultSecurity(false);
  // Selecting a default may already have run UpdateSecurity through the combo's change handler,
  // which sets the flag. If not, the report is made here, because a new board matters even when
  // the security combo did not change.
  if (!fSecurityChangedCalled)
    UpdateSecurity();
}

void TfrmTransElemSec::UpdateSecurity() {
  fSecurityChangedCalled = true;
  const TSecBoardSelectionMode old = UpdateEntryMode();
  // Outside a board change, another security alters the set of fitting boards even if the mode
  // stays smSecThenBoard, so the list is refreshed then too.
  if ((old == smSecThenBoard || fSelectionMode == smSecThenBoard) &&
      (old != fSelectionMode || !fBoardChanging))
    RefreshLookup(fLcBoard, true);
  // Half a choice counts as none: with either combo empty the dialog gets null.
  Dialog()->SecurityChanged(fLcBoard->HasRow() && fLcSec->HasRow() ? fLcSec->CurrentRow()
                                                                   : nullptr);
}

// Tries the value set's default for the current board, then the only row of the list. Failing
// both, clear decides: true empties the combo, false leaves the present choice.
void TfrmTransElemSec::SelectDefaultSecurity(bool clear) {
  TdlgBaseKQ* dialog = Dialog();
  Variant wanted;
  if (ValueSet && ValueSet->HasDefaults())
    wanted = ValueSet->GetDefault(dialog->CurrentBoard());
  if (!VarIsEmptyOrNull(wanted)) {
    fLcSec->SetKeyValue(wanted);
    // A default that the filtered list does not contain selects no row, and the next attempts
    // follow.
    if (fLcSec->HasRow()) {
      EnableCombo(fLcSec, fSelfEnabled && (fLcSec->RowCount() >= 2 ||
                                           SingleRowAllowed(KeepSingleSecLookupEnabled)));
      return;
    }
  }
  if (fLcSec->RowCount() == 1) {
    fLcSec->SelectRow(0);
    EnableCombo(fLcSec, fSelfEnabled && SingleRowAllowed(KeepSingleSecLookupEnabled));
    return;
  }
  if (clear)
    fLcSec->ClearRow();
  EnableCombo(fLcSec, fSelfEnabled && fLcSec->RowCount() > 1);
}

// Runs when the user leaves the security combo or accepts a security. With a single board in the
// list it is selected, otherwise the list drops down for the user to choose; a board already
// chosen is left alone.
void TfrmTransElemSec::AutoSelectBoard() {
  if (!fLcBoard->ListSource() || fLcBoard->HasRow() || fEnableEmptyLookups)
    return;
  if (fLcBoard->RowCount() == 1)
    fLcBoard->SelectRow(0);
  else
    fLcBoard->DropDown();
}

void TfrmTransElemSec::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  TdlgBaseKQ* dialog = Dialog();
  TRvsParam* boardParam = params ? params->Find(SecBoardParamName) : nullptr;
  if (boardParam && dialog->Manager()) {
    const uint32_t methods =
        dialog->Manager()->BoardOrderMethods(VarToStr(boardParam->Value()).trimmed(), 0);
    // Methods of 0 say nothing about the board, so they do not count as a mismatch.
    if (methods != 0 && !fOrderMethods.Match(methods)) {
      // The parameters were made for a board of other order methods: none of them fits.
      params->Clear();
      // Clear has removed the parameter that this pointer referred to. The code below then goes on
      // as if no board or security had been given.
      boardParam = nullptr;
    }
  }
  if (!boardParam) {
    if (fLcBoard->RowCount() == 1 && !fEnableEmptyLookups) {
      fLcBoard->SelectRow(0);
      EnableCombo(fLcBoard, fSelfEnabled && KeepSingleBoardLookupEnabled);
    } else {
      fLcBoard->ClearRow();
    }
  } else {
    fLcBoard->SetKeyValue(boardParam->Value());
    if (fLcBoard->HasRow())
      EnableCombo(fLcBoard, fSelfEnabled && (fLcBoard->RowCount() != 1 ||
                                             SingleRowAllowed(KeepSingleBoardLookupEnabled)));
    else
      fLcBoard->ClearRow();
  }
  TRvsParam* secParam = params ? params->Find(QStringLiteral("SECCODE")) : nullptr;
  if (!secParam) {
    SelectDefaultSecurity(true);
    return;
  }
  const Variant code = secParam->Value();
  fLcSec->SetKeyValue(code);
  // Reached when the named security is not in the filtered list. Sets that are read-only or not in
  // use are left as they are.
  if (!fLcSec->HasRow() && boardParam && dialog->ValueSetsUsed() && ValueSet &&
      !DatasetsReadOnly()) {
    // A security outside the value set that the caller names joins the set of its board.
    const QString board = VarToStr(boardParam->Value()).trimmed();
    TRvsTable* securities = SecuritiesTable();
    TRvsRecord* row = securities ? securities->Find({Variant(board), code}) : nullptr;
    QString key = VarToStr(code).trimmed();
    const TRvsMarketTypes markets = dialog->Manager() ? dialog->Manager()->MarketType() : 0;
    // The sets of these markets hold security types, so the key is the row's FOSECTYPEID, or the
    // board when the row is not found. Elsewhere the key is the security code itself.
    if ((markets & (1u << mktFO)) || (markets & (1u << mktCommodity)))
      key = row ? VarToStr(row->GetDataN(QStringLiteral("FOSECTYPEID"))).trimmed() : board;
    TValueList* list = ValueSet->GetList(board);
    // The security must exist in SECURITIES on that board; an unknown code is not added to the
    // set.
    if (list && !list->Contains(key) && row) {
      list->Include(key);
      if (ValueSet->Modified() && ValueSet->Owner())
        ValueSet->Owner()->Changed();
      // The notice above may have caused the lists to be refreshed. The board is therefore set
      // again first, since UpdateSecurityFilter reads it, and the security last, once the new list
      // can contain it.
      fLcBoard->SetKeyValue(boardParam->Value());
      UpdateSecurityFilter();
      fLcSec->SetKeyValue(code);
    }
  }
  if (!fLcSec->HasRow())
    fLcSec->ClearRow();
  // A lone row that is already selected leaves nothing to choose, so the combo is enabled then
  // just if SingleRowAllowed says so. A lone row not yet selected keeps it enabled.
  EnableCombo(fLcSec, fSelfEnabled && fLcSec->RowCount() > 0 &&
                          (!fLcSec->HasRow() || fLcSec->RowCount() != 1 ||
                           SingleRowAllowed(KeepSingleSecLookupEnabled)));
}

void TfrmTransElemSec::AfterDisplayParams() {
  TfrmBaseTransElem::AfterDisplayParams();
  // Reports the displayed choice even if no change handler of a combo has fired.
  UpdateSecurity();
}

void TfrmTransElemSec::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  // An empty combo writes an empty value, which replaces whatever params held before.
  const Variant board = fLcBoard->HasRow() ? fLcBoard->KeyValue() : Variant();
  TRvsParam* boardParam = params->Put(SecBoardParamName, board);
  IUlsoManager* manager = Dialog()->Manager();
  // On a market with one board the parameter is still put, but marked as not visible.
  if (manager && manager->SingleBoardMarket())
    boardParam->SetVisible(false);
  params->Put(QStringLiteral("SECCODE"), fLcSec->HasRow() ? fLcSec->KeyValue() : Variant());
}

bool TfrmTransElemSec::InputAccepted() {
  return TfrmBaseTransElem::InputAccepted() && fLcBoard->HasRow() && fLcSec->HasRow();
}

void TfrmTransElemSec::NoSuitableBoardsError() {
  TdlgBaseKQ::NoSuitableBoardsError();
}

// Tells the user why the dialog cannot open and returns false. An empty SECURITIES table stops it
// in every mode, empty filtered lists just when an order is entered or put in a packet.
bool TfrmTransElemSec::CanShow() {
  if (!TfrmBaseTransElem::CanShow())
    return false;
  TdlgBaseKQ* dialog = Dialog();
  const bool listChecks = dialog->Mode() == dmEnter || dialog->Mode() == dmPacket;
  if (listChecks && fLcBoard->RowCount() == 0) {
    NoSuitableBoardsError();
    return false;
  }
  TRvsTable* securities = SecuritiesTable();
  QObject* window = dialog->View() ? dialog->View()->Window() : nullptr;
  if (!securities || securities->Records()->Count() == 0) {
    ShowTaskDialog(
        window,
        TdlgBaseTransaction::Tr(QStringLiteral("NoSecsAtAllMain"),
                                QStringLiteral("There are no securities")),
        zoInformation, {mrOk}, 0, mrNone, nullptr,
        TdlgBaseTransaction::Tr(
            QStringLiteral("NoSecsAtAllText"),
            QStringLiteral("Perhaps, securities table is not loaded yet. Try again later.")));
    return false;
  }
  if (listChecks && fLcSec->RowCount() == 0) {
    ShowTaskDialog(
        window,
        TdlgBaseTransaction::Tr(
            QStringLiteral("NoFilterSecsMain"),
            QStringLiteral("There are no securities suitable for this operation")),
        zoInformation, {mrOk}, 0, mrNone, nullptr,
        TdlgBaseTransaction::Tr(QStringLiteral("NoFilterSecsText"),
                                QStringLiteral("Perhaps, the corresponding security is excluded "
                                               "from value set, or you don't have permissions on "
                                               "it.")));
    return false;
  }
  // The default board fills a gap and does not replace a board that is already chosen.
  if (!fLcBoard->HasRow() && !DefaultBoard.isEmpty()) {
    // Read before the board is set, as the change may move the focus. If the user stood on the
    // board combo and it is now filled, the security is next.
    const bool hadFocus = dialog->ActiveControl() == fLcBoard;
    fLcBoard->SetKeyValue(Variant(DefaultBoard));
    if (fLcBoard->HasRow() && hadFocus)
      dialog->SetActiveControl(fLcSec);
  }
  return true;
}

void TfrmTransElemSec::SetupFocus() {
  TfrmBaseTransElem::SetupFocus();
  TdlgBaseKQ* dialog = Dialog();
  // A control that already has the focus keeps it, and a visible window is not disturbed.
  if (dialog->ActiveControl() || (dialog->View() && dialog->View()->IsVisible()))
    return;
  auto needsInput = [](TTransLookupCombo* combo) {
    return combo->Showing() && combo->EffectivelyEnabled() && !combo->HasRow();
  };
  const bool board = needsInput(fLcBoard);
  const bool sec = needsInput(fLcSec);
  // Finds the first control after the given one that can take the focus, or null. The walk goes
  // through all descendants, so found also serves to skip the rest.
  auto next = [dialog](TTransControl* after) -> TTransControl* {
    bool seen = false;
    TTransControl* found = nullptr;
    dialog->ForEachDescendant([&](TTransControl* c) {
      if (found)
        return;
      if (c == after) {
        seen = true;
        return;
      }
      if (seen && c->CanFocus())
        found = c;
    });
    return found;
  };
  TTransControl* target = nullptr;
  // With both combos filled, or neither able to take the focus, it goes past the security. A
  // missing board comes first; if just the security is missing, the search starts after the board
  // combo.
  if ((!board && !sec) || (!fLcSec->CanFocus() && !fLcBoard->CanFocus()))
    target = next(fLcSec);
  else if (board)
    target = fLcBoard;
  else
    target = next(fLcBoard);
  if (target)
    dialog->SetActiveControl(target);
}

void TfrmTransElemSec::ValueSetChanged(bool used, const std::vector<TValueSetType>& kinds) {
  TfrmBaseTransElem::ValueSetChanged(used, kinds);
  // Changes to other kinds of value sets do not touch these lists.
  if (!ValueSet || std::find(kinds.begin(), kinds.end(), ValueSet->Id()) == kinds.end())
    return;
  fUseValueSets = used && (Enabled() || DatasetsReadOnly());
  // The boards are refreshed as well, because a board with an empty value list is left out.
  RefreshLookup(fLcBoard, true);
  UpdateSecurityFilter();
}

void TfrmTransElemSec::ObservedRowChanged(TRvsTable* table, TRvsRecord* row, bool update) {
  TdlgBaseKQ* dialog = Dialog();
  TRvsRecord* current = dialog->CurrentSecRow();
  if (!current)
    return;
  // Rows of the current row's own table are compared by identity. An insert there cannot be the
  // current row, so updates alone count.
  if (table == current->Table()) {
    if (update && row == current)
      dialog->SecurityModified();
    return;
  }
  // A row of another table stands for the current security when board and code agree; inserts
  // count here as well as updates.
  if (VarToStr(row->GetDataN(QStringLiteral("SECBOARD"))).trimmed() == dialog->CurrentBoard() &&
      VarToStr(row->GetDataN(QStringLiteral("SECCODE"))).trimmed() == dialog->CurrentSec())
    dialog->SecurityModified();
}

QString TfrmTransElemSec::CurrentSettleCode() const {
  return Text(Dialog()->CurrentSecRow(), fSecsSettleCode);
}

double TfrmTransElemSec::CurrentSettleDate1() const {
  TRvsRecord* row = Dialog()->CurrentSecRow();
  // The date 0 means none: no current row, no such column, or a null value.
  if (!row || !fSecsSettleDate1 || row->GetIsNullC(fSecsSettleDate1))
    return 0;
  return row->GetDataC(fSecsSettleDate1).AsDouble();
}

double TfrmTransElemSec::CurrentSettleDate2() const {
  TRvsRecord* row = Dialog()->CurrentSecRow();
  if (!row || !fSecsSettleDate2 || row->GetIsNullC(fSecsSettleDate2))
    return 0;
  return row->GetDataC(fSecsSettleDate2).AsDouble();
}
