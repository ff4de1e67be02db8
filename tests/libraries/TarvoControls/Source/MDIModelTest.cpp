// The window system without widgets: boards, layers and windows over fake panels and
// views, checked through the events the system sends.

#include "libraries/TarvoControls/Source/MDIModel.h"

#include "Platform/Rtl/Exception.h"
#include "tests/support/FakeUiServices.h"

#include <QObject>
#include <gtest/gtest.h>
#include <map>
#include <random>

namespace {

class TFakePanel;

// A window view with no widget behind it. It stores what the model sets, and a test plays the
// window system by writing State or ActivityNow directly.
class TFakeView : public IMDIFrameView {
 public:
  explicit TFakeView(TMDIFrame& frame) : fFrame(frame) {}
  TRect Bounds() const override { return fBounds; }
  // Adjust may rewrite the proposed rectangle in place, for snapping or a maximised window, and
  // only its result is stored. Bounds can therefore differ from what was asked for.
  void SetBounds(const TRect& bounds) override {
    TRect proposed = bounds;
    fFrame.Adjust(proposed);
    fBounds = proposed;
  }
  bool Visible() const override { return fVisible; }
  void SetVisible(bool visible) override { fVisible = visible; }
  void SetPanel(IMDIPanel* panel) override { Panel = panel; }
  void SetInterior(QObject* interior) override { Interior = interior; }
  TWindowState Status() const override { return State; }
  THeaderPosition HeaderPosition() const override { return hpTop; }
  bool Resizing() const override { return false; }
  TActivity Activity() const override { return ActivityNow; }
  void SetCaption(const QString&) override {}

  IMDIPanel* Panel = nullptr;
  QObject* Interior = nullptr;
  TWindowState State = wsNormal;
  TActivity ActivityNow = acInactive;

 private:
  TMDIFrame& fFrame;
  // The size a window has until bounds are set: one displayed at (300, 200) covers (300, 200, 500,
  // 300).
  TRect fBounds{0, 0, 200, 100};
  bool fVisible = false;
};

// Serves in both roles: built without an argument it is a board's panel, built with one it is a
// layer's panel that refers back to its board's.
class TFakePanel : public IMDIPanel {
 public:
  explicit TFakePanel(const TFakePanel* board = nullptr) : fBoard(board) {}
  // A layer's panel has no area of its own to report, so changing Area on the board's panel
  // changes the work area of its layers at once.
  TRect WorkArea() const override { return fBoard ? fBoard->Area : Area; }
  bool Visible() const override { return fVisible; }
  void SetVisible(bool visible) override { fVisible = visible; }
  TAlphaColor Color() const override { return fColor; }
  void SetColor(TAlphaColor color) override { fColor = color; }
  std::unique_ptr<IMDIPanel> CreateLayerPanel() override {
    // The layer's panel keeps a plain pointer to this one, so this one has to outlive its use. It
    // starts hidden; activating the layer is what shows it.
    auto panel = std::make_unique<TFakePanel>(this);
    panel->fVisible = false;
    return panel;
  }
  std::unique_ptr<IMDIFrameView> CreateFrameView(TMDIFrame& frame) override {
    return std::make_unique<TFakeView>(frame);
  }

  // The snapping and resizing tests count from these edges: right is 800, bottom is 600.
  TRect Area{0, 0, 800, 600};

 private:
  const TFakePanel* fBoard;
  bool fVisible = true;
  TAlphaColor fColor = 0xFF203040;
};

// The interior is a real object because displaying a window whose child has none raises an
// assertion. SetFrame keeps the frame so that a test can check the link back.
class TFakeChild : public IMDIChild {
 public:
  QObject* Interior() override { return &fInterior; }
  void SetFrame(TMDIFrame* frame) override { Frame = frame; }
  TMDIFrame* Frame = nullptr;

 private:
  QObject fInterior;
};

// One event reduced to its indices, with -1 for a level the event does not concern: a new first
// board is {mdiBoardInsert, 0, -1, -1}. The defaulted comparison lets whole logs be compared as
// vectors.
struct TLogged {
  TMDIEventType Event;
  int Board;
  int Layer;
  int Frame;
  friend bool operator==(const TLogged&, const TLogged&) = default;
};

// Found by GoogleTest through the argument's namespace, so a failed comparison prints readable
// entries instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const TLogged& e) {
  return out << "{" << int(e.Event) << ", " << e.Board << ", " << e.Layer << ", " << e.Frame << "}";
}

class TRecorder : public IMDIObserver {
 public:
  void MDIEvent(const TMDIEvent& event) override {
    Log.push_back({event.Event, event.Board, event.Layer, event.Frame});
  }
  // Hands the log over and leaves an empty one, so an expectation covers only what was sent since
  // the previous call. Tests also call it just to drop the events of their preparation.
  std::vector<TLogged> Take() { return std::exchange(Log, {}); }
  std::vector<TLogged> Log;
};

class MDIModel : public ::testing::Test {
 protected:
  // The scope installs the fake key state, while fHeld keeps a pointer to it so that a test can
  // hold keys down. fHeld is assigned inside the initialiser of fKeyScope, which works because
  // fKeyScope is declared after it.
  MDIModel() : fKeyScope(&SetModifierKeys, fHeld = new tt_test::TFakeModifierKeys) {
    fSystem.Attach(&fRecorder);
  }
  // Members are destroyed in reverse order, so the recorder goes before the system. Detaching here
  // keeps the system from sending its closing events to a destroyed observer.
  ~MDIModel() override { fSystem.Detach(&fRecorder); }

  // The system takes ownership of the panel, so its address is noted first. Tests use fPanels to
  // change the area or the resized mark of a panel the board holds.
  TMDIBoard* AddBoard() {
    auto panel = std::make_unique<TFakePanel>();
    TFakePanel* raw = panel.get();
    TMDIBoard* board = fSystem.Append(std::move(panel));
    fPanels[board] = raw;
    return board;
  }
  // Held by pointer, so a returned reference stays valid when the vector grows. The index is the
  // order of creation, which WorkingCopyAndAssign uses to find k2's child.
  TFakeChild& NewChild() { return *fChildren.emplace_back(std::make_unique<TFakeChild>()); }
  // Valid for windows on boards with a fake panel, since their views come from
  // TFakePanel::CreateFrameView.
  static TFakeView& ViewOf(TMDIFrame* frame) { return static_cast<TFakeView&>(*frame->View()); }

  tt_test::TFakeModifierKeys* fHeld;
  TMDISystem fSystem;
  TRecorder fRecorder;
  std::map<TMDIBoard*, TFakePanel*> fPanels;
  std::vector<std::unique_ptr<TFakeChild>> fChildren;

 private:
  tt_test::ServiceScope<IModifierKeys> fKeyScope;
};

} // namespace

TEST_F(MDIModel, BoardRemovalKeepsActive) {
  TMDIBoard* only = AddBoard();
  // Adding a board does not activate it.
  EXPECT_EQ(fSystem.Active(), -1);
  fSystem.SetActive(0);
  fRecorder.Take();
  // The switch to -1 is sent while the board is still there, and the removal after it.
  fSystem.FreeBoard(only);
  EXPECT_EQ(fRecorder.Take(),
            (std::vector<TLogged>{{mdiBoardSwitch, -1, -1, -1}, {mdiBoardRemove, 0, -1, -1}}));

  TMDIBoard* first = AddBoard();
  AddBoard();
  TMDIBoard* third = AddBoard();
  fSystem.SetActive(0);
  fSystem.SetActive(0); // unchanged: nothing sent
  fRecorder.Take();
  // Three boards, 0 active: the switch names 1 while the old board still exists, and after the
  // removal the same board is named again by its new index 0. An index in an event thus fits the
  // list as it stands at that moment.
  fSystem.FreeBoard(first);
  EXPECT_EQ(fRecorder.Take(), (std::vector<TLogged>{{mdiBoardSwitch, 1, -1, -1},
                                                    {mdiBoardRemove, 0, -1, -1},
                                                    {mdiBoardSwitch, 0, -1, -1}}));
  EXPECT_EQ(fSystem.Active(), 0);
  fSystem.FreeBoard(third); // after the active one: no switch
  EXPECT_EQ(fRecorder.Take(), (std::vector<TLogged>{{mdiBoardRemove, 1, -1, -1}}));
  EXPECT_EQ(fSystem.Count(), 1);
}

TEST_F(MDIModel, ObserversAttachTwiceAndDetachDuringDispatch) {
  TRecorder second;
  fSystem.Attach(&second);
  fSystem.Attach(&second);
  AddBoard();
  // One insertion, two registrations: the observer is called twice.
  EXPECT_EQ(second.Log.size(), 2u);

  // An observer that detaches itself and the next one while it is called.
  struct TLeaver : IMDIObserver {
    TMDISystem* fSystem = nullptr;
    IMDIObserver* Other = nullptr;
    int Calls = 0;
    // A Detach takes away one registration, and the other observer was attached twice, hence two
    // calls for it. The list shrinks while the system is walking it, and the observers removed
    // here must not be called any more for this event.
    void MDIEvent(const TMDIEvent&) override {
      ++Calls;
      fSystem->Detach(this);
      fSystem->Detach(Other);
      fSystem->Detach(Other);
    }
  } leaver;
  // The fixture's own recorder has to leave too, or HasObservers could not become false.
  fSystem.Detach(&fRecorder);
  leaver.fSystem = &fSystem;
  leaver.Other = &second;
  fSystem.Attach(&leaver);
  AddBoard();
  EXPECT_EQ(leaver.Calls, 1);
  EXPECT_FALSE(fSystem.HasObservers());
  // Attached again, so that the fixture's destructor finds the registration it removes.
  fSystem.Attach(&fRecorder);
  EXPECT_TRUE(fSystem.HasObservers());
}

TEST_F(MDIModel, NewBoardAndLayerEvents) {
  TMDIBoard* board = AddBoard();
  EXPECT_EQ(fRecorder.Take(), (std::vector<TLogged>{{mdiBoardInsert, 0, -1, -1}}));
  // A board is born with layer 0, the on-top layer, which draws on the board's own panel and is
  // active at first. Sheets therefore start at index 1.
  ASSERT_EQ(board->Count(), 1);
  EXPECT_EQ(board->Item(0)->Caption(), "[AlwaysOnTop]");
  EXPECT_EQ(board->Item(0)->Icon(), -1);
  EXPECT_EQ(board->Item(0)->Panel(), board->Panel());
  EXPECT_EQ(board->Active(), 0);

  TMDILayer* sheet = board->Append(QStringLiteral("Sheet"), 3);
  EXPECT_FALSE(sheet->Panel()->Visible());
  // Setting the caption it already has sends nothing. Only the rename, the new colour and the
  // switch add to the insertion, which gives the four events expected below.
  sheet->SetCaption(QStringLiteral("Sheet"));
  sheet->SetCaption(QStringLiteral("Renamed"));
  board->SetColor(board->Color()); // the panel's colour: unchanged
  board->SetColor(0xFF00FF00);
  EXPECT_EQ(fPanels[board]->Color(), 0xFF00FF00u);
  board->SetActive(1);
  EXPECT_TRUE(sheet->Panel()->Visible());
  EXPECT_EQ(fRecorder.Take(), (std::vector<TLogged>{{mdiLayerInsert, 0, 1, -1},
                                                    {mdiLayerUpdate, 0, 1, -1},
                                                    {mdiBoardUpdate, 0, -1, -1},
                                                    {mdiLayerSwitch, 0, 1, -1}}));
}

TEST_F(MDIModel, LayerRemovalStepsTheActiveLayer) {
  TMDIBoard* board = AddBoard();
  for (int i = 1; i <= 3; ++i)
    board->Append(QString::number(i), i);
  board->SetActive(3);
  fRecorder.Take();
  // The new active layer 2 lies before the removed one, so its index does not shift and one switch
  // is enough.
  board->Delete(3); // the active last of four: the previous one
  EXPECT_EQ(fRecorder.Take(),
            (std::vector<TLogged>{{mdiLayerSwitch, 0, 2, -1}, {mdiLayerRemove, 0, 3, -1}}));
  EXPECT_EQ(board->Active(), 2);

  board->SetActive(1); // three layers, the active one is 1: layer 2, shifted to 1
  fRecorder.Take();
  // The id identifies the layer after its index has changed from 2 to 1.
  const QUuid second = board->Item(2)->LayerID();
  board->Delete(1);
  EXPECT_EQ(fRecorder.Take(), (std::vector<TLogged>{{mdiLayerSwitch, 0, 2, -1},
                                                    {mdiLayerRemove, 0, 1, -1},
                                                    {mdiLayerSwitch, 0, 1, -1}}));
  EXPECT_EQ(board->Item(1)->LayerID(), second);

  // Layer 0 can neither be deleted nor moved, no sheet can take its place, and an index past the
  // end is ignored. None of these calls raises an error or sends an event.
  board->Delete(0);
  board->MoveTo(0, 1);
  board->MoveTo(1, 0);
  board->Delete(5);
  EXPECT_TRUE(fRecorder.Take().empty());
  board->Delete(1); // two layers, layer 1 active: back to layer 0
  EXPECT_EQ(board->Active(), 0);
  EXPECT_EQ(board->Count(), 1);
}

TEST_F(MDIModel, MoveKeepsTheActiveLayer) {
  TMDIBoard* board = AddBoard();
  for (int i = 1; i <= 3; ++i)
    board->Append(QString::number(i), i);
  board->SetActive(2);
  TMDILayer* active = board->Item(2);
  fRecorder.Take();
  // The order 0, 1, 2, 3 becomes 0, 2, 3, 1. The active layer stays the same object but slides
  // from index 2 to 1, so a switch is sent to tell observers the new index.
  board->MoveTo(1, 3);
  EXPECT_EQ(board->Item(board->Active()), active);
  EXPECT_EQ(fRecorder.Take(), (std::vector<TLogged>{{mdiLayerRemove, 0, 1, -1},
                                                    {mdiLayerInsert, 0, 3, -1},
                                                    {mdiLayerSwitch, 0, 1, -1}}));
}

TEST_F(MDIModel, WindowsInCreationAndRecentOrder) {
  TMDIBoard* board = AddBoard();
  TMDILayer* sheet = board->Append(QStringLiteral("S"), 0);
  fRecorder.Take();
  TMDIFrame* a = sheet->Append(&NewChild());
  TMDIFrame* b = sheet->Append(&NewChild());
  TMDIFrame* c = sheet->Append(&NewChild());
  // Appending puts a window at the end of the creation order and at the front of the recent order,
  // but does not activate it: there is no mdiFrameSwitch.
  EXPECT_EQ(fRecorder.Take(),
            (std::vector<TLogged>{
                {mdiFrameInsert, 0, 1, 0}, {mdiFrameInsert, 0, 1, 1}, {mdiFrameInsert, 0, 1, 2}}));
  EXPECT_EQ((std::vector{sheet->Item(0), sheet->Item(1), sheet->Item(2)}), (std::vector{a, b, c}));
  EXPECT_EQ((std::vector{sheet->MRU(0), sheet->MRU(1), sheet->MRU(2)}), (std::vector{c, b, a}));
  EXPECT_EQ(ViewOf(a).Panel, sheet->Panel());
  EXPECT_EQ(static_cast<TFakeChild*>(a->Child())->Frame, a);

  sheet->SetActiveFrame(a); // MRU a, c, b
  sheet->SetActiveFrame(b); // MRU b, a, c
  fRecorder.Take();
  b->Free(); // the active one: the most recent remaining (a) takes over
  // For windows the removal comes first and the switch after it, the reverse of boards and layers,
  // so the switch already uses the new indices.
  EXPECT_EQ(fRecorder.Take(),
            (std::vector<TLogged>{{mdiFrameRemove, 0, 1, 1}, {mdiFrameSwitch, 0, 1, 0}}));
  sheet->SetActiveFrame(c);
  fRecorder.Take();
  a->Free(); // before the active one: the index shifts
  // Window c stays active throughout; the switch only reports that it moved from index 1 to 0.
  EXPECT_EQ(fRecorder.Take(),
            (std::vector<TLogged>{{mdiFrameRemove, 0, 1, 0}, {mdiFrameSwitch, 0, 1, 0}}));
  c->Free();
  // With the last window gone the active index is -1.
  EXPECT_EQ(fRecorder.Take(),
            (std::vector<TLogged>{{mdiFrameRemove, 0, 1, 0}, {mdiFrameSwitch, 0, 1, -1}}));
  EXPECT_THROW(sheet->Append(nullptr), EAssertionFailed);
}

TEST_F(MDIModel, DisplayOpensOnceAndCascades) {
  TMDIBoard* board = AddBoard();
  TMDILayer* top = board->Item(0);
  TMDIFrame* frame = top->Append(&NewChild());
  fRecorder.Take();
  // The first call makes the window visible and sends mdiFrameOpened. The second finds it visible,
  // so it only applies the location set in between and uses it up, which is why HasLocation is
  // false afterwards.
  frame->Display();
  frame->SetLocation(300, 200);
  frame->Display(); // visible already: moved, nothing sent
  EXPECT_EQ(fRecorder.Take(), (std::vector<TLogged>{{mdiFrameOpened, 0, 0, 0}}));
  EXPECT_EQ(frame->Bounds(), TRect(300, 200, 500, 300));
  EXPECT_FALSE(frame->HasLocation());
  frame->Free();
  // A visible window is closed before it is removed. The windows of the previous test were never
  // displayed, so no mdiFrameClosed was sent for them.
  EXPECT_EQ(fRecorder.Take(),
            (std::vector<TLogged>{
                {mdiFrameClosed, 0, 0, 0}, {mdiFrameRemove, 0, 0, 0}, {mdiFrameSwitch, 0, 0, -1}}));

  TMDILayer* sheet = board->Append(QStringLiteral("S"), 0);
  std::vector<TPoint> cascade;
  cascade.reserve(9);
  // A call advances the sheet's cascade by 16 in both directions. The eighth place is 7 * 16 =
  // 112, and the ninth call starts again at 0.
  for (int i = 0; i < 9; ++i)
    cascade.push_back(sheet->NextPosition());
  EXPECT_EQ(cascade[1], TPoint(16, 16));
  EXPECT_EQ(cascade[7], TPoint(112, 112));
  EXPECT_EQ(cascade[8], TPoint(0, 0));

  struct TEmpty : IMDIChild {
    QObject* Interior() override { return nullptr; }
    void SetFrame(TMDIFrame*) override {}
  } empty;
  // A child without an interior can be appended; the assertion comes only when its window is
  // displayed.
  TMDIFrame* hollow = sheet->Append(&empty);
  EXPECT_THROW(hollow->Display(), EAssertionFailed);
}

TEST_F(MDIModel, ChildThatGoesIsSeen) {
  TMDIBoard* board = AddBoard();
  TMDILayer* sheet = board->Append(QStringLiteral("S"), 0);
  auto child = std::make_unique<TFakeChild>();
  TMDIFrame* frame = sheet->Append(child.get());
  EXPECT_EQ(board->FindFrame(child.get()), frame);
  // The dummy stands for the child in a lookup, so the frame is found through either.
  TMDIDummy dummy(child.get());
  EXPECT_EQ(board->FindFrame(&dummy), frame);
  child.reset();
  EXPECT_EQ(frame->Child(), nullptr);
  EXPECT_EQ(dummy.GetChild(), nullptr);
  // Both the frame and the dummy now have a null child. Two nulls must not count as a match, or a
  // dummy whose child has gone would find an unrelated empty window.
  EXPECT_EQ(board->FindFrame(&dummy), nullptr);
  frame->Free(); // detaching a child that has gone touches nothing
  EXPECT_EQ(sheet->Count(), 0);
}

TEST_F(MDIModel, VisitsAndGoBack) {
  TMDIBoard* board = AddBoard();
  TMDILayer* one = board->Append(QStringLiteral("1"), 0);
  board->Append(QStringLiteral("2"), 0);
  board->SetActive(1); // leaving layer 0 records nothing
  EXPECT_FALSE(board->CanGoBack());
  // Leaving sheet 1 for sheet 2 records a visit to sheet 1, which GoBack then returns to.
  board->SetActive(2);
  EXPECT_TRUE(board->CanGoBack());
  board->GoBack();
  EXPECT_EQ(board->Item(board->Active()), one);
  EXPECT_FALSE(board->CanGoBack()); // going back records nothing

  // Sheet 1 is active at the start and the loop begins with 2, so each of the 1001 calls is a real
  // switch and leaves a visit. The list must stop growing at its capacity.
  for (int i = 0; i < 1001; ++i)
    board->SetActive(i % 2 == 0 ? 2 : 1);
  EXPECT_EQ(board->Visits()->Count(), TVisitList::kCapacity);

  board->SetActive(1);
  board->SetActive(2);
  board->Delete(1); // its history goes with it
  // Ends because GoBack uses up visits and records none. With the deleted sheet's visits gone, the
  // remaining sheet, moved from index 2 to 1, is the only place left to return to.
  while (board->CanGoBack())
    board->GoBack();
  EXPECT_EQ(board->Active(), 1);
}

TEST_F(MDIModel, LayerIdsAndNames) {
  TMDIBoard* board = AddBoard();
  const QString braced = QStringLiteral("{6f9619ff-8b86-d011-b42d-00c04fc964ff}");
  // A valid GUID text becomes the layer's id and clears AutoID. The unreadable text further down
  // is no error: that layer gets a generated id, and AutoID tells the two cases apart.
  TMDILayer* given = board->Append(QStringLiteral("Given"), 0, braced);
  EXPECT_FALSE(given->AutoID());
  EXPECT_EQ(given->LayerID(), QUuid::fromString(braced));
  EXPECT_EQ(board->FindLayerID(braced), 1);
  TMDILayer* bad = board->Append(QStringLiteral("Bad"), 0, QStringLiteral("not a guid"));
  EXPECT_TRUE(bad->AutoID());
  EXPECT_FALSE(bad->LayerID().isNull());
  EXPECT_EQ(board->FindLayerID(QString()), -1);
  EXPECT_EQ(board->FindLayerID(QStringLiteral("{zz}")), -1);

  given->SetCaption(QString(35, u'x'));
  EXPECT_EQ(given->DisplayName(), QString(35, u'x'));
  // Up to 35 characters are shown whole. The 36th makes the name 32 characters plus three dots,
  // again 35 in all.
  given->SetCaption(QString(36, u'y'));
  EXPECT_EQ(given->DisplayName(), QString(32, u'y') + "...");
}

TEST_F(MDIModel, MaximisedWindowTakesTheWorkArea) {
  TMDIBoard* board = AddBoard();
  TMDILayer* sheet = board->Append(QStringLiteral("S"), 0);
  TMDIFrame* frame = sheet->Append(&NewChild());
  ViewOf(frame).State = wsMaximized;
  // The requested 40 by 40 rectangle is dropped: while the view reports wsMaximized, the window
  // takes the panel's whole work area.
  frame->SetBounds({10, 10, 50, 50});
  EXPECT_EQ(frame->Bounds(), TRect(0, 0, 800, 600));
  EXPECT_TRUE(frame->Anchors().Maximized);
}

TEST_F(MDIModel, SnappingFollowsHeldKeysAndAnchorsWindows) {
  TMDIBoard* board = AddBoard();
  TMDILayer* sheet = board->Append(QStringLiteral("S"), 0);
  board->SetActive(1);
  TMDIFrame* frame = sheet->Append(&NewChild());
  frame->SetBounds({100, 100, 300, 200});

  // Snapping now works only while exactly Ctrl is held. Without it a left edge at 11 stays; with
  // it 10 is pulled to the panel's edge at 0; with Ctrl and Shift together 9 stays.
  fSystem.Snapping().SnapKeys = {skCtrl};
  frame->SetBounds({11, 100, 211, 200}); // no Ctrl: not snapped
  EXPECT_EQ(frame->Bounds().Left, 11);
  fHeld->Hold(ssCtrl);
  frame->SetBounds({10, 100, 210, 200});
  EXPECT_EQ(frame->Bounds().Left, 0);
  fHeld->Hold(ssCtrl | ssShift);
  frame->SetBounds({9, 100, 209, 200});
  EXPECT_EQ(frame->Bounds().Left, 9);
  fHeld->Hold(0);
  // With no snap keys set and none held, snapping is active for the moves below.
  fSystem.Snapping().SnapKeys = {};

  // Dragged past the right edge: stops there and follows it.
  frame->SetBounds({700, 100, 900, 200});
  // The right edge would be at 900, 100 beyond the work area, so the window shifts left by 100 and
  // keeps its width of 200.
  EXPECT_EQ(frame->Bounds(), TRect(600, 100, 800, 200));
  EXPECT_TRUE(frame->Anchors().Right);

  // Moved with snapping off: the anchoring is stale until snapping comes back.
  const bool was = fSystem.Snapping().Switch(false);
  // Switch returns the previous state, which lets a caller restore it.
  EXPECT_TRUE(was);
  frame->SetBounds({100, 500, 300, 600});
  EXPECT_TRUE(frame->Anchors().Right);
  // Switching on recomputes the anchors without moving the window: its right edge at 300 is far
  // from 800, while its bottom at 600 lies on the panel's edge.
  fSystem.Snapping().Switch(true);
  EXPECT_EQ(frame->Bounds(), TRect(100, 500, 300, 600));
  EXPECT_FALSE(frame->Anchors().Right);
  EXPECT_TRUE(frame->Anchors().Bottom);

  // The board panel grows: anchored windows follow its edges, others stay.
  TMDIFrame* loose = sheet->Append(&NewChild());
  // Placed with snapping off, so it stands exactly at (200, 200), away from the edges and with
  // nothing to follow.
  fSystem.Snapping().Switch(false);
  loose->SetBounds({200, 200, 300, 300});
  fSystem.Snapping().Switch(true);
  TMDIFrame* wide = board->Item(0)->Append(&NewChild());
  wide->SetBounds({0, 0, 800, 48});
  // This window touches the left and the right edge, so it has to stretch with the panel instead
  // of moving.
  wide->UpdateAnchors();
  fPanels[board]->Area = {0, 0, 1000, 700};
  board->PanelResized(); // not marked resized: nothing moves
  EXPECT_EQ(frame->Bounds(), TRect(100, 500, 300, 600));
  // PanelResized acts only on a panel marked as resized and clears the mark, so a second call
  // would move nothing.
  fPanels[board]->WasResized = true;
  board->PanelResized();
  EXPECT_FALSE(fPanels[board]->WasResized);
  // The bottom edge moved from 600 to 700, so the window anchored there goes down by 100 and keeps
  // its size. The wide one grows from 800 to 1000 and keeps its height.
  EXPECT_EQ(frame->Bounds(), TRect(100, 600, 300, 700));
  EXPECT_EQ(loose->Bounds(), TRect(200, 200, 300, 300));
  EXPECT_EQ(wide->Bounds(), TRect(0, 0, 1000, 48));
}

TEST_F(MDIModel, WindowsSnapToTheOnTopLayerAndTheActiveSheet) {
  TMDIBoard* board = AddBoard();
  TMDILayer* sheet = board->Append(QStringLiteral("S"), 0);
  TMDILayer* hidden = board->Append(QStringLiteral("H"), 0);
  board->SetActive(1);
  // Only the top left corner is used; the size is the view's default of 200 by 100, and the
  // rectangles passed in are written to match it.
  auto place = [&](TMDILayer* layer, const TRect& bounds) {
    TMDIFrame* frame = layer->Append(&NewChild());
    frame->SetLocation(bounds.Left, bounds.Top);
    frame->Display();
    return frame;
  };
  TMDIFrame* onTop = place(board->Item(0), {400, 400, 600, 500});
  TMDIFrame* mate = place(sheet, {100, 100, 300, 200});
  place(hidden, {500, 100, 700, 200});
  TMDIFrame* moving = place(sheet, {300, 300, 500, 400});
  // The on-top layer's window comes first, then the other windows of the same sheet. The moving
  // window itself and those of the hidden sheet are left out.
  const std::vector<TRect> targets = sheet->SnapTargets(moving);
  EXPECT_EQ(targets, (std::vector<TRect>{onTop->Bounds(), mate->Bounds()}));
  // A window of the on-top layer snaps to the active sheet's windows.
  EXPECT_EQ(board->Item(0)->SnapTargets(onTop),
            (std::vector<TRect>{mate->Bounds(), moving->Bounds()}));
}

// A seeded run of inserts, deletes, moves and activations against a plain model of the
// same rules.
TEST_F(MDIModel, RandomOperationsMatchAReferenceModel) {
  // Items holds the windows in creation order and Order the same ones by recent use. Active is an
  // index into Items, or -1 when no window is active, which is possible even with windows present.
  struct TRefLayer {
    QUuid Id;
    std::vector<TMDIFrame*> Items;
    std::vector<TMDIFrame*> Order; // most recent first
    int Active = -1;
  };
  TMDIBoard* board = AddBoard();
  std::vector<TRefLayer> ref{{board->Item(0)->LayerID(), {}, {}, -1}};
  int refActive = 0;

  // SetActive accepts an index outside the list and uses the nearest valid one, so the model
  // clamps too. Choosing the layer already active must leave its active window alone, hence the
  // early return.
  auto refActivate = [&](int index) {
    index = std::clamp(index, 0, int(ref.size()) - 1);
    if (index == refActive)
      return;
    refActive = index;
    TRefLayer& layer = ref[size_t(index)];
    // Fake views never hold the focus: the sheet's most recent window takes over.
    if (index != 0 && !layer.Order.empty()) {
      TMDIFrame* recent = layer.Order.front();
      layer.Active =
          int(std::find(layer.Items.begin(), layer.Items.end(), recent) - layer.Items.begin());
    }
  };
  // The index is taken before the erase and compared with Active as it was then. With windows a,
  // b, c and c active at 2, removing a gives 1; removing c makes the most recent of the rest
  // active. If Active is -1 neither comparison holds and it stays -1.
  auto refRemoveFrame = [&](TRefLayer& layer, TMDIFrame* frame) {
    const int index =
        int(std::find(layer.Items.begin(), layer.Items.end(), frame) - layer.Items.begin());
    layer.Items.erase(layer.Items.begin() + index);
    std::erase(layer.Order, frame);
    if (layer.Items.empty()) {
      layer.Active = -1;
    } else if (index < layer.Active) {
      --layer.Active;
    } else if (index == layer.Active) {
      TMDIFrame* recent = layer.Order.front();
      layer.Active =
          int(std::find(layer.Items.begin(), layer.Items.end(), recent) - layer.Items.begin());
      std::rotate(layer.Order.begin(), layer.Order.begin(), layer.Order.begin() + 1);
    }
  };

  // The fixed seed repeats the same run each time. The generator's output is set by the standard
  // and the modulo replaces a library distribution, whose results may differ between libraries, so
  // a failing step number can be reproduced elsewhere.
  std::mt19937 random(20261231);
  auto pick = [&](int below) { return int(random() % unsigned(below)); };
  for (int step = 0; step < 2000; ++step) {
    SCOPED_TRACE(step);
    const int count = board->Count();
    switch (pick(7)) {
    case 0: { // insert a layer
      // From 1 to count: never before layer 0, and count itself appends.
      const int at = 1 + pick(count);
      TMDILayer* layer = board->Insert(at, QStringLiteral("L"), 0);
      // The new layer makes up its own id, so the model copies it from there.
      ref.insert(ref.begin() + at, TRefLayer{layer->LayerID(), {}, {}, -1});
      if (at <= refActive && refActive > 0)
        ++refActive; // the active layer's index shifts with it
      break;
    }
    case 1: { // delete a layer
      if (count < 2)
        break;
      const int at = 1 + pick(count - 1);
      // A replacement is chosen while the old indices still hold: the next layer, or the previous
      // one if the last is deleted. With three layers and 1 active, the model goes to 2, and the
      // erase below shifts that to 1.
      if (at == refActive) {
        const int n = count;
        if (n == 2 && at == 1)
          refActivate(0);
        else if (at < n - 1)
          refActivate(at + 1);
        else
          refActivate(at - 1 < 1 ? n - 1 : at - 1);
      }
      ref.erase(ref.begin() + at);
      if (at < refActive)
        --refActive;
      board->Delete(at);
      break;
    }
    case 2: { // move a layer
      // Layer 0 stays put, so a move needs at least two sheets.
      if (count < 3)
        break;
      const int from = 1 + pick(count - 1);
      const int to = 1 + pick(count - 1);
      // Removing and inserting shift the indices, so the active layer is remembered by id and
      // looked up afterwards. The target counts in the list after the removal: 1 to 3 in 0, 1, 2,
      // 3 gives 0, 2, 3, 1.
      const QUuid activeId = ref[size_t(refActive)].Id;
      TRefLayer moving = ref[size_t(from)];
      ref.erase(ref.begin() + from);
      ref.insert(ref.begin() + to, moving);
      for (size_t i = 0; i < ref.size(); ++i)
        if (ref[i].Id == activeId)
          refActive = int(i);
      board->MoveTo(from, to);
      break;
    }
    case 3: // activate a layer
    {
      // May be one past the last layer, to cover the clamping.
      const int target = pick(count + 1);
      refActivate(target);
      board->SetActive(target);
    } break;
    case 4: { // append a window
      const int at = pick(count);
      TMDIFrame* frame = board->Item(at)->Append(&NewChild());
      ref[size_t(at)].Items.push_back(frame);
      // The new window becomes the most recent; Active is deliberately left as it is.
      ref[size_t(at)].Order.insert(ref[size_t(at)].Order.begin(), frame);
      break;
    }
    case 5: { // free a window
      const int at = pick(count);
      TRefLayer& layer = ref[size_t(at)];
      if (layer.Items.empty())
        break;
      TMDIFrame* frame = layer.Items[size_t(pick(int(layer.Items.size())))];
      // The model forgets the window before Free, as the pointer is not to be used after it.
      refRemoveFrame(layer, frame);
      frame->Free();
      break;
    }
    case 6: { // activate a window
      const int at = pick(count);
      TRefLayer& layer = ref[size_t(at)];
      if (layer.Items.empty())
        break;
      const int index = pick(int(layer.Items.size()));
      TMDIFrame* frame = layer.Items[size_t(index)];
      layer.Active = index;
      auto where = std::find(layer.Order.begin(), layer.Order.end(), frame);
      // Brings the window to the front and keeps the others in order: c, b, a becomes a, c, b.
      std::rotate(layer.Order.begin(), where, where + 1);
      board->Item(at)->SetActiveFrame(frame);
      break;
    }
    }

    // The whole state is compared after each step, so a difference shows at the step that caused
    // it. The counts come first and stop the test on failure, as the loops below index the model
    // by them.
    ASSERT_EQ(board->Count(), int(ref.size()));
    ASSERT_EQ(board->Active(), refActive);
    for (int i = 0; i < board->Count(); ++i) {
      const TMDILayer* layer = board->Item(i);
      const TRefLayer& expected = ref[size_t(i)];
      ASSERT_EQ(layer->LayerID(), expected.Id);
      ASSERT_EQ(layer->Count(), int(expected.Items.size()));
      ASSERT_EQ(layer->Active(), expected.Active);
      for (int f = 0; f < layer->Count(); ++f) {
        ASSERT_EQ(layer->Item(f), expected.Items[size_t(f)]);
        ASSERT_EQ(layer->MRU(f), expected.Order[size_t(f)]);
      }
      // Only the on-top layer and the active one may be visible.
      ASSERT_EQ(layer->Panel()->Visible(), i == 0 || i == refActive);
    }
  }
}

TEST_F(MDIModel, WorkingCopyAndAssign) {
  TMDIBoard* board = AddBoard();
  TMDILayer* keep = board->Append(QStringLiteral("Keep"), 1);
  TMDILayer* drop = board->Append(QStringLiteral("Drop"), 2);
  TMDILayer* last = board->Append(QStringLiteral("Last"), 3);
  TMDIFrame* k1 = keep->Append(&NewChild());
  keep->Append(&NewChild()); // k2
  TMDIFrame* d1 = drop->Append(&NewChild());
  TMDIFrame* l1 = last->Append(&NewChild());
  k1->SetCaption(QStringLiteral("k1"));
  board->SetActive(3);

  TMDIBoard copy;
  // The copy belongs to no system and has no panel, so it can be edited without views or events.
  // Its layers carry the same ids and its windows the same children as the originals, which links
  // the two boards.
  copy.CreateCopy(*board);
  ASSERT_EQ(copy.Count(), 4);
  EXPECT_EQ(copy.Panel(), nullptr);
  EXPECT_EQ(copy.Active(), 3);
  EXPECT_EQ(copy.Color(), board->Color());
  EXPECT_EQ(copy.Item(1)->LayerID(), keep->LayerID());
  EXPECT_EQ(copy.Item(1)->Item(0)->Caption(), "k1");
  EXPECT_EQ(copy.FindFrame(k1->Child()), copy.Item(1)->Item(0));
  // Editing the copy leaves the real board alone.
  copy.Item(1)->SetCaption(QStringLiteral("Kept"));
  copy.Item(1)->Item(1)->Free();                 // k2 goes
  // Must come before the deletion in the next step, or d1 would go with "Drop". After the edits
  // the order is on-top layer, "Last", "Kept", "New", and "Kept" holds k1 and d1.
  copy.Item(2)->Item(0)->SetLayer(copy.Item(1)); // d1 moves to "Kept"
  copy.Delete(2);                                // "Drop" goes
  copy.MoveTo(2, 1);                             // "Last" before "Kept"
  TMDILayer* added = copy.Append(QStringLiteral("New"), 4);
  copy.Item(2)->SetActiveFrame(copy.Item(2)->Item(1)); // d1 active in "Kept"
  EXPECT_EQ(board->Count(), 4);
  EXPECT_EQ(keep->Caption(), "Keep");
  EXPECT_EQ(keep->Count(), 2);

  fRecorder.Take();
  // Brings the edits back to the real board. The pointer comparisons below show that surviving
  // layers and windows remain the same objects, only renamed, reordered or moved to another layer.
  fSystem.SetItem(0, copy);
  ASSERT_EQ(board->Count(), 4);
  EXPECT_EQ(board->Item(1), last);
  EXPECT_EQ(board->Item(2), keep);
  EXPECT_EQ(keep->Caption(), "Kept");
  EXPECT_EQ(board->Item(3)->LayerID(), added->LayerID());
  EXPECT_EQ(board->Item(3)->Caption(), "New");
  // The copy's new layer had no panel; its counterpart on the real board is given one.
  EXPECT_NE(board->Item(3)->Panel(), nullptr);
  EXPECT_EQ(keep->Count(), 2);
  EXPECT_EQ(keep->Item(0), k1);
  EXPECT_EQ(keep->Item(1), d1);
  EXPECT_EQ(keep->ActiveFrame(), d1);
  EXPECT_EQ(last->Item(0), l1);
  EXPECT_EQ(board->FindFrame(&*fChildren[1]), nullptr); // k2 was freed
  // The active layer is kept by id, wherever it went.
  EXPECT_EQ(board->Item(board->Active()), last);
  // No layer switch while merging; history was not touched.
  for (const TLogged& e : fRecorder.Log) {
    // A switch event is allowed only if it names the final index, 1 for "Last", which had been at
    // 3.
    if (e.Event == mdiLayerSwitch) {
      EXPECT_EQ(e.Layer, board->Active());
    }
  }
  // The only earlier switch left layer 0, which records no visit, so a visit here could only come
  // from the merge.
  EXPECT_FALSE(board->CanGoBack());
}

TEST_F(MDIModel, AssignFallsBackToTheCopysActiveLayer) {
  TMDIBoard* board = AddBoard();
  board->Append(QStringLiteral("A"), 0);
  TMDILayer* b = board->Append(QStringLiteral("B"), 0);
  board->SetActive(1);
  TMDIBoard copy;
  copy.CreateCopy(*board);
  copy.SetActive(2);
  copy.Delete(1);
  // The board's active layer A is missing from the copy, so it cannot be kept. The copy's active
  // layer B takes over, at index 1 once A is gone.
  board->Assign(copy);
  EXPECT_EQ(board->Count(), 2);
  EXPECT_EQ(board->Item(1), b);
  EXPECT_EQ(board->Active(), 1);
}
