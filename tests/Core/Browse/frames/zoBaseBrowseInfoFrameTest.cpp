// The security frames' base: it follows the securities table only while it has a security
// and can be seen, a hidden ancestor included.
#include "Core/Browse/zoBaseBrowseInfoFrame.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Replaces the reaction to a table notification with a counter, so a test can tell that one
// reached the frame without looking at any display.
class TCountingInfo : public TfrBaseBrowseInfo {
 public:
  using TfrBaseBrowseInfo::TfrBaseBrowseInfo;
  void SecurityChanged(TRvsTable*, const TNotification&) override { ++Changes; }
  int Changes = 0;
};

// Declares the table before the host, so on destruction the host and its child frame go first and
// the frame can still unregister from a living table. The host starts hidden; each test decides
// when to show it.
struct InfoFixture : ::testing::Test {
  InfoFixture() {
    securities.Columns()->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
    securities.Insert({QStringLiteral("SBER")});
    auto* layout = new QVBoxLayout(&host);
    info = new TCountingInfo(&host);
    layout->addWidget(info);
    info->SetSecTable(&securities);
  }
  TRvsRecord* Sber() const { return securities.Records()->Records(0); }

  TRvsTable securities{QStringLiteral("SECURITIES")};
  QWidget host;
  TCountingInfo* info = nullptr;
};

TEST_F(InfoFixture, WatchesWhileItHasASecurityAndIsSeen) {
  info->SetSecurity(Sber());
  EXPECT_FALSE(info->Watching()); // not shown yet
  host.show();
  EXPECT_TRUE(info->Watching());
  // The same record twice registers once.
  info->SetSecurity(Sber());
  EXPECT_EQ(securities.ObserverCount(), 1);
  securities.Insert({QStringLiteral("GAZP")});
  // Only the arrival of a notification matters here; how many one insert sends is left open.
  EXPECT_GT(info->Changes, 0);

  // A hidden ancestor hides the frame: it stops watching, and watches again when shown.
  host.hide();
  EXPECT_FALSE(info->Watching());
  EXPECT_EQ(securities.ObserverCount(), 0);
  host.show();
  EXPECT_TRUE(info->Watching());
  EXPECT_EQ(securities.ObserverCount(), 1);

  info->SetSecurity(nullptr);
  EXPECT_FALSE(info->Watching());
  EXPECT_EQ(securities.ObserverCount(), 0);
}

TEST_F(InfoFixture, DestroyedWhileWatchingLeavesTheTable) {
  info->SetSecurity(Sber());
  host.show();
  ASSERT_EQ(securities.ObserverCount(), 1);
  // A deleted child widget takes itself out of its Qt parent, so the host does not delete it a
  // second time.
  delete info;
  EXPECT_EQ(securities.ObserverCount(), 0);
}

TEST(InfoFrame, TheTableGoingFirstIsForgotten) {
  QWidget host;
  auto* layout = new QVBoxLayout(&host);
  auto* info = new TCountingInfo(&host);
  layout->addWidget(info);
  {
    TRvsTable securities(QStringLiteral("SECURITIES"));
    securities.Columns()->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
    TRvsRecord* row = securities.Insert({QStringLiteral("SBER")});
    info->SetSecTable(&securities);
    info->SetSecurity(row);
    host.show();
    ASSERT_TRUE(info->Watching());
    // Dropping the security and setting it again while visible makes the frame unregister and
    // register anew, so the table is destroyed with a renewed registration.
    info->SetSecurity(nullptr);
    info->SetSecurity(row);
  }
  EXPECT_EQ(info->SecTable(), nullptr);
  // The table is already destroyed, so clearing the security must work without unregistering from
  // it.
  info->SetSecurity(nullptr);
  EXPECT_FALSE(info->Watching());
}

} // namespace
