// Round trips through the exported functions on loopback. JxtRefresh against a small
// responder process that answers every refresh with a prepared body of the chosen size
// (plain or zlib-compressed), beside plain zlib inflate and memcpy of the same bytes;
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
#include <cstring>
#include <ctime>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

tt_test::JxtLibrary& Lib() {
  return tt_test::JxtLibrary::Shared(JXTSRL_LIBRARY);
}

// Row-like text: fixed-width fields with counters, about as compressible as table data.
std::string Rows(std::size_t size) {
  std::string text;
  int n = 0;
  while (text.size() < size) {
    char row[160];
    std::snprintf(row, sizeof row, "%c%c%c%c%cCETS USD000UTSTOM %08d B 0000926%03d %010d MB0001 ",
                  18, 80, 0, 0, 0, n, n % 1000, n * 7);
    text += row;
    ++n;
  }
  text.resize(size);
  return text;
}

std::string Compressed(const std::string& data) {
  uLongf len = compressBound(uLong(data.size()));
  std::string out(len, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(data.data()),
            uLong(data.size()), Z_DEFAULT_COMPRESSION);
  out.resize(len);
  return out;
}

// The refresh body of `size` data bytes: one table, its rows as they are.
std::string RefreshBody(std::size_t size) {
  std::string data(8, '\0');
  const int32_t tables = 1;
  std::memcpy(data.data(), &tables, 4);
  data += Rows(size - 8);
  std::string body(4, '\0');
  const uint32_t len = uint32_t(data.size());
  std::memcpy(body.data(), &len, 4);
  return body + data;
}

void PutBE(char* p, uint32_t v) {
  p[0] = char(v >> 24);
  p[1] = char(v >> 16);
  p[2] = char(v >> 8);
  p[3] = char(v);
}

uint32_t GetBE(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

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
    socklen_t len = sizeof address;
    getsockname(fListen, reinterpret_cast<sockaddr*>(&address), &len);
    fPort = ntohs(address.sin_port);
    fPid = fork();
    if (fPid == 0) {
      Serve();
      _exit(0);
    }
    close(fListen);
  }
  ~Responder() {
    kill(fPid, SIGTERM);
    waitpid(fPid, nullptr, 0);
  }
  uint16_t Port() const { return fPort; }

 private:
  void Serve() {
    std::map<std::string, std::pair<std::string, uint32_t>> bodies;
    for (;;) {
      const int fd = accept(fListen, nullptr, nullptr);
      if (fd < 0)
        return;
      std::pair<std::string, uint32_t> current;
      char header[12];
      while (ReadAll(fd, header, 12)) {
        const uint32_t type = GetBE(header) & 0xFFFF;
        std::string body(GetBE(header + 4) & 0x7FFFFFFF, '\0');
        if (!ReadAll(fd, body.data(), body.size()))
          break;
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
          auto& cached = bodies[name];
          if (cached.first.empty()) {
            const std::string plain = RefreshBody(std::stoul(name.substr(1)));
            cached = {name.back() == 'Z' ? Compressed(plain) : plain, uint32_t(plain.size())};
          }
          current = cached;
          std::string reply(12, '\0');
          const uint32_t dataLen = 8;
          std::memcpy(reply.data(), &dataLen, 4);
          reply[4] = 1;
          Send(fd, 254, reply, uint32_t(reply.size()));
        } else if (type == 6) {
          Send(fd, 254, current.first, current.second);
        } else {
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
  static Responder responder;
  return responder;
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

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
  const double cpuStart = ThreadCpuSeconds();
  for (auto _ : state) {
    api.JxtAddTable(idx, handle, 1);
    if (api.JxtRefresh(idx, &msg) != 0 || msg->DataLen + 4 != size + 4) {
      state.SkipWithError("refresh failed");
      break;
    }
    benchmark::DoNotOptimize(msg->Data[msg->DataLen - 1]);
  }
  SetPerMiB(state, ThreadCpuSeconds() - cpuStart, size);
  api.JxtDisconnect(idx);
}
BENCHMARK(BM_JxtRefresh)
    ->ArgsProduct({{1 << 10, 16 << 10, 256 << 10, 1 << 20, 4 << 20}, {0, 1}})
    ->UseRealTime();

// The same bytes without the library and the socket: what zlib and a copy cost alone.
static void BM_ZlibInflate(benchmark::State& state) {
  const std::size_t size = std::size_t(state.range(0));
  const std::string plain = RefreshBody(size);
  const std::string packed = Compressed(plain);
  std::string out(plain.size(), '\0');
  const double cpuStart = ThreadCpuSeconds();
  for (auto _ : state) {
    uLongf len = uLongf(out.size());
    uncompress(reinterpret_cast<Bytef*>(out.data()), &len,
               reinterpret_cast<const Bytef*>(packed.data()), uLong(packed.size()));
    benchmark::DoNotOptimize(out.data());
  }
  SetPerMiB(state, ThreadCpuSeconds() - cpuStart, size);
}
BENCHMARK(BM_ZlibInflate)->Arg(1 << 10)->Arg(16 << 10)->Arg(256 << 10)->Arg(1 << 20)->Arg(4 << 20);

static void BM_Memcpy(benchmark::State& state) {
  const std::size_t size = std::size_t(state.range(0));
  const std::string plain = RefreshBody(size);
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
  order.append("USD000UTSTOM").append("BL  ").append("000800000").append("0000000001");
  order.append("0000000000").append(44, ' ');
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int32_t rc = api.JxtExecTrans(idx, "ORDER", order.c_str(), error);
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
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  }
  api.JxtDisconnect(idx);
}
BENCHMARK(BM_JxtExecTrans)->UseRealTime()->Iterations(2000);
