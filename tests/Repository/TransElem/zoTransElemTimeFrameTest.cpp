// The time, activation-time and lifetime elements in a dialog without windows: the check box
// and the edit, the next minute of the exchange's clock across midnight, the activation
// time's enabling by mode and board bit 26, and the lifetime in seconds.

#include "Repository/TransElem/zoTransElemTimeFrame.h"
#include "Repository/TransElem/zoTransElemActivationTimeFrame.h"
#include "Repository/TransElem/zoTransElemLifeTimeFrame.h"

#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "tests/support/ElemTestDialog.h"
#include "tests/support/FakeUlsoPort.h"
#include "tests/support/FixtureTables.h"

#include <gtest/gtest.h>

namespace {

using tt_test::OpenElemTest;
using tt_test::TElemTestMeta;

// A date's value is a count of whole days and a time's is a fraction of a day, so their sum is
// that time on 2 January 2027. The tests share this one day and compare only hours, minutes and
// seconds, so a result that rolls over into 3 January still compares cleanly.
TDateTime At(int hour, int minute, int second) {
  return TDateTime(EncodeDate(2027, 1, 2).Value + EncodeTime(hour, minute, second, 0).Value);
}

// Compares values as clock text: the date part of the variant is dropped, and nn stands for the
// minutes.
QString TimeText(const Variant& value) {
  return FormatDateTime(QStringLiteral("hh:nn:ss"), VarToDateTime(value));
}

TEST(TimeElement, TheBoxDecidesWhatIsSentAndDisplayLeavesTheTimeAlone) {
  tt_test::TFakeUlsoPort port;
  // This clock reading must not show up: the minute after 15:20:30 would be 15:21:00, so the
  // 10:11:12 and 00:00:00 expected below prove that the plain element takes no time from the port.
  port.TradeDate = At(15, 20, 30);
  const TElemTestMeta meta(&port, [](TdlgBaseKQ& d) {
    // The plain time element is told its parameter here; RestoreParams reads and GatherParams
    // writes under this one name.
    d.Add<TfrmTransElemTime>()->ParamName = QStringLiteral("STARTTIME");
  });
  auto dialog = OpenElemTest(meta, dmEnter);
  auto* frame = dialog->FindFrame<TfrmTransElemTime>();
  ASSERT_TRUE(frame->Check()->Visible());
  EXPECT_FALSE(frame->TimeLabel()->Visible());

  // No parameter: unchecked, disabled, 00:00:00, nothing sent.
  TRvsParams none;
  dialog->RestoreParams(&none);
  EXPECT_FALSE(frame->Check()->Checked());
  EXPECT_FALSE(frame->dtTime()->Enabled());
  EXPECT_EQ(frame->dtTime()->Text(), QStringLiteral("00:00:00"));
  // Each gathering gets a fresh set. In a reused one, a value left from before could hide that
  // nothing was sent this time.
  TRvsParams gathered;
  dialog->GatherParams(&gathered);
  EXPECT_EQ(gathered.Find(QStringLiteral("STARTTIME")), nullptr);

  // A shown value checks the box without the click handler touching the time.
  TRvsParams shown;
  shown.Put(QStringLiteral("STARTTIME"), Variant(At(10, 11, 12)));
  dialog->RestoreParams(&shown);
  EXPECT_TRUE(frame->Check()->Checked());
  EXPECT_TRUE(frame->dtTime()->Enabled());
  EXPECT_EQ(frame->dtTime()->Text(), QStringLiteral("10:11:12"));
  TRvsParams sent;
  dialog->GatherParams(&sent);
  EXPECT_EQ(TimeText(sent.Get(QStringLiteral("STARTTIME"))), QStringLiteral("10:11:12"));

  // Unchecking resets to 00:00:00; checking again without the exchange's clock stays there.
  frame->Check()->SetChecked(false);
  EXPECT_EQ(frame->dtTime()->Text(), QStringLiteral("00:00:00"));
  EXPECT_FALSE(frame->dtTime()->Enabled());
  frame->Check()->SetChecked(true);
  EXPECT_EQ(frame->dtTime()->Text(), QStringLiteral("00:00:00"));
  EXPECT_TRUE(frame->dtTime()->Enabled());
}

TEST(TimeElement, MillisecondsAreDroppedAndBadTextKeepsTheTime) {
  tt_test::TFakeUlsoPort port;
  const TElemTestMeta meta(&port, [](TdlgBaseKQ& d) {
    d.Add<TfrmTransElemTime>()->ParamName = QStringLiteral("STARTTIME");
  });
  auto dialog = OpenElemTest(meta, dmEnter);
  auto* frame = dialog->FindFrame<TfrmTransElemTime>();
  TRvsParams shown;
  // The 700 milliseconds are added as a fraction of a day, giving 09:00:05.700. It has to come
  // back as second 5 with 0 milliseconds: cut off, since rounding would give second 6.
  shown.Put(QStringLiteral("STARTTIME"),
            Variant(TDateTime(At(9, 0, 5).Value + EncodeTime(0, 0, 0, 700).Value)));
  dialog->RestoreParams(&shown);
  int hour = 0, minute = 0, second = 0, msec = 0;
  DecodeTime(VarToDateTime(frame->GetValue()), hour, minute, second, msec);
  EXPECT_EQ(second, 5);
  EXPECT_EQ(msec, 0);
  // 25 is no hour and 99 no minute, so the edit falls back to the last good time. The valid text
  // after it shows that a refused entry does not block the next one.
  frame->dtTime()->SetText(QStringLiteral("25:99"));
  EXPECT_EQ(frame->dtTime()->Text(), QStringLiteral("09:00:05"));
  frame->dtTime()->SetText(QStringLiteral("17:45:00"));
  EXPECT_EQ(TimeText(frame->GetValue()), QStringLiteral("17:45:00"));
}

TEST(ActivationTimeElement, CheckingTakesTheExchangesNextMinute) {
  struct Case {
    TDateTime now;
    const char* shown;
  };
  // The seconds are dropped and one minute is added, so the result is always later than the clock:
  // 12:00:59 gives 12:01:00, one second on, while 10:59:00, already a full minute, still moves to
  // 11:00:00.
  const Case cases[] = {
      {At(23, 59, 40), "00:00:00"}, // across midnight
      {At(10, 59, 0), "11:00:00"},
      {At(12, 0, 59), "12:01:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    tt_test::TFakeUlsoPort port;
    port.TradeDate = c.now;
    // 0x04000000 is 1 << 26, the bit that enables the element. The two low bits are set as well,
    // to show that other methods of the board do not disturb it.
    port.OrderMethods[QStringLiteral("CETS")] = 0x04000003;
    TRvsStore store(QStringLiteral("IFACE"));
    tt_test::TFixtureTable boards(store, "BOARDS");
    boards.Chars("BOARDID", 4).Key("BOARDID").Row({"CETS"});
    const TElemTestMeta meta(&port, [](TdlgBaseKQ& d) { d.Add<TfrmTransElemActivationTime>(); });
    auto dialog = OpenElemTest(meta, dmEnter, &store);
    auto* frame = dialog->FindFrame<TfrmTransElemActivationTime>();
    // The board has to come before the click: the methods are looked up by its code, and until
    // then the frame is disabled.
    dialog->BoardChanged(boards.At(0));
    ASSERT_TRUE(frame->Enabled());
    EXPECT_EQ(frame->Check()->Caption(), QStringLiteral("Activate at"));
    frame->Check()->SetChecked(true);
    EXPECT_EQ(frame->dtTime()->Text(), QString::fromLatin1(c.shown));
    TRvsParams gathered;
    dialog->GatherParams(&gathered);
    EXPECT_EQ(TimeText(gathered.Get(QStringLiteral("ACTIVATIONTIME"))),
              QString::fromLatin1(c.shown));
  }
}

TEST(ActivationTimeElement, DisabledInAmendAndWithoutBoardBit26) {
  struct Case {
    const char* name;
    TDialogMode mode;
    uint32_t methods;
    bool enabled;
  };
  // 0x03FFFFFF sets bits 0 to 25, all those below the wanted one, so a check for just a non-zero
  // mask would fail here. The amend case has the right bit and is still disabled, so mode and mask
  // must both allow the element.
  const Case cases[] = {
      {"enter, bit 26", dmEnter, 0x04000000, true},
      {"amend, bit 26", dmAmend, 0x04000000, false},
      {"enter, other bits", dmEnter, 0x03FFFFFF, false},
      {"enter, mask 0", dmEnter, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tt_test::TFakeUlsoPort port;
    port.OrderMethods[QStringLiteral("CETS")] = c.methods;
    port.TradeDate = At(9, 0, 0);
    TRvsStore store(QStringLiteral("IFACE"));
    tt_test::TFixtureTable boards(store, "BOARDS");
    boards.Chars("BOARDID", 4).Key("BOARDID").Row({"CETS"});
    const TElemTestMeta meta(&port, [](TdlgBaseKQ& d) { d.Add<TfrmTransElemActivationTime>(); });
    auto dialog = OpenElemTest(meta, c.mode, &store);
    auto* frame = dialog->FindFrame<TfrmTransElemActivationTime>();
    // Before any board the mask is 0.
    EXPECT_FALSE(frame->Enabled());
    // The value is shown while the frame is still disabled and must be remembered until the board
    // comes. With bit 26 in enter mode the box is then checked and the parameter sent; in the
    // other three cases the box stays unchecked and the parameter is left out.
    TRvsParams shown;
    shown.Put(QStringLiteral("ACTIVATIONTIME"), Variant(At(11, 0, 0)));
    dialog->RestoreParams(&shown);
    dialog->BoardChanged(boards.At(0));
    EXPECT_EQ(frame->Enabled(), c.enabled);
    EXPECT_EQ(frame->Check()->Checked(), c.enabled);
    EXPECT_EQ(frame->dtTime()->Enabled(), c.enabled);
    TRvsParams gathered;
    dialog->GatherParams(&gathered);
    EXPECT_EQ(gathered.Find(QStringLiteral("ACTIVATIONTIME")) != nullptr, c.enabled);
  }
}

TEST(LifeTimeElement, SecondsBothWaysAndNothingAtZero) {
  tt_test::TFakeUlsoPort port;
  const TElemTestMeta meta(&port, [](TdlgBaseKQ& d) { d.Add<TfrmTransElemLifeTime>(); });
  auto dialog = OpenElemTest(meta, dmEnter);
  auto* frame = dialog->FindFrame<TfrmTransElemLifeTime>();
  // This element has a label in place of the check box, so the user cannot switch the value off; a
  // time of zero takes that part and means that nothing is sent.
  EXPECT_FALSE(frame->Check()->Visible());
  EXPECT_TRUE(frame->TimeLabel()->Visible());
  EXPECT_EQ(frame->TimeLabel()->Caption(), QStringLiteral("Lifetime"));

  TRvsParams shown;
  // 3661 seconds are 1 * 3600 + 1 * 60 + 1, so hours, minutes and seconds each show 1 and a lost
  // unit would be seen.
  shown.Put(QStringLiteral("LIFETIME"), Variant(int32_t(3661)));
  dialog->RestoreParams(&shown);
  EXPECT_TRUE(frame->dtTime()->Enabled());
  EXPECT_EQ(frame->dtTime()->Text(), QStringLiteral("01:01:01"));

  struct Case {
    const char* typed;
    int seconds; // -1: not sent
  };
  // 01:30:15 is 3600 + 30 * 60 + 15 = 5415, and 23:59:59 is 24 * 3600 - 1 = 86399, the longest
  // lifetime that a time of day can express. 00:00:01 is the shortest one sent.
  const Case cases[] = {{"01:30:15", 5415}, {"00:00:00", -1}, {"23:59:59", 86399}, {"00:00:01", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    frame->dtTime()->SetText(QString::fromLatin1(c.typed));
    TRvsParams gathered;
    dialog->GatherParams(&gathered);
    const TRvsParam* sent = gathered.Find(QStringLiteral("LIFETIME"));
    if (c.seconds < 0) {
      EXPECT_EQ(sent, nullptr);
    } else {
      ASSERT_NE(sent, nullptr);
      EXPECT_EQ(sent->Value().AsInteger(), c.seconds);
    }
  }
  // No parameter: 00:00:00, still enabled, nothing sent.
  TRvsParams none;
  // The edit still holds 00:00:01 from the last case, so the zero text expected next proves that a
  // missing parameter resets the time and does not just leave it.
  dialog->RestoreParams(&none);
  EXPECT_EQ(frame->dtTime()->Text(), QStringLiteral("00:00:00"));
  EXPECT_TRUE(frame->dtTime()->Enabled());
}

} // namespace
