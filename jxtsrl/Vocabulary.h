#pragma once
// The process-wide message vocabulary: texts by key and language, with fall-back to the
// default language and then to the key itself.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace jxtsrl {

// One row of a static message table. The texts are UTF-8 in the source; the vocabulary
// holds them as Windows-1251, the form every caller of the library receives.
struct TLocalizationInfo {
  const char* Code;
  const char* Lang;
  const char* Text;
};

class TVocabulary {
 public:
  // The vocabulary of the process, created empty on first use.
  static TVocabulary& Instance();

  // Enters `count` rows. Returns the number of rows left out because their text has a
  // character that Windows-1251 cannot hold (0 for every table of the library).
  int Put(const TLocalizationInfo* table, std::size_t count);

  // Keys and language names match case-sensitively; an empty language means the default.
  std::string Get(std::string_view key, std::string_view language) const;
  static std::string Translate(std::string_view key, std::string_view language);

  static std::string SystemLanguage() { return "English"; }

 private:
  TVocabulary() = default;
  using TEntries = std::map<std::string, std::string, std::less<>>;
  std::map<std::string, TEntries, std::less<>> fList;
  std::string fLang = SystemLanguage();
};

} // namespace jxtsrl
