/*
 * Shows the progress of a TUpdateDownload and turns its end, or the user's wish to stop, into the
 * dialog's result. The first showEvent queues FormShow, which sets up the progress bar and starts
 * the download; from then on the download calls back through OnRefresh and OnFinished, while a
 * timer feeds it the elapsed time for its estimates. The Cancel button and the closing of the
 * window both pass through FormCloseQuery, which stops asking once fFinished is set.
 */
#include "Core/Updater/dlgUpdateApp.h"

#include "Base/TaskDialogForm.h"
#include "Core/Updater/zoUpdateApp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <climits>

TdlgUpdateApp::TdlgUpdateApp(TTarvoUpdater& updater, QWidget* popupParent)
    : TdlgBase(popupParent), fDownload(std::make_unique<TUpdateDownload>(updater)) {
  setObjectName(QStringLiteral("dlgUpdateApp"));
  setWindowTitle(QStringLiteral("Application Update"));
  setCursor(Qt::WaitCursor);
  auto* grid = new QGridLayout(this);
  FileName = new QLabel(QStringLiteral("Downloading file:"), this);
  lbFileName = new QLabel(this);
  Speed = new QLabel(QStringLiteral("Download speed:"), this);
  TimeLeft = new QLabel(QStringLiteral("Time left:"), this);
  lbSpeed = new QLabel(QStringLiteral("..."), this);
  lbRemain = new QLabel(QStringLiteral("..."), this);
  Stop = new QPushButton(QStringLiteral("Cancel"), this);
  pbProgress = new QProgressBar(this);
  pbProgress->setTextVisible(false);
  FileName->setObjectName(QStringLiteral("FileName"));
  lbFileName->setObjectName(QStringLiteral("lbFileName"));
  Speed->setObjectName(QStringLiteral("Speed"));
  TimeLeft->setObjectName(QStringLiteral("TimeLeft"));
  lbSpeed->setObjectName(QStringLiteral("lbSpeed"));
  lbRemain->setObjectName(QStringLiteral("lbRemain"));
  Stop->setObjectName(QStringLiteral("Stop"));
  pbProgress->setObjectName(QStringLiteral("pbProgress"));
  grid->addWidget(FileName, 0, 0);
  grid->addWidget(lbFileName, 0, 1);
  grid->addWidget(Speed, 1, 0);
  grid->addWidget(lbSpeed, 1, 1);
  grid->addWidget(TimeLeft, 2, 0);
  grid->addWidget(lbRemain, 2, 1);
  grid->addWidget(pbProgress, 3, 0, 1, 2);
  grid->addWidget(Stop, 4, 1, Qt::AlignRight);
  grid->setColumnStretch(1, 1);
  resize(418, 138);
  connect(Stop, &QPushButton::clicked, this, &TdlgUpdateApp::reject);

  EstimateTimer = new QTimer(this);
  EstimateTimer->setInterval(3000);
  connect(EstimateTimer, &QTimer::timeout, this, &TdlgUpdateApp::EstimateTimerTimer);

  // The callbacks capture this dialog, which is sound because the dialog owns the download and is
  // the longer-lived of the two.
  fDownload->OnRefresh = [this] { UpdateView(); };
  fDownload->OnFinished = [this](int32_t result) { Finished(result); };
  fDownload->OnCloseDialogs = [] {
    // Questions open above this dialog end with Cancel.
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (!window->isVisible())
        continue;
      if (auto* task = qobject_cast<TTaskDialog*>(window))
        task->Finish(mrCancel);
      else if (auto* box = qobject_cast<QMessageBox*>(window))
        box->reject();
    }
  };
}

TdlgUpdateApp::~TdlgUpdateApp() = default;

void TdlgUpdateApp::showEvent(QShowEvent* event) {
  TdlgBase::showEvent(event);
  // A window can get further show events; the flag keeps them from starting the download again.
  if (fShown)
    return;
  fShown = true;
  // Started from the event loop, so that a download that ends at once closes a shown dialog.
  QTimer::singleShot(0, this, &TdlgUpdateApp::FormShow);
}

void TdlgUpdateApp::FormShow() {
  const uint32_t total = fDownload->Total();
  // QProgressBar counts in int, so totals above 2147483647 are shown in steps of 1024 bytes:
  // 3000000000 bytes become a range of 2929687. UpdateView must divide by the same fScale.
  fScale = total > uint32_t(INT_MAX) ? 1024 : 1;
  pbProgress->setRange(0, int(total / fScale));
  pbProgress->setValue(0);
  fStart.start();
  // The timer starts before the download, because Start may end at once and Finished stops the
  // timer; in the other order it would keep running.
  EstimateTimer->start();
  fDownload->Start();
}

void TdlgUpdateApp::EstimateTimerTimer() {
  fDownload->EstimateTick(fStart.isValid() ? fStart.elapsed() : 0);
}

void TdlgUpdateApp::UpdateView() {
  lbFileName->setText(fDownload->FileNameText());
  lbSpeed->setText(fDownload->SpeedText());
  lbRemain->setText(fDownload->RemainText());
  // Received bytes are capped at the total, so the value stays within the bar's range.
  pbProgress->setValue(int(std::min(fDownload->Received(), fDownload->Total()) / fScale));
}

bool TdlgUpdateApp::FormCloseQuery() {
  if (fFinished)
    return true;
  // The question is passed as a callback, so the download decides whether it is asked at all.
  return fDownload->CloseQuery(WindowsShutdown, [this] {
    return TaskMessageDlg(fDownload->StrConfInterrupt, zoConfirmation, {mrYes, mrNo}) == mrYes;
  });
}

void TdlgUpdateApp::reject() {
  if (FormCloseQuery())
    done(fFinished ? fDownload->ModalResult() : int(mrCancel));
}

void TdlgUpdateApp::closeEvent(QCloseEvent* event) {
  if (FormCloseQuery())
    event->accept();
  else
    event->ignore();
}

void TdlgUpdateApp::Finished(int32_t modalResult) {
  // Set before the dialog is closed, so that a close request arriving before the queued done()
  // passes without a question.
  fFinished = true;
  EstimateTimer->stop();
  UpdateView();
  // Closed from the event loop: the download may end inside a job's completion.
  QTimer::singleShot(0, this, [this, modalResult] { done(modalResult); });
}
