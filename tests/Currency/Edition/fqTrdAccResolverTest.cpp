// The default trading account of a firm: its only bank account or the filter's, then the
// trading account of the pair; firm ids holding quotes select only their own rows.

#include "Currency/fqTrdAccResolver.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <gtest/gtest.h>

namespace {

struct TAccounts {
  TRvsTable bank{QStringLiteral("BANKACC")};
  TRvsTable trading{QStringLiteral("TRDACC")};

  TAccounts() {
    for (TRvsTable* table : {&bank, &trading}) {
      table->Columns()->Add(QStringLiteral("FIRMID"), dtChars)->SetLength(12);
      table->Columns()->Add(QStringLiteral("BANKACCID"), dtChars)->SetLength(12);
    }
    trading.Columns()->Add(QStringLiteral("TRDACCID"), dtChars)->SetLength(12);
    Bank("MC0001", "B1");
    Bank("MC0002", "B2");
    Bank("MC0002", "B3");
    // A firm whose id holds quotes, and the firms an expression built from it would name.
    Bank("X' OR 'A'='A", "BQ");
    Bank("X", "BX");
    Trading("MC0001", "B1", "T1");
    Trading("MC0002", "B2", "T2");
    Trading("MC0002", "B3", "T3");
    Trading("X' OR 'A'='A", "BQ", "TQ");
    Trading("X", "BX", "TX");
    Trading("MC0003", "B9", "T9");
  }
  void Bank(const char* firm, const char* account) {
    bank.Insert({QString::fromLatin1(firm), QString::fromLatin1(account)});
  }
  void Trading(const char* firm, const char* account, const char* trdAcc) {
    trading.Insert(
        {QString::fromLatin1(firm), QString::fromLatin1(account), QString::fromLatin1(trdAcc)});
  }
};

TEST(DefaultTradingAccount, ByTheFirmsBankAccountsOrTheFilter) {
  TAccounts data;
  const struct {
    const char* Firm;
    std::optional<QString> Filter;
    const char* Expected;
  } cases[] = {
      {"MC0001", std::nullopt, "T1"},
      {"MC0002", std::nullopt, ""}, // two bank accounts: no default
      {"MC0002", QStringLiteral("B3"), "T3"},
      {"MC0001", QStringLiteral("B9"), ""}, // no trading account for the pair
      {"MC0003", std::nullopt, ""},         // no bank account
      {"MC0003", QStringLiteral("B9"), "T9"},
      {"X' OR 'A'='A", std::nullopt, "TQ"},
      {"X", std::nullopt, "TX"},
      {"X'", std::nullopt, ""},
      {"", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Firm);
    EXPECT_EQ(ResolveDefaultTradingAccount(&data.bank, &data.trading, QString::fromLatin1(c.Firm),
                                           c.Filter),
              QString::fromLatin1(c.Expected));
  }
}

TEST(DefaultTradingAccount, MissingTablesOrColumnsGiveNothing) {
  TAccounts data;
  TRvsTable bare{QStringLiteral("BARE")};
  bare.Columns()->Add(QStringLiteral("FIRMID"), dtChars)->SetLength(12);
  EXPECT_EQ(ResolveDefaultTradingAccount(nullptr, &data.trading, QStringLiteral("MC0001"), {}),
            QString());
  EXPECT_EQ(ResolveDefaultTradingAccount(&bare, &data.trading, QStringLiteral("MC0001"), {}),
            QString());
  EXPECT_EQ(ResolveDefaultTradingAccount(&data.bank, nullptr, QStringLiteral("MC0001"), {}),
            QString());
  EXPECT_EQ(ResolveDefaultTradingAccount(&data.bank, &bare, QStringLiteral("MC0001"), {}),
            QString());
}

} // namespace
