#pragma once
// A session facade for tests of the element frames: the recording facade of
// FakeUlsoPort.h that also answers the own firm and the market set, and keeps each table
// load (its name, parameters and completion) until the test finishes it.
//
//   tt_test::TFakeElemPort port;
//   port.FirmID = "MB0001";
//   ... a frame opens TRDACC with FIRMID ...
//   ASSERT_EQ(port.Loads.back()->Table, "TRDACC");
//   port.FinishLoad(port.Loads.size() - 1);    // the frame hears that the load ended

#include "Core/Connection/zoTarvoJobs.h"
#include "Repository/TransElem/zoTransElemSession.h"
#include "tests/support/FakeUlsoPort.h"

#include <memory>
#include <vector>

namespace tt_test {

class TFakeElemPort : public TFakeUlsoPort, public ITransElemSession {
 public:
  struct TLoad {
    QString Table;
    TRvsParams Params;
    bool Complete = false;
    std::unique_ptr<TTarvoExecuteJob> Job;
  };

  QString FirmID = QStringLiteral("MB0001");
  TRvsMarketTypes Markets = TRvsMarketTypes(1) << mktCurrency;
  std::vector<std::unique_ptr<TLoad>> Loads;

  QString OwnFirmID() const override { return FirmID; }
  TRvsMarketTypes MarketTypes() const override { return Markets; }

  int64_t LoadTable(const QString& tableName, const TRvsParams* params, bool complete,
                    const TTarvoJobDoneEvent& onDone, TTableLoadType, int64_t) override {
    Loaded << tableName;
    auto load = std::make_unique<TLoad>();
    load->Table = tableName;
    if (params)
      load->Params.Assign(*params);
    load->Complete = complete;
    load->Job = TTarvoExecuteJob::CreateFailed(tableName, params, 0);
    load->Job->SetOnDone(onDone);
    Loads.push_back(std::move(load));
    return int64_t(Loads.size());
  }
  // The indexes of the loads of a table, in order.
  std::vector<size_t> LoadsOf(const QString& table) const {
    std::vector<size_t> found;
    for (size_t i = 0; i < Loads.size(); ++i)
      if (Loads[i]->Table == table)
        found.push_back(i);
    return found;
  }
  // Ends the load: its handler runs unless its object has gone.
  void FinishLoad(size_t index, bool success = true) {
    TTarvoExecuteJob* job = Loads.at(index)->Job.get();
    if (success)
      job->SetResult(true, 0, QString(), QString());
    job->SetJobState(mjsExecuted);
    if (job->OnDone() && !job->OnDoneDead())
      job->OnDone()(job);
  }
};

} // namespace tt_test
