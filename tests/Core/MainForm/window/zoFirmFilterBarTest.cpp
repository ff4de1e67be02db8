// The firm-filter tool bar of the main window on real widgets (offscreen) over a core logged
// on to the local exchange: its combo lists the session's firms, choosing one switches the
// filter on for that firm (and FilterByFirm shows it), the toggle switches it off and on, and
// the bar lets go of the firms when the core goes first.

#include "tests/Core/MainForm/window/MainWindowFixture.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoFirmFilter.h"
#include "Core/MainForm/zoFirmFilterBar.h"
#include "Platform/Rtl/ActionList.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsLookup.h"
#include "tests/support/ExchangeSim.h"
#include "tests/support/TempFolder.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString Q(const char* text) {
  return QString::fromLatin1(text);
}

TEST(FirmFilterBar, ChoosingAFirmFiltersAndTheToggleClears) {
  TMainWindow window;
  TfmBaseMainView& view = *window.View;
  TFirmFilterBar* bar = view.FirmFilterBar();
  ASSERT_NE(bar, nullptr);
  TMainFirmFilter* filter = window.Core->FirmFilter();
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(bar->windowTitle(), Q("Firm Filter"));
  // Nothing to apply before a session.
  EXPECT_FALSE(bar->FirmApply()->isEnabled());
  EXPECT_EQ(bar->lcFirmFilter()->ListSource(), nullptr);

  // An exchange administrator, whose rights give the firm filter.
  ExchangeSimOptions options = FxMarketOptions();
  options.extraConfig = {"user MA0001 demoa firm=MB0001 name=\"Exchange Admin\" lang=E "
                         "type=32768 firmtype=8 role=TechAdmin"};
  ExchangeSim trading{options};
  TempFolder logs("firm-filter-bar");
  ASSERT_TRUE(window.LogOn(trading, logs.Path(), Q("MA0001"), Q("demoa")));
  view.show();
  EXPECT_TRUE(bar->isVisible());
  // The base window has no clearing firm filter: no lower-level toggle.
  EXPECT_TRUE(bar->FirmApply()->isVisible());
  EXPECT_FALSE(bar->FirmLowerLevel()->isVisible());
  TRvsLookupCombo* combo = bar->lcFirmFilter();
  ASSERT_TRUE(core_test::PumpUntil(
      [&] { return combo->ListSource() && combo->ListSource()->Count() == 4; }, 10000));
  // Four firms drop down eight rows.
  EXPECT_EQ(combo->Model().DropDownCount(), 8);
  EXPECT_EQ(combo->Model().ChangeDelay, TMainFirmFilter::kClosedChangeDelayMs);

  // The user steps to the first firm; its change is reported after the delay.
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_Down);
  ASSERT_TRUE(combo->Model().CurrentRow() != nullptr);
  EXPECT_FALSE(filter->Enabled());
  combo->Model().FireChangeTimer();
  ASSERT_TRUE(filter->Enabled());
  const QString firm = filter->Firm();
  EXPECT_EQ(firm, Q("MB0001"));
  EXPECT_TRUE(bar->FirmApply()->isEnabled());
  EXPECT_TRUE(bar->FirmApply()->isChecked());
  EXPECT_EQ(combo->palette().color(QPalette::Text), QColor::fromRgba(0xFF000000));

  // The command's caption carries the firm while the filter is on.
  TCustomAction* byFirm = window.Core->ActionCatalogue()->FindAction(Q("FilterByFirm"));
  ASSERT_NE(byFirm, nullptr);
  ASSERT_TRUE(byFirm->OnUpdate);
  byFirm->OnUpdate(byFirm);
  EXPECT_TRUE(byFirm->Enabled());
  EXPECT_TRUE(byFirm->Checked());
  EXPECT_TRUE(byFirm->Caption().startsWith(Q("Apply &Firm Filter MB0001")))
      << byFirm->Caption().toStdString();

  // The toggle clears the filter and keeps the firm; a second click applies it again.
  QTest::mouseClick(bar->FirmApply(), Qt::LeftButton);
  EXPECT_FALSE(filter->Enabled());
  EXPECT_EQ(filter->Firm(), firm);
  EXPECT_FALSE(bar->FirmApply()->isChecked());
  EXPECT_EQ(combo->palette().color(QPalette::Text), QColor::fromRgba(0xFF808080));
  byFirm->OnUpdate(byFirm);
  EXPECT_FALSE(byFirm->Enabled()); // no table window is active
  EXPECT_EQ(byFirm->Caption(), Q("Apply &Firm Filter"));
  QTest::mouseClick(bar->FirmApply(), Qt::LeftButton);
  EXPECT_TRUE(filter->Enabled());

  // The filter set from elsewhere shows on the combo without feeding back.
  filter->FilterByFirm(true, Q("MB0003"));
  EXPECT_EQ(VarToStr(combo->KeyValue()).trimmed(), Q("MB0003"));
  combo->Model().FireChangeTimer();
  EXPECT_TRUE(filter->Enabled());
  EXPECT_EQ(filter->Firm(), Q("MB0003"));

  // The core goes first: the bar holds no firms of its store any more.
  window.Core->Disconnect();
  ASSERT_TRUE(core_test::PumpUntil(
      [&] { return window.Core->ConnectionState() == mcsDisconnected; }, 10000));
  EXPECT_FALSE(filter->Enabled());
  view.hide();
  window.Core.reset();
  EXPECT_EQ(combo->ListSource(), nullptr);
  EXPECT_FALSE(bar->FirmApply()->isEnabled());
}

// A trader's rights give no firm filter: the bar is not shown, and the list command stays
// off while there is no firm-filter dialog.
TEST(FirmFilterBar, HiddenForATrader) {
  TMainWindow window;
  TfmBaseMainView& view = *window.View;
  ExchangeSim trading{FxMarketOptions()};
  TempFolder logs("firm-filter-bar-trader");
  ASSERT_TRUE(window.LogOn(trading, logs.Path(), Q("MU0001"), Q("demo1")));
  view.show();
  ASSERT_NE(view.FirmFilterBar(), nullptr);
  EXPECT_FALSE(view.FirmFilterBar()->isVisible());
  TCustomAction* byFirm = window.Core->ActionCatalogue()->FindAction(Q("FilterByFirm"));
  TCustomAction* list = window.Core->ActionCatalogue()->FindAction(Q("FirmFilterList"));
  ASSERT_TRUE(byFirm && list);
  list->SetEnabled(true);
  byFirm->OnUpdate(byFirm);
  EXPECT_FALSE(list->Enabled());
}

} // namespace
