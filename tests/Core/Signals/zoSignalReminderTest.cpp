// The signal reminder: the frame filled from a signal item and written back, its controls
// enabled by the check box, minutes and seconds, and the dialog's OK and Cancel.

#include "Base/zoSettings.h"
#include "Core/Signals/zoSignalReminderDialog.h"
#include "Core/Signals/zoSignalReminderFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Builds a reminder that is on, starts at 10:30 and has an interval that is no whole number of
// minutes, so a round trip through the frame visibly changes it.
TSignalItemSettings Item() {
  TSignalItemSettings item(QStringLiteral("SignalNegdeals"), QStringLiteral("Received negdeals"),
                           QString());
  item.Remind = true;
  item.Startup = QTime(10, 30);
  item.Interval = 930; // 15.5 minutes: shown as 15
  return item;
}

TEST(SignalReminderConversions, MinutesAndSeconds) {
  // Seconds are cut down to whole minutes, not rounded: 930 / 60 = 15.5 gives 15, and 59 gives 0.
  // The checks run at compile time, so a wrong result stops the build.
  static_assert(ReminderMinutesFromSeconds(930) == 15);
  static_assert(ReminderMinutesFromSeconds(59) == 0);
  static_assert(ReminderSecondsFromMinutes(15) == 900);
  static_assert(ReminderSecondsFromMinutes(std::nullopt) == 0);
  SUCCEED();
}

TEST(SignalReminderFrame, InitSaveAndEnabling) {
  TfrSignalReminder frame;
  TSignalItemSettings item = Item();
  frame.Init(item);
  EXPECT_TRUE(frame.ReminderEnabled()->isChecked());
  EXPECT_EQ(frame.ReminderInterval()->text(), QStringLiteral("15"));
  EXPECT_EQ(frame.ReminderStart()->time(), QTime(10, 30));
  EXPECT_TRUE(frame.ReminderStart()->isEnabled());
  EXPECT_TRUE(frame.ReminderInterval()->isEnabled());

  // The click passes through the check box's own mouse handling, and both edits must follow the
  // new state.
  QTest::mouseClick(frame.ReminderEnabled(), Qt::LeftButton, {},
                    frame.ReminderEnabled()->rect().center());
  EXPECT_FALSE(frame.ReminderEnabled()->isChecked());
  EXPECT_FALSE(frame.ReminderStart()->isEnabled());
  EXPECT_FALSE(frame.ReminderInterval()->isEnabled());

  // Save writes the interval even though the reminder is now off: 930 was shown as 15 and comes
  // back as 15 * 60 = 900.
  frame.Save(item);
  EXPECT_FALSE(item.Remind);
  EXPECT_EQ(item.Interval, 900); // whole minutes back to seconds

  // An empty interval stores 0.
  frame.ReminderInterval()->clear();
  // Both edits are disabled at this point, yet setters still work on them and Save takes their
  // values.
  frame.ReminderStart()->setTime(QTime(8, 5));
  frame.Save(item);
  EXPECT_EQ(item.Interval, 0);
  EXPECT_EQ(item.Startup, QTime(8, 5));
}

TEST(SignalReminderDialog, OkWritesBackCancelKeeps) {
  for (const bool ok : {true, false}) {
    TSignalItemSettings item = Item();
    // Execute blocks in the dialog's modal loop, so the answer is queued first; the zero timer
    // fires once that loop runs and finds the dialog as the active modal widget.
    QTimer::singleShot(0, [ok] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Received negdeals:"));
      auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("ReminderInterval"));
      ASSERT_NE(edit, nullptr);
      edit->setText(QStringLiteral("3"));
      auto* buttons = dialog->findChild<QDialogButtonBox*>();
      buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(TdlgSignalReminder::Execute(item), ok);
    // OK stores 3 * 60 = 180 seconds. Cancel keeps the full 930, not even the 900 that writing
    // back the displayed 15 would give.
    EXPECT_EQ(item.Interval, ok ? 180 : 930) << ok;
  }
}

} // namespace
