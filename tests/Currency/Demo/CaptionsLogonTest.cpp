// What the terminal logged on to the local exchange shows a trader: menus, tool bars, column
// headers and the clipboard's copy of a table speak in captions, never in internal names.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/ValueSets/zoValueSets.h"
#include "Platform/Rtl/Clipboard.h"
#include "Platform/Ui/ActionUpdater.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// A text that is a name of the program's, not a caption: a language-pack variable left in it,
// a lookup's or a flag column's name, a value-set kind.
bool IsRawName(const QString& text) {
  static const QRegularExpression kRaw(QStringLiteral(R"(\$\{|\.TEXT$|^SYS_|^ValueSet[A-Z])"),
                                       QRegularExpression::CaseInsensitiveOption);
  return kRaw.match(text.trimmed()).hasMatch();
}

// Every entry of `menu` and its submenus, updated as they would be when shown.
void MenuTexts(QMenu* menu, const QString& path, QStringList& texts) {
  ActionUpdater::UpdateMenu(menu);
  for (QAction* entry : menu->actions()) {
    if (entry->isSeparator() || !entry->isVisible())
      continue;
    texts << path + u'/' + entry->text();
    if (entry->menu())
      MenuTexts(entry->menu(), path + u'/' + entry->text(), texts);
  }
}

} // namespace

TEST(CaptionsLogon, MenusToolbarsHeadersAndTheClipboardShowCaptions) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TCurrencyShell& shell = run.Shell();
  TfmBaseMainView& view = shell.View();
  TfmMain& core = shell.Core();
  TfrBaseBrowse* securities = nullptr;
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        securities = BrowseWindow(core, QStringLiteral("Secs"));
        return securities && !WindowRows(securities).isEmpty();
      },
      20000));

  // The menus, the tool bars' buttons and the Toolbars menu's toggles.
  QStringList texts;
  for (QAction* top : view.menuBar()->actions())
    if (top->menu())
      MenuTexts(top->menu(), top->text(), texts);
  for (const QString& text : texts)
    EXPECT_FALSE(IsRawName(text.section(u'/', -1))) << text.toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("&Tables/Bank Accounts")) ||
              texts.filter(QStringLiteral("Bank Accounts")).size() > 0)
      << texts.join(u'\n').toStdString();
  QMenu* toolbars = view.menuBar()->findChild<QMenu*>(QStringLiteral("ToolbarsMenu"));
  ASSERT_NE(toolbars, nullptr);
  emit toolbars->aboutToShow();
  QStringList toggles;
  for (QAction* entry : toolbars->actions())
    if (!entry->isSeparator() && entry->isVisible())
      toggles << entry->text();
  for (const QString& toggle : toggles) {
    EXPECT_FALSE(toggle.trimmed().isEmpty()) << toggles.join(u',').toStdString();
    EXPECT_EQ(toggles.count(toggle), 1) << toggle.toStdString();
  }
  for (QToolBar* bar : view.findChildren<QToolBar*>()) {
    if (!bar->isVisible())
      continue;
    for (QAction* entry : bar->actions()) {
      auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(entry));
      // A control of its own (the finder's box, a filter's combo) is not a button.
      if (entry->isSeparator() || !entry->isVisible() || !button)
        continue;
      EXPECT_FALSE(IsRawName(button->text())) << button->text().toStdString();
      EXPECT_FALSE(button->text().isEmpty() && button->icon().isNull())
          << bar->objectName().toStdString() << ": a button with neither caption nor picture ("
          << entry->objectName().toStdString() << ", tip \"" << button->toolTip().toStdString()
          << "\")";
    }
  }

  // The headers of every window of the desktop.
  for (const QString& code :
       {QStringLiteral("Secs"), QStringLiteral("AllTrades"), QStringLiteral("Orders"),
        QStringLiteral("Trades"), QStringLiteral("Orderbook")}) {
    TfrBaseBrowse* window = BrowseWindow(core, code);
    ASSERT_NE(window, nullptr) << code.toStdString();
    TRvsGridColumns& columns = window->Grid->DataGrid().Columns();
    for (int i = 0; i < columns.Count(); ++i)
      EXPECT_FALSE(IsRawName(columns.Items(i)->ActualCaption()))
          << code.toStdString() << ": " << columns.Items(i)->ActualCaption().toStdString();
    // What the filter's field list and the column chooser offer: every column of the table.
    TRvsColumnList* all = window->Grid->View()->ViewTable()->Columns();
    for (int i = 0; i < all->Count(); ++i)
      EXPECT_FALSE(IsRawName(all->Items(i)->DisplayLabel()))
          << code.toStdString() << ": " << all->Items(i)->DisplayLabel().toStdString();
  }
  // The Data Sets tabs.
  for (int i = 0; i < core.ValueSets()->Count(); ++i)
    EXPECT_FALSE(IsRawName(core.ValueSets()->GetByIndex(i)->Name()))
        << core.ValueSets()->GetByIndex(i)->Name().toStdString();

  // The clipboard's copy of the securities: the columns shown, under their captions.
  Clipboard().SetText(QString());
  securities->CopyToClipboard(true);
  const QString copied = Clipboard().Text();
  ASSERT_FALSE(copied.isEmpty());
  QStringList shown;
  TRvsGridColumns& columns = securities->Grid->DataGrid().Columns();
  for (int i = 0; i < securities->Grid->DataGrid().ColCount(); ++i) {
    TRvsGridColumn* column = securities->Grid->DataGrid().ColumnByCell(i);
    if (column && column->HasOption(vcoVisible))
      shown << column->ActualCaption();
  }
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_LT(shown.size(), columns.Count()) << "the securities window hides no column";
  EXPECT_EQ(copied.section(QStringLiteral("\r\n"), 0, 0).split(u'\t'), shown);
  const QStringList lines = copied.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  EXPECT_EQ(lines.size(), WindowRows(securities).size() + 1);
  EXPECT_EQ(lines.value(1).split(u'\t').size(), shown.size());

  dialogs.Answer(mrYes, QStringLiteral("quit"));
  view.close();
  ASSERT_TRUE(
      core_test::PumpUntil([&] { return core.ConnectionState() == mcsDisconnected; }, 20000));
}
