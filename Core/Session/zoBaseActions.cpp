/*
 * Ties an action module to the main window and routes the enabled state of its actions through
 * that window. The constructor builds the action list, initialize translates the module, and the
 * irFormCreate broadcast supplies the host. From then on an update event of the list goes to the
 * host, which can ask ModuleConnected for the module's own answer.
 */
#include "Core/Session/zoBaseActions.h"

#include "Base/zoAccessManager.h"
#include "Core/Connection/zoJxtConsts.h"
#include "Platform/Rtl/ActionList.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

void UpdateModuleAction(TBasicAction* action, const TActionEnabledFunc& enabledFunc,
                        const std::function<bool(TRvsContextAction& action)>& available,
                        bool& handled) {
  auto* context = dynamic_cast<TRvsContextAction*>(action);
  if (!context)
    return;
  bool enabled = false;
  if (context->Visible()) {
    bool decided = false;
    if (enabledFunc)
      enabled = enabledFunc(context, decided);
    // An undecided answer is thrown away: a module that returns true without setting the flag
    // still gets the result of available, and an empty available counts as false.
    if (!decided)
      enabled = available && available(*context);
  }
  // Only an enabled result is left to the action's own handler. A disabled one is always written,
  // so an invisible action ends up disabled whatever handler it has.
  if (enabled && (context->OnUpdate || context->Activator()))
    return;
  context->SetEnabled(enabled);
  handled = true;
}

TmdlBaseActions::TmdlBaseActions(TComponent* owner)
    : TComponent(owner), fActions(new TActionList(this)) {
  fActions->SetName(QStringLiteral("Actions"));
  fActions->OnUpdate = [this](TContainedAction* action, bool& handled) {
    ActionsUpdate(action, handled);
  };
}

TmdlBaseActions::~TmdlBaseActions() = default;

// Kept out of the constructor because Localize is virtual: called from there it would not reach an
// override in a derived module.
void TmdlBaseActions::initialize() {
  Localize();
}

void TmdlBaseActions::Localize() {
  Translator().Localize(this);
}

bool TmdlBaseActions::ModuleConnected(TRvsContextAction* /*action*/, bool& handled) {
  handled = false;
  return false;
}

QString TmdlBaseActions::ModuleClassName() const {
  const QString name = ClassName();
  // For app::TmdlAlerts the last scope mark is at 3, so the name starts at 5. Without a mark the
  // index is -1 and the whole name is returned.
  const qsizetype scope = name.lastIndexOf(QLatin1String("::"));
  return scope < 0 ? name : name.mid(scope + 2);
}

QString TmdlBaseActions::GetModuleName() const {
  QString name = ModuleClassName();
  if (name.startsWith(QLatin1String("Tmdl"), Qt::CaseInsensitive))
    name.remove(0, 4);
  return name;
}

void TmdlBaseActions::HandleBroadcast(TBroadcast& broadcast) {
  if (broadcast.Reason() != irFormCreate)
    return;
  const auto* created = dynamic_cast<const TFormCreateBroadcast*>(&broadcast);
  BindToHost(created ? created->MainForm() : nullptr);
}

void TmdlBaseActions::BindToHost(TComponent* mainForm) {
  if (mainForm && Owner() != mainForm)
    mainForm->InsertComponent(this);
  // A null main form fails this cast as well, so an irFormCreate message that is not a
  // TFormCreateBroadcast also ends in the exception, and fHost keeps its former value.
  auto* host = dynamic_cast<IActionsModuleHost*>(mainForm);
  if (!host)
    throw Exception(
        QStringLiteral("Owner of '%1' MUST implement IActionsModuleHost").arg(ModuleClassName()));
  fHost = host;
}

IActionsModuleHost& TmdlBaseActions::NeedHost() const {
  if (!fHost)
    throw EAssertionFailed(
        QStringLiteral("'%1' is not bound to the main window yet").arg(ModuleClassName()));
  return *fHost;
}

void TmdlBaseActions::ActionsUpdate(TContainedAction* action, bool& handled) {
  if (!fHost)
    return;
  fHost->ActionsUpdate(
      action,
      [this](TRvsContextAction* contextAction, bool& decided) {
        return ModuleConnected(contextAction, decided);
      },
      handled);
}

void TmdlBaseActions::RvsExecuteActionUpdate(TBasicAction* sender) {
  if (fHost)
    fHost->RvsExecuteActionUpdate(sender);
}

bool TmdlBaseActions::IsAdministrator() const {
  return NeedHost().IsAdministrator();
}

bool TmdlBaseActions::ActionAccessible(TRvsContextAction* action) const {
  return NeedHost().ActionAccessible(action);
}

TRvsStore* TmdlBaseActions::MainStore() const {
  return NeedHost().GetMainStore();
}

void TmdlBaseActions::SetDefaultMarket(std::span<TRvsContextAction* const> actions) {
  for (TRvsContextAction* action : actions)
    if (action && action->Market() == mktAnything)
      action->SetMarket(GetFirstMarket(SupportedMarkets()));
}
