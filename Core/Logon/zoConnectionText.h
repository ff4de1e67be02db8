#pragma once
// A connection profile as plain text, for the clipboard: "Name=Value" lines, each ended by a
// line feed:
//
//   Config=<profile name>
//                                 (an empty line before each session)
//   Engine=<session ID>
//   -----------
//   Enabled=1                     (auxiliary sessions only)
//   Broadcast=..  Server=..  Service=..  [PrefBroadcast=..]   (direct profile)
//   Host=..  Server=..                                        (bridged profile)
//
// The text comes back from the clipboard, which anyone may have filled, so the reader takes
// nothing on trust: the value of a line is what lies between its first and second "=", names
// are compared ignoring case, and every value it would store must fit the edit it belongs
// to (its length, no control characters, the server and service edits' characters of a
// direct profile, a number for "Enabled"), or the whole text is refused.

#include "Core/Logon/zoConnectionProfile.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Longest text read: a profile's lines are far shorter.
inline constexpr qsizetype kMaxConnectionTextSize = 64 * 1024;

// The text of `profile` for `sessions` (the editor's tabs, in order).
QString ConnectionText(TKQConnection& profile, const std::vector<TConnectionSession>& sessions);

struct TParsedConnectionText {
  bool Valid = false;
  // "Config" was given (its value may be empty).
  bool HasName = false;
  QString Name;
  bool Bridged = false;
  // The known sessions the text has settings for, in text order, each once.
  QStringList Engines;
  // The lines without their line ends (and a CR before it).
  QStringList Lines;
};

// `known`: the session of an ID when this terminal runs it.
using TSessionLookup = std::function<std::optional<TConnectionSession>(const QString& id)>;

// Reads the text; Valid is false for a foreign or malformed text.
TParsedConnectionText ParseConnectionText(const QString& text, const TSessionLookup& known);
// Writes the parsed settings into `profile`: its kind, the name when `pasteName`, and for
// each of `keptEngines` the session's endpoints of that kind (cleared first).
void ApplyConnectionText(TKQConnection& profile, const TParsedConnectionText& text, bool pasteName,
                         const QStringList& keptEngines, const TSessionLookup& known);
// Every session of the installed provider (not only the shown ones), by ID ignoring case.
std::optional<TConnectionSession> FindProviderSession(const QString& id);
