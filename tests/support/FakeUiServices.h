#pragma once
// Stand-ins for the services of the run-time layer, and a scope that installs one for a test
// and puts back what was installed before:
//
//   tt_test::TFakeScreens* screens;
//   tt_test::ServiceScope<IScreens> scope(SetScreens, screens = new tt_test::TFakeScreens);
//   screens->Add({0, 0, 1920, 1080}, {0, 0, 1920, 1040});

#include "Platform/Rtl/Clipboard.h"
#include "Platform/Rtl/Cursors.h"
#include "Platform/Rtl/Input.h"
#include "Platform/Rtl/Screens.h"
#include "Platform/Rtl/SteadyClock.h"
#include "Platform/Rtl/TextMeasurer.h"

#include <memory>
#include <vector>

namespace tt_test {

template <class Service> class ServiceScope {
 public:
  using Setter = std::unique_ptr<Service> (*)(std::unique_ptr<Service>);
  // Takes ownership of `service`; the scope's Get() stays valid while it lives.
  ServiceScope(Setter setter, Service* service)
      : fSetter(setter), fService(service), fPrevious(setter(std::unique_ptr<Service>(service))) {}
  ~ServiceScope() { fSetter(std::move(fPrevious)); }
  ServiceScope(const ServiceScope&) = delete;
  ServiceScope& operator=(const ServiceScope&) = delete;

 private:
  Setter fSetter;
  Service* fService;
  std::unique_ptr<Service> fPrevious;
};

// Displays in the order added; the first is primary unless another is marked.
class TFakeScreens : public IScreens {
 public:
  TFakeScreens& Add(const TRect& bounds, const TRect& workArea, bool primary = false,
                    double scale = 1) {
    TDisplay display;
    display.Index = int(fDisplays.size());
    display.Bounds = bounds;
    display.WorkArea = workArea;
    display.Primary = primary;
    display.Scale = scale;
    fDisplays.push_back(display);
    return *this;
  }
  int DisplayCount() const override { return int(fDisplays.size()); }
  TDisplay Display(int index) const override { return fDisplays.at(size_t(index)); }

 private:
  std::vector<TDisplay> fDisplays;
};

// 7 pixels a character, 13 a line.
class TFakeTextMeasurer : public ITextMeasurer {
 public:
  static constexpr int kCharWidth = 7;
  static constexpr int kLineHeight = 13;
  int TextWidth(const QString& text) const override { return int(text.size()) * kCharWidth; }
  int LineHeight() const override { return kLineHeight; }
};

class TFakeClipboard : public IClipboard {
 public:
  QString Text() const override { return fText; }
  void SetText(const QString& text) override { fText = text; }

 private:
  QString fText;
};

class TFakeModifierKeys : public IModifierKeys {
 public:
  TShiftState Current() const override { return fShift; }
  void Hold(TShiftState shift) { fShift = shift; }

 private:
  TShiftState fShift = 0;
};

// Records every cursor it was asked to show.
class TFakeCursorService : public ICursorService {
 public:
  TCursor ScreenCursor() const override { return fCursor; }
  void SetScreenCursor(TCursor cursor) override {
    fCursor = cursor;
    fHistory.push_back(cursor);
  }
  const std::vector<TCursor>& History() const { return fHistory; }

 private:
  TCursor fCursor = crDefault;
  std::vector<TCursor> fHistory;
};

// Time moves only when told.
class TFakeSteadyClock : public ISteadyClock {
 public:
  int64_t NowMs() const override { return fNow; }
  void Advance(int64_t ms) { fNow += ms; }

 private:
  int64_t fNow = 1000;
};

} // namespace tt_test
