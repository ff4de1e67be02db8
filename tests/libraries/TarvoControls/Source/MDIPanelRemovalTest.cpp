// A board's panel destroyed with its window before the system lets go of it: the board on it
// and every board without a panel are freed, their windows hand their children's interiors
// back, and nothing is freed twice (ASan).

#include "libraries/TarvoControls/Source/MDI.h"

#include "tests/support/FakeUiServices.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

class TEditChild : public IMDIChild {
 public:
  TEditChild() : Edit(new QLineEdit) {}
  ~TEditChild() override { delete Edit; }
  QObject* Interior() override { return Edit; }
  void SetFrame(TMDIFrame* frame) override { Frame = frame; }

  QPointer<QLineEdit> Edit;
  TMDIFrame* Frame = nullptr;
};

class TRemovals : public IMDIObserver {
 public:
  void MDIEvent(const TMDIEvent& event) override {
    if (event.Event == mdiBoardRemove)
      Boards.push_back(event.Board);
  }
  std::vector<int> Boards;
};

TEST(MDIPanelRemoval, AHostGoingFirstFreesItsBoardAndThePanelLessOnes) {
  tt_test::ServiceScope<IModifierKeys> keys(&SetModifierKeys, new tt_test::TFakeModifierKeys);
  TEditChild child;
  TEditChild other;
  TRemovals removals;
  TMDISystem system;
  auto* host = new QWidget;
  auto* keptHost = new QWidget;
  system.Append(nullptr);
  TMDIBoard* board = system.Append(TMDIPanel::CreateOn(host));
  TMDIBoard* kept = system.Append(TMDIPanel::CreateOn(keptHost));
  TMDILayer* sheet = board->Append(QStringLiteral("Orders"), 1);
  board->SetActive(sheet->Index());
  sheet->Append(&child)->Display();
  kept->Item(0)->Append(&other)->Display();
  system.Attach(&removals);

  delete host;
  ASSERT_EQ(system.Count(), 1);
  EXPECT_EQ(system.Item(0), kept);
  // The last first: the board on the panel, then the one without a panel.
  EXPECT_EQ(removals.Boards, (std::vector<int>{1, 0}));
  // The child's interior is handed back, not destroyed with the window.
  ASSERT_FALSE(child.Edit.isNull());
  EXPECT_EQ(child.Edit->parent(), nullptr);
  EXPECT_EQ(child.Frame, nullptr);
  // The other board keeps its window.
  EXPECT_EQ(other.Edit->window(), keptHost);

  system.Detach(&removals);
  // The system lets go of the remaining panel before its window goes.
  system.FreeBoard(kept);
  delete keptHost;
}

} // namespace
