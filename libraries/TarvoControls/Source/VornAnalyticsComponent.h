#pragma once
// The analytics component the main window owns: it takes its configuration from the
// settings, asks the privacy question before tracking is first enabled, listens to the
// application's focus changes and window activations, sends the cache every UpdateInterval
// and once more, waiting, when tracking stops. Exceptions reported by the application reach
// it through the report hook, which it chains into while it tracks them. TQtHttpPost is the
// transport.

#include "libraries/TarvoControls/Source/VornAnalytics.h"

#include "Platform/Rtl/Exception.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>

class QWidget;
struct TAnalyticsReportLink;

// Posts with QNetworkAccessManager on the calling thread, waiting at most `timeoutMsecs`.
// Certificates are checked by Qt's default rules. Plain HTTP goes to loopback hosts only:
// it would carry the token and the ids in the clear, so any other host is refused (logged
// once). Nothing about a request is logged but the refused host.
class TQtHttpPost : public IHttpPost {
 public:
  explicit TQtHttpPost(int timeoutMsecs = 5000) : fTimeoutMsecs(timeoutMsecs) {}
  void Post(const QString& url, const THttpHeaders& headers, const QByteArray& body) override;

 private:
  int fTimeoutMsecs;
};

TT_DECLARE_EXCEPTION(EAppAnalyticsCategoryMissingException, Exception)

class TVornAnalytics : public QObject {
  Q_OBJECT

 public:
  explicit TVornAnalytics(std::shared_ptr<IHttpPost> post = {}, QObject* parent = nullptr);
  ~TVornAnalytics() override;

  // Applies the settings; tracking runs when they enable it and give a server and a token.
  void Configure(const TVornAnalyticsSettings& settings);
  void Configure(const IVornAnalyticsSettingsSource& source) {
    Configure(source.AnalyticsSettings());
  }
  const TVornAnalyticsSettings& Settings() const { return fSettings; }
  bool Enabled() const { return fSettings.Enabled; }
  void SetEnabled(bool value);
  bool Tracking() const { return fListener != nullptr; }
  const QString& UserId() const { return fSettings.UserId; }

  // The privacy question of the first enabling, when set: true lets tracking start. Without
  // it the user is asked with PrivacyMessage when the settings carry no user id.
  std::function<bool()> OnPrivacyMessage;

  void TrackEvent(const QString& category, const QString& action = {}, const QString& text = {},
                  double value = 0);
  // The report hook: an exception that reached the top of the event loop.
  void TrackException(const std::exception& error);
  void TrackException(const QString& className, const QString& message);

  TVornAnalyticsListener* Listener() const { return fListener.get(); }
  TVornAnalyticsCacheManager* CacheManager() const { return fCacheManager.get(); }
  // Sends the cache now (the timer's job).
  void SendNow(bool wait);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void StartTracking();
  void StopTracking();
  void OnFocusChanged(QWidget* old, QWidget* now);
  void InstallReportHook();
  void RemoveReportHook();

  std::shared_ptr<IHttpPost> fPost;
  TVornAnalyticsSettings fSettings;
  QString fSessionId;
  bool fPrivacyAccepted = false;
  std::shared_ptr<TVornAnalyticsCacheManager> fCacheManager;
  std::unique_ptr<TVornAnalyticsListener> fListener;
  QTimer fTimer;
  QMetaObject::Connection fFocusConnection;
  // Our link in the chain of exception report hooks while exceptions are tracked.
  std::shared_ptr<TAnalyticsReportLink> fReportLink;
};
