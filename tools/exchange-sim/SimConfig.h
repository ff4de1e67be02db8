#pragma once
// The server's configuration file (see README.md): the interface and market files, the
// users, the listeners with their load figures, external data, the protocol options and
// scripted faults.

#include "tools/exchange-sim/SimMarket.h"

#include <cstdint>
#include <string>
#include <vector>

namespace exsim {

struct ListenerConfig {
  std::string host = "127.0.0.1";
  uint16_t port = 0;
  // Balance figures sent to a probe.
  uint32_t up = 1, clients = 0, minRequestTime = 0, msPerClient = 0;
  uint64_t accessTime = 0;
  bool silent = false; // accepts connections and never answers
  std::string name;    // server name; empty: the server's
  std::string guid;    // server GUID; empty: the server's
  std::string engine;  // the engine served (an `engine` line's name); empty: the `interface`
};

// A further engine: another interface served from the same market state.
struct EngineConfig {
  std::string name, interfacePath;
};

enum class FaultAction {
  BadType,         // reply header with message type 256
  BadLength,       // reply header with length 0x7D000001, then the connection closes
  DataLenOverflow, // reply DataLen larger than the body carries
  BadExtensions,   // an extension trailer whose count exceeds the body
  Reply,           // a reply of the given type with the given text
  DropBefore,      // the connection closes instead of the reply
  DropAfter,       // the connection closes after the reply
  NewSession,      // the logon reply carries another session id
  NewGuid,         // the logon reply carries another server GUID
  Delay,           // the reply waits the given milliseconds
  Silent,          // no reply at all
  KeepAlive,       // the given number of type-247 packets before the reply
  TamperSigned,    // a signed reply gets one byte of its signed content changed
  UncLen,          // the reply header's UncLen is the given number (the body goes packed)
  NeedDictionary,  // old mode: the reply body is packed against a preset dictionary
};

// A fault applies to the n-th request of one type counted from when the fault was added
// (`call` 0: every request of the type; `onwards`: the n-th and every later one).
struct Fault {
  uint32_t type = 0;
  uint32_t call = 0;
  bool onwards = false;
  FaultAction action = FaultAction::Silent;
  int64_t arg = 0;
  std::string text;
};

// fault TYPE CALL ACTION [ARG] [TEXT]; CALL is N, N+ or *.
Fault ParseFault(const std::vector<std::string>& words);

struct ExtData {
  std::string fileName; // as the client names it, compared without case
  std::string path;
  bool gzip = false;
};

struct Config {
  std::string interfacePath, marketPath;
  // Market files loaded after the main one ("market-add FILE"), in their order.
  std::vector<std::string> addedMarketPaths;
  // Interface files whose enumerations, tables and transactions join the main interface
  // ("interface-add FILE"), in their order.
  std::vector<std::string> addedInterfacePaths;
  // Interface files whose transactions take the place of the interface's of the same name.
  std::vector<std::string> replacedInterfacePaths;
  std::string serverName = "EXSIM";
  std::string guid; // generated at start when empty
  uint32_t serverVersion = 0x60054;
  uint32_t minClientVersion = 0x60000;
  int32_t sessionId = 1;
  int32_t systemKind = 2;
  char systemId = 'C';
  uint32_t maxStructureVersion = 2;
  size_t pageSize = 32768;
  bool compressOld = true;
  size_t bzip2Min = 0; // new-mode replies of at least this many bytes go as bzip2; 0: never
  bool extensions = true;
  int keepAlive = 0;
  std::vector<User> users;
  std::string oldModeUser;
  std::vector<ListenerConfig> listeners;
  std::vector<ExtData> extData;
  // Cipher names of the balance reply; with TLS on and none given, "OpenSSL".
  std::vector<std::string> ciphers;
  // TLS inside the channel set-up: the server's certificate chain and key, or a folder in
  // which a CA and a server certificate are generated at start (GenerateTestCertificates).
  std::string tlsCert, tlsKey, tlsGenerateDir;
  // The GOST channel: the server's certificate and key, the CAs that client certificates
  // must chain to, or a folder in which a CA, a server and a client certificate are
  // generated at start (GenerateGostCertificates; the CA is then trusted as well).
  std::string gostCert, gostKey, gostGenerateDir;
  std::vector<std::string> gostCa;
  std::vector<Fault> faults;
  std::vector<EngineConfig> engines;
  // The stream of other traders' orders: orders per second (0: off) and the user placing them.
  double streamRate = 0;
  std::string streamUser;
  uint64_t streamSeed = 1;
};

Config LoadConfig(const std::string& path);
// Orders per second of the stream, 0 to 100000; throws std::runtime_error otherwise.
double ParseStreamRate(const std::string& text);
// One line of the file; relative paths are taken from `baseDir`.
void ApplyConfigLine(Config& config, const std::string& line, const std::string& baseDir);
ListenerConfig ParseListen(const std::vector<std::string>& words, size_t first);

} // namespace exsim
