/*
 * Turns a connection profile into clipboard text and back. ConnectionText writes a block per
 * session, ParseConnectionText checks a whole text without touching a profile, and
 * ApplyConnectionText stores the checked lines. Both reading steps cut lines with the same Split
 * and take a session lookup, so they must be given lookups that agree. Between them the caller can
 * narrow the parsed Engines to those it wants kept.
 */
#include "Core/Logon/zoConnectionText.h"

namespace {

const QString kConfig = QStringLiteral("Config");
const QString kEngine = QStringLiteral("Engine");
const QString kEnabled = QStringLiteral("Enabled");
const QString kBroadcast = QStringLiteral("Broadcast");
const QString kPrefBroadcast = QStringLiteral("PrefBroadcast");
const QString kServer = QStringLiteral("Server");
const QString kService = QStringLiteral("Service");
const QString kHost = QStringLiteral("Host");

// The edits' limits.
constexpr qsizetype kNameLength = 30;
constexpr qsizetype kServerLength = 32;
constexpr qsizetype kBroadcastLength = 1024;
constexpr qsizetype kPrefBroadcastLength = 255;
constexpr qsizetype kHostsLength = 1024;

bool Is(const QString& name, const QString& key) {
  return name.compare(key, Qt::CaseInsensitive) == 0;
}

// The name before the first "=" and the value up to the second; false without "=".
bool Split(const QString& line, QString& name, QString& value) {
  // "Server=a=b" gives the name "Server" and the value "a"; "Server=" gives an empty value.
  // Without "=" both outputs keep what they held, so they may be read only after true.
  const qsizetype first = line.indexOf(u'=');
  if (first < 0)
    return false;
  name = line.left(first);
  const qsizetype second = line.indexOf(u'=', first + 1);
  value = second < 0 ? line.mid(first + 1) : line.mid(first + 1, second - first - 1);
  return true;
}

// Format characters count too: they are invisible in an edit, so a user could not see them in a
// pasted value.
bool HasControl(const QString& value) {
  for (const QChar c : value)
    if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
        c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
      return true;
  return false;
}

bool FitsEdit(const QString& value, qsizetype length, bool strict) {
  if (value.size() > length || HasControl(value))
    return false;
  // The space needs its own test because FilterKeyChar turns it into "_" instead of refusing it.
  // The control keys that the filter lets through were already refused by HasControl.
  if (strict)
    for (const QChar c : value)
      if (c == u' ' || FilterKeyChar(c, true, false).isNull())
        return false;
  return true;
}

// Whether a value the apply step would store fits its edit.
bool ValueFits(const QString& name, const QString& value, bool bridged) {
  // Eleven characters are enough for any int in decimal, "-2147483648" being the longest.
  if (Is(name, kEnabled)) {
    return value.size() <= 11 && !HasControl(value);
  }
  // The same name has different limits in the two kinds: "Server=my host" fits a bridged profile,
  // while a direct one refuses it for the space.
  if (bridged) {
    if (Is(name, kHost))
      return FitsEdit(value, kHostsLength, false);
    if (Is(name, kServer))
      return FitsEdit(value, kServerLength, false);
    // Other names, such as "Service" in a bridged text, are not stored by ApplyConnectionText, so
    // their values do not matter.
    return true;
  }
  if (Is(name, kBroadcast))
    return FitsEdit(value, kBroadcastLength, false);
  if (Is(name, kPrefBroadcast))
    return FitsEdit(value, kPrefBroadcastLength, false);
  if (Is(name, kServer) || Is(name, kService))
    return FitsEdit(value, kServerLength, true);
  return true;
}

// Only the endpoints of the given kind are emptied; those of the other kind and Enabled keep their
// values.
void ClearEndpoints(TKQSessionConfig& config, bool bridged) {
  if (bridged) {
    config.Bridge.Hosts.clear();
    config.Bridge.Server.clear();
  } else {
    config.LOKT.Broadcast.clear();
    config.LOKT.PrefBroadcast.clear();
    config.LOKT.Server.clear();
    config.LOKT.Service.clear();
  }
}

} // namespace

// The profile is not const because SessionConfig may add the configuration of an auxiliary session
// to it.
QString ConnectionText(TKQConnection& profile, const std::vector<TConnectionSession>& sessions) {
  QString text = kConfig + u'=' + profile.Name + u'\n';
  const auto line = [&text](const QString& name, const QString& value) {
    text += name + u'=' + value + u'\n';
  };
  for (const TConnectionSession& session : sessions) {
    TKQSessionConfig* config = SessionConfig(profile, session);
    text += u'\n';
    line(kEngine, session.ID);
    // The rule has no "=", so the reader skips it like an empty line.
    text += QStringLiteral("-----------\n");
    if (IsOptionalSession(session))
      line(kEnabled, config->Enabled ? QStringLiteral("1") : QStringLiteral("0"));
    if (profile.Kind == dllBridge) {
      line(kHost, config->Bridge.Hosts);
      line(kServer, config->Bridge.Server);
    } else {
      line(kBroadcast, config->LOKT.Broadcast);
      line(kServer, config->LOKT.Server);
      line(kService, config->LOKT.Service);
      if (!config->LOKT.PrefBroadcast.isEmpty())
        line(kPrefBroadcast, config->LOKT.PrefBroadcast);
    }
  }
  return text;
}

TParsedConnectionText ParseConnectionText(const QString& text, const TSessionLookup& known) {
  TParsedConnectionText parsed;
  if (text.size() > kMaxConnectionTextSize)
    return parsed;
  parsed.Lines = text.split(u'\n');
  for (QString& line : parsed.Lines)
    if (line.endsWith(u'\r'))
      line.chop(1);
  // The state only moves forward. "Config" is optional but may come only once and before the first
  // known "Engine"; "Host" needs a known "Engine" before it. An unknown "Engine" leaves the state
  // as it is.
  enum { stStart, stName, stEngine } state = stStart;
  QString name;
  QString value;
  for (const QString& line : parsed.Lines) {
    if (!Split(line, name, value))
      continue;
    if (Is(name, kConfig)) {
      // Returning a fresh result drops the lines and the name collected so far, so a refused text
      // leaves nothing behind.
      if (state != stStart || !FitsEdit(value, kNameLength, false))
        return {};
      parsed.HasName = true;
      parsed.Name = value;
      state = stName;
    } else if (Is(name, kEngine)) {
      if (const std::optional<TConnectionSession> session = known ? known(value) : std::nullopt) {
        // The ID is taken from the session found, not from the text, so spellings that the lookup
        // maps to one session make one entry.
        if (!parsed.Engines.contains(session->ID))
          parsed.Engines << session->ID;
        state = stEngine;
      }
    } else if (Is(name, kHost)) {
      if (state != stEngine)
        return {};
      parsed.Bridged = true;
    }
  }
  // A text without a known session is refused, even when it has a valid "Config" line.
  if (state != stEngine)
    return {};
  // Every value that would be stored, now that the kind is known.
  for (const QString& line : parsed.Lines)
    if (Split(line, name, value) && !Is(name, kConfig) && !Is(name, kEngine) &&
        !ValueFits(name, value, parsed.Bridged))
      return {};
  parsed.Valid = true;
  return parsed;
}

void ApplyConnectionText(TKQConnection& profile, const TParsedConnectionText& text, bool pasteName,
                         const QStringList& keptEngines, const TSessionLookup& known) {
  // The values are not checked again below, so an invalid result must stop here, before the kind
  // is changed.
  if (!text.Valid)
    return;
  profile.Kind = text.Bridged ? dllBridge : dllLocal;
  if (pasteName && text.HasName)
    profile.Name = text.Name;
  // Points to the session that the following lines belong to; null while they are to be skipped.
  TKQSessionConfig* config = nullptr;
  bool optional = false;
  QString name;
  QString value;
  for (const QString& line : text.Lines) {
    if (!Split(line, name, value))
      continue;
    if (Is(name, kEngine)) {
      // Reset first, so that the lines of an unknown or unwanted session do not land in the one
      // before it.
      config = nullptr;
      const std::optional<TConnectionSession> session = known ? known(value) : std::nullopt;
      if (session && keptEngines.contains(session->ID)) {
        config = SessionConfig(profile, *session);
        optional = IsOptionalSession(*session);
        // Clearing makes a missing line mean an empty value. ConnectionText relies on this when it
        // leaves out an empty "PrefBroadcast".
        ClearEndpoints(*config, text.Bridged);
      }
      continue;
    }
    if (!config)
      continue;
    if (Is(name, kEnabled)) {
      // The two main sessions have no switch in the text, so an "Enabled" line under them is
      // ignored.
      if (optional) {
        bool ok = false;
        // "0" disables and "2" enables; "99999999999" passes the length check but overflows int,
        // so it disables.
        const int number = value.toInt(&ok);
        config->Enabled = ok && number != 0;
      }
    } else if (text.Bridged) {
      if (Is(name, kHost))
        config->Bridge.Hosts = value;
      else if (Is(name, kServer))
        config->Bridge.Server = value;
    } else if (Is(name, kBroadcast)) {
      config->LOKT.Broadcast = value;
    } else if (Is(name, kPrefBroadcast)) {
      config->LOKT.PrefBroadcast = value;
    } else if (Is(name, kServer)) {
      config->LOKT.Server = value;
    } else if (Is(name, kService)) {
      config->LOKT.Service = value;
    }
  }
}

std::optional<TConnectionSession> FindProviderSession(const QString& id) {
  const TConnectionSessionProvider& provider = ConnectionSessionProvider();
  if (!provider)
    return std::nullopt;
  // The provider's result is a temporary that lives until the loop ends, so the session found is
  // returned as a copy.
  for (const TConnectionSession& session : provider().Sessions)
    if (session.ID.compare(id, Qt::CaseInsensitive) == 0)
      return session;
  return std::nullopt;
}
