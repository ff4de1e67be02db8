/*
 * Evaluates formula texts on a row of the ROWS table and compares the answers of the library's
 * functions. Eval compiles the formula over the columns of ROWS, positions the evaluator on a row
 * and reads the value; for tables, securities and the clock the library turns to a FakeHost.
 * Library and host are created once and shared by the tests, while the store is new for each of
 * them. SetUp therefore refills the host with pointers into the new store, and TearDown detaches
 * that store before it is destroyed.
 */
#include "Core/Shell/zoJxtLibrary.h"

#include "Base/zoAccessManager.h"
#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Evaluator/ExpressionLibraries.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The facade's side: tables it can supply by name, securities by board and code, and a
// fixed trading-system clock.
class FakeHost : public IJxtLibraryHost {
 public:
  TDateTime SystemDateTime() const override { return Clock; }
  // The name is raised to upper case before the search, so keys in Tables must be written in upper
  // case. Each request counts, also one that ends in null.
  TRvsTable* NeedRvsTable(const QString& name) override {
    ++Needs;
    auto found = Tables.find(name.toUpper());
    return found == Tables.end() ? nullptr : found->second;
  }
  // The key is board and code joined by a bar, as in "TQBR|SBER", and its case has to match.
  TRvsRecord* FindSecurity(const QString& board, const QString& code) override {
    ++SecuritySearches;
    auto found = Securities.find(board + u'|' + code);
    return found == Securities.end() ? nullptr : found->second;
  }
  const TAccessManager* AccessManager() const override { return &Access; }

  // A fixed moment, 14 March 2026 at 15:09:26, so that KqDate gives 20260314 and KqTime 150926 on
  // any day the test runs.
  TDateTime Clock = EncodeDateTime(2026, 3, 14, 15, 9, 26, 0);
  std::map<QString, TRvsTable*> Tables;
  std::map<QString, TRvsRecord*> Securities;
  TAccessManager Access;
  int Needs = 0;
  int SecuritySearches = 0;
};

// One registered library for the process; each test points it at its own store and host.
FakeHost* gHost = nullptr;

class JxtLibraryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterStandardExpressionLibraries();
    // Static because the library made below keeps working with this host in later tests, long
    // after this function has returned.
    static FakeHost host;
    gHost = &host;
    Library() = InterfacePtr<TJxtLibrary>(new TJxtLibrary(gHost));
    RegisterJxtLibrary(Library());
  }
  // Returns a reference to a function-local static, so SetUpTestSuite can assign through it and
  // the other callers get the same library.
  static InterfacePtr<TJxtLibrary>& Library() {
    static InterfacePtr<TJxtLibrary> library;
    return library;
  }

  void SetUp() override {
    // The maps still point into the store of the previous test, which no longer exists, so they
    // are emptied before being filled again.
    gHost->Tables.clear();
    gHost->Securities.clear();
    gHost->Needs = 0;
    gHost->SecuritySearches = 0;

    TRvsTable* banks = fStore.Tables()->Add(QStringLiteral("BANKACC"));
    banks->Columns()->Add(QStringLiteral("BANKACCID"), dtString)->SetLength(12);
    banks->Columns()->Add(QStringLiteral("FIRSTLEVEL"), dtString)->SetLength(12);
    banks->SetPrimaryKey(QStringLiteral("BANKACCID"));
    banks->Insert({QStringLiteral("ACC1"), QStringLiteral("L1")});
    banks->Insert({QStringLiteral("ACC2"), QStringLiteral("L2")});
    gHost->Tables[QStringLiteral("BANKACC")] = banks;

    TRvsTable* secs = fStore.Tables()->Add(QStringLiteral("SECURITIES"));
    secs->Columns()->Add(QStringLiteral("SECBOARD"), dtString)->SetLength(12);
    secs->Columns()->Add(QStringLiteral("SECCODE"), dtString)->SetLength(12);
    secs->Columns()->Add(QStringLiteral("FACEUNIT"), dtString)->SetLength(4);
    // The only security the host can find. Its FACEUNIT is what LookupSecs returns for the test
    // row.
    gHost->Securities[QStringLiteral("TQBR|SBER")] =
        secs->Insert({QStringLiteral("TQBR"), QStringLiteral("SBER"), QStringLiteral("RUB")});

    fRows = fStore.Tables()->Add(QStringLiteral("ROWS"));
    fRows->Columns()->Add(QStringLiteral("BANKACCID"), dtString)->SetLength(12);
    fRows->Columns()->Add(QStringLiteral("SECBOARD"), dtString)->SetLength(12);
    fRows->Columns()->Add(QStringLiteral("SECCODE"), dtString)->SetLength(12);
    fRows->Columns()->Add(QStringLiteral("LAST"), dtFixed);
    fRows->Columns()->Add(QStringLiteral("OPEN"), dtFixed);
    fRows->Columns()->Add(QStringLiteral("WHEN"), dtDateTime);
    // The row is chosen to match the tables above: ACC2 leads to L2, and TQBR with SBER to the
    // security. LAST is 12050 with two decimals, 120.50, and OPEN is 120.00; WHEN is null for the
    // cases with a missing date.
    fRow = fRows->Insert({QStringLiteral("ACC2"), QStringLiteral("TQBR"), QStringLiteral("SBER"),
                          VarFixedCreate(MakeFixed(12050, 2)), VarFixedCreate(MakeFixed(12000, 2)),
                          Variant::Null()});
    Library()->SetStore(&fStore);
  }
  void TearDown() override {
    // Runs before the fixture's members are destroyed, so the shared library lets go of the store
    // while it still exists.
    Library()->SetContext(nullptr);
    Library()->SetStore(nullptr);
  }

  // The formula compiled over ROWS and evaluated on the test's row.
  Variant Eval(const QString& formula, TRvsRecord* row = nullptr) {
    // Each call compiles the formula anew, so no evaluator carries anything over from one call to
    // the next.
    ExpressionParserPtr parser = CoExpressionParser::Create();
    parser->SetProvider(ExpressionProviderPtr(new TRvsProvider(fRows->Columns())));
    parser->SetExpression(formula);
    ExpressionEvaluatorPtr root = parser->Parse();
    // Without a row of its own a call works on fRow.
    root->Position(row ? row : fRow);
    return root->Get_Value();
  }

  TRvsStore fStore{QStringLiteral("MAIN")};
  TRvsTable* fRows = nullptr;
  TRvsRecord* fRow = nullptr;
};

// Keeps an empty result apart from a null one and from a blank string, which the expectations need
// to distinguish.
QString Show(const Variant& v) {
  if (v.IsEmpty())
    return QStringLiteral("<empty>");
  if (v.IsNull())
    return QStringLiteral("<null>");
  return v.AsString();
}

} // namespace

TEST_F(JxtLibraryTest, FunctionsAnswerThroughTheEvaluator) {
  struct Case {
    const char* formula;
    const char* expected;
  };
  // ToValue is the difference of its arguments: 120.50 less 120.00 gives 0.50, and a zero in
  // second place gives an empty result. ToValuePct relates the difference to the second argument,
  // so (1 - 3) / 3 is -66.67 per cent. A number too large for StrToIntDef falls back to the
  // default just as text does.
  const Case cases[] = {
      {"ToValue(10, 0)", "<empty>"},
      {"ToValue(12, 10)", "2"},
      {"ToValue(LAST, OPEN)", "0.50"},
      {"ToValue('x', 1)", "<empty>"},
      {"ToValuePct(12, 10)", "20"},
      {"ToValuePct(1, 3)", "-66.67"},
      {"ToValuePct(2, 3)", "-33.33"},
      {"StrToIntDef('12x', 5)", "5"},
      {"StrToIntDef(Null, 5)", "5"},
      {"StrToIntDef('42', 5)", "42"},
      {"StrToIntDef('99999999999', 5)", "5"},
      {"ToYesNo(0)", "N"},
      {"ToYesNo(2)", "Y"},
      {"ToYesNo(Null)", "N"},
      {"KqDate", "20260314"},
      {"KqTime", "150926"},
      {"Exists('LAST')", "True"},
      {"Exists('NOPE')", "False"},
      {"GetIfExists('SECCODE')", "SBER"},
      {"GetIfExists('NOPE')", "<empty>"},
      {"LookupSecs('FACEUNIT')", "RUB"},
      {"LookupSecs('NOPE')", "<empty>"},
      {"Lookup('BANKACC','BANKACCID','FIRSTLEVEL')", "L2"},
      {"Lookup('BANKACC','BANKACCID','FIRSTLEVEL','ACC1')", "L1"},
      {"Lookup('BANKACC','FIRSTLEVEL','BANKACCID','L2')", "ACC2"},
      {"Lookup('BANKACC','BANKACCID','FIRSTLEVEL','ACC9')", "<empty>"},
      {"Lookup('NOSUCH','BANKACCID','FIRSTLEVEL','ACC1')", "<empty>"},
      {"ToFixed(12345, 2)", "123.45"},
      {"ToFixed(5, 65537)", "0.5"},
      {"DateDiff(WHEN)", "<empty>"},
      {"SecondsBetween(WHEN, WHEN)", "<empty>"},
      {"FirmTypeToStr('x')", "<empty>"},
  };
  // In the Lookup cases with three arguments the key comes from the row's own column of that name,
  // hence ACC2 and the answer L2. A fourth argument replaces it: 'ACC1' gives L1 from the same
  // row.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    EXPECT_EQ(Show(Eval(QString::fromLatin1(c.formula))), QString::fromLatin1(c.expected));
  }
}

// The facade cannot supply every table (a name of another session, a table the server does
// not describe): such a look-up shows nothing instead of failing the whole column.
TEST_F(JxtLibraryTest, AThreeArgumentLookupOfAnUnsuppliedTableIsEmpty) {
  EXPECT_EQ(Show(Eval(QStringLiteral("Lookup('NOSUCH','BANKACCID','FIRSTLEVEL')"))), u"<empty>");
  // Shows that the host was really asked for the table and that its null answer became an empty
  // value.
  EXPECT_EQ(gHost->Needs, 1);
  EXPECT_EQ(Show(Eval(QStringLiteral("Lookup('BANKACC','NOPE','FIRSTLEVEL')"))), u"<empty>");
  // The host could still supply BANKACC, but without a store the look-up is to stay empty.
  Library()->SetStore(nullptr);
  EXPECT_EQ(Show(Eval(QStringLiteral("Lookup('BANKACC','BANKACCID','FIRSTLEVEL')"))), u"<empty>");
}

TEST_F(JxtLibraryTest, DatesCountWholeDaysAndSeconds) {
  TRvsRecord* tomorrowLate =
      fRows->Insert({QStringLiteral("ACC1"), Variant::Null(), Variant::Null(), Variant::Null(),
                     Variant::Null(), EncodeDateTime(2026, 3, 15, 0, 0, 1, 0)});
  // The row lies less than nine hours after the clock, yet on the next date. Days are counted by
  // calendar date, so the answer is 1 and not 0.
  EXPECT_EQ(Eval(QStringLiteral("DateDiff(WHEN)"), tomorrowLate).AsInt64(), 1);
  EXPECT_EQ(Eval(QStringLiteral("DaysBetween(WHEN, SystemDate)"), tomorrowLate).AsInt64(), 1);
  // From 15:09:26 to midnight are 8 h 50 min 34 s, and one more second leads to 00:00:01, which
  // makes 31835 seconds. The order of the two arguments gives a positive result.
  EXPECT_EQ(
      Eval(QStringLiteral("SecondsBetween(SystemTime + SystemDate, WHEN)"), tomorrowLate).AsInt64(),
      8 * 3600 + 50 * 60 + 35);
  TRvsRecord* yesterday =
      fRows->Insert({QStringLiteral("ACC1"), Variant::Null(), Variant::Null(), Variant::Null(),
                     Variant::Null(), EncodeDateTime(2026, 3, 13, 23, 59, 0, 0)});
  // Some fifteen hours back, but on the date before, so the count is a full -1.
  EXPECT_EQ(Eval(QStringLiteral("DateDiff(WHEN)"), yesterday).AsInt64(), -1);
}

TEST_F(JxtLibraryTest, TwoSecurityLookupsOnOneRowSearchOnce) {
  // The library is shared and its counter is not reset between tests, so only the difference is
  // compared.
  const int before = Library()->SecuritySearches();
  // The plus sign joins the two texts, "RUB" and "SBER". Both calls need the same security, and
  // the second must use the row found by the first.
  EXPECT_EQ(Eval(QStringLiteral("LookupSecs('FACEUNIT') + LookupSecs('SECCODE')")).AsString(),
            u"RUBSBER");
  EXPECT_EQ(Library()->SecuritySearches() - before, 1);
}

TEST_F(JxtLibraryTest, ArityAndArgumentKindsAreChecked) {
  // Wrong counts and wrong kinds of argument. Whether the refusal comes while parsing or while
  // evaluating is left open, since Eval does both.
  const char* refused[] = {
      "Lookup('BANKACC','BANKACCID')",
      "Lookup(1,'BANKACCID','FIRSTLEVEL')",
      "FirmTypeToStr(1, 2)",
      "UserTypeToStr(1)",
      "UserTypeToStr(1, 2, '', 4)",
      "ToValue(1)",
      "KqDate(1)",
      "Exists(1)",
      "LookupSecs()",
      "ToYesNo()",
      "SecondsBetween(1, 2, 3)",
  };
  for (const char* formula : refused) {
    SCOPED_TRACE(formula);
    EXPECT_ANY_THROW(Eval(QString::fromLatin1(formula)));
  }
  // Count and kinds pass here, but the text cannot be turned into a number, so the failure has to
  // be an Exception.
  EXPECT_THROW(Eval(QStringLiteral("ToFixed('abc', 2)")), Exception);
  EXPECT_EQ(Library()->GetCount(), 18);
  EXPECT_EQ(Library()->Get_Items(17), u"DaysBetween");
  // With 18 functions the valid indexes run from 0 to 17. Index 18 is the first one outside and
  // yields an empty value instead of an error.
  EXPECT_TRUE(Library()->Evaluate(18, nullptr).IsEmpty());
}

// The securities are reloaded between two evaluations of the same row: the row found before
// is gone, and the next evaluation must not read it.
TEST_F(JxtLibraryTest, ASecurityRowIsNotKeptFromOneEvaluationToTheNext) {
  // One compiled formula, as a calculated column holds it.
  ExpressionParserPtr parser = CoExpressionParser::Create();
  // Eval will not do here, because it compiles a new evaluator for each call and would hide a row
  // remembered by the old one.
  parser->SetProvider(ExpressionProviderPtr(new TRvsProvider(fRows->Columns())));
  parser->SetExpression(QStringLiteral("LookupSecs('FACEUNIT')"));
  ExpressionEvaluatorPtr column = parser->Parse();
  column->Position(fRow);
  EXPECT_EQ(column->Get_Value().AsString(), u"RUB");

  TRvsTable* secs = fStore.FindTable(QStringLiteral("SECURITIES"));
  TRvsRecord* old = gHost->Securities[QStringLiteral("TQBR|SBER")];
  // The replacement is inserted while the old row still exists, so the two are separate records,
  // and the host already points to the new one when the old one is deleted.
  gHost->Securities[QStringLiteral("TQBR|SBER")] =
      secs->Insert({QStringLiteral("TQBR"), QStringLiteral("SBER"), QStringLiteral("USD")});
  old->Delete();
  // Positions on the very row used before. Nothing about the row tells the evaluator that the
  // security changed, yet the answer must be USD and not the former RUB.
  column->Position(fRow);
  EXPECT_EQ(column->Get_Value().AsString(), u"USD");
}
