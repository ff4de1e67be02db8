/*
 * Turns a task dialog request into a QMessageBox on the stack, runs it and hands back the modal
 * result with the state of the check box. Ask finds the owner window through DialogParent, takes
 * captions and roles from the button table, and stamps each button with its result number. When
 * exec returns, that number is read back from the clicked button. The question is logged just
 * before the box opens and the answer just after it closes.
 */
#include "Platform/Ui/QtTaskDialogs.h"

#include "Platform/Ui/Application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>

Q_LOGGING_CATEGORY(lcQtTaskDialog, "tradeterm.dialog")

namespace {

struct TButtonKind {
  int32_t Result;
  const char* Caption;
  QMessageBox::ButtonRole Role;
};

constexpr TButtonKind kButtonKinds[] = {
    {mrOk, "OK", QMessageBox::AcceptRole},
    {mrCancel, "Cancel", QMessageBox::RejectRole},
    {mrAbort, "Abort", QMessageBox::RejectRole},
    {mrRetry, "Retry", QMessageBox::AcceptRole},
    {mrIgnore, "Ignore", QMessageBox::AcceptRole},
    {mrYes, "Yes", QMessageBox::YesRole},
    {mrNo, "No", QMessageBox::NoRole},
    {mrClose, "Close", QMessageBox::RejectRole},
    {mrHelp, "Help", QMessageBox::HelpRole},
    {mrTryAgain, "Try Again", QMessageBox::AcceptRole},
    {mrContinue, "Continue", QMessageBox::AcceptRole},
    {mrAll, "All", QMessageBox::YesRole},
    {mrNoToAll, "No to All", QMessageBox::NoRole},
    {mrYesToAll, "Yes to All", QMessageBox::YesRole},
};

// Gives nullptr for a result the table lacks; Ask then captions the button with the number itself
// and uses ActionRole.
const TButtonKind* KindOf(int32_t result) {
  for (const TButtonKind& kind : kButtonKinds)
    if (kind.Result == result)
      return &kind;
  return nullptr;
}

QMessageBox::Icon IconOf(TMsgDlgTypeEx kind) {
  switch (kind) {
  case zoWarning:
    return QMessageBox::Warning;
  case zoError:
    return QMessageBox::Critical;
  case zoInformation:
    return QMessageBox::Information;
  case zoConfirmation:
  case zoDoubleConfirm:
    return QMessageBox::Question;
  default:
    return QMessageBox::NoIcon;
  }
}

constexpr const char* kResultProperty = "tt.modalResult";

} // namespace

QWidget* TQtTaskDialogService::DialogParent(const QObject* popupParent) {
  // The popup parent may be a plain QObject, so the walk climbs its owners to the first widget and
  // takes that widget's top-level window.
  for (const QObject* o = popupParent; o != nullptr; o = o->parent())
    if (const auto* widget = qobject_cast<const QWidget*>(o))
      return const_cast<QWidget*>(widget)->window();
  if (QWidget* modal = QApplication::activeModalWidget())
    return modal;
  if (QWidget* active = QApplication::activeWindow())
    return active;
  // Reached when no window of the application is active, for example while another program has the
  // focus.
  if (TApplication* app = TApplication::Instance())
    return app->MainForm();
  return nullptr;
}

TTaskDialogAnswer TQtTaskDialogService::Ask(const TTaskDialogRequest& request) {
  QCoreApplication* app = QCoreApplication::instance();
  // Checked before the box is constructed, since widgets may only be created and used on the GUI
  // thread.
  if (app == nullptr || QThread::currentThread() != app->thread())
    throw EAssertionFailed(QStringLiteral("A dialog can only be shown from the GUI thread: \"%1\"")
                               .arg(TextForLog(request.MainInstruction)));

  QMessageBox box(DialogParent(request.PopupParent));
  box.setWindowModality(Qt::ApplicationModal);
  box.setWindowTitle(request.Caption);
  box.setIcon(IconOf(request.Kind));
  // With no main instruction the text moves up into its place, and the informative part keeps only
  // the footnote. With both, a footnote follows the text after a blank line.
  box.setText(request.MainInstruction.isEmpty() ? request.Text : request.MainInstruction);
  QString details = request.MainInstruction.isEmpty() ? QString() : request.Text;
  if (!request.Footnote.isEmpty())
    details += (details.isEmpty() ? QString() : QStringLiteral("\n\n")) + request.Footnote;
  box.setInformativeText(details);

  const int32_t defaultChoice = DefaultChoice(request.Buttons, request.DefaultButton);
  const int32_t cancelChoice = CancelChoice(request.Buttons);
  QList<QPushButton*> okButtons;
  for (size_t i = 0; i < request.Buttons.size(); ++i) {
    const int32_t result = ButtonResult(request.Buttons[i]);
    const TButtonKind* kind = KindOf(result);
    // The caption list may be shorter than the button list: with three buttons and one caption,
    // the second and third fall back to the table.
    QString caption = qsizetype(i) < request.ButtonCaptions.size()
                          ? request.ButtonCaptions[qsizetype(i)]
                          : QString();
    if (caption.isEmpty())
      caption = kind != nullptr ? QString::fromLatin1(kind->Caption) : QString::number(result);
    QPushButton* button =
        box.addButton(caption, kind != nullptr ? kind->Role : QMessageBox::ActionRole);
    // With custom buttons the return value of exec does not identify the choice, so the number
    // travels on the button.
    button->setProperty(kResultProperty, result);
    if (result == defaultChoice)
      box.setDefaultButton(button);
    // Escape and the window's close button then count as a click on this button.
    if (result == cancelChoice)
      box.setEscapeButton(button);
    if (result == mrOk || result == mrYes)
      okButtons << button;
  }
  QCheckBox* check = nullptr;
  if (request.CheckBox) {
    // Created without a parent because setCheckBox passes ownership to the message box; it must be
    // read before the box goes out of scope.
    check = new QCheckBox(request.Kind == zoDoubleConfirm ? QStringLiteral("I confirm")
                                                          : QStringLiteral("Do not ask again"));
    box.setCheckBox(check);
    // A double confirmation is accepted only once ticked.
    if (request.Kind == zoDoubleConfirm) {
      for (QPushButton* button : okButtons) {
        // The check box starts unticked, so these buttons start disabled to match; toggled then
        // enables them on a tick and disables them again when the tick is removed.
        button->setEnabled(false);
        QObject::connect(check, &QCheckBox::toggled, button, &QWidget::setEnabled);
      }
    }
  }

  LogTaskDialogQuestion(request);
  box.exec();
  TTaskDialogAnswer answer;
  const QAbstractButton* clicked = box.clickedButton();
  // No clicked button means the box ended without a choice, which counts as cancelling.
  answer.ModalResult =
      clicked != nullptr ? clicked->property(kResultProperty).toInt() : cancelChoice;
  answer.Checked = check != nullptr && check->isChecked();
  qCInfo(lcQtTaskDialog).noquote().nospace()
      << "Answer to \"" << TextForLog(request.MainInstruction) << "\": " << answer.ModalResult
      << (answer.Checked ? ", checked" : "");
  return answer;
}
