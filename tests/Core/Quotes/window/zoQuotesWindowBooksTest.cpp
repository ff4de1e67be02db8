// The quotes and order-book windows over books of the local exchange's currency market that
// the terminal knows only from the structure the server sends: a repo book whose security is
// chosen by input fields named otherwise than "SECBOARD" and "SECCODE", and a book without a
// depth parameter whose side column is not "BUYSELL" (its rows put in by the test). Beside
// them the rules every book keeps: the mode from the table's name, no column filter, a fixed
// default action, and the source-view notifications the window accepts.

#include "tests/Core/Quotes/window/OrderbookWindowFixture.h"

#include "Core/Quotes/zoOrderbookSetupFrame.h"
#include "Core/Quotes/zoSecInfoFrame.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "libraries/TarvoLocale/Source/zoXmlUtils.h"
#include "tests/Core/Quotes/QuotesBook.h"
#include "tests/support/TempFolder.h"

#include <QGroupBox>
#include <QMenu>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace quotes_test;

namespace {

// Two books beside the market's own tables. Neither is an order book of the exchange's
// (attribute 4), so the server keeps them empty.
constexpr const char* kOtherBooks = R"(
table REPO_QUOTES attributes=3 "Repo quotes"
  in INDEXBOARD char 4 "Board"
  in INDEXCODE char 12 seccode "Code"
  out SECBOARD char 4 "Board"
  out SECCODE char 12 seccode "Code"
  out BUYSELL char 1 enum=BUYSELL "B/S"
  out PRICE fixed 9 dec=4 "Price"
  out QUANTITY int 10 "Lots"

table DEAL_QUOTES attributes=3 "Deal quotes"
  in SECBOARD char 4 "Board"
  in SECCODE char 12 seccode "Code"
  out SECBOARD char 4 "Board"
  out SECCODE char 12 seccode "Code"
  out DIRECTION char 1 enum=BUYSELL "B/S"
  out PRICE fixed 9 dec=4 "Price"
  out QUANTITY int 10 "Lots"
)";

// The currency market whose trading engine serves its structure with the two books added.
tt_test::ExchangeSimOptions OtherBooksOptions() {
  static const tt_test::TempFolder kFolder("quotesbooks");
  const std::string path = kFolder.File("trade.iface");
  std::ifstream in(tt_test::ExchangeSim::DataDir() + "/trade.iface");
  std::ostringstream text;
  text << in.rdbuf();
  std::ofstream(path) << text.str() << "\n" << kOtherBooks;
  tt_test::ExchangeSimOptions options = tt_test::FxMarketOptions();
  options.extraConfig.push_back("interface " + path);
  return options;
}

// The order-book window with its protected steps open to the test.
class TProbeBook : public TfrBrowseOrderbook {
 public:
  using TfrBrowseOrderbook::TfrBrowseOrderbook;
  static const TBaseChildClass& ClassInfo() {
    static const TBaseChildClass kInfo = [] {
      TBaseChildClass c = TfrBrowseOrderbook::ClassInfo();
      c.Parent = &TfrBrowseOrderbook::ClassInfo();
      c.Create = [](TMDIManager& manager) -> std::unique_ptr<TBaseChild> {
        return std::make_unique<TProbeBook>(manager);
      };
      return c;
    }();
    return kInfo;
  }
  const TBaseChildClass& Class() const override { return ClassInfo(); }
  using TfrBrowseOrderbook::HasCustomParams;
  using TfrBrowseOrderbook::UpdateSecurityInfo;
  using TfrBrowseQuotes::ViewChange;
};

class OtherBooks : public OrderbookWindow {
 protected:
  OtherBooks() : OrderbookWindow(OtherBooksOptions()) {}

  void SetUp() override {
    OrderbookWindow::SetUp();
    RegisterFactory(TProbeBook::ClassInfo());
  }

  // A probe window over `table` with the window parameters `params`, displayed unless
  // `display` is off; `group` gives its context actions.
  TProbeBook* OpenOver(const char* table,
                       std::initializer_list<std::pair<const char*, const char*>> params,
                       bool display = true, TRvsActionGroup* group = nullptr) {
    auto* action = new TRvsBrowseAction(&fOwner);
    action->SetName(QStringLiteral("act%1").arg(++fActions));
    action->SetCaption(QString::fromLatin1(table));
    action->SetStore(QStringLiteral("KQ"));
    action->SetTable(QString::fromLatin1(table));
    action->SetOptions({boNoLoadTable});
    if (group != nullptr)
      action->SetActions(group);
    auto* window = dynamic_cast<TProbeBook*>(
        fManager->AppendChild(&TProbeBook::ClassInfo(), action->Prepare(), TXmlNode(), true));
    if (window == nullptr)
      return nullptr;
    for (const auto& [name, value] : params)
      window->BrowseContext()->GetParams()->Put(QString::fromLatin1(name),
                                                Variant(QString::fromLatin1(value)));
    if (display)
      window->Display();
    return window;
  }

  // The display column of the quotes column `name`, -1 when the grid has none.
  static int ColumnOf(TfrBrowseQuotes* window, const char* name) {
    TCustomRvsGrid& grid = window->Grid->DataGrid();
    for (int c = 0; c < grid.ColCount(); ++c)
      if (grid.ColumnByCell(c) != nullptr &&
          grid.ColumnByCell(c)->Mapping() == QString::fromLatin1(name))
        return c;
    return -1;
  }

  int fActions = 0;
};

TEST_F(OtherBooks, FindsTheSecurityByTheInputFieldsOfTheTablesDescription) {
  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  // The repo book names its board and code "INDEXBOARD" and "INDEXCODE".
  TProbeBook* repo =
      OpenOver("REPO_QUOTES", {{"INDEXBOARD", "CETS"}, {"INDEXCODE", "EUR_RUB__TOM"}});
  ASSERT_NE(repo, nullptr);
  TRvsRecord* security = repo->QuotesTable().Security();
  ASSERT_NE(security, nullptr);
  EXPECT_EQ(Trimmed(security, "SECCODE"), "EUR_RUB__TOM");
  EXPECT_EQ(Trimmed(security, "SECBOARD"), "CETS");
  EXPECT_EQ(CompareFixed(repo->QuotesTable().LotSize(),
                         TFixed(security->GetDataN(QStringLiteral("LOTSIZE")))),
            0);
  EXPECT_GT(repo->QuotesTable().LotSize().Value, 0);
  EXPECT_EQ(repo->frmPriceInfo->Security(), security);
  EXPECT_EQ(repo->frmDepthInfo->Security(), security);
  // A code the market does not have keeps the security known.
  repo->BrowseContext()->GetParams()->Put(QStringLiteral("INDEXCODE"),
                                          Variant(QStringLiteral("NOSUCH")));
  repo->UpdateSecurityInfo(true);
  EXPECT_EQ(repo->QuotesTable().Security(), security);

  // Parameters under the usual names select nothing in a book whose fields are named
  // otherwise.
  TProbeBook* named = OpenOver("REPO_QUOTES", {{"SECBOARD", "CETS"}, {"SECCODE", "USD000UTSTOM"}});
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->QuotesTable().Security(), nullptr);
  EXPECT_EQ(named->frmPriceInfo->Security(), nullptr);

  // The exchange's own book: its fields are "SECBOARD" and "SECCODE".
  TProbeBook* book = OpenOver("EXT_ORDERBOOK", {{"SECBOARD", "CETS"}, {"SECCODE", "CNYRUB_TOM"}});
  ASSERT_NE(book, nullptr);
  ASSERT_NE(book->QuotesTable().Security(), nullptr);
  EXPECT_EQ(Trimmed(book->QuotesTable().Security(), "SECCODE"), "CNYRUB_TOM");
}

// The mode follows the table's name ("ORDERBOOK" classic, "REPO" simple, any other
// alternative) unless the layout stores one.
TEST_F(OtherBooks, TheTablesNameChoosesTheModeUnlessTheLayoutStoresOne) {
  struct Name {
    const char* table;
    TQuotesMode mode;
  };
  const Name names[] = {
      {"EXT_ORDERBOOK", qmClassic},   {"negdeal_orderbook", qmClassic},
      {"REPO_ORDERBOOK", qmClassic},  {"REPO_QUOTES", qmSimple},
      {"CCPrepoBook", qmSimple},      {"NEGDEALBOOK", qmAlternative},
      {"DEAL_QUOTES", qmAlternative}, {"", qmAlternative},
  };
  for (const Name& n : names)
    EXPECT_EQ(TfrBrowseQuotes::DefaultModeOfTable(QString::fromLatin1(n.table)), n.mode) << n.table;

  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  const std::pair<const char*, TQuotesMode> windows[] = {
      {"EXT_ORDERBOOK", qmClassic}, {"REPO_QUOTES", qmSimple}, {"DEAL_QUOTES", qmAlternative}};
  for (const auto& [table, mode] : windows) {
    SCOPED_TRACE(table);
    // The deal book's side column is "DIRECTION".
    TProbeBook* window =
        OpenOver(table, {{"SECBOARD", "CETS"},
                         {"SECCODE", "USD000UTSTOM"},
                         {"$BUYSELL", mode == qmAlternative ? "DIRECTION" : "BUYSELL"}});
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->QuotesTable().Quotes(), nullptr);
    EXPECT_EQ(window->ModeIndex(), mode);
    // A stored mode replaces the table's.
    TXmlDocument layout(QStringLiteral("Table"));
    layout.DocumentElement().NeedChild(QStringLiteral("Mode")).SetText(QStringLiteral("z-mode"));
    window->LoadLayout(layout.DocumentElement(), lmTemplate);
    EXPECT_EQ(window->ModeIndex(), qmClassic);
  }
}

// A book without the input field "DEPTH" offers no depth; its parameters count as the
// window's own only with a "DEPTH". With the side column "DIRECTION" ("$BUYSELL") the rows
// have no "BUYSELL": an order from a quote takes its price and leaves the quantity to the
// user. Off a quote the order takes the price of the row, from the buy side's price column or
// else the sell side's.
TEST_F(OtherBooks, ABookWithoutDepthAndWithAnotherSideColumn) {
  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  TProbeBook* book = OpenOver("EXT_ORDERBOOK", {{"SECBOARD", "CETS"}, {"SECCODE", "USD000UTSTOM"}});
  TProbeBook* deals =
      OpenOver("DEAL_QUOTES",
               {{"SECBOARD", "CETS"}, {"SECCODE", "USD000UTSTOM"}, {"$BUYSELL", "DIRECTION"}});
  ASSERT_TRUE(book != nullptr && deals != nullptr);
  EXPECT_TRUE(book->CanChangeDepth());
  EXPECT_FALSE(deals->CanChangeDepth());
  struct Params {
    const char* depth; // null: none
    bool custom;
  };
  for (const Params& p : {Params{nullptr, false}, Params{"5", true}, Params{"deep", true}}) {
    for (TProbeBook* window : {book, deals}) {
      TRvsParams* params = window->BrowseContext()->GetParams();
      if (p.depth == nullptr)
        params->Delete(QStringLiteral("DEPTH"));
      else
        params->Put(QStringLiteral("DEPTH"), Variant(QString::fromLatin1(p.depth)));
      EXPECT_EQ(window->HasCustomParams(), p.custom) << (p.depth ? p.depth : "none");
    }
  }
  deals->BrowseContext()->GetParams()->Delete(QStringLiteral("DEPTH"));
  // The setup page: no depth group for the book without one.
  std::unique_ptr<TfrSetupQuotes> page = deals->CreatePropertySheet(nullptr);
  auto* orderbookPage = dynamic_cast<TfrSetupOrderbook*>(page.get());
  ASSERT_NE(orderbookPage, nullptr);
  deals->InitPropertySheet(*page);
  EXPECT_TRUE(orderbookPage->Depth->isHidden());

  // One bid, two offers: the second row holds an offer only.
  TRvsTable* table = fStore->FindTable(QStringLiteral("DEAL_QUOTES"));
  ASSERT_NE(table, nullptr);
  const auto quote = [table](const char* side, const char* price, int64_t lots) {
    table->Insert({QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"),
                   QString::fromLatin1(side), Fx(price), Variant(lots)});
  };
  quote("B", "92.40", 15);
  quote("S", "92.60", 10);
  quote("S", "92.65", 20);
  deals->UpdateQuotes(true);
  const TQuotesTable& quotes = deals->QuotesTable();
  ASSERT_EQ(deals->ModeIndex(), qmAlternative);
  ASSERT_EQ(quotes.Quotes()->Records()->Count(), 2);
  TCustomRvsGrid& grid = deals->Grid->DataGrid();
  struct Case {
    const char* column;
    int row;
    const char* price; // the order's price afterwards
    bool quantity;     // "QUANTITY" and "ORDERVALUE" kept
  };
  const auto check = [&](const Case& c) {
    SCOPED_TRACE(std::string(c.column) + " row " + std::to_string(c.row));
    const int col = ColumnOf(deals, c.column);
    ASSERT_GE(col, 0);
    grid.MoveFocusTo(TPoint{col, c.row}, true, 0);
    ASSERT_EQ(grid.Current().Y, c.row);
    std::unique_ptr<TRvsParams> order = OrderParams("B");
    deals->FillParams(order.get());
    EXPECT_EQ(CompareFixed(TFixed(order->Get(QStringLiteral("PRICE"))),
                           StrToFixed(QString::fromLatin1(c.price))),
              0)
        << VarToStr(order->Get(QStringLiteral("PRICE"))).toStdString();
    EXPECT_EQ(order->Find(QStringLiteral("QUANTITY")) != nullptr, c.quantity);
    EXPECT_EQ(order->Find(QStringLiteral("ORDERVALUE")) != nullptr, c.quantity);
  };
  const Case cases[] = {
      // On the offer: the record has no "BUYSELL", so no quantity even against it.
      {"QUANTITYS", 0, "92.60", false},
      // The empty buy side of the second row: the sell side's price.
      {"QUANTITYB", 1, "92.65", true},
  };
  for (const Case& c : cases)
    check(c);
  // Two more bids: the third row holds a bid only; off it the buy side's price.
  quote("B", "92.35", 25);
  quote("B", "92.30", 5);
  deals->UpdateQuotes(true);
  ASSERT_EQ(quotes.Quotes()->Records()->Count(), 3);
  check({"QUANTITYS", 2, "92.30", true});
}

// No column filter in the content menu, and a default action that no layout changes; only
// the source and status changes of the source view reach a window that shows quotes.
TEST_F(OtherBooks, KeepsItsMenuAndAcceptsOnlySourceAndStatusChanges) {
  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  const auto contextAction = [this](const char* name) {
    auto* action = new TRvsContextAction(&fOwner);
    action->SetName(QString::fromLatin1(name));
    action->SetCaption(QString::fromLatin1(name));
    return action;
  };
  auto* group = new TRvsActionGroup(&fOwner);
  group->Items()->Add(contextAction("actFirst"), TRvsActionOptions{aoDefault});
  TRvsContextAction* second = contextAction("actSecond");
  group->Items()->Add(second, TRvsActionOptions{});
  TProbeBook* window =
      OpenOver("EXT_ORDERBOOK", {{"SECBOARD", "CETS"}, {"SECCODE", "USD000UTSTOM"}}, false, group);
  ASSERT_NE(window, nullptr);
  // Not shown yet: nothing to rebuild, every notification passes.
  ASSERT_EQ(window->QuotesTable().Quotes(), nullptr);
  window->ViewChange(window->GetDataSet(), evRecordUpdate);
  window->Display();
  ASSERT_NE(window->QuotesTable().Quotes(), nullptr);

  EXPECT_EQ(window->FilterColumn, nullptr);
  for (QAction* item : window->ContentMenu->actions())
    EXPECT_NE(item->text(), QStringLiteral("Column Filter...")) << item->text().toStdString();
  emit window->ContentMenu->aboutToShow();

  EXPECT_FALSE(window->DefaultActionCustomizable());
  ASSERT_NE(window->DefaultAction(), nullptr);
  EXPECT_EQ(window->DefaultAction()->AsCustomAction()->Name(), QStringLiteral("actFirst"));
  window->SetDefaultAction(second);
  TXmlDocument layout(QStringLiteral("Table"));
  layout.DocumentElement()
      .NeedChild(QStringLiteral("ContextMenu"))
      .SetAttribute(QStringLiteral("DefaultAction"), QStringLiteral("actSecond"));
  window->LoadLayout(layout.DocumentElement(), lmTemplate);
  EXPECT_EQ(window->DefaultAction()->AsCustomAction()->Name(), QStringLiteral("actFirst"));
  TXmlDocument saved(QStringLiteral("Table"));
  saved.DocumentElement().NeedChild(QStringLiteral("ContextMenu"));
  window->SaveLayout(saved.DocumentElement(), lmTemplate);
  EXPECT_TRUE(saved.DocumentElement().Child(QStringLiteral("ContextMenu")).IsNull());

  // A source or status change rebuilds; any other reason is an error of the caller.
  for (TRvsEventReason reason : {evSourceChange, evStatusChange})
    EXPECT_NO_THROW(window->ViewChange(window->GetDataSet(), reason));
  EXPECT_TRUE(window->QuotesReady());
  for (TRvsEventReason reason :
       {evFieldsChange, evRecordInsert, evRecordDelete, evRecordUpdate, evRecordSignal}) {
    try {
      window->ViewChange(window->GetDataSet(), reason);
      ADD_FAILURE() << "no error for reason " << int(reason);
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(),
                QStringLiteral("Unexpected call of TfrBrowseQuotes.ViewChange (reason = %1)")
                    .arg(int(reason)));
    }
  }
}

// The colour styles of the sides, and the options an input value of the opened table takes
// into the window's parameters.
TEST_F(OtherBooks, SideStylesAndTheOptionsOfAContextParameter) {
  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  TProbeBook* window =
      OpenOver("EXT_ORDERBOOK", {{"SECBOARD", "CETS"}, {"SECCODE", "USD000UTSTOM"}});
  ASSERT_NE(window, nullptr);
  const std::pair<char, const char*> sides[] = {
      {'B', "BuyOrders"}, {'S', "SellOrders"}, {'*', ""}, {' ', ""}, {'b', ""}};
  const TfrBrowseQuotes& quotesWindow = *window;
  for (const auto& [side, style] : sides)
    EXPECT_EQ(quotesWindow.SideSignalName(QChar::fromLatin1(side)), QString::fromLatin1(style))
        << side;

  window->SetViewID(fBookRef);
  TRvsParams* params = window->BrowseContext()->GetParams();
  window->SetContextParam(QStringLiteral("DEPTH"), false,
                          TRvsParamOptions{poStorable, poAuxiliary});
  TRvsParam* depth = params->Find(QStringLiteral("DEPTH"));
  ASSERT_NE(depth, nullptr);
  EXPECT_EQ(VarToStr(depth->Value()).toInt(), 20);
  EXPECT_FALSE(depth->Visible());
  EXPECT_EQ(depth->Options(), (TRvsParamOptions{poStorable, poAuxiliary}));
  window->SetContextParam(QStringLiteral("DEPTH"), true);
  EXPECT_TRUE(depth->Visible());
  EXPECT_EQ(depth->Options(), TRvsParamOptions{poStorable});
}

// A table window fixes a column moved into its block of fixed columns and frees one moved
// out of it; the book, which keeps its columns in the sides' groups itself, changes no
// column's fixing on a move.
TEST_F(OtherBooks, OnlyATableWindowFixesTheColumnsMovedIntoItsFixedBlock) {
  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  RegisterFactory(TfrBaseBrowse::ClassInfo());
  auto* action = new TRvsBrowseAction(&fOwner);
  action->SetName(QStringLiteral("actSecurities"));
  action->SetCaption(QStringLiteral("Securities"));
  action->SetStore(QStringLiteral("KQ"));
  action->SetTable(QStringLiteral("SECURITIES"));
  action->SetOptions({boNoLoadTable});
  auto* table = dynamic_cast<TfrBaseBrowse*>(
      fManager->AppendChild(&TfrBaseBrowse::ClassInfo(), action->Prepare(), TXmlNode(), true));
  ASSERT_NE(table, nullptr);
  table->Display();
  TProbeBook* book = OpenOver("EXT_ORDERBOOK", {{"SECBOARD", "CETS"}, {"SECCODE", "USD000UTSTOM"}});
  ASSERT_NE(book, nullptr);
  ASSERT_EQ(book->ModeIndex(), qmClassic);
  EXPECT_TRUE(table->FixColumns);
  EXPECT_FALSE(book->FixColumns);

  struct Window {
    TfrBaseBrowse* window;
    bool fixes;
  };
  for (const Window& w : {Window{table, true}, Window{book, false}}) {
    SCOPED_TRACE(w.fixes ? "table window" : "book");
    TCustomRvsGrid& grid = w.window->Grid->DataGrid();
    ASSERT_GE(grid.Columns().Count(), 4);
    const auto move = [&grid](TRvsGridColumn* column, int to) {
      column->SetIndex(to);
      ASSERT_TRUE(grid.OnColumnMoved);
      grid.OnColumnMoved(grid, to);
    };
    // The first column fixed; the fourth moved before it, then the first moved behind.
    TRvsGridColumn* first = grid.ColumnByCell(0);
    TRvsGridColumn* fourth = grid.ColumnByCell(3);
    first->SetOptions(first->Options() | ColumnOptionBit(vcoFixed));
    move(fourth, 0);
    EXPECT_EQ(fourth->HasOption(vcoFixed), w.fixes);
    fourth->SetOptions(fourth->Options() & ~ColumnOptionBit(vcoFixed));
    move(first, 3);
    EXPECT_EQ(first->HasOption(vcoFixed), !w.fixes);
  }
}

// The columns grow with the texts the rows show and never shrink: a value first shown after
// many rebuilds still widens its column, one shown before (or a shorter one) leaves it.
TEST_F(OtherBooks, AColumnGrowsForALongerValueShownAfterManyRebuilds) {
  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  TProbeBook* deals =
      OpenOver("DEAL_QUOTES",
               {{"SECBOARD", "CETS"}, {"SECCODE", "USD000UTSTOM"}, {"$BUYSELL", "DIRECTION"}});
  ASSERT_NE(deals, nullptr);
  TRvsTable* table = fStore->FindTable(QStringLiteral("DEAL_QUOTES"));
  ASSERT_NE(table, nullptr);
  // Each change in one batch of the table, as the session applies a reply: one rebuild.
  table->FreezeControls();
  table->Insert({QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"), QStringLiteral("B"),
                 Fx("92.40"), Variant(int64_t(15))});
  table->UnlockControls();
  TRvsRecord* bid = table->Records()->Records(table->Records()->Count() - 1);
  TCustomRvsGrid& grid = deals->Grid->DataGrid();
  const int col = ColumnOf(deals, "QUANTITYB");
  ASSERT_GE(col, 0);
  TRvsGridColumn* column = grid.ColumnByCell(col);
  const auto show = [&](int64_t lots) {
    table->FreezeControls();
    bid->Edit();
    bid->SetDataN(QStringLiteral("QUANTITY"), Variant(lots));
    bid->Post();
    table->UnlockControls();
    ASSERT_EQ(deals->QuotesTable().Quotes()->Records()->Count(), 1);
    ASSERT_EQ(grid.GetCellText({col, 0}), QString::number(lots));
  };
  for (int64_t lots : {15, 16, 15, 17, 15})
    show(lots);
  const int narrow = column->ActualWidth();
  show(123456789012);
  const int wide = column->ActualWidth();
  EXPECT_GT(wide, narrow);
  EXPECT_GE(wide, grid.Measurer().TextWidth(QStringLiteral("123456789012")) + 8);
  for (int64_t lots : {int64_t(15), int64_t(123456789012), int64_t(999)})
    show(lots);
  EXPECT_EQ(column->ActualWidth(), wide);
  // A longer value still, after the rebuilds above.
  show(1234567890123456);
  EXPECT_GT(column->ActualWidth(), wide);
}

} // namespace
