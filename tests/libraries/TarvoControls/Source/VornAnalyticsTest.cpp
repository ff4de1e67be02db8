// Usage-analytics events and batches, parsed back with QJsonDocument; the cache's indexes
// and overflow; the address rule; the scrubbing of exception texts; the moment in UTC.

#include "libraries/TarvoControls/Source/VornAnalytics.h"

#include "Platform/Rtl/Exception.h"
#include "tests/support/ErrorText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <mutex>

namespace {

// Stands in for the network: it keeps the address and body of every post in order, but only the
// headers of the latest one.
class TRecordingPost : public IHttpPost {
 public:
  void Post(const QString& url, const THttpHeaders& headers, const QByteArray& body) override {
    const std::lock_guard lock(fMutex);
    Urls.append(url);
    Headers = headers;
    Bodies.append(body);
  }
  std::mutex fMutex;
  QStringList Urls;
  THttpHeaders Headers;
  QList<QByteArray> Bodies;
};

// The 42 milliseconds show that the fraction is padded to three digits, as .042.
const QDateTime kMoment = QDateTime(QDate(2026, 12, 31), QTime(17, 5, 9, 42), Qt::UTC);

// A cache that posts into the recorder and a listener that feeds the cache, with a fixed clock and
// all six activities on. The members are built in the order declared, and each initialiser uses
// the one before it, so post, cache and listener must stay in this order.
struct TFixture {
  std::shared_ptr<TRecordingPost> post = std::make_shared<TRecordingPost>();
  std::shared_ptr<TVornAnalyticsCacheManager> cache = std::make_shared<TVornAnalyticsCacheManager>(
      "app", "{user}", "{session}", "https://stats.local", 443, "token-1", post);
  TVornAnalyticsListener listener{
      cache, "1.2.3",
      TAppActivityOptions{TAppActivity::AppStart, TAppActivity::AppExit,
                          TAppActivity::ControlFocused, TAppActivity::WindowActivated,
                          TAppActivity::Exception, TAppActivity::Custom},
      [] { return kMoment; }};

  // The cached event at `index` as a JSON object.
  QJsonObject Event(int index) const {
    // The argument is a place in the cache, not the event's "index" member; the two differ once a
    // batch has been taken. A parse error fails the test without stopping it, and the object
    // returned is then empty.
    QJsonParseError error{};
    const QJsonDocument doc =
        QJsonDocument::fromJson(cache->GetEventAtIndex(index).toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << cache->GetEventAtIndex(index).toStdString();
    return doc.object();
  }
};

TEST(VornAnalytics, TheSixEventKinds) {
  TFixture f;
  f.listener.TrackAppStart();
  // The names written differ from the method names: focus gives ControlFocus, window activation
  // FormActivate, an exception AppCrash and a custom event TrackEvent.
  f.listener.TrackAppExit();
  f.listener.TrackControlFocused("QLineEdit", "edPrice");
  f.listener.TrackWindowActivated("TfmMain", "fmMain");
  f.listener.TrackException("EConvertError", "Bad \"value\"");
  f.listener.TrackCustom({"Orders", "Send", "Limit", 12.5});
  ASSERT_EQ(f.cache->EventCount(), 6);

  const QJsonObject start = f.Event(0);
  EXPECT_EQ(start["index"].toInt(), 0);
  EXPECT_EQ(start["event"].toString(), "AppStart");
  EXPECT_EQ(start["moment"].toString(), "2026-12-31T17:05:09.042Z");
  EXPECT_TRUE(start["os"].toString().startsWith("UNDEFINED "));
  EXPECT_EQ(start["cpu"].toString(), "");
  EXPECT_EQ(start["appver"].toString(), "1.2.3");
  // keys() returns the names sorted, so it proves which members exist but not their order; the
  // exact texts at the end of the test do that. The exit event has no os, cpu or appver, unlike
  // the start event.
  EXPECT_EQ(f.Event(1).keys(), QStringList({"event", "index", "moment"}));
  EXPECT_EQ(f.Event(1)["event"].toString(), "AppExit");

  const QJsonObject focus = f.Event(2);
  EXPECT_EQ(focus["event"].toString(), "ControlFocus");
  EXPECT_EQ(focus["classname"].toString(), "QLineEdit");
  EXPECT_EQ(focus["name"].toString(), "edPrice");
  // isNull is false for a missing member, so this asks for an explicit null: the first focus event
  // has no predecessor but still writes both members.
  EXPECT_TRUE(focus["prevclass"].isNull());
  EXPECT_TRUE(focus["prevname"].isNull());
  EXPECT_EQ(f.Event(3)["event"].toString(), "FormActivate");
  EXPECT_EQ(f.Event(3)["classname"].toString(), "TfmMain");

  const QJsonObject crash = f.Event(4);
  EXPECT_EQ(crash["event"].toString(), "AppCrash");
  EXPECT_EQ(crash["classname"].toString(), "EConvertError");
  EXPECT_EQ(crash["text"].toString(), "Bad \"value\"");

  const QJsonObject custom = f.Event(5);
  EXPECT_EQ(custom["event"].toString(), "TrackEvent");
  EXPECT_EQ(custom["category"].toString(), "Orders");
  EXPECT_EQ(custom["action"].toString(), "Send");
  EXPECT_EQ(custom["text"].toString(), "Limit");
  EXPECT_EQ(custom["value"].toDouble(), 12.5);

  // The exact text: the format's blanks, members in order.
  EXPECT_EQ(f.cache->GetEventAtIndex(1),
            "{\"index\": 1, \"event\":\"AppExit\",\"moment\":\"2026-12-31T17:05:09.042Z\"}");
  EXPECT_EQ(
      f.cache->GetEventAtIndex(2),
      "{\"index\": 2, \"event\":\"ControlFocus\",\"moment\":\"2026-12-31T17:05:09.042Z\", "
      "\"classname\":\"QLineEdit\",\"name\":\"edPrice\",\"prevclass\":null,\"prevname\":null}");
}

TEST(VornAnalytics, CustomEventMembers) {
  TFixture f;
  // Members stop at the first empty one: without an action, the text and the value are dropped
  // too, though both are given. In the next event the empty text takes the value with it.
  f.listener.TrackCustom({"Only", "", "ignored", 1});
  f.listener.TrackCustom({"Cat", "Act", "", 1});
  // The sum is 0.30000000000000004 as a double, so the ending 0.3 shows that the value is written
  // with fewer digits than an exact round trip needs.
  f.listener.TrackCustom({"Cat", "Act", "T", 0.1 + 0.2});
  // JSON has no infinity, so the member stays but holds null.
  f.listener.TrackCustom({"Cat", "Act", "T", std::numeric_limits<double>::infinity()});
  EXPECT_EQ(f.Event(0).keys(), QStringList({"category", "event", "index", "moment"}));
  EXPECT_EQ(f.Event(1).keys(), QStringList({"action", "category", "event", "index", "moment"}));
  EXPECT_TRUE(f.cache->GetEventAtIndex(2).endsWith("\"value\":0.3}"));
  EXPECT_TRUE(f.Event(3)["value"].isNull());
}

TEST(VornAnalytics, FocusAndActivationOnlyWhenClassAndNameBothChange) {
  TFixture f;
  f.listener.TrackControlFocused("QLineEdit", "edPrice");
  // Skipped events must not become the previous values. Had edQty replaced edPrice here, the next
  // call would differ in both class and name and would be recorded. The fourth call is therefore
  // compared with QLineEdit and edPrice, which are what it reports as previous.
  f.listener.TrackControlFocused("QLineEdit", "edQty");   // same class
  f.listener.TrackControlFocused("QComboBox", "edPrice"); // same name
  f.listener.TrackControlFocused("QComboBox", "cbSide");
  // Activation keeps its own previous values.
  f.listener.TrackWindowActivated("QLineEdit", "edQty");
  ASSERT_EQ(f.cache->EventCount(), 3);
  EXPECT_EQ(f.Event(1)["prevclass"].toString(), "QLineEdit");
  EXPECT_EQ(f.Event(1)["prevname"].toString(), "edPrice");
  EXPECT_EQ(f.Event(2)["event"].toString(), "FormActivate");
}

TEST(VornAnalytics, OptionsAndMissingCacheManager) {
  TFixture f;
  // SetOptions replaces the whole set, so the activities switched on by the fixture no longer
  // count.
  f.listener.SetOptions({TAppActivity::AppStart});
  f.listener.TrackAppExit();
  f.listener.TrackControlFocused("A", "a");
  EXPECT_EQ(f.cache->EventCount(), 0);
  TVornAnalyticsListener orphan(nullptr, "1", {TAppActivity::AppStart});
  orphan.TrackAppStart(); // nothing to record into, nothing happens
}

TEST(VornAnalytics, QuotesBackslashesAndCyrillicSurviveJson) {
  TFixture f;
  // Holds what JSON must escape (quotes, a backslash, a line feed, a tab and a bare control
  // character) along with Cyrillic letters, which must pass through UTF-8.
  const QString nasty = QString::fromUtf8("Цена \"100\\200\"\n\tконец\x01");
  f.listener.TrackControlFocused(nasty, nasty);
  f.listener.TrackCustom({nasty, nasty, nasty, 1});
  EXPECT_EQ(f.Event(0)["classname"].toString(), nasty);
  EXPECT_EQ(f.Event(1)["text"].toString(), nasty);
  // Both values differ from the last ones, so this is recorded and sends the difficult text
  // through the prevclass and prevname members as well.
  f.listener.TrackControlFocused("B", "b");
  EXPECT_EQ(f.Event(2)["prevname"].toString(), nasty);

  // The batch embeds the cached event texts, so parsing it shows that they are not escaped a
  // second time.
  const QByteArray batch = f.cache->TakeBatch().toUtf8();
  QJsonParseError error{};
  const QJsonObject doc = QJsonDocument::fromJson(batch, &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << batch.toStdString();
  EXPECT_EQ(doc["events"].toArray()[1].toObject()["category"].toString(), nasty);
}

TEST(VornAnalytics, BatchesInCachingOrderWithRunningIndexes) {
  TFixture f;
  f.listener.TrackAppStart();
  f.listener.TrackControlFocused("A", "a");
  f.listener.TrackControlFocused("B", "b");
  // TakeBatch hands the text over and empties the cache but posts nothing, which is why the
  // recorder later holds a single body.
  const QString first = f.cache->TakeBatch();
  EXPECT_EQ(f.cache->EventCount(), 0);
  const QJsonObject doc = QJsonDocument::fromJson(first.toUtf8()).object();
  EXPECT_EQ(doc["appid"].toString(), "app");
  EXPECT_EQ(doc["userid"].toString(), "{user}");
  EXPECT_EQ(doc["sessionid"].toString(), "{session}");
  EXPECT_EQ(doc["eventcount"].toInt(), 3);
  EXPECT_TRUE(doc["os"].toString().startsWith("UNDEFINED "));
  EXPECT_EQ(doc["cpu"].toString(), "");
  // The fixture gives the version only to the listener, so the batch header must get it from
  // there.
  EXPECT_EQ(doc["appver"].toString(), "1.2.3");
  const QJsonArray events = doc["events"].toArray();
  ASSERT_EQ(events.size(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(events[i].toObject()["index"].toInt(), i);
  EXPECT_EQ(events[2].toObject()["name"].toString(), "b");
  EXPECT_TRUE(first.startsWith("{\"appid\":\"app\",\"userid\":"));
  EXPECT_TRUE(first.endsWith("}]}"));

  EXPECT_EQ(f.cache->TakeBatch(), QString()); // nothing cached, nothing built
  f.listener.TrackAppExit();
  // Indexes run on across batches: the first took 0 to 2, so the event now at place 0 has index 3.
  EXPECT_EQ(f.Event(0)["index"].toInt(), 3);

  // The body is checked right after the call, so with true the post must have reached the recorder
  // before PersistData returns.
  f.cache->PersistData(true);
  ASSERT_EQ(f.post->Bodies.size(), 1);
  EXPECT_EQ(f.post->Urls[0], "https://stats.local/send");
  const THttpHeaders expected = {{"Content-Type", "application/json; charset=UTF8"},
                                 {"X-Telemetry-Certificate", "token-1"}};
  EXPECT_EQ(f.post->Headers, expected);
  EXPECT_EQ(QJsonDocument::fromJson(f.post->Bodies[0])["eventcount"].toInt(), 1);
  f.cache->PersistData(true); // empty: nothing posted
  EXPECT_EQ(f.post->Bodies.size(), 1);
}

TEST(VornAnalytics, IndexRangeAndOverflow) {
  TFixture f;
  // CacheEvent takes the members alone; the braces and the index are added around them.
  f.cache->CacheEvent("\"event\":\"X\"");
  EXPECT_EQ(tt_test::ErrorText<EListError>([&] { f.cache->GetEventAtIndex(1); }),
            "List index out of bounds (1)");
  EXPECT_EQ(tt_test::ErrorText<EListError>([&] { f.cache->RemoveEventAtIndex(-1); }),
            "List index out of bounds (-1)");
  f.cache->RemoveEventAtIndex(0);

  // The limit is checked after adding, and only a count above it overflows: two events fit, and
  // the third makes 3 > 2 and clears everything, itself included. A check before adding would
  // leave one event.
  f.cache->SetMaxCacheSize(2);
  for (int i = 0; i < 3; ++i)
    f.cache->CacheEvent("\"event\":\"X\"");
  EXPECT_EQ(f.cache->EventCount(), 0); // no handler: cleared

  int calls = 0;
  // With a handler set, the cache is not cleared; making room is left to the handler. It changes
  // the cache from inside the call, dropping the oldest event, so the count goes from 3 back to 2.
  f.cache->SetOnCacheFull([&](TVornAnalyticsCacheManager& cache) {
    ++calls;
    cache.RemoveEventAtIndex(0);
  });
  for (int i = 0; i < 3; ++i)
    f.cache->CacheEvent("\"event\":\"X\"");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(f.cache->EventCount(), 2);
  // Setting a limit is stricter than adding: a count equal to the new limit already calls the
  // handler, although adding the second event under the same limit did not.
  f.cache->SetMaxCacheSize(2); // not above the count: the handler at once
  EXPECT_EQ(calls, 2);
}

TEST(VornAnalytics, ServiceUrlRule) {
  struct Case {
    const char* server;
    uint32_t port;
    const char* url;
  };
  // A scheme in the address wins over the port and is matched in any case; without one, 443 means
  // https and any other port http. The port is written unless it is the scheme's default, so https
  // on 80 keeps its ":80" and http on 443 its ":443".
  const Case cases[] = {
      {"http://stats.local", 80, "http://stats.local/send"},
      {"HTTP://stats.local", 8080, "http://stats.local:8080/send"},
      {"stats.local", 8443, "http://stats.local:8443/send"},
      {"stats.local", 443, "https://stats.local/send"},
      {"stats.local", 80, "http://stats.local/send"},
      {"https://stats.local", 8080, "https://stats.local:8080/send"},
      {"https://stats.local", 443, "https://stats.local/send"},
      {"https://stats.local", 80, "https://stats.local:80/send"},
      {"http://stats.local", 443, "http://stats.local:443/send"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AnalyticsServiceUrl(c.server, c.port), c.url) << c.server << " " << c.port;
}

TEST(VornAnalytics, ExceptionTextsAreScrubbedBeforeCaching) {
  TFixture f;
  f.listener.TrackException(
      "EJxtError", "Logon refused: ACCOUNT=A12345 FIRM=F77;\nPassword: hunter2\nserver says no");
  const QString text = f.Event(0)["text"].toString();
  EXPECT_FALSE(text.contains("A12345"));
  EXPECT_FALSE(text.contains("F77"));
  EXPECT_FALSE(text.contains("hunter2"));
  // Account and firm lose only their values, up to the blank or semicolon, while the password line
  // is replaced whole. The lines around it stay, so the text still tells what happened.
  EXPECT_EQ(text, "Logon refused: ACCOUNT= FIRM=;\n<withheld>\nserver says no");
}

TEST(VornAnalytics, MomentComesFromTheUtcClock) {
  // 2026-10-25 01:30 UTC is the second 03:30 in Kyiv (03:30 EET after 04:00 EEST became
  // 03:00): the wall-clock time alone cannot tell the two 03:30s apart.
  const QTimeZone kyiv("Europe/Kyiv");
  // Stops here when the system's time zone data does not know this name, since the checks below
  // would then mean nothing.
  ASSERT_TRUE(kyiv.isValid());
  // Built from the UTC instant, because the local date and time alone could mean either 03:30.
  const QDateTime second = QDateTime::fromMSecsSinceEpoch(
      QDateTime(QDate(2026, 10, 25), QTime(1, 30), Qt::UTC).toMSecsSinceEpoch(), kyiv);
  EXPECT_EQ(second.time(), QTime(3, 30));
  EXPECT_EQ(FormatMoment(second), "2026-10-25T01:30:00.000Z");
  // addSecs moves the instant by an hour, from 01:30 to 00:30 UTC; the offset changes from +2 to
  // +3, so the wall clock still reads 03:30.
  const QDateTime first = second.addSecs(-3600);
  EXPECT_EQ(first.time(), QTime(3, 30));
  EXPECT_EQ(FormatMoment(first), "2026-10-25T00:30:00.000Z");

  // The default clock: the moment is now, in UTC.
  auto cache = std::make_shared<TVornAnalyticsCacheManager>("a", "u", "s", "h", 443, "t", nullptr);
  // No clock is passed, so the listener uses its default one. The cache has no poster, which is
  // fine here as nothing is sent.
  TVornAnalyticsListener listener(cache, "1", {TAppActivity::AppExit});
  // A millisecond of slack on each side allows for the text holding the moment in whole
  // milliseconds.
  const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
  listener.TrackAppExit();
  const QDateTime after = QDateTime::currentDateTimeUtc().addMSecs(1);
  const QString text = cache->GetEventAtIndex(0);
  // The trailing Z makes the parsed time UTC, so the comparison below is between instants,
  // whatever the machine's own time zone.
  const QDateTime moment = QDateTime::fromString(
      QJsonDocument::fromJson(text.toUtf8())["moment"].toString(), Qt::ISODateWithMs);
  EXPECT_TRUE(moment >= before && moment <= after) << text.toStdString();
}

} // namespace
