#include "jxtsrl/jxtClientLib.h"

#include "jxtsrl/LogManager.h"
#include "jxtsrl/jxtEngine.h"
#include "jxtsrl/jxtSecurity.h"
#include "jxtsrl/jxtTypes.h"
#include "jxtsrl/jxtUtils.h"

#include <algorithm>
#include <arpa/inet.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

namespace jxtsrl {

namespace {

constexpr int32_t kMaxSnapshotLen = 0x20000;
constexpr int64_t kMaxRefreshRequest = 120832;

std::mutex gStartGuard;
TConnectionList* gConnections = nullptr;
bool gLogManagerHeld = false;
// Built at start; a function-local object, so the start never runs before it exists.
std::string& Version() {
  static std::string version;
  return version;
}

thread_local std::string tLastError;
thread_local TTransactionResult* tTempHolder = nullptr;

// A name: 1 to 255 characters, found within 256 bytes.
bool ValidName(const char* s) {
  if (!s)
    return false;
  const std::size_t n = EStrLLen(s, 256);
  return n >= 1 && n <= 255;
}

// A parameter string: fewer than 65536 characters; null counts as empty.
bool ValidParams(const char* s) {
  return !s || EStrLLen(s, 65536) < 65536;
}

std::string_view ParamsText(const char* s) {
  return s ? std::string_view(s, EStrLLen(s, 65536)) : std::string_view();
}

void PutText(char* buffer, std::string_view text) {
  if (!buffer)
    return;
  const std::size_t n = std::min<std::size_t>(text.size(), 255);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

std::string MsgText(const TJxtMsg* msg) {
  return msg ? std::string(msg->Data, msg->DataLen) : std::string();
}

TTransactionResult& ThreadHolder() {
  if (!tTempHolder) {
    auto holder = std::make_unique<TTransactionResult>();
    tTempHolder = holder.get();
    Connections().AddTemporaryHolder(std::move(holder));
  }
  return *tTempHolder;
}

std::string DottedIp(int32_t ip) {
  if (ip == 0)
    return {};
  in_addr address{};
  address.s_addr = uint32_t(ip);
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address, text, sizeof text);
  return std::string(text).substr(0, 16);
}

int32_t ReadLE(const char* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// A call lock on one connection, given back when the call ends, also by an exception.
class TCallLock {
 public:
  TCallLock(int32_t idx, TLockType type) : fType(type) {
    TConnectionItem* item = nullptr;
    fResult = Connections().Acquire(idx, item, type);
    fConnection = static_cast<TConnection*>(item);
    fHeld = fConnection && fResult != -4 && fResult != -33;
  }
  ~TCallLock() {
    if (fHeld)
      fConnection->Release(fType);
  }
  TCallLock(const TCallLock&) = delete;
  TCallLock& operator=(const TCallLock&) = delete;

  int32_t Result() const { return fResult; }
  bool Refused() const { return fResult == -4 || fResult == -33; }
  TConnection& Conn() const { return *fConnection; }
  TConnection* Get() const { return fConnection; }

 private:
  TLockType fType;
  int32_t fResult = -4;
  TConnection* fConnection = nullptr;
  bool fHeld = false;
};

int32_t MapCommon(uint32_t type) {
  switch (type) {
  case 245:
    return -13;
  case 252:
    return -19;
  case 254:
    return -18;
  default:
    return -8;
  }
}

int32_t ConnectRoutine(const char* function, const char* params, char* errorMsg,
                       TJxtExecTransResult* reply) {
  if (errorMsg)
    errorMsg[0] = '\0';
  if (reply) {
    reply->ReplyCount = 0;
    reply->Replies = nullptr;
  }
  auto owned = std::make_unique<TConnection>();
  TConnection* conn = owned.get();
  std::string text, details;
  const std::string_view paramText =
      params ? std::string_view(params, EStrLLen(params, 65536)) : std::string_view();
  int32_t result = conn->Connect(paramText, text, details, function);
  if (result == 0)
    result = Connections().Add(std::move(owned));
  if (conn->LogLevel() > 0)
    conn->LogFmt("<-- jxtsrl.%s(): %d: %s%s", function, result, text.c_str(), details.c_str());
  TTransactionResult* holder = nullptr;
  if (reply)
    holder = result >= 0 ? &conn->TransResult() : &ThreadHolder();
  PutText(errorMsg, text);
  if (holder) {
    holder->Setup(std::min(result, 0), text.data(), text.size(), result != -36);
    holder->Fill(reply);
  }
  return result;
}

std::string TableSummary(TConnection& conn, const TJxtMsg* msg, bool open) {
  // Tables and rows are walked within the buffer only; rows show at levels 3 and 4.
  std::string text;
  if (!msg || msg->DataLen < 4)
    return "<>";
  const char* p = msg->Data;
  int64_t left = msg->DataLen;
  try {
    const int32_t tables = open ? 1 : TUlsoBuffer::ReadInt(p, left);
    if (open)
      TUlsoBuffer::SkipBytes(p, left, 4);
    if (tables <= 0)
      return "<>";
    for (int32_t t = 0; t < tables && left > 0; ++t) {
      const int32_t ref = open ? 0 : TUlsoBuffer::ReadInt(p, left);
      const int32_t rows = TUlsoBuffer::ReadInt(p, left);
      char buffer[96];
      std::snprintf(buffer, sizeof buffer, "\tTable(Ref: 0x%x; RowCount: %d; ", unsigned(ref),
                    rows);
      text += buffer;
      for (int32_t r = 0; r < rows && left > 0; ++r) {
        const uint8_t fields = TUlsoBuffer::ReadByte(p, left);
        const int32_t len = TUlsoBuffer::ReadInt(p, left);
        if (conn.LogLevel() > 2 && len >= 0 && len <= left) {
          // A row that carries only some fields starts with one number byte per field.
          const std::size_t numbers = std::min<std::size_t>(fields, std::size_t(len));
          std::string row(p + numbers, std::size_t(len) - numbers);
          for (char& ch : row)
            if (static_cast<unsigned char>(ch) < 0x20)
              ch = '.';
          text += "\n\t<" + row;
          if (conn.LogLevel() > 3) {
            std::string list;
            for (std::size_t f = 0; f < numbers; ++f) {
              if (f > 0)
                list += ',';
              list += std::to_string(static_cast<unsigned char>(p[f]));
            }
            text += "> flds: " + (fields == 0 ? std::string("all") : list);
          } else {
            text += ">";
          }
        }
        TUlsoBuffer::SkipBytes(p, left, len);
      }
      text += ")";
    }
  } catch (const EInputError& e) {
    text += std::string("; ") + e.what();
  }
  return text;
}

// Shared by open and open at snapshot: the reply of a table request.
int32_t OpenReply(TConnection& conn, int32_t rc, TJxtMsg* msg, const std::string& name,
                  const std::string& params, TJxtMsg** out) {
  *out = msg;
  if (rc != 0)
    return rc;
  conn.CheckTerminatingReply();
  const uint32_t type = conn.ReplyType();
  if (type == 245)
    return -13;
  if (type == 248)
    return -34;
  if (type == 252)
    return -19;
  if (type != 254)
    return -8;
  if (!msg || msg->DataLen < 8 || conn.ReplyLength() < 9)
    return -13;
  int32_t handle = ReadLE(msg->Data);
  if (conn.CookieMode()) {
    const std::string cookie(conn.ReplyTrailer());
    // A refresh request carries the index as one byte and the cookie as a short string:
    // a table that cannot travel there is refused now rather than cut later.
    if (cookie.size() > 255 || handle < 0 || handle > 255) {
      *out = conn.StoreReplyStr("Invalid table cookie received");
      return -13;
    }
    handle = conn.Cookies().OpenTable(name, params, cookie, handle, kTableRefreshable);
    std::memcpy(msg->Data, &handle, 4);
  }
  return handle;
}

void LogOpenResult(TConnection& conn, const char* function, int32_t result, const TJxtMsg* msg,
                   const std::string& head) {
  if (result < 0) {
    conn.LogError(conn.LogLevel() == 1 ? head : std::string("<-- jxtsrl.") + function + "()",
                  result, msg);
  } else if (conn.LogLevel() > 1) {
    conn.LogFmt("<-- jxtsrl.%s(): Handle: %d; Msg(DataLen: %u; %s)", function, result,
                msg ? msg->DataLen : 0, TableSummary(conn, msg, true).c_str());
  }
}

} // namespace

// ---- Library lifetime ----

void LibraryStart() {
  std::lock_guard lock(gStartGuard);
  if (gConnections)
    return;
  InitJxtVocabulary();
  AcquireLogManager();
  gLogManagerHeld = true;
  char text[96];
  std::snprintf(text, sizeof text, "4.4.2.1213: supports UlsoBridge, protocol v%d.%d", 6, 84);
  Version() = text;
  gConnections = new TConnectionList();
  InstallChannelSecurity();
}

void LibraryEnd() {
  std::lock_guard lock(gStartGuard);
  if (gConnections) {
    gConnections->Clear();
    delete gConnections;
    gConnections = nullptr;
  }
  RemoveChannelSecurity();
  FreeJxtErrorMsg();
  Version().clear();
  if (gLogManagerHeld) {
    gLogManagerHeld = false;
    ReleaseLogManager();
  }
}

TConnectionList& Connections() {
  if (!gConnections)
    LibraryStart();
  return *gConnections;
}

int32_t ExceptionResult(const char* function) {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    tLastError = std::string(function) + ": " + GetJxtErrorMsg(-9, "");
    return -9;
  } catch (const std::exception& e) {
    tLastError = std::string(function) + ": " + e.what();
    return -13;
  } catch (...) {
    tLastError = std::string(function) + ": " + GetJxtErrorMsg(-13, "");
    return -13;
  }
}

const char* ThreadLastError() {
  return tLastError.c_str();
}

// ---- Connect and disconnect ----

int32_t DoJxtConnect(const char* params, char* errorMsg) {
  return ConnectRoutine("JxtConnect", params, errorMsg, nullptr);
}

int32_t DoJxtConnectEx(const char* params, TJxtExecTransResult* reply) {
  return ConnectRoutine("JxtConnectEx", params, nullptr, reply);
}

int32_t DoJxtDisconnect(int32_t idx) {
  std::unique_ptr<TConnectionItem> taken;
  TConnectionItem* item = nullptr;
  int32_t result = Connections().Acquire(idx, item, lockDisconnect, &taken);
  if (result == -4 || result == -33)
    return result;
  auto* conn = static_cast<TConnection*>(taken.get());
  if (!conn)
    return result;
  if (conn->LogLevel() > 1)
    conn->Log("--> jxtsrl.JxtDisconnect()");
  if (result == 0)
    result = conn->Disconnect();
  if (result != 0 || conn->LogLevel() > 1)
    conn->LogFmt("<-- jxtsrl.JxtDisconnect(): %d", result);
  return result;
}

// ---- Structure ----

int32_t DoJxtStructure(int32_t idx, int32_t version, TJxtMsg** msg) {
  if (!msg)
    return -17;
  *msg = nullptr;
  TCallLock lock(idx, lockExclusive);
  if (lock.Refused())
    return lock.Result();
  TConnection& conn = lock.Conn();
  if (conn.LogLevel() > 1)
    conn.LogFmt("--> jxtsrl.JxtStructure(%d)", version);
  int32_t result = lock.Result();
  if (result == 0) {
    if (conn.RequestPending()) {
      result = -11;
    } else {
      if (version > 1)
        conn.OutBuf().WriteInt(version);
      TJxtMsg* reply = nullptr;
      result = conn.SendRequest(version > 1 ? 23 : 2, reply);
      *msg = reply;
      if (result == 0) {
        conn.CheckTerminatingReply();
        switch (conn.ReplyType()) {
        case 254:
          result = 0;
          break;
        case 248:
          result = -34;
          break;
        case 252:
          result = -19;
          break;
        case 255:
          result = version > 0 ? -34 : -8;
          break;
        case 245:
          result = -13;
          break;
        default:
          result = -8;
        }
      }
    }
  }
  if (result != 0) {
    char head[64];
    std::snprintf(head, sizeof head, "<-- jxtsrl.JxtStructure(%d)", version);
    conn.LogError(head, result, *msg);
    return result;
  }
  const TJxtMsg* reply = *msg;
  if (conn.IfaceName().empty() && reply && reply->DataLen >= 4) {
    const uint32_t len = uint32_t(ReadLE(reply->Data));
    if (uint64_t(reply->DataLen) >= 4 + uint64_t(len))
      conn.SetIfaceName(std::string(reply->Data + 4, len));
  }
  if (conn.LogLevel() > 1)
    conn.LogFmt("<-- jxtsrl.JxtStructure(%d): Msg(DataLen: %u; IfaceName: '%s')", version,
                reply ? reply->DataLen : 0, conn.IfaceName().c_str());
  return 0;
}

// ---- Transactions ----

int32_t DoJxtExecTrans(const char* function, int32_t idx, const char* transName, const char* params,
                       char* errorMsg, int32_t clientIp, TJxtExecTransResult* reply) {
  if (!ValidName(transName) || !ValidParams(params)) {
    PutText(errorMsg, Localize("jxtsrl_LongParamsArg", ""));
    return -17;
  }
  const timeval start = PreciseGetTickCount();
  if (errorMsg)
    errorMsg[0] = '\0';
  if (reply) {
    reply->ReplyCount = 0;
    reply->Replies = nullptr;
  }
  TCallLock lock(idx, lockExclusive);
  if (lock.Result() == -4)
    return -4;
  if (lock.Result() == -33) {
    // The running call owns the connection's holder: this answer goes to the thread's.
    const std::string text = GetJxtErrorMsg(-33, lock.Conn().Language());
    PutText(errorMsg, text);
    if (reply) {
      TTransactionResult& holder = ThreadHolder();
      holder.Setup(-33, text.data(), text.size(), true);
      holder.Fill(reply);
    }
    return -33;
  }
  TConnection& conn = lock.Conn();
  const std::string name(transName);
  const std::string paramText(ParamsText(params));
  const bool secret = SameText(name, "CHANGE_PASSWORD") || TParamList::IsSecretName(name);
  const std::string shown = secret ? "****" : paramText;
  const std::string ip = DottedIp(clientIp);
  if (conn.LogLevel() > 1)
    conn.LogFmt("--> jxtsrl.%s('%s', '%s', ip=%s)", function, name.c_str(), shown.c_str(),
                ip.c_str());

  int32_t result = lock.Result();
  TJxtMsg* msg = nullptr;
  if (result == 0) {
    result = conn.TarvoExecute(clientIp != 0 ? 12 : 3, name, paramText, {}, msg, 0, clientIp);
    if (result == 0) {
      conn.CheckTerminatingReply();
      result = conn.ReplyType() == 0 ? 0 : MapCommon(conn.ReplyType());
      if (result == 0 && SameText(name, "CHANGE_PASSWORD") && paramText.size() > 10) {
        std::string password = paramText.substr(10, 10);
        const auto first = password.find_first_not_of(' ');
        const auto last = password.find_last_not_of(' ');
        password = first == std::string::npos ? "" : password.substr(first, last - first + 1);
        conn.SetNewPassword(password);
      }
    }
  }
  const std::string text = msg ? MsgText(msg) : GetJxtErrorMsg(result, conn.Language());
  PutText(errorMsg, text);
  TTransactionResult& holder = conn.TransResult();
  holder.Setup(result, text.data(), text.size(), true);
  holder.Fill(reply);

  const std::string summary = holder.ParseTransactionResult();
  if (conn.LogLevel() >= 2)
    conn.LogFmt("<-- jxtsrl.%s(): %d: %s", function, result, summary.c_str());
  else if (conn.LogLevel() == 1 && result != 0)
    conn.LogFmt("<-- jxtsrl.%s('%s', '%s', ip=%s): %d: %s", function, name.c_str(), shown.c_str(),
                ip.c_str(), result, summary.c_str());

  if (conn.StatsLog() && (result == 0 || result == -18 || result == -8)) {
    TBridgeTimings& t = conn.Timings();
    t.EndRequest(start);
    conn.StatsLog()->LogExecute(
        name, uint32_t(t.FullExecTime), uint32_t(t.FullExecTime - t.LastTripTime),
        uint32_t(t.LastTripTime - t.KQAPExecTime), uint32_t(t.KQAPExecTime - t.LoktExecTime),
        uint32_t(t.LoktExecTime));
  }
  return result;
}

// ---- Tables ----

int32_t DoJxtOpenTable(int32_t idx, const char* tableName, const char* params, int32_t complete,
                       TJxtMsg** msg) {
  if (!msg || !ValidName(tableName) || !ValidParams(params))
    return -17;
  *msg = nullptr;
  TCallLock lock(idx, lockExclusive);
  if (lock.Refused())
    return lock.Result();
  TConnection& conn = lock.Conn();
  const std::string name(tableName);
  const std::string paramText(ParamsText(params));
  const char* completeText = complete ? "complete" : "not_complete";
  if (conn.LogLevel() > 1)
    conn.LogFmt("--> jxtsrl.JxtOpenTable('%s', '%s', %s)", name.c_str(), paramText.c_str(),
                completeText);
  int32_t result = lock.Result();
  if (result == 0) {
    TJxtMsg* reply = nullptr;
    const int32_t rc = conn.TarvoExecute(4, name, paramText, {}, reply, complete ? 1 : 0, 0);
    result = OpenReply(conn, rc, reply, name, paramText, msg);
  }
  LogOpenResult(conn, "JxtOpenTable", result, *msg,
                "<-- jxtsrl.JxtOpenTable('" + name + "', '" + paramText + "', " + completeText +
                    ")");
  return result;
}

int32_t DoJxtOpenTableAtSnapshot(int32_t idx, const char* tableName, const char* params,
                                 const void* snapshot, int32_t snapshotLen, TJxtMsg** msg) {
  if (!snapshot)
    return DoJxtOpenTable(idx, tableName, params, 0, msg);
  if (!msg || !ValidName(tableName) || !ValidParams(params) || snapshotLen < 1 ||
      snapshotLen > kMaxSnapshotLen)
    return -17;
  *msg = nullptr;
  TCallLock lock(idx, lockExclusive);
  if (lock.Refused())
    return lock.Result();
  TConnection& conn = lock.Conn();
  const std::string name(tableName);
  const std::string paramText(ParamsText(params));
  if (conn.LogLevel() > 1)
    conn.LogFmt("--> jxtsrl.JxtOpenTableAtSnapshot('%s', '%s', 0x%p, %d)", name.c_str(),
                paramText.c_str(), snapshot, snapshotLen);
  int32_t result = lock.Result();
  if (result == 0) {
    TCookieList temporary(conn.SessionID(), conn.IfaceName());
    if (!temporary.Load(static_cast<const char*>(snapshot), std::size_t(snapshotLen))) {
      result = -17;
    } else {
      if (conn.LogLevel() > 1)
        conn.Log(temporary.Dump());
      const TCookieRec* found = temporary.Find(name, paramText);
      if (found) {
        if (conn.LogLevel() > 1)
          conn.Log("    table found: cookie=\"" + found->TableCookie + "\"");
        TJxtMsg* reply = nullptr;
        const int32_t rc = conn.TarvoExecute(24, name, paramText, found->TableCookie, reply, 1, 0);
        result = OpenReply(conn, rc, reply, name, paramText, msg);
      } else {
        result = -8;
        *msg = conn.StoreReplyStr(conn.Localize("jxtsrl_NoTableInSnap"));
      }
    }
  }
  LogOpenResult(conn, "JxtOpenTableAtSnapshot", result, *msg,
                "<-- jxtsrl.JxtOpenTableAtSnapshot('" + name + "', '" + paramText + "')");
  return result;
}

int32_t DoJxtAddTable(int32_t idx, int32_t hTable, int32_t ref) {
  TCallLock lock(idx, lockExclusive);
  if (lock.Refused())
    return lock.Result();
  TConnection& conn = lock.Conn();
  int32_t result = lock.Result();
  if (result == 0) {
    TCookieRec* entry = nullptr;
    if (conn.CookieMode()) {
      entry = conn.Cookies().Entry(hTable);
      if (!entry || entry->Free() || !(entry->TableFlags & kTableRefreshable))
        result = -14;
    }
    if (result == 0) {
      TOutStream& out = conn.OutBuf();
      const int64_t before = out.Position();
      out.WriteInt(hTable);
      out.WriteInt(ref);
      if (entry) {
        out.WriteByte(uint8_t(entry->TableIndex));
        out.WriteShortStr(entry->TableCookie);
        ++entry->CallCount;
      }
      if (out.Position() >= kMaxRefreshRequest) {
        out.Truncate(before);
        if (entry)
          --entry->CallCount;
        result = -13;
      }
    }
  }
  if (result != 0 && conn.LogLevel() > 0)
    conn.LogFmt("<-- jxtsrl.JxtAddTable(%d = '%s', 0x%x): %d", hTable,
                conn.Cookies().GetTableName(hTable).c_str(), unsigned(ref), result);
  return result;
}

namespace {

// The cookies after a new-mode refresh reply's data: a count, then per table its handle
// and its cookie as a short string.
bool ApplyRefreshCookies(TConnection& conn, std::string_view trailer, uint32_t dataSize) {
  if (trailer.empty())
    return true;
  const char* p = trailer.data();
  int64_t left = int64_t(trailer.size());
  try {
    const int32_t count = TUlsoBuffer::ReadInt(p, left);
    if (count < 0)
      return false;
    std::vector<std::pair<int32_t, std::string>> cookies;
    for (int32_t i = 0; i < count; ++i) {
      const int32_t handle = TUlsoBuffer::ReadInt(p, left);
      cookies.emplace_back(handle, TUlsoBuffer::ReadShortStr(p, left));
    }
    if (left != 0)
      return false;
    const uint32_t share = cookies.empty() ? 0 : dataSize / uint32_t(cookies.size());
    for (const auto& [handle, cookie] : cookies)
      if (!conn.Cookies().Refresh(cookie, handle, share))
        return false;
    return true;
  } catch (const EInputError&) {
    return false;
  }
}

// "--> jxtsrl.JxtRefresh" and one item per queued table.
std::string RefreshTrace(TConnection& conn, const TOutStream& out) {
  std::string text = "--> jxtsrl.JxtRefresh";
  const char* p = out.Memory();
  const int64_t size = out.Written().size();
  int64_t at = 0;
  while (at + 8 <= size) {
    const int32_t handle = ReadLE(p + at);
    const int32_t ref = ReadLE(p + at + 4);
    int64_t next = at + 8;
    std::string cookie;
    if (conn.CookieMode()) {
      if (at + 10 > size)
        break;
      const uint8_t len = uint8_t(p[at + 9]);
      next = at + 10 + len;
      if (next > size)
        break;
      cookie = ", \"" + std::string(p + at + 10, len) + "\"";
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "(%d, '", handle);
    text += std::string(at == 0 ? " " : "; ") + buffer + conn.Cookies().GetTableName(handle);
    std::snprintf(buffer, sizeof buffer, "', 0x%x", unsigned(ref));
    text += buffer + cookie + ")";
    at = next;
  }
  if (at != size)
    text += ": length mismatch: " + std::to_string(size) + " bytes";
  return text;
}

} // namespace

int32_t DoJxtRefresh(int32_t idx, TJxtMsg** msg) {
  if (!msg)
    return -17;
  const timeval start = PreciseGetTickCount();
  *msg = nullptr;
  TCallLock lock(idx, lockExclusive);
  if (lock.Refused())
    return lock.Result();
  TConnection& conn = lock.Conn();
  int32_t result = lock.Result();
  bool logged = false;
  if (result == 0) {
    TOutStream& out = conn.OutBuf();
    if (!conn.RequestPending()) {
      result = -12;
    } else {
      if (conn.LogLevel() > 1) {
        conn.Log(RefreshTrace(conn, out));
        logged = true;
      }
      out.WriteInt(-1);
      TJxtMsg* reply = nullptr;
      result = conn.SendRequest(6, reply);
      *msg = reply;
      if (result == 0) {
        conn.CheckTerminatingReply();
        const uint32_t type = conn.ReplyType();
        if (type == 245)
          result = -13;
        else if (type == 252)
          result = -19;
        else if (type != 254)
          result = -8;
        if (result == 0 && conn.CookieMode() && reply->DataLen > 3) {
          if (!ApplyRefreshCookies(conn, conn.ReplyTrailer(), reply->DataLen - 4)) {
            result = -13;
            *msg = conn.StoreReplyStr("Invalid refresh cookies received");
          }
        }
      }
    }
  }
  if (!logged && conn.LogLevel() > 1)
    conn.Log("--> jxtsrl.JxtRefresh()");
  if (result != 0) {
    conn.LogError("<-- jxtsrl.JxtRefresh()", result, *msg);
    return result;
  }
  if (conn.LogLevel() > 1) {
    const TJxtMsg* reply = *msg;
    conn.LogFmt("<-- jxtsrl.JxtRefresh(): Msg(DataLen: %u; TblCount: %d; %s)", reply->DataLen,
                reply->DataLen >= 4 ? ReadLE(reply->Data) : 0,
                TableSummary(conn, reply, false).c_str());
  }
  if (conn.StatsLog() && *msg) {
    TBridgeTimings& t = conn.Timings();
    t.EndRequest(start);
    conn.StatsLog()->LogRefresh(
        conn.CookieMode() ? &conn.Cookies() : nullptr,
        (*msg)->DataLen >= 4 ? (*msg)->DataLen - 4 : 0, uint32_t(t.FullExecTime),
        uint32_t(t.FullExecTime - t.LastTripTime), uint32_t(t.LastTripTime - t.KQAPExecTime),
        uint32_t(t.KQAPExecTime - t.LoktExecTime), uint32_t(t.LoktExecTime));
  }
  return 0;
}

int32_t DoJxtCloseTable(int32_t idx, int32_t hTable) {
  TCallLock lock(idx, lockExclusive);
  if (lock.Refused())
    return lock.Result();
  TConnection& conn = lock.Conn();
  const std::string name = conn.Cookies().GetTableName(hTable);
  if (conn.LogLevel() > 1)
    conn.LogFmt("--> jxtsrl.JxtCloseTable(%d = '%s')", hTable, name.c_str());
  int32_t result = lock.Result();
  if (result == 0 || (conn.CookieMode() && (result == -2 || result == -19))) {
    if (conn.RequestPending()) {
      result = -11;
    } else if (conn.CookieMode()) {
      result = conn.Cookies().CloseTable(hTable);
    } else {
      conn.OutBuf().WriteInt(hTable);
      TJxtMsg* reply = nullptr;
      result = conn.SendRequest(5, reply);
      if (result == 0) {
        conn.CheckTerminatingReply();
        result = conn.ReplyType() == 0 ? 0 : -14;
      }
    }
  }
  if (conn.LogLevel() >= 2)
    conn.LogFmt("<-- jxtsrl.JxtCloseTable(): %d", result);
  else if (conn.LogLevel() == 1 && result != 0)
    conn.LogFmt("<-- jxtsrl.JxtCloseTable(%d = '%s'): %d", hTable, name.c_str(), result);
  return result;
}

int32_t DoJxtFreeBuffer(int32_t idx) {
  TCallLock lock(idx, lockExclusive);
  if (lock.Refused())
    return lock.Result();
  lock.Conn().FreeBuffer();
  if (lock.Conn().LogLevel() > 1)
    lock.Conn().Log("<-- jxtsrl.JxtFreeBuffer(): 0");
  return 0;
}

// ---- Snapshots ----

int32_t DoJxtGetSnapshot(int32_t idx, void** snapshot, int32_t* len) {
  if (!snapshot || !len)
    return -17;
  *snapshot = nullptr;
  *len = 0;
  TCallLock lock(idx, lockExclusive);
  if (lock.Refused())
    return lock.Result();
  TConnection& conn = lock.Conn();
  if (conn.LogLevel() > 1)
    conn.Log("--> jxtsrl.JxtGetSnapshot()");
  int32_t result = lock.Result();
  TJxtMsg* reply = nullptr;
  if (result == 0 || (conn.CookieMode() && (result == -2 || result == -19))) {
    if (conn.RequestPending()) {
      result = -11;
    } else if (conn.CookieMode()) {
      std::string blob;
      conn.Cookies().Save(blob, &conn.PreciseClock());
      conn.SnapshotBuffer = std::move(blob);
      *len = int32_t(conn.SnapshotBuffer.size());
      *snapshot = conn.SnapshotBuffer.data();
      result = 0;
    } else {
      result = conn.SendRequest(7, reply);
      if (result == 0) {
        conn.CheckTerminatingReply();
        // Only a success reply carries a snapshot; an error text is not one.
        const uint32_t type = conn.ReplyType();
        if (type != 0)
          result = type == 252 ? -19 : type == 245 ? -13 : -8;
        else if (!reply || reply->DataLen < 1 || reply->DataLen > uint32_t(kMaxSnapshotLen))
          result = -13;
        if (result == 0 && reply) {
          conn.SnapshotBuffer.assign(reply->Data, reply->DataLen);
          *len = int32_t(reply->DataLen);
          *snapshot = conn.SnapshotBuffer.data();
        }
      }
    }
  }
  if (result != 0)
    conn.LogError("<-- jxtsrl.JxtGetSnapshot()", result, reply);
  else if (conn.LogLevel() > 1)
    conn.LogFmt("<-- jxtsrl.JxtGetSnapshot(): Len: %d", *len);
  return result;
}

int32_t DoJxtSetSnapshot(int32_t idx, const void* snapshot, int32_t snapshotLen, char* errorMsg) {
  if (!snapshot || snapshotLen < 1 || snapshotLen > kMaxSnapshotLen)
    return -17;
  if (errorMsg)
    errorMsg[0] = '\0';
  TCallLock lock(idx, lockExclusive);
  if (lock.Refused())
    return lock.Result();
  TConnection& conn = lock.Conn();
  if (conn.LogLevel() > 1)
    conn.LogFmt("--> jxtsrl.JxtSetSnapshot(0x%p, %d)", snapshot, snapshotLen);
  int32_t result = lock.Result();
  if (result == 0) {
    if (conn.RequestPending()) {
      result = -11;
    } else {
      TCookieList temporary(conn.SessionID(), conn.IfaceName());
      if (conn.CookieMode()) {
        if (!temporary.Load(static_cast<const char*>(snapshot), std::size_t(snapshotLen))) {
          result = -17;
          PutText(errorMsg, conn.Localize("jxtsrl_InvalidSeqNums"));
        } else if (conn.LogLevel() > 1) {
          conn.Log(temporary.Dump());
        }
      } else {
        conn.OutBuf().WriteBytes(snapshot, std::size_t(snapshotLen));
      }
      if (result == 0) {
        TJxtMsg* reply = nullptr;
        result = conn.SendRequest(8, reply);
        if (result == 0) {
          conn.CheckTerminatingReply();
          switch (conn.ReplyType()) {
          case 0:
            break;
          case 249:
            result = -17;
            break;
          case 252:
            result = -19;
            break;
          case 248:
            result = conn.CookieMode() ? 0 : -8;
            break;
          default:
            result = -8;
          }
          if (result == 0 && conn.CookieMode())
            conn.Cookies().Assign(temporary);
          else if (result != 0 && reply)
            PutText(errorMsg, MsgText(reply));
        }
      }
    }
  }
  if (result != 0) {
    if (errorMsg && errorMsg[0] == '\0')
      PutText(errorMsg, GetJxtErrorMsg(result, conn.Language()));
    if (conn.LogLevel() == 1)
      conn.LogFmt("<-- jxtsrl.JxtSetSnapshot(0x%p, %d): %d: %s", snapshot, snapshotLen, result,
                  errorMsg ? errorMsg : "");
    else if (conn.LogLevel() >= 2)
      conn.LogFmt("<-- jxtsrl.JxtSetSnapshot(): %d: %s", result, errorMsg ? errorMsg : "");
  } else if (conn.LogLevel() > 1) {
    conn.LogFmt("<-- jxtsrl.JxtSetSnapshot(): %d", result);
  }
  return result;
}

int32_t DoJxtGetTablesFromSnapshot(int32_t idx, const void* snapshot, int32_t len,
                                   TJxtSnapTable** snapTables) {
  if (!snapshot || len < 1 || len > kMaxSnapshotLen || !snapTables)
    return -17;
  *snapTables = nullptr;
  TCallLock lock(idx, lockExclusive);
  if (lock.Refused())
    return lock.Result();
  TConnection& conn = lock.Conn();
  TCookieList temporary(conn.SessionID(), conn.IfaceName());
  if (!temporary.Load(static_cast<const char*>(snapshot), std::size_t(len)))
    return -17;
  conn.SnapshotCopy.Assign(temporary);
  conn.SnapTables.clear();
  for (int32_t i = 0; i < conn.SnapshotCopy.Count(); ++i) {
    const TCookieRec* entry = conn.SnapshotCopy.Entry(i);
    if (entry->TableIndex < 0)
      continue;
    conn.SnapTables.push_back(
        TJxtSnapTable{i, entry->TableName.c_str(), entry->TableParams.c_str()});
  }
  *snapTables = conn.SnapTables.empty() ? nullptr : conn.SnapTables.data();
  return int32_t(conn.SnapTables.size());
}

// ---- External data, boards, server information ----

int32_t DoJxtGetExtDataRange(int32_t idx, const char* dataSetName, const char* extFileName,
                             uint32_t dataOffset, uint32_t dataSize, TJxtMsg** msg) {
  if (!msg || !ValidName(dataSetName) || !ValidName(extFileName))
    return -17;
  *msg = nullptr;
  TCallLock lock(idx, lockExclusive);
  if (lock.Refused())
    return lock.Result();
  TConnection& conn = lock.Conn();
  if (conn.LogLevel() > 1)
    conn.LogFmt("--> jxtsrl.JxtGetExtData('%s', '%s', ofs=%u, size=%u)", dataSetName, extFileName,
                dataOffset, dataSize);
  int32_t result = lock.Result();
  if (result == 0) {
    const uint32_t type = dataOffset != 0 || dataSize != 0 ? 20 : 11;
    TJxtMsg* reply = nullptr;
    result = conn.TarvoExecute(type, dataSetName, extFileName, {}, reply, int32_t(dataOffset),
                               int32_t(dataSize));
    *msg = reply;
    if (result == 0) {
      conn.CheckTerminatingReply();
      const uint32_t replyType = conn.ReplyType();
      result = replyType == 0 ? 0 : replyType == 248 ? -34 : MapCommon(replyType);
    }
  }
  if (result != 0) {
    char head[640];
    std::snprintf(head, sizeof head, "<-- jxtsrl.JxtGetExtData('%s', '%s', ofs=%u, size=%u)",
                  dataSetName, extFileName, dataOffset, dataSize);
    conn.LogError(conn.LogLevel() == 1 ? head : "<-- jxtsrl.JxtGetExtData()", result, *msg);
  } else if (conn.LogLevel() > 1) {
    conn.LogFmt("<-- jxtsrl.JxtGetExtData(): Msg(DataLen: %u)", (*msg)->DataLen);
  }
  return result;
}

int32_t DoJxtSelectBoards(int32_t idx, const char* boardList, char* resultMsg) {
  const std::size_t len = boardList ? EStrLLen(boardList, 65536) : 0;
  if (len < 1 || len > 65535) {
    PutText(resultMsg, Localize("jxtsrl_LongParamsArg", ""));
    return -17;
  }
  if (resultMsg)
    resultMsg[0] = '\0';
  TCallLock lock(idx, lockExclusive);
  if (lock.Refused())
    return lock.Result();
  TConnection& conn = lock.Conn();
  const std::string boards(boardList, len);
  if (conn.LogLevel() > 1)
    conn.LogFmt("--> jxtsrl.JxtSelectBoards('%s')", boards.c_str());
  int32_t result = lock.Result();
  if (result == 0) {
    if (!conn.CookieMode()) {
      result = -34;
    } else {
      TJxtMsg* reply = nullptr;
      result = conn.TarvoExecute(19, boards, {}, {}, reply, 0, 0);
      if (reply)
        PutText(resultMsg, MsgText(reply));
      if (result == 0) {
        conn.CheckTerminatingReply();
        const uint32_t type = conn.ReplyType();
        result = type == 0 ? 0 : MapCommon(type);
        if (result == 0)
          conn.AddBoards(boards);
      }
    }
  }
  if (result != 0)
    conn.LogFmt("<-- jxtsrl.JxtSelectBoards(): %d", result);
  else if (conn.LogLevel() > 1)
    conn.Log("<-- jxtsrl.JxtSelectBoards(): JXT_OK");
  return result;
}

int32_t DoJxtConnectionStats(int32_t idx, TJxtConnStats* stats) {
  if (!stats || stats->Size < 24)
    return -17;
  TCallLock lock(idx, lockShared);
  const int32_t result = lock.Result();
  if (result == -4 || result == -5 || result == -33)
    return result;
  TConnection& conn = lock.Conn();
  // Never beyond the record this library knows, whatever Size claims.
  const std::size_t size = std::min<std::size_t>(std::size_t(stats->Size), sizeof(TJxtConnStats));
  std::memset(reinterpret_cast<char*>(stats) + 4, 0, size - 4);
  TJxtConnStats filled{};
  // A provider counts only once its channel is set up: a connection that asked for
  // "Encrypt=Any" and got a plain channel shows no encryption.
  filled.Properties = 1 | (conn.ChannelEncrypted() ? 2 : 0) | (conn.ChannelSigned() ? 4 : 0) |
                      (conn.Reconnecting() ? 8 : 0);
  const TTrafficCounters counters = conn.Counters();
  filled.SentPackets = counters.SentPackets;
  filled.RecvPackets = counters.RecvPackets;
  filled.SentBytes = counters.SentBytes;
  filled.RecvBytes = counters.RecvBytes;
  filled.ServerIpAddress = conn.ServerIp();
  filled.ReconnectCount = conn.ReconnectCount();
  filled.SentUncompressed = counters.SentUncompressed;
  filled.RecvUncompressed = counters.RecvUncompressed;
  const std::string name = conn.ServerName();
  std::memcpy(filled.ServerName, name.data(), std::min<std::size_t>(name.size(), 63));
  const std::size_t copied = size >= 104 ? 104 : 24;
  std::memcpy(reinterpret_cast<char*>(stats) + 4, reinterpret_cast<const char*>(&filled) + 4,
              copied - 4);
  return result;
}

namespace {

// Days since 1899-12-30 (UTC) as Unix seconds.
int64_t DateTimeToUnix(double days) {
  return int64_t(std::llround((days - 25569.0) * 86400.0));
}

void CopyPerson(const TConnCertPersonInfo& from, TJxtCertAltName& to) {
  to.Subject = from.Subject.c_str();
  to.OrganizationName = from.OrganizationName.c_str();
  to.Surname = from.SurName.c_str();
  to.Description = from.Description.c_str();
}

// The record points into `info`, which the connection keeps until the next call.
void CopyCertInfo(const TConnCertInfo& info, TJxtConnCertificate& cert) {
  if (!info.Initialized)
    return;
  CopyPerson(info.Owner, cert.Owner);
  CopyPerson(info.Issuer, cert.Issuer);
  cert.ValidFrom = DateTimeToUnix(info.ValidFrom);
  cert.ValidTo = DateTimeToUnix(info.ValidTo);
  cert.PrivateValidFrom = DateTimeToUnix(info.PrivateValidFrom);
  cert.PrivateValidTo = DateTimeToUnix(info.PrivateValidTo);
  cert.CertType = info.CertType;
  cert.CertExpired = info.CertExpired;
  cert.CertRevoked = info.CertRevoked;
  cert.CertEncoded.len = int32_t(std::min<uint32_t>(info.CertEncoded.len, INT32_MAX));
  cert.CertEncoded.buf = info.CertEncoded.buf;
}

} // namespace

int32_t DoJxtConnectionCerts(int32_t idx, TJxtConnCertificate* myCert,
                             TJxtConnCertificate* serverCert) {
  TCallLock lock(idx, lockExclusive);
  if (lock.Refused())
    return lock.Result();
  TConnection& conn = lock.Conn();
  if (conn.LogLevel() > 1)
    conn.LogFmt("--> jxtsrl.JxtConnectionCerts(my=0x%p, server=0x%p)", static_cast<void*>(myCert),
                static_cast<void*>(serverCert));
  const int32_t result = lock.Result();
  if (result == 0) {
    // Certificate information comes from the channel providers; without one it stays zero.
    if (myCert) {
      std::memset(myCert, 0, sizeof *myCert);
      CopyCertInfo(conn.MyCert(), *myCert);
    }
    if (serverCert) {
      std::memset(serverCert, 0, sizeof *serverCert);
      CopyCertInfo(conn.ServerCert(), *serverCert);
    }
  }
  if (result != 0)
    conn.LogError(conn.LogLevel() == 1 ? "<-- jxtsrl.JxtConnectionCerts(my, server)"
                                       : "<-- jxtsrl.JxtConnectionCerts()",
                  result, nullptr);
  else if (conn.LogLevel() > 1)
    conn.LogFmt("<-- jxtsrl.JxtConnectionCerts(): %d", result);
  return result;
}

int32_t DoJxtConnectionStatus(int32_t idx) {
  TConnectionItem* item = nullptr;
  return Connections().Acquire(idx, item, lockNone);
}

int32_t DoJxtGetServInfo(int32_t idx, void** servInfo, int32_t* len) {
  if (!servInfo || !len)
    return -17;
  *servInfo = nullptr;
  *len = 0;
  TCallLock lock(idx, lockExclusive);
  if (lock.Refused())
    return lock.Result();
  TConnection& conn = lock.Conn();
  if (conn.LogLevel() > 1)
    conn.Log("--> jxtsrl.JxtGetServInfo()");
  int32_t result = lock.Result();
  TJxtMsg* reply = nullptr;
  if (result == 0) {
    result = conn.SendRequest(16, reply);
    if (result == 0) {
      conn.CheckTerminatingReply();
      if (conn.ReplyType() != 0)
        result = -34;
      else if (!reply || conn.ReplyLength() < 71 || reply->DataLen < 8)
        result = -13;
      else {
        *len = int32_t(reply->DataLen);
        *servInfo = reply->Data;
        conn.SetSessionID(ReadLE(reply->Data + 4));
      }
    }
  }
  if (result != 0)
    conn.LogError("<-- jxtsrl.JxtGetServInfo()", result, reply);
  else if (conn.LogLevel() > 1)
    conn.LogFmt("<-- jxtsrl.JxtGetServInfo(): Len = %d", *len);
  return result;
}

const char* DoJxtGetVersion() {
  Connections();
  return Version().c_str();
}

const char* DoJxtErrorMsg(int32_t errCode, const char* language) {
  const std::string lang =
      language ? NormalizeLanguage(std::string_view(language, EStrLLen(language, 256))) : "";
  return AnsiGetJxtErrorMsg(errCode, lang);
}

} // namespace jxtsrl
