/*
 * Checks the two message tables and the vocabulary that serves them. The first test walks the raw
 * rows, while the later ones look texts up with TVocabulary::Translate. The vocabulary is one
 * instance for the whole process, so each test calls InitJxtVocabulary before its first lookup and
 * can then run alone or in any order. Texts come back as Windows-1251 bytes, so expected non-ASCII
 * values are either converted from UTF-8 by Cp1251 or spelled out as hex escapes.
 */
#include "jxtsrl/Vocabulary.h"

#include "Libs/Win1251.h"
#include "jxtsrl/LoktErrors.h"
#include "jxtsrl/jxtUtils.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace jxtsrl;

namespace {

// Turns a UTF-8 literal into the encoding that Translate returns. The check is an EXPECT because
// ASSERT macros expand to a plain return and do not compile in a function that returns a value. A
// failed conversion is reported with the literal, and the test goes on.
std::string Cp1251(const char* utf8) {
  std::string out;
  EXPECT_TRUE(Win1251::TryFromUtf8(utf8, out)) << utf8;
  return out;
}

TEST(VocabularyTest, EveryRowConvertsAndEveryKeyHasThreeLanguages) {
  struct Table {
    const TLocalizationInfo* rows;
    std::size_t count;
    // Number of distinct codes, kept as a literal: adding or removing a message means changing it
    // here too. For example, 61 codes in three languages must give 183 rows.
    std::size_t keys;
  };
  const Table tables[] = {{kJxtMessageTexts, kJxtMessageTextCount, 61},
                          {kLoktErrorTexts, kLoktErrorTextCount, 32}};
  for (const Table& table : tables) {
    // Fatal on purpose: the language check below derives the expected language from the row index,
    // which makes sense only for complete groups of three.
    ASSERT_EQ(table.count, table.keys * 3);
    std::set<std::string> keys;
    for (std::size_t i = 0; i < table.count; ++i) {
      const TLocalizationInfo& row = table.rows[i];
      // Names the message code in each failure of this pass, since the loop index alone would not
      // lead to the row.
      SCOPED_TRACE(row.Code);
      std::string converted;
      EXPECT_TRUE(Win1251::TryFromUtf8(row.Text, converted)) << row.Lang;
      EXPECT_FALSE(converted.empty());
      // Rows of one code stand together in a fixed order: row 0 is English, row 1 Russian, row 2
      // Ukrainian, row 3 English again for the next code.
      EXPECT_STREQ(row.Lang, i % 3 == 0 ? "English" : i % 3 == 1 ? "Russian" : "Ukrainian");
      keys.insert(row.Code);
    }
    // The set folds the three rows of a code into one entry. A code misspelt in one row makes the
    // set larger than expected, and a code shared by two groups makes it smaller.
    EXPECT_EQ(keys.size(), table.keys);
  }
  // A fresh vocabulary takes every row.
  // (The process vocabulary is filled once; Put reports rows it had to leave out.)
  InitJxtVocabulary();
  // Zero means that no row was left out. This must also hold when the tables are put into an
  // instance that has been filled before, as happens when the tests are repeated in one process.
  EXPECT_EQ(TVocabulary::Instance().Put(kJxtMessageTexts, kJxtMessageTextCount), 0);
  EXPECT_EQ(TVocabulary::Instance().Put(kLoktErrorTexts, kLoktErrorTextCount), 0);
}

TEST(VocabularyTest, LookupAndFallback) {
  InitJxtVocabulary();
  const std::string russian33 =
      Cp1251("Предыдущий вызов одной из функций библиотеки JXTSRL.DLL еще не завершен");
  struct Case {
    const char* key;
    const char* language;
    std::string text;
  };
  // An empty, unknown or differently cased language falls back to the English text, and an unknown
  // key comes back as its own text, so a lookup yields something printable in these cases. The
  // last row shows that placeholders such as %1:s are returned unexpanded.
  const Case cases[] = {
      {"JXT_Error_33", "Russian", russian33},
      {"JXT_Error_33", "", "Another JXT*() function call is in progress"},
      {"JXT_Error_33", "German", "Another JXT*() function call is in progress"},
      {"JXT_Error_33", "russian", "Another JXT*() function call is in progress"}, // raw lookup
      {"jxtsrl_Nothing", "Russian", "jxtsrl_Nothing"},
      {"ERR_1", "Ukrainian", "Ok"},
      {"ERR_27", "English", "\"%1:s\" library or some of it's components are not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "/" + c.language);
    EXPECT_EQ(TVocabulary::Translate(c.key, c.language), c.text);
  }
  // Localize is more lenient than Translate: it finds the Russian text despite the blanks and the
  // small letter, where the raw lookup above fell back to English.
  EXPECT_EQ(Localize("JXT_Error_33", " russian "), russian33);
}

TEST(VocabularyTest, MixedAlphabetRowsKeepTheirLetters) {
  InitJxtVocabulary();
  // Latin "i" (0x69) among Cyrillic letters, as the table has it.
  const std::string text1 = TVocabulary::Translate("JXT_Error_1", "Ukrainian");
  // The last character sits in a literal of its own and must be the byte 0x69. Were the row
  // corrected to the Cyrillic letter, 0xB3 would stand there and find would return npos.
  EXPECT_NE(text1.find("\xED\xE0\xF1\xF2\xF0\xEE\xFE\xE2\xE0\xED\xED"
                       "i"),
            std::string::npos);
  // Cyrillic "і" (0xB3) where the table writes it.
  const std::string text36 = TVocabulary::Translate("JXT_Error_36", "Ukrainian");
  // The counterpart of the check above: replacing one letter by the other throughout the table, in
  // either direction, breaks one of the two.
  EXPECT_NE(text36.find("\xE7\xE0\xE2\xE0\xED\xF2\xE0\xE6\xE5\xED\xED\xB3"), std::string::npos);
  // Latin "c" in "Связь c сервером".
  EXPECT_NE(TVocabulary::Translate("JXT_Error_15", "Russian").find("\xFC c \xF1"),
            std::string::npos);
}

// Windows-1251 bytes of sample rows, taken from the message catalogue byte by byte: words
// that mix Latin "i"/"c" with Cyrillic letters, the Cyrillic "і"/"ї"/"є", quotes and
// placeholders.
TEST(VocabularyTest, SampleRowsAreByteExactWindows1251) {
  InitJxtVocabulary();
  struct Case {
    const char* key;
    const char* language;
    // A hex escape takes in every hex digit that follows it. Where a plain 0-9, a-f or A-F comes
    // right after an escape, the literal has to be split at that point; letters such as "i" end
    // the escape by themselves.
    const char* bytes;
  };
  // clang-format off
  const Case cases[] = {
      {"JXT_Error_1", "Ukrainian",
       "\xCF\xEE\xEC\xE8\xEB\xEA\xE0 \xEF\xF0\xE8 \xED\xE0\xF1\xF2\xF0\xEE\xFE\xE2\xE0\xED\xEDi \xE7'\xBA\xE4\xED\xE0\xED\xED\xFF"},
      {"JXT_Error_15", "Russian",
       "\xD1\xE2\xFF\xE7\xFC c \xF1\xE5\xF0\xE2\xE5\xF0\xEE\xEC \xE4\xEE\xF1\xF2\xF3\xEF\xE0 \xED\xE0\xF0\xF3\xF8\xE5\xED\xE0 (\xE8\xF1\xF2\xE5\xEA \xEF\xE5\xF0\xE8\xEE\xE4 \xEE\xE6\xE8\xE4\xE0\xED\xE8\xFF \xEE\xF2\xE2\xE5\xF2\xE0)"},
      {"JXT_Error_15", "Ukrainian",
       "\xC7\xE2'\xFF\xE7\xEE\xEA c \xF1\xE5\xF0\xE2\xE5\xF0\xEE\xEC \xE4\xEE\xF1\xF2\xF3\xEF\xF3 \xEF\xEE\xF0\xF3\xF8\xE5\xED\xEE (\xEC\xE8\xED\xF3\xE2 \xEF\xE5\xF0i\xEE\xE4 \xEE\xF7i\xEA\xF3\xE2\xE0\xED\xED\xFF \xE2i\xE4\xEF\xEE\xE2i\xE4i)"},
      {"JXT_Error_21", "Ukrainian",
       "\xC2\xE5\xF0\xF1i\xFF \xE2\xE0\xF8\xEE\xBF \xE1i\xE1\xEBi\xEE\xF2\xE5\xEA\xE8 JXTSRL.DLL \xED\xE5 \xEFi\xE4\xF2\xF0\xE8\xEC\xF3\xBA\xF2\xFC\xF1\xFF \xF1\xE5\xF0\xE2\xE5\xF0\xEE\xEC \xE4\xEE\xF1\xF3\xEF\xF3"},
      {"JXT_Error_35", "Ukrainian",
       "\xD4\xF3\xED\xEA\xF6\xB3\xFF \xEF\xE5\xF0\xE5\xF0\xE2\xE0\xED\xE0 \xE0\xF1\xE8\xED\xF5\xF0\xEE\xED\xED\xE8\xEC \xE2\xE8\xEA\xEB\xE8\xEA\xEE\xEC JxtDisconnect"},
      {"JXT_Error_36", "Ukrainian",
       "\xCF\xEE\xEC\xE8\xEB\xEA\xE0 \xEF\xF0\xE8 \xE7\xE0\xE2\xE0\xED\xF2\xE0\xE6\xE5\xED\xED\xB3 \xB3\xED\xF2\xE5\xF0\xF4\xE5\xE9\xF1\xF3 \xF2\xEE\xF0\xE3\xEE\xE2\xE5\xEB\xFC\xEDi\xE9 \xF1\xE8\xF1\xF2\xE5\xECi"},
      {"jxtsrl_LongParamsArg", "Ukrainian",
       "[906] \xDF\xEA \xE0\xF0\xE3\xF3\xEC\xE5\xED\xF2 \xF4\xF3\xED\xEA\xF6\xB3\xBF \xEF\xE5\xF0\xE5\xE4\xE0\xED\xE0 \xED\xE5\xEF\xEE\xE4\xF3\xF1\xF2\xB3\xEC\xE0\xFF \xF0\xFF\xE4\xEE\xEA \xE0\xE1\xEE \xEF\xEE\xEA\xE0\xE6\xF7\xE8\xEA"},
      {"jxtsrl_SessionIdChanged", "Ukrainian",
       "[917] \xCD\xE5\xEC\xEE\xE6\xEB\xE8\xE2\xEE \xEF\xE5\xF0\xE5\xEA\xEB\xFE\xF7\xE8\xF2\xE8\xF1\xFF \xED\xE0 \xF0\xE5\xE7\xE5\xF0\xE2\xED\xE8\xE9 \xF1\xE5\xF0\xE2\xE5\xF0, \xEE\xF1\xEA\xB3\xEB\xFC\xEA\xE8 \xE7\xEC\xB3\xED\xE8\xE2\xF1\xFF \xB3\xE4\xE5\xED\xF2\xE8\xF4\xB3\xEA\xE0\xF2\xEE\xF0 \xF2\xEE\xF0\xE3\xEE\xE2\xE5\xEB\xFC\xED\xEE\xBF \xF1\xE5\xF1\xB3\xBF"},
      {"jxtsrl_BadServerReply", "Ukrainian",
       "[913] \xD1\xE5\xF0\xE2\xE5\xF0 \xEF\xEE\xE2\xE5\xF0\xED\xF3\xE2 \xE4\xE0\xEDi \xED\xE5\xE2i\xE4\xEE\xEC\xEE\xE3\xEE \xF4\xEE\xF0\xEC\xE0\xF2\xF3, \xED\xE0\xE9i\xEC\xEE\xE2i\xF0\xEDi\xF8\xE5 \xC2\xE8 \xED\xE0\xEC\xE0\xE3\xE0\xBA\xF2\xE5\xF1\xFF \xEFi\xE4\xEA\xEB\xFE\xF7\xE8\xF2\xE8\xF1\xFF \xED\xE5 \xE4\xEE UlsoBridge (msgtype=%d, msglen=%d, unclen=%d)"},
      {"jxtsrl_NoTableInSnap", "Ukrainian",
       "[802] \xD1\xED\xE5\xEF\xF8\xEE\xF2 \xED\xE5 \xEC\xB3\xF1\xF2\xE8\xF2\xFC \xE7\xE0\xEF\xE8\xF2\xE0\xED\xF3 \xF2\xE0\xE1\xEB\xE8\xF6\xFE"},
      {"ERR_4", "Russian",
       "\xCE\xF8\xE8\xE1\xEA\xE0 \xE2 \xF4\xF3\xED\xEA\xF6\xE8\xE8 \"bind(UDP-\xF1\xEE\xEA\xE5\xF2)\""},
      {"ERR_21", "Ukrainian",
       "\xD3 \xEF\xE0\xEA\xE5\xF2 \xED\xE5 \xEC\xEE\xE6\xED\xE0 \xE4\xEE\xE4\xE0\xE2\xE0\xF2\xE8 \xB3\xED\xF8\xB3 \xEF\xEE\xE2\xB3\xE4\xEE\xEC\xEB\xE5\xED\xED\xFF, \xEE\xF1\xEA\xB3\xEB\xFC\xEA\xE8 \xE2\xB3\xED \xE2\xE6\xE5 \xEC\xB3\xF1\xF2\xE8\xF2\xFC \xF2\xF0\xE0\xED\xE7\xE0\xEA\xF6\xB3\xFE"},
      {"ERR_27", "Ukrainian",
       "\xCD\xE5 \xE7\xED\xE0\xE9\xE4\xE5\xED\xE0 \xE1i\xE1\xEBi\xEE\xF2\xE5\xEA\xE0 \"%1:s\" \xE0\xE1\xEE \xEE\xE4\xE8\xED \xE7 \xBF\xBF \xEA\xEE\xEC\xEF\xEE\xED\xE5\xED\xF2i\xE2"},
      {"ERR_28", "English", "Function \"%2:s\" is missing in \"%1:s\" library"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "/" + c.language);
    // Both sides are compared as std::string, byte for byte and including the length. The expected
    // value is built from a C string and so ends at its first zero byte.
    EXPECT_EQ(TVocabulary::Translate(c.key, c.language), std::string(c.bytes));
  }
}

} // namespace
