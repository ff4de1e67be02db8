// The open-table list and its snapshot blob.

#include "jxtsrl/jxtCookie.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

using namespace jxtsrl;

namespace {

// Overwrites four bytes in place, the highest first: 0x7FFFFFFF becomes 7F FF FF FF. The string
// must already reach to at + 4, since nothing is appended.
void PutBE(std::string& s, size_t at, uint32_t v) {
  s[at] = char(v >> 24);
  s[at + 1] = char(v >> 16);
  s[at + 2] = char(v >> 8);
  s[at + 3] = char(v);
}

} // namespace

TEST(CookieList, HandlesReuseFreeEntriesAndTheListShrinks) {
  TCookieList list(7, "IFC");
  EXPECT_EQ(list.OpenTable("A", "", "ca", 1, 1), 0);
  EXPECT_EQ(list.OpenTable("B", "p", "cb", 2, 1), 1);
  EXPECT_EQ(list.OpenTable("C", "", "cc", 3, 1), 2);
  EXPECT_EQ(list.CloseTable(1), 0);
  EXPECT_EQ(list.CloseTable(1), -14);
  // The new table takes the freed position 1 instead of growing the list to a fourth entry.
  EXPECT_EQ(list.OpenTable("D", "", "cd", 4, 1), 1);
  EXPECT_EQ(list.CloseTable(1), 0);
  // A free entry with an open one behind it still counts, because handles are positions and handle
  // 2 must stay valid.
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.CloseTable(2), 0);
  // Closing 2 removes it together with entry 1, which was already free and is now at the end, so
  // the count falls from 3 to 1.
  EXPECT_EQ(list.Count(), 1); // trailing free entries never remain
  EXPECT_EQ(list.CloseTable(5), -14);
  EXPECT_EQ(list.CloseTable(-1), -14);
  EXPECT_TRUE(list.Refresh("ca2", 0, 10));
  // Position 1 went when the list shrank, so there is nothing to give the cookie to.
  EXPECT_FALSE(list.Refresh("x", 1, 10));
  EXPECT_EQ(list.GetCookie(0), "ca2");
  EXPECT_EQ(list.GetTableName(9), "");
}

TEST(CookieList, SnapshotRoundTripKeepsPositionsAndFreeEntries) {
  TCookieList list(20261231, "IFCBroker_CUR");
  // The cookie has a zero byte inside; the explicit length of 4 keeps the bytes after it, and the
  // round trip must do so too.
  list.OpenTable("SECURITIES", "", std::string("c\0ok", 4), 0, 1);
  list.OpenTable("ORDERS", "", "co", 5, 1);
  list.OpenTable("TRADES", "x", "ct", 6, 0);
  // Leaves a hole in the middle, so that the snapshot has to record a free entry for TRADES to
  // come back at position 2.
  list.CloseTable(1);
  TPreciseClock clock(timeval{1700000000, 42});
  std::string blob;
  const std::size_t len = list.Save(blob, &clock);
  ASSERT_EQ(len, blob.size());
  EXPECT_EQ(blob.substr(0, 8), "JXTLOC14");
  // The length sits at offset 8 and the entry count at 12, both with the high byte first, so bytes
  // 11 and 15 are their lowest.
  EXPECT_EQ(uint8_t(blob[11]), len & 0xFF);
  EXPECT_EQ(uint8_t(blob[15]), 3); // entries, the free one included

  TCookieList back(20261231, "ifcbroker_cur"); // the name compares without case
  ASSERT_TRUE(back.Load(blob.data(), blob.size()));
  ASSERT_EQ(back.Count(), 3);
  EXPECT_EQ(back.GetCookie(0), std::string("c\0ok", 4));
  EXPECT_TRUE(back.Entry(1)->Free());
  EXPECT_EQ(back.Entry(1)->TableIndex, -1);
  EXPECT_EQ(back.GetTableName(2), "TRADES");
  EXPECT_EQ(back.Entry(2)->TableParams, "x");
  EXPECT_EQ(back.Entry(2)->TableFlags, 0u);
  EXPECT_EQ(back.IndexOf("TRADES", "x"), 2);
  // Table parameters compare with case, unlike the interface name above.
  EXPECT_EQ(back.IndexOf("TRADES", "X"), -1);
}

TEST(CookieList, InvalidBlobsAreRejected) {
  TCookieList list(5, "IFC");
  list.OpenTable("T", "", "c", 0, 1);
  std::string good;
  list.Save(good, nullptr);

  struct Case {
    const char* name;
    std::string blob;
    int32_t session;
    std::string iface;
  };
  std::string longer = good;
  PutBE(longer, 8, uint32_t(good.size() + 1));
  std::string zeroSession = good;
  PutBE(zeroSession, 24, 0);
  std::string badSignature = good;
  badSignature[7] = '3';
  std::string extra = good + "x";
  // The length is set to match the longer blob; otherwise the length check would refuse it and the
  // left-over byte would not be tested. The shortened blob below gets the same treatment.
  PutBE(extra, 8, uint32_t(extra.size()));
  std::string missing = good.substr(0, good.size() - 1);
  PutBE(missing, 8, uint32_t(missing.size()));
  std::string hugeCount = good;
  PutBE(hugeCount, 12, 0x7FFFFFFF);
  const Case cases[] = {
      {"23 bytes", good.substr(0, 23), 0, ""},
      {"length one more than the size", longer, 0, ""},
      {"session 0", zeroSession, 0, ""},
      {"foreign session", good, 6, ""},
      {"foreign interface", good, 5, "OTHER"},
      {"signature", badSignature, 0, ""},
      {"bytes left over", extra, 0, ""},
      {"bytes missing", missing, 0, ""},
      {"entry count beyond the data", hugeCount, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCookieList target(c.session, c.iface);
    EXPECT_FALSE(target.Load(c.blob.data(), c.blob.size()));
  }
  TCookieList any;
  // The unchanged blob loads into a list made without a session, which takes over session 5. So
  // the refusals above come from the alterations or the mismatched list, not from the blob itself.
  EXPECT_TRUE(any.Load(good.data(), good.size()));
  EXPECT_EQ(any.SessionID(), 5);
}

TEST(StatisticsLog, OneLinePerSecondCoveringItsCalls) {
  const tt_test::TempFolder folder("jxt-stats");
  const std::string name = folder.File("jxtsrl_20261231_MU0001_stats.log");
  int64_t micros = 0;
  TPreciseClock clock(
      [&] {
        // Time moves only when the test changes `micros`: 1200000 gives 101 seconds and 200000
        // microseconds.
        return timeval{100 + micros / 1000000, suseconds_t(micros % 1000000)};
      },
      timeval{1767182400, 0});
  TCookieList cookies(1, "IFC");
  cookies.OpenTable("ORDERS", "", "c", 3, 1);
  {
    // The log lives in its own block, so it is destroyed before the file is read.
    TStatisticsLog log(name, 2, &clock);
    micros = 100000;
    log.LogRefresh(&cookies, 1000, 50, 10, 20, 15, 5);
    micros = 500000;
    log.LogRefresh(&cookies, 0, 30, 10, 10, 8, 2);
    // The clock has passed into the next second, so this call closes the line of the first two
    // refreshes and is not counted in it.
    micros = 1200000;
    log.LogRefresh(&cookies, 10, 40, 10, 20, 8, 2);
    log.LogExecute("ORDER", 70, 20, 30, 15, 5);
  }
  std::ifstream file(name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);)
    lines.push_back(line);
  // Header lines, then the running line of the first second and the table line.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_NE(lines[1].find("Statistics gathering started"), std::string::npos);
  EXPECT_EQ(lines[2].substr(0, 13), "TIME\tEVENT\tCA");
  // The first 11 characters are skipped as the time part. In the rest, 40 is the mean of 50 and
  // 30, 15 the mean of 20 and 10, while 11 and 3 are 11.5 and 3.5 cut to whole numbers.
  EXPECT_EQ(lines[3].substr(11),
            "Refresh\t2\t1\t1000\t1000\t40\t50\t30\t10\t10\t15\t20\t11\t15\t3\t5\t2");
  EXPECT_EQ(lines[4], "\tORDERS\t0\t0\t0\t0");
}
