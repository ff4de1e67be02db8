#pragma once
// The main window's decisions that need no window: the sheet icon numbering, the job
// monitor's reaction to a finished job, the once-a-minute limit of refresh errors, the
// ten-minute window of the clearing signal and the two-call opening of a session. Time is
// the steady millisecond clock (64-bit, injectable), so nothing wraps after 49.7 days.

#include "Core/Connection/zoJxtThread.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Platform/Rtl/SteadyClock.h"

#include <QString>
#include <cstdint>
#include <optional>

// Sheet icons: the images of the common image module come first; when the window has
// sheet icons of its own, the module's list is padded to 100 and the own icons follow, so
// that stored icon numbers of the own icons stay the same whatever the module holds.
class TSheetImageMap {
 public:
  static constexpr int kPaddedImages = 100;

  // Throws EAssertionFailed when the module holds more than 100 images.
  TSheetImageMap(int standardImages, int ownImages);

  int StandardImages() const { return fStandard; }
  // Entries of the completed icon list (padding included).
  int TotalImages() const { return fTotal; }
  // Icons a sheet can choose from.
  int PageImagesCount() const;
  // A choice (0 .. PageImagesCount - 1) to its icon in the completed list.
  int IndexToIcon(int index) const;
  // An icon to its choice; -2 for a padding entry.
  int IconToIndex(int icon) const;

 private:
  bool Padded() const { return fTotal > fStandard; }
  int fStandard;
  int fTotal;
};

// Job results with a reaction of their own.
enum : int32_t {
  kJobResultAborted = -100,
  kJobResultQuit = -101,
  kJobResultSecNotFound = -8,
  kJobResultNoRelogon1 = -34,
  kJobResultNoRelogon2 = -16,
};

// What the job monitor knows of a finished job.
struct TJobFacts {
  TTarvoJobType Type = tjtConnect;
  bool Success = false;
  int32_t ErrorCode = 0;
  bool Silent = false;
  // The job came from the trading-engine client.
  bool FromTrading = true;
  // The transaction of an execute job.
  QString Transaction;
  // A table load with a view.
  bool HasView = false;
};

struct TJobWindowState {
  bool QuitPending = false;
  bool Initialized = false;
  bool Offline = false;
  bool AbnormalTermination = false;
};

struct TJobFailureReaction {
  bool SetQuitPending = false;
  bool Disconnect = false;
  // The error counts as reported (views failed, relogon decided).
  bool Report = false;
  bool FailViews = false;
  bool ShowDialog = false;
  bool PostRelogon = false;
};

// The policy for failed jobs, with the refresh-error limit: a refresh error is shown only
// when none is on the screen and more than 60 s passed since the last one was shown.
class TJobMonitorPolicy {
 public:
  static constexpr int64_t kRefreshErrorIntervalMs = 60000;

  explicit TJobMonitorPolicy(const ISteadyClock& clock) : fClock(clock) {}

  // Nothing for a successful job or while a quit is pending.
  TJobFailureReaction Failed(const TJobFacts& job, const TJobWindowState& state) const;
  // Brackets the dialog of a reported error.
  void BeginReport(const TJobFacts& job);
  void EndReport(const TJobFacts& job);
  // A new logon forgets when the last refresh error was shown.
  void ResetRefreshErrors() { fLastRefreshError.reset(); }
  bool DisplayingRefreshError() const { return fDisplayingRefreshError; }

 private:
  const ISteadyClock& fClock;
  bool fDisplayingRefreshError = false;
  std::optional<int64_t> fLastRefreshError;
};

// The clearing signal is kept while clearing losses repeat within ten minutes; after that
// it is removed and raised again, so that the user hears of it once more.
class TClearingSignalWindow {
 public:
  static constexpr int64_t kWindowMs = 600000;

  explicit TClearingSignalWindow(const ISteadyClock& clock) : fClock(clock) {}

  // The signal was appended anew.
  void Appended() { fSince = fClock.NowMs(); }
  // True when the signal is to be removed (and restarts the window).
  bool Expired();

 private:
  const ISteadyClock& fClock;
  std::optional<int64_t> fSince;
};

// Quitting while a session is up or coming up: the window closes once the session facade is
// disconnected, whichever of the failed or finished job and the state change reports last.
class TQuitSequence {
 public:
  void Request() { fPending = true; }
  bool Pending() const { return fPending; }
  // A job of the trading client finished; `facadeState` is the facade's state now. True
  // when the window is to close.
  bool JobDone(TTarvoClientState facadeState) const;
  // The facade's state changed. True when the window is to close.
  bool StateChanged(TTarvoClientState newState) const;

 private:
  bool fPending = false;
};

// A session opens on the second of the two reports that it is ready (boards selected, user
// type known), whichever comes first. Only a new connect starts the count again.
class TSessionOpenGate {
 public:
  void Reset() { fCalls = 0; }
  // True on the call that opens the session.
  bool Arrive() { return ++fCalls == 2; }
  bool FirstArrived() const { return fCalls >= 1; }

 private:
  int fCalls = 0;
};
