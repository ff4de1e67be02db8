// The global bank-account filter in the terminal logged on to the local exchange: applying an
// account presses the tool window's button and narrows the linked bank-account window to it;
// applying it again switches the filter off and the window shows every account again.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "libraries/Rvs/Source/Action/RvsActions.h"

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// The distinct BANKACCID cells of a window's rows.
QStringList AccountsShown(TfrBaseBrowse* window) {
  QStringList accounts;
  TRvsView* view = window && window->Grid ? window->Grid->View() : nullptr;
  if (!view)
    return accounts;
  TRvsColumn* column = view->ViewTable()->Columns()->FindColumn(QStringLiteral("BANKACCID"));
  for (int i = 0; column && i < view->Count(); ++i) {
    const QString id = VarToStr((*view->Records())[i]->GetDataC(column)).trimmed();
    if (!accounts.contains(id))
      accounts << id;
  }
  return accounts;
}

} // namespace

TEST(BankAccFilter, AnAppliedAccountNarrowsTheLinkedWindowAndAgainWidensIt) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  TCurrencyShell& shell = run.Start();
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, 60000));
  TfmMain& core = shell.Core();
  TRvsContextAction* bankAcc = core.FindContextAction(QStringLiteral("BankAcc"));
  ASSERT_NE(bankAcc, nullptr);
  bankAcc->Execute();
  TfrBaseBrowse* window = nullptr;
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        window = BrowseWindow(core, QStringLiteral("BankAcc"));
        return AccountsShown(window).size() >= 2;
      },
      20000))
      << "the exchange lists fewer than two bank accounts";
  const QStringList all = AccountsShown(window);
  const QString account = all.front();

  core.GetBankAccFilter().FilterBy(account);
  EXPECT_TRUE(core.BankAccFilter().Apply.Down);
  EXPECT_TRUE(
      core_test::PumpUntil([&] { return AccountsShown(window) == QStringList{account}; }, 10000))
      << AccountsShown(window).join(u',').toStdString();

  // The same account again: off, and every account is back.
  core.GetBankAccFilter().FilterBy(account);
  EXPECT_FALSE(core.GetBankAccFilter().Active());
  EXPECT_FALSE(core.BankAccFilter().Apply.Down);
  EXPECT_TRUE(
      core_test::PumpUntil([&] { return AccountsShown(window).size() == all.size(); }, 10000));
}
