#pragma once
// What the packet run window and the multiple execution window share: the jobs they send
// through the session facade, whose replies go to a handler object owned by the window (so
// that a reply that comes after the window has gone is dropped), and the progress timer
// that redraws the counters while a run goes on. A failure inside a reply or a tick is shown
// in the window, never passed on to the event loop.

#include "Platform/Rtl/Component.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>

class QTimer;
class QWidget;
class TRvsParams;
class TTarvoJob;
class TUlsoManager;

// The text of an exception as the packet windows show it.
QString PacketErrorText(const std::exception& error);
// Shows the exception's text as an error of `owner`.
void ShowPacketError(QWidget* owner, const std::exception& error);

class TPacketJobs : public TComponent {
 public:
  using TReplyHandler = std::function<void(int64_t ref, bool success, const QString& error)>;

  // `owner`: the window that shows a failure of the handler.
  TPacketJobs(QWidget* owner, TUlsoManager* manager, TReplyHandler handler);

  TUlsoManager* Manager() const { return fManager; }
  // Whether the session is connected.
  bool Connected() const;
  // The facade's jobs waiting for a reply.
  int PendingJobs() const;
  // Sends one silent job; its reply comes to the handler with `ref`. `dropControlParams`:
  // the "$" parameters, which steer the terminal, are left out. Raises without a facade.
  void Send(const QString& transName, const TRvsParams& params, int64_t ref,
            bool dropControlParams);

 private:
  void Done(TTarvoJob* job);

  QWidget* fOwner;
  TUlsoManager* fManager;
  TReplyHandler fHandler;
};

// A timer of `owner` at `intervalMs` that runs `tick` (a failure shown in the window); not
// started.
QTimer* MakeProgressTimer(QWidget* owner, int64_t intervalMs, std::function<void()> tick);
