#pragma once
// ActionUpdater: runs the update handlers of the actions a user can see, so that menus, tool
// bars and short cuts show the current state.
//
// A pass updates the actions of the active window and of the main window (each with the
// frames inside it) and of every registered client. Passes come when the GUI thread's event
// loop goes idle, at most one per kMinIntervalMs (a pass that is due but too early comes when
// the interval is over), and never inside another pass; a menu's actions are updated when it
// is about to show. An action whose state does not change touches no QAction.

#include "Platform/Rtl/ActionList.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <vector>

class QMenu;

// A window or frame with its own step after its actions' updates (button states that follow
// from several actions, say).
class IActionUpdates {
 public:
  virtual void UpdateActions() = 0;

 protected:
  ~IActionUpdates() = default;
};

class ActionUpdater : public QObject {
 public:
  static constexpr int64_t kMinIntervalMs = 100;

  // Listens to the idle signal of the event loop of the thread it is made on; the first one
  // made is Instance() while it lives.
  explicit ActionUpdater(QObject* parent = nullptr);
  ~ActionUpdater() override;

  static ActionUpdater* Instance();

  // The main window, whose actions every pass updates.
  QWidget* MainForm() const { return fMainForm; }
  void SetMainForm(QWidget* form) { fMainForm = form; }

  // Frames and windows beyond the active and the main one whose actions every pass updates.
  // A client leaves when it is destroyed.
  void RegisterClient(QObject* client);
  void UnregisterClient(QObject* client);

  // The idle step: a pass when the interval since the last one is over, else a pass when it
  // will be; true when a pass ran now.
  bool Idle();
  // A pass now, whatever the interval; false when a pass is running already.
  bool UpdateAll();
  int64_t Passes() const { return fPasses; }

  // The actions of the lists of `root` and of every context inside it, then the
  // IActionUpdates of each that has one (inner ones first).
  static void UpdateForm(QObject* root);
  // The actions bound to the menu's entries.
  static void UpdateMenu(const QMenu* menu);
  // Makes the menu update its actions each time it is about to show (once per menu).
  static void WatchMenu(QMenu* menu);

 private:
  void Pass();

  QPointer<QWidget> fMainForm;
  std::vector<QPointer<QObject>> fClients;
  QTimer fLater;
  int64_t fLastPass = 0;
  int64_t fPasses = 0;
  bool fPassed = false;
  bool fInPass = false;
};
