#pragma once
// A multi-page wizard: TWizardProcess holds the pages (TWizardFrame) and the active one;
// the wizard dialog (WizDlg.h) shows the active page with Cancel, Back, Next and Finish.
// Feature code derives its process and pages, adds the pages and calls Execute().

#include "Base/zoBaseFrame.h"

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class TWizardProcess;

class TWizardFrame : public TfrBase {
  Q_OBJECT

 public:
  TWizardFrame(QWidget* parent, TWizardProcess* process);

  TWizardProcess* Process() const { return fProcess; }
  // Keeps what the user entered on the page (before Next).
  void Save() { DoSave(); }

  virtual bool CanCancel() const { return true; }
  virtual bool CanFinish() const { return CanGoNext(); }
  virtual bool CanGoBack() const { return true; }
  virtual bool CanGoNext() const { return true; }
  // Called with every update of the dialog's buttons.
  virtual void UpdateActions() {}

 protected:
  virtual void DoSave() {}

 private:
  TWizardProcess* fProcess;
};

class TWizardProcess : public QObject {
  Q_OBJECT

 public:
  explicit TWizardProcess(QObject* parent = nullptr);
  ~TWizardProcess() override;

  // The process owns its pages.
  TWizardFrame* Add(std::unique_ptr<TWizardFrame> frame);
  int Count() const { return int(fFrames.size()); }
  TWizardFrame* Frame(int index) const { return fFrames.at(std::size_t(index)).get(); }

  int Active() const { return fActive; }
  // Clamped to the pages: below 0 gives 0, past the last page the last one.
  void SetActive(int value);

  // The dialog's caption, read again with every page shown.
  QString Caption = QStringLiteral("Wizard");
  int32_t HelpContext = 0;

  void Launch() { DoLaunch(); }
  void Cancel() { DoCancel(); }
  void Finish() { DoFinish(); }
  void GoBack() { StepBack(); }
  void GoNext() { StepForward(); }
  // Shows the wizard modally; true when it closed with OK.
  bool Execute();

  virtual bool CanCancel() const { return true; }
  virtual bool CanFinish() const { return fActive == Count() - 1; }
  virtual bool CanGoBack() const { return fActive > 0; }
  virtual bool CanGoNext() const { return fActive < Count() - 1; }

 protected:
  virtual void DoCancel() {}
  virtual void DoFinish() {}
  virtual void DoLaunch() {}
  virtual void StepBack() { SetActive(fActive - 1); }
  virtual void StepForward() { SetActive(fActive + 1); }

 private:
  std::vector<std::unique_ptr<TWizardFrame>> fFrames;
  int fActive = 0;
};
