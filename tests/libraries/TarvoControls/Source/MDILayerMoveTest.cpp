// A sheet moved to another board: the events of leaving one board and joining the other, its
// windows moving onto a panel of the new board, the active sheets kept, and the layers that
// may not move.

#include "libraries/TarvoControls/Source/MDI.h"

#include "Platform/Rtl/Exception.h"
#include "tests/support/ErrorText.h"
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

class TLog : public IMDIObserver {
 public:
  void MDIEvent(const TMDIEvent& event) override {
    if (event.Event == mdiLayerInsert || event.Event == mdiLayerRemove)
      Entries.push_back({event.Event, event.Board, event.Layer});
  }
  struct Entry {
    TMDIEventType Event;
    int Board;
    int Layer;
    friend bool operator==(const Entry&, const Entry&) = default;
  };
  std::vector<Entry> Entries;
};

TEST(MDILayerMove, ASheetMovesWithItsWindowsToAnotherBoard) {
  tt_test::ServiceScope<IModifierKeys> keys(&SetModifierKeys, new tt_test::TFakeModifierKeys);
  TEditChild child;
  QWidget left;
  QWidget right;
  left.resize(400, 300);
  right.resize(400, 300);
  TLog log;
  {
    TMDISystem system;
    TMDIBoard* from = system.Append(TMDIPanel::CreateOn(&left));
    TMDIBoard* to = system.Append(TMDIPanel::CreateOn(&right));
    TMDILayer* orders = from->Append(QStringLiteral("Orders"), 1);
    TMDILayer* quotes = from->Append(QStringLiteral("Quotes"), 2);
    TMDILayer* news = to->Append(QStringLiteral("News"), 3);
    from->SetActive(orders->Index());
    to->SetActive(news->Index());
    TMDIFrame* frame = quotes->Append(&child);
    frame->SetLocation(30, 40);
    frame->Display();
    system.Attach(&log);
    const QPoint placed = dynamic_cast<QWidget*>(frame->View())->geometry().topLeft();

    quotes->SetOwner(to);
    EXPECT_EQ(quotes->Owner(), to);
    EXPECT_EQ(from->Count(), 2);
    ASSERT_EQ(to->Count(), 3);
    EXPECT_EQ(to->Item(2), quotes);
    EXPECT_EQ((log.Entries),
              (std::vector<TLog::Entry>{{mdiLayerRemove, 0, 2}, {mdiLayerInsert, 1, 2}}));
    // Both boards keep their shown sheets; the moved one is hidden behind the new board's.
    EXPECT_EQ(from->ActiveLayer(), orders);
    EXPECT_EQ(to->ActiveLayer(), news);
    auto* panel = dynamic_cast<QWidget*>(quotes->Panel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget(), dynamic_cast<QWidget*>(to->Panel()));
    EXPECT_TRUE(panel->isHidden());
    // The window and its child's interior are now on the right board.
    auto* widget = dynamic_cast<QWidget*>(frame->View());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget(), panel);
    EXPECT_EQ(widget->geometry().topLeft(), placed);
    EXPECT_EQ(child.Edit->window(), &right);
    to->SetActive(quotes->Index());
    EXPECT_FALSE(panel->isHidden());

    // The always-on-top layer stays, and windows need a panel to go to.
    EXPECT_EQ(tt_test::ErrorText<EAssertionFailed>([&] { from->Item(0)->SetOwner(to); }),
              "The always-on-top layer stays on its board");
    TMDIBoard* bare = system.Append(nullptr);
    EXPECT_EQ(tt_test::ErrorText<EAssertionFailed>([&] { quotes->SetOwner(bare); }),
              "A layer with windows cannot move to a board without a panel");
    EXPECT_EQ(quotes->Owner(), to);
    orders->SetOwner(bare);
    EXPECT_EQ(orders->Owner(), bare);
    EXPECT_EQ(orders->Panel(), nullptr);
    system.Detach(&log);
  }
  EXPECT_EQ(child.Frame, nullptr);
}

} // namespace
