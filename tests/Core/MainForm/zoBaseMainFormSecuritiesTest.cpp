#include "Core/zoBaseMainFormSecurities.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViewStorages.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <gtest/gtest.h>

namespace {

TRvsTable* addTable(TRvsStore& store, const char* name, bool keyed, bool location) {
  TRvsTable* table = store.Tables()->Add(QString::fromLatin1(name));
  table->Columns()->Add(QStringLiteral("SECBOARD"), dtChars)->SetLength(4);
  table->Columns()->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
  if (location)
    table->Columns()->Add(QStringLiteral("LOCATION"), dtChars)->SetLength(1);
  if (keyed)
    table->SetPrimaryKey(QStringLiteral("SECBOARD,SECCODE"));
  return table;
}

class SecurityLookup : public testing::Test {
 protected:
  SecurityLookup() {
    fSecs->Insert({Variant(QStringLiteral("CETS")), Variant(QStringLiteral("USD000UTSTOM"))});
    fIndexes->Insert({Variant(QStringLiteral("INDX")), Variant(QStringLiteral("USDRUBF"))});
    fSearch->Insert({Variant(QStringLiteral("CETS")), Variant(QStringLiteral("USD000UTSTOM")),
                     Variant(QStringLiteral("1"))});
    fSearch->Insert({Variant(QStringLiteral("WEB")), Variant(QStringLiteral("BOND1")),
                     Variant(QStringLiteral("2"))});
    fSearch->Insert({Variant(QStringLiteral("LOC")), Variant(QStringLiteral("LOCAL1")),
                     Variant(QStringLiteral("1"))});
    fOrders->Insert({Variant(QStringLiteral("CETS")), Variant(QStringLiteral("USD000UTSTOM"))});
  }

  QString codeOf(TRvsRecord* row) const {
    return row ? VarToStr(row->GetDataN(QStringLiteral("SECCODE"))) : QStringLiteral("-");
  }

  TRvsStore fStore{QStringLiteral("KQ")};
  TRvsTable* fSecs = addTable(fStore, "SECURITIES", true, false);
  TRvsTable* fIndexes = addTable(fStore, "INDEXES", true, false);
  TRvsTable* fSearch = addTable(fStore, "SYS_SEARCHRESULTS", false, true);
  TRvsTable* fOrders = addTable(fStore, "ORDERS", false, false);
  TSecurityLookup fLookup{fSecs, fIndexes, fSearch};
};

TEST_F(SecurityLookup, TablesSearchedAsTheOptionsSay) {
  const struct {
    const char* Board;
    const char* Code;
    TFindSecurityOptions Options;
    const char* Expected; // the code found, "-" for none
    TRvsTable* From;
  } cases[] = {
      {"CETS", "USD000UTSTOM", {}, "USD000UTSTOM", nullptr},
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
    SCOPED_TRACE(std::string(c.Board) + "/" + c.Code + " options " +
                 std::to_string(c.Options.ToBits()));
    TRvsRecord* found =
        fLookup.Find(QString::fromLatin1(c.Board), QString::fromLatin1(c.Code), c.Options);
    EXPECT_EQ(codeOf(found), QString::fromLatin1(c.Expected));
  }
  EXPECT_EQ(fLookup.Find(QStringLiteral("WEB"), QStringLiteral("BOND1"), {fsoQmv})->Table(),
            fSearch);
}

TEST_F(SecurityLookup, RecordsAndParameters) {
  TRvsRecord* security =
      fSecs->Find({Variant(QStringLiteral("CETS")), Variant(QStringLiteral("USD000UTSTOM"))});
  ASSERT_NE(security, nullptr);
  // A securities row is its own security; an order row leads to it.
  EXPECT_EQ(fLookup.Find(security, {}), security);
  TRvsView* orders = fOrders->DefaultView();
  ASSERT_EQ(orders->Records()->Count(), 1);
  EXPECT_EQ(fLookup.Find(orders->Records()->GetItem(0), {}), security);
  EXPECT_EQ(fLookup.Find(orders->Records()->GetItem(0), {fsoButRvs}), nullptr);

  TRvsParams params;
  params.Add(QStringLiteral("SECBOARD"), QStringLiteral("CETS"));
  params.Add(QStringLiteral("SECCODE"), QStringLiteral("USD000UTSTOM"));
  EXPECT_EQ(fLookup.Find(&params, {}), security);
  params.Put(QStringLiteral("SECCODE"), QString());
  EXPECT_EQ(fLookup.Find(&params, {}), nullptr);
  EXPECT_EQ(fLookup.Find(static_cast<TRvsRecord*>(nullptr), {}), nullptr);
}

TEST(SecuritiesSource, SelectionAndPlace) {
  EXPECT_TRUE(SecuritiesSource(false, 3, true, Variant(QStringLiteral("2"))).Empty());
  EXPECT_EQ(SecuritiesSource(true, 1, true, Variant(QStringLiteral("2"))),
            (TSecuritiesSource{ssSingleRec, ssMultipleRec, ssFoundInWeb}));
  EXPECT_EQ(SecuritiesSource(true, 4, true, Variant(QStringLiteral("3"))),
            (TSecuritiesSource{ssMultipleRec, ssFoundInRvs}));
  EXPECT_EQ(SecuritiesSource(true, 0, false, Variant(QStringLiteral("2"))),
            (TSecuritiesSource{ssFoundInRvs}));
}

} // namespace
