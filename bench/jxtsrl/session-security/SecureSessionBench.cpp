// Round trips through the exported functions on loopback against the local exchange, over
// the plain channel and over TLS: the cost the channel's encryption adds to a transaction
// and to a whole-table reply.

#include "jxtsrl/jxtsrl.h"
#include "tests/support/ExchangeSim.h"
#include "tests/support/JxtLibrary.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

tt_test::JxtLibrary& Lib() {
  return tt_test::JxtLibrary::Shared(JXTSRL_LIBRARY);
}

// One local exchange with TLS for the whole run.
tt_test::ExchangeSim& Sim() {
  static std::unique_ptr<tt_test::ExchangeSim> sim = [] {
    tt_test::ExchangeSimOptions options;
    options.tls = true;
    return std::make_unique<tt_test::ExchangeSim>(options);
  }();
  return *sim;
}

// Argument 0: plain channel; 1: TLS.
int32_t Connect(benchmark::State& state) {
  std::string params = "HOST=127.0.0.1:" + std::to_string(Sim().Port()) +
                       "\r\nSERVER=EXSIM\r\nUSERID=MU0001\r\nPASSWORD=demo1\r\n"
                       "Interface=IFCBroker_CUR\r\nLOGGING=0,0\r\nLOGFOLDER=/tmp\r\n";
  params += state.range(0) ? "Encrypt=OpenSSL\r\nEncrypt.CAFile=" + Sim().CaCertPath() + "\r\n"
                           : std::string("Encrypt.AllowPlainLogon=1\r\n");
  char error[256];
  const int32_t idx = Lib().JxtConnect(params.c_str(), error);
  if (idx < 1)
    state.SkipWithError(error);
  return idx;
}

} // namespace

static void BM_SecureExecTrans(benchmark::State& state) {
  const int32_t idx = Connect(state);
  if (idx < 1)
    return;
  // A withdrawal of an order that does not exist: refused, nothing piles up on the book.
  char reply[256];
  for (auto _ : state) {
    const int32_t rc = Lib().JxtExecTrans(idx, "WD_ORDER_BY_NUMBER", "999999999999", reply);
    benchmark::DoNotOptimize(rc);
  }
  Lib().JxtDisconnect(idx);
}
BENCHMARK(BM_SecureExecTrans)->Arg(0)->Arg(1)->UseRealTime();

static void BM_SecureOpenTable(benchmark::State& state) {
  const int32_t idx = Connect(state);
  if (idx < 1)
    return;
  int64_t bytes = 0;
  for (auto _ : state) {
    TJxtMsg* msg = nullptr;
    const int32_t table = Lib().JxtOpenTable(idx, "SECURITIES", "", 1, &msg);
    if (table < 0) {
      state.SkipWithError("open table failed");
      break;
    }
    bytes += msg ? msg->DataLen : 0;
    Lib().JxtCloseTable(idx, table);
  }
  state.SetBytesProcessed(bytes);
  Lib().JxtDisconnect(idx);
}
BENCHMARK(BM_SecureOpenTable)->Arg(0)->Arg(1)->UseRealTime();
