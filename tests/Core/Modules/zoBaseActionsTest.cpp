// The action module base with a fake main window: binding on irFormCreate, the host rule for
// module actions, the host-dependent operations and the default market of actions.

#include "Core/Session/zoBaseActions.h"

#include "Base/zoAccessManager.h"
#include "Platform/Rtl/ActionList.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "tests/support/ErrorText.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace {

// A main window: the host rule over an online flag, and a record of what was asked.
class TFakeMainForm : public TComponent, public IActionsModuleHost {
 public:
  // Counts the call first, then applies the real rule. The availability test ignores which action
  // is asked about and reads Online when it is called, so a test can flip Online between two
  // updates without binding the module again.
  void ActionsUpdate(TBasicAction* action, const TActionEnabledFunc& enabledFunc,
                     bool& handled) override {
    ++Updates;
    UpdateModuleAction(
        action, enabledFunc, [this](TRvsContextAction&) { return Online; }, handled);
  }
  bool IsAdministrator() override { return Administrator; }
  void RvsExecuteActionUpdate(TBasicAction* sender) override { LastExecuteUpdate = sender; }
  // Reads the action's code without a null check, so callers must pass a real action.
  bool ActionAccessible(TRvsContextAction* action) override {
    return action->Code() != QStringLiteral("Forbidden");
  }
  // The getters below return null, so a test that makes a module use one of these services has to
  // give the fake a real object first.
  IRvsBrowser* GetActiveBrowser() override { return nullptr; }
  ISignalManager* GetSignalManager() override { return nullptr; }
  IShaderManager* GetShaderManager() override { return nullptr; }
  IBroadcastManager* GetBroadcastManager() override { return nullptr; }
  TRvsStore* GetMainStore() override { return Store; }
  void UpdateStatusText(const QString&) override {}
  void SignalManagerBeginUpdate() override {}
  void NotifySettingsChanged() override {}

  bool Online = false;
  bool Administrator = true;
  int Updates = 0;
  TBasicAction* LastExecuteUpdate = nullptr;
  // A made-up address. It differs from null, so the binding test can tell that this very pointer
  // was handed on, but it must never be dereferenced.
  TRvsStore* Store = reinterpret_cast<TRvsStore*>(0x1000);
};

// These three classes differ in name only: one starts with "Tmdl", one with "TMDL" and one with
// neither, which gives the module name test its three inputs.
class TmdlAlerts : public TmdlBaseActions {};
class TMDLrfs : public TmdlBaseActions {};
class TPositions : public TmdlBaseActions {};

// A gateway module: it decides its own actions from its connection.
class TmdlGateway : public TmdlBaseActions {
 public:
  // Sets handled in both states, so an answer of false is a decision to disable the action.
  // Leaving handled false would hand the choice back to the host's online check.
  bool ModuleConnected(TRvsContextAction*, bool& handled) override {
    handled = true;
    return Connected;
  }
  bool Connected = false;
};

// Makes the main form the module's owner when it is not null, so a module passed with a real form
// must be on the heap and must not be deleted by the caller.
void Create(TmdlBaseActions& module, TComponent* mainForm) {
  TFormCreateBroadcast created(mainForm);
  module.HandleBroadcast(created);
}

TEST(TmdlBaseActions, BindsToTheHostOnFormCreate) {
  auto* mainForm = new TFakeMainForm;
  QPointer<TmdlAlerts> module = new TmdlAlerts;
  TTarvoSessionTimerBroadcast timer(true);
  // A broadcast of another kind goes first, to prove that host and owner stay null until the right
  // one arrives.
  module->HandleBroadcast(timer);
  EXPECT_EQ(module->Host(), nullptr) << "only irFormCreate binds";
  EXPECT_EQ(module->Owner(), nullptr);

  Create(*module, mainForm);
  EXPECT_EQ(module->Host(), static_cast<IActionsModuleHost*>(mainForm));
  EXPECT_EQ(module->Owner(), mainForm) << "the main window owns the module";
  EXPECT_EQ(module->MainStore(), mainForm->Store);
  EXPECT_TRUE(module->IsAdministrator());
  // The QPointer clears itself when its object is destroyed, so the check that follows does not
  // touch freed memory.
  delete mainForm;
  EXPECT_TRUE(module.isNull()) << "freed with the main window";
}

// Ownership is taken before the host interface is checked. The failed binding therefore leaves a
// null host but a set owner, and the heap module goes when plain leaves scope.
TEST(TmdlBaseActions, MainWindowWithoutHostInterface) {
  TComponent plain;
  auto* module = new TmdlAlerts;
  EXPECT_EQ(tt_test::ErrorText<Exception>([&] { Create(*module, &plain); }),
            "Owner of 'TmdlAlerts' MUST implement IActionsModuleHost");
  EXPECT_EQ(module->Host(), nullptr);
  EXPECT_EQ(module->Owner(), &plain) << "owned all the same, so nothing leaks";

  // This one can live on the stack because a null main form gives it no owner that would delete it
  // a second time.
  TmdlAlerts orphan;
  EXPECT_EQ(tt_test::ErrorText<Exception>([&] { Create(orphan, nullptr); }),
            "Owner of 'TmdlAlerts' MUST implement IActionsModuleHost");
  // A message of the wrong class under the reason binds to nothing.
  TBroadcast bare(irFormCreate);
  EXPECT_EQ(tt_test::ErrorText<Exception>([&] { orphan.HandleBroadcast(bare); }),
            "Owner of 'TmdlAlerts' MUST implement IActionsModuleHost");
}

TEST(TmdlBaseActions, HostOperationsBeforeBindingRaise) {
  TmdlAlerts module;
  TRvsSimpleAction action;
  const std::string expected = "'TmdlAlerts' is not bound to the main window yet";
  EXPECT_EQ(tt_test::ErrorText<EAssertionFailed>([&] { module.IsAdministrator(); }), expected);
  EXPECT_EQ(tt_test::ErrorText<EAssertionFailed>([&] { module.ActionAccessible(&action); }),
            expected);
  EXPECT_EQ(tt_test::ErrorText<EAssertionFailed>([&] { module.MainStore(); }), expected);
  // Updates come at any time: before binding they do nothing.
  bool handled = false;
  // Without a host the flag comes back as it went in, and nothing is raised, unlike the accessors
  // above.
  module.ActionsUpdate(&action, handled);
  EXPECT_FALSE(handled);
  // There is no expectation here because the call passes by not raising.
  module.RvsExecuteActionUpdate(&action);
}

// The prefix is dropped whether it is written "Tmdl" or "TMDL". A class without it keeps its whole
// name, leading T included, and ModuleClassName leaves the name uncut.
TEST(TmdlBaseActions, ModuleNameAndListenerName) {
  EXPECT_EQ(TmdlAlerts().GetModuleName(), QStringLiteral("Alerts"));
  EXPECT_EQ(TMDLrfs().GetModuleName(), QStringLiteral("rfs"));
  EXPECT_EQ(TPositions().GetModuleName(), QStringLiteral("TPositions"));
  EXPECT_EQ(TmdlAlerts().ModuleClassName(), QStringLiteral("TmdlAlerts"));
  TmdlAlerts module;
  EXPECT_EQ(module.Actions()->Name(), QStringLiteral("Actions"));
  // Starts as true so that the check below shows the base clearing the flag, not just leaving it
  // alone.
  bool handled = true;
  TRvsSimpleAction action;
  EXPECT_FALSE(module.ModuleConnected(&action, handled));
  EXPECT_FALSE(handled) << "the base has no say";
}

// An enabler that is just there: the rule only asks whether an action has one.
class TAnyEnabler : public IRvsActionEnabler {
 public:
  // Does nothing, so any change of the enabled state in the rule test comes from the rule itself.
  void UpdateAction(TRvsContextAction*) override {}
};

TEST(UpdateModuleAction, HostRule) {
  struct Case {
    const char* Name;
    bool Visible;
    int Module; // -1: no function; 0: no say; 1: says disabled; 2: says enabled
    bool Available;
    bool OwnHandler;
    bool Activator;
    bool Enabled;
    // False means that the action's own handler or activator still gets its turn after the rule.
    bool Handled;
  };
  const Case cases[] = {
      {"invisible", false, 2, true, false, false, false, true},
      {"invisible with a handler", false, 2, true, true, false, false, true},
      {"no function, available", true, -1, true, false, false, true, true},
      {"no function, not available", true, -1, false, false, false, false, true},
      {"module has no say", true, 0, true, false, false, true, true},
      {"module says disabled", true, 1, true, false, false, false, true},
      {"module says enabled though offline", true, 2, false, false, false, true, true},
      {"enabled, own handler decides", true, -1, true, true, false, true, false},
      {"enabled, activator decides", true, -1, true, false, true, true, false},
      {"disabled despite own handler", true, 1, true, true, false, false, true},
  };
  TAnyEnabler enabler;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRvsSimpleAction action;
    action.SetVisible(c.Visible);
    // Starts from the opposite of the expected state, so a rule that forgets to set it fails the
    // row.
    action.SetEnabled(!c.Enabled);
    if (c.OwnHandler)
      action.OnUpdate = [](TBasicAction*) {};
    if (c.Activator)
      action.SetActivator(&enabler);
    TActionEnabledFunc func;
    // For -1 the function stays empty, so the rule has to test it before calling it.
    if (c.Module >= 0)
      func = [&c](TRvsContextAction*, bool& decided) {
        // Value 0 gives undecided, 1 gives decided and false, 2 gives decided and true. Only an
        // undecided answer falls back to the availability check.
        decided = c.Module > 0;
        return c.Module == 2;
      };
    bool handled = false;
    UpdateModuleAction(
        &action, func, [&c](TRvsContextAction&) { return c.Available; }, handled);
    EXPECT_EQ(handled, c.Handled);
    // In the two rows left unhandled the final state belongs to the handler or activator, so it is
    // not compared.
    if (c.Handled) {
      EXPECT_EQ(action.Enabled(), c.Enabled);
    }
  }
  // Other actions are not the host's business.
  TCustomAction plain;
  bool handled = false;
  UpdateModuleAction(
      &plain, {}, [](TRvsContextAction&) { return true; }, handled);
  EXPECT_FALSE(handled);
}

TEST(TmdlBaseActions, ActionListUpdatesGoThroughTheHostWithModuleConnected) {
  TFakeMainForm mainForm;
  auto* gateway = new TmdlGateway;
  auto* alerts = new TmdlAlerts;
  Create(*gateway, &mainForm);
  Create(*alerts, &mainForm);
  auto* gatewayAction = new TRvsSimpleAction;
  gatewayAction->SetActionList(gateway->Actions());
  auto* alertAction = new TRvsSimpleAction;
  alertAction->SetActionList(alerts->Actions());

  struct Case {
    bool Online;
    bool Connected;
    bool GatewayEnabled;
    bool AlertEnabled;
  };
  // The gateway column follows Connected alone because that module decides for itself. The alerts
  // column follows Online because its base has no say.
  const Case cases[] = {
      {false, false, false, false},
      {true, false, false, true},
      {false, true, true, false},
      {true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Online << c.Connected);
    mainForm.Online = c.Online;
    gateway->Connected = c.Connected;
    gatewayAction->Update();
    alertAction->Update();
    EXPECT_EQ(gatewayAction->Enabled(), c.GatewayEnabled);
    EXPECT_EQ(alertAction->Enabled(), c.AlertEnabled);
  }
  // Four cases with two updates each make 8, so every update reached the host exactly once.
  EXPECT_EQ(mainForm.Updates, 8);
  alerts->RvsExecuteActionUpdate(alertAction);
  EXPECT_EQ(mainForm.LastExecuteUpdate, alertAction);
  // The actions go while the modules whose lists hold them still exist; the modules are freed with
  // mainForm at the end of the scope.
  delete gatewayAction;
  delete alertAction;
}

TEST(TmdlBaseActions, SetDefaultMarket) {
  // The supported markets are shared by the whole process, so the old set is kept here and put
  // back at the end, or later tests would see this one's.
  const TRvsMarketTypes saved = SupportedMarkets();
  SetSupportedMarkets(0);
  TRvsSimpleAction any;
  TRvsSimpleAction currency;
  currency.SetMarket(mktCurrency);
  TRvsSimpleAction clearing;
  clearing.SetMarket(mktClearing);

  // With no actions, or only actions that have a market, the first supported market is never
  // needed, so the empty set does no harm.
  TmdlBaseActions::SetDefaultMarket({});
  TRvsContextAction* withMarkets[] = {&currency, &clearing};
  TmdlBaseActions::SetDefaultMarket(withMarkets);
  EXPECT_EQ(currency.Market(), mktCurrency) << "an empty market set is not asked";
  EXPECT_EQ(clearing.Market(), mktClearing);

  // The action without a market forces the question, and the set is still empty at this point, so
  // the call raises.
  TRvsContextAction* all[] = {&currency, &any, &clearing};
  EXPECT_EQ(tt_test::ErrorText<EAssertionFailed>([&] { TmdlBaseActions::SetDefaultMarket(all); }),
            "Empty market set in call to GetFirstMarket()");
  // Clearing is named first in the expression, but the order of the bits decides, not the order of
  // writing. Actions that already have a market keep it.
  SetSupportedMarkets(MarketBit(mktClearing) | MarketBit(mktCurrency));
  TmdlBaseActions::SetDefaultMarket(all);
  EXPECT_EQ(any.Market(), mktCurrency) << "the first in declaration order";
  EXPECT_EQ(clearing.Market(), mktClearing);
  SetSupportedMarkets(saved);
}

} // namespace
