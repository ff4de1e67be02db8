/*
 * Checks how a security is found from a board and code, from a record or from a parameter set, and
 * how a selection is described by its size and place. The fixture loads a sample market structure,
 * creates its tables in one store and keeps local search results and orders in another. Option
 * flags choose which of the securities, index and search tables take part. The rows are picked so
 * that each option changes what is found.
 */
#include "Core/MainForm/zoBaseMainFormSecurities.h"

#include "Core/Session/zoTarvoIface.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViewStorages.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "tests/support/StructureBuilder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The order of the columns matters: the fixture inserts rows by position, board first, then code,
// then the location where the table has one.
TRvsTable* addTable(TRvsStore& store, const char* name, bool location) {
  TRvsTable* table = store.Tables()->Add(QString::fromLatin1(name));
  table->Columns()->Add(QStringLiteral("SECBOARD"), dtChars)->SetLength(4);
  table->Columns()->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
  if (location)
    table->Columns()->Add(QStringLiteral("LOCATION"), dtChars)->SetLength(1);
  return table;
}

// The sample market with an index table keyed by board and code like its securities.
std::unique_ptr<TTarvoIface> marketWithIndexes() {
  tt_test::StructIface model = tt_test::SampleIface();
  tt_test::StructMessage indexes{"INDEXES", 1, {}, {}, "Indexes"};
  indexes.output = {{"SECBOARD", tt_test::kChar, 4, 0, 1},
                    {"SECCODE", tt_test::kChar, 12, 0, 1 | 2}};
  // The table has to join the model before the buffer is built, because the market knows only what
  // it reads from that buffer.
  model.tables.push_back(indexes);
  const std::string buffer = tt_test::StructureWriter(2).Build(model);
  auto market = std::make_unique<TTarvoIface>();
  // The size is passed along with the pointer, so a zero byte in the binary data does not cut it
  // short. QByteArray takes its own copy.
  market->LoadFromBuf(QByteArray(buffer.data(), qsizetype(buffer.size())), 2);
  return market;
}

// Members are built in the order they are declared, and that order is needed here: fSearch and
// fOrders are added to fStore, and fLookup takes fMarket and fSearch. Moving fLookup up would hand
// it pointers not yet set.
class SecurityLookup : public testing::Test {
 protected:
  SecurityLookup() {
    // Comes before the two table pointers are read, since it creates the market's tables in
    // fMarketStore.
    fMarket->CreateRvsStore(&fMarketStore);
    fSecs = fMarket->SecTable->RvsTable;
    fIndexes = fMarket->IndexesTable->RvsTable;
    fSecs->Insert({Variant(QStringLiteral("CETS")), Variant(QStringLiteral("USD000UTSTOM"))});
    fIndexes->Insert({Variant(QStringLiteral("INDX")), Variant(QStringLiteral("USDRUBF"))});
    // The same security as in the market table, now with location "1". With fsoButRvs neither copy
    // may be found.
    fSearch->Insert({Variant(QStringLiteral("CETS")), Variant(QStringLiteral("USD000UTSTOM")),
                     Variant(QStringLiteral("1"))});
    // Exists only among the search results and has location "2", so it can still be found when
    // fsoButRvs leaves the market out.
    fSearch->Insert({Variant(QStringLiteral("WEB")), Variant(QStringLiteral("BOND1")),
                     Variant(QStringLiteral("2"))});
    fSearch->Insert({Variant(QStringLiteral("LOC")), Variant(QStringLiteral("LOCAL1")),
                     Variant(QStringLiteral("1"))});
    fOrders->Insert({Variant(QStringLiteral("CETS")), Variant(QStringLiteral("USD000UTSTOM"))});
  }

  // Turns a missing row into "-", so found and not found compare as plain text and a null row is
  // not read.
  QString codeOf(TRvsRecord* row) const {
    return row ? VarToStr(row->GetDataN(QStringLiteral("SECCODE"))) : QStringLiteral("-");
  }

  TRvsStore fMarketStore{QStringLiteral("CURR")};
  std::unique_ptr<TTarvoIface> fMarket = marketWithIndexes();
  TRvsTable* fSecs = nullptr;
  TRvsTable* fIndexes = nullptr;
  TRvsStore fStore{QStringLiteral("KQ")};
  TRvsTable* fSearch = addTable(fStore, "SYS_SEARCHRESULTS", true);
  TRvsTable* fOrders = addTable(fStore, "ORDERS", false);
  TSecurityLookup fLookup{fMarket.get(), fSearch};
};

TEST_F(SecurityLookup, TablesSearchedAsTheOptionsSay) {
  const struct {
    const char* Board;
    const char* Code;
    // With no options only the securities table answers. fsoIndexes adds the index table and
    // fsoQmv the search results, while fsoButRvs takes away the market's rows and the search rows
    // of location "1".
    TFindSecurityOptions Options;
    const char* Expected; // the code found, "-" for none
    TRvsTable* From;
  } cases[] = {
      {"CETS", "USD000UTSTOM", {}, "USD000UTSTOM", nullptr},
      // Codes are matched as they stand, letter case included.
      {"CETS", "usd000utstom", {}, "-", nullptr},
      {"INDX", "USDRUBF", {}, "-", nullptr},
      {"INDX", "USDRUBF", {fsoIndexes}, "USDRUBF", nullptr},
      {"WEB", "BOND1", {}, "-", nullptr},
      {"WEB", "BOND1", {fsoQmv}, "BOND1", nullptr},
      {"WEB", "BOND1", {fsoQmv, fsoButRvs}, "BOND1", nullptr},
      // Only on the local tables, and a search row of location "1": nothing with fsoButRvs.
      {"CETS", "USD000UTSTOM", {fsoQmv, fsoButRvs}, "-", nullptr},
      {"LOC", "LOCAL1", {fsoQmv, fsoButRvs}, "-", nullptr},
      {"LOC", "LOCAL1", {fsoQmv}, "LOCAL1", nullptr},
  };
  for (const auto& c : cases) {
    // The option bits are part of the trace because several rows share the same board and code.
    SCOPED_TRACE(std::string(c.Board) + "/" + c.Code + " options " +
                 std::to_string(c.Options.ToBits()));
    TRvsRecord* found =
        fLookup.Find(QString::fromLatin1(c.Board), QString::fromLatin1(c.Code), c.Options);
    EXPECT_EQ(codeOf(found), QString::fromLatin1(c.Expected));
  }
  // The table is checked as well, since a matching code alone does not tell where the row was
  // found.
  EXPECT_EQ(fLookup.Find(QStringLiteral("WEB"), QStringLiteral("BOND1"), {fsoQmv})->Table(),
            fSearch);
}

TEST_F(SecurityLookup, RecordsAndParameters) {
  TRvsRecord* security =
      fSecs->Find({Variant(QStringLiteral("CETS")), Variant(QStringLiteral("USD000UTSTOM"))});
  // Stops the test here, because with a null security the comparisons below would also hold for a
  // lookup that finds nothing.
  ASSERT_NE(security, nullptr);
  // A securities row is its own security; an order row leads to it.
  EXPECT_EQ(fLookup.Find(security, {}), security);
  TRvsView* orders = fOrders->DefaultView();
  ASSERT_EQ(orders->Records()->Count(), 1);
  EXPECT_EQ(fLookup.Find(orders->Records()->GetItem(0), {}), security);
  // The order names a security that exists only in the market table, so leaving the market out
  // gives null.
  EXPECT_EQ(fLookup.Find(orders->Records()->GetItem(0), {fsoButRvs}), nullptr);

  TRvsParams params;
  params.Add(QStringLiteral("SECBOARD"), QStringLiteral("CETS"));
  params.Add(QStringLiteral("SECCODE"), QStringLiteral("USD000UTSTOM"));
  EXPECT_EQ(fLookup.Find(&params, {}), security);
  params.Put(QStringLiteral("SECCODE"), QString());
  EXPECT_EQ(fLookup.Find(&params, {}), nullptr);
  // The cast picks the overload for records; a bare nullptr would fit the one for parameters just
  // as well.
  EXPECT_EQ(fLookup.Find(static_cast<TRvsRecord*>(nullptr), {}), nullptr);
}

TEST(SecuritiesSource, SelectionAndPlace) {
  // With false as the first argument the result is empty, whatever the count and the location say.
  EXPECT_TRUE(SecuritiesSource(false, 3, true, Variant(QStringLiteral("2"))).Empty());
  // A count of 1 gives both the single and the multiple flag, 4 only the multiple one and 0
  // neither. Location "2" means found in the web, but only while the third argument is true; with
  // false the same "2" gives ssFoundInRvs.
  EXPECT_EQ(SecuritiesSource(true, 1, true, Variant(QStringLiteral("2"))),
            (TSecuritiesSource{ssSingleRec, ssMultipleRec, ssFoundInWeb}));
  EXPECT_EQ(SecuritiesSource(true, 4, true, Variant(QStringLiteral("3"))),
            (TSecuritiesSource{ssMultipleRec, ssFoundInRvs}));
  EXPECT_EQ(SecuritiesSource(true, 0, false, Variant(QStringLiteral("2"))),
            (TSecuritiesSource{ssFoundInRvs}));
}

} // namespace
