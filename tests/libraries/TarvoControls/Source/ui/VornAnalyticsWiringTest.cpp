// The analytics component with the terminal: its settings come from "config.xml", and the
// exceptions the application reports reach its cache, scrubbed, while the hooks installed
// before and after it keep running.

#include "libraries/TarvoControls/Source/VornAnalyticsComponent.h"

#include "Base/zoAnalyticsSettings.h"
#include "Base/zoKQSettings.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/SteadyClock.h"
#include "Platform/Ui/ExceptionReport.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Follows the terminal's data into the analytics component: option text and a config file become
// settings, and exceptions thrown in a mouse handler pass through the report hook into the event
// cache. The hooks form a chain in which each installer keeps the hook it replaced and calls it,
// so the newest runs first and the order of installing and removing matters. The fault tests share
// a fixture with a fake clock and use a post that only records bodies, so their batches stay in
// memory.
const QString kToken = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");

TEST(VornAnalyticsWiring, ActivityOptionsFromTheirSetText) {
  using A = TAppActivity;
  // The brackets are optional, and blanks and letter case do not matter: " [ appexit , Custom ] "
  // gives AppExit and Custom. The empty item between two commas is dropped just like an unknown
  // name.
  const struct {
    const char* Text;
    TAppActivityOptions Expected;
  } kCases[] = {
      {"[AppStart,WindowActivated,Exception]", {A::AppStart, A::WindowActivated, A::Exception}},
      {" [ appexit , Custom ] ", {A::AppExit, A::Custom}},
      {"ControlFocused", {A::ControlFocused}},
      {"[AppStart,Crash,,Exception]", {A::AppStart, A::Exception}}, // unknown names skipped
      {"[]", {}},
      {"", {}},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(ParseAppActivityOptions(QString::fromLatin1(c.Text)), c.Expected) << c.Text;
}

TEST(VornAnalyticsWiring, SettingsComeFromTheConfiguration) {
  tt_test::TempFolder temp("tt-analytics-settings");
  const QString root = QString::fromStdString(temp.Path());
  // Set before the manager exists, so that a lookup of the user's configuration folder lands in
  // the temporary folder and not in the real home.
  qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/home-config")).toUtf8());
  QDir().mkpath(root + QStringLiteral("/exe"));
  QDir().mkpath(root + QStringLiteral("/settings"));
  QFile config(root + QStringLiteral("/settings/config.xml"));
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  config.write("<config><options>"
               "<AnalyticsID>{6f1c2a3b-1111-4222-8333-944455556666}</AnalyticsID>"
               "<AnalyticsEnabled>1</AnalyticsEnabled>"
               "<AnalyticsServer>https://127.0.0.1</AnalyticsServer>"
               "<AnalyticsPort>8443</AnalyticsPort>"
               "<AnalyticsInterval>30000</AnalyticsInterval>"
               "<AnalyticsCacheSize>40</AnalyticsCacheSize>"
               "<AnalyticsOptions>[AppStart,Exception,Custom]</AnalyticsOptions>"
               "<AnalyticsToken>0f8fad5b-d9cb-469f-a165-70867728950e</AnalyticsToken>"
               "</options></config>");
  // QFile buffers its writes; closing puts the text on disk before the manager reads it.
  config.close();
  {
    TKQSettingsManager manager(true, nullptr, nullptr, root + QStringLiteral("/exe"),
                               {QStringLiteral("tradeterm")});
    manager.SetFolder(root + QStringLiteral("/settings"));
    const TVornAnalyticsSettings s = TTarvoAnalyticsSettings(manager).AnalyticsSettings();
    // The one value here that comes from the manager and not from the XML above.
    EXPECT_EQ(s.ApplicationId, manager.ApplicationID());
    EXPECT_EQ(s.Server, QStringLiteral("https://127.0.0.1"));
    // The file's port and interval differ from the component's defaults of 443 and 600000, so
    // these checks cannot pass on settings that were never read.
    EXPECT_EQ(s.ServerPort, 8443u);
    EXPECT_EQ(s.UpdateInterval, 30000);
    EXPECT_EQ(s.CacheSize, 40);
    EXPECT_EQ(s.Options, (TAppActivityOptions{TAppActivity::AppStart, TAppActivity::Exception,
                                              TAppActivity::Custom}));
    EXPECT_EQ(s.Token, kToken);
    EXPECT_EQ(s.UserId, QStringLiteral("{6f1c2a3b-1111-4222-8333-944455556666}"));
    EXPECT_TRUE(s.Enabled);

    // Without a server or a token the component stays off, whatever the flag says.
    manager.Globals()->AnalyticsToken.clear();
    TVornAnalytics analytics(std::make_shared<TQtHttpPost>());
    // A new adapter reads the manager again, so it sees the token cleared just above while the
    // server and the enabled flag remain set.
    analytics.Configure(TTarvoAnalyticsSettings(manager));
    EXPECT_FALSE(analytics.Tracking());
  }
  InitializeProgramFlags(QString(), {});
}

// Keeps the bodies instead of sending them.
class TRecordedPost : public IHttpPost {
 public:
  void Post(const QString&, const THttpHeaders&, const QByteArray& body) override {
    Bodies.push_back(body);
  }
  // Read this after the component is gone: by then its waited send has finished and no more bodies
  // are added.
  std::vector<QByteArray> Bodies;
};

// The message carries an account, a quoted word, a line break and a password, so that one fault
// exercises both the scrubbing and the JSON escaping. The test that compares whole messages
// repeats this text, and the two must stay equal.
class TFaultyWidget : public QWidget {
 protected:
  void mousePressEvent(QMouseEvent*) override {
    throw EConvertError(
        QStringLiteral("Order rejected: ACCOUNT=A123 \"limit\"\nPassword=s3cret was refused"));
  }
};

// Appends the reports' classes while installed, chaining to the hook it replaced.
class THookRecorder {
 public:
  THookRecorder(std::vector<QString>& log, const QString& name) {
    // The lambda reads fPrevious through this at the time of a report, because the member is
    // assigned only after the hook is installed. The name is copied, but the log is held by
    // reference and must outlive the recorder. An entry reads "before: Order rejected...".
    fPrevious = SetExceptionReportHook([&log, name, this](const TExceptionReport& report) {
      log.push_back(name + QStringLiteral(": ") + report.Message);
      // Empty when no hook was installed before this one; the chain then ends here.
      if (fPrevious)
        fPrevious(report);
    });
  }
  // Puts back whatever was installed before, so recorders have to go in the reverse order of their
  // creation.
  ~THookRecorder() { SetExceptionReportHook(fPrevious); }
  // The installed lambda holds this object's address, so a copy would leave two destructors
  // restoring the same hook.
  THookRecorder(const THookRecorder&) = delete;
  THookRecorder& operator=(const THookRecorder&) = delete;

 private:
  TExceptionReportHook fPrevious;
};

#if defined(__SANITIZE_ADDRESS__)
using LeaksOfQtFramesIgnored = __lsan::ScopedDisabler;
#else
struct LeaksOfQtFramesIgnored {};
#endif

// Faults thrown from a widget's mouse handler through the application's report path.
class ReportedFaults : public ::testing::Test {
 protected:
  // A receiver's faults are reported once a second at most: each click is a second later.
  void ClickFaulty() {
    fClock->Advance(1000);
    // Unwinding leaves what Qt's own frames of the delivery held, the widget's guard data
    // among them.
    const LeaksOfQtFramesIgnored ignored;
    // Declared after the leak guard and so destroyed before it: the guard covers the widget's
    // whole life, including the unwinding of the exception.
    TFaultyWidget widget;
    widget.resize(40, 20);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    // The exception must be caught and reported inside the event delivery; this call returns
    // normally and the tests then look at what the hooks received.
    QTest::mouseClick(&widget, Qt::LeftButton);
  }

  // Must stay above fScope: members are initialised in the order of their declaration, and fScope
  // is given this pointer.
  tt_test::TFakeSteadyClock* fClock = new tt_test::TFakeSteadyClock;
  tt_test::ServiceScope<ISteadyClock> fScope{SetSteadyClock, fClock};
};

// Tracks exceptions alone, so no start or exit event mixes in and a single fault leaves exactly
// one event in the cache.
TVornAnalyticsSettings LoopbackSettings() {
  TVornAnalyticsSettings s;
  s.ApplicationId = QStringLiteral("tradeterm");
  s.Server = QStringLiteral("https://127.0.0.1");
  s.Token = kToken;
  s.UserId = QStringLiteral("{6f1c2a3b-1111-4222-8333-944455556666}");
  s.Options = {TAppActivity::Exception};
  s.UpdateInterval = 0;
  s.Enabled = true;
  return s;
}

TEST_F(ReportedFaults, ReportedExceptionReachesTheCacheScrubbedAndThePreviousHookRuns) {
  std::vector<QString> log;
  const QString message =
      QStringLiteral("Order rejected: ACCOUNT=A123 \"limit\"\nPassword=s3cret was refused");
  // Installed before the component, so the component's hook runs first and has to pass the report
  // on to this one.
  THookRecorder before(log, QStringLiteral("before"));
  // The test keeps its own share of the post, so the bodies can still be read after the component
  // is destroyed.
  auto post = std::make_shared<TRecordedPost>();
  {
    TVornAnalytics analytics(post);
    analytics.Configure(LoopbackSettings());
    ASSERT_TRUE(analytics.Tracking());
    ClickFaulty();
    // The earlier hook saw the whole report.
    ASSERT_EQ(log, std::vector<QString>{QStringLiteral("before: ") + message});
    ASSERT_EQ(analytics.CacheManager()->EventCount(), 1);
    // The two lines of the message are treated differently: the first keeps its text and loses
    // only the value A123, while the one with the password is replaced as a whole by "<withheld>".
    const QString cached = analytics.CacheManager()->GetEventAtIndex(0);
    const QJsonObject event = QJsonDocument::fromJson(cached.toUtf8()).object();
    EXPECT_EQ(event[QStringLiteral("event")].toString(), QStringLiteral("AppCrash"));
    EXPECT_EQ(event[QStringLiteral("classname")].toString(), QStringLiteral("EConvertError"));
    EXPECT_EQ(event[QStringLiteral("text")].toString(),
              QStringLiteral("Order rejected: ACCOUNT= \"limit\"\n<withheld>"));
    // Searches the raw JSON and not only the text field, so a value that leaked into some other
    // field would be found too.
    EXPECT_FALSE(cached.contains(QStringLiteral("A123")));
    EXPECT_FALSE(cached.contains(QStringLiteral("s3cret")));
  }
  // The component went: the hook before it is back and alone.
  log.clear();
  // A single entry proves two things: the earlier hook was restored, and it is not called twice.
  ClickFaulty();
  EXPECT_EQ(log, std::vector<QString>{QStringLiteral("before: ") + message});
  ASSERT_EQ(post->Bodies.size(), 1u); // the waited send when tracking stopped
  EXPECT_FALSE(post->Bodies[0].contains("s3cret"));
}

TEST_F(ReportedFaults, HookInstalledAfterTheComponentSurvivesIt) {
  std::vector<QString> log;
  THookRecorder before(log, QStringLiteral("before"));
  auto post = std::make_shared<TRecordedPost>();
  auto analytics = std::make_unique<TVornAnalytics>(post);
  analytics->Configure(LoopbackSettings());
  // Now the chain runs from this recorder through the component to the first one, with the
  // component in the middle.
  THookRecorder after(log, QStringLiteral("after"));
  ClickFaulty();
  EXPECT_EQ(analytics->CacheManager()->EventCount(), 1);
  // The component is no longer the newest hook, so simply restoring its predecessor would cut off
  // "after". Its link has to stay and pass reports on without touching the destroyed component.
  analytics.reset();
  log.clear();
  ClickFaulty();
  // Both hooks still run, in their order; the component's link only passes the report on.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_TRUE(log[0].startsWith(QStringLiteral("after: ")));
  EXPECT_TRUE(log[1].startsWith(QStringLiteral("before: ")));
}

TEST_F(ReportedFaults, NoHookWithoutExceptionTracking) {
  std::vector<QString> log;
  THookRecorder before(log, QStringLiteral("before"));
  TVornAnalyticsSettings s = LoopbackSettings();
  s.Options = {TAppActivity::AppStart, TAppActivity::Custom};
  TVornAnalytics analytics(std::make_shared<TRecordedPost>());
  analytics.Configure(s);
  ASSERT_TRUE(analytics.Tracking());
  // Taken as a baseline after Configure, so the test only asks that the fault adds nothing to it.
  const int startEvents = analytics.CacheManager()->EventCount(); // the start event
  ClickFaulty();
  // The report itself still goes out and reaches the earlier hook once; only the analytics side
  // stays out of it.
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(analytics.CacheManager()->EventCount(), startEvents);
}

} // namespace
