// The currency order book of the main window logged on to the local exchange, on a display:
// with its quick order panel off (screenshots/orderbook-turbo-off.png), on in turbo mode with
// ten lots priced on both sides (orderbook-turbo-on.png) and locked under its shadow
// (orderbook-turbo-locked.png).

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/Desktop/zoMDI.h"
#include "Core/ValueSets/zoValueSets.h"
#include "Currency/fqBrowseOrderbookFrame.h"
#include "Currency/fqOrderbookSetupFrame.h"
#include "Currency/fqSettings.h"
#include "Currency/fqShell.h"
#include "Currency/fqTurboOrderFrame.h"
#include "libraries/TarvoControls/Source/CaptionPanel.h"

#include <QCheckBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// Takes pictures of the order book's quick order panel in two tests: one brings it up through the
// book's settings page, the other shows it directly with the Russian language set. Both reach the
// book through this search of the desktop's frames, which gives null until a book window is open
// and can therefore be polled. Message boxes are answered from a script, so an answer is queued
// before the step that raises its box. Both tests end by closing the main window and answering its
// question.
TfrBrowseOrderbookGV* FirstBook(TfmMain& core) {
  for (TZOFrame* frame : core.MDIManager()->Frames())
    if (auto* book = dynamic_cast<TfrBrowseOrderbookGV*>(frame->Window()))
      return book;
  return nullptr;
}

TEST(TurboOrderShots, TheOrderBookWithItsPanelOffOnAndLocked) {
  ScriptedTaskDialogs dialogs;
  TDemoRun run;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  ASSERT_TRUE(PumpUntil(
      [&] {
        // Looked up afresh on every pass, as the book may open while events are pumped. The null
        // test stands first, because the other conditions read through the pointer.
        TfrBrowseOrderbookGV* book = FirstBook(core);
        return book != nullptr && book->QuotesReady() && book->QuotesTable().BestRecNoS() >= 0 &&
               book->QuotesTable().Security() != nullptr;
      },
      30000));
  TfrBrowseOrderbookGV* book = FirstBook(core);
  TfrTurboOrder* panel = book->frmTurboOrder;
  // The caption panel around the book when the desktop shows one, else the book alone.
  QWidget* shot = panel->CaptionPanel() != nullptr ? static_cast<QWidget*>(panel->CaptionPanel())
                                                   : static_cast<QWidget*>(book);
  Screenshot(*shot, QStringLiteral("orderbook-turbo-off"));

  std::unique_ptr<TfrSetupQuotes> sheet = book->CreatePropertySheet(nullptr);
  auto* page = dynamic_cast<TfrSetupOrderbookGV*>(sheet.get());
  ASSERT_NE(page, nullptr);
  // The page is never shown: it is loaded from the book, changed in one setting and saved back.
  // Loading comes first so that the other settings return as they were.
  book->InitPropertySheet(*page);
  page->BuySellButtons->setChecked(true);
  book->SavePropertySheet(*page);
  ASSERT_TRUE(PumpUntil([&] { return panel->isVisible(); }));
  core.ValueSets()
      ->GetSet(vstTrdAccs)
      ->SetDefault(QStringLiteral("CETS"), QStringLiteral("MB0001TA0001"));
  QTest::keyClicks(panel->neOrderValue, QStringLiteral("10"));
  dialogs.Answer(mrOk, QStringLiteral("Turbo mode activated"), true);
  // The click is delivered at once, so the box is answered within it and the mode can be checked
  // on the next line.
  QTest::mouseClick(panel->cbTurboMode, Qt::LeftButton);
  ASSERT_TRUE(panel->Model().TurboMode());
  ASSERT_TRUE(PumpUntil(
      [&] { return panel->Model().LeftSide().Valid && panel->Model().RightSide().Valid; }));
  const QImage on = Screenshot(*shot, QStringLiteral("orderbook-turbo-on"));
  // The buy button is not the panel's white.
  EXPECT_NE(PixelAt(on, *shot, *panel->BuyButton, QPoint(3, 3)), QColor(Qt::white).rgb());

  panel->SetTurboLocked(true);
  ASSERT_NE(panel->Shadow(), nullptr);
  const QImage locked = Screenshot(*shot, QStringLiteral("orderbook-turbo-locked"));
  // The shadow tints the grid sky blue: more blue than red where the grid was white.
  const QRgb grid = PixelAt(locked, *shot, *book->Grid,
                            QPoint(book->Grid->width() - 4, book->Grid->height() - 4));
  // A margin of 20 rules out white: plain white has 255 in both channels, and 255 is not above
  // 275.
  EXPECT_GT(qBlue(grid), qRed(grid) + 20) << std::hex << grid;

  dialogs.Answer(mrYes, QStringLiteral("quit"));
  run.Shell().View().close();
  PumpUntil([&] { return !run.Shell().View().isVisible(); }, 30000);
}

// The panel in Russian (screenshots/ru-orderbook-turbo.png): its captions and texts from the
// language pack's section "TurboOrder".
TEST(TurboOrderShots, ThePanelSpeaksRussian) {
  TDemoRun run;
  {
    // The language has to be on disk before the start. The manager made here is freed again at the
    // end of the block, after which the pointer is dead.
    TKQSettingsManager* settings = GVSettings();
    settings->SetFolder(settings->GetAppDataFolder());
    settings->Globals()->Language = QStringLiteral("Russian");
    settings->Globals()->Save();
    FreeSettingsManager();
  }
  ScriptedTaskDialogs dialogs;
  // The logon message follows the language, so the script looks for a Russian word.
  dialogs.Answer(mrCancel, QStringLiteral("зарегистрирован"));
  TCurrencyShell& shell = run.Start();
  ASSERT_TRUE(PumpUntil([&] { return run.Online(); }, 60000));
  TfmMain& core = shell.Core();
  ASSERT_TRUE(PumpUntil(
      [&] {
        // Unlike the first test this one does not wait for a best quote, since it checks texts
        // only.
        TfrBrowseOrderbookGV* book = FirstBook(core);
        return book != nullptr && book->QuotesReady() && book->QuotesTable().Security() != nullptr;
      },
      30000));
  TfrBrowseOrderbookGV* book = FirstBook(core);
  TfrTurboOrder* panel = book->frmTurboOrder;
  panel->show();
  ASSERT_TRUE(PumpUntil([&] { return panel->isVisible(); }));
  QTest::keyClicks(panel->neOrderValue, QStringLiteral("5"));
  EXPECT_EQ(panel->SellButton->text(), QStringLiteral("Продажа"));
  EXPECT_EQ(panel->BuyButton->text(), QStringLiteral("Покупка"));
  EXPECT_EQ(panel->cbTurboMode->text(), QStringLiteral("Турбо"));
  EXPECT_EQ(panel->TurboModeWarning, QStringLiteral("Включён турбо-режим"));
  // Five lots of 1000 make the total of 5000. Only the start of the caption is compared.
  EXPECT_TRUE(panel->LotSizeCaption().startsWith(QStringLiteral("Лот: 1000, всего: 5000")))
      << panel->LotSizeCaption().toStdString();
  QWidget* shot = panel->CaptionPanel() != nullptr ? static_cast<QWidget*>(panel->CaptionPanel())
                                                   : static_cast<QWidget*>(book);
  Screenshot(*shot, QStringLiteral("ru-orderbook-turbo"));
  dialogs.Answer(mrYes, QStringLiteral("завершить работу"));
  shell.View().close();
  PumpUntil([&] { return !shell.View().isVisible(); }, 30000);
}

} // namespace
