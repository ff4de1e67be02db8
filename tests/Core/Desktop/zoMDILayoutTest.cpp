// The desktop layout: boards, sheets and windows saved into an element and loaded back, in
// the three load modes and the older single-board form; what loading skips, contains and
// stops on.

#include "MDIFixture.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/XmlCompare.h"

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

TBaseChildClass gBrowse = FakeClass(QStringLiteral("Browse"));
// Windows of this class belong to the sheet at index 0, saved as "TopOne", and not to a user
// sheet.
TBaseChildClass gTicker = FakeClass(QStringLiteral("Ticker"), {cbAlwaysOnTop});
TBaseChildClass gNeedsContext = FakeClass(QStringLiteral("Needy"), {cbContextRequired});
// Left out of the Bind calls in SetUp, because it gets a Create of its own there that raises.
TBaseChildClass gBroken = FakeClass(QStringLiteral("Broken"));

// Serves as input and as the expected output, so it is written in the form that saving produces.
// It holds normal, maximized, aligned, closed and tiny windows, an empty sheet and an instance
// number.
const char* const kRoundTrip = R"(<Desktop Board="0">
  <Board Active="0">
    <Sheets ShowLayerCaptions="0">
      <Sheet Name="First" ID="{0f8fad5b-d9cb-469f-a165-70867728950e}" Icon="3">
        <Browse Code="ORDERS"><Position x="10" y="10" w="300" h="200"/></Browse>
        <Browse Code="TRADES"><Position x="20" y="30" w="310" h="210" maximized="1"/></Browse>
        <Browse Code="QUOTES"><Position x="30" y="40" w="320" h="220" align="left"/></Browse>
        <Browse Code="DEALS" Closed="1"><Position x="1" y="2" w="3" h="4"/></Browse>
      </Sheet>
      <Sheet Name="Second" Icon="0"/>
    </Sheets>
    <TopOne>
      <Ticker Code="QUOTES"><Position x="500" y="0" w="200" h="100" tiny="1"/><Instance>2</Instance></Ticker>
    </TopOne>
  </Board>
</Desktop>)";

class Layout : public ::testing::Test {
 protected:
  // Prepares the classes and the host but no manager, because tests with two boards have to set
  // the markets before the manager is made.
  void SetUp() override {
    for (TBaseChildClass* clazz : {&gBrowse, &gTicker, &gNeedsContext})
      Bind(*clazz);
    gBroken.Create = [](TMDIManager&) -> std::unique_ptr<TBaseChild> {
      throw Exception(QStringLiteral("cannot create"));
    };
    // The failing class is registered as well. Without a factory its element would be skipped as
    // unknown, and its Create would not be reached.
    for (TBaseChildClass* clazz : {&gBrowse, &gTicker, &gNeedsContext, &gBroken})
      RegisterFactory(*clazz);
    fHost.AddAction(QStringLiteral("DEALS"));
    // The icon loader is set globally and outlives a manager, so it is cleared before and after
    // each test to keep one test's loader out of the next.
    SetSheetIconLoader({});
  }
  // The manager goes before the count of living windows is checked, since its windows go with it.
  void TearDown() override {
    fManager.reset();
    ClearChildFactories();
    SetSheetIconLoader({});
    EXPECT_EQ(TFakeChild::Alive, 0);
  }

  // Tests call this after setting up the markets. Those that loop over cases call it again for a
  // fresh desktop each time.
  void Make() { fManager = MakeManager(fHost); }

  // The document is local and gone when this returns. Whatever the manager keeps for a later save,
  // such as closed windows and hidden boards, must not depend on it.
  void LoadText(const QString& text, TMDILoadMode mode = mdiNormal) {
    TXmlDocument document = TXmlDocument::LoadFromString(text);
    fManager->Load(document.DocumentElement(), mode);
  }

  TXmlDocument Saved() {
    TXmlDocument document(QStringLiteral("Desktop"));
    fManager->Save(document.DocumentElement());
    return document;
  }

  // Starts at 1, because the sheet for windows on top sits at index 0 and is not a user sheet.
  QStringList SheetNames(int board = 0) const {
    QStringList names;
    for (int i = 1; i < fManager->Board(board)->Count(); ++i)
      names << fManager->Board(board)->Item(i)->Caption();
    return names;
  }

  TFakeHost fHost;
  std::unique_ptr<TMDIManager> fManager;
};

QString Text(const char* text) {
  return QString::fromUtf8(text);
}

// Walks the most-recently-used list from its end. Since loading follows the saved order, the last
// window loaded is the most recently used one, and the result reads in the order of the file.
QStringList Codes(const TMDILayer* layer) {
  QStringList codes; // least recently used first, as saved
  for (int i = layer->Count() - 1; i >= 0; --i)
    codes << FrameChild(layer->MRU(i))->LayoutCode();
  return codes;
}

} // namespace

TEST_F(Layout, RoundTrip) {
  Make();
  // Set against the file, which has ShowLayerCaptions="0", so that the check after loading proves
  // that the value was applied.
  fHost.Captions = true;
  LoadText(Text(kRoundTrip));
  EXPECT_FALSE(fHost.Captions);
  TZOBoard* board = fManager->Board(0);
  ASSERT_EQ(SheetNames(), QStringList({QStringLiteral("First"), QStringLiteral("Second")}));
  // The file counts user sheets from zero while the board counts the sheet on top too: Active="0"
  // becomes index 1.
  EXPECT_EQ(board->Active(), 1);
  EXPECT_EQ(fManager->CurrentBoard(), 0);
  EXPECT_EQ(Codes(board->Item(1)), QStringList({QStringLiteral("ORDERS"), QStringLiteral("TRADES"),
                                                QStringLiteral("QUOTES")}));
  EXPECT_EQ(board->Item(1)->Icon(), 3);
  EXPECT_EQ(board->Item(0)->Count(), 1);
  // The file has four "Browse" elements and one "Ticker", but the one marked closed gets no frame.
  EXPECT_EQ(fManager->Frames().size(), 4u);
  EXPECT_EQ(FrameChild(board->Item(0)->Item(0))->InstanceIndex(), 2);
  // The closed window is held as an element in the sheet's storage. Without that, the comparison
  // with the input below would miss "DEALS".
  EXPECT_EQ(static_cast<TZOLayer*>(board->Item(1))->Storage().ChildCount(), 1);
  EXPECT_EQ(fManager->Status(), mdiRegular);
  // Progress counts window elements and not opened windows, so the closed one makes the fifth
  // step.
  EXPECT_EQ(fHost.ProgressLog.Total, 5);
  EXPECT_EQ(fHost.ProgressLog.Steps, 5);
  EXPECT_EQ(fHost.ProgressLog.Finishes, 1);

  const TXmlDocument golden = TXmlDocument::LoadFromString(Text(kRoundTrip));
  EXPECT_EQ(XmlDifference(Saved().DocumentElement(), golden.DocumentElement()), "");
  // And once more through a cleared desktop.
  const TXmlDocument first = Saved();
  // The second pass loads what was just saved, which shows that a saved desktop is itself a
  // complete input and that nothing shifts from one save to the next.
  fManager->Clear();
  fManager->Load(first.DocumentElement(), mdiNormal);
  EXPECT_EQ(XmlDifference(Saved().DocumentElement(), golden.DocumentElement()), "");
}

TEST_F(Layout, ASheetNamedTwiceGetsAUniqueName) {
  Make();
  // Names are trimmed and then compared without regard to case. " Name " becomes "Name", "name"
  // clashes with it and gets " (1)", and the sheet with no name is called "Default".
  LoadText(Text(R"(<Desktop><Board><Sheets><Sheet Name=" Name "/><Sheet Name="name"/>)"
                R"(<Sheet Name=""/></Sheets></Board></Desktop>)"));
  EXPECT_EQ(SheetNames(), QStringList({QStringLiteral("Name"), QStringLiteral("name (1)"),
                                       QStringLiteral("Default")}));
}

TEST_F(Layout, ModesOnAnExistingSheet) {
  const QString id = QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}");
  // The id is the same as on the existing sheet but in capitals, so matching must not depend on
  // case. The second sheet has no counterpart and is added in all three modes.
  const QString merged = Text(R"(<Desktop><Board><Sheets>)"
                              R"(<Sheet Name="Mine" ID="{0F8FAD5B-D9CB-469F-A165-70867728950E}">)"
                              R"(<Browse Code="TRADES"/></Sheet>)"
                              R"(<Sheet Name="Fresh"/></Sheets></Board></Desktop>)");
  struct Case {
    TMDILoadMode mode;
    QStringList names;
    QStringList existingCodes;
  };
  // The modes differ in what happens to the sheet with the known id. Normal adds a second one
  // under a new name, skip leaves the old one alone, and replace fills the old one with the new
  // windows.
  const Case cases[] = {
      {mdiNormal,
       {QStringLiteral("Mine"), QStringLiteral("Mine (1)"), QStringLiteral("Fresh")},
       {QStringLiteral("ORDERS")}},
      {mdiSkipExisting,
       {QStringLiteral("Mine"), QStringLiteral("Fresh")},
       {QStringLiteral("ORDERS")}},
      {mdiReplaceExisting,
       {QStringLiteral("Mine"), QStringLiteral("Fresh")},
       {QStringLiteral("TRADES")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    Make();
    // The existing sheet starts with one open and one closed window, so that both kinds can be
    // checked after the second load.
    LoadText(Text(
        R"(<Desktop><Board><Sheets><Sheet Name="Mine" ID="{0f8fad5b-d9cb-469f-a165-70867728950e}">)"
        R"(<Browse Code="ORDERS"/><Browse Code="DEALS" Closed="1"/></Sheet></Sheets></Board></Desktop>)"));
    LoadText(merged, c.mode);
    EXPECT_EQ(SheetNames(), c.names);
    TZOBoard* board = fManager->Board(0);
    // Looks the sheet up by id and not by position. In normal mode this must still find the first
    // "Mine", not the added "Mine (1)".
    auto* existing = static_cast<TZOLayer*>(board->Item(board->FindLayerID(id)));
    EXPECT_EQ(existing->Caption(), QStringLiteral("Mine"));
    EXPECT_EQ(Codes(existing), c.existingCodes);
    // Replacing also drops the stored closed window, since the new sheet element has none. The
    // other two modes leave it in place.
    EXPECT_EQ(existing->Storage().ChildCount(), c.mode == mdiReplaceExisting ? 0 : 1);
    // Releases the old manager before the next Make. A plain assignment would build the new one
    // while the old one still uses the same host.
    fManager.reset();
  }
}

TEST_F(Layout, AtMostOneHundredUserSheets) {
  Make();
  QString text = QStringLiteral("<Desktop><Board><Sheets>");
  for (int i = 0; i < 120; ++i)
    text += QStringLiteral(R"(<Sheet Name="S%1"/>)").arg(i);
  text += QStringLiteral("</Sheets></Board></Desktop>");
  LoadText(text);
  // The limit includes the sheet at index 0. The user sheets S0 to S99 make one hundred, and S100
  // to S119 are left out.
  EXPECT_EQ(fManager->Board(0)->Count(), kMaxSheetsPerBoard);
  EXPECT_EQ(SheetNames().last(), QStringLiteral("S99"));
}

TEST_F(Layout, TheSingleBoardForm) {
  // Set before Make, because the manager takes its boards from the markets: Currency becomes board
  // 0 and Clearing board 1.
  TMarketsScope markets(MarketBit(mktCurrency) | MarketBit(mktClearing));
  Make();
  // Currency is hidden, so the first visible board is number 1.
  fManager->OnGetBoardVisible = [](TRvsMarketType market, bool& visible) {
    visible = market != mktCurrency;
  };
  // In this form the sheets and the active index sit directly in the desktop element, and "Global"
  // holds the windows that otherwise stand in "TopOne".
  LoadText(Text(R"(<Desktop Board="1" Active="1"><Global><Ticker Code="QUOTES"/></Global>)"
                R"(<Sheets><Sheet Name="A"/><Sheet Name="B"/></Sheets>)"
                R"(<DeletedLayers><ID>{x}</ID></DeletedLayers></Desktop>)"));
  // The first visible board takes it; the other gets a default sheet.
  EXPECT_EQ(SheetNames(1), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
  // Active="1" is the second user sheet counted from zero, which is index 2 on the board.
  EXPECT_EQ(fManager->Board(1)->Active(), 2);
  EXPECT_EQ(fManager->Board(1)->Item(0)->Count(), 1);
  EXPECT_EQ(SheetNames(0), QStringList({QStringLiteral("Default")}));
  EXPECT_EQ(fManager->CurrentBoard(), 1);
  // The id of a deleted sheet is kept as plain text, so even "{x}", which is no GUID, is found
  // again.
  EXPECT_TRUE(fManager->IsLayerDeleted(QStringLiteral("{x}")));
}

TEST_F(Layout, ActiveOutOfRangeIsTheFirstUserSheet) {
  struct Case {
    const char* board;
    int active;
  };
  // With two user sheets the valid values are 0 and 1, which map to indexes 1 and 2. So 2 and -1
  // fall back to index 1, as does a missing value. In the fourth case the child element with 1
  // wins over the attribute with 0 and gives index 2.
  const Case cases[] = {
      {R"(<Board Active="2">)", 1},
      {R"(<Board Active="-1">)", 1},
      {R"(<Board Active="1">)", 2},
      {R"(<Board Active="0"><Active value="1"/>)", 2},
      {R"(<Board>)", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.board);
    Make();
    LoadText(
        QStringLiteral("<Desktop>") + Text(c.board) +
        QStringLiteral(R"(<Sheets><Sheet Name="A"/><Sheet Name="B"/></Sheets></Board></Desktop>)"));
    EXPECT_EQ(fManager->Board(0)->Active(), c.active);
    fManager.reset();
  }
}

TEST_F(Layout, SkippedElements) {
  Make();
  // Takes away the right to an action that the host does know, which separates "TRADES" from
  // "NOACTION", a code without any action.
  fHost.Granted.remove(QStringLiteral("TRADES"));
  LoadText(Text(R"(<Desktop><Board><Sheets><Sheet Name="A">)"
                R"(<Browse Code="ORDERS"/>)"
                R"(<Browse Code="TRADES"/>)" // not granted
                R"(<Browse Code="NOACTION"/>)"
                R"(<Unknown Code="ORDERS"/>)"
                R"(<Needy/>)" // needs a context
                R"(<Needy Code="QUOTES"/>)"
                R"(<Broken Code="ORDERS"/>)" // cannot be created: contained
                R"(<Browse Code="QUOTES"/>)"
                R"(</Sheet></Sheets></Board></Desktop>)"));
  const TMDILayer* sheet = fManager->Board(0)->Item(1);
  // The first "QUOTES" is the "Needy" window that was given a code, the second the "Browse" after
  // the failing element. Its presence shows that an exception from one window does not end the
  // sheet.
  EXPECT_EQ(Codes(sheet), QStringList({QStringLiteral("ORDERS"), QStringLiteral("QUOTES"),
                                       QStringLiteral("QUOTES")}));
  // Both windows have the same code, so the layout name is what tells that the one at index 1 is
  // the "Needy" window.
  EXPECT_EQ(FrameChild(sheet->Item(1))->LayoutName(), QStringLiteral("Needy"));
}

TEST_F(Layout, AHiddenBoardIsKeptUnchanged) {
  TMarketsScope markets(MarketBit(mktCurrency) | MarketBit(mktClearing));
  // The hidden board carries an attribute and an element that loading has no use for, so the test
  // can tell a kept original from a board written anew.
  const char* const desktop = R"(<Desktop Board="0">
    <Board Market="Currency" Active="0"><Sheets ShowLayerCaptions="1"><Sheet Name="Cur" Icon="0"/></Sheets><TopOne/></Board>
    <Board Market="Clearing" Active="1" Extra="kept">
      <Sheets ShowLayerCaptions="1"><Sheet Name="C1" Icon="1"><Browse Code="ORDERS"><Position x="1" y="1" w="9" h="9"/></Browse></Sheet><Sheet Name="C2" Icon="2"/></Sheets>
      <TopOne/><Custom>text</Custom>
    </Board>
  </Desktop>)";
  Make();
  fManager->OnGetBoardVisible = [](TRvsMarketType market, bool& visible) {
    visible = market != mktClearing;
  };
  LoadText(Text(desktop));
  // One is the sheet at index 0, which a board has even when nothing was loaded.
  EXPECT_EQ(fManager->Board(1)->Count(), 1) << "nothing is loaded into a hidden board";
  EXPECT_EQ(fManager->Frames().size(), 0u);
  const TXmlDocument saved = Saved();
  const TXmlDocument input = TXmlDocument::LoadFromString(Text(desktop));
  const std::vector<TXmlNode> savedBoards =
      saved.DocumentElement().Children(QStringLiteral("Board"));
  const std::vector<TXmlNode> inputBoards =
      input.DocumentElement().Children(QStringLiteral("Board"));
  ASSERT_EQ(savedBoards.size(), 2u);
  // The hidden board's children and "Active" come back as they were read.
  EXPECT_EQ(XmlDifference(savedBoards[1].Child(QStringLiteral("Sheets")),
                          inputBoards[1].Child(QStringLiteral("Sheets"))),
            "");
  // The three children are the sheets, the sheet on top and "Custom", which a board written from
  // its live state would not contain.
  EXPECT_EQ(savedBoards[1].ChildCount(), 3);
  EXPECT_EQ(savedBoards[1].Attribute(QStringLiteral("Active")), QStringLiteral("1"));
  EXPECT_EQ(savedBoards[1].Attribute(QStringLiteral("Market")), QStringLiteral("Clearing"));
  // The visible board was loaded and is saved from its live windows and sheets, next to the stored
  // one.
  EXPECT_EQ(XmlDifference(savedBoards[0], inputBoards[0]), "");
}

TEST_F(Layout, AnIconThatCannotBeLoadedLeavesTheSheetWithoutOne) {
  const QString desktop =
      Text(R"(<Desktop><Board><Sheets>)"
           R"(<Sheet Name="A" FileName="/no/such/icon.png"><Browse Code="ORDERS"/></Sheet>)"
           R"(<Sheet Name="B" FileName="res://Broken"><Browse Code="TRADES"/></Sheet>)"
           R"(<Sheet Name="C" FileName="good.png"/>)"
           R"(</Sheets></Board></Desktop>)");
  struct Case {
    const char* what;
    TSheetIconLoader loader;
  };
  // The loader returns an icon index, or -1 for none. An absent loader, a refusal and an exception
  // must all come to the same result for the sheets "A" and "B".
  const Case cases[] = {
      {"no loader", {}},
      {"loader says no",
       [](IMDIManagerHost&, const QString& name) {
         return name == QStringLiteral("good.png") ? 7 : -1;
       }},
      {"loader throws",
       [](IMDIManagerHost&, const QString& name) -> int {
         if (name == QStringLiteral("good.png"))
           return 7;
         throw Exception(QStringLiteral("damaged image"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetSheetIconLoader(c.loader);
    Make();
    ASSERT_NO_THROW(LoadText(desktop));
    ASSERT_EQ(SheetNames(),
              QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    TZOBoard* board = fManager->Board(0);
    EXPECT_EQ(board->Item(1)->Icon(), -1);
    EXPECT_EQ(board->Item(2)->Icon(), -1);
    // The third sheet shows that the failures before it did not stop the loader from being used:
    // it gets 7 wherever a loader is set.
    EXPECT_EQ(board->Item(3)->Icon(), c.loader ? 7 : -1);
    // The windows of "A" and "B" are still opened, since a missing icon concerns only the sheet's
    // picture.
    EXPECT_EQ(fManager->Frames().size(), 2u);
    // The file stays the sheet's, so that saving writes it back.
    EXPECT_EQ(board->Item(1)->FileName, QStringLiteral("/no/such/icon.png"));
    fManager.reset();
  }
}

TEST_F(Layout, OutOfMemoryStopsTheWholeLoad) {
  Make();
  // Kept for comparison, because loading changes the snapping for its duration and has to put it
  // back even when it stops early.
  const bool snapping = fManager->Snapping().Enabled();
  LoadText(Text(
      R"(<Desktop><Board><Sheets>)"
      R"(<Sheet Name="A"><Browse Code="ORDERS"/><Browse Code="TRADES" oom="1"/><Browse Code="QUOTES"/></Sheet>)"
      R"(<Sheet Name="B"><Browse Code="DEALS"/></Sheet>)"
      R"(</Sheets></Board></Desktop>)"));
  // Unlike a window that cannot be created, which is skipped, running out of memory ends
  // everything that follows: "QUOTES" on the same sheet and the whole of sheet "B". What was
  // loaded before it stays.
  EXPECT_EQ(SheetNames(), QStringList({QStringLiteral("A")}));
  EXPECT_EQ(Codes(fManager->Board(0)->Item(1)), QStringList({QStringLiteral("ORDERS")}));
  // From here on the checks cover the state that loading changes temporarily. An early stop has to
  // restore it just as a complete load does, or the desktop would stay in loading mode.
  EXPECT_EQ(fManager->Status(), mdiRegular);
  EXPECT_EQ(fManager->Snapping().Enabled(), snapping);
  EXPECT_TRUE(fManager->Snapping().KeepInside);
  EXPECT_EQ(fManager->CurrentBoard(), 0);
  EXPECT_EQ(fHost.BusyLog.last(), false);
}

TEST_F(Layout, MarketsAreWrittenWithTwoBoards) {
  TMarketsScope markets(MarketBit(mktCurrency) | MarketBit(mktClearing));
  Make();
  // Gives both boards a default user sheet, so the sheet appended next stands at index 2.
  fManager->Empty();
  fManager->Board(1)->Append(QStringLiteral("Mine"), 2,
                             QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"));
  // Deleting the sheet is what puts its id into "DeletedLayers" of the saved desktop. The sheet
  // itself must no longer appear there.
  fManager->DeleteLayer(fManager->Board(1)->Item(2));
  const TXmlDocument golden = TXmlDocument::LoadFromString(Text(R"(<Desktop Board="0">
    <Board Market="Currency" Active="0"><Sheets ShowLayerCaptions="1"><Sheet Name="Default" Icon="0"/></Sheets><TopOne/></Board>
    <Board Market="Clearing" Active="0"><Sheets ShowLayerCaptions="1"><Sheet Name="Default" Icon="0"/></Sheets><TopOne/></Board>
    <DeletedLayers><ID>{0f8fad5b-d9cb-469f-a165-70867728950e}</ID></DeletedLayers>
  </Desktop>)"));
  EXPECT_EQ(XmlDifference(Saved().DocumentElement(), golden.DocumentElement()), "");
}

TEST_F(Layout, AHiddenBoardTheXmlLayerCannotHoldDoesNotStopTheLoad) {
  TMarketsScope markets(MarketBit(mktCurrency) | MarketBit(mktClearing));
  Make();
  fManager->OnGetBoardVisible = [](TRvsMarketType market, bool& visible) {
    visible = market != mktClearing;
  };
  // An attribute name that windows-1251 cannot write, read from a UTF-8 file.
  const QByteArray desktop = QByteArrayLiteral(
      "<Desktop Board=\"0\"><Board Market=\"Clearing\" Active=\"1\" Ac\xef\xbb\xbf"
      "e=\"1\"><Sheets><Sheet Name=\"C\"/></Sheets></Board>"
      "<Board Market=\"Currency\"><Sheets><Sheet Name=\"A\"><Browse Code=\"ORDERS\"/></Sheet>"
      "</Sheets></Board></Desktop>");
  // The three bytes inside the attribute name are U+FEFF in UTF-8. The literal is split after \xbf
  // because the "e" that follows is a hex digit and would otherwise be read as part of the escape.
  const TXmlDocument document = TXmlDocument::LoadFromBytes(desktop);
  ASSERT_NO_THROW(fManager->Load(document.DocumentElement(), mdiNormal));
  // The board for Clearing comes first in the file although it is board 1. Boards are matched by
  // their market and not by their position.
  EXPECT_EQ(SheetNames(0), QStringList({QStringLiteral("A")}));
  EXPECT_EQ(fManager->Frames().size(), 1u);
  const TXmlDocument saved = Saved();
  const TXmlNode hidden = saved.DocumentElement().Children(QStringLiteral("Board"))[1];
  // The hidden board is not lost because of one attribute: its active index and its sheets are
  // still written back.
  EXPECT_EQ(hidden.Attribute(QStringLiteral("Active")), QStringLiteral("1"));
  EXPECT_EQ(hidden.Child(QStringLiteral("Sheets")).ChildCount(), 1);
}

TEST_F(Layout, AFullSheetWhileLoadingIsSilent) {
  Make();
  QString text = QStringLiteral(R"(<Desktop><Board><Sheets><Sheet Name="Full">)");
  for (int i = 0; i < 250; ++i)
    text += QStringLiteral(R"(<Browse Code="ORDERS"/>)");
  text += QStringLiteral("</Sheet></Sheets></Board></Desktop>");
  ScriptedTaskDialogs dialogs; // any question fails the test
  LoadText(text);
  // The file has 250 windows for the sheet, more than it can hold. Loading fills it to the limit
  // and leaves out the rest.
  EXPECT_EQ(fManager->Board(0)->Item(1)->Count(), kMaxWindowsPerSheet);
  EXPECT_TRUE(dialogs.Questions().empty());
  // The total is limited in advance as well. With 250 steps announced, the progress would stop
  // short of its end.
  EXPECT_EQ(fHost.ProgressLog.Total, kMaxWindowsPerSheet);
}

// A desktop saved on a larger display shrinks onto the sheet (1000 by 800 here) by one factor
// per axis: every window keeps its place beside the others, none is placed anew, and windows
// stretched to the right or bottom edge still reach it. One that fits is taken as stored.
TEST_F(Layout, ADesktopLargerThanTheSheetIsScaledOntoIt) {
  // Each window gets a code of its own with an action behind it. Without the action it would be
  // skipped, and the code is how the frame is found again below.
  for (const char* code : {"A", "B", "C", "D", "E"})
    fHost.AddAction(QString::fromLatin1(code));
  Make();
  LoadText(Text(R"(<Desktop Board="0"><Board Active="0"><Sheets>
    <Sheet Name="Big">
      <Browse Code="A"><Position x="0" y="0" w="1500" h="400"/></Browse>
      <Browse Code="B"><Position x="1500" y="0" w="500" h="800" snapright="1"/></Browse>
      <Browse Code="C"><Position x="0" y="400" w="1500" h="1200" snapbottom="1"/></Browse>
      <Browse Code="D"><Position x="1500" y="800" w="500" h="800"/></Browse>
    </Sheet>
    <Sheet Name="Fits">
      <Browse Code="E"><Position x="10" y="20" w="300" h="200"/></Browse>
    </Sheet>
  </Sheets><TopOne/></Board></Desktop>)"));
  struct Case {
    const char* code;
    TRect rect;
  };
  // The stored sheet is 1500 + 500 = 2000 wide and 400 + 1200 = 1600 high, so both factors are
  // 0.5. "B" goes from 1500 to 750 and ends at 1000, and "C" goes from 400 to 200 and ends at 800.
  // "E" needs only 310 by 220 on a sheet of its own and is not scaled, so the factors belong to a
  // sheet and not to the whole desktop.
  const Case cases[] = {{"A", {0, 0, 750, 200}},
                        {"B", {750, 0, 1000, 400}},
                        {"C", {0, 200, 750, 800}},
                        {"D", {750, 400, 1000, 800}},
                        {"E", {10, 20, 310, 220}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const TZOFrame* frame = nullptr;
    for (const TZOFrame* f : fManager->Frames())
      if (FrameChild(f)->LayoutCode() == QString::fromLatin1(c.code))
        frame = f;
    ASSERT_NE(frame, nullptr);
    const TPoint at = frame->GetLocation();
    EXPECT_EQ(TRect::Bounds(at.X, at.Y, frame->Bounds().Width(), frame->Bounds().Height()), c.rect);
  }
  // Loading is over: a window loaded later is taken as stored.
  EXPECT_FALSE(fManager->LoadFit().Scales());
}

// Stored coordinates are anybody's: sums that would wrap around, and factors that would map
// the sheet beyond the range of a coordinate, are held in range.
TEST_F(Layout, HugeStoredCoordinatesStayInRange) {
  for (const char* code : {"A", "B"})
    fHost.AddAction(QString::fromLatin1(code));
  Make();
  // For "A" the right edge is 2147483000 + 2147483000 = 4294966000, about twice the largest 32-bit
  // coordinate. "B" starts near the lowest one.
  LoadText(Text(R"(<Desktop Board="0"><Board Active="0"><Sheets><Sheet Name="S">
      <Browse Code="A"><Position x="2147483000" y="2147483000" w="2147483000" h="5" snapright="1"/></Browse>
      <Browse Code="B"><Position x="-2147483000" y="0" w="100" h="100"/></Browse>
    </Sheet></Sheets><TopOne/></Board></Desktop>)"));
  EXPECT_EQ(fManager->Frames().size(), 2u);
  const TLoadFit fit = TLoadFit::For(TRect(0, 0, 1000, 800), 2147483647, 2147483647);
  // 1000 / 2147483647 is about 4.7e-7, so the factor stays tiny but above zero.
  EXPECT_LT(fit.X, 1e-6);
  // Going back divides by that factor and lands at the very end of the coordinate range. A wrapped
  // result would be negative, which the next check rules out.
  const TRect stored = fit.ToStored(TRect(0, 0, 1000, 800));
  EXPECT_GT(stored.Right, 1000);
  // The way there and back has to give the same sheet, so holding values in range must not cost a
  // pixel here.
  EXPECT_EQ(fit.FromStored(stored), TRect(0, 0, 1000, 800));
}
