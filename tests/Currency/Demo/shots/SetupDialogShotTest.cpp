// The Options dialog of the terminal logged on to the local exchange, on a display: its View
// page with the desktop group and the colour scheme frame showing the "Tables" scheme, and
// its Signals page with the edition's signal events, and its Connection page with the current
// profile, and its Hot Keys page. Saved as screenshots/setup-view.png,
// screenshots/setup-signals.png, screenshots/setup-connection.png and
// screenshots/setup-hotkeys.png (and the Actions, Adv. Options and Tables pages). The
// securities window's properties from the Table menu: the appearance page with its "Fonts
// and colors" group over the main window's table scheme (screenshots/properties-secs.png).

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/Browse/zoBrowseSetupDialog.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/Setup/zoStyleFrame.h"
#include "Currency/fqSetupDialogForm.h"
#include "Platform/Ui/ActionUpdater.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QAction* OptionsEntry(TfmBaseMainView& view) {
  for (QAction* top : view.menuBar()->actions())
    if (top->menu() && top->menu()->objectName() == u"ToolsMenu") {
      ActionUpdater::UpdateMenu(top->menu());
      for (QAction* entry : top->menu()->actions())
        if (entry->text().section(u'\t', 0, 0) == u"&Options...")
          return entry;
    }
  return nullptr;
}

} // namespace

TEST(DemoShots, TheOptionsDialogsViewAndSignalsPages) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  TCurrencyShell& shell = run.Start();
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, 60000));
  QAction* options = OptionsEntry(shell.View());
  ASSERT_NE(options, nullptr);
  bool shot = false;
  int schemeItems = 0;
  int events = -1;
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(core_test::PumpUntil([] { return QApplication::activeModalWidget(); }));
    auto* dialog = qobject_cast<TdlgSetupGV*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    core_test::PumpUntil([&] { return dialog->isVisible(); }, 5000);
    dialog->pcSetup()->setCurrentWidget(dialog->Page(QStringLiteral("GeneralPage")));
    Screenshot(*dialog, QStringLiteral("setup-connection"));
    dialog->pcSetup()->setCurrentWidget(dialog->Page(QStringLiteral("ViewPage")));
    dialog->cbSchemes()->setCurrentIndex(0);
    schemeItems = dialog->frmStyles()->lbItems()->count();
    Screenshot(*dialog, QStringLiteral("setup-view"));
    dialog->pcSetup()->setCurrentWidget(dialog->Page(QStringLiteral("SignalsPage")));
    events = dialog->vtEvents()->topLevelItemCount();
    Screenshot(*dialog, QStringLiteral("setup-signals"));
    dialog->pcSetup()->setCurrentWidget(dialog->Page(QStringLiteral("KeyboardPage")));
    Screenshot(*dialog, QStringLiteral("setup-hotkeys"));
    // The pages the edition adds its own boxes to, below the base's.
    for (const char* page : {"ActionsPage", "AdvancedPage", "TablesPage"}) {
      QWidget* shown = dialog->Page(QLatin1String(page));
      if (!dialog->pcSetup()->isTabVisible(dialog->pcSetup()->indexOf(shown)))
        continue;
      dialog->pcSetup()->setCurrentWidget(shown);
      Screenshot(*dialog, QStringLiteral("setup-") + QLatin1String(page).toString().toLower());
    }
    shot = true;
    dialog->reject();
  });
  options->trigger();
  EXPECT_TRUE(shot);
  EXPECT_GE(schemeItems, 3);
  EXPECT_GT(events, 0);
}

TEST(DemoShots, TheSecuritiesWindowsPropertiesWithItsColours) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  TfrBaseBrowse* securities = nullptr;
  ASSERT_TRUE(core_test::PumpUntil(
      [&] { return (securities = BrowseWindow(core, QStringLiteral("Secs"))) != nullptr; }));
  core.MDIManager()->SelectFrame(core.MDIManager()->FindFrame(securities));
  TCustomAction* properties = core.ActionCatalogue()->FindAction(QStringLiteral("SetupStyles"));
  ASSERT_NE(properties, nullptr);
  int entries = -1;
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(core_test::PumpUntil([] { return QApplication::activeModalWidget(); }));
    auto* dialog = qobject_cast<TdlgBrowseSetup*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    core_test::PumpUntil([&] { return dialog->isVisible(); }, 5000);
    entries = dialog->StyleFrame()->lbItems()->count();
    Screenshot(*dialog, QStringLiteral("properties-secs"));
    dialog->reject();
  });
  properties->Update();
  properties->Execute();
  EXPECT_GE(entries, 3);
}
