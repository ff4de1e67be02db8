/*
 * Executes one transaction over many parameter lists in a modal progress window. The window is
 * also the run's port: the run calls Send and NowMs on it, TPacketJobs carries the replies back to
 * the run's Reply, and OnChanged and OnEnded redraw the counters and close the window. MassExecute
 * gathers, sorts, limits and confirms the lists of a view before it shows anything, while the
 * handler set by InstallMultipleExecuteWindow takes ready lists and goes straight to the run.
 * Lists must be in the run before Execute, which fixes the progress bar's range from their count.
 */
#include "Core/Packets/zoMultipleExecuteDialog.h"

#include "Base/zoAccessManager.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormWindowServices.h"
#include "Core/Packets/zoPacketJobs.h"
#include "Core/Packets/zoPacketTexts.h"
#include "Core/Session/zoTarvoIface.h"
#include "Core/Session/zoUlso.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/SteadyClock.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TdlgMultipleExecute::TdlgMultipleExecute(QWidget* owner, TUlsoManager* manager)
    : TdlgBase(owner), fManager(manager) {
  setObjectName(QStringLiteral("dlgMultipleExecute"));
  setWindowTitle(QStringLiteral("Multiple Execute"));
  resize(378, 104);
  fRun = std::make_unique<TMultipleExecuteRun>(*this);
  // A reply that comes after the window has gone is dropped with the jobs' handler.
  fJobs = std::make_unique<TPacketJobs>(this, manager,
                                        [this](int64_t ref, bool success, const QString& error) {
                                          fRun->Reply(ref, success, error);
                                        });
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  const auto add = [&](int row, const char* name, const char* caption, const char* value) {
    auto* label = new QLabel(QString::fromUtf8(caption), this);
    label->setObjectName(QLatin1String(name));
    auto* number = new QLabel(QString::fromUtf8(value), this);
    number->setObjectName(QLatin1String(name) + QStringLiteral("Num"));
    grid->addWidget(label, row, 0);
    grid->addWidget(number, row, 1);
    return number;
  };
  fTotalsNum = add(0, "Totals", "Done:", "%d of %d ...");
  fSuccessNum = add(1, "Success", "Succeded:", "%d");
  fErrorsNum = add(2, "Errors", "Errors:", "%d");
  // The label's initial text is the format itself. It is kept because ShowProgress overwrites the
  // label: 3 executed of 10 turns "%d of %d ..." into "3 of 10 ...".
  fTotalsPrompt = fTotalsNum->text();
  layout->addLayout(grid);
  auto* bottom = new QHBoxLayout;
  fProgressBar = new QProgressBar(this);
  fProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  fStop = new QPushButton(QStringLiteral("Stop"), this);
  fStop->setObjectName(QStringLiteral("Stop"));
  bottom->addWidget(fProgressBar, 1);
  bottom->addWidget(fStop);
  layout->addLayout(bottom);
  connect(fStop, &QPushButton::clicked, this, [this] { fRun->Stop(); });
  // Catches up on changes that OnChanged held back. A reply 50 ms after the last redraw merely
  // sets fProgressPending, and a later tick draws it even if no further reply comes.
  fProgressTimer = MakeProgressTimer(this, TMultipleExecuteRun::kProgressIntervalMs, [this] {
    if (fProgressPending)
      ShowProgress();
  });
  fRun->OnChanged = [this] {
    if (fRun->ProgressDue())
      ShowProgress();
    else
      fProgressPending = true;
  };
  // The final counts are drawn without asking ProgressDue, so the last reply is not lost to the
  // redraw limit. The report is stored even when it is not shown, and done() ends the modal loop
  // in which Execute waits.
  fRun->OnEnded = [this] {
    fProgressTimer->stop();
    ShowProgress();
    fReport = fRun->Report();
    if (fShowReport)
      ShowTaskDialog(this, PacketText(fRun->OutcomeKey().toLatin1().constData()),
                     fRun->BadCount() > 0 ? zoWarning : zoInformation, {mrOk}, 0, mrOk, nullptr,
                     fReport);
    done(mrOk);
  };
}

// Both callbacks touch widgets and the timer, so they are cut off before the members and child
// widgets are destroyed.
TdlgMultipleExecute::~TdlgMultipleExecute() {
  fRun->OnChanged = nullptr;
  fRun->OnEnded = nullptr;
}

void TdlgMultipleExecute::ShowProgress() {
  fProgressPending = false;
  fTotalsNum->setText(Format(fTotalsPrompt, fRun->ExecCount(), fRun->Count()));
  fSuccessNum->setText(QString::number(fRun->OkCount()));
  fErrorsNum->setText(QString::number(fRun->BadCount()));
  fProgressBar->setValue(std::min(fRun->ExecCount(), fProgressBar->maximum()));
}

// Leaves the transaction's name in fPendingName for showEvent, which starts the run from inside
// ShowModal. The result is empty when the window was closed before the run finished.
QString TdlgMultipleExecute::Execute(const QString& transName, bool showReport) {
  fShowReport = showReport;
  if (fManager)
    if (TTarvoMessage* transaction = fManager->FindTransaction(transName))
      if (!transaction->Caption().isEmpty())
        setWindowTitle(transaction->Caption());
  // The maximum is at least 1 because a QProgressBar with the range 0 to 0 shows a busy indicator
  // instead of progress.
  fProgressBar->setRange(0, std::max(1, fRun->Count()));
  fPendingName = transName;
  ShowModal();
  return fRun->Finished() ? fRun->OutcomeKey() : QString();
}

void TdlgMultipleExecute::showEvent(QShowEvent* event) {
  TdlgBase::showEvent(event);
  if (fStarted)
    return;
  // A window can receive several show events, for example after being hidden, but the lists must
  // be sent once.
  fStarted = true;
  // The run starts after the window is on the screen.
  QTimer::singleShot(0, this, [this] {
    // The timer starts first so that OnEnded can stop it even if the run ends inside Start.
    fProgressTimer->start();
    fRun->Start(fPendingName);
  });
}

void TdlgMultipleExecute::Send(const QString& transName, const TRvsParams& params, int64_t ref) {
  fJobs->Send(transName, params, ref, false);
}

int64_t TdlgMultipleExecute::NowMs() {
  return SteadyClock().NowMs();
}

QString MassExecute(const TMassExecuteRequest& request) {
  // Null bookmarks stand for the whole view, but an empty selection means there is nothing to do.
  if (!request.View || (request.Bookmarks && request.Bookmarks->empty()))
    return {};
  TdlgMultipleExecute dialog(request.Owner, TUlsoManager::Instance());
  TMultipleExecuteRun& run = dialog.Run();
  TRvsParams params;
  if (request.Params)
    params.Assign(*request.Params);
  run.Add(params, request.View, request.Bookmarks, request.Filter);
  run.SortTransactions(request.Comparer);
  if (run.Count() == 0) {
    ShowTaskDialog(request.Owner, PacketText("MassExecEmptyPkt"), zoInformation, {mrOk});
    return {};
  }
  // Sorting has already happened, so truncation drops the tail of the sorted lists. With 1500
  // lists the instruction gets 1000 and the text gets 1500 and 1000; exactly 1000 lists raise no
  // question. No is the default answer.
  const int limit = TdlgMultipleExecute::kLimitedCount;
  if (AccessManager().MemberOf(QStringLiteral("WdAllKQOrders")) && run.Count() > limit) {
    const QString instruction =
        Format(FormatPlural(PacketText("MassExecTooBigPktM"), limit), limit);
    const QString text =
        Format(FormatPlural(PacketText("MassExecTooBigPktT"), run.Count()), run.Count(), limit);
    if (ShowTaskDialog(request.Owner, instruction, zoConfirmation, {mrYes, mrNo}, 0, mrNo, nullptr,
                       text) != mrYes)
      return {};
    run.Truncate(limit);
  }
  // Identifiers are assigned after truncation, so dropped lists use none up.
  AssignTransIds(run, request.TransIdProvider);
  TTransConfirmRequest confirm;
  confirm.Question = Format(FormatPlural(request.Confirmation, run.Count()), run.Count());
  confirm.TransactionName = request.TransName;
  // The first list stands for all of them in the confirmation. It exists, because an empty run has
  // already returned.
  confirm.Params = &run.List(0);
  if (request.ForceConfirm)
    confirm.Flags = TConfirmFlags{cfForce};
  if (!ConfirmTransaction(confirm))
    return {};
  return dialog.Execute(request.TransName, true);
}

void InstallMultipleExecuteWindow() {
  SetMultipleExecuteWindow([](TfmBaseMain& form, const QString& transaction,
                              const std::vector<std::unique_ptr<TRvsParams>>& lists,
                              bool finalReport) {
    if (lists.empty())
      return;
    TdlgMultipleExecute dialog(nullptr, form.Ulso());
    // The cast selects the overload with a source, since a bare nullptr would fit the view
    // overload equally well. The run keeps copies, so the caller's lists are left as they are.
    for (const auto& list : lists)
      dialog.Run().Add(*list, static_cast<const TRvsParams*>(nullptr), nullptr);
    dialog.Execute(transaction, finalReport);
  });
}
