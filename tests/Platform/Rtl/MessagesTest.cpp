// The message event's release rule and the registry of window handles.

#include "Platform/Rtl/Messages.h"

#include <QObject>
#include <gtest/gtest.h>

#include <memory>

namespace {

int gReleased = 0;

void CountRelease(const TMessage& message) {
  gReleased += static_cast<int>(message.LParam);
}

TEST(Messages, AnEventReleasesWhatItCarriesOnceUnlessHandled) {
  enum class TFate { Unhandled, Handled, TurnedDown };
  const struct {
    const char* Name;
    TFate Fate;
    int Released;
  } kCases[] = {
      {"unhandled", TFate::Unhandled, 1},
      {"handled", TFate::Handled, 0},
      {"turned down", TFate::TurnedDown, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Name);
    gReleased = 0;
    {
      TMessageEvent event(TMessage{1024, 7, 1, 0}, &CountRelease);
      EXPECT_EQ(event.type(), TMessageEvent::EventType());
      EXPECT_EQ(event.Message().WParam, 7u);
      if (c.Fate == TFate::Handled)
        event.SetHandled();
      if (c.Fate == TFate::TurnedDown) {
        event.Release();
        EXPECT_EQ(gReleased, 1);
        event.Release();
      }
    }
    EXPECT_EQ(gReleased, c.Released);
  }
}

TEST(Messages, AHandleFindsItsWindowUntilTheWindowGoes) {
  constexpr TWindowHandle kHandle = 0x7710;
  EXPECT_EQ(FindWindowByHandle(kHandle), nullptr);
  EXPECT_TRUE(WindowGuardByHandle(kHandle).isNull());

  auto window = std::make_unique<QObject>();
  RegisterWindowHandle(kHandle, window.get());
  EXPECT_EQ(FindWindowByHandle(kHandle), window.get());
  const QPointer<QObject> guard = WindowGuardByHandle(kHandle);
  EXPECT_EQ(guard.data(), window.get());

  window.reset();
  EXPECT_TRUE(guard.isNull());
  EXPECT_EQ(FindWindowByHandle(kHandle), nullptr);
  EXPECT_TRUE(WindowGuardByHandle(kHandle).isNull());
}

TEST(Messages, AHandleGivenToAnotherWindowOutlivesTheFirst) {
  constexpr TWindowHandle kHandle = 0x7720;
  auto first = std::make_unique<QObject>();
  auto second = std::make_unique<QObject>();
  RegisterWindowHandle(kHandle, first.get());
  RegisterWindowHandle(kHandle, second.get());
  first.reset();
  EXPECT_EQ(FindWindowByHandle(kHandle), second.get());

  UnregisterWindowHandle(kHandle);
  EXPECT_EQ(FindWindowByHandle(kHandle), nullptr);
}

} // namespace
