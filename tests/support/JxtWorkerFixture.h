#pragma once
// The connection worker against the real client library and the local exchange: a listener
// that records the worker's messages, a stand-in for the session's interface messages, and
// connect parameters for the exchange.

#include "Core/Connection/zoJxtThread.h"
#include "Platform/Rtl/Xml.h"
#include "tests/support/ExchangeSim.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/QtEnvironment.h"
#include "tests/support/TempFolder.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <vector>

namespace core_test {

// The worker's tests and the fixtures built on this one wait with the shared pump.
using tt_test::PumpFor;
using tt_test::PumpUntil;
using tt_test::TQtEnvironment;

// The worker's messages in arrival order; it owns the jobs and documents handed over.
class TRecorder : public IPostMessageListener {
 public:
  struct TEntry {
    uint32_t Msg = 0;
    uintptr_t WParam = 0;
    const void* Ref = nullptr; // the job of 2025 and 2030 (not handed over)
    std::unique_ptr<TTarvoJob> Job;
    std::unique_ptr<TXmlDocument> Document;
  };

  // Called on 2030: permission to disconnect, unless holdDisconnect.
  TJxtThread* thread = nullptr;
  bool holdDisconnect = false;
  std::vector<TEntry> entries;

  void HandleMessage(TMessage& message) override {
    TEntry entry;
    entry.Msg = message.Msg;
    entry.WParam = message.WParam;
    // NOLINTBEGIN(performance-no-int-to-ptr): LParam carries the addresses
    entry.Ref = reinterpret_cast<const void*>(message.LParam);
    if (message.Msg == kMsgJobDone || message.Msg == kMsgJobRemoved)
      entry.Job.reset(reinterpret_cast<TTarvoJob*>(message.LParam));
    if (message.Msg == kMsgUpdateInfo)
      entry.Document.reset(reinterpret_cast<TXmlDocument*>(message.LParam));
    // NOLINTEND(performance-no-int-to-ptr)
    entries.push_back(std::move(entry));
    if (message.Msg == kMsgDisconnecting && thread && !holdDisconnect)
      thread->AllowToDisconnect();
  }

  // Finished jobs (2024) in order.
  std::vector<TTarvoJob*> Done() const {
    std::vector<TTarvoJob*> jobs;
    for (const TEntry& entry : entries)
      if (entry.Msg == kMsgJobDone)
        jobs.push_back(entry.Job.get());
    return jobs;
  }
  std::vector<int64_t> DoneRefs() const {
    std::vector<int64_t> refs;
    for (TTarvoJob* job : Done())
      refs.push_back(job->UserRef());
    return refs;
  }
  size_t Count(uint32_t msg) const {
    return size_t(std::count_if(entries.begin(), entries.end(),
                                [&](const TEntry& e) { return e.Msg == msg; }));
  }
  std::vector<uintptr_t> States() const {
    std::vector<uintptr_t> states;
    for (const TEntry& entry : entries)
      if (entry.Msg == kMsgClientState)
        states.push_back(entry.WParam);
    return states;
  }
  TTarvoJob* LastDone() const {
    const auto jobs = Done();
    return jobs.empty() ? nullptr : jobs.back();
  }
};

// A table or transaction of the demo interface as the session's model would give it.
class TTestMessage : public ITarvoMessage {
 public:
  QString name;
  bool updateable = true;
  bool completeWait = false;
  TTarvoTransactionType transactionType = ttSingleReply;
  QByteArray paramString;

  explicit TTestMessage(QString aName) : name(std::move(aName)) {}
  QString Caption() const override { return name.toLower(); }
  bool Updateable() const override { return updateable; }
  bool CompleteWait() const override { return completeWait; }
  TTarvoTransactionType TransactionType() const override { return transactionType; }
  bool Storable() const override { return true; }
  int SystemIndex() const override { return 0; }
  QString IfaceName() const override { return name; }
  bool IsTeTable() const override { return true; }
  QByteArray BuildParamString(const TRvsParams*, bool) const override { return paramString; }
};

// The folder of the built client library, for the library holder.
inline QString LibraryFolder() {
  return QFileInfo(QStringLiteral(JXTSRL_LIBRARY)).absolutePath();
}

// Connect parameters for the exchange's plain channel (the logon says so explicitly).
inline QStringList ConnectParams(const tt_test::ExchangeSim& sim, const std::string& logFolder,
                                 const QString& user = QStringLiteral("MU0001"),
                                 const QString& password = QStringLiteral("demo1")) {
  return {QStringLiteral("HOST=127.0.0.1:%1").arg(sim.Port()),
          QStringLiteral("SERVER=EXSIM"),
          QStringLiteral("USERID=") + user,
          QStringLiteral("PASSWORD=") + password,
          QStringLiteral("Interface=IFCBroker_CUR"),
          QStringLiteral("Encrypt.AllowPlainLogon=1"),
          QStringLiteral("LOGFOLDER=") + QString::fromStdString(logFolder),
          QStringLiteral("LOGGING=1")};
}

// An ORDER parameter string of the demo interface (fixed-width fields).
inline QByteArray OrderParams(const char* code, char side, const char* price9, int lots) {
  QByteArray p = QByteArray("CETS") + code + side + "L" + " " + " " + price9;
  p += QByteArray::number(lots).rightJustified(10, '0') + "0000000000";
  p += QByteArray(44, ' ');
  return p;
}

// A worker connected to a fresh exchange as MU0001.
class TConnectedWorker {
 public:
  explicit TConnectedWorker(const tt_test::ExchangeSimOptions& options = {},
                            bool turnOffAutoUpdate = true)
      : sim(options) {
    thread = std::make_unique<TJxtThread>(
        &recorder, turnOffAutoUpdate, QStringLiteral("Trading System"), wgNeutral, LibraryFolder());
    recorder.thread = thread.get();
  }
  ~TConnectedWorker() {
    recorder.holdDisconnect = false;
    thread.reset();
  }

  TTarvoConnectJob* Connect(const QStringList& params) {
    const size_t before = recorder.Done().size();
    thread->AddJob(new TTarvoConnectJob(params, 0, {}, dllLocal, 0, true));
    if (!PumpUntil([&] { return recorder.Done().size() > before; }))
      return nullptr;
    return static_cast<TTarvoConnectJob*>(recorder.LastDone());
  }
  TTarvoConnectJob* Connect() { return Connect(ConnectParams(sim, logs.Path())); }

  // Waits for the n-th finished job from now on.
  bool WaitDone(size_t count, int ms = tt_test::kPumpMs) {
    return PumpUntil([&] { return recorder.Done().size() >= count; }, ms);
  }

  tt_test::ExchangeSim sim;
  tt_test::TempFolder logs{"jxt-worker"};
  TRecorder recorder;
  std::unique_ptr<TJxtThread> thread;
};

} // namespace core_test
