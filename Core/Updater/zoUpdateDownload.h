#pragma once
// The download of an update list's wanted entries, one after another, as a state machine
// driven by the completions of extended-data jobs; the update dialog is a thin view over it.
//
// The entries are members of one ZIP archive that the trading system serves as the extended
// data "ZIP64". Only the byte range of each member's compressed data is asked for (offset and
// size come from the signed list); the archive's own headers are never read. Every chunk
// must continue where the previous one of its entry ended; a complete entry is unpacked into
// the update folder (exactly its size, links never followed), its CRC-32 and SHA-256 are
// checked and its received data is freed. The download is a component so that the jobs it
// queued learn when it is gone and do not report to it.

#include <QString>
#include <cstdint>
#include <functional>

#include "Platform/Rtl/Component.h"
#include "Platform/Rtl/FormatSettings.h"

class TTarvoJob;
class TTarvoUpdater;
class TUpdatedFile;

class TUpdateDownload : public TComponent {
 public:
  explicit TUpdateDownload(TTarvoUpdater& updater,
                           const FormatSettings& settings = FormatSettings::Invariant());

  QString StrBytes = QStringLiteral("bytes");
  QString StrKBytes = QStringLiteral("KB");
  QString StrMBytes = QStringLiteral("MB");
  QString StrGBytes = QStringLiteral("GB");
  QString StrSecond = QStringLiteral("sec.");
  QString StrMinute = QStringLiteral("min.");
  QString StrHour = QStringLiteral("h.");
  QString StrUpdateError = QStringLiteral("Error downloading application updates");
  QString StrConfInterrupt = QStringLiteral("Interrupt application updates download?");
  QString StrProgress = QStringLiteral("%s (%s from %s downloaded)");

  // The download ended with this modal result (mrOk, mrCancel, mrAbort).
  std::function<void(int32_t modalResult)> OnFinished;
  // The display texts changed.
  std::function<void()> OnRefresh;
  // Every open modal question is to be closed with Cancel.
  std::function<void()> OnCloseDialogs;

  // The dialog was shown: requests the first wanted entry.
  void Start();
  // The completion of one chunk job (the jobs' handler); the job stays its sender's.
  void ChunkDone(TTarvoJob* job);
  // Drops the queued jobs, then finishes with `modalResult`.
  void Stop(int32_t modalResult);
  // Whether the dialog may close now. During a transfer on a live connection the user is
  // asked (`confirmInterrupt`, skipped during a system shutdown) and a yes stops with Cancel.
  bool CloseQuery(bool systemShutdown, const std::function<bool()>& confirmInterrupt);
  // The estimate timer: speed and remaining time from the milliseconds since Start.
  void EstimateTick(int64_t elapsedMs);

  // Display.
  const QString& FileNameText() const { return fFileNameText; }
  const QString& SpeedText() const { return fSpeedText; }
  const QString& RemainText() const { return fRemainText; }
  uint32_t Received() const { return fReceived; }
  uint32_t Total() const;
  TUpdatedFile* Current() const { return fCurrent; }
  bool Stopping() const { return fStopping; }
  // mrNone until the download has finished.
  int32_t ModalResult() const { return fModalResult; }

  QString SizeText(int64_t bytes) const;
  QString TimeText(int64_t milliseconds) const;

  // Unpacks a complete entry into `folder` and checks it (exposed for the benchmark).
  static void StoreEntry(const QString& folder, TUpdatedFile& file);

 private:
  void RequestNext();
  void HandleChunk(TTarvoJob* job);
  void Fail(const QString& message, const QString& details);
  void ClearDone(TTarvoJob* job);
  void Finish(int32_t modalResult);
  void Refresh();

  TTarvoUpdater& fUpdater;
  FormatSettings fSettings;
  int fNextIndex = 0;
  TUpdatedFile* fCurrent = nullptr;
  bool fAllRequested = false;
  uint32_t fReceived = 0;
  bool fStopping = false;
  int32_t fStopResult = 0;
  int32_t fModalResult = 0;
  double fSpeed = -1;      // bytes per millisecond
  int64_t fRemaining = -1; // milliseconds
  QString fFileNameText;
  QString fSpeedText = QStringLiteral("...");
  QString fRemainText = QStringLiteral("...");
};
