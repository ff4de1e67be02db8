#include "Platform/Ui/WindowMessages.h"

#include "Base/zoPostMessage.h"

#include <QDialog>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr uint32_t kNote = 0x0400 + 7;
constexpr uint32_t kClose = 0x0400 + 8;

// What a message carries: counted, so that a test sees it freed exactly once.
struct Payload {
  static int Alive;
  int Value;
  explicit Payload(int value) : Value(value) { ++Alive; }
  ~Payload() { --Alive; }
  Payload(const Payload&) = delete;
  Payload& operator=(const Payload&) = delete;
};
int Payload::Alive = 0;

intptr_t Carry(int value) {
  return reinterpret_cast<intptr_t>(new Payload(value)); // NOLINT(performance-no-int-to-ptr)
}

void RunEventLoop(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

} // namespace

TEST(WindowMessages, DeliveredInOrderInsideAModalLoop) {
  QWidget main;
  const TWindowHandle handle = WindowHandleOf(&main);
  EXPECT_EQ(WindowHandleOf(&main), handle);
  EXPECT_EQ(FindWindowByHandle(handle), &main);
  std::vector<int> got;
  SetMessageHandler(&main, kNote, [&got](TMessage& message) {
    std::unique_ptr<Payload> payload(reinterpret_cast<Payload*>(message.LParam)); // NOLINT
    got.push_back(payload->Value + int(message.WParam));
  });
  QDialog dialog;
  SetMessageHandler(&dialog, kClose, [&dialog](TMessage&) { dialog.accept(); });

  // From another thread by handle, while the dialog's own loop runs.
  QTimer::singleShot(0, &dialog, [&] {
    std::unique_ptr<QThread> poster(QThread::create([handle] {
      for (int i = 0; i < 5; ++i)
        PostMessage(handle, kNote, uintptr_t(i) * 100, Carry(i), &ReleaseLParam<Payload>);
    }));
    poster->start();
    poster->wait();
    PostMessage(&dialog, kClose, 0, 0);
  });
  dialog.setWindowModality(Qt::ApplicationModal);
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(got, (std::vector<int>{0, 101, 202, 303, 404}));
  EXPECT_EQ(Payload::Alive, 0);
}

TEST(WindowMessages, DroppedAndFreedOnceTheWidgetIsGone) {
  auto widget = std::make_unique<QWidget>();
  int handled = 0;
  SetMessageHandler(widget.get(), kNote, [&handled](TMessage& message) {
    ++handled;
    delete reinterpret_cast<Payload*>(message.LParam); // NOLINT
  });
  const TWindowHandle handle = WindowHandleOf(widget.get());
  PostMessage(handle, kNote, 0, Carry(1), &ReleaseLParam<Payload>);
  PostMessage(widget.get(), kNote, 0, Carry(2), &ReleaseLParam<Payload>);
  EXPECT_EQ(Payload::Alive, 2);
  widget.reset();
  EXPECT_EQ(FindWindowByHandle(handle), nullptr);
  EXPECT_THROW(PostMessage(handle, kNote, 0, 0), EInvalidFmxHandle);
  RunEventLoop(10);
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(Payload::Alive, 0);

  // A new widget gets a new handle, so an old one never reaches it.
  QWidget other;
  EXPECT_NE(WindowHandleOf(&other), handle);
}

TEST(WindowMessages, AMessageNoHandlerTakesIsFreed) {
  QWidget widget;
  int notes = 0;
  SetMessageHandler(&widget, kNote, [&notes](TMessage& message) {
    ++notes;
    delete reinterpret_cast<Payload*>(message.LParam); // NOLINT
  });
  PostMessage(&widget, kClose, 0, Carry(1), &ReleaseLParam<Payload>);
  SetMessageHandler(&widget, kNote, nullptr);
  PostMessage(&widget, kNote, 0, Carry(2), &ReleaseLParam<Payload>);
  RunEventLoop(10);
  EXPECT_EQ(notes, 0);
  EXPECT_EQ(Payload::Alive, 0);

  // Timer ticks come as messages too.
  int ticks = 0;
  SetMessageHandler(&widget, WM_TIMER, [&ticks](TMessage& message) {
    EXPECT_EQ(message.WParam, 9u);
    ++ticks;
  });
  const std::unique_ptr<TListenTimer> timer = SetTimer(&widget, 9, 5, true);
  // A loaded machine may deliver fewer ticks in a given time: wait for two, up to 5 s.
  for (int waited = 0; waited < 5000 && ticks < 2; waited += 10)
    RunEventLoop(10);
  EXPECT_GE(ticks, 2);
}

// A receiver with children of its own (a dialog's buttons) keeps its handlers apart from them.
TEST(WindowMessages, AReceiverWithChildrenGetsItsOwnHandlers) {
  QWidget widget;
  auto* child = new QWidget(&widget);
  child->setObjectName(QStringLiteral("child"));
  int notes = 0;
  int closes = 0;
  SetMessageHandler(&widget, kNote, [&notes](TMessage&) { ++notes; });
  SetMessageHandler(&widget, kClose, [&closes](TMessage&) { ++closes; });
  PostMessage(&widget, kNote, 0, 0);
  PostMessage(&widget, kClose, 0, 0);
  RunEventLoop(10);
  EXPECT_EQ(notes, 1);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(widget.children().size(), 2);
}
