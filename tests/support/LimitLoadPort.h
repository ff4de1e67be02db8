#pragma once
// A session facade that keeps every table load it is asked for (name, a copy of the
// parameters, load type, reference and handler) and answers one when told, through a real
// load job, so that a handler whose object has gone is not called (the job's free
// notification), as the session's own delivery does.
//
//   tt_test::TLimitLoadPort port;
//   ... the code under test asks for PRICEMOVELIMIT ...
//   ASSERT_EQ(port.Loads.size(), 1u);
//   port.Answer(0, true);
//
// Header only; GUI thread.

#include "Core/Connection/zoTarvoJobs.h"
#include "tests/support/FakeUlsoPort.h"

#include <memory>
#include <vector>

namespace tt_test {

class TLimitLoadPort : public TFakeUlsoPort {
 public:
  struct TLoad {
    QString Table;
    TRvsParams Params;
    TTableLoadType LoadType = tltLoad;
    bool Complete = false;
    int64_t UserRef = 0;
    std::unique_ptr<TTarvoLoadTableJob> Job;
  };

  int64_t LoadTable(const QString& tableName, const TRvsParams* params, bool complete,
                    const TTarvoJobDoneEvent& onDone, TTableLoadType loadType,
                    int64_t userRef) override {
    auto load = std::make_unique<TLoad>();
    load->Table = tableName;
    if (params)
      load->Params.Assign(*params);
    load->LoadType = loadType;
    load->Complete = complete;
    load->UserRef = userRef;
    load->Job = std::make_unique<TTarvoLoadTableJob>(nullptr, params, complete, loadType);
    load->Job->SetUserRef(userRef);
    load->Job->SetOnDone(onDone);
    Loads.push_back(std::move(load));
    return int64_t(Loads.size());
  }

  // The load `index` finished (successfully or not): its handler runs unless its object went.
  void Answer(size_t index, bool success) {
    TTarvoLoadTableJob* job = Loads.at(index)->Job.get();
    if (success)
      job->SetResult(true, 0, QString(), QString());
    else
      job->Failed(1, QStringLiteral("Error"), QStringLiteral("Load failed"));
    job->SetJobState(mjsExecuted);
    if (job->OnDone() && !job->OnDoneDead())
      job->OnDone()(job);
  }

  std::vector<std::unique_ptr<TLoad>> Loads;
};

} // namespace tt_test
