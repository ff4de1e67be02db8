/*
 * Wraps the reminder frame in a modal window with OK and Cancel: Execute fills the frame from the
 * item, runs the dialog and copies the frame's values back only when it was accepted.
 */
#include "Core/Signals/zoSignalReminderDialog.h"

#include "Base/zoSettings.h"
#include "Core/Signals/zoSignalReminderFrame.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

TdlgSignalReminder::TdlgSignalReminder(const QString& caption, QWidget* parent)
    : QDialog(parent), fFrame(new TfrSignalReminder(this)) {
  setWindowTitle(caption + QLatin1Char(':'));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fFrame);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool TdlgSignalReminder::Execute(TSignalItemSettings& item, QWidget* parent) {
  TdlgSignalReminder dialog(item.Caption(), parent);
  dialog.Frame()->Init(item);
  // Cancel, Escape or closing the window leaves `item` as it was.
  if (dialog.exec() != QDialog::Accepted)
    return false;
  dialog.Frame()->Save(item);
  return true;
}
