#pragma once
// The base of every window the desktop shows on its sheets, without widgets: the contract
// between a window class and the desktop manager (kind name, content code, behaviour, one
// instance or many), the caption with its instance number, the window's layout element
// ("Position", "Instance"), the out-of-view rule, and the registry of window classes by
// kind name and code.
//
// A window class is described by a TBaseChildClass record (a class reference): its kind
// name, behaviour, parent class, how to create a window and how to find its one open
// instance. Records are static objects of the window units and are registered at start-up
// by explicit calls; they are compared by address.
//
// A window lives in a TZOFrame, which owns it; freeing the frame frees the window.

#include "Platform/Rtl/Variant.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Data/RvsMarkets.h"
#include "libraries/TarvoControls/Source/MDIModel.h"

#include <QString>
#include <functional>
#include <memory>

class IRvsContext;
class IRvsDisplay;
class TBaseChild;
class TMDIManager;
class TZOFrame;

enum TChildBehaviourOption : uint8_t {
  cbContextRequired,
  cbDuplicatable,
  cbAlwaysOnTop,
  cbNoInstanceIndex,
  cbCustomSortOrder,
};
using TChildBehaviour = TEnumSet<TChildBehaviourOption>;

// lmComplete and lmLastUsed are the placing modes: only they read and write the window's
// place, state and header.
enum TLayoutMode : uint8_t { lmComplete, lmTemplate, lmLastUsed };
inline bool IsPlacingMode(TLayoutMode mode) {
  return mode != lmTemplate;
}

struct TBaseChildClass {
  // Name of the kind: the window's layout element and its key in the registry. Empty for
  // abstract classes.
  QString LayoutName;
  TChildBehaviour Behaviour;
  // The class this one derives from, for "is of the class" tests; null for a root.
  const TBaseChildClass* Parent = nullptr;
  // A new window of the class, not yet in a frame.
  std::function<std::unique_ptr<TBaseChild>(TMDIManager& manager)> Create;
  // The open instance of a class that allows one; null when it allows many or has none.
  std::function<TBaseChild*()> Singleton;
  // Replaces the registry lookup of GetChildClass for this factory class when set.
  std::function<const TBaseChildClass*(const QString& code)> ChildClassFor;

  bool InheritsFrom(const TBaseChildClass& other) const;
};

// ---- Registry of window factories -----------------------------------------------------
//
// Factories are keyed by LayoutName, compared ignoring ASCII case and kept in that order;
// within a factory a code maps to the class that serves it (codes compare exactly, the
// first class registered for a code stays).

// Registers the class as the factory of its kind; an empty or already registered name
// changes nothing.
void RegisterFactory(const TBaseChildClass& aClass);
// Maps `code` to `childClass` within the factory of `factory`'s kind; EListError "Factory
// for %s not found" when the kind is not registered.
void RegisterChild(const TBaseChildClass& factory, const QString& code,
                   const TBaseChildClass& childClass);
// The factory registered under `name`; null when none.
const TBaseChildClass* GetChildFactory(const QString& name);
// The class serving `code` within `factory`'s kind: the factory itself when its name is
// empty, the mapped class, or the registered factory class for an unmapped code. EListError
// "Factory for %s not found" when the kind is not registered.
const TBaseChildClass& GetChildClass(const TBaseChildClass& factory, const QString& code);
// The class registered for `code` under any factory, in factory order; EAssertionFailed
// "Factory info with code %s not found" when none.
const TBaseChildClass& FindChildClass(const QString& code);
// Empties the registry (program end, tests).
void ClearChildFactories();

// ---- Plain rules -----------------------------------------------------------------------

// "%s: %d" of the caption and the number, or the caption alone for number 0 or a class
// that never shows numbers.
QString ChildCaptionText(const QString& caption, int instanceIndex, TChildBehaviour behaviour);
// Whether a window at `frame` can no longer be seen in `parent`: no overlap; with
// `keepInside` any part outside; otherwise less than a quarter of it inside.
bool IsRectOutOfView(const TRect& frame, const TRect& parent, bool keepInside);

// Added to the rectangle SavePosition writes; the desktop moves it to (16, 16) around one
// SaveLayout so that a new window opens below and right of an existing one.
TPoint PositionOffset();
void SetPositionOffset(TPoint offset);

// The caption menu's header entries.
enum THeaderChoice : uint8_t { hcTop, hcLeft, hcHide, hcTiny };
struct THeaderChecks {
  bool Top = false;
  bool Left = false;
  bool Tiny = false;
  bool Hide = false;
};
THeaderChecks CaptionMenuChecks(const TZOFrame& frame);
void ApplyHeaderChoice(TZOFrame& frame, THeaderChoice choice);

// Called with a failure while a window loads its layout; by default it is logged. The
// window layers install one that shows the message.
using TLayoutErrorHandler = std::function<void(const std::exception& error)>;
void SetLayoutErrorHandler(TLayoutErrorHandler handler);

// ---- The window -------------------------------------------------------------------------

class TBaseChild : public IMDIChild {
 public:
  explicit TBaseChild(TMDIManager& manager);
  ~TBaseChild() override;

  virtual const TBaseChildClass& Class() const = 0;
  QString LayoutName() const { return Class().LayoutName; }
  TChildBehaviour Behaviour() const { return Class().Behaviour; }

  virtual QString LayoutCode() const { return {}; }
  virtual QString LayoutCodeShort() const { return LayoutCode(); }
  virtual int64_t GetViewID() const { return 0; }
  virtual void SetViewID(int64_t value) { (void)value; }
  virtual void SetDefaultLayout() {}
  virtual void RequestUpdate() {}
  virtual void SettingsChanged() {}
  // Brings the window forward; the base ignores the context.
  virtual void Activate(const InterfacePtr<IRvsContext>& context);
  virtual void Display();
  // The market of the board holding the window (the active board's without a frame).
  virtual TRvsMarketType Market() const;
  // The window's display interface when it shows a context; windows without one are not
  // numbered and get no context.
  virtual IRvsDisplay* DisplayInterface() { return nullptr; }
  InterfacePtr<IRvsContext> Context();

  void LoadLayout(const TXmlNode& source, TLayoutMode mode);
  void SaveLayout(TXmlNode target, TLayoutMode mode);

  const QString& Caption() const { return fCaption; }
  void SetCaption(const QString& value);
  int InstanceIndex() const { return fInstanceIndex; }
  void SetInstanceIndex(int value);
  int DisplayCount() const { return fDisplayCount; }
  TZOFrame* Frame() const { return fFrame; }
  TMDIManager& Manager() const { return fManager; }
  // True from the start of the window's destruction.
  bool Destroying() const { return fDestroying; }
  bool IsOutOfView() const;

  // IMDIChild: a stand-in object by default; window classes with a widget give it.
  QObject* Interior() override;
  void SetFrame(TMDIFrame* frame) override;

 protected:
  // Called by SetFrame with a new frame: asks the frame for the window's size.
  virtual void FrameChanged();
  virtual void LoadPosition(const TXmlNode& source, TLayoutMode mode);
  virtual void SavePosition(TXmlNode target, TLayoutMode mode);
  void UpdateCaption();
  // The window's design size, which the frame is asked to take.
  int fDesignWidth = 800;
  int fDesignHeight = 416;

 private:
  TMDIManager& fManager;
  QString fCaption;
  int fInstanceIndex = 0;
  int fDisplayCount = 0;
  TZOFrame* fFrame = nullptr;
  bool fDestroying = false;
  std::unique_ptr<QObject> fStandIn;
};
