// The parameter notation of the edition's action rows, as a table of the forms the rows hold.

#include "Currency/fqActionParams.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Checks the parsers of action parameters and field lists against fixed texts. The first test
// walks a table in which each text is paired with the specs it must give, the second expects an
// exception for malformed text, and the third covers field lists. Together they fix where the
// parser is lenient: a name that cannot be a column drops only its own entry, while a misspelt
// option, relation or flag rejects the whole text.
struct TExpected {
  const char* Name;
  // Tells an empty value from a missing one: "TRANSFERTYPE= " gives true with an empty Value,
  // "STATUS{O}" gives false.
  bool HasValue;
  const char* Value;
  // The choices between braces, split at the slash, in written order and with repeats kept.
  QStringList Items;
  // An int, so that -1 can stand beside the relation constants, which must therefore not be
  // negative.
  int Relation; // -1: none given
  bool Visible;
  TRvsParamOptions Options;
};

struct TCase {
  const char* Text;
  // In the order of the text, since the results are compared index by index.
  std::vector<TExpected> Params;
};

TRvsParamOptions Opts(std::initializer_list<TRvsParamOption> options) {
  TRvsParamOptions set;
  for (const TRvsParamOption option : options)
    set.Include(option);
  return set;
}

TEST(ActionParams, ParsesEveryNotationOfTheRows) {
  const TRvsParamOptions none;
  // A semicolon separates entries only when a space follows: "FROMFIRMID;FIRMID=%%FIRMID" stays
  // one name. The first equals sign ends the name, so "RELATION==" has the value "=". An entry
  // such as "%!BUYSELL" has no equals sign and gives the name BUYSELL with the whole text as its
  // value.
  const std::vector<TCase> cases = {
      {"", {}},
      {"FIRMID=%FIRMID [poStorable, poFirmId, poNoCompare]",
       {{"FIRMID", true, "%FIRMID", {}, -1, true, Opts({poStorable, poFirmId, poNoCompare})}}},
      {"SYS_EXTERNALSECURITY prEN hidden",
       {{"SYS_EXTERNALSECURITY", false, "", {}, prEN, false, none}}},
      {"CPFIRMID=%%FIRMID hidden; STATUS{O} hidden",
       {{"CPFIRMID", true, "%%FIRMID", {}, -1, false, none},
        {"STATUS", false, "", {"O"}, -1, false, none}}},
      {"SECCODE=%SECCODE; SECBOARD=%SECBOARD; TRADETYPE{F/P} prNE hidden",
       {{"SECCODE", true, "%SECCODE", {}, -1, true, none},
        {"SECBOARD", true, "%SECBOARD", {}, -1, true, none},
        {"TRADETYPE", false, "", {"F", "P"}, prNE, false, none}}},
      {"SECBOARD{%BOARDID/%SECBOARD/%BOARDID}",
       {{"SECBOARD", false, "", {"%BOARDID", "%SECBOARD", "%BOARDID"}, -1, true, none}}},
      {"$PRICE=PRICE hidden", {{"$PRICE", true, "PRICE", {}, -1, false, none}}},
      {"FROMFIRMID;FIRMID=%%FIRMID hidden; BANKACCID prNN hidden",
       {{"FROMFIRMID;FIRMID", true, "%%FIRMID", {}, -1, false, none},
        {"BANKACCID", false, "", {}, prNN, false, none}}},
      {"%!BUYSELL; QUOTENO=%QUOTENO",
       {{"BUYSELL", true, "%!BUYSELL", {}, -1, true, none},
        {"QUOTENO", true, "%QUOTENO", {}, -1, true, none}}},
      {"PRICE=%PRICE; RELATION==; FIRMID=%%FIRMID",
       {{"PRICE", true, "%PRICE", {}, -1, true, none},
        {"RELATION", true, "=", {}, -1, true, none},
        {"FIRMID", true, "%%FIRMID", {}, -1, true, none}}},
      {"CONDITION== hidden; TRADERID=%%USERID",
       {{"CONDITION", true, "=", {}, -1, false, none},
        {"TRADERID", true, "%%USERID", {}, -1, true, none}}},
      {"USERFIRMID=%USERID; TRANSFERTYPE= ; FIRMID=%FIRMID",
       {{"USERFIRMID", true, "%USERID", {}, -1, true, none},
        {"TRANSFERTYPE", true, "", {}, -1, true, none},
        {"FIRMID", true, "%FIRMID", {}, -1, true, none}}},
      {"CLIENTCODE prEE [poStoreNull, poCriteria]",
       {{"CLIENTCODE", false, "", {}, prEE, true, Opts({poStoreNull, poCriteria})}}},
      // Flags after the options, as the position and trade-time rows write them.
      {"POSNGROUP=L [poCriteria] hidden",
       {{"POSNGROUP", true, "L", {}, -1, false, Opts({poCriteria})}}},
      {"SYS_MARKETID=%%MARKETID prEE [poCriteria] hidden; STATUS=D prNE hidden",
       {{"SYS_MARKETID", true, "%%MARKETID", {}, prEE, false, Opts({poCriteria})},
        {"STATUS", true, "D", {}, prNE, false, none}}},
      {"ASSETTYPE{K/L} prNE [poCriteria] hidden",
       {{"ASSETTYPE", false, "", {"K", "L"}, prNE, false, Opts({poCriteria})}}},
      // Names that cannot be columns are left out, the rest stays.
      {".=1; -BuySell=%BUYSELL; ; PRICE=%PRICE", {{"PRICE", true, "%PRICE", {}, -1, true, none}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    const std::vector<TActionParamSpec> got = ParseActionParams(QString::fromUtf8(c.Text));
    // Stops the test on a different count, as the loop would otherwise index past the end of the
    // expected list.
    ASSERT_EQ(got.size(), c.Params.size());
    for (size_t i = 0; i < got.size(); ++i) {
      const TExpected& want = c.Params[i];
      EXPECT_EQ(got[i].Name, QLatin1String(want.Name));
      EXPECT_EQ(got[i].HasValue, want.HasValue);
      EXPECT_EQ(got[i].Value, QLatin1String(want.Value));
      EXPECT_EQ(got[i].Items, want.Items);
      EXPECT_EQ(got[i].HasRelation, want.Relation >= 0);
      // Without an expected relation only HasRelation is checked, not what Relation then holds.
      if (want.Relation >= 0) {
        EXPECT_EQ(int(got[i].Relation), want.Relation);
      }
      EXPECT_EQ(got[i].Visible, want.Visible);
      EXPECT_TRUE(got[i].Options == want.Options);
    }
  }
}

TEST(ActionParams, RefusesTyposAndBrokenBrackets) {
  // In turn: a misspelt option, an unknown relation, an unclosed brace, an unclosed bracket, a
  // second option list, a stray closing brace in a name, and an unknown word after the options.
  for (const char* text :
       {"FIRMID=%FIRMID [poStorabel]", "SECCODE prXX", "STATUS{O hidden", "FIRMID=1 [poFirmId",
        "FIRMID=1 [poFirmId] [poCriteria]", "A}=1", "FIRMID=1 [poFirmId] shown"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ParseActionParams(QString::fromUtf8(text)), std::invalid_argument);
  }
}

TEST(ActionParams, FieldListsDropNamesThatAreNoColumns) {
  // Six parts come from the commas; the dot, the lone tab and "-BuySell" are dropped, and the
  // repeated PRICE stays twice.
  EXPECT_EQ(ParseActionFields(QStringLiteral("SECCODE, .,\t,-BuySell,PRICE,PRICE")),
            QStringList({"SECCODE", "PRICE", "PRICE"}));
  EXPECT_TRUE(ParseActionFields(QString()).isEmpty());
}

} // namespace
