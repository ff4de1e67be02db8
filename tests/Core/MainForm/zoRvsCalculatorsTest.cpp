/*
 * Tests the calculation that fills CLEARINGBANKACCID and FIRSTLEVEL on account records from their
 * own and their clearing keys. The fixture builds a small store in which BANKACC maps B2 to
 * clearing bank account CB2, and Accounts() adds an account table with or without the clearing
 * firm and account columns. Some tests give a calculator its tables through Init and run it by
 * hand with Calculate(); others bind it to the table, so that Insert and Post run it. The columns
 * must exist before Init or the bind, and Init must come before Calculate.
 */
#include "Core/MainForm/zoRvsCalculators.h"

#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <gtest/gtest.h>

namespace {

void AddChars(TRvsTable* table, const char* name, int length) {
  table->Columns()->Add(QString::fromLatin1(name), dtChars)->SetLength(length);
}

// gtest constructs the fixture anew for each test, so every test starts with its own store and
// several of them can add a table named TRDACC without a clash.
class FirmAccounts : public testing::Test {
 protected:
  FirmAccounts() {
    fBank = fStore.Tables()->Add(QStringLiteral("BANKACC"));
    AddChars(fBank, "BANKACCID", 12);
    AddChars(fBank, "CLEARINGBANKACCID", 12);
    fBank->SetPrimaryKey(QStringLiteral("BANKACCID"));
    // B2 is the one bank account that can be looked up. B1 and B9, which the cases below also use,
    // have no row here.
    fBank->Insert({Variant(QStringLiteral("B2")), Variant(QStringLiteral("CB2"))});
  }

  // Records are inserted by position, so the order of these columns is the order of the values in
  // the tests: seven values with the clearing columns, five without. A column added or moved here
  // must be followed in each Insert.
  TRvsTable* Accounts(bool clearingColumns) {
    TRvsTable* table = fStore.Tables()->Add(clearingColumns ? QStringLiteral("TRDACC")
                                                            : QStringLiteral("RISK_TRDACC"));
    AddChars(table, "FIRMID", 12);
    AddChars(table, "TRDACCID", 12);
    AddChars(table, "BANKACCID", 12);
    if (clearingColumns) {
      AddChars(table, "CLEARINGFIRMID", 12);
      AddChars(table, "CLEARINGTRDACCID", 12);
    }
    AddChars(table, "CLEARINGBANKACCID", 12);
    AddChars(table, "FIRSTLEVEL", 1);
    return table;
  }

  // As a refresh load runs the calculation: inside the table's massive status, where the
  // arriving records are writable.
  static void Calculate(TRvsTable* table, const TFirmAccountCalculator& calculator,
                        TRvsRecord* row) {
    table->EnterStatus(mtsMassive);
    calculator.Calculate(row);
    table->LeaveStatus();
  }

  TRvsStore fStore{QStringLiteral("KQ")};
  TRvsTable* fBank = nullptr;
};

TEST_F(FirmAccounts, FirstAndSecondLevelAccounts) {
  TRvsTable* accounts = Accounts(true);
  TFirmAccountCalculator calculator;
  calculator.Init(accounts, fBank);
  struct Case {
    const char* what;
    const char *firm, *account, *bank, *clearingFirm, *clearingAccount, *previous;
    const char *clearingBank, *firstLevel;
  };
  // An account is first level when firm and account both equal the clearing pair. F1/A1 cleared by
  // F1/A1 gives Y and its own bank account B1, although B1 is not in BANKACC. F1/A2 cleared by
  // F1/A1 differs in the account alone and is already second level: N, with B2 looked up as CB2.
  // When the lookup finds nothing, as for B9, the earlier value OLD stays while FIRSTLEVEL still
  // becomes N.
  const Case cases[] = {
      {"own clearing firm and account", "F1", "A1", "B1", "F1", "A1", "", "B1", "Y"},
      {"second level found in BANKACC", "F2", "A2", "B2", "F1", "A1", "", "CB2", "N"},
      {"second level, bank missing", "F3", "A3", "B9", "F1", "A1", "OLD", "OLD", "N"},
      {"same firm, other account", "F1", "A2", "B2", "F1", "A1", "", "CB2", "N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The sixth value is what CLEARINGBANKACCID holds before the calculation; the last,
    // FIRSTLEVEL, starts unset so that Y or N can only come from the calculator.
    TRvsRecord* row = accounts->Insert({Variant(QString(c.firm)), Variant(QString(c.account)),
                                        Variant(QString(c.bank)), Variant(QString(c.clearingFirm)),
                                        Variant(QString(c.clearingAccount)),
                                        Variant(QString(c.previous)), Variant()});
    Calculate(accounts, calculator, row);
    EXPECT_EQ(row->GetDataN("CLEARINGBANKACCID").AsString(), c.clearingBank);
    EXPECT_EQ(row->GetDataN("FIRSTLEVEL").AsString(), c.firstLevel);
  }
}

TEST_F(FirmAccounts, WithoutClearingColumnsEveryAccountIsFirstLevel) {
  TRvsTable* accounts = Accounts(false);
  TFirmAccountCalculator calculator;
  // No bank table is needed here: with no clearing firm and account to compare, the record's own
  // B2 is taken and nothing is looked up.
  calculator.Init(accounts, nullptr);
  TRvsRecord* row = accounts->Insert({Variant(QStringLiteral("F2")), Variant(QStringLiteral("A2")),
                                      Variant(QStringLiteral("B2")), Variant(), Variant()});
  Calculate(accounts, calculator, row);
  EXPECT_EQ(row->GetDataN("CLEARINGBANKACCID").AsString(), "B2");
  EXPECT_EQ(row->GetDataN("FIRSTLEVEL").AsString(), "Y");
}

// Bound to the table, the calculator fills both columns as records arrive and again when
// one is posted with other values; a value the server sent for them is not kept.
TEST_F(FirmAccounts, BoundCalculatorFillsArrivingAndPostedRecords) {
  TRvsTable* accounts = Accounts(true);
  BindFirmAccountCalculator(accounts, fBank);
  // SENT and X stand in the two calculated columns on arrival. If the binding did not overwrite
  // them, the checks below would read SENT/X.
  const auto row = [&](const char* firm, const char* account, const char* bank) {
    return accounts->Insert({Variant(QString(firm)), Variant(QString(account)),
                             Variant(QString(bank)), Variant(QStringLiteral("F1")),
                             Variant(QStringLiteral("A1")), Variant(QStringLiteral("SENT")),
                             Variant(QStringLiteral("X"))});
  };
  const auto shown = [](TRvsRecord* record) {
    return record->GetDataN("CLEARINGBANKACCID").AsString() + u'/' +
           record->GetDataN("FIRSTLEVEL").AsString();
  };
  TRvsRecord* own = row("F1", "A1", "B1");
  TRvsRecord* second = row("F2", "A2", "B2");
  EXPECT_EQ(shown(own), u"B1/Y");
  EXPECT_EQ(shown(second), u"CB2/N");

  // The account becomes a first-level one: its own bank account.
  second->Edit();
  // Both clearing keys have to change to make F2/A2 its own clearing account. The result is
  // checked after Post, which recalculates: CB2/N becomes B2/Y.
  second->SetDataN(QStringLiteral("CLEARINGFIRMID"), Variant(QStringLiteral("F2")));
  second->SetDataN(QStringLiteral("CLEARINGTRDACCID"), Variant(QStringLiteral("A2")));
  second->Post();
  EXPECT_EQ(shown(second), u"B2/Y");
}

TEST_F(FirmAccounts, RequiredColumnsMissingRaise) {
  TRvsTable* table = fStore.Tables()->Add(QStringLiteral("TRDACC"));
  AddChars(table, "FIRMID", 12);
  AddChars(table, "TRDACCID", 12);
  TFirmAccountCalculator calculator;
  // The table has just FIRMID and TRDACCID at this point. Init on its own insists on the columns
  // it works with, while the bind first looks whether there is a calculated column to fill.
  EXPECT_THROW(calculator.Init(table, fBank), Exception);
  // Without a calculated column there is nothing to bind, and nothing is required.
  EXPECT_NO_THROW(BindFirmAccountCalculator(table, fBank));
  // One calculated column is enough to make the bind go ahead, and then the columns still missing
  // raise just as they do in Init.
  AddChars(table, "FIRSTLEVEL", 1);
  EXPECT_THROW(BindFirmAccountCalculator(table, fBank), Exception);
}

} // namespace
