// The body of the signal reminder: whether an active event repeats its signal, from which
// time of day and how often (the interval is edited in whole minutes, kept in seconds).
#pragma once

#include <QWidget>

#include <cstdint>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTimeEdit;
class TSignalItemSettings;

// Seconds to the whole minutes shown (truncated).
constexpr int32_t ReminderMinutesFromSeconds(int32_t seconds) {
  return seconds / 60;
}
// The minutes typed (none when the edit is empty) to the seconds kept; none gives 0.
constexpr int32_t ReminderSecondsFromMinutes(std::optional<int32_t> minutes) {
  return minutes ? *minutes * 60 : 0;
}

class TfrSignalReminder : public QWidget {
 public:
  explicit TfrSignalReminder(QWidget* parent = nullptr);

  // Fills the controls from `item`.
  void Init(const TSignalItemSettings& item);
  // Writes the controls back to `item`.
  void Save(TSignalItemSettings& item) const;

  QCheckBox* ReminderEnabled() const { return fReminderEnabled; }
  QTimeEdit* ReminderStart() const { return fReminderStart; }
  QLineEdit* ReminderInterval() const { return fReminderInterval; }

 private:
  // The start, interval and their labels are usable exactly while the box is checked.
  void ReminderEnabledClick();

  QCheckBox* fReminderEnabled;
  QLabel* fAfterLabel;
  QTimeEdit* fReminderStart;
  QLabel* fEveryLabel;
  QLineEdit* fReminderInterval;
  QLabel* fMinLabel;
};
