// The administrators' transactions of the currency market: text messages to the market's
// users and the external money limits of the firms' positions.

#include "tools/exchange-sim/SimMarket.h"
#include "tools/exchange-sim/SimMarketText.h"
#include "tools/exchange-sim/SimWire.h"

#include <algorithm>

namespace exsim {

using namespace market_text;

namespace {

// Each Text pairs an English wording with a Russian one, and Say picks by the language of the
// context. A %s has to stand in both wordings, since the handlers fill it with Replace after the
// choice is made.
const Text kNotPermittedMessage{"ERROR: You are not permitted to send messages (371)",
                                "ОШИБКА: Вам не разрешено отправлять сообщения (371)"};
const Text kEmptyMessage{"ERROR: The message has no text (372)",
                         "ОШИБКА: Сообщение не содержит текста (372)"};
const Text kTwoRecipients{"ERROR: A message goes to one user, one firm or one exchange (373)",
                          "ОШИБКА: Сообщение отправляется одному пользователю, одной фирме или "
                          "одной бирже (373)"};
// Shared by the user, firm and exchange checks of SendMessage; the %s takes whichever identifier
// was not found.
const Text kUnknownRecipient{"ERROR: Recipient %s is not known (374)",
                             "ОШИБКА: Получатель %s не найден (374)"};
const Text kMessageSent{"Message %s is sent (170)", "Сообщение %s отправлено (170)"};
const Text kNotPermittedLimit{"ERROR: You are not permitted to set firm limits (375)",
                              "ОШИБКА: Вам не разрешено устанавливать лимиты фирм (375)"};
const Text kUnknownPosition{"ERROR: Firm %s has no such position (376)",
                            "ОШИБКА: У фирмы %s нет такой позиции (376)"};
const Text kLimitBreached{"ERROR: The planned position of firm %s breaks the limit (377)",
                          "ОШИБКА: Плановая позиция фирмы %s нарушает лимит (377)"};
const Text kLimitSet{"The limit of firm %s is set (171)", "Лимит фирмы %s установлен (171)"};

// The %s takes the name of the transaction, so both handlers can use this text.
const Text kBadAdminParams{"ERROR: Invalid parameters of %s (397)",
                           "ОШИБКА: Неверные параметры %s (397)"};

// The roles that administer the market.
bool Administrator(const TransactionContext& context) {
  bool administrator = false;
  // A match with any one of the roles is enough, and the comparison ignores case.
  for (const char* role : {"TECHADMIN", "MAKLER", "CLEARADMIN", "REGMAKLER"})
    administrator |= EqualsNoCase(context.user->role, role);
  return administrator;
}

// A flag parameter: blank takes `blank`; anything but "Y" or "N" is refused (empty result).
std::string Flag(const Message& trans, std::string_view params, std::string_view name,
                 const char* blank) {
  std::string value = ParamText(trans, params, name);
  // The default goes in before the check, so an empty result means a refused value and never a
  // blank one, provided the caller's default is itself "Y" or "N". A lower-case "y" is refused.
  if (value.empty())
    value = blank;
  return value == "Y" || value == "N" ? value : std::string();
}

} // namespace

// Checks the role, the text and the recipient in that order and writes only after all of them
// pass, so a refused message uses up no number. Refusals return kPositive with a text, success
// returns 0.
TransactionReply Market::SendMessage(const Message& trans, std::string_view params,
                                     TransactionContext& context) {
  const std::string& language = *context.language;
  if (!Administrator(context))
    return {kPositive, Say(language, kNotPermittedMessage)};
  const std::string text = ParamText(trans, params, "MESSAGE");
  if (text.empty())
    return {kPositive, Say(language, kEmptyMessage)};
  const std::string user = ParamText(trans, params, "USERIDTO");
  const std::string firm = ParamText(trans, params, "FIRMIDTO");
  const std::string exchange = ParamText(trans, params, "EXCHANGE");
  // Counts the recipients given: a user together with a firm makes 2 and is refused, while 0 is
  // allowed and addresses everyone through TOALL below.
  if (int(!user.empty()) + int(!firm.empty()) + int(!exchange.empty()) > 1)
    return {kPositive, Say(language, kTwoRecipients)};
  if (!user.empty() && !FindRow("USERS", {{"USERID", user}}))
    return {kPositive, Replace(Say(language, kUnknownRecipient), user)};
  if (!firm.empty() && !FindRow("FIRMS", {{"FIRMID", firm}}))
    return {kPositive, Replace(Say(language, kUnknownRecipient), firm)};
  if (!exchange.empty() && !FindRow("EXCHANGES", {{"EXCHANGE", exchange}}))
    return {kPositive, Replace(Say(language, kUnknownRecipient), exchange)};
  Table* messages = FindTable("BCMESSAGES");
  if (!messages)
    return {kPositive, Replace(Say(language, kBadAdminParams), trans.name)};
  // The next number after the highest one the table holds.
  int64_t number = 0;
  // A negative index means the table has no MSGNO output field; the loop then leaves number at 0.
  // With rows numbered 3 and 7 the new message gets 8, and with an empty table 1.
  const int key = messages->message->OutputIndex("MSGNO");
  for (const Row& row : messages->rows)
    if (key >= 0)
      number = std::max(number, ParseFieldNumber(row.cells[static_cast<size_t>(key)]));
  ++number;
  const std::string no = std::to_string(number);
  // At most one recipient is set by now, so TOFIRM can carry either the firm or the exchange
  // without losing one; it stays empty for a message to a user or to all. Any URGENCY other than
  // "U" is stored as "N".
  Upsert(*messages, {{"MSGNO", no},
                     {"MSGTIME", LocalStamp("%H%M%S")},
                     {"FROMUSER", context.user->id},
                     {"URGENCY", ParamText(trans, params, "URGENCY") == "U" ? "Y" : "N"},
                     {"TOALL", user.empty() && firm.empty() && exchange.empty() ? "Y" : "N"},
                     {"TOUSER", user},
                     {"TOFIRM", !firm.empty() ? firm : exchange},
                     {"SENTRECV", "S"},
                     {"MSGTEXT", text}});
  // The reply holds the text, a zero byte and the result field, for number 8 "Message 8 is sent
  // (170)", the zero byte, then "MSGNO=8". The zero must be appended as a char: as the string
  // literal "\0" it would add nothing.
  return {0, Replace(Say(language, kMessageSent), no) + '\0' + "MSGNO=" + no};
}

// Changes the limit of a position that already exists and creates none: the lookup has to succeed
// before anything is written.
TransactionReply Market::SetLimit1(const Message& trans, std::string_view params,
                                   TransactionContext& context) {
  const std::string& language = *context.language;
  if (!Administrator(context))
    return {kPositive, Say(language, kNotPermittedLimit)};
  const std::string firm = ParamText(trans, params, "FIRMID");
  // These four values together identify the position. The same list serves the lookup and the
  // update, so both address the same row.
  const std::vector<std::pair<std::string, std::string>> keys = {
      {"FIRMID", firm},
      {"TAG", ParamText(trans, params, "TAG")},
      {"CURRCODE", ParamText(trans, params, "CURRCODE")},
      {"BANKACCID", ParamText(trans, params, "BANKACCID")}};
  // A blank flag counts as "Y": the limit is in force and may be breached. The check against the
  // planned position therefore runs only when the caller sends ALLOWBREACH as "N".
  const std::string set = Flag(trans, params, "LIMIT1SET", "Y");
  const std::string breach = Flag(trans, params, "ALLOWBREACH", "Y");
  // An empty flag here is one that Flag refused. All four keys are required as well, so a partial
  // key never reaches the lookup.
  if (set.empty() || breach.empty() ||
      std::any_of(keys.begin(), keys.end(), [](const auto& key) { return key.second.empty(); }))
    return {kPositive, Replace(Say(language, kBadAdminParams), trans.name)};
  const std::vector<std::string>* position = FindRow("POSITIONS", keys);
  if (!position)
    return {kPositive, Replace(Say(language, kUnknownPosition), firm)};
  const int64_t limit = ParamNumber(trans, params, "LIMIT1", 2);
  // Without leave to breach, a limit in force must cover what the planned position spends.
  const int64_t planned = ParseFieldNumber(Cell("POSITIONS", *position, "PLANNEDPOS"));
  // A planned position of -500 with a limit of 300 gives -200 and is refused; a limit of 500 gives
  // 0 and passes. When LIMIT1SET is "N" the limit is stored without this check.
  if (breach == "N" && set == "Y" && planned + limit < 0)
    return {kPositive, Replace(Say(language, kLimitBreached), firm)};
  std::vector<std::pair<std::string, std::string>> values = keys;
  values.emplace_back("LIMIT1", Decimal(limit, 2));
  values.emplace_back("LIMIT1SET", set);
  // The table is known to exist, because FindRow has just found a row in it.
  Upsert(*FindTable("POSITIONS"), values);
  return {0, Replace(Say(language, kLimitSet), firm)};
}

} // namespace exsim
