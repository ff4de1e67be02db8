// The client library's connection parameter string: the name=value lines, the keys read and
// checked for a connect, the server address list, and the form written to the log, which
// never shows a secret's value.
//
// Input: one selector byte (bit 0: comments and blank lines are removed first), then the
// parameter string.

#include "fuzz/FuzzSupport.h"

#include "jxtsrl/jxtAddrList.h"
#include "jxtsrl/jxtConnection.h"
#include "jxtsrl/jxtLibUtils.h"

#include <exception>

namespace {

// The name of a "NAME=value" line (all of it without "=").
std::string_view NameOf(std::string_view line) {
  return line.substr(0, line.find('='));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TInput input(data, size);
  jxtsrl::TParamList params(input.View());
  if ((input.Selector & 1) != 0)
    params.DeleteCommentedParams();
  // The log form stars every secret: a secret's value (a blank-free one, which cannot run
  // across the blanks that join the lines) shows only where another line, a name or a
  // starred secret carries the same text.
  const std::string shown = params.ToDisplayString();
  std::string open;
  for (const std::string& line : params.Lines()) {
    const std::string_view name = NameOf(line);
    open += std::string(name) + "=****\n";
    if (name.size() == line.size() || !jxtsrl::TParamList::IsSecretName(name))
      open += line + '\n';
  }
  for (const std::string& line : params.Lines()) {
    const std::string_view name = NameOf(line);
    if (name.size() == line.size() || !jxtsrl::TParamList::IsSecretName(name))
      continue;
    const std::string value = line.substr(name.size() + 1);
    if (value.size() >= 4 && value.find(' ') == std::string::npos &&
        open.find(value) == std::string::npos)
      fuzz::Expect(shown.find(value) == std::string::npos, "a secret shown in the log form");
  }
  jxtsrl::TConnectionParams read;
  try {
    read.Read(params, nullptr);
  } catch (const std::exception&) {
    return 0;
  }
  fuzz::Expect(!read.Host.empty() && !read.Service.empty(), "a connect without a server");
  fuzz::Expect(read.UserID.size() <= size_t(jxtsrl::TConnectionParams::kMaxUserId),
               "a user id beyond its limit");
  fuzz::Expect(read.MaxConnectTime >= 5000 && read.MaxConnectTime <= 300000,
               "CONNECTTIME outside its bounds");
  for (const jxtsrl::THostEntry& entry : jxtsrl::ParseHostList(read.Host, read.Service))
    fuzz::Expect(entry.Host.find(',') == std::string::npos, "a list separator in a host");
  return 0;
}
