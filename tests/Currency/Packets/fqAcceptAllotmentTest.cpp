// The auction packet's allotment over a fixture NEGDEALS and packet table: the candidates and
// their order, the cut-off test, the gather and dither scans, the packet the accept passes
// build from them, the share's rounding within the decimal tolerance, the share when nothing
// of the filtered quantity is left, and the delayed recount on a driven timer.

#include "Currency/fqAcceptAllotment.h"
#include "Core/Packets/zoOrderPacketFrame.h"
#include "tests/support/FixtureTables.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <gtest/gtest.h>

using tt_test::ScriptedTaskDialogs;
using tt_test::TFixtureTable;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

const char* const kBank = "MZ0000200000";

struct TAllotmentFixture {
  TRvsStore store{S("MAIN")};
  TFixtureTable deals{store, "NEGDEALS"};
  TFixtureTable packet{store, "SYS_PKT_NEGDEAL"};
  TOrderPacketFrameRules packetRules{S("NEGDEAL"), QString(), QString()};
  TRvsParams action;
  TAuctionAllotmentRules rules{deals.Table(), packetRules, &action};

  TAllotmentFixture() {
    RegisterFixedVariantType();
    deals.Chars("DEALNO", 10)
        .Chars("FIRMID", 12)
        .Chars("CPFIRMID", 12)
        .Column("PRICE", dtFixed)
        .Column("QUANTITY", dtInteger)
        .Chars("SECBOARD", 4)
        .Chars("SECCODE", 12)
        .Chars("STATUS", 1)
        .Chars("BUYSELL", 1)
        .Column("BALANCE", dtInteger);
    deals.Table()->Columns()->FindColumn(S("PRICE"))->SetDecimals(2);
    packet.Chars("ACCEPTEDORDERNO", 10).Column("QUANTITY", dtInteger).Chars("SYS_ENTRYSTATUS", 1);
    packetRules.SetupGrid(packet.Table());
    packetRules.SetupColumns(PacketColumnList(S("ACCEPTEDORDERNO,QUANTITY")));
    action.Put(S("QUANTITY"), Variant());
  }
  // A deal at price/100 of the given side and status, addressed to `cpFirm`.
  TAllotmentFixture& Deal(const char* number, int cents, int quantity, const char* side = "S",
                          const char* status = "O", const char* cpFirm = kBank,
                          const char* security = "USD000TODTOM") {
    deals.Row({S(number), S("MB0002"), S(cpFirm), VarFixedCreate(TFixed(cents, 2)),
               Variant(int32_t(quantity)), S("AUCB"), S(security), S(status), S(side),
               Variant(int32_t(quantity))});
    return *this;
  }
  void Select(QChar direction, std::optional<TFixed> cutOff, std::optional<int64_t> wanted) {
    rules.Direction = direction;
    rules.CutOff = cutOff;
    rules.Wanted = wanted;
    rules.UpdateSource(S("AUCB"), S("USD000TODTOM"), {S(kBank), S("MZ0000200001")});
    rules.UpdateFilter();
  }
  QStringList Numbers() {
    QStringList list;
    for (uint32_t row : rules.Deals())
      list << VarToStr(deals.Table()->Records()->FindRowID(row)->GetDataN(S("DEALNO")));
    return list;
  }
  // The lots of each candidate in one scan of the current mode.
  std::vector<int64_t> Scan() {
    std::vector<int64_t> lots;
    rules.BeginAccept();
    for (uint32_t row : rules.Deals()) {
      TRvsRecord* record = deals.Table()->Records()->FindRowID(row);
      if (rules.AcceptRecord(record))
        lots.push_back(rules.GetQuantity(record));
    }
    return lots;
  }
  QStringList Entries() {
    QStringList list;
    for (int i = 0; i < packet.Count(); ++i)
      list << VarToStr(packet.At(i)->GetDataN(S("ACCEPTEDORDERNO"))) + u'/' +
                  VarToStr(packet.At(i)->GetDataN(S("QUANTITY")));
    return list;
  }
};

} // namespace

TEST(AcceptAllotment, TakesBetterDealsWholeAndSharesTheCutOffLevelWithTheLostLotsHandedOut) {
  TAllotmentFixture f;
  f.Deal("1", 1000, 50)
      .Deal("2", 1010, 20)
      .Deal("3", 990, 30)
      .Deal("4", 1000, 40)
      // Not candidates: withdrawn, the same side, another firm, another security.
      .Deal("5", 980, 10, "S", "W")
      .Deal("6", 980, 10, "B")
      .Deal("7", 980, 10, "S", "O", "MB0003")
      .Deal("8", 980, 10, "S", "O", kBank, "EUR000TODTOM");
  f.Select(u'B', TFixed(1000, 2), 100);
  EXPECT_EQ(f.Numbers().join(u' '), "3 1 4 2");
  // The 10.10 deal is above the cut-off.
  EXPECT_EQ(f.rules.FilteredQuantity(), 120);

  // The gather scan: 9.90 whole, the share 70 / 90 rounds both cut-off deals down.
  EXPECT_EQ(f.Scan(), (std::vector<int64_t>{30, 38, 31}));
  EXPECT_DOUBLE_EQ(f.rules.QtyCoeff(), 70.0 / 90.0);
  EXPECT_EQ(f.rules.OutputQuantity(), 99);
  EXPECT_EQ(f.rules.GatheredQty(), 2);

  EXPECT_EQ(f.rules.UpdateCounter(), 3);
  EXPECT_EQ(f.rules.OutputQuantity(), 100);
  EXPECT_EQ(f.rules.ScanningMode(), TAuctionAllotmentRules::smDither);

  // The packet the accept passes build repeats the count.
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(f.rules.Check());
  EXPECT_EQ(f.rules.Take(), 3);
  EXPECT_EQ(f.Entries(), QStringList({S("3/30"), S("1/39"), S("4/31")}));
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST(AcceptAllotment, CasesWithoutCutOffAndOfTheSellDirection) {
  struct TCase {
    const char* name;
    QChar direction;
    std::optional<TFixed> cutOff;
    std::optional<int64_t> wanted;
    const char* order;
    std::vector<int64_t> dithered;
    int count;
  };
  const std::vector<TCase> cases = {
      // Every deal shares 100 / 140 pro rata; two of the four lots lost go out again.
      {"no cut-off", u'B', std::nullopt, 100, "9 3 1 4 2", {22, 36, 28, 14}, 4},
      // More wanted than offered: each deal whole, never more than its own quantity.
      {"more than offered", u'B', std::nullopt, 500, "9 3 1 4 2", {30, 50, 40, 20}, 4},
      {"more than offered at a cut-off", u'B', TFixed(1000, 2), 500, "9 3 1 4 2", {30, 50, 40}, 3},
      // Buying deals best (highest) first, those at or above the cut-off; the two at it share
      // 10 / 70, the lost lot goes to the first rounded down.
      {"sell direction", u'S', TFixed(1000, 2), 50, "12 11 10 14 13", {20, 20, 5, 5}, 4},
      {"sell direction, more", u'S', TFixed(1000, 2), 60, "12 11 10 14 13", {20, 20, 9, 11}, 4},
      // Better deals fill everything: nothing is left for the cut-off price.
      {"better deals take all", u'B', TFixed(1000, 2), 25, "9 3 1 4 2", {25, 0, 0}, 1},
      // Nothing wanted, or no valid quantity: no deal gets lots.
      {"nothing wanted", u'B', TFixed(1000, 2), 0, "9 3 1 4 2", {0, 0, 0}, 0},
      {"no valid quantity", u'B', TFixed(1000, 2), std::nullopt, "9 3 1 4 2", {0, 0, 0}, 0},
  };
  for (const TCase& c : cases) {
    TAllotmentFixture f;
    f.Deal("1", 1000, 50).Deal("2", 1010, 20).Deal("3", 990, 30).Deal("4", 1000, 40);
    f.Deal("10", 1000, 30, "B").Deal("11", 1010, 20, "B").Deal("12", 1020, 20, "B");
    f.Deal("13", 990, 20, "B").Deal("14", 1000, 40, "B");
    // A deal without a price is listed (first) but never gets lots.
    f.deals.Row({S("9"), S("MB0002"), S(kBank), Variant(), Variant(int32_t(10)), S("AUCB"),
                 S("USD000TODTOM"), S("O"), S("S"), Variant(int32_t(10))});
    f.Select(c.direction, c.cutOff, c.wanted);
    EXPECT_EQ(f.Numbers().join(u' '), S(c.order)) << c.name;
    EXPECT_EQ(f.rules.UpdateCounter(), c.count) << c.name;
    EXPECT_EQ(f.Scan(), c.dithered) << c.name;
    int64_t total = 0;
    for (int64_t lots : c.dithered)
      total += lots;
    EXPECT_EQ(f.rules.OutputQuantity(), total) << c.name;
    EXPECT_LE(total, c.wanted.value_or(0)) << c.name;
  }
}

TEST(AcceptAllotment, AShareJustBelowAWholeLotCountsAsThatLot) {
  // 39 x 31 / 39 is 30.999999999999996 in binary, 47 x 3 / 47 2.9999999999999996: the deal
  // gets its lots in the gather scan, none is counted as lost and no dither scan follows;
  // with or without a cut-off.
  struct TCase {
    int quantity;
    int64_t wanted;
    std::optional<TFixed> cutOff;
  };
  for (const TCase& c : {TCase{39, 31, TFixed(1000, 2)}, TCase{47, 3, std::nullopt}}) {
    TAllotmentFixture f;
    f.Deal("1", 1000, c.quantity);
    f.Select(u'B', c.cutOff, c.wanted);
    EXPECT_EQ(f.rules.UpdateCounter(), 1) << c.quantity;
    EXPECT_EQ(f.rules.OutputQuantity(), c.wanted) << c.quantity;
    EXPECT_EQ(f.rules.GatheredQty(), 0) << c.quantity;
    EXPECT_EQ(f.rules.ScanningMode(), TAuctionAllotmentRules::smGather) << c.quantity;
  }
}

TEST(AcceptAllotment, DealsThatChangedAfterTheFilterNeverDivideByZeroNorGiveTooMuch) {
  // The filter summed 30 + 50; then a better deal came: at the cut-off deal nothing of the
  // filtered quantity is left (80 - 80), and with a larger newcomer less than nothing.
  for (const int newcomer : {50, 60, 70}) {
    TAllotmentFixture f;
    f.Deal("1", 990, 30).Deal("2", 1000, 50);
    f.Select(u'B', TFixed(1000, 2), 100);
    ASSERT_EQ(f.rules.FilteredQuantity(), 80);
    f.Deal("3", 980, newcomer);
    f.rules.UpdateSource(S("AUCB"), S("USD000TODTOM"), {S(kBank)});
    f.rules.UpdateCounter();
    const std::vector<int64_t> lots = f.Scan();
    ASSERT_EQ(lots.size(), 3u) << newcomer;
    EXPECT_EQ(lots[0], newcomer);
    EXPECT_EQ(lots[1], std::min(30, 100 - newcomer));
    // The cut-off deal gets the lots still wanted, no more than its own 50.
    EXPECT_EQ(lots[2], std::min<int64_t>(50, 100 - 30 - newcomer)) << newcomer;
    EXPECT_EQ(f.rules.OutputQuantity(), std::min<int64_t>(100, newcomer + 80)) << newcomer;
  }
  // The filter summed only the 9.90 deal; two deals at the cut-off came after it: nothing is
  // left to share by, so the share is 1, bounded by the lots still wanted.
  TAllotmentFixture f;
  f.Deal("1", 990, 30);
  f.Select(u'B', TFixed(1000, 2), 100);
  ASSERT_EQ(f.rules.FilteredQuantity(), 30);
  f.Deal("2", 1000, 50).Deal("3", 1000, 40);
  f.rules.UpdateSource(S("AUCB"), S("USD000TODTOM"), {S(kBank)});
  EXPECT_EQ(f.rules.UpdateCounter(), 3);
  EXPECT_EQ(f.Scan(), (std::vector<int64_t>{30, 50, 20}));
  EXPECT_EQ(f.rules.OutputQuantity(), 100);
}

namespace {

class TDrivenTimer : public IRecountTimer {
 public:
  void Start(int intervalMs) override {
    Running = true;
    Interval = intervalMs;
    ++Starts;
  }
  void Stop() override { Running = false; }
  bool Running = false;
  int Interval = 0;
  int Starts = 0;
};

} // namespace

TEST(AcceptAllotment, EditsRecountOnceTheTimerFiresAfterTheLastOne) {
  TAllotmentFixture f;
  f.Deal("1", 990, 30).Deal("2", 1000, 50).Deal("3", 1010, 20);
  f.Select(u'B', TFixed(1000, 2), 100);
  ASSERT_EQ(f.rules.FilteredQuantity(), 80);
  TDrivenTimer timer;
  std::vector<int> counts;
  TAllotmentRecount recount(f.rules, timer, [&](int count) { counts.push_back(count); });

  // While the dialog initialises nothing waits.
  recount.Initializing = true;
  recount.ParameterChange(true);
  EXPECT_FALSE(timer.Running);
  recount.Initializing = false;

  // A price edit, then a quantity edit: the timer restarts each time, the filter is summed
  // again when it fires.
  f.rules.CutOff = TFixed(1010, 2);
  recount.ParameterChange(true);
  f.rules.Wanted = 60;
  recount.ParameterChange(false);
  EXPECT_TRUE(timer.Running);
  EXPECT_EQ(timer.Interval, 500);
  EXPECT_EQ(timer.Starts, 2);
  EXPECT_TRUE(counts.empty());
  recount.TimerTimer();
  EXPECT_FALSE(timer.Running);
  EXPECT_FALSE(recount.NeedUpdateFilter());
  EXPECT_EQ(f.rules.FilteredQuantity(), 100);
  // 9.90 whole, 30 of the 10.00 deal, nothing left for the deal at the cut-off.
  EXPECT_EQ(counts, std::vector<int>({2}));
  EXPECT_EQ(f.rules.OutputQuantity(), 60);

  // A quantity edit alone keeps the filtered quantity.
  f.rules.Wanted = 90;
  recount.ParameterChange(false);
  recount.TimerTimer();
  EXPECT_EQ(f.rules.FilteredQuantity(), 100);
  EXPECT_EQ(counts, std::vector<int>({2, 3}));
  EXPECT_EQ(f.rules.OutputQuantity(), 90);
}
