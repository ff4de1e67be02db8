#pragma once
// TTaskDialog: the task dialog's window. Plain widgets stand where LayOutTaskDialog puts them:
// instruction and body as frameless read-only plain-text edits, the parameter controls, the
// check box and the row of buttons by modal result. Ctrl+C copies what the dialog shows.
//
// TFormTaskDialogService presents every question of the dialog service with it.

#include "Base/TaskDialogs.h"
#include "libraries/TarvoControls/Source/TarvoForms.h"

#include <QPointer>
#include <memory>
#include <vector>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QEventLoop;
class TDialogWidgetControl;

class TTaskDialog : public TTarvoForm, private IDialogControlParent {
  Q_OBJECT

 public:
  // `request` and the parameters it points to must outlive the dialog's Execute.
  explicit TTaskDialog(const TTaskDialogRequest& request, QWidget* popupParent = nullptr);
  ~TTaskDialog() override;

  // Shows the dialog application-modal and waits for a button, Enter, Esc or the close box.
  TTaskDialogAnswer Execute();
  // Ends the dialog with `result` (what a button does).
  void Finish(int32_t result);

  QString CopyText() const;
  QPushButton* Button(int32_t result) const;
  QCheckBox* CheckBox() const { return fCheck; }
  QPlainTextEdit* InstructionEdit() const { return fInstruction; }
  QPlainTextEdit* BodyEdit() const { return fBody; }
  int32_t DefaultResult() const { return fDefault; }
  int32_t CancelResult() const { return fCancel; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  double Width() const override;
  IDialogControl* CreateControl(TDialogControlKind kind) override;
  void UpdateOkEnabled();

  const TTaskDialogRequest& fRequest;
  QPlainTextEdit* fInstruction = nullptr;
  QPlainTextEdit* fBody = nullptr;
  QCheckBox* fCheck = nullptr;
  std::vector<std::pair<int32_t, QPushButton*>> fButtons;
  std::vector<std::unique_ptr<TDialogWidgetControl>> fControls;
  int32_t fDefault = mrNone;
  int32_t fCancel = mrNone;
  int32_t fResult = mrNone;
  double fClientWidth = 0;
  QEventLoop* fLoop = nullptr;
};

class TFormTaskDialogService : public ITaskDialogService {
 public:
  // EAssertionFailed off the GUI thread.
  TTaskDialogAnswer Ask(const TTaskDialogRequest& request) override;
};

// Installs TFormTaskDialogService as the dialog service (start-up, after the application
// object) and returns the service it replaces.
std::unique_ptr<ITaskDialogService> InstallTaskDialogForms();
