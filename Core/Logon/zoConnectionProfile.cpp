/*
 * Supplies the session list behind the connection tabs, finds the settings in a profile that
 * belong to a session, and holds the rules for typed characters and profile names. The list comes
 * from a replaceable provider, is cut by VisibleSessions and reaches the callers through
 * GetSessions. SessionConfig then maps each session to its settings by role.
 */
#include "Core/Logon/zoConnectionProfile.h"

#include <QCollator>

namespace {

// The order counts: VisibleSessions removes a session by its position, not by its role.
TConnectionSessionSource DefaultSessions() {
  TConnectionSessionSource source;
  source.Sessions = {{QStringLiteral("KQ"), QStringLiteral("Trading System"), csrPrincipal},
                     {QStringLiteral("RE"), QStringLiteral("Clearing System"), csrSecondary}};
  source.ClearingEnabled = KQClearingInUse();
  return source;
}

} // namespace

TConnectionSessionProvider& ConnectionSessionProvider() {
  static TConnectionSessionProvider provider = DefaultSessions;
  return provider;
}

void ResetConnectionSessionProvider() {
  ConnectionSessionProvider() = DefaultSessions;
}

// With clearing off, one of the first two sessions is dropped: the default list loses RE, or KQ if
// ClearingMarket is set. A list of one is kept whole.
std::vector<TConnectionSession> VisibleSessions(const TConnectionSessionSource& source) {
  std::vector<TConnectionSession> sessions = source.Sessions;
  if (!source.ClearingEnabled && sessions.size() >= 2)
    sessions.erase(sessions.begin() + (source.ClearingMarket ? 0 : 1));
  return sessions;
}

std::vector<TConnectionSession> GetSessions() {
  const TConnectionSessionProvider& provider = ConnectionSessionProvider();
  // An empty provider gives no sessions rather than a failing call.
  return provider ? VisibleSessions(provider()) : std::vector<TConnectionSession>();
}

TKQSessionConfig* SessionConfig(TKQConnection& profile, const TConnectionSession& session) {
  switch (session.Role) {
  case csrPrincipal:
    return &profile.Ulso;
  case csrSecondary:
    return &profile.Risk;
  case csrAuxiliary:
    break;
  }
  // Auxiliary sessions have no fixed member in the profile and are looked up by ID.
  return profile.Sessions.Get(session.ID);
}

// A null result means the character is refused. The replacements come before the strict test, so a
// space becomes an underscore even in a strict edit, while "-" is refused there.
QChar FilterKeyChar(QChar typed, bool strict, bool commaForQuestion) {
  constexpr char16_t kCtrlC = 3, kBackspace = 8, kCtrlV = 22, kCtrlX = 24;
  if (typed == u' ')
    return QChar(u'_');
  if (typed == kCtrlC || typed == kBackspace || typed == kCtrlV || typed == kCtrlX)
    return typed;
  if (commaForQuestion && typed == u'?')
    return QChar(u',');
  if (!strict)
    return typed;
  const QChar upper = typed.toUpper();
  const bool passes = typed == u'/' || typed == u'_' || (typed >= u'0' && typed <= u'9') ||
                      (upper >= u'A' && upper <= u'Z');
  return passes ? typed : QChar();
}

// Names are compared without outer blanks and without regard to case, so " Main " clashes with
// "main". The edited profile is skipped, or it would clash with itself; a blank name is refused.
bool IsUniqueProfileName(const QString& name, const TKQConnections& profiles,
                         const TTarvoConnection* edited) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty())
    return false;
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  for (int i = 0; i < profiles.Count(); ++i) {
    const TTarvoConnection* other = profiles.Item(i);
    if (other != edited && collator.compare(other->Name.trimmed(), trimmed) == 0)
      return false;
  }
  return true;
}
