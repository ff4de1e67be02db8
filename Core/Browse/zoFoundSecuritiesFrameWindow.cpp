/*
 * Implements the search result window on top of the ordinary browse window. Its class record lets
 * the manager create one and find the one already present for the current market; construction
 * enters the window in the shared instance table and destruction removes it. The frame's rectangle
 * outlives the window in a static, so the next one opens where the last one stood.
 */
#include "Core/Browse/zoFoundSecuritiesFrameWindow.h"

#include "Core/Browse/zoFoundSecuritiesFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

namespace {

TfrFoundSecsBrowse::TMarketSource& MarketSource() {
  static TfrFoundSecsBrowse::TMarketSource source;
  return source;
}

std::unique_ptr<TBaseChild> CreateFoundSecurities(TMDIManager& manager) {
  return std::make_unique<TfrFoundSecsBrowse>(manager);
}

// One rectangle serves all markets: whichever result window closed last decides where the next one
// opens.
TRect& Remembered() {
  static TRect rect;
  return rect;
}

TBaseChild* PresentInstance() {
  QObject* window = TFoundSecuritiesInstances::Instance().Find(TfrFoundSecsBrowse::PresentMarket());
  // Null both when nothing is registered for the market and when the registered object is of
  // another type.
  return dynamic_cast<TfrFoundSecsBrowse*>(window);
}

} // namespace

const TBaseChildClass& TfrFoundSecsBrowse::ClassInfo() {
  static const TBaseChildClass kInfo = [] {
    TBaseChildClass c;
    // Sharing the browse window's LayoutName means that looking up a properties dialog for this
    // kind finds the one registered for the browse window.
    c.LayoutName = TfrBaseBrowse::ClassInfo().LayoutName;
    c.Behaviour = TChildBehaviour{cbAlwaysOnTop};
    c.Parent = &TfrBaseBrowse::ClassInfo();
    c.Create = CreateFoundSecurities;
    c.Singleton = PresentInstance;
    return c;
  }();
  return kInfo;
}

void TfrFoundSecsBrowse::SetMarketSource(TMarketSource source) {
  MarketSource() = std::move(source);
}

TRvsMarketType TfrFoundSecsBrowse::PresentMarket() {
  // Until a source is set, the market is mktAnything.
  return MarketSource() ? MarketSource()() : mktAnything;
}

// The market is fixed here. If the source later reports another one, the destructor still clears
// the entry this window was registered under.
TfrFoundSecsBrowse::TfrFoundSecsBrowse(TMDIManager& manager, QWidget* parent)
    : TfrBaseBrowse(manager, parent), fMarketType(PresentMarket()) {
  ReloadLock = true;
  TFoundSecuritiesInstances::Instance().Register(fMarketType, this);
}

TfrFoundSecsBrowse::~TfrFoundSecsBrowse() {
  // The frame goes after the window (it frees it): its rectangle is still the one shown.
  if (Frame() != nullptr && !Frame()->NormalRect().IsEmpty())
    Remembered() = Frame()->NormalRect();
  TFoundSecuritiesInstances::Instance().Unregister(fMarketType, this);
}

void TfrFoundSecsBrowse::UpdateContext(const QString& text) {
  const InterfacePtr<IRvsContext> context = GetContext();
  TRvsParams* params = context ? context->GetParams() : nullptr;
  // Without a context or parameters the text is dropped. Otherwise an existing parameter is
  // overwritten, so repeated searches do not pile up duplicates.
  if (params == nullptr)
    return;
  const QString name = TFoundSecuritiesInstances::ContextParameter();
  if (TRvsParam* param = params->Find(name))
    param->SetValue(text);
  else
    params->Add(name, text);
}

bool TfrFoundSecsBrowse::CtxActionShown(const QString& actionName) const {
  // Each name is matched bare and with the "act" prefix, ignoring case: "usevaluesets" and
  // "actUseValueSets" are both hidden. Other actions are left to the base class.
  for (const char* hidden : {"EditValueSets", "UseValueSets"})
    if (actionName.compare(QLatin1String(hidden), Qt::CaseInsensitive) == 0 ||
        actionName.compare(QLatin1String("act") + QLatin1String(hidden), Qt::CaseInsensitive) == 0)
      return false;
  return TfrBaseBrowse::CtxActionShown(actionName);
}

TRect TfrFoundSecsBrowse::RememberedFrame() {
  return Remembered();
}

void TfrFoundSecsBrowse::ForgetFrame() {
  Remembered() = TRect();
}

void TfrFoundSecsBrowse::FrameChanged() {
  TfrBaseBrowse::FrameChanged();
  const TRect rect = Remembered();
  // An empty rectangle means no earlier window has left one, or ForgetFrame cleared it; the frame
  // then keeps the place it has.
  if (Frame() == nullptr || rect.IsEmpty())
    return;
  Frame()->SetBounds(rect);
  Frame()->SetLocation(rect.Left, rect.Top);
}
