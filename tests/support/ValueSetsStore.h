#pragma once
// A store the value sets work over ("IFACE"): three boards (BOARDS keyed by BOARDID, listed
// by BOARDNAME: Bonds EQOB, Main TQBR, Small SMAL), securities on TQBR and EQOB with one
// external security on TQBR, three firms, the trading account and client code the reference
// files are checked against, and the three tables the file sets load into. Header only and
// free of the test framework, so the fuzz targets can use it too.
#include "Core/ValueSets/zoValueSets.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <memory>

namespace tt_test {

enum class TValueSetKinds : uint8_t {
  // The kinds the main window registers (RegisterDefaultValueSets).
  Registered,
  // The dialog page's three: securities, firms and match references (a file set).
  Page,
};

struct TValueSetsStore {
  TRvsStore store{QStringLiteral("IFACE")};
  TValueSets sets;

  static QString S(const char* text) { return QString::fromLatin1(text); }
  static void Chars(TRvsTable* table, const char* name, int length) {
    table->Columns()->Add(S(name), dtChars)->SetLength(length);
  }

  explicit TValueSetsStore(TValueSetKinds kinds = TValueSetKinds::Page) {
    TRvsTable* boards = store.Tables()->Add(S("BOARDS"));
    Chars(boards, "BOARDID", 4);
    Chars(boards, "BOARDNAME", 20);
    boards->SetPrimaryKey(S("BOARDID"));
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
    Chars(firms, "FIRMID", 12);
    Chars(firms, "FIRMNAME", 20);
    firms->SetPrimaryKey(S("FIRMID"));
    for (const char* firm : {"MC01", "MC02", "MC03"})
      firms->Insert({S(firm), S(firm)});
    TRvsTable* accounts = store.Tables()->Add(S("TRDACC"));
    Chars(accounts, "TRDACCID", 12);
    accounts->Insert({S("L01")});
    TRvsTable* clients = store.Tables()->Add(S("CLIENTCODES"));
    Chars(clients, "CLIENTCODE", 12);
    clients->Insert({S("C1")});
    TRvsTable* refs = store.Tables()->Add(S("SYS_BROKERREFS"));
    Chars(refs, "SECBOARD", 4);
    Chars(refs, "ACCOUNT", 12);
    Chars(refs, "CLIENTCODE", 12);
    Chars(refs, "REFERENCE", 14);
    TRvsTable* match = store.Tables()->Add(S("SYS_MATCHREFS"));
    Chars(match, "SECBOARD", 4);
    Chars(match, "MATCHREF", 10);
    TRvsTable* cp = store.Tables()->Add(S("SYS_CPTRDACC"));
    Chars(cp, "SECBOARD", 4);
    Chars(cp, "FIRMID", 12);
    Chars(cp, "ACCOUNT", 12);
    if (kinds == TValueSetKinds::Registered) {
      RegisterDefaultValueSets(sets, S("SECURITIES"));
      return;
    }
    sets.Add(std::make_unique<TValueSet>(vstSecs, S("Securities"), S("SECURITIES"), S("SECCODE"),
                                         S("SHORTNAME"), S("SHORTNAME,SECCODE")));
    sets.Add(std::make_unique<TValueSet>(vstFirms, S("Firms"), S("FIRMS"), S("FIRMID"),
                                         S("FIRMNAME"), S("FIRMNAME,FIRMID")));
    sets.Add(std::make_unique<TExternalValueSet>(vstMatchRefs, S("Match refs"), S("SYS_MATCHREFS"),
                                                 S("MATCHREF"), S("MATCHREF"), S("MATCHREF")));
  }

  TValueSet* Secs() const { return sets.GetSet(vstSecs); }
  TValueSet* Firms() const { return sets.GetSet(vstFirms); }
  TExternalValueSet* Ext(TValueSetType kind) const {
    return dynamic_cast<TExternalValueSet*>(sets.GetSet(kind));
  }
  int Rows(const char* table) { return store.GetTable(S(table))->Records()->Count(); }
};

} // namespace tt_test
