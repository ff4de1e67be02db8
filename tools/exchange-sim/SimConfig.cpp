/*
 * Turns configuration text into a Config, one line at a time. LoadConfig opens the main file
 * through ApplyFile, which hands its lines to ApplyLine; an include line there calls ApplyFile
 * again, so the two recurse with a shared chain of open files. Lines take effect in reading order:
 * a repeated single setting overwrites the earlier value, while users, listeners, faults and the
 * like are appended. Errors are thrown as std::runtime_error, and ApplyFile puts the path and line
 * number in front of them at each level of nesting.
 */
#include "tools/exchange-sim/SimConfig.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace exsim {

namespace {

// Base 0 lets stoll read the prefix: "0x10" is 16 and "010" is octal 8. The whole text must be
// used, so "12x" fails (2 characters read of 3), and an empty or overflowing number is caught and
// reported in the same way.
int64_t Number(const std::string& text) {
  size_t used = 0;
  int64_t value = 0;
  try {
    value = std::stoll(text, &used, 0);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != text.size())
    throw std::runtime_error("not a number: " + text);
  return value;
}

// The match is exact and case-sensitive: "On" or "true" throws instead of counting as off.
bool Flag(const std::string& text) {
  if (text == "on" || text == "yes" || text == "1")
    return true;
  if (text == "off" || text == "no" || text == "0")
    return false;
  throw std::runtime_error("on or off expected: " + text);
}

// Absolute paths pass unchanged, as does any path when there is no base folder. Otherwise
// "market.txt" under "conf" becomes "conf/market.txt".
std::string Resolve(const std::string& baseDir, const std::string& path) {
  if (path.empty() || path[0] == '/' || baseDir.empty())
    return path;
  return baseDir + "/" + path;
}

// "conf/sim.cfg" gives "conf"; a bare "sim.cfg" gives ".", so files named inside it are still
// looked up beside it.
std::string DirOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Ties an action's word in a fault line to its enum value. An action without a row in kActions
// cannot be reached from the configuration.
struct ActionName {
  const char* name;
  FaultAction action;
};
const ActionName kActions[] = {{"bad-type", FaultAction::BadType},
                               {"bad-length", FaultAction::BadLength},
                               {"datalen-overflow", FaultAction::DataLenOverflow},
                               {"bad-extensions", FaultAction::BadExtensions},
                               {"reply", FaultAction::Reply},
                               {"drop-before", FaultAction::DropBefore},
                               {"drop-after", FaultAction::DropAfter},
                               {"new-session", FaultAction::NewSession},
                               {"new-guid", FaultAction::NewGuid},
                               {"delay", FaultAction::Delay},
                               {"silent", FaultAction::Silent},
                               {"keepalive", FaultAction::KeepAlive},
                               {"tamper-signed", FaultAction::TamperSigned},
                               {"unc-len", FaultAction::UncLen},
                               {"need-dictionary", FaultAction::NeedDictionary}};

} // namespace

// "fault 42 3+ reply 5 not now" gives type 42, call 3 with `onwards` set, action Reply, arg 5 and
// text "not now". For an action that takes no number the text starts one word earlier, so in
// "drop-after 5" the 5 is text.
Fault ParseFault(const std::vector<std::string>& w) {
  if (w.size() < 4 || w[0] != "fault")
    throw std::runtime_error("fault TYPE CALL ACTION [ARG] [TEXT] expected");
  Fault fault;
  fault.type = static_cast<uint32_t>(Number(w[1]));
  if (w[2] == "*") {
    fault.call = 0;
  } else {
    std::string call = w[2];
    if (!call.empty() && call.back() == '+') {
      fault.onwards = true;
      call.pop_back();
    }
    fault.call = static_cast<uint32_t>(Number(call));
    // 0 is how "*" is stored, so a written 0 is refused rather than taken for every call.
    if (fault.call == 0)
      throw std::runtime_error("calls count from 1");
  }
  bool known = false;
  for (const ActionName& a : kActions)
    if (w[3] == a.name) {
      fault.action = a.action;
      known = true;
    }
  if (!known)
    throw std::runtime_error("unknown fault action " + w[3]);
  size_t next = 4;
  const bool needsArg = fault.action == FaultAction::Reply || fault.action == FaultAction::Delay ||
                        fault.action == FaultAction::KeepAlive ||
                        fault.action == FaultAction::UncLen;
  if (needsArg) {
    if (w.size() < 5)
      throw std::runtime_error(w[3] + " needs a number");
    fault.arg = Number(w[4]);
    next = 5;
  }
  // The remaining words are joined again with single spaces.
  for (; next < w.size(); ++next)
    fault.text += (fault.text.empty() ? "" : " ") + w[next];
  return fault;
}

// `first` is the index of the HOST:PORT word; ApplyLine passes 1 to step over the keyword. The
// options after it may come in any order, and a repeated one overwrites the earlier value.
ListenerConfig ParseListen(const std::vector<std::string>& w, size_t first) {
  if (w.size() <= first)
    throw std::runtime_error("listen HOST:PORT [options] expected");
  ListenerConfig l;
  const std::string& address = w[first];
  // The last colon splits the address, so a host that contains colons stays whole: "::1:5000"
  // gives host "::1" and port 5000.
  const size_t colon = address.rfind(':');
  if (colon == std::string::npos)
    throw std::runtime_error("HOST:PORT expected: " + address);
  l.host = address.substr(0, colon);
  const int64_t port = Number(address.substr(colon + 1));
  if (port < 0 || port > 65535)
    throw std::runtime_error("port out of range: " + address);
  l.port = static_cast<uint16_t>(port);
  for (size_t i = first + 1; i < w.size(); ++i) {
    const std::string& opt = w[i];
    const size_t eq = opt.find('=');
    // Without "=", `eq` is npos, so the key is the whole option and the value is empty. A bare
    // "up" therefore fails in Number, and "silent=1" is an unknown option because `silent` is
    // compared with the whole word.
    const std::string key = opt.substr(0, eq),
                      value = eq == std::string::npos ? "" : opt.substr(eq + 1);
    if (opt == "silent")
      l.silent = true;
    else if (key == "up")
      l.up = static_cast<uint32_t>(Number(value));
    else if (key == "clients")
      l.clients = static_cast<uint32_t>(Number(value));
    else if (key == "minreq")
      l.minRequestTime = static_cast<uint32_t>(Number(value));
    else if (key == "msper")
      l.msPerClient = static_cast<uint32_t>(Number(value));
    else if (key == "access")
      l.accessTime = static_cast<uint64_t>(Number(value));
    else if (key == "name")
      l.name = value;
    else if (key == "guid")
      l.guid = value;
    else if (key == "engine")
      l.engine = value;
    else
      throw std::runtime_error("unknown listener option " + opt);
  }
  return l;
}

// Accepts fractions such as "0.5". As in Number, the whole text has to be used.
double ParseStreamRate(const std::string& text) {
  double rate = -1;
  size_t used = 0;
  try {
    rate = std::stod(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != text.size())
    throw std::runtime_error("not a number of orders per second: " + text);
  // Written as a negated range test because stod accepts "nan": every comparison with NaN is
  // false, so this form refuses it where `rate < 0 || rate > 100000` would let it through.
  if (!(rate >= 0 && rate <= 100000))
    throw std::runtime_error("orders per second out of range (0 to 100000): " + text);
  return rate;
}

namespace {

// Files being read, outermost first: a file that includes one of them again, or a nesting
// deeper than kMaxIncludeDepth, is refused before it can recurse without end.
using IncludeChain = std::vector<std::string>;
constexpr size_t kMaxIncludeDepth = 16;

// Declared ahead because ApplyFile and ApplyLine call each other.
void ApplyLine(Config& c, const std::string& line, const std::string& baseDir, IncludeChain& chain);

// Brings different spellings of one file, such as "a.cfg" and "./a.cfg", to one key so that the
// cycle test sees them as equal. If the path cannot be resolved, the text itself is the key.
std::string FileKey(const std::string& path) {
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  return error ? path : canonical.string();
}

// Only files still open count as a cycle. The key is popped at the end of the file, so two include
// lines one after the other may name the same file, and its lines are then applied twice.
void ApplyFile(Config& c, const std::string& path, IncludeChain& chain) {
  const std::string key = FileKey(path);
  for (const std::string& open : chain)
    if (open == key)
      throw std::runtime_error("include cycle: " + path + " is already being read");
  // The chain does not hold this file yet. The first file sees size 0 and the sixteenth nested
  // include sees 16, which still passes; the seventeenth sees 17 and is refused.
  if (chain.size() > kMaxIncludeDepth)
    throw std::runtime_error("includes nested deeper than " + std::to_string(kMaxIncludeDepth) +
                             " at " + path);
  std::ifstream file(path);
  if (!file)
    throw std::runtime_error("cannot open " + path);
  chain.push_back(key);
  std::string line;
  int lineNo = 0;
  const std::string dir = DirOf(path);
  while (std::getline(file, line)) {
    ++lineNo;
    try {
      ApplyLine(c, line, dir, chain);
    } catch (const std::exception& e) {
      throw std::runtime_error(path + ": line " + std::to_string(lineNo) + ": " + e.what());
    }
  }
  chain.pop_back();
}

void ApplyLine(Config& c, const std::string& line, const std::string& baseDir,
               IncludeChain& chain) {
  const std::vector<std::string> w = SplitWords(line);
  // "#" starts a comment only as the first character of the first word; further along a line it is
  // ordinary text.
  if (w.empty() || w[0][0] == '#')
    return;
  const std::string& kw = w[0];
  // Gives word `i` or throws when the line is too short. Words beyond those a setting asks for are
  // not looked at.
  auto arg = [&](size_t i) -> const std::string& {
    if (i >= w.size())
      throw std::runtime_error(kw + ": missing value");
    return w[i];
  };
  if (kw == "include") {
    ApplyFile(c, Resolve(baseDir, arg(1)), chain);
  } else if (kw == "interface")
    c.interfacePath = Resolve(baseDir, arg(1));
  else if (kw == "market")
    c.marketPath = Resolve(baseDir, arg(1));
  else if (kw == "market-add")
    c.addedMarketPaths.push_back(Resolve(baseDir, arg(1)));
  else if (kw == "interface-add")
    c.addedInterfacePaths.push_back(Resolve(baseDir, arg(1)));
  else if (kw == "interface-replace")
    c.replacedInterfacePaths.push_back(Resolve(baseDir, arg(1)));
  else if (kw == "server-name")
    c.serverName = arg(1);
  else if (kw == "guid")
    c.guid = arg(1);
  else if (kw == "server-version")
    c.serverVersion = static_cast<uint32_t>(Number(arg(1)));
  else if (kw == "min-client-version")
    c.minClientVersion = static_cast<uint32_t>(Number(arg(1)));
  else if (kw == "session-id")
    c.sessionId = static_cast<int32_t>(Number(arg(1)));
  else if (kw == "system-kind")
    c.systemKind = static_cast<int32_t>(Number(arg(1)));
  else if (kw == "system-id") {
    if (arg(1).size() != 1)
      throw std::runtime_error("system-id is one character");
    c.systemId = arg(1)[0];
  } else if (kw == "structure-max")
    c.maxStructureVersion = static_cast<uint32_t>(Number(arg(1)));
  else if (kw == "page-size") {
    c.pageSize = static_cast<size_t>(Number(arg(1)));
    if (c.pageSize < 15000)
      throw std::runtime_error("page-size below 15000 would end a paged load early");
  } else if (kw == "compress-old")
    c.compressOld = Flag(arg(1));
  else if (kw == "bzip2-min")
    c.bzip2Min = static_cast<size_t>(Number(arg(1)));
  else if (kw == "extensions")
    c.extensions = Flag(arg(1));
  else if (kw == "keepalive")
    c.keepAlive = static_cast<int>(Number(arg(1)));
  else if (kw == "ciphers") {
    // This list is replaced, not extended: the last ciphers line wins, and one without names
    // empties the list.
    c.ciphers.clear();
    for (size_t i = 1; i < w.size(); ++i)
      c.ciphers.push_back(w[i]);
  } else if (kw == "tls-cert")
    c.tlsCert = Resolve(baseDir, arg(1));
  else if (kw == "tls-key")
    c.tlsKey = Resolve(baseDir, arg(1));
  else if (kw == "tls-generate")
    c.tlsGenerateDir = Resolve(baseDir, arg(1));
  else if (kw == "gost-cert")
    c.gostCert = Resolve(baseDir, arg(1));
  else if (kw == "gost-key")
    c.gostKey = Resolve(baseDir, arg(1));
  else if (kw == "gost-ca")
    c.gostCa.push_back(Resolve(baseDir, arg(1)));
  else if (kw == "gost-generate")
    c.gostGenerateDir = Resolve(baseDir, arg(1));
  else if (kw == "user") {
    User u;
    u.id = arg(1);
    u.password = arg(2);
    // The firm defaults to the user's own id, so users without a firm option belong to separate
    // firms.
    u.firm = u.id;
    for (size_t i = 3; i < w.size(); ++i) {
      // Split at the first "=", so a value may itself contain one.
      const size_t eq = w[i].find('=');
      if (eq == std::string::npos)
        throw std::runtime_error("user option KEY=VALUE expected: " + w[i]);
      const std::string key = w[i].substr(0, eq), value = w[i].substr(eq + 1);
      if (key == "firm")
        u.firm = value;
      else if (key == "name")
        u.name = value;
      else if (key == "lang")
        u.language = value;
      else if (key == "type")
        u.userType = value;
      else if (key == "firmtype")
        u.firmType = value;
      else if (key == "role")
        u.role = value;
      else if (key == "exp")
        u.expires = value;
      else if (key == "ms")
        u.messageSet = value;
      else if (key == "subject")
        u.subject = value;
      else
        throw std::runtime_error("unknown user option " + key);
    }
    c.users.push_back(u);
  } else if (kw == "old-mode-user")
    c.oldModeUser = arg(1);
  else if (kw == "listen")
    c.listeners.push_back(ParseListen(w, 1));
  else if (kw == "extdata") {
    ExtData e;
    e.fileName = arg(1);
    e.path = Resolve(baseDir, arg(2));
    e.gzip = w.size() > 3 && w[3] == "gzip";
    c.extData.push_back(e);
  } else if (kw == "fault")
    c.faults.push_back(ParseFault(w));
  else if (kw == "engine")
    c.engines.push_back(EngineConfig{arg(1), Resolve(baseDir, arg(2))});
  else if (kw == "stream-rate") {
    c.streamRate = ParseStreamRate(arg(1));
  } else if (kw == "stream-user")
    c.streamUser = arg(1);
  else if (kw == "stream-seed")
    c.streamSeed = static_cast<uint64_t>(Number(arg(1)));
  else
    throw std::runtime_error("unknown setting " + kw);
}

} // namespace

// Starts a chain of its own, so an include given this way is checked for cycles from that file on.
// Errors from the line itself carry no path or line number.
void ApplyConfigLine(Config& c, const std::string& line, const std::string& baseDir) {
  IncludeChain chain;
  ApplyLine(c, line, baseDir, chain);
}

Config LoadConfig(const std::string& path) {
  if (!std::ifstream(path))
    throw std::runtime_error("cannot open configuration " + path);
  Config config;
  IncludeChain chain;
  ApplyFile(config, path, chain);
  // Checked after the whole file has been read, so that an included file may be the one that names
  // the interface.
  if (config.interfacePath.empty())
    throw std::runtime_error(path + ": no interface file given");
  return config;
}

} // namespace exsim
