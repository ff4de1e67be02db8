/*
 * Compiles TRvsParams lists into TParamsFilter tests and matches records against them, relation by
 * relation and column type by column type. In most tests a parameter is given its value, addon and
 * relation, Setup turns the list into tests for one table, and Match is asked about a detached
 * record of that table. Setup has to run after the last change to the parameters, since the tests
 * reach a filter only through it. Other cases cover the combining lists, lookup and custom
 * columns, the sorted value list behind list tests and the change signals of TRvsFilter.
 */
#include "libraries/Rvs/Source/Action/RvsFilter.h"

#include "Platform/Rtl/DateTime.h"
#include "libraries/Rvs/Source/Data/RvsErrors.h"
#include "libraries/Rvs/Source/Data/RvsLookups.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Reads the literal as UTF-8, which the Cyrillic cases need: a Latin-1 reading would turn each of
// their letters into two characters.
Variant Str(const char* text) {
  return Variant(QString::fromUtf8(text));
}

// Gives gtest a std::string, which it compares with a plain literal and prints readably when a
// check fails.
std::string Text(const QString& text) {
  return text.toStdString();
}

// Makes the text of a value for failure traces, calling itself for the elements of an array: a
// list of "USD" and Null reads "(USD,null)". Null is answered first so that it shows as a word and
// cannot be confused with an empty text.
QString Describe(const Variant& value) {
  if (value.IsNull())
    return QStringLiteral("null");
  if (!value.IsArray())
    return VarToStr(value);
  QStringList items;
  // The bounds come from the array itself and the upper one is inclusive, hence "<=".
  for (int i = VarArrayLowBound(value); i <= VarArrayHighBound(value); ++i)
    items << Describe(value.GetElement(i));
  return QLatin1Char('(') + items.join(QLatin1Char(',')) + QLatin1Char(')');
}

// A table with a column of each kind the filters treat differently.
class ParamsFilterTest : public ::testing::Test {
 protected:
  // FLAG is the one-character column of the list tests and gets no length, while CODE and ALIAS
  // are given one. ZQTY and ZTEXT repeat the types of QTY and NAME with caZeroEmpty added, so that
  // a pair of columns shows what that attribute alone changes. It is joined to the attributes
  // already there so that those are kept.
  ParamsFilterTest() : fTable("T") {
    TRvsTableColumnList* columns = fTable.Columns();
    columns->Add("CODE", dtString)->SetLength(12);
    columns->Add("NAME", dtString);
    columns->Add("ALIAS", dtChars)->SetLength(8);
    columns->Add("WNAME", dtWideString);
    columns->Add("POOL", dtPooledString);
    columns->Add("FLAG", dtChars);
    columns->Add("QTY", dtInteger);
    columns->Add("SMALL", dtShortInt);
    columns->Add("BIG", dtInt64);
    columns->Add("PRICE", dtDouble);
    columns->Add("AMOUNT", dtCurrency);
    columns->Add("WHEN", dtDateTime);
    columns->Add("DAY", dtDate);
    columns->Add("YES", dtBoolean);
    TRvsColumn* zero = columns->Add("ZQTY", dtInteger);
    zero->SetAttributes(zero->Attributes() | TRvsAttributes{caZeroEmpty});
    TRvsColumn* zeroText = columns->Add("ZTEXT", dtString);
    zeroText->SetAttributes(zeroText->Attributes() | TRvsAttributes{caZeroEmpty});
  }

  // A detached record with the given cells; the others are null.
  std::unique_ptr<TRvsRecord> Row(std::initializer_list<std::pair<const char*, Variant>> cells) {
    // The caller owns the record. Row(...).get() may be passed straight to Match, because the
    // temporary lives to the end of the full expression; a test that uses the record again must
    // hold the pointer.
    std::unique_ptr<TRvsRecord> row = fTable.NewRow(false);
    for (const auto& [name, value] : cells)
      row->SetDataN(name, value);
    return row;
  }

  // A filter of one parameter (an array value gives a value list).
  std::unique_ptr<TParamsFilter> Filter(const char* name, TRvsRelation relation,
                                        const Variant& value, const Variant& addon = Variant(),
                                        TRvsParamOptions options = {poStorable}) {
    // The list is local and gone by the time the filter is matched, so the tests made by Setup may
    // not refer back to the parameter. The addon is the upper end for prBW.
    TRvsParams params;
    TRvsParam* param = params.Add(name, value);
    param->SetRelation(relation);
    param->SetAddon(addon);
    param->SetOptions(options);
    auto filter = std::make_unique<TParamsFilter>(&fTable);
    filter->Setup(&params);
    return filter;
  }

  TRvsTable fTable;
};

// One line of a case table: the parameter, the cell it meets and the expected answer. The addon
// matters to "between"; the other lines leave it unassigned.
struct MatchCase {
  const char* column;
  TRvsRelation relation;
  Variant value;
  Variant addon;
  Variant cell; // Null: a null cell
  bool match;
};

// Compiles a new filter and makes a new record for each case, so no case sees what an earlier one
// left. The two makers come in as functions because Filter and Row are protected members of the
// fixture: the lambdas written inside a TEST_F can call them, a free function cannot.
void RunCases(ParamsFilterTest& fixture, const std::vector<MatchCase>& cases,
              const std::function<std::unique_ptr<TParamsFilter>(const MatchCase&)>& make,
              const std::function<std::unique_ptr<TRvsRecord>(const MatchCase&)>& row) {
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(Text(QStringLiteral("%1 %2 %3 on cell %4")
                          .arg(QString::fromLatin1(c.column), RvsRelationText(c.relation),
                               Describe(c.value), Describe(c.cell))));
    std::unique_ptr<TParamsFilter> filter = make(c);
    // Checked before matching because a filter without tests passes every record: a parameter that
    // Setup skipped would otherwise satisfy each case that expects a match.
    ASSERT_EQ(filter->TestCount(), 1);
    std::unique_ptr<TRvsRecord> record = row(c);
    EXPECT_EQ(filter->Match(record.get()), c.match);
  }
  (void)fixture;
}

TEST_F(ParamsFilterTest, SingleValueByRelationTypeAndNull) {
  const Variant null = Null();
  // A TDateTime counts in days, so a fraction of a second is written as seconds divided by
  // kSecsPerDay. Noon plus 0.4 s falls in the same whole second and is equal, noon plus 1 s is
  // not. The DAY case puts this noon into a date column, where it still equals the bare date.
  const TDateTime noon = EncodeDateTime(2026, 12, 31, 12, 0, 0, 0);
  // Some values are picked for their size or form: 1LL << 40 would be lost in 32 bits, the scaled
  // currency 12345 stands for 1.2345, and the text "5" has to be converted before it can equal the
  // number 5. For "not contain" a null cell passes with the value "AB", as it has no text that
  // could hold it. An empty text is not null in NAME, yet it is in ZTEXT, and likewise 0 is null
  // in ZQTY but not in QTY.
  const std::vector<MatchCase> cases = {
      // "=": a Null value does not restrict; a null cell passes only then.
      {"QTY", prEQ, 5, Variant(), 5, true},
      {"QTY", prEQ, 5, Variant(), 6, false},
      {"QTY", prEQ, 5, Variant(), null, false},
      {"QTY", prEQ, null, Variant(), 6, true},
      {"QTY", prEQ, null, Variant(), null, true},
      {"QTY", prEQ, Str("5"), Variant(), 5, true},
      {"SMALL", prEQ, -5, Variant(), -5, true},
      {"BIG", prEQ, 1LL << 40, Variant(), 1LL << 40, true},
      {"PRICE", prEQ, 1.5, Variant(), 1.5, true},
      {"AMOUNT", prEQ, Currency::FromScaled(12345), Variant(), 1.2345, true},
      {"YES", prEQ, true, Variant(), true, true},
      {"YES", prEQ, true, Variant(), false, false},
      {"NAME", prEQ, Str("abc"), Variant(), Str("abc"), true},
      {"NAME", prEQ, Str("abc"), Variant(), Str("abcd"), false},
      {"NAME", prEQ, Str(""), Variant(), Str(""), true},
      {"NAME", prEQ, Str("abc"), Variant(), null, false},
      {"ALIAS", prEQ, Str("ab"), Variant(), Str("ab"), true},
      {"POOL", prEQ, Str("Пул"), Variant(), Str("Пул"), true},
      {"POOL", prEQ, Str("Пул"), Variant(), Str("Пулы"), false},
      {"WNAME", prEQ, Str("wide"), Variant(), Str("wide"), true},
      {"WNAME", prEQ, Str("wide"), Variant(), Str("wider"), false},
      // Date-times compare in whole seconds.
      {"WHEN", prEQ, Variant(noon), Variant(), Variant(TDateTime(noon.Value + 0.4 / kSecsPerDay)),
       true},
      {"WHEN", prEQ, Variant(noon), Variant(), Variant(TDateTime(noon.Value + 1.0 / kSecsPerDay)),
       false},
      {"DAY", prEQ, Variant(EncodeDate(2026, 12, 31)), Variant(), Variant(noon), true},
      // "<>"
      {"QTY", prNE, 5, Variant(), 6, true},
      {"QTY", prNE, 5, Variant(), 5, false},
      {"QTY", prNE, 5, Variant(), null, true},
      {"QTY", prNE, null, Variant(), null, false},
      {"NAME", prNE, Str("a"), Variant(), Str("b"), true},
      // ">" and "<" never pass a null cell.
      {"QTY", prGT, 5, Variant(), 6, true},
      {"QTY", prGT, 5, Variant(), 5, false},
      {"QTY", prGT, 5, Variant(), null, false},
      {"QTY", prGE, 5, Variant(), 5, true},
      {"QTY", prGE, 5, Variant(), null, false},
      {"QTY", prLT, 5, Variant(), 4, true},
      {"QTY", prLT, 5, Variant(), null, false},
      {"QTY", prLE, 5, Variant(), 5, true},
      {"QTY", prLE, 5, Variant(), 6, false},
      {"PRICE", prLT, -1.0, Variant(), -2.5, true},
      {"NAME", prGT, Str("b"), Variant(), Str("c"), true},
      {"NAME", prGT, Str("b"), Variant(), Str("a"), false},
      {"WNAME", prLT, Str("b"), Variant(), Str("a"), true},
      // "between", both ends inclusive.
      {"QTY", prBW, 10, 20, 10, true},
      {"QTY", prBW, 10, 20, 20, true},
      {"QTY", prBW, 10, 20, 21, false},
      {"QTY", prBW, 10, 20, 9, false},
      {"QTY", prBW, 10, 20, null, false},
      {"PRICE", prBW, 1.0, 2.0, 1.999, true},
      {"WHEN", prBW, Variant(noon), Variant(TDateTime(noon.Value + 1)),
       Variant(TDateTime(noon.Value + 0.5)), true},
      // "contains" ignores case; a null cell passes "not contain" only for an empty value.
      {"NAME", prCS, Str("AB"), Variant(), Str("xaby"), true},
      {"NAME", prCS, Str("AB"), Variant(), Str("xa"), false},
      {"NAME", prCS, Str("AB"), Variant(), null, false},
      {"NAME", prCS, Str("рубль"), Variant(), Str("Российский РУБЛЬ"), true},
      {"NAME", prNS, Str("AB"), Variant(), Str("xaby"), false},
      {"NAME", prNS, Str("AB"), Variant(), Str("xy"), true},
      {"NAME", prNS, Str("AB"), Variant(), null, true},
      {"POOL", prCS, Str("ул"), Variant(), Str("Пул"), true},
      {"ALIAS", prCS, Str("b"), Variant(), Str("ABC"), true},
      {"WNAME", prCS, Str("IDE"), Variant(), Str("wide"), true},
      {"WNAME", prNS, Str("IDE"), Variant(), Str("wide"), false},
      // "equal or null"
      {"QTY", prEE, 5, Variant(), null, true},
      {"QTY", prEE, 5, Variant(), 5, true},
      {"QTY", prEE, 5, Variant(), 4, false},
      {"ZQTY", prEE, 5, Variant(), 0, true},
      // "is null" and "not null"; zero reads as empty where the column says so.
      {"QTY", prEN, Variant(), Variant(), null, true},
      {"QTY", prEN, Variant(), Variant(), 0, false},
      {"ZQTY", prEN, Variant(), Variant(), 0, true},
      {"ZQTY", prEN, Variant(), Variant(), 1, false},
      {"ZTEXT", prEN, Variant(), Variant(), Str(""), true},
      {"QTY", prNN, Variant(), Variant(), null, false},
      {"QTY", prNN, Variant(), Variant(), 0, true},
      {"ZQTY", prNN, Variant(), Variant(), 0, false},
      {"NAME", prNN, Variant(), Variant(), Str(""), true},
  };
  RunCases(
      *this, cases,
      [this](const MatchCase& c) { return Filter(c.column, c.relation, c.value, c.addon); },
      [this](const MatchCase& c) {
        // The cell is written even when it is null, so the null cases store a Null explicitly.
        return Row({{c.column, c.cell}});
      });
}

TEST_F(ParamsFilterTest, ValueListsByRelationTypeAndNull) {
  const Variant null = Null();
  const Variant codes = VarArrayOf({Str("USD"), Str("EUR"), Str("CNY")});
  // A null in the list speaks for null cells: with it "=" accepts a null cell and "<>" rejects it,
  // without it the answers are the other way round. prEE accepts a null cell even when the list
  // has none.
  const Variant codesWithNull = VarArrayOf({Str("USD"), null});
  // 300000 needs more than two bytes and -7 has its sign bit set. The same list is tried on QTY
  // and BIG, so each element must be brought to the width of the column before it is compared.
  const Variant numbers = VarArrayOf({1, 300000, -7});
  // List lookups respect case: "eur" is not found among the codes, although "contains" on a single
  // value ignores case. They also compare whole texts, so neither "US" nor "EURO" passes for "USD"
  // or "EUR".
  const std::vector<MatchCase> cases = {
      {"CODE", prEQ, codes, Variant(), Str("EUR"), true},
      {"CODE", prEQ, codes, Variant(), Str("eur"), false},
      {"CODE", prEQ, codes, Variant(), Str("GBP"), false},
      {"CODE", prEQ, codes, Variant(), null, false},
      {"CODE", prEQ, codesWithNull, Variant(), null, true},
      {"CODE", prNE, codes, Variant(), Str("GBP"), true},
      {"CODE", prNE, codes, Variant(), Str("USD"), false},
      {"CODE", prNE, codes, Variant(), null, true},
      {"CODE", prNE, codesWithNull, Variant(), null, false},
      {"CODE", prEE, codes, Variant(), null, true},
      {"CODE", prEE, codes, Variant(), Str("CNY"), true},
      {"CODE", prEE, codes, Variant(), Str("GBP"), false},
      // An empty text counts as null in a list of texts.
      {"CODE", prEQ, VarArrayOf({Str("")}), Variant(), null, true},
      {"POOL", prEQ, codes, Variant(), Str("USD"), true},
      {"POOL", prEQ, codes, Variant(), Str("US"), false},
      {"ALIAS", prEQ, codes, Variant(), Str("CNY"), true},
      {"WNAME", prEQ, codes, Variant(), Str("EUR"), true},
      {"WNAME", prEQ, codes, Variant(), Str("EURO"), false},
      {"QTY", prEQ, numbers, Variant(), 300000, true},
      {"QTY", prEQ, numbers, Variant(), -7, true},
      {"QTY", prEQ, numbers, Variant(), 2, false},
      {"QTY", prNE, numbers, Variant(), 2, true},
      {"BIG", prEQ, numbers, Variant(), 300000, true},
      {"SMALL", prEQ, VarArrayOf({-1, 5}), Variant(), 5, true},
      // One-character columns look their character up in a string of characters.
      {"FLAG", prEQ, VarArrayOf({Str("B"), Str("S")}), Variant(), Str("S"), true},
      {"FLAG", prEQ, VarArrayOf({Str("B"), Str("S")}), Variant(), Str("X"), false},
      {"FLAG", prEQ, VarArrayOf({Str("B"), Str("S")}), Variant(), null, false},
      {"FLAG", prEQ, VarArrayOf({Str("B"), Str("")}), Variant(), null, true},
      {"FLAG", prNE, VarArrayOf({Str("B"), Str("S")}), Variant(), Str("X"), true},
      // "is null" and "not null" never look at the list.
      {"CODE", prEN, codes, Variant(), null, true},
      {"CODE", prNN, codes, Variant(), Str("GBP"), true},
  };
  RunCases(
      *this, cases,
      [this](const MatchCase& c) { return Filter(c.column, c.relation, c.value, c.addon); },
      [this](const MatchCase& c) {
        return Row({{c.column, c.cell}});
      });
}

// "=" with a Null value: the compiled filter does not restrict, the parameter's own Match
// accepts only Null. Both are kept as they are.
TEST_F(ParamsFilterTest, EqualNullDiffersBetweenFilterAndParameter) {
  TRvsParams params;
  // Null() is a value and gives a valid parameter. An unassigned Variant() is something else: with
  // it the "=" parameter on PRICE further down is skipped by Setup.
  TRvsParam* param = params.Add("QTY", Null());
  TParamsFilter filter(&fTable);
  filter.Setup(&params);
  // A test is compiled although it restricts nothing, so the two matches below are answered by
  // that test and not by an empty filter.
  EXPECT_EQ(filter.TestCount(), 1);
  EXPECT_TRUE(filter.Match(Row({{"QTY", 7}}).get()));
  EXPECT_TRUE(filter.Match(Row({}).get()));
  EXPECT_FALSE(param->Match(7));
  EXPECT_TRUE(param->Match(Null()));
}

// Where both forms restrict, the compiled filter and the parameter agree.
TEST_F(ParamsFilterTest, CompiledFilterAgreesWithParameterMatch) {
  // Every value is also used as a cell, so each relation meets smaller, equal and greater cells,
  // with zero and a negative number among them.
  const int values[] = {-3, 0, 2, 5, 9};
  const TRvsRelation relations[] = {prEQ, prNE, prGT, prGE, prLT, prLE, prEE, prBW};
  for (TRvsRelation relation : relations)
    for (int value : values)
      for (int cell : values) {
        SCOPED_TRACE(Text(
            QStringLiteral("%1 %2 on %3").arg(RvsRelationText(relation)).arg(value).arg(cell)));
        TRvsParams params;
        TRvsParam* param = params.Add("QTY", value);
        param->SetRelation(relation);
        // Gives "between" its upper end. With the value 5 the range is 5 to 9 and the cells 5 and
        // 9 match; with -3 it is -3 to 1 and the cells -3 and 0 match.
        param->SetAddon(value + 4);
        TParamsFilter filter(&fTable);
        filter.Setup(&params);
        // No expected answer is written down: the two implementations are held against each other.
        // A mistake made in both would pass here, and it is the case tables with fixed answers
        // that would show it. A change to one side's comparison rules must be made on the other as
        // well.
        EXPECT_EQ(filter.Match(Row({{"QTY", cell}}).get()), param->Match(cell));
      }
  // The empty text is tried both as value and as cell, "AB" against "ab" and "xaby" checks that
  // both sides ignore case, and "b" is a part of several others.
  const char* texts[] = {"", "a", "AB", "xaby", "b", "ab"};
  for (TRvsRelation relation : {prCS, prNS})
    for (const char* value : texts)
      for (const char* cell : texts) {
        SCOPED_TRACE(
            Text(QStringLiteral("%1 '%2' on '%3'").arg(RvsRelationText(relation), value, cell)));
        TRvsParams params;
        TRvsParam* param = params.Add("NAME", Str(value));
        param->SetRelation(relation);
        TParamsFilter filter(&fTable);
        filter.Setup(&params);
        EXPECT_EQ(filter.Match(Row({{"NAME", Str(cell)}}).get()), param->Match(Str(cell)));
      }
}

// Shows which parameters Setup passes over without an exception, in contrast to the later tests in
// which it throws.
TEST_F(ParamsFilterTest, EmptyOrDisabledListsCompileToNothing) {
  TParamsFilter filter(&fTable);
  // A null list is allowed and counts as an empty one.
  filter.Setup(nullptr);
  EXPECT_FALSE(filter.Active());

  TRvsParams params;
  filter.Setup(&params);
  EXPECT_FALSE(filter.Active());

  params.Add("QTY", 5)->SetEnabled(false);
  filter.Setup(&params);
  EXPECT_FALSE(filter.Active());
  // The cell 6 would fail "= 5", so the match proves that the disabled parameter left no test
  // behind.
  EXPECT_TRUE(filter.Match(Row({{"QTY", 6}}).get()));

  // Invalid parameters and unknown first names are skipped.
  params.Items(0)->SetEnabled(true);
  // "=" with an unassigned value makes an invalid parameter, which is skipped.
  params.Add("PRICE", Variant());
  params.Add("NOSUCH", 1);
  // The first name decides: since NOSUCH is unknown the whole parameter is dropped, though QTY
  // exists. An unknown name in a later place costs only itself, as "NAME;CODE;NOSUCH" shows in the
  // next test.
  params.Add("NOSUCH;QTY", 1);
  filter.Setup(&params);
  // Of the four parameters now in the list only the first, "QTY = 5", becomes a test.
  EXPECT_EQ(filter.TestCount(), 1);
  EXPECT_TRUE(filter.Contains(fTable.Columns()->GetName("QTY")));
  EXPECT_FALSE(filter.Contains(fTable.Columns()->GetName("PRICE")));
}

TEST_F(ParamsFilterTest, MultiColumnNames) {
  // Several names form one test that passes when at least one of the columns does.
  std::unique_ptr<TParamsFilter> contains = Filter("NAME;CODE;NOSUCH", prCS, Str("x"));
  // The negative relation denies the whole: no column may contain the text. A single column that
  // lacks it is not enough, so {"axb", "ab"} fails here although CODE has no "x".
  std::unique_ptr<TParamsFilter> absent = Filter("NAME;CODE", prNS, Str("x"));
  struct Case {
    const char* name;
    const char* code;
    bool contains;
  };
  // In the second case only CODE matches, and only because case is ignored: "x" is found in "XY".
  const Case cases[] = {
      {"axb", "ab", true}, {"ab", "XY", true}, {"ab", "cd", false}, {"x", "x", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "/" + c.code);
    std::unique_ptr<TRvsRecord> row = Row({{"NAME", Str(c.name)}, {"CODE", Str(c.code)}});
    EXPECT_EQ(contains->Match(row.get()), c.contains);
    EXPECT_EQ(absent->Match(row.get()), !c.contains);
  }
  EXPECT_TRUE(contains->Contains(fTable.Columns()->GetName("CODE")));

  // A column whose type cannot be compared with the first one's is left out; other columns
  // compare with the value in their own type.
  std::unique_ptr<TParamsFilter> numeric = Filter("QTY;NAME;BIG;PRICE", prEQ, 7);
  EXPECT_FALSE(numeric->Contains(fTable.Columns()->GetName("NAME")));
  // QTY and BIG are null in this row, so PRICE alone carries the match, with the 7 compared as a
  // double.
  EXPECT_TRUE(numeric->Match(Row({{"PRICE", 7.0}}).get()));
  EXPECT_TRUE(numeric->Match(Row({{"BIG", 7}}).get()));
  EXPECT_FALSE(numeric->Match(Row({{"QTY", 1}, {"BIG", 2}, {"PRICE", 3.0}}).get()));

  // A value list over several 8-bit text columns.
  std::unique_ptr<TParamsFilter> list =
      Filter("FLAG;CODE", prEQ, VarArrayOf({Str("A"), Str("BB")}));
  // "Z" is not in the list, but one column is enough and CODE holds "BB".
  EXPECT_TRUE(list->Match(Row({{"FLAG", Str("Z")}, {"CODE", Str("BB")}}).get()));
  EXPECT_TRUE(list->Match(Row({{"FLAG", Str("A")}}).get()));
  // Values are compared whole: "B" is only a part of the element "BB", and "A1" merely begins with
  // the element "A".
  EXPECT_FALSE(list->Match(Row({{"FLAG", Str("B")}, {"CODE", Str("A1")}}).get()));
}

TEST_F(ParamsFilterTest, PartialOption) {
  std::unique_ptr<TParamsFilter> filter =
      Filter("NAME", prEQ, Str("AB"), Variant(), {poStorable, poPartial});
  // The cell may be longer than the value but not shorter: "ABCD" passes for "AB", "A" does not.
  // Without poPartial "=" on NAME wants the whole text, as "abc" against "abcd" shows in the case
  // table.
  EXPECT_TRUE(filter->Match(Row({{"NAME", Str("ABCD")}}).get()));
  EXPECT_FALSE(filter->Match(Row({{"NAME", Str("A")}}).get()));
  std::unique_ptr<TParamsFilter> day =
      Filter("WHEN", prEQ, Variant(EncodeDate(2026, 1, 2)), Variant(), {poPartial});
  // The value is midnight of the day. Without the option the comparison goes by whole seconds and
  // 17:30 would not match; with it the day alone counts.
  EXPECT_TRUE(day->Match(Row({{"WHEN", Variant(EncodeDateTime(2026, 1, 2, 17, 30, 0, 0))}}).get()));
  EXPECT_FALSE(day->Match(Row({{"WHEN", Variant(EncodeDate(2026, 1, 3))}}).get()));
}

TEST_F(ParamsFilterTest, SetupRefusesTestsThatCanNeverDecide) {
  struct Case {
    const char* column;
    TRvsRelation relation;
    Variant value;
    const char* message;
  };
  // The refusal comes from the pair of relation and column type, or from a list given where that
  // pair takes a single value. PRICE takes "=" with one value but not with a list, and NAME takes
  // ">" but not "between". TRvsRelation(12) has no text, so its message ends in empty quotes.
  const Case cases[] = {
      {"QTY", prLT, VarArrayOf({1, 2}),
       "Column \"QTY\" cannot be filtered by \"<\" with a list of values"},
      {"CODE", prCS, VarArrayOf({Str("A")}),
       "Column \"CODE\" cannot be filtered by \"contains\" with a list of values"},
      {"PRICE", prEQ, VarArrayOf({1.5}),
       "Column \"PRICE\" cannot be filtered by \"=\" with a list of values"},
      {"NAME", prBW, Str("a"), "Column \"NAME\" cannot be filtered by \"between\""},
      {"QTY", prCS, 1, "Column \"QTY\" cannot be filtered by \"contains\""},
      {"WHEN", prNS, 1, "Column \"WHEN\" cannot be filtered by \"not contain\""},
      {"QTY", TRvsRelation(12), 1, "Column \"QTY\" cannot be filtered by \"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TRvsParams params;
    TRvsParam* param = params.Add(c.column, c.value);
    param->SetRelation(c.relation);
    // Gives the "between" case both of its ends, so that it is refused for the type of the column
    // and not for a missing end.
    param->SetAddon(Str("z"));
    TParamsFilter filter(&fTable);
    // Written out instead of EXPECT_THROW because the text of the message is checked too. FAIL
    // ends the test when Setup returns normally.
    try {
      filter.Setup(&params);
      FAIL() << "no exception";
    } catch (const ERvsError& e) {
      EXPECT_EQ(Text(e.Message()), c.message);
    }
  }
}

TEST_F(ParamsFilterTest, UnconvertibleValueStopsSetupAndKeepsEarlierTests) {
  TRvsParams params;
  params.Add("NAME", Str("a"));
  // A numeric column cannot take this text. It stands second of three, which lets the count below
  // show what happened on either side of it.
  params.Add("QTY", Str("abc"));
  params.Add("PRICE", 1.0);
  TParamsFilter filter(&fTable);
  try {
    filter.Setup(&params);
    FAIL() << "no exception";
  } catch (const ERvsError& e) {
    EXPECT_EQ(Text(e.Message()), "Cannot convert value to column datatype");
  }
  // The test for NAME stays and PRICE is never reached. After an exception the filter therefore
  // holds only part of the list and should not be matched as if it were complete.
  EXPECT_EQ(filter.TestCount(), 1);
  // A list value out of the column's range.
  TRvsParams overflow;
  // The 1 fits the column and the 1000 does not: a single such element is enough to refuse the
  // whole list.
  overflow.Add("SMALL", VarArrayOf({1, 1000}));
  EXPECT_THROW(filter.Setup(&overflow), ERvsError);
}

// The parameters of a list are joined by "and": the three rows pass both tests, fail only the
// second and fail only the first.
TEST_F(ParamsFilterTest, TestsRunInOrderAndStopAtTheFirstFailure) {
  TRvsParams params;
  params.Add("QTY", 5);
  params.Add("NAME", Str("a"))->SetRelation(prCS);
  TParamsFilter filter(&fTable);
  filter.Setup(&params);
  EXPECT_TRUE(filter.Match(Row({{"QTY", 5}, {"NAME", Str("bab")}}).get()));
  EXPECT_FALSE(filter.Match(Row({{"QTY", 5}, {"NAME", Str("bbb")}}).get()));
  EXPECT_FALSE(filter.Match(Row({{"QTY", 4}, {"NAME", Str("bab")}}).get()));

  // Setup again starts from nothing.
  params.Delete("QTY");
  filter.Setup(&params);
  // Had Setup added to the old tests, there would be three of them and the row with QTY 4 would
  // still fail on "QTY = 5".
  EXPECT_EQ(filter.TestCount(), 1);
  EXPECT_TRUE(filter.Match(Row({{"QTY", 4}, {"NAME", Str("bab")}}).get()));
}

TEST_F(ParamsFilterTest, SetupWithoutATableIsAnAssertion) {
  TParamsFilter filter(nullptr);
  TRvsParams params;
  params.Add("QTY", 1);
  // The names of the parameters can be resolved only against the columns of a table.
  EXPECT_THROW(filter.Setup(&params), EAssertionFailed);
}

TEST_F(ParamsFilterTest, AfterTheTableGoesEveryRecordMatches) {
  // Held by pointer so that the table can be destroyed while the filter lives on; fTable lasts as
  // long as the fixture.
  auto doomed = std::make_unique<TRvsTable>("D");
  doomed->Columns()->Add("QTY", dtInteger);
  TRvsParams params;
  params.Add("QTY", 5);
  TParamsFilter filter(doomed.get());
  filter.Setup(&params);
  {
    // A filter that goes first leaves the table.
    TParamsFilter shortLived(doomed.get());
    // This filter is destroyed at the closing brace, before the table. If it did not withdraw from
    // the table, the destruction of the table further down would reach an object that no longer
    // exists.
    shortLived.Setup(&params);
  }
  std::unique_ptr<TRvsRecord> row = doomed->NewRow(false);
  row->SetDataN("QTY", 6);
  // Shows that the filter does restrict while the table lives; without this the match after the
  // table has gone would prove nothing.
  EXPECT_FALSE(filter.Match(row.get()));
  // The record was made by the table and is freed before it.
  row.reset();
  doomed.reset();
  // The filter learns of the destruction by itself: it drops both the table pointer and its tests,
  // so no test is left that refers to a freed column.
  EXPECT_EQ(filter.Table(), nullptr);
  EXPECT_FALSE(filter.Active());
  // Any record now, even one of another table.
  EXPECT_TRUE(filter.Match(Row({{"QTY", 6}}).get()));
  // Clearing must also work when there is no table left to withdraw from.
  filter.Clear();
}

TEST_F(ParamsFilterTest, FilterListsAndComplexFilters) {
  std::unique_ptr<TRvsRecord> row = Row({{"QTY", 5}, {"NAME", Str("abc")}});
  // Each call builds a new filter, because a unique_ptr can be handed to one list only. Against
  // the row with QTY 5, pass() always matches and fail() never does.
  auto pass = [&] { return Filter("QTY", prEQ, 5); };
  auto fail = [&] { return Filter("QTY", prEQ, 6); };
  struct Case {
    std::vector<bool> all;
    std::vector<bool> any;
    bool match;
  };
  // Each filter of the "all" list must match, and at least one of the "any" list unless that list
  // is empty. In {{true, true}, {false, false}} the first list is satisfied and the second is not,
  // so the record is rejected.
  const Case cases[] = {
      {{}, {}, true},
      {{true}, {}, true},
      {{false}, {}, false}, // an empty "any" list and a failing "all" filter
      {{true, false}, {}, false},
      {{}, {false}, false},
      {{}, {false, true}, true},
      {{true, true}, {false, false}, false},
      {{true}, {true, false}, true},
  };
  for (const Case& c : cases) {
    TComplexFilter complex;
    for (bool b : c.all)
      complex.AllFilters()->Add(b ? pass() : fail());
    for (bool b : c.any)
      complex.AnyFilters()->Add(b ? pass() : fail());
    EXPECT_EQ(complex.Match(row.get()), c.match)
        << "all " << c.all.size() << " any " << c.any.size();
  }
  TFilterList list;
  list.Add(fail());
  list.Add(pass());
  EXPECT_FALSE(list.Match(row.get()));
  // Takes out the failing filter, and the list then answers by the one that is left. Index 0 is
  // now the only valid one, so Items(3) asserts.
  list.Delete(0);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_TRUE(list.Match(row.get()));
  EXPECT_THROW(list.Items(3), EAssertionFailed);
}

// A lookup column is computed on every read: the filter reads its value through the record;
// "is null" tests its key.
TEST(LookupFilterTest, LookupColumns) {
  // Both tables live in one store, and the lookup column names the table it reads, "BOARDS",
  // instead of pointing to it.
  TRvsStore store("S");
  TRvsTable* boards = store.Tables()->Add("BOARDS");
  boards->Columns()->Add("ID", dtString)->SetLength(4);
  boards->Columns()->Add("TITLE", dtString);
  boards->Records()->Add({Str("B1"), Str("Main board")});
  boards->Records()->Add({Str("B2"), Str("Negotiated deals")});
  TRvsTable* orders = store.Tables()->Add("ORDERS");
  orders->Columns()->Add("BOARD", dtString)->SetLength(4);
  // For an order the key in BOARD is searched for in the ID column of BOARDS, and the TITLE of the
  // record found becomes the value: "B1" gives "Main board".
  TRvsColumn* title = AddLookupColumn(orders, "BOARD.Text", "BOARDS", "BOARD", "ID", "TITLE");
  TRvsRecord* main = orders->Records()->Add({Str("B1")});
  TRvsRecord* deals = orders->Records()->Add({Str("B2")});
  TRvsRecord* none = orders->Records()->Add({Null()});
  // Makes sure the lookup itself works before any filter relies on it, so that a later failure
  // points to the filter.
  ASSERT_EQ(Text(VarToStr(main->GetDataC(title))), "Main board");

  TRvsParams params;
  params.Add("BOARD.Text", Str("deal"))->SetRelation(prCS);
  TParamsFilter contains(orders);
  contains.Setup(&params);
  EXPECT_FALSE(contains.Match(main));
  EXPECT_TRUE(contains.Match(deals));
  // With a null key there is no title, and "contains" does not pass an empty cell.
  EXPECT_FALSE(contains.Match(none));

  params.Items(0)->SetRelation(prEN);
  TParamsFilter isNull(orders);
  isNull.Setup(&params);
  // The filter reports the key column BOARD, not only the name the parameter was given: the null
  // test was compiled for the key, so it needs no lookup.
  EXPECT_TRUE(isNull.Contains(orders->Columns()->GetName("BOARD")));
  EXPECT_FALSE(isNull.Match(main));
  EXPECT_TRUE(isNull.Match(none));
}

// Cells of a dtCustom column: tags matched through the column's filter provider.
class TPattern : public IInterface {
 public:
  QStringList Texts;
};

// Decides by itself whether it matches: one of the pattern's texts found anywhere in its own is
// enough, in either case of letters. A pattern without texts matches nothing.
class TTag : public IRvsFilterMatch {
 public:
  explicit TTag(QString text) : Text(std::move(text)) {}
  bool MatchFilter(IInterface* filterValue) override {
    // The value must be a TPattern, as the provider of the column makes it; the result of the cast
    // is used without a check.
    auto* pattern = dynamic_cast<TPattern*>(filterValue);
    for (const QString& text : pattern->Texts)
      if (Text.contains(text, Qt::CaseInsensitive))
        return true;
    return false;
  }
  QString Text;
};

// Orders by rank: the sign of the difference gives the answer, so rank 2 against rank 3 gives -1
// and equal ranks give 0 even for two different objects. The other object must be a TRank too.
class TRank : public IRvsComparable {
 public:
  explicit TRank(int rank) : Rank(rank) {}
  int CompareWith(IInterface* other) override { return Rank - dynamic_cast<TRank*>(other)->Rank; }
  int Rank;
};

// One object serves the column in two roles, formatting its cells and making filter values. The
// filter value built here is what TTag::MatchFilter later receives, so the two classes must agree
// on TPattern.
class TTagData : public IRvsCustomData, public IRvsFilterProvider {
 public:
  QString FormatValue(IInterface* value) override { return dynamic_cast<TTag*>(value)->Text; }
  // A list gives one text for each element and a single value a pattern of one text, so "=" with a
  // list and "contains" with one text end in the same kind of match.
  InterfacePtr<IInterface> MakeFilterValue(const Variant& values) override {
    auto pattern = MakeInterface<TPattern>();
    if (values.IsArray())
      for (int i = VarArrayLowBound(values); i <= VarArrayHighBound(values); ++i)
        pattern->Texts << VarToStr(values.GetElement(i));
    else
      pattern->Texts << VarToStr(values);
    return pattern;
  }
};

TEST(CustomFilterTest, CustomCellsMatchThroughTheirProvider) {
  TRvsTable table("T");
  TRvsColumn* tags = table.Columns()->Add("TAGS", dtCustom);
  TRvsColumn* plain = table.Columns()->Add("PLAIN", dtCustom);
  // Only TAGS gets a provider. PLAIN is left without one for the checks at the end, which compare
  // objects directly or expect a refusal.
  tags->SetCustomData(MakeInterface<TTagData>());
  // The cell is wrapped as an IInterface, the form in which a Variant carries an object.
  auto row = [&](const char* text) {
    std::unique_ptr<TRvsRecord> record = table.NewRow(false);
    record->SetDataN(
        "TAGS", Variant(InterfacePtr<IInterface>(MakeInterface<TTag>(QString::fromUtf8(text)))));
    return record;
  };
  struct Case {
    TRvsRelation relation;
    Variant value;
    const char* cell;
    bool match;
  };
  // The cell gives the answer, so "=" with a list does not mean equality here: "USD/RUB" passes
  // because it contains "usd". The relations prNE and prNS turn the cell's answer round.
  const Case cases[] = {
      {prEQ, VarArrayOf({Str("usd"), Str("eur")}), "USD/RUB", true},
      {prEQ, VarArrayOf({Str("usd"), Str("eur")}), "CNY/RUB", false},
      {prNE, VarArrayOf({Str("usd")}), "CNY/RUB", true},
      {prCS, Str("rub"), "CNY/RUB", true},
      {prNS, Str("rub"), "CNY/RUB", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Text(RvsRelationText(c.relation)) + " " + c.cell);
    TRvsParams params;
    params.Add("TAGS", c.value)->SetRelation(c.relation);
    TParamsFilter filter(&table);
    filter.Setup(&params);
    EXPECT_EQ(filter.Match(row(c.cell).get()), c.match);
  }
  // A null cell passes only the negative relations.
  TRvsParams params;
  params.Add("TAGS", Str("rub"))->SetRelation(prNS);
  TParamsFilter filter(&table);
  filter.Setup(&params);
  // A null cell has no object that could be asked, so the relation alone settles it.
  EXPECT_TRUE(filter.Match(table.NewRow(false).get()));

  // "=" on a custom column compares the objects through IRvsComparable.
  auto first = MakeInterface<TRank>(1);
  TRvsParams equal;
  equal.Add("PLAIN", Variant(InterfacePtr<IInterface>(first)));
  filter.Setup(&equal);
  std::unique_ptr<TRvsRecord> ranked = table.NewRow(false);
  ranked->SetDataN("PLAIN", Variant(InterfacePtr<IInterface>(MakeInterface<TRank>(1))));
  // The cell holds another object than the parameter but has the same rank, so the match comes
  // from CompareWith and not from equal pointers.
  EXPECT_TRUE(filter.Match(ranked.get()));
  ranked->SetDataN("PLAIN", Variant(InterfacePtr<IInterface>(MakeInterface<TRank>(2))));
  EXPECT_FALSE(filter.Match(ranked.get()));
  equal.Items(0)->SetRelation(prBW);
  equal.Items(0)->SetAddon(Variant(InterfacePtr<IInterface>(MakeInterface<TRank>(3))));
  filter.Setup(&equal);
  // The cell still has rank 2, which failed "= 1" just above; it lies between the ranks 1 and 3.
  EXPECT_TRUE(filter.Match(ranked.get()));

  // Without a provider a list or "contains" can never be decided.
  TRvsParams refused;
  refused.Add("PLAIN", Str("x"))->SetRelation(prCS);
  EXPECT_THROW(filter.Setup(&refused), ERvsError);
  (void)plain;
}

TEST(ByteOrderStringListTest, OrderAndValues) {
  TRvsTable table("T");
  TRvsColumn* code = table.Columns()->Add("CODE", dtString);
  TRvsColumn* qty = table.Columns()->Add("QTY", dtInteger);

  TRvsParams params;
  TRvsParam* texts =
      params.Add("CODE", VarArrayOf({Str("bb"), Str("a"), Str("b"), Null(), Str("a"), Str("")}));
  TByteOrderStringList byText(code);
  // Zero means items of varying length, as for texts; for the integer column below each item takes
  // the 4 bytes of its value.
  EXPECT_EQ(byText.ItemSize(), 0);
  // The result tells whether the values held a null. Null and the empty text are reported this way
  // instead of being stored, and the second "a" is dropped, so six values leave three items.
  EXPECT_TRUE(byText.AddValues(*texts->Items()));
  ASSERT_EQ(byText.Count(), 3);
  EXPECT_EQ(byText[0], "a");
  EXPECT_EQ(byText[1], "b");
  EXPECT_EQ(byText[2], "bb");
  // Only the items of one character go into this string, so "bb" is left out.
  EXPECT_EQ(byText.ToCharList(), "ab");
  EXPECT_TRUE(byText.Contains("bb", 2));
  // The lookup compares bytes and therefore respects case.
  EXPECT_FALSE(byText.Contains("B", 1));

  TRvsParam* numbers = params.Add("QTY", VarArrayOf({256, 1, 2}));
  TByteOrderStringList byBytes(qty);
  EXPECT_EQ(byBytes.ItemSize(), 4);
  // No element is null this time, so the answer is false although all three values were added.
  EXPECT_FALSE(byBytes.AddValues(*numbers->Items()));
  ASSERT_EQ(byBytes.Count(), 3);
  // Little-endian bytes in byte order: 256 (00 01 ..) comes first.
  int32_t first;
  // The bytes are copied out instead of being read through a cast pointer, which would depend on
  // their alignment.
  std::memcpy(&first, byBytes[0].constData(), 4);
  EXPECT_EQ(first, 256);
}

TEST(RvsFilterTest, ChangeSignals) {
  TRvsFilter filter;
  int signalCount = 0;
  filter.OnChange = [&](TRvsFilter*) { ++signalCount; };
  // A filter is filled while it has an enabled parameter: none yet here, one after Add, and none
  // again once that one is disabled, although it is still in the list.
  EXPECT_FALSE(filter.Filled());

  filter.Params()->Add("QTY", 1);
  EXPECT_EQ(signalCount, 1);
  EXPECT_TRUE(filter.Filled());
  filter.Params()->Items(0)->SetEnabled(false);
  EXPECT_FALSE(filter.Filled());
  // Starts the count afresh, so the checks that follow do not depend on how many signals disabling
  // the parameter gave.
  signalCount = 0;

  filter.SetActive(true);
  // Setting the value it already has is no change and gives no signal.
  filter.SetActive(true);
  EXPECT_EQ(signalCount, 1);

  // The calls nest, and each needs its own LeaveChanges. The three changes made in between are
  // held back until the outermost one is left.
  filter.EnterChanges();
  filter.EnterChanges();
  filter.SetActive(false);
  filter.Params()->Put("QTY", 2);
  filter.Params()->Add("NAME", Str("x"));
  filter.LeaveChanges();
  // One level is still open after the first LeaveChanges, so nothing has been signalled yet.
  EXPECT_TRUE(filter.Locked());
  filter.LeaveChanges();
  EXPECT_FALSE(filter.Locked());
  // One signal from SetActive(true) earlier and one for the three held changes together.
  EXPECT_EQ(signalCount, 2);
  filter.EnterChanges();
  filter.LeaveChanges();
  // A pair of calls with no change between them stays silent.
  EXPECT_EQ(signalCount, 2);

  TRvsFilter copy;
  int copySignals = 0;
  copy.OnChange = [&](TRvsFilter*) { ++copySignals; };
  // The filter was switched off inside the lock; it is switched on again so that the copy has an
  // active state to take over.
  filter.SetActive(true);
  copy.Assign(filter);
  // Assign brings over both the active state and the parameters, yet the listener hears of it
  // once.
  EXPECT_EQ(copySignals, 1);
  EXPECT_TRUE(copy.Active());
  EXPECT_TRUE(copy.Params()->Equal(filter.Params(), cmAll));
}

} // namespace
