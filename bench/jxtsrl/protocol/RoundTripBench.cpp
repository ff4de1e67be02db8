// Round trips through the exported functions on loopback. JxtRefresh against a small
// responder process that answers every refresh with a prepared body of the chosen size
// (plain or zlib-compressed), beside the same packets over a plain socket with inflate, and
// plain zlib inflate and memcpy of the same bytes;
// JxtExecTrans against the local exchange, with median and 99th percentile.

#include "jxtsrl/jxtsrl.h"
#include "tests/support/ExchangeSim.h"
#include "tests/support/JxtLibrary.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The benchmarks share one loaded library, so loading it is not part of any timed loop.
tt_test::JxtLibrary& Lib() {
  return tt_test::JxtLibrary::Shared(JXTSRL_LIBRARY);
}

// Row-like text: fixed-width records of binary fields (tags, lengths, prices, volumes and
// times that move from row to row) beside text codes, about as compressible as real table
// data. Every field is appended with its own length: the binary ones hold zero bytes.
std::string Rows(std::size_t size) {
  static const char* const kBoards[] = {"CETS", "TQBR", "SMAL", "EQOB"};
  static const char* const kCodes[] = {"USD000UTSTOM", "EUR_RUB__TOM", "SBER        ",
                                       "GAZP        ", "LKOH        ", "CNYRUB_TOM  "};
  std::string text;
  text.reserve(size + 256);
  // A fixed start value makes the text repeatable. This matters because the responder process and
  // the benchmark process each build their own copy of a body.
  uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short cycles, so they are dropped before the
    // callers take remainders.
    return state >> 8;
  };
  auto put = [&text](const void* p, std::size_t n) { text.append(static_cast<const char*>(p), n); };
  int32_t price = 9263000;
  int64_t time = 36000000;
  // A record is 56 bytes, so the loop overshoots by less than the 256 bytes reserved. For 1024
  // bytes it writes 19 records, 1064 bytes, and the resize below cuts the rest.
  for (uint32_t n = 0; text.size() < size; ++n) {
    const uint8_t tag[5] = {18, 80, 0, 0, 0};
    put(tag, sizeof tag);
    put(kBoards[next() % 4], 4);
    put(kCodes[next() % 6], 12);
    put(&n, 4);
    // A random walk in steps from -100 to 100: a remainder of 0 gives -100, one of 200 gives +100.
    // Neighbouring prices therefore share their high bytes.
    price += int32_t(next() % 201) - 100;
    put(&price, 4);
    const uint32_t volume = next() % 100000;
    put(&volume, 4);
    time += next() % 5000;
    put(&time, 8);
    const char side = (next() & 1) ? 'B' : 'S';
    put(&side, 1);
    char account[16];
    const int len =
        std::snprintf(account, sizeof account, "MB%04u %07u", next() % 50, next() % 10000000);
    put(account, std::size_t(len));
  }
  text.resize(size);
  return text;
}

std::string Compressed(const std::string& data) {
  // len goes in as the capacity, here zlib's worst case, and comes back as the length really used,
  // to which the string is then cut.
  uLongf len = compressBound(uLong(data.size()));
  std::string out(len, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(data.data()),
            uLong(data.size()), Z_DEFAULT_COMPRESSION);
  out.resize(len);
  return out;
}

// The refresh body of `size` data bytes: one table, its rows as they are.
std::string RefreshBody(std::size_t size) {
  // The data starts with the table count and four zero bytes. These eight bytes are part of size,
  // so size must be at least 8, or the subtraction below would wrap.
  std::string data(8, '\0');
  const int32_t tables = 1;
  std::memcpy(data.data(), &tables, 4);
  data += Rows(size - 8);
  std::string body(4, '\0');
  const uint32_t len = uint32_t(data.size());
  std::memcpy(body.data(), &len, 4);
  // The length in front does not count itself: a size of 1024 gives a body of 1028 bytes.
  return body + data;
}

// The refresh body of `size` data bytes as sent plain and zlib-compressed, made once.
struct TBody {
  std::string plain;
  std::string packed;
};
// An empty plain text marks an entry not yet built. Map entries do not move when others are added,
// so callers may keep the reference while further sizes are made.
const TBody& BodyOf(std::size_t size) {
  static std::map<std::size_t, TBody> bodies;
  TBody& body = bodies[size];
  if (body.plain.empty()) {
    body.plain = RefreshBody(size);
    body.packed = Compressed(body.plain);
  }
  return body;
}

// Uncompressed over compressed size. It is reported for the plain runs too, where it describes the
// data and not what was sent.
void SetRatio(benchmark::State& state, std::size_t size) {
  const TBody& body = BodyOf(size);
  state.counters["ratio"] = double(body.plain.size()) / double(body.packed.size());
}

// Packet headers carry big-endian numbers, so 12 becomes the bytes 0, 0, 0, 12. The numbers inside
// bodies are copied in host order instead.
void PutBE(char* p, uint32_t v) {
  p[0] = char(v >> 24);
  p[1] = char(v >> 16);
  p[2] = char(v >> 8);
  p[3] = char(v);
}

uint32_t GetBE(const char* p) {
  // Read as unsigned, since a signed char of 0x80 or more would spread its sign over the higher
  // bytes.
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

// recv may deliver less than asked for, so it is repeated until n bytes are in. A closed
// connection and an error both give false; a length of 0 succeeds without a call.
bool ReadAll(int fd, char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t got = recv(fd, p, n, 0);
    if (got <= 0)
      return false;
    p += got;
    n -= std::size_t(got);
  }
  return true;
}

// The 12-byte header holds type, body length and uncompressed length. Header and body go out as
// one buffer, and the loop continues after partial sends. MSG_NOSIGNAL turns a closed peer into an
// error return instead of a SIGPIPE that would end the process.
void Send(int fd, uint32_t type, const std::string& body, uint32_t uncLen) {
  std::string packet(12, '\0');
  PutBE(packet.data(), type);
  PutBE(packet.data() + 4, uint32_t(body.size()));
  PutBE(packet.data() + 8, uncLen);
  packet += body;
  std::size_t done = 0;
  while (done < packet.size()) {
    const ssize_t sent = send(fd, packet.data() + done, packet.size() - done, MSG_NOSIGNAL);
    if (sent <= 0)
      return;
    done += std::size_t(sent);
  }
}

// An old-mode responder in its own process, so its CPU is not the library's.
class Responder {
 public:
  Responder() {
    fListen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fListen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fListen, 4) != 0)
      throw std::runtime_error("cannot listen");
    // No port was set before bind, so the system picked a free one; getsockname tells which.
    socklen_t len = sizeof address;
    getsockname(fListen, reinterpret_cast<sockaddr*>(&address), &len);
    fPort = ntohs(address.sin_port);
    // The socket already listens at this point, so a client may connect before the child reaches
    // accept and simply waits in the queue.
    fPid = fork();
    if (fPid == 0) {
      Serve();
      // _exit skips the exit handlers and static destructors the child inherited from the
      // benchmark process.
      _exit(0);
    }
    // Closes only the parent's descriptor; the child keeps its own.
    close(fListen);
  }
  ~Responder() {
    // Serve normally loops without end, so the child has to be stopped by a signal. waitpid then
    // collects it, leaving no zombie.
    kill(fPid, SIGTERM);
    waitpid(fPid, nullptr, 0);
  }
  uint16_t Port() const { return fPort; }

 private:
  // Serves one connection at a time: a second client gets no answer until the first has
  // disconnected. Each benchmark therefore has to close its connection before the next one starts.
  void Serve() {
    for (;;) {
      const int fd = accept(fListen, nullptr, nullptr);
      if (fd < 0)
        return;
      // The body chosen by the last open (type 4) on this connection, with its uncompressed
      // length; every refresh (type 6) sends it again.
      std::pair<std::string, uint32_t> current;
      char header[12];
      while (ReadAll(fd, header, 12)) {
        // Only the low 16 bits select the reply, so whatever a client puts in the upper half is
        // ignored. The length likewise drops its top bit.
        const uint32_t type = GetBE(header) & 0xFFFF;
        std::string body(GetBE(header + 4) & 0x7FFFFFFF, '\0');
        if (!ReadAll(fd, body.data(), body.size()))
          break;
        // The log-on reply: eight 16-bit date words, three strings each preceded by its length,
        // then the session number.
        if (type == 1) {
          std::string reply(16, '\0');
          const uint16_t date[8] = {2026, 12, 4, 31, 12, 0, 0, 0};
          std::memcpy(reply.data(), date, 16);
          for (const char* s : {"{BENCH}", "BENCH", "Logged on (206)"}) {
            const uint32_t n = uint32_t(std::strlen(s));
            reply.append(reinterpret_cast<const char*>(&n), 4);
            reply += s;
          }
          const int32_t session = 1;
          reply.append(reinterpret_cast<const char*>(&session), 4);
          Send(fd, 0, reply, uint32_t(reply.size()));
        } else if (type == 4) {
          // The table name "R<size>[Z]" chooses the refresh body.
          const uint32_t nameLen = *reinterpret_cast<const uint32_t*>(body.data());
          const std::string name = body.substr(4, nameLen);
          // For "R1024Z" stoul reads 1024 and stops at the Z, which then selects the packed form
          // below. The first open of a size also builds its body, before the client's timed loop
          // begins.
          const TBody& prepared = BodyOf(std::stoul(name.substr(1)));
          current = {name.back() == 'Z' ? prepared.packed : prepared.plain,
                     uint32_t(prepared.plain.size())};
          std::string reply(12, '\0');
          const uint32_t dataLen = 8;
          std::memcpy(reply.data(), &dataLen, 4);
          reply[4] = 1;
          Send(fd, 254, reply, uint32_t(reply.size()));
        } else if (type == 6) {
          Send(fd, 254, current.first, current.second);
        } else {
          // Any other request gets four zero bytes, so a client waiting for its reply is not left
          // hanging.
          Send(fd, 0, std::string(4, '\0'), 4);
        }
      }
      close(fd);
    }
  }

  int fListen = -1;
  uint16_t fPort = 0;
  pid_t fPid = -1;
};

Responder& TheResponder() {
  // Started at first use and stopped by the destructor at program exit, so all benchmarks talk to
  // the same process.
  static Responder responder;
  return responder;
}

// CPU time of the calling thread alone: neither the responder nor any other thread is included.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// CPU microseconds per MiB of uncompressed data. With 1024 bytes and 1024 iterations that is 1
// MiB, so 0.0005 s gives 500. No iterations give 0 instead of a division by zero.
void SetPerMiB(benchmark::State& state, double cpuSeconds, std::size_t bytes) {
  const double mib = double(bytes) * double(state.iterations()) / (1024.0 * 1024.0);
  state.counters["cpu_us_per_MiB"] = mib > 0 ? cpuSeconds * 1e6 / mib : 0;
  state.SetBytesProcessed(int64_t(bytes) * int64_t(state.iterations()));
}

} // namespace

static void BM_JxtRefresh(benchmark::State& state) {
  const std::size_t size = std::size_t(state.range(0));
  const bool compressed = state.range(1) != 0;
  tt_test::JxtLibrary& api = Lib();
  char error[256];
  const std::string params = "HOST=127.0.0.1:" + std::to_string(TheResponder().Port()) +
                             "\r\nSERVER=BENCH\r\nLOGGING=0,0\r\nLOGFOLDER=/tmp\r\n";
  const int32_t idx = api.JxtConnect(params.c_str(), error);
  if (idx < 1) {
    state.SkipWithError(error);
    return;
  }
  TJxtMsg* msg = nullptr;
  std::string table = "R";
  table.append(std::to_string(size)).append(compressed ? "Z" : "");
  const int32_t handle = api.JxtOpenTable(idx, table.c_str(), "", 1, &msg);
  // Taken after connecting and opening, so neither set-up nor the building of the body counts.
  const double cpuStart = ThreadCpuSeconds();
  for (auto _ : state) {
    api.JxtAddTable(idx, handle, 1);
    // DataLen leaves out the 4-byte length in front of the data, so it has to equal size. This
    // also shows that a compressed body came out at full length.
    if (api.JxtRefresh(idx, &msg) != 0 || msg->DataLen + 4 != size + 4) {
      state.SkipWithError("refresh failed");
      break;
    }
    benchmark::DoNotOptimize(msg->Data[msg->DataLen - 1]);
  }
  SetPerMiB(state, ThreadCpuSeconds() - cpuStart, size);
  SetRatio(state, size);
  api.JxtDisconnect(idx);
}
// Wall time, because the wait for the responder in its other process would not show in this
// process's CPU time.
BENCHMARK(BM_JxtRefresh)
    ->ArgsProduct({{1 << 10, 16 << 10, 256 << 10, 1 << 20, 4 << 20, 16 << 20, 64 << 20}, {0, 1}})
    ->UseRealTime();

// The reference for BM_JxtRefresh: the same packets from the same responder over a plain
// socket, read into a buffer kept across rounds and inflated into another.
static void BM_SocketInflate(benchmark::State& state) {
  const std::size_t size = std::size_t(state.range(0));
  const bool compressed = state.range(1) != 0;
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(TheResponder().Port());
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    state.SkipWithError("cannot connect");
    return;
  }
  std::string table = "R";
  table.append(std::to_string(size)).append(compressed ? "Z" : "");
  // The open request is the table name preceded by its length in host order, as the responder
  // reads it. No log-on is sent, since the responder accepts an open at once.
  std::string open(4, '\0');
  const uint32_t nameLen = uint32_t(table.size());
  std::memcpy(open.data(), &nameLen, 4);
  open += table;
  std::vector<char> wire, plain(size + 4);
  // Sends one request and reads its whole reply into wire, which keeps its memory between rounds.
  auto roundTrip = [&](uint32_t type, const std::string& body) {
    Send(fd, type, body, uint32_t(body.size()));
    char header[12];
    if (!ReadAll(fd, header, 12))
      return false;
    wire.resize(GetBE(header + 4) & 0x7FFFFFFF);
    return ReadAll(fd, wire.data(), wire.size());
  };
  if (!roundTrip(4, open)) {
    close(fd);
    state.SkipWithError("open failed");
    return;
  }
  const double cpuStart = ThreadCpuSeconds();
  for (auto _ : state) {
    if (!roundTrip(6, {})) {
      state.SkipWithError("refresh failed");
      break;
    }
    if (compressed) {
      // uncompress overwrites len with the length it produced, so it must be set to the full
      // capacity in every round.
      uLongf len = uLongf(plain.size());
      if (uncompress(reinterpret_cast<Bytef*>(plain.data()), &len,
                     reinterpret_cast<const Bytef*>(wire.data()), uLong(wire.size())) != Z_OK) {
        state.SkipWithError("inflate failed");
        break;
      }
      benchmark::DoNotOptimize(plain[len - 1]);
    } else {
      benchmark::DoNotOptimize(wire.back());
    }
  }
  SetPerMiB(state, ThreadCpuSeconds() - cpuStart, size);
  SetRatio(state, size);
  close(fd);
}
BENCHMARK(BM_SocketInflate)
    ->ArgsProduct({{1 << 10, 16 << 10, 256 << 10, 1 << 20, 4 << 20, 16 << 20, 64 << 20}, {0, 1}})
    ->UseRealTime();

// The same bytes without the library and the socket: what zlib and a copy cost alone.
static void BM_ZlibInflate(benchmark::State& state) {
  const std::size_t size = std::size_t(state.range(0));
  // The body is built here, ahead of the clock, unless an earlier benchmark already made this
  // size.
  const std::string& plain = BodyOf(size).plain;
  const std::string& packed = BodyOf(size).packed;
  std::string out(plain.size(), '\0');
  const double cpuStart = ThreadCpuSeconds();
  for (auto _ : state) {
    uLongf len = uLongf(out.size());
    uncompress(reinterpret_cast<Bytef*>(out.data()), &len,
               reinterpret_cast<const Bytef*>(packed.data()), uLong(packed.size()));
    benchmark::DoNotOptimize(out.data());
  }
  SetPerMiB(state, ThreadCpuSeconds() - cpuStart, size);
  SetRatio(state, size);
}
BENCHMARK(BM_ZlibInflate)->Arg(1 << 10)->Arg(16 << 10)->Arg(256 << 10)->Arg(1 << 20)->Arg(4 << 20);

static void BM_Memcpy(benchmark::State& state) {
  const std::size_t size = std::size_t(state.range(0));
  const std::string& plain = BodyOf(size).plain;
  // Sized and filled in advance, so the loop measures copying and not allocation.
  std::string out(plain.size(), '\0');
  const double cpuStart = ThreadCpuSeconds();
  for (auto _ : state) {
    std::memcpy(out.data(), plain.data(), plain.size());
    benchmark::DoNotOptimize(out.data());
  }
  SetPerMiB(state, ThreadCpuSeconds() - cpuStart, size);
}
BENCHMARK(BM_Memcpy)->Arg(1 << 10)->Arg(16 << 10)->Arg(256 << 10)->Arg(1 << 20)->Arg(4 << 20);

static void BM_JxtExecTrans(benchmark::State& state) {
  tt_test::ExchangeSim sim;
  tt_test::JxtLibrary& api = Lib();
  char error[256];
  const std::string params = "HOST=127.0.0.1:" + std::to_string(sim.Port()) +
                             "\r\nSERVER=EXSIM\r\nUSERID=MU0001\r\nPASSWORD=demo1\r\nEncrypt."
                             "AllowPlainLogon=1\r\nLOGGING=0,0"
                             "\r\nLOGFOLDER=/tmp\r\n";
  const int32_t idx = api.JxtConnect(params.c_str(), error);
  if (idx < 1) {
    state.SkipWithError(error);
    return;
  }
  // A resting buy far from the market: accepted, never traded.
  std::string order = "CETS";
  // Fixed-width fields without separators: 4 + 12 + 4 + 9 + 10 + 10 + 44 makes 93 characters, so
  // every blank and leading zero counts.
  order.append("USD000UTSTOM").append("BL  ").append("000800000").append("0000000001");
  order.append("0000000000").append(44, ' ');
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int32_t rc = api.JxtExecTrans(idx, "ORDER", order.c_str(), error);
    // The clock is read before push_back runs, so growth of the vector is not part of a sample,
    // though it is part of the loop's total time.
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
    if (rc != 0) {
      state.SkipWithError(error);
      break;
    }
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["median_us"] = micros[micros.size() / 2];
    // With 2000 samples the median is at index 1000 and the 99th percentile at 1980, leaving 19
    // slower calls above it.
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  }
  api.JxtDisconnect(idx);
}
// The count is fixed so that the percentiles rest on the same number of samples in every run.
BENCHMARK(BM_JxtExecTrans)->UseRealTime()->Iterations(2000);
