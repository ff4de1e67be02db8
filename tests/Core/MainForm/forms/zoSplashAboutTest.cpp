// The splash form's time on the screen against a steady clock driven by hand, its text when
// its picture is missing, and the about box's lines and user.

#include "Core/MainForm/zoAboutDialog.h"
#include "Core/MainForm/zoSplashForm.h"

#include "Platform/Rtl/SteadyClock.h"
#include "tests/support/PumpUntil.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class THandClock : public ISteadyClock {
 public:
  // Time stands still until a test moves Now, so the time a splash has been up is exact and does
  // not depend on the speed of the machine.
  int64_t NowMs() const override { return Now; }
  int64_t Now = 1000;
};

class SplashFormTest : public ::testing::Test {
 protected:
  SplashFormTest() {
    auto clock = std::make_unique<THandClock>();
    // The raw pointer is taken before the clock is moved into the service. It stays usable only
    // until the destructor puts the previous clock back.
    fClock = clock.get();
    fPrevious = SetSteadyClock(std::move(clock));
  }
  ~SplashFormTest() override { SetSteadyClock(std::move(fPrevious)); }

  THandClock* fClock;
  std::unique_ptr<ISteadyClock> fPrevious;
};

} // namespace

TEST_F(SplashFormTest, ClosesOnceItHasBeenUpLongEnough) {
  struct Case {
    int64_t up;
    int rest; // 0: closes at once
  };
  // The rest is 2500 less the time already up, and not below zero: 1000 leaves 1500, 3000 is past
  // the minimum, and 2500 checks the boundary, where nothing is left to wait.
  for (const Case& c : {Case{3000, 0}, Case{1000, 1500}, Case{2500, 0}}) {
    SCOPED_TRACE(c.up);
    bool closed = false;
    auto* splash = new TfmSplash(nullptr, QStringLiteral("tradeterm"),
                                 QStringLiteral("SplashImage"), QStringLiteral("SplashMask"));
    splash->OnClosed = [&] { closed = true; };
    splash->show();
    EXPECT_EQ(TfmSplash::Current(), splash);
    EXPECT_FALSE(splash->Picture().isNull());
    EXPECT_EQ(splash->size(), splash->Picture().size());
    EXPECT_TRUE(splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Moves the clock only after show, so the splash appears to have been up for exactly this long
    // when HideSplash asks.
    fClock->Now += c.up;
    HideSplash(2500);
    if (c.rest > 0) {
      EXPECT_TRUE(splash->Timer().isActive());
      EXPECT_EQ(splash->Timer().interval(), c.rest);
    }
    // The hand-driven clock is not moved again, but the closing timer runs in real time. The wait
    // therefore covers the rest plus a generous five seconds.
    EXPECT_TRUE(tt_test::PumpUntil([&] { return closed; }, c.rest + 5000));
    EXPECT_EQ(TfmSplash::Current(), nullptr);
  }
  HideSplash(2500); // without a splash: nothing
}

TEST_F(SplashFormTest, AMissingPictureIsSaidInItsPlace) {
  // The image name is the one that works in the test above and only the mask is unknown, so a
  // missing mask alone is enough to leave the picture null.
  TfmSplash splash(nullptr, QStringLiteral("tradeterm"), QStringLiteral("SplashImage"),
                   QStringLiteral("NoSuchPicture"));
  EXPECT_TRUE(splash.Picture().isNull());
  const QString text = splash.FallbackText();
  // Only the beginning, the missing name and the ending are compared, which leaves the wording in
  // between free to change.
  EXPECT_TRUE(text.startsWith(u"Your system cannot display logo-image:\n")) << text.toStdString();
  EXPECT_TRUE(text.contains(u"NoSuchPicture"));
  EXPECT_TRUE(text.endsWith(u" -nss\" to disable this splash-screen")) << text.toStdString();
}

TEST(AboutDialog, FourLinesAndTheUser) {
  for (const char* user : {"", "MU0001"}) {
    SCOPED_TRACE(user);
    TdlgAbout about;
    about.Fill(QStringLiteral("1.2.3"), QString::fromLatin1(user));
    const QStringList lines = about.AppName()->text().split(u'\n');
    // Stops the test if the line count differs, since the indexes below would otherwise reach past
    // the end of the list.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[1], u"Version 1.2.3 (64-bit)");
    EXPECT_EQ(lines[3], u"Trading terminal for the currency market");
    about.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&about));
    EXPECT_EQ(about.RegisteredUser()->text(),
              *user ? QString::fromLatin1(user) : QStringLiteral("not registered"));
    // The box is as wide as its logo and as high as the logo and the info panel together. It is
    // measured after the window is exposed, when the layout has given the panel its height.
    EXPECT_EQ(about.size(),
              QSize(about.Logo().width(), about.Logo().height() + about.InfoPanel()->height()));
    EXPECT_TRUE(about.CanWorkOffline());
  }
}
