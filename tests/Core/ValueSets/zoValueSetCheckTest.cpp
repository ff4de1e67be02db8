// Transaction values checked against the user's value sets while the parameter string is
// built.

#include "Core/Session/zoTarvoIface.h"
#include "Core/ValueSets/zoValueSets.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "tests/support/ErrorText.h"
#include "tests/support/StructureBuilder.h"

#include <gtest/gtest.h>

using tt_test::ErrorText;
using tt_test::kNoError;

namespace {

// An interface with a single ORDER transaction, loaded from a structure buffer built in memory.
// Its ACCOUNT field is tied to the TrdAccs value set, where board TQBR admits only L01 and no
// other board has a list.
struct TOrderIface {
  std::unique_ptr<TTarvoIface> iface = std::make_unique<TTarvoIface>();
  TValueSets sets;
  TTarvoMessage* order = nullptr;

  TOrderIface() {
    tt_test::StructIface sample;
    sample.transactions.push_back({"ORDER",
                                   0,
                                   {{"SECBOARD", tt_test::kChar, 4, 0, 0, "", ""},
                                    {"SECCODE", tt_test::kChar, 6, 0, 0, "", ""},
                                    {"ACCOUNT", tt_test::kChar, 4, 0, 0, "", ""}}});
    const std::string buffer = tt_test::StructureWriter(2).Build(sample);
    iface->LoadFromBuf(QByteArray(buffer.data(), qsizetype(buffer.size())), 2);
    order = iface->Transactions.GetMessage(0);
    order->Input.Flags.Include(tlfSecBoard);
    TTarvoField* account = order->Input.FindField(QStringLiteral("ACCOUNT"));
    account->ValueSetName = QStringLiteral("TrdAccs");
    // The refusal quotes this caption, "Account", and not the field name ACCOUNT.
    account->SetCaption(QStringLiteral("Account"));
    RegisterDefaultValueSets(sets, QStringLiteral("SECURITIES"));
    sets.GetSet(vstTrdAccs)->NeedList(QStringLiteral("TQBR"))->Include(QStringLiteral("L01"));
    // The interface only points at the sets kept in this fixture; a test can set the pointer to
    // null to take them away.
    iface->ValueSets = &sets;
  }

  // Gives the text of the EJxtError raised while the parameter string is built, or kNoError if it
  // goes through. The parameters are made anew on each call, so cases don't affect each other.
  std::string Build(const char* board, const char* account) {
    TRvsParams params;
    params.Add(QStringLiteral("SECBOARD"), Variant(QString::fromLatin1(board)));
    params.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("SBER")));
    params.Add(QStringLiteral("ACCOUNT"), Variant(QString::fromLatin1(account)));
    return ErrorText<EJxtError>([&] { order->ConstructParamString(&params, false); });
  }
};

TEST(ValueSetCheck, TransactionValueOutsideTheBoardsListIsRefused) {
  TOrderIface fixture;
  const std::string refused = "Value \"L02\" for field \"Account\" disabled by Data Sets";
  // L02 is refused only where TQBR's list applies. The same account passes on EQOB, which has no
  // list, and with the check switched off; an empty account is not checked against the list.
  struct {
    const char* name;
    const char* board;
    const char* account;
    bool useValueSets;
    std::string error;
  } cases[] = {
      {"member", "TQBR", "L01", true, kNoError},
      {"not a member", "TQBR", "L02", true, refused},
      {"board without a list", "EQOB", "L02", true, kNoError},
      {"empty value", "TQBR", "", true, kNoError},
      {"value sets switched off", "TQBR", "L02", false, kNoError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fixture.iface->UseValueSets = c.useValueSets;
    EXPECT_EQ(fixture.Build(c.board, c.account), c.error);
  }
  // Without the model's value sets, or for a field that names none, everything passes.
  fixture.iface->UseValueSets = true;
  // The switch is back on, so it is the missing sets alone that let L02 through.
  fixture.iface->ValueSets = nullptr;
  EXPECT_EQ(fixture.Build("TQBR", "L02"), kNoError);
}

TEST(ValueSetCheck, RefusalNamesTheSourceRoutine) {
  TOrderIface fixture;
  TRvsParams params;
  params.Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("TQBR")));
  params.Add(QStringLiteral("ACCOUNT"), Variant(QStringLiteral("L09")));
  // The exception is caught by hand because the test needs its source, not just its text. L09 is
  // not on TQBR's list, so reaching FAIL means the check did not run.
  try {
    fixture.order->ConstructParamString(&params, false);
    FAIL() << "no refusal";
  } catch (const EJxtError& error) {
    EXPECT_EQ(error.Source(), QStringLiteral("TTarvoField.Check"));
  }
}

} // namespace
