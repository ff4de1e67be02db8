/*
 * Carries out the library's connection calls: connecting, table opens and refreshes, transactions,
 * snapshots and status queries. A connect builds a connection, enters it in the process-wide table
 * and returns its index; later calls pass that index through ConnectionCall, which checks
 * arguments, takes the call lock and turns exceptions into result codes. Inside the lock a body
 * usually writes a request into the connection's output buffer, sends it and maps the reply type
 * to a result. Refresh items are queued in that same buffer by DoJxtAddTable and sent by
 * DoJxtRefresh, so several other requests are refused while items wait. In cookie mode the table
 * state is kept on the client, and closing a table or taking a snapshot needs no server.
 */
#include "jxtsrl/jxtClientLib.h"

#include "jxtsrl/LogManager.h"
#include "jxtsrl/jxtEngine.h"
#include "jxtsrl/jxtSecurity.h"
#include "jxtsrl/jxtTypes.h"
#include "jxtsrl/jxtUtils.h"

#include <algorithm>
#include <arpa/inet.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <type_traits>

namespace jxtsrl {

namespace {

// Upper bound in bytes, 131072, for a snapshot handed in by the caller and for one received from
// the server. A snapshot saved from the local cookies is not measured against it.
constexpr int32_t kMaxSnapshotLen = 0x20000;
// The refresh queue stays below this many bytes: an entry that would bring it to 120832 or more is
// taken back by DoJxtAddTable, so 120831 is the longest queue.
constexpr int64_t kMaxRefreshRequest = 120832;

// Serialises LibraryStart and LibraryEnd. It is not recursive, so code that runs under it must not
// call either of them.
std::mutex gStartGuard;
// Null before the start and again after the end, so it doubles as the "started" flag and lets the
// library be started anew.
TConnectionList* gConnections = nullptr;
// Pairs one release of the log manager with one acquire, also when LibraryEnd runs twice or
// without a start.
bool gLogManagerHeld = false;
// Built at start; a function-local object, so the start never runs before it exists.
std::string& Version() {
  static std::string version;
  return version;
}

// One text per thread, so a failure on another thread cannot change what ThreadLastError returns
// here.
thread_local std::string tLastError;
// Borrowed pointer: the connection table owns the holder once ThreadHolder has handed it over.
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

// Rejects zero and negative lengths before the callers cast the value to an unsigned size, where
// -1 would become a huge number.
bool ValidSnapshotLen(int32_t len) {
  return len >= 1 && len <= kMaxSnapshotLen;
}

// The view points into the caller's memory and null becomes an empty view, so a std::string can be
// built from the result without another test.
std::string_view ParamsText(const char* s) {
  return s ? std::string_view(s, EStrLLen(s, 65536)) : std::string_view();
}

// True when every output pointer is given; each output is then cleared.
template <typename... T> bool TakeOutputs(T*... outputs) {
  // All pointers are tested before the first write: if one of two outputs is null, the other keeps
  // its old value. Callers put this last in their && chain, so a bad name also leaves the outputs
  // untouched.
  if ((... || !outputs))
    return false;
  ((*outputs = T{}), ...);
  return true;
}

// Empties a message buffer that the caller may leave out; always true.
bool ClearText(char* buffer) {
  // The constant true result lets the call stand at the end of a frame's `Valid` expression, where
  // it runs only after the real checks have passed.
  if (buffer)
    buffer[0] = '\0';
  return true;
}

// Count and pointer are reset together, so a caller who looks at the record after a failure finds
// no replies from an earlier call.
void ClearReply(TJxtExecTransResult* reply) {
  if (reply) {
    reply->ReplyCount = 0;
    reply->Replies = nullptr;
  }
}

// The buffer must have room for 256 bytes. A text of 300 characters is cut to its first 255, with
// the terminator at index 255; a null buffer is skipped.
void PutText(char* buffer, std::string_view text) {
  if (!buffer)
    return;
  const std::size_t n = std::min<std::size_t>(text.size(), 255);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

// Takes the length from the message and not from a terminator, so zero bytes inside the data are
// kept. A null message gives an empty text.
std::string MsgText(const TJxtMsg* msg) {
  return msg ? std::string(msg->Data, msg->DataLen) : std::string();
}

// Gives each thread one holder, made at first use and reused afterwards. It serves the replies
// that cannot live in a connection: a failed connect and a call refused because the connection is
// busy. What was filled from it is overwritten by the thread's next such reply.
TTransactionResult& ThreadHolder() {
  if (!tTempHolder) {
    auto holder = std::make_unique<TTransactionResult>();
    // The raw pointer has to be read before the move, which leaves `holder` null; the object
    // itself stays at the same place on the heap.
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

// memcpy allows a pointer at any alignment, which a field inside a message may have. The bytes are
// taken in the machine's own order. Callers must have checked that four bytes are there.
int32_t ReadLE(const char* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// A call lock on one connection, given back when the call ends, also by an exception. A
// granted disconnect owns the connection, which it took out of the table, and frees it.
class TCallLock {
 public:
  // For a disconnect the table also hands over ownership through `fTaken`; for the other lock
  // types that pointer is null and the table keeps the connection.
  TCallLock(int32_t idx, TLockType type) : fType(type) {
    TConnectionItem* item = nullptr;
    fResult = Connections().Acquire(idx, item, type, type == lockDisconnect ? &fTaken : nullptr,
                                    &fLanguage);
    // The downcast relies on the table holding TConnection objects, which is what ConnectRoutine
    // enters; a new kind of item in the table would break it.
    fConnection = static_cast<TConnection*>(item);
  }
  // A connection that TConnectionList::Add entered with `type` already held.
  TCallLock(TConnection& added, TLockType type)
      : fType(type), fResult(jxtOk), fConnection(&added) {}
  // The release runs in the destructor's body, before the members are destroyed. A disconnected
  // connection held by `fTaken` is therefore still alive here and is freed just after.
  ~TCallLock() {
    if (fConnection && !Refused())
      fConnection->Release(fType);
  }
  // A copy would give the same lock back twice.
  TCallLock(const TCallLock&) = delete;
  TCallLock& operator=(const TCallLock&) = delete;

  int32_t Result() const { return fResult; }
  // Only these two codes mean that no lock was granted. With a different non-zero code, such as a
  // lost connection, the lock is held and must be released, and the code goes on to the call's
  // body as its `state`.
  bool Refused() const { return fResult == jxtErrBadHandle || fResult == jxtErrLocked; }
  TConnection& Conn() const { return *fConnection; }
  // The connection's language as the table read it, also for a refused call.
  const std::string& Language() const { return fLanguage; }

 private:
  TLockType fType;
  int32_t fResult = jxtErrBadHandle;
  TConnection* fConnection = nullptr;
  std::unique_ptr<TConnectionItem> fTaken;
  std::string fLanguage;
};

// The code of the exception being handled: -9 when memory ran out, -32 for an error that a
// channel-security provider recognises (with the provider's text and details), else -13.
// The text becomes the calling thread's last error and, when the call held a connection,
// goes to that connection's log.
int32_t HandledException(const char* function, TConnection* conn) noexcept {
  // Stays in force for exceptions that neither mean exhausted memory nor are recognised by a
  // provider.
  int32_t code = jxtErrCritical;
  try {
    std::string text, details;
    try {
      // Rethrows the exception now being handled in order to sort it by type, so this function may
      // be called only from within a catch block; elsewhere the bare throw would end the process.
      // The outer try catches what fails while the text itself is being built, which the noexcept
      // promise depends on.
      throw;
    } catch (const std::bad_alloc&) {
      code = jxtErrNoMemory;
      text = GetJxtErrorMsg(code, "");
    } catch (const std::exception& e) {
      if (conn && conn->HandleProviderError(e, text, details))
        code = jxtErrCrypto;
      else
        text = e.what();
    } catch (...) {
      text = GetJxtErrorMsg(code, "");
    }
    // The thread's last error gets the function name and the text only; a provider's details go to
    // the connection's log.
    tLastError = std::string(function) + ": " + text;
    if (conn && conn->LogLevel() > 0)
      conn->LogFmt("<-- jxtsrl.%s(): %d: %s%s", function, code, text.c_str(), details.c_str());
  } catch (const std::bad_alloc&) {
    code = jxtErrNoMemory;
  } catch (...) {
    // The code stands without its text.
  }
  return code;
}

// What an exported call on a connection states before its body runs.
struct TCallFrame {
  const char* Function; // the export's name, for the log and the thread's last error
  int32_t Idx;
  TLockType Lock;
  // The arguments passed their checks and the outputs are cleared; false gives -17 and
  // nothing more.
  bool Valid;
};

// The default for calls that report a busy connection by result code alone.
struct TIgnoreBusy {
  void operator()(const std::string&) const {}
};

// The frame of every exported call on a connection: argument checks first (-17), then the
// call lock, taken without waiting. A bad handle (-4) ends the call at once; so does a busy
// connection (-33), after `busy` has seen the connection's language as the table read it.
// With the lock held, `enter` writes the entry line (level 2 and above) and `body` runs
// with the connection's state code; its result is the call's. Whatever they raise becomes a
// result code (HandledException), and the lock is given back in every case.
template <typename Enter, typename Body, typename Busy = TIgnoreBusy>
int32_t ConnectionCall(const TCallFrame& frame, Enter&& enter, Body&& body,
                       Busy&& busy = {}) noexcept {
  // Checked before anything else, so a bad argument leaves no log line and does not change the
  // thread's last error.
  if (!frame.Valid)
    return jxtErrBadArgument;
  try {
    // The lock lives outside the inner try. When a body throws, the inner handler can still use
    // and log to the connection, and the lock is released only after that.
    TCallLock lock(frame.Idx, frame.Lock);
    // No lock is held at this point and another call may be using the connection, so `busy` gets
    // only the language text and must not touch the connection itself.
    if (lock.Result() == jxtErrLocked)
      busy(lock.Language());
    if (lock.Refused())
      return lock.Result();
    TConnection& conn = lock.Conn();
    try {
      // Passing nullptr for `enter` compiles the entry line out; such calls write their own trace
      // or none.
      if constexpr (!std::is_null_pointer_v<std::decay_t<Enter>>)
        if (conn.LogLevel() > 1)
          enter(conn);
      // The body also runs when the state code is not jxtOk. Each body must test the code before
      // it sends something, and can use it to log or to do work that needs no server.
      return body(conn, lock.Result());
    } catch (...) {
      return HandledException(frame.Function, &conn);
    }
  } catch (...) {
    // Reached when taking the lock or `busy` throws. There is no locked connection then, so the
    // error goes to the thread's last error without a log line.
    return HandledException(frame.Function, nullptr);
  }
}

// The result of a reply to a transaction-like request (transactions, external data,
// boards).
int32_t ReplyResult(uint32_t type) {
  switch (type) {
  case rtOk:
    return jxtOk;
  case rtBadDataSize:
    return jxtErrCritical;
  case rtTsUnavailable:
    return jxtErrTsUnavailable;
  // For these requests rtPositive means a rejection, whereas OpenReply, StructureResult and the
  // refresh take the same type as success. The mappings cannot be merged.
  case rtPositive:
    return jxtErrTsRejected;
  default:
    return jxtErrTradingSystem;
  }
}

int32_t ConnectRoutine(const char* function, const char* params, char* errorMsg,
                       TJxtExecTransResult* reply) {
  ClearText(errorMsg);
  ClearReply(reply);
  // The connection is built and connected while only this thread knows it, and enters the table
  // afterwards, so other threads cannot find a half-connected one. If the connect fails, `owned`
  // keeps it alive for the log lines below and frees it on return.
  auto owned = std::make_unique<TConnection>();
  TConnection* conn = owned.get();
  std::string text, details;
  const std::string_view paramText =
      params ? std::string_view(params, EStrLLen(params, 65536)) : std::string_view();
  int32_t result = conn->Connect(paramText, text, details, function);
  // Entered with its call lock held: a disconnect of the new handle cannot free the
  // connection while this routine still reports on it.
  std::optional<TCallLock> held;
  if (result == jxtOk) {
    // From here the table owns the connection and `result` is no longer jxtOk but the new handle
    // or an error code. `conn` still points to the same object, which the lock taken over by
    // `held` keeps from being freed.
    result = Connections().Add(std::move(owned), lockExclusive);
    held.emplace(*conn, lockExclusive);
  }
  if (conn->LogLevel() > 0)
    conn->LogFmt("<-- jxtsrl.%s(): %d: %s%s", function, result, text.c_str(), details.c_str());
  TTransactionResult* holder = nullptr;
  // A successful connect answers from the new connection's holder. After a failure the connection
  // is about to be freed, so the reply must point into the thread's holder instead.
  if (reply)
    holder = result >= 0 ? &conn->TransResult() : &ThreadHolder();
  PutText(errorMsg, text);
  if (holder) {
    // The reply record carries a result code, not a handle: a handle of 5 is lowered to jxtOk,
    // while a negative code passes unchanged.
    holder->Setup(std::min(result, int32_t(jxtOk)), text.data(), text.size(),
                  result != jxtErrInterface);
    holder->Fill(reply);
  }
  return result;
}

// Walks a table reply and builds its log text. An open reply holds exactly one table, a refresh
// reply a count followed by that many tables. Each read moves `p` forward and lowers `left`, so
// the order of the reads is the layout of the message.
std::string TableSummary(TConnection& conn, const TJxtMsg* msg, bool open) {
  // Tables and rows are walked within the buffer only; rows show at levels 3 and 4.
  std::string text;
  if (!msg || msg->DataLen < 4)
    return "<>";
  const char* p = msg->Data;
  int64_t left = msg->DataLen;
  try {
    const int32_t tables = open ? 1 : TUlsoBuffer::ReadInt(p, left);
    // An open reply starts with the table's handle where a refresh reply has its table count. It
    // is skipped, and the table has no reference number to show.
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
          // With two number bytes and a row length of 10, the text is the last eight bytes. If the
          // field count exceeds the row length, say 5 against 3, all three bytes count as numbers
          // and the text is empty.
          std::string row(p + numbers, std::size_t(len) - numbers);
          // Control characters become dots so that a row stays on one log line. Without the cast,
          // bytes from 0x80 up could be negative where char is signed, and would be replaced too.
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
            // A field count of zero means that the row carries the whole set of fields, so there
            // is no list to print.
            text += "> flds: " + (fields == 0 ? std::string("all") : list);
          } else {
            text += ">";
          }
        }
        // The row is skipped also when it was not printed; otherwise the next read would take row
        // data for a header.
        TUlsoBuffer::SkipBytes(p, left, len);
      }
      text += ")";
    }
  } catch (const EInputError& e) {
    // A message that ends too early keeps the part already described, followed by the reason.
    text += std::string("; ") + e.what();
  }
  return text;
}

// Shared by open and open at snapshot: the reply of a table request.
int32_t OpenReply(TConnection& conn, int32_t rc, TJxtMsg* msg, const std::string& name,
                  const std::string& params, TJxtMsg** out) {
  *out = msg;
  // The message has already been handed to the caller, so an error text from the server gets
  // through together with the failure code.
  if (rc != jxtOk)
    return rc;
  conn.CheckTerminatingReply();
  switch (conn.ReplyType()) {
  case rtPositive:
    break;
  case rtBadDataSize:
    return jxtErrCritical;
  case rtNotSupported:
    return jxtErrNotSupported;
  case rtTsUnavailable:
    return jxtErrTsUnavailable;
  default:
    return jxtErrTradingSystem;
  }
  // The message needs at least the handle and the row count, four bytes each, before its first
  // field may be read or overwritten.
  if (!msg || msg->DataLen < 8 || conn.ReplyLength() < 9)
    return jxtErrCritical;
  int32_t handle = ReadLE(msg->Data);
  if (conn.CookieMode()) {
    const std::string cookie(conn.ReplyTrailer());
    // A refresh request carries the index as one byte and the cookie as a short string:
    // a table that cannot travel there is refused now rather than cut later.
    if (cookie.size() > 255 || handle < 0 || handle > 255) {
      *out = conn.StoreReplyStr("Invalid table cookie received");
      return jxtErrCritical;
    }
    // In cookie mode the server's number is only the table's index on its side. The connection's
    // cookie list records it with the name, parameters and cookie, and gives out the handle that
    // the caller will use from now on.
    handle = conn.Cookies().OpenTable(name, params, cookie, handle, kTableRefreshable);
    // The client handle replaces the server's index in the message as well, so that the data and
    // the return value agree. If the server sent 3 and the list gave 0, the first four bytes now
    // hold 0.
    std::memcpy(msg->Data, &handle, 4);
  }
  return handle;
}

// `head` is the level-1 head of the error line: the call with its arguments.
void LogOpenResult(TConnection& conn, const char* function, int32_t result, const TJxtMsg* msg,
                   const std::string& head) {
  // At level 1 no entry line was written, so the error line has to carry the arguments itself. At
  // higher levels the entry line already shows them.
  if (result < 0) {
    conn.LogError(conn.LogLevel() == 1 ? head : std::string("<-- jxtsrl.") + function + "()",
                  result, msg);
  } else if (conn.LogLevel() > 1) {
    conn.LogFmt("<-- jxtsrl.%s(): Handle: %d; Msg(DataLen: %u; %s)", function, result,
                msg ? msg->DataLen : 0, TableSummary(conn, msg, true).c_str());
  }
}

const char* CompleteText(bool complete) {
  return complete ? "complete" : "not_complete";
}

} // namespace

// ---- Library lifetime ----

void LibraryStart() {
  std::lock_guard lock(gStartGuard);
  // A second start leaves the running library and its connections as they are.
  if (gConnections)
    return;
  InitJxtVocabulary();
  AcquireLogManager();
  gLogManagerHeld = true;
  char text[96];
  std::snprintf(text, sizeof text, "4.4.2.1213: supports UlsoBridge, protocol v%d.%d", 6, 84);
  Version() = text;
  // Set after the vocabulary, the log manager and the version text are ready, since a non-null
  // table tells Connections that no start is needed.
  gConnections = new TConnectionList();
  InstallChannelSecurity();
}

void LibraryEnd() {
  std::lock_guard lock(gStartGuard);
  if (gConnections) {
    // The connections go first, while channel security, the error texts and the log manager that
    // they may use are still in place.
    gConnections->Clear();
    delete gConnections;
    gConnections = nullptr;
  }
  RemoveChannelSecurity();
  FreeJxtErrorMsg();
  Version().clear();
  // Released last, after everything that could still want to write a log line.
  if (gLogManagerHeld) {
    gLogManagerHeld = false;
    ReleaseLogManager();
  }
}

// Starts the library on first use, so a caller needs no explicit start. The reference is valid
// until LibraryEnd. While the table is null this takes gStartGuard and must not be reached by code
// that already holds it.
TConnectionList& Connections() {
  if (!gConnections)
    LibraryStart();
  return *gConnections;
}

// For use in a catch block outside ConnectionCall. Without a connection no provider can be asked,
// so the result is the out-of-memory code or the critical code.
int32_t ExceptionResult(const char* function) {
  return HandledException(function, nullptr);
}

// The text changes only when an exception is handled on this thread; a call that fails with an
// ordinary result code leaves the earlier text standing. The pointer holds until the next such
// change.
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

// Once the lock is granted the handle is gone, whatever the result: the connection has left the
// table and is freed when the call returns. A connection whose state is not jxtOk is dropped
// without calling Disconnect, and that state is returned.
int32_t DoJxtDisconnect(int32_t idx) {
  return ConnectionCall(
      {"JxtDisconnect", idx, lockDisconnect, true},
      [](TConnection& conn) { conn.Log("--> jxtsrl.JxtDisconnect()"); },
      [](TConnection& conn, int32_t state) {
        int32_t result = state;
        if (result == jxtOk)
          result = conn.Disconnect();
        if (result != jxtOk || conn.LogLevel() > 1)
          conn.LogFmt("<-- jxtsrl.JxtDisconnect(): %d", result);
        return result;
      });
}

// ---- Structure ----

namespace {

int32_t StructureResult(uint32_t type, int32_t version) {
  switch (type) {
  case rtPositive:
    return jxtOk;
  case rtNotSupported:
    return jxtErrNotSupported;
  case rtTsUnavailable:
    return jxtErrTsUnavailable;
  // The requested version decides here: a synthesised reply gives jxtErrNotSupported for version 2
  // and jxtErrTradingSystem for version 0.
  case rtSynthesised:
    return version > 0 ? jxtErrNotSupported : jxtErrTradingSystem;
  default:
    return jxtErrTradingSystem;
  }
}

} // namespace

int32_t DoJxtStructure(int32_t idx, int32_t version, TJxtMsg** msg) {
  return ConnectionCall(
      {"JxtStructure", idx, lockExclusive, TakeOutputs(msg)},
      [&](TConnection& conn) { conn.LogFmt("--> jxtsrl.JxtStructure(%d)", version); },
      [&](TConnection& conn, int32_t state) {
        int32_t result = state;
        if (result == jxtOk) {
          // Queued refresh items lie in the same output buffer, and a request sent now would carry
          // them along. The caller has to refresh first.
          if (conn.RequestPending()) {
            result = jxtErrRequestPending;
          } else {
            // Versions 0 and 1 use the plain request, which carries no version number; from 2 on
            // the number travels in the extended request.
            if (version > 1)
              conn.OutBuf().WriteInt(version);
            TJxtMsg* reply = nullptr;
            result = conn.SendRequest(version > 1 ? rqStructureEx : rqStructure, reply);
            *msg = reply;
            if (result == jxtOk) {
              conn.CheckTerminatingReply();
              result = StructureResult(conn.ReplyType(), version);
            }
          }
        }
        if (result != jxtOk) {
          char head[64];
          std::snprintf(head, sizeof head, "<-- jxtsrl.JxtStructure(%d)", version);
          conn.LogError(head, result, *msg);
          return result;
        }
        const TJxtMsg* reply = *msg;
        // The name is taken only while none is known. The message begins with a four-byte length
        // and then the name; cookie lists are later built with it.
        if (conn.IfaceName().empty() && reply && reply->DataLen >= 4) {
          const uint32_t len = uint32_t(ReadLE(reply->Data));
          // The sum is made in 64 bits. In 32 bits a length of 0xFFFFFFFF plus 4 would wrap to 3
          // and pass the comparison.
          if (uint64_t(reply->DataLen) >= 4 + uint64_t(len))
            conn.SetIfaceName(std::string(reply->Data + 4, len));
        }
        if (conn.LogLevel() > 1)
          conn.LogFmt("<-- jxtsrl.JxtStructure(%d): Msg(DataLen: %u; IfaceName: '%s')", version,
                      reply ? reply->DataLen : 0, conn.IfaceName().c_str());
        return int32_t(jxtOk);
      });
}

// ---- Transactions ----

int32_t DoJxtExecTrans(const char* function, int32_t idx, const char* transName, const char* params,
                       char* errorMsg, int32_t clientIp, TJxtExecTransResult* reply) {
  // Tested here and not in the call frame, because a bad argument must also put a message into the
  // caller's buffer. The reply record is left as it was.
  if (!ValidName(transName) || !ValidParams(params)) {
    PutText(errorMsg, Localize("jxtsrl_LongParamsArg", ""));
    return jxtErrBadArgument;
  }
  // Taken before the lock, so the statistics cover the whole call.
  const timeval start = PreciseGetTickCount();
  ClearText(errorMsg);
  ClearReply(reply);
  const std::string name(transName);
  const std::string paramText(ParamsText(params));
  // The parameters of a password change or of a name on the secret list reach the log only as
  // "****"; the request itself uses the real text.
  const bool secret = SameText(name, "CHANGE_PASSWORD") || TParamList::IsSecretName(name);
  const std::string shown = secret ? "****" : paramText;
  const std::string ip = DottedIp(clientIp);
  // A refused call answers in the thread's holder: the running call owns the connection's.
  auto busy = [&](const std::string& language) {
    const std::string text = GetJxtErrorMsg(jxtErrLocked, language);
    PutText(errorMsg, text);
    if (reply) {
      TTransactionResult& holder = ThreadHolder();
      holder.Setup(jxtErrLocked, text.data(), text.size(), true);
      holder.Fill(reply);
    }
  };
  auto enter = [&](TConnection& conn) {
    conn.LogFmt("--> jxtsrl.%s('%s', '%s', ip=%s)", function, name.c_str(), shown.c_str(),
                ip.c_str());
  };
  auto body = [&](TConnection& conn, int32_t state) {
    int32_t result = state;
    TJxtMsg* msg = nullptr;
    if (result == jxtOk) {
      // A client address of zero selects the plain request type, any other value the type that
      // carries the address.
      result = conn.TarvoExecute(clientIp != 0 ? rqTransactionIp : rqTransaction, name, paramText,
                                 {}, msg, 0, clientIp);
      if (result == jxtOk) {
        conn.CheckTerminatingReply();
        result = ReplyResult(conn.ReplyType());
        // The new password is the second blank-padded field of ten characters, at positions 10 to
        // 19. From "OLD1      NEW22     " the substring is "NEW22     ", trimmed to "NEW22"; a
        // field of blanks gives an empty password. It is stored only after the server accepted the
        // change.
        if (result == jxtOk && SameText(name, "CHANGE_PASSWORD") && paramText.size() > 10) {
          std::string password = paramText.substr(10, 10);
          const auto first = password.find_first_not_of(' ');
          const auto last = password.find_last_not_of(' ');
          password = first == std::string::npos ? "" : password.substr(first, last - first + 1);
          conn.SetNewPassword(password);
        }
      }
    }
    // The server's own text is preferred. Without a message the library's text for the result code
    // is used, in the connection's language.
    const std::string text = msg ? MsgText(msg) : GetJxtErrorMsg(result, conn.Language());
    PutText(errorMsg, text);
    // The lock is held, so the connection's holder belongs to this call. The reply filled from it
    // points to data that lasts until the holder is set up again.
    TTransactionResult& holder = conn.TransResult();
    holder.Setup(result, text.data(), text.size(), true);
    holder.Fill(reply);

    const std::string summary = holder.ParseTransactionResult();
    if (conn.LogLevel() >= 2)
      conn.LogFmt("<-- jxtsrl.%s(): %d: %s", function, result, summary.c_str());
    else if (conn.LogLevel() == 1 && result != jxtOk)
      conn.LogFmt("<-- jxtsrl.%s('%s', '%s', ip=%s): %d: %s", function, name.c_str(), shown.c_str(),
                  ip.c_str(), result, summary.c_str());

    // Only calls that got an answer from the trading system are counted; a lost connection or a
    // bad reply would distort the timings.
    if (conn.StatsLog() &&
        (result == jxtOk || result == jxtErrTsRejected || result == jxtErrTradingSystem)) {
      TBridgeTimings& t = conn.Timings();
      // Must come before the differences below, which split the total into neighbouring parts.
      // With times of 100, 80, 50 and 30 the logged parts are 20, 30, 20 and 30, which add up to
      // 100 again.
      t.EndRequest(start);
      conn.StatsLog()->LogExecute(
          name, uint32_t(t.FullExecTime), uint32_t(t.FullExecTime - t.LastTripTime),
          uint32_t(t.LastTripTime - t.KQAPExecTime), uint32_t(t.KQAPExecTime - t.LoktExecTime),
          uint32_t(t.LoktExecTime));
    }
    return result;
  };
  // The frame says "valid" because the arguments were checked at the top of the function.
  return ConnectionCall({function, idx, lockExclusive, true}, enter, body, busy);
}

// ---- Tables ----

int32_t DoJxtOpenTable(int32_t idx, const char* tableName, const char* params, int32_t complete,
                       TJxtMsg** msg) {
  // Evaluated before the name is copied, because a null table name cannot be turned into a
  // std::string.
  const bool valid = ValidName(tableName) && ValidParams(params) && TakeOutputs(msg);
  const std::string name(valid ? tableName : "");
  const std::string paramText(ParamsText(params));
  return ConnectionCall(
      {"JxtOpenTable", idx, lockExclusive, valid},
      [&](TConnection& conn) {
        conn.LogFmt("--> jxtsrl.JxtOpenTable('%s', '%s', %s)", name.c_str(), paramText.c_str(),
                    CompleteText(complete));
      },
      [&](TConnection& conn, int32_t state) {
        int32_t result = state;
        if (result == jxtOk) {
          TJxtMsg* reply = nullptr;
          const int32_t rc =
              conn.TarvoExecute(rqOpenTable, name, paramText, {}, reply, complete ? 1 : 0, 0);
          result = OpenReply(conn, rc, reply, name, paramText, msg);
        }
        LogOpenResult(conn, "JxtOpenTable", result, *msg,
                      "<-- jxtsrl.JxtOpenTable('" + name + "', '" + paramText + "', " +
                          CompleteText(complete) + ")");
        return result;
      });
}

int32_t DoJxtOpenTableAtSnapshot(int32_t idx, const char* tableName, const char* params,
                                 const void* snapshot, int32_t snapshotLen, TJxtMsg** msg) {
  // Without a snapshot this is an ordinary open that does not ask for a complete table, and it
  // appears in the log as JxtOpenTable.
  if (!snapshot)
    return DoJxtOpenTable(idx, tableName, params, 0, msg);
  const bool valid = ValidName(tableName) && ValidParams(params) && ValidSnapshotLen(snapshotLen) &&
                     TakeOutputs(msg);
  const std::string name(valid ? tableName : "");
  const std::string paramText(ParamsText(params));
  return ConnectionCall(
      {"JxtOpenTableAtSnapshot", idx, lockExclusive, valid},
      [&](TConnection& conn) {
        conn.LogFmt("--> jxtsrl.JxtOpenTableAtSnapshot('%s', '%s', 0x%016" PRIXPTR ", %d)",
                    name.c_str(), paramText.c_str(), uintptr_t(snapshot), snapshotLen);
      },
      [&](TConnection& conn, int32_t state) {
        int32_t result = state;
        if (result == jxtOk) {
          // Holds the caller's snapshot for this call only. The connection's own cookies are not
          // replaced; in cookie mode OpenReply adds just the newly opened table to them.
          TCookieList temporary(conn.SessionID(), conn.IfaceName());
          if (!temporary.Load(static_cast<const char*>(snapshot), std::size_t(snapshotLen))) {
            result = jxtErrBadArgument;
          } else {
            if (conn.LogLevel() > 1)
              conn.Log(temporary.Dump());
            // Name and parameters must both match, since one table may be open several times with
            // different parameters.
            const TCookieRec* found = temporary.Find(name, paramText);
            if (found) {
              if (conn.LogLevel() > 1)
                conn.Log("    table found: cookie=\"" + found->TableCookie + "\"");
              TJxtMsg* reply = nullptr;
              const int32_t rc = conn.TarvoExecute(rqOpenTableAtSnapshot, name, paramText,
                                                   found->TableCookie, reply, 1, 0);
              result = OpenReply(conn, rc, reply, name, paramText, msg);
            } else {
              // The table is not in the snapshot, so no request is sent. The explanation is stored
              // as a reply of the connection, which lets the caller read it like a server message.
              result = jxtErrTradingSystem;
              *msg = conn.StoreReplyStr(conn.Localize("jxtsrl_NoTableInSnap"));
            }
          }
        }
        // The table is asked for complete, as the open of a table found in the snapshot is.
        LogOpenResult(conn, "JxtOpenTableAtSnapshot", result, *msg,
                      "<-- jxtsrl.JxtOpenTableAtSnapshot('" + name + "', '" + paramText + "', " +
                          CompleteText(true) + ")");
        return result;
      });
}

// Only queues the table; the server sees it when DoJxtRefresh sends the buffer. There is no entry
// line because the refresh logs the whole queue.
int32_t DoJxtAddTable(int32_t idx, int32_t hTable, int32_t ref) {
  return ConnectionCall(
      {"JxtAddTable", idx, lockExclusive, true}, nullptr, [&](TConnection& conn, int32_t state) {
        int32_t result = state;
        if (result == jxtOk) {
          TCookieRec* entry = nullptr;
          if (conn.CookieMode()) {
            // In cookie mode the handle must name an entry that exists, is in use and may be
            // refreshed, since its index and cookie are needed below.
            entry = conn.Cookies().Entry(hTable);
            if (!entry || entry->Free() || !(entry->TableFlags & kTableRefreshable))
              result = jxtErrBadTable;
          }
          if (result == jxtOk) {
            TOutStream& out = conn.OutBuf();
            // Remembered so that an entry that does not fit can be removed as a whole.
            const int64_t before = out.Position();
            out.WriteInt(hTable);
            out.WriteInt(ref);
            if (entry) {
              // An entry is handle, reference, index byte and cookie as a short string: with a
              // cookie of 5 bytes, 4 + 4 + 1 + 1 + 5 = 15 bytes. OpenReply admits only indexes up
              // to 255 and cookies up to 255 bytes, so both fit. RefreshTrace reads this layout
              // back and must change with it.
              out.WriteByte(uint8_t(entry->TableIndex));
              out.WriteShortStr(entry->TableCookie);
              ++entry->CallCount;
            }
            if (out.Position() >= kMaxRefreshRequest) {
              // Only the new entry is dropped and its call count undone. The tables queued before
              // it stay and can still be refreshed.
              out.Truncate(before);
              if (entry)
                --entry->CallCount;
              result = jxtErrCritical;
            }
          }
        }
        if (result != jxtOk && conn.LogLevel() > 0)
          conn.LogFmt("<-- jxtsrl.JxtAddTable(%d = '%s', 0x%x): %d", hTable,
                      conn.Cookies().GetTableName(hTable).c_str(), unsigned(ref), result);
        return result;
      });
}

namespace {

// The cookies after a new-mode refresh reply's data: a count, then per table its handle
// and its cookie as a short string.
bool ApplyRefreshCookies(TConnection& conn, std::string_view trailer, uint32_t dataSize) {
  // A reply without cookies is valid and leaves the stored ones as they are.
  if (trailer.empty())
    return true;
  const char* p = trailer.data();
  int64_t left = int64_t(trailer.size());
  try {
    const int32_t count = TUlsoBuffer::ReadInt(p, left);
    if (count < 0)
      return false;
    // The whole trailer is read before the first cookie is applied, so a cut or overlong trailer
    // changes nothing in the connection's list.
    std::vector<std::pair<int32_t, std::string>> cookies;
    for (int32_t i = 0; i < count; ++i) {
      const int32_t handle = TUlsoBuffer::ReadInt(p, left);
      cookies.emplace_back(handle, TUlsoBuffer::ReadShortStr(p, left));
    }
    if (left != 0)
      return false;
    // The data size is spread evenly over the tables, since the reply gives one total: 1000 bytes
    // for 3 tables count as 333 each. The test for an empty list avoids a division by zero.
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
  // Steps from entry to entry for as long as a full handle and reference remain.
  while (at + 8 <= size) {
    const int32_t handle = ReadLE(p + at);
    const int32_t ref = ReadLE(p + at + 4);
    int64_t next = at + 8;
    std::string cookie;
    if (conn.CookieMode()) {
      if (at + 10 > size)
        break;
      // Byte 8 of an entry is the table index and byte 9 the cookie's length. For an entry at 0
      // with a length of 5, the cookie covers bytes 10 to 14 and the next entry starts at 15. The
      // unsigned cast keeps lengths above 127 positive.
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
  // Bytes that do not form a whole entry stop the walk and are reported instead of being read past
  // the end.
  if (at != size)
    text += ": length mismatch: " + std::to_string(size) + " bytes";
  return text;
}

} // namespace

int32_t DoJxtRefresh(int32_t idx, TJxtMsg** msg) {
  const timeval start = PreciseGetTickCount();
  return ConnectionCall(
      {"JxtRefresh", idx, lockExclusive, TakeOutputs(msg)}, nullptr,
      [&](TConnection& conn, int32_t state) {
        int32_t result = state;
        bool logged = false;
        if (result == jxtOk) {
          TOutStream& out = conn.OutBuf();
          // No table was queued, so there is nothing to ask and the server is not contacted.
          if (!conn.RequestPending()) {
            result = jxtErrEmptyRefresh;
          } else {
            // The trace has to be taken before the end mark is written; the mark's four bytes
            // would otherwise show up as a length mismatch.
            if (conn.LogLevel() > 1) {
              conn.Log(RefreshTrace(conn, out));
              logged = true;
            }
            // Ends the list: -1 stands where the next handle would be.
            out.WriteInt(-1);
            TJxtMsg* reply = nullptr;
            result = conn.SendRequest(rqRefresh, reply);
            *msg = reply;
            if (result == jxtOk) {
              conn.CheckTerminatingReply();
              const uint32_t type = conn.ReplyType();
              if (type == rtBadDataSize)
                result = jxtErrCritical;
              else if (type == rtTsUnavailable)
                result = jxtErrTsUnavailable;
              else if (type != rtPositive)
                result = jxtErrTradingSystem;
              // A reply of at least four bytes holds the table count, so the subtraction below
              // cannot wrap around. What remains is the size of the table data alone.
              if (result == jxtOk && conn.CookieMode() && reply->DataLen > 3) {
                // If the cookies cannot be applied the refresh fails as a whole, and a short
                // explanation replaces the data the caller would have received.
                if (!ApplyRefreshCookies(conn, conn.ReplyTrailer(), reply->DataLen - 4)) {
                  result = jxtErrCritical;
                  *msg = conn.StoreReplyStr("Invalid refresh cookies received");
                }
              }
            }
          }
        }
        // Reached without a trace when nothing was queued or the connection was not usable, so the
        // log still shows that the call was made.
        if (!logged && conn.LogLevel() > 1)
          conn.Log("--> jxtsrl.JxtRefresh()");
        if (result != jxtOk) {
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
        return int32_t(jxtOk);
      });
}

int32_t DoJxtCloseTable(int32_t idx, int32_t hTable) {
  return ConnectionCall(
      {"JxtCloseTable", idx, lockExclusive, true},
      [&](TConnection& conn) {
        conn.LogFmt("--> jxtsrl.JxtCloseTable(%d = '%s')", hTable,
                    conn.Cookies().GetTableName(hTable).c_str());
      },
      [&](TConnection& conn, int32_t state) {
        // Read before the close, after which the cookie list may no longer know the name that the
        // error line needs.
        const std::string name = conn.Cookies().GetTableName(hTable);
        int32_t result = state;
        // In cookie mode a close concerns only the local list, so it also works after a rejection
        // or while the trading system is unavailable. Otherwise the server has to be asked and the
        // state must be jxtOk.
        if (result == jxtOk ||
            (conn.CookieMode() && (result == jxtErrRejected || result == jxtErrTsUnavailable))) {
          // A queued refresh may name this very table, and its entry in the buffer cannot be taken
          // out singly.
          if (conn.RequestPending()) {
            result = jxtErrRequestPending;
          } else if (conn.CookieMode()) {
            result = conn.Cookies().CloseTable(hTable);
          } else {
            conn.OutBuf().WriteInt(hTable);
            TJxtMsg* reply = nullptr;
            result = conn.SendRequest(rqCloseTable, reply);
            if (result == jxtOk) {
              conn.CheckTerminatingReply();
              result = conn.ReplyType() == rtOk ? jxtOk : jxtErrBadTable;
            }
          }
        }
        if (conn.LogLevel() >= 2)
          conn.LogFmt("<-- jxtsrl.JxtCloseTable(): %d", result);
        else if (conn.LogLevel() == 1 && result != jxtOk)
          conn.LogFmt("<-- jxtsrl.JxtCloseTable(%d = '%s'): %d", hTable, name.c_str(), result);
        return result;
      });
}

// The connection's state is ignored, so a buffer can be freed after the connection is lost.
// Messages received earlier must not be used after this call.
int32_t DoJxtFreeBuffer(int32_t idx) {
  return ConnectionCall({"JxtFreeBuffer", idx, lockExclusive, true}, nullptr,
                        [](TConnection& conn, int32_t) {
                          conn.FreeBuffer();
                          if (conn.LogLevel() > 1)
                            conn.Log("<-- jxtsrl.JxtFreeBuffer(): 0");
                          return int32_t(jxtOk);
                        });
}

// ---- Snapshots ----

int32_t DoJxtGetSnapshot(int32_t idx, void** snapshot, int32_t* len) {
  return ConnectionCall(
      {"JxtGetSnapshot", idx, lockExclusive, TakeOutputs(snapshot, len)},
      [](TConnection& conn) { conn.Log("--> jxtsrl.JxtGetSnapshot()"); },
      [&](TConnection& conn, int32_t state) {
        int32_t result = state;
        TJxtMsg* reply = nullptr;
        // Saving the local cookies needs no server, so cookie mode accepts the same two failed
        // states as closing a table does.
        if (result == jxtOk ||
            (conn.CookieMode() && (result == jxtErrRejected || result == jxtErrTsUnavailable))) {
          if (conn.RequestPending()) {
            result = jxtErrRequestPending;
          } else if (conn.CookieMode()) {
            std::string blob;
            conn.Cookies().Save(blob, &conn.PreciseClock());
            // The bytes move into the connection first and the pointer is taken afterwards, since
            // a move may change their address. The caller's pointer holds until the next snapshot
            // call or the disconnect.
            conn.SnapshotBuffer = std::move(blob);
            *len = int32_t(conn.SnapshotBuffer.size());
            *snapshot = conn.SnapshotBuffer.data();
            // Replaces a state such as jxtErrRejected: the snapshot was made, so the call
            // succeeds.
            result = jxtOk;
          } else {
            result = conn.SendRequest(rqGetSnapshot, reply);
            if (result == jxtOk) {
              conn.CheckTerminatingReply();
              // Only a success reply carries a snapshot; an error text is not one.
              const uint32_t type = conn.ReplyType();
              if (type != rtOk)
                result = type == rtTsUnavailable ? jxtErrTsUnavailable
                         : type == rtBadDataSize ? jxtErrCritical
                                                 : jxtErrTradingSystem;
              else if (!reply || reply->DataLen < 1 || reply->DataLen > uint32_t(kMaxSnapshotLen))
                result = jxtErrCritical;
              if (result == jxtOk && reply) {
                // Copied out of the reply, so the snapshot outlives the next request, which may
                // reuse the reply's memory.
                conn.SnapshotBuffer.assign(reply->Data, reply->DataLen);
                *len = int32_t(reply->DataLen);
                *snapshot = conn.SnapshotBuffer.data();
              }
            }
          }
        }
        if (result != jxtOk)
          conn.LogError("<-- jxtsrl.JxtGetSnapshot()", result, reply);
        else if (conn.LogLevel() > 1)
          conn.LogFmt("<-- jxtsrl.JxtGetSnapshot(): Len: %d", *len);
        return result;
      });
}

namespace {

int32_t SetSnapshotResult(uint32_t type, bool cookieMode) {
  switch (type) {
  case rtOk:
    return jxtOk;
  case rtBadRequest:
    return jxtErrBadArgument;
  case rtTsUnavailable:
    return jxtErrTsUnavailable;
  case rtNotSupported:
    // In cookie mode the positions live in the client's list, so a server that does not know the
    // request is no obstacle and DoJxtSetSnapshot goes on to install the cookies. Otherwise the
    // server had to take the snapshot, and the call fails.
    return cookieMode ? jxtOk : jxtErrTradingSystem;
  default:
    return jxtErrTradingSystem;
  }
}

} // namespace

int32_t DoJxtSetSnapshot(int32_t idx, const void* snapshot, int32_t snapshotLen, char* errorMsg) {
  return ConnectionCall(
      {"JxtSetSnapshot", idx, lockExclusive,
       snapshot && ValidSnapshotLen(snapshotLen) && ClearText(errorMsg)},
      [&](TConnection& conn) {
        conn.LogFmt("--> jxtsrl.JxtSetSnapshot(0x%016" PRIXPTR ", %d)", uintptr_t(snapshot),
                    snapshotLen);
      },
      [&](TConnection& conn, int32_t state) {
        int32_t result = state;
        if (result == jxtOk) {
          if (conn.RequestPending()) {
            result = jxtErrRequestPending;
          } else {
            // The snapshot is loaded aside and replaces the connection's cookies only after the
            // request has succeeded. A failure at an earlier step leaves the open tables as they
            // were.
            TCookieList temporary(conn.SessionID(), conn.IfaceName());
            if (conn.CookieMode()) {
              if (!temporary.Load(static_cast<const char*>(snapshot), std::size_t(snapshotLen))) {
                result = jxtErrBadArgument;
                PutText(errorMsg, conn.Localize("jxtsrl_InvalidSeqNums"));
              } else if (conn.LogLevel() > 1) {
                conn.Log(temporary.Dump());
              }
            } else {
              // Outside cookie mode the client cannot read the snapshot's state, so the bytes go
              // to the server unchanged.
              conn.OutBuf().WriteBytes(snapshot, std::size_t(snapshotLen));
            }
            if (result == jxtOk) {
              TJxtMsg* reply = nullptr;
              result = conn.SendRequest(rqSetSnapshot, reply);
              if (result == jxtOk) {
                conn.CheckTerminatingReply();
                result = SetSnapshotResult(conn.ReplyType(), conn.CookieMode());
                if (result == jxtOk && conn.CookieMode())
                  conn.Cookies().Assign(temporary);
                else if (result != jxtOk && reply)
                  PutText(errorMsg, MsgText(reply));
              }
            }
          }
        }
        if (result != jxtOk) {
          // Fills the message only if it is still empty, so a more exact text from the server or
          // from the snapshot check is not overwritten by the general one.
          if (errorMsg && errorMsg[0] == '\0')
            PutText(errorMsg, GetJxtErrorMsg(result, conn.Language()));
          if (conn.LogLevel() == 1)
            conn.LogFmt("<-- jxtsrl.JxtSetSnapshot(0x%016" PRIXPTR ", %d): %d: %s",
                        uintptr_t(snapshot), snapshotLen, result, errorMsg ? errorMsg : "");
          else if (conn.LogLevel() >= 2)
            conn.LogFmt("<-- jxtsrl.JxtSetSnapshot(): %d: %s", result, errorMsg ? errorMsg : "");
        } else if (conn.LogLevel() > 1) {
          conn.LogFmt("<-- jxtsrl.JxtSetSnapshot(): %d", result);
        }
        return result;
      });
}

// Lists the tables of a snapshot without asking the server, so it also works when the state is not
// jxtOk. The result is the number of tables, or a negative code.
int32_t DoJxtGetTablesFromSnapshot(int32_t idx, const void* snapshot, int32_t len,
                                   TJxtSnapTable** snapTables) {
  return ConnectionCall({"JxtGetTablesFromSnapshot", idx, lockExclusive,
                         snapshot && ValidSnapshotLen(len) && TakeOutputs(snapTables)},
                        nullptr, [&](TConnection& conn, int32_t) {
                          TCookieList temporary(conn.SessionID(), conn.IfaceName());
                          if (!temporary.Load(static_cast<const char*>(snapshot), std::size_t(len)))
                            return int32_t(jxtErrBadArgument);
                          // The records below point to strings inside this copy, so it is kept in
                          // the connection. The next call replaces copy and records together, and
                          // the caller's earlier pointers end with them.
                          conn.SnapshotCopy.Assign(temporary);
                          conn.SnapTables.clear();
                          // Each record carries its position in the list, and entries with a
                          // negative index are left out without renumbering. If the second of
                          // three is unused, the records show 0 and 2 and the call returns 2.
                          for (int32_t i = 0; i < conn.SnapshotCopy.Count(); ++i) {
                            const TCookieRec* entry = conn.SnapshotCopy.Entry(i);
                            if (entry->TableIndex < 0)
                              continue;
                            conn.SnapTables.push_back(TJxtSnapTable{i, entry->TableName.c_str(),
                                                                    entry->TableParams.c_str()});
                          }
                          *snapTables = conn.SnapTables.empty() ? nullptr : conn.SnapTables.data();
                          return int32_t(conn.SnapTables.size());
                        });
}

// ---- External data, boards, server information ----

int32_t DoJxtGetExtDataRange(int32_t idx, const char* dataSetName, const char* extFileName,
                             uint32_t dataOffset, uint32_t dataSize, TJxtMsg** msg) {
  return ConnectionCall(
      {"JxtGetExtData", idx, lockExclusive,
       ValidName(dataSetName) && ValidName(extFileName) && TakeOutputs(msg)},
      [&](TConnection& conn) {
        conn.LogFmt("--> jxtsrl.JxtGetExtData('%s', '%s', ofs=%u, size=%u)", dataSetName,
                    extFileName, dataOffset, dataSize);
      },
      [&](TConnection& conn, int32_t state) {
        int32_t result = state;
        if (result == jxtOk) {
          // Offset and size both zero ask for the whole file; either of them non-zero turns the
          // call into a range request.
          const uint32_t type = dataOffset != 0 || dataSize != 0 ? rqExtDataRange : rqExtData;
          TJxtMsg* reply = nullptr;
          // The casts keep the bits: an offset of 3000000000 travels as -1294967296, which is the
          // same four bytes.
          result = conn.TarvoExecute(type, dataSetName, extFileName, {}, reply, int32_t(dataOffset),
                                     int32_t(dataSize));
          *msg = reply;
          if (result == jxtOk) {
            conn.CheckTerminatingReply();
            const uint32_t replyType = conn.ReplyType();
            // Singled out here because ReplyResult would turn rtNotSupported into a general
            // trading-system error.
            result = replyType == rtNotSupported ? jxtErrNotSupported : ReplyResult(replyType);
          }
        }
        if (result != jxtOk) {
          // Large enough for two names of 255 characters, two ten-digit numbers and the fixed
          // text.
          char head[640];
          std::snprintf(head, sizeof head, "<-- jxtsrl.JxtGetExtData('%s', '%s', ofs=%u, size=%u)",
                        dataSetName, extFileName, dataOffset, dataSize);
          conn.LogError(conn.LogLevel() == 1 ? head : "<-- jxtsrl.JxtGetExtData()", result, *msg);
        } else if (conn.LogLevel() > 1) {
          conn.LogFmt("<-- jxtsrl.JxtGetExtData(): Msg(DataLen: %u)", (*msg)->DataLen);
        }
        return result;
      });
}

int32_t DoJxtSelectBoards(int32_t idx, const char* boardList, char* resultMsg) {
  // The scan stops at 65536 characters, so a longer list shows up as exactly that length and is
  // refused. Null and an empty list count as length zero and are refused as well.
  const std::size_t len = boardList ? EStrLLen(boardList, 65536) : 0;
  if (len < 1 || len > 65535) {
    PutText(resultMsg, Localize("jxtsrl_LongParamsArg", ""));
    return jxtErrBadArgument;
  }
  ClearText(resultMsg);
  const std::string boards(boardList, len);
  return ConnectionCall(
      {"JxtSelectBoards", idx, lockExclusive, true},
      [&](TConnection& conn) { conn.LogFmt("--> jxtsrl.JxtSelectBoards('%s')", boards.c_str()); },
      [&](TConnection& conn, int32_t state) {
        int32_t result = state;
        if (result == jxtOk) {
          // Board selection exists only in cookie mode; elsewhere the call ends without a request.
          if (!conn.CookieMode()) {
            result = jxtErrNotSupported;
          } else {
            TJxtMsg* reply = nullptr;
            result = conn.TarvoExecute(rqSelectBoards, boards, {}, {}, reply, 0, 0);
            if (reply)
              PutText(resultMsg, MsgText(reply));
            if (result == jxtOk) {
              conn.CheckTerminatingReply();
              result = ReplyResult(conn.ReplyType());
              // Recorded only after the server accepted the list, so the connection does not
              // remember boards that were refused.
              if (result == jxtOk)
                conn.AddBoards(boards);
            }
          }
        }
        if (result != jxtOk)
          conn.LogFmt("<-- jxtsrl.JxtSelectBoards(): %d", result);
        else if (conn.LogLevel() > 1)
          conn.Log("<-- jxtsrl.JxtSelectBoards(): JXT_OK");
        return result;
      });
}

int32_t DoJxtConnectionStats(int32_t idx, TJxtConnStats* stats) {
  return ConnectionCall(
      {"JxtConnectionStats", idx, lockShared, stats && stats->Size >= 24}, nullptr,
      [&](TConnection& conn, int32_t state) {
        // Without a connection the caller's record stays untouched. Other states still fill it, so
        // counters can be read while the connection is in trouble.
        if (state == jxtErrNotConnected)
          return state;
        // Never beyond the record this library knows, whatever Size claims.
        const std::size_t size =
            std::min<std::size_t>(std::size_t(stats->Size), sizeof(TJxtConnStats));
        // The first four bytes are the caller's Size and are kept; everything after them is
        // cleared up to the known length.
        std::memset(reinterpret_cast<char*>(stats) + 4, 0, size - 4);
        // Filled completely here and then copied in part, so the code need not ask for each field
        // whether the caller's record has it. In Properties bit 1 is set each time: an encrypted,
        // unsigned channel that is reconnecting gives 1 + 2 + 8 = 11.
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
        // At most 63 characters are copied, and the zeroed record supplies the terminator.
        std::memcpy(filled.ServerName, name.data(), std::min<std::size_t>(name.size(), 63));
        // Two record lengths are served. A caller with Size 60 gets only the first 24 bytes filled
        // and the rest up to 60 cleared; from 104 on the full 104 bytes are filled.
        const std::size_t copied = size >= 104 ? 104 : 24;
        std::memcpy(reinterpret_cast<char*>(stats) + 4, reinterpret_cast<const char*>(&filled) + 4,
                    copied - 4);
        return state;
      });
}

namespace {

// Days since 1899-12-30 (UTC) as Unix seconds.
int64_t DateTimeToUnix(double days) {
  // 25569 is the number of days from 1899-12-30 to 1970-01-01, so 25569.5 gives 43200. Rounding
  // removes the small error of a day fraction. An unset date of 0 gives -2209161600 and not 0.
  return int64_t(std::llround((days - 25569.0) * 86400.0));
}

// Stores pointers and copies no text, so `from` must stay unchanged for as long as the caller
// reads the record.
void CopyPerson(const TConnCertPersonInfo& from, TJxtCertAltName& to) {
  to.Subject = from.Subject.c_str();
  to.OrganizationName = from.OrganizationName.c_str();
  to.Surname = from.SurName.c_str();
  to.Description = from.Description.c_str();
}

// The record points into `info`, which the connection keeps until the next call.
void CopyCertInfo(const TConnCertInfo& info, TJxtConnCertificate& cert) {
  // Without certificate data the record stays all zero, as the caller cleared it. Converting the
  // dates would have put non-zero values there.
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
  // Capped before the change to a signed type, where a larger length would turn negative.
  cert.CertEncoded.len = int32_t(std::min<uint32_t>(info.CertEncoded.len, INT32_MAX));
  cert.CertEncoded.buf = info.CertEncoded.buf;
}

} // namespace

int32_t DoJxtConnectionCerts(int32_t idx, TJxtConnCertificate* myCert,
                             TJxtConnCertificate* serverCert) {
  return ConnectionCall(
      {"JxtConnectionCerts", idx, lockExclusive, true},
      [&](TConnection& conn) {
        conn.LogFmt("--> jxtsrl.JxtConnectionCerts(my=0x%016" PRIXPTR ", server=0x%016" PRIXPTR ")",
                    uintptr_t(myCert), uintptr_t(serverCert));
      },
      [&](TConnection& conn, int32_t state) {
        // Either record may be left out by passing null. When the state is not jxtOk, neither is
        // written to.
        if (state == jxtOk) {
          // Certificate information comes from the channel providers; without one it stays
          // zero.
          if (myCert) {
            std::memset(myCert, 0, sizeof *myCert);
            CopyCertInfo(conn.MyCert(), *myCert);
          }
          if (serverCert) {
            std::memset(serverCert, 0, sizeof *serverCert);
            CopyCertInfo(conn.ServerCert(), *serverCert);
          }
        }
        if (state != jxtOk) {
          char head[96];
          std::snprintf(head, sizeof head,
                        "<-- jxtsrl.JxtConnectionCerts(my=0x%016" PRIXPTR ", server=0x%016" PRIXPTR
                        ")",
                        uintptr_t(myCert), uintptr_t(serverCert));
          conn.LogError(conn.LogLevel() == 1 ? head : "<-- jxtsrl.JxtConnectionCerts()", state,
                        nullptr);
        } else if (conn.LogLevel() > 1) {
          conn.LogFmt("<-- jxtsrl.JxtConnectionCerts(): %d", state);
        }
        return state;
      });
}

int32_t DoJxtConnectionStatus(int32_t idx) {
  // No lock: the state is read inside the table's guard and the connection is not touched.
  TConnectionItem* item = nullptr;
  // With lockNone there is nothing to release, so no TCallLock is used, and `item` only satisfies
  // the signature and is not read.
  return Connections().Acquire(idx, item, lockNone);
}

int32_t DoJxtGetServInfo(int32_t idx, void** servInfo, int32_t* len) {
  return ConnectionCall(
      {"JxtGetServInfo", idx, lockExclusive, TakeOutputs(servInfo, len)},
      [](TConnection& conn) { conn.Log("--> jxtsrl.JxtGetServInfo()"); },
      [&](TConnection& conn, int32_t state) {
        int32_t result = state;
        TJxtMsg* reply = nullptr;
        if (result == jxtOk) {
          result = conn.SendRequest(rqServInfo, reply);
          if (result == jxtOk) {
            conn.CheckTerminatingReply();
            // Any reply type but rtOk is reported as "not supported", without telling the reasons
            // apart.
            if (conn.ReplyType() != rtOk) {
              result = jxtErrNotSupported;
            } else if (!reply || conn.ReplyLength() < 71 || reply->DataLen < 8) {
              result = jxtErrCritical;
            } else {
              *len = int32_t(reply->DataLen);
              *servInfo = reply->Data;
              // The second integer of the reply is the session number. Cookie lists built later
              // get it, so snapshots are loaded against the session that is now known.
              conn.SetSessionID(ReadLE(reply->Data + 4));
            }
          }
        }
        if (result != jxtOk)
          conn.LogError("<-- jxtsrl.JxtGetServInfo()", result, reply);
        else if (conn.LogLevel() > 1)
          conn.LogFmt("<-- jxtsrl.JxtGetServInfo(): Len = %d", *len);
        return result;
      });
}

const char* DoJxtGetVersion() {
  // Called for its side effect: it starts the library if necessary, and the version text is set
  // during the start. The returned pointer must not be used after LibraryEnd, which clears that
  // text.
  Connections();
  return Version().c_str();
}

const char* DoJxtErrorMsg(int32_t errCode, const char* language) {
  // A null language becomes the empty text, and the scan is limited to 256 characters.
  const std::string lang =
      language ? NormalizeLanguage(std::string_view(language, EStrLLen(language, 256))) : "";
  return AnsiGetJxtErrorMsg(errCode, lang);
}

} // namespace jxtsrl
