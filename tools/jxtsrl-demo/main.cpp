// jxtsrl-demo: one trading session through libjxtsrl.so against an access server.
//
// Logs on, reads the server information and the interface structure, opens the securities,
// orders and trades tables, places a buy order, shows what the refresh brings back and the
// connection statistics, and logs off; `jxtsrl-demo --help` lists the options. The password
// is read from a file (or the environment variable JXT_DEMO_PASSWORD) so that it never
// shows in the process list.
//
// When the logon fails the library's own code and text are shown; for a failed connection
// the demo adds what it finds itself: whether the host name resolves and whether a plain TCP
// connection is refused or times out.
//
// Exit codes: 0 the session ran, 1 it failed, 2 the command line is wrong.

#include "Libs/Win1251.h"
#include "jxtsrl/jxtsrl.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// The library's functions, bound by name from the list of its exports.
struct Api {
  // `result` and `parameters` are a type and a parameter list: they cannot be parenthesised.
  // NOLINTBEGIN(bugprone-macro-parentheses)
#define JXT_POINTER(name, result, parameters) result(*name) parameters = nullptr;
  // NOLINTEND(bugprone-macro-parentheses)
  JXT_EXPORTS(JXT_POINTER)
#undef JXT_POINTER
};

bool Bind(void* handle, Api& api) {
  bool ok = true;
  // NOLINTBEGIN(bugprone-macro-parentheses): as above
#define JXT_BIND(name, result, parameters)                                                         \
  api.name = reinterpret_cast<result(*) parameters>(dlsym(handle, #name));                         \
  ok = ok && api.name != nullptr;
  // NOLINTEND(bugprone-macro-parentheses)
  JXT_EXPORTS(JXT_BIND)
#undef JXT_BIND
  return ok;
}

constexpr const char* kUsage =
    "usage: jxtsrl-demo (--ca-file FILE | --plain) [--host HOST:PORT] [--user ID]\n"
    "                   [--password-file FILE] [--library PATH]\n"
    "\n"
    "Runs one trading session through the client library: logs on, opens the SECURITIES,\n"
    "ORDERS and TRADES tables, places a buy order, shows what changed and logs off.\n"
    "\n"
    "  --ca-file FILE        log on over TLS; the server's certificate must chain to this\n"
    "                        CA and name the host\n"
    "  --plain               log on over an unencrypted channel (a server on this machine)\n"
    "  --host HOST:PORT      the access server (default 127.0.0.1:15000)\n"
    "  --user ID             the user to log on as (default MU0001)\n"
    "  --password-file FILE  a file whose first line is the password; without it the\n"
    "                        password comes from the environment variable JXT_DEMO_PASSWORD\n"
    "  --library PATH        the client library to load (default: the one built with the demo)\n"
    "  --help                show this text\n"
    "\n"
    "Exit codes: 0 the session ran, 1 it failed, 2 the command line is wrong.\n";

constexpr int kFailed = 1;
constexpr int kBadCommandLine = 2;

// How long the demo's own TCP connect, made only to explain a failed logon, may take.
constexpr int kProbeTimeoutMs = 5000;

struct Options {
#ifdef JXTSRL_LIBRARY
  std::string library = JXTSRL_LIBRARY;
#else
  std::string library = "libjxtsrl.so";
#endif
  std::string host = "127.0.0.1:15000";
  std::string user = "MU0001";
  std::string passwordFile;
  std::string caFile;
  bool plain = false;
  bool help = false;
};

// Fills `options` from the command line; on a mistake returns its description.
std::optional<std::string> ParseOptions(int argc, char** argv, Options& options) {
  const std::map<std::string, std::string Options::*> valued = {
      {"--library", &Options::library},
      {"--host", &Options::host},
      {"--user", &Options::user},
      {"--password-file", &Options::passwordFile},
      {"--ca-file", &Options::caFile}};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      return std::nullopt;
    }
    if (arg == "--plain") {
      options.plain = true;
      continue;
    }
    const auto option = valued.find(arg);
    if (option == valued.end())
      return "unknown option '" + arg + "'";
    if (i + 1 >= argc)
      return "option " + arg + " needs a value";
    // Values go into the library's line-separated parameter block.
    if (std::strpbrk(argv[i + 1], "\r\n"))
      return "the value of " + arg + " must be a single line";
    options.*(option->second) = argv[++i];
  }
  if (options.caFile.empty() == !options.plain)
    return "give either --ca-file FILE (TLS) or --plain";
  return std::nullopt;
}

// "HOST:PORT" split at its last colon; false when either part is missing or the port is not a
// number from 1 to 65535.
bool SplitHostPort(const std::string& text, std::string& host, std::string& port) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
    return false;
  host = text.substr(0, colon);
  port = text.substr(colon + 1);
  if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const int number = std::stoi(port);
  return number >= 1 && number <= 65535;
}

// The whole of file `path`, or nothing (with the reason in `error`) when it cannot be read.
std::optional<std::string> ReadFile(const std::string& path, std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<size_t>(got));
  const int readError = errno;
  close(fd);
  if (got < 0) {
    error = std::strerror(readError);
    return std::nullopt;
  }
  return text;
}

// The IPv4 address of `host` (the library connects over IPv4 only); on failure the reason.
std::optional<sockaddr_in> Resolve(const std::string& host, const std::string& port,
                                   std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
  if (rc != 0) {
    error = rc == EAI_NONAME || rc == EAI_NODATA || rc == EAI_ADDRFAMILY
                ? "host not found: " + host
                : "cannot look up host " + host + ": " + gai_strerror(rc);
    return std::nullopt;
  }
  sockaddr_in address;
  std::memcpy(&address, found->ai_addr, sizeof address);
  freeaddrinfo(found);
  return address;
}

// Why a plain TCP connection to `address` fails, or empty when it succeeds.
std::string ProbeConnect(const sockaddr_in& address, const std::string& where) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return std::string("cannot open a socket: ") + std::strerror(errno);
  int error = 0;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    error = errno;
    if (error == EINPROGRESS) {
      pollfd wait{fd, POLLOUT, 0};
      const int ready = poll(&wait, 1, kProbeTimeoutMs);
      socklen_t length = sizeof error;
      if (ready == 0)
        error = ETIMEDOUT;
      else if (ready < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    }
  }
  close(fd);
  const std::string failure = "a plain TCP connect to " + where + " fails: ";
  switch (error) {
  case 0:
    return {};
  case ECONNREFUSED:
    return failure + "connection refused (nothing listens there)";
  case ETIMEDOUT:
    return failure + "connection timed out (no answer within " +
           std::to_string(kProbeTimeoutMs / 1000) + " s)";
  default:
    return failure + std::strerror(error);
  }
}

int32_t ReadInt(const char* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

std::string Text(const char* win1251) {
  return win1251 ? Win1251::ToUtf8(win1251) : "";
}

std::string MsgText(const TJxtMsg* msg) {
  return msg ? Win1251::ToUtf8(std::string(msg->Data, msg->DataLen)) : "";
}

std::string Count(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A reply parameter in words: "firm MB0001", "password expires in 30 days".
std::string Describe(const std::string& name, const std::string& value) {
  static const std::map<std::string, std::string> kLabels = {
      {"UserID", "user"},         {"FI", "firm"},       {"LN", "language"},
      {"UT", "user type"},        {"FT", "firm type"},  {"UR", "role"},
      {"MS", "message set"},      {"IFC", "interface"}, {"ORDERNO", "order number"},
      {"TRADENO", "trade number"}};
  if (name == "EXP")
    return "password expires in " + value + (value == "1" ? " day" : " days");
  const auto label = kLabels.find(name);
  return (label == kLabels.end() ? name : label->second) + " " + value;
}

// One line per reply: its text, then its parameters in words (on a line of their own when
// they would make the line long).
void PrintReplies(const TJxtExecTransResult& result, FILE* out = stdout) {
  for (uint32_t i = 0; i < result.ReplyCount; ++i) {
    const TJxtTransReply& r = result.Replies[i];
    std::string line = "  " + Text(r.MsgText);
    if (r.ErrCode != 0)
      line += " (code " + std::to_string(r.ErrCode) + ")";
    std::string params;
    for (int32_t p = 0; p < r.ParamCount; ++p)
      params += (p ? ", " : "") + Describe(Text(r.Params[p].Name), Text(r.Params[p].Value));
    if (!params.empty())
      line += (line.size() + params.size() > 96 ? "\n    " : "; ") + params;
    std::fprintf(out, "%s\n", line.c_str());
  }
}

// Changed rows per table of a refresh reply, in one line.
void PrintRefresh(const TJxtMsg* msg, const std::map<int32_t, std::string>& names) {
  const int32_t tables = ReadInt(msg->Data);
  const char* p = msg->Data + 4;
  const char* end = msg->Data + msg->DataLen;
  std::string line;
  for (int32_t t = 0; t < tables && p + 8 <= end; ++t) {
    const int32_t ref = ReadInt(p), rows = ReadInt(p + 4);
    p += 8;
    for (int32_t r = 0; r < rows && p + 5 <= end; ++r)
      p += 5 + ReadInt(p + 1);
    const auto name = names.find(ref);
    line += (t ? ", " : "") + (name == names.end() ? std::string("?") : name->second) + " " +
            Count(rows, "changed row", "changed rows");
  }
  std::printf("refresh: %s\n", line.empty() ? "no table changed" : line.c_str());
}

int Fail(const std::string& text, int code = kFailed) {
  std::fprintf(stderr, "jxtsrl-demo: %s\n", text.c_str());
  return code;
}

} // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0); // keep stdout and stderr lines in order
  Options options;
  if (const auto mistake = ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "jxtsrl-demo: %s\nrun 'jxtsrl-demo --help' for the options\n",
                 mistake->c_str());
    return kBadCommandLine;
  }
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  std::string host, port;
  if (!SplitHostPort(options.host, host, port))
    return Fail("--host wants HOST:PORT with a port from 1 to 65535, not '" + options.host + "'",
                kBadCommandLine);

  std::string password, error;
  if (!options.passwordFile.empty()) {
    const auto text = ReadFile(options.passwordFile, error);
    if (!text)
      return Fail("cannot read the password file " + options.passwordFile + ": " + error);
    password = text->substr(0, text->find_first_of("\r\n"));
  } else if (const char* env = std::getenv("JXT_DEMO_PASSWORD")) {
    password = std::string(env).substr(0, std::strcspn(env, "\r\n"));
  } else {
    return Fail("no password: give --password-file FILE or set JXT_DEMO_PASSWORD", kBadCommandLine);
  }
  if (!options.caFile.empty()) {
    if (!ReadFile(options.caFile, error))
      return Fail("cannot read the CA file " + options.caFile + ": " + error);
  }
  const std::optional<sockaddr_in> address = Resolve(host, port, error);
  if (!address)
    return Fail(error);

  const std::string& library = options.library;
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  Api api;
  if (!handle || !Bind(handle, api)) {
    std::fprintf(stderr, "jxtsrl-demo: cannot load %s: %s\n", library.c_str(), dlerror());
    return 2;
  }
  std::printf("client library %s\n", api.JxtGetVersion());

  std::string params = "HOST=" + options.host + "\r\nSERVER=EXSIM\r\nUSERID=" + options.user +
                       "\r\nPASSWORD=" + password + "\r\nInterface=IFCBroker_CUR\r\n";
  params += options.plain ? std::string("Encrypt.AllowPlainLogon=1\r\n")
                          : "Encrypt=OpenSSL\r\nEncrypt.CAFile=" + options.caFile + "\r\n";
  const std::string channel = options.plain ? "an unencrypted channel (--plain)"
                                            : "verified TLS (CA " + options.caFile + ")";
  std::printf("logging on to %s as %s over %s\n", options.host.c_str(), options.user.c_str(),
              channel.c_str());
  TJxtExecTransResult logon{};
  const int32_t idx = api.JxtConnectEx(params.c_str(), &logon);
  if (idx < 0) {
    std::fprintf(stderr, "logon failed: %s (code %d)\n", Text(api.JxtErrorMsg(idx)).c_str(), idx);
    PrintReplies(logon, stderr);
    const std::string why = ProbeConnect(*address, options.host);
    if (!why.empty())
      Fail(why);
    return kFailed;
  }
  std::printf("logged on (connection %d):\n", idx);
  PrintReplies(logon);

  void* info = nullptr;
  int32_t infoLen = 0;
  if (api.JxtGetServInfo(idx, &info, &infoLen) == 0 && infoLen >= 8)
    std::printf("server information: session %d (%d bytes)\n",
                ReadInt(static_cast<const char*>(info) + 4), infoLen);

  TJxtMsg* msg = nullptr;
  int32_t rc = api.JxtStructure2(idx, &msg);
  if (rc != 0)
    return Fail("reading the interface structure failed: " + MsgText(msg) + " (code " +
                std::to_string(rc) + ")");
  std::printf("interface structure: %u bytes\n", msg->DataLen);

  std::map<int32_t, std::string> names;
  std::map<std::string, int32_t> handles;
  int32_t ref = 1;
  for (const char* table : {"SECURITIES", "ORDERS", "TRADES"}) {
    const int32_t h = api.JxtOpenTable(idx, table, "", 1, &msg);
    if (h < 0)
      return Fail(std::string("opening table ") + table + " failed: " + MsgText(msg) + " (code " +
                  std::to_string(h) + ")");
    std::printf("opened table %s: %s\n", table,
                Count(ReadInt(msg->Data + 4), "row", "rows").c_str());
    handles[table] = h;
    names[ref++] = table;
  }

  // A limit buy of 5 lots of USD/RUB tomorrow at 92.6000 (the market has a resting sell there).
  std::printf("placing an order: buy 5 lots of USD000UTSTOM on board CETS at 92.6000\n");
  char quantity[16];
  std::snprintf(quantity, sizeof quantity, "%010d", 5);
  std::string order = std::string("CETS") + "USD000UTSTOM" + "B" + "L" + " " + " " + "000926000" +
                      quantity + "0000000000" + std::string(12, ' ') + std::string(12, ' ') +
                      std::string(20, ' ');
  TJxtExecTransResult result{};
  rc = api.JxtExecTransEx(idx, "ORDER", order.c_str(), 0, &result);
  if (rc == 0)
    std::printf("order placed:\n");
  else
    std::printf("order refused (code %d):\n", rc);
  PrintReplies(result);

  ref = 1;
  for (const char* table : {"SECURITIES", "ORDERS", "TRADES"})
    api.JxtAddTable(idx, handles[table], ref++);
  rc = api.JxtRefresh(idx, &msg);
  if (rc == 0)
    PrintRefresh(msg, names);
  else
    std::printf("refresh failed: %s (code %d)\n", MsgText(msg).c_str(), rc);

  TJxtConnStats stats{};
  stats.Size = sizeof stats;
  if (api.JxtConnectionStats(idx, &stats) == 0)
    std::printf("channel %s: sent %s (%s), received %s (%s)\n",
                (stats.Properties & 2) ? "encrypted" : "not encrypted",
                Count(stats.SentPackets, "packet", "packets").c_str(),
                Count(stats.SentBytes, "byte", "bytes").c_str(),
                Count(stats.RecvPackets, "packet", "packets").c_str(),
                Count(stats.RecvBytes, "byte", "bytes").c_str());

  rc = api.JxtDisconnect(idx);
  if (rc != 0)
    return Fail("logging off failed: " + Text(api.JxtErrorMsg(rc)) + " (code " +
                std::to_string(rc) + ")");
  std::printf("logged off\n");
  return 0;
}
