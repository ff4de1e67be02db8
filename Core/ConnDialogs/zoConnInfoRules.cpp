/*
 * Decides what the connection status line says, without touching a widget. ConnectionInfoView
 * first derives a status from the statistics result, the property bits and the channel state, then
 * picks colour, icon and prompt from that status. ShowCertsEnabled later reads the same view to
 * decide on the certificates button. The numeric order of TConnectionStatus matters here, as it
 * indexes both the prompts and the fallback names.
 */
#include "Core/ConnDialogs/zoConnInfoRules.h"

#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/Win1251Text.h"

#include <cstring>

namespace {

constexpr uint32_t kDarkRed = 0xFF800000;
constexpr uint32_t kGrey = 0xFF808080;

const char* StatusIdentifier(TConnectionStatus status) {
  // Indexed by the enum's value, so the names must stay in the order of TConnectionStatus.
  static const char* const kNames[] = {"csError", "csReconnecting", "csNotSecure", "csSecure",
                                       "csSecureErrors"};
  return kNames[status];
}

} // namespace

TConnInfoTexts TConnInfoTexts::English() {
  TConnInfoTexts texts;
  texts.Prompts = {QStringLiteral("No connection"),
                   QStringLiteral("Reconnecting to server..."),
                   QStringLiteral("Non-secure connection"),
                   QStringLiteral("Secure connection"),
                   QStringLiteral("Server certificate is not valid"),
                   QStringLiteral("Server certificate is revoked"),
                   QStringLiteral("Server certificate is expired")};
  return texts;
}

QString StatsServerName(const TJxtConnStats& stats) {
  // The name may fill the whole array with no closing zero, so the search for the end is bounded
  // by the array's size.
  const size_t length = strnlen(stats.ServerName, sizeof(stats.ServerName));
  const QString name = Win1251ToString(QByteArrayView(stats.ServerName, qsizetype(length)));
  return name.trimmed().isEmpty() ? QStringLiteral("TARVO Bridge") : name;
}

TConnInfoView ConnectionInfoView(const TConnInfoFacts& facts, const TConnInfoTexts& texts) {
  TConnInfoView view;
  const bool bridge = facts.DllKind == dllBridge;
  if (facts.StatsResult == 0) {
    // The order of the tests sets the precedence: a reconnecting channel is reported as such even
    // if the encrypted bit is set. Encryption alone is not enough for csSecure; the channel state
    // must be mchSecure as well.
    const uint32_t properties = facts.Stats.Properties;
    if (properties & kStatsReconnecting)
      view.Status = csReconnecting;
    else if (!(properties & kStatsEncrypted))
      view.Status = csNotSecure;
    else if (facts.Channel == mchSecure)
      view.Status = csSecure;
    else
      view.Status = csSecureErrors;
    view.Signed = (properties & kStatsSigned) != 0;
    view.ServerName = StatsServerName(facts.Stats);
    if (facts.TestSystem && facts.DllKind == dllLocal)
      view.ServerName = Format(QStringLiteral("%s (%s)"), view.ServerName, texts.TestVersion);
  } else {
    view.Status = csError;
    // Without statistics there is no server name, so the session's own name goes into the
    // template, which is first fitted to the name's gender.
    view.ServerName = Format(Genderize(texts.UnknownServer, facts.NameGender), facts.SessionName);
  }

  switch (view.Status) {
  case csError:
    view.PromptColor = kDarkRed;
    view.Icon = TConnInfoIcon::Error;
    break;
  case csReconnecting:
    view.PromptColor = kDarkRed;
    view.Icon = TConnInfoIcon::Warning;
    break;
  case csNotSecure:
    // An unencrypted channel is a warning only for a bridge session; for other kinds it is shown
    // in grey as plain information.
    view.PromptColor = bridge ? kDarkRed : kGrey;
    view.Icon = bridge ? TConnInfoIcon::LockOpen : TConnInfoIcon::Information;
    break;
  case csSecure:
    view.PromptColor = kGrey;
    view.Icon = bridge ? TConnInfoIcon::LockClosed : TConnInfoIcon::Information;
    break;
  case csSecureErrors:
    view.PromptColor = bridge ? kDarkRed : kGrey;
    view.Icon = bridge ? TConnInfoIcon::LockOpen : TConnInfoIcon::Warning;
    break;
  }

  // The first four statuses are their own prompt index, 0 to 3. For csSecureErrors the channel
  // state chooses among the certificate prompts: a channel value of 1 gives 4 + 1 - 1 = 4, "Server
  // certificate is not valid", and 3 gives 6, "Server certificate is expired".
  int index = int(view.Status);
  if (view.Status == csSecureErrors)
    index = 4 + int(facts.Channel) - 1;
  // A translation with too few lines leaves the index out of range; the status identifier, such as
  // "csSecure", is then shown instead.
  QString prompt = index >= 0 && index < texts.Prompts.size()
                       ? texts.Prompts.at(index)
                       : QString::fromLatin1(StatusIdentifier(view.Status));
  if (view.Signed)
    prompt = Format(QStringLiteral("%s, %s"), prompt, texts.DigitallySigned);
  // One reason at most is added. For a session that is not the master, missing settings take
  // precedence over the error message: "No connection: Connection is not configured".
  if (view.Status == csError) {
    if (!facts.IsMaster && !facts.ConnectParamsConfigured)
      prompt += QStringLiteral(": ") + texts.NotConfigured;
    else if (!facts.ErrorMessage.isEmpty())
      prompt += QStringLiteral(": ") + facts.ErrorMessage;
  }
  view.Prompt = prompt;
  return view;
}

bool ShowCertsEnabled(bool bound, TJxtSrlDllType dllKind, bool connected, bool connectAttempted,
                      const TConnInfoView& view) {
  // A signed channel is enough even when it is not encrypted.
  return bound && dllKind == dllBridge && connected && connectAttempted &&
         (view.Status == csSecure || view.Status == csSecureErrors || view.Signed);
}
