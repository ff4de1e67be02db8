#pragma once
// Lookup columns: a column of a table that shows, for the key in one of its columns, a value
// of the record with that key in another table (the lookup table) of the same store. The
// interface store names them after their key with ".Text" ("SECBOARD.Text").
//
// Rules:
// - The lookup table is found in the table's store ("store:table" names a table of another
//   store); the source column in the table, the lookup and result columns in the lookup
//   table (NameNotFound for any that is missing). The source and lookup columns must have
//   matching types (DataTypeMismatch otherwise; the 8-bit string types match each other).
// - The lookup column takes the result column's type, length, precision and decimals, is
//   calculated and not stored: it takes no room in the record and is computed on every read,
//   so it always shows the lookup table as it is now. It cannot be written.
// - Its value: Null when the source is null; the result column of the lookup table's record
//   whose lookup column equals the source; when no record has that key, the text
//   "#wrong lookup" for a text result and Null for any other.
// - Records of the lookup table are found through its primary view when the lookup column is
//   that key, else through a view of the lookup table ordered by the lookup column, made on
//   first use.
// - The source column becomes a foreign key to the lookup column (unless it already is one),
//   so MasterTable and MasterField of the source name where its values come from.
// - The lookup column is a reference (IsReference): its SourceField is the source column,
//   its TargetField the result column, MasterTable the lookup table, MasterField the lookup
//   column and MasterIndex the lookup table's primary view when that is ordered by the
//   lookup column first (else null: the view is made on first use). The source column is
//   its lookup key (IsLookupKey, TargetField the lookup column), so the source's LookupValue
//   gives the result for a key and GetAsRow of either column the lookup table's record.
// - Being computed on every read, the reference takes no room; its key stays a stored
//   column. The virtual-key attribute of the reference follows the column rules (it is
//   turned off while its key is a primary-key column that does not allow nulls) and does
//   not change how it is read.
// - When the lookup table is destroyed, the lookup column reads as a broken lookup.
// - Views ordered by a lookup column sort on one thread and cannot follow changes of the
//   lookup table; Refresh rebuilds them.

#include <QString>

class TRvsColumn;
class TRvsTable;

// The set-up behind TRvsTableColumnList::Add with a lookup table (TRvsTable's hook).
TRvsColumn* BuildLookupColumn(TRvsTable* table, const QString& name, const QString& lookupTable,
                              const QString& sourceField, const QString& lookupField,
                              const QString& resultField);

// The same through the table's column list.
TRvsColumn* AddLookupColumn(TRvsTable* table, const QString& name, const QString& lookupTable,
                            const QString& sourceField, const QString& lookupField,
                            const QString& resultField);
