/*
 * Holds the value sets, which say per kind and board which values are admitted, reads and writes
 * them as XML, and fills the tables of external sets from text files. TValueSets owns the sets and
 * each set owns its lists; a change travels up the owner pointers from list to set to collection.
 * A missing list admits everything, which is not the same as an empty one. Load and Save end by
 * clearing the modified flags, and Refresh picks the files to reload by the flags of its `source`,
 * so it has to run before they are cleared.
 */
#include "Core/ValueSets/zoValueSets.h"

#include "Base/TaskDialogs.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/Win1251Text.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QDebug>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>

namespace {

// Indexed by TValueSetType, so the order here must follow the enumeration. Load also finds the
// sets of a file by these names: a renamed entry would no longer match files saved earlier.
const char* const kTypeNames[] = {"Secs",        "Firms",       "SettleCodes", "TrdAccs",
                                  "ClientCodes", "BrokerRefs",  "MatchRefs",   "CpTrdAccs",
                                  "FoSecTypes",  "UseAsClient", "Minisessions"};
// Must equal the number of names above, since both conversions use it as their bound.
constexpr int kTypeCount = 11;
// At most this many rejected lines are listed in the error text.
constexpr int kMaxListedErrors = 10;

QString Text(const char16_t* key, const QString& defaultText) {
  return Translator().Translate(u"ValueSetConsts", key, defaultText);
}

// The first number is the count found, the second the count expected; callers pass them in that
// order.
QString ColumnsText() {
  return Text(u"NumOfColsMismatch", QStringLiteral("Invalid number of columns (%d), must be %d"));
}

QStringList CommaList(const QString& text) {
  QStringList result;
  for (const QString& part : text.split(u',', Qt::SkipEmptyParts))
    result.append(part.trimmed());
  return result;
}

// A BOM decides the encoding; without one the text is Windows-1251.
QString DecodeFile(const QByteArray& bytes) {
  // Each of these byte order marks lets encodingForData name the encoding without guessing.
  if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") ||
      bytes.startsWith("\xFE\xFF")) {
    auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8),
                           QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
      text.remove(0, 1);
    return text;
  }
  return Win1251ToString(bytes);
}

// A missing table or column counts as "not found", so a file that refers to it fails the check
// instead of raising an error here.
bool InColumn(TRvsStore* store, const QString& table, const QString& column, const QString& value) {
  TRvsTable* t = store->FindTable(table);
  if (!t || !t->Columns()->FindColumn(column))
    return false;
  return t->DefaultView()->Find({Variant(value)}, column) >= 0;
}

// Looks the value up as the whole primary key; a table without a key finds nothing.
bool IsPrimaryKey(TRvsStore* store, const QString& table, const QString& value) {
  TRvsTable* t = store->FindTable(table);
  return t && t->HasPrimaryKey() && t->Find({Variant(value)}) != nullptr;
}

// Used when the caller of LoadFromBytes passes no function of its own. The state of the check box
// comes back in `stopAsking` and the Yes or No as the result.
bool AskThroughDialog(const TClientCodeQuestion& question, bool& stopAsking) {
  const QString text =
      Format(Text(u"BadClientCodeM",
                  QStringLiteral("Error loading broker references file \"%s\", line %d: client "
                                 "code \"%s\" is not defined in trading system.")),
             question.FileName, question.Line, question.ClientCode);
  const QString caption = Text(u"BadClientCodeQ", QStringLiteral("Load invalid client code?"));
  bool checked = false;
  const int32_t answer = ShowTaskDialogEx(question.Owner, QString(), text, {mrYes, mrNo}, {},
                                          caption, QString(), zoConfirmation, &checked, 0, mrYes);
  stopAsking = checked;
  return answer == mrYes;
}

} // namespace

QString ValueSetTypeText(TValueSetType kind) {
  const int i = int(kind);
  return i >= 0 && i < kTypeCount ? QString::fromLatin1(kTypeNames[i]) : QString();
}

// Takes "Secs" as well as "vstSecs", in any letter case. `kind` is left untouched when nothing
// matches.
bool ValueSetTypeFromText(const QString& text, TValueSetType& kind) {
  for (int i = 0; i < kTypeCount; ++i)
    if (text.compare(QString::fromLatin1(kTypeNames[i]), Qt::CaseInsensitive) == 0 ||
        text.compare(QStringLiteral("vst") + QString::fromLatin1(kTypeNames[i]),
                     Qt::CaseInsensitive) == 0) {
      kind = TValueSetType(i);
      return true;
    }
  return false;
}

// --- TValueList ---------------------------------------------------------------------------

bool TValueList::Stored(const QString& value, size_t& position) const {
  // Works only while fValues is sorted. When the value is absent, `position` is the place to
  // insert it: for B in {A, C} that is 1.
  const auto it = std::lower_bound(fValues.begin(), fValues.end(), value);
  position = size_t(it - fValues.begin());
  return it != fValues.end() && *it == value;
}

bool TValueList::Contains(const QString& value) const {
  size_t position = 0;
  // Being stored means "admitted" in include mode and "refused" in exclude mode. With {A} stored,
  // the first admits only A, the second everything but A.
  return Stored(value, position) != fExcludeMode;
}

bool TValueList::Include(const QString& value) {
  size_t position = 0;
  const bool stored = Stored(value, position);
  // True just when the value is not admitted yet: stored in exclude mode, where it is erased, or
  // absent in include mode, where it is inserted at its sorted place. Otherwise nothing changes
  // and the owner is not told.
  if (fExcludeMode == stored) {
    if (stored)
      fValues.erase(fValues.begin() + std::ptrdiff_t(position));
    else
      fValues.insert(fValues.begin() + std::ptrdiff_t(position), value);
    Changed();
    return true;
  }
  return false;
}

bool TValueList::Exclude(const QString& value) {
  size_t position = 0;
  const bool stored = Stored(value, position);
  // The mirror of Include: an admitted value is stored as an exclusion in exclude mode, or erased
  // in include mode.
  if (fExcludeMode != stored) {
    if (stored)
      fValues.erase(fValues.begin() + std::ptrdiff_t(position));
    else
      fValues.insert(fValues.begin() + std::ptrdiff_t(position), value);
    Changed();
    return true;
  }
  return false;
}

int TValueList::ValueCount() const {
  // In exclude mode the stored values are the refused ones, so their number would not be the
  // number of admitted values.
  check(!fExcludeMode, "TValueList.Count is not allowed in ExcludeMode.");
  return int(fValues.size());
}

void TValueList::Clear() {
  // Emptying an exclude list would admit everything, the reverse of what clearing does to an
  // include list.
  check(!fExcludeMode, "TValueList.Clear is not allowed in ExcludeMode.");
  if (!fValues.empty()) {
    fValues.clear();
    Changed();
  }
}

QString TValueList::GetId(int index, int field) const {
  // A value "A1", TAB, "C7" gives "C7" for field 1 and an empty text for field 2.
  const QStringList fields = GetValue(index).split(u'\t');
  return field >= 0 && field < fields.size() ? fields.at(field) : QString();
}

void TValueList::SetExcludeMode(bool value) {
  if (value == fExcludeMode)
    return;
  // A list without an owner passes, because dynamic_cast on a null pointer gives null.
  check(!dynamic_cast<TExternalValueSet*>(fOwner),
        "ExcludeMode is not aalowed for TExternalValueSet.");
  // The stored values stay, so their meaning turns round: a list that admitted only A now admits
  // everything but A.
  fExcludeMode = value;
}

void TValueList::Assign(const TValueList& source) {
  // Compared before the copy. An equal list does not mark the set as modified, so Refresh has no
  // reason to reload its file. Board and owner are not copied.
  const bool differs = fExcludeMode != source.fExcludeMode || fValues != source.fValues;
  fExcludeMode = source.fExcludeMode;
  fValues = source.fValues;
  if (differs)
    Changed();
}

void TValueList::LoadFromXML(const TXmlNode& node) {
  // The values are read before the mode is set: on a list already in exclude mode, Include would
  // take values out instead of storing them.
  for (const TXmlNode& id : node.Children(QStringLiteral("Id")))
    Include(id.Text());
  const bool exclude = node.BoolAttribute(QStringLiteral("Exclude"), false);
  // An external set's lists are include lists: a file saying otherwise is not obeyed.
  if (!dynamic_cast<TExternalValueSet*>(fOwner))
    fExcludeMode = exclude;
}

QString ValueSetRecordKey(TRvsRecord* record, const std::vector<TRvsColumn*>& keyColumns) {
  QString key;
  for (size_t i = 0; i < keyColumns.size(); ++i) {
    if (i > 0)
      key += u'\t';
    // A null column adds nothing, but its TAB stays, so the later fields keep their places in the
    // key.
    if (keyColumns[i])
      key += record->GetDataC(keyColumns[i]).AsString();
  }
  return key;
}

QStringList ValueSetViewKeys(TRvsView* view, const std::vector<TRvsColumn*>& keyColumns) {
  QStringList result;
  for (int i = 0; view && i < view->Count(); ++i)
    result.append(ValueSetRecordKey(view->Records()->GetItem(i), keyColumns));
  return result;
}

bool XmlCanCarry(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    // TAB is the only control character let through; CR and LF are refused as well.
    if (c < 0x20 && c != u'\t')
      return false;
    if (c == 0xFFFE || c == 0xFFFF)
      return false;
    if (QChar::isHighSurrogate(c)) {
      // A high surrogate needs its low half right after it. The pair is then stepped over as one
      // character, so a low surrogate met on its own is an error.
      if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
        return false;
      ++i;
    } else if (QChar::isLowSurrogate(c)) {
      return false;
    }
  }
  return true;
}

void TValueList::SaveToXML(TXmlNode& parent) const {
  // Written even when no value is stored, since after loading an empty list does not mean the same
  // as no list.
  TXmlNode list = parent.AppendChild(QStringLiteral("List"));
  list.SetAttribute(QStringLiteral("Board"), fBoard);
  list.SetBoolAttribute(QStringLiteral("Exclude"), fExcludeMode);
  for (const QString& value : fValues) {
    // A value the file cannot hold would make the reader refuse the whole file, and every
    // set with it: such a value is left out (TAB, the field separator, is fine).
    if (!XmlCanCarry(value)) {
      qWarning().noquote() << "Data set" << (fOwner ? fOwner->IdAsText() : QString()) << "board"
                           << fBoard << ": a value with a control character is not saved";
      continue;
    }
    list.AppendChild(QStringLiteral("Id")).SetText(value);
  }
}

void TValueList::Changed() {
  // The whole lists and the edit dialog's copies have no owner, so their changes go unreported.
  if (fOwner)
    fOwner->SetModified();
}

// --- TValueSet ----------------------------------------------------------------------------

TValueSet::TValueSet(TValueSetType id, QString name, QString tableName, const QString& idFields,
                     const QString& displayFields, const QString& choiceFields, QString filter,
                     bool allowDefaults)
    : fId(id), fName(std::move(name)), fTableName(std::move(tableName)),
      fIdFields(CommaList(idFields)), fDisplayFields(CommaList(displayFields)),
      fChoiceFields(CommaList(choiceFields)), fFilter(std::move(filter)),
      fAllowDefaults(allowDefaults) {}

TValueSet::~TValueSet() = default;

// These kinds are judged by the list of the board asked about. For the other kinds Contains
// ignores the board and looks only at the whole list.
bool TValueSet::BoardDependent() const {
  return fId == vstSecs || fId == vstBrokerRefs || fId == vstMatchRefs || fId == vstCpTrdAccs;
}

TValueList* TValueSet::GetList(const QString& board) const {
  const auto it = fLists.find(board);
  return it == fLists.end() ? nullptr : it->second.get();
}

TValueList* TValueSet::NeedList(const QString& board) {
  auto& slot = fLists[board];
  if (!slot) {
    slot = std::make_unique<TValueList>(this, board);
    // Creating a list counts as a change before any value is stored, because its mere presence can
    // alter what Contains answers.
    SetModified();
  }
  return slot.get();
}

// In board order. The set keeps ownership, so the pointers end with Clear or with SetList given a
// null list.
std::vector<TValueList*> TValueSet::Lists() const {
  std::vector<TValueList*> result;
  for (const auto& [board, list] : fLists)
    result.push_back(list.get());
  return result;
}

// A null `list` removes the board's list and makes the board unconfigured again; removing one that
// is not there changes nothing.
void TValueSet::SetList(const QString& board, const TValueList* list) {
  if (list) {
    NeedList(board)->Assign(*list);
  } else if (fLists.erase(board) > 0) {
    SetModified();
  }
}

bool TValueSet::Contains(const QString& board, const QString& value) const {
  if (BoardDependent()) {
    const TValueList* list = GetList(board);
    // No list for the board means no restriction, so every value passes.
    return !list || list->Contains(value);
  }
  return !fWholeList || fWholeList->Contains(value);
}

Variant TValueSet::GetDefault(const QString& board) const {
  const auto it = fDefaults.find(board);
  return it == fDefaults.end() ? Variant() : it->second;
}

void TValueSet::SetDefault(const QString& board, const Variant& value) {
  // An empty or null value is not stored but removes the default, so fDefaults holds only real
  // ones.
  if (value.IsEmpty() || value.IsNull()) {
    if (fDefaults.erase(board) > 0)
      DefaultsChanged();
    return;
  }
  auto it = fDefaults.find(board);
  if (it != fDefaults.end() && it->second.AsString() == value.AsString())
    return;
  fDefaults[board] = value;
  DefaultsChanged();
}

// Drops the default when the board has a list that no longer admits it; without a list any default
// may stay.
void TValueSet::CheckDefault(const QString& board) {
  const TValueList* list = GetList(board);
  const auto it = fDefaults.find(board);
  if (list && it != fDefaults.end() && !it->second.IsEmpty() &&
      !list->Contains(it->second.AsString())) {
    fDefaults.erase(it);
    DefaultsChanged();
  }
}

// Tells only the owner and leaves the set's own flag alone, so a new default gets the collection
// saved but does not by itself make Refresh reload an external set's file.
void TValueSet::DefaultsChanged() {
  if (fOwner)
    fOwner->SetModified();
}

void TValueSet::AddToWholeList(const QString& value) {
  // The list appears with the first value and has no owner, so gathering values does not mark the
  // set as modified.
  if (!fWholeList)
    fWholeList = std::make_unique<TValueList>(nullptr, QString());
  fWholeList->Include(value);
}

void TValueSet::ClearWholeList() {
  // Puts a fresh list in place and not null: with null, Contains would go back to admitting
  // everything.
  fWholeList = std::make_unique<TValueList>(nullptr, QString());
}

// The whole list is not touched here; ClearWholeList is there for that.
void TValueSet::Clear(bool keepDefaults) {
  if (!fLists.empty()) {
    fLists.clear();
    SetModified();
  }
  if (!keepDefaults && !fDefaults.empty()) {
    fDefaults.clear();
    DefaultsChanged();
  }
}

void TValueSet::SetModified() {
  fModified = true;
  if (fOwner)
    fOwner->SetModified();
}

void TValueSet::LoadFromXML(const TXmlNode& node) {
  Clear(false);
  if (const TXmlNode lists = node.Child(QStringLiteral("Lists")))
    for (const TXmlNode& child : lists.Children(QStringLiteral("List"))) {
      const QString board = child.Attribute(QStringLiteral("Board"));
      // A list without a board could not be found again by GetList, so it is skipped. The defaults
      // below follow the same rule.
      if (!board.isEmpty())
        NeedList(board)->LoadFromXML(child);
    }
  std::vector<QString> boards;
  if (const TXmlNode defaults = node.Child(QStringLiteral("Defaults")))
    for (const TXmlNode& child : defaults.Children(QStringLiteral("Default"))) {
      const QString board = child.Attribute(QStringLiteral("Board"));
      if (board.isEmpty())
        continue;
      SetDefault(board, Variant(child.Text()));
      boards.push_back(board);
    }
  // The lists are complete by now, so a default that its board's list does not admit is dropped.
  for (auto it = boards.rbegin(); it != boards.rend(); ++it)
    CheckDefault(*it);
}

void TValueSet::SaveToXML(TXmlNode& node) const {
  if (!fLists.empty()) {
    TXmlNode lists = node.AppendChild(QStringLiteral("Lists"));
    for (const auto& [board, list] : fLists)
      list->SaveToXML(lists);
  }
  if (!fDefaults.empty()) {
    TXmlNode defaults = node.AppendChild(QStringLiteral("Defaults"));
    for (const auto& [board, value] : fDefaults) {
      if (!XmlCanCarry(value.AsString())) {
        qWarning().noquote() << "Data set" << IdAsText() << "board" << board
                             << ": a default with a control character is not saved";
        continue;
      }
      TXmlNode item = defaults.AppendChild(QStringLiteral("Default"));
      item.SetAttribute(QStringLiteral("Board"), board);
      item.SetText(value.AsString());
    }
  }
}

// First removes what the source lacks, then copies the rest. Equal lists and defaults report no
// change, so afterwards the flags show real differences. The whole list is not copied.
void TValueSet::Assign(const TValueSet& source) {
  for (auto it = fLists.begin(); it != fLists.end();) {
    if (!source.GetList(it->first)) {
      // erase returns the next iterator, which is why only the other branch steps forward.
      it = fLists.erase(it);
      SetModified();
    } else {
      ++it;
    }
  }
  for (const auto& [board, list] : source.fLists)
    NeedList(board)->Assign(*list);
  for (auto it = fDefaults.begin(); it != fDefaults.end();) {
    if (!source.fDefaults.count(it->first)) {
      it = fDefaults.erase(it);
      DefaultsChanged();
    } else {
      ++it;
    }
  }
  for (const auto& [board, value] : source.fDefaults)
    SetDefault(board, value);
}

// Copies the definition only, without lists or defaults; CopyFrom follows it with Assign. The
// fields are joined by commas because the constructor splits them again.
std::unique_ptr<TValueSet> TValueSet::CreateLike() const {
  return std::make_unique<TValueSet>(fId, fName, fTableName, fIdFields.join(u','),
                                     fDisplayFields.join(u','), fChoiceFields.join(u','), fFilter,
                                     fAllowDefaults);
}

// --- TExternalValueSet --------------------------------------------------------------------

TExternalValueSet::TExternalValueSet(TValueSetType id, QString name, QString tableName,
                                     const QString& idFields, const QString& displayFields,
                                     const QString& choiceFields, QString filter,
                                     bool allowDefaults)
    : TValueSet(id, std::move(name), std::move(tableName), idFields, displayFields, choiceFields,
                std::move(filter), allowDefaults) {}

void TExternalValueSet::SetFileName(const QString& value) {
  if (value == fFileName)
    return;
  fFileName = value;
  // A new name turns automatic loading on and an empty one turns it off.
  fAutoLoad = !value.isEmpty();
  SetModified();
}

void TExternalValueSet::SetAutoLoad(bool value) {
  if (value == fAutoLoad)
    return;
  fAutoLoad = value;
  SetModified();
}

void TExternalValueSet::LoadFromXML(const TXmlNode& node) {
  TValueSet::LoadFromXML(node);
  SetFileName(node.Attribute(QStringLiteral("FileName")));
}

void TExternalValueSet::SaveToXML(TXmlNode& node) const {
  TValueSet::SaveToXML(node);
  // The name is saved only with automatic loading on. After a restart a set without it has no file
  // name, and one with a name loads automatically.
  if (!fFileName.isEmpty() && fAutoLoad)
    node.SetAttribute(QStringLiteral("FileName"), fFileName);
}

void TExternalValueSet::Assign(const TValueSet& source) {
  TValueSet::Assign(source);
  if (const auto* external = dynamic_cast<const TExternalValueSet*>(&source)) {
    // The name goes first because setting it also changes fAutoLoad; the next call then puts the
    // source's own value in place.
    SetFileName(external->fFileName);
    SetAutoLoad(external->fAutoLoad);
  }
}

std::unique_ptr<TValueSet> TExternalValueSet::CreateLike() const {
  auto result = std::make_unique<TExternalValueSet>(
      fId, fName, fTableName, fIdFields.join(u','), fDisplayFields.join(u','),
      fChoiceFields.join(u','), fFilter, fAllowDefaults);
  // These two are not constructor arguments, so they have to be copied by hand.
  result->LinkedTables = LinkedTables;
  result->ListSeparator = ListSeparator;
  return result;
}

int TExternalValueSet::Cleanup() {
  // The file name is kept and the set's table is not touched; Refresh empties the table itself.
  Clear(false);
  return 0;
}

// The short format has three columns in reverse order and no board. A line "R3", "C7", "A1" puts
// "A1" into column 1, "C7" into column 2 and "R3" into column 3, while column 0 stays empty. A
// fourth column is an error.
int TExternalValueSet::MapColumn(int fileColumn) const {
  if (fId != vstBrokerRefs || !fShortFormat)
    return fileColumn;
  switch (fileColumn) {
  case 0:
    return 3;
  case 1:
    return 2;
  case 2:
    return 1;
  default:
    throw Exception(Format(ColumnsText(), 4, 3));
  }
}

bool TExternalValueSet::ColumnCountMatches(int expected, int found) {
  if (expected == found)
    return true;
  // Not a pure test: a line one column short switches the whole load to the short format. That can
  // happen only while fFormatOpen is set, so after a first full line a short one is refused.
  if (fId == vstBrokerRefs && found == expected - 1 && (fFormatOpen || fShortFormat)) {
    fShortFormat = true;
    return true;
  }
  return false;
}

int TExternalValueSet::LoadFromFile(QObject* ownerForm, const QString& fileName, TRvsStore* store,
                                    QString& errors, const TAskClientCode& ask) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(
        QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, file.errorString()));
  return LoadFromBytes(ownerForm, fileName, file.readAll(), store, errors, ask);
}

int TExternalValueSet::LoadFromBytes(QObject* ownerForm, const QString& fileName,
                                     const QByteArray& bytes, TRvsStore* store, QString& errors,
                                     const TAskClientCode& ask) {
  errors.clear();
  fShortFormat = false;
  fFormatOpen = fId == vstBrokerRefs;
  check(store != nullptr, "TExternalValueSet.LoadFromFile needs a store.");
  TRvsTable* table = store->GetTable(fTableName);
  store->GetTable(QStringLiteral("BOARDS"));
  const int columnCount = table->Columns()->Count();
  std::vector<Variant> buffer(static_cast<size_t>(columnCount));
  // The old rows go before the first line is read, so a file full of errors leaves the table
  // empty.
  table->Clear();

  const QString invalidRef = Text(u"InvalidRef", QStringLiteral("Invalid value of %s column: %s"));
  const QString invalidLength =
      Text(u"InvalidLength", QStringLiteral("Too large length of %s column (%d), max length %d"));
  const QString lineWord = Text(u"LineLoadError", QStringLiteral("Line"));
  // The conditional gives a temporary, which this const reference keeps alive until the method
  // returns.
  const TAskClientCode& asker = ask ? ask : TAskClientCode(AskThroughDialog);
  // A kept answer holds for the rest of this load only; the next file asks again.
  bool answerKept = false;
  bool keptAnswer = false;
  QChar separator;
  int read = 0;
  int errorCount = 0;

  const QStringList lines = DecodeFile(bytes).split(u'\n');
  for (int index = 0; index < lines.size(); ++index) {
    QString line = lines.at(index);
    // Lines are split at LF, so a CR LF file leaves a CR that would otherwise end up in the last
    // field.
    if (line.endsWith(u'\r'))
      line.chop(1);
    if (line.isEmpty())
      continue;
    // Empty lines are skipped but still numbered, so the number in a message is the line's place
    // in the file.
    const int lineNumber = index + 1;
    ++read;
    try {
      // The first line that is not empty decides for the whole file: with a TAB in it the
      // separator is TAB, without one it is ListSeparator.
      if (separator.isNull())
        separator = line.split(u'\t').size() == 1 ? ListSeparator : QChar(u'\t');
      const QStringList fields = line.split(separator);
      if (!ColumnCountMatches(columnCount, int(fields.size())))
        throw Exception(Format(ColumnsText(), int(fields.size()), columnCount));
      // The format is settled by the first line with a fitting column count, even if a later check
      // rejects that line.
      fFormatOpen = false;
      // Clears the previous line's values; in the short format this is also what leaves column 0
      // empty.
      std::fill(buffer.begin(), buffer.end(), Variant(QString()));
      for (int k = 0; k < fields.size(); ++k) {
        const int column = MapColumn(k);
        if (column < 0 || column >= columnCount)
          throw Exception(Format(ColumnsText(), int(fields.size()), columnCount));
        buffer[size_t(column)] = Variant(fields.at(k));
      }
      auto label = [&](int column) { return table->Columns()->Items(column)->DisplayLabel(); };
      auto text = [&](int column) { return buffer[size_t(column)].AsString(); };
      // An empty board is allowed; any other must be a key of BOARDS.
      if (!text(0).isEmpty() && !IsPrimaryKey(store, QStringLiteral("BOARDS"), text(0)))
        throw Exception(Format(invalidRef, label(0), text(0)));
      if (fId == vstBrokerRefs && columnCount >= 4) {
        if (!InColumn(store, QStringLiteral("TRDACC"), QStringLiteral("TRDACCID"), text(1)))
          throw Exception(Format(invalidRef, label(1), text(1)));
        const int clientLength = int(text(2).size());
        const int refLength = int(text(3).size());
        if (clientLength > 12)
          throw Exception(Format(invalidLength, label(2), clientLength, 12));
        if (refLength > 14)
          throw Exception(Format(invalidLength, label(3), refLength, 14));
        // The two also share a limit: 12 and 8 characters each pass alone, but 20 together are
        // refused.
        if (clientLength + refLength > 19)
          throw Exception(Format(invalidLength, label(2) + QStringLiteral(" + ") + label(3),
                                 clientLength + refLength, 19));
        // Comes after the length checks, so the user is not asked about a line that would be
        // rejected anyway. An unknown client code is a question and not an error; only a "No"
        // rejects the line.
        if (!InColumn(store, QStringLiteral("CLIENTCODES"), QStringLiteral("CLIENTCODE"),
                      text(2))) {
          bool yes = keptAnswer;
          if (!answerKept) {
            bool stopAsking = false;
            const TClientCodeQuestion question{ownerForm, fileName, lineNumber, text(2)};
            yes = asker(question, stopAsking);
            if (stopAsking) {
              answerKept = true;
              keptAnswer = yes;
            }
          }
          if (!yes)
            throw Exception(Format(invalidRef, label(2), text(2)));
        }
      } else if (fId == vstCpTrdAccs && columnCount >= 2) {
        if (!IsPrimaryKey(store, QStringLiteral("FIRMS"), text(1)))
          throw Exception(Format(invalidRef, label(1), text(1)));
      }
      // An Exception raised by the insert is treated like a failed check: this line is reported
      // and the next one follows.
      table->Insert(buffer);
    } catch (const Exception& error) {
      ++errorCount;
      // With 25 bad lines the text holds ten messages and one "..." line; the rest are only
      // counted.
      if (errorCount <= kMaxListedErrors)
        errors += Format(QStringLiteral("%s %d: %s\r\n"), lineWord, lineNumber, error.Message());
      else if (errorCount == kMaxListedErrors + 1)
        errors += QStringLiteral("...\r\n");
    }
  }
  // Rows read from a file are not the user's edits, so the table must not look changed.
  table->SetModified(false);
  // Counts every line that was not empty, the rejected ones included, so it can exceed the number
  // of rows in the table.
  return read;
}

// --- TValueSets ---------------------------------------------------------------------------

TValueSets::~TValueSets() {
  Clear();
}

void TValueSets::Clear() {
  while (!fItems.empty())
    fItems.pop_back();
}

TValueSet* TValueSets::GetSet(TValueSetType id) const {
  for (const auto& set : fItems)
    if (set->Id() == id)
      return set.get();
  return nullptr;
}

TValueSet* TValueSets::Find(const QString& text) const {
  TValueSetType kind = vstSecs;
  return ValueSetTypeFromText(text, kind) ? GetSet(kind) : nullptr;
}

TValueSet* TValueSets::Add(std::unique_ptr<TValueSet> set) {
  if (GetSet(set->Id()))
    throw Exception(QStringLiteral("Value set %1 already exists").arg(set->IdAsText()));
  // The plain and the futures securities sets exclude each other; code that looks for "the"
  // securities set takes whichever is there.
  if ((set->Id() == vstSecs && GetSet(vstFoSecTypes)) ||
      (set->Id() == vstFoSecTypes && GetSet(vstSecs)))
    throw Exception(QStringLiteral("There can be only one Value set: vstSecs or vstFoSecTypes"));
  // Set only once the checks have passed. From here on a change in the set marks this collection
  // as modified.
  set->fOwner = this;
  fItems.push_back(std::move(set));
  fModified = true;
  return fItems.back().get();
}

void TValueSets::EndUpdate() {
  // A call too many is ignored, so the counter does not go below zero. The event comes only when
  // the outermost update ends.
  if (fUpdateCount == 0)
    return;
  if (--fUpdateCount == 0 && OnEndUpdate)
    OnEndUpdate(this);
}

void TValueSets::ClearModified() {
  fModified = false;
  for (const auto& set : fItems)
    set->ClearModified();
}

void TValueSets::Load(const TXmlNode* node) {
  if (node && *node) {
    std::vector<TXmlNode> sets = node->Children(QStringLiteral("Set"));
    // The sets may stand one level lower, under "ValueSets"; the sets directly under the
    // root are the ones written last and win when both are there.
    std::vector<TXmlNode> nested;
    if (const TXmlNode lower = node->Child(QStringLiteral("ValueSets")))
      nested = lower.Children(QStringLiteral("Set"));
    // Loading a set clears it first, so of two elements with the same Id the later one counts;
    // that is why the direct ones are put last. A set the file does not name keeps its contents.
    nested.insert(nested.end(), sets.begin(), sets.end());
    for (const TXmlNode& child : nested)
      if (TValueSet* set = Find(child.Attribute(QStringLiteral("Id"))))
        set->LoadFromXML(child);
  }
  // Filling the lists has set the modified flags, though nothing differs from the file yet.
  ClearModified();
}

void TValueSets::Save(TXmlNode& node) {
  node.RemoveChildren();
  for (const auto& set : fItems) {
    TXmlNode child = node.AppendChild(QStringLiteral("Set"));
    child.SetAttribute(QStringLiteral("Id"), set->IdAsText());
    set->SaveToXML(child);
  }
  ClearModified();
}

void TValueSets::CopyFrom(const TValueSets& source) {
  // Backwards, so that erasing does not shift the sets still to be visited. The removal must come
  // before the additions: with vstSecs still here, Add would refuse a vstFoSecTypes from the
  // source.
  for (size_t i = fItems.size(); i-- > 0;)
    if (!source.GetSet(fItems[i]->Id())) {
      fItems.erase(fItems.begin() + std::ptrdiff_t(i));
      fModified = true;
    }
  for (const auto& set : source.fItems) {
    TValueSet* own = GetSet(set->Id());
    if (!own)
      own = Add(set->CreateLike());
    own->Assign(*set);
  }
}

void TValueSets::Refresh(QObject* ownerForm, TRvsStore* store, const TValueSets& source) {
  // The sets are paired by position, so both collections must hold the same sets in the same
  // order. The flag is read from `source`, but the reload happens here.
  for (int i = 0; i < Count() && i < source.Count(); ++i) {
    auto* external = dynamic_cast<TExternalValueSet*>(GetByIndex(i));
    if (!external || !source.GetByIndex(i)->Modified())
      continue;
    try {
      if (!external->FileName().isEmpty()) {
        QString errors;
        external->LoadFromFile(ownerForm, external->FileName(), store, errors);
      } else {
        // Without a file name the data is dropped: the lists and defaults here, the table's rows
        // just below.
        external->Cleanup();
        if (TRvsTable* table = store ? store->FindTable(external->TableName()) : nullptr)
          table->Clear();
      }
    } catch (const Exception&) { // NOLINT(bugprone-empty-catch): the next set follows
    }
  }
}

bool SecuritiesValueSetRestricts(const TValueSets* sets) {
  if (!sets)
    return false;
  for (TValueSetType kind : {vstSecs, vstFoSecTypes})
    // The whole list gathers the members the tables hold: it narrows nothing by itself.
    if (const TValueSet* set = sets->GetSet(kind); set && set->ListCount() > 0)
      return true;
  return false;
}

// Expects a collection without these sets, since Add raises an error for a kind already present.
// The order of the calls is the order of GetByIndex.
void RegisterDefaultValueSets(TValueSets& sets, const QString& securitiesTable, int firmTypeMask) {
  // Shown as the sets' captions (the Data Sets tabs); the files name the sets by kind.
  auto name = [](const char16_t* key, const char* english) {
    return Translator().Translate(u"Consts", key, QString::fromUtf8(english));
  };
  sets.Add(std::make_unique<TValueSet>(
      vstSecs, name(u"ValueSetSecs", "Securities"), securitiesTable, QStringLiteral("SECCODE"),
      QStringLiteral("SHORTNAME"), QStringLiteral("SHORTNAME,SECCODE")));
  // The mask becomes part of the filter text: a mask of 4 gives "TYPE & 4 != 0".
  sets.Add(std::make_unique<TValueSet>(
      vstFirms, name(u"ValueSetFirms", "Firms"), QStringLiteral("FIRMS"), QStringLiteral("FIRMID"),
      QStringLiteral("FIRMNAME"), QStringLiteral("FIRMNAME,FIRMID"),
      QStringLiteral("TYPE & %1 != 0").arg(firmTypeMask)));
  sets.Add(std::make_unique<TValueSet>(
      vstSettleCodes, name(u"ValueSetSettleCodes", "Settlement Codes"),
      QStringLiteral("SETTLECODES"), QStringLiteral("SETTLECODE"), QStringLiteral("SETTLECODE"),
      QStringLiteral("SETTLECODE,SETTLEDATE,SETTLEDATE2")));
  sets.Add(std::make_unique<TValueSet>(vstTrdAccs, name(u"ValueSetTrdAccs", "Trading Accounts"),
                                       QStringLiteral("TRDACC"), QStringLiteral("TRDACCID"),
                                       QStringLiteral("TRDACCID"), QStringLiteral("TRDACCID")));
  sets.Add(std::make_unique<TValueSet>(vstClientCodes, name(u"ValueSetClients", "Client Codes"),
                                       QStringLiteral("CLIENTCODES"), QStringLiteral("CLIENTCODE"),
                                       QStringLiteral("CLIENTCODE,DETAILS"),
                                       QStringLiteral("CLIENTCODE,DETAILS")));
  // One text serves as id, display and choice fields, so a member is the three values joined by
  // TAB in this order.
  const QString refs = QStringLiteral("ACCOUNT,CLIENTCODE,REFERENCE");
  auto brokerRefs = std::make_unique<TExternalValueSet>(
      vstBrokerRefs, name(u"ValueSetBrokerRefs", "Broker references"),
      QStringLiteral("SYS_BROKERREFS"), refs, refs, refs);
  // The tables LoadFromBytes checks accounts and client codes against. This has to be set before
  // the move below, which leaves the pointer empty.
  brokerRefs->LinkedTables = {QStringLiteral("TRDACC"), QStringLiteral("CLIENTCODES")};
  sets.Add(std::move(brokerRefs));
  sets.Add(std::make_unique<TExternalValueSet>(
      vstMatchRefs, name(u"ValueSetMatchRefs", "Match references"), QStringLiteral("SYS_MATCHREFS"),
      QStringLiteral("MATCHREF"), QStringLiteral("MATCHREF"), QStringLiteral("MATCHREF")));
  const QString accs = QStringLiteral("FIRMID,ACCOUNT");
  auto cpTrdAccs = std::make_unique<TExternalValueSet>(
      vstCpTrdAccs, name(u"ValueSetCpTrdAccs", "Counterparty trading accounts"),
      QStringLiteral("SYS_CPTRDACC"), accs, accs, accs);
  // The firm in each line of the file is looked up in this table.
  cpTrdAccs->LinkedTables = {QStringLiteral("FIRMS")};
  sets.Add(std::move(cpTrdAccs));
}
