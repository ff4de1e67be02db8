#pragma once
// A store for the value sets windows: three boards (listed by name: Bonds EQOB, Main TQBR,
// Small SMAL), securities on two of them (one external), and firms.
#include "Core/zoValueSets.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <memory>

namespace tt_test {

struct TValueSetsStore {
  TRvsStore store{QStringLiteral("IFACE")};
  TValueSets sets;

  static void Chars(TRvsTable* table, const char* name, int length) {
    table->Columns()->Add(QString::fromLatin1(name), dtChars)->SetLength(length);
  }
  static QString S(const char* text) { return QString::fromLatin1(text); }

  TValueSetsStore() {
    TRvsTable* boards = store.Tables()->Add(S("BOARDS"));
    Chars(boards, "BOARDID", 4);
    Chars(boards, "BOARDNAME", 20);
    boards->Insert({S("TQBR"), S("Main")});
    boards->Insert({S("EQOB"), S("Bonds")});
    boards->Insert({S("SMAL"), S("Small")});
    TRvsTable* secs = store.Tables()->Add(S("SECURITIES"));
    Chars(secs, "SECBOARD", 4);
    Chars(secs, "SECCODE", 12);
    Chars(secs, "SHORTNAME", 20);
    Chars(secs, "SYS_EXTERNALSECURITY", 4);
    for (const char* code : {"SBER", "GAZP", "LKOH", "VTBR"})
      secs->Insert({S("TQBR"), S(code), S(code), Variant()});
    for (const char* code : {"SBER", "GAZP", "OFZ1"})
      secs->Insert({S("EQOB"), S(code), S(code), Variant()});
    secs->Insert({S("TQBR"), S("EXT1"), S("EXT1"), S("Y")});
    TRvsTable* firms = store.Tables()->Add(S("FIRMS"));
    Chars(firms, "FIRMID", 8);
    Chars(firms, "FIRMNAME", 20);
    for (const char* firm : {"MC01", "MC02", "MC03"})
      firms->Insert({S(firm), S(firm)});
    sets.Add(std::make_unique<TValueSet>(vstSecs, S("Securities"), S("SECURITIES"), S("SECCODE"),
                                         S("SHORTNAME"), S("SHORTNAME,SECCODE")));
    sets.Add(std::make_unique<TValueSet>(vstFirms, S("Firms"), S("FIRMS"), S("FIRMID"),
                                         S("FIRMNAME"), S("FIRMNAME,FIRMID")));
  }
};

} // namespace tt_test
