// Posted messages and listen timers on a real Qt event queue.

#include "Base/zoPostMessage.h"

#include "tests/support/PumpUntil.h"
#include "tests/support/QtEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Registered while statics are set up, so GoogleTest knows the Qt environment before it runs a
// test. GoogleTest owns the object from then on, hence the new without a delete.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new tt_test::TQtEnvironment);

using tt_test::PumpUntil;

struct Delivered {
  uint32_t Msg;
  uintptr_t WParam;
  intptr_t LParam;
  bool operator==(const Delivered&) const = default;
};

class Recorder : public IPostMessageListener {
 public:
  void HandleMessage(TMessage& message) override {
    EXPECT_EQ(message.Result, 0);
    message.Result = 99; // must not reach the next delivery
    // Logged before the callback runs, so a message whose callback throws or starts a nested loop
    // is still counted. The tests that wait for a number of deliveries depend on this.
    fSeen.push_back({message.Msg, message.WParam, message.LParam});
    if (fOnMessage)
      fOnMessage(message);
  }
  std::vector<Delivered> fSeen;
  std::function<void(TMessage&)> fOnMessage;
};

// An object receiver: handles the messages it knows, as a window does in event().
class Window : public QObject {
 public:
  explicit Window(std::vector<Delivered>* log, uint32_t handles = 0)
      : fLog(log), fHandles(handles) {}
  bool event(QEvent* event) override {
    if (event->type() != TMessageEvent::EventType())
      return QObject::event(event);
    TMessage& message = static_cast<TMessageEvent*>(event)->Message();
    fLog->push_back({message.Msg, message.WParam, message.LParam});
    // The return value tells the sender whether the message was taken, and fHandles at 0 accepts
    // each one. With fHandles at 1025, message 1024 is logged as well but answered with false.
    return fHandles == 0 || message.Msg == fHandles;
  }

 private:
  std::vector<Delivered>* fLog;
  uint32_t fHandles;
};

// What a message carries, counted so a test sees it freed exactly once.
struct Cargo {
  // Atomic because one test also makes its cargo on a worker thread. PostMessageTest sets it back
  // to 0 before each test.
  static inline std::atomic<int> fAlive{0};
  Cargo() { ++fAlive; }
  ~Cargo() { --fAlive; }
  Cargo(const Cargo&) = delete;
  Cargo& operator=(const Cargo&) = delete;
};

// The address travels as the integer LParam, so nothing in the type says who owns it. Either the
// handler calls FreeCargo or the ReleaseLParam function given with the post deletes it, not both.
intptr_t NewCargo() {
  return reinterpret_cast<intptr_t>(new Cargo);
}
void FreeCargo(intptr_t lParam) {
  delete reinterpret_cast<Cargo*>(lParam); // NOLINT(performance-no-int-to-ptr)
}

class PostMessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Events left by an earlier test are run before the count is zeroed. A cargo freed after the
    // reset would take the count to -1.
    QCoreApplication::processEvents();
    Cargo::fAlive = 0;
  }
};

TEST_F(PostMessageTest, DeliveryIsLaterAlsoFromTheGuiThreadWithAFreshRecord) {
  Recorder listener;
  PostMessage(&listener, 2024, 1, -1);
  // The second post is what tests the fresh record: the first delivery leaves 99 in Result, and
  // Recorder expects 0 when this one arrives.
  PostMessage(&listener, 2025, 2, -2);
  EXPECT_TRUE(listener.fSeen.empty()) << "delivered inside the posting call";
  ASSERT_TRUE(PumpUntil([&] { return listener.fSeen.size() == 2; }));
  const std::vector<Delivered> expected = {{2024, 1, -1}, {2025, 2, -2}};
  EXPECT_EQ(listener.fSeen, expected);
}

// Posters on several threads and the GUI thread, to a listener and to an object: the order
// of delivery over both targets is the order in which the posts were made.
TEST_F(PostMessageTest, OneOrderOverAllPostersAndTargets) {
  std::vector<intptr_t> order;
  Recorder listener;
  listener.fOnMessage = [&](TMessage& m) { order.push_back(m.LParam); };
  std::vector<Delivered> windowLog;
  class OrderWindow : public Window {
   public:
    OrderWindow(std::vector<Delivered>* log, std::vector<intptr_t>* order)
        : Window(log), fOrder(order) {}
    bool event(QEvent* event) override {
      if (event->type() == TMessageEvent::EventType())
        fOrder->push_back(static_cast<TMessageEvent*>(event)->Message().LParam);
      return Window::event(event);
    }
    std::vector<intptr_t>* fOrder;
  } window(&windowLog, &order);

  constexpr int kThreads = 4;
  constexpr int kPerThread = 2000;
  std::mutex postLock;
  intptr_t next = 0;
  auto postOne = [&](uintptr_t poster) {
    // The lock covers both taking the number and posting. Without it one thread could take 5,
    // another take 6 and post first, and the delivery order would no longer match the numbers.
    const std::lock_guard lock(postLock);
    const intptr_t sequence = next++;
    if (sequence % 3 == 0)
      PostMessage(static_cast<QObject*>(&window), 1024, poster, sequence);
    else
      PostMessage(&listener, 2024, poster, sequence);
  };
  std::vector<std::thread> posters;
  posters.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t)
    posters.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i)
        postOne(static_cast<uintptr_t>(t) + 1);
    });
  for (int i = 0; i < kPerThread; ++i) {
    postOne(0);
    if (i % 100 == 0)
      QCoreApplication::processEvents();
  }
  for (auto& poster : posters)
    poster.join();
  constexpr size_t kTotal = (kThreads + 1) * kPerThread;
  ASSERT_TRUE(PumpUntil([&] { return order.size() == kTotal; })) << order.size();
  // Numbering starts at 0 without gaps, so entry i has to be i. With (4 + 1) * 2000 = 10000
  // entries this shows a lost or repeated message as well as a swapped one.
  for (size_t i = 0; i < order.size(); ++i)
    ASSERT_EQ(order[i], static_cast<intptr_t>(i)) << "out of order at " << i;
}

// A message whose target has gone is dropped and what it carries is freed; a message that
// reaches its handler hands the cargo over.
TEST_F(PostMessageTest, MessageToAGoneTargetIsDroppedAndItsCargoFreed) {
  auto listener = std::make_unique<Recorder>();
  PostMessage(listener.get(), 2024, 0, NewCargo(), &ReleaseLParam<Cargo>);
  std::vector<Delivered> windowLog;
  auto window = std::make_unique<Window>(&windowLog);
  PostMessage(window.get(), 1024, 0, NewCargo(), &ReleaseLParam<Cargo>);
  // Posted from a worker too, where the target cannot be seen going.
  std::thread([&] {
    PostMessage(listener.get(), 2025, 0, NewCargo(), &ReleaseLParam<Cargo>);
  }).join();
  EXPECT_EQ(Cargo::fAlive, 3);
  listener.reset();
  window.reset();
  QCoreApplication::processEvents();
  EXPECT_TRUE(windowLog.empty());
  EXPECT_EQ(Cargo::fAlive, 0) << "the cargo of dropped messages leaked";

  Recorder taker;
  taker.fOnMessage = [](TMessage& m) {
    FreeCargo(m.LParam); // the handler owns it now
  };
  // The release function is given here too, yet it must not run once the handler has the message.
  // One cargo is made, and one delete brings the count to 0.
  PostMessage(&taker, 2024, 0, NewCargo(), &ReleaseLParam<Cargo>);
  ASSERT_TRUE(PumpUntil([&] { return taker.fSeen.size() == 1; }));
  EXPECT_EQ(Cargo::fAlive, 0);
}

TEST_F(PostMessageTest, AMessageAnObjectDoesNotHandleIsReleased) {
  // Takes 1025 and frees what it carries; leaves every other message unhandled.
  class Taker : public Window {
   public:
    using Window::Window;
    bool event(QEvent* event) override {
      // The base class logs and decides first, and the cargo is freed here only for a handled
      // message. For 1024 the false result leaves the freeing to the release function, so each of
      // the two cargoes is deleted once.
      const bool handled = Window::event(event);
      if (handled && event->type() == TMessageEvent::EventType())
        FreeCargo(static_cast<TMessageEvent*>(event)->Message().LParam);
      return handled;
    }
  };
  std::vector<Delivered> log;
  Taker window(&log, /*handles=*/1025);
  PostMessage(&window, 1024, 0, NewCargo(), &ReleaseLParam<Cargo>);
  PostMessage(&window, 1025, 0, NewCargo(), &ReleaseLParam<Cargo>);
  ASSERT_TRUE(PumpUntil([&] { return log.size() == 2; }));
  EXPECT_EQ(Cargo::fAlive, 0);
}

// Messages keep coming while a handler runs a nested loop, as under a modal dialog.
TEST_F(PostMessageTest, DeliveredInsideANestedLoop) {
  Recorder listener;
  QEventLoop* nested = nullptr;
  bool secondInsideNested = false;
  listener.fOnMessage = [&](TMessage& m) {
    if (m.Msg == 1) {
      QEventLoop loop;
      nested = &loop;
      // Message 2 can arrive only through the loop below, because the handler of message 1 does
      // not return until that loop ends.
      PostMessage(&listener, 2, 0, 0);
      QTimer::singleShot(5000, &loop, &QEventLoop::quit); // safety net
      loop.exec();
      nested = nullptr;
    } else if (m.Msg == 2) {
      secondInsideNested = nested != nullptr;
      if (nested != nullptr)
        nested->quit();
    }
  };
  PostMessage(&listener, 1, 0, 0);
  // Two deliveries are already logged inside the nested loop, so the wait also needs nested to be
  // null, which shows that the first handler has left its loop.
  ASSERT_TRUE(PumpUntil([&] { return listener.fSeen.size() >= 2 && nested == nullptr; }));
  EXPECT_TRUE(secondInsideNested);
}

TEST_F(PostMessageTest, AHandlerThatThrowsDoesNotStopTheQueue) {
  Recorder listener;
  listener.fOnMessage = [](TMessage& m) {
    if (m.Msg == 1)
      throw Exception(QStringLiteral("handler failed"));
  };
  PostMessage(&listener, 1, 0, 0);
  PostMessage(&listener, 2, 0, 0);
  // Message 1 is logged before its callback throws, so a count of 2 means that message 2 was
  // delivered after the exception.
  ASSERT_TRUE(PumpUntil([&] { return listener.fSeen.size() == 2; }));
}

TEST_F(PostMessageTest, PostingByWindowHandle) {
  auto kept = std::make_unique<Cargo>();
  EXPECT_THROW(
      {
        try {
          // No window has this handle yet. The inner catch checks the text and throws again so
          // that EXPECT_THROW can check the type.
          PostMessage(TWindowHandle{0x51}, 1024, 0, reinterpret_cast<intptr_t>(kept.get()),
                      &ReleaseLParam<Cargo>);
        } catch (const EInvalidFmxHandle& error) {
          EXPECT_EQ(error.Message(), QStringLiteral("Form not found for Handle"));
          throw;
        }
      },
      EInvalidFmxHandle);
  // Nothing was queued: the caller still owns the cargo.
  EXPECT_EQ(Cargo::fAlive, 1);
  kept.reset();

  std::vector<Delivered> log;
  auto window = std::make_unique<Window>(&log);
  RegisterWindowHandle(0x51, window.get());
  EXPECT_EQ(FindWindowByHandle(0x51), window.get());
  std::thread([] { PostMessage(TWindowHandle{0x51}, 1024, 3, 4); }).join();
  ASSERT_TRUE(PumpUntil([&] { return log.size() == 1; }));
  EXPECT_EQ(log.front(), (Delivered{1024, 3, 4}));

  PostMessage(TWindowHandle{0x51}, 1025, 0, NewCargo(), &ReleaseLParam<Cargo>);
  // The handle was found when 1025 was posted, but the window goes before delivery. The message is
  // dropped, its cargo is freed, and the handle no longer finds anything.
  window.reset();
  EXPECT_EQ(FindWindowByHandle(0x51), nullptr);
  EXPECT_THROW(PostMessage(TWindowHandle{0x51}, 1024, 0, 0), EInvalidFmxHandle);
  QCoreApplication::processEvents();
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(Cargo::fAlive, 0);
}

TEST_F(PostMessageTest, TimerTicksAsMessage275OnlyWhileEnabled) {
  std::vector<Delivered> log;
  Window window(&log);
  // 42 comes back as the WParam of each tick, 5 is the interval in milliseconds, and false leaves
  // the timer stopped.
  std::unique_ptr<TListenTimer> timer = SetTimer(&window, 42, 5, false);
  EXPECT_FALSE(timer->Enabled());
  EXPECT_EQ(timer->interval(), 5);
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 60)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_TRUE(log.empty()) << "a disabled timer ticked";

  timer->SetEnabled(true);
  ASSERT_TRUE(PumpUntil([&] { return log.size() >= 3; }));
  for (const Delivered& tick : log)
    EXPECT_EQ(tick, (Delivered{WM_TIMER, 42, 0}));
  timer->SetEnabled(false);
  const size_t ticks = log.size();
  clock.restart();
  while (clock.elapsed() < 40)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(log.size(), ticks);
}

TEST_F(PostMessageTest, ListenerTimerIsHandledInsideTheTickAndStopsWithItsListener) {
  auto listener = std::make_unique<Recorder>();
  TListenTimer timer(listener.get(), nullptr, 3);
  timer.setInterval(1);
  timer.SetEnabled(true);
  ASSERT_TRUE(PumpUntil([&] { return listener->fSeen.size() >= 2; }));
  EXPECT_EQ(listener->fSeen.front(), (Delivered{WM_TIMER, 3, 0}));
  // The tick is handled inside the timer's own signal, not queued behind it: a slot
  // connected after the timer's own sees the tick already handled.
  std::vector<size_t> seenAtSignal;
  // The listener is tested because this slot stays connected after listener.reset() below, while
  // the timer still exists.
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (listener)
      seenAtSignal.push_back(listener->fSeen.size());
  });
  const size_t before = listener->fSeen.size();
  ASSERT_TRUE(PumpUntil([&] { return seenAtSignal.size() >= 2; }));
  // With 2 ticks handled before the connection, the slot sees 3 and then 4. A queued tick would
  // make it see 2 first.
  for (size_t i = 0; i < seenAtSignal.size(); ++i)
    EXPECT_EQ(seenAtSignal[i], before + i + 1);
  listener.reset();
  QElapsedTimer clock;
  clock.start();
  // No assertion follows: the events just have to run without the timer reaching the destroyed
  // listener.
  while (clock.elapsed() < 20)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace
