// The window base: caption and number, the out-of-view rule, the "Position" element in the
// three layout modes, display and activation, the header menu, and the class registry.

#include "MDIFixture.h"
#include "tests/support/XmlCompare.h"

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// Opens fake windows through a real TMDIManager and checks what reaches their frames, since a
// child passes its caption, state and bounds on to its frame. The layout tests write or load small
// XML elements in modes that differ in what they save and restore. The rule functions and the
// class registry are tested without a manager. The position offset, the layout error handler and
// the registry are shared by the whole process, so tests that change them reset or clear them
// before they end.
TBaseChildClass gPlain = FakeClass(QStringLiteral("Plain"));
TBaseChildClass gNoNumber = FakeClass(QStringLiteral("NoNumber"), {cbNoInstanceIndex});

class ChildBase : public ::testing::Test {
 protected:
  void SetUp() override {
    Bind(gPlain, false);
    Bind(gNoNumber, false);
    fManager = MakeManager(fHost);
    fManager->Empty();
  }

  // The window is appended but not yet displayed; tests that need it placed or active call
  // Display() or Activate() themselves.
  TFakeChild* Open(const TBaseChildClass& clazz = gPlain) {
    return Fake(fManager->AppendChild(&clazz, {}, {}, true));
  }

  TFakeHost fHost;
  std::unique_ptr<TMDIManager> fManager;
};

TXmlDocument Parse(const char* text) {
  return TXmlDocument::LoadFromString(QString::fromUtf8(text));
}

} // namespace

TEST(ChildRules, CaptionText) {
  EXPECT_EQ(ChildCaptionText(QStringLiteral("Orders"), 2, {}), QStringLiteral("Orders: 2"));
  // Number 0 means that there is none, and cbNoInstanceIndex hides the number even when one is
  // set.
  EXPECT_EQ(ChildCaptionText(QStringLiteral("Orders"), 0, {}), QStringLiteral("Orders"));
  EXPECT_EQ(ChildCaptionText(QStringLiteral("Orders"), 2, {cbNoInstanceIndex}),
            QStringLiteral("Orders"));
}

TEST(ChildRules, OutOfView) {
  const TRect parent(0, 0, 1000, 800);
  struct Case {
    TRect frame;
    bool keepInside;
    bool out;
  };
  // Without keepInside a frame is out when its area is more than four times its visible part. At x
  // = 1000 it only touches the edge and nothing is visible. At x = -10, 90 by 100 remain and 10000
  // <= 4 * 9000, so it is in view; keepInside makes the same frame out, because then no overhang
  // is accepted.
  const Case cases[] = {
      // 20 by 20 of 100 by 100 inside: 10000 > 4 * 400.
      {TRect::Bounds(980, 780, 100, 100), false, true},
      // 60 by 60 inside: 10000 <= 4 * 3600.
      {TRect::Bounds(940, 740, 100, 100), false, false},
      // Exactly a quarter inside (50 by 50) is still in view.
      {TRect::Bounds(950, 750, 100, 100), false, false},
      {TRect::Bounds(1000, 0, 100, 100), false, true},
      {TRect::Bounds(-10, 0, 100, 100), false, false},
      {TRect::Bounds(-10, 0, 100, 100), true, true},
      {TRect::Bounds(0, 0, 100, 100), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frame.Left << "," << c.frame.Top << " " << c.keepInside);
    EXPECT_EQ(IsRectOutOfView(c.frame, parent, c.keepInside), c.out);
  }
}

TEST_F(ChildBase, CaptionAndNumberReachTheFrame) {
  TFakeChild* window = Open();
  window->SetCaption(QStringLiteral("Orders"));
  window->SetInstanceIndex(2);
  EXPECT_EQ(window->Frame()->Caption(), QStringLiteral("Orders: 2"));
  // The same caption again leaves the frame alone.
  window->Frame()->SetCaption(QStringLiteral("touched"));
  // Had the caption been applied again, the frame would read "Orders: 2"; the text set directly on
  // the frame survives because an unchanged caption goes no further.
  window->SetCaption(QStringLiteral("Orders"));
  EXPECT_EQ(window->Frame()->Caption(), QStringLiteral("touched"));

  TFakeChild* plain = Open(gNoNumber);
  plain->SetCaption(QStringLiteral("Quotes"));
  plain->SetInstanceIndex(3);
  EXPECT_EQ(plain->Frame()->Caption(), QStringLiteral("Quotes"));
}

TEST_F(ChildBase, PositionInEachMode) {
  TFakeChild* window = Open();
  window->Code = QStringLiteral("ORDERS");
  // This rectangle is the one saved although the frame is maximized next; the state goes into an
  // attribute of its own.
  window->Frame()->SetBounds(TRect::Bounds(10, 20, 300, 200));
  window->Frame()->SetStatus(wsMaximized);
  window->Frame()->HeaderVisible = false;
  window->Frame()->HeaderPosition = hpLeft;
  window->Frame()->HeaderTiny = true;
  window->SetInstanceIndex(2);

  struct Case {
    TLayoutMode mode;
    const char* golden;
  };
  // lmComplete writes everything, lmLastUsed leaves out the instance number, and lmTemplate keeps
  // only the size, without code, place, state or header.
  const Case cases[] = {
      {lmComplete,
       R"(<Plain Code="ORDERS"><Position x="10" y="20" w="300" h="200" )"
       R"(maximized="1" header="hide" align="left" tiny="1"/><Instance>2</Instance></Plain>)"},
      {lmLastUsed, R"(<Plain Code="ORDERS"><Position x="10" y="20" w="300" h="200" )"
                   R"(maximized="1" header="hide" align="left" tiny="1"/></Plain>)"},
      {lmTemplate, R"(<Plain keep="1"><Position w="300" h="200"/></Plain>)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    TXmlDocument written(QStringLiteral("Plain"));
    // Leftovers to show what a save clears: the old child element goes in each mode, while the
    // foreign attribute survives only in lmTemplate.
    written.DocumentElement().SetAttribute(QStringLiteral("keep"), QStringLiteral("1"));
    written.DocumentElement().AppendChild(QStringLiteral("Old"));
    window->SaveLayout(written.DocumentElement(), c.mode);
    const TXmlDocument golden = Parse(c.golden);
    EXPECT_EQ(XmlDifference(written.DocumentElement(), golden.DocumentElement()), "");
  }
}

TEST_F(ChildBase, PositionOffsetMovesTheSavedRectangle) {
  TFakeChild* window = Open();
  window->Frame()->SetBounds(TRect::Bounds(10, 20, 300, 200));
  // The offset is added to the saved place only: 10 + 16 = 26 and 20 + 16 = 36, with the width
  // still 300.
  SetPositionOffset(TPoint(16, 16));
  TXmlDocument written(QStringLiteral("Plain"));
  window->SaveLayout(written.DocumentElement(), lmLastUsed);
  // Put back at once, or positions saved by later tests would be shifted too.
  SetPositionOffset(TPoint(0, 0));
  const TXmlNode position = written.DocumentElement().Child(QStringLiteral("Position"));
  EXPECT_EQ(position.IntAttribute(QStringLiteral("x")), 26);
  EXPECT_EQ(position.IntAttribute(QStringLiteral("y")), 36);
  EXPECT_EQ(position.IntAttribute(QStringLiteral("w")), 300);
}

TEST_F(ChildBase, LoadingStatesAndPlaces) {
  const TXmlDocument maximized =
      Parse(R"(<Plain><Position x="5" y="6" w="300" h="200" maximized="1" align="left"/>)"
            R"(<Instance>4</Instance></Plain>)");
  const TXmlDocument minimized =
      Parse(R"(<Plain><Position x="5" y="6" w="300" h="200" minimized="1"/></Plain>)");
  // Both modes restore the maximized state, the header side and the place; only lmComplete also
  // takes the instance number, so the other one stays at 0.
  for (TLayoutMode mode : {lmComplete, lmLastUsed}) {
    TFakeChild* window = Open();
    window->LoadLayout(maximized.DocumentElement(), mode);
    EXPECT_EQ(window->Frame()->Status(), wsMaximized);
    EXPECT_EQ(window->Frame()->HeaderPosition, hpLeft);
    EXPECT_EQ(window->Frame()->GetLocation(), TPoint(5, 6));
    EXPECT_EQ(window->InstanceIndex(), mode == lmComplete ? 4 : 0);
    TFakeChild* other = Open();
    other->LoadLayout(minimized.DocumentElement(), mode);
    // A window saved as minimized comes back normal.
    EXPECT_EQ(other->Frame()->Status(), wsNormal);
  }
  TFakeChild* templated = Open();
  // It took the open windows' layout; put it back to a plain frame.
  templated->Frame()->SetStatus(wsNormal);
  templated->Frame()->HeaderPosition = hpTop;
  // Forgets the location so that the last check can tell whether loading a template sets one;
  // SetBounds() below does not.
  templated->Frame()->ResetLocation();
  templated->Frame()->SetBounds(TRect::Bounds(50, 60, 100, 100));
  templated->LoadLayout(maximized.DocumentElement(), lmTemplate);
  EXPECT_EQ(templated->Frame()->Status(), wsNormal);
  EXPECT_EQ(templated->Frame()->HeaderPosition, hpTop);
  // Only the size is taken from the element: 100 by 100 becomes 300 by 200, while the saved place
  // (5, 6), the state and the header side are ignored.
  EXPECT_EQ(templated->Frame()->Bounds(), TRect::Bounds(50, 60, 300, 200));
  EXPECT_FALSE(templated->Frame()->HasLocation());
}

TEST_F(ChildBase, MissingInstanceKeepsTheNumber) {
  TFakeChild* window = Open();
  window->SetInstanceIndex(3);
  TXmlDocument saved(QStringLiteral("Plain"));
  // Saving with number 0 writes no "Instance" element, which gives the input for the load below.
  window->SetInstanceIndex(0);
  window->SaveLayout(saved.DocumentElement(), lmComplete);
  EXPECT_FALSE(saved.DocumentElement().Child(QStringLiteral("Instance")));
  window->SetInstanceIndex(3);
  window->LoadLayout(saved.DocumentElement(), lmComplete);
  // A missing element means "leave as it is"; reading it as 0 would wipe the number.
  EXPECT_EQ(window->InstanceIndex(), 3);
}

TEST_F(ChildBase, SnapToTheParentEdges) {
  // The sheet's work area is 1000 by 800.
  struct Case {
    const char* position;
    int width;
    int height;
  };
  // A snapped window is resized to reach the sheet's edge if the room from its left or top to that
  // edge is more than a quarter of the saved size. In the first case the room is 1000 - 100 = 900,
  // well over 75, so the width becomes 900. In the second it is 800 - 700 = 100, also over 75, so
  // the height shrinks from 300 to 100.
  const Case cases[] = {
      {R"(<Plain><Position x="100" y="0" w="300" h="100" snapright="1"/></Plain>)", 900, 100},
      {R"(<Plain><Position x="100" y="700" w="300" h="300" snapbottom="1"/></Plain>)", 300, 100},
      // 100 units below of 400 are exactly a quarter: the height stays.
      {R"(<Plain><Position x="100" y="700" w="300" h="400" snapbottom="1"/></Plain>)", 300, 400},
      // 50 units left of 300 are not more than a quarter: the width stays.
      {R"(<Plain><Position x="950" y="0" w="300" h="100" snapright="1"/></Plain>)", 300, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    TFakeChild* window = Open();
    window->LoadLayout(Parse(c.position).DocumentElement(), lmComplete);
    EXPECT_EQ(window->Frame()->Bounds().Width(), c.width);
    EXPECT_EQ(window->Frame()->Bounds().Height(), c.height);
  }
}

TEST_F(ChildBase, FailingLayoutIsReportedAndTheWindowStays) {
  std::vector<QString> reported;
  // The handler receives the exception raised inside the load, and LoadLayout() returns normally
  // to its caller.
  SetLayoutErrorHandler(
      [&](const std::exception& error) { reported.push_back(QString::fromUtf8(error.what())); });
  TFakeChild* window = Open();
  window->LoadLayout(Parse(R"(<Plain fail="1"/>)").DocumentElement(), lmComplete);
  // The handler refers to the local `reported`, so it must be removed before this test returns.
  SetLayoutErrorHandler({});
  EXPECT_EQ(reported, std::vector<QString>({QStringLiteral("broken layout")}));
  EXPECT_TRUE(fManager->Snapping().Enabled() == false); // the fixture's state came back
  EXPECT_EQ(TFakeChild::Alive, 1);
}

TEST_F(ChildBase, DisplayPlacesOutOfViewWindowsAndFocusesOnce) {
  TFakeChild* first = Open();
  // Far outside the sheet of 1000 by 800, so no part of the window is visible.
  first->Frame()->SetLocation(5000, 5000);
  first->Display();
  // Out of view: placed anew by the sheet's cascade.
  EXPECT_EQ(first->Frame()->Bounds().TopLeft(), TPoint(0, 0));
  EXPECT_EQ(fManager->ActiveFrame(), first->Frame());
  TFakeChild* second = Open();
  second->Display();
  EXPECT_EQ(fManager->ActiveFrame(), second->Frame());
  // A repeated Display() is counted but does not take the focus back from the second window.
  first->Display();
  EXPECT_EQ(fManager->ActiveFrame(), second->Frame());
  EXPECT_EQ(first->DisplayCount(), 2);
}

TEST_F(ChildBase, ActivateRepairsTheFrame) {
  TFakeChild* window = Open();
  window->Display();
  // An empty rectangle above the sheet's top edge, minimized next: three things for Activate() to
  // put right.
  window->Frame()->SetBounds(TRect(10, -30, 10, -30));
  window->Frame()->SetStatus(wsMinimized);
  // The frame is restored, moved down from -30 to 0, given 200 by 100 in place of its zero size,
  // and flashed once.
  window->Activate({});
  EXPECT_EQ(window->Frame()->Status(), wsNormal);
  EXPECT_EQ(window->Frame()->Bounds().Top, 0);
  EXPECT_EQ(window->Frame()->Bounds().Width(), 200);
  EXPECT_EQ(window->Frame()->Bounds().Height(), 100);
  EXPECT_EQ(window->Frame()->Flashes, 1);
}

TEST_F(ChildBase, HeaderMenu) {
  TFakeChild* window = Open();
  TZOFrame& frame = *window->Frame();
  THeaderChecks checks = CaptionMenuChecks(frame);
  EXPECT_TRUE(checks.Top);
  // Top, Left and Hide act as one choice, with one of them checked at a time in these steps, while
  // Tiny is a switch of its own.
  EXPECT_FALSE(checks.Left || checks.Hide || checks.Tiny);
  ApplyHeaderChoice(frame, hcHide);
  checks = CaptionMenuChecks(frame);
  EXPECT_TRUE(checks.Hide);
  EXPECT_FALSE(checks.Top);
  frame.SetStatus(wsMinimized);
  // Choosing a side does more than move the header: it shows the hidden header again and restores
  // the minimized frame.
  ApplyHeaderChoice(frame, hcLeft);
  EXPECT_EQ(frame.Status(), wsNormal);
  EXPECT_TRUE(CaptionMenuChecks(frame).Left);
  ApplyHeaderChoice(frame, hcTiny);
  EXPECT_TRUE(frame.HeaderTiny);
  // The same choice again turns Tiny off.
  ApplyHeaderChoice(frame, hcTiny);
  EXPECT_FALSE(frame.HeaderTiny);
}

TEST(ChildRegistry, Lookups) {
  // Starts from an empty registry, whatever was registered before this test.
  ClearChildFactories();
  TBaseChildClass browse = FakeClass(QStringLiteral("Browse"));
  TBaseChildClass orders = FakeClass(QStringLiteral("Browse"));
  orders.Parent = &browse;
  TBaseChildClass other = FakeClass(QStringLiteral("Browse"));
  TBaseChildClass chart = FakeClass(QStringLiteral("Chart"));
  TBaseChildClass abstract = FakeClass(QString());
  TBaseChildClass unknown = FakeClass(QStringLiteral("Unknown"));

  RegisterFactory(browse);
  RegisterFactory(chart);
  RegisterFactory(other); // the name is taken: nothing changes
  RegisterFactory(abstract);
  RegisterChild(browse, QStringLiteral("ORDERS"), orders);
  RegisterChild(browse, QStringLiteral("ORDERS"), other); // the first class stays

  // Factory names are found whatever the case, and an unknown name gives null instead of an
  // exception.
  EXPECT_EQ(GetChildFactory(QStringLiteral("browse")), &browse);
  EXPECT_EQ(GetChildFactory(QStringLiteral("BROWSE")), &browse);
  EXPECT_EQ(GetChildFactory(QStringLiteral("Grid")), nullptr);
  EXPECT_EQ(&GetChildClass(browse, QStringLiteral("ORDERS")), &orders);
  // Codes compare exactly; an unmapped code gives the factory.
  EXPECT_EQ(&GetChildClass(browse, QStringLiteral("orders")), &browse);
  // A class without a name stands for itself when a code is asked for, whereas a named class that
  // was never registered throws, as `unknown` does below.
  EXPECT_EQ(&GetChildClass(abstract, QStringLiteral("ORDERS")), &abstract);
  // This lookup goes by the code alone, with no factory given, and a code that is not found
  // throws.
  EXPECT_EQ(&FindChildClass(QStringLiteral("ORDERS")), &orders);
  EXPECT_TRUE(orders.InheritsFrom(browse));
  EXPECT_FALSE(browse.InheritsFrom(orders));

  try {
    RegisterChild(unknown, QStringLiteral("X"), chart);
    FAIL();
  } catch (const EListError& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Factory for Unknown not found"));
  }
  EXPECT_THROW(GetChildClass(unknown, QStringLiteral("X")), EListError);
  try {
    FindChildClass(QStringLiteral("TRADES"));
    FAIL();
  } catch (const EAssertionFailed& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Factory info with code TRADES not found"));
  }
  // The registry holds pointers to the classes declared in this test, so it is emptied before they
  // go out of scope.
  ClearChildFactories();
}
