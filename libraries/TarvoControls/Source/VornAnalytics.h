#pragma once
// Usage analytics without a user interface: the listener that turns each activity into a
// JSON event text, the cache manager that keeps the texts and sends them as one JSON batch,
// the address rule of the service, the interface of the HTTP post, and the component's
// settings with the interface it reads them through.
//
// Event texts are lists of JSON object members; every quoted value is escaped as JSON
// requires. The cache is locked while an event is appended, so activities may come from any
// thread; a batch is posted on the asking thread or on a new thread that owns its copy.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

enum class TAppActivity { AppStart, AppExit, ControlFocused, WindowActivated, Exception, Custom };

// A set of activities.
class TAppActivityOptions {
 public:
  constexpr TAppActivityOptions() = default;
  constexpr TAppActivityOptions(std::initializer_list<TAppActivity> activities) {
    for (const TAppActivity a : activities)
      fBits |= Bit(a);
  }
  constexpr void Add(TAppActivity activity) { fBits |= Bit(activity); }
  constexpr bool Has(TAppActivity activity) const { return (fBits & Bit(activity)) != 0; }
  friend constexpr bool operator==(TAppActivityOptions, TAppActivityOptions) = default;

 private:
  static constexpr uint32_t Bit(TAppActivity a) { return 1u << static_cast<int>(a); }
  uint32_t fBits = 0;
};

struct TCustomEventContext {
  QString Category;
  QString Action;
  QString Text;
  double Value = 0;
};

using THttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// One HTTP POST. Implementations swallow every failure and read no reply; they must be
// callable from any thread.
class IHttpPost {
 public:
  virtual ~IHttpPost() = default;
  virtual void Post(const QString& url, const THttpHeaders& headers, const QByteArray& body) = 0;
};

// The analytics component's configuration.
struct TVornAnalyticsSettings {
  QString ApplicationId;
  // Host with or without "http://" or "https://". No built-in value: empty keeps analytics off.
  QString Server;
  uint32_t ServerPort = 443;
  int UpdateInterval = 600000; // milliseconds
  int CacheSize = 500;
  TAppActivityOptions Options{TAppActivity::AppStart, TAppActivity::WindowActivated,
                              TAppActivity::Exception};
  // The telemetry token. No built-in value: empty keeps analytics off.
  QString Token;
  QString UserId; // a braced GUID, made on first enabling when empty
  QString PrivacyMessage;
  QString ApplicationVersion;
  bool Enabled = false;
};

// The activities named in a set text such as "[AppStart,Exception]" (brackets, blanks and
// letter case do not matter); names it does not know are skipped.
TAppActivityOptions ParseAppActivityOptions(const QString& text);

// Where the analytics component takes its configuration from. The program implements it over
// its own settings (TTarvoAnalyticsSettings over the terminal's configuration file), so that
// the analytics need nothing of the layers that keep the settings.
class IVornAnalyticsSettingsSource {
 public:
  virtual ~IVornAnalyticsSettingsSource() = default;
  virtual TVornAnalyticsSettings AnalyticsSettings() const = 0;
};

// The text in double quotes, escaped for JSON.
QString JsonQuoted(const QString& text);
// An exception message as it may leave the program: lines that mention a password are
// withheld and the values of NAME=VALUE parameters are dropped, as in the logs.
QString ScrubEventText(const QString& text);
// "yyyy-mm-ddThh:nn:ss.zzzZ" of the instant, in UTC.
QString FormatMoment(const QDateTime& instant);
// "http://" or "https://" and the host from the server setting, then the port unless it is
// the scheme's own, then "/send".
QString AnalyticsServiceUrl(const QString& server, uint32_t port);

class TVornAnalyticsCacheManager {
 public:
  TVornAnalyticsCacheManager(QString applicationId, QString userId, QString sessionId,
                             QString server, uint32_t port, QString token,
                             std::shared_ptr<IHttpPost> post);

  void CacheEvent(const QString& eventText);
  int EventCount() const;
  // Out of 0 .. count - 1 these raise EListError.
  QString GetEventAtIndex(int index) const;
  void RemoveEventAtIndex(int index);
  void ClearEvents();

  int MaxCacheSize() const;
  void SetMaxCacheSize(int value);
  // Called when the cache holds more than its maximum; without it the cache is cleared.
  void SetOnCacheFull(std::function<void(TVornAnalyticsCacheManager&)> handler);

  // The startup fields "OS", "CPU" and "APPVER" of the batches.
  void AddStartupField(const QString& key, const QString& value);

  // Takes every cached event into one batch text; empty when there is none.
  QString TakeBatch();
  // Sends the cached events: with `wait` on this thread, else on a new thread that owns its
  // copy of the batch. Nothing is sent when the cache is empty.
  void PersistData(bool wait);
  QString ServiceUrl() const;
  THttpHeaders Headers() const;

 private:
  void CheckOverflow();

  mutable QMutex fLock; // guards fEvents and fNextIndex
  QStringList fEvents;
  int fMaxCacheSize = 500;
  QString fApplicationId, fUserId, fSessionId;
  int fNextIndex = 0;
  std::function<void(TVornAnalyticsCacheManager&)> fOnCacheFull;
  QString fServer;
  uint32_t fPort;
  QString fToken;
  QString fCpu, fApplicationVersion, fOperatingSystem;
  std::shared_ptr<IHttpPost> fPost;
};

class TVornAnalyticsListener {
 public:
  using TClock = std::function<QDateTime()>;

  // `clock` gives the instant of each event (default: the system clock).
  TVornAnalyticsListener(std::shared_ptr<TVornAnalyticsCacheManager> cacheManager,
                         QString applicationVersion, TAppActivityOptions options,
                         TClock clock = {});

  void SetOptions(TAppActivityOptions options) { fOptions = options; }
  TAppActivityOptions Options() const { return fOptions; }

  void TrackAppStart();
  void TrackAppExit();
  // Recorded only when both the class and the name differ from the previous ones.
  void TrackControlFocused(const QString& className, const QString& name);
  void TrackWindowActivated(const QString& className, const QString& name);
  void TrackException(const QString& className, const QString& message);
  void TrackCustom(const TCustomEventContext& context);

 private:
  bool Wants(TAppActivity activity) const;
  void Record(const char* event, const QString& extra);
  void TrackChange(const char* event, const QString& className, const QString& name,
                   QString& prevClass, QString& prevName);

  TAppActivityOptions fOptions;
  QString fApplicationVersion;
  std::shared_ptr<TVornAnalyticsCacheManager> fCacheManager;
  TClock fClock;
  QString fPrevControlClass, fPrevControlName;
  QString fPrevFormClass, fPrevFormName;
};
