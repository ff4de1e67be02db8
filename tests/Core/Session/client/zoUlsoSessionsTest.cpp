// The session coordinator, the job error dialog and the small session routines.

#include "Core/Session/zoUlsoSessions.h"

#include "Core/Session/zoOpenedTables.h"
#include "tests/support/ErrorText.h"
#include "tests/support/JxtWorkerFixture.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/StdString.h"

#include <gtest/gtest.h>

using namespace core_test;
using tt_test::ErrorText;

namespace {

// The pointer is never read; its initializer registers the environment during static
// initialization, before the tests run. Googletest then owns the object, so it must not be deleted
// here.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

using tt_test::S;

// Counts its own destruction through `freed`, which is how the test sees who owns it. The counter
// is borrowed and has to outlive the executor.
struct TExecutor : IJxtExecutor {
  TTableList tables;
  int* freed;
  explicit TExecutor(int* counter) : freed(counter) {}
  ~TExecutor() override { ++*freed; }
  TTableList& OpenedTables() override { return tables; }
  QStringList SessionCodes() const override { return {}; }
  TOpenedTable* FindOpenedTable(TTarvoLoadTableJob* /*job*/) override { return nullptr; }
};

std::unique_ptr<TJxtClient> Client(const char* id) {
  return std::make_unique<TJxtClient>(QString::fromLatin1(id), QString::fromLatin1(id), wgNeutral,
                                      nullptr, LibraryFolder());
}

} // namespace

TEST(SessionCoordinator, FindsSessionsByCodeInTheOrderAdded) {
  // Declared outside the inner block because the executors still write to it while the coordinator
  // is being destroyed at the block's end.
  int freed = 0;
  {
    TUlsoSessionCoordinator coordinator;
    EXPECT_NE(ErrorText([&] { coordinator.Master(); }), tt_test::kNoError);
    // Locals die in reverse order, so these clients are gone before the coordinator is. Destroying
    // its entries must therefore not reach into a client.
    const auto kq = Client("KQ");
    const auto re = Client("RE");
    const auto again = Client("KQ");
    for (TJxtClient* client : {kq.get(), re.get(), again.get()})
      coordinator.Add(std::make_unique<TUlsoSessionCoordinator::TUlsoSession>(
          client, nullptr, std::make_unique<TExecutor>(&freed)));
    EXPECT_EQ(coordinator.Find(QStringLiteral("KQ")), kq.get()); // the first of a shared code
    EXPECT_EQ(coordinator.Get(QStringLiteral("RE")), re.get());
    EXPECT_EQ(coordinator.Find(QStringLiteral("XX")), nullptr);
    // For an unknown code Find returns null, while Get throws with the code in its text.
    EXPECT_EQ(ErrorText([&] { coordinator.Get(QStringLiteral("XX")); }),
              "UlsoSessionCoordinator: session XX is not found");
    EXPECT_EQ(coordinator.Master(), kq.get());
    EXPECT_EQ(coordinator.Clients(), (std::vector<TJxtClient*>{kq.get(), re.get(), again.get()}));
  }
  // The entries own their executors, not the clients.
  EXPECT_EQ(freed, 3);
}

TEST(SessionRoutines, QualifiedNamesAndLanguage) {
  EXPECT_EQ(S(QualifiedName(QStringLiteral("RE"), QStringLiteral("POSITIONS"))), "RE:POSITIONS");
  EXPECT_TRUE(KQLanguage().isNull()); // no language pack here
}

// A transaction's message for codes 0, -8 and -18; a multi-reply summary goes to the details;
// a silent cancel shows nothing; other failures show their error details.
TEST(SessionRoutines, ShowJobError) {
  tt_test::ScriptedTaskDialogs dialogs;
  TTestMessage multi(QStringLiteral("ORDERS_PACKET"));
  multi.transactionType = ttMultiReply;

  TTarvoExecuteJob done(&multi, "X", nullptr, nullptr, 0);
  done.SetResult(true, 0, QStringLiteral("Done"),
                 QStringLiteral("3 orders placed\r\n1: ok\r\n2: ok"));
  QString details;
  // The answer has to be scripted before the call, since the dialog is raised inside ShowJobError.
  dialogs.Answer(mrOk, QStringLiteral("3 orders placed"));
  ShowJobError(&done, details);
  // An ASSERT, as the lines below index the first question and must not run on an empty list.
  ASSERT_EQ(dialogs.Questions().size(), 1u);
  EXPECT_EQ(dialogs.Questions()[0].Kind, zoInformation);
  EXPECT_EQ(S(dialogs.Questions()[0].MainInstruction), "3 orders placed");
  // The summary line and its \r are cut off and the rest is kept as it stands, so the details
  // start with the bare \n of the first line break.
  EXPECT_EQ(S(details), "\n1: ok\r\n2: ok");

  TTarvoExecuteJob cancelled(&multi, "X", nullptr, nullptr, 0);
  cancelled.Cancel(QStringLiteral("Transaction cancelled"), QStringLiteral("by the user"), true);
  details.clear();
  ShowJobError(&cancelled, details);
  // Still the one question from the finished job: the third argument of Cancel, true, makes the
  // cancel silent.
  EXPECT_EQ(dialogs.Questions().size(), 1u);

  TTarvoSimpleJob failed(tjtDisconnect);
  failed.Failed(-19, QStringLiteral("Connection lost"), QStringLiteral("The server went away"));
  // `details` is both input and output: text already there stays in front, and the job's error
  // details follow after a blank line.
  details = QStringLiteral("While closing");
  dialogs.Answer(mrOk, QStringLiteral("Connection lost"));
  ShowJobError(&failed, details);
  ASSERT_EQ(dialogs.Questions().size(), 2u);
  EXPECT_EQ(dialogs.Questions()[1].Kind, zoError);
  EXPECT_EQ(S(details), "While closing\r\n\r\nThe server went away");
  EXPECT_TRUE(dialogs.Questions()[1].Text.contains(QStringLiteral("-19")));
}
