#pragma once
// The transaction dialogs' fake session facade (TFakeUlsoPort) that also keeps each table
// load as a job and finishes it when told, as the session does on the GUI thread:
//
//   tt_test::TLoadingUlsoPort port;
//   ... a frame asks for SEC_SETTLECODE ...
//   ASSERT_EQ(port.Loads.size(), 1u);
//   port.FinishLoad(0, true);   // the job's done event, unless its handler has gone
//
// ClearTableForParams removes the rows whose SECBOARD and SECCODE match the parameters.

#include "tests/support/FakeUlsoPort.h"

#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

namespace tt_test {

class TLoadingUlsoPort : public TFakeUlsoPort {
 public:
  struct TLoad {
    QString Table;
    TRvsParams Params;
    std::unique_ptr<TTarvoLoadTableJob> Job;
  };

  int64_t LoadTable(const QString& tableName, const TRvsParams* params, bool complete,
                    const TTarvoJobDoneEvent& onDone, TTableLoadType loadType,
                    int64_t userRef) override {
    TFakeUlsoPort::LoadTable(tableName, params, complete, onDone, loadType, userRef);
    auto load = std::make_unique<TLoad>();
    load->Table = tableName;
    if (params)
      load->Params.Assign(*params);
    load->Job = std::make_unique<TTarvoLoadTableJob>(nullptr, params, complete, loadType);
    load->Job->SetUserRef(userRef);
    load->Job->SetOnDone(onDone);
    Loads.push_back(std::move(load));
    return int64_t(Loads.size());
  }
  void ClearTableForParams(TRvsTable* table, const TRvsParams* params) override {
    ++Clears;
    for (int i = table->Records()->Count() - 1; i >= 0; --i) {
      TRvsRecord* row = table->Records()->Records(i);
      if (VarToStr(row->GetDataN(QStringLiteral("SECBOARD"))) ==
              VarToStr(params->Get(QStringLiteral("SECBOARD"))) &&
          VarToStr(row->GetDataN(QStringLiteral("SECCODE"))) ==
              VarToStr(params->Get(QStringLiteral("SECCODE"))))
        row->Delete();
    }
  }
  // The last load of that table, or -1.
  int LastLoadOf(const QString& table) const {
    for (int i = int(Loads.size()) - 1; i >= 0; --i)
      if (Loads[size_t(i)]->Table == table)
        return i;
    return -1;
  }
  void FinishLoad(int index, bool success) {
    TTarvoLoadTableJob* job = Loads.at(size_t(index))->Job.get();
    job->SetSuccess(success);
    if (job->OnDone() && !job->OnDoneDead())
      job->OnDone()(job);
  }

  std::vector<std::unique_ptr<TLoad>> Loads;
  int Clears = 0;
};

} // namespace tt_test
