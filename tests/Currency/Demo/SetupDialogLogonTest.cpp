// The Options dialog of the terminal logged on to the local exchange: opened from the Tools
// menu, it shows the user's pages; an option changed with OK reaches the profile file and the
// running window, and Cancel changes nothing. The Window menu's Properties open the active
// window's setup on its Styles page.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Browse/zoBrowseSetupDialog.h"
#include "Core/Browse/zoDisplaySetupDialog.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoKeyMapEditor.h"
#include "Core/Setup/zoBaseSetupDialog.h"
#include "Core/Setup/zoColorBoxFrame.h"
#include "Core/Setup/zoStyleFrame.h"
#include "Currency/fqSetupDialogForm.h"
#include "Platform/Ui/ActionUpdater.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoControls/Source/TarvoGridStyle.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

constexpr int kLogonMs = 60000;

// The entry of the menu (or of its submenus) that shows `caption`.
QAction* MenuEntry(QMenu* menu, const QString& caption) {
  ActionUpdater::UpdateMenu(menu);
  for (QAction* entry : menu->actions()) {
    // The text carries the short cut behind a tab.
    if (entry->text().section(u'\t', 0, 0) == caption)
      return entry;
    if (entry->menu())
      if (QAction* found = MenuEntry(entry->menu(), caption))
        return found;
  }
  return nullptr;
}

QAction* OptionsEntry(TfmBaseMainView& view) {
  for (QAction* top : view.menuBar()->actions())
    if (top->menu())
      if (QAction* entry = MenuEntry(top->menu(), QStringLiteral("&Options...")))
        return entry;
  return nullptr;
}

// Triggers the entry and hands the dialog it opens to `body` once it shows; `body` closes it.
void WithDialog(QAction* entry, const std::function<void(TdlgSetupGV&)>& body) {
  bool seen = false;
  QTimer probe;
  probe.setInterval(20);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<TdlgSetupGV*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible() || seen)
      return;
    seen = true;
    probe.stop();
    body(*dialog);
  });
  probe.start();
  entry->trigger();
  EXPECT_TRUE(seen) << "no setup dialog";
}

} // namespace

TEST(SetupDialog, OptionsOpensFromTheMenuAndAnOptionChangedWithOkApplies) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  TCurrencyShell& shell = run.Start();
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, kLogonMs));
  TfmMain& core = shell.Core();
  QAction* options = OptionsEntry(shell.View());
  ASSERT_NE(options, nullptr);
  EXPECT_TRUE(options->isEnabled());
  TKQProfile* profile = GVSettings()->Profile();
  ASSERT_NE(profile, nullptr);
  const uint32_t colorBefore = core.MDIManager()->Color();
  const bool separatorsBefore = profile->ThousandSeparators;

  // Cancel: nothing changes, though the box was ticked the other way.
  WithDialog(options, [&](TdlgSetupGV& dialog) {
    EXPECT_TRUE(dialog.ShowUserOptions());
    for (const char* page :
         {"GeneralPage", "ToolsPage", "ViewPage", "TablesPage", "SignalsPage", "KeyboardPage"})
      EXPECT_TRUE(dialog.PageShown(QLatin1String(page))) << page;
    // The hot keys of the window's own menu.
    auto* keys = qobject_cast<TfrKeyMapEditor*>(dialog.KeyMapEditor());
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->MainMenu(), core.ActionCatalogue());
    dialog.clDesktopColor()->SetSelected(0xFF203040);
    dialog.reject();
  });
  EXPECT_EQ(core.MDIManager()->Color(), colorBefore);

  // OK: the desktop takes the colour, the profile the option, and its file is written.
  const QString profileFile = profile->FullFileName();
  QString event;
  bool eventWas = false;
  WithDialog(options, [&](TdlgSetupGV& dialog) {
    // The first signal event switched the other way on the Signals page.
    ASSERT_GT(dialog.vtEvents()->topLevelItemCount(), 0);
    QTreeWidgetItem* first = dialog.vtEvents()->topLevelItem(0);
    event = dialog.EventList().GetEvent(0)->Name();
    eventWas = first->checkState(0) == Qt::Checked;
    first->setCheckState(0, eventWas ? Qt::Unchecked : Qt::Checked);
    dialog.clDesktopColor()->SetSelected(0xFF203040);
    QCheckBox* separators = dialog.Check(QStringLiteral("ThousandSeparators"));
    if (separators->isEnabled())
      separators->setChecked(!separatorsBefore);
    dialog.accept();
  });
  EXPECT_EQ(core.MDIManager()->Color(), 0xFF203040U);
  const TSignalItemSettings* stored = profile->Signals().Signals().Find(event);
  ASSERT_NE(stored, nullptr) << event.toStdString();
  EXPECT_EQ(stored->Enabled, !eventWas);
  EXPECT_EQ(shell.View().Desktop()->palette().color(QPalette::Window).rgba(), 0xFF203040U);
  QFile file(profileFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << profileFile.toStdString();
  const QByteArray written = file.readAll();
  EXPECT_TRUE(written.contains("ThousandSeparators")) << written.left(400).toStdString();
  // The page last shown is where the dialog opens next.
  EXPECT_FALSE(SetupPageName().isEmpty());
}

TEST(SetupDialog, WindowPropertiesOpenOnTheStylesPageOfTheActiveWindow) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  TCurrencyShell& shell = run.Start();
  TfmMain& core = shell.Core();
  TfrBaseBrowse* securities = nullptr;
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        securities = run.Online() ? BrowseWindow(core, QStringLiteral("Secs")) : nullptr;
        return securities != nullptr;
      },
      kLogonMs));
  TMDIManager* manager = core.MDIManager();
  manager->SelectFrame(manager->FindFrame(securities));
  TCustomAction* properties = core.ActionCatalogue()->FindAction(QStringLiteral("SetupStyles"));
  ASSERT_NE(properties, nullptr);
  properties->Update();
  EXPECT_TRUE(properties->Enabled());
  bool onStyles = false;
  bool seen = false;
  int schemeEntries = -1;
  int fixedRow = -1;
  QTimer probe;
  probe.setInterval(20);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<TdlgBrowseSetup*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible() || seen)
      return;
    seen = true;
    onStyles = dialog->Client()->currentWidget() == dialog->Styles();
    // "Fonts and colors" edits the window's colours over the main window's table scheme: the
    // fixed cells' back colour changed goes to the window's colour set with OK.
    TfrStyleScheme* frame = dialog->StyleFrame();
    schemeEntries = frame->isEnabled() ? frame->lbItems()->count() : -1;
    const QList<QListWidgetItem*> fixed =
        frame->lbItems()->findItems(QStringLiteral("Fixed cell"), Qt::MatchExactly);
    if (!fixed.isEmpty()) {
      fixedRow = frame->lbItems()->row(fixed.front());
      frame->lbItems()->setCurrentRow(fixedRow);
      if (!frame->BackColor()->isChecked())
        frame->BackColor()->click();
      frame->clBackColor()->SetSelected(0xFF336699);
    }
    dialog->Ok()->click();
  });
  probe.start();
  properties->Execute();
  EXPECT_TRUE(seen);
  EXPECT_TRUE(onStyles);
  EXPECT_GT(schemeEntries, 1);
  ASSERT_GE(fixedRow, 0);
  // The window's own colour set holds the edit.
  auto* styled = dynamic_cast<IRvsStyledContext*>(securities->GetContext().get());
  ASSERT_NE(styled, nullptr);
  auto* styler = dynamic_cast<TTarvoGridStyler*>(styled->GetStyler());
  ASSERT_NE(styler, nullptr);
  EXPECT_EQ(static_cast<TTarvoGridStyles&>(styler->Styles()).Fixed().BackColor(), 0xFF336699U);
}

TEST(SetupDialog, AColourChangedOnFontsAndColorsRepaintsTheWindowsGrid) {
  constexpr TAlphaColor kEdited = 0xFF336699;
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  TCurrencyShell& shell = run.Start();
  TfmMain& core = shell.Core();
  TfrBaseBrowse* securities = nullptr;
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        securities = run.Online() ? BrowseWindow(core, QStringLiteral("Secs")) : nullptr;
        return securities != nullptr && securities->Grid->DataGrid().RowCount() >= 3;
      },
      kLogonMs));
  // The indicator column shows the fixed cells' colour beside every row; the third row is
  // not the current one.
  TCustomRvsGrid& grid = securities->Grid->DataGrid();
  grid.SetOptions(grid.Options() | GridOptionBit(vgoIndicator));
  const auto indicator = [&] {
    const QImage shot = securities->Grid->viewport()->grab().toImage();
    const TRect row = grid.GetActualRowBounds(2);
    return shot.pixel(2, (row.Top + row.Bottom) / 2);
  };
  // The main window's table scheme gives the fixed cells light grey.
  EXPECT_EQ(indicator(), QRgb(0xFFD3D3D3));

  bool seen = false;
  QTimer probe;
  probe.setInterval(20);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<TdlgBrowseSetup*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible() || seen)
      return;
    seen = true;
    TfrStyleScheme* frame = dialog->StyleFrame();
    const QList<QListWidgetItem*> fixed =
        frame->lbItems()->findItems(QStringLiteral("Fixed cell"), Qt::MatchExactly);
    if (!fixed.isEmpty()) {
      frame->lbItems()->setCurrentRow(frame->lbItems()->row(fixed.front()));
      if (!frame->BackColor()->isChecked())
        frame->BackColor()->click();
      frame->clBackColor()->SetSelected(kEdited);
    }
    dialog->Ok()->click();
  });
  probe.start();
  // "Properties..." of the window's own menu.
  securities->StylesSetup->trigger();
  EXPECT_TRUE(seen);
  EXPECT_EQ(grid.Colors().FixedCellBack(), kEdited);
  EXPECT_EQ(indicator(), QRgb(kEdited));
}
