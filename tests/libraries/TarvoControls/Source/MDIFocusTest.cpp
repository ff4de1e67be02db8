// Activating a window of the shown sheet gives it the focus, a window on a hidden sheet never
// takes it, and a window that already holds the focus keeps the control that has it; the other
// way round, the focus moved into a window makes it its sheet's active window.

#include "libraries/TarvoControls/Source/MDI.h"

#include "tests/support/FakeUiServices.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Two edits in the window; the second is where a user left the focus.
class TTwoEditChild : public IMDIChild {
 public:
  TTwoEditChild() : Body(new QWidget) {
    auto* layout = new QVBoxLayout(Body);
    First = new QLineEdit(Body);
    Second = new QLineEdit(Body);
    layout->addWidget(First);
    layout->addWidget(Second);
  }
  ~TTwoEditChild() override { delete Body; }
  QObject* Interior() override { return Body.data(); }
  void SetFrame(TMDIFrame* frame) override { Frame = frame; }

  QPointer<QWidget> Body;
  QLineEdit* First;
  QLineEdit* Second;
  TMDIFrame* Frame = nullptr;
};

TEST(MDIFocus, ActivatingAWindowOfTheShownSheetFocusesIt) {
  tt_test::ServiceScope<IModifierKeys> keys(&SetModifierKeys, new tt_test::TFakeModifierKeys);
  QWidget host;
  host.resize(800, 600);
  std::vector<std::unique_ptr<TTwoEditChild>> children;
  {
    TMDISystem system;
    TMDIBoard* board = system.Append(TMDIPanel::CreateOn(&host));
    TMDILayer* shown = board->Append(QStringLiteral("Orders"), 1);
    TMDILayer* hidden = board->Append(QStringLiteral("Quotes"), 2);
    board->SetActive(shown->Index());
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    auto show = [&](TMDILayer* layer, int x) {
      TTwoEditChild& child = *children.emplace_back(std::make_unique<TTwoEditChild>());
      TMDIFrame* frame = layer->Append(&child);
      frame->SetLocation(x, 20);
      frame->Display();
      return frame;
    };
    TMDIFrame* a = show(shown, 10);
    TMDIFrame* b = show(shown, 300);
    TMDIFrame* c = show(hidden, 10);

    shown->SetActiveFrame(a);
    EXPECT_EQ(QApplication::focusWidget(), children[0]->First);
    shown->SetActiveFrame(b);
    EXPECT_EQ(QApplication::focusWidget(), children[1]->First);
    // The focus already inside the window stays on its control.
    children[1]->Second->setFocus();
    shown->SetActiveFrame(b);
    EXPECT_EQ(QApplication::focusWidget(), children[1]->Second);
    // A window of a sheet not shown takes nothing.
    hidden->SetActiveFrame(c);
    EXPECT_EQ(hidden->ActiveFrame(), c);
    EXPECT_EQ(QApplication::focusWidget(), children[1]->Second);
    // Nor does a window while its form is not the active one.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    shown->SetActiveFrame(a);
    EXPECT_EQ(shown->ActiveFrame(), a);
    EXPECT_FALSE(children[0]->First->hasFocus());
  }
}

TEST(MDIFocus, TheFocusMovedIntoAWindowMakesItTheActiveOne) {
  tt_test::ServiceScope<IModifierKeys> keys(&SetModifierKeys, new tt_test::TFakeModifierKeys);
  QWidget host;
  host.resize(800, 600);
  std::vector<std::unique_ptr<TTwoEditChild>> children;
  {
    TMDISystem system;
    TMDIBoard* board = system.Append(TMDIPanel::CreateOn(&host));
    TMDILayer* sheet = board->Append(QStringLiteral("Orders"), 1);
    board->SetActive(sheet->Index());
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    std::vector<TMDIFrame*> frames;
    for (int x : {10, 300, 550}) {
      TTwoEditChild& child = *children.emplace_back(std::make_unique<TTwoEditChild>());
      TMDIFrame* frame = sheet->Append(&child);
      frame->SetLocation(x, 20);
      frame->Display();
      frames.push_back(frame);
    }
    sheet->SetActiveFrame(frames[0]);
    ASSERT_EQ(sheet->ActiveFrame(), frames[0]);
    // A click into the second window's edit.
    QTest::mouseClick(children[1]->Second, Qt::LeftButton);
    EXPECT_EQ(sheet->ActiveFrame(), frames[1]);
    EXPECT_EQ(QApplication::focusWidget(), children[1]->Second);
    EXPECT_EQ(sheet->MRU(0), frames[1]);
    // The focus set by code into the third.
    children[2]->First->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(sheet->ActiveFrame(), frames[2]);
    // Moving within the active window changes nothing.
    children[2]->Second->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(sheet->ActiveFrame(), frames[2]);
    EXPECT_EQ(sheet->MRU(1), frames[1]);
  }
}

} // namespace
