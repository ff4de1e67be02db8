/*
 * Runs a TWizardProcess as a modal dialog. Showing the dialog displays the active page and
 * launches the process; Back and Next then move the process, swap the page and refresh the
 * buttons, in that order. Hiding it ends the process through Finish or Cancel. The process keeps
 * ownership of its pages and lends them to the client panel, and fShown is the page now on view,
 * or null.
 */
#include "Base/WizDlg.h"

#include "Base/Wizard.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/TarvoControls/Source/TarvoForms.h"

#include <QHideEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

QPushButton* Button(QWidget* parent, const char* name, const QString& text, int left) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  // Without auto-default a focused button does not take Enter over from Next, the dialog's default
  // button.
  button->setAutoDefault(false);
  button->setGeometry(left, 6, kButtonWidth, kButtonHeight);
  return button;
}

} // namespace

// The buttons take fBottom as parent, and members are initialised in declaration order, so fBottom
// must stay declared before them.
TWizardDialog::TWizardDialog(QWidget* popupParent, TWizardProcess& process)
    : TdlgBase(popupParent), fClient(new QWidget(this)), fBottom(new QWidget(this)),
      fCancel(Button(fBottom, "Cancel", QStringLiteral("Cancel"), 232)),
      fGoBack(Button(fBottom, "GoBack", QStringLiteral("< Back"), 324)),
      fGoNext(Button(fBottom, "GoNext", QStringLiteral("Next >"), 405)),
      fFinish(Button(fBottom, "Finish", QStringLiteral("Finish"), 494)), fProcess(process) {
  setWindowTitle(process.Caption);
  fClient->setObjectName(QStringLiteral("paClient"));
  fBottom->setObjectName(QStringLiteral("paBottom"));
  fBottom->setFixedHeight(41);
  auto* clientLayout = new QVBoxLayout(fClient);
  clientLayout->setContentsMargins(0, 0, 0, 0);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  layout->addWidget(fClient, 1);
  layout->addWidget(fBottom);
  fGoNext->setDefault(true);
  connect(fCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(fGoBack, &QPushButton::clicked, this, &TWizardDialog::GoBackClick);
  connect(fGoNext, &QPushButton::clicked, this, &TWizardDialog::GoNextClick);
  connect(fFinish, &QPushButton::clicked, this, [this] { done(mrOk); });
  resize(596, 412);
}

// fProcess is a reference, so the process must outlive the dialog.
TWizardDialog::~TWizardDialog() {
  // The pages belong to the process: take the shown one back before the panel frees it.
  for (int i = 0; i < fProcess.Count(); ++i)
    if (fProcess.Frame(i)->parentWidget() == fClient) {
      fProcess.Frame(i)->hide();
      fProcess.Frame(i)->setParent(nullptr);
    }
}

void TWizardDialog::showEvent(QShowEvent* event) {
  // Spontaneous events come from the window system, such as a restore after minimising, and must
  // not launch the process again. The three buttons stay disabled until Launch has returned and
  // UpdateActions has judged them.
  if (!event->spontaneous()) {
    fGoBack->setEnabled(false);
    fGoNext->setEnabled(false);
    fFinish->setEnabled(false);
    ShowActiveFrame();
    fProcess.Launch();
    UpdateActions();
  }
  TdlgBase::showEvent(event);
}

void TWizardDialog::hideEvent(QHideEvent* event) {
  TdlgBase::hideEvent(event);
  // Minimising also hides the window; the process must not end for that.
  if (event->spontaneous())
    return;
  if (fShown)
    fShown->hide();
  if (ModalResult() == mrOk)
    fProcess.Finish();
  else
    fProcess.Cancel();
}

void TWizardDialog::GoBackClick() {
  fProcess.GoBack();
  ShowActiveFrame();
  UpdateActions();
}

// Save runs before the step, while fShown is still the page being left.
void TWizardDialog::GoNextClick() {
  if (fShown)
    fShown->Save();
  fProcess.GoNext();
  ShowActiveFrame();
  UpdateActions();
}

void TWizardDialog::ShowActiveFrame() {
  if (fShown)
    fShown->hide();
  fShown = nullptr;
  if (fProcess.Active() >= 0 && fProcess.Active() < fProcess.Count()) {
    fShown = fProcess.Frame(fProcess.Active());
    // A page joins the layout on its first display and stays there hidden, so coming back to it
    // only shows it again.
    if (fShown->parentWidget() != fClient) {
      fShown->setParent(fClient);
      fClient->layout()->addWidget(fShown);
    }
    fShown->show();
  }
  setWindowTitle(fProcess.Caption);
}

void TWizardDialog::UpdateActions() {
  // Process and page must both agree. With default hooks, the first of three pages gets Cancel and
  // Next, the last one Cancel, Back and Finish.
  const bool shown = fShown != nullptr;
  fCancel->setEnabled(shown && fProcess.CanCancel() && fShown->CanCancel());
  fGoBack->setEnabled(shown && fProcess.CanGoBack() && fShown->CanGoBack());
  fGoNext->setEnabled(shown && fProcess.CanGoNext() && fShown->CanGoNext());
  fFinish->setEnabled(shown && fProcess.CanFinish() && fShown->CanFinish());
  if (shown)
    fShown->UpdateActions();
}

TModalResult ShowWizard(TWizardProcess& process) {
  check(process.Count() > 0, "Nothing to be done by wizard!");
  TWizardDialog dialog(MainForm(), process);
  return dialog.ShowModal();
}
