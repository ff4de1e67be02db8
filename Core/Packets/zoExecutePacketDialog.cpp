/*
 * Puts a window around a packet run and serves as the port through which the run sends, validates
 * and asks. A click on the start button copies the check boxes into the run and starts it; the run
 * calls back into this object, transactions go out through the jobs object, and their replies
 * return to the run's Reply. The run reports through OnChanged, which redraws the counters at a
 * limited rate, and OnEnded, which restores the window's idle state. A timer tops up high-speed
 * entry and refreshes the counters between replies.
 */
#include "Core/Packets/zoExecutePacketDialog.h"

#include "Base/zoKQSettings.h"
#include "Base/zoSettings.h"
#include "Core/Packets/zoOrderPacketFrame.h"
#include "Core/Packets/zoPacketJobs.h"
#include "Core/Packets/zoPacketTexts.h"
#include "Core/Session/zoUlso.h"
#include "Core/TransDialogs/zoTransConfirm.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/SteadyClock.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The trading profile's packet options, when the edition's settings are installed.
TOrderPacketSettings* ProfileOptions() {
  // The result is null when the installed manager is of another type or has no profile, so callers
  // test it before reading or saving options.
  auto* settings = dynamic_cast<TKQSettingsManager*>(InstalledSettingsManager());
  TKQProfile* profile = settings ? settings->Profile() : nullptr;
  return profile ? &profile->OrderPacketSettings() : nullptr;
}

} // namespace

// The run is created before the widgets because the progress range and the status text need its
// total. Its callbacks are set after the widgets they touch exist, and the closing UpdateActions
// reads the check boxes, so it has to stay last.
TdlgExecutePacket::TdlgExecutePacket(QWidget* owner, TUlsoManager* manager,
                                     TOrderPacketFrameRules& frame, std::vector<uint32_t> rowIds)
    : TdlgBase(owner), fManager(manager) {
  setObjectName(QStringLiteral("dlgExecutePacket"));
  setWindowTitle(QStringLiteral("Enter Packet"));
  resize(408, 364);
  // The run keeps a reference to this object as its port, and its constructor only stores it, so
  // handing over a half-built window does no harm.
  fRun = std::make_unique<TPacketRun>(*this, frame, std::move(rowIds));
  // A reply that comes after the window has gone is dropped with the jobs' handler.
  fJobs = std::make_unique<TPacketJobs>(this, manager,
                                        [this](int64_t ref, bool success, const QString& error) {
                                          fRun->Reply(ref, success, error);
                                        });

  auto* layout = new QVBoxLayout(this);
  auto* counters = new QGridLayout;
  // Builds one caption and value pair and hands the value label back through the reference; the
  // value's object name is the caption's plus "Num", as in "Errors" and "ErrorsNum".
  const auto addCounter = [&](int row, const QString& name, const QString& caption,
                              QLabel*& value) {
    auto* label = new QLabel(caption, this);
    label->setObjectName(name);
    value = new QLabel(this);
    value->setObjectName(name + QStringLiteral("Num"));
    counters->addWidget(label, row, 0);
    counters->addWidget(value, row, 1);
  };
  addCounter(0, QStringLiteral("Totals"), QStringLiteral("Done:"), fTotalsNum);
  addCounter(1, QStringLiteral("Errors"), QStringLiteral("Errors:"), fErrorsNum);
  addCounter(2, QStringLiteral("Success"), QStringLiteral("Registered:"), fSuccessNum);
  fResultPicture = new QLabel(this);
  fResultPicture->setObjectName(QStringLiteral("ResultIcon"));
  counters->addWidget(fResultPicture, 0, 2, 3, 1, Qt::AlignRight | Qt::AlignTop);
  layout->addLayout(counters);
  fStatus = new QLabel(this);
  fStatus->setObjectName(QStringLiteral("Status"));
  fStatus->setWordWrap(true);
  layout->addWidget(fStatus);
  fProgressBar = new QProgressBar(this);
  fProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  // A range of 0 to 0 would turn the bar into a busy indicator, so an empty packet gets a maximum
  // of 1.
  fProgressBar->setRange(0, std::max(1, fRun->Total()));
  fProgressBar->setVisible(false);
  layout->addWidget(fProgressBar);

  auto* options = new QGroupBox(QStringLiteral(" Execution options "), this);
  options->setObjectName(QStringLiteral("ExecutionOptions"));
  auto* optionsLayout = new QVBoxLayout(options);
  const auto addOption = [&](const char* name, const char* caption, bool checked) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), options);
    box->setObjectName(QLatin1String(name));
    box->setChecked(checked);
    optionsLayout->addWidget(box);
    return box;
  };
  fExecuteAgain = addOption("ExecuteAgain", "Execute again successfully executed", true);
  fDeleteExecuted =
      addOption("DeleteExecuted", "Delete from the list after successfull execution", true);
  fValidateParams = addOption("ValidateParams", "Validate parameters", false);
  fAskConfirmation = addOption("AskConfirmation", "Require entry confirmation", true);
  fShowSuccess = addOption("ShowSuccess", "Show successful execution results", false);
  fCloseDone = addOption("CloseDone", "Close dialog after execution have been completed", false);
  // The box is hidden, so the user cannot change it here; RunEnded still reads it, and the profile
  // below may tick it.
  fCloseDone->setVisible(false);
  // The trader's last choices, kept in the trading profile.
  if (const TOrderPacketSettings* saved = ProfileOptions()) {
    fExecuteAgain->setChecked(saved->ExecuteAgain);
    fDeleteExecuted->setChecked(saved->DeleteExecuted);
    fValidateParams->setChecked(saved->ValidateParams);
    fAskConfirmation->setChecked(saved->AskConfirmation);
    fShowSuccess->setChecked(saved->ShowSuccess);
    fCloseDone->setChecked(saved->CloseDone);
  }
  // Added after the profile has been applied and not stored by done, so high-speed entry starts
  // switched off in a new window.
  fBatchMode = addOption(
      "BatchMode", "High-speed entry without confirmation and waiting reply from server", false);
  layout->addWidget(options);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  fStartStop = new QPushButton(QStringLiteral("Enter"), this);
  fStartStop->setObjectName(QStringLiteral("StartStop"));
  fClose = new QPushButton(QStringLiteral("Close"), this);
  fClose->setObjectName(QStringLiteral("Close"));
  buttons->addWidget(fStartStop);
  buttons->addWidget(fClose);
  layout->addLayout(buttons);
  connect(fStartStop, &QPushButton::clicked, this, [this] { StartStopClick(); });
  connect(fClose, &QPushButton::clicked, this, [this] { done(mrCancel); });
  // Toggling high-speed entry enables or disables the confirmation and success boxes at once.
  connect(fBatchMode, &QCheckBox::toggled, this, [this] { UpdateActions(); });

  // Tick comes first so that entries it skips or refuses already show in the counters drawn right
  // after.
  fProgressTimer = MakeProgressTimer(this, TPacketRun::kProgressIntervalMs, [this] {
    fRun->Tick();
    ShowProgress();
  });
  // ProgressDue also records the time of drawing, so it is asked only when a redraw would really
  // follow.
  fRun->OnChanged = [this] {
    if (fRun->ProgressDue())
      ShowProgress();
  };
  fRun->OnEnded = [this] { RunEnded(); };

  // The total is used twice: first to choose the plural form, then to fill in the number.
  fStatus->setText(Format(FormatPlural(PacketText("PacketStatus"), fRun->Total()), fRun->Total()));
  ShowProgress();
  UpdateActions();
}

// The callbacks lead to this window's widgets, so they are detached before the members are
// destroyed.
TdlgExecutePacket::~TdlgExecutePacket() {
  fRun->OnChanged = nullptr;
  fRun->OnEnded = nullptr;
}

// Called before a start and before a continue, so options changed while the run was stopped apply
// to the entries still to be sent.
void TdlgExecutePacket::TakeOptions() {
  fRun->ExecuteAgain = fExecuteAgain->isChecked();
  fRun->DeleteExecuted = fDeleteExecuted->isChecked();
  fRun->ValidateParams = fValidateParams->isChecked();
  fRun->AskConfirmation = fAskConfirmation->isChecked();
  fRun->ShowSuccess = fShowSuccess->isChecked();
  fRun->BatchMode = fBatchMode->isChecked();
}

void TdlgExecutePacket::StartStopClick() {
  try {
    if (fRun->Running()) {
      fRun->Stop();
    } else {
      TakeOptions();
      fResultIcon = -1;
      fResultPicture->clear();
      fStatus->clear();
      fProgressBar->setVisible(true);
      // Cursor and timer are set before Start because the run can end inside that call, for
      // instance when the remaining entries are all skipped. RunEnded then resets both; set
      // afterwards, they would stay on.
      QApplication::setOverrideCursor(Qt::BusyCursor);
      fProgressTimer->start();
      fRun->Start();
    }
  } catch (const std::exception& error) {
    ShowPacketError(this, error);
  }
  // Start usually returns with replies outstanding and no RunEnded yet, so the button and boxes
  // are brought up to date here.
  UpdateActions();
}

void TdlgExecutePacket::UpdateActions() {
  const bool running = fRun->Running();
  fStartStop->setText(running           ? PacketText("sStopPrompt")
                      : fRun->Started() ? PacketText("sStartPrompt")
                                        : QStringLiteral("Enter"));
  // Stopping stays possible without a connection, while starting or continuing needs one and a run
  // that is not finished.
  fStartStop->setEnabled(running || (!fRun->Finished() && Connected()));
  // After a stop the boxes stay locked until the last reply is in, because Reply and Ended still
  // go by the options the run was given.
  const bool idle = !running && fRun->InFlight() == 0;
  for (QCheckBox* box : {fExecuteAgain, fDeleteExecuted, fValidateParams, fAskConfirmation,
                         fShowSuccess, fBatchMode})
    box->setEnabled(idle);
  // High-speed entry asks nothing and shows no results.
  fAskConfirmation->setEnabled(idle && !fBatchMode->isChecked());
  fShowSuccess->setEnabled(idle && !fBatchMode->isChecked());
}

void TdlgExecutePacket::ShowProgress() {
  fTotalsNum->setText(Format(QStringLiteral("%d of %d"), fRun->Done(), fRun->Total()));
  fErrorsNum->setText(QString::number(fRun->Errors()));
  fSuccessNum->setText(QString::number(fRun->Entered()));
  // The bar ignores a value above its maximum, so the count is capped first.
  fProgressBar->setValue(std::min(fRun->Done(), fProgressBar->maximum()));
}

// Runs at the end of a finished run and also after a stop, once nothing is in flight.
void TdlgExecutePacket::RunEnded() {
  fProgressTimer->stop();
  // Override cursors form a stack, and continuing while replies are still in flight pushes a
  // second one before any end, so a single restore would not be enough.
  while (QApplication::overrideCursor())
    QApplication::restoreOverrideCursor();
  ShowProgress();
  const TPacketRunOutcome outcome = fRun->Outcome();
  fResultIcon = int(outcome);
  // The order must match TPacketRunOutcome, whose value is the index: proSomeEntered is 1 and
  // gives the warning picture.
  const QStyle::StandardPixmap pictures[] = {
      QStyle::SP_DialogApplyButton, QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical};
  fResultPicture->setPixmap(style()->standardIcon(pictures[fResultIcon]).pixmap(32, 32));
  if (fRun->Finished())
    fStatus->setText(outcome == proAllEntered ? PacketText("sDonePrompt")
                                              : PacketText("PacketFailed"));
  else
    fStatus->setText(PacketText("PacketInterrupted"));
  UpdateActions();
  // The run has already cleared its running flag and has nothing in flight here, so CanClose lets
  // this call through.
  if (fRun->Finished() && fCloseDone->isChecked())
    done(mrOk);
}

// The Close button goes straight to done without passing here, so both places have to ask
// CanClose.
void TdlgExecutePacket::closeEvent(QCloseEvent* event) {
  if (!fRun->CanClose()) {
    event->ignore();
    return;
  }
  TdlgBase::closeEvent(event);
}

void TdlgExecutePacket::done(int result) {
  // Closing is refused while the run sends on a connected session.
  if (!fRun->CanClose())
    return;
  // With the connection lost the window may close in mid-run, before RunEnded has put the cursor
  // back.
  while (QApplication::overrideCursor())
    QApplication::restoreOverrideCursor();
  // The choices are saved on any accepted close, including one through the Close button, which
  // passes mrCancel.
  if (TOrderPacketSettings* saved = ProfileOptions()) {
    saved->ExecuteAgain = fExecuteAgain->isChecked();
    saved->DeleteExecuted = fDeleteExecuted->isChecked();
    saved->ValidateParams = fValidateParams->isChecked();
    saved->AskConfirmation = fAskConfirmation->isChecked();
    saved->ShowSuccess = fShowSuccess->isChecked();
  }
  TdlgBase::done(result);
}

bool TdlgExecutePacket::Connected() {
  return fJobs->Connected();
}

int TdlgExecutePacket::PendingJobs() {
  return fJobs->PendingJobs();
}

void TdlgExecutePacket::Send(const QString& transName, const TRvsParams& params, int64_t ref) {
  // "$" parameters steer the terminal; they never go out.
  fJobs->Send(transName, params, ref, true);
}

// Without a manager the answer is 6, which lets the entry go. The parameters are the same object
// that Confirm and Send receive next, so a change made during validation goes out too.
int TdlgExecutePacket::Validate(const QString& transName, TRvsParams& params) {
  return fManager ? fManager->ValidateTransaction(this, transName, &params) : 6;
}

TPacketConfirmAnswer TdlgExecutePacket::Confirm(const QString& transName, const TRvsParams& params,
                                                const QString& prompt) {
  QString text = DescribeTransaction(transName, params);
  if (!prompt.isEmpty())
    text += QStringLiteral("\n") + prompt;
  const int32_t answer =
      ShowTaskDialog(this, text, zoConfirmation, {mrYes, mrNo, mrAbort}, 0, mrYes);
  // Any answer other than Yes or No counts as Abort, so an unexpected dialog result stops the run
  // instead of sending the entry.
  return answer == mrYes ? pcaYes : answer == mrNo ? pcaNo : pcaAbort;
}

// The captions follow the order of the buttons: mrAbort stands for interrupting and mrIgnore for
// showing no more results. Any other answer lets the run go on.
TPacketErrorAnswer TdlgExecutePacket::ShowError(const QString& text) {
  const int32_t answer =
      ShowTaskDialogEx(this, QString(), text, {mrOk, mrAbort, mrIgnore},
                       {QString(), PacketText("sErrorPrompt"), PacketText("sNoAskPrompt")},
                       QString(), QString(), zoError, nullptr, 0, mrOk);
  return answer == mrAbort ? peaInterrupt : answer == mrIgnore ? peaNoMore : peaContinue;
}

void TdlgExecutePacket::ShowSuccess(const QString& text) {
  ShowTaskDialog(this, text, zoInformation, {mrOk});
}

int64_t TdlgExecutePacket::NowMs() {
  return SteadyClock().NowMs();
}
