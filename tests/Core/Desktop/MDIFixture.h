/*
 * Lets a real TMDIManager run without a user interface. MakeManager joins the manager to a
 * TFakeHost and a source of fake panels, and the host answers its questions from plain fields that
 * a test can set, while the bar, progress and busy calls are recorded. Windows come from class
 * records: FakeClass fills one in, Bind gives it a constructor once it is in its final place, and
 * Fake turns a window back into the double to read its counters. The host and the bound records
 * are held by address, so they must outlive the manager and its windows.
 */
#pragma once
// Doubles for the desktop manager's tests: a host with a recording sheet bar and progress
// indicator, panels with a fixed work area, window classes of a fake window that may show
// a context, and context actions by code.

#include "Base/zoAccessManager.h"
#include "Core/Desktop/zoBaseChildFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsTableStream.h"
#include "tests/support/FakeUiServices.h"

#include <QSet>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <new>

namespace tt_test {

class TFakePanel : public IMDIPanel {
 public:
  explicit TFakePanel(TRect area = TRect(0, 0, 1000, 800)) : fArea(area) {}
  TRect WorkArea() const override { return fArea; }
  bool Visible() const override { return fVisible; }
  void SetVisible(bool visible) override { fVisible = visible; }
  TAlphaColor Color() const override { return 0; }
  void SetColor(TAlphaColor) override {}
  // The layer's panel takes over the work area but starts hidden, so a test can tell when it gets
  // shown.
  std::unique_ptr<IMDIPanel> CreateLayerPanel() override {
    auto panel = std::make_unique<TFakePanel>(fArea);
    panel->fVisible = false;
    return panel;
  }
  // No view is supplied, so frames exist here as state only.
  std::unique_ptr<IMDIFrameView> CreateFrameView(TMDIFrame&) override { return nullptr; }

 private:
  TRect fArea;
  bool fVisible = true;
};

// Keeps one log for all calls, so a test can check their order as well. Captions are read at the
// time of the call, and a later rename does not alter earlier entries.
class TRecordingSheetBar : public IMDISheetBar {
 public:
  void AddButton(TMDILayer* layer) override { Log << QStringLiteral("add:") + layer->Caption(); }
  void RemoveButton(TMDILayer* layer) override {
    Log << QStringLiteral("remove:") + layer->Caption();
  }
  void PressButton(TMDILayer* layer) override {
    Log << QStringLiteral("press:") + layer->Caption();
  }
  void RefreshButton(TMDILayer* layer) override {
    Log << QStringLiteral("refresh:") + layer->Caption();
  }
  void RewriteHints() override { Log << QStringLiteral("hints"); }
  QStringList Log;
};

class TRecordingProgress : public IProgressIndicator {
 public:
  // Total and Steps describe the latest run, while Starts and Finishes add up over all runs. After
  // runs of 3 and 2 steps, Steps is 2 and Starts is 2.
  void Start(const QString&, int total, int) override {
    Total = total;
    Steps = 0;
    ++Starts;
  }
  void Step() override { ++Steps; }
  void Finish() override { ++Finishes; }
  int Total = 0;
  int Steps = 0;
  int Starts = 0;
  int Finishes = 0;
};

class TFakeHost : public IMDIManagerHost {
 public:
  TFakeHost() {
    for (const char* code : {"ORDERS", "TRADES", "QUOTES"})
      AddAction(QString::fromLatin1(code));
  }
  // The host owns the action and the returned pointer is borrowed. Adding a code again destroys
  // the former action, so pointers to it must not be kept.
  TRvsContextAction* AddAction(const QString& code) {
    auto action = std::make_unique<TRvsContextAction>();
    action->SetName(code);
    TRvsContextAction* raw = action.get();
    fActions[code] = std::move(action);
    Granted.insert(code);
    return raw;
  }
  TRvsContextAction* FindContextAction(const QString& code) override {
    auto at = fActions.find(code);
    return at == fActions.end() ? nullptr : at->second.get();
  }
  // Access is decided by the code alone and the market is ignored. A test withdraws it by removing
  // the code from Granted.
  bool ActionAccessible(TRvsContextAction* action, TRvsMarketType) override {
    return Granted.contains(action->Code());
  }
  IMDISheetBar* SheetBar() override { return &Bar; }
  IProgressIndicator* Progress() override { return &ProgressLog; }
  void SetBusy(bool busy) override { BusyLog << busy; }
  TXmlNode FindTemplate(const QString& name, const QString& code) override {
    // With no function set, the answer is an empty node, meaning no template.
    return TemplateFor ? TemplateFor(name, code) : TXmlNode();
  }
  bool ShowLayerCaptions() override { return Captions; }
  void SetShowLayerCaptions(bool value) override { Captions = value; }

  TRecordingSheetBar Bar;
  TRecordingProgress ProgressLog;
  QList<bool> BusyLog;
  QSet<QString> Granted;
  bool Captions = true;
  std::function<TXmlNode(const QString&, const QString&)> TemplateFor;

 private:
  std::map<QString, std::unique_ptr<TRvsContextAction>> fActions;
};

// A window that shows a context when it was opened with one.
class TFakeChild : public TBaseChild, public IRvsDisplay {
 public:
  // Keeps a reference to the class record, not a copy.
  TFakeChild(TMDIManager& manager, const TBaseChildClass& clazz, bool display)
      : TBaseChild(manager), fClass(clazz), fIsDisplay(display) {
    // Counts living windows across all managers, so a test can see whether closing or a failed
    // load really destroyed them.
    ++Alive;
  }
  ~TFakeChild() override { --Alive; }

  const TBaseChildClass& Class() const override { return fClass; }
  // The context's code wins over the Code field, which counts only while no context is set.
  QString LayoutCode() const override { return fContext ? fContext->GetCode() : Code; }
  int64_t GetViewID() const override { return ViewID; }
  void SetDefaultLayout() override {
    // Counted before the throw, so a failed attempt shows up too.
    ++Defaults;
    if (ThrowOnDefault)
      throw Exception(QStringLiteral("default layout failed"));
  }
  void RequestUpdate() override { ++Updates; }
  void Activate(const InterfacePtr<IRvsContext>& context) override {
    ++Activations;
    TBaseChild::Activate(context);
  }
  // The class always implements the interface, so a window without a context is imitated by
  // withholding the pointer.
  IRvsDisplay* DisplayInterface() override { return fIsDisplay ? this : nullptr; }

  // IRvsDisplay
  void CopyToClipboard(bool) override {}
  InterfacePtr<IRvsContext> GetContext() const override { return fContext; }
  void SetContext(const InterfacePtr<IRvsContext>& context) override { fContext = context; }
  void CopyParams(TRvsParams*) override {}
  void FillParams(TRvsParams*) override {}
  uint32_t GetMethods() const override { return 0; }

  QString Code;
  int64_t ViewID = 0;
  int Defaults = 0;
  int Updates = 0;
  int Activations = 0;
  bool ThrowOnDefault = false;
  static inline int Alive = 0;

 protected:
  // The layout itself asks for the failure: "oom" gives a std::bad_alloc and "fail" an ordinary
  // Exception. Both are thrown before the base class reads any of the position.
  void LoadPosition(const TXmlNode& source, TLayoutMode mode) override {
    if (source.BoolAttribute(QStringLiteral("oom"), false))
      throw std::bad_alloc();
    if (source.BoolAttribute(QStringLiteral("fail"), false))
      throw Exception(QStringLiteral("broken layout"));
    TBaseChild::LoadPosition(source, mode);
  }

 private:
  const TBaseChildClass& fClass;
  bool fIsDisplay;
  InterfacePtr<IRvsContext> fContext;
};

// A class record of the fake window, without its constructor.
inline TBaseChildClass FakeClass(const QString& name, TChildBehaviour behaviour = {}) {
  TBaseChildClass clazz;
  clazz.LayoutName = name;
  clazz.Behaviour = behaviour;
  return clazz;
}

// Gives a record its constructor once it has its final address.
inline void Bind(TBaseChildClass& clazz, bool display = true) {
  // The constructor captures the record's address. If the record is copied or moved afterwards,
  // for instance by a growing vector, the closure still points to the old place.
  const TBaseChildClass* self = &clazz;
  clazz.Create = [self, display](TMDIManager& manager) -> std::unique_ptr<TBaseChild> {
    return std::make_unique<TFakeChild>(manager, *self, display);
  };
}

// Switches the supported markets for one scope and restores the former set at its end, even when a
// test leaves early. Copying is barred because each copy would restore the set again.
class TMarketsScope {
 public:
  explicit TMarketsScope(TRvsMarketTypes markets) : fPrevious(SupportedMarkets()) {
    SetSupportedMarkets(markets);
  }
  ~TMarketsScope() { SetSupportedMarkets(fPrevious); }
  TMarketsScope(const TMarketsScope&) = delete;
  TMarketsScope& operator=(const TMarketsScope&) = delete;

 private:
  TRvsMarketTypes fPrevious;
};

inline std::unique_ptr<TMDIManager> MakeManager(TFakeHost& host) {
  // Window moves ask which keys are held; none are in these tests.
  static const bool kKeysInstalled = [] {
    // Runs once per process, on the first call, since the fake is installed globally rather than
    // per manager.
    SetModifierKeys(std::make_unique<TFakeModifierKeys>());
    return true;
  }();
  (void)kKeysInstalled;
  auto manager =
      std::make_unique<TMDIManager>(&host, [] { return std::make_unique<TFakePanel>(); });
  // Snapping could shift a moved window towards an edge, so it is off to keep coordinates exactly
  // as a test sets them.
  manager->Snapping().SetEnabled(false);
  return manager;
}

inline TFakeChild* Fake(TBaseChild* window) {
  // Gives null for a null window or one of another class, so check the result before use.
  return dynamic_cast<TFakeChild*>(window);
}

} // namespace tt_test
