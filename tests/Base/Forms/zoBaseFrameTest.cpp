/*
 * Checks that a frame can join and leave the passes of an action updater, and which window a frame
 * reports as its parent form.
 */
#include "Base/zoBaseFrame.h"

#include "Platform/Ui/ActionUpdater.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace {

class TfrCounting : public TfrBase, public IActionUpdates {
  Q_OBJECT
 public:
  void UpdateActions() override { ++Updates; }
  int Updates = 0;
};

} // namespace

TEST(BaseFrame, RegisteredFramesTakePartInUpdatePasses) {
  // Without an updater registering does nothing.
  TfrCounting alone;
  RegisterActionFrame(&alone);
  UnregisterActionFrame(&alone);

  ActionUpdater updater;
  auto* frame = new TfrCounting;
  RegisterActionFrame(frame);
  EXPECT_TRUE(updater.UpdateAll());
  EXPECT_EQ(frame->Updates, 1);
  UnregisterActionFrame(frame);
  updater.UpdateAll();
  EXPECT_EQ(frame->Updates, 1);
  // A registered frame that goes leaves the passes.
  RegisterActionFrame(frame);
  // Deleted while still registered: the next pass would call into a destroyed object if the frame
  // stayed on the list.
  delete frame;
  EXPECT_TRUE(updater.UpdateAll());
}

TEST(BaseFrame, ParentForm) {
  QWidget window;
  QWidget inner(&window);
  auto* frame = new TfrBase(&inner);
  // The answer is the top window, not the direct parent "inner"; a frame without a parent answers
  // null.
  EXPECT_EQ(frame->ParentForm(), &window);
  TfrBase loose;
  EXPECT_EQ(loose.ParentForm(), nullptr);
  EXPECT_EQ(loose.size(), QSize(320, 240));
}

#include "zoBaseFrameTest.moc"
