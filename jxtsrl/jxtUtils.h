#pragma once
// Result-code texts, the library's own messages and the text formatting they use.

#include "jxtsrl/Vocabulary.h"
#include "jxtsrl/jxtTypes.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace jxtsrl {

extern const TLocalizationInfo kJxtMessageTexts[];
extern const std::size_t kJxtMessageTextCount;

// Puts the result-code and message-router tables into the vocabulary, once per process.
// Every function below calls it; the library start calls it too.
void InitJxtVocabulary();

// " russian " and "RUSSIAN" become "Russian"; an empty text stays empty.
std::string NormalizeLanguage(std::string_view language);

// The Windows-1251 text of a result code; codes above 0 or below -36 read as -16.
std::string GetJxtErrorMsg(int32_t errCode, std::string_view language);
// The same in the calling thread's own string, valid until that thread's next call.
const char* AnsiGetJxtErrorMsg(int32_t errCode, std::string_view language);
void FreeJxtErrorMsg();

// The text of a key in a (normalised) language, formatted with `args` when given.
using TFormatArg = std::variant<int64_t, std::string>;
std::string Localize(std::string_view key, std::string_view language);
std::string Localize(std::string_view key, std::string_view language,
                     std::initializer_list<TFormatArg> args);

// The classic format: "%" [index ":"] ["-"] [width] ["." precision] type, with types
// d, u, x (upper-case hex digits, written x or X) and s; "%%" is a percent sign. An
// argument of the wrong kind or beyond the list is written as its other form or skipped.
std::string FormatText(std::string_view format, std::initializer_list<TFormatArg> args);

} // namespace jxtsrl
