// Opening, copying, moving and closing windows: reuse of open windows, singletons, the
// on-top sheet, numbering, the layouts of closed windows, limits and their messages.

#include "MDIFixture.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// gBrowse and gOrders share the name "Browse", and SetUp makes gBrowse the parent of gOrders. A
// search by the base class can thus find an orders window, and the stored layouts of orders
// windows are filed under "Browse".
TBaseChildClass gBrowse = FakeClass(QStringLiteral("Browse"));
TBaseChildClass gOrders = FakeClass(QStringLiteral("Browse"));
TBaseChildClass gTicker = FakeClass(QStringLiteral("Ticker"), {cbAlwaysOnTop});
TBaseChildClass gSingle = FakeClass(QStringLiteral("Single"));
TBaseChildClass gPlain = FakeClass(QStringLiteral("Plain"));

class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    gOrders.Parent = &gBrowse;
    Bind(gBrowse);
    Bind(gOrders);
    Bind(gTicker);
    Bind(gSingle);
    Bind(gPlain, false);
    // The callback captures this fixture and is set anew for each test, so it reads the current
    // fSingle. While that is null, no singleton is open and a window is made as usual.
    gSingle.Singleton = [this] { return fSingle; };
    fManager = MakeManager(fHost);
    fManager->Empty();
    fSheet = fManager->ActiveLayer();
  }
  // The manager goes first because its windows go with it; only then can the count show that none
  // of them outlived it.
  void TearDown() override {
    fManager.reset();
    EXPECT_EQ(TFakeChild::Alive, 0);
  }

  // Each call prepares a context of its own, so a match between two calls rests on code and
  // parameters, not on the same object. A param of 0 adds none: ContextOf("ORDERS") and
  // ContextOf("ORDERS", 7) are different contexts.
  InterfacePtr<IRvsContext> ContextOf(const char* code, int param = 0) {
    InterfacePtr<IRvsContext> context =
        fHost.FindContextAction(QString::fromLatin1(code))->Prepare();
    if (param != 0)
      context->GetParams()->Add(QStringLiteral("P"), Variant(param));
    return context;
  }

  // Null means that AppendChild made no new window: it activated an open one, or a limit stopped
  // it. Tests that need another window of the same class and context pass forceNew.
  TFakeChild* Open(const TBaseChildClass& clazz, const InterfacePtr<IRvsContext>& context = {},
                   bool forceNew = false) {
    TFakeChild* window = Fake(fManager->AppendChild(&clazz, context, {}, forceNew));
    if (window)
      window->Display();
    return window;
  }

  TFakeHost fHost;
  std::unique_ptr<TMDIManager> fManager;
  TMDILayer* fSheet = nullptr;
  TBaseChild* fSingle = nullptr;
};

} // namespace

TEST_F(Windows, SameKindAndContextIsReused) {
  TFakeChild* first = Open(gOrders, ContextOf("ORDERS"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->InstanceIndex(), 0);
  // Another sheet: the open window is still found, on any sheet of the board.
  fManager->ActiveBoard()->SetActive(
      fManager->ActiveBoard()->Append(QStringLiteral("Two"), 0)->Index());
  // A null result is the sign of reuse; the activation count shows that the open window was
  // brought forward instead.
  EXPECT_EQ(Open(gOrders, ContextOf("ORDERS")), nullptr);
  EXPECT_EQ(first->Activations, 1);
  // Looking for the base class finds the derived window too.
  EXPECT_EQ(Open(gBrowse, ContextOf("ORDERS")), nullptr);
  EXPECT_EQ(first->Activations, 2);
  // Other parameters, another context.
  TFakeChild* other = Open(gOrders, ContextOf("ORDERS", 7));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->InstanceIndex(), 0);
  EXPECT_EQ(fManager->Frames().size(), 2u);
}

TEST_F(Windows, ForceNewNumbersAndClosingRenumbers) {
  TFakeChild* one = Open(gOrders, ContextOf("ORDERS"));
  TFakeChild* two = Open(gOrders, ContextOf("ORDERS"), true);
  ASSERT_NE(two, nullptr);
  // A window alone has index 0. The second one turns it into 1, so opening a window also changes
  // the index of an older one.
  EXPECT_EQ(one->InstanceIndex(), 1);
  EXPECT_EQ(two->InstanceIndex(), 2);
  TFakeChild* three = Open(gOrders, ContextOf("ORDERS"), true);
  EXPECT_EQ(three->InstanceIndex(), 3);
  EXPECT_EQ(three->Frame()->Caption(), QStringLiteral(": 3"));
  two->Frame()->Free();
  EXPECT_EQ(one->InstanceIndex(), 1);
  // Closing a window closes the gap: 3 becomes 2, and the last one left goes back to 0.
  EXPECT_EQ(three->InstanceIndex(), 2);
  one->Frame()->Free();
  EXPECT_EQ(three->InstanceIndex(), 0);
}

TEST_F(Windows, WindowsWithoutContextAreNotNumbered) {
  TFakeChild* one = Open(gPlain, {}, true);
  TFakeChild* two = Open(gPlain, {}, true);
  EXPECT_EQ(one->InstanceIndex(), 0);
  EXPECT_EQ(two->InstanceIndex(), 0);
}

TEST_F(Windows, SingletonIsActivated) {
  TFakeChild* first = Open(gSingle, ContextOf("QUOTES"));
  fSingle = first;
  // Neither forceNew nor a different context gets past the singleton.
  EXPECT_EQ(Open(gSingle, ContextOf("TRADES"), true), nullptr);
  EXPECT_EQ(first->Activations, 1);
}

TEST_F(Windows, OnTopClassesAndFullSheets) {
  TMDILayer* top = fManager->ActiveBoard()->Item(0);
  TFakeChild* ticker = Open(gTicker, ContextOf("QUOTES"));
  EXPECT_EQ(ticker->Frame()->Layer(), top);
  // Focusing a window of the on-top sheet leaves the active sheet alone.
  EXPECT_EQ(fManager->ActiveLayer(), fSheet);

  // Plain windows open on the active sheet and are then moved, so sheet 0 fills up to 200 while
  // fSheet keeps room for the next ticker.
  while (top->Count() < kMaxWindowsPerSheet)
    Open(gPlain, {}, true)->Frame()->SetLayer(top);
  // Sheet 0 full: the active sheet, without a message.
  TFakeChild* next = Open(gTicker, ContextOf("QUOTES", 1));
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->Frame()->Layer(), fSheet);

  while (fSheet->Count() < kMaxWindowsPerSheet)
    Open(gPlain, {}, true);
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrClose, QStringLiteral("No more than 200 windows per sheet allowed"));
  // Parameters 1 and 2 keep each ticker's context apart from those already open, so the null here
  // comes from the full sheets and not from reuse.
  EXPECT_EQ(Open(gTicker, ContextOf("QUOTES", 2)), nullptr);
  ASSERT_EQ(dialogs.Questions().size(), 1u);
  EXPECT_EQ(
      dialogs.Questions()[0].Text,
      QStringLiteral("Close unnecessary windows or move them to another sheets and try again."));
  EXPECT_EQ(dialogs.Questions()[0].Buttons, std::vector<int32_t>({mrClose}));
  EXPECT_EQ(dialogs.Questions()[0].Kind, zoInformation);
}

TEST_F(Windows, TheApplicationHoldsAtMost2000Windows) {
  TZOBoard* board = fManager->ActiveBoard();
  // The loop opens 1999 windows and starts a new sheet when the active one holds 200, so the limit
  // per sheet is not met first. The 2000th window fills the tenth sheet.
  for (int i = 0; i < kMaxOpenWindows - 1; ++i) {
    if (fManager->ActiveLayer()->Count() == kMaxWindowsPerSheet)
      board->SetActive(board->Append(QStringLiteral("S%1").arg(i), 0)->Index());
    ASSERT_NE(Open(gPlain, {}, true), nullptr);
  }
  EXPECT_NE(Open(gPlain, {}, true), nullptr) << "the 2000th window";
  // An empty sheet is needed here; otherwise the limit of 200 per sheet could be the one that
  // refuses the window.
  board->SetActive(board->Append(QStringLiteral("Spare"), 0)->Index());
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrClose, QStringLiteral("No more than 2000 windows per application allowed"));
  EXPECT_EQ(Open(gPlain, {}, true), nullptr);
  EXPECT_EQ(fManager->Frames().size(), size_t(kMaxOpenWindows));
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(Windows, ReopeningRestoresTheClosedLayout) {
  std::vector<TBaseChild*> stored;
  fManager->StoreOnFrameClose = [&](TXmlNode, TBaseChild* window) { stored.push_back(window); };
  TFakeChild* window = Open(gOrders, ContextOf("ORDERS"));
  window->Frame()->SetBounds(TRect::Bounds(40, 50, 321, 123));
  window->Frame()->Free();
  ASSERT_EQ(stored.size(), 1u);
  const TXmlNode storage = static_cast<TZOLayer*>(fSheet)->Storage();
  ASSERT_EQ(storage.ChildCount(), 1);
  EXPECT_EQ(storage.FirstChild().Name(), QStringLiteral("Browse"));
  EXPECT_EQ(storage.FirstChild().Attribute(QStringLiteral("Code")), QStringLiteral("ORDERS"));
  EXPECT_TRUE(storage.FirstChild().BoolAttribute(QStringLiteral("Closed")));

  // AppendChild is called directly so that the restored bounds can be checked before Display().
  // Defaults staying at 0 shows that the stored layout took the place of the default one.
  TFakeChild* again = Fake(fManager->AppendChild(&gOrders, ContextOf("ORDERS"), {}, false));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Frame()->GetLocation(), TPoint(40, 50));
  EXPECT_EQ(again->Frame()->Bounds().Width(), 321);
  EXPECT_EQ(again->Defaults, 0);
  again->Display();
  EXPECT_EQ(storage.ChildCount(), 0);
}

TEST_F(Windows, ASecondWindowIsShiftedBelowTheFirst) {
  TFakeChild* first = Open(gOrders, ContextOf("ORDERS"));
  first->Frame()->SetBounds(TRect::Bounds(40, 50, 300, 200));
  TFakeChild* second = Open(gOrders, ContextOf("ORDERS"), true);
  // The shift is 16 both ways: 40 + 16 = 56 and 50 + 16 = 66, with the size unchanged.
  EXPECT_EQ(second->Frame()->Bounds(), TRect::Bounds(56, 66, 300, 200));
  EXPECT_EQ(PositionOffset(), TPoint(0, 0));
}

TEST_F(Windows, TemplateOrDefault) {
  TXmlDocument stored = TXmlDocument::LoadFromString(
      QStringLiteral(R"(<T><Position x="1" y="2" w="333" h="222"/></T>)"));
  // The host is asked by class name and action code, so the template applies to TRADES alone; for
  // ORDERS it gives an empty node and the window sets its defaults once.
  fHost.TemplateFor = [&](const QString& name, const QString& code) {
    return name == QStringLiteral("Browse") && code == QStringLiteral("TRADES")
               ? stored.DocumentElement()
               : TXmlNode();
  };
  TFakeChild* templated = Open(gOrders, ContextOf("TRADES"));
  EXPECT_EQ(templated->Frame()->Bounds().Width(), 333);
  EXPECT_EQ(templated->Defaults, 0);
  TFakeChild* plain = Open(gOrders, ContextOf("ORDERS"));
  EXPECT_EQ(plain->Defaults, 1);
}

TEST_F(Windows, AFailingSetUpFreesTheNewWindow) {
  TBaseChildClass failing = FakeClass(QStringLiteral("Failing"));
  failing.Create = [&failing](TMDIManager& m) -> std::unique_ptr<TBaseChild> {
    auto window = std::make_unique<TFakeChild>(m, failing, true);
    // No context or layout is given, so set-up reaches the default step, which throws after the
    // window has been created.
    window->ThrowOnDefault = true;
    return window;
  };
  EXPECT_THROW(fManager->AppendChild(&failing, {}, {}, true), Exception);
  EXPECT_EQ(fSheet->Count(), 0);
  EXPECT_EQ(TFakeChild::Alive, 0);
  TXmlDocument oom = TXmlDocument::LoadFromString(QStringLiteral(R"(<Failing oom="1"/>)"));
  // The layout itself makes set-up fail here, with std::bad_alloc in place of Exception; the
  // window must be freed just the same.
  EXPECT_THROW(fManager->AppendChild(&gPlain, {}, oom.DocumentElement(), true), std::bad_alloc);
  EXPECT_EQ(fSheet->Count(), 0);
  EXPECT_EQ(TFakeChild::Alive, 0);
}

TEST_F(Windows, CopyMakesANewContextWithTheSameParameters) {
  TFakeChild* source = Open(gOrders, ContextOf("ORDERS", 5));
  source->Frame()->SetBounds(TRect::Bounds(40, 50, 300, 200));
  std::vector<TBaseChild*> copies;
  fManager->OnAfterChildCopy = [&](TBaseChild* window) { copies.push_back(window); };
  fManager->CopyChild();
  ASSERT_EQ(copies.size(), 1u);
  auto* copy = Fake(copies[0]);
  // The copy has to hold a separate context object that still compares equal. As the two match,
  // they are numbered: the source goes from 0 to 1 and the copy gets 2.
  EXPECT_NE(copy->GetContext().get(), source->GetContext().get());
  EXPECT_TRUE(SameContext(copy->GetContext().get(), source->GetContext().get()));
  EXPECT_EQ(copy->Frame()->Bounds().Width(), 300);
  EXPECT_EQ(source->InstanceIndex(), 1);
  EXPECT_EQ(copy->InstanceIndex(), 2);
  EXPECT_EQ(fManager->ActiveChild(), copy);
}

TEST_F(Windows, CopyWithoutAnActiveWindowDoesNothing) {
  fManager->CopyChild();
  EXPECT_EQ(fManager->Frames().size(), 0u);
}

TEST_F(Windows, MovingBetweenSheets) {
  TZOBoard* board = fManager->ActiveBoard();
  TMDILayer* top = board->Item(0);
  TMDILayer* hidden = board->Append(QStringLiteral("Hidden"), 0);
  TFakeChild* window = Open(gOrders, ContextOf("ORDERS"));
  EXPECT_FALSE(fManager->MoveToLayer(nullptr, top));
  EXPECT_FALSE(fManager->MoveToLayer(window->Frame(), fSheet)); // already there
  EXPECT_TRUE(fManager->MoveToLayer(window->Frame(), top));
  EXPECT_EQ(window->Frame()->Layer(), top);
  // "On top" again takes it back to the active sheet.
  EXPECT_TRUE(fManager->MoveToLayer(window->Frame(), top));
  EXPECT_EQ(window->Frame()->Layer(), fSheet);
  // False does not mean that the window stayed: it was moved, but to a sheet that is not shown.
  // The result alone cannot tell a refusal from such a move.
  EXPECT_FALSE(fManager->MoveToLayer(window->Frame(), hidden));
  EXPECT_EQ(window->Frame()->Layer(), hidden);
  // Without an editor no new sheet is made.
  EXPECT_FALSE(fManager->MoveToLayer(window->Frame(), nullptr));

  // The window is on the hidden sheet by now, so fSheet is filled with 200 others and has no room
  // for it.
  while (fSheet->Count() < kMaxWindowsPerSheet)
    Open(gPlain, {}, true);
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrClose, QStringLiteral("Window can't be moved to specified sheet"));
  EXPECT_FALSE(fManager->MoveToLayer(window->Frame(), fSheet));
  ASSERT_EQ(dialogs.Questions().size(), 1u);
  EXPECT_EQ(dialogs.Questions()[0].Text,
            QStringLiteral("No more than 200 windows per sheet allowed."));
  EXPECT_EQ(window->Frame()->Layer(), hidden);
}

TEST_F(Windows, FailViewsUpdateAndLowResources) {
  fManager->LowResources(); // nothing open: nothing happens
  TFakeChild* one = Open(gPlain, {}, true);
  TFakeChild* two = Open(gPlain, {}, true);
  TFakeChild* three = Open(gPlain, {}, true);
  one->ViewID = 9;
  three->ViewID = 9;
  fManager->UpdateChildren();
  EXPECT_EQ(two->Updates, 1);
  fManager->FailViews(9);
  ASSERT_EQ(fManager->Frames().size(), 1u);
  EXPECT_EQ(fManager->Frames()[0]->Window(), two);
  Open(gPlain, {}, true);
  // Of the two open windows the newer one goes and the older one stays.
  fManager->LowResources();
  ASSERT_EQ(fManager->Frames().size(), 1u);
  EXPECT_EQ(fManager->Frames()[0]->Window(), two);
}

TEST_F(Windows, SelectingAFrameActivatesItsWindow) {
  TFakeChild* one = Open(gPlain, {}, true);
  Open(gPlain, {}, true);
  fManager->SelectFrame(one->Frame());
  EXPECT_EQ(one->Activations, 1);
  EXPECT_EQ(fManager->ActiveChild(), one);
}

TEST_F(Windows, ClosingTheDesktopStoresNothing) {
  Open(gOrders, ContextOf("ORDERS"));
  Open(gOrders, ContextOf("TRADES"));
  // The manager lives on after Clear(), so the zero counts come from Clear() itself. Progress is
  // one step for each of the two windows and a single finish.
  fManager->Clear();
  EXPECT_EQ(fManager->Frames().size(), 0u);
  EXPECT_EQ(TFakeChild::Alive, 0);
  EXPECT_EQ(fHost.ProgressLog.Total, 2);
  EXPECT_EQ(fHost.ProgressLog.Steps, 2);
  EXPECT_EQ(fHost.ProgressLog.Finishes, 1);
}

TEST_F(Windows, AFocusedWindowFreedBeforeItWasShownLeavesNoActiveFrame) {
  TFakeChild* shown = Open(gPlain, {}, true);
  // AppendChild without Display() leaves the window unshown, yet its frame can take the focus.
  // Freeing it must pass the active place to the window that is shown, not leave a pointer to the
  // freed frame.
  TBaseChild* hidden = fManager->AppendChild(&gPlain, {}, {}, true);
  hidden->Frame()->SetFocus();
  ASSERT_EQ(fManager->ActiveFrame(), hidden->Frame());
  hidden->Frame()->Free();
  EXPECT_NE(fManager->ActiveFrame(), nullptr);
  EXPECT_EQ(fManager->ActiveChild(), shown);
}

TEST_F(Windows, MovingToANewSheetAsksForIt) {
  TFakeChild* window = Open(gPlain, {}, true);
  int asked = 0;
  SetLayerEditor([&](TMDIManager&, TMDIBoard* board, int index) -> TMDILayer* {
    ++asked;
    EXPECT_EQ(index, -1);
    return board->Append(QStringLiteral("Asked for"), 0);
  });
  EXPECT_FALSE(fManager->MoveToLayer(window->Frame(), nullptr)); // moved, to a hidden sheet
  // The editor is set globally and refers to the local counter, so it is removed before the test
  // ends; MovingBetweenSheets also counts on no editor being set.
  SetLayerEditor({});
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(window->Frame()->Layer()->Caption(), QStringLiteral("Asked for"));
}
