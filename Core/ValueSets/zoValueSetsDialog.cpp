/*
 * Loads and saves value sets and keeps the state of the page that edits them per board.
 * TValueSetsModel copies the caller's sets, and nearly every edit ends in UpdateView, which
 * derives the chosen boards, the current table, the key columns, the common keys and the common
 * list in that order, each step using the ones before it. Page, Prompt, SelectView and the
 * enabling checks then read that derived state. File sets keep their records in store tables, so
 * LoadExternalValueSet fills a table and TExtValueSets counts its records per board. Those counts
 * must be refreshed after a table changes and before UpdateView reads them.
 */
#include "Core/ValueSets/zoValueSetsDialog.h"

#include "Base/DialogParams.h"
#include "Base/TaskDialogs.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/TarvoLocale/Source/Translate.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <unordered_set>

namespace {

const QString kSection = QStringLiteral("ValueSetConsts");

QString Text(const char16_t* key, const QString& defaultText) {
  return Translator().Translate(kSection, key, defaultText);
}

// Looks the name up under "FileName" plus the set's id text and passes the set's own name as the
// default text.
QString KindName(const TValueSet* set) {
  return Translator().Translate(kSection, QStringLiteral("FileName") + set->IdAsText(),
                                set->Name());
}

// Null when there is no store or the store finds no such table. EmptyTable, TExtValueSets::Update
// and UpdateView depend on this answer to run without a store.
TRvsTable* TableOf(TRvsStore* store, const TValueSet* set) {
  return store ? store->FindTable(set->TableName()) : nullptr;
}

void EmptyTable(TRvsStore* store, const TValueSet* set) {
  if (TRvsTable* table = TableOf(store, set))
    table->Clear();
}

} // namespace

// --- The data-sets file -------------------------------------------------------------------

void SaveDataSets(TValueSets& sets, const QString& fileName) {
  TXmlDocument document(QStringLiteral("datasets"));
  TXmlNode root = document.DocumentElement();
  sets.Save(root);
  TXmlSaveOptions options;
  options.Encoding = TXmlEncoding::Utf8;
  options.Bom = true;
  document.SaveToFile(fileName, options);
}

bool FileSetFileAllowed(const QString& fileName, const QStringList& folders) {
  const QFileInfo info(fileName);
  if (!info.exists() || !info.isFile())
    return false;
  // The canonical path has symbolic links resolved, so a link inside an allowed folder is judged
  // by where its target lies. An empty result means the path could not be resolved and counts as a
  // refusal.
  const QString target = info.canonicalFilePath();
  if (target.isEmpty() || !QFileInfo(target).isFile())
    return false;
  const QStringList roots = folders.isEmpty() ? QStringList{QDir::homePath()} : folders;
  for (const QString& root : roots) {
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    // A root that does not exist has an empty canonical path. Without this skip its prefix would
    // become "/" and match every absolute path.
    if (canonicalRoot.isEmpty())
      continue;
    // The closing slash makes the comparison stop at a folder boundary: root "/data/a" accepts
    // "/data/a/x.txt" but not "/data/ab/x.txt". A root that is itself "/" already ends in one and
    // must not get a second.
    const QString prefix = canonicalRoot.endsWith(u'/') ? canonicalRoot : canonicalRoot + u'/';
    if (target.startsWith(prefix))
      return true;
  }
  return false;
}

bool LoadDataSets(TValueSets& sets, const QString& fileName, QObject* owner, TRvsStore* store,
                  TExtValueSets* counts, const QStringList& fileFolders) {
  // The file is read into a copy that starts with the present content, and the copy is assigned
  // back only after Load returns. A wrong root or an exception on the way therefore leaves the
  // caller's sets as they were.
  TValueSets temp;
  temp.CopyFrom(sets);
  const TXmlDocument document = TXmlDocument::LoadFromFile(fileName);
  const TXmlNode root = document.DocumentElement();
  if (!root || root.Name() != QStringLiteral("datasets")) {
    ShowTaskDialogEx(owner, QString(), QString(), {mrOk}, {},
                     Text(u"BadValueSetFile", QStringLiteral("Invalid data sets file format")),
                     QString(), zoError, nullptr, 0, mrOk);
    return false;
  }
  temp.Load(&root);
  sets.CopyFrom(temp);
  // Runs after the assignment because the loop changes the sets in place: the pointers have to
  // come from the caller's list and not from temp.
  for (int i = 0; i < sets.Count(); ++i) {
    auto* external = dynamic_cast<TExternalValueSet*>(sets.GetByIndex(i));
    if (!external)
      continue;
    bool loaded = false;
    const QString file = external->FileName();
    if (!file.isEmpty()) {
      if (FileSetFileAllowed(file, fileFolders)) {
        loaded = LoadExternalValueSet(owner, external, file, store, false);
      } else {
        ShowTaskDialogEx(
            owner, QString(),
            Format(
                Text(u"FileOutsideFolders", QStringLiteral("The file is not a regular file in the "
                                                           "user's folders.")),
                file),
            {mrOk}, {},
            Format(Text(u"FileLoadError", QStringLiteral("Error loading %s file \"%s\"")),
                   KindName(external), file),
            QString(), zoError, nullptr, 0, mrOk);
        // A refused file also loses its name, so the page asks for a file. A file that was allowed
        // but failed to load keeps its name here, and the page reports it as a file without
        // records.
        external->SetFileName(QString());
      }
    }
    // Reached for sets without a file name, for refused files and for failed loads. The set and
    // its table are emptied together so that records of an earlier file do not remain.
    if (!loaded) {
      external->Clear(false);
      EmptyTable(store, external);
    }
    // The index is passed on as it is, so the counts object must be built over this same list of
    // sets. It has to follow the load or the emptying, since it counts what the table holds now.
    if (counts)
      counts->Update(i);
  }
  return true;
}

// With 25 rejected lines and a limit of 20, the result is the first 20 lines and a closing "...",
// which is not counted in the limit. Empty input gives an empty string.
QString PrintableExcerpt(const QString& errors, int maxLines) {
  QStringList lines = errors.split(u'\n');
  // Text that ends in a line feed splits into one extra empty entry. Removing it keeps exactly 20
  // terminated lines from being treated as 21 and cut.
  if (!lines.isEmpty() && lines.back().isEmpty())
    lines.removeLast();
  const bool cut = lines.size() > maxLines;
  if (cut)
    lines = lines.mid(0, maxLines);
  for (QString& line : lines) {
    // The carriage return of a CR LF ending goes first; otherwise the control character pass below
    // would turn it into a trailing space.
    if (line.endsWith(u'\r'))
      line.chop(1);
    if (line.size() > 200)
      line = line.left(200) + QStringLiteral("...");
    for (QChar& c : line)
      if (c.unicode() < 0x20 && c != u'\t')
        c = u' ';
  }
  if (cut)
    lines.append(QStringLiteral("..."));
  return lines.join(u'\n');
}

// The record count of the table after the load is compared with the number of records read, and
// the difference is what was rejected. A thrown Exception is shown to the user and becomes a false
// result, so callers need to test only the return value.
bool LoadExternalValueSet(QObject* owner, TExternalValueSet* set, const QString& fileName,
                          TRvsStore* store, bool showAlways) {
  check(set != nullptr, "LoadExternalValueSet needs a set.");
  const QString kind = KindName(set);
  bool result = false;
  try {
    TRvsTable* table = store ? store->GetTable(set->TableName()) : nullptr;
    check(table != nullptr, "LoadExternalValueSet needs a store.");
    QString errors;
    const int read = set->LoadFromFile(owner, fileName, store, errors);
    const int loaded = table->Records()->Count();
    // With 120 read and 118 loaded the dialog appears even for a quiet load, with the warning
    // icon. With 120 and 120 it appears only when showAlways is set, with the information icon.
    if (read > loaded || showAlways) {
      const QString title =
          Format(Text(u"ExtFileLoadResult", QStringLiteral("%s file \"%s\"")), kind, fileName);
      // The plural forms are chosen first, using the same two numbers in the same order; Format
      // then fills in the numbers themselves. A translated text has to keep that order.
      const QString stats = Format(
          FormatPlurals(Text(u"ExtFileLoadStats", QStringLiteral("%d %[record;records] read, %d "
                                                                 "%[record;records] loaded.")),
                        {read, loaded}),
          read, loaded);
      // Stays null when nothing was reported, so the dialog gets no memo for an empty error text.
      std::unique_ptr<TDialogParameter> memo;
      if (!errors.isEmpty())
        memo = std::make_unique<TdpMemo>(PrintableExcerpt(errors), false);
      ShowTaskDialogEx(owner, QString(), stats, {mrOk}, {}, std::move(memo), nullptr, title,
                       QString(), read != loaded ? zoWarning : zoInformation, nullptr, 0, mrOk);
    }
    result = true;
  } catch (const Exception& error) {
    ShowTaskDialogEx(owner, QString(), error.Message(), {mrOk}, {},
                     Format(Text(u"FileLoadError", QStringLiteral("Error loading %s file \"%s\"")),
                            kind, fileName),
                     QString(), zoError, nullptr, 0, mrOk);
  }
  // Placed after the try block so that it runs for a successful load and for a caught failure
  // alike: in both cases the table may no longer hold the records that the lists and defaults
  // refer to.
  set->Cleanup();
  // A change of the broker references also resets the client codes set of the same owner. A set
  // without an owner has no such neighbour to reset.
  if (set->Id() == vstBrokerRefs && set->Owner())
    if (TValueSet* clients = set->Owner()->GetSet(vstClientCodes)) {
      clients->ClearWholeList();
      clients->Clear(true);
    }
  return result;
}

// --- Record counts ------------------------------------------------------------------------

TExtValueSets::TExtValueSets(TRvsStore* store, TValueSets* valueSets)
    : fStore(store), fValueSets(valueSets), fCounts(size_t(valueSets->Count())) {
  for (int i = 0; i < valueSets->Count(); ++i)
    Update(i);
}

void TExtValueSets::Update(int index) {
  if (index < 0 || index >= fValueSets->Count())
    return;
  // The list of sets can change length after construction, so the vector is brought to the same
  // size before it is indexed.
  if (size_t(fValueSets->Count()) != fCounts.size())
    fCounts.resize(size_t(fValueSets->Count()));
  TExtValueCount& count = fCounts[size_t(index)];
  // The entry is reset before the early returns below, so a set that is not a file set, or whose
  // table is missing, ends with zero counts instead of old ones.
  count = {};
  const TValueSet* set = fValueSets->GetByIndex(index);
  if (!dynamic_cast<const TExternalValueSet*>(set))
    return;
  TRvsTable* table = TableOf(fStore, set);
  if (!table)
    return;
  TRvsColumn* column = table->Columns()->FindColumn(QStringLiteral("SECBOARD"));
  TRvsTableRecordList* records = table->Records();
  for (int i = 0; i < records->Count(); ++i) {
    auto* record = static_cast<TRvsRecord*>(records->GetItem(i));
    // Without a SECBOARD column the board is empty for every record, and the whole table is
    // counted as common to all boards.
    const QString board = column ? record->GetDataC(column).AsString() : QString();
    if (board.isEmpty())
      ++count.CommonBoardCount;
    else
      ++count.Boards[board];
  }
}

int TExtValueSets::BoardCount(int index, const QString& board) const {
  if (index < 0 || size_t(index) >= fCounts.size())
    return -1;
  const TExtValueCount& count = fCounts[size_t(index)];
  const auto it = count.Boards.find(board);
  // With 3 common records and 5 of its own a board gets 8; a board that is not in the map still
  // gets the 3. Callers test for more than zero, so the -1 that replaces zero reads as no records.
  const int result = count.CommonBoardCount + (it == count.Boards.end() ? 0 : it->second);
  return result == 0 ? -1 : result;
}

// --- Texts --------------------------------------------------------------------------------

TValueSetsTexts TValueSetsTexts::Load() {
  TValueSetsTexts t;
  t.SelectedTitle = Text(u"Selected", QStringLiteral("Selected:"));
  t.MultiSelectedTitle = Text(u"MultiSelected", QStringLiteral("Selected (common for %d boards):"));
  t.FileName = Text(u"FileName", QStringLiteral("%s File Name:"));
  t.NoSetPrompt =
      Text(u"NoSetPrompt", QStringLiteral("\r\nData set for the board(s) is not configured\r\nAll "
                                          "available records will be shown\r\n\r\nClick \"Edit\" "
                                          "button to choose records"));
  t.NoBoardPrompt = Text(u"NoSelBoardPrompt", QStringLiteral("\r\nSelect board(s) first"));
  t.EmptySetPrompt =
      Text(u"EmptySetPrompt",
           QStringLiteral("\r\nData set for the board(s) contains 0 records\r\nNo records will "
                          "be shown\r\n\r\nClick \"Clear\" button to use all available "
                          "record\r\n\r\nClick \"Edit\" button to choose records"));
  t.NoExtFile = Text(u"NoExtFile", QStringLiteral("\rFile is not loaded\r\rClick \"Browse\" "
                                                  "button to load a file"));
  t.EmptyExtFile =
      Text(u"EmptyExtFile", QStringLiteral("\rFile is loaded\r\rNo records for the board exist"));
  t.HasValueSet = Text(u"HasValueSet", QStringLiteral(" Yes "));
  t.OpenDlgTitle = Text(u"OpenDlgTitle", QStringLiteral("Load %s File"));
  return t;
}

// --- The page -----------------------------------------------------------------------------

TValueSetsModel::TValueSetsModel(const TValueSets& sets, TRvsStore* store)
    : fStore(store), fTexts(TValueSetsTexts::Load()) {
  fValueSets.CopyFrom(sets);
  // Clearing the flag after the copy makes Modified on the copy reflect only what is changed
  // through this model.
  fValueSets.ClearModified();
  // The counts are taken over the private copy, so the copy must be filled first: the constructor
  // sizes itself by the number of sets and counts each of them at once.
  fExtValueSets = std::make_unique<TExtValueSets>(fStore, &fValueSets);
  ReloadBoards();
}

TValueSetsModel::~TValueSetsModel() = default;

// Fills two parallel lists in which one row number addresses both the identifier and the name. The
// rows in fChosen are positions in these lists and are not adjusted here, so the choice has to be
// made again through SetChosen or Open after a later reload.
void TValueSetsModel::ReloadBoards() {
  fBoardIds.clear();
  fBoardNames.clear();
  TRvsTable* boards = fStore ? fStore->FindTable(QStringLiteral("BOARDS")) : nullptr;
  if (!boards)
    return;
  const bool hasName = boards->Columns()->FindColumn(QStringLiteral("BOARDNAME")) != nullptr;
  const bool hasStatus = boards->Columns()->FindColumn(QStringLiteral("SYS_USERSTATUS")) != nullptr;
  // Name order and the status filter are used only when the table has those columns. Without them
  // the view is requested with an empty order or filter, and the identifier serves as the name.
  std::unique_ptr<TRvsView> view(
      boards->Select(hasName ? QStringLiteral("BOARDNAME") : QString(),
                     hasStatus ? QStringLiteral("SYS_USERSTATUS") : QString()));
  const QString idName = boards->Columns()->FindColumn(QStringLiteral("BOARDID"))
                             ? QStringLiteral("BOARDID")
                             : QStringLiteral("SECBOARD");
  for (int i = 0; i < view->Count(); ++i) {
    TRvsRecord* record = view->Records()->GetItem(i);
    fBoardIds.push_back(record->GetDataN(idName).AsString());
    fBoardNames.push_back(hasName ? record->GetDataN(QStringLiteral("BOARDNAME")).AsString()
                                  : fBoardIds.back());
  }
}

int TValueSetsModel::BoardIndex(const QString& boardId) const {
  const auto it = std::find(fBoardIds.begin(), fBoardIds.end(), boardId);
  return it == fBoardIds.end() ? -1 : int(it - fBoardIds.begin());
}

// False only when the list consists of exactly one set and that set is the securities set;
// SetChosen then keeps a single row.
bool TValueSetsModel::MultiSelect() const {
  return !(fValueSets.Count() == 1 && fValueSets.GetByIndex(0)->Id() == vstSecs);
}

void TValueSetsModel::Open(const QString& valueSet, const QString& boardId,
                           bool singleBoardMarket) {
  // An empty or unknown set id leaves the first set current. An unknown board leaves nothing
  // chosen, which brings up the prompt to select a board. On a single-board market boardId is
  // ignored.
  fCurrentIndex = 0;
  for (int i = 0; i < fValueSets.Count(); ++i)
    if (!valueSet.isEmpty() && fValueSets.GetByIndex(i)->IdAsText() == valueSet)
      fCurrentIndex = i;
  fChosen.clear();
  if (singleBoardMarket) {
    if (BoardCount() > 0)
      fChosen.push_back(0);
  } else if (!boardId.isEmpty()) {
    const int row = BoardIndex(boardId);
    if (row >= 0)
      fChosen.push_back(row);
  }
  UpdateView(false);
}

// Null for an index outside the list, which is how SetCurrentIndex can store its argument
// unchecked.
TValueSet* TValueSetsModel::CurrentSet() const {
  return fCurrentIndex >= 0 && fCurrentIndex < fValueSets.Count()
             ? fValueSets.GetByIndex(fCurrentIndex)
             : nullptr;
}

void TValueSetsModel::SetCurrentIndex(int index) {
  fCurrentIndex = index;
  UpdateView(true);
}

void TValueSetsModel::SetChosen(const std::vector<int>& rows) {
  fChosen.clear();
  // Rows outside the list are dropped silently, and without multiple selection only the first
  // valid row is kept. With 5 boards, {7, 2, 3} becomes {2, 3}, or just {2} in the single mode.
  for (int row : rows)
    if (row >= 0 && row < BoardCount() && (MultiSelect() || fChosen.empty()))
      fChosen.push_back(row);
  UpdateView(false);
}

QString TValueSetsModel::RecordKey(TRvsRecord* record) const {
  return ValueSetRecordKey(record, fKeyColumns);
}

// RecordKey depends on these columns, so they must be set for the current table before any key is
// built or compared. A current table implies a current set, because UpdateView looks up a table
// only for a set that exists; that is why CurrentSet is used here without a null check.
void TValueSetsModel::SetupKeyColumns() {
  fKeyColumns.clear();
  fBoardColumn = nullptr;
  if (!fCurrentTable)
    return;
  for (const QString& field : CurrentSet()->IdFields())
    fKeyColumns.push_back(fCurrentTable->Columns()->FindColumn(field));
  fBoardColumn = fCurrentTable->Columns()->FindColumn(QStringLiteral("SECBOARD"));
}

// With several boards chosen, only records of the first one in sorted order can pass, and only
// when their key also occurs on all the others. A common record is thus represented by the first
// board's copy: with A and B chosen, a record of A passes if B has its key, and B's own record
// does not.
bool TValueSetsModel::BoardFilter(TRvsRecord* record) {
  if (fSelectedBoards.isEmpty())
    return false;
  const QString board = fBoardColumn ? record->GetDataC(fBoardColumn).AsString() : QString();
  // In a file set an empty board means the record belongs to every board, so it needs no
  // comparison with the chosen ones. In other sets an empty board is treated like any other value.
  if (FileMode() && board.isEmpty())
    return true;
  if (board != fSelectedBoards.front())
    return false;
  return fSelectedBoards.size() < 2 || fCommonKeys.count(RecordKey(record)) > 0;
}

bool TValueSetsModel::SelectedAccept(TRvsRecord* record) {
  if (CurrentSet()->BoardDependent() && !BoardFilter(record))
    return false;
  // No common list means that no chosen board restricts the set, so every record that passed the
  // board rule is accepted.
  return !fValueList || fValueList->Contains(RecordKey(record));
}

TRvsView* TValueSetsModel::SelectView(bool selected) {
  if (!fCurrentTable)
    return nullptr;
  const TValueSet* set = CurrentSet();
  // The callback stays empty for a set that does not depend on boards when all records are wanted;
  // the set's own filter is then the only condition. The other callbacks read the model's state
  // when they are called, so that state must be up to date.
  TRvsAcceptRecordEvent accept;
  if (selected)
    accept = [this](TRvsView*, TRvsRecord* record, bool& ok) { ok = SelectedAccept(record); };
  else if (set->BoardDependent())
    accept = [this](TRvsView*, TRvsRecord* record, bool& ok) { ok = BoardFilter(record); };
  return fCurrentTable->Select(set->DisplayFields().join(u','), set->Filter(), accept);
}

QStringList TValueSetsModel::Keys(TRvsView* view) {
  return ValueSetViewKeys(view, fKeyColumns);
}

// Merges the lists of the chosen boards into one that admits a key only if every board admits it.
// It needs the selected boards, key columns and common keys of the current set, so UpdateView
// calls it after preparing them.
void TValueSetsModel::BuildCommonList() {
  fValueList.reset();
  TValueSet* set = CurrentSet();
  bool defaultsCommon = true;
  bool anyList = false;
  bool allExclude = true;
  fDefaultValue = Variant();
  for (int i = 0; i < fSelectedBoards.size(); ++i) {
    const QString& board = fSelectedBoards.at(i);
    const Variant value = set->GetDefault(board);
    if (i == 0)
      fDefaultValue = value;
    else if (value.AsString() != fDefaultValue.AsString() ||
             value.IsEmpty() != fDefaultValue.IsEmpty())
      defaultsCommon = false;
    if (const TValueList* list = set->GetList(board)) {
      anyList = true;
      if (!list->ExcludeMode())
        allExclude = false;
    }
  }
  if (!defaultsCommon)
    fDefaultValue = Variant();
  // The common list stays null when no chosen board has a list, which Page reports as not
  // configured. That differs from a list that exists but is empty.
  if (!anyList || !fCurrentTable)
    return;
  fValueList = std::make_unique<TValueList>(nullptr, QString());
  // The result is an exclude list only if every list found is one. If A excludes key 1 and B has
  // no list, it excludes 1. If A includes 1 and 2 while B excludes 2, it is an include list
  // holding just 1.
  fValueList->SetExcludeMode(allExclude);
  std::vector<const TValueList*> lists;
  for (const QString& board : fSelectedBoards)
    lists.push_back(set->GetList(board));
  // Lists of different modes cannot be merged directly, so each record the boards have in common
  // is tested against all of them. A board without a list admits everything.
  std::unique_ptr<TRvsView> view(SelectView(false));
  for (int i = 0; i < view->Count(); ++i) {
    const QString key = RecordKey(view->Records()->GetItem(i));
    const bool admitted = std::all_of(lists.begin(), lists.end(), [&](const TValueList* list) {
      return !list || list->Contains(key);
    });
    if (admitted)
      fValueList->Include(key);
    else if (allExclude)
      fValueList->Exclude(key);
  }
}

void TValueSetsModel::UpdateView(bool updateCounts) {
  fSelectedBoards.clear();
  for (int row : fChosen)
    fSelectedBoards.append(fBoardIds.at(size_t(row)));
  // The order decides which board is the first one in BoardFilter and which bit a board gets
  // below, so it must be fixed before either is used.
  fSelectedBoards.sort();
  TValueSet* set = CurrentSet();
  fCurrentTable = set ? TableOf(fStore, set) : nullptr;
  SetupKeyColumns();
  // Emptied even when the block below is skipped, so keys of the previous set or board choice are
  // not left behind.
  fCommonKeys.clear();
  if (set && fCurrentTable && set->BoardDependent() && fSelectedBoards.size() > 1 && fBoardColumn) {
    // The keys present on every other chosen board: a record of the first board is shown
    // only when it stands on all of them.
    std::map<QString, int> seen;
    TRvsTableRecordList* records = fCurrentTable->Records();
    for (int i = 0; i < records->Count(); ++i) {
      auto* record = static_cast<TRvsRecord*>(records->GetItem(i));
      const QString board = record->GetDataC(fBoardColumn).AsString();
      const int position = int(fSelectedBoards.indexOf(board));
      // Each further board has its own bit. With A, B and C chosen, B sets 2 and C sets 4, so a
      // key is common when its mask is 6. Position 0 is the first board, whose records BoardFilter
      // tests directly, and -1 is a board that was not chosen.
      if (position > 0)
        seen[RecordKey(record)] |= 1 << std::min(position, 30);
    }
    int all = 0;
    for (int position = 1; position < fSelectedBoards.size(); ++position)
      all |= 1 << std::min(position, 30);
    for (const auto& [key, mask] : seen)
      if (mask == all)
        fCommonKeys.insert(key);
  }
  if (set)
    BuildCommonList();
  // Must come before the block below, which decides from these counts whether a file set has
  // anything to show.
  if (updateCounts)
    fExtValueSets->Update(fCurrentIndex);
  const auto* external = dynamic_cast<const TExternalValueSet*>(set);
  if (external) {
    fSelectedListActive =
        !external->FileName().isEmpty() &&
        std::any_of(fSelectedBoards.begin(), fSelectedBoards.end(), [&](const QString& board) {
          return fExtValueSets->BoardCount(fCurrentIndex, board) > 0;
        });
  } else {
    // An empty include list shows the empty-set prompt instead of an empty grid.
    fSelectedListActive = fValueList && !fValueList->Empty();
  }
}

bool TValueSetsModel::DefaultsActive() const {
  return CurrentSet() && CurrentSet()->HasDefaults();
}

bool TValueSetsModel::FileMode() const {
  return dynamic_cast<const TExternalValueSet*>(CurrentSet()) != nullptr;
}

// The order of the tests matters: a missing board choice is reported before the state of the file
// or list. A file set with a name but no records for the chosen boards gives EmptyFile, and one
// without a name gives NoFile.
TValueSetsPage TValueSetsModel::Page() const {
  if (fSelectedListActive && !fSelectedBoards.isEmpty())
    return TValueSetsPage::List;
  if (fSelectedBoards.isEmpty())
    return TValueSetsPage::NoBoard;
  if (const auto* external = dynamic_cast<const TExternalValueSet*>(CurrentSet()))
    return external->FileName().isEmpty() ? TValueSetsPage::NoFile : TValueSetsPage::EmptyFile;
  return fValueList ? TValueSetsPage::EmptySet : TValueSetsPage::NotConfigured;
}

QString TValueSetsModel::Prompt() const {
  switch (Page()) {
  case TValueSetsPage::NoBoard:
    return fTexts.NoBoardPrompt;
  case TValueSetsPage::NotConfigured:
    return fTexts.NoSetPrompt;
  case TValueSetsPage::EmptySet:
    return fTexts.EmptySetPrompt;
  case TValueSetsPage::NoFile:
    return fTexts.NoExtFile;
  case TValueSetsPage::EmptyFile:
    return fTexts.EmptyExtFile;
  case TValueSetsPage::List:
    break;
  }
  return {};
}

QString TValueSetsModel::SelectedTitle() const {
  return fSelectedBoards.size() < 2
             ? fTexts.SelectedTitle
             : Format(fTexts.MultiSelectedTitle, int(fSelectedBoards.size()));
}

QString TValueSetsModel::FileNameKind() const {
  return CurrentSet() ? KindName(CurrentSet()) : QString();
}

QString TValueSetsModel::FileNameCaption() const {
  return CurrentSet() ? Format(fTexts.FileName, KindName(CurrentSet())) : QString();
}

// A default alone is enough for a board to count, as is a list, even an empty one, or for file
// sets at least one record. With three boards chosen, two configured give 1 and all three give 2.
int TValueSetsModel::TabImage(int index) const {
  if (index < 0 || index >= fValueSets.Count() || fSelectedBoards.isEmpty())
    return 0;
  const TValueSet* set = fValueSets.GetByIndex(index);
  const bool external = dynamic_cast<const TExternalValueSet*>(set) != nullptr;
  int count = 0;
  for (const QString& board : fSelectedBoards) {
    const bool has =
        !set->GetDefault(board).IsEmpty() ||
        (external ? fExtValueSets->BoardCount(index, board) > 0 : set->GetList(board) != nullptr);
    if (has)
      ++count;
  }
  if (count == 0)
    return 0;
  return count == fSelectedBoards.size() ? 2 : 1;
}

bool TValueSetsModel::BoardHasSettings(const QString& board) const {
  for (int i = 0; i < fValueSets.Count(); ++i) {
    const TValueSet* set = fValueSets.GetByIndex(i);
    // No check of the set's kind is needed here: the counts of a set that is not a file set stay
    // at zero, and BoardCount answers -1 for them.
    if (set->GetList(board) || !set->GetDefault(board).IsEmpty() ||
        fExtValueSets->BoardCount(i, board) > 0)
      return true;
  }
  return false;
}

QString TValueSetsModel::BoardDetail(const QString& board) const {
  const TValueSet* set = CurrentSet();
  if (!set)
    return {};
  if (dynamic_cast<const TExternalValueSet*>(set)) {
    const int count = fExtValueSets->BoardCount(fCurrentIndex, board);
    return count > 0 ? Format(fTexts.HasValueSet, count) : QString();
  }
  // An exclude list passes -1 in place of a count, since its size says nothing about how many
  // records are admitted. A board with only a default gets no text, although TabImage counts it.
  if (const TValueList* list = set->GetList(board))
    return Format(fTexts.HasValueSet, list->ExcludeMode() ? -1 : list->ValueCount());
  return {};
}

// A value with empty text is stored as an unset default. The view is not rebuilt here, which is
// why fDefaultValue is assigned directly. A current set must exist when boards are chosen.
void TValueSetsModel::SetDefault(const Variant& value) {
  fDefaultValue = value.AsString().isEmpty() ? Variant() : value;
  for (const QString& board : fSelectedBoards)
    CurrentSet()->SetDefault(board, fDefaultValue);
}

void TValueSetsModel::ApplyEdit(const TValueList* values, const Variant& defaultValue) {
  TValueSet* set = CurrentSet();
  for (const QString& board : fSelectedBoards) {
    set->SetList(board, values);
    set->SetDefault(board, defaultValue.AsString().isEmpty() ? Variant() : defaultValue);
    // Comes last because the default has to be checked against the list and the default that were
    // just stored for the board.
    set->CheckDefault(board);
  }
  UpdateView(false);
}

// Removes the lists of the current set only, while ClearSelectedBoards goes through all sets.
// Neither touches the defaults.
void TValueSetsModel::ClearSelection() {
  for (const QString& board : fSelectedBoards)
    CurrentSet()->SetList(board, nullptr);
  UpdateView(false);
}

void TValueSetsModel::ClearSelectedBoards() {
  for (int i = 0; i < fValueSets.Count(); ++i)
    for (const QString& board : fSelectedBoards)
      fValueSets.GetByIndex(i)->SetList(board, nullptr);
  UpdateView(false);
}

void TValueSetsModel::ClearAllBoards() {
  // Runs over the boards listed by ReloadBoards, whether chosen or not, and over all sets.
  for (int i = 0; i < fValueSets.Count(); ++i)
    for (const QString& board : fBoardIds)
      fValueSets.GetByIndex(i)->SetList(board, nullptr);
  UpdateView(false);
}

void TValueSetsModel::UnloadExternalFile() {
  auto* external = dynamic_cast<TExternalValueSet*>(CurrentSet());
  if (!external || external->FileName().isEmpty())
    return;
  external->Clear(false);
  external->SetFileName(QString());
  if (fCurrentTable)
    fCurrentTable->Clear();
  // The table has just been emptied, so the counts are renewed before UpdateView(false), which
  // reads them without recounting.
  fExtValueSets->Update(fCurrentIndex);
  UpdateView(false);
}

bool TValueSetsModel::LoadExternalFile(QObject* owner, const QString& fileName) {
  auto* external = dynamic_cast<TExternalValueSet*>(CurrentSet());
  if (!external)
    return false;
  // The name is stored only after a successful load, so a failed attempt leaves the set with its
  // earlier name. The counts are renewed in both cases, because the table may have changed either
  // way.
  const bool loaded = LoadExternalValueSet(owner, external, fileName, fStore, true);
  if (loaded)
    external->SetFileName(fileName);
  else
    external->SetModified(); // the shared table was emptied
  fExtValueSets->Update(fCurrentIndex);
  UpdateView(false);
  return loaded;
}

void TValueSetsModel::SetAutoLoad(bool value) {
  if (auto* external = dynamic_cast<TExternalValueSet*>(CurrentSet()))
    external->SetAutoLoad(value);
}

bool TValueSetsModel::Load(QObject* owner, const QString& fileName,
                           const QStringList& fileFolders) {
  check(!ReadOnly, "The data sets are read-only.");
  const bool result =
      LoadDataSets(fValueSets, fileName, owner, fStore, fExtValueSets.get(), fileFolders);
  // Needed even when the file is refused or names no new content for the current set, since it
  // rebuilds the derived state from whatever the sets now hold.
  UpdateView(false);
  return result;
}

bool TValueSetsModel::CanEdit() const {
  const TValueSet* set = CurrentSet();
  // File sets get their records from a file and are not edited by hand. A board-dependent set is
  // edited for one board at a time, while any other set can be edited for several boards together.
  return set && !fSelectedBoards.isEmpty() && !ReadOnly && !FileMode() &&
         (!set->BoardDependent() || fSelectedBoards.size() == 1);
}

bool TValueSetsModel::CanClear(bool fileNameShown) const {
  // There are two things to clear: a common list of the chosen boards, or the file of a file set
  // while its name is shown.
  return (!fSelectedBoards.isEmpty() && !ReadOnly && fValueList) || (FileMode() && fileNameShown);
}

bool TValueSetsModel::CanChangeDefault() const {
  return !fSelectedBoards.isEmpty() && !ReadOnly;
}

bool TValueSetsModel::LoadDone(bool succeeded, bool reachedServer, const QString& tableName) {
  // Every finished load is counted down, failed ones included; otherwise CanClose would keep
  // waiting for it. The count stops at zero if more loads end than were requested.
  if (fLoadTableCount > 0)
    --fLoadTableCount;
  // A redraw is worthwhile only when fresh data arrived for the table on show. Table names are
  // compared without regard to case.
  return succeeded && reachedServer && fCurrentTable &&
         fCurrentTable->Name().compare(tableName, Qt::CaseInsensitive) == 0;
}

bool TValueSetsModel::CanClose(bool accepting, bool connected, bool shuttingDown) const {
  // Closing is held back only when the user accepts while loads are pending on a live connection.
  // Cancelling, a lost connection or a program shutdown lets the dialog close at once.
  return !(fLoadTableCount > 0 && connected && !shuttingDown && accepting);
}
