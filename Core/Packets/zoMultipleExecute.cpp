/*
 * Builds a list of parameter sets and executes them one at a time under a single transaction name.
 * The Add methods fill the list, which may then be changed, sorted and cut before Start; from
 * there SendNext and Reply call each other until the list is used up or Stop is called. fPending
 * holds the reference awaited, negative when there is none, and keeps a second set from going out
 * early. End fixes the outcome that OutcomeKey and Report put into words.
 */
#include "Core/Packets/zoMultipleExecute.h"

#include "Base/zoUtils.h"
#include "Core/Packets/zoPacketTexts.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <algorithm>
#include <unordered_set>

namespace {

QString TextOf(const std::exception& error) {
  if (const auto* own = dynamic_cast<const Exception*>(&error))
    return own->Message();
  return QString::fromUtf8(error.what());
}

} // namespace

TMultipleExecuteRun::TMultipleExecuteRun(IMultipleExecutePort& port) : fPort(port) {}

TMultipleExecuteRun::~TMultipleExecuteRun() = default;

// Adds one set, or none if the filter refuses the record; without a record the filter is not
// asked.
void TMultipleExecuteRun::Add(const TRvsParams& params, const TRvsParams* source,
                              TRvsRecord* record, const TMassRecordFilter& filter) {
  if (filter && record && !filter(record))
    return;
  auto list = std::make_unique<TRvsParams>();
  list->Assign(params);
  if (record)
    FillParamsFromRecords(std::vector<TRvsRecord*>{record}, list.get());
  if (source) {
    // References resolve against the source's values, then the source's own parameters go.
    TRvsParams merged;
    merged.Assign(*list);
    // A value already in the list wins over the source's of the same name. With A and B in the
    // list and B and C in the source, the merged set holds A, the list's B, and C.
    for (int i = 0; i < source->Count(); ++i)
      if (!merged.Find(source->Items(i)->Name()))
        merged.Add()->Assign(*source->Items(i));
    ResolveParamValues(merged);
    // Only the list's own names are copied back, and merged began as a copy of the list, so Find
    // has a match for each.
    for (int i = 0; i < list->Count(); ++i)
      list->Items(i)->Assign(*merged.Find(list->Items(i)->Name()));
  }
  fTransList.push_back(std::move(list));
}

void TMultipleExecuteRun::Add(const TRvsParams& params, const std::vector<TRvsRecord*>& records,
                              const TMassRecordFilter& filter) {
  for (TRvsRecord* record : records)
    Add(params, nullptr, record, filter);
}

// Sets are added in view order, whatever the order of the bookmarks. A null bookmark list takes
// the whole view, an empty one takes nothing.
void TMultipleExecuteRun::Add(const TRvsParams& params, TRvsView* view,
                              const std::vector<TRvsRecord*>* bookmarks,
                              const TMassRecordFilter& filter) {
  if (!view)
    return;
  std::unordered_set<TRvsRecord*> marked;
  if (bookmarks)
    marked.insert(bookmarks->begin(), bookmarks->end());
  TRvsParams copy;
  copy.Assign(params);
  for (int i = 0; i < view->Count(); ++i) {
    TRvsRecord* record = view->Records()->GetItem(i);
    if (!bookmarks || marked.count(record) > 0)
      Add(copy, nullptr, record, filter);
  }
}

// Reaches only the sets added so far.
void TMultipleExecuteRun::Put(const QString& name, const QString& value) {
  for (const auto& list : fTransList)
    list->Put(name, Variant(value));
}

void TMultipleExecuteRun::SortTransactions(const TMassComparer& comparer) {
  if (!comparer || fTransList.empty())
    return;
  // The stable sort keeps sets that compare equal in the order they were added.
  std::stable_sort(fTransList.begin(), fTransList.end(),
                   [&comparer](const auto& a, const auto& b) { return comparer(*a, *b); });
}

// Keeps the first sets, so sort beforehand if the order decides which stay; a negative or too
// large count changes nothing.
void TMultipleExecuteRun::Truncate(int count) {
  if (count >= 0 && count < Count())
    fTransList.resize(size_t(count));
}

// A finished run does not start again. An empty list ends at once and reports "Success".
void TMultipleExecuteRun::Start(const QString& transName) {
  if (fRunning || fFinished)
    return;
  fTransName = transName;
  fBatchMode = Count() > kBatchThreshold;
  fRunning = true;
  SendNext();
}

// With a reply outstanding only the mark is set, and the run ends when that reply comes in. The
// mark must compare at or above Count for SendNext to end there.
void TMultipleExecuteRun::Stop() {
  fCurrent = kStopped;
  if (fRunning && fPending < 0)
    End();
}

void TMultipleExecuteRun::SendNext() {
  while (fRunning && fPending < 0) {
    if (fCurrent >= Count()) {
      End();
      return;
    }
    const int index = fCurrent++;
    TRvsParams outgoing;
    const TRvsParams& list = *fTransList[size_t(index)];
    // Names beginning with "$" stay behind in the stored set, among them the "$TRANSID$" that
    // AssignTransIds puts there.
    for (int i = 0; i < list.Count(); ++i)
      if (!list.Items(i)->Name().startsWith(u'$'))
        outgoing.Add()->Assign(*list.Items(i));
    const int64_t ref = fNextRef++;
    // Set before Send, so that a reply arriving inside that call is recognised.
    fPending = ref;
    fPendingIndex = index;
    try {
      fPort.Send(fTransName, outgoing, ref);
    } catch (const std::exception& error) {
      fPending = -1;
      // A negative reference passes Reply's check, so a failed send is counted like a failed
      // reply.
      Reply(-1, false, TextOf(error));
      // Reply went on to the next list already.
      return;
    }
  }
}

void TMultipleExecuteRun::Reply(int64_t ref, bool success, const QString& text) {
  if (ref >= 0 && ref != fPending)
    return;
  fPending = -1;
  ++fExecCount;
  fLastReply = text;
  if (success) {
    ++fOkCount;
  } else {
    ++fBadCount;
    if (!fBatchMode) {
      // Position 2 is reported as "#3: " and the text. Past the limit the dots are added once,
      // since the counter keeps rising.
      if (fDetailCount < kMaxDetails)
        fDetails += Format(QStringLiteral("%s: %s\r\n"),
                           Format(QStringLiteral("#%d"), fPendingIndex + 1), text);
      else if (fDetailCount == kMaxDetails)
        fDetails += QStringLiteral("...");
      ++fDetailCount;
    }
  }
  if (OnChanged)
    OnChanged();
  // A Stop made from OnChanged has already ended the run by now, so nothing more is sent.
  if (fRunning)
    SendNext();
}

void TMultipleExecuteRun::End() {
  // With 4 sets, a stop during the second leaves 2 executed and counts as interrupted; during the
  // fourth it does not, as all were executed.
  fInterrupted = fCurrent == kStopped && fExecCount < Count();
  fRunning = false;
  fFinished = true;
  if (OnChanged)
    OnChanged();
  if (OnEnded)
    OnEnded();
}

// Interruption takes precedence over failures already counted.
QString TMultipleExecuteRun::OutcomeKey() const {
  if (fInterrupted)
    return QStringLiteral("Interrupted");
  if (fBadCount == 0)
    return QStringLiteral("Success");
  return fOkCount > 0 ? QStringLiteral("PartialSuccess") : QStringLiteral("Failure");
}

QString TMultipleExecuteRun::Report() const {
  QString report = Format(PacketText("Result"), fExecCount, Count(), fOkCount, fBadCount);
  report += QStringLiteral("\r\n") + PacketText(OutcomeKey().toLatin1().constData());
  if (!fDetails.isEmpty())
    report += QStringLiteral("\r\n") + fDetails;
  return report;
}

bool TMultipleExecuteRun::ProgressDue() {
  const int64_t now = fPort.NowMs();
  if (fLastProgress >= 0 && now - fLastProgress < kProgressIntervalMs)
    return false;
  fLastProgress = now;
  return true;
}

// Without a provider the sets are numbered "1", "2", "3" by their present position, so call this
// after sorting and cutting.
void AssignTransIds(TMultipleExecuteRun& run, const TMassTransIdProvider& provider) {
  for (int i = 0; i < run.Count(); ++i) {
    auto& list = const_cast<TRvsParams&>(run.List(i));
    TRvsParam* id = list.Put(QStringLiteral("$TRANSID$"),
                             Variant(provider ? provider(list) : QString::number(i + 1)));
    id->SetVisible(false);
  }
}
