// The table window on a real desktop (offscreen): binding over a store without a session,
// the caption, the layout in the three modes, an order naming a missing column, late
// binding, and Enter and double click on the grid.
#include "Core/Browse/zoBaseBrowseFrame.h"

#include "Core/Browse/zoBrowseCommands.h"
#include "Core/Desktop/zoMDI.h"
#include "Platform/Ui/QtServices.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/Rvs/Source/Grid/RvsStylers.h"
#include "libraries/TarvoControls/Source/MDI.h"
#include "libraries/TarvoControls/Source/TarvoGridStyle.h"
#include "tests/Core/Browse/BrowseDeskFixture.h"

#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

class BrowseWindow : public TBrowseDeskTest<> {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    OpenDesk("BRWSTORE");
    fSecurities = fStore->Tables()->Add(S("SECURITIES"));
    Chars(fSecurities, "SECBOARD", 4);
    Chars(fSecurities, "SECCODE", 12);
    Chars(fSecurities, "SHORTNAME", 20);
    fSecurities->SetPrimaryKey(S("SECBOARD,SECCODE"));
    fSecurities->Insert({S("TQBR"), S("SBER"), S("Sberbank")});
    fSecurities->Insert({S("TQBR"), S("GAZP"), S("Gazprom")});
    fSecurities->Insert({S("EQOB"), S("OFZ1"), S("Bond 1")});
  }
  void TearDown() override {
    TfrBaseBrowse::SetContextFinder(nullptr);
    CloseDesk();
  }

  static void Chars(TRvsTable* table, const char* name, int length) {
    table->Columns()->Add(S(name), dtChars)->SetLength(length);
  }

  TRvsBrowseAction* Action(const char* table, TRvsBrowseOptions options = {boRowHilight},
                           const char* order = "SECBOARD,SECCODE") {
    return NewAction(S("actSecurities") + QString::number(++fActions), S("Securities"), S(table),
                     options, S(order));
  }

  TfrBaseBrowse* Open(TRvsBrowseAction* action) { return OpenWindow(action); }

  static QStringList ShownColumns(TfrBaseBrowse* window) {
    QStringList names;
    for (const TLayoutColumn& column : window->LayoutColumns())
      if (column.Visible)
        names.append(column.Name);
    return names;
  }

  TRvsTable* fSecurities = nullptr;
};

TEST_F(BrowseWindow, BindsWithoutASessionAndShowsTheCount) {
  TfrBaseBrowse* window = Open(Action("SECURITIES"));
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->GetDataSet(), nullptr);
  // No session facade: nothing is asked of the trading system.
  EXPECT_EQ(window->GetViewID(), 0);
  EXPECT_FALSE(window->LoadedFromSession());
  EXPECT_EQ(window->Grid->View()->Count(), 3);
  EXPECT_EQ(ShownColumns(window), (QStringList{S("SECBOARD"), S("SECCODE"), S("SHORTNAME")}));
  EXPECT_EQ(window->Caption(), S("3 - Securities"));

  // The window's parameters filter it and name themselves in the caption.
  window->BrowseContext()->GetParams()->Add(S("SECBOARD"), S("TQBR"));
  EXPECT_EQ(window->Grid->View()->Count(), 2);
  EXPECT_EQ(window->Caption(), S("2 - TQBR - Securities"));
}

TEST_F(BrowseWindow, CaptionOf12345RowsAndWithoutCount) {
  for (int i = 0; i < 12342; ++i)
    fSecurities->Insert({S("SMAL"), QString::number(i), QString()});
  TfrBaseBrowse* counted = Open(Action("SECURITIES"));
  EXPECT_EQ(counted->Caption(), S("12,345 - Securities"));
  EXPECT_EQ(counted->PrintableCaption(), S("12,345 - Securities"));
  TfrBaseBrowse* plain = Open(Action("SECURITIES", {boNoRowCount}));
  EXPECT_EQ(plain->Caption(), S("Securities"));
}

// The count in the caption follows the rows of the window's view: rows added and deleted, and
// rows that leave or join the filtered view when their status changes.
TEST_F(BrowseWindow, CaptionCountFollowsTheRowsOfTheView) {
  TRvsTable* orders = fStore->Tables()->Add(S("ORDERS"));
  Chars(orders, "ORDERNO", 6);
  Chars(orders, "STATUS", 1);
  orders->SetPrimaryKey(S("ORDERNO"));
  for (const char* number : {"1", "2", "3"})
    orders->Insert({S(number), S("O")});
  orders->Insert({S("4"), S("M")});
  TfrBaseBrowse* active = Open(Action("ORDERS", {boRowHilight}, "ORDERNO"));
  ASSERT_NE(active, nullptr);
  active->BrowseContext()->GetParams()->Add(S("STATUS"), S("O"));
  TfrBaseBrowse* plain = Open(Action("ORDERS", {boNoRowCount}, "ORDERNO"));
  ASSERT_NE(plain, nullptr);
  ASSERT_EQ(active->Caption(), S("3 - O - Securities"));

  const struct {
    const char* Step;
    std::function<void()> Change;
    const char* Caption;
  } steps[] = {
      {"an order filled",
       [&] {
         orders->Upsert({S("2"), S("M")});
       },
       "2 - O - Securities"},
      {"an order reactivated",
       [&] {
         orders->Upsert({S("4"), S("O")});
       },
       "3 - O - Securities"},
      {"an order added",
       [&] {
         orders->Insert({S("5"), S("O")});
       },
       "4 - O - Securities"},
      {"an inactive order added",
       [&] {
         orders->Insert({S("6"), S("W")});
       },
       "4 - O - Securities"},
      {"an order deleted", [&] { orders->Delete({S("1")}); }, "3 - O - Securities"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Step);
    step.Change();
    // The count follows on the next turn of the event loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(active->Grid->View()->Count(), S(step.Caption).section(u' ', 0, 0).toInt());
    EXPECT_EQ(active->Caption().toStdString(), step.Caption);
    EXPECT_EQ(plain->Caption(), S("Securities"));
  }
}

TEST_F(BrowseWindow, AnOrderNamingAMissingColumnKeepsTheRest) {
  TfrBaseBrowse* window = Open(Action("SECURITIES", {}, "SECCODE desc,NOSUCH"));
  EXPECT_EQ(window->BrowseContext()->GetOrder(), S("SECCODE desc"));
  EXPECT_EQ(window->Grid->View()->OrderBy(), S("SECCODE desc"));
}

TEST_F(BrowseWindow, LayoutRoundTripsPerMode) {
  TfrBaseBrowse* window = Open(Action("SECURITIES"));
  // The grid wraps its header from the start: a new window records it.
  TXmlDocument opened(S("Table"));
  window->SaveLayout(opened.DocumentElement(), lmTemplate);
  EXPECT_TRUE(
      opened.DocumentElement().Child(S("Options")).Child(S("Header")).BoolAttribute(S("WordWrap")));
  // A storable parameter for the desktop's "Params".
  window->BrowseContext()->GetParams()->Add(S("SECBOARD"), S("TQBR"));
  const TXmlDocument moved = TXmlDocument::LoadFromString(S(
      R"(<Table><Columns><Column Name="SHORTNAME" Width="140"/><Column Name="SECCODE" Fixed="true"/>)"
      R"(</Columns><Order>SECCODE</Order></Table>)"));
  window->LoadLayout(moved.DocumentElement(), lmTemplate);
  EXPECT_EQ(ShownColumns(window), (QStringList{S("SHORTNAME"), S("SECCODE")}));

  // A template: the content straight in the node, no "Params", no "Template".
  TXmlDocument stored(S("Table"));
  window->SaveLayout(stored.DocumentElement(), lmTemplate);
  EXPECT_TRUE(stored.DocumentElement().Child(S("Params")).IsNull());
  EXPECT_TRUE(stored.DocumentElement().Child(S("Template")).IsNull());
  EXPECT_EQ(stored.DocumentElement().Child(S("Columns")).ChildCount(), 2);
  EXPECT_EQ(stored.DocumentElement().Child(S("Order")).Text(), S("SECCODE"));
  // The layout had no "Options": the defaults, which need no "Header".
  EXPECT_TRUE(stored.DocumentElement().Child(S("Options")).Child(S("Header")).IsNull());

  // The desktop: "Params" and the content in "Template"; the last used layout: no "Params".
  TXmlDocument desktop(S("Table"));
  window->SaveLayout(desktop.DocumentElement(), lmComplete);
  EXPECT_FALSE(desktop.DocumentElement().Child(S("Params")).IsNull());
  const TXmlNode content = desktop.DocumentElement().Child(S("Template"));
  ASSERT_FALSE(content.IsNull());
  EXPECT_EQ(content.Child(S("Columns")).ChildCount(), 2);
  TXmlDocument last(S("Table"));
  window->SaveLayout(last.DocumentElement(), lmLastUsed);
  EXPECT_TRUE(last.DocumentElement().Child(S("Params")).IsNull());
  EXPECT_FALSE(last.DocumentElement().Child(S("Template")).IsNull());

  // Each loads back into a fresh window as it was saved.
  for (auto [doc, mode] : {std::pair{&stored, lmTemplate}, std::pair{&desktop, lmComplete},
                           std::pair{&last, lmLastUsed}}) {
    TfrBaseBrowse* fresh = Open(Action("SECURITIES"));
    fresh->LoadLayout(doc->DocumentElement(), mode);
    EXPECT_EQ(ShownColumns(fresh), (QStringList{S("SHORTNAME"), S("SECCODE")})) << int(mode);
    EXPECT_EQ(fresh->BrowseContext()->GetOrder(), S("SECCODE")) << int(mode);
  }
  // A template read as a last used layout finds no "Template": the window stays as it is.
  TfrBaseBrowse* untouched = Open(Action("SECURITIES"));
  untouched->LoadLayout(stored.DocumentElement(), lmLastUsed);
  EXPECT_EQ(ShownColumns(untouched), (QStringList{S("SECBOARD"), S("SECCODE"), S("SHORTNAME")}));
}

// A saved parameter without a value (the form the XML writer gives a Null) shows as empty in
// the caption; the window and the next one in the update pass go on.
TEST_F(BrowseWindow, ANullParameterFromADesktopShowsAsEmpty) {
  TfrBaseBrowse* window = Open(Action("SECURITIES"));
  TfrBaseBrowse* next = Open(Action("SECURITIES"));
  window->BrowseContext()->GetParams()->Add(S("SECBOARD"), S("TQBR"));
  const TXmlDocument desktop = TXmlDocument::LoadFromString(
      S(R"(<Table><Params><Param Name="SECBOARD" null="1"/></Params><Template/></Table>)"));
  window->LoadLayout(desktop.DocumentElement(), lmComplete);
  const TRvsParam* board = window->BrowseContext()->GetParams()->Find(S("SECBOARD"));
  ASSERT_NE(board, nullptr);
  ASSERT_TRUE(board->Value().IsNull());
  for (TfrBaseBrowse* each : {window, next})
    EXPECT_NO_THROW(each->RequestUpdate());
  EXPECT_FALSE(window->Caption().contains(S("Null")));
  EXPECT_TRUE(window->Caption().endsWith(S(" -  - Securities"))) << window->Caption().toStdString();
  EXPECT_EQ(next->Caption(), S("3 - Securities"));
  EXPECT_EQ(window->GetMethods(), 0u);
}

// A desktop's parameter value the window's table cannot hold (a text outside its code page)
// is refused: the window keeps the parameters it had and shows their rows, the rest of its
// element loads, and the refusal is reported.
TEST_F(BrowseWindow, AParameterTheTableCannotHoldKeepsTheOldOnesAndLoadsTheRest) {
  TfrBaseBrowse* window = Open(Action("SECURITIES"));
  window->BrowseContext()->GetParams()->Add(S("SECBOARD"), S("TQBR"));
  ASSERT_EQ(window->Grid->View()->Count(), 2);
  std::vector<QString> reported;
  SetLayoutErrorHandler(
      [&](const std::exception& error) { reported.push_back(QString::fromUtf8(error.what())); });
  const TXmlDocument desktop = TXmlDocument::LoadFromString(
      S("<Table><Params><Param Name=\"SECBOARD\">\u4e2d</Param></Params>"
        "<Template><Order>SECCODE desc</Order></Template></Table>"));
  window->LoadLayout(desktop.DocumentElement(), lmComplete);
  SetLayoutErrorHandler({});
  EXPECT_EQ(reported.size(), 1U);
  EXPECT_EQ(VarToStr(window->BrowseContext()->GetParams()->Get(S("SECBOARD"))), S("TQBR"));
  EXPECT_EQ(window->Grid->View()->Count(), 2);
  EXPECT_EQ(window->BrowseContext()->GetOrder(), S("SECCODE desc"));
  // What the window then writes loads back without a report.
  TXmlDocument stored(S("Table"));
  window->SaveLayout(stored.DocumentElement(), lmComplete);
  SetLayoutErrorHandler(
      [&](const std::exception& error) { reported.push_back(QString::fromUtf8(error.what())); });
  window->LoadLayout(stored.DocumentElement(), lmComplete);
  SetLayoutErrorHandler({});
  EXPECT_EQ(reported.size(), 1U);
}

TEST_F(BrowseWindow, LateBindingKeepsTheLayoutReadMeanwhile) {
  TRvsBrowseAction* action = Action("LATER", {boLateBinding});
  TfrBaseBrowse* window = Open(action);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Table(), nullptr);
  EXPECT_EQ(window->GetDataSet(), nullptr);
  const TXmlDocument layout = TXmlDocument::LoadFromString(
      S(R"(<Table><Template><Columns><Column Name="NAME"/><Column Name="CODE"/></Columns>)"
        R"(</Template></Table>)"));
  window->LoadLayout(layout.DocumentElement(), lmLastUsed);
  // Still without table, the kept columns are written back as they were read.
  TXmlDocument kept(S("Table"));
  window->SaveLayout(kept.DocumentElement(), lmTemplate);
  EXPECT_EQ(kept.DocumentElement().Child(S("Columns")).ChildCount(), 2);

  // Nothing to bind to yet: RequestUpdate leaves the window empty.
  TfrBaseBrowse::SetContextFinder([action](const QString&) { return action->Prepare(); });
  window->RequestUpdate();
  EXPECT_EQ(window->Table(), nullptr);

  TRvsTable* later = fStore->Tables()->Add(S("LATER"));
  Chars(later, "CODE", 8);
  Chars(later, "NAME", 20);
  Chars(later, "NOTE", 20);
  later->Insert({S("A"), S("Alpha"), QString()});
  window->RequestUpdate();
  ASSERT_EQ(window->Table(), later);
  ASSERT_NE(window->GetDataSet(), nullptr);
  EXPECT_EQ(window->Grid->View()->Count(), 1);
  EXPECT_EQ(ShownColumns(window), (QStringList{S("NAME"), S("CODE")}));
}

TEST_F(BrowseWindow, EnterAndDoubleClickAskForTheDefaultAction) {
  TfrBaseBrowse* window = Open(Action("SECURITIES"));
  window->Frame()->View();
  QList<bool> calls;
  window->OnDefaultAction = [&calls](bool hasRecord) { calls.append(hasRecord); };
  window->Grid->DataGrid().MoveFocusTo(TPoint{0, 0}, true, 0);
  QTest::keyClick(window->Grid, Qt::Key_Return);
  QTest::mouseDClick(window->Grid, Qt::LeftButton, {}, QPoint(20, 40));
  ASSERT_EQ(calls.size(), 2);
  EXPECT_TRUE(calls[0]);
  EXPECT_TRUE(calls[1]);

  // Without a record (every row filtered out) the action is told so.
  window->BrowseContext()->GetParams()->Add(S("SECBOARD"), S("NONE"));
  ASSERT_EQ(window->Grid->View()->Count(), 0);
  QTest::keyClick(window->Grid, Qt::Key_Enter);
  QTest::mouseDClick(window->Grid, Qt::LeftButton, {}, QPoint(20, 40));
  ASSERT_EQ(calls.size(), 4);
  EXPECT_FALSE(calls[2]);
  EXPECT_FALSE(calls[3]);
}

TEST_F(BrowseWindow, DragDataNamesOnlyALivingWindow) {
  TfrBaseBrowse* source = Open(Action("SECURITIES"));
  TfrBaseBrowse* target = Open(Action("SECURITIES"));
  ASSERT_EQ(TfrBaseDisplay::EnumerateFrames(source->LayoutCode()).size(), 1);
  std::unique_ptr<QMimeData> data(source->MakeMimeData());
  EXPECT_EQ(TfrBaseDisplay::FromMimeData(data.get()), source);
  // Foreign or broken bytes name no window.
  QMimeData foreign;
  foreign.setText(S("hello"));
  EXPECT_EQ(TfrBaseDisplay::FromMimeData(&foreign), nullptr);
  QMimeData broken;
  broken.setData(QString::fromLatin1(TfrBaseDisplay::kDisplayMimeType), "12345");
  EXPECT_EQ(TfrBaseDisplay::FromMimeData(&broken), nullptr);
  // A drop onto the other window asks to link; onto itself it does nothing.
  QList<TfrBaseDisplay*> links;
  QObject::connect(target, &TfrBaseDisplay::LinkRequested,
                   [&links](TfrBaseDisplay* master) { links.append(master); });
  EXPECT_TRUE(target->DropData(data.get()));
  ASSERT_EQ(links.size(), 1);
  EXPECT_EQ(links[0], source);
  QObject::connect(source, &TfrBaseDisplay::LinkRequested,
                   [&links](TfrBaseDisplay* master) { links.append(master); });
  EXPECT_FALSE(source->DropData(data.get()));
  EXPECT_FALSE(target->DropData(&broken));
  EXPECT_EQ(links.size(), 1);
  // Once the source is gone its id names nothing.
  source->Frame()->Free();
  EXPECT_EQ(TfrBaseDisplay::FromMimeData(data.get()), nullptr);
}

} // namespace

namespace {

// A window opened over a table scheme: the grid shows the context's colours over the scheme,
// and the colours edited afterwards; the styler lets go of the grid when the window goes.
class StyledBrowseWindow : public BrowseWindow {
 protected:
  void SetUp() override {
    BrowseWindow::SetUp();
    RegisterActionStylers();
    TfrBaseBrowse::SetColorSchemeSource([this] { return &fScheme; });
  }
  void TearDown() override {
    BrowseWindow::TearDown();
    TfrBaseBrowse::SetColorSchemeSource(nullptr);
  }

  TTarvoGridScheme fScheme;
};

TEST_F(StyledBrowseWindow, TheGridShowsTheContextsColoursAndTheirEdits) {
  constexpr TAlphaColor kSchemeFixed = 0xFF336699;
  constexpr TAlphaColor kSchemeFixedChanged = 0xFF669933;
  constexpr TAlphaColor kOwnFixed = 0xFF993366;
  constexpr TAlphaColor kMarked = 0xFFFFE0A0;
  constexpr TAlphaColor kMarkedEdited = 0xFFA0E0FF;
  fScheme.Styles().Fixed().SetBackColor(kSchemeFixed);
  TRvsBrowseAction* action = Action("SECURITIES");
  // A row style of the action, which its format event paints the second row with.
  TTarvoCustomColors& style = action->Colors()->FindOrAdd(S("Marked"));
  style.SetAvailable(Bit(tcvBackColor));
  style.SetValue(tcvBackColor, kMarked);
  action->OnFormat = [](void*, TTarvoCustomStyles& styles, ICanvas& canvas, TRect&, TPoint cell,
                        TTarvoDrawStates) {
    if (cell.Y != 1)
      return;
    if (const TTarvoCustomColors* colors = styles.Items().Find(S("Marked")))
      canvas.SetBrushColor(colors->ResolvedBackColor());
  };
  const InterfacePtr<IRvsContext> context = action->Prepare();
  TfrBaseBrowse* window = OpenWindow(context);
  ASSERT_NE(window, nullptr);
  ShowSized(window, QSize(600, 300));
  auto* styler = dynamic_cast<TRvsBrowseStyler*>(window->BrowseContext()->GetStyler());
  ASSERT_NE(styler, nullptr);
  EXPECT_EQ(styler->Scheme(), &fScheme);
  TCustomRvsGrid& grid = window->Grid->DataGrid();
  // The window's own painter sits on the styler's, which sits on the grid's.
  auto* painter = dynamic_cast<TBrowseGridPainter*>(grid.Painter().get());
  ASSERT_NE(painter, nullptr);
  EXPECT_EQ(painter->Previous(), styler->Painter());
  grid.SetOptions(grid.Options() | GridOptionBit(vgoIndicator));
  ASSERT_GE(grid.RowCount(), 3);
  // The indicator beside the third row (not the current one) is in the fixed cells' colour;
  // the second row's last cell, right of its text, in the row style.
  const auto colors = [&] {
    const QImage shot = window->Grid->viewport()->grab().toImage();
    const TRect row = grid.GetActualRowBounds(2);
    const TRect cell = grid.GetActualCellBounds(TPoint{2, 1});
    return std::pair{shot.pixel(2, (row.Top + row.Bottom) / 2),
                     shot.pixel(cell.Right - 4, cell.Top + 2)};
  };
  EXPECT_EQ(colors(), std::pair(QRgb(kSchemeFixed), QRgb(kMarked)));

  // A change of the scheme, then the window's own colours edited over it.
  fScheme.Styles().Fixed().SetBackColor(kSchemeFixedChanged);
  EXPECT_EQ(colors().first, QRgb(kSchemeFixedChanged));
  auto& styles = static_cast<TTarvoGridStyles&>(styler->Styles());
  styles.Fixed().SetValue(tcvBackColor, kOwnFixed);
  TTarvoCustomColors* marked = styles.Items().Find(S("Marked"));
  ASSERT_NE(marked, nullptr);
  marked->SetValue(tcvBackColor, kMarkedEdited);
  EXPECT_EQ(colors(), std::pair(QRgb(kOwnFixed), QRgb(kMarkedEdited)));

  // A second window over the same context leaves the styles with the first.
  TfrBaseBrowse* second = OpenWindow(context);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, window);
  EXPECT_EQ(grid.Painter().get(), painter);
  EXPECT_EQ(painter->Previous(), styler->Painter());
  EXPECT_EQ(colors().first, QRgb(kOwnFixed));
  second->Frame()->Free();
  EXPECT_EQ(colors().first, QRgb(kOwnFixed));

  // The window goes while its context stays: the styler no longer targets a grid.
  window->Frame()->Free();
  EXPECT_EQ(styler->Target(), nullptr);
}

} // namespace
