// The edition's main window of a trader (MU0001) logged on to the local exchange, with the
// bank-account filter's tool window in its bar at the bottom and an account applied.

#include "Currency/fqBankAccFilterBar.h"
#include "Currency/fqCatalogues.h"
#include "Currency/fqMainForm.h"
#include "Currency/fqMainFormView.h"

#include "Base/zoAccessManager.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/MainForm/zoBaseMainFormView.h"
#include "Core/Renderers/kqRvsFormat.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoUlso.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsLookup.h"
#include "tests/Currency/support/EditionView.h"
#include "tests/support/JxtWorkerFixture.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TempFolder.h"

#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tt_test;

// Logs a trader on to a simulated exchange and checks that an account applied through the core's
// filter appears in the bar's widgets. The view comes first, then the core built on it, then the
// bar, and only then the connection. Each wait pumps the event loop until its condition holds or
// its time runs out. The account goes in through the core and is read back from the bar, so the
// link between them is what is tested.
TEST(CurrencyBankAccBarShots, AnAppliedAccountShowsInTheBarAndTheCommand) {
  const EditionViewSetUp edition;
  {
    TfmBaseMainView view;
    TfmMain core(view, edition.Environment, core_test::LibraryFolder());
    view.Attach(core);
    TfrBankAccFilterBar* bar = MountBankAccFilterBar(view, core);
    ASSERT_NE(bar, nullptr);
    view.resize(1180, 420);

    ExchangeSim sim{FxMarketOptions()};
    TempFolder logs("currency-bankacc-bar-shot");
    ScriptedTaskDialogs notice;
    // Queued before connecting, because the notice comes up while the event loop is being pumped.
    notice.Answer(mrCancel, QStringLiteral("logged on"));
    TUlsoManager& ulso = *core.Ulso();
    ConnectToCurrencyMarket(core, sim, logs.Path());
    ASSERT_TRUE(core_test::PumpUntil([&] { return core.SessionIsOpen(); }, 20000));
    core_test::PumpUntil([&] { return notice.Pending() == 0; }, 5000);
    ulso.LoadTable(QStringLiteral("BANKACC"), nullptr, false, TTarvoJobDoneEvent(), tltLoad, 0);
    ASSERT_TRUE(core_test::PumpUntil(
        [&] {
          // The table can be absent or still empty until the reply arrives, so the pointer is
          // tested before its view is counted.
          TRvsTable* accounts = ulso.FindRvsTable(QStringLiteral("BANKACC"));
          return accounts && accounts->DefaultView()->Count() > 0;
        },
        10000));

    view.show();
    // Qt counts a widget as visible only when its ancestors are shown too, which the visibility
    // check below depends on.
    for (QToolBar* toolbar : view.CatalogueToolbars())
      if (toolbar->objectName() == u"BankAccFilterToolbar")
        toolbar->setVisible(true);
    core.GetBankAccFilter().FilterBy(QStringLiteral("MB0001BA0002"));
    EXPECT_TRUE(bar->BankAccApply()->isChecked());
    EXPECT_TRUE(bar->BankAccLowerLevel()->isEnabled());
    EXPECT_EQ(VarToStr(bar->lcBankAccFilter()->KeyValue()).trimmed(),
              QStringLiteral("MB0001BA0002"));
    EXPECT_TRUE(bar->isVisible());
    Screenshot(view, QStringLiteral("currency-bankacc-bar"));

    // Locals are destroyed in reverse order, the exchange before the core and the view, so the
    // session is ended while all three still exist.
    ulso.Disconnect();
    core_test::PumpUntil([&] { return core.ConnectionState() == mcsDisconnected; }, 10000);
    view.hide();
  }
}
