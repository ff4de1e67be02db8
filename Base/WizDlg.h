#pragma once
// The wizard dialog: the active page of a TWizardProcess above a bar of Cancel, "< Back",
// "Next >" and Finish. Next saves the page before moving on, Back does not; closing with
// Finish (mrOk) runs the process's finish hook, any other close its cancel hook.

#include "Base/TaskDialogs.h"
#include "Base/zoBaseDialog.h"
#include "Platform/Ui/ActionUpdater.h"

class QPushButton;
class QWidget;
class TWizardFrame;
class TWizardProcess;

class TWizardDialog : public TdlgBase, public IActionUpdates {
  Q_OBJECT

 public:
  TWizardDialog(QWidget* popupParent, TWizardProcess& process);
  ~TWizardDialog() override;

  QPushButton* CancelButton() const { return fCancel; }
  QPushButton* BackButton() const { return fGoBack; }
  QPushButton* NextButton() const { return fGoNext; }
  QPushButton* FinishButton() const { return fFinish; }
  TWizardFrame* ShownFrame() const { return fShown; }

  void GoBackClick();
  void GoNextClick();
  // Enables the buttons by what the process and the shown page allow; the action updater
  // calls it while the dialog is active.
  void UpdateActions() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void ShowActiveFrame();

  QWidget* fClient;
  QWidget* fBottom;
  QPushButton* fCancel;
  QPushButton* fGoBack;
  QPushButton* fGoNext;
  QPushButton* fFinish;
  TWizardProcess& fProcess;
  TWizardFrame* fShown = nullptr;
};

// Shows the process's wizard modally over the main window and answers how it closed.
// Raises EAssertionFailed for a process without pages.
TModalResult ShowWizard(TWizardProcess& process);
