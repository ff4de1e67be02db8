/*
 * Checks how a combined "client/reference" text is split into separate parameters before sending,
 * and how the two parts are joined again into a fixed-width text for display. The split rewrites
 * the parameter set it is given, so the tests read the results back from that same set.
 */
#include "Core/MainForm/zoBrokerRefs.h"

#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kAbsent = "<absent>";

// The marker keeps a missing parameter distinct from one that is present but empty.
QString valueOf(const TRvsParams& params, const QString& name) {
  const TRvsParam* param = params.Find(name);
  return param ? VarToStr(param->Value()) : QString::fromUtf8(kAbsent);
}

// An empty client is filled from the text before the slash, but a given one leaves the reference
// whole. The client is cut to 12 characters and the reference to 20, with or without a slash.
TEST(BrokerRefs, SplitBeforeSending) {
  const struct {
    const char* Reference;
    const char* Client; // kAbsent: no client parameter
    const char* ExpectedReference;
    const char* ExpectedClient;
  } cases[] = {
      {"ABC/REF123", "", "REF123", "ABC"},
      {"ABC/REF123", kAbsent, "REF123", "ABC"},
      {"//REF", "", "REF", ""},
      {"CLIENT123456789/R1", "", "R1", "CLIENT123456"},
      {"ABC/REFERENCE-OF-25-CHARS", "", "REFERENCE-OF-25-CHAR", "ABC"},
      {"REFERENCE-WITHOUT-SLASH-25", "", "REFERENCE-WITHOUT-SL", ""},
      {"ABC/REF123", "GIVEN", "ABC/REF123", "GIVEN"},
      {"/REF", "", "REF", ""},
      {"ABC/", "", "", "ABC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Reference) + " with client " + c.Client);
    TRvsParams params;
    params.Add(QStringLiteral("BROKERREF"), QString::fromUtf8(c.Reference));
    // Without this parameter the split has to add it itself.
    if (QString::fromUtf8(c.Client) != QString::fromUtf8(kAbsent))
      params.Add(QStringLiteral("CLIENTCODE"), QString::fromUtf8(c.Client));
    SplitBrokerRefs(params);
    EXPECT_EQ(valueOf(params, QStringLiteral("BROKERREF")), QString::fromUtf8(c.ExpectedReference));
    EXPECT_EQ(valueOf(params, QStringLiteral("CLIENTCODE")), QString::fromUtf8(c.ExpectedClient));
  }
}

TEST(BrokerRefs, CounterpartyPairSplitsAloneAndAbsentReferencesAddNothing) {
  TRvsParams params;
  params.Add(QStringLiteral("CPBROKERREF"), QStringLiteral("XYZ/CP1"));
  SplitBrokerRefs(params);
  EXPECT_EQ(valueOf(params, QStringLiteral("CPBROKERREF")), QStringLiteral("CP1"));
  EXPECT_EQ(valueOf(params, QStringLiteral("CPCLIENTCODE")), QStringLiteral("XYZ"));
  EXPECT_EQ(params.Find(QStringLiteral("BROKERREF")), nullptr);
  EXPECT_EQ(params.Find(QStringLiteral("CLIENTCODE")), nullptr);
}

TEST(BrokerRefs, DisplayJoinsPadsAndCuts) {
  EXPECT_EQ(BrokerRefDisplay(QStringLiteral("ABC"), QStringLiteral("R1"), 8),
            QStringLiteral("ABC/R1  "));
  EXPECT_EQ(BrokerRefDisplay(QString(), QString(), 4), QStringLiteral("    "));
  // An empty client still keeps the slash, whereas two empty parts give only padding.
  EXPECT_EQ(BrokerRefDisplay(QString(), QStringLiteral("R1"), 3), QStringLiteral("/R1"));
  // The cut applies to the joined text: "CLIENT/REF" at width 5 loses the slash and the whole
  // reference.
  EXPECT_EQ(BrokerRefDisplay(QStringLiteral("CLIENT"), QStringLiteral("REF"), 5),
            QStringLiteral("CLIEN"));
  EXPECT_EQ(BrokerRefDisplay(QStringLiteral("A"), QStringLiteral("B"), 0), QString());
}

} // namespace
