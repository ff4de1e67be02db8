#pragma once
// The rules of the connection-profile editor without widgets: the sessions whose endpoints
// a profile holds (one tab each), which configuration of the profile serves a session, the
// typing filter of the endpoint edits and the unique-name check of the profile dialog.
//
// The sessions come from the main window, which knows the session facade's clients; until it
// registers its source the editor shows the trading and the clearing session.

#include "Base/zoKQSettings.h"

#include <QString>
#include <functional>
#include <vector>

enum TConnectionSessionRole : uint8_t {
  csrPrincipal, // the trading session: the profile's Ulso
  csrSecondary, // the clearing session: the profile's Risk
  csrAuxiliary  // any further session: the profile's Sessions under its ID
};

struct TConnectionSession {
  QString ID;   // the engine code ("KQ", "RE", ...)
  QString Name; // the tab's text
  TConnectionSessionRole Role = csrAuxiliary;
  bool operator==(const TConnectionSession&) const = default;
};

// What the session facade offers: every session in its order, and whether the clearing
// session is in use and the application runs for the clearing market.
struct TConnectionSessionSource {
  std::vector<TConnectionSession> Sessions;
  bool ClearingEnabled = false;
  bool ClearingMarket = false;
};
using TConnectionSessionProvider = std::function<TConnectionSessionSource()>;
// Installed by the main window; the default gives the trading and the clearing session.
TConnectionSessionProvider& ConnectionSessionProvider();
// Back to the default, when the main window goes.
void ResetConnectionSessionProvider();

// The sessions the editor shows: with the clearing session not in use and at least two
// sessions, the second is left out (the first instead when the application runs for the
// clearing market).
std::vector<TConnectionSession> VisibleSessions(const TConnectionSessionSource& source);
std::vector<TConnectionSession> GetSessions();

// The configuration of `session` in `profile` (made for an auxiliary session not yet held).
TKQSessionConfig* SessionConfig(TKQConnection& profile, const TConnectionSession& session);
inline bool IsOptionalSession(const TConnectionSession& session) {
  return session.Role == csrAuxiliary;
}

// The endpoint edits' typing filter. `strict`: the server and service edits, which take only
// "/", digits, letters and "_"; `commaForQuestion`: the broadcast edits, where "?" stands for
// ",". A space becomes "_"; Ctrl+C, backspace, Ctrl+V and Ctrl+X always pass. The character
// to insert, or a null character when it is refused (the editor beeps).
QChar FilterKeyChar(QChar typed, bool strict, bool commaForQuestion);

// The trimmed name is not empty and no other profile of `profiles` (`edited` skipped) has it,
// compared ignoring case as the user's locale compares.
bool IsUniqueProfileName(const QString& name, const TKQConnections& profiles,
                         const TTarvoConnection* edited);
