// A new sheet from the Window menu on a display: Move to Sheet > New Window... asks for the
// sheet's name over the middle of the main window, with the main window's sheet icons in its
// icon box; the new sheet's button shows on the sheets toolbar. Saved as
// screenshots/sheet-dialog.png (the screen with the dialog over the window) and
// screenshots/sheet-added.png.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/Desktop/zoMDISheetToolBar.h"
#include "Core/MainForm/zoBaseMainFormAvailability.h"
#include "Platform/Rtl/ActionList.h"
#include "Platform/Ui/ActionLink.h"
#include "Platform/Ui/ImageList.h"

#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdio>

using namespace tt_test;

TEST(DemoShots, NewSheetDialogOverTheMainWindow) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  TCurrencyShell& shell = run.Start();
  TfmBaseMainView& view = shell.View();
  TfmMain& core = shell.Core();
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        TfrBaseBrowse* securities =
            run.Online() ? BrowseWindow(core, QStringLiteral("Secs")) : nullptr;
        return securities && !WindowRows(securities).isEmpty();
      },
      60000));
  view.move(100, 60);
  TMDIManager* manager = core.MDIManager();
  TfrBaseBrowse* securities = BrowseWindow(core, QStringLiteral("Secs"));
  manager->SelectFrame(manager->FindFrame(securities));

  QMenu* moveTo = view.MoveToSheetMenu();
  ASSERT_NE(moveTo, nullptr);
  emit moveTo->aboutToShow();
  ASSERT_FALSE(moveTo->actions().isEmpty());
  QAction* newWindow = moveTo->actions().last();

  QRect dialogFrame;
  int iconItems = -1;
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(core_test::PumpUntil([] { return QApplication::activeModalWidget(); }));
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>()->setText(QStringLiteral("Desk 2"));
    if (auto* icons = dialog->findChild<QComboBox*>())
      iconItems = icons->count();
    // The screen as it shows the dialog over the window.
    core_test::PumpUntil([&] { return dialog->isVisible(); }, 5000);
    Screenshot(*dialog, QStringLiteral("sheet-dialog-alone"));
    const QImage screen = view.screen()->grabWindow(0).toImage();
    screen.save(ScreenshotDir() + QStringLiteral("/sheet-dialog.png"));
    dialogFrame = dialog->frameGeometry();
    dialog->accept();
  });
  newWindow->trigger();

  // Over the middle of the main window, with an entry for "no icon" and one per sheet icon.
  const QPoint windowCentre = view.frameGeometry().center();
  EXPECT_LE((dialogFrame.center() - windowCentre).manhattanLength(), 4)
      << dialogFrame.center().x() << "," << dialogFrame.center().y() << " against "
      << windowCentre.x() << "," << windowCentre.y();
  EXPECT_EQ(iconItems, core.PageImagesCount() + 1);

  // The window is on the new sheet, whose button is on the sheets toolbar.
  TZOFrame* frame = manager->FindFrame(securities);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Layer()->Caption(), QStringLiteral("Desk 2"));
  QToolButton* button = view.SheetsToolbar()->ButtonOf(frame->Layer());
  ASSERT_NE(button, nullptr);
  const QImage shot = Screenshot(view, QStringLiteral("sheet-added"));
  EXPECT_TRUE(button->isVisible());
  EXPECT_TRUE(button->isChecked());

  // The tool bars' commands that cannot run show so without anyone asking: their state follows
  // the window's own updates.
  const TCommandAvailability availability(core);
  for (QToolBar* bar : view.findChildren<QToolBar*>())
    for (QAction* item : bar->actions()) {
      const ActionLink* link = ActionLink::Of(item);
      TCustomAction* action = link ? link->CustomAction() : nullptr;
      if (!action || !item->isVisible() || availability.MissingPart(action).isEmpty())
        continue;
      EXPECT_TRUE(core_test::PumpUntil([&] { return !item->isEnabled(); }))
          << item->text().toStdString();
      EXPECT_TRUE(item->statusTip().startsWith(QStringLiteral("Not available: ")))
          << item->text().toStdString() << ": " << item->statusTip().toStdString();
    }

  dialogs.Answer(mrYes, QStringLiteral("quit"));
  view.close();
  EXPECT_TRUE(core_test::PumpUntil(
      [&] { return core.ConnectionState() == mcsDisconnected && !view.isVisible(); }, 20000));
}
