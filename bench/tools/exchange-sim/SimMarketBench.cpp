// The server's side of a refresh: collecting the rows a client has not seen (a whole table
// for a first load, then the partial rows of a few changed securities) and packing a reply
// page on the connection's deflate stream. And the transactions: an order that rests, one
// that trades with it and a withdrawal, in a market holding few and many resting orders;
// the stream of other traders' orders on the currency market after a short and a long history.

#include "tools/exchange-sim/SimCompression.h"
#include "tools/exchange-sim/SimInterface.h"
#include "tools/exchange-sim/SimMarket.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <random>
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

const char* kTradingInterface = R"(
interface IF
table SECURITIES attributes=1
  out SECBOARD char 4 key
  out SECCODE char 12 key
  out LOTSIZE int 10
  out BID fixed 9 dec=4
  out OFFER fixed 9 dec=4
  out LAST fixed 9 dec=4
  out NUMTRADES int 10
  out VOLTODAY int 12
  out VALTODAY fixed 16 dec=2
table ORDERS attributes=1
  out ORDERNO int 10 key
  out STATUS char 1
  out BUYSELL char 1
  out SECBOARD char 4
  out SECCODE char 12
  out PRICE fixed 9 dec=4
  out QUANTITY int 10
  out BALANCE int 10
table TRADES attributes=1
  out TRADENO int 10 key
  out ORDERNO int 10
  out BUYSELL char 1
  out PRICE fixed 9 dec=4
  out QUANTITY int 10
transaction ORDER
  in SECBOARD char 4
  in SECCODE char 12
  in BUYSELL char 1
  in MKTLIMIT char 1
  in IMMCANCEL char 1
  in PRICE fixed 9 dec=4
  in QUANTITY int 10
transaction WD_ORDER_BY_NUMBER
  in ORDERNO int 10
)";

std::string Params(const exsim::Message& m, const std::map<std::string, std::string>& values) {
  std::string params;
  for (const exsim::Field& f : m.input) {
    const auto it = values.find(f.name);
    params += exsim::FormatFieldText(f, it == values.end() ? "" : it->second);
  }
  return params;
}

// A market of two securities holding `resting` orders that do not cross: bids from 90.00
// down and offers from 92.00 up in steps of 0.01 over 500 prices, so that each price holds
// several orders once there are many.
class TradingMarket {
 public:
  explicit TradingMarket(int resting) : fMarket(exsim::ParseInterface(kTradingInterface)) {
    fMarket.LoadText("row SECURITIES SECBOARD=CETS SECCODE=AAA LOTSIZE=10\n"
                     "row SECURITIES SECBOARD=CETS SECCODE=BBB LOTSIZE=10\n");
    fUser.id = "U1";
    fUser.firm = "F1";
    for (int i = 0; i < resting; ++i) {
      const bool buy = (i / 2) % 2 == 0;
      const int step = (i / 4) % 500;
      const std::string price = std::to_string(buy ? 9000 - step : 9200 + step);
      Order(i % 2 == 0 ? "AAA" : "BBB", buy ? "B" : "S",
            price.substr(0, price.size() - 2) + "." + price.substr(price.size() - 2), "5");
    }
  }

  std::string Order(const std::string& code, const std::string& side, const std::string& price,
                    const std::string& lots) {
    const exsim::Message& m = *fMarket.Iface().FindTransaction("ORDER");
    return Run("ORDER", Params(m, {{"SECBOARD", "CETS"},
                                   {"SECCODE", code},
                                   {"BUYSELL", side},
                                   {"MKTLIMIT", "L"},
                                   {"PRICE", price},
                                   {"QUANTITY", lots}}));
  }

  // A bid inside the spread, a sell that takes part of it, and the withdrawal of the rest:
  // the book is as before afterwards.
  void ThreeTransactions() {
    const std::string reply = Order("AAA", "B", "91.00", "2");
    const size_t at = reply.find("ORDERNO=");
    Order("AAA", "S", "91.00", "1");
    const exsim::Message& wd = *fMarket.Iface().FindTransaction("WD_ORDER_BY_NUMBER");
    benchmark::DoNotOptimize(
        Run("WD_ORDER_BY_NUMBER", Params(wd, {{"ORDERNO", reply.substr(at + 8)}})));
  }

 private:
  std::string Run(const char* name, const std::string& params) {
    exsim::TransactionContext context{&fUser, &fLanguage};
    return fMarket.Execute(name, params, context).text;
  }

  exsim::Market fMarket;
  exsim::User fUser;
  std::string fLanguage = "E";
};

// Each iteration runs the three transactions in a market of 100 resting orders and in one of
// 20,000, timing each; "us_100" and "us_20000" are the microseconds per transaction and
// "ratio" the second divided by the first.
void BM_TransactionAfterRestingOrders(benchmark::State& state) {
  TradingMarket few(100), many(20000);
  std::chrono::steady_clock::duration fewTime{}, manyTime{};
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    few.ThreeTransactions();
    auto middle = std::chrono::steady_clock::now();
    many.ThreeTransactions();
    manyTime += std::chrono::steady_clock::now() - middle;
    fewTime += middle - start;
  }
  const double transactions = 3.0 * static_cast<double>(state.iterations());
  const double fewUs = std::chrono::duration<double, std::micro>(fewTime).count() / transactions;
  const double manyUs = std::chrono::duration<double, std::micro>(manyTime).count() / transactions;
  state.counters["us_100"] = fewUs;
  state.counters["us_20000"] = manyUs;
  state.counters["ratio"] = manyUs / fewUs;
}
BENCHMARK(BM_TransactionAfterRestingOrders);

} // namespace

namespace {

// The stream of other traders on the currency market of both engines (data/fx.conf): each
// iteration makes 100 steps on a market with 1,000 earlier steps and 100 on one with
// 100,000 (every order, trade and position row they left kept); "per_s_1000" and
// "per_s_100000" are the steps per second and "ratio" the first divided by the second. The
// load scenario needs 5,000 order changes a second.
std::unique_ptr<exsim::Market> FxMarket() {
  auto market =
      std::make_unique<exsim::Market>(exsim::LoadInterface(EXCHANGE_SIM_DATA_DIR "/trade.iface"));
  market->AddEngine(exsim::LoadInterface(EXCHANGE_SIM_DATA_DIR "/clearing.iface"));
  market->LoadFile(EXCHANGE_SIM_DATA_DIR "/fx.market");
  return market;
}

void BM_StreamStepsAfterHistory(benchmark::State& state) {
  exsim::User user;
  user.id = "MU0009";
  user.firm = "MB0009";
  std::mt19937_64 random(7);
  auto shortHistory = FxMarket(), longHistory = FxMarket();
  for (int i = 0; i < 1000; ++i)
    shortHistory->StreamStep(user, random);
  for (int i = 0; i < 100000; ++i)
    longHistory->StreamStep(user, random);
  std::chrono::steady_clock::duration shortTime{}, longTime{};
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i)
      shortHistory->StreamStep(user, random);
    auto middle = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i)
      longHistory->StreamStep(user, random);
    longTime += std::chrono::steady_clock::now() - middle;
    shortTime += middle - start;
  }
  const double steps = 100.0 * static_cast<double>(state.iterations());
  const double shortRate = steps / std::chrono::duration<double>(shortTime).count();
  const double longRate = steps / std::chrono::duration<double>(longTime).count();
  state.counters["per_s_1000"] = shortRate;
  state.counters["per_s_100000"] = longRate;
  state.counters["ratio"] = shortRate / longRate;
}
BENCHMARK(BM_StreamStepsAfterHistory)->Unit(benchmark::kMillisecond);

} // namespace
