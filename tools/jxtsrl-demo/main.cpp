// jxtsrl-demo: one trading session through libjxtsrl.so against an access server.
//
//   jxtsrl-demo [--library PATH] [--host HOST:PORT] [--user ID] [--password-file FILE]
//               (--ca-file FILE | --plain)
//
// With --ca-file the session runs over TLS and the server's certificate must chain to that CA
// and name the host; --plain allows the logon password over an unencrypted channel (for a
// server on this machine only).
//
// Logs on, reads the server information and the interface structure, opens the securities,
// orders and trades tables, enters a buy order, shows what the refresh brings back and the
// connection statistics, and logs off. The password is read from a file (or the environment
// variable JXT_DEMO_PASSWORD) so that it never shows in the process list.

#include "jxtsrl/Win1251.h"
#include "jxtsrl/jxtsrl.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

namespace {

// The library's functions, bound by name from the list of its exports.
struct Api {
#define JXT_POINTER(name, result, parameters) result(*name) parameters = nullptr;
  JXT_EXPORTS(JXT_POINTER)
#undef JXT_POINTER
};

bool Bind(void* handle, Api& api) {
  bool ok = true;
#define JXT_BIND(name, result, parameters)                                                         \
  api.name = reinterpret_cast<result(*) parameters>(dlsym(handle, #name));                         \
  ok = ok && api.name != nullptr;
  JXT_EXPORTS(JXT_BIND)
#undef JXT_BIND
  return ok;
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

void PrintReplies(const TJxtExecTransResult& result) {
  for (uint32_t i = 0; i < result.ReplyCount; ++i) {
    const TJxtTransReply& r = result.Replies[i];
    std::printf("  reply %u: code %d, message %d: %s\n", i + 1, r.ErrCode, r.MsgCode,
                Text(r.MsgText).c_str());
    for (int32_t p = 0; p < r.ParamCount; ++p)
      std::printf("    %s = %s\n", Text(r.Params[p].Name).c_str(), Text(r.Params[p].Value).c_str());
  }
}

// Row counts per reference of a refresh or open-table reply.
void PrintTables(const TJxtMsg* msg, const std::map<int32_t, std::string>& names) {
  const int32_t tables = ReadInt(msg->Data);
  const char* p = msg->Data + 4;
  const char* end = msg->Data + msg->DataLen;
  if (tables == 0)
    std::printf("  no table changed\n");
  for (int32_t t = 0; t < tables && p + 8 <= end; ++t) {
    const int32_t ref = ReadInt(p), rows = ReadInt(p + 4);
    p += 8;
    for (int32_t r = 0; r < rows && p + 5 <= end; ++r)
      p += 5 + ReadInt(p + 1);
    const auto name = names.find(ref);
    std::printf("  %-12s %d changed row(s)\n", name == names.end() ? "?" : name->second.c_str(),
                rows);
  }
}

std::string Arg(int argc, char** argv, const char* name, const char* fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0)
      return argv[i + 1];
  return fallback;
}

std::string Password(int argc, char** argv) {
  const std::string file = Arg(argc, argv, "--password-file", "");
  if (!file.empty()) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
  }
  const char* env = std::getenv("JXT_DEMO_PASSWORD");
  return env ? env : "";
}

} // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0); // keep stdout and stderr lines in order
#ifdef JXTSRL_LIBRARY
  const std::string library = Arg(argc, argv, "--library", JXTSRL_LIBRARY);
#else
  const std::string library = Arg(argc, argv, "--library", "libjxtsrl.so");
#endif
  const std::string host = Arg(argc, argv, "--host", "127.0.0.1:15000");
  const std::string user = Arg(argc, argv, "--user", "MU0001");
  const std::string password = Password(argc, argv);

  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  Api api;
  if (!handle || !Bind(handle, api)) {
    std::fprintf(stderr, "jxtsrl-demo: cannot load %s: %s\n", library.c_str(), dlerror());
    return 2;
  }
  std::printf("client library %s\n", api.JxtGetVersion());

  const std::string caFile = Arg(argc, argv, "--ca-file", "");
  bool plain = false;
  for (int i = 1; i < argc; ++i)
    plain = plain || std::strcmp(argv[i], "--plain") == 0;
  if (caFile.empty() && !plain) {
    std::fprintf(stderr, "jxtsrl-demo: give --ca-file FILE (TLS) or --plain\n");
    return 2;
  }
  std::string params = "HOST=" + host + "\r\nSERVER=EXSIM\r\nUSERID=" + user +
                       "\r\nPASSWORD=" + password + "\r\nInterface=IFCBroker_CUR\r\n";
  params += caFile.empty() ? std::string("Encrypt.AllowPlainLogon=1\r\n")
                           : "Encrypt=OpenSSL\r\nEncrypt.CAFile=" + caFile + "\r\n";
  TJxtExecTransResult logon{};
  const int32_t idx = api.JxtConnectEx(params.c_str(), &logon);
  if (idx < 0) {
    std::fprintf(stderr, "logon failed (%d): %s\n", idx, Text(api.JxtErrorMsg(idx)).c_str());
    PrintReplies(logon);
    return 1;
  }
  std::printf("logged on to %s as %s (connection %d)\n", host.c_str(), user.c_str(), idx);
  PrintReplies(logon);

  void* info = nullptr;
  int32_t infoLen = 0;
  if (api.JxtGetServInfo(idx, &info, &infoLen) == 0 && infoLen >= 8)
    std::printf("server information: %d bytes, session %d\n", infoLen,
                ReadInt(static_cast<const char*>(info) + 4));

  TJxtMsg* msg = nullptr;
  int32_t rc = api.JxtStructure2(idx, &msg);
  if (rc != 0) {
    std::fprintf(stderr, "structure failed (%d): %s\n", rc, MsgText(msg).c_str());
    return 1;
  }
  std::printf("interface structure: %u bytes\n", msg->DataLen);

  std::map<int32_t, std::string> names;
  std::map<std::string, int32_t> handles;
  int32_t ref = 1;
  for (const char* table : {"SECURITIES", "ORDERS", "TRADES"}) {
    const int32_t h = api.JxtOpenTable(idx, table, "", 1, &msg);
    if (h < 0) {
      std::fprintf(stderr, "open %s failed (%d): %s\n", table, h, MsgText(msg).c_str());
      return 1;
    }
    std::printf("opened %-12s %d row(s)\n", table, ReadInt(msg->Data + 4));
    handles[table] = h;
    names[ref++] = table;
  }

  // A buy of 5 lots of USD/RUB tomorrow at 92.6000 (the market has a resting sell there).
  char quantity[16];
  std::snprintf(quantity, sizeof quantity, "%010d", 5);
  std::string order = std::string("CETS") + "USD000UTSTOM" + "B" + "L" + " " + " " + "000926000" +
                      quantity + "0000000000" + std::string(12, ' ') + std::string(12, ' ') +
                      std::string(20, ' ');
  TJxtExecTransResult result{};
  rc = api.JxtExecTransEx(idx, "ORDER", order.c_str(), 0, &result);
  std::printf("order entered (%d):\n", rc);
  PrintReplies(result);

  ref = 1;
  for (const char* table : {"SECURITIES", "ORDERS", "TRADES"})
    api.JxtAddTable(idx, handles[table], ref++);
  rc = api.JxtRefresh(idx, &msg);
  std::printf("refresh (%d):\n", rc);
  if (rc == 0)
    PrintTables(msg, names);

  TJxtConnStats stats{};
  stats.Size = sizeof stats;
  if (api.JxtConnectionStats(idx, &stats) == 0)
    std::printf("channel %s; sent %u packet(s), %u byte(s); received %u packet(s), %u byte(s)\n",
                (stats.Properties & 2) ? "encrypted" : "not encrypted", stats.SentPackets,
                stats.SentBytes, stats.RecvPackets, stats.RecvBytes);

  rc = api.JxtDisconnect(idx);
  std::printf("logged off (%d)\n", rc);
  return rc == 0 ? 0 : 1;
}
