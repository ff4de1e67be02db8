// The order-book window on an offscreen desktop over the book of USD000UTSTOM on CETS as the
// local exchange fills it: the levels, a refresh after an order placed through the session,
// the depth read from the window's parameters, and the transaction parameters a click on a
// level fills (the exact price, the side, the quantity only against the quote), and the
// security information strips above and below the grid.

#include "tests/Core/Quotes/window/OrderbookWindowFixture.h"

#include "Base/zoKQSettings.h"
#include "Core/Quotes/zoOrderbookSetupFrame.h"
#include "Core/Quotes/zoSecInfoFrame.h"
#include "tests/Core/Quotes/QuotesBook.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace quotes_test;

namespace {

TEST_F(OrderbookWindow, ShowsTheBookFollowsARefreshAndAClickFillsTheExactQuote) {
  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  TfrBrowseOrderbook* window = OpenOrderbook();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->Class().InheritsFrom(TfrBrowseQuotes::ClassInfo()));
  const TQuotesTable& quotes = window->QuotesTable();
  EXPECT_EQ(window->ModeIndex(), qmClassic);
  ASSERT_NE(quotes.Quotes(), nullptr);
  EXPECT_EQ(window->Grid->View()->Table(), quotes.Quotes());
  // Bids 92.35 x 25 and 92.40 x 15, asks 92.60 x 10 and 92.65 x 20.
  EXPECT_EQ(window->Grid->View()->Count(), 4);
  EXPECT_DOUBLE_EQ(quotes.BestPriceB(), 92.40);
  EXPECT_DOUBLE_EQ(quotes.BestPriceS(), 92.60);

  PlaceBid(92.5, 3);
  ASSERT_TRUE(PumpUntil([&] { return quotes.HasPriceB() && quotes.BestPriceB() == 92.5; }))
      << (fFailures.empty() ? "" : fFailures.front().toStdString());
  EXPECT_EQ(window->Grid->View()->Count(), quotes.Quotes()->Records()->Count());

  fScreen.show();
  window->show();
  window->resize(700, 400);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fScreen));
  QTest::qWait(20);
  TCustomRvsGrid& grid = window->Grid->DataGrid();

  // A buy against the best offer: its exact price and quantity.
  const TPoint offer = CellOfLevel(window, "QUANTITYS", 92.60);
  ASSERT_GE(offer.X, 0);
  ClickCell(window, offer);
  ASSERT_EQ(grid.Current().Y, offer.Y);
  ASSERT_NE(window->GetCurrent(), nullptr);
  EXPECT_EQ(Trimmed(window->GetCurrent(), "BUYSELL"), "S");
  std::unique_ptr<TRvsParams> buy = OrderParams("B");
  window->FillParams(buy.get());
  EXPECT_EQ(
      CompareFixed(TFixed(buy->Get(QStringLiteral("PRICE"))), StrToFixed(QStringLiteral("92.60"))),
      0);
  ASSERT_NE(buy->Find(QStringLiteral("QUANTITY")), nullptr);
  EXPECT_EQ(VarToStr(buy->Get(QStringLiteral("QUANTITY"))).trimmed(), "10");
  EXPECT_NE(buy->Find(QStringLiteral("ORDERVALUE")), nullptr);

  // A sell joining the same offer: its price, and the quantity left to the user.
  std::unique_ptr<TRvsParams> sell = OrderParams("S");
  window->FillParams(sell.get());
  EXPECT_EQ(
      CompareFixed(TFixed(sell->Get(QStringLiteral("PRICE"))), StrToFixed(QStringLiteral("92.60"))),
      0);
  EXPECT_EQ(sell->Find(QStringLiteral("QUANTITY")), nullptr);
  EXPECT_EQ(sell->Find(QStringLiteral("ORDERVALUE")), nullptr);

  // The own bid: a sell against it takes 92.5 and its 3 lots.
  const TPoint bid = CellOfLevel(window, "QUANTITYB", 92.5);
  ASSERT_GE(bid.X, 0);
  ClickCell(window, bid);
  ASSERT_EQ(grid.Current().Y, bid.Y);
  std::unique_ptr<TRvsParams> hit = OrderParams("S");
  window->FillParams(hit.get());
  EXPECT_EQ(
      CompareFixed(TFixed(hit->Get(QStringLiteral("PRICE"))), StrToFixed(QStringLiteral("92.5"))),
      0);
  EXPECT_EQ(VarToStr(hit->Get(QStringLiteral("QUANTITY"))).trimmed(), "3");
}

// With the profile's option to take the book's sum, an order against a level takes the
// quantity of every level up to it on that side; an order joining it still takes none.
TEST_F(OrderbookWindow, AnOrderAgainstALevelTakesTheBookUpToItWhenTheProfileAsks) {
  tt_test::TempFolder folder{"orderbook-profile"};
  SetSettingsManagerFactory([&folder] {
    return std::make_unique<TKQSettingsManager>(false, nullptr, nullptr,
                                                QString::fromStdString(folder.Path()),
                                                QStringList{QStringLiteral("tradeterm")});
  });
  struct Restore {
    ~Restore() {
      FreeSettingsManager();
      SetSettingsManagerFactory({});
    }
  } restore;
  ASSERT_NE(KQSettings()->Profile(), nullptr);
  KQSettings()->Profile()->BestSumAsQuantity = true;

  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  TfrBrowseOrderbook* window = OpenOrderbook();
  ASSERT_NE(window, nullptr);
  fScreen.show();
  window->show();
  window->resize(700, 400);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fScreen));
  // A third offer, an own one: 5 at 92.70.
  TRvsParams offer;
  offer.Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
  offer.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  offer.Add(QStringLiteral("BUYSELL"), Variant(QStringLiteral("S")));
  offer.Add(QStringLiteral("PRICE"), Variant(92.70));
  offer.Add(QStringLiteral("QUANTITY"), Variant(5));
  offer.Add(QStringLiteral("HIDDEN"), Variant(0));
  fUlso->Execute(QStringLiteral("ORDER"), &offer, TTarvoJobDoneEvent(), 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return CellOfLevel(window, "QUANTITYS", 92.70).X >= 0; }))
      << (fFailures.empty() ? "" : fFailures.front().toStdString());
  TCustomRvsGrid& grid = window->Grid->DataGrid();
  struct Case {
    const char* column;
    double level;
    const char* side;
    const char* quantity; // null: removed
  };
  const Case cases[] = {
      {"QUANTITYS", 92.70, "B", "35"}, // the third-best offer: 10 + 20 + 5
      {"QUANTITYS", 92.70, "S", nullptr},
      {"QUANTITYS", 92.65, "B", "30"}, // 10 at 92.60 and 20 at 92.65
      {"QUANTITYS", 92.60, "B", "10"},
      {"QUANTITYB", 92.35, "S", "40"}, // 15 at 92.40 and 25 at 92.35
      {"QUANTITYB", 92.35, "B", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " " + std::to_string(c.level) + " " + c.side);
    const TPoint cell = CellOfLevel(window, c.column, c.level);
    ASSERT_GE(cell.X, 0);
    grid.MoveFocusTo(cell, true, 0);
    ASSERT_NE(window->GetCurrent(), nullptr);
    std::unique_ptr<TRvsParams> params = OrderParams(c.side);
    window->FillParams(params.get());
    EXPECT_EQ(CompareFixed(TFixed(params->Get(QStringLiteral("PRICE"))),
                           StrToFixed(QString::number(c.level, 'f', 2))),
              0);
    if (c.quantity == nullptr)
      EXPECT_EQ(params->Find(QStringLiteral("QUANTITY")), nullptr);
    else
      EXPECT_EQ(VarToStr(params->Get(QStringLiteral("QUANTITY"))).trimmed(), c.quantity);
  }
}

TEST_F(OrderbookWindow, ReadsTheDepthFromTheWindowParameters) {
  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  TfrBrowseOrderbook* window = OpenOrderbook();
  ASSERT_NE(window, nullptr);
  TRvsParams* params = window->BrowseContext()->GetParams();
  EXPECT_EQ(window->GetDepth(), -1);
  struct Case {
    Variant value;
    int depth;
  };
  const Case cases[] = {
      {Variant(5), 5},
      {Variant(QStringLiteral(" 12 ")), 12},
      {Variant(QStringLiteral("deep")), -1},
      {Variant(QStringLiteral("")), -1},
      // Kept to the 1 to 20 levels the server serves.
      {Variant(QStringLiteral("2000000000")), 20},
      {Variant(0), 1},
      {Variant(-4), -1},
  };
  for (const Case& c : cases) {
    params->Put(QStringLiteral("DEPTH"), c.value);
    EXPECT_EQ(window->GetDepth(), c.depth) << VarToStr(c.value).toStdString();
  }
  params->Delete(QStringLiteral("DEPTH"));
  EXPECT_EQ(window->GetDepth(), -1);

  for (const char* name : {"DEPTH", "depth", "ForceFlag", "FORCEFLAG"})
    EXPECT_TRUE(TfrBrowseOrderbook::AcceptSavedParam(QString::fromLatin1(name))) << name;
  for (const char* name : {"PRICE", "SECCODE", "DEPTHS", ""})
    EXPECT_FALSE(TfrBrowseOrderbook::AcceptSavedParam(QString::fromLatin1(name))) << name;
}

// A depth chosen in one window asks the session for the book at that depth and moves every
// order-book window of the same security to the new server view; a window whose visible
// parameters differ keeps its view. "Default" drops the depth; while disconnected the change
// is refused with a message and nothing moves.
TEST_F(OrderbookWindow, ADepthChangeMovesEveryWindowOfTheSecurity) {
  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  ASSERT_NE(fBookRef, 0);
  TfrBrowseOrderbook* first = OpenOrderbook();
  ASSERT_NE(first, nullptr);
  // More windows of the same action: the same code.
  auto* action = fOwner.FindComponent(QStringLiteral("actOrderbook"));
  auto* browse = dynamic_cast<TRvsBrowseAction*>(action);
  ASSERT_NE(browse, nullptr);
  const auto openAnother = [&] {
    auto* window = dynamic_cast<TfrBrowseOrderbook*>(fManager->AppendChild(
        &TfrBrowseOrderbook::ClassInfo(), browse->Prepare(), TXmlNode(), true));
    if (window == nullptr)
      return window;
    TRvsParams* params = window->BrowseContext()->GetParams();
    params->Put(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
    params->Put(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
    window->Display();
    return window;
  };
  TfrBrowseOrderbook* second = openAnother();
  TfrBrowseOrderbook* other = openAnother();
  ASSERT_TRUE(first != nullptr && second != nullptr && other != nullptr);
  other->BrowseContext()->GetParams()->Put(QStringLiteral("SECCODE"),
                                           Variant(QStringLiteral("EUR_RUB__TOM")));
  for (TfrBrowseOrderbook* window : {first, second, other}) {
    window->SetViewID(fBookRef);
    // The window's parameters show the depth the server view uses, hidden from the caption.
    EXPECT_EQ(window->GetDepth(), 20);
    TRvsParam* flag = window->BrowseContext()->GetParams()->Find(QStringLiteral("FORCEFLAG"));
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(VarToStr(flag->Value()), QStringLiteral("Y"));
    EXPECT_FALSE(flag->Visible());
    EXPECT_FALSE(window->BrowseContext()->GetParams()->Find(QStringLiteral("DEPTH"))->Visible());
  }
  EXPECT_TRUE(first->CanChangeDepth());
  // An input value of the opened table into the parameters, with the visibility asked for;
  // a name the session has no value for is removed.
  TRvsParams* otherParams = other->BrowseContext()->GetParams();
  other->SetContextParam(QStringLiteral("DEPTH"), true);
  ASSERT_NE(otherParams->Find(QStringLiteral("DEPTH")), nullptr);
  EXPECT_EQ(VarToStr(otherParams->Get(QStringLiteral("DEPTH"))).toInt(), 20);
  EXPECT_TRUE(otherParams->Find(QStringLiteral("DEPTH"))->Visible());
  otherParams->Put(QStringLiteral("NOSUCH"), Variant(1));
  other->SetContextParam(QStringLiteral("NOSUCH"), true);
  EXPECT_EQ(otherParams->Find(QStringLiteral("NOSUCH")), nullptr);

  ASSERT_TRUE(first->ApplyDepth(5));
  const int64_t five = first->GetViewID();
  EXPECT_NE(five, 0);
  EXPECT_NE(five, fBookRef);
  EXPECT_EQ(VarToStr(fUlso->GetOpenedTableParam(five, QStringLiteral("DEPTH"))).toInt(), 5);
  EXPECT_EQ(second->GetViewID(), five);
  EXPECT_EQ(first->GetDepth(), 5);
  EXPECT_EQ(second->GetDepth(), 5);
  EXPECT_EQ(other->GetViewID(), fBookRef);
  EXPECT_EQ(other->GetDepth(), 20);
  ASSERT_TRUE(PumpUntil([&] {
    TOpenedTable* table = fUlso->Executor().OpenedTable(five);
    return table != nullptr && table->Status == tosOpened;
  }));
  // The same depth again asks nothing; a depth beyond the server's is kept to it.
  EXPECT_TRUE(first->ApplyDepth(5));
  EXPECT_EQ(first->GetViewID(), five);
  EXPECT_TRUE(first->ApplyDepth(35));
  EXPECT_EQ(first->GetDepth(), 20);
  EXPECT_EQ(
      VarToStr(fUlso->GetOpenedTableParam(first->GetViewID(), QStringLiteral("DEPTH"))).toInt(),
      20);
  EXPECT_TRUE(first->ApplyDepth(0));
  EXPECT_EQ(first->GetDepth(), 1);
  EXPECT_EQ(second->GetDepth(), 1);

  ASSERT_TRUE(second->ApplyDepth(-1));
  for (TfrBrowseOrderbook* window : {first, second}) {
    EXPECT_NE(window->GetViewID(), five);
    EXPECT_EQ(window->GetDepth(), -1);
    EXPECT_EQ(window->BrowseContext()->GetParams()->Find(QStringLiteral("DEPTH")), nullptr);
    EXPECT_EQ(window->BrowseContext()->GetParams()->Find(QStringLiteral("FORCEFLAG")), nullptr);
  }
  EXPECT_EQ(first->GetViewID(), second->GetViewID());
  const int64_t byDefault = first->GetViewID();

  fUlso->Disconnect();
  ASSERT_TRUE(PumpUntil([&] { return fUlso->State() != 4; }));
  {
    tt_test::ScriptedTaskDialogs dialogs;
    dialogs.Answer(mrOk, QStringLiteral("Error setting quotes input parameters"));
    EXPECT_FALSE(first->ApplyDepth(7));
    EXPECT_EQ(dialogs.Questions().size(), 1u);
  }
  EXPECT_EQ(first->GetViewID(), byDefault);
  EXPECT_EQ(second->GetViewID(), byDefault);
  EXPECT_EQ(first->GetDepth(), -1);
}

// The order-book page shows the window's depth and mode, and reading it back asks the session
// for the depth chosen and lays the book out in the mode chosen; while disconnected the depth
// cannot be changed.
TEST_F(OrderbookWindow, TheSetupPageShowsAndChangesTheDepthAndTheMode) {
  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  TfrBrowseOrderbook* window = OpenOrderbook();
  ASSERT_NE(window, nullptr);
  window->SetViewID(fBookRef);
  const auto made = [&] {
    std::unique_ptr<TfrSetupQuotes> page = window->CreatePropertySheet(nullptr);
    std::unique_ptr<TfrSetupOrderbook> owned;
    if (dynamic_cast<TfrSetupOrderbook*>(page.get()) != nullptr)
      owned.reset(static_cast<TfrSetupOrderbook*>(page.release()));
    EXPECT_NE(owned, nullptr);
    if (owned)
      window->InitPropertySheet(*owned);
    return owned;
  };
  std::unique_ptr<TfrSetupOrderbook> page = made();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->DisplayModeIndex(), 0);
  EXPECT_TRUE(page->Specify->isChecked());
  EXPECT_EQ(page->EditedDepth(), 20);
  EXPECT_TRUE(page->Depth->isEnabled());
  EXPECT_FALSE(page->Depth->isHidden());
  EXPECT_TRUE(page->ShowSellFirst->isEnabled());
  EXPECT_TRUE(page->KeepDepth->isEnabled());
  EXPECT_TRUE(page->ShowBest->isChecked());
  EXPECT_TRUE(page->AreaHilight->isChecked());
  // The market's securities have "LAST" but no depth totals: only the price strip can show.
  EXPECT_TRUE(page->PriceInfo->isEnabled());
  EXPECT_FALSE(page->PriceInfo->isChecked());
  EXPECT_FALSE(page->DepthInfo->isEnabled());
  EXPECT_TRUE(window->CanSwitchFromSheet(*page));

  page->ShowDepth(5);
  window->SavePropertySheet(*page);
  EXPECT_EQ(window->GetDepth(), 5);
  EXPECT_NE(window->GetViewID(), fBookRef);
  page = made();
  EXPECT_EQ(page->EditedDepth(), 5);

  page->DefaultDepth->setChecked(true);
  page->SetDisplayModeIndex(1);
  EXPECT_FALSE(window->CanSwitchFromSheet(*page));
  window->SavePropertySheet(*page);
  EXPECT_EQ(window->GetDepth(), -1);
  EXPECT_EQ(window->ModeIndex(), qmAlternative);
  page = made();
  EXPECT_TRUE(page->DefaultDepth->isChecked());
  EXPECT_EQ(page->EditedDepth(), 20);
  EXPECT_FALSE(page->DepthEdit()->isEnabled());
  EXPECT_EQ(page->DisplayModeIndex(), 1);
  EXPECT_FALSE(page->ShowSellFirst->isEnabled());
  EXPECT_FALSE(page->KeepDepth->isEnabled());

  fUlso->Disconnect();
  ASSERT_TRUE(PumpUntil([&] { return fUlso->State() != 4; }));
  page = made();
  EXPECT_FALSE(page->Depth->isEnabled());
  // Saved while disconnected: the depth is left alone, the options still taken.
  page->SetDisplayModeIndex(0);
  window->SavePropertySheet(*page);
  EXPECT_EQ(window->ModeIndex(), qmClassic);
  EXPECT_EQ(window->GetDepth(), -1);
}

} // namespace

// The strips show the book's security; the setup page shows and chooses them, and the layout
// stores only a strip that differs from its defaults (shown, or past its first item).
TEST_F(OrderbookWindow, TheStripsFollowTheSetupPageAndTheLayout) {
  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  TfrBrowseOrderbook* window = OpenOrderbook();
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->QuotesTable().Security(), nullptr);
  for (TfrSecInfo* strip : {window->frmPriceInfo, window->frmDepthInfo}) {
    EXPECT_TRUE(strip->isHidden());
    EXPECT_EQ(strip->Security(), window->QuotesTable().Security());
    EXPECT_EQ(strip->height(), TfrSecInfo::kHeight);
  }
  EXPECT_EQ(window->frmDepthInfo->InfoType(), sitDepth);
  EXPECT_TRUE(window->frmPriceInfo->Active());
  EXPECT_FALSE(window->frmDepthInfo->Active());
  const auto layoutOf = [](TfrBrowseOrderbook* book) {
    auto stored = std::make_unique<TXmlDocument>(QStringLiteral("Table"));
    book->SaveLayout(stored->DocumentElement(), lmTemplate);
    return stored;
  };
  EXPECT_TRUE(layoutOf(window)->DocumentElement().Child(QStringLiteral("SecInfos")).IsNull());

  // "Top:" on the page shows the price strip with the item chosen.
  std::unique_ptr<TfrSetupQuotes> sheet = window->CreatePropertySheet(nullptr);
  auto* page = dynamic_cast<TfrSetupOrderbook*>(sheet.get());
  ASSERT_NE(page, nullptr);
  window->InitPropertySheet(*page);
  ASSERT_GE(page->PriceIndex->count(), 1);
  EXPECT_EQ(page->PriceIndex->itemText(0), window->frmPriceInfo->GetInfoItems().front());
  page->PriceInfo->setChecked(true);
  page->PriceIndex->setCurrentIndex(0);
  window->SavePropertySheet(*page);
  EXPECT_FALSE(window->frmPriceInfo->isHidden());
  EXPECT_TRUE(window->frmDepthInfo->isHidden());

  // The depth strip on item 2 and shown as well: one "SecInfo" each, the price strip first.
  window->frmDepthInfo->SetInfoIndex(2);
  window->frmDepthInfo->show();
  const auto stored = layoutOf(window);
  const TXmlNode infos = stored->DocumentElement().Child(QStringLiteral("SecInfos"));
  ASSERT_FALSE(infos.IsNull());
  const std::vector<TXmlNode> items = infos.Children(QStringLiteral("SecInfo"));
  ASSERT_EQ(items.size(), 2U);
  EXPECT_EQ(items[0].Attribute(QStringLiteral("Type")), "Price");
  EXPECT_FALSE(items[0].HasAttribute(QStringLiteral("Index")));
  EXPECT_TRUE(items[0].BoolAttribute(QStringLiteral("Visible")));
  EXPECT_EQ(items[1].Attribute(QStringLiteral("Type")), "Depth");
  EXPECT_EQ(items[1].IntAttribute(QStringLiteral("Index")), 2);
  EXPECT_TRUE(items[1].BoolAttribute(QStringLiteral("Visible")));

  // Read back: the price strip shown; the depth strip keeps its item but stays hidden, as
  // this market has no depth items.
  // Another window of the same action.
  auto* action =
      dynamic_cast<TRvsBrowseAction*>(fOwner.FindComponent(QStringLiteral("actOrderbook")));
  ASSERT_NE(action, nullptr);
  const auto openFresh = [&] {
    auto* book = dynamic_cast<TfrBrowseOrderbook*>(fManager->AppendChild(
        &TfrBrowseOrderbook::ClassInfo(), action->Prepare(), TXmlNode(), true));
    if (book != nullptr) {
      TRvsParams* params = book->BrowseContext()->GetParams();
      params->Put(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
      params->Put(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
      book->Display();
    }
    return book;
  };
  TfrBrowseOrderbook* fresh = openFresh();
  ASSERT_NE(fresh, nullptr);
  fresh->LoadLayout(stored->DocumentElement(), lmTemplate);
  EXPECT_FALSE(fresh->frmPriceInfo->isHidden());
  EXPECT_TRUE(fresh->frmDepthInfo->isHidden());
  EXPECT_EQ(fresh->frmDepthInfo->InfoIndex(), 2);

  // "Hide" from the strip's menu; the layout then stores only the depth strip's item.
  window->frmDepthInfo->hide();
  window->frmPriceInfo->MenuItemClick(-1);
  EXPECT_TRUE(window->frmPriceInfo->isHidden());
  const auto hidden = layoutOf(window);
  const std::vector<TXmlNode> left = hidden->DocumentElement()
                                         .Child(QStringLiteral("SecInfos"))
                                         .Children(QStringLiteral("SecInfo"));
  ASSERT_EQ(left.size(), 1U);
  EXPECT_EQ(left[0].Attribute(QStringLiteral("Type")), "Depth");
  EXPECT_FALSE(left[0].HasAttribute(QStringLiteral("Visible")));
  // A layout without "SecInfos" puts both strips back to their defaults.
  stored->DocumentElement().RemoveChild(QStringLiteral("SecInfos"));
  fresh->LoadLayout(stored->DocumentElement(), lmTemplate);
  EXPECT_TRUE(fresh->frmPriceInfo->isHidden());
  EXPECT_EQ(fresh->frmDepthInfo->InfoIndex(), 0);

  // A trade sets the security's last price; the shown strip paints it.
  fScreen.show();
  window->frmPriceInfo->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fScreen));
  PlaceBid(92.60, 2);
  TfrSecInfo* strip = window->frmPriceInfo;
  const QFontMetrics metrics(strip->PaintBox()->font());
  ASSERT_TRUE(PumpUntil([&] {
    return strip->Compose(metrics, strip->PaintBox()->width()).Text.contains(u'9');
  })) << strip->Compose(metrics, strip->PaintBox()->width()).Text.toStdString();
  EXPECT_TRUE(strip->Compose(metrics, strip->PaintBox()->width()).Text.startsWith(u"Last: "));
}

// A desktop's window element whose depth is far beyond the server's fills each side of the
// book up to 20 levels only.
TEST(OrderbookWindowLayout, AHugeDepthFromADesktopFillsUpToTheServersDepth) {
  InstallQtServices();
  TQuotesBook book;
  RvsStores()->Add(&book.store);
  book.Quote("B", "92.40", 15);
  book.Quote("S", "92.60", 10);
  TQuotesDesk desk;
  RegisterFactory(TfrBrowseOrderbook::ClassInfo());
  auto* window =
      OpenBookWindow<TfrBrowseOrderbook>(desk.manager, desk.owner, "actOrderbook", "Order book");
  ASSERT_NE(window, nullptr);
  window->BrowseContext()->GetParams()->Add(QStringLiteral("DEPTH"), Variant(5));
  const TXmlDocument desktop = TXmlDocument::LoadFromString(QStringLiteral(
      "<Orderbook><Params><Param Name=\"DEPTH\">2000000000</Param></Params>"
      "<Template><Mode>Z-Mode</Mode><KeepDepth>true</KeepDepth></Template></Orderbook>"));
  window->LoadLayout(desktop.DocumentElement(), lmComplete);
  EXPECT_TRUE(window->KeepDepth());
  EXPECT_EQ(window->GetDepth(), 20);
  // The classic book has a row per filler.
  EXPECT_EQ(window->QuotesTable().Quotes()->Records()->Count(), 40);
}
