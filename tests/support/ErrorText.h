#pragma once
// The text of the exception an action throws, for tests that check error messages:
//
//   EXPECT_EQ(tt_test::ErrorText([&] { list.Get(7); }), "List index out of bounds (7)");
//   EXPECT_EQ(tt_test::ErrorText<EListError>([&] { list.Add("d"); }), "...");
//
// Only exceptions of type E are caught; any other escapes and fails the test. Standard library
// only: the terminal's exceptions give their message in UTF-8 through what().

#include <exception>
#include <string>

namespace tt_test {

// What ErrorText returns when the action throws nothing.
inline const std::string kNoError = "<no error>";

template <class E = std::exception, class F> std::string ErrorText(F&& action) {
  try {
    action();
  } catch (const E& e) {
    return e.what();
  }
  return kNoError;
}

} // namespace tt_test
