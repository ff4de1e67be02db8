#pragma once
// A QString as std::string, so that GoogleTest compares and prints it as text:
//
//   using tt_test::S;
//   EXPECT_EQ(S(dialog->shownCaption), "New order");

#include <QString>

#include <string>

namespace tt_test {

inline std::string S(const QString& text) {
  return text.toStdString();
}

} // namespace tt_test
