/*
 * Answers the main window's questions from plain facts and leaves acting on them to the caller.
 * The icon map converts between choices and list positions, while the job, clearing and quit
 * classes keep little state: a flag, a time or both. The job policy relies on BeginReport and
 * EndReport being called around a reported error.
 */
#include "Core/MainForm/zoBaseMainFormPolicy.h"

#include "Platform/Rtl/Exception.h"

// With 90 standard and 5 own images the total is 105, a sheet has 95 choices, and choice 90 is
// icon 100.
TSheetImageMap::TSheetImageMap(int standardImages, int ownImages) : fStandard(standardImages) {
  check(standardImages >= 0 && standardImages <= kPaddedImages,
        "The common image module holds more than 100 images");
  fTotal = ownImages > 0 ? kPaddedImages + ownImages : standardImages;
}

int TSheetImageMap::PageImagesCount() const {
  return Padded() ? fTotal - (kPaddedImages - fStandard) : fStandard;
}

int TSheetImageMap::IndexToIcon(int index) const {
  if (!Padded() || index < fStandard)
    return index;
  return index + kPaddedImages - fStandard;
}

int TSheetImageMap::IconToIndex(int icon) const {
  if (!Padded() || icon < fStandard)
    return icon;
  if (icon < kPaddedImages)
    return -2;
  return icon - kPaddedImages + fStandard;
}

TJobFailureReaction TJobMonitorPolicy::Failed(const TJobFacts& job,
                                              const TJobWindowState& state) const {
  TJobFailureReaction reaction;
  if (job.Success || state.QuitPending)
    return reaction;
  if (job.ErrorCode == kJobResultQuit)
    reaction.SetQuitPending = true;
  const bool keepAlive = job.Type == tjtExecute && (job.Transaction == u"CHANGE_LANGUAGE" ||
                                                    job.Transaction == u"USER_HEARTBEAT");
  // A failure while the session starts ends it.
  if (job.FromTrading && !state.Initialized && !state.Offline && !keepAlive)
    reaction.Disconnect = true;
  const bool refresh = job.Type == tjtRefresh;
  // The time is taken in EndReport, so the minute runs from the closing of the dialog: closed at
  // 10000, a failure at 70000 is still held back and one at 70001 is reported.
  const bool refreshAllowed =
      !fDisplayingRefreshError &&
      (!fLastRefreshError || fClock.NowMs() - *fLastRefreshError > kRefreshErrorIntervalMs);
  if (!state.AbnormalTermination && job.ErrorCode != kJobResultAborted &&
      job.ErrorCode != kJobResultQuit && (!refresh || refreshAllowed)) {
    reaction.Report = true;
    reaction.FailViews = job.Type == tjtLoadTable && job.HasView;
    // A silent job still fails its views and may post a relogon; only the dialog is left out.
    reaction.ShowDialog = !job.Silent;
    reaction.PostRelogon = job.Type == tjtConnect && job.ErrorCode != kJobResultNoRelogon1 &&
                           job.ErrorCode != kJobResultNoRelogon2;
  }
  return reaction;
}

void TJobMonitorPolicy::BeginReport(const TJobFacts& job) {
  fDisplayingRefreshError = job.Type == tjtRefresh;
}

void TJobMonitorPolicy::EndReport(const TJobFacts& job) {
  if (job.Type == tjtRefresh)
    fLastRefreshError = fClock.NowMs();
  fDisplayingRefreshError = false;
}

bool TClearingSignalWindow::Expired() {
  const int64_t now = fClock.NowMs();
  // Losses within the window do not extend it, and before the first Appended the answer is false.
  if (fSince && now - *fSince > kWindowMs) {
    fSince = now;
    return true;
  }
  return false;
}

// Neither this nor StateChanged clears the request, so both can answer true for the same quit.
bool TQuitSequence::JobDone(TTarvoClientState facadeState) const {
  return fPending && facadeState == mcsDisconnected;
}

bool TQuitSequence::StateChanged(TTarvoClientState newState) const {
  return fPending && newState == mcsDisconnected;
}
