/*
 * Prepares the files with which the terminal can log on to a local exchange unattended: global
 * settings with one connection profile, the user's boards, and a password file. WriteDemoSettings
 * does the work in that order through the shared settings manager, and DemoCommandLine builds the
 * matching arguments. Failures surface as exceptions, and the password in the caller's structure
 * is wiped on either way out.
 */
#include "Currency/fqDemoSetup.h"

#include "Base/zoKQSettings.h"
#include "Currency/fqSettings.h"
#include "Platform/Rtl/Exception.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "HOST:PORT" with a port of 1 to 65535.
void SplitAddress(const QString& address, QString& host, QString& port) {
  // The last colon divides the address, so "[::1]:9000" gives host "[::1]" and port 9000. A colon
  // in first place means an empty host and is refused like a missing one.
  const qsizetype colon = address.lastIndexOf(u':');
  bool ok = false;
  const int number = colon > 0 ? address.mid(colon + 1).toInt(&ok) : 0;
  if (!ok || number < 1 || number > 65535)
    throw Exception(QStringLiteral("\"%1\" is not HOST:PORT").arg(address));
  host = address.left(colon);
  // Writing the parsed number back normalises the port: "09000" becomes "9000".
  port = QString::number(number);
}

void SetEndpoint(TTarvoLoktConfig& lokt, const QString& address, const TDemoSettings& settings) {
  QString host;
  QString port;
  SplitAddress(address, host, port);
  lokt.Server = settings.ServerName;
  lokt.Service = port;
  lokt.Broadcast = host;
  lokt.PrefBroadcast.clear();
  lokt.Crypto().CAFile = settings.CaFile;
  lokt.Crypto().AllowPlainLogon = false;
}

// Overwrites before releasing, because clear alone would leave the bytes in freed memory. The
// array must not be shared: fill would then work on a detached copy.
void Wipe(QByteArray& bytes) {
  bytes.fill('\0');
  bytes.clear();
}

// The password's one line, in a file created new with mode 0600 whatever the umask; never
// through an existing file or link.
void WritePasswordFile(const TDemoSettings& settings) {
  const QByteArray path = QFile::encodeName(settings.PasswordFile);
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        S_IRUSR | S_IWUSR);
  if (fd < 0)
    throw Exception(QStringLiteral("Cannot create the password file \"%1\": %2")
                        .arg(settings.PasswordFile, QString::fromLocal8Bit(strerror(errno))));
  QByteArray text = settings.Password.toUtf8() + "\n";
  qsizetype done = 0;
  // The umask can only take bits away at open, for example 0200 would leave 0400; this sets
  // exactly 0600.
  bool failed = ::fchmod(fd, S_IRUSR | S_IWUSR) != 0;
  // A write may take only part: after 4 of 9 bytes the next call sends the remaining 5 from offset
  // 4. An interrupted call is repeated, and a result of zero counts as failure so that the loop
  // cannot spin.
  while (!failed && done < text.size()) {
    const ssize_t written = ::write(fd, text.constData() + done, size_t(text.size() - done));
    if (written < 0 && errno == EINTR)
      continue;
    failed = written <= 0;
    done += written > 0 ? written : 0;
  }
  Wipe(text);
  // The close stands first in the condition so that the descriptor is closed even after a failed
  // write.
  failed = ::close(fd) != 0 || failed;
  // A partial file is removed, otherwise the exclusive create would refuse the next attempt.
  if (failed) {
    ::unlink(path.constData());
    throw Exception(
        QStringLiteral("Cannot write the password file \"%1\"").arg(settings.PasswordFile));
  }
}

} // namespace

QString WriteDemoSettings(TDemoSettings& settings) {
  try {
    KQClearingInUse() = true;
    TKQSettingsManager* manager = GVSettings();
    const QString folder = manager->GetAppDataFolder();
    manager->SetFolder(folder);
    TKQGlobals& globals = *manager->Globals();
    globals.AutoLogon = true;
    globals.LastUser = settings.User;
    TKQConnections& connections = globals.Connections();
    // Old profiles go first, so that the saved file holds just the one made here.
    connections.Clear();
    auto* profile = static_cast<TKQConnection*>(connections.Add());
    profile->Name = kDemoProfileName;
    profile->Kind = dllLocal;
    SetEndpoint(profile->Ulso.LOKT, settings.TradingAddress, settings);
    profile->Ulso.LOKT.Configured = true;
    SetEndpoint(profile->Risk.LOKT, settings.ClearingAddress, settings);
    profile->Risk.LOKT.Configured = true;
    profile->Ulso.Enabled = true;
    profile->Risk.Enabled = true;
    profile->SetUser(settings.User);
    connections.SetActiveIndex(connections.IndexOf(profile));
    globals.Save();
    // The trader's boards in the trader's profile: a logon with "noselectboards" takes them
    // without asking.
    manager->SetUserID(settings.User);
    if (TKQProfile* userProfile = manager->Profile()) {
      userProfile->SelectedBoards.Clear();
      for (const QString& board : settings.Boards)
        userProfile->SelectedBoards.Add(board);
      userProfile->Save();
    }
    manager->SetUserID(QString());
    // This comes last: a bad address has raised before anything was saved, whereas a failure here
    // leaves the settings already written in place.
    WritePasswordFile(settings);
  } catch (...) {
    settings.Password.fill(QChar(u'\0'));
    settings.Password.clear();
    throw;
  }
  settings.Password.fill(QChar(u'\0'));
  settings.Password.clear();
  return GVSettings()->Globals()->FullFileName();
}

QStringList DemoCommandLine(const QString& passwordFile, const QString& user) {
  return {QStringLiteral("tradeterm"), QStringLiteral("-user"), user,
          QStringLiteral("-password"), u'@' + passwordFile,     QStringLiteral("-noselectboards")};
}
