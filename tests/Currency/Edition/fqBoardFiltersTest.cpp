// The board filters a command's table gets, and the board tests over the rows a command acts
// on: marked rows first, then the current row, then the parameters.

#include "Currency/fqBoardFilters.h"

#include "Currency/fqOTCT.h"
#include "tests/support/FixtureTables.h"

#include <gtest/gtest.h>

namespace {

QString Q(const char* text) {
  return QString::fromUtf8(text);
}

// A null param gives an empty list, because the loop tests the pointer before each use. A missing
// parameter and one without values therefore compare alike.
QStringList Values(const TRvsParam* param) {
  QStringList values;
  for (int i = 0; param && i < param->Items()->Count(); ++i)
    values << VarToStr(param->Items()->Items(i)->Value());
  return values;
}

TEST(BoardFilters, TheBoardParameterHoldsEachBoardOnce) {
  TRvsParams params;
  params.Put(Q("SECCODE"), Variant(Q("USD000UTSTOM")));
  TRvsParam* board = AddBoardParam(params, prNE);
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->Relation(), prNE);
  // SECCODE was put first, so a count of 2 means that exactly one board parameter joined it.
  EXPECT_EQ(params.Count(), 2);
  // Asked again, the same parameter with the new relation.
  EXPECT_EQ(AddBoardParam(params, prEQ), board);
  EXPECT_EQ(board->Relation(), prEQ);
  AddParamValue(*board, Variant(Q("CETS")));
  // The repeated CETS is dropped: three adds leave two values, in the order of their first add.
  AddParamValue(*board, Variant(Q("CETS")));
  AddParamValue(*board, Variant(Q("CNGD")));
  EXPECT_EQ(Values(board), (QStringList{Q("CETS"), Q("CNGD")}));

  struct TCase {
    int A, B;
    QStringList Boards;
  };
  // The boards are compared as ordered lists, so their sequence matters as well as their presence.
  // A and B are not interchangeable: {1, 0} gives RFSM but not OTCT, while {0, 1} gives OTCT but
  // not RFSM.
  const TCase groups[] = {
      {0, 2, {Q("OTCT"), Q("OTCF")}},
      {1, 0, {Q("WAPS"), Q("RFSM"), Q("FIXS"), Q("CPCL"), Q("OTCL")}},
      // OTCT and OTCF are in both: once each.
      {0,
       1,
       {Q("OTCT"), Q("OTCF"), Q("FIXS"), Q("FIXN"), Q("FIXT"), Q("WAPS"), Q("WAPN"), Q("SPEC"),
        Q("SDBP"), Q("CPCL"), Q("OTCL"), Q("SETL")}},
      {2, 2, {}},
      {-1, 7, {}},
  };
  for (const TCase& c : groups) {
    SCOPED_TRACE(testing::Message() << c.A << "/" << c.B);
    TRvsParams filter;
    EXPECT_EQ(Values(AddBoardGroupsFilter(filter, c.A, c.B)), c.Boards);
    // Ties the membership test to the filter: a board the filter lists must also pass
    // BoardInGroups. For {2, 2} and {-1, 7} the list is empty and the loop does not run.
    for (const QString& b : c.Boards)
      EXPECT_TRUE(BoardInGroups(b, c.A, c.B)) << b.toStdString();
  }
  TRvsParams list;
  AddBoardListFilter(list, {Q("AUCB"), Q("ACBT"), Q("AUCB"), Q("ACBN")}, prNE);
  EXPECT_EQ(Values(list.Find(Q("BOARDID"))), (QStringList{Q("AUCB"), Q("ACBT"), Q("ACBN")}));
  EXPECT_EQ(list.Find(Q("BOARDID"))->Relation(), prNE);
}

TEST(BoardFilters, TheContextTestsTakeMarkedRowsThenTheCurrentOneThenTheParameters) {
  TRvsStore store(QStringLiteral("IFACE"));
  tt_test::TFixtureTable deals(store, "NEGDEALS");
  deals.Chars("DEALNO", 10).Chars("SECBOARD", 4).Key("DEALNO");
  deals.Row({"1", "CNGD"}).Row({"2", "OTCT"}).Row({"3", "CPCL"});
  // Rows are fetched by position, so these three lines depend on the order of the Row calls above.
  TRvsRecord* cngd = deals.At(0);
  TRvsRecord* otct = deals.At(1);
  TRvsRecord* cpcl = deals.At(2);
  TRvsParams otcParams;
  otcParams.Put(Q("SECBOARD"), Variant(Q("OTCF")));
  TRvsParams cetsParams;
  cetsParams.Put(Q("SECBOARD"), Variant(Q("CETS")));
  struct TCase {
    const char* Name;
    std::vector<TRvsRecord*> Selected;
    TRvsRecord* Current;
    const TRvsParams* Params;
    bool Otc;
    bool CpclGroup;
  };
  // The lower-ranked sources often contradict the expected answer, which shows that they are not
  // consulted. With cngd marked, both the current row (OTCT) and the parameters (OTCF) would give
  // true, yet the result is false. Among several marked rows one match is enough: {cngd, otct} is
  // true.
  const TCase cases[] = {
      {"one marked row on OTCT", {cngd, otct}, cngd, &cetsParams, true, false},
      {"marked rows decide, not the current one", {cngd}, otct, &otcParams, false, false},
      {"a marked CPCL row", {cngd, cpcl}, nullptr, nullptr, false, true},
      {"the current row", {}, otct, &cetsParams, true, false},
      {"the current row off the counter", {}, cngd, &otcParams, false, false},
      {"the parameters", {}, nullptr, &otcParams, true, false},
      {"nothing", {}, nullptr, nullptr, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(IsOtctContext(c.Selected, c.Current, c.Params), c.Otc);
    EXPECT_EQ(ContextBoardInGroups(c.Selected, c.Current, c.Params, 2, 0), c.CpclGroup);
  }
  // No window: the parameters.
  EXPECT_TRUE(IsOtctContext(static_cast<IRvsBrowser*>(nullptr), &otcParams));
  // The typed null selects the browser overload. CETS is not among the twelve boards listed for
  // groups 0 and 1 in the first test, hence false.
  EXPECT_FALSE(ContextBoardInGroups(static_cast<IRvsBrowser*>(nullptr), &cetsParams, 0, 1));
}

} // namespace
