#include "tools/tradeterm-headless/HeadlessDriver.h"

#include "Base/zoAccessManager.h"
#include "Core/Session/zoOpenedTables.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoUlso.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "tools/tradeterm-headless/HeadlessCache.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace {

// How long one step may take before the run counts as failed (milliseconds).
constexpr int kStepTimeout = 20000;

void Say(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

void Complain(const QString& line) {
  std::fprintf(stderr, "tradeterm-headless: %s\n", line.toUtf8().constData());
}

// Delivers events until `done` holds or `ms` pass; returns `done()`.
bool PumpUntil(const std::function<bool()>& done, int ms = kStepTimeout) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return done();
}

void PumpFor(int ms) {
  PumpUntil([] { return false; }, ms);
}

QString Cell(TRvsRecord* row, const char* column) {
  return VarToStr(row->GetDataN(QString::fromLatin1(column))).trimmed();
}

int RowCount(TRvsTable* table) {
  return table ? table->Records()->Count() : 0;
}

// The rows of every table in the store.
int64_t StoreRows(const TRvsStore& store) {
  int64_t rows = 0;
  for (int i = 0; i < store.Tables()->Count(); ++i)
    rows += RowCount(store.Tables()->Items(i));
  return rows;
}

// The resident memory of this process in kB (VmRSS), or -1.
long ResidentKB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

QString Percentile(std::vector<double> values, double share) {
  if (values.empty())
    return QStringLiteral("-");
  std::sort(values.begin(), values.end());
  const size_t at = std::min(values.size() - 1, size_t(share * double(values.size())));
  return QString::number(values[at], 'f', 1);
}

} // namespace

// The outcome of one transaction, filled in by its completion. The driver keeps every one
// until the sessions are gone, so a late answer never reaches a freed completion.
class THeadlessDriver::TCompletion {
 public:
  TDone Done;
  void JobDone(TTarvoJob* job) {
    Done.Finished = true;
    Done.Success = job->Success();
    auto* execute = dynamic_cast<TTarvoExecuteJob*>(job);
    if (execute && execute->HasReply()) {
      Done.Text = execute->Reply()->MsgText();
      Done.OrderNo = execute->Reply()->GetParam(QStringLiteral("ORDERNO")).trimmed();
    }
    if (Done.Text.isEmpty())
      Done.Text = job->ErrorMsg();
  }
};

THeadlessDriver::THeadlessDriver(const THeadlessOptions& options, std::string password)
    : fOptions(options) {
  RegisterFixedVariantType();
  ClearConfigurationResources();
  RegisterCoreConfiguration();
  SetSupportedMarkets(TRvsMarketTypes(MarketBit(mktCurrency) | MarketBit(mktClearing)));
  fStore = std::make_unique<TRvsStore>(QStringLiteral("KQ"));
  fManager = std::make_unique<TUlsoManager>(
      std::make_unique<TJxtClient>(QStringLiteral("KQ"), QStringLiteral("Trading System"),
                                   wgNeutral, nullptr, options.libraryFolder),
      fStore.get(), options.libraryFolder);
  fManager->SetClearingEnabled(!options.clearingHost.isEmpty());
  for (TJxtClient* client : {fManager->Principal(), fManager->Secondary()}) {
    client->SetTableCache(std::make_unique<THeadlessCache>(client, options.cacheFolder));
    client->OnJobDone = [this](TJxtClient* who, TTarvoJob* job) {
      if (job->JobType() == tjtConnect && who == fManager->Principal())
        fRestored = static_cast<TTarvoConnectJob*>(job)->fSnapshotRestored;
      if (!job->Success() && !job->Silent())
        fFailures << who->ID() + QStringLiteral(": ") + job->ErrorMsg();
    };
  }
  TJxtClient* clearing = fManager->Secondary();
  clearing->RegisterConnectParam(QStringLiteral("HOST"), options.clearingHost, false);
  clearing->RegisterConnectParam(QStringLiteral("SERVER"), options.server, false);
  clearing->RegisterConnectParam(QStringLiteral("INTERFACE"), QStringLiteral("IFC_Trade56R"),
                                 false);

  fConnectParams = {QStringLiteral("HOST=") + options.tradingHost,
                    QStringLiteral("SERVER=") + options.server,
                    QStringLiteral("USERID=") + options.user,
                    QStringLiteral("PASSWORD=") + QString::fromStdString(password),
                    QStringLiteral("INTERFACE=IFC_Trade56")};
  std::fill(password.begin(), password.end(), '\0');
  if (options.caFile.isEmpty())
    fConnectParams << QStringLiteral("Encrypt.AllowPlainLogon=1");
  else
    fConnectParams << QStringLiteral("Encrypt=OpenSSL")
                   << QStringLiteral("Encrypt.CAFile=") + options.caFile;
  if (!options.logFolder.isEmpty())
    fConnectParams << QStringLiteral("LOGFOLDER=") + options.logFolder
                   << QStringLiteral("LOGGING=1");
}

THeadlessDriver::~THeadlessDriver() {
  for (QString& line : fConnectParams)
    line.fill(QLatin1Char(' '));
  fManager.reset();
  ClearConfigurationResources();
}

TRvsTable* THeadlessDriver::Table(const QString& name) const {
  return fManager->FindRvsTable(name);
}

bool THeadlessDriver::Connect(bool fromCache) {
  TJxtClient* trading = fManager->Principal();
  TJxtClient* clearing = fManager->Secondary();
  fFailures.clear();
  fRestored = TTarvoConnectJob::srrNone;
  const QString channel = fOptions.caFile.isEmpty()
                              ? QStringLiteral("an unencrypted channel")
                              : QStringLiteral("verified TLS (CA %1)").arg(fOptions.caFile);
  Say(QStringLiteral("trading engine: connecting to %1 as %2 over %3%4")
          .arg(fOptions.tradingHost, fOptions.user, channel,
               fromCache ? QStringLiteral(", from the session cache") : QString()));
  fManager->StartSessionTimer(100);
  fManager->Connect(dllLocal, QStringLiteral("Headless"), fConnectParams, fStore.get(), fromCache);
  if (!PumpUntil([&] {
        return trading->ConnectEstablished() || trading->FatalError() ||
               (!fFailures.isEmpty() && trading->State() == mcsDisconnected);
      }) ||
      !trading->ConnectEstablished()) {
    Complain(
        QStringLiteral("the trading engine did not connect: ") +
        (fFailures.isEmpty() ? trading->ErrorMessage() : fFailures.join(QStringLiteral("; "))));
    return false;
  }
  const bool secure = trading->ChannelStatus() == mchSecure;
  Say(QStringLiteral("trading engine: connected: user %1, firm %2, interface %3, %4")
          .arg(trading->UserId(), trading->FirmId(), trading->InterfaceID(),
               secure ? QStringLiteral("channel encrypted")
                      : QStringLiteral("channel not encrypted")));
  if (fromCache)
    Say(fRestored == TTarvoConnectJob::srrSuccess
            ? QStringLiteral("trading engine: session resumed from the cache (session %1)")
                  .arg(trading->SessionID())
            : QStringLiteral("trading engine: the cached session could not be resumed"));
  if (fOptions.clearingHost.isEmpty())
    return true;
  if (!PumpUntil([&] { return clearing->ConnectEstablished() || clearing->FatalError(); }) ||
      !clearing->ConnectEstablished()) {
    Complain(QStringLiteral("the clearing engine did not connect: ") + clearing->ErrorMessage());
    return false;
  }
  Say(QStringLiteral("clearing engine: connected to %1: interface %2")
          .arg(fOptions.clearingHost, clearing->InterfaceID()));
  return true;
}

bool THeadlessDriver::Disconnect() {
  fOpened.clear();
  fManager->Disconnect();
  const bool done = PumpUntil([&] {
    return fManager->Principal()->State() == mcsDisconnected &&
           fManager->Secondary()->State() == mcsDisconnected;
  });
  if (!done)
    Complain(QStringLiteral("the sessions did not disconnect"));
  return done;
}

bool THeadlessDriver::OpenTables(const QStringList& names) {
  QStringList opened;
  for (const QString& name : names) {
    TRvsParams params;
    const QString bare = name.section(QLatin1Char(':'), -1);
    if (bare == QLatin1String("EXT_ORDERBOOK")) {
      params.Add(QStringLiteral("SECBOARD"), Variant(fOptions.board));
      params.Add(QStringLiteral("SECCODE"), Variant(fOptions.security));
    }
    if (!fManager->FindTable(name)) {
      Complain(QStringLiteral("the interface has no table ") + name);
      return false;
    }
    fOpened.push_back(fManager->LoadTable(name, &params, false, TTarvoJobDoneEvent(), tltLoad, 0));
  }
  const bool done = PumpUntil([&] {
    for (int64_t ref : fOpened) {
      TOpenedTable* table = fManager->Executor().OpenedTable(ref);
      if (!table || table->Status != tosOpened)
        return false;
    }
    return true;
  });
  if (!done) {
    Complain(QStringLiteral("the tables did not open") +
             (fFailures.isEmpty() ? QString() : QStringLiteral(": ") + fFailures.join(u"; ")));
    return false;
  }
  for (const QString& name : names)
    opened << QStringLiteral("%1 (%2 rows)").arg(name).arg(RowCount(Table(name)));
  Say(QStringLiteral("opened ") + opened.join(QStringLiteral(", ")));
  return true;
}

bool THeadlessDriver::Execute(const QString& name, const TRvsParams& params, TDone& done) {
  fCompletions.push_back(std::make_unique<TCompletion>());
  TCompletion* completion = fCompletions.back().get();
  fManager->Execute(name, &params, TTarvoJobDoneEvent(completion, &TCompletion::JobDone), 0, 0);
  const bool answered = PumpUntil([&] { return completion->Done.Finished; });
  done = completion->Done;
  if (answered)
    fCompletions.pop_back();
  else
    Complain(name + QStringLiteral(": no answer"));
  return answered && done.Success;
}

bool THeadlessDriver::PlaceOrder(char side, const QString& price, int lots, QString& orderNo) {
  TRvsParams params;
  params.Add(QStringLiteral("SECBOARD"), Variant(fOptions.board));
  params.Add(QStringLiteral("SECCODE"), Variant(fOptions.security));
  params.Add(QStringLiteral("BUYSELL"), Variant(QString(QLatin1Char(side))));
  params.Add(QStringLiteral("PRICE"), VarFixedCreate(StrToFixed(price)));
  params.Add(QStringLiteral("QUANTITY"), Variant(lots));
  params.Add(QStringLiteral("HIDDEN"), Variant(0));
  TDone done;
  const bool ok = Execute(QStringLiteral("ORDER"), params, done);
  orderNo = done.OrderNo;
  Say(QStringLiteral("order %1: %2 %3 lots of %4 at %5: %6")
          .arg(ok ? QStringLiteral("entered") : QStringLiteral("refused"),
               side == 'B' ? QStringLiteral("buy") : QStringLiteral("sell"))
          .arg(lots)
          .arg(fOptions.security, price, done.Text));
  if (ok && orderNo.isEmpty()) {
    Complain(QStringLiteral("the exchange's answer names no order number"));
    return false;
  }
  return ok;
}

bool THeadlessDriver::Withdraw(const QString& orderNo) {
  TRvsParams params;
  params.Add(QStringLiteral("ORDERNO"), Variant(orderNo.toLongLong()));
  TDone done;
  const bool ok = Execute(QStringLiteral("WD_ORDER_BY_NUMBER"), params, done);
  Say(QStringLiteral("withdrawal of order %1: %2").arg(orderNo, done.Text));
  return ok;
}

QString THeadlessDriver::OrderLine(const QString& orderNo) {
  // By the table's key: the wait for an order's row must not cost a pass over every row.
  TRvsTable* orders = Table(QStringLiteral("ORDERS"));
  TRvsRecord* row = orders ? orders->Find({Variant(orderNo.toLongLong())}) : nullptr;
  return row ? Cell(row, "STATUS") : QString();
}

bool THeadlessDriver::WaitOrderStatus(const QString& orderNo, const QString& status) {
  if (PumpUntil([&] { return OrderLine(orderNo) == status; }))
    return true;
  Complain(QStringLiteral("order %1 did not reach status %2 in ORDERS (it shows \"%3\")")
               .arg(orderNo, status, OrderLine(orderNo)));
  return false;
}

bool THeadlessDriver::BookTop(TFixed& bid, TFixed& ask, QString& bidText, QString& askText) {
  TRvsTable* book = Table(QStringLiteral("EXT_ORDERBOOK"));
  bool hasBid = false, hasAsk = false;
  for (int i = 0; i < RowCount(book); ++i) {
    TRvsRecord* row = book->Records()->Records(i);
    const TFixed price = StrToFixed(Cell(row, "PRICE"));
    const QString text = Cell(row, "PRICE") + QStringLiteral(" x ") + Cell(row, "QUANTITY");
    if (Cell(row, "BUYSELL") == QLatin1String("B") && (!hasBid || CompareFixed(price, bid) > 0)) {
      hasBid = true;
      bid = price;
      bidText = text;
    } else if (Cell(row, "BUYSELL") == QLatin1String("S") &&
               (!hasAsk || CompareFixed(price, ask) < 0)) {
      hasAsk = true;
      ask = price;
      askText = text;
    }
  }
  if (!hasBid)
    bidText = QStringLiteral("none");
  if (!hasAsk)
    askText = QStringLiteral("none");
  return hasBid && hasAsk;
}

void THeadlessDriver::PrintSummary() {
  Say(QStringLiteral("-- session summary"));
  TFixed bestBid, bestAsk;
  QString bid, ask;
  BookTop(bestBid, bestAsk, bid, ask);
  Say(QStringLiteral("order book %1 %2: best bid %3, best offer %4")
          .arg(fOptions.board, fOptions.security, bid, ask));
  TRvsTable* orders = Table(QStringLiteral("ORDERS"));
  int active = 0;
  for (int i = 0; i < RowCount(orders); ++i) {
    TRvsRecord* row = orders->Records()->Records(i);
    if (Cell(row, "STATUS") == QLatin1String("O"))
      ++active;
    Say(QStringLiteral("  order %1 %2 %3 %4 at %5: %6 lots, balance %7, status %8")
            .arg(Cell(row, "ORDERNO"), Cell(row, "BUYSELL"), Cell(row, "SECBOARD"),
                 Cell(row, "SECCODE"), Cell(row, "PRICE"), Cell(row, "QUANTITY"),
                 Cell(row, "BALANCE"), Cell(row, "STATUS")));
  }
  Say(QStringLiteral("own orders: %1 (%2 active)").arg(RowCount(orders)).arg(active));
  TRvsTable* trades = Table(QStringLiteral("TRADES"));
  for (int i = 0; i < RowCount(trades); ++i) {
    TRvsRecord* row = trades->Records()->Records(i);
    Say(QStringLiteral("  trade %1 (order %2) %3 %4 lots at %5, value %6")
            .arg(Cell(row, "TRADENO"), Cell(row, "ORDERNO"), Cell(row, "BUYSELL"),
                 Cell(row, "QUANTITY"), Cell(row, "PRICE"), Cell(row, "VALUE")));
  }
  Say(QStringLiteral("own trades: %1").arg(RowCount(trades)));
  TRvsTable* positions = Table(QStringLiteral("POSITIONS"));
  for (int i = 0; i < RowCount(positions); ++i) {
    TRvsRecord* row = positions->Records()->Records(i);
    Say(QStringLiteral("  position %1 %2 %3: opening %4, planned %5")
            .arg(Cell(row, "TAG"), Cell(row, "CURRCODE"), Cell(row, "BANKACCID"),
                 Cell(row, "OPENBAL"), Cell(row, "PLANNEDPOS")));
  }
  Say(QStringLiteral("money positions: %1").arg(RowCount(positions)));
  if (TRvsTable* posn =
          fOptions.clearingHost.isEmpty() ? nullptr : Table(QStringLiteral("RE:RM_POSN"))) {
    for (int i = 0; i < RowCount(posn); ++i) {
      TRvsRecord* row = posn->Records()->Records(i);
      Say(QStringLiteral("  clearing %1 %2: balance %3, bought %4, sold %5")
              .arg(Cell(row, "ASSET"), Cell(row, "BANKACCID"), Cell(row, "BALANCE"),
                   Cell(row, "VALUEBUY"), Cell(row, "VALUESELL")));
    }
    Say(QStringLiteral("clearing positions (RE:RM_POSN): %1").arg(RowCount(posn)));
  }
}

void THeadlessDriver::PrintTransactionLog() {
  TRvsTable* log = fStore->FindTable(QStringLiteral("SYS_TRANSLOG"));
  Say(QStringLiteral("-- transaction log: %1 rows").arg(RowCount(log)));
  for (int i = 0; i < RowCount(log); ++i) {
    TRvsRecord* row = log->Records()->Records(i);
    Say(QStringLiteral("  %1 %2 %3 %4 | %5")
            .arg(Cell(row, "TRANSNO"), Cell(row, "TRANSACTION"), Cell(row, "STATUS"),
                 Cell(row, "MESSAGE").simplified(), Cell(row, "PARAMS").simplified()));
  }
}

int THeadlessDriver::TradingRun() {
  QStringList tables = {QStringLiteral("SECURITIES"), QStringLiteral("EXT_ORDERBOOK"),
                        QStringLiteral("ORDERS"), QStringLiteral("TRADES"),
                        QStringLiteral("POSITIONS")};
  if (!fOptions.clearingHost.isEmpty())
    tables << QStringLiteral("RE:RM_POSN");
  if (!Connect(false) || !OpenTables(tables))
    return 1;
  // A bid 0.10 below the best bid rests; the amendment moves it 0.05 nearer (withdrawn and
  // entered again), then it is withdrawn; a bid 0.05 above the best offer fills.
  TFixed bestBid, bestAsk;
  QString bidText, askText;
  if (!BookTop(bestBid, bestAsk, bidText, askText)) {
    Complain(QStringLiteral("the order book of %1 has no bid or no offer").arg(fOptions.security));
    return 1;
  }
  const auto price = [](const TFixed& base, const char* offset) {
    return FixedToStr(
        RescaleFixed(AddFixed(base, StrToFixed(QString::fromLatin1(offset))), 4, rmHalfUp));
  };
  QString first, second, third;
  if (!PlaceOrder('B', price(bestBid, "-0.1"), 3, first) ||
      !WaitOrderStatus(first, QStringLiteral("O")))
    return 1;
  Say(QStringLiteral("order %1 rests in ORDERS").arg(first));
  Say(QStringLiteral("amending order %1 to %2").arg(first, price(bestBid, "-0.05")));
  if (!Withdraw(first) || !WaitOrderStatus(first, QStringLiteral("W")) ||
      !PlaceOrder('B', price(bestBid, "-0.05"), 3, second) ||
      !WaitOrderStatus(second, QStringLiteral("O")))
    return 1;
  if (!Withdraw(second) || !WaitOrderStatus(second, QStringLiteral("W")))
    return 1;
  const int tradesBefore = RowCount(Table(QStringLiteral("TRADES")));
  if (!PlaceOrder('B', price(bestAsk, "0.05"), 2, third) ||
      !WaitOrderStatus(third, QStringLiteral("M")))
    return 1;
  if (!PumpUntil([&] { return RowCount(Table(QStringLiteral("TRADES"))) > tradesBefore; })) {
    Complain(QStringLiteral("the fill of order %1 did not reach TRADES").arg(third));
    return 1;
  }
  Say(QStringLiteral("order %1 filled").arg(third));
  PumpFor(500);
  PrintSummary();
  for (int second = 1; second <= fOptions.liveSeconds; ++second) {
    PumpFor(1000);
    TRvsTable* book = Table(QStringLiteral("EXT_ORDERBOOK"));
    TRvsTable* securities = Table(QStringLiteral("SECURITIES"));
    QString last;
    for (int i = 0; i < RowCount(securities); ++i) {
      TRvsRecord* row = securities->Records()->Records(i);
      if (Cell(row, "SECCODE") == fOptions.security && Cell(row, "SECBOARD") == fOptions.board)
        last = Cell(row, "LAST");
    }
    Say(QStringLiteral("live %1 s: %2 last %3, %4 price levels in the book, %5 own orders, %6 "
                       "own trades")
            .arg(second)
            .arg(fOptions.security, last)
            .arg(RowCount(book))
            .arg(RowCount(Table(QStringLiteral("ORDERS"))))
            .arg(RowCount(Table(QStringLiteral("TRADES")))));
  }
  PrintTransactionLog();
  const int orders = RowCount(Table(QStringLiteral("ORDERS")));
  const int trades = RowCount(Table(QStringLiteral("TRADES")));
  if (!Disconnect())
    return 1;
  auto* cache = static_cast<THeadlessCache*>(fManager->Principal()->TableCache());
  Say(cache->SnapshotSaved() ? QStringLiteral("disconnected; the session is in the cache")
                             : QStringLiteral("disconnected; nothing was cached"));
  if (!Connect(true) || !OpenTables(tables))
    return 1;
  if (!PumpUntil([&] {
        return RowCount(Table(QStringLiteral("ORDERS"))) >= orders &&
               RowCount(Table(QStringLiteral("TRADES"))) >= trades;
      })) {
    Complain(QStringLiteral("after the reconnect ORDERS and TRADES lack rows"));
    return 1;
  }
  Say(QStringLiteral("after the reconnect: %1 own orders, %2 own trades")
          .arg(RowCount(Table(QStringLiteral("ORDERS"))))
          .arg(RowCount(Table(QStringLiteral("TRADES")))));
  if (!Disconnect())
    return 1;
  Say(QStringLiteral("disconnected"));
  return fRestored == TTarvoConnectJob::srrSuccess ? 0 : 1;
}

QString THeadlessDriver::Digest() const {
  struct TKeyed {
    const char* Table;
    const char* Key;
    std::vector<const char*> Columns;
  };
  const TKeyed tables[] = {{"ORDERS", "ORDERNO", {"STATUS", "BALANCE", "PRICE", "QUANTITY"}},
                           {"TRADES", "TRADENO", {"ORDERNO", "PRICE", "QUANTITY", "BUYSELL"}}};
  QStringList parts;
  for (const TKeyed& keyed : tables) {
    TRvsTable* table = Table(QString::fromLatin1(keyed.Table));
    std::map<qint64, QString> rows;
    int duplicates = 0;
    for (int i = 0; i < RowCount(table); ++i) {
      TRvsRecord* row = table->Records()->Records(i);
      QString line;
      for (const char* column : keyed.Columns)
        line += Cell(row, column) + QLatin1Char(' ');
      if (!rows.emplace(Cell(row, keyed.Key).toLongLong(), line).second)
        ++duplicates;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const auto& [key, line] : rows)
      hash.addData(QString::number(key).append(QLatin1Char(' ')).append(line).toUtf8());
    parts << QStringLiteral("%1: %2 rows, %3 duplicated, sha256 %4")
                 .arg(QString::fromLatin1(keyed.Table))
                 .arg(rows.size())
                 .arg(duplicates)
                 .arg(QString::fromLatin1(hash.result().toHex().left(16)));
  }
  return parts.join(QStringLiteral("; "));
}

int THeadlessDriver::LoadRun() {
  fManager->Principal()->SetRefreshInterval(fOptions.refreshSeconds);
  const QStringList tables = {QStringLiteral("ORDERS"), QStringLiteral("TRADES")};
  if (!Connect(false) || !OpenTables(tables))
    return 1;
  fManager->Principal()->SetRefreshInterval(fOptions.refreshSeconds);
  // Probe orders rest far below the market; each is timed from its entry to its row in the
  // store, then withdrawn.
  std::vector<double> delays;
  QElapsedTimer clock;
  clock.start();
  int nextMinute = 60;
  // Resident memory and the store's rows at the first minute, against which the growth to
  // the end is told: memory that grows beyond what the new rows take is a leak.
  long firstMinuteKB = -1;
  int64_t firstMinuteRows = 0;
  while (clock.elapsed() < qint64(fOptions.loadSeconds) * 1000) {
    TRvsParams params;
    params.Add(QStringLiteral("SECBOARD"), Variant(fOptions.board));
    params.Add(QStringLiteral("SECCODE"), Variant(fOptions.security));
    params.Add(QStringLiteral("BUYSELL"), Variant(QStringLiteral("B")));
    params.Add(QStringLiteral("PRICE"), VarFixedCreate(StrToFixed(QStringLiteral("50.0000"))));
    params.Add(QStringLiteral("QUANTITY"), Variant(1));
    params.Add(QStringLiteral("HIDDEN"), Variant(0));
    TDone done;
    QElapsedTimer probe;
    probe.start();
    if (!Execute(QStringLiteral("ORDER"), params, done) || done.OrderNo.isEmpty()) {
      Complain(QStringLiteral("a probe order failed: ") + done.Text);
      return 1;
    }
    if (!PumpUntil([&] { return OrderLine(done.OrderNo) == QLatin1String("O"); })) {
      Complain(QStringLiteral("probe order %1 did not reach the store").arg(done.OrderNo));
      return 1;
    }
    delays.push_back(double(probe.nsecsElapsed()) / 1e6);
    if (!Withdraw(done.OrderNo))
      return 1;
    PumpFor(300);
    if (clock.elapsed() >= qint64(nextMinute) * 1000) {
      const long kb = ResidentKB();
      const int64_t rows = StoreRows(*fStore);
      if (firstMinuteKB < 0) {
        firstMinuteKB = kb;
        firstMinuteRows = rows;
      }
      Say(QStringLiteral("minute %1: resident %2 kB, store %3 rows (ORDERS %4, TRADES %5)")
              .arg(nextMinute / 60)
              .arg(kb)
              .arg(rows)
              .arg(RowCount(Table(QStringLiteral("ORDERS"))))
              .arg(RowCount(Table(QStringLiteral("TRADES")))));
      nextMinute += 60;
    }
  }
  // The exchange's stream is stopped at the end of the load: once neither table is still
  // loading and both stand still for two seconds, their rows are what the exchange holds. A
  // fresh session's load of a large table pauses between pages for longer than that and,
  // after three minutes of the stream, takes minutes in all; the digest of several hundred
  // thousand rows is only taken while nothing loads, since it holds up the replies.
  const auto loading = [&] {
    for (int64_t ref : fOpened)
      if (TOpenedTable* table = fManager->Executor().OpenedTable(ref);
          table && table->LoadingInProgress)
        return true;
    return false;
  };
  QString digest;
  bool digested = false;
  QElapsedTimer still, limit;
  still.start();
  limit.start();
  while (limit.elapsed() < 1200000) {
    PumpFor(500);
    if (loading()) {
      digested = false;
      continue;
    }
    const QString now = Digest();
    if (!digested || now != digest) {
      digest = now;
      digested = true;
      still.restart();
    } else if (still.elapsed() >= 2000) {
      break;
    }
  }
  if (!digested)
    digest = Digest();
  Say(QStringLiteral("digest ") + digest);
  Say(QStringLiteral("probe delay from entry to the store: %1 probes, median %2 ms, p99 %3 ms")
          .arg(delays.size())
          .arg(Percentile(delays, 0.5), Percentile(delays, 0.99)));
  const long endKB = ResidentKB();
  const int64_t endRows = StoreRows(*fStore);
  Say(QStringLiteral("resident at the end: %1 kB, store %2 rows").arg(endKB).arg(endRows));
  if (firstMinuteKB >= 0 && endKB >= 0) {
    const int64_t grownRows = endRows - firstMinuteRows;
    const long grownKB = endKB - firstMinuteKB;
    Say(QStringLiteral("after the first minute: resident %1%2 kB, store %3%4 rows%5")
            .arg(grownKB >= 0 ? QStringLiteral("+") : QString())
            .arg(grownKB)
            .arg(grownRows >= 0 ? QStringLiteral("+") : QString())
            .arg(grownRows)
            .arg(grownRows > 0 ? QStringLiteral(", %1 bytes a new row")
                                     .arg(double(grownKB) * 1024 / double(grownRows), 0, 'f', 0)
                               : QString()));
  }
  return 0;
}

int THeadlessDriver::Run() {
  const int code = fOptions.loadSeconds >= 0 ? LoadRun() : TradingRun();
  if (fManager->Principal()->State() != mcsDisconnected)
    Disconnect();
  return code;
}
