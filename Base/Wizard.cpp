/*
 * Stores the wizard's pages, keeps the active index in range and runs the dialog.
 */
#include "Base/Wizard.h"

#include "Base/WizDlg.h"

TWizardFrame::TWizardFrame(QWidget* parent, TWizardProcess* process)
    : TfrBase(parent), fProcess(process) {}

TWizardProcess::TWizardProcess(QObject* parent) : QObject(parent) {}

TWizardProcess::~TWizardProcess() = default;

TWizardFrame* TWizardProcess::Add(std::unique_ptr<TWizardFrame> frame) {
  fFrames.push_back(std::move(frame));
  return fFrames.back().get();
}

void TWizardProcess::SetActive(int value) {
  if (value >= Count())
    value = Count() - 1;
  // This check comes second because a process without pages has just been clamped to -1.
  if (value < 0)
    value = 0;
  fActive = value;
}

bool TWizardProcess::Execute() {
  return ShowWizard(*this) == mrOk;
}
