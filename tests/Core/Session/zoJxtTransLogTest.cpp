// The transaction log: rows written and completed in the catalogue's SYS_TRANSLOG table,
// secret parameters masked for every transaction, cancelled transactions, rows that went
// with their table, and the demo whitelist.

#include "Core/Session/zoJxtTransLog.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/Session/zoTarvoError.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/Core/Session/TransLogTable.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

using tt_test::ErrorText;

namespace {

std::string S(const Variant& value) {
  return VarToStr(value).toStdString();
}

class TransLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fTable = tt_test::AddTransLogTable(fStore);
    fLog.SetTable(fTable);
  }

  std::unique_ptr<TTarvoExecuteJob> Job(TRvsRecord* row, const TRvsParams* params = nullptr) {
    auto job = std::make_unique<TTarvoExecuteJob>(nullptr, QByteArray("x"), row, params, 0);
    job->SetTransLogSerial(fLog.SerialOf(row));
    return job;
  }

  TRvsStore fStore{QStringLiteral("KQ")};
  TRvsTable* fTable = nullptr;
  TJxtTransLog fLog;
};

} // namespace

// Which parameters are masked: every name the secret rule knows (ending in PW, PASSWORD or
// PIN, or holding a mark such as "pwd"), in any case, for every transaction; the values sent
// are never changed.
TEST_F(TransLogTest, MasksEverySecretParameter) {
  struct Case {
    const char* transaction;
    const char* name;
    bool masked;
  };
  const Case cases[] = {
      {"CHANGE_PASSWORD", "CURRENTPW", true},
      {"CHANGE_PASSWORD", "NEWPW", true},
      {"CHANGE_PASSWORD", "USERID", false},
      {"SET_USER_PASSWORD", "newpw", true},
      {"ORDER", "Password", true},
      {"ORDER", "CARDPIN", true},
      {"ORDER", "BROKERREF", false},
      {"ORDER", "PWD", true},
      {"OPR_USER_PASSWORD", "OLDPASSWORD", true},
      {"ORDER", "PINCODE", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.transaction) + "." + c.name);
    TRvsParams params;
    params.Add(QString::fromLatin1(c.name), Variant(QStringLiteral("s3cr3t")));
    params.Add(QStringLiteral("QUANTITY"), Variant(5));
    TRvsRecord* row = fLog.LogTransaction(QStringLiteral("KQ"), QString::fromLatin1(c.transaction),
                                          &params, TDateTime());
    const std::string logged = S(row->GetDataN(QStringLiteral("PARAMS")));
    EXPECT_EQ(logged.find("s3cr3t") == std::string::npos, c.masked) << logged;
    EXPECT_EQ(logged.find("****") != std::string::npos, c.masked) << logged;
    EXPECT_NE(logged.find("QUANTITY"), std::string::npos);
    EXPECT_EQ(S(params.Get(QString::fromLatin1(c.name))), "s3cr3t");
  }
  // A secret given as a list of values is masked too.
  TRvsParams listed;
  TRvsParam* pin = listed.Add(QStringLiteral("PIN"), Variant());
  pin->Items()->Add()->SetValue(Variant(QStringLiteral("1234")));
  EXPECT_EQ(MaskPasswordParams(listed, 2000).indexOf(QStringLiteral("1234")), -1);
}

TEST_F(TransLogTest, WritesAndCompletesRows) {
  TRvsParams params;
  params.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  params.Add(QStringLiteral("TEXT"), Variant(QString(3000, QLatin1Char('a'))));
  const TDateTime clock(46000.5);
  TRvsRecord* first =
      fLog.LogTransaction(QStringLiteral("KQ"), QStringLiteral("ORDER"), &params, clock);
  EXPECT_EQ(first->GetDataN(QStringLiteral("TRANSNO")).AsInt64(), 1);
  EXPECT_EQ(first->GetDataN(QStringLiteral("TIME")).AsDateTime().Value, 0.5); // a time column
  EXPECT_EQ(S(first->GetDataN(QStringLiteral("TRANSACTION"))), "KQ:ORDER");
  EXPECT_EQ(VarToStr(first->GetDataN(QStringLiteral("PARAMS"))).size(), 2000);
  EXPECT_TRUE(first->GetDataN(QStringLiteral("STATUS")).IsNull());

  // No clock yet, no parameters, a name cut to the column.
  TRvsRecord* second = fLog.LogTransaction(QStringLiteral("RE"), QString(60, QLatin1Char('T')),
                                           nullptr, TDateTime());
  EXPECT_EQ(second->GetDataN(QStringLiteral("TRANSNO")).AsInt64(), 2);
  EXPECT_TRUE(second->GetDataN(QStringLiteral("TIME")).IsNull());
  EXPECT_TRUE(second->GetDataN(QStringLiteral("PARAMS")).IsNull());
  EXPECT_EQ(S(second->GetDataN(QStringLiteral("TRANSACTION"))), "RE:" + std::string(42, 'T'));
  EXPECT_EQ(fLog.PendingCount(), 2);

  auto done = Job(first, &params);
  done->SetResult(true, 0, QString(), QStringLiteral("Order 42 placed (101)"));
  done->SetLoktExecTime(int64_t(1) << 40);
  fLog.LogTransactionResult(done.get());
  EXPECT_EQ(S(first->GetDataN(QStringLiteral("STATUS"))), "Y");
  EXPECT_EQ(S(first->GetDataN(QStringLiteral("MESSAGE"))), "Order 42 placed (101)");
  EXPECT_EQ(first->GetDataN(QStringLiteral("EXECTIME")).AsInt64(), int64_t(1) << 40);

  auto failed = Job(second);
  failed->Failed(-1, QStringLiteral("EJxtError"), QString(300, QLatin1Char('m')));
  fLog.LogTransactionResult(failed.get());
  EXPECT_EQ(S(second->GetDataN(QStringLiteral("STATUS"))), "N");
  EXPECT_EQ(VarToStr(second->GetDataN(QStringLiteral("MESSAGE"))).size(), 256);
  EXPECT_EQ(fLog.PendingCount(), 0);

  // A job without a row leaves the log as it is.
  auto unlogged = Job(nullptr);
  fLog.LogTransactionResult(unlogged.get());
  EXPECT_EQ(fTable->Records()->Count(), 2);
}

// A transaction returned unexecuted is cancelled with "Transaction cancelled" and its row
// completed, whatever system it was for.
TEST_F(TransLogTest, CancelledTransactionCompletesItsRow) {
  TRvsRecord* row =
      fLog.LogTransaction(QStringLiteral("RE"), QStringLiteral("SET_LIMIT2"), nullptr, TDateTime());
  auto job = Job(row);
  fLog.CancelTransaction(job.get(), QStringLiteral("Clearing is temporarily unavailable"));
  EXPECT_TRUE(job->Cancelled());
  EXPECT_FALSE(job->Success());
  EXPECT_EQ(job->ErrorClass().toStdString(), "Transaction cancelled");
  EXPECT_EQ(S(row->GetDataN(QStringLiteral("STATUS"))), "N");
  EXPECT_EQ(S(row->GetDataN(QStringLiteral("MESSAGE"))), "Clearing is temporarily unavailable");

  // A job the worker had claimed cannot be cancelled the ordinary way; it still ends
  // cancelled with its row completed.
  TRvsRecord* claimed =
      fLog.LogTransaction(QStringLiteral("KQ"), QStringLiteral("ORDER"), nullptr, TDateTime());
  auto taken = Job(claimed);
  ASSERT_TRUE(taken->Claim());
  fLog.CancelTransaction(taken.get(), QStringLiteral("lost"));
  EXPECT_TRUE(taken->Cancelled());
  EXPECT_EQ(S(claimed->GetDataN(QStringLiteral("STATUS"))), "N");
}

// A row that went with its table (cleared, or the log table replaced) is not written to.
TEST_F(TransLogTest, RowsThatAreGoneAreLeftAlone) {
  TRvsRecord* row =
      fLog.LogTransaction(QStringLiteral("KQ"), QStringLiteral("ORDER"), nullptr, TDateTime());
  auto job = Job(row);
  fTable->Clear();
  fLog.LogTransaction(QStringLiteral("KQ"), QStringLiteral("ORDER"), nullptr, TDateTime());
  job->SetResult(true, 0, QString(), QStringLiteral("done"));
  fLog.LogTransactionResult(job.get()); // ASan: the freed row is never read
  EXPECT_TRUE(fTable->Records()->Records(0)->GetDataN(QStringLiteral("STATUS")).IsNull());

  TRvsRecord* other =
      fLog.LogTransaction(QStringLiteral("KQ"), QStringLiteral("ORDER"), nullptr, TDateTime());
  auto late = Job(other);
  fLog.SetTable(nullptr);
  fLog.LogTransactionResult(late.get());
  EXPECT_TRUE(other->GetDataN(QStringLiteral("STATUS")).IsNull());
  EXPECT_EQ(ErrorText<EJxtError>([&] {
              fLog.LogTransaction(QStringLiteral("KQ"), QStringLiteral("ORDER"), nullptr,
                                  TDateTime());
            }),
            "The transaction log table \"SYS_TRANSLOG\" is not loaded");
}

TEST(TransLogDemoTest, OnlyWhitelistedTransactionsInDemoMode) {
  EXPECT_EQ(ErrorText<EJxtError>([] { CheckDemoMode(QStringLiteral("ORDER"), true); }),
            "No transactions allowed in DEMO-mode (ORDER)");
  for (const char* name :
       {"MESSAGE_SEND", "message_send", "SET_U_TRDACC_BOARD_RESTR", "Change_Password"})
    EXPECT_EQ(ErrorText([&] { CheckDemoMode(QString::fromLatin1(name), true); }), tt_test::kNoError)
        << name;
  EXPECT_EQ(ErrorText([] { CheckDemoMode(QStringLiteral("ORDER"), false); }), tt_test::kNoError);
  try {
    CheckDemoMode(QStringLiteral("ORDER"), true);
  } catch (const EJxtError& e) {
    EXPECT_EQ(e.Source().toStdString(), "TJxtExecutor.Execute");
  }
}
