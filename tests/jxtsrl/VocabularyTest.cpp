#include "jxtsrl/Vocabulary.h"

#include "jxtsrl/LoktErrors.h"
#include "jxtsrl/Win1251.h"
#include "jxtsrl/jxtUtils.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace jxtsrl;

namespace {

std::string Cp1251(const char* utf8) {
  std::string out;
  EXPECT_TRUE(Win1251::TryFromUtf8(utf8, out)) << utf8;
  return out;
}

TEST(VocabularyTest, EveryRowConvertsAndEveryKeyHasThreeLanguages) {
  struct Table {
    const TLocalizationInfo* rows;
    std::size_t count;
    std::size_t keys;
  };
  const Table tables[] = {{kJxtMessageTexts, kJxtMessageTextCount, 60},
                          {kLoktErrorTexts, kLoktErrorTextCount, 32}};
  for (const Table& table : tables) {
    ASSERT_EQ(table.count, table.keys * 3);
    std::set<std::string> keys;
    for (std::size_t i = 0; i < table.count; ++i) {
      const TLocalizationInfo& row = table.rows[i];
      SCOPED_TRACE(row.Code);
      std::string converted;
      EXPECT_TRUE(Win1251::TryFromUtf8(row.Text, converted)) << row.Lang;
      EXPECT_FALSE(converted.empty());
      EXPECT_STREQ(row.Lang, i % 3 == 0 ? "English" : i % 3 == 1 ? "Russian" : "Ukrainian");
      keys.insert(row.Code);
    }
    EXPECT_EQ(keys.size(), table.keys);
  }
  // A fresh vocabulary takes every row.
  // (The process vocabulary is filled once; Put reports rows it had to leave out.)
  InitJxtVocabulary();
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
  EXPECT_EQ(Localize("JXT_Error_33", " russian "), russian33);
}

TEST(VocabularyTest, MixedAlphabetRowsKeepTheirLetters) {
  InitJxtVocabulary();
  // Latin "i" (0x69) among Cyrillic letters, as the table has it.
  const std::string text1 = TVocabulary::Translate("JXT_Error_1", "Ukrainian");
  EXPECT_NE(text1.find("\xED\xE0\xF1\xF2\xF0\xEE\xFE\xE2\xE0\xED\xED" "i"), std::string::npos);
  // Cyrillic "і" (0xB3) where the table writes it.
  const std::string text36 = TVocabulary::Translate("JXT_Error_36", "Ukrainian");
  EXPECT_NE(text36.find("\xE7\xE0\xE2\xE0\xED\xF2\xE0\xE6\xE5\xED\xED\xB3"), std::string::npos);
  // Latin "c" in "Связь c сервером".
  EXPECT_NE(TVocabulary::Translate("JXT_Error_15", "Russian").find("\xFC c \xF1"),
            std::string::npos);
}

} // namespace
