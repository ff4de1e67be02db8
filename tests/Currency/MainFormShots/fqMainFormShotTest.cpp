// The edition's main window as a trader (MU0001) sees it after logging on to the local
// exchange: the edition's menus between the base's and its four tool bars beside the base's,
// the bank-account filter hidden.

#include "Currency/fqCatalogues.h"
#include "Currency/fqMainForm.h"

#include "Base/zoAccessManager.h"
#include "Core/MainForm/zoBaseMainFormView.h"
#include "Core/Renderers/kqRvsFormat.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoUlso.h"
#include "Core/Shell/zoToolbarManager.h"
#include "tests/Currency/support/EditionView.h"
#include "tests/support/JxtWorkerFixture.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// Titles keep the ampersand that marks the mnemonic, so an expected title must be spelled with it,
// as in "&Table".
QStringList MenuTitles(const QMenuBar& bar) {
  QStringList titles;
  for (const QAction* action : bar.actions())
    titles << action->text();
  return titles;
}

// Matches on the object name, not the caption, and only among the bars the view lists as catalogue
// tool bars. Returns null when none matches, so callers must test the result; the bar still
// belongs to the view.
const QToolBar* FindBar(const TfmBaseMainView& view, const char* name) {
  for (const QToolBar* bar : view.CatalogueToolbars())
    if (bar->objectName() == QLatin1String(name))
      return bar;
  return nullptr;
}

} // namespace

// The window's bars reach the toolbar manager once they exist: the edition's four shown and
// its bank-account filter hidden, all customisable, beside the base's.
TEST(CurrencyMainWindowShots, TheBarsAreRegisteredWithTheToolbarManager) {
  // Declared outside the inner block so that it outlives the window and its core, which is built
  // on its environment.
  const EditionViewSetUp edition;
  {
    TfmBaseMainView view;
    TfmMain core(view, edition.Environment, core_test::LibraryFolder());
    view.Attach(core);
    struct Case {
      const char* name;
      const char* caption;
      bool customizable;
      bool visible;
    };
    // A null caption means that the caption is not compared for that bar; the two flags are
    // compared for every row.
    const Case cases[] = {
        {"ActionsToolbar", "Actions", true, true},
        {"ExchangeTablesToolbar", "Exchange Tables", true, true},
        {"FirmTablesToolbar", "Firm Tables", true, true},
        {"AdminActionsToolbar", "Admin Actions", true, true},
        {"BankAccFilterToolbar", nullptr, true, false},
        {"StandardToolbar", "Standard", true, true},
        {"StatusToolbar", "Status Bar", true, true},
        {"SheetsToolbar", "Sheets", false, true},
    };
    const TToolbarManager& manager = *core.ToolbarManager();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // The manager keys its properties by the registered bar, so the name is first resolved
      // through the view. A failed ASSERT ends the whole test, not just this case.
      const IToolbar* bar = view.RegisteredToolbar(QLatin1String(c.name));
      ASSERT_NE(bar, nullptr);
      const TToolbarProperties* properties = manager.Properties(bar);
      ASSERT_NE(properties, nullptr);
      if (c.caption) {
        EXPECT_EQ(properties->Caption.toStdString(), c.caption);
      }
      EXPECT_EQ(properties->Customizable, c.customizable);
      EXPECT_EQ(properties->Visible, c.visible);
    }
    // The Toolbars submenu: the edition's entries under their registered captions ("Exchange
    // Tables" where the menu says "Tables"), shown only while the sheet bar is; the
    // administrators' bar and the bank-account filter also need their bar enabled.
    QMenu* toolbars = view.menuBar()->findChild<QMenu*>(QStringLiteral("ToolbarsMenu"));
    ASSERT_NE(toolbars, nullptr);
    // Emits the menu's signal by name instead of popping the menu up. Directly connected handlers
    // have run by the time the entries are read, so each call reflects the bars' current state.
    // Hidden entries and separators are left out, and an empty menu gives "".
    const auto shown = [&] {
      QMetaObject::invokeMethod(toolbars, "aboutToShow");
      QStringList entries;
      for (QAction* entry : toolbars->actions())
        if (entry->isVisible() && !entry->isSeparator())
          entries << entry->text();
      return entries.join(u'|').toStdString();
    };
    QWidget* sheets = view.findChild<QWidget*>(QStringLiteral("SheetsToolbar"));
    ASSERT_NE(sheets, nullptr);
    sheets->hide();
    EXPECT_EQ(shown(), "");
    sheets->show();
    EXPECT_EQ(shown(), "Admin Actions|Actions|Exchange Tables|Firm Tables|BankAcc Filter");
    // Only the administrators' entry may drop out; the other four must stay in the same order.
    view.findChild<QWidget*>(QStringLiteral("AdminActionsToolbar"))->setEnabled(false);
    EXPECT_EQ(shown(), "Actions|Exchange Tables|Firm Tables|BankAcc Filter");
    // A toggle hides its bar.
    QToolBar* firmTables = view.findChild<QToolBar*>(QStringLiteral("FirmTablesToolbar"));
    ASSERT_NE(firmTables, nullptr);
    for (QAction* entry : toolbars->actions())
      if (entry->text() == u"Firm Tables") {
        // isHidden() tells whether the bar itself was hidden, whereas isVisible() would also be
        // false while the parent window is not shown.
        EXPECT_EQ(entry->isChecked(), !firmTables->isHidden());
        entry->trigger();
      }
    // Also guards the loop above: if no entry had the text, nothing would be triggered and a shown
    // bar would stay shown.
    EXPECT_TRUE(firmTables->isHidden());
  }
}

TEST(CurrencyMainWindowShots, TraderSeesTheEditionsMenusAndToolbars) {
  const EditionViewSetUp edition;
  {
    TfmBaseMainView view;
    view.SetTitleParts({{QStringLiteral("UserId"), true}}, QStringLiteral("Trading Terminal"));
    TfmMain core(view, edition.Environment, core_test::LibraryFolder());
    view.Attach(core);
    view.resize(1180, 520);

    // Locals are destroyed in reverse order, so the exchange goes before the core and the view.
    // The session therefore has to be closed explicitly at the end of the block.
    ExchangeSim sim{FxMarketOptions()};
    TempFolder logs("currency-main-window-shot");
    ScriptedTaskDialogs notice;
    // The answer is queued before connecting, so it is ready when the notice comes up during
    // logon.
    notice.Answer(mrCancel, QStringLiteral("logged on"));
    TUlsoManager& ulso = *core.Ulso();
    ConnectToCurrencyMarket(core, sim, logs.Path());
    // A fatal error also ends the wait, so a refused logon fails at once instead of after 20
    // seconds. The state is then asserted separately, because either outcome satisfies the
    // condition.
    ASSERT_TRUE(core_test::PumpUntil(
        [&] { return ulso.Principal()->State() == mcsConnected || ulso.Principal()->FatalError(); },
        20000));
    ASSERT_EQ(ulso.Principal()->State(), mcsConnected);
    // The result is ignored: this only gives the notice up to five seconds to be answered before
    // the window is examined.
    core_test::PumpUntil([&] { return notice.Pending() == 0; }, 5000);

    const QStringList titles = MenuTitles(*view.menuBar());
    for (const char* title : {"A&dministrator", "&Action", "&Table", "&Query"})
      EXPECT_TRUE(titles.contains(QLatin1String(title)))
          << title << " in " << titles.join(u' ').toStdString();
    for (const char* name : {"ActionsToolbar", "ExchangeTablesToolbar", "FirmTablesToolbar"}) {
      const QToolBar* bar = FindBar(view, name);
      ASSERT_NE(bar, nullptr) << name;
      EXPECT_FALSE(bar->actions().isEmpty()) << name;
    }
    // The filter bar may be absent from the catalogue bars; it is checked only when found.
    if (const QToolBar* filter = FindBar(view, "BankAccFilterToolbar")) {
      EXPECT_FALSE(filter->isVisible());
    }
    Screenshot(view, QStringLiteral("currency-main-window-trader"));

    // Disconnecting is asynchronous, so events are pumped until the core reports it, while the
    // exchange still exists to take part.
    ulso.Disconnect();
    core_test::PumpUntil([&] { return core.ConnectionState() == mcsDisconnected; }, 10000);
    view.hide();
  }
}
