/*
 * Sends messages through a TBroardcastManager and checks who receives them, in which order, and
 * what happens when a listener throws, leaves or dies on the way. Listeners write "name:reason"
 * into a shared Log, so the order of delivery can be compared as one list. Failures take a second
 * path: the bus posts a notice carrying the exception, and FailureSink sees it only once Drain has
 * run the Qt queue. TmdlSample covers the modules, whose action lists the bus adds to and removes
 * from a list given by the caller. The tests declare their listeners before the bus, so that the
 * bus, which still sends a last message, is destroyed first.
 */
#include "Core/Session/zoBroadcastManager.h"
#include "Core/Session/zoBaseActions.h"

#include "Base/zoPostMessage.h"
#include "Platform/Rtl/ActionList.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The main window's side of failure notices: the texts of the exceptions it was sent.
class FailureSink : public IPostMessageListener {
 public:
  // The message owns a heap-allocated exception_ptr in LParam, and this handler takes it over. It
  // must therefore handle a message once only, since the pointer is deleted at the end.
  void HandleMessage(TMessage& message) override {
    Messages.push_back(message.Msg);
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    auto* carried = reinterpret_cast<std::exception_ptr*>(message.LParam);
    // Rethrowing is how the text is got out of an exception_ptr. The catch-all keeps other types
    // from escaping, which would also skip the delete below.
    try {
      std::rethrow_exception(*carried);
    } catch (const Exception& e) {
      Texts.push_back(e.Message());
    } catch (...) {
      Texts.push_back(QStringLiteral("<not an Exception>"));
    }
    delete carried;
  }
  std::vector<uint32_t> Messages;
  std::vector<QString> Texts;
};

// Failure notices are posted, so sink.Texts stays empty until this has run. Tests call it after
// the broadcast and before they look at the sink.
void Drain() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

struct Log {
  std::vector<QString> entries;
};

class Listener : public IBroadcastListener {
 public:
  // The log is held by reference and must outlive the listener.
  Listener(QString name, Log& log) : fName(std::move(name)), fLog(log) {}
  void HandleBroadcast(TBroadcast& broadcast) override {
    // The entry is written before OnMessage runs, so a listener that throws still shows up in the
    // log.
    fLog.entries.push_back(fName + u':' + BroadcastingReasonName(broadcast.Reason()));
    if (OnMessage)
      OnMessage(broadcast);
  }
  QString GetListenerName() const override { return fName; }
  std::function<void(TBroadcast&)> OnMessage;

 private:
  QString fName;
  Log& fLog;
};

// A module that counts what it receives and accepts a single command, "known". Any other command
// leaves the message unhandled, which lets a test tell the two outcomes apart.
class TmdlSample : public TmdlBaseActions {
 public:
  using TmdlBaseActions::TmdlBaseActions;
  void HandleBroadcast(TBroadcast& broadcast) override {
    TmdlBaseActions::HandleBroadcast(broadcast);
    ++Received;
    // The cast gives null for other kinds of message, so those are counted and nothing more.
    if (auto* execute = dynamic_cast<TExecuteActionBroadcast*>(&broadcast))
      if (execute->Command() == u"known")
        execute->SetHandled(true);
  }
  int Received = 0;
};

} // namespace

TEST(BroardcastManager, ReasonsAndMessageClassesCarryTheirOrdinals) {
  EXPECT_EQ(kBroadcastingReasonCount, 27);
  EXPECT_EQ(int(irTarvoSessionTimer), 16);
  EXPECT_EQ(BroadcastingReasonName(irActionEnabled), u"irActionEnabled");
  // The value 27 equals the count and lies past the last reason; its name is empty rather than an
  // error.
  EXPECT_EQ(BroadcastingReasonName(TBroadcastingReason(27)), QString());
  // One class serves two reasons here: the operation passed in decides between 17 for loading and
  // 18 for saving.
  EXPECT_EQ(TOperateProfileValuesBroadcast(nullptr, pvLoad).Reason(), 17);
  EXPECT_EQ(TOperateProfileValuesBroadcast(nullptr, pvSave).Reason(), 18);
  const std::unique_ptr<TBroadcast> messages[] = {
      std::make_unique<TFormCreateBroadcast>(nullptr),
      std::make_unique<TTarvoSessionClosedBroadcast>(true),
      std::make_unique<TSetupOptionsBroadcast>(false),
      std::make_unique<TRegisterRelationsBroadcast>(nullptr, true, nullptr),
      std::make_unique<TEnumOrderTypesBroadcast>(nullptr, nullptr, nullptr),
      std::make_unique<TSetupSignalsBroadcast>(true),
      std::make_unique<TSessionUIDChangeBroadcast>(nullptr),
      std::make_unique<TTarvoSessionTimerBroadcast>(true),
      std::make_unique<TGrantActionPermissionsBroadcast>(true),
      std::make_unique<TExecuteActionBroadcast>(QStringLiteral("x"), nullptr, nullptr),
      std::make_unique<TActionEnabledBroadcast>(QStringLiteral("x")),
      std::make_unique<TInitializeDataHandlersBroadcast>(nullptr, nullptr, nullptr),
      std::make_unique<TGetOrderPacketsBroadcast>(nullptr),
      std::make_unique<TPreferencesExecuteBroadcast>(nullptr),
      std::make_unique<TTarvoSessionOnlineBroadcast>(true, false),
  };
  // Paired by index with the messages above, so a new entry must be put at the same place in both
  // lists. The loop prints the index when a pair differs.
  const TBroadcastingReason expected[] = {
      irFormCreate,        irTarvoSessionClosed, irSetupOptions,
      irRegisterRelations, irEnumOrderTypes,     irSetupSignals,
      irSessionUIDChange,  irTarvoSessionTimer,  irGrantActionPermissions,
      irExecuteAction,     irActionEnabled,      irInitializeDataHandlers,
      irGetOrderPackets,   irSettingsExecute,    irTarvoSessionOnline};
  for (size_t i = 0; i < std::size(expected); ++i)
    EXPECT_EQ(messages[i]->Reason(), expected[i]) << i;
}

TEST(BroardcastManager, AFailingListenerIsReportedOnceAndWithdrawn) {
  FailureSink sink;
  Log log;
  Listener first(QStringLiteral("TmdlFirst"), log);
  Listener second(QStringLiteral("TmdlSecond"), log);
  Listener third(QStringLiteral("TmdlThird"), log);
  second.OnMessage = [](TBroadcast&) { throw EConvertError(QStringLiteral("bad value")); };
  // The sink is the target of failure notices, and the constant is the message number they are
  // posted under, 2018 as checked below.
  TBroardcastManager bus(nullptr, &sink, kBroadcastFailureMessage, {&first, &second, &third});

  // Passing true hands the message over to the bus, so it is not deleted here. The throw in the
  // second listener must not keep the third from its turn.
  bus.Broadcast(new TTarvoSessionTimerBroadcast(true), true);
  EXPECT_EQ(log.entries,
            (std::vector<QString>{"TmdlFirst:irTarvoSessionTimer", "TmdlSecond:irTarvoSessionTimer",
                                  "TmdlThird:irTarvoSessionTimer"}));
  EXPECT_TRUE(sink.Texts.empty()) << "failure notices are posted, never shown inline";
  EXPECT_FALSE(bus.IsRegistered(&second));

  log.entries.clear();
  // The second listener would throw again if it were still registered. That it is gone explains
  // why two broadcasts give a single notice.
  bus.Broadcast(new TTarvoSessionTimerBroadcast(false), true);
  EXPECT_EQ(log.entries, (std::vector<QString>{"TmdlFirst:irTarvoSessionTimer",
                                               "TmdlThird:irTarvoSessionTimer"}));
  Drain();
  ASSERT_EQ(sink.Texts.size(), 1u);
  EXPECT_EQ(sink.Messages[0], 2018u);
  EXPECT_EQ(sink.Texts[0], u"TmdlSecond(irTarvoSessionTimer): bad value");
}

TEST(BroardcastManager, AStandardExceptionIsReportedWithItsText) {
  FailureSink sink;
  Log log;
  Listener failing(QStringLiteral("TmdlStd"), log);
  // FailureSink reads the text only from an Exception. Getting "out of range" rather than its
  // placeholder shows that the bus turned the standard exception into one before posting it.
  failing.OnMessage = [](TBroadcast&) { throw std::runtime_error("out of range"); };
  TBroardcastManager bus(nullptr, &sink, kBroadcastFailureMessage, {&failing});
  bus.Broadcast(new TBroadcast(irSettingsChanged), true);
  Drain();
  ASSERT_EQ(sink.Texts.size(), 1u);
  EXPECT_EQ(sink.Texts[0], u"TmdlStd(irSettingsChanged): out of range");
}

TEST(BroardcastManager, ANoticeForAGoneTargetIsFreed) {
  Log log;
  Listener failing(QStringLiteral("TmdlGone"), log);
  failing.OnMessage = [](TBroadcast&) { throw Exception(QStringLiteral("x")); };
  auto sink = std::make_unique<FailureSink>();
  TBroardcastManager bus(nullptr, sink.get(), kBroadcastFailureMessage, {&failing});
  // The order matters: the notice is queued by this broadcast, its target dies next, and only then
  // does the queue run.
  bus.Broadcast(new TBroadcast(irPrepareDrawing), true);
  sink.reset();
  Drain(); // the leak checker sees the exception object freed with the dropped notice
  SUCCEED();
}

TEST(BroardcastManager, RegisteringAndWithdrawingDuringADelivery) {
  Log log;
  Listener a(QStringLiteral("A"), log);
  Listener b(QStringLiteral("B"), log);
  Listener c(QStringLiteral("C"), log);
  Listener late(QStringLiteral("Late"), log);
  TBroardcastManager bus(nullptr, nullptr, kBroadcastFailureMessage, {&a, &b, &c});
  // A changes the list while the bus is walking it. B, withdrawn before its turn, gets nothing,
  // and Late, registered during the delivery, has to wait for the next message.
  a.OnMessage = [&](TBroadcast&) {
    bus.WithdrawListener(&b);
    bus.RegisterListener(&late);
  };
  bus.Broadcast(new TBroadcast(irLoadSignalTables), true);
  EXPECT_EQ(log.entries, (std::vector<QString>{"A:irLoadSignalTables", "C:irLoadSignalTables"}));

  a.OnMessage = nullptr;
  log.entries.clear();
  bus.RegisterListener(&b); // back, now at the end
  bus.RegisterListener(&b); // twice changes nothing
  bus.Broadcast(new TBroadcast(irLoadSignalTables), true);
  EXPECT_EQ(log.entries, (std::vector<QString>{"A:irLoadSignalTables", "C:irLoadSignalTables",
                                               "Late:irLoadSignalTables", "B:irLoadSignalTables"}));
  // Four listeners less one leaves three; the second withdrawal must not lower the count further.
  bus.WithdrawListener(&b);
  bus.WithdrawListener(&b); // not registered: nothing
  EXPECT_EQ(bus.ListenerCount(), 3);
}

TEST(BroardcastManager, ANestedMessageIsDeliveredCompletelyFirst) {
  Log log;
  Listener a(QStringLiteral("A"), log);
  Listener b(QStringLiteral("B"), log);
  TBroardcastManager bus(nullptr, nullptr, kBroadcastFailureMessage, {&a, &b});
  // The test on the reason ends the recursion: A also receives the inner message and would
  // otherwise send another one for it.
  a.OnMessage = [&](TBroadcast& message) {
    if (message.Reason() == irSettingsChanged)
      bus.Broadcast(new TBroadcast(irPrepareDrawing), true);
  };
  bus.Broadcast(new TBroadcast(irSettingsChanged), true);
  // The inner message reaches both A and B before B gets the outer one, so B sees the two in the
  // reverse of the order in which they were sent.
  EXPECT_EQ(log.entries, (std::vector<QString>{"A:irSettingsChanged", "A:irPrepareDrawing",
                                               "B:irPrepareDrawing", "B:irSettingsChanged"}));
}

TEST(BroardcastManager, AListenerDestroyedDuringADeliveryIsSkipped) {
  Log log;
  Listener a(QStringLiteral("A"), log);
  auto b = std::make_unique<Listener>(QStringLiteral("B"), log);
  TBroardcastManager bus(nullptr, nullptr, kBroadcastFailureMessage, {&a, b.get()});
  // Nobody calls WithdrawListener here, so the listener's destruction alone has to take it off the
  // bus, in the middle of a delivery.
  a.OnMessage = [&](TBroadcast&) { b.reset(); };
  bus.Broadcast(new TBroadcast(irAfterSessionClosed), true);
  EXPECT_EQ(log.entries, (std::vector<QString>{"A:irAfterSessionClosed"}));
  EXPECT_EQ(bus.ListenerCount(), 1);
}

TEST(BroardcastManager, ModulesLendTheirActionListsAndActions) {
  // Stands for the main window's collection of action lists. The bus gets a pointer to it and
  // keeps it in step with the registered modules.
  std::vector<TActionList*> lists;
  auto module = std::make_unique<TmdlSample>();
  // The module owns the action, so the action goes when the module is reset further down.
  auto* action = new TRvsBrowseAction(module.get());
  action->SetName(QStringLiteral("actOrders"));
  action->SetActionList(module->Actions());
  // A component of the module that has a name but is not an action. FindAction must give null for
  // it although the name matches.
  auto* plain = new TComponent(module.get());
  plain->SetName(QStringLiteral("NotAnAction"));
  auto owner = std::make_unique<TComponent>();
  auto* own = new TRvsSimpleAction(owner.get());
  own->SetName(QStringLiteral("actOwn"));

  {
    TBroardcastManager bus(&lists, nullptr, kBroadcastFailureMessage, {module.get()});
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0], module->Actions());

    // The action belongs to the module and not to the owner passed in, so it is found through the
    // bus. Names are compared without regard to case.
    EXPECT_EQ(bus.FindContextAction(owner.get(), QStringLiteral("ACTORDERS")), action);
    EXPECT_EQ(bus.FindContextAction(owner.get(), QStringLiteral("actown")), own);
    EXPECT_EQ(bus.FindContextAction(owner.get(), QStringLiteral("actNone")), nullptr);
    EXPECT_EQ(bus.FindAction(owner.get(), QStringLiteral("actOrders")), action);
    EXPECT_EQ(bus.FindAction(nullptr, QStringLiteral("NotAnAction")), nullptr);

    auto* executeMsg = new TExecuteActionBroadcast(QStringLiteral("unknown"), nullptr, nullptr);
    // With false the caller keeps the message, which is why Handled can still be read afterwards
    // and the delete is done here.
    bus.Broadcast(executeMsg, false);
    EXPECT_FALSE(executeMsg->Handled());
    delete executeMsg;
    TExecuteActionBroadcast known(QStringLiteral("known"), nullptr, nullptr);
    // This message lives on the stack, so the call relies on the default of the second argument
    // leaving ownership with the caller.
    bus.Broadcast(known);
    EXPECT_TRUE(known.Handled());

    // A destroyed module is withdrawn and its list leaves the main window's lists.
    module.reset();
    EXPECT_TRUE(lists.empty());
    EXPECT_EQ(bus.ListenerCount(), 0);
    EXPECT_EQ(bus.FindContextAction(nullptr, QStringLiteral("actOrders")), nullptr);
  }

  // The bus's last message is irFormDestroy.
  auto second = std::make_unique<TmdlSample>();
  {
    TBroardcastManager bus(&lists, nullptr, kBroadcastFailureMessage, {second.get()});
    bus.WithdrawListener(second.get());
    EXPECT_TRUE(lists.empty());
    bus.RegisterListener(second.get());
    EXPECT_EQ(lists.size(), 1u);
  }
  // Read after the bus is gone: neither registering nor withdrawing sent the module anything, so
  // its one message is the closing one. The bus also takes the list of a module that is still
  // alive out of the collection.
  EXPECT_EQ(second->Received, 1);
  EXPECT_TRUE(lists.empty());
}
