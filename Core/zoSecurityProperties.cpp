/*
 * Carries check marks of securities from a table to XML and back into a list, and flags the table
 * rows that belong to a value set. Load fills the list from XML; Save first updates it from the
 * table's SYS_CHECKMARK cells, then writes it out. UpdateValueSetFlag stores membership in
 * SYS_INVALUESET, the column TValueSetsFilter is set up on, so the flags have to be current before
 * the filter is relied on.
 */
#include "Core/zoSecurityProperties.h"

#include "Core/zoValueSets.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <iterator>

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

// One capital letter from A to I; "a", "J", "AB" and an empty mark are refused.
bool TSecurityPropertyList::IsValidMark(const QString& mark) {
  return mark.size() == 1 && mark.at(0) >= u'A' && mark.at(0) <= u'I';
}

// Without a "Securities" element the present list stays; an empty element clears it.
void TSecurityPropertyList::Load(const TXmlNode& node) {
  const TXmlNode securities = node ? node.Child(QStringLiteral("Securities")) : TXmlNode();
  if (!securities)
    return;
  fItems.clear();
  for (const TXmlNode& entry : securities.Children(QStringLiteral("Security"))) {
    const QString code = entry.Attribute(QStringLiteral("Code"));
    const QString mark = entry.Attribute(QStringLiteral("Mark"));
    // The code holds board and security, split at the first semicolon: "B1;XYZ" gives "B1" and
    // "XYZ". Of two entries with the same code the later one wins.
    const qsizetype separator = code.indexOf(u';');
    if (separator < 0 || !IsValidMark(mark))
      continue;
    fItems[code] = {code.left(separator), code.mid(separator + 1), mark};
  }
}

// Securities that are not in the table keep the marks they had in the list. Without a table or its
// mark column, the list is written as it stands.
void TSecurityPropertyList::Save(TXmlNode& node, TRvsTable* securities) {
  TXmlNode list = node.NeedChild(QStringLiteral("Securities"));
  if (securities && securities->Columns()->FindColumn(QStringLiteral("SYS_CHECKMARK"))) {
    TRvsTableRecordList* records = securities->Records();
    for (int i = 0; i < records->Count(); ++i) {
      auto* record = static_cast<TRvsRecord*>(records->GetItem(i));
      const QString board = record->GetDataN(QStringLiteral("SECBOARD")).AsString();
      const QString code = record->GetDataN(QStringLiteral("SECCODE")).AsString();
      const Variant mark = record->GetDataN(QStringLiteral("SYS_CHECKMARK"));
      // An empty cell means the mark was removed, so the entry must go too or it would be saved
      // again.
      if (mark.IsNull() || mark.IsEmpty()) {
        fItems.erase(Key(board, code));
        continue;
      }
      TSecurityProperties& properties = fItems[Key(board, code)];
      properties.SecBoard = board;
      properties.SecCode = code;
      properties.CheckMark = mark.AsString();
    }
  }
  // Old entries are dropped first, otherwise each save would add a second set of them.
  list.RemoveChildren();
  for (const auto& [key, properties] : fItems) {
    TXmlNode entry = list.AppendChild(QStringLiteral("Security"));
    entry.SetAttribute(QStringLiteral("Code"), key);
    entry.SetAttribute(QStringLiteral("Mark"), properties.CheckMark);
  }
}

TValueSetsFilter::TValueSetsFilter(TRvsTable* table) : TParamsFilter(table) {
  TRvsParams params;
  params.Add(QStringLiteral("SYS_INVALUESET"), Variant(true));
  Setup(&params);
}

// Returns the number of member rows; 0 also when an argument, the flag column or an identifier
// field is missing.
int UpdateValueSetFlag(TRvsTable* table, TValueSet* set, bool collect) {
  if (!table || !set)
    return 0;
  TRvsColumn* flag = table->Columns()->FindColumn(QStringLiteral("SYS_INVALUESET"));
  if (!flag)
    return 0;
  std::vector<TRvsColumn*> fields;
  for (const QString& name : set->IdFields()) {
    TRvsColumn* column = table->Columns()->FindColumn(name);
    // All identifier fields are needed, since a value built from some of them would not be the
    // set's value.
    if (!column)
      return 0;
    fields.push_back(column);
  }
  if (fields.empty())
    return 0;
  TRvsColumn* board = table->Columns()->FindColumn(QStringLiteral("SECBOARD"));
  int members = 0;
  table->FreezeControls();
  // Unlocks the controls on every way out of the function, an exception included.
  struct TUnlock {
    TRvsTable* table;
    ~TUnlock() { table->UnlockControls(); }
  } unlock{table};
  TRvsTableRecordList* rows = table->Records();
  for (int i = 0; i < rows->Count(); ++i) {
    TRvsRecord* row = rows->Records(i);
    QStringList parts;
    // The parts follow the order of the set's identifier fields, joined by tabs, and are passed in
    // this form to both Contains and AddToWholeList.
    for (TRvsColumn* column : fields)
      parts << VarToStr(row->GetDataC(column)).trimmed();
    const QString value = parts.join(u'\t');
    const QString rowBoard = board ? VarToStr(row->GetDataC(board)).trimmed() : QString();
    const bool member = set->Contains(rowBoard, value);
    if (member) {
      ++members;
      if (collect)
        set->AddToWholeList(value);
    }
    // A row outside the set gets null rather than false.
    const Variant wanted = member ? Variant(true) : Variant::Null();
    const Variant stored = row->GetDataC(flag);
    // A row that already has the wanted flag is not edited, so repeated calls post only the rows
    // whose membership changed.
    if (stored.IsNull() == wanted.IsNull() &&
        (stored.IsNull() || VarToStr(stored) == VarToStr(wanted)))
      continue;
    row->Edit();
    row->SetDataC(flag, wanted);
    row->Post();
  }
  return members;
}
