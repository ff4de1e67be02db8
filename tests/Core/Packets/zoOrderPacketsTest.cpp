// The registry of packet kinds: position order with ties kept in adding order, kinds without
// a packet table dropped, the caseless look-up, the two accept roads and the index error.

#include "Core/Packets/zoOrderPackets.h"

#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <gtest/gtest.h>

namespace {

// Builds a kind whose packet table name follows from its transaction name: "ORDER" gives
// "SYS_PKT_ORDER". The registry tests rely on this, since the tables they add to the store decide
// which kinds stay.
std::unique_ptr<TOrderPacket> Kind(const char* trans, const char* columns = "",
                                   const char* frame = "") {
  const QString name = QString::fromLatin1(trans);
  return std::make_unique<TOrderPacket>(name + QStringLiteral(" page"), name,
                                        QStringLiteral("SYS_PKT_") + name, QString(), QString(),
                                        nullptr, nullptr, QString(), QString(),
                                        QString::fromLatin1(columns), QString::fromLatin1(frame));
}

} // namespace

TEST(OrderPacketManager, KeepsKindsByPositionAndDropsThoseWithoutTable) {
  TRvsStore store(QStringLiteral("MAIN"));
  for (const char* name : {"SYS_PKT_ORDER", "SYS_PKT_NEGDEAL", "SYS_PKT_MESSAGE_SEND",
                           "SYS_PKT_SET_LIMIT1", "SYS_PKT_COMPLEX_TRANSFER"})
    store.Tables()->Add(QString::fromLatin1(name));
  TOrderPacketManager registry(&store);
  struct Step {
    int Position;
    const char* Trans;
  };
  // Three kinds share position 1000, and lower positions arrive between them, so the result shows
  // both the sorting and the order of ties: ORDER, NEGDEAL and COMPLEX_TRANSFER end at indexes 2,
  // 3 and 4.
  const Step steps[] = {{1000, "ORDER"},      {1000, "NEGDEAL"},     {200, "SET_LIMIT1"},
                        {1100, "ORDER_SWAP"}, {100, "MESSAGE_SEND"}, {1000, "COMPLEX_TRANSFER"}};
  for (const Step& step : steps)
    registry.Add(step.Position, Kind(step.Trans));
  // ORDER_SWAP has no packet table: not offered.
  const char* expected[] = {"MESSAGE_SEND", "SET_LIMIT1", "ORDER", "NEGDEAL", "COMPLEX_TRANSFER"};
  // Must stop the test on a mismatch, because the loop below uses the registry's count to index
  // the expected array.
  ASSERT_EQ(registry.Count(), int(std::size(expected)));
  for (int i = 0; i < registry.Count(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(registry.GetPacket(i)->TransName(), QLatin1String(expected[i]));
    // The index is the final place, not the adding order: ORDER was added first but ends at 2,
    // behind the kinds at 100 and 200.
    EXPECT_EQ(registry.GetPacket(i)->Index(), i);
    EXPECT_EQ(registry.GetPacket(i)->Owner(), &registry);
  }
  EXPECT_EQ(registry.GetPacket(0)->Position(), 100);

  EXPECT_EQ(registry.Find(QStringLiteral("negDeal")), registry.GetPacket(3));
  // A name that is not registered gives null, whereas a bad index throws.
  EXPECT_EQ(registry.Find(QStringLiteral("ORDER_SWAP")), nullptr);
  // Five kinds make 0 to 4 the valid indexes, so 5 is the first one past the end.
  EXPECT_THROW(registry.GetPacket(5), EListError);
  EXPECT_THROW(registry.GetPacket(-1), EListError);

  registry.Clear();
  EXPECT_EQ(registry.Count(), 0);
}

TEST(OrderPacket, ColumnsFrameAndAcceptRoads) {
  TOrderPacket packet(QStringLiteral("Orders"), QStringLiteral("ORDER"),
                      QStringLiteral("SYS_PKT_ORDER"), QStringLiteral("TdlgOrder"), QString(),
                      nullptr, nullptr, QStringLiteral("TdlgAccept"), QStringLiteral("TdlgStore"),
                      QStringLiteral("SECCODE, SECBOARD,\"BUY SELL\",,PRICE"), QString());
  // Quotes keep the space inside "BUY SELL", the blank after the first comma is dropped, and the
  // empty item between two commas yields no column: five items give four names.
  EXPECT_EQ(packet.Columns(), (QStringList{QStringLiteral("SECCODE"), QStringLiteral("SECBOARD"),
                                           QStringLiteral("BUY SELL"), QStringLiteral("PRICE")}));
  // An empty frame name falls back to the base order frame.
  EXPECT_EQ(packet.FrameClass(), kBaseOrderPacketFrame);
  EXPECT_EQ(packet.GetAcceptClass(amAccept), QStringLiteral("TdlgAccept"));
  EXPECT_EQ(packet.GetAcceptClass(amStoreOwn), QStringLiteral("TdlgStore"));
  // A packet that was never added to a registry has index -1.
  EXPECT_EQ(packet.Index(), -1);
  EXPECT_EQ(Kind("MESSAGE_SEND", "", "TfrmSendMessagePacket")->FrameClass(),
            kSendMessagePacketFrame);
}

TEST(OrderPacketManager, AnEmptyStoreOffersNothing) {
  TRvsStore store(QStringLiteral("MAIN"));
  TOrderPacketManager registry(&store);
  registry.Add(100, Kind("MESSAGE_SEND"));
  registry.Add(1000, Kind("ORDER"));
  EXPECT_EQ(registry.Count(), 0);
  // A null store counts as one without tables: adding is allowed, and the kind is dropped.
  TOrderPacketManager noStore(nullptr);
  noStore.Add(1000, Kind("ORDER"));
  EXPECT_EQ(noStore.Count(), 0);
}
