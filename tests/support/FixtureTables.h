#pragma once
// Tables of a test store built in a few lines, for tests that need rows the code under test
// looks up by name (NEGDEALS, SECURITIES, BOARDS, SYS_VALIDATION, ...):
//
//   TRvsStore store(QStringLiteral("IFACE"));
//   tt_test::TFixtureTable deals(store, "NEGDEALS");
//   deals.Chars("DEALNO", 10).Chars("STATUS", 1).Key("DEALNO");
//   deals.Row({"17", "O"}).Row({"18", "W"});
//   TRvsRecord* first = deals.At(0);
//
// Header only and free of the test framework.

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <initializer_list>
#include <vector>

namespace tt_test {

class TFixtureTable {
 public:
  // The store's table of that name, made when missing.
  TFixtureTable(TRvsStore& store, const char* name) {
    const QString table = QString::fromLatin1(name);
    fTable = store.FindTable(table);
    if (!fTable)
      fTable = store.Tables()->Add(table);
  }

  TFixtureTable& Chars(const char* name, int length) {
    fTable->Columns()->Add(QString::fromLatin1(name), dtChars)->SetLength(length);
    return *this;
  }
  TFixtureTable& Column(const char* name, TRvsDataType type) {
    fTable->Columns()->Add(QString::fromLatin1(name), type);
    return *this;
  }
  // The columns of SECURITIES that every currency dialog reads, SECBOARD to PAIR_SUFFIX; the
  // caller adds its own after them.
  TFixtureTable& CurrencyPairColumns() {
    return Chars("SECBOARD", 4)
        .Chars("SECCODE", 12)
        .Chars("SHORTNAME", 20)
        .Column("SYS_INVALUESET", dtBoolean)
        .Column("SETTLEDATE", dtDouble)
        .Chars("FACEUNIT", 4)
        .Chars("CURRENCYID", 4)
        .Chars("PAIR_CODE", 9)
        .Chars("PAIR_SUFFIX", 4);
  }
  TFixtureTable& Key(const char* names) {
    fTable->SetPrimaryKey(QString::fromLatin1(names));
    return *this;
  }
  // One row, the values in column order; a text given as const char* is UTF-8.
  TFixtureTable& Row(std::initializer_list<Variant> values) {
    fTable->Insert(std::vector<Variant>(values));
    return *this;
  }

  TRvsTable* Table() const { return fTable; }
  int Count() const { return fTable->Records()->Count(); }
  TRvsRecord* At(int index) const {
    return static_cast<TRvsRecord*>(fTable->Records()->GetItem(index));
  }

 private:
  TRvsTable* fTable;
};

} // namespace tt_test
