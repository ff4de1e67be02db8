/*
 * Keeps a stack of running operations and shows the innermost one in the status bar. Start pushes
 * a TProgressInfo, Range and Step act on the top one, and Stop pops it so that the one below shows
 * again. Status text goes through ShowStatusText, which replaces an empty text by the desktop's or
 * the connection's state. Each step is counted, but its display is held back by the tick count and
 * fUpdateRate.
 */
#include "Core/MainForm/zoProgress.h"

#include "libraries/TarvoLocale/Source/Translate.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QElapsedTimer>

#include <cmath>
#include <utility>

namespace {

// The connection states 0 to 5 (TTarvoClientState) as keys of "Consts" with their defaults.
struct TStateText {
  const char16_t* Key;
  const char* Default;
};
// Indexed by the state number, so the order is fixed: state 4 is "Connected".
constexpr TStateText kStateTexts[] = {
    {u"Disconnected", "Disconnected"},
    {u"Connecting", "Connecting..."},
    {u"LoadingMetadata", "Loading metadata..."},
    {u"RestoringSeqNums", "Restoring seqnums..."},
    {u"Connected", "Connected"},
    {u"Disconnecting", "Disconnecting..."},
};

uint32_t MonotonicTicks() {
  static const QElapsedTimer kClock = [] {
    QElapsedTimer started;
    started.start();
    return started;
  }();
  return uint32_t(kClock.elapsed());
}

} // namespace

// ---- TProgressInfo

TProgressInfo::TProgressInfo(TIndicatorBar* aBar, const QString& aTitle, int aCount,
                             TIndicatorCounterStyle aStyle)
    : fTitle(aTitle), fStyle(aStyle), fBar(aBar) {
  fBar->Minimum = 0;
  fBar->Maximum = aCount < 1 ? 0 : aCount;
}

// The negative Tag that Start gives a nested bar makes it the operation's to delete; the status
// bar's own bar has 0 and stays.
TProgressInfo::~TProgressInfo() {
  if (fBar->Tag < 0)
    delete fBar;
}

void TProgressInfo::Range(int count) {
  fBar->Maximum = count < 1 ? fBar->Minimum : count;
  // At position 7, a count of 10 gives the value 7 and a count of 5 gives 5; Position itself stays
  // 7.
  fBar->Value = float(count) > Position ? int(std::lrint(Position)) : fBar->Maximum;
}

QString TProgressInfo::CounterText() const {
  switch (fStyle) {
  case icsValue:
    // lrint rounds ties to even in the default rounding mode.
    return QStringLiteral("%1 (%2)").arg(fTitle).arg(std::lrint(Position));
  case icsPercent: {
    // Without a span there is nothing to divide by; the empty text makes ShowStatusText show the
    // state text instead.
    if (fBar->Maximum <= fBar->Minimum)
      return QString();
    // Position 1 of 8 is 12.5 and shows as 12%, 3 of 8 is 37.5 and shows as 38%.
    const double percent =
        (double(Position) - fBar->Minimum) * 100 / double(fBar->Maximum - fBar->Minimum);
    return QStringLiteral("%1 %2%").arg(fTitle).arg(std::lrint(percent));
  }
  case icsNone:
    break;
  }
  return fTitle;
}

// ---- TMainStatusIndicator

TMainStatusIndicator::TMainStatusIndicator(TStatusBarPort port, std::function<uint32_t()> ticks)
    : fPort(std::move(port)), fTicks(ticks ? std::move(ticks) : MonotonicTicks) {
  fProgressBar.Visible = false;
  ShowBar(fProgressBar);
}

TMainStatusIndicator::~TMainStatusIndicator() = default;

const TProgressInfo* TMainStatusIndicator::Current() const {
  return fProgresses.empty() ? nullptr : fProgresses.back().get();
}

void TMainStatusIndicator::Start(const QString& status, int count, TIndicatorCounterStyle style) {
  fLastUpdate = fTicks();
  TIndicatorBar* bar = &fProgressBar;
  std::unique_ptr<TIndicatorBar> nested;
  if (!fProgresses.empty()) {
    nested = std::make_unique<TIndicatorBar>(fProgressBar);
    nested->Tag = -1;
    nested->Visible = false;
    bar = nested.get();
  }
  auto info = std::make_unique<TProgressInfo>(bar, status, count, style);
  // Released only now, so that a throw while the operation is built still frees the bar.
  static_cast<void>(nested.release()); // the operation owns its nested bar now
  fProgresses.push_back(std::move(info));
  UpdateProgress();
}

void TMainStatusIndicator::Start(const QString& text, int total, int mode) {
  const TIndicatorCounterStyle style =
      mode >= icsNone && mode <= icsPercent ? TIndicatorCounterStyle(mode) : icsNone;
  // The enum type picks the other overload; an int here would call this one again.
  Start(text, total, style);
}

void TMainStatusIndicator::Range(int count) {
  if (fProgresses.empty())
    return;
  TProgressInfo& info = *fProgresses.back();
  info.Range(count);
  info.Bar()->Visible = fProgressBar.Visible;
  ShowBar(*info.Bar());
}

void TMainStatusIndicator::Step(int delta) {
  if (fProgresses.empty())
    return;
  TProgressInfo& info = *fProgresses.back();
  // Added before the rate check, so a step that is not displayed still counts.
  info.Position += float(delta);
  // With the last update at 4294967200 and now at 104 the difference is 200, so the default rate
  // lets the update through.
  const uint32_t now = fTicks();
  // Unsigned difference: right across the 32-bit wrap of the tick count.
  if (fUpdateRate != 0 && now - fLastUpdate < fUpdateRate)
    return;
  fLastUpdate = now;
  info.Bar()->Value = int(std::lrint(info.Position));
  ShowBar(*info.Bar());
  if (info.Style() != icsNone)
    ShowStatusText(info.CounterText(), true);
}

void TMainStatusIndicator::Stop() {
  if (!fProgresses.empty())
    fProgresses.pop_back();
  UpdateProgress();
  // Lets the outer operation's next Step display at once, provided the tick count itself has
  // reached fUpdateRate.
  fLastUpdate = 0;
}

void TMainStatusIndicator::UpdateProgress() {
  if (fProgresses.empty()) {
    ShowStatusText(QString(), true);
    return;
  }
  TProgressInfo& info = *fProgresses.back();
  info.Bar()->Value = int(std::lrint(info.Position));
  info.Bar()->Visible = fProgressBar.Visible;
  ShowBar(*info.Bar());
  ShowStatusText(info.CounterText(), true);
}

void TMainStatusIndicator::ShowBar(const TIndicatorBar& bar) {
  // Only the status bar's own bar is on the screen.
  if (&bar == &fProgressBar && fPort.ShowBar)
    fPort.ShowBar(bar);
}

void TMainStatusIndicator::ShowStatusText(const QString& text, bool progress) {
  QString shown = text;
  if (shown.isEmpty()) {
    const TIndicatorDesktopState desktop = fPort.DesktopState ? fPort.DesktopState() : idsRegular;
    if (desktop == idsLoading) {
      shown = ConstValue(u"LoadingLayout");
    } else if (desktop == idsClosing) {
      shown = Translator().Translate(u"Consts", u"ChildrenClosing",
                                     QStringLiteral("Freeing resources..."));
    } else if (OnGetDataSourceState) {
      bool longProcessing = !progress;
      // Stays 0, "Disconnected", if the handler sets nothing; for a state above 5 the text stays
      // empty.
      int state = 0;
      QString stateText;
      OnGetDataSourceState(longProcessing, state, stateText);
      if (state < 0) {
        shown = stateText;
      } else if (state < int(std::size(kStateTexts))) {
        const TStateText& entry = kStateTexts[state];
        shown = Translator().Translate(u"Consts", QStringView(entry.Key),
                                       QString::fromLatin1(entry.Default));
      }
    }
  }
  fStatusText = shown;
  if (fPort.ShowText)
    fPort.ShowText(shown);
}
