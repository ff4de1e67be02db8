// The terminal with the language set to Russian, logged on to the local exchange: the main
// window's menus, tool bars and table windows speak Russian. Saved as screenshots/ru-main.png,
// ru-securities.png and ru-orderbook.png; a probe fails on any menu title, menu item, tool bar
// button, window caption or column header left in English (Latin words other than the names
// of instruments, boards, codes and products).

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/TarvoControls/Source/CaptionPanel.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

constexpr uint32_t kGreen = 0xFF00FB9E;

// The texts of a menu and its submenus, each with the path that leads to it.
void MenuTexts(const QMenu& menu, const QString& path, QStringList& texts) {
  for (QAction* action : menu.actions()) {
    if (action->isSeparator() || !action->isVisible())
      continue;
    const QString where = path + QStringLiteral(" > ") + action->text();
    texts << where;
    if (QMenu* sub = action->menu())
      MenuTexts(*sub, where, texts);
  }
}

// Whether the last part of a probed text holds a Latin word that is not a code. A code is a
// word in capitals and digits ("CETS", "USD000UTSTOM", "RE"), an instrument's name
// ("EUR_RUB__TOM", "USDRUB_TOM"), a time or a product's name.
bool LeftInEnglish(const QString& probed) {
  // A menu item's short cut ("Ctrl+F2", "Del") follows a tab: key names are not probed.
  QString text = probed.section(QStringLiteral(" > "), -1).section(u'\t', 0, 0);
  static const QRegularExpression kCodes(
      QStringLiteral(R"([A-Z0-9_]*[A-Z][A-Z0-9_]*\b|Qmv|RVS|WebView)"));
  text.remove(kCodes);
  static const QRegularExpression kLatin(QStringLiteral("[A-Za-z]"));
  return text.contains(kLatin);
}

// The frame that carries the table window's caption bar.
TCustomCaptionPanel* FrameOf(QWidget& window) {
  for (QWidget* up = &window; up; up = up->parentWidget())
    if (auto* panel = dynamic_cast<TCustomCaptionPanel*>(up))
      return panel;
  return nullptr;
}

// The caption of the table window's frame and its grid's column headers.
QStringList WindowTexts(TfrBaseBrowse& window) {
  QStringList texts;
  if (TCustomCaptionPanel* frame = FrameOf(window))
    texts << QStringLiteral("window > ") + frame->Caption();
  TVornGridColumns& columns = window.Grid->DataGrid().Columns();
  for (int i = 0; i < columns.Count(); ++i)
    if (columns.Items(i)->HasOption(vcoVisible))
      texts << QStringLiteral("column > ") + columns.Items(i)->ActualCaption();
  return texts;
}

} // namespace

TEST(RussianShots, MainWindowSecuritiesAndOrderBookInRussian) {
  TDemoRun run;
  {
    // The user chose Russian: the settings say so before the window is built.
    TKQSettingsManager* settings = GVSettings();
    settings->SetFolder(settings->GetAppDataFolder());
    TKQGlobals& globals = *settings->Globals();
    ASSERT_TRUE(globals.AutoLogon);
    globals.Language = QStringLiteral("Russian");
    globals.Save();
    FreeSettingsManager();
  }
  ScriptedTaskDialogs dialogs;
  // The password notice of the logon is put off; the exchange answers in the session's language.
  dialogs.Answer(mrCancel, QStringLiteral("зарегистрирован"));
  TCurrencyShell& shell = run.Start();
  TfmBaseMainView& view = shell.View();
  EXPECT_EQ(Translator().Language(), "Russian");
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        return run.Online() && view.SysTime()->Colors().Fill == kGreen &&
               !view.SysTime()->text().isEmpty();
      },
      60000));
  TRvsStore* store = shell.Core().Store();
  const auto rows = [&](const char* name) {
    TRvsTable* table = store->Tables()->FindTable(QString::fromLatin1(name));
    return table ? table->DefaultView()->Count() : 0;
  };
  ASSERT_TRUE(core_test::PumpUntil([&] { return rows("SECURITIES") > 0; }, 20000));
  TfmMain& core = shell.Core();
  TfrBaseBrowse* securities = BrowseWindow(core, QStringLiteral("Secs"));
  TfrBaseBrowse* book = BrowseWindow(core, QStringLiteral("Orderbook"));
  ASSERT_TRUE(securities && book);
  ASSERT_TRUE(core_test::PumpUntil(
      [&] { return !WindowRows(securities).isEmpty() && !WindowRows(book).isEmpty(); }, 20000));

  Screenshot(view, QStringLiteral("ru-main"));
  TCustomCaptionPanel* securitiesFrame = FrameOf(*securities);
  TCustomCaptionPanel* bookFrame = FrameOf(*book);
  ASSERT_TRUE(securitiesFrame && bookFrame);
  Screenshot(*securitiesFrame, QStringLiteral("ru-securities"));
  Screenshot(*bookFrame, QStringLiteral("ru-orderbook"));

  QStringList texts;
  for (QAction* top : view.menuBar()->actions()) {
    if (!top->isVisible())
      continue;
    texts << QStringLiteral("menu bar > ") + top->text();
    if (QMenu* menu = top->menu()) {
      // The menus that fill themselves when they open.
      emit menu->aboutToShow();
      MenuTexts(*menu, top->text(), texts);
    }
  }
  for (QToolBar* bar : view.findChildren<QToolBar*>()) {
    if (!bar->isVisible())
      continue;
    for (QAction* action : bar->actions())
      if (action->isVisible() && !action->isSeparator() && !action->text().isEmpty())
        texts << bar->windowTitle() + QStringLiteral(" > ") + action->text();
  }
  // The controls on the tool bars and the status bar. The sheet bar's tabs carry the names
  // that the desktop's layout gives its sheets, not texts of the program.
  const QToolBar* sheets = view.findChild<QToolBar*>(QStringLiteral("SheetsToolbar"));
  for (QWidget* bar : view.findChildren<QWidget*>()) {
    const bool onBar = qobject_cast<QToolBar*>(bar) || bar == view.statusBar();
    if (!onBar || bar == sheets || !bar->isVisible())
      continue;
    for (QAbstractButton* button : bar->findChildren<QAbstractButton*>())
      if (button->isVisible() && !button->text().isEmpty())
        texts << QStringLiteral("control > ") + button->text();
    for (QLabel* label : bar->findChildren<QLabel*>())
      if (label->isVisible() && !label->text().isEmpty())
        texts << QStringLiteral("label > ") + label->text();
  }
  texts << WindowTexts(*securities) << WindowTexts(*book);
  QStringList english;
  for (const QString& text : texts)
    if (LeftInEnglish(text))
      english << text;
  EXPECT_TRUE(english.isEmpty()) << english.join(u'\n').toStdString();
  // The probe saw the menus and the windows.
  EXPECT_TRUE(texts.contains(QStringLiteral("menu bar > &Сеанс")))
      << texts.join(u'\n').toStdString();

  dialogs.Answer(mrYes, QStringLiteral("завершить работу"));
  view.close();
  EXPECT_TRUE(core_test::PumpUntil(
      [&] { return shell.Core().ConnectionState() == mcsDisconnected && !view.isVisible(); },
      20000));
}
