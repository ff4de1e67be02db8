#pragma once
// TApplication: the terminal's QApplication. It installs the window layers' services (the
// Qt side of the run-time services, the dialog service, the action updater), routes key
// presses to the short-cut dispatcher, and keeps every exception an event handler, slot,
// timer or paint throws from leaving the event loop: each is reported and the loop goes on.

#include "Platform/Ui/ActionUpdater.h"

#include <QApplication>
#include <QPointer>
#include <memory>

class ITaskDialogService;
class QKeyEvent;

class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  // The application object when it is a TApplication.
  static TApplication* Instance();

  bool notify(QObject* receiver, QEvent* event) override;

  QWidget* MainForm() const { return fUpdater.MainForm(); }
  void SetMainForm(QWidget* form) { fUpdater.SetMainForm(form); }
  ActionUpdater& Updater() { return fUpdater; }

 private:
  // Whether the dispatcher took the key press; a key the widget claims is left to it.
  bool DispatchKey(QWidget* receiver, QKeyEvent& event);

  // The last ShortcutOverride answer, to tell which key press it was about.
  struct TOverride {
    int Key = 0;
    Qt::KeyboardModifiers Modifiers;
    bool Claimed = false;
    bool Valid = false;
  };

  ActionUpdater fUpdater;
  TOverride fOverride;
  std::unique_ptr<ITaskDialogService> fPreviousDialogs;
};
