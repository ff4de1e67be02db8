/*
 * Edits the list of one value set by moving records between two views of the same table, the
 * available and the chosen ones. Both views get accept callbacks that test a record against
 * fValues, so a change to the list shows only after the views are refreshed, which the editing
 * methods do themselves. SetValues has to come before Setup, which takes the exclude mode from the
 * list and builds the views with it. A null fValues means that nothing is configured; the first
 * edit that needs a list creates one through EnsureList.
 */
#include "Core/ValueSets/zoValueSetEditDialog.h"

#include "Base/TaskDialogs.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/TarvoLocale/Source/Translate.h"

namespace {

QString Text(const char16_t* key, const QString& defaultText) {
  return Translator().Translate(u"ValueSetConsts", key, defaultText);
}

} // namespace

void CheckValueSetEditable(QObject* owner, const TValueSet* set) {
  // Only the client codes are guarded, and a set without an owner passes, since the broker
  // references are reached through the owner.
  if (!set || set->Id() != vstClientCodes || !set->Owner())
    return;
  const auto* refs = dynamic_cast<const TExternalValueSet*>(set->Owner()->GetSet(vstBrokerRefs));
  if (!refs || refs->FileName().isEmpty())
    return;
  const QString caption = Format(
      Text(u"BrokerRefsCaption", QStringLiteral("Can't define \"%s\" data set")), set->Name());
  const QString message = Format(
      Text(u"BrokerRefsMessage",
           QStringLiteral("\"%s\" data set is already loaded from file.\r\nYou should unload "
                          "\"%0:s\" data set to define \"%s\" data set.")),
      refs->Name(), set->Name());
  ShowTaskDialogEx(owner, QString(), message, {mrOk}, {}, caption, QString(), zoInformation,
                   nullptr, 0, mrOk);
  throw EAbort(QStringLiteral("Operation aborted"));
}

TValueSetEditTexts TValueSetEditTexts::Load() {
  TValueSetEditTexts t;
  t.MultiSelected = Text(u"MultiSelected", QStringLiteral("Selected (common for %d boards):"));
  t.NoSetPrompt = Text(u"NoSetShortPrompt",
                       QStringLiteral("\r\nData set is not configured\r\nAll available records "
                                      "will be shown\r\n\r\nPress \"Add\" or \"Add All\" button "
                                      "to choose records"));
  t.EmptySetPrompt =
      Text(u"EmptySetShortPrompt",
           QStringLiteral("\r\nData set contains 0 records\r\nNo records will be "
                          "shown\r\n\r\nPress \"Clear\" button to use all available "
                          "record\r\n\r\nPress \"Delete\" or \"Delete All\" button to choose "
                          "records"));
  return t;
}

TValueSetEditModel::TValueSetEditModel() : fTexts(TValueSetEditTexts::Load()) {}

// The views go in the body, while the members their callbacks use (fValues, fKeyColumns,
// fSavedFilter) still exist.
TValueSetEditModel::~TValueSetEditModel() {
  delete fSelectedView;
  delete fView;
}

// The copy has no owner, so edits in the dialog do not mark the real set as modified.
void TValueSetEditModel::SetValues(const TValueList* values) {
  fValues.reset();
  if (values) {
    fValues = std::make_unique<TValueList>(nullptr, values->Board());
    fValues->Assign(*values);
  }
}

void TValueSetEditModel::Setup(TRvsView* view, TValueSet* set, const QString& boards,
                               bool allowEmptyPrompt, const Variant& defaultValue) {
  check(view != nullptr && set != nullptr, "TValueSetEditModel.Setup needs a view and a set.");
  fDefault = defaultValue;
  // Without a list the box starts checked, so the first list created will be an exclude list.
  fExcludeBox = !fValues || fValues->ExcludeMode();
  fView = view;
  fSet = set;
  fAllowEmptyPrompt = allowEmptyPrompt;
  fBoards = boards.split(u',', Qt::SkipEmptyParts);
  TRvsTable* table = view->ViewTable();
  fExtSecurity = table->Columns()->FindColumn(QStringLiteral("SYS_EXTERNALSECURITY"));
  fKeyColumns.clear();
  for (const QString& field : set->IdFields())
    fKeyColumns.push_back(table->Columns()->FindColumn(field));
  // Taken before SetOnAccept replaces it below. BaseAccept goes on calling it, so the caller's own
  // rule still holds in both views.
  fSavedFilter = view->OnAccept();
  fSelectedView = table->Select(set->DisplayFields().join(u','), set->Filter(),
                                [this](TRvsView*, TRvsRecord* record, bool& accept) {
                                  accept = fValues && BaseAccept(record) &&
                                           fValues->Contains(RecordKey(record));
                                });
  // The opposite of the test above: by these callbacks an eligible record goes to one side only,
  // and to this one while there is no list.
  view->SetOnAccept([this](TRvsView*, TRvsRecord* record, bool& accept) {
    accept = BaseAccept(record) && !(fValues && fValues->Contains(RecordKey(record)));
  });
  view->Refresh();
  // Counted once, after the new callback has taken effect; records moved later do not change it.
  fAllRecordCount = view->Count();
  UpdateState();
}

QString TValueSetEditModel::RecordKey(TRvsRecord* record) const {
  return ValueSetRecordKey(record, fKeyColumns);
}

bool TValueSetEditModel::BaseAccept(TRvsRecord* record) const {
  if (fExtSecurity && !record->GetIsNullC(fExtSecurity))
    return false;
  bool accept = true;
  if (fSavedFilter)
    fSavedFilter(fView, record, accept);
  return accept;
}

// Two boards give "Selected (common for 2 boards):"; a single board gives an empty title.
QString TValueSetEditModel::SelectedTitle() const {
  return fBoards.size() > 1 ? Format(fTexts.MultiSelected, int(fBoards.size())) : QString();
}

QString TValueSetEditModel::Caption(const QString& formCaption) const {
  const QString setName = fSet ? fSet->Name() : QString();
  TRvsStore* store = fView ? fView->ViewTable()->Store() : nullptr;
  TRvsTable* boards = store ? store->FindTable(QStringLiteral("BOARDS")) : nullptr;
  TRvsTableRecordList* records = boards ? boards->Records() : nullptr;
  if (!records || records->Count() < 2)
    return Format(QStringLiteral("%s - %s"), formCaption, setName);
  TRvsColumn* idColumn = boards->Columns()->FindColumn(QStringLiteral("BOARDID"));
  if (!idColumn)
    idColumn = boards->Columns()->FindColumn(QStringLiteral("SECBOARD"));
  TRvsColumn* nameColumn = boards->Columns()->FindColumn(QStringLiteral("BOARDNAME"));
  QStringList names;
  for (const QString& board : fBoards) {
    QString name = board;
    // The loop does not run when either column is missing, and the board's identifier then stands
    // as its name.
    for (int i = 0; idColumn && nameColumn && i < records->Count(); ++i) {
      auto* record = static_cast<TRvsRecord*>(records->GetItem(i));
      if (record->GetDataC(idColumn).AsString() == board) {
        name = record->GetDataC(nameColumn).AsString();
        break;
      }
    }
    names.append(name);
  }
  return Format(QStringLiteral("%s - %s - %s"), formCaption, setName,
                names.join(QStringLiteral(", ")));
}

QStringList TValueSetEditModel::AvailableKeys() const {
  return ValueSetViewKeys(fView, fKeyColumns);
}

QStringList TValueSetEditModel::SelectedKeys() const {
  return ValueSetViewKeys(fSelectedView, fKeyColumns);
}

// Takes the list as a parameter because SetExcludeMode builds a second one beside fValues. In
// exclude mode with records A, B and C the new list stores all three; adding B then takes B out
// and leaves A and C excluded.
void TValueSetEditModel::EnsureList(std::unique_ptr<TValueList>& list) const {
  if (list)
    return;
  list = std::make_unique<TValueList>(nullptr, fBoards.join(u','));
  list->SetExcludeMode(fExcludeBox);
  if (fExcludeBox)
    FillFromTable(*list, false);
}

// Goes through the table's records and not a view's, so it reaches both available and chosen ones.
// With `admittedByOld`, fValues must still be the old list.
void TValueSetEditModel::FillFromTable(TValueList& list, bool admittedByOld) const {
  TRvsTableRecordList* records = fView->ViewTable()->Records();
  for (int i = 0; i < records->Count(); ++i) {
    auto* record = static_cast<TRvsRecord*>(records->GetItem(i));
    if (!BaseAccept(record))
      continue;
    const QString key = RecordKey(record);
    if (!admittedByOld)
      list.Exclude(key);
    else if (fValues && fValues->Contains(key))
      list.Include(key);
  }
}

void TValueSetEditModel::UpdateState() {
  if (fValues && (!fValues->Empty() || !fAllowEmptyPrompt))
    fPrompt.clear();
  else
    fPrompt = fValues ? fTexts.EmptySetPrompt : fTexts.NoSetPrompt;
  // A false flag from Setup hides the prompt for an empty list only until the next call; the
  // prompt for a missing list is not affected.
  fAllowEmptyPrompt = true;
}

void TValueSetEditModel::RefreshLists() {
  UpdateState();
  fView->Refresh();
  fSelectedView->Refresh();
  // A default the list no longer admits is cleared at once.
  if (fValues && !fDefault.AsString().isEmpty() && !fValues->Contains(fDefault.AsString()))
    fDefault = Variant();
}

void TValueSetEditModel::SetDefault(const Variant& value) {
  fDefault = value.AsString().isEmpty() ? Variant() : value;
}

bool TValueSetEditModel::Add(const std::vector<int>& availableRows) {
  QStringList keys;
  for (int row : availableRows)
    if (row >= 0 && row < fView->Count())
      keys.append(RecordKey(fView->Records()->GetItem(row)));
  bool changed = false;
  for (const QString& key : keys) {
    // Inside the loop, so that a call without a valid row leaves the set not configured.
    EnsureList(fValues);
    // Include stands before `|| changed`: the other way round, the first success would skip the
    // remaining keys.
    changed = fValues->Include(key) || changed;
  }
  if (changed)
    RefreshLists();
  return changed;
}

bool TValueSetEditModel::Remove(const std::vector<int>& selectedRows) {
  if (!fValues)
    return false;
  QStringList keys;
  for (int row : selectedRows)
    if (row >= 0 && row < fSelectedView->Count())
      keys.append(RecordKey(fSelectedView->Records()->GetItem(row)));
  bool changed = false;
  for (const QString& key : keys)
    changed = fValues->Exclude(key) || changed;
  if (changed)
    RefreshLists();
  return changed;
}

// In exclude mode this removes the exclusions of the available records, so records that appear
// later are admitted too; an include list stores each key and does not admit later ones.
void TValueSetEditModel::AddAll() {
  EnsureList(fValues);
  const QStringList keys = AvailableKeys();
  for (const QString& key : keys)
    fValues->Include(key);
  RefreshLists();
}

void TValueSetEditModel::DeleteAll() {
  EnsureList(fValues);
  // Only an include list may be cleared: an exclude list without values would admit everything, so
  // there each eligible record is excluded instead.
  if (!fValues->ExcludeMode())
    fValues->Clear();
  else
    FillFromTable(*fValues, false);
  RefreshLists();
}

void TValueSetEditModel::Clear() {
  fValues.reset();
  RefreshLists();
}

void TValueSetEditModel::SetExcludeMode(bool value) {
  fExcludeBox = value;
  if (!fValues || fValues->ExcludeMode() == value)
    return;
  // The old list is needed to decide what the new one admits, so it is replaced only at the end.
  // With records A, B and C, an include list holding A becomes an exclude list holding B and C,
  // and back.
  std::unique_ptr<TValueList> created;
  EnsureList(created);
  FillFromTable(*created, true);
  fValues = std::move(created);
  UpdateState();
  fView->Refresh();
  fSelectedView->Refresh();
}

bool TValueSetEditModel::CanDeleteAll() const {
  // Without a list every record is admitted, and DeleteAll can still turn that into a list that
  // admits none.
  if (!fValues)
    return true;
  if (!fValues->ExcludeMode())
    return !fValues->Empty();
  return fSelectedView && fSelectedView->Count() > 0;
}

bool TValueSetEditModel::CanAddAll() const {
  return fView && fView->Count() > 0;
}
