// The currency order book of the main window logged on to the local exchange: the book
// actions open the edition's book, its captions name the sides, its side column reads as the
// edition's formatter gives it, the best quotes are marked bold on request, and the quick
// order panel buys at the price it shows.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/IdleMonitor.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/Quotes/zoQuotesCells.h"
#include "Core/ValueSets/zoValueSets.h"
#include "Currency/fqBrowseOrderbookFrame.h"
#include "Currency/fqFormat.h"
#include "Currency/fqOrderDialog.h"
#include "Currency/fqOrderbookSetupFrame.h"
#include "Currency/fqSettings.h"
#include "Currency/fqTurboOrderFrame.h"
#include "Currency/fqTurboQuantityEdit.h"
#include "Platform/Rtl/ActionList.h"
#include "Platform/Rtl/Xml.h"
#include "Platform/Ui/ActionUpdater.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoControls/Source/CaptionPanel.h"
#include "libraries/TarvoDraw/Source/PainterCanvas.h"

#include <QCheckBox>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QList<TfrBrowseOrderbookGV*> Books(TfmMain& core) {
  QList<TfrBrowseOrderbookGV*> found;
  for (TZOFrame* frame : core.MDIManager()->Frames())
    if (auto* book = dynamic_cast<TfrBrowseOrderbookGV*>(frame->Window()))
      found << book;
  return found;
}

// Whether the grid's format event marks the cell: bold and one point larger.
bool CellMarked(TfrBrowseOrderbookGV* book, TPoint cell) {
  TCustomRvsGrid& grid = book->Grid->DataGrid();
  QImage image(8, 8, QImage::Format_ARGB32);
  QPainter painter(&image);
  TPainterCanvas canvas(&painter);
  if (grid.OnFormatCell)
    grid.OnFormatCell(grid, canvas, TRect(0, 0, 8, 8), cell, TTarvoDrawStates{});
  EXPECT_EQ(canvas.FontGrowth(), canvas.FontBold() ? 1 : 0);
  return canvas.FontBold();
}

// The grid column of the price and the grid row of the best quote of `side`; {-1, -1} when
// the book shows none.
TPoint BestPriceCell(TfrBrowseOrderbookGV* book, char side) {
  TCustomRvsGrid& grid = book->Grid->DataGrid();
  const TQuotesTable& quotes = book->QuotesTable();
  const int best = side == 'B' ? quotes.BestRecNoB() : quotes.BestRecNoS();
  for (int col = 0; col < grid.ColCount(); ++col) {
    TRvsGridColumn* gridColumn = grid.ColumnByCell(col);
    TRvsColumn* column = gridColumn ? gridColumn->Binding() : nullptr;
    if (column == nullptr || (column != quotes.QuotesPrice() && column != quotes.QuotesPrice2()))
      continue;
    for (int row = 0; row < grid.RowCount(); ++row)
      if (best >= 0 && CellQuoteIndex(quotes, column, row) == best)
        return TPoint(col, row);
  }
  return TPoint(-1, -1);
}

class OrderbookGV : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fRun.StartOnline(fDialogs));
    ASSERT_TRUE(PumpUntil(
        [&] {
          const QList<TfrBrowseOrderbookGV*> books = Books(Core());
          return !books.isEmpty() && books.front()->QuotesReady() &&
                 books.front()->QuotesTable().BestRecNoB() >= 0 &&
                 books.front()->QuotesTable().BestRecNoS() >= 0;
        },
        30000));
    fBook = Books(Core()).front();
  }
  void TearDown() override {
    fDialogs.Answer(mrYes, QStringLiteral("quit"));
    View().close();
    PumpUntil([&] { return !View().isVisible(); }, 30000);
  }

  TfmMain& Core() { return fRun.Shell().Core(); }
  TfmBaseMainView& View() { return fRun.Shell().View(); }

  ScriptedTaskDialogs fDialogs;
  TDemoRun fRun;
  TfrBrowseOrderbookGV* fBook = nullptr;
};

TEST_F(OrderbookGV, TheBookActionsOpenTheEditionsBookWithItsFormats) {
  // The desktop's book is the edition's, its panel off until a layout shows it.
  EXPECT_TRUE(fBook->frmTurboOrder->isHidden());
  EXPECT_FALSE(fBook->IsSwap());
  // The buy and sell copies of the quantity are captioned by their side.
  const TQuotesTable& quotes = fBook->QuotesTable();
  ASSERT_FALSE(quotes.QuotesB().empty());
  EXPECT_TRUE(quotes.QuotesB().front()->DisplayLabel().startsWith(u"(B) "))
      << quotes.QuotesB().front()->DisplayLabel().toStdString();
  EXPECT_TRUE(quotes.QuotesS().front()->DisplayLabel().startsWith(u"(S) "));

  // Marking off: no cell bold; on: the best bid and offer prices bold, a price beside not.
  const TPoint bestBuy = BestPriceCell(fBook, 'B');
  const TPoint bestSell = BestPriceCell(fBook, 'S');
  ASSERT_GE(bestBuy.Y, 0);
  ASSERT_GE(bestSell.Y, 0);
  EXPECT_FALSE(CellMarked(fBook, bestBuy));
  fBook->SetMarkBestQuotes(true);
  EXPECT_TRUE(CellMarked(fBook, bestBuy));
  EXPECT_TRUE(CellMarked(fBook, bestSell));
  // The book is reversed (sells on top): the row above the best sell is a worse sell.
  const TPoint worse(bestSell.X, bestSell.Y - 1);
  if (worse.Y >= 0) {
    EXPECT_FALSE(CellMarked(fBook, worse));
  }

  // The securities window's book action opens one more edition's book.
  TfrBaseBrowse* secs = BrowseWindow(Core(), QStringLiteral("Secs"));
  ASSERT_NE(secs, nullptr);
  Core().MDIManager()->SelectFrame(secs->Frame());
  secs->Grid->DataGrid().MoveFocusTo(TPoint(0, 1), true, {});
  TCustomAction* action = Core().ActionCatalogue()->FindAction(QStringLiteral("OrderbookGroup"));
  ASSERT_NE(action, nullptr);
  action->Update();
  ASSERT_TRUE(action->Enabled());
  const qsizetype before = Books(Core()).size();
  action->Execute();
  ASSERT_TRUE(PumpUntil([&] { return Books(Core()).size() == before + 1; }));
}

// The element of the layout that carries the book's own options (the one with "Reverse"
// among its children); null when none does.
TXmlNode OptionsNode(const TXmlNode& node) {
  if (!node.Child(QStringLiteral("Reverse")).IsNull())
    return node;
  for (const TXmlNode& child : node.Children())
    if (TXmlNode found = OptionsNode(child); !found.IsNull())
      return found;
  return TXmlNode();
}

TEST_F(OrderbookGV, TheLayoutAndThePageKeepThePanelTheMarkingAndTheConfirmation) {
  struct Case {
    const char* text;
    bool shown;
  };
  const Case cases[] = {{"Y", true},    {"y", true},  {"TRUE", true}, {"1", true},
                        {"yes", false}, {"0", false}, {"", false}};
  for (const Case& c : cases)
    EXPECT_EQ(TfrBrowseOrderbookGV::LayoutTrue(QLatin1String(c.text)), c.shown) << c.text;

  // Saved: the attributes only while set.
  TXmlDocument layout(QStringLiteral("Orderbook"));
  fBook->SaveLayout(layout.DocumentElement(), lmTemplate);
  TXmlNode options = OptionsNode(layout.DocumentElement());
  ASSERT_FALSE(options.IsNull());
  EXPECT_FALSE(options.HasAttribute(QStringLiteral("BuySellButtons")));
  EXPECT_FALSE(options.HasAttribute(QStringLiteral("MarkBestQuotes")));
  fBook->frmTurboOrder->show();
  fBook->SetMarkBestQuotes(true);
  TXmlDocument shown(QStringLiteral("Orderbook"));
  fBook->SaveLayout(shown.DocumentElement(), lmTemplate);
  options = OptionsNode(shown.DocumentElement());
  EXPECT_EQ(options.Attribute(QStringLiteral("BuySellButtons")), u"True");
  EXPECT_EQ(options.Attribute(QStringLiteral("MarkBestQuotes")), u"True");
  // Loaded: "Y" and "1" show the panel, anything else hides it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    options.SetAttribute(QStringLiteral("BuySellButtons"), QLatin1String(c.text));
    fBook->LoadLayout(shown.DocumentElement(), lmTemplate);
    EXPECT_EQ(!fBook->frmTurboOrder->isHidden(), c.shown);
  }

  // A window too low for the panel grows to hold it when the panel shows.
  TCustomCaptionPanel* caption = fBook->frmTurboOrder->CaptionPanel();
  ASSERT_NE(caption, nullptr);
  {
    fBook->frmTurboOrder->hide();
    caption->resize(caption->width(), 40);
    fBook->frmTurboOrder->show();
    ASSERT_TRUE(PumpUntil([&] { return fBook->frmTurboOrder->isVisible(); }));
    const TRect client = caption->GetClientRect();
    EXPECT_GE(client.Bottom - client.Top, fBook->frmTurboOrder->height() - 2);
  }

  // The page: the security's confirmation override goes to the profile under its key.
  std::unique_ptr<TfrSetupQuotes> sheet = fBook->CreatePropertySheet(nullptr);
  auto* page = dynamic_cast<TfrSetupOrderbookGV*>(sheet.get());
  ASSERT_NE(page, nullptr);
  fBook->InitPropertySheet(*page);
  EXPECT_EQ(page->ConfirmationIndex(), 0);
  page->rbNever->setChecked(true);
  page->MarkBestQuotes->setChecked(false);
  fBook->SavePropertySheet(*page);
  EXPECT_FALSE(fBook->MarkBestQuotes());
  const QString key = TGVProfile::ConfirmOverrideKey(*fBook->BrowseContext()->GetParams());
  EXPECT_EQ(key, u"CETSUSD000UTSTOM");
  ASSERT_NE(GVProfile(), nullptr);
  EXPECT_EQ(GVProfile()->ConfirmOverride(key), 2);
  fBook->InitPropertySheet(*page);
  EXPECT_EQ(page->ConfirmationIndex(), 2);
}

// The rows of the store's table `name` whose columns hold the values given.
std::vector<TRvsRecord*> RowsWith(TfmMain& core, const char* name,
                                  const std::vector<std::pair<const char*, QString>>& values) {
  std::vector<TRvsRecord*> found;
  TRvsTable* table = core.MainStore() ? core.MainStore()->FindTable(QLatin1String(name)) : nullptr;
  if (table == nullptr)
    return found;
  for (int i = 0; i < table->Records()->Count(); ++i) {
    TRvsRecord* row = table->Records()->Records(i);
    bool all = true;
    for (const auto& [column, value] : values) {
      TRvsColumn* c = table->Columns()->FindColumn(QLatin1String(column));
      all = all && c != nullptr && VarToStr(row->GetDataC(c)).trimmed() == value;
    }
    if (all)
      found.push_back(row);
  }
  return found;
}

TEST_F(OrderbookGV, ATurboBuyTypedIntoThePanelFillsAtTheShownPrice) {
  TfrTurboOrder* panel = fBook->frmTurboOrder;
  // The setup page shows the panel.
  std::unique_ptr<TfrSetupQuotes> sheet = fBook->CreatePropertySheet(nullptr);
  auto* page = dynamic_cast<TfrSetupOrderbookGV*>(sheet.get());
  ASSERT_NE(page, nullptr);
  fBook->InitPropertySheet(*page);
  ASSERT_TRUE(page->BuySellButtons->isEnabled());
  EXPECT_FALSE(page->BuySellButtons->isChecked());
  page->BuySellButtons->setChecked(true);
  fBook->SavePropertySheet(*page);
  ASSERT_TRUE(PumpUntil([&] { return panel->isVisible(); }));
  ASSERT_TRUE(panel->Model().TurboAllowed());

  // The board's default trading account, as the "Data Sets" dialog keeps it.
  TValueSet* accounts = Core().ValueSets() ? Core().ValueSets()->GetSet(vstTrdAccs) : nullptr;
  ASSERT_NE(accounts, nullptr);
  accounts->SetDefault(QStringLiteral("CETS"), QStringLiteral("MB0001TA0001"));

  // The quick quantities of the quantity element; one picked fills the edit.
  emit panel->QuickMenu->aboutToShow();
  ASSERT_FALSE(panel->QuickMenu->actions().isEmpty());
  panel->QuickMenu->actions().front()->trigger();
  EXPECT_EQ(panel->Model().OrderQty(), 1);
  SetTurboQuantityText(panel->neOrderValue, QString());

  // Ten lots typed; the buy button prices them.
  QTest::keyClicks(panel->neOrderValue, QStringLiteral("10"));
  ASSERT_EQ(panel->Model().OrderQty(), 10);
  ASSERT_TRUE(PumpUntil([&] { return panel->Model().RightSide().Enough; }))
      << panel->Model().Quotes().size() << " " << (panel->Model().Security() != nullptr) << " "
      << panel->Model().RightSide().Valid << " " << panel->Model().RightSide().Quantity;
  ASSERT_TRUE(panel->BuyButton->isEnabled());

  // Turbo on, past its first-time warning: the window framed red, its glyph the turbo one,
  // which locks the book and unlocks it again.
  TCustomCaptionPanel* caption = panel->CaptionPanel();
  ASSERT_NE(caption, nullptr);
  const int glyph = caption->ImageIndex();
  fDialogs.Answer(mrOk, QStringLiteral("Turbo mode activated"), true);
  QTest::mouseClick(panel->cbTurboMode, Qt::LeftButton);
  ASSERT_TRUE(panel->Model().TurboMode());
  EXPECT_TRUE(caption->RedFrame());
  EXPECT_EQ(caption->ImageIndex(), TfrTurboOrder::kTurboImage);
  ASSERT_TRUE(caption->OnIconClick);
  caption->OnIconClick(*caption);
  EXPECT_TRUE(panel->Model().TurboLocked());
  EXPECT_EQ(caption->ImageIndex(), TfrTurboOrder::kLockedImage);
  EXPECT_NE(panel->Shadow(), nullptr);
  caption->OnIconClick(*caption);
  EXPECT_FALSE(panel->Model().TurboLocked());
  EXPECT_EQ(panel->Shadow(), nullptr);

  const TFixed shown = panel->Model().ShownPrice(panel->Model().RightSide());
  const QString code = VarToStr(panel->Model().SecurityFacts().SecCode).trimmed();
  const size_t before = RowsWith(Core(), "TRADES", {{"SECCODE", code}, {"BUYSELL", "B"}}).size();
  QTest::mouseClick(panel->BuyButton, Qt::LeftButton);
  // The order rests at the shown price or fills there; its trades come to TRADES.
  ASSERT_TRUE(PumpUntil(
      [&] {
        return RowsWith(Core(), "TRADES", {{"SECCODE", code}, {"BUYSELL", "B"}}).size() > before;
      },
      20000));
  const auto orders = RowsWith(Core(), "ORDERS", {{"SECCODE", code}, {"BUYSELL", "B"}});
  ASSERT_FALSE(orders.empty());
  TRvsRecord* order = orders.back();
  TRvsColumn* price = order->Table()->Columns()->FindColumn(QStringLiteral("PRICE"));
  EXPECT_EQ(CompareFixed(TFixed(order->GetDataC(price)), shown), 0)
      << VarToStr(order->GetDataC(price)).toStdString() << " vs " << shown.ToString().toStdString();
  EXPECT_EQ(fDialogs.Pending(), 0u);

  // Turbo off: the next click (past the half second that keeps a click from doubling) opens
  // the order dialog on the book's security, and nothing is sent until the trader says so.
  QTest::mouseClick(panel->cbTurboMode, Qt::LeftButton);
  ASSERT_FALSE(panel->Model().TurboMode());
  EXPECT_FALSE(caption->RedFrame());
  EXPECT_EQ(caption->ImageIndex(), glyph);
  const int32_t clicked = TIdleMonitor::CurrentTime();
  ASSERT_TRUE(
      PumpUntil([&] { return IdleMilliseconds(TIdleMonitor::CurrentTime(), clicked) > 600; }));
  const size_t sent = RowsWith(Core(), "ORDERS", {{"SECCODE", code}, {"BUYSELL", "B"}}).size();
  bool opened = false;
  QString dialogSecurity;
  QTimer watch;
  watch.setInterval(20);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (TdlgBaseTransaction* open : TdlgBaseTransaction::Dialogs())
      if (auto* dialog = dynamic_cast<TdlgTransOrder*>(open); dialog && !opened) {
        opened = true;
        dialogSecurity = dialog->CurrentSec();
        dialog->CancelClick();
      }
  });
  watch.start();
  QTest::mouseClick(panel->BuyButton, Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] { return opened; }));
  watch.stop();
  EXPECT_EQ(dialogSecurity, code);
  EXPECT_EQ(RowsWith(Core(), "ORDERS", {{"SECCODE", code}, {"BUYSELL", "B"}}).size(), sent);
}

// The over-the-counter board where one quote must fill the whole order: the panel judges each
// quote alone, shows no averages and steps the quantity by 100,000.
TEST(OrderbookGVOtc, TheFullAmountBoardPricesFromTheOneQuoteThatCoversTheVolume) {
  ScriptedTaskDialogs dialogs;
  TDemoRun run({"market-add " + ExchangeSim::DataDir() + "/otc.market"});
  // The market maker's quotes alone, no other traders, from the start: a streamed order could
  // trade against a quote before the test reads it.
  run.Sim().Stream(0);
  ASSERT_TRUE(run.StartOnline(dialogs));
  run.Shell().View().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Shell().View()));
  // The market maker's quotes alone, no other traders.
  run.Sim().Stream(0);
  TfmMain& core = run.Shell().Core();
  TfrBaseBrowse* secs = nullptr;
  int otcf = -1;
  ASSERT_TRUE(PumpUntil(
      [&] {
        secs = BrowseWindow(core, QStringLiteral("Secs"));
        TRvsView* view = secs ? secs->Grid->View() : nullptr;
        TRvsColumn* board =
            view ? view->ViewTable()->Columns()->FindColumn(QStringLiteral("SECBOARD")) : nullptr;
        for (int i = 0; board && i < view->Count(); ++i)
          if (VarToStr((*view->Records())[i]->GetDataC(board)).trimmed() == u"OTCF")
            otcf = i;
        return otcf >= 0;
      },
      30000));
  core.MDIManager()->SelectFrame(secs->Frame());
  secs->Grid->DataGrid().MoveFocusTo(TPoint(0, otcf), true, {});
  TCustomAction* action = core.ActionCatalogue()->FindAction(QStringLiteral("OrderbookGroup"));
  ASSERT_NE(action, nullptr);
  action->Update();
  ASSERT_TRUE(action->Enabled());
  action->Execute();
  TfrBrowseOrderbookGV* book = nullptr;
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (TfrBrowseOrderbookGV* candidate : Books(core))
          if (candidate->QuotesTable().Security() != nullptr &&
              VarToStr(candidate->QuotesTable().Security()->GetDataN(QStringLiteral("SECBOARD")))
                      .trimmed() == u"OTCF" &&
              candidate->QuotesTable().BestRecNoS() >= 0)
            book = candidate;
        return book != nullptr;
      },
      20000));
  TfrTurboOrder* panel = book->frmTurboOrder;
  panel->show();
  ASSERT_TRUE(PumpUntil([&] { return panel->isVisible(); }));
  const TTurboOrderModel& model = panel->Model();
  EXPECT_TRUE(model.FullAmount());
  EXPECT_FALSE(model.ShowVwapInfo());
  EXPECT_FALSE(panel->VwapMode->isVisibleTo(panel));
  EXPECT_EQ(model.QuantityIncrement(), 100000);

  struct Case {
    const char* volume;
    const char* buyPrice;
    int64_t buyQuantity;
    bool buyEnough;
    const char* sellPrice;
    int64_t sellQuantity;
    bool sellEnough;
  };
  // Offers 100,000 @ 92.50, 300,000 @ 92.51, 200,000 @ 92.52; bids 100,000 @ 92.41 and
  // 250,000 @ 92.40.
  const Case cases[] = {
      {"250000", "92.51", 300000, true, "92.4", 250000, true},
      {"80000", "92.5", 100000, true, "92.41", 100000, true},
      // No quote covers it: the largest one seen, its own volume.
      {"400000", "92.51", 300000, false, "92.4", 250000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    SetTurboQuantityText(panel->neOrderValue, QString());
    // Typed as the trader types, into the focused edit.
    panel->neOrderValue->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(PumpUntil([&] { return panel->neOrderValue->hasFocus(); }));
    QTest::keyClicks(panel->neOrderValue, QLatin1String(c.volume));
    ASSERT_TRUE(PumpUntil([&] { return model.RightSide().Valid && model.LeftSide().Valid; }));
    // Every digit typed arrives.
    EXPECT_EQ(QString::number(model.OrderQty()), QLatin1String(c.volume));
    EXPECT_EQ(CompareFixed(model.RightSide().Price, StrToFixed(QLatin1String(c.buyPrice))), 0);
    EXPECT_EQ(model.RightSide().Quantity, c.buyQuantity);
    EXPECT_EQ(model.RightSide().Enough, c.buyEnough);
    EXPECT_EQ(CompareFixed(model.LeftSide().Price, StrToFixed(QLatin1String(c.sellPrice))), 0);
    EXPECT_EQ(model.LeftSide().Quantity, c.sellQuantity);
    EXPECT_EQ(model.LeftSide().Enough, c.sellEnough);
  }
  dialogs.Answer(mrYes, QStringLiteral("quit"));
  run.Shell().View().close();
  PumpUntil([&] { return !run.Shell().View().isVisible(); }, 30000);
}

} // namespace

// The fixing boards have no quick order panel: a book on FIXS or WAPS keeps it hidden whatever
// its page or saved layout asks, and its layout does not ask for it either.
TEST(OrderbookGVFixing, TheFixingBoardsBooksKeepTheirPanelHidden) {
  ScriptedTaskDialogs dialogs;
  TDemoRun run({"market-add " + ExchangeSim::DataDir() + "/fixing.market"});
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  for (const QString& board : {QStringLiteral("FIXS"), QStringLiteral("WAPS")}) {
    SCOPED_TRACE(board.toStdString());
    TfrBaseBrowse* secs = nullptr;
    int row = -1;
    ASSERT_TRUE(PumpUntil(
        [&] {
          secs = BrowseWindow(core, QStringLiteral("Secs"));
          TRvsView* view = secs ? secs->Grid->View() : nullptr;
          TRvsColumn* column =
              view ? view->ViewTable()->Columns()->FindColumn(QStringLiteral("SECBOARD")) : nullptr;
          for (int i = 0; column && i < view->Count(); ++i)
            if (VarToStr((*view->Records())[i]->GetDataC(column)).trimmed() == board)
              row = i;
          return row >= 0;
        },
        30000));
    core.MDIManager()->SelectFrame(secs->Frame());
    secs->Grid->DataGrid().MoveFocusTo(TPoint(0, row), true, {});
    TCustomAction* action = core.ActionCatalogue()->FindAction(QStringLiteral("OrderbookGroup"));
    ASSERT_NE(action, nullptr);
    action->Update();
    ASSERT_TRUE(action->Enabled());
    action->Execute();
    TfrBrowseOrderbookGV* book = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
          for (TfrBrowseOrderbookGV* candidate : Books(core))
            if (candidate->QuotesTable().Security() != nullptr &&
                VarToStr(candidate->QuotesTable().Security()->GetDataN(QStringLiteral("SECBOARD")))
                        .trimmed() == board)
              book = candidate;
          return book != nullptr;
        },
        20000));

    // The page offers no panel, and checking its box anyway shows none.
    std::unique_ptr<TfrSetupQuotes> sheet = book->CreatePropertySheet(nullptr);
    auto* page = dynamic_cast<TfrSetupOrderbookGV*>(sheet.get());
    ASSERT_NE(page, nullptr);
    book->InitPropertySheet(*page);
    EXPECT_FALSE(page->BuySellButtons->isEnabled());
    EXPECT_FALSE(page->BuySellButtons->isChecked());
    page->BuySellButtons->setChecked(true);
    book->SavePropertySheet(*page);
    QCoreApplication::processEvents();
    EXPECT_TRUE(book->frmTurboOrder->isHidden());

    // A saved layout that asks for the panel shows none, and the book saves no such request.
    TXmlDocument layout(QStringLiteral("Orderbook"));
    book->SaveLayout(layout.DocumentElement(), lmTemplate);
    TXmlNode options = OptionsNode(layout.DocumentElement());
    ASSERT_FALSE(options.IsNull());
    options.SetAttribute(QStringLiteral("BuySellButtons"), QStringLiteral("True"));
    book->LoadLayout(layout.DocumentElement(), lmTemplate);
    EXPECT_TRUE(book->frmTurboOrder->isHidden());
    TXmlDocument saved(QStringLiteral("Orderbook"));
    book->SaveLayout(saved.DocumentElement(), lmTemplate);
    EXPECT_FALSE(
        OptionsNode(saved.DocumentElement()).HasAttribute(QStringLiteral("BuySellButtons")));
  }
  dialogs.Answer(mrYes, QStringLiteral("quit"));
  run.Shell().View().close();
  PumpUntil([&] { return !run.Shell().View().isVisible(); }, 30000);
}
