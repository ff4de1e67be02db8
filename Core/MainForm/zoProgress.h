#pragma once
// The status bar's indicator: long operations of the session, the desktop and the packet
// dialogs report start, range, steps and stop; the innermost running operation's counter
// text goes into the status text. With nothing running the status text tells the desktop's
// state while it loads or closes windows, else the connection state its owner reports.
//
// Operations nest: the first moves the status bar's own progress bar, each nested one a bar
// of its own that lives as long as the operation. The indicator hides the status bar's bar
// and never shows it; nested bars copy its visibility. GUI thread only.

#include "Core/Session/zoJxtTableCache.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

enum TIndicatorCounterStyle : uint8_t { icsNone, icsValue, icsPercent };

// A progress bar as the indicator moves it. A negative Tag marks a bar made for a nested
// operation, owned by that operation.
struct TIndicatorBar {
  int Minimum = 0;
  int Maximum = 100;
  int Value = 0;
  bool Visible = true;
  int Tag = 0;
};

// One running operation.
class TProgressInfo {
 public:
  TProgressInfo(TIndicatorBar* aBar, const QString& aTitle, int aCount,
                TIndicatorCounterStyle aStyle);
  ~TProgressInfo();
  TProgressInfo(const TProgressInfo&) = delete;
  TProgressInfo& operator=(const TProgressInfo&) = delete;

  // The bar's maximum becomes `count` (its minimum when below 1), its value the position
  // while that fits, else the maximum.
  void Range(int count);
  // "title (n)", "title n%" (empty while the bar has no span) or the title alone.
  QString CounterText() const;

  const QString& Title() const { return fTitle; }
  TIndicatorCounterStyle Style() const { return fStyle; }
  TIndicatorBar* Bar() const { return fBar; }
  float Position = 0;

 private:
  QString fTitle;
  TIndicatorCounterStyle fStyle;
  TIndicatorBar* fBar;
};

// Asks the owner what to show when no text is given: `aLongProcessing` comes in true when
// the status text was written, false when the call comes from progress. A negative `aState`
// shows `aStateText`; 0 to 5 the connection state of that number (TTarvoClientState).
using TGetDataSourceStateEvent =
    std::function<void(bool& aLongProcessing, int& aState, QString& aStateText)>;

// What the desktop is busy with, for the text shown when nothing else is.
enum TIndicatorDesktopState : uint8_t { idsRegular, idsLoading, idsClosing };

// The status bar the indicator drives. Every member may be empty.
struct TStatusBarPort {
  std::function<void(const QString& text)> ShowText;
  std::function<void(const TIndicatorBar& bar)> ShowBar;
  std::function<TIndicatorDesktopState()> DesktopState;
};

class TMainStatusIndicator : public TStatusIndicator {
 public:
  static constexpr uint32_t kDefaultUpdateRate = 200;

  // `ticks`: the millisecond tick count (32 bits, wrapping); empty: the monotonic clock.
  explicit TMainStatusIndicator(TStatusBarPort port, std::function<uint32_t()> ticks = {});
  ~TMainStatusIndicator() override;
  TMainStatusIndicator(const TMainStatusIndicator&) = delete;
  TMainStatusIndicator& operator=(const TMainStatusIndicator&) = delete;

  // Pushes an operation of `count` steps (below 1: none yet).
  void Start(const QString& status, int count, TIndicatorCounterStyle style);
  // The innermost operation's step count; nothing without one.
  void Range(int count);
  // Advances the innermost operation at once; the display follows at most once per
  // UpdateRate ms. Nothing without an operation.
  void Step(int delta);
  // Pops the innermost operation and shows the next one's text, or the state text.
  void Stop();

  // IProgressIndicator: the engine's mode is a counter style (it passes icsPercent).
  void Start(const QString& text, int total, int mode) override;
  void Step() override { Step(1); }
  void Finish() override { Stop(); }
  // TStatusIndicator
  void ShowStatus(const QString& text) override { SetStatusText(text); }

  QString StatusText() const { return fStatusText; }
  void SetStatusText(const QString& text) { ShowStatusText(text, false); }

  uint32_t UpdateRate() const { return fUpdateRate; }
  void SetUpdateRate(uint32_t value) { fUpdateRate = value; }
  TGetDataSourceStateEvent OnGetDataSourceState;

  const TIndicatorBar& ProgressBar() const { return fProgressBar; }
  int Running() const { return int(fProgresses.size()); }
  // The innermost operation; null when none runs.
  const TProgressInfo* Current() const;

 private:
  void UpdateProgress();
  void ShowStatusText(const QString& text, bool progress);
  void ShowBar(const TIndicatorBar& bar);

  TStatusBarPort fPort;
  std::function<uint32_t()> fTicks;
  TIndicatorBar fProgressBar;
  QString fStatusText;
  uint32_t fUpdateRate = kDefaultUpdateRate;
  uint32_t fLastUpdate = 0;
  std::vector<std::unique_ptr<TProgressInfo>> fProgresses;
};
