#pragma once
// The dialog service of the window layers: each question is a modal QMessageBox over the
// active modal window, else the active window, else the main window. GUI thread only. Every
// question and its answer are logged through TextForLog.

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/TaskDialogService.h"

class QWidget;

class TQtTaskDialogService : public ITaskDialogService {
 public:
  // EAssertionFailed off the GUI thread.
  TTaskDialogAnswer Ask(const TTaskDialogRequest& request) override;

  // The window a question without a popup parent is shown over: the active modal window,
  // else the active window, else the main window; nullptr when there is none.
  static QWidget* DialogParent(const QObject* popupParent);
};
