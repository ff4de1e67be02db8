// The server's side of a refresh: collecting the rows a client has not seen (a whole table
// for a first load, then the partial rows of a few changed securities) and packing a reply
// page on the connection's deflate stream.

#include "tools/exchange-sim/SimCompression.h"
#include "tools/exchange-sim/SimInterface.h"
#include "tools/exchange-sim/SimMarket.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const char* kInterface = R"(
interface IF
table SECURITIES attributes=1
  out SECBOARD char 4 key
  out SECCODE char 12 key
  out SECNAME char 40
  out LAST fixed 9 dec=4
  out VOLTODAY int 12
)";

std::string MarketText(int rows, int from, const char* price) {
  std::string text;
  for (int i = from; i < from + rows; ++i)
    text += "row SECURITIES SECBOARD=CETS SECCODE=S" + std::to_string(i) + " SECNAME=\"Security " +
            std::to_string(i) + "\" LAST=" + price + " VOLTODAY=" + std::to_string(i) + "\n";
  return text;
}

void BM_CollectWholeTable(benchmark::State& state) {
  exsim::Market market(exsim::ParseInterface(kInterface));
  market.LoadText(MarketText(static_cast<int>(state.range(0)), 0, "92.5"));
  std::string out;
  for (auto _ : state) {
    exsim::TableCursor cursor;
    out.clear();
    benchmark::DoNotOptimize(market.CollectRows(0, "", cursor, 0, out));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(out.size()));
}
BENCHMARK(BM_CollectWholeTable)->Arg(1000)->Arg(10000);

void BM_CollectChangedRows(benchmark::State& state) {
  exsim::Market market(exsim::ParseInterface(kInterface));
  market.LoadText(MarketText(10000, 0, "92.5"));
  exsim::TableCursor loaded;
  std::string out;
  market.CollectRows(0, "", loaded, 0, out);
  market.LoadText(MarketText(50, 5000, "93.25"));
  for (auto _ : state) {
    exsim::TableCursor cursor = loaded;
    out.clear();
    benchmark::DoNotOptimize(market.CollectRows(0, "", cursor, 0, out));
  }
}
BENCHMARK(BM_CollectChangedRows);

void BM_DeflateReplyPage(benchmark::State& state) {
  exsim::Market market(exsim::ParseInterface(kInterface));
  market.LoadText(MarketText(400, 0, "92.5"));
  exsim::TableCursor cursor;
  std::string page;
  market.CollectRows(0, "", cursor, 0, page);
  exsim::DeflateStream stream;
  for (auto _ : state)
    benchmark::DoNotOptimize(stream.Compress(page));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_DeflateReplyPage);

} // namespace
