// A connection profile's clipboard text, which anyone may have put on the clipboard, and the
// first line of a password source: any text is read or refused; what is read and applied to a
// profile fits the profile editor's fields, and the profile's own text reads back to the same
// profile.
//
// Input: one selector byte (bit 0: the bytes are a password source instead), then the text.

#include "fuzz/FuzzSupport.h"

#include "Core/Logon/zoConnectionText.h"
#include "Core/Logon/zoLogonCredentials.h"
#include "Platform/Rtl/Exception.h"

namespace {

const std::vector<TConnectionSession> kSessions = {
    {QStringLiteral("KQ"), QStringLiteral("Trading"), csrPrincipal},
    {QStringLiteral("RE"), QStringLiteral("Clearing"), csrSecondary},
    {QStringLiteral("GW"), QStringLiteral("Gateway"), csrAuxiliary}};

std::optional<TConnectionSession> Known(const QString& id) {
  for (const TConnectionSession& session : kSessions)
    if (session.ID.compare(id, Qt::CaseInsensitive) == 0)
      return session;
  return std::nullopt;
}

bool Plain(const QString& value, qsizetype length) {
  if (value.size() > length)
    return false;
  for (const QChar c : value)
    if (c.category() == QChar::Other_Control || c == u'\n')
      return false;
  return true;
}

void CheckFits(TKQConnection& profile) {
  fuzz::Expect(Plain(profile.Name, 30), "a name that does not fit its edit");
  for (const TConnectionSession& session : kSessions) {
    TKQSessionConfig* config = SessionConfig(profile, session);
    fuzz::Expect(Plain(config->LOKT.Server, 32) && Plain(config->LOKT.Service, 32) &&
                     Plain(config->LOKT.Broadcast, 1024) &&
                     Plain(config->LOKT.PrefBroadcast, 255) && Plain(config->Bridge.Hosts, 1024) &&
                     Plain(config->Bridge.Server, 32),
                 "an endpoint that does not fit its edit");
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TInput input(data, size);
  if ((input.Selector & 1) != 0) {
    try {
      const QString line = FirstPasswordLine(input.Bytes(), QStringLiteral("input"));
      fuzz::Expect(!line.contains(u'\n') && !line.contains(u'\r') && !line.contains(QChar(0)),
                   "a line end or NUL in the password");
    } catch (const Exception& e) {
      fuzz::Expect(e.Message().contains(QStringLiteral("input")), "a refusal without its source");
    }
    return 0;
  }
  const TParsedConnectionText parsed = ParseConnectionText(input.Utf8(), Known);
  if (!parsed.Valid)
    return 0;
  fuzz::Expect(!parsed.Engines.isEmpty(), "a valid text without a session");
  TKQConnection profile;
  ApplyConnectionText(profile, parsed, true, parsed.Engines, Known);
  CheckFits(profile);
  // The profile's own text reads back to the same profile.
  const QString text = ConnectionText(profile, kSessions);
  const TParsedConnectionText again = ParseConnectionText(text, Known);
  fuzz::Expect(again.Valid, "the profile's own text is refused");
  TKQConnection copy;
  ApplyConnectionText(copy, again, true, again.Engines, Known);
  fuzz::Expect(ConnectionText(copy, kSessions) == text, "the text does not read back");
  return 0;
}
