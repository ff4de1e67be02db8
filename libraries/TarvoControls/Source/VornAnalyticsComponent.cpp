/*
 * Runs usage analytics inside the application. Configure and SetEnabled decide whether tracking
 * may run; StartTracking then creates the cache manager and listener and connects them to focus
 * changes, window activation, the exception report hook and a send timer. StopTracking undoes this
 * in a fixed order and sends the last batch before it returns. The listener pointer marks whether
 * tracking is active, and the tracking entry points do nothing without it.
 */
#include "libraries/TarvoControls/Source/VornAnalyticsComponent.h"

#include "Platform/Rtl/TaskDialogService.h"
#include "Platform/Ui/ExceptionReport.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUuid>
#include <QWidget>

#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace {

Q_LOGGING_CATEGORY(lcAnalytics, "tt.analytics")

bool IsLoopbackHost(const QString& host) {
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
    return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

QString TypeName(const std::type_info& type) {
  int status = 0;
  // The demangled name is allocated with malloc and must be released with free, which accepts
  // null. If demangling fails, the raw type name is used.
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  QString text = QString::fromLatin1(status == 0 && name ? name : type.name());
  std::free(name);
  return text;
}

QString ClassNameOf(const QObject* object) {
  return QString::fromLatin1(object->metaObject()->className());
}

} // namespace

// One link of the report hook chain: it records the report while its component lives and
// always hands the report on to the hook it replaced.
struct TAnalyticsReportLink {
  // Null once tracking has stopped. The link can outlive the component, because copies of the hook
  // hold it.
  TVornAnalytics* Owner;
  // Empty when no hook was installed before; reports then go to DefaultExceptionReport.
  TExceptionReportHook Previous;
};

namespace {

// Copies of this function object share one link, so clearing the owner there silences all of them
// at once.
struct TAnalyticsReportHook {
  std::shared_ptr<TAnalyticsReportLink> Link;

  void operator()(const TExceptionReport& report) const {
    if (Link->Owner) {
      // Analytics must never keep the report from the user.
      try {
        Link->Owner->TrackException(report.ClassName, report.Message);
      } catch (...) {
        qCWarning(lcAnalytics, "Usage analytics could not record an exception");
      }
    }
    if (Link->Previous)
      Link->Previous(report);
    else
      DefaultExceptionReport(report);
  }
};

} // namespace

// Blocks the calling thread until the reply has finished or the timeout has passed, while a local
// event loop keeps handling that thread's events.
void TQtHttpPost::Post(const QString& url, const THttpHeaders& headers, const QByteArray& body) {
  const QUrl target(url);
  if (target.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 &&
      !IsLoopbackHost(target.host())) {
    // The flag is shared by the whole process, so the refusal is logged once and not for each
    // batch.
    static std::atomic_bool logged{false};
    if (!logged.exchange(true))
      qCWarning(lcAnalytics).noquote() << "Usage analytics: plain HTTP to" << target.host()
                                       << "refused; the service must be reached over HTTPS";
    return;
  }
  // A manager and an event loop of this thread's own: the post may run on a worker thread.
  QNetworkAccessManager manager;
  QNetworkRequest request(target);
  for (const auto& [name, value] : headers)
    request.setRawHeader(name, value);
  request.setTransferTimeout(fTimeoutMsecs);
  QEventLoop loop;
  QNetworkReply* reply = manager.post(request, body);
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(fTimeoutMsecs, &loop, &QEventLoop::quit);
  // A reply that has already finished would not signal again, and the loop would then wait for the
  // timer.
  if (!reply->isFinished())
    loop.exec();
  // The reply and its status are not read; a failed post loses its batch.
  reply->abort();
  delete reply;
}

// The session id is made once per component, so tracking that is stopped and started again keeps
// the same session.
TVornAnalytics::TVornAnalytics(std::shared_ptr<IHttpPost> post, QObject* parent)
    : QObject(parent), fPost(post ? std::move(post) : std::make_shared<TQtHttpPost>()),
      fSessionId(QUuid::createUuid().toString()) {
  connect(&fTimer, &QTimer::timeout, this, [this] { SendNow(false); });
}

TVornAnalytics::~TVornAnalytics() {
  StopTracking();
}

// Tracking stops before the settings are replaced, so the exit event and the last batch still go
// out under the old ones. Enabled is cleared first and is set again only if SetEnabled gets
// through all its checks.
void TVornAnalytics::Configure(const TVornAnalyticsSettings& settings) {
  StopTracking();
  const bool enable = settings.Enabled;
  fSettings = settings;
  fSettings.Enabled = false;
  SetEnabled(enable);
}

void TVornAnalytics::SetEnabled(bool value) {
  if (!value) {
    StopTracking();
    fSettings.Enabled = false;
    return;
  }
  // Without a server or a token there is nowhere to send to: analytics stays off.
  if (fSettings.Server.isEmpty() || fSettings.Token.isEmpty()) {
    fSettings.Enabled = false;
    return;
  }
  // The owner answers the privacy question in place of the dialog, once per component.
  if (OnPrivacyMessage && !fPrivacyAccepted) {
    if (!OnPrivacyMessage())
      return;
    fPrivacyAccepted = true;
  }
  if (fSettings.UserId.isEmpty()) {
    // First enabling: the user is told what is sent and may decline.
    if (!fPrivacyAccepted && !fSettings.PrivacyMessage.isEmpty()) {
      // Any answer but yes returns before a user id is made, so the question is asked again at the
      // next attempt to enable.
      const int32_t answer =
          TaskMessageDlg(fSettings.PrivacyMessage, zoConfirmation, {mrYes, mrNo}, 0, mrNo);
      if (answer != mrYes)
        return;
    }
    fPrivacyAccepted = true;
    fSettings.UserId = QUuid::createUuid().toString();
  }
  fSettings.Enabled = true;
  StartTracking();
}

// Settings are copied into the new objects here and a second call does nothing, so changed
// settings take effect only after a stop, as Configure does it.
void TVornAnalytics::StartTracking() {
  if (fListener)
    return;
  fCacheManager = std::make_shared<TVornAnalyticsCacheManager>(
      fSettings.ApplicationId, fSettings.UserId, fSessionId, fSettings.Server, fSettings.ServerPort,
      fSettings.Token, fPost);
  fCacheManager->SetMaxCacheSize(fSettings.CacheSize);
  fListener = std::make_unique<TVornAnalyticsListener>(fCacheManager, fSettings.ApplicationVersion,
                                                       fSettings.Options);
  // The cast fails for an application without widgets; focus and window events are then simply not
  // tracked.
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    fFocusConnection =
        connect(app, &QApplication::focusChanged, this, &TVornAnalytics::OnFocusChanged);
    app->installEventFilter(this);
  }
  if (fSettings.Options.Has(TAppActivity::Exception))
    InstallReportHook();
  fListener->TrackAppStart();
  if (fSettings.UpdateInterval > 0)
    fTimer.start(fSettings.UpdateInterval);
}

// The timer, hook and event sources are cut off first, because the waiting send runs an event loop
// in which they could otherwise call back in. The exit event must be recorded before that send to
// be part of the last batch.
void TVornAnalytics::StopTracking() {
  if (!fListener)
    return;
  fTimer.stop();
  RemoveReportHook();
  disconnect(fFocusConnection);
  if (QCoreApplication* app = QCoreApplication::instance())
    app->removeEventFilter(this);
  fListener->TrackAppExit();
  fCacheManager->PersistData(true);
  fListener.reset();
  fCacheManager.reset();
}

void TVornAnalytics::InstallReportHook() {
  if (fReportLink)
    return;
  // The link has to exist before the hook, which keeps a reference to it. The previous hook is
  // known only once ours is installed, so it is filled in afterwards.
  fReportLink = std::make_shared<TAnalyticsReportLink>(TAnalyticsReportLink{this, {}});
  fReportLink->Previous = SetExceptionReportHook(TAnalyticsReportHook{fReportLink});
}

void TVornAnalytics::RemoveReportHook() {
  if (!fReportLink)
    return;
  std::shared_ptr<TAnalyticsReportLink> link = std::move(fReportLink);
  // The current hook is obtained by swapping: the previous one is put in place, and what comes
  // back shows whether ours was still at the head.
  TExceptionReportHook current = SetExceptionReportHook(link->Previous);
  const auto* ours = current.target<TAnalyticsReportHook>();
  if (!ours || ours->Link != link) {
    // A hook installed after ours chains into it: keep that one, and let our link only
    // pass reports on from now on.
    SetExceptionReportHook(std::move(current));
  }
  link->Owner = nullptr;
}

void TVornAnalytics::SendNow(bool wait) {
  if (fCacheManager)
    fCacheManager->PersistData(wait);
}

void TVornAnalytics::TrackEvent(const QString& category, const QString& action, const QString& text,
                                double value) {
  // The check for an empty category comes after this one, so a call with analytics off returns
  // quietly instead of throwing.
  if (!fSettings.Enabled)
    return;
  if (category.isEmpty())
    throw EAppAnalyticsCategoryMissingException(
        QStringLiteral("AppAnalytics custom event error: category cannot be empty."));
  if (fListener)
    fListener->TrackCustom({category, action, text, value});
}

void TVornAnalytics::TrackException(const std::exception& error) {
  // The program's own exceptions supply their text through Message, others through what(). In both
  // cases typeid works on the object and names its actual class, not the base class of the
  // reference.
  if (const auto* own = dynamic_cast<const Exception*>(&error))
    TrackException(TypeName(typeid(*own)), own->Message());
  else
    TrackException(TypeName(typeid(error)), QString::fromUtf8(error.what()));
}

void TVornAnalytics::TrackException(const QString& className, const QString& message) {
  if (fListener)
    fListener->TrackException(className, message);
}

void TVornAnalytics::OnFocusChanged(QWidget* /*old*/, QWidget* now) {
  // The new widget is null when focus leaves the application; the remembered control then stays as
  // it is.
  if (fListener && now)
    fListener->TrackControlFocused(ClassNameOf(now), now->objectName());
}

bool TVornAnalytics::eventFilter(QObject* watched, QEvent* event) {
  // Qt sends window activation to child widgets as well, so only top-level windows are counted.
  // The widget type check must come before the cast.
  if (event->type() == QEvent::WindowActivate && fListener && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->isWindow())
    fListener->TrackWindowActivated(ClassNameOf(watched), watched->objectName());
  return QObject::eventFilter(watched, event);
}
