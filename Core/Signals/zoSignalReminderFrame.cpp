/*
 * Builds the controls of a reminder and moves a signal item's settings in and out of them. Init
 * loads the controls and Save writes them back, converting between seconds and minutes on the way.
 * Both depend on the check box: its checked state decides whether the other controls are enabled,
 * and while the box itself is disabled both calls do nothing.
 */
#include "Core/Signals/zoSignalReminderFrame.h"

#include "Base/zoSettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>

TfrSignalReminder::TfrSignalReminder(QWidget* parent)
    : QWidget(parent),
      fReminderEnabled(new QCheckBox(QStringLiteral("Repeat signals for active events"), this)),
      fAfterLabel(new QLabel(QStringLiteral("after"), this)), fReminderStart(new QTimeEdit(this)),
      fEveryLabel(new QLabel(QStringLiteral("every"), this)),
      fReminderInterval(new QLineEdit(this)), fMinLabel(new QLabel(QStringLiteral("min."), this)) {
  fReminderEnabled->setObjectName(QStringLiteral("ReminderEnabled"));
  fReminderStart->setObjectName(QStringLiteral("ReminderStart"));
  fReminderStart->setDisplayFormat(QStringLiteral("HH:mm"));
  fReminderInterval->setObjectName(QStringLiteral("ReminderInterval"));
  // Whole minutes; a day's worth at most keeps the seconds far inside 32 bits.
  fReminderInterval->setValidator(new QIntValidator(0, 1440, fReminderInterval));
  auto* layout = new QGridLayout(this);
  layout->addWidget(fReminderEnabled, 0, 0, 1, 3);
  layout->addWidget(fAfterLabel, 1, 0);
  layout->addWidget(fReminderStart, 1, 1);
  layout->addWidget(fEveryLabel, 2, 0);
  layout->addWidget(fReminderInterval, 2, 1);
  layout->addWidget(fMinLabel, 2, 2);
  connect(fReminderEnabled, &QCheckBox::clicked, this, [this] { ReminderEnabledClick(); });
  // The clicked signal comes from the user, not from setChecked, so the starting state is applied
  // by hand here and again in Init.
  ReminderEnabledClick();
}

void TfrSignalReminder::ReminderEnabledClick() {
  const bool on = fReminderEnabled->isChecked();
  for (QWidget* control :
       {static_cast<QWidget*>(fAfterLabel), static_cast<QWidget*>(fReminderStart),
        static_cast<QWidget*>(fEveryLabel), static_cast<QWidget*>(fReminderInterval),
        static_cast<QWidget*>(fMinLabel)})
    control->setEnabled(on);
}

void TfrSignalReminder::Init(const TSignalItemSettings& item) {
  if (!fReminderEnabled->isEnabled())
    return;
  fReminderEnabled->setChecked(item.Remind);
  // An interval of 150 seconds shows as 2 and is saved back as 120.
  fReminderInterval->setText(QString::number(ReminderMinutesFromSeconds(item.Interval)));
  fReminderStart->setTime(item.Startup);
  ReminderEnabledClick();
}

void TfrSignalReminder::Save(TSignalItemSettings& item) const {
  if (!fReminderEnabled->isEnabled())
    return;
  item.Remind = fReminderEnabled->isChecked();
  bool ok = false;
  // Empty or non-numeric text leaves `ok` false and stores 0, below the 60 seconds UpdateMenu
  // needs to repeat a signal.
  const int minutes = fReminderInterval->text().trimmed().toInt(&ok);
  item.Interval = ReminderSecondsFromMinutes(ok ? std::optional<int32_t>(minutes) : std::nullopt);
  item.Startup = fReminderStart->time();
}
