// 100,000 messages posted from a worker thread to a listener on the GUI thread, beside bare
// QCoreApplication::postEvent of events with the same content to a plain object, in the same
// run. Each iteration counts from the first post to the last delivery.

#include "Base/zoPostMessage.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <thread>

namespace {

constexpr int kMessages = 100000;

// QCoreApplication keeps references to argc and argv, so all three are static and live as long as
// the application object.
QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "zoPostMessageBench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

class Counter : public IPostMessageListener {
 public:
  void HandleMessage(TMessage& message) override {
    fSum += message.LParam;
    ++fCount;
  }
  int64_t fSum = 0;
  int fCount = 0;
};

class BareEvent : public QEvent {
 public:
  static QEvent::Type Type() {
    // The type number is registered once and then reused, as each registration takes another
    // number from Qt's limited range.
    static const auto kType = static_cast<QEvent::Type>(QEvent::registerEventType());
    return kType;
  }
  explicit BareEvent(const TMessage& message) : QEvent(Type()), fMessage(message) {}
  TMessage fMessage;
};

class BareReceiver : public QObject {
 public:
  bool event(QEvent* event) override {
    if (event->type() != BareEvent::Type())
      return QObject::event(event);
    fSum += static_cast<BareEvent*>(event)->fMessage.LParam;
    ++fCount;
    return true;
  }
  int64_t fSum = 0;
  int fCount = 0;
};

template <class Target, class PostOne>
void Run(benchmark::State& state, Target& target, PostOne postOne) {
  for (auto _ : state) {
    // Resetting here is safe because the previous round ended only after all its messages had
    // arrived; fSum runs on across rounds.
    target.fCount = 0;
    std::thread worker([&] {
      for (int i = 0; i < kMessages; ++i)
        postOne(i);
    });
    // Deliveries run inside processEvents on this thread, so the plain counter needs no lock.
    // Draining starts while the worker still posts; joining first would queue all 100,000 messages
    // before the first delivery.
    while (target.fCount < kMessages)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
  }
  benchmark::DoNotOptimize(target.fSum);
  state.SetItemsProcessed(state.iterations() * kMessages);
}

void BarePostEventBaseline(benchmark::State& state) {
  App();
  BareReceiver receiver;
  Run(state, receiver, [&](int i) {
    // The event must come from new, because postEvent takes ownership and Qt deletes it after
    // delivery.
    QCoreApplication::postEvent(&receiver, new BareEvent(TMessage{2024, 1, i, 0}));
  });
}
// Wall-clock time is used because the posting runs on the worker, whose work the main thread's CPU
// time would miss.
BENCHMARK(BarePostEventBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

void PostMessageToListener(benchmark::State& state) {
  App();
  Counter listener;
  Run(state, listener, [&](int i) { PostMessage(&listener, 2024, 1, i); });
}
BENCHMARK(PostMessageToListener)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
