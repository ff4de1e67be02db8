/*
 * Sends transactions as silent jobs through the session manager and hands their replies to the
 * window's handler, told apart by the caller's ref. Send binds Done to the job, and Done later
 * unpacks the reply for the handler. Standard exceptions from the handler or a timer tick end in
 * an error dialog on the owning window.
 */
#include "Core/Packets/zoPacketJobs.h"

#include "Core/Connection/zoTarvoJobs.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <QTimer>
#include <QWidget>

namespace {

constexpr int kConnectedState = 4;

} // namespace

QString PacketErrorText(const std::exception& error) {
  // Exception gives its text through Message(); other types have only what(), whose bytes are read
  // as UTF-8.
  if (const auto* own = dynamic_cast<const Exception*>(&error))
    return own->Message();
  return QString::fromUtf8(error.what());
}

void ShowPacketError(QWidget* owner, const std::exception& error) {
  ShowTaskDialog(owner, PacketErrorText(error), zoError, {mrOk});
}

TPacketJobs::TPacketJobs(QWidget* owner, TUlsoManager* manager, TReplyHandler handler)
    : fOwner(owner), fManager(manager), fHandler(std::move(handler)) {}

bool TPacketJobs::Connected() const {
  return fManager && fManager->State() == kConnectedState;
}

int TPacketJobs::PendingJobs() const {
  return fManager ? fManager->PendingJobCount() : 0;
}

void TPacketJobs::Send(const QString& transName, const TRvsParams& params, int64_t ref,
                       bool dropControlParams) {
  if (!fManager)
    throw Exception(QStringLiteral("Metadata is not loaded or connection is not ready yet"));
  const TTarvoJobDoneEvent done(this, &TPacketJobs::Done);
  if (!dropControlParams) {
    fManager->Execute(transName, &params, done, ref, JobFlag(mjfSilent));
    return;
  }
  // The caller's list is const and stays whole, so the filtered parameters go into a new one: of
  // "$A" and "PRICE" only "PRICE" is sent.
  TRvsParams outgoing;
  for (int i = 0; i < params.Count(); ++i)
    if (!params.Items(i)->Name().startsWith(u'$'))
      outgoing.Add()->Assign(*params.Items(i));
  fManager->Execute(transName, &outgoing, done, ref, JobFlag(mjfSilent));
}

void TPacketJobs::Done(TTarvoJob* job) {
  // A slot boundary: nothing may escape into the event loop.
  try {
    if (fHandler)
      fHandler(job->UserRef(), job->Success(), TTarvoJob::TrimErrorPrefix(job->ErrorMsg()));
  } catch (const std::exception& error) {
    ShowPacketError(fOwner, error);
  }
}

QTimer* MakeProgressTimer(QWidget* owner, int64_t intervalMs, std::function<void()> tick) {
  auto* timer = new QTimer(owner);
  timer->setInterval(int(intervalMs));
  // Naming owner as the context ends the connection with the window, so tick cannot run after it
  // is destroyed.
  QObject::connect(timer, &QTimer::timeout, owner, [owner, tick = std::move(tick)] {
    try {
      tick();
    } catch (const std::exception& error) {
      ShowPacketError(owner, error);
    }
  });
  return timer;
}
