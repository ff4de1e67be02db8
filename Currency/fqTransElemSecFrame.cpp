/*
 * Lets the user choose a security either from the plain list or by currency pair and settlement
 * code. The adapter gathers the distinct pairs of the listed securities into a small table of its
 * own and offers a filtered view of the securities table for the codes. A choice of pair or code
 * is turned into a paper and set in the security combo, while a security chosen elsewhere is shown
 * back in the pair and code combos. Two flags, fIsExplicitComboChange and fShowingSecurity, tell
 * these directions apart and keep them from setting each other off in a loop.
 */
#include "Currency/fqTransElemSecFrame.h"

#include "Base/zoSettings.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

namespace {

bool HoldsValue(const Variant& value) {
  return !VarIsEmptyOrNull(value) && !VarToStr(value).trimmed().isEmpty();
}

QString Text(const Variant& value) {
  return VarIsEmptyOrNull(value) ? QString() : VarToStr(value).trimmed();
}

QString CellText(TRvsRecord* row, TRvsColumn* column) {
  return row && column ? Text(row->GetDataC(column)) : QString();
}

// The stored item of the dialog's name; null while no user's storage is at hand.
TTarvoStorageItem* StoredItem(const QString& dialogName) {
  TTarvoSettingsManager* settings = InstalledSettingsManager();
  if (!settings)
    return nullptr;
  try {
    TTarvoStorage* storage = settings->Storage();
    return storage ? &storage->Find(dialogName) : nullptr;
  } catch (const Exception&) {
    // Before anyone logs on there is no user's storage: the mode is not kept.
    return nullptr;
  }
}

// Restores the value found on entry, not plain false, so a guard inside another leaves the outer
// one in force. The destructor does this on an exception too. A copy would restore a second time,
// hence no copying.
struct TFlagGuard {
  bool& Flag;
  bool Saved;
  TFlagGuard(bool& flag, bool value) : Flag(flag), Saved(flag) { flag = value; }
  ~TFlagGuard() { Flag = Saved; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;
};

} // namespace

// --- TCurrencyPairAdapter -------------------------------------------------------------------

TCurrencyPairAdapter::TCurrencyPairAdapter()
    : fLocalStore(std::make_unique<TRvsStore>(QStringLiteral("%1_%2")
                                                  .arg(QStringLiteral("TCurrencyPairAdapter"))
                                                  .arg(quintptr(this), 0, 16))) {
  fPairTable = fLocalStore->Tables()->Add(QStringLiteral("PAIRS"));
  fPairColumn = fPairTable->Columns()->Add(QStringLiteral("PAIR"), dtChars);
  fPairColumn->SetLength(9);
  fPairTable->SetPrimaryKey(QStringLiteral("PAIR"));
}

TCurrencyPairAdapter::~TCurrencyPairAdapter() {
  // The code view goes before the table it selects from, the store with the pairs after.
  fCodeView.reset();
}

void TCurrencyPairAdapter::Bind(TRvsTable* table) {
  fSecsTable = table;
  TRvsColumnList* columns = table->Columns();
  fSecBoard = columns->GetName(QStringLiteral("SECBOARD"));
  fSecPaper = columns->GetName(QStringLiteral("SECCODE"));
  fSecShort = columns->GetName(QStringLiteral("SHORTNAME"));
  fSecDate = columns->FindColumn(QStringLiteral("SETTLEDATE"));
  if (!fSecDate)
    fSecDate = columns->GetName(QStringLiteral("SETTLEDATE1"));
  fSecFaceUnit = columns->GetName(QStringLiteral("FACEUNIT"));
  fSecCurrency = columns->GetName(QStringLiteral("CURRENCYID"));
  fSecPair = columns->GetName(QStringLiteral("PAIR_CODE"));
  fSecSuffix = columns->GetName(QStringLiteral("PAIR_SUFFIX"));
}

// Rebuilds the list of distinct pairs: rows with USD/RUB, USD/RUB and a blank pair give one entry.
// A null view leaves the former list in place. The first view also decides the table whose columns
// are used from then on.
void TCurrencyPairAdapter::Analyze(TRvsView* securities) {
  if (!securities)
    return;
  if (!fSecsTable)
    Bind(static_cast<TRvsTable*>(securities->Table()));
  fSecView = securities;
  fPairTable->FreezeControls();
  struct TUnlock {
    TRvsTable* Table;
    ~TUnlock() { Table->UnlockControls(); }
  } unlock{fPairTable};
  fPairTable->Clear();
  for (int i = 0; i < securities->Count(); ++i) {
    const Variant pair = securities->Records()->GetItem(i)->GetDataC(fSecPair);
    if (!HoldsValue(pair) || fPairTable->Find({Variant(Text(pair))}))
      continue;
    fPairTable->Insert({Variant(Text(pair))});
  }
  // The code view's filter asks whether a row is in fSecView, which has just been set, so its rows
  // must be chosen afresh.
  if (fCodeView)
    fCodeView->Refresh();
}

TRvsView* TCurrencyPairAdapter::GetPairView() const {
  return fPairTable->PrimaryView();
}

// Null until Analyze has been given a view, since the securities table is unknown before that;
// later calls return the same view. The filter reads fCurrentBoard and fCurrentPair when it runs,
// so a change of either shows only after a refresh.
TRvsView* TCurrencyPairAdapter::GetCodeView() {
  if (!fCodeView && fSecsTable)
    fCodeView.reset(fSecsTable->Select(
        fSecDate->Name(), QString(), [this](TRvsView*, TRvsRecord* row, bool& accept) {
          accept = HoldsValue(DetectPaperFor(fCurrentBoard, fCurrentPair, row));
        }));
  return fCodeView.get();
}

Variant TCurrencyPairAdapter::GetCurrencyPair(TRvsRecord* record) const {
  return record && fSecPair ? record->GetDataC(fSecPair) : Variant();
}

Variant TCurrencyPairAdapter::GetSettleAlias(TRvsRecord* record) const {
  return record && fSecSuffix ? record->GetDataC(fSecSuffix) : Variant();
}

// Serves two callers: the code view uses it to accept rows, the frame to turn the chosen code into
// a paper. The result is empty unless board and pair are both given, the row carries both, and the
// row is in the view analysed last.
Variant TCurrencyPairAdapter::DetectPaperFor(const Variant& board, const Variant& pair,
                                             TRvsRecord* record) const {
  if (!HoldsValue(board) || !HoldsValue(pair) || !record || !fSecView)
    return {};
  if (CellText(record, fSecBoard) != Text(board) || CellText(record, fSecPair) != Text(pair))
    return {};
  if (fSecView->IndexOf(record) < 0)
    return {};
  return record->GetDataC(fSecPaper);
}

bool TCurrencyPairAdapter::HasPairOnBoard(const Variant& board, const Variant& pair) const {
  if (!HoldsValue(pair) || !fSecsTable)
    return false;
  // The securities table, not the analysed view: without a board that view lists each code
  // once, so a pair's rows on the other boards would be missing. Compared by value, so that a
  // code of any characters matches only its own rows.
  for (int i = 0; i < fSecsTable->Records()->Count(); ++i) {
    TRvsRecord* row = fSecsTable->Records()->Records(i);
    if (CellText(row, fSecBoard) == Text(board) && CellText(row, fSecPair) == Text(pair))
      return true;
  }
  return false;
}

// Only stores the board, and the code view takes it up at its next refresh; SetCurrentPair
// refreshes at once. Null and an empty string have the same text, so being null is compared
// separately.
void TCurrencyPairAdapter::SetCurrentBoard(const Variant& value) {
  if (Text(value) != Text(fCurrentBoard) ||
      VarIsEmptyOrNull(value) != VarIsEmptyOrNull(fCurrentBoard))
    fCurrentBoard = value;
}

void TCurrencyPairAdapter::SetCurrentPair(const Variant& value) {
  if (Text(value) == Text(fCurrentPair) &&
      VarIsEmptyOrNull(value) == VarIsEmptyOrNull(fCurrentPair))
    return;
  fCurrentPair = value;
  if (fCodeView)
    fCodeView->Refresh();
}

// --- TfrmTransElemSecC ----------------------------------------------------------------------

TfrmTransElemSecC::TfrmTransElemSecC(TTransControl* parent, const QString& name)
    : TfrmTransElemSec(parent, name), fAdapter(std::make_unique<TCurrencyPairAdapter>()) {
  fPair = Add<TTransLabel>(QStringLiteral("Pair"));
  fPair->SetCaption(QStringLiteral("Pair:"));
  fPair->SetVisible(false);
  fToggleMode = Add<TTransButton>(QStringLiteral("ToggleMode"), QStringLiteral("\u21C4"));
  fToggleMode->Hint = QStringLiteral("Toggle selection mode");
  fToggleMode->TabStop = false;
  connect(fToggleMode, &TTransButton::Clicked, this,
          [this] { TdlgBaseTransaction::Guarded([this] { ToggleModeClick(); }); });
  fLcPair = Add<TTransLookupCombo>(QStringLiteral("lcPair"));
  fLcPair->SetCaption(fPair->Caption());
  fLcPair->SetKeyField(QStringLiteral("PAIR"));
  fLcPair->SetListFields(QStringLiteral("PAIR"));
  fLcPair->SetVisible(false);
  fLcCode = Add<TTransLookupCombo>(QStringLiteral("lcCode"));
  fLcCode->SetKeyField(QStringLiteral("PAIR_SUFFIX"));
  fLcCode->SetListFields(QStringLiteral("PAIR_SUFFIX"));
  fLcCode->SetVisible(false);

  fLcPair->OnChange = [this] { TdlgBaseTransaction::Guarded([this] { lcPairChange(); }); };
  fLcPair->OnExit = [this] { TdlgBaseTransaction::Guarded([this] { lcPairExit(); }); };
  fLcPair->OnCloseUp = [this](bool accept) {
    TdlgBaseTransaction::Guarded([this, accept] { lcPairCloseUp(accept); });
  };
  fLcPair->OnKeyPress = [this](QChar key) { return lcPairKeyDown(key, -1); };
  fLcCode->OnChange = [this] { TdlgBaseTransaction::Guarded([this] { lcCodeChange(); }); };
  // These take over the change events of the two combos, so lcSecChangeC and lcBoardChangeC have
  // to call lcSecChange and lcBoardChange themselves.
  fLcSec->OnChange = [this] { lcSecChangeC(); };
  fLcBoard->OnChange = [this] { lcBoardChangeC(); };
}

TfrmTransElemSecC::~TfrmTransElemSecC() {
  // The combos leave the adapter's views before the adapter goes.
  for (TTransLookupCombo* combo : {fLcPair, fLcCode}) {
    combo->OnChange = nullptr;
    combo->OnExit = nullptr;
    combo->OnCloseUp = nullptr;
    combo->OnKeyPress = nullptr;
    combo->SetListSource(nullptr);
  }
}

void TfrmTransElemSecC::SetSecuritySelectionMode(TSecuritySelectionMode value) {
  if (value == fSecuritySelectionMode)
    return;
  fSecuritySelectionMode = value;
  const bool list = value == ssmSecurityList;
  fLcSec->SetVisible(list);
  fSec->SetVisible(false);
  fLcPair->SetVisible(!list);
  fLcCode->SetVisible(!list);
  fPair->SetVisible(false);
}

void TfrmTransElemSecC::ToggleModeClick() {
  SetSecuritySelectionMode(fSecuritySelectionMode == ssmSecurityList ? ssmCurrencyPair
                                                                     : ssmSecurityList);
}

void TfrmTransElemSecC::InitializeControls() {
  TfrmTransElemSec::InitializeControls();
  // The dialog is asked now: when the controls are finalised it may be going.
  fDialogName = Dialog()->DialogName();
  const TTarvoStorageItem* item = StoredItem(fDialogName);
  SetSecuritySelectionMode(item && item->HasOption(tsoAlternativeSecuritySelectionMode)
                               ? ssmCurrencyPair
                               : ssmSecurityList);
  fLcPair->SetListSource(fAdapter->GetPairView());
  RefreshLookup(fLcPair, false);
  fLcCode->SetListSource(fAdapter->GetCodeView());
  RefreshLookup(fLcCode, false);
  UpdatePairCombo();
  UpdateCodeCombo();
}

void TfrmTransElemSecC::FinalizeControls() {
  if (TTarvoStorageItem* item = fDialogName.isEmpty() ? nullptr : StoredItem(fDialogName)) {
    // Only the mode's own bit changes. If the option's number were 3, the mask would be 8: Options
    // of 5 would become 13 in pair mode and return to 5 in list mode.
    const uint32_t bit = 1u << tsoAlternativeSecuritySelectionMode;
    item->Options =
        fSecuritySelectionMode == ssmCurrencyPair ? item->Options | bit : item->Options & ~bit;
  }
  // The combos leave the adapter's views without telling anyone: the dialog may be going.
  for (TTransLookupCombo* combo : {fLcPair, fLcCode}) {
    combo->OnChange = nullptr;
    combo->OnExit = nullptr;
    combo->OnCloseUp = nullptr;
    combo->OnKeyPress = nullptr;
    combo->SetListSource(nullptr);
  }
  TfrmTransElemSec::FinalizeControls();
}

bool TfrmTransElemSecC::SingleRowEnabled(int rows) const {
  return fSelfEnabled && (rows >= 2 || (rows == 1 && SingleSecurityLookupEnabled()));
}

// The pairs and codes derive from the security list, so they are rebuilt after a successful
// refresh of fLcSec: first the pairs, then the pair combo, then the codes. The ListSource test
// covers a refresh made before InitializeControls has attached the pair view.
bool TfrmTransElemSecC::RefreshLookup(TTransLookupCombo* combo, bool refresh) {
  const bool result = TfrmTransElemSec::RefreshLookup(combo, refresh);
  if (!result || combo != fLcSec)
    return result;
  fAdapter->Analyze(fLcSec->ListSource());
  if (fLcPair->ListSource()) {
    fLcPair->Refresh();
    UpdatePairCombo();
  }
  UpdateCodeCombo();
  return result;
}

void TfrmTransElemSecC::UpdatePairCombo() {
  const int pairs = fLcPair->RowCount();
  fLcPair->SetEnabled(SingleRowEnabled(pairs) && Enabled());
  if (!fLcPair->HasRow() && pairs == 1)
    fLcPair->SelectRow(0);
}

// Codes depend on the pair, so without one the combo is emptied and disabled. With no board the
// filter accepts no rows, and the combo is left enabled rather than judged by that zero count. A
// sole code is picked at once.
void TfrmTransElemSecC::UpdateCodeCombo() {
  if (!fLcPair->HasRow()) {
    fLcCode->SetEnabled(false);
    if (fLcCode->HasRow())
      fLcCode->ClearRow();
    return;
  }
  if (!fLcCode->ListSource())
    return;
  fLcCode->Refresh();
  const int codes = fLcCode->RowCount();
  fLcCode->SetEnabled(Enabled() && fSelfEnabled &&
                      (!fLcBoard->HasRow() || SingleRowEnabled(codes)));
  if (!fLcCode->HasRow() && codes == 1)
    fLcCode->SelectRow(0);
}

// The flag tells lcSecChangeC and SecurityChanged that the pair combos caused the change, so they
// do not write pair and code back. It ends with this method, so the UpdateSecurity that callers
// make next runs without it. When no paper fits, an empty key is set.
void TfrmTransElemSecC::SelectSecurityFromPair() {
  TFlagGuard explicitChange(fIsExplicitComboChange, true);
  fLcSec->SetKeyValue(
      fAdapter->DetectPaperFor(fLcBoard->KeyValue(), fLcPair->KeyValue(), fLcCode->CurrentRow()));
}

// A change not made by typing forgets the typed text. The adapter must know the new pair before
// the codes are refreshed. While fShowingSecurity is set the pair merely mirrors a security, so
// none is looked up.
void TfrmTransElemSecC::lcPairChange() {
  if (!fTyping)
    fPairTyped.clear();
  fAdapter->SetCurrentPair(fLcPair->KeyValue());
  UpdateCodeCombo();
  if (fSecuritySelectionMode != ssmCurrencyPair || fShowingSecurity)
    return;
  SelectSecurityFromPair();
  UpdateSecurity();
}

void TfrmTransElemSecC::lcCodeChange() {
  if (fSecuritySelectionMode == ssmCurrencyPair && !fShowingSecurity) {
    SelectSecurityFromPair();
    UpdateSecurity();
  }
}

void TfrmTransElemSecC::lcBoardChangeC() {
  const Variant pair = fLcPair->KeyValue();
  const Variant code = fLcCode->KeyValue();
  TdlgBaseTransaction::Guarded([this] {
    fAdapter->SetCurrentBoard(fLcBoard->KeyValue());
    lcBoardChange();
  });
  // The board's change may have emptied the pair and code; the user's choice stays.
  if (!fLcPair->HasRow() && !VarIsEmptyOrNull(pair))
    fLcPair->SetKeyValue(pair);
  // The code comes after the pair because its list depends on it: the list is refreshed for the
  // restored pair before the old code is set again.
  if (!fLcCode->HasRow() && !VarIsEmptyOrNull(code)) {
    UpdateCodeCombo();
    fLcCode->SetKeyValue(code);
  }
}

// Covers a paper picked while the dialog still has no current security: its pair is shown already.
// Once there is a current security, SecurityChanged is what fills in pair and code.
void TfrmTransElemSecC::lcSecChangeC() {
  lcSecChange();
  if (fIsExplicitComboChange || Dialog()->CurrentSecRow())
    return;
  TFlagGuard showing(fShowingSecurity, true);
  TdlgBaseTransaction::Guarded([this] {
    TRvsRecord* row = fLcSec->CurrentRow();
    if (row)
      fLcPair->SetKeyValue(fAdapter->GetCurrencyPair(row));
    else
      fLcPair->ClearRow();
    // The only pair stays chosen.
    UpdatePairCombo();
  });
}

void TfrmTransElemSecC::lcPairExit() {
  fPairTyped.clear();
  AutoSelectBoard();
}

void TfrmTransElemSecC::lcPairCloseUp(bool accept) {
  if (accept)
    AutoSelectBoard();
}

// Mirrors a security in the pair combos. fShowingSecurity stops their handlers from looking the
// security up again, and the code is set last, after UpdateCodeCombo has refreshed the list for
// the new pair.
void TfrmTransElemSecC::SecurityChanged(TRvsRecord* security, uint32_t orderMethods) {
  TfrmTransElemSec::SecurityChanged(security, orderMethods);
  if (fIsExplicitComboChange)
    return;
  TFlagGuard showing(fShowingSecurity, true);
  if (security) {
    fLcPair->SetKeyValue(fAdapter->GetCurrencyPair(security));
    UpdateCodeCombo();
    fLcCode->SetKeyValue(fAdapter->GetSettleAlias(security));
  } else {
    fLcPair->ClearRow();
    fLcCode->ClearRow();
  }
}

// In pair mode with the security chosen first, a row stays only if the chosen pair exists on its
// board; with no pair chosen, HasPairOnBoard rejects it.
bool TfrmTransElemSecC::FilterLookupRecord(TRvsRecord* row) {
  if (fSecuritySelectionMode == ssmSecurityList)
    return TfrmTransElemSec::FilterLookupRecord(row);
  bool accept = MatchSecurityFilter(row);
  if (accept && SelectionMode() == smSecThenBoard)
    accept =
        fAdapter->HasPairOnBoard(row->GetDataN(QStringLiteral("BOARDID")), fLcPair->KeyValue());
  return accept;
}

TSecBoardSelectionMode TfrmTransElemSecC::UpdateEntryMode() {
  const TSecBoardSelectionMode old = TfrmTransElemSec::UpdateEntryMode();
  if (fSecuritySelectionMode == ssmCurrencyPair && !fLcBoard->HasRow() && fLcPair->HasRow())
    SetEntryMode(smSecThenBoard);
  return old;
}

// Picks a pair by typing; keys other than letters and "/" return false, as not handled. After USD,
// the letter R gives USD/R, since the text has reached the slash at index 3. If E follows and no
// pair starts with USD/RE, the E alone is tried as a new beginning and may pick EUR/RUB.
bool TfrmTransElemSecC::lcPairKeyDown(QChar key, int caret) {
  (void)caret;
  if (!fLcPair->ListSource() || !(key.isLetter() || key == u'/'))
    return false;
  // The typed text is the picked pair's text up to where the typing stands.
  QString typed = fPairTyped;
  const auto pairText = [this](int index) {
    return Text(fLcPair->Row(index)->GetDataN(QStringLiteral("PAIR")));
  };
  // The chosen pair tells where its slash stands, and 3 is assumed when none is chosen. A pair
  // without a slash gives -1, which the slash >= 0 test below keeps out.
  const int slash = fLcPair->HasRow() ? fLcPair->Text().indexOf(u'/') : 3;
  if (key == u'/') {
    // The "/" comes by itself: typing one before it is taken and nothing changes.
    if (!typed.contains(u'/') && typed.size() <= slash && !typed.isEmpty())
      typed += u'/';
  } else {
    if (!typed.contains(u'/') && slash >= 0 && typed.size() == slash)
      typed += u'/';
    typed += key.toUpper();
  }
  for (int i = 0; i < fLcPair->RowCount(); ++i)
    if (pairText(i).startsWith(typed, Qt::CaseInsensitive)) {
      // Selecting the row can run lcPairChange, which would clear the typed text if fTyping were
      // not set.
      fPairTyped = typed;
      TFlagGuard typing(fTyping, true);
      fLcPair->SelectRow(i);
      return true;
    }
  // No pair goes on so: the typing starts again at this key.
  fPairTyped.clear();
  // The retry starts from empty text, and the length test ends it when that single letter matches
  // nothing either.
  if (key != u'/' && typed.size() > 1)
    return lcPairKeyDown(key, caret);
  return true;
}
