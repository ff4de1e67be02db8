#pragma once
// The colour check marks the user puts on securities (the "SYS_CHECKMARK" column of the
// securities table), kept between runs in the profile, and the record filter that shows only
// the records of the active value sets.
//
// Profile layout, under the profile's document element:
//   <Securities><Security Code="TQBR;SBER" Mark="C"/>...</Securities>
// A mark is one letter "A" to "I" (red, orange, yellow, green, cyan, blue, purple, white,
// grey).

#include "libraries/Rvs/Source/Action/RvsFilter.h"

#include <QString>

#include <map>
#include <memory>
#include <set>

class TRvsTable;
class TXmlNode;

struct TSecurityProperties {
  QString SecBoard;
  QString SecCode;
  QString CheckMark;
};

class TSecurityPropertyList {
 public:
  int Count() const { return int(fItems.size()); }
  // In key order (board, ";", code; ordinal and case-sensitive).
  const TSecurityProperties* GetProperties(int index) const;
  const TSecurityProperties* Find(const QString& board, const QString& code) const;
  void Clear() { fItems.clear(); }

  // Replaces the list with the profile's entries when it has a "Securities" element; entries
  // without a ";" in the code or without a valid mark are skipped.
  void Load(const TXmlNode& node);
  // Brings the list up to date from every record of `securities` (a null mark removes the
  // security's entry; securities the table does not hold keep theirs), then writes it.
  void Save(TXmlNode& node, TRvsTable* securities);

  static bool IsValidMark(const QString& mark);

 private:
  static QString Key(const QString& board, const QString& code) { return board + u';' + code; }
  std::map<QString, TSecurityProperties> fItems;
};

// Puts the marks of `list` into the "SYS_CHECKMARK" column of every record of `securities`
// (after a desktop was loaded): a record the list has an entry for gets that mark, a record
// without one loses the mark it shows. A stored record is edited and posted around the write,
// a record already being edited just takes the value; a record without an entry that is being
// edited is left alone. A null list counts as empty. Nothing without the table or the column.
// A record whose post fails keeps its former mark (the edit is cancelled).
void ApplySecurityMarks(const TSecurityPropertyList* list, TRvsTable* securities);

class TRvsRecord;

// The marks for the securities rows that arrive after the marks were put into the table: a
// security takes its mark from the list the first time its row is seen, and never again, so
// that a mark the user clears is not brought back by the next refresh of the row.
class TSecurityMarksFeed {
 public:
  // Starts over with `list` (may be null: no marks); the rows `securities` holds now count as
  // seen (ApplySecurityMarks has given them their marks).
  void Reset(std::shared_ptr<const TSecurityPropertyList> list, TRvsTable* securities);
  // A row of the securities table just received.
  void RowDecoded(TRvsRecord* row);

 private:
  std::shared_ptr<const TSecurityPropertyList> fList;
  std::set<QString> fSeen;
};

class TValueSet;

// Sets the "SYS_INVALUESET" column of every record of `table`: True for the members of
// `set` (the record's set fields joined by TAB, looked up on the record's SECBOARD where the
// table has one), null for the others; with `collect` each member's value also joins the
// set's whole list. Nothing without the column or the set's fields. The number of members.
int UpdateValueSetFlag(TRvsTable* table, TValueSet* set, bool collect);

class TRvsRecord;
class TValueSets;

// The same for one row just received into a session table: the set is the securities set
// (plain or futures types) for the securities table, whose members join its whole list, the
// set over the row's table for other tables, and the securities set again for a table with a
// "SECCODE" that no set is over. Nothing for a table without "SYS_INVALUESET" or when no set
// applies; the row is written only when its flag changes.
void UpdateRowValueSetFlag(TValueSets& sets, TRvsRecord* row, bool securitiesTable);

// Passes the records whose "SYS_INVALUESET" column holds True.
class TValueSetsFilter : public TParamsFilter {
 public:
  explicit TValueSetsFilter(TRvsTable* table);
};
