#pragma once
// Result-code texts, the library's own messages and the text formatting they use.

#include "jxtsrl/Vocabulary.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace jxtsrl {

// The result codes of the exported functions. Each one's text has the key "JXT_Error_" and
// the code's absolute value; -22 to -29 have placeholder texts and no use.
enum TJxtError : int32_t {
  jxtOk = 0,                  // "No errors"
  jxtErrConfig = -1,          // "Error configuring connection"
  jxtErrRejected = -2,        // "Connection request rejected"
  jxtErrLogFile = -3,         // "Error opening log-file"
  jxtErrBadHandle = -4,       // "Invalid connection handle"
  jxtErrNotConnected = -5,    // "Connection is not established"
  jxtErrWrite = -6,           // "Write error"
  jxtErrRead = -7,            // "Read error"
  jxtErrTradingSystem = -8,   // "Trading System returned error condition"
  jxtErrNoMemory = -9,        // "Not enough memory"
  jxtErrCompression = -10,    // "Compression/decompression error"
  jxtErrRequestPending = -11, // "Constructing refresh packet"
  jxtErrEmptyRefresh = -12,   // "Empty refresh packet"
  jxtErrCritical = -13,       // "Critical error"
  jxtErrBadTable = -14,       // "Invalid table handle"
  jxtErrTimeout = -15,        // "Connection broken (timed out)"
  jxtErrUnknown = -16,        // "Unknown error"
  jxtErrBadArgument = -17,    // "Invalid value passed as argument to JXTSRL.DLL function"
  jxtErrTsRejected = -18,     // "Rejected by Trading System"
  jxtErrTsUnavailable = -19,  // "Trading System is temporarily unavailable"
  jxtErrNotLoggedOn = -20,    // "You are not logged into Trading System"
  jxtErrVersion = -21,        // "You version of JXTSRL.DLL client library is not supported"
  jxtErrRegistration = -30,   // "Error registering on the server"
  jxtErrTooSlow = -31,        // "Cannot handle request. Too slow connection"
  jxtErrCrypto = -32,         // "Cryptoprovider error"
  jxtErrLocked = -33,         // "Another JXT*() function call is in progress"
  jxtErrNotSupported = -34,   // "Function is not supported"
  jxtErrInterrupted = -35,    // "Function interrupted by asynchronous JxtDisconnect"
  jxtErrInterface = -36,      // "Error loading interface from the trading system"
  jxtErrLowest = jxtErrInterface,
};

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
