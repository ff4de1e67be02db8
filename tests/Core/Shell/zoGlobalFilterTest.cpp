// The global filter over a real relation master: the value list in both modes, the apply
// button, FilterBy's toggle, the master's filter rebuilt in one change bracket, the
// check-box list's text and change delay on a hand-driven timer, and the creation and
// destruction rules.

#include "Core/Shell/zoGlobalFilter.h"

#include "Core/Shell/zoRelationsManager.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A single-choice combo reduced to its key, where Null means that no row is chosen. CheckBoxMode
// is false, so the value travels through KeyValue, and the two methods for checked values are mere
// stubs.
class TSingleList : public TGlobalFilterValueList {
 public:
  Variant Key = Variant::Null();
  bool CheckBoxMode() const override { return false; }
  Variant KeyValue() const override { return Key; }
  // Storing the key does not raise OnChange. Only Pick does, so a write by the filter is not
  // mistaken for a choice by the user.
  void SetKeyValue(const Variant& value) override { Key = value; }
  // A variant that was never assigned and a Null one both count as no row.
  bool HasCurrentRow() const override { return !VarIsClear(Key) && !VarIsNull(Key); }
  std::vector<Variant> CheckedValues() const override { return {}; }
  void SetCheckedValues(const std::vector<Variant>&) override {}
  void ClearValue() override { Key = Variant::Null(); }
  // The user picks a row (null: empties the combo).
  void Pick(const Variant& value) {
    Key = value;
    OnChange();
  }
};

class TButton : public TGlobalFilterButton {
 public:
  bool IsDown = false;
  bool IsEnabled = true;
  bool Down() const override { return IsDown; }
  void SetDown(bool value) override { IsDown = value; }
  void SetEnabled(bool value) override { IsEnabled = value; }
  // The state flips before the handler runs, so the handler sees the new position of the button,
  // as it would after a real click.
  void Click() {
    IsDown = !IsDown;
    OnClick();
  }
};

// Replaces the real delay: Start merely records the interval, and the test decides with Fire when
// the time has passed.
class TFakeTimer : public TDelayTimer {
 public:
  int StartedMs = 0;
  bool Running = false;
  void Start(int ms) override {
    StartedMs = ms;
    Running = true;
  }
  void Stop() override { Running = false; }
  void Fire() {
    // Cleared before the callback, so that a restart from within the callback would remain visible
    // in Running.
    Running = false;
    OnTimeout();
  }
};

class GlobalFilterTest : public ::testing::Test {
 protected:
  GlobalFilterTest() {
    fAction.SetName(QStringLiteral("BankAcc"));
    fMaster = std::make_unique<TMasterPeer>(&fAction, QStringLiteral("BANKACCID"));
    TRvsFilter* filter = fMaster->Filter();
    // The handler already installed is kept and called after counting. Replacing it outright would
    // cut off whoever listens to the master's filter.
    auto inner = filter->OnChange;
    filter->OnChange = [this, inner](TRvsFilter* sender) {
      ++fFilterChanges;
      if (inner)
        inner(sender);
    };
  }

  // The master's filter: "" while inactive, else its parameter's value or value list.
  QString Applied() const {
    TRvsFilter* filter = fMaster->Filter();
    // An inactive filter reads as an empty string whatever its parameters hold, so the tests can
    // compare "switched off" with QString().
    if (!filter->Active())
      return QString();
    EXPECT_EQ(filter->Params()->Count(), 1);
    TRvsParam* param = filter->Params()->Items(0);
    EXPECT_EQ(param->Name(), QStringLiteral("BANKACCID"));
    // A single value sits in the parameter itself, while several sit in its item list. With A and
    // C checked there are two items and the result is "A,C".
    if (param->Items()->Count() == 0)
      return VarToStr(param->Value());
    QStringList values;
    for (int i = 0; i < param->Items()->Count(); ++i)
      values << VarToStr(param->Items()->Items(i)->Value());
    return values.join(u',');
  }

  // Declared before the master, which is built on its address, and therefore destroyed after it.
  TRvsBrowseAction fAction;
  std::unique_ptr<TMasterPeer> fMaster;
  int fFilterChanges = 0;
};

TEST_F(GlobalFilterTest, FilterByTogglesAndTheComboFollows) {
  TSingleList combo;
  TButton button;
  // Combo and button are only borrowed. They are declared first in these tests so that they
  // outlive the filter, whose destructor still clears the one and releases the other.
  TGlobalFilter filter(fMaster.get(), &combo, &button);
  int told = 0;
  filter.OnChange = [&told] { ++told; };
  EXPECT_EQ(filter.Filter()->Name(), QStringLiteral("BANKACCID"));
  EXPECT_FALSE(filter.Filter()->Enabled());

  filter.FilterBy(Variant(QStringLiteral("ACC1")));
  EXPECT_EQ(Applied(), QStringLiteral("ACC1"));
  EXPECT_EQ(VarToStr(combo.Key), QStringLiteral("ACC1"));
  EXPECT_TRUE(button.IsDown);
  EXPECT_TRUE(button.IsEnabled);
  // One change of the parameter is one change of the master's filter.
  EXPECT_EQ(told, 1);
  EXPECT_EQ(fFilterChanges, 1);

  // The value already applied acts as a switch: asking for ACC1 again turns the filter off instead
  // of applying it twice.
  filter.FilterBy(Variant(QStringLiteral("ACC1")));
  EXPECT_EQ(Applied(), QString());
  EXPECT_FALSE(button.IsDown);
  EXPECT_EQ(told, 2);

  filter.FilterBy(Variant(QStringLiteral("ACC2")));
  // An empty variant also switches off, but leaves ACC2 in the combo, which is what makes the
  // later button press work.
  filter.FilterBy(Variant());
  EXPECT_EQ(Applied(), QString());
  // The combo keeps the account: pressing the button applies it again.
  button.Click();
  EXPECT_EQ(Applied(), QStringLiteral("ACC2"));
}

TEST_F(GlobalFilterTest, EmptyingTheComboSwitchesOffAndDisablesTheButton) {
  TSingleList combo;
  TButton button;
  TGlobalFilter filter(fMaster.get(), &combo, &button);
  // Goes the other way round from FilterBy: the choice starts in the combo, and the filter and the
  // button have to follow.
  combo.Pick(Variant(QStringLiteral("ACC7")));
  EXPECT_EQ(Applied(), QStringLiteral("ACC7"));
  EXPECT_TRUE(button.IsDown);
  // With no row left there is no value that a press could apply, so the button is disabled as well
  // as released.
  combo.Pick(Variant::Null());
  EXPECT_EQ(Applied(), QString());
  EXPECT_FALSE(filter.Filter()->Enabled());
  EXPECT_FALSE(button.IsDown);
  EXPECT_FALSE(button.IsEnabled);
}

TEST_F(GlobalFilterTest, CheckBoxModeFiltersByTheCheckedRowsAfterTheDelay) {
  auto timer = std::make_unique<TFakeTimer>();
  // The reference is taken before the timer moves into the list. It stays valid because the list
  // keeps the same timer object.
  TFakeTimer& clock = *timer;
  TCheckedValueList combo(std::move(timer));
  combo.SetRows({{Variant(QStringLiteral("A")), QStringLiteral("Account A")},
                 {Variant(QStringLiteral("B")), QStringLiteral("Account B")},
                 {Variant(QStringLiteral("C")), QStringLiteral("Account C")}});
  TButton button;
  TGlobalFilter filter(fMaster.get(), &combo, &button);
  int told = 0;
  filter.OnChange = [&told] { ++told; };

  combo.SetChecked(0, true);
  // One checked row shows its caption; from the second on, the text gives the number of rows
  // instead.
  EXPECT_EQ(combo.Text(), QStringLiteral("Account A"));
  combo.SetChecked(2, true);
  EXPECT_EQ(combo.Text(), QStringLiteral("< selected: 2 >"));
  // Nothing is applied before the user stopped ticking for the delay.
  EXPECT_TRUE(clock.Running);
  EXPECT_EQ(clock.StartedMs, 750);
  EXPECT_EQ(Applied(), QString());
  EXPECT_EQ(told, 0);
  // Stands for 750 ms without another tick. The two ticks together are reported as one change.
  clock.Fire();
  EXPECT_EQ(Applied(), QStringLiteral("A,C"));
  EXPECT_TRUE(button.IsDown);
  EXPECT_EQ(told, 1);

  // Releasing the button keeps the checked rows for the next press.
  button.Click();
  EXPECT_EQ(Applied(), QString());
  EXPECT_EQ(combo.CheckedValues().size(), 2U);
  button.Click();
  EXPECT_EQ(Applied(), QStringLiteral("A,C"));

  // FilterBy checks the one row.
  filter.FilterBy(Variant(QStringLiteral("B")));
  EXPECT_EQ(combo.Text(), QStringLiteral("Account B"));
  EXPECT_EQ(Applied(), QStringLiteral("B"));
  EXPECT_EQ(combo.CheckedValues().size(), 1U);

  // Index 1 is row B, the last one checked. The removal also waits for the timer, and then filter
  // and button are both off.
  combo.SetChecked(1, false);
  clock.Fire();
  EXPECT_EQ(Applied(), QString());
  EXPECT_FALSE(button.IsEnabled);
}

TEST_F(GlobalFilterTest, CreationNeedsAllThreeAndAOneFieldMaster) {
  TSingleList combo;
  TButton button;
  // Gives the text of the assertion, or an empty string if creation went through. Other exception
  // types are not caught and fail the test.
  const auto message = [](const std::function<void()>& create) {
    try {
      create();
    } catch (const EAssertionFailed& e) {
      return e.Message();
    }
    return QString();
  };
  EXPECT_EQ(message([&] { TGlobalFilter f(nullptr, &combo, &button); }),
            QStringLiteral("Nil arguments not allowed in TGlobalFilter.Create"));
  EXPECT_EQ(message([&] { TGlobalFilter f(fMaster.get(), nullptr, &button); }),
            QStringLiteral("Nil arguments not allowed in TGlobalFilter.Create"));
  EXPECT_EQ(message([&] { TGlobalFilter f(fMaster.get(), &combo, nullptr); }),
            QStringLiteral("Nil arguments not allowed in TGlobalFilter.Create"));
  // The field list names two parameters, while the global filter has one value to give, so
  // creation must be refused even though all three arguments are present.
  TMasterPeer two(&fAction, QStringLiteral("FIRMID,BANKACCID"));
  EXPECT_EQ(message([&] { TGlobalFilter f(&two, &combo, &button); }),
            QStringLiteral("TGlobalFilter can filter by one parameter only"));
}

TEST_F(GlobalFilterTest, DestroyingLetsGoOfComboAndButton) {
  TSingleList combo;
  TButton button;
  int told = 0;
  {
    TGlobalFilter filter(fMaster.get(), &combo, &button);
    filter.FilterBy(Variant(QStringLiteral("ACC1")));
    // Set only after FilterBy, so the counter sees nothing but the notice sent when the scope
    // ends.
    filter.OnChange = [&told, &combo, &button] {
      // Told last, after the combo was cleared and the button released.
      EXPECT_TRUE(VarIsNull(combo.Key));
      EXPECT_FALSE(button.IsDown);
      ++told;
    };
  }
  EXPECT_EQ(told, 1);
  // A handler left behind in the combo or the button would call into the destroyed filter at the
  // next choice or click.
  EXPECT_FALSE(combo.OnChange);
  EXPECT_FALSE(button.OnClick);
}

} // namespace
