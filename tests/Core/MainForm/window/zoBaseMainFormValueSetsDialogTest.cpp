// The main window's "Data Sets..." command on real widgets (offscreen) over a core logged on to
// the local exchange: the value sets dialog registered by its class name opens modally over the
// session's sets; what it changes reaches the session's sets on OK only.

#include "tests/Core/MainForm/window/MainWindowFixture.h"

#include "Core/Browse/zoBaseBrowseRules.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoBaseMainFormValueSetCommands.h"
#include "Core/ValueSets/zoValueSetsForm.h"
#include "Platform/Rtl/ActionList.h"
#include "tests/support/ExchangeSim.h"
#include "tests/support/TempFolder.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace tt_test;

namespace {

QString Q(const char* text) {
  return QString::fromLatin1(text);
}

class ValueSetsCommand : public ::testing::Test {
 protected:
  void SetUp() override { RegisterValueSetsDialogs(); }
  void TearDown() override { UnregisterClass(Q("TdlgValueSets")); }

  // Runs the command; `drive` acts on the dialog once it is shown modally and returns true
  // when it has closed it (it is asked again a little later otherwise).
  bool Run(TCustomAction* action, const std::function<bool(TdlgValueSets&)>& drive) {
    int shown = 0;
    std::function<void()> poll = [&] {
      auto* dialog = qobject_cast<TdlgValueSets*>(QApplication::activeModalWidget());
      if (dialog && dialog->isVisible()) {
        shown = 1;
        if (drive(*dialog))
          return;
      }
      QTimer::singleShot(20, poll);
    };
    QTimer::singleShot(0, poll);
    action->Execute();
    return shown == 1;
  }
};

TEST_F(ValueSetsCommand, TheDialogsChangesReachTheSessionOnOkOnly) {
  TMainWindow window;
  ExchangeSim trading{FxMarketOptions()};
  TempFolder logs("value-sets-command");
  ASSERT_TRUE(window.LogOn(trading, logs.Path(), Q("MU0001"), Q("demo1")));
  window.View->show();
  TValueSets* sets = window.Core->ValueSets();
  ASSERT_NE(sets, nullptr);
  ASSERT_NE(sets->GetSet(vstSecs), nullptr);
  ASSERT_EQ(sets->GetSet(vstSecs)->ListCount(), 0);
  TCustomAction* edit = window.Core->ActionCatalogue()->FindAction(Q("EditValueSets"));
  ASSERT_NE(edit, nullptr);

  const auto change = [](TdlgValueSets& dialog) {
    dialog.ResultingSets().GetSet(vstSecs)->NeedList(Q("CETS"))->Include(Q("USD000UTSTOM"));
  };
  // Cancel: the session's sets stay as they were.
  ASSERT_TRUE(Run(edit, [&](TdlgValueSets& dialog) {
    change(dialog);
    QTest::mouseClick(dialog.Cancel(), Qt::LeftButton);
    return true;
  }));
  EXPECT_EQ(sets->GetSet(vstSecs)->ListCount(), 0);

  // OK, once the sets' tables have arrived: the list is the session's.
  bool changed = false;
  ASSERT_TRUE(Run(edit, [&](TdlgValueSets& dialog) {
    if (!changed) {
      change(dialog);
      changed = true;
    }
    if (dialog.Model().PendingLoads() > 0)
      return false;
    QTest::mouseClick(dialog.Ok(), Qt::LeftButton);
    return !dialog.isVisible();
  }));
  const TValueList* list = sets->GetSet(vstSecs)->GetList(Q("CETS"));
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->Contains(Q("USD000UTSTOM")));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the dialog is gone";
}

// A dialog outside the desktop that observes the value sets.
class TObservingDialog : public QDialog, public IValueSetObserver {
 public:
  void ValueSetChanged(bool, const std::vector<TValueSetType>& kinds) override {
    ++Told;
    LastKinds = kinds;
  }
  int Told = 0;
  std::vector<TValueSetType> LastKinds;
};

// The application's dialogs hear of changed sets once each, shown or hidden; the main window
// is not among the forms it walks.
TEST(ValueSetsObservers, TheApplicationsDialogsHearOfChangedSets) {
  TMainWindow window;
  TObservingDialog shown;
  shown.show();
  TObservingDialog hidden;
  const std::vector<QObject*> forms = window.View->TopLevelForms();
  EXPECT_EQ(std::count(forms.begin(), forms.end(), window.View.get()), 0);
  NotifyValueSetsChanged(*window.Core, {vstSecs});
  for (const TObservingDialog* dialog : {&shown, &hidden}) {
    EXPECT_EQ(dialog->Told, 1);
    EXPECT_EQ(dialog->LastKinds, std::vector<TValueSetType>{vstSecs});
  }
}

} // namespace
