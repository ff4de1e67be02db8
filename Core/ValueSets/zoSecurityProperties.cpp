/*
 * Keeps the user's check marks in a map sorted by board and code, moves them between the profile's
 * XML and the securities table, and keeps a column that flags the rows belonging to a value set.
 * Marks go from Load into the list, then through ApplySecurityMarks into the rows already held and
 * through TSecurityMarksFeed into rows that arrive later; Save reads the column back before it
 * writes. Reset belongs after ApplySecurityMarks, because it counts the held rows as seen without
 * marking them. The flag has a whole-table and a single-row entry point, and both end in FlagRow.
 */
#include "Core/ValueSets/zoSecurityProperties.h"

#include "Core/ValueSets/zoValueSets.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QDebug>

#include <iterator>
#include <vector>

// The map has no random access, so std::next walks from the first entry and a call costs time in
// proportion to `index`. The pointer is good until its entry is erased, which Load, Save and Clear
// can do.
const TSecurityProperties* TSecurityPropertyList::GetProperties(int index) const {
  if (index < 0 || index >= Count())
    return nullptr;
  return &std::next(fItems.begin(), index)->second;
}

const TSecurityProperties* TSecurityPropertyList::Find(const QString& board,
                                                       const QString& code) const {
  const auto it = fItems.find(Key(board, code));
  return it == fItems.end() ? nullptr : &it->second;
}

// The size test runs first, so at(0) is not reached for an empty mark. "C" passes; "c", "J" and
// "AB" do not.
bool TSecurityPropertyList::IsValidMark(const QString& mark) {
  return mark.size() == 1 && mark.at(0) >= u'A' && mark.at(0) <= u'I';
}

void TSecurityPropertyList::Load(const TXmlNode& node) {
  const TXmlNode securities = node ? node.Child(QStringLiteral("Securities")) : TXmlNode();
  if (!securities)
    return;
  // Cleared only once the element is found: a profile without it leaves the list alone, while an
  // empty element empties the list.
  fItems.clear();
  for (const TXmlNode& entry : securities.Children(QStringLiteral("Security"))) {
    const QString code = entry.Attribute(QStringLiteral("Code"));
    const QString mark = entry.Attribute(QStringLiteral("Mark"));
    // The first ";" splits the text: "TQBR;SBER" gives board "TQBR" and code "SBER", and a second
    // ";" would stay in the code.
    const qsizetype separator = code.indexOf(u';');
    if (separator < 0 || !IsValidMark(mark))
      continue;
    // The whole attribute equals Key(board, code) for its two halves, so Find meets these entries
    // too. Of two entries with the same code the later one wins.
    fItems[code] = {code.left(separator), code.mid(separator + 1), mark};
  }
}

void TSecurityPropertyList::Save(TXmlNode& node, TRvsTable* securities) {
  TXmlNode list = node.NeedChild(QStringLiteral("Securities"));
  if (securities && securities->Columns()->FindColumn(QStringLiteral("SYS_CHECKMARK"))) {
    TRvsTableRecordList* records = securities->Records();
    for (int i = 0; i < records->Count(); ++i) {
      auto* record = static_cast<TRvsRecord*>(records->GetItem(i));
      const QString board = record->GetDataN(QStringLiteral("SECBOARD")).AsString();
      const QString code = record->GetDataN(QStringLiteral("SECCODE")).AsString();
      const Variant mark = record->GetDataN(QStringLiteral("SYS_CHECKMARK"));
      if (mark.IsNull() || mark.IsEmpty()) {
        // Erasing a key the list does not hold does nothing, so unmarked securities cost only the
        // lookup.
        fItems.erase(Key(board, code));
        continue;
      }
      TSecurityProperties& properties = fItems[Key(board, code)];
      properties.SecBoard = board;
      properties.SecCode = code;
      properties.CheckMark = mark.AsString();
    }
  }
  // The old entries go only now, after the merge; without this, the entries appended below would
  // stand beside those of the previous save.
  list.RemoveChildren();
  for (const auto& [key, properties] : fItems) {
    TXmlNode entry = list.AppendChild(QStringLiteral("Security"));
    entry.SetAttribute(QStringLiteral("Code"), key);
    entry.SetAttribute(QStringLiteral("Mark"), properties.CheckMark);
  }
}

namespace {

struct TMarkColumns {
  TRvsColumn* Mark = nullptr;
  TRvsColumn* Board = nullptr;
  TRvsColumn* Code = nullptr;
};

// A null table gives three null columns, so callers test the columns they need and not the table.
TMarkColumns FindMarkColumns(TRvsTable* securities) {
  TMarkColumns columns;
  TRvsTableColumnList* const list = securities ? securities->Columns() : nullptr;
  if (!list)
    return columns;
  columns.Mark = list->FindColumn(QStringLiteral("SYS_CHECKMARK"));
  columns.Board = list->FindColumn(QStringLiteral("SECBOARD"));
  columns.Code = list->FindColumn(QStringLiteral("SECCODE"));
  return columns;
}

// Board and Code must not be null here. The trimming makes a padded "SBER " and a plain "SBER"
// count as the same security.
QString MarkKey(TRvsRecord* record, const TMarkColumns& columns) {
  return record->GetDataC(columns.Board).AsString().trimmed() + u';' +
         record->GetDataC(columns.Code).AsString().trimmed();
}

const TSecurityProperties* MarkEntry(const TSecurityPropertyList* list, TRvsRecord* record,
                                     const TMarkColumns& columns) {
  if (!list || !columns.Board || !columns.Code)
    return nullptr;
  return list->Find(record->GetDataC(columns.Board).AsString().trimmed(),
                    record->GetDataC(columns.Code).AsString().trimmed());
}

// Gives `record` its entry's mark, or takes a shown mark away without an entry. A stored
// record is edited and posted around the write; one being edited just takes the value, unless
// it has no entry. False when the post failed (the record keeps its former mark).
bool WriteMark(TRvsRecord* record, TRvsColumn* mark, const TSecurityProperties* entry) {
  const bool stored = record->RowState() == rsRegular;
  // Nothing to write: either the record is being edited by someone else, or it shows no mark
  // already. This spares an edit and a post for every unmarked record.
  if (!entry && (!stored || record->GetDataC(mark).IsNull()))
    return true;
  const Variant value = entry ? Variant(entry->CheckMark) : Variant::Null();
  if (!stored) {
    record->SetDataC(mark, value);
    return true;
  }
  try {
    record->Edit();
    record->SetDataC(mark, value);
    record->Post();
    return true;
  } catch (const Exception& error) {
    // One record that cannot take its mark must not stop the others (nor the desktop).
    record->Cancel();
    // Static, so one warning is logged per run however many records fail.
    static bool told = false;
    if (!told)
      qWarning().noquote() << "A check mark is not shown:" << error.Message();
    told = true;
    return false;
  }
}

} // namespace

void ApplySecurityMarks(const TSecurityPropertyList* list, TRvsTable* securities) {
  const TMarkColumns columns = FindMarkColumns(securities);
  if (!columns.Mark)
    return;
  securities->FreezeControls();
  // The destructor unlocks the table on every way out, including an exception that WriteMark does
  // not catch.
  struct TUnlock {
    TRvsTable* table;
    ~TUnlock() { table->UnlockControls(); }
  } unlock{securities};
  TRvsTableRecordList* records = securities->Records();
  for (int i = 0; i < records->Count(); ++i) {
    TRvsRecord* record = records->Records(i);
    WriteMark(record, columns.Mark, MarkEntry(list, record, columns));
  }
}

void TSecurityMarksFeed::Reset(std::shared_ptr<const TSecurityPropertyList> list,
                               TRvsTable* securities) {
  fList = std::move(list);
  // Keys left from the former list or table would keep rows of the new one from getting their
  // marks.
  fSeen.clear();
  const TMarkColumns columns = FindMarkColumns(securities);
  if (!columns.Mark || !columns.Board || !columns.Code)
    return;
  TRvsTableRecordList* records = securities->Records();
  for (int i = 0; i < records->Count(); ++i)
    fSeen.insert(MarkKey(records->Records(i), columns));
}

void TSecurityMarksFeed::RowDecoded(TRvsRecord* row) {
  auto* table = row ? dynamic_cast<TRvsTable*>(row->Table()) : nullptr;
  const TMarkColumns columns = FindMarkColumns(table);
  if (!columns.Mark || !columns.Board || !columns.Code)
    return;
  // The key is recorded whether or not the list has an entry. Example: the first "TQBR;SBER" row
  // gets "C", the user clears it, and when the row arrives again the insert fails and the mark
  // stays cleared.
  if (!fSeen.insert(MarkKey(row, columns)).second)
    return;
  // A row seen for the first time shows no mark yet: only an entry changes it.
  if (const TSecurityProperties* entry = MarkEntry(fList.get(), row, columns))
    WriteMark(row, columns.Mark, entry);
}

TValueSetsFilter::TValueSetsFilter(TRvsTable* table) : TParamsFilter(table) {
  TRvsParams params;
  params.Add(QStringLiteral("SYS_INVALUESET"), Variant(true));
  Setup(&params);
}

namespace {

const QString& FlagName() {
  static const QString kName = QStringLiteral("SYS_INVALUESET");
  return kName;
}

// The columns a set's membership is read from in one table.
struct TFlagColumns {
  TRvsColumn* Flag = nullptr;
  TRvsColumn* Board = nullptr; // null: the table has no board
  // In the order of the set's IdFields. FlagRow joins the row's values in this order, and the
  // result must equal the text stored in the set's lists.
  std::vector<TRvsColumn*> Fields;
};

// False when the table lacks the flag or one of the set's fields.
bool FindFlagColumns(TRvsTable* table, const TValueSet& set, TFlagColumns& columns) {
  columns.Flag = table->Columns()->FindColumn(FlagName());
  if (!columns.Flag)
    return false;
  for (const QString& name : set.IdFields()) {
    TRvsColumn* column = table->Columns()->FindColumn(name);
    if (!column)
      return false;
    columns.Fields.push_back(column);
  }
  columns.Board = table->Columns()->FindColumn(QStringLiteral("SECBOARD"));
  return !columns.Fields.empty();
}

// Sets the row's flag (True for a member, null otherwise); true for a member.
bool FlagRow(TRvsRecord* row, const TFlagColumns& columns, TValueSet& set, bool collect) {
  QString value;
  for (size_t i = 0; i < columns.Fields.size(); ++i) {
    // Fields "A1" and "C7" become "A1", TAB, "C7"; a single field gets no TAB.
    if (i > 0)
      value += u'\t';
    value += VarToStr(row->GetDataC(columns.Fields[i])).trimmed();
  }
  const QString board =
      columns.Board ? VarToStr(row->GetDataC(columns.Board)).trimmed() : QString();
  const bool member = set.Contains(board, value);
  if (member && collect)
    set.AddToWholeList(value);
  const Variant wanted = member ? Variant(true) : Variant::Null();
  const Variant stored = row->GetDataC(columns.Flag);
  // Two nulls match at once; otherwise both must be non-null and read the same as text. A match
  // leaves the row without an edit and a post.
  if (stored.IsNull() == wanted.IsNull() &&
      (stored.IsNull() || VarToStr(stored) == VarToStr(wanted)))
    return member;
  // Edit stays outside the try: when it fails there is no edit to cancel.
  row->Edit();
  try {
    row->SetDataC(columns.Flag, wanted);
    row->Post();
  } catch (...) {
    row->Cancel();
    throw;
  }
  return member;
}

} // namespace

int UpdateValueSetFlag(TRvsTable* table, TValueSet* set, bool collect) {
  if (!table || !set)
    return 0;
  TFlagColumns columns;
  if (!FindFlagColumns(table, *set, columns))
    return 0;
  int members = 0;
  table->FreezeControls();
  struct TUnlock {
    TRvsTable* table;
    ~TUnlock() { table->UnlockControls(); }
  } unlock{table};
  TRvsTableRecordList* rows = table->Records();
  for (int i = 0; i < rows->Count(); ++i)
    if (FlagRow(rows->Records(i), columns, *set, collect))
      ++members;
  return members;
}

void UpdateRowValueSetFlag(TValueSets& sets, TRvsRecord* row, bool securitiesTable) {
  auto* table = row ? dynamic_cast<TRvsTable*>(row->Table()) : nullptr;
  // Most tables have no flag: one name lookup decides.
  if (!table || sets.Count() == 0 || !table->Columns()->FindColumn(FlagName()))
    return;
  // At most one of the two kinds can be present, since TValueSets::Add refuses the second, so the
  // order of the lookups does not matter.
  TValueSet* securities = sets.GetSet(vstSecs);
  if (!securities)
    securities = sets.GetSet(vstFoSecTypes);
  TValueSet* set = securitiesTable ? securities : nullptr;
  // The first set over the row's table wins. The securities table skips this search and takes the
  // securities set or nothing.
  for (int s = 0; s < sets.Count() && !set && !securitiesTable; ++s)
    if (sets.GetByIndex(s)->TableName().compare(table->Name(), Qt::CaseInsensitive) == 0)
      set = sets.GetByIndex(s);
  if (!set && table->Columns()->FindColumn(QStringLiteral("SECCODE")))
    set = securities;
  TFlagColumns columns;
  if (!set || !FindFlagColumns(table, *set, columns))
    return;
  try {
    FlagRow(row, columns, *set, securitiesTable);
  } catch (const Exception& e) {
    // A flag the column cannot take must not fail the table's load.
    static bool told = false;
    if (!told)
      qWarning().noquote() << "The value-set flag of" << table->Name()
                           << "is not kept:" << e.Message();
    told = true;
  }
}
