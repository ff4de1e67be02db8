// One refresh of 5,000 changed USERS rows (a refresh packet: the table frozen, every row
// changed, then released) over the user-firm junction with the lists three open member
// frames hold (a firm list and a user list each), beside the same refresh with no frame open,
// in the same run. The aim: at most twice the time of the baseline.

#include "Repository/TransElem/zoTransElemMemberFrame.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kUsers = 5000;
constexpr int kFirms = 500;

struct TUsersStore {
  TRvsStore store{QStringLiteral("IFACE")};
  TRvsTable* users;
  TRvsTable* firms;
  TUsersStore() {
    users = store.Tables()->Add(QStringLiteral("USERS"));
    for (const char* name : {"USERID", "USERNAME", "FIRMID", "STATUS"})
      users->Columns()->Add(QString::fromLatin1(name), dtChars)->SetLength(30);
    users->Columns()->Add(QStringLiteral("USERTYPE"), dtInteger);
    users->SetPrimaryKey(QStringLiteral("USERID"));
    firms = store.Tables()->Add(QStringLiteral("FIRMS"));
    for (const char* name : {"FIRMID", "FIRMNAME"})
      firms->Columns()->Add(QString::fromLatin1(name), dtChars)->SetLength(30);
    firms->SetPrimaryKey(QStringLiteral("FIRMID"));
    for (int f = 0; f < kFirms; ++f)
      firms->Insert({QStringLiteral("MB%1").arg(f, 4, 10, QLatin1Char('0')),
                     QStringLiteral("Firm %1").arg(f)});
    for (int u = 0; u < kUsers; ++u)
      users->Insert({QStringLiteral("MU%1").arg(u, 5, 10, QLatin1Char('0')),
                     QStringLiteral("User %1").arg(u),
                     QStringLiteral("MB%1").arg(u % kFirms, 4, 10, QLatin1Char('0')),
                     QStringLiteral("A"), int32_t(0x200000)});
  }
  // Every row changes its type within one frozen update.
  void Refresh(int round) {
    users->FreezeControls();
    for (int i = 0; i < users->Records()->Count(); ++i) {
      auto* row = static_cast<TRvsRecord*>(users->Records()->GetItem(i));
      row->Edit();
      row->SetDataN(QStringLiteral("USERTYPE"), Variant(int32_t(0x200000 | (round & 1))));
      row->Post();
    }
    users->UnlockControls();
  }
};

void RefreshUsers(benchmark::State& state) {
  TUsersStore data;
  TUserFirmJunction junction;
  junction.SetUserTypeMask(0x200000);
  junction.SetStore(&data.store);
  std::vector<TRvsView*> firms, users;
  for (int i = 0; i < state.range(0); ++i) {
    firms.push_back(junction.SelectFirms(QStringLiteral("FIRMID")));
    users.push_back(junction.SelectUsers(QStringLiteral("MB0001"), QStringLiteral("USERNAME")));
  }
  int round = 0;
  for (auto _ : state)
    data.Refresh(++round);
  for (TRvsView*& view : firms)
    junction.RemoveFirms(view);
  for (TRvsView*& view : users)
    junction.RemoveUsers(view);
  state.SetItemsProcessed(int64_t(state.iterations()) * kUsers);
}

// 0: the baseline without member frames; 3: three frames open.
BENCHMARK(RefreshUsers)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace
