// The found-securities window's headless half: the location renderer over real tables and
// the per-market instance table with windows that go away.

#include "Core/Browse/zoFoundSecuritiesFrame.h"

#include "Core/Renderers/kqRvsFormat.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/Core/Renderers/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(FoundSecurities, LocationCellsShowNothing) {
  // The renderer registry is shared by the whole process, so the test empties it before
  // registering and again at the end.
  ClearRenderers();
  RegisterBuiltInRenderers();
  RegisterKqRenderers();
  RegisterFoundSecuritiesRenderers();
  for (const char* name : {"QmvLocation", "SearchRowLocation"}) {
    SCOPED_TRACE(name);
    const InterfacePtr<IInterface> found = FindRenderer(QString::fromLatin1(name));
    // Stops the test here on a missing name, since the next check looks into the object found.
    // Both names must lead to the same renderer class.
    ASSERT_TRUE(found);
    EXPECT_NE(dynamic_cast<TQmvLocationRenderer*>(found.get()), nullptr);
  }

  TRvsTable result(QStringLiteral("SEARCH"));
  result.Columns()->Add(QStringLiteral("SECCODE"), dtWideString)->SetLength(12);
  TRvsColumn* location = result.Columns()->Add(QStringLiteral("LOCATION"), dtInteger);
  TRvsRecord* row = result.Insert({QStringLiteral("SBER"), 3});
  TRvsTable plain(QStringLiteral("OTHER"));
  TRvsColumn* other = plain.Columns()->Add(QStringLiteral("X"), dtInteger);
  TRvsRecord* plainRow = plain.Insert({1});

  TQmvLocationRenderer renderer;
  TRecordingCanvas canvas;
  TRect bounds{0, 0, 80, 16};
  // Render returns true for a location cell with a record, though it draws nothing; the empty call
  // list below proves that part. Another column or a null record gives false.
  EXPECT_TRUE(renderer.Render(canvas, location, row, bounds));
  EXPECT_FALSE(renderer.Render(canvas, other, plainRow, bounds));
  EXPECT_FALSE(renderer.Render(canvas, location, nullptr, bounds));
  EXPECT_TRUE(canvas.calls.empty());
  // Render gets the bounds as a variable it could alter, so the edges are checked as well.
  EXPECT_EQ(bounds.Right, 80);
  EXPECT_EQ(bounds.Left, 0);
  int width = 120;
  renderer.Adjust(width);
  EXPECT_EQ(width, 40);
  ClearRenderers();
}

TEST(FoundSecurities, OneGuardedWindowPerMarket) {
  TFoundSecuritiesInstances& instances = TFoundSecuritiesInstances::Instance();
  // Held by pointer so that this window can be destroyed halfway through, while the other one
  // lives to the end of the test.
  auto currency = std::make_unique<QObject>();
  QObject equities;
  instances.Register(mktCurrency, currency.get());
  instances.Register(mktEquities, &equities);
  EXPECT_EQ(instances.Find(mktCurrency), currency.get());
  EXPECT_EQ(instances.Find(mktEquities), &equities);
  EXPECT_EQ(instances.Find(mktFO), nullptr);
  EXPECT_EQ(instances.Find(TRvsMarketType(200)), nullptr);

  // Another window's leaving does not clear the entry.
  instances.Unregister(mktCurrency, &equities);
  // Unregister compares the window with the entry and removes it only on a match, so a window
  // leaving late cannot drop the one registered in its place.
  EXPECT_EQ(instances.Find(mktCurrency), currency.get());
  // A destroyed window is never handed out.
  currency.reset();
  EXPECT_EQ(instances.Find(mktCurrency), nullptr);
  // The instance table outlives this test and the window is a local, so its entry is taken out by
  // hand.
  instances.Unregister(mktEquities, &equities);
  EXPECT_EQ(instances.Find(mktEquities), nullptr);
}

} // namespace
