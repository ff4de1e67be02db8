#pragma once
// The trading-engine logon's rules without widgets: the command-line switches the logon
// dialog applies, where a command-line password comes from, the user ID rule and the user
// folders the dialog lists.
//
// Switches with a value ("user", "password", "interface", "riskiface", "config") take the
// prefix "-" or "/" and any letter case; the argument after one is its value, so a switch in
// the last position has none. Presence switches ("maxorders", "noloadcache", "logging",
// "allowsnapshot") take the prefix "-" only. The first argument (the program) is skipped.

#include <QString>
#include <QStringList>
#include <functional>

class TKQConnection;

// The program's command line as the logon dialog reads it, with what it left: the switches
// with values apply to the first dialog only, and the interface names they gave.
struct TLogonCommandLine {
  QStringList Arguments;
  // How many dialogs have applied it.
  int Applied = 0;
  QString InterfaceID;
  QString RiskIfaceID;
};
const TLogonCommandLine& LogonCommandLine();
TLogonCommandLine& LogonCommandLineState();
// Set at start-up (the argument vector, the program first); nothing applied yet.
void SetLogonCommandLine(const QStringList& arguments);

struct TLogonValueSwitches {
  bool UserGiven = false;
  QString User;
  bool PasswordGiven = false;
  // As given, unquoted; a quoted value is taken as the password itself (PasswordQuoted).
  QString Password;
  bool PasswordQuoted = false;
  QString InterfaceID;
  QString RiskIfaceID;
  bool ConfigGiven = false;
  QString Config;
};

// The value switches of `arguments`.
TLogonValueSwitches ReadValueSwitches(const QStringList& arguments);
// Whether the presence switch `name` is given ("-" and the name, any case).
bool HasPresenceSwitch(const QStringList& arguments, QStringView name);
// A value beginning with a single or double quote: the text up to the matching closing quote
// (to the end without one), each doubled quote inside standing for one. Anything else as it
// is. `quoted` tells which it was.
QString UnquoteValue(const QString& value, bool* quoted = nullptr);

// Where a command-line password comes from.
struct TPasswordSources {
  // The first line of standard input.
  std::function<QString()> StandardInput;
  // The first line of a checked file (zoLogonCredentials.h).
  std::function<QString(const QString& fileName)> File;
  // A warning for the user (standard error).
  std::function<void(const QString& text)> Warn;
};
TPasswordSources DefaultPasswordSources();
// The password a "password" value stands for: "-" standard input, "@PATH" the file; any other
// value (and any quoted one) is the password itself, with a warning naming both safe forms.
// Exception from a source that cannot be read.
QString ResolvePassword(const TLogonValueSwitches& switches, const TPasswordSources& sources);
inline const QString kPlainPasswordWarning = QStringLiteral(
    "tradeterm: warning: a password on the command line can be read by every local user; "
    "give \"-password -\" to read it from standard input or \"-password @FILE\" to read it "
    "from a file only you can read");

// The user ID as typed input makes it: upper case; empty when it breaks the rule (1 to 12
// letters A to Z, digits and "_").
QString ValidUserID(const QString& text);
// A user folder the logon lists: 1 to 12 characters, the first a letter or "_", only letters,
// digits and "_", and a user the profile serves.
bool IsUserFolder(const QString& name, const TKQConnection* profile);
// The user folders below `profilesFolder` (no links), sorted ignoring case.
QStringList UserFolders(const QString& profilesFolder, const TKQConnection* profile);
// Removes the folder of `user` below `profilesFolder` with everything in it, never following a
// link (a link itself is removed, not what it points at). False when the user ID breaks the
// rule or the folder could not be removed wholly.
bool DeleteUserFolder(const QString& profilesFolder, const QString& user);
