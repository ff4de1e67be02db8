#include "jxtsrl/Vocabulary.h"

#include "Libs/Win1251.h"

namespace jxtsrl {

TVocabulary& TVocabulary::Instance() {
  static TVocabulary vocabulary;
  return vocabulary;
}

int TVocabulary::Put(const TLocalizationInfo* table, std::size_t count) {
  int failed = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::string text;
    if (!Win1251::TryFromUtf8(table[i].Text, text)) {
      ++failed;
      continue;
    }
    fList[table[i].Code][table[i].Lang] = std::move(text);
  }
  return failed;
}

// Unknown keys are looked up without entering anything, so lookups never write and need
// no lock once the tables are in.
std::string TVocabulary::Get(std::string_view key, std::string_view language) const {
  const auto entries = fList.find(key);
  if (entries != fList.end()) {
    const TEntries& items = entries->second;
    auto entry = items.find(language.empty() ? std::string_view(fLang) : language);
    if (entry == items.end())
      entry = items.find(fLang);
    if (entry != items.end() && !entry->second.empty())
      return entry->second;
  }
  return std::string(key);
}

std::string TVocabulary::Translate(std::string_view key, std::string_view language) {
  return Instance().Get(key, language);
}

} // namespace jxtsrl
