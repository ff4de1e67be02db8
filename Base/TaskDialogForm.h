#pragma once
// TTaskDialog: the task dialog's window. Plain widgets stand where LayOutTaskDialog puts them,
// on three panes from top to bottom: the content (icon, instruction and body as frameless
// read-only plain-text edits, the always visible parameter's controls and the hidden
// "More options" area), the command row (the More options button or the check box, the
// buttons by modal result) and the footnote. Opening the More options area grows the content
// and moves the panes below it. Ctrl+C copies what the dialog shows.
//
// TFormTaskDialogService presents every question of the dialog service with it.

#include "Base/TaskDialogLayout.h"
#include "Base/TaskDialogs.h"
#include "libraries/TarvoControls/Source/TarvoForms.h"

#include <QPointer>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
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
  QLabel* IconImage() const { return fIcon; }
  QLabel* FootnoteText() const { return fFootnoteText; }
  // The More options button and area; null without a more-options parameter.
  QPushButton* MoreButton() const { return fMoreButton; }
  QWidget* MoreArea() const { return fMorePane; }
  bool MoreOpen() const { return fMoreOpen; }
  // What the More options button does: opens the area or closes it.
  void ToggleMore();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  double Width() const override;
  IDialogControl* CreateControl(TDialogControlKind kind) override;
  IDialogControl* CreateControlIn(QWidget* host, TDialogControlKind kind);
  void UpdateOkEnabled();
  void BuildFootnote(const QString& footnote);
  // Places the command row and the footnote under a content of `contentHeight`.
  void PlacePanes(double contentHeight);

  const TTaskDialogRequest& fRequest;
  TTaskDialogLayout fLayout;
  QWidget* fContent = nullptr;
  QWidget* fCommand = nullptr;
  QWidget* fFootnote = nullptr;
  // The panes that hold the parameters' controls: each is the parent its parameter lays out
  // in (its width the parameter's), the always visible one under the body and the More
  // options area.
  class TParamPane;
  std::unique_ptr<TParamPane> fVisiblePane;
  std::unique_ptr<TParamPane> fMoreParamPane;
  QLabel* fIcon = nullptr;
  QLabel* fFootnoteText = nullptr;
  QPushButton* fMoreButton = nullptr;
  QWidget* fMorePane = nullptr;
  bool fMoreOpen = false;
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
