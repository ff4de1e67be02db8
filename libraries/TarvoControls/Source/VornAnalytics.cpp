/*
 * Turns tracked activities into JSON texts, caches them and hands them to the HTTP transport as
 * one batch. A listener call first checks the option set, then builds the event's own members;
 * Record puts the event name and moment in front and passes the text to CacheEvent. PersistData
 * empties the cache through TakeBatch and posts the result, so the events have left the cache
 * before the post is tried. The lock covers the event list and its counter and is released before
 * the overflow handler or the transport is called.
 */
#include "libraries/TarvoControls/Source/VornAnalytics.h"

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/SecretNames.h"
#include "Platform/Rtl/TaskDialogService.h"

#include <QMutexLocker>
#include <QRegularExpression>
#include <QSysInfo>

#include <cmath>
#include <thread>

// Works on UTF-16 units. Both halves of a surrogate pair fall through to the default case and are
// copied in order, so such characters stay whole.
QString JsonQuoted(const QString& text) {
  QString out;
  out.reserve(text.size() + 2);
  out += u'"';
  for (const QChar c : text) {
    switch (c.unicode()) {
    case u'"':
      out += QLatin1String("\\\"");
      break;
    case u'\\':
      out += QLatin1String("\\\\");
      break;
    case u'\n':
      out += QLatin1String("\\n");
      break;
    case u'\r':
      out += QLatin1String("\\r");
      break;
    case u'\t':
      out += QLatin1String("\\t");
      break;
    case u'\b':
      out += QLatin1String("\\b");
      break;
    case u'\f':
      out += QLatin1String("\\f");
      break;
    default:
      if (c.unicode() < 0x20)
        out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
      else
        out += c;
    }
  }
  out += u'"';
  return out;
}

// Works line by line, so one withheld line leaves its neighbours readable. In the other lines the
// name stays and the value goes: "login = 555, code=7" becomes "login=, code=". A value ends at a
// blank, semicolon, comma or ampersand.
QString ScrubEventText(const QString& text) {
  static const QRegularExpression kParameter(
      QStringLiteral(R"(([\p{L}\p{N}_.\-]+)\s*=\s*[^\s;,&]*)"));
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& line : lines) {
    if (IsSecretParamName(line))
      line = QStringLiteral("<withheld>");
    else
      line.replace(kParameter, QStringLiteral("\\1="));
  }
  return lines.join(QLatin1Char('\n'));
}

// The conversion to UTC comes first, because the Z in the pattern is a quoted literal and would be
// put behind a local time just the same.
QString FormatMoment(const QDateTime& instant) {
  return instant.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

// A scheme written in the setting wins over the port. A bare host gets https for port 443 and http
// for any other port.
QString AnalyticsServiceUrl(const QString& server, uint32_t port) {
  const QLatin1String http("http://"), https("https://");
  bool secure;
  QString host;
  if (server.startsWith(http, Qt::CaseInsensitive)) {
    secure = false;
    host = server.mid(http.size());
  } else if (server.startsWith(https, Qt::CaseInsensitive)) {
    secure = true;
    host = server.mid(https.size());
  } else {
    secure = port == 443;
    host = server;
  }
  const QString scheme = secure ? https : http;
  // The port is left out only when it is the default of the chosen scheme: https with 443 has
  // none, while https with 80 keeps ":80".
  if ((!secure && port == 80) || (secure && port == 443))
    return scheme + host + QLatin1String("/send");
  return scheme + host + u':' + QString::number(port) + QLatin1String("/send");
}

// ---- TVornAnalyticsCacheManager

TVornAnalyticsCacheManager::TVornAnalyticsCacheManager(QString applicationId, QString userId,
                                                       QString sessionId, QString server,
                                                       uint32_t port, QString token,
                                                       std::shared_ptr<IHttpPost> post)
    : fApplicationId(std::move(applicationId)), fUserId(std::move(userId)),
      fSessionId(std::move(sessionId)), fServer(std::move(server)), fPort(port),
      fToken(std::move(token)), fPost(std::move(post)) {}

// The event text must be a list of JSON members without braces; the index is put in front and the
// braces around it, as in {"index": 0, "event":"AppExit",...}. The overflow check runs after the
// lock's scope has ended, because it takes the same lock again.
void TVornAnalyticsCacheManager::CacheEvent(const QString& eventText) {
  {
    const QMutexLocker lock(&fLock);
    fEvents.append(QLatin1String("{\"index\": ") + QString::number(fNextIndex) +
                   QLatin1String(", ") + eventText + u'}');
    // The counter is not reset when events are taken or cleared, so indexes keep rising from one
    // batch to the next.
    ++fNextIndex;
  }
  CheckOverflow();
}

// Only the size is read under the lock. The handler runs unlocked because it may call TakeBatch,
// ClearEvents or PersistData on this object, and those take the lock, which is not recursive.
void TVornAnalyticsCacheManager::CheckOverflow() {
  bool full;
  {
    const QMutexLocker lock(&fLock);
    // With a maximum of 500, the 501st event triggers this. Without a handler the whole cache is
    // then dropped, the new event included.
    full = fEvents.size() > fMaxCacheSize;
  }
  if (!full)
    return;
  if (fOnCacheFull)
    fOnCacheFull(*this);
  else
    ClearEvents();
}

int TVornAnalyticsCacheManager::EventCount() const {
  const QMutexLocker lock(&fLock);
  return int(fEvents.size());
}

// Returns a copy made under the lock, so the text stays valid when another thread empties the
// cache afterwards.
QString TVornAnalyticsCacheManager::GetEventAtIndex(int index) const {
  const QMutexLocker lock(&fLock);
  if (index < 0 || index >= fEvents.size())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return fEvents[index];
}

void TVornAnalyticsCacheManager::RemoveEventAtIndex(int index) {
  const QMutexLocker lock(&fLock);
  if (index < 0 || index >= fEvents.size())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  fEvents.removeAt(index);
}

void TVornAnalyticsCacheManager::ClearEvents() {
  const QMutexLocker lock(&fLock);
  fEvents.clear();
}

int TVornAnalyticsCacheManager::MaxCacheSize() const {
  return fMaxCacheSize;
}

// Lowering the limit to the current count or below acts at once, through the handler or by
// clearing, instead of waiting for the next event. With 10 cached events, a value of 10 triggers
// it and 11 does not.
void TVornAnalyticsCacheManager::SetMaxCacheSize(int value) {
  fMaxCacheSize = value;
  bool notAbove;
  {
    const QMutexLocker lock(&fLock);
    notAbove = value <= fEvents.size();
  }
  if (!notAbove)
    return;
  if (fOnCacheFull)
    fOnCacheFull(*this);
  else
    ClearEvents();
}

void TVornAnalyticsCacheManager::SetOnCacheFull(
    std::function<void(TVornAnalyticsCacheManager&)> handler) {
  fOnCacheFull = std::move(handler);
}

// Keys are compared exactly, letter case included, and an unknown key is ignored.
void TVornAnalyticsCacheManager::AddStartupField(const QString& key, const QString& value) {
  if (key == QLatin1String("CPU"))
    fCpu = value;
  else if (key == QLatin1String("APPVER"))
    fApplicationVersion = value;
  else if (key == QLatin1String("OS"))
    fOperatingSystem = value;
}

// Building and emptying happen under one lock, so an event added meanwhile by another thread goes
// into the next batch and the declared event count matches the array.
QString TVornAnalyticsCacheManager::TakeBatch() {
  const QMutexLocker lock(&fLock);
  if (fEvents.isEmpty())
    return {};
  const qsizetype count = fEvents.size();
  QString batch;
  batch += u'{';
  batch += QLatin1String("\"appid\":") + JsonQuoted(fApplicationId) + u',';
  batch += QLatin1String("\"userid\":") + JsonQuoted(fUserId) + u',';
  batch += QLatin1String("\"sessionid\":") + JsonQuoted(fSessionId) + u',';
  batch += QLatin1String("\"eventcount\":") + QString::number(count) + u',';
  batch += QLatin1String("\"os\":") + JsonQuoted(fOperatingSystem) + u',';
  batch += QLatin1String("\"cpu\":") + JsonQuoted(fCpu) + u',';
  batch += QLatin1String("\"appver\":") + JsonQuoted(fApplicationVersion) + u',';
  batch += QLatin1String("\"events\":[");
  for (qsizetype i = 0; i < count; ++i) {
    if (i > 0)
      batch += u',';
    // The cached texts are complete JSON objects already and go in unquoted. Taking from the front
    // keeps the order in which they were cached.
    batch += fEvents.takeFirst();
  }
  batch += QLatin1String("]}");
  return batch;
}

QString TVornAnalyticsCacheManager::ServiceUrl() const {
  return AnalyticsServiceUrl(fServer, fPort);
}

THttpHeaders TVornAnalyticsCacheManager::Headers() const {
  return {{"Content-Type", "application/json; charset=UTF8"},
          {"X-Telemetry-Certificate", fToken.toUtf8()}};
}

// The batch is taken before the transport is checked, so without a transport the cache is emptied
// as well. Address, headers and body are all computed on the calling thread, which leaves the
// worker nothing to read from this object.
void TVornAnalyticsCacheManager::PersistData(bool wait) {
  const QString batch = TakeBatch();
  if (batch.isEmpty() || !fPost)
    return;
  const QString url = ServiceUrl();
  const THttpHeaders headers = Headers();
  const QByteArray body = batch.toUtf8();
  if (wait) {
    fPost->Post(url, headers, body);
    return;
  }
  // The thread owns its copies and a reference to the transport; the cache manager may be
  // gone before it ends.
  std::thread([post = fPost, url, headers, body] { post->Post(url, headers, body); }).detach();
}

// ---- TVornAnalyticsListener

TVornAnalyticsListener::TVornAnalyticsListener(
    std::shared_ptr<TVornAnalyticsCacheManager> cacheManager, QString applicationVersion,
    TAppActivityOptions options, TClock clock)
    : fOptions(options), fApplicationVersion(std::move(applicationVersion)),
      fCacheManager(std::move(cacheManager)), fClock(std::move(clock)) {
  if (!fClock)
    fClock = [] { return QDateTime::currentDateTimeUtc(); };
}

// Also covers a missing cache manager. Record uses the pointer unchecked, so each Track method
// must ask here first.
bool TVornAnalyticsListener::Wants(TAppActivity activity) const {
  return fCacheManager && fOptions.Has(activity);
}

// The event name goes in without escaping and has to be a plain literal. The extra text must be
// finished JSON members without a leading comma; when it is empty, no comma is added.
void TVornAnalyticsListener::Record(const char* event, const QString& extra) {
  QString text = QLatin1String("\"event\":\"") + QLatin1String(event) +
                 QLatin1String("\",\"moment\":\"") + FormatMoment(fClock()) + u'"';
  if (!extra.isEmpty())
    text += QLatin1String(", ") + extra;
  fCacheManager->CacheEvent(text);
}

void TVornAnalyticsListener::TrackAppStart() {
  if (!Wants(TAppActivity::AppStart))
    return;
  // The kernel's version: this platform has no other system version.
  const QStringList parts = QSysInfo::kernelVersion().split(QLatin1Char('.'));
  const int major = parts.value(0).toInt();
  // The minor part may carry a suffix, which is cut at the first non-digit: "5.10-rc1" splits into
  // "5" and "10-rc1" and gives 5 and 10. A version without a dot gets minor 0.
  const int minor =
      parts.size() > 1
          ? QString(parts[1]).remove(QRegularExpression(QStringLiteral("\\D.*"))).toInt()
          : 0;
  const QString os = QStringLiteral("UNDEFINED %1.%2").arg(major).arg(minor);
  const QString cpu;
  // The fields are set before the event is recorded, so a batch that an overflow handler sends
  // from within Record already carries them.
  fCacheManager->AddStartupField(QStringLiteral("OS"), os);
  fCacheManager->AddStartupField(QStringLiteral("CPU"), cpu);
  fCacheManager->AddStartupField(QStringLiteral("APPVER"), fApplicationVersion);
  Record("AppStart", QLatin1String("\"os\":") + JsonQuoted(os) + QLatin1String(",\"cpu\":") +
                         JsonQuoted(cpu) + QLatin1String(",\"appver\":") +
                         JsonQuoted(fApplicationVersion));
}

void TVornAnalyticsListener::TrackAppExit() {
  if (Wants(TAppActivity::AppExit))
    Record("AppExit", {});
}

// The caller passes in the remembered pair, so focus and window changes share this logic but keep
// separate histories. If either part equals the remembered one, nothing is recorded and the pair
// stays as it was: going from "QLineEdit"/"a" to "QLineEdit"/"b" gives no event.
void TVornAnalyticsListener::TrackChange(const char* event, const QString& className,
                                         const QString& name, QString& prevClass,
                                         QString& prevName) {
  if (className == prevClass || name == prevName)
    return;
  // Before the first recorded change the remembered texts are empty and are written as a bare
  // null, not as an empty string.
  const auto previous = [](const QString& value) {
    return value.isEmpty() ? QStringLiteral("null") : JsonQuoted(value);
  };
  Record(event, QLatin1String("\"classname\":") + JsonQuoted(className) +
                    QLatin1String(",\"name\":") + JsonQuoted(name) +
                    QLatin1String(",\"prevclass\":") + previous(prevClass) +
                    QLatin1String(",\"prevname\":") + previous(prevName));
  prevClass = className;
  prevName = name;
}

void TVornAnalyticsListener::TrackControlFocused(const QString& className, const QString& name) {
  if (Wants(TAppActivity::ControlFocused))
    TrackChange("ControlFocus", className, name, fPrevControlClass, fPrevControlName);
}

void TVornAnalyticsListener::TrackWindowActivated(const QString& className, const QString& name) {
  if (Wants(TAppActivity::WindowActivated))
    TrackChange("FormActivate", className, name, fPrevFormClass, fPrevFormName);
}

void TVornAnalyticsListener::TrackException(const QString& className, const QString& message) {
  if (!Wants(TAppActivity::Exception))
    return;
  // Messages can carry account codes or server replies: they are scrubbed before caching.
  Record("AppCrash", QLatin1String("\"classname\":") + JsonQuoted(className) +
                         QLatin1String(",\"text\":") + JsonQuoted(ScrubEventText(message)));
}

// The members are nested: without an action neither text nor value is written, and without a text
// the value is left out too.
void TVornAnalyticsListener::TrackCustom(const TCustomEventContext& context) {
  if (!Wants(TAppActivity::Custom))
    return;
  QString extra = QLatin1String("\"category\":") + JsonQuoted(context.Category);
  if (!context.Action.isEmpty()) {
    extra += QLatin1String(",\"action\":") + JsonQuoted(context.Action);
    if (!context.Text.isEmpty()) {
      // A value JSON cannot hold (infinite, not a number) is written as null.
      const QString value =
          std::isfinite(context.Value) ? QString::number(context.Value, 'g', 15) : "null";
      extra += QLatin1String(",\"text\":") + JsonQuoted(context.Text) +
               QLatin1String(",\"value\":") + value;
    }
  }
  Record("TrackEvent", extra);
}

// Brackets are stripped once at each end and every item is trimmed by itself, so "[AppStart,
// exception]" gives two activities and "[]" an empty set. A name given twice only sets the same
// bit again.
TAppActivityOptions ParseAppActivityOptions(const QString& text) {
  static const std::pair<const char*, TAppActivity> kNames[] = {
      {"AppStart", TAppActivity::AppStart},
      {"AppExit", TAppActivity::AppExit},
      {"ControlFocused", TAppActivity::ControlFocused},
      {"WindowActivated", TAppActivity::WindowActivated},
      {"Exception", TAppActivity::Exception},
      {"Custom", TAppActivity::Custom}};
  QString list = text.trimmed();
  if (list.startsWith(u'['))
    list.remove(0, 1);
  if (list.endsWith(u']'))
    list.chop(1);
  TAppActivityOptions options;
  for (const QString& item : list.split(u',', Qt::SkipEmptyParts)) {
    const QString name = item.trimmed();
    for (const auto& [known, activity] : kNames)
      if (name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
        options.Add(activity);
  }
  return options;
}
