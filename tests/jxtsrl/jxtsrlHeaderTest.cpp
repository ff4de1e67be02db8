// The result codes of the public C header: the same numbers whether C or C++ reads the names,
// and each name the code whose text the library gives it.

#include "jxtsrl/jxtUtils.h"
#include "jxtsrl/jxtsrl.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

extern "C" {
// C linkage is needed to reach these by their plain names, as the table is compiled as C and C++
// would otherwise look for a decorated name.
extern const TJxtResult kResultCodesInC[];
// The array is declared without a size, so sizeof cannot be used on it here and the count has to
// come from the C side.
extern const size_t kResultCodeCountInC;
}

namespace {

TEST(jxtsrlHeader, ResultCodeNamesInCAndCpp) {
  // The number is written out apart from the name, so renumbering a code in the header is noticed
  // even if both languages agree on the new value. Callers store these numbers, so they must stay
  // fixed.
  struct Case {
    TJxtResult code; // the name as C++ reads it
    int32_t value;
    const char* text;
  };
  // In the order of the C table.
  const Case cases[] = {
      {jxtOk, 0, "No errors"},
      {jxtErrConfig, -1, "Error configuring connection"},
      {jxtErrRejected, -2, "Connection request rejected"},
      {jxtErrLogFile, -3, "Error opening log-file"},
      {jxtErrBadHandle, -4, "Invalid connection handle"},
      {jxtErrNotConnected, -5, "Connection is not established"},
      {jxtErrWrite, -6, "Write error"},
      {jxtErrRead, -7, "Read error"},
      {jxtErrTradingSystem, -8, "Trading System returned error condition"},
      {jxtErrNoMemory, -9, "Not enough memory"},
      {jxtErrCompression, -10, "Compression/decompression error"},
      {jxtErrRequestPending, -11, "Constructing refresh packet"},
      {jxtErrEmptyRefresh, -12, "Empty refresh packet"},
      {jxtErrCritical, -13, "Critical error"},
      {jxtErrBadTable, -14, "Invalid table handle"},
      {jxtErrTimeout, -15, "Connection broken (timed out)"},
      {jxtErrUnknown, -16, "Unknown error"},
      {jxtErrBadArgument, -17, "Invalid value passed as argument to JXTSRL.DLL function"},
      {jxtErrTsRejected, -18, "Rejected by Trading System"},
      {jxtErrTsUnavailable, -19, "Trading System is temporarily unavailable"},
      {jxtErrNotLoggedOn, -20, "You are not logged into Trading System"},
      {jxtErrVersion, -21, "You version of JXTSRL.DLL client library is not supported"},
      {jxtErrRegistration, -30, "Error registering on the server"},
      {jxtErrTooSlow, -31, "Cannot handle request. Too slow connection"},
      {jxtErrCrypto, -32, "Cryptoprovider error"},
      {jxtErrLocked, -33, "Another JXT*() function call is in progress"},
      {jxtErrNotSupported, -34, "Function is not supported"},
      {jxtErrInterrupted, -35, "Function interrupted by asynchronous JxtDisconnect"},
      {jxtErrInterface, -36, "Error loading interface from the trading system"},
      {jxtErrLowest, -36, "Error loading interface from the trading system"},
  };
  // Has to end the test on a mismatch, as the loop below uses the same index for both tables and
  // would read past the shorter one. The count includes jxtErrLowest, which shares -36 with
  // jxtErrInterface and has to move along when a lower code is added.
  ASSERT_EQ(kResultCodeCountInC, std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.value);
    EXPECT_EQ(c.code, c.value);
    EXPECT_EQ(kResultCodesInC[i], c.value);
    // Ties each name to its meaning: two codes swapped in the header would still be valid numbers
    // but would give each other's text.
    EXPECT_EQ(jxtsrl::GetJxtErrorMsg(c.code, "English"), std::string(c.text));
  }
}

} // namespace
