/*
 * Lets the user choose a settlement code and keeps the offered codes in step with board, security
 * and value set. InitializeControls finds the service and tables and builds a filtered view on
 * SETTLECODES. A board or security change sends a request to the service and then runs
 * RebuildList, which sets fAcceptMode and decides which of two views feeds the combo. The answer
 * returns through TObserver to SettleCodesLoaded, which rebuilds the list, restores a remembered
 * choice and tells the dialog. The views' filters point into the frame, so FinalizeControls
 * unlinks the combo and then frees them.
 */
#include "Repository/TransElem/zoTransElemSettlFrame.h"

#include "Core/Connection/zoTarvoIntf.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViewStorages.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QSignalBlocker>

#include <algorithm>

namespace {

constexpr int kConnected = 4;
const QString kSettleCode = QStringLiteral("SETTLECODE");

// The order columns among `columns` that the table has.
QString OrderOf(TRvsTable* table, const QStringList& columns) {
  // A missing column is left out of the sort string: for SETTLEDATE and SETTLECODE, a table
  // without SETTLEDATE gives "SETTLECODE", and one with neither gives an empty string.
  QStringList present;
  for (const QString& column : columns)
    if (table->Columns()->FindColumn(column))
      present << column;
  return present.join(u',');
}

QString RowText(TRvsRecord* row, const QString& field) {
  return row ? VarToStr(row->GetDataN(field)) : QString();
}

// Frees a view the frame made, unless its table has already freed it.
void FreeView(TRvsView*& view, TRvsTable* table) {
  // The pointer is looked up in the table's own list before it is deleted, which avoids a second
  // delete. It is nulled in every case, so later tests for a view stay right.
  if (view && table && table->Views()->IndexOf(view) >= 0)
    delete view;
  view = nullptr;
}

} // namespace

// --- TTransCodeCombo

TTransCodeCombo::TTransCodeCombo(TTransControl* parent, const QString& name)
    : TTransComboBox(parent, name) {
  fLink.OnHandle = [this](TRvsView*, PRvsEvent) { Reload(); };
}

TTransCodeCombo::~TTransCodeCombo() {
  // The handler captures this combo, while the link is a member that outlives the destructor's
  // body. Without the reset, a late event could call Reload on a combo already being destroyed.
  fLink.OnHandle = nullptr;
}

void TTransCodeCombo::SetListSource(TRvsView* view) {
  // Passing the view that is already linked still rereads its rows, so RebuildList can call this
  // without checking whether the view changed. A null view empties the items.
  if (view == fLink.View()) {
    Reload();
    return;
  }
  fLink.SetView(view);
  Reload();
}

void TTransCodeCombo::Reload() {
  QStringList keys;
  // Rows with the keys A, A, empty and B give the items A and B. An item's index is therefore not
  // a row number in the view, and CurrentRow has to search by key.
  if (TRvsView* view = fLink.View(); view && !KeyField.isEmpty())
    for (int i = 0; i < view->Count(); ++i) {
      const QString key = RowText(view->Records()->GetItem(i), KeyField);
      // A row without a key (a code without REPO terms, say) offers nothing.
      if (!key.isEmpty() && !keys.contains(key))
        keys << key;
    }
  SetItems(keys);
}

Variant TTransCodeCombo::KeyValue() const {
  // Typed text that matches no item counts as no choice here and gives Null; only EditText returns
  // it.
  return ItemIndex() >= 0 ? Variant(Text()) : Variant::Null();
}

TRvsRecord* TTransCodeCombo::CurrentRow() const {
  TRvsView* view = fLink.View();
  if (!view || ItemIndex() < 0)
    return nullptr;
  // When several rows share the key, the first one in the view's order is returned.
  const QString key = Text();
  for (int i = 0; i < view->Count(); ++i)
    if (TRvsRecord* row = view->Records()->GetItem(i); RowText(row, KeyField) == key)
      return row;
  return nullptr;
}

void TTransCodeCombo::SetKeyValue(const QString& key) {
  // The typed text is dropped first, so that EditText gives an empty string, not an earlier entry,
  // when the key is not among the items.
  fEditText.clear();
  SetText(key);
}

void TTransCodeCombo::SetFreeText(bool value) {
  fFreeText = value;
  if (!value)
    fEditText.clear();
}

QString TTransCodeCombo::EditText() const {
  return ItemIndex() >= 0 ? Text() : fEditText;
}

void TTransCodeCombo::SetEditText(const QString& text) {
  // Text equal to an offered key becomes a real choice. Any other text clears the choice, and it
  // is kept only in free-text mode, where listeners are told just when it differs from the text
  // already stored.
  if (HasKey(text)) {
    SetKeyValue(text);
    return;
  }
  SetItemIndex(-1);
  if (fFreeText && text != fEditText) {
    fEditText = text;
    NotifyValueChanged();
  }
}

// --- the service's listener

class TfrmTransElemSettleCode::TObserver : public ISettleCodesObserver {
 public:
  explicit TObserver(TfrmTransElemSettleCode* frame) : fFrame(frame) {}
  void SettleCodesLoaded(bool success, TRvsParams* params) override {
    // A frame that has gone hears nothing.
    if (!fFrame)
      return;
    // The service's success flag becomes the frame's `rebuild` argument, so an unsuccessful answer
    // leaves the list as it is but still ends the wait for it.
    QPointer<TfrmTransElemSettleCode> frame = fFrame;
    TdlgBaseTransaction::Guarded([&] { frame->SettleCodesLoaded(success, params); });
  }

 private:
  QPointer<TfrmTransElemSettleCode> fFrame;
};

// --- TfrmTransElemSettleCode

TfrmTransElemSettleCode::TfrmTransElemSettleCode(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  fSettleCodeLabel = Add<TTransLabel>(QStringLiteral("SettleCode"));
  fSettleCodeLabel->SetCaption(QStringLiteral("Settlement code:"));
  fCombo = Add<TTransCodeCombo>(QStringLiteral("lcSettleCode"));
  fCombo->KeyField = kSettleCode;
  // The image "Request" of the designed button stands as its text.
  fQuery = Add<TTransButton>(QStringLiteral("QuerySecSettleCodes"), QStringLiteral("Request"));
  fQuery->Hint = QStringLiteral("Refresh valid settlement codes for chosen security");
  fQuery->TabStop = false;
  // The button stays off until SecurityOrBoardChanged finds a security and a connection.
  fQuery->SetEnabled(false);
  // SettleCodeChanged runs before the dialog is told, so a derived frame has already updated its
  // own display, such as the settlement date, when other frames react.
  connect(fCombo, &TTransControl::ValueChanged, this, [this] {
    TdlgBaseTransaction::Guarded([this] {
      SettleCodeChanged();
      NotifyDialog(fCombo);
    });
  });
  connect(fQuery, &TTransButton::Clicked, this,
          [this] { TdlgBaseTransaction::Guarded([this] { QuerySecSettleCodesClick(); }); });
}

TfrmTransElemSettleCode::~TfrmTransElemSettleCode() {
  fOnAccept = nullptr;
}

void TfrmTransElemSettleCode::InitializeControls() {
  TfrmBaseTransElem::InitializeControls();
  TdlgBaseKQ* dialog = Dialog();
  fRepoTermFrame = nullptr;
  // The repo frame is recognised by its class name at run time, which spares this file its header.
  // The first match is kept.
  dialog->ForEachDescendant([this](TTransControl* control) {
    if (!fRepoTermFrame && control->inherits("TfrmTransElemRepo2"))
      fRepoTermFrame = static_cast<TfrmBaseTransElem*>(control);
  });
  // This bit must be set before the view is made below, because the sort order depends on it.
  if (!fRepoTermFrame)
    Options |= scoNoRepoFrame;
  IUlsoManager* manager = dialog->Manager();
  TRvsStore* store = dialog->Store();
  if (manager)
    manager->LoadTable(QStringLiteral("SETTLECODES"), nullptr, true, TTarvoJobDoneEvent(), tltLoad,
                       0);
  // The service needs both manager and store. Without it RebuildList treats the codes as still
  // loading and offers SETTLECODES by the value set.
  if (manager && store) {
    fService = GetSecSettleCodes(manager, store);
    fSecSettleCodes = fService->GetTable();
    // The filter exists exactly when the service's table does; RebuildList tests the table before
    // it uses the filter.
    if (fSecSettleCodes)
      fSecStlCodeFilter = std::make_unique<TParamsFilter>(fSecSettleCodes);
  }
  if (TValueSets* sets = dialog->ValueSets())
    ValueSet = sets->GetSet(vstSettleCodes);
  fSettleCodesTable = store ? store->FindTable(QStringLiteral("SETTLECODES")) : nullptr;
  if (fSettleCodesTable && fSettleCodesTable->Columns()->FindColumn(kSettleCode)) {
    ValueSetColumn = fSettleCodesTable->Columns()->FindColumn(kSettleCode);
    const QString order =
        Options & scoNoRepoFrame
            ? OrderOf(fSettleCodesTable, {QStringLiteral("SETTLEDATE"), kSettleCode})
            : kSettleCode;
    // The filter reads fAcceptMode, board and security at the time a row is tested, so a change of
    // any of them needs a Refresh but no new view. In amSecurityCodes mode a row must first be
    // known to the service for that board and security; the value-set check follows only for rows
    // still accepted.
    fSettleCodesView = fSettleCodesTable->Select(
        order, QString(), [this](TRvsView*, TRvsRecord* row, bool& accept) {
          if (fAcceptMode == amSecurityCodes) {
            const Variant code = row->GetDataC(ValueSetColumn);
            accept = fService && fService->FindRecord(Variant(Dialog()->EffectiveBoard()),
                                                      Variant(Dialog()->EffectiveSec()), code);
          }
          if (accept)
            accept = CheckValueSet(row);
        });
    fCombo->SetListSource(fSettleCodesView);
  }
  const TDialogMode mode = dialog->Mode();
  // Accept mode allows free text although the frame is disabled there: the text is then set by
  // DisplayParams, so a code outside the list can still be shown.
  fCombo->SetFreeText(FreeTextMode());
  SetEnabled(mode != dmAccept);
}

void TfrmTransElemSettleCode::FinalizeControls() {
  {
    // The dialog is going: emptying the list is no choice to tell its frames of.
    const QSignalBlocker quiet(fCombo);
    // The combo has to let go of its view before the calls below delete it.
    fCombo->SetListSource(nullptr);
  }
  // This view's filter function holds a plain pointer to fSecStlCodeFilter, so the view must be
  // freed while that object still exists.
  FreeView(fSecStlCodesView, fSecSettleCodes);
  FreeView(fSettleCodesView, fSettleCodesTable);
  TfrmBaseTransElem::FinalizeControls();
}

bool TfrmTransElemSettleCode::FreeTextMode() const {
  const TDialogMode mode = Dialog()->Mode();
  return mode == dmAccept || mode == dmPacket;
}

bool TfrmTransElemSettleCode::CheckValueSet(TRvsRecord* record) const {
  // OnAccept can only narrow the offer. If it clears `accept`, the base check is skipped; if it
  // leaves it true, the base check still decides.
  bool accept = true;
  if (fOnAccept)
    fOnAccept(fSettleCodesView, record, accept);
  return accept && TfrmBaseTransElem::CheckValueSet(record);
}

QString TfrmTransElemSettleCode::ChosenSettleCode() const {
  return fCombo->EditText().trimmed();
}

TDateTime TfrmTransElemSettleCode::SettleDate() const {
  // The row belongs to whichever view the combo shows, SETTLECODES or the service's table. No
  // chosen row, no SETTLEDATE column and an empty date all give 0.
  TRvsRecord* row = fCombo->CurrentRow();
  if (!row || !row->Table()->Columns()->FindColumn(QStringLiteral("SETTLEDATE")))
    return {};
  const Variant date = row->GetDataN(QStringLiteral("SETTLEDATE"));
  return VarIsEmptyOrNull(date) ? TDateTime() : VarToDateTime(date);
}

void TfrmTransElemSettleCode::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  const Variant value = params ? params->Get(kSettleCode) : Variant::Null();
  if (VarIsEmptyOrNull(value)) {
    ChooseDefault(true);
    return;
  }
  const QString code = VarToStr(value);
  if (fCombo->HasKey(code)) {
    fCombo->SetKeyValue(code);
    return;
  }
  TdlgBaseKQ* dialog = Dialog();
  // The code is not offered, but SETTLECODES may know it. With value sets in use and a current
  // board, it is then added to that board's list and the set is marked as changed, so displaying a
  // transaction can alter the user's value set.
  if (!dialog->CurrentBoard().isEmpty() && dialog->ValueSetsUsed() && ValueSet &&
      fSettleCodesTable && fSettleCodesTable->Records()->Find({Variant(code)})) {
    TValueList* list = ValueSet->NeedList(dialog->CurrentBoard());
    if (!list->Contains(code)) {
      list->Include(code);
      if (dialog->ValueSets())
        dialog->ValueSets()->Changed();
      ValueList = list;
      // Both views and the combo are brought up to date before SetKeyValue, since a key can be
      // chosen only once it is among the items.
      if (fSettleCodesView)
        fSettleCodesView->Refresh();
      if (fSecStlCodesView)
        fSecStlCodesView->Refresh();
      fCombo->Reload();
      fCombo->SetKeyValue(code);
    }
  }
  if (FreeTextMode())
    fCombo->SetEditText(code);
}

void TfrmTransElemSettleCode::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  // A hidden frame adds no SETTLECODE of its own, not even an empty one.
  if (!Visible())
    return;
  if (FreeTextMode()) {
    params->Put(kSettleCode, Variant(fCombo->EditText().trimmed()));
    return;
  }
  const Variant key = fCombo->KeyValue();
  if (!key.IsNull())
    params->Put(kSettleCode, key);
}

bool TfrmTransElemSettleCode::InputAccepted() {
  if (!TfrmBaseTransElem::InputAccepted())
    return false;
  if (RequireValue == rvAny)
    return true;
  // Free text passes with any non-blank entry, so spaces alone fail. In the other modes a code
  // from the list must be chosen.
  return FreeTextMode() ? !fCombo->EditText().trimmed().isEmpty() : !fCombo->KeyValue().IsNull();
}

void TfrmTransElemSettleCode::BoardChanged(TRvsRecord* board) {
  TfrmBaseTransElem::BoardChanged(board);
  SecurityOrBoardChanged();
}

void TfrmTransElemSettleCode::SecurityChanged(TRvsRecord* security, uint32_t orderMethods) {
  TfrmBaseTransElem::SecurityChanged(security, orderMethods);
  SecurityOrBoardChanged();
}

void TfrmTransElemSettleCode::SecurityOrBoardChanged() {
  TdlgBaseKQ* dialog = Dialog();
  TRvsRecord* security = dialog->EffectiveSecRow();
  const bool connected = dialog->Manager() && dialog->Manager()->State() == kConnected;
  fQuery->SetEnabled(fCombo->Enabled() && security && connected);
  // The request goes out before RebuildList reads the service's state. When offline nothing is
  // requested, yet the list is still rebuilt from what the service already holds.
  if (security && connected)
    Listen(security);
  RebuildList(security);
}

void TfrmTransElemSettleCode::Listen(TRvsRecord* security) {
  if (!fService || !security)
    return;
  // One listener per outstanding request of the security: a board and a security change
  // together would otherwise be answered twice.
  const QString key = RowText(security, QStringLiteral("SECBOARD")) + u'\t' +
                      RowText(security, QStringLiteral("SECCODE"));
  // The key joins board and security with a tab; SettleCodesLoaded builds the same string from the
  // answer to recognise it. Both sides must keep the same format.
  if (key == fListeningTo)
    return;
  // The key is remembered only while an answer is outstanding.
  if (fService->RequestSettleCodes(security, MakeInterface<TObserver>(this)) == scLoading)
    fListeningTo = key;
}

void TfrmTransElemSettleCode::ValueSetChanged(bool used, const std::vector<TValueSetType>& kinds) {
  TfrmBaseTransElem::ValueSetChanged(used, kinds);
  if (std::find(kinds.begin(), kinds.end(), vstSettleCodes) == kinds.end())
    return;
  if (fSettleCodesView)
    fSettleCodesView->Refresh();
  if (fSecStlCodesView)
    fSecStlCodesView->Refresh();
  fCombo->Reload();
}

void TfrmTransElemSettleCode::RebuildList(TRvsRecord* security) {
  TdlgBaseKQ* dialog = Dialog();
  // A missing service counts as loading, so the value set alone decides. If the service reports no
  // codes for a chosen security, scoAcceptAllUndefined gives the same result; without that option
  // amSecurityCodes applies and leaves the list empty.
  const TSettleCodesResult state = fService ? fService->GetSettleCodesState(security) : scLoading;
  if (state == scLoading ||
      (state == scNotDefined && security && (Options & scoAcceptAllUndefined)))
    fAcceptMode = amValueSet;
  else
    fAcceptMode = amSecurityCodes;
  if (fSettleCodesView)
    fSettleCodesView->Refresh();
  // Codes known by the value set alone (not yet known, or none defined with the accept-all
  // option) come from SETTLECODES, like every list of a dialog with a repo frame.
  if (!(Options & scoNoRepoFrame) || fAcceptMode == amValueSet || !fSecSettleCodes) {
    fCombo->SetListSource(fSettleCodesView);
  } else {
    TRvsParams criteria;
    criteria.Add(QStringLiteral("SECBOARD"), Variant(dialog->EffectiveBoard()));
    criteria.Add(QStringLiteral("SECCODE"), Variant(dialog->EffectiveSec()));
    // With fTransfersOnly set, no criterion is added, so transfer codes appear beside the ordinary
    // ones. Otherwise only rows marked "N" match, provided the table has the column.
    if (!fTransfersOnly && fSecSettleCodes->Columns()->FindColumn(QStringLiteral("TRANSFERSONLY")))
      criteria.Add(QStringLiteral("TRANSFERSONLY"), Variant(QStringLiteral("N")));
    // The filter is set up before the view is created or refreshed, because the view's accept
    // function calls Match on this same object. The view is made once and reused for later
    // securities.
    fSecStlCodeFilter->Setup(&criteria);
    if (!fSecStlCodesView) {
      TParamsFilter* filter = fSecStlCodeFilter.get();
      fSecStlCodesView = fSecSettleCodes->Select(
          OrderOf(fSecSettleCodes, {QStringLiteral("SETTLEDATE"), kSettleCode}), QString(),
          [filter](TRvsView*, TRvsRecord* row, bool& accept) { accept = filter->Match(row); });
    } else {
      fSecStlCodesView->Refresh();
    }
    fCombo->SetListSource(fSecStlCodesView);
  }
  // During initialisation no choice is made here. Afterwards a sole code is chosen by itself,
  // while with several codes a choice that is still listed stays.
  if (!dialog->Initializing()) {
    if (fCombo->RowCount() == 1)
      fCombo->SetItemIndex(0);
    else if (fCombo->ItemIndex() < 0)
      fCombo->SetKeyValue(QString());
  }
}

void TfrmTransElemSettleCode::ChooseDefault(bool clear) {
  // The board's default wins if it is offered, then a sole code. With default B and only A and C
  // offered, nothing is chosen when `clear` is set.
  const Variant preferred =
      ValueSet ? ValueSet->GetDefault(Dialog()->CurrentBoard()) : Variant::Null();
  if (!VarIsEmptyOrNull(preferred) && fCombo->HasKey(VarToStr(preferred)))
    fCombo->SetKeyValue(VarToStr(preferred));
  else if (fCombo->RowCount() == 1)
    fCombo->SetItemIndex(0);
  else if (clear)
    fCombo->SetKeyValue(QString());
}

void TfrmTransElemSettleCode::QuerySecSettleCodesClick() {
  TRvsRecord* security = Dialog()->EffectiveSecRow();
  if (!fService || !security)
    return;
  fSettleCodeReload = true;
  // The chosen code is remembered because the rebuild after the reload may lose it;
  // SettleCodesLoaded puts it back.
  fSettleCodeValue = fCombo->KeyValue();
  fService->ReloadSettleCodes(security);
  // Without this reset, Listen would take the security as already listened to and return without a
  // new request.
  fListeningTo.clear();
  Listen(security);
}

void TfrmTransElemSettleCode::SettleCodesLoaded(bool rebuild, TRvsParams* params) {
  TdlgBaseKQ* dialog = Dialog();
  // The wait is ended before the check below, so an answer for a security the user has since left
  // also lets Listen ask for that one again.
  if (params && fListeningTo == VarToStr(params->Get(QStringLiteral("SECBOARD"))) + u'\t' +
                                    VarToStr(params->Get(QStringLiteral("SECCODE"))))
    fListeningTo.clear();
  // An answer for another board or security must not touch the list now shown.
  if (!params || VarToStr(params->Get(QStringLiteral("SECBOARD"))) != dialog->EffectiveBoard() ||
      VarToStr(params->Get(QStringLiteral("SECCODE"))) != dialog->EffectiveSec())
    return;
  TRvsRecord* security = dialog->EffectiveSecRow();
  if (rebuild)
    RebuildList(security);
  // The remembered code is restored once and then forgotten. If it is no longer offered, the
  // choice is cleared.
  if (!VarIsEmptyOrNull(fSettleCodeValue)) {
    fCombo->SetKeyValue(fCombo->HasKey(VarToStr(fSettleCodeValue)) ? VarToStr(fSettleCodeValue)
                                                                   : QString());
    fSettleCodeValue = Variant();
  }
  // The flag is taken and cleared before the message opens, so the warning belongs to one press of
  // the button and later answers do not repeat it.
  const bool reload = fSettleCodeReload;
  fSettleCodeReload = false;
  if (reload && (!fService || fService->GetSettleCodesState(security) != scFound)) {
    TaskMessageDlg(
        Translator().Translate(u"TransElemSettleCode", u"NoSecSettleCodes",
                               QStringLiteral("No settlement codes defined for security.")),
        zoWarning, {mrClose});
    return;
  }
  dialog->FrameChanged(this, fCombo);
}

// Does nothing here; TfrmTransElemSettleCodeA overrides it to refresh its date.
void TfrmTransElemSettleCode::SettleCodeChanged() {}

// --- TfrmTransElemSettleCodeA

TfrmTransElemSettleCodeA::TfrmTransElemSettleCodeA(TTransControl* parent, const QString& name)
    : TfrmTransElemSettleCode(parent, name) {
  fSettleDate = Add<TTransLabel>(QStringLiteral("SettleDate"));
  fSettleDate->SetCaption(QStringLiteral("Spot date: -|Swap date: -"));
  // One caption carries both prompts, giving "Spot date: -" and "Swap date: -". A caption without
  // the bar would serve for both legs.
  const QStringList prompts = fSettleDate->Caption().split(u'|');
  fSpotDatePrompt = prompts.value(0);
  fSwapDatePrompt = prompts.value(1, fSpotDatePrompt);
}

void TfrmTransElemSettleCodeA::SetSecondLegSettleDate(bool value) {
  fSecondLegSettleDate = value;
  ShowSettleDate();
}

void TfrmTransElemSettleCodeA::SettleCodeChanged() {
  TfrmTransElemSettleCode::SettleCodeChanged();
  ShowSettleDate();
}

void TfrmTransElemSettleCodeA::ShowSettleDate() {
  fShownDate = TDateTime();
  TdlgBaseKQ* dialog = nullptr;
  // An exception from Dialog() is taken as having no dialog, so the leg can be switched at such a
  // time and only the bare prompt is shown.
  try {
    dialog = Dialog();
  } catch (const Exception&) {
    dialog = nullptr;
  }
  const Variant code = lcSettleCode()->KeyValue();
  if (dialog && !code.IsNull()) {
    TDateTime settleDate;
    TDateTime settleDate2;
    const bool found =
        Service() && Service()->GetSettleDate(dialog->EffectiveSecRow(), code, Variant::Null(),
                                              settleDate, &settleDate2, nullptr) == scFound;
    // The row's own date can stand in for the first leg only; a second leg the service does not
    // know stays at 0.
    if (found)
      fShownDate = fSecondLegSettleDate ? settleDate2 : settleDate;
    else if (!fSecondLegSettleDate)
      fShownDate = SettleDate();
  }
  // The prompt is cut at its last dash: "Spot date: -" becomes "Spot date:", and then either the
  // dash or the date is appended.
  QString prompt = fSecondLegSettleDate ? fSwapDatePrompt : fSpotDatePrompt;
  const int dash = int(prompt.lastIndexOf(u'-'));
  if (dash >= 0)
    prompt = prompt.left(dash).trimmed();
  fSettleDate->SetCaption(fShownDate.Value == 0
                              ? prompt + QStringLiteral(" -")
                              : prompt + u' ' +
                                    FormatDateTime(QStringLiteral("dd.mm.yyyy"), fShownDate));
}
