// The bank-account filter's handlers over a recording filter: the command that filters by
// the current record, the action's state and caption, the lower-level button with the firm
// filter's, the change of value; the 36 linked windows; the bank-account list's fields and
// record test; and the filter over a real master: toggling, the lower-level accounts.

#include "Currency/fqBankAccFilter.h"

#include "Core/Shell/zoRelationsManager.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Tests the bank-account filter in two layers. The bar's handlers run against this recorder, which
// logs the calls and keeps the last account, so what a handler asks for can be compared as a list
// of texts. The filter itself is then tested on a real master: FilterBy() chooses or clears an
// account, the lower-level and pool switches widen it to further accounts, and the result is read
// from the master's parameters or from Accounts(). In between stand tests of the linked windows
// and of the account list's fields.
class TRecordingFilter : public TBankAccGlobalFilter {
 public:
  std::vector<QString> calls;
  QString value;
  // Keeps what it is given and does not toggle on a repeated account, unlike the real filter
  // tested further down.
  void FilterBy(const QString& bankAcc) override {
    calls.push_back(QStringLiteral("FilterBy ") + bankAcc);
    value = bankAcc;
  }
  QString Value() const override { return value; }
  void ShowLowerLevelBankAccs(bool show) override {
    calls.push_back(show ? QStringLiteral("ShowLowerLevel 1") : QStringLiteral("ShowLowerLevel 0"));
  }
};

// ORDERS has a bank-account column and QUOTES has none, the difference that Execute() and Update()
// act on.
struct TBankAccTables {
  TRvsTable orders{QStringLiteral("ORDERS")};
  TRvsTable quotes{QStringLiteral("QUOTES")};
  TBankAccTables() {
    orders.Columns()->Add(QStringLiteral("ORDERNO"), dtInt64);
    orders.Columns()->Add(QStringLiteral("BANKACCID"), dtChars)->SetLength(12);
    quotes.Columns()->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
  }
};

TEST(BankAccFilter, ExecuteFiltersByTheCurrentRecordOrClears) {
  TBankAccTables t;
  TRecordingFilter filter;
  TBankAccFilter bar(filter, QStringLiteral("Apply &BankAcc Filter"));
  TRvsRecord* order = t.orders.Insert({int64_t(1), QStringLiteral("00001")});
  TRvsRecord* noAccount = t.orders.Insert({int64_t(2), Variant::Null()});
  TRvsRecord* quote = t.quotes.Insert({QStringLiteral("USD000UTSTOM")});

  bar.Execute(&t.orders, order);
  bar.Execute(&t.orders, noAccount);
  bar.Execute(&t.quotes, quote);
  bar.Execute(nullptr, nullptr);
  // A record of another table than the active window's is not read.
  bar.Execute(&t.orders, quote);
  // Five commands give five calls. Only the first finds an account; the others pass an empty one,
  // so a command with nothing to filter by clears the filter and does not leave it alone.
  EXPECT_EQ(filter.calls,
            (std::vector<QString>{QStringLiteral("FilterBy 00001"), QStringLiteral("FilterBy "),
                                  QStringLiteral("FilterBy "), QStringLiteral("FilterBy "),
                                  QStringLiteral("FilterBy ")}));
}

TEST(BankAccFilter, TheActionFollowsTheFilterAndTheApplyButton) {
  TBankAccTables t;
  TRecordingFilter filter;
  TBankAccFilter bar(filter, QStringLiteral("Apply &BankAcc Filter"));
  bar.ComboText = QStringLiteral("00001 - Firm One");

  // The action is enabled when the window has the column or when an account is already chosen,
  // which keeps it usable on QUOTES while 00001 is applied. Checked follows the apply button. The
  // combo text is set for all four rows but joins the caption only where the value is set.
  struct TCase {
    const char* value;
    bool ordersWindow;
    bool applyDown;
    bool enabled;
    bool checked;
    const char* caption;
  };
  const TCase cases[] = {
      {"", true, false, true, false, "Apply &BankAcc Filter"},
      {"", false, false, false, false, "Apply &BankAcc Filter"},
      {"00001", false, true, true, true, "Apply &BankAcc Filter 00001 - Firm One"},
      {"00001", true, false, true, false, "Apply &BankAcc Filter 00001 - Firm One"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.value) + (c.ordersWindow ? " orders" : " quotes"));
    filter.value = QString::fromLatin1(c.value);
    bar.Apply.Down = c.applyDown;
    const TBankAccActionState state = bar.Update(c.ordersWindow ? &t.orders : &t.quotes);
    EXPECT_EQ(state.Enabled, c.enabled);
    EXPECT_EQ(state.Checked, c.checked);
    EXPECT_EQ(state.Caption, QString::fromLatin1(c.caption));
  }
}

TEST(BankAccFilter, ApplyAndLowerLevelWithTheFirmFilter) {
  TRecordingFilter filter;
  TBankAccFilter bar(filter, QStringLiteral("Apply &BankAcc Filter"));
  int changes = 0;
  bar.OnStateChanged = [&] { ++changes; };
  bar.ComboKey = QStringLiteral("00002");
  // The handler reads the button's state, so it is set before each click: down applies the account
  // in ComboKey, up clears.
  bar.Apply.Down = true;
  bar.ApplyClick();
  bar.Apply.Down = false;
  bar.ApplyClick();
  EXPECT_EQ(filter.calls,
            (std::vector<QString>{QStringLiteral("FilterBy 00002"), QStringLiteral("FilterBy ")}));

  // The firm filter's button is clicked along only when the lower-level button is down and the
  // firm's is enabled and still up. That is the first row; the other three each fail one of the
  // conditions.
  struct TCase {
    bool lowerDown;
    bool firmEnabled;
    bool firmDown;
    bool firmClicked;
  };
  const TCase cases[] = {{true, true, false, true},
                         {true, false, false, false},
                         {true, true, true, false},
                         {false, true, false, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.lowerDown) + std::to_string(c.firmEnabled) +
                 std::to_string(c.firmDown));
    filter.calls.clear();
    bar.LowerLevel.Down = c.lowerDown;
    TToolButtonState firm{c.firmEnabled, c.firmDown};
    int firmClicks = 0;
    bar.LowerLevelClick(&firm, [&] { ++firmClicks; });
    EXPECT_EQ(firmClicks, c.firmClicked ? 1 : 0);
    // The callback only counts, so a firm button that was up and is now down was pressed by the
    // handler itself.
    EXPECT_EQ(firm.Down, c.firmDown || c.firmClicked);
    EXPECT_EQ(filter.calls,
              (std::vector<QString>{c.lowerDown ? QStringLiteral("ShowLowerLevel 1")
                                                : QStringLiteral("ShowLowerLevel 0")}));
  }
  // Without a firm filter only the bank accounts change.
  bar.LowerLevel.Down = true;
  bar.LowerLevelClick(nullptr, nullptr);
  EXPECT_EQ(filter.calls.back(), QStringLiteral("ShowLowerLevel 1"));
  EXPECT_GT(changes, 0);
}

TEST(BankAccFilter, AChangedValueReleasesTheLowerLevelButton) {
  TRecordingFilter filter;
  TBankAccFilter bar(filter, QString());
  struct TCase {
    bool applyEnabled;
    bool applyDown;
    bool lowerEnabled;
  };
  const TCase cases[] = {
      {true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
  for (const TCase& c : cases) {
    // Every case starts with the lower-level button enabled and down, so that its release and its
    // disabling can both be seen. It stays enabled only when the apply button is enabled and down,
    // as in the first case.
    bar.LowerLevel = {true, true};
    bar.Apply = {c.applyEnabled, c.applyDown};
    bar.FilterChanged();
    EXPECT_FALSE(bar.LowerLevel.Down);
    EXPECT_EQ(bar.LowerLevel.Enabled, c.lowerEnabled);
  }
}

TEST(BankAccFilter, TheMasterLinksTheThirtySixWindowsByBankAccount) {
  ASSERT_EQ(BankAccMasterWindows().size(), 36);
  QStringList unique = BankAccMasterWindows();
  EXPECT_EQ(unique.removeDuplicates(), 0);
  TComponent owner(nullptr);
  std::vector<TRvsBrowseAction*> actions;
  const auto browse = [&](const QString& code) {
    auto* action = new TRvsBrowseAction(&owner);
    action->SetName(code);
    action->SetTable(QStringLiteral("T"));
    actions.push_back(action);
    return action;
  };
  TRvsBrowseAction* bankAcc = browse(QStringLiteral("BankAccMaster"));
  QList<QString> present = BankAccMasterWindows();
  // Two windows of the list are not in this catalogue.
  present.removeAll(QStringLiteral("RiskTrades"));
  present.removeAll(QStringLiteral("TradesReport"));
  for (const QString& code : present)
    browse(code);
  TMasterPeer master(bankAcc, QStringLiteral("BANKACCID"));
  // Plays the catalogue: finds an action by code without regard to case and gives null for a
  // window that is not there.
  const auto find = [&](const QString& code) -> TRvsContextAction* {
    for (TRvsBrowseAction* action : actions)
      if (action->Code().compare(code, Qt::CaseInsensitive) == 0)
        return action;
    return nullptr;
  };
  // 36 listed windows less the two taken out leave 34: codes for which find gives null are passed
  // over and not counted.
  EXPECT_EQ(LinkBankAccMaster(master, find), 34);
  EXPECT_EQ(master.Count(), 34);
  TDetailPeer* orders = master.Find(QStringLiteral("Orders"));
  ASSERT_NE(orders, nullptr);
  EXPECT_EQ(orders->Fields()->Text().trimmed(), QStringLiteral("BANKACCID"));
  EXPECT_EQ(orders->Method(), rkImplicit);
  // Linking again adds nothing.
  EXPECT_EQ(LinkBankAccMaster(master, find), 0);
  master.ClearDetails();
}

TEST(BankAccFilter, ListFieldsAndRecordTest) {
  TRvsTable bankAcc{QStringLiteral("BANKACC")};
  bankAcc.Columns()->Add(QStringLiteral("BANKACCID"), dtChars)->SetLength(12);
  bankAcc.Columns()->Add(QStringLiteral("FIRMID"), dtChars)->SetLength(12);
  EXPECT_EQ(BankAccLookupFields(&bankAcc), QStringLiteral("BankAccID;FirmID.Text"));
  bankAcc.Columns()->Add(QStringLiteral("BANKACCTYPE"), dtChars)->SetLength(1);
  EXPECT_EQ(BankAccLookupFields(&bankAcc),
            QStringLiteral("BankAccID;FirmID.Text;BankAccType.Text"));
  EXPECT_EQ(BankAccLookupFields(nullptr), QStringLiteral("BankAccID;FirmID.Text"));

  TRvsRecord* one =
      bankAcc.Insert({QStringLiteral("00001"), QStringLiteral("MB01"), QStringLiteral("A")});
  TRvsRecord* two =
      bankAcc.Insert({QStringLiteral("00002"), QStringLiteral("MB02"), QStringLiteral("A")});
  EXPECT_TRUE(AcceptBankAcc(nullptr, one));
  // A filter without parameters lets a record through, like no filter at all; FIRMID set to MB01
  // then keeps the first record and drops the second.
  TParamsFilter filter(&bankAcc);
  EXPECT_TRUE(AcceptBankAcc(&filter, two));
  TRvsParams params;
  params.Add(QStringLiteral("FIRMID"), QStringLiteral("MB01"));
  filter.Setup(&params);
  EXPECT_TRUE(AcceptBankAcc(&filter, one));
  EXPECT_FALSE(AcceptBankAcc(&filter, two));
}

} // namespace

// The filter over a real master: what the master passes to its windows.
class MasterBankAccFilter : public ::testing::Test {
 protected:
  // Joins an action, a master on BANKACCID and an accounts table that names the clearing account
  // of each row. OnChange counts what the filter reports as a change.
  MasterBankAccFilter() {
    fAction = new TRvsBrowseAction(&fOwner);
    fAction->SetName(QStringLiteral("BankAcc"));
    fAction->SetTable(QStringLiteral("BANKACC"));
    fMaster = std::make_unique<TMasterPeer>(fAction, QStringLiteral("BANKACCID"));
    fAccounts.Columns()->Add(QStringLiteral("BANKACCID"), dtChars)->SetLength(12);
    fAccounts.Columns()->Add(QStringLiteral("CLEARINGBANKACCID"), dtChars)->SetLength(12);
    fFilter.OnChange = [this] { ++fChanges; };
  }

  // The accounts the master's filter holds; empty while it is off.
  QStringList Passed() const {
    // The parameter is read in both of its forms: a list of values in Items() or, when that list
    // is empty, the single Value(). An active filter without the parameter gives a marker text,
    // which cannot be mistaken for a filter that is off.
    TRvsFilter* filter = fMaster->Filter();
    if (!filter->Active())
      return {};
    const TRvsParam* param = filter->Params()->Find(QStringLiteral("BANKACCID"));
    if (!param)
      return {QStringLiteral("<none>")};
    QStringList values;
    for (int i = 0; i < param->Items()->Count(); ++i)
      values << VarToStr(param->Items()->Items(i)->Value());
    return values.isEmpty() ? QStringList{VarToStr(param->Value())} : values;
  }

  TComponent fOwner{nullptr};
  TRvsBrowseAction* fAction = nullptr;
  std::unique_ptr<TMasterPeer> fMaster;
  TRvsTable fAccounts{QStringLiteral("BANKACC")};
  // Makes the callback below give null, as after the end of a session.
  bool fMasterGone = false;
  // The filter gets callbacks instead of pointers and so asks for the master and the accounts
  // table when it needs them; that lets a test take the master away and bring it back.
  TMasterBankAccFilter fFilter{[this] { return fMasterGone ? nullptr : fMaster.get(); },
                               [this]() -> TRvsCustomTable* { return &fAccounts; }};
  int fChanges = 0;
};

TEST_F(MasterBankAccFilter, TheSameAccountAgainSwitchesItOff) {
  // The trailing blank is dropped, as the next two lines show.
  fFilter.FilterBy(QStringLiteral("BA01 "));
  EXPECT_EQ(fFilter.Value(), QStringLiteral("BA01"));
  EXPECT_EQ(Passed(), QStringList{QStringLiteral("BA01")});
  fFilter.FilterBy(QStringLiteral("BA02"));
  EXPECT_EQ(Passed(), QStringList{QStringLiteral("BA02")});
  fFilter.FilterBy(QStringLiteral("BA02"));
  EXPECT_FALSE(fFilter.Active());
  EXPECT_TRUE(Passed().isEmpty());
  EXPECT_FALSE(fMaster->Filter()->Filled()) << "the master holds the switched-off parameter only";
  // The same account for the third time: the call before switched the filter off, so this one
  // switches it on again.
  fFilter.FilterBy(QStringLiteral("BA02"));
  EXPECT_TRUE(fFilter.Active());
  fFilter.FilterBy(QString());
  EXPECT_FALSE(fFilter.Active());
  // One change for each FilterBy() call above: BA01, BA02, off, on again, and cleared.
  EXPECT_EQ(fChanges, 5);
}

TEST_F(MasterBankAccFilter, LowerLevelAccountsOfATopLevelAccountAndOfAnother) {
  // TOP clears for itself and for A and B; A clears for A1, A1 for A2; C is someone else's.
  fAccounts.Insert({QStringLiteral("A2"), QStringLiteral("A1")});
  fAccounts.Insert({QStringLiteral("A1"), QStringLiteral("A")});
  fAccounts.Insert({QStringLiteral("A"), QStringLiteral("TOP")});
  fAccounts.Insert({QStringLiteral("TOP"), QStringLiteral("TOP")});
  fAccounts.Insert({QStringLiteral("B"), QStringLiteral("TOP")});
  fAccounts.Insert({QStringLiteral("C"), QStringLiteral("OTHER")});
  // Off: nothing to widen.
  fFilter.ShowLowerLevelBankAccs(true);
  EXPECT_TRUE(Passed().isEmpty());

  fFilter.FilterBy(QStringLiteral("TOP"));
  const int changes = fChanges;
  // First pass: A and B clear for TOP and join. Second pass: A1 clears for A, which is in by now,
  // and joins. A2 is looked at before A1 joins and stays out. The accounts come out sorted, not in
  // table order.
  fFilter.ShowLowerLevelBankAccs(true);
  // Two passes for an account that clears for itself: A1 lies above A in the table and is
  // reached in the second; A2, one level further up the table, in neither.
  EXPECT_EQ(Passed(), (QStringList{QStringLiteral("A"), QStringLiteral("A1"), QStringLiteral("B"),
                                   QStringLiteral("TOP")}));
  EXPECT_EQ(fChanges, changes) << "the widening is no change of the chosen account";
  fFilter.ShowLowerLevelBankAccs(false);
  EXPECT_EQ(Passed(), QStringList{QStringLiteral("TOP")});

  fFilter.FilterBy(QStringLiteral("A"));
  // A does not clear for itself and gets one pass: A1 joins, while A2 above it was already passed.
  // A second pass would have brought A2 in.
  fFilter.ShowLowerLevelBankAccs(true);
  EXPECT_EQ(Passed(), (QStringList{QStringLiteral("A"), QStringLiteral("A1")}));
  // Another account is chosen without its lower levels.
  fFilter.FilterBy(QStringLiteral("B"));
  EXPECT_EQ(Passed(), QStringList{QStringLiteral("B")});
}

TEST_F(MasterBankAccFilter, WithoutTheClearingColumnOrTheMasterNothingBreaks) {
  TRvsTable plain{QStringLiteral("BANKACC")};
  plain.Columns()->Add(QStringLiteral("BANKACCID"), dtChars)->SetLength(12);
  // Shares the fixture's master but reads its own accounts table, which has no clearing column, so
  // nothing can be added to BA01.
  TMasterBankAccFilter filter([this] { return fMaster.get(); },
                              [&plain]() -> TRvsCustomTable* { return &plain; });
  filter.FilterBy(QStringLiteral("BA01"));
  filter.ShowLowerLevelBankAccs(true);
  EXPECT_EQ(Passed(), QStringList{QStringLiteral("BA01")});

  // The session's relations went before the filter: it keeps its value for nobody.
  fMasterGone = true;
  // The callback gives null now, so the master still holds BA01 from the filter above; BA03 stays
  // in the filter alone.
  fFilter.FilterBy(QStringLiteral("BA03"));
  EXPECT_EQ(fFilter.Value(), QStringLiteral("BA03"));
  // The next session's master takes the applied account at the next change.
  fMasterGone = false;
  // Called for its side effect: the lower levels are off already, but the call hands BA03 to the
  // master that is back.
  fFilter.ShowLowerLevelBankAccs(false);
  EXPECT_EQ(Passed(), QStringList{QStringLiteral("BA03")});
  fFilter.Reset();
  EXPECT_TRUE(Passed().isEmpty());
  EXPECT_FALSE(fFilter.Active());
  EXPECT_EQ(fFilter.Accounts(), QStringList());
}

TEST(MasterBankAccPool, ThePoolOfTheAppliedAccount) {
  // The firm's trading accounts T1 (BA1, use "U") and T2 (BA1, use "O") link to the pool
  // account P (BAP); T3 (BA3) links to P too; T4 of another firm links to P and is left out.
  TRvsStore store(QStringLiteral("Pool"));
  TRvsTable* bankAcc = store.Tables()->Add(QStringLiteral("BANKACC"));
  bankAcc->Columns()->Add(QStringLiteral("BANKACCID"), dtChars)->SetLength(12);
  bankAcc->Columns()->Add(QStringLiteral("FIRMID"), dtChars)->SetLength(12);
  bankAcc->Insert({QStringLiteral("BA1"), QStringLiteral("F1")});
  TRvsTable* trdAcc = store.Tables()->Add(QStringLiteral("TRDACC"));
  for (const char* name : {"TRDACCID", "BANKACCID", "FIRMID", "FIRMUSE", "GCPLINKTRDACCID"})
    trdAcc->Columns()->Add(QLatin1String(name), dtChars)->SetLength(12);
  const auto add = [trdAcc](const char* id, const char* bank, const char* firm, const char* use,
                            const char* link) {
    trdAcc->Insert({Variant(QString::fromLatin1(id)), Variant(QString::fromLatin1(bank)),
                    Variant(QString::fromLatin1(firm)), Variant(QString::fromLatin1(use)),
                    Variant(QString::fromLatin1(link))});
  };
  add("P", "BAP", "F1", "U", "");
  add("T1", "BA1", "F1", "U", "P");
  // T2 links to Q, and its FIRMUSE is O where T1 has U. BAQ is not among the expected accounts, so
  // this link is not followed.
  add("T2", "BA1", "F1", "O", "Q");
  add("T3", "BA3", "F1", "U", "P");
  add("T4", "BA4", "F2", "U", "P");
  add("Q", "BAQ", "F1", "U", "");

  TRvsBrowseAction action;
  action.SetName(QStringLiteral("BankAcc"));
  TMasterPeer master(&action, QStringLiteral("BANKACCID"));
  TMasterBankAccFilter filter([&master] { return &master; },
                              [bankAcc]() -> TRvsCustomTable* { return bankAcc; });
  filter.FilterBy(QStringLiteral("BA1"));
  // The way goes from BA1 to T1, from T1 to its link P, and from P to the accounts of the same
  // firm that link there, T1 and T3. Their bank accounts together with P's own are BA1, BA3 and
  // BAP.
  filter.ShowPoolBankAccs(true);
  EXPECT_EQ(filter.Accounts(),
            (QStringList{QStringLiteral("BA1"), QStringLiteral("BA3"), QStringLiteral("BAP")}));
  filter.ShowPoolBankAccs(false);
  EXPECT_EQ(filter.Accounts(), QStringList{QStringLiteral("BA1")});
}
