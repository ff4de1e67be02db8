// The signal reminder dialog: the reminder frame of one signal item with OK and Cancel.
#pragma once

#include <QDialog>

class TfrSignalReminder;
class TSignalItemSettings;

class TdlgSignalReminder : public QDialog {
 public:
  // `caption` is the item's caption; the dialog shows it followed by ":".
  explicit TdlgSignalReminder(const QString& caption, QWidget* parent = nullptr);

  TfrSignalReminder* Frame() const { return fFrame; }

  // Shows the dialog for `item`; on OK the frame's values are written back. True on OK.
  static bool Execute(TSignalItemSettings& item, QWidget* parent = nullptr);

 private:
  TfrSignalReminder* fFrame;
};
