#pragma once
// A session facade for tests of the transaction dialogs: it records each Execute with a copy
// of the parameters and their Visible flags, and replies when told.
//
//   tt_test::TFakeUlsoPort port;
//   port.Reply = tt_test::TFakeUlsoPort::rmDelay;   // or rmSuccess / rmFailure at once
//   ... the dialog sends ...
//   ASSERT_EQ(port.Sent.size(), 1u);
//   EXPECT_EQ(port.Sent[0]->Name, "ORDER");
//   port.Succeed(0, {"ORDERNO=17"});                 // the delayed reply
//
// Replies travel as the session's do: posted to the GUI thread (rmSuccess, rmFailure) or
// given at the test's call (Succeed, Fail), always through the job, so that a handler whose
// object has gone (the job's free notification) is not called.

#include "Core/Connection/zoTarvoIntf.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Variant.h"
#include "jxtsrl/jxtsrl.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <QByteArray>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tt_test {

class TFakeUlsoPort : public IUlsoManager {
 public:
  enum TReplyMode { rmDelay, rmSuccess, rmFailure };

  struct TSent {
    QString Name;
    TRvsParams Params;         // a copy of what was handed in
    std::vector<bool> Visible; // each parameter's Visible flag, in order
    int64_t UserRef = 0;
    TTarvoJobFlags Flags = 0;
    std::unique_ptr<TTarvoExecuteJob> Job;
    bool Replied = false;
  };

  // How the next transactions are answered.
  TReplyMode Reply = rmDelay;
  // The reply parameters ("NAME=VALUE") and text of the answers given at once.
  QStringList ReplyParams;
  QString ReplyText = QStringLiteral("Done");
  // Execute raises (and queues nothing).
  bool RaiseOnExecute = false;
  // The answer of ValidateTransaction and ValidateParameter.
  int ValidationAnswer = 6;
  int ValidateCalls = 0;
  int ConnectionState = 4;
  std::map<QString, uint32_t> OrderMethods; // board -> first word
  QStringList Fields;                       // of every transaction

  std::vector<std::unique_ptr<TSent>> Sent;

  ~TFakeUlsoPort() override {
    for (QTimer* timer : fTimers)
      delete timer;
  }

  void Execute(const QString& transName, const TRvsParams* params, const TTarvoJobDoneEvent& onDone,
               int64_t userRef, TTarvoJobFlags flags) override {
    if (RaiseOnExecute)
      throw Exception(QStringLiteral("The session refused the transaction"));
    auto sent = std::make_unique<TSent>();
    sent->Name = transName;
    if (params) {
      sent->Params.Assign(*params);
      for (int i = 0; i < params->Count(); ++i)
        sent->Visible.push_back(params->Items(i)->Visible());
    }
    sent->UserRef = userRef;
    sent->Flags = flags;
    sent->Job = TTarvoExecuteJob::CreateFailed(transName, params, flags);
    sent->Job->SetUserRef(userRef);
    sent->Job->SetOnDone(onDone);
    Sent.push_back(std::move(sent));
    const int index = int(Sent.size()) - 1;
    if (Reply == rmDelay)
      return;
    const bool success = Reply == rmSuccess;
    const QStringList replyParams = ReplyParams;
    const QString text = ReplyText;
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, [this, index, success, replyParams, text] {
      Answer(index, success, replyParams, text);
    });
    fTimers.push_back(timer);
    timer->start(0);
  }
  // The reply of the sent transaction `index`.
  void Succeed(int index, const QStringList& replyParams = {},
               const QString& text = QStringLiteral("Done")) {
    Answer(index, true, replyParams, text);
  }
  void Fail(int index, const QString& text) { Answer(index, false, {}, text); }
  int Unreplied() const {
    int count = 0;
    for (const auto& sent : Sent)
      count += sent->Replied ? 0 : 1;
    return count;
  }

  int ValidateTransaction(QObject*, const QString&, TRvsParams*) override {
    ++ValidateCalls;
    return ValidationAnswer;
  }
  int ValidateParameter(QObject*, const QString&, const QString&, const Variant&, TRvsRecord*,
                        TRvsRecord*) override {
    return ValidationAnswer;
  }
  uint32_t BoardOrderMethods(const QString& board, int index) const override {
    const auto found = OrderMethods.find(board);
    return index == 0 && found != OrderMethods.end() ? found->second : 0;
  }
  QStringList TransactionFields(const QString&) const override { return Fields; }

  int64_t LoadTable(const QString&, const TRvsParams*, bool, const TTarvoJobDoneEvent&,
                    TTableLoadType, int64_t) override {
    return 0;
  }
  bool LoadTableFromCache(TRvsTable*) override { return false; }
  void ClearTableForParams(TRvsTable*, const TRvsParams*) override {}
  int State() const override { return ConnectionState; }
  TDateTime SystemDateTime() const override { return TDateTime(); }
  TDateTime TradeSessionDate() const override { return TDateTime(); }

 private:
  void Answer(int index, bool success, const QStringList& replyParams, const QString& text) {
    TSent& sent = *Sent.at(size_t(index));
    if (sent.Replied)
      return;
    sent.Replied = true;
    TTarvoExecuteJob* job = sent.Job.get();
    std::vector<std::string> names, values;
    for (const QString& line : replyParams) {
      names.push_back(line.section(u'=', 0, 0).toStdString());
      values.push_back(line.section(u'=', 1).toStdString());
    }
    std::vector<TJxtTransParam> wire;
    for (size_t i = 0; i < names.size(); ++i)
      wire.push_back({names[i].c_str(), values[i].c_str()});
    const std::string message = text.toStdString();
    TJxtTransReply reply{success ? 0 : 1, 0, message.c_str(), int32_t(wire.size()),
                         wire.empty() ? nullptr : wire.data()};
    job->Replies().push_back(std::make_unique<TTarvoExecuteReply>(reply));
    if (success)
      job->SetResult(true, 0, QString(), text);
    else
      job->Failed(1, QStringLiteral("Error"), text);
    job->SetJobState(mjsExecuted);
    if (job->OnDone() && !job->OnDoneDead())
      job->OnDone()(job);
  }

  std::vector<QTimer*> fTimers;
};

} // namespace tt_test
