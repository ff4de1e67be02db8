// The off-screen buffer of a platform without one: every way to make or reuse it raises the
// same assertion, leaves nothing behind, and destruction never raises.

#include "libraries/TarvoDraw/Source/BufferCanvas.h"

#include "Platform/Rtl/Exception.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// The message of the raised assertion, or an empty text when nothing was raised.
template <typename F> QString RaisedMessage(F&& call) {
  try {
    call();
  } catch (const EAssertionFailed& e) {
    return e.Message();
  }
  return {};
}

TEST(BufferCanvas, ConstructionRaisesAndLeavesNothing) {
  EXPECT_EQ(RaisedMessage([] { TBufferCanvas canvas(10, 20); }),
            QStringLiteral("Wait implemention for platform"));
  EXPECT_EQ(RaisedMessage([] { auto canvas = std::make_unique<TBufferCanvas>(1, 1); }),
            QStringLiteral("Wait implemention for platform"));
}

// An exception leaving a destructor ends the program; the canvas's may not be allowed to.
TEST(BufferCanvas, DestructionNeverRaises) {
  EXPECT_TRUE(std::is_nothrow_destructible_v<TBufferCanvas>);
  EXPECT_TRUE(std::is_nothrow_destructible_v<TBufferKeeper>);
}

TEST(BufferKeeper, EveryAcquireRaisesAndKeepsNoBuffer) {
  TBufferKeeper keeper;
  EXPECT_EQ(keeper.Buffer(), nullptr);
  for (const std::pair<int, int>& size : {std::pair{100, 50}, std::pair{100, 50}, std::pair{10, 5},
                                          std::pair{200, 80}, std::pair{0, 0}}) {
    SCOPED_TRACE(size.first);
    EXPECT_EQ(RaisedMessage([&] { keeper.Acquire(size.first, size.second); }),
              QStringLiteral("Wait implemention for platform"));
    EXPECT_EQ(keeper.Buffer(), nullptr);
  }
}

} // namespace
