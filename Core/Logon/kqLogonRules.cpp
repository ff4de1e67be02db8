/*
 * Turns command-line arguments into logon answers and applies the user ID rule to folders on disk.
 * ReadValueSwitches gathers the values in one pass, and ResolvePassword then exchanges the
 * password value for the password through sources a caller can replace. ValidUserID underlies both
 * folder operations: UserFolders filters by it through IsUserFolder, and DeleteUserFolder builds
 * no path from an ID that fails it. The command line itself is one state for the whole process.
 */
#include "Core/Logon/kqLogonRules.h"

#include "Base/zoKQSettings.h"
#include "Core/Logon/zoLogonCredentials.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

bool IsValueSwitch(const QString& argument, QStringView name) {
  return argument.size() > 1 && (argument[0] == u'-' || argument[0] == u'/') &&
         QStringView(argument).mid(1).compare(name, Qt::CaseInsensitive) == 0;
}

bool UserChar(QChar c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Counted after the upper-casing in ValidUserID, which can lengthen a text.
constexpr qsizetype kMaxUserID = 12;

// Removes what `path` names without following a link in it.
bool RemoveTree(const QString& path) {
  // The link test comes first because isDir() follows links: a link to a folder would otherwise be
  // entered and the target emptied.
  const QFileInfo info(path);
  if (info.isSymLink() || !info.isDir())
    return QFile::remove(path);
  bool removed = true;
  // Hidden and system entries are included since rmdir() takes only an empty folder; on Unix,
  // System also brings in broken links.
  const QFileInfoList entries = QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                         QDir::System | QDir::NoDotAndDotDot);
  // The recursive call stands left of && so that the remaining entries are still removed after one
  // has failed.
  for (const QFileInfo& entry : entries)
    removed = RemoveTree(entry.filePath()) && removed;
  return QDir().rmdir(path) && removed;
}

} // namespace

TLogonCommandLine& LogonCommandLineState() {
  static TLogonCommandLine state;
  return state;
}

const TLogonCommandLine& LogonCommandLine() {
  return LogonCommandLineState();
}

void SetLogonCommandLine(const QStringList& arguments) {
  // Replacing the whole state also sets Applied back to 0 and drops interface names left from
  // before.
  LogonCommandLineState() = TLogonCommandLine{arguments, 0, {}, {}};
}

QString UnquoteValue(const QString& value, bool* quoted) {
  if (quoted)
    *quoted = false;
  if (value.isEmpty() || (value[0] != u'\'' && value[0] != u'"'))
    return value;
  if (quoted)
    *quoted = true;
  const QChar quote = value[0];
  QString result;
  for (qsizetype i = 1; i < value.size(); ++i) {
    // Inside the quotes a doubled quote adds one and skips its partner, so 'it''s' gives it's. A
    // single one ends the value, and text after it is dropped.
    if (value[i] == quote) {
      if (i + 1 < value.size() && value[i + 1] == quote) {
        result += quote;
        ++i;
        continue;
      }
      break;
    }
    result += value[i];
  }
  return result;
}

TLogonValueSwitches ReadValueSwitches(const QStringList& arguments) {
  TLogonValueSwitches switches;
  // Every argument but the last; the value is the next one, itself examined in turn.
  for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    const QString& value = arguments[i + 1];
    // A value is not skipped: in "-user -password X" the user becomes "-password" and the password
    // X. A repeated switch overwrites the earlier value.
    if (IsValueSwitch(argument, u"user")) {
      switches.UserGiven = true;
      switches.User = value;
    } else if (IsValueSwitch(argument, u"password")) {
      // The password of an earlier switch is wiped before the new one replaces it.
      WipeSecret(switches.Password);
      switches.PasswordGiven = true;
      switches.Password = UnquoteValue(value, &switches.PasswordQuoted);
    } else if (IsValueSwitch(argument, u"interface")) {
      switches.InterfaceID = value;
    } else if (IsValueSwitch(argument, u"riskiface")) {
      switches.RiskIfaceID = value;
    } else if (IsValueSwitch(argument, u"config")) {
      switches.ConfigGiven = true;
      switches.Config = value;
    }
  }
  return switches;
}

bool HasPresenceSwitch(const QStringList& arguments, QStringView name) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument.size() > 1 && argument[0] == u'-' &&
        QStringView(argument).mid(1).compare(name, Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

TPasswordSources DefaultPasswordSources() {
  TPasswordSources sources;
  sources.StandardInput = [] { return ReadPasswordLine(STDIN_FILENO); };
  sources.File = [](const QString& fileName) { return ReadPasswordFile(fileName); };
  sources.Warn = [](const QString& text) {
    std::fputs((text + u'\n').toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
  };
  return sources;
}

QString ResolvePassword(const TLogonValueSwitches& switches, const TPasswordSources& sources) {
  const QString& value = switches.Password;
  // Quoting switches the special forms off, so a password that really is "-" or begins with "@"
  // can be given in quotes.
  if (!switches.PasswordQuoted) {
    if (value == u"-")
      return sources.StandardInput();
    if (value.startsWith(u'@'))
      return sources.File(value.mid(1));
  }
  if (sources.Warn)
    sources.Warn(kPlainPasswordWarning);
  return value;
}

QString ValidUserID(const QString& text) {
  const QString upper = text.toUpper();
  if (upper.isEmpty() || upper.size() > kMaxUserID)
    return QString();
  // Compared after upper-casing: "joe_1" returns "JOE_1", while "joe-1" returns an empty string.
  return std::all_of(upper.begin(), upper.end(), UserChar) ? upper : QString();
}

bool IsUserFolder(const QString& name, const TKQConnection* profile) {
  if (name.isEmpty() || name.size() > kMaxUserID)
    return false;
  // Stricter than ValidUserID, which accepts a leading digit: "1ABC" is a valid ID but not a
  // listed folder. Without a profile the name alone decides.
  const QChar first = name[0].toUpper();
  if (!((first >= u'A' && first <= u'Z') || first == u'_'))
    return false;
  if (ValidUserID(name).isEmpty())
    return false;
  return !profile || profile->HasUser(name);
}

QStringList UserFolders(const QString& profilesFolder, const TKQConnection* profile) {
  QStringList users;
  const QFileInfoList entries =
      QDir(profilesFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
  for (const QFileInfo& entry : entries)
    if (IsUserFolder(entry.fileName(), profile))
      users << entry.fileName();
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::sort(users.begin(), users.end(),
            [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
  return users;
}

bool DeleteUserFolder(const QString& profilesFolder, const QString& user) {
  const QString id = ValidUserID(user);
  // The ID must already be in upper case: "joe" becomes "JOE", differs and is refused. An empty
  // folder path is refused because QDir would take it as the current directory.
  if (id.isEmpty() || id != user || profilesFolder.isEmpty())
    return false;
  const QString path = QDir(profilesFolder).filePath(id);
  const QFileInfo info(path);
  // exists() follows links and is false for a broken one, hence the second test. A folder that is
  // already gone counts as removed.
  if (!info.exists() && !info.isSymLink())
    return true;
  return RemoveTree(path);
}
