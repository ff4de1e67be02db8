/*
 * Sends packet entries through the port and writes "Y" or "N" to a record once its outcome is
 * known. Start and Tick enter Pump, which calls SendNext until the pending limit is reached; Reply
 * books an answer and pumps again, so replies drive the run and nothing blocks waiting for them.
 * Entries are held as row identifiers and looked up again after port calls, since a record may be
 * gone by then. fNext marks the next entry to take, fInFlight those awaiting a reply, and Ended
 * closes a finished run as well as a stopped one.
 */
#include "Core/Packets/zoExecutePacket.h"

#include "Core/Packets/zoOrderPacketFrame.h"
#include "Core/Packets/zoPacketTables.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <algorithm>

namespace {

QString TextOf(const std::exception& error) {
  if (const auto* own = dynamic_cast<const Exception*>(&error))
    return own->Message();
  return QString::fromUtf8(error.what());
}

} // namespace

TPacketRun::TPacketRun(IPacketRunPort& port, TOrderPacketFrameRules& frame,
                       std::vector<uint32_t> rowIds)
    : fPort(port), fFrame(frame), fRowIds(std::move(rowIds)) {}

TRvsRecord* TPacketRun::Entry(uint32_t rowId) const {
  TRvsTable* table = fFrame.Table();
  return table ? table->Records()->FindRowID(rowId) : nullptr;
}

void TPacketRun::SetStatus(TRvsRecord* record, QChar status) {
  TRvsColumn* column = record->Table()->Columns()->FindColumn(kEntryStatusColumn);
  if (!column)
    return;
  // The write goes through Edit and Post as one record change; a table without the status column
  // is left untouched.
  record->Edit();
  record->SetDataC(column, Variant(QString(status)));
  record->Post();
}

void TPacketRun::Start() {
  if (fRunning || Finished())
    return;
  fRunning = true;
  fStarted = true;
  Changed();
  Pump();
}

void TPacketRun::Stop() {
  if (!fRunning)
    return;
  fRunning = false;
  Changed();
  if (fInFlight.empty())
    Ended();
}

// When jobs outside this run fill the facade, no reply of ours may come to wake the pump, so the
// timer tries again.
void TPacketRun::Tick() {
  if (fRunning && BatchMode)
    Pump();
}

void TPacketRun::Pump() {
  // A question asked while sending runs the event loop, where a reply may come in and pump
  // again; the outer loop then goes on.
  if (fPumping)
    return;
  fPumping = true;
  try {
    while (fRunning) {
      const int limit = BatchMode ? kMaxPending : 1;
      // In high-speed entry both counts must be below three: with one entry in flight but three
      // jobs pending in the facade, nothing is sent.
      if (int(fInFlight.size()) >= limit || (BatchMode && fPort.PendingJobs() >= kMaxPending))
        break;
      if (!SendNext())
        break;
    }
  } catch (...) {
    // Left set, the flag would make later Pump calls return at once and the run would hang.
    fPumping = false;
    throw;
  }
  fPumping = false;
  // Trailing entries that were skipped or refused bring no reply, so the end must be noticed here
  // as well as in Reply. The second case is an abort or interruption inside SendNext with nothing
  // in flight.
  if (Finished() && fRunning) {
    fRunning = false;
    Ended();
  } else if (!fRunning && fInFlight.empty() && fStarted) {
    Ended();
  }
}

bool TPacketRun::SendNext() {
  while (fNext < fRowIds.size()) {
    // fNext moves on as the entry is taken; the abort and stop paths below step it back, so
    // Continue asks about the same entry again.
    const uint32_t rowId = fRowIds[fNext++];
    TRvsRecord* record = Entry(rowId);
    if (!record)
      continue;
    TRvsColumn* status = record->Table()->Columns()->FindColumn(kEntryStatusColumn);
    if (!ExecuteAgain && status && VarToStr(record->GetDataC(status)) == QLatin1String("Y")) {
      ++fDone;
      Changed();
      continue;
    }
    TRvsParams params;
    fFrame.RecordToParams(record, params);
    fFrame.BeforeExecute(params);
    const QString transName = fFrame.TransName();
    if (ValidateParams && fPort.Validate(transName, params) != 6) {
      if ((record = Entry(rowId)))
        SetStatus(record, QLatin1Char('N'));
      ++fDone;
      ++fErrors;
      Changed();
      continue;
    }
    if (AskConfirmation && !BatchMode) {
      const TPacketConfirmAnswer answer = fPort.Confirm(transName, params, fFrame.ConfirmPrompt());
      if (answer == pcaAbort) {
        --fNext;
        fRunning = false;
        Changed();
        return false;
      }
      if (answer == pcaNo) {
        ++fDone;
        Changed();
        continue;
      }
      // The run may have been stopped or the entry deleted while the question was open. For a
      // deleted entry the result is true with nothing sent, and Pump goes on to the next.
      if (!fRunning || !Entry(rowId)) {
        if (!fRunning)
          --fNext;
        return fRunning;
      }
    }
    const int64_t ref = fNextRef++;
    try {
      fPort.Send(transName, params, ref);
    } catch (const std::exception& error) {
      if ((record = Entry(rowId)))
        SetStatus(record, QLatin1Char('N'));
      // Nothing was queued, so no reply will come and the failure is booked here; the entry does
      // not enter fInFlight.
      ++fDone;
      ++fErrors;
      Changed();
      if (!BatchMode && fShowResults) {
        const TPacketErrorAnswer answer = fPort.ShowError(TextOf(error));
        if (answer == peaInterrupt)
          fRunning = false;
        else if (answer == peaNoMore)
          fShowResults = false;
      }
      return fRunning;
    }
    fInFlight.emplace(ref, rowId);
    fMaxInFlight = std::max(fMaxInFlight, int(fInFlight.size()));
    return true;
  }
  return false;
}

void TPacketRun::Reply(int64_t ref, bool success, const QString& text) {
  const auto found = fInFlight.find(ref);
  if (found == fInFlight.end())
    return;
  const uint32_t rowId = found->second;
  // Removed before a message can open, so a repeated reply with this reference is dropped.
  fInFlight.erase(found);
  ++fDone;
  if (TRvsRecord* record = Entry(rowId))
    SetStatus(record, success ? QLatin1Char('Y') : QLatin1Char('N'));
  if (success) {
    ++fEntered;
    fDeleted.push_back(rowId);
  } else {
    ++fErrors;
  }
  Changed();
  if (!BatchMode && fShowResults && (!success || ShowSuccess)) {
    if (success) {
      fPort.ShowSuccess(text);
    } else {
      const TPacketErrorAnswer answer = fPort.ShowError(text);
      if (answer == peaInterrupt && fRunning) {
        fRunning = false;
        Changed();
      } else if (answer == peaNoMore) {
        fShowResults = false;
      }
    }
  }
  if (fRunning)
    Pump();
  else if (fInFlight.empty())
    Ended();
}

void TPacketRun::Ended() {
  if (DeleteExecuted && !fDeleted.empty()) {
    if (TRvsTable* table = fFrame.Table()) {
      std::vector<TRvsRecord*> records;
      for (uint32_t rowId : fDeleted)
        if (TRvsRecord* record = Entry(rowId))
          records.push_back(record);
      std::sort(records.begin(), records.end(), [table](TRvsRecord* a, TRvsRecord* b) {
        return table->Records()->IndexOf(a) < table->Records()->IndexOf(b);
      });
      table->FreezeControls();
      try {
        // Deleting from the back keeps the remaining positions valid: rows 1, 4 and 6 go as 6, 4,
        // 1.
        for (auto it = records.rbegin(); it != records.rend(); ++it)
          (*it)->Delete();
      } catch (...) {
        table->UnlockControls();
        throw;
      }
      table->UnlockControls();
    }
    fDeleted.clear();
  }
  // A negative time makes the next ProgressDue true, so the final counters are drawn even within
  // the interval.
  fLastProgress = -1;
  Changed();
  if (OnEnded)
    OnEnded();
}

// Without a connection the missing replies may not come, so they do not hold the window open.
bool TPacketRun::CanClose() {
  return !(fRunning || !fInFlight.empty()) || !fPort.Connected();
}

// Skipped entries count neither way: 3 entered with 1 error gives proSomeEntered, while a run that
// only skipped gives proNoneEntered.
TPacketRunOutcome TPacketRun::Outcome() const {
  if (fEntered > 0 && fErrors == 0)
    return proAllEntered;
  if (fEntered > 0)
    return proSomeEntered;
  return proNoneEntered;
}

// A true result uses up the interval: after drawing at 1000, a call at 1150 gets false and one at
// 1200 gets true.
bool TPacketRun::ProgressDue() {
  const int64_t now = fPort.NowMs();
  if (fLastProgress >= 0 && now - fLastProgress < kProgressIntervalMs)
    return false;
  fLastProgress = now;
  return true;
}
