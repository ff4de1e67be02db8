#pragma once
// The headless driver: a trader's session run through the terminal's own core without
// windows. The session facade logs on to the trading engine and, once that is online, to the
// clearing engine; the executor opens the tables a trader opens and sends the transactions;
// the client applies the refreshes to the table store. The driver prints what a trader
// would look at: the top of the order book, its own orders, its trades and positions.
//
// The trading run: places an order, amends it (withdrawn and entered again at a better
// price), withdraws it, places one that fills, prints the summary, watches the market for a
// while, disconnects, and connects again from the session cache. The load run (for
// scripts/load): keeps ORDERS and TRADES refreshed while the market streams, enters probe
// orders to time the road from the exchange to the store, prints its figures, and ends
// with a digest of both tables to compare with the exchange's.
//
// Everything runs on the thread of the Qt event loop, which the driver pumps itself.

#include "Core/Connection/zoJxtThread.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TJxtClient;
class TRvsParams;
class TRvsStore;
class TRvsTable;
class TTarvoJob;
class TUlsoManager;
struct TFixed;

struct THeadlessOptions {
  QString tradingHost = QStringLiteral("127.0.0.1:15100");
  // Empty: the clearing engine is not connected.
  QString clearingHost = QStringLiteral("127.0.0.1:15101");
  QString server = QStringLiteral("EXSIM-FX");
  QString user = QStringLiteral("MU0001");
  QString caFile; // empty: the plain channel
  QString libraryFolder;
  QString cacheFolder;
  QString logFolder; // the client library's logs; empty: none
  QString board = QStringLiteral("CETS");
  QString security = QStringLiteral("USD000UTSTOM");
  double refreshSeconds = 0.2;
  int liveSeconds = 0;
  // The load run instead of the trading run, for this many seconds (-1: the trading run).
  int loadSeconds = -1;
};

class THeadlessDriver {
 public:
  // `password` is used for the logon and wiped; it is never printed or logged.
  THeadlessDriver(const THeadlessOptions& options, std::string password);
  ~THeadlessDriver();
  THeadlessDriver(const THeadlessDriver&) = delete;
  THeadlessDriver& operator=(const THeadlessDriver&) = delete;

  // The exit code: 0 when every step went as expected.
  int Run();

 private:
  struct TDone {
    bool Finished = false;
    bool Success = false;
    QString Text;
    QString OrderNo;
  };
  class TCompletion;

  bool Connect(bool fromCache);
  bool Disconnect();
  bool OpenTables(const QStringList& names);
  bool Execute(const QString& name, const TRvsParams& params, TDone& done);
  bool PlaceOrder(char side, const QString& price, int lots, QString& orderNo);
  bool Withdraw(const QString& orderNo);
  bool WaitOrderStatus(const QString& orderNo, const QString& status);
  int TradingRun();
  int LoadRun();
  // The best bid and offer of the opened book ("PRICE x LOTS", or "none"); false when a side
  // is empty.
  bool BookTop(TFixed& bid, TFixed& ask, QString& bidText, QString& askText);
  void PrintSummary();
  void PrintTransactionLog();
  QString OrderLine(const QString& orderNo);
  // "ORDERS: n rows, d duplicated, sha256 HASH; TRADES: ...": the rows by key with their
  // state, a key seen twice counted once.
  QString Digest() const;

  TRvsTable* Table(const QString& name) const;
  std::vector<int64_t> fOpened;
  THeadlessOptions fOptions;
  QStringList fConnectParams;
  std::unique_ptr<TRvsStore> fStore;
  std::unique_ptr<TUlsoManager> fManager;
  // Completions of transactions not answered in time; they go after the sessions.
  std::vector<std::unique_ptr<TCompletion>> fCompletions;
  QStringList fFailures;
  TTarvoConnectJob::TSnapshotRestoreResult fRestored = TTarvoConnectJob::srrNone;
};
