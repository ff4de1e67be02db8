// The analytics transport and component against local listeners on 127.0.0.1: replies 200
// and 500, a closed connection, a refused port, a TLS listener whose self-signed certificate
// must be refused; the worker-thread post, the waited exit post, plain HTTP to another host,
// the settings that keep analytics off, the privacy question and the hooks.

#include "libraries/TarvoControls/Source/VornAnalyticsComponent.h"

#include "tests/support/ErrorText.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TempFolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

using tt_test::PumpUntil;

// Drives the HTTP transport and the analytics component over real loopback sockets, so the checks
// look at bytes that arrived. The listener lives on the test thread and answers only while that
// thread's event loop turns: a direct Post has to turn the loop itself, while a post from a worker
// thread needs PumpUntil. Requests are kept before the reply is chosen, so a refused or dropped
// post can still be counted. The component tests point their settings at such a listener and read
// the JSON batches back from it.
enum TReplyKind { rkOk, rkError, rkClose };

// An HTTP listener on 127.0.0.1 that keeps every request it reads.
class TLocalHttp : public QObject {
 public:
  explicit TLocalHttp(TReplyKind kind, QTcpServer* server = nullptr)
      : fKind(kind), fServer(server ? server : new QTcpServer(this)) {
    // A server passed in is adopted, so it dies with this object just like the one made here.
    if (server)
      server->setParent(this);
    // Port 0 lets the system pick a free port, so Port() and Url() mean something only after this
    // call.
    EXPECT_TRUE(fServer->listen(QHostAddress::LocalHost, 0));
    // A QSslServer queues a socket only once its handshake is done, so for TLS this signal, and
    // with it Connections, leaves out clients that gave up during the handshake.
    connect(fServer, &QTcpServer::pendingConnectionAvailable, this, [this] {
      while (QTcpSocket* socket = fServer->nextPendingConnection()) {
        ++Connections;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
      }
    });
  }
  quint16 Port() const { return fServer->serverPort(); }
  QString Url(const char* scheme = "http") const {
    return QStringLiteral("%1://127.0.0.1:%2/send").arg(QLatin1String(scheme)).arg(Port());
  }

  struct TRequest {
    QByteArray Head;
    QByteArray Body;
  };
  QList<TRequest> Requests;
  int Connections = 0;

 private:
  void Read(QTcpSocket* socket) {
    // One buffer per socket, because a request may arrive in several pieces; each readyRead
    // appends and tries again from the start.
    QByteArray& buffer = fBuffers[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
      return;
    const QByteArray head = buffer.left(end);
    qsizetype length = 0;
    // The name with its colon is 15 characters, and trimmed() drops the '\r' that splitting on
    // '\n' leaves: "Content-Length: 7\r" gives 7. Without the header the length stays 0 and the
    // request ends at the blank line.
    for (const QByteArray& line : head.split('\n'))
      if (line.toLower().startsWith("content-length:"))
        length = line.mid(15).trimmed().toLongLong();
    // The 4 is the "\r\n\r\n" after the head: a head of 150 bytes with a 7-byte body is complete
    // at 161 bytes. Until then the buffer is kept for the next readyRead.
    if (buffer.size() < end + 4 + length)
      return;
    Requests.append({head, buffer.mid(end + 4, length)});
    buffer.clear();
    if (fKind == rkClose) {
      // The request is already recorded here, so a dropped connection still shows in Requests;
      // abort() closes at once without a reply.
      socket->abort();
      return;
    }
    const QByteArray status = fKind == rkOk ? "200 OK" : "500 Internal Server Error";
    socket->write("HTTP/1.1 " + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    // Closes only after the pending reply has been written, unlike abort() above.
    socket->disconnectFromHost();
  }

  TReplyKind fKind;
  QTcpServer* fServer;
  QHash<QTcpSocket*, QByteArray> fBuffers;
};

const THttpHeaders kHeaders = {{"Content-Type", "application/json; charset=UTF8"},
                               {"X-Telemetry-Certificate", "0f8fad5b-d9cb-469f-a165-70867728950e"}};

TEST(QtHttpPost, PostsToLocalListenersAndSwallowsFailures) {
  TQtHttpPost post(3000);
  for (const TReplyKind kind : {rkOk, rkError, rkClose}) {
    SCOPED_TRACE(int(kind));
    TLocalHttp http(kind);
    // Nothing pumps between this call and the count below, so Post must not return before the
    // listener on this same thread has read the request.
    post.Post(http.Url(), kHeaders, QByteArray("{\"a\":1}"));
    // Qt sends a request once more when the connection closes before any reply.
    ASSERT_EQ(http.Requests.size(), kind == rkClose ? 2 : 1);
    const QByteArray head = http.Requests[0].Head;
    EXPECT_TRUE(head.startsWith("POST /send HTTP/1.1"));
    EXPECT_TRUE(head.contains("Content-Type: application/json; charset=UTF8"));
    EXPECT_TRUE(head.contains("X-Telemetry-Certificate: 0f8fad5b-d9cb-469f-a165-70867728950e"));
    EXPECT_EQ(http.Requests[0].Body, "{\"a\":1}");
  }
  // A port nobody listens on: refused, swallowed, quickly.
  quint16 freePort;
  {
    // Binding to port 0 and closing again at the end of the scope yields a port number with no
    // listener behind it.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    freePort = probe.serverPort();
  }
  QElapsedTimer timer;
  timer.start();
  post.Post(QStringLiteral("http://127.0.0.1:%1/send").arg(freePort), kHeaders, "{}");
  EXPECT_LT(timer.elapsed(), 3000);
}

TEST(QtHttpPost, SelfSignedCertificateIsRefused) {
  if (!QSslSocket::supportsSsl())
    GTEST_SKIP() << "no TLS backend";
  tt_test::TempFolder folder;
  const QString key = QString::fromStdString(folder.File("key.pem"));
  const QString cert = QString::fromStdString(folder.File("cert.pem"));
  QProcess openssl;
  // -nodes leaves the key without a passphrase, so QSslKey can read it as it is. The subject names
  // the very address the client connects to.
  openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out",
                            cert, "-days", "2", "-subj", "/CN=127.0.0.1"});
  // Also false when openssl cannot be started, so a machine without the tool fails here instead of
  // skipping.
  ASSERT_TRUE(openssl.waitForFinished(30000));
  ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
  QFile keyFile(key), certFile(cert);
  ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly) && certFile.open(QIODevice::ReadOnly));
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.setLocalCertificate(QSslCertificate(certFile.readAll()));
  config.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
  // Made without a parent because TLocalHttp adopts it; the certificate is set before that
  // constructor starts listening.
  auto* server = new QSslServer;
  server->setSslConfiguration(config);
  // An empty request list would also result if the client had never connected; this counter rules
  // that out. It is declared before the listener, so the reference the lambda holds outlives the
  // server.
  int handshakes = 0;
  QObject::connect(server, &QSslServer::startedEncryptionHandshake, [&] { ++handshakes; });
  TLocalHttp https(rkOk, server);
  TQtHttpPost(3000).Post(https.Url("https"), kHeaders, "{}");
  EXPECT_TRUE(PumpUntil([&] { return handshakes > 0; })) << "the client did come";
  EXPECT_TRUE(https.Requests.isEmpty());
}

TEST(QtHttpPost, PlainHttpToAnotherHostSendsNothingAndNeverLogsTheToken) {
  // Every request goes through a proxy on 127.0.0.1: a post that were let through would
  // arrive here, without any name lookup or connection elsewhere.
  TLocalHttp proxy(rkOk);
  // The application proxy is process-wide: it is set before the transport is made and must be
  // reset below, or later tests would go through a listener that no longer exists.
  QNetworkProxy::setApplicationProxy(
      QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.Port()));
  // A Qt message handler is a plain function pointer, so its lambda cannot capture and needs a
  // static list; clearing it keeps a repeated run from seeing old messages.
  static QStringList messages;
  messages.clear();
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& text) { messages << text; });
  TQtHttpPost post(2000);
  post.Post("http://stats.example/send", kHeaders, "{}");
  // The upper-case scheme, mixed-case host and explicit port must not slip past the check that
  // stopped the first URL.
  post.Post("HTTP://Stats.Example:8080/send", kHeaders, "{}");
  qInstallMessageHandler(previous);
  QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
  // Running into the 300 ms limit is the expected outcome, so the result is ignored; the wait
  // gives a late request time to show up.
  PumpUntil([&] { return !proxy.Requests.isEmpty(); }, 300);
  EXPECT_TRUE(proxy.Requests.isEmpty());
  // Stricter than the request count: a connection that was opened but never carried a full request
  // would show here.
  EXPECT_EQ(proxy.Connections, 0);
  // Logged once, without the token.
  ASSERT_LE(messages.size(), 1);
  // No message at all passes too; the text looked for is the first group of the token in kHeaders.
  for (const QString& m : messages)
    EXPECT_FALSE(m.contains("0f8fad5b"));
}

// Settings that track all six activities and post to the given listener, which must already be
// listening for its port to be read. UserId and PrivacyMessage are left at their defaults, as is
// UpdateInterval, whose 600000 keeps the periodic send out of short tests.
TVornAnalyticsSettings LocalSettings(const TLocalHttp& http) {
  TVornAnalyticsSettings s;
  s.ApplicationId = "tradeterm";
  s.Server = "http://127.0.0.1";
  s.ServerPort = http.Port();
  s.Token = "0f8fad5b-d9cb-469f-a165-70867728950e";
  s.ApplicationVersion = "0.1.0";
  s.Options = {TAppActivity::AppStart,        TAppActivity::AppExit,   TAppActivity::ControlFocused,
               TAppActivity::WindowActivated, TAppActivity::Exception, TAppActivity::Custom};
  s.Enabled = true;
  return s;
}

TEST(VornAnalyticsComponent, WorkerThreadPostAndWaitedExitPost) {
  // Declared outside the component's scope, because the exit post from the destructor still needs
  // a listener to answer it.
  TLocalHttp http(rkOk);
  {
    TVornAnalytics analytics;
    analytics.Configure(LocalSettings(http));
    ASSERT_TRUE(analytics.Tracking());
    // No user id was configured, so the component made one: 32 hex digits, 4 hyphens and 2 braces
    // are 38 characters.
    EXPECT_EQ(analytics.UserId().size(), 38);
    analytics.TrackEvent("Orders", "Send", "Limit", 1.5);
    analytics.SendNow(false); // a worker thread posts; this thread serves the listener
    ASSERT_TRUE(PumpUntil([&] { return http.Requests.size() == 1; }));
    const QJsonObject batch = QJsonDocument::fromJson(http.Requests[0].Body).object();
    EXPECT_EQ(batch["eventcount"].toInt(), 2); // AppStart, TrackEvent
    EXPECT_EQ(batch["appid"].toString(), "tradeterm");
    // Tracked after the first batch has arrived, so it belongs to the second one. The value after
    // "ACCOUNT=" must be gone from what is sent.
    analytics.TrackException(EConvertError("Bad value ACCOUNT=A1"));
    // Destruction stops tracking: the exit event and the crash go out before it returns.
  }
  // Checked without pumping: the destructor may return only once the exit batch has been
  // delivered.
  ASSERT_EQ(http.Requests.size(), 2);
  const QJsonObject last = QJsonDocument::fromJson(http.Requests[1].Body).object();
  EXPECT_EQ(last["eventcount"].toInt(), 2);
  EXPECT_EQ(last["events"][0]["event"].toString(), "AppCrash");
  EXPECT_EQ(last["events"][0]["classname"].toString(), "EConvertError");
  EXPECT_EQ(last["events"][0]["text"].toString(), "Bad value ACCOUNT=");
  EXPECT_EQ(last["events"][1]["event"].toString(), "AppExit");
}

TEST(VornAnalyticsComponent, SendsEveryUpdateInterval) {
  TLocalHttp http(rkOk);
  TVornAnalyticsSettings s = LocalSettings(http);
  // Short enough for the timer to fire within the test; nothing here calls SendNow.
  s.UpdateInterval = 50;
  TVornAnalytics analytics;
  analytics.Configure(s);
  EXPECT_TRUE(PumpUntil([&] { return http.Requests.size() == 1; }));
  analytics.TrackEvent("Second");
  EXPECT_TRUE(PumpUntil([&] { return http.Requests.size() == 2; }));
  // The index runs on across batches: the first batch held the start event, so this one is 1, not
  // 0. value(1) yields an empty request if none came, and a missing index reads as 0, so both
  // cases fail without a crash.
  EXPECT_EQ(QJsonDocument::fromJson(http.Requests.value(1).Body)["events"][0]["index"].toInt(), 1);
}

TEST(VornAnalyticsComponent, NoServerOrTokenKeepsAnalyticsOff) {
  TLocalHttp http(rkOk);
  // One of the two is cleared at a time, so each alone must be enough to keep the component off.
  for (const bool noToken : {true, false}) {
    TVornAnalyticsSettings s = LocalSettings(http);
    (noToken ? s.Token : s.Server).clear();
    TVornAnalytics analytics;
    analytics.Configure(s);
    EXPECT_FALSE(analytics.Enabled());
    EXPECT_FALSE(analytics.Tracking());
    // The same empty category throws while tracking is on, so passing here shows that the enabled
    // check comes first.
    analytics.TrackEvent("", ""); // off: not even the category check
  }
  EXPECT_EQ(http.Connections, 0);
  // The defaults carry no host and no token.
  const TVornAnalyticsSettings defaults;
  EXPECT_TRUE(defaults.Server.isEmpty());
  EXPECT_TRUE(defaults.Token.isEmpty());
  EXPECT_EQ(defaults.ServerPort, 443u);
  EXPECT_EQ(defaults.UpdateInterval, 600000);
}

// The owner's privacy handler answers in place of the dialog, once per component and whatever
// user id the settings carry: No leaves tracking off, Yes starts it.
TEST(VornAnalyticsComponent, ThePrivacyHandlerAnswersTheFirstEnabling) {
  TLocalHttp http(rkOk);
  TVornAnalyticsSettings s = LocalSettings(http);
  // With a user id already set, the question must still be asked.
  s.UserId = QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}");
  s.PrivacyMessage = "Usage statistics";
  tt_test::ScriptedTaskDialogs dialogs; // nothing is scripted: no dialog may show
  for (const bool answer : {false, true}) {
    SCOPED_TRACE(answer);
    int asked = 0;
    TVornAnalytics analytics;
    analytics.OnPrivacyMessage = [&] {
      ++asked;
      return answer;
    };
    analytics.Configure(s);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(analytics.Tracking(), answer);
    EXPECT_EQ(analytics.Enabled(), answer);
    analytics.SetEnabled(false);
    analytics.SetEnabled(true);
    // A Yes holds when the component is switched off and on, so the count stays 1; after a No the
    // next enabling asks again, which makes 2.
    EXPECT_EQ(asked, answer ? 1 : 2);
  }
  EXPECT_TRUE(dialogs.Questions().empty());
}

TEST(VornAnalyticsComponent, CategoryRequiredPrivacyQuestionAndHooks) {
  TLocalHttp http(rkOk);
  TVornAnalyticsSettings s = LocalSettings(http);
  s.PrivacyMessage = "Usage statistics";
  {
    // This scope ends the first script before the second one below is set up.
    tt_test::ScriptedTaskDialogs dialogs;
    dialogs.Answer(mrNo, "Usage statistics");
    TVornAnalytics declined;
    declined.Configure(s);
    EXPECT_FALSE(declined.Tracking());
    // Declining also means that no user id is generated.
    EXPECT_TRUE(declined.UserId().isEmpty());
  }
  tt_test::ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrYes, "Usage statistics");
  TVornAnalytics analytics;
  analytics.Configure(s);
  ASSERT_TRUE(analytics.Tracking());
  EXPECT_EQ(
      tt_test::ErrorText<EAppAnalyticsCategoryMissingException>([&] { analytics.TrackEvent(""); }),
      "AppAnalytics custom event error: category cannot be empty.");

  QWidget window;
  window.setObjectName("fmMain");
  auto* edit = new QLineEdit(&window);
  edit->setObjectName("edPrice");
  window.show();
  window.activateWindow();
  QApplication::setActiveWindow(&window);
  edit->setFocus();
  // Three events are the start, the window activation and the focus change; the rejected
  // TrackEvent above added none. More may follow, hence the lower bound.
  ASSERT_TRUE(PumpUntil([&] { return analytics.CacheManager()->EventCount() >= 3; }));
  QStringList events;
  for (int i = 0; i < analytics.CacheManager()->EventCount(); ++i)
    events << analytics.CacheManager()->GetEventAtIndex(i);
  // Joined into one text so that the checks depend neither on the order of the events nor on extra
  // ones.
  const QString all = events.join('\n');
  EXPECT_TRUE(all.contains("\"event\":\"FormActivate\",")) << all.toStdString();
  EXPECT_TRUE(all.contains("\"classname\":\"QWidget\",\"name\":\"fmMain\""));
  EXPECT_TRUE(all.contains("\"classname\":\"QLineEdit\",\"name\":\"edPrice\""));
}

} // namespace
