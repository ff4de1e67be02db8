/*
 * Decides which negotiated-deal commands are enabled and adjusts the parameters those commands
 * start from. The enabling half is a table from handler name to a rule over the sender's name and
 * a TNegdealSnapshot; NegdealUpdateEnabled() looks the rule up and runs it. The other half edits a
 * TRvsParams in place, mostly by deleting filters that do not apply to the user or the window.
 * Nothing here reads a window or the session: rights, board methods and firms come in as
 * arguments, so the result is only as fresh as the snapshot or values the caller passes.
 */
#include "Currency/fqNegdealRules.h"

#include "Core/MainForm/zoBaseMainFormRules.h"
#include "Platform/Rtl/SameText.h"
#include "Platform/Rtl/Win1251Text.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <algorithm>
#include <map>

namespace {

const QString kNegdeals = QStringLiteral("Negdeals");
const QString kSentNegdeals = QStringLiteral("SentNegdeals");
const QString kReceivedNegdeals = QStringLiteral("ReceivedNegdeals");
const QString kCbAuctNegdeals = QStringLiteral("CbAuctNegdeals");
const QString kNegdealbook = QStringLiteral("Negdealbook");
// Compared with the sender's name in NegdealbookRule(), unlike its neighbours, which are compared
// with the window code.
const QString kNegdealbookAgg = QStringLiteral("NegdealbookAgg");
const QString kBestNegdealBook = QStringLiteral("BestNegdealBook");
const QString kOrderbook = QStringLiteral("Orderbook");
const QString kSecs = QStringLiteral("Secs");
const QString kFoundSecurities = QStringLiteral("FoundSecurities");

bool OneOf(const QString& code, std::initializer_list<const char*> codes) {
  return std::any_of(codes.begin(), codes.end(),
                     [&code](const char* c) { return SameIdentifier(code, QLatin1String(c)); });
}

// Both marks are required: the security must be found and the selection must be a single record.
// The port derives them from the current row and the number of selected rows.
bool SingleStoreSecurity(const TNegdealSnapshot& s) {
  return s.Source.Contains(ssFoundInRvs) && s.Source.Contains(ssSingleRec);
}

bool SecuritiesWindow(const TNegdealSnapshot& s) {
  return SameIdentifier(s.Code, kSecs) || SameIdentifier(s.Code, kFoundSecurities);
}

// The same three codes are listed in IsSentNegdealsWindow(); a window added to one list belongs in
// the other too.
bool SentGroup(const TNegdealSnapshot& s) {
  return SameIdentifier(s.Code, kSentNegdeals) || SameIdentifier(s.Code, kNegdeals) ||
         SameIdentifier(s.Code, kCbAuctNegdeals);
}

bool Received(const TNegdealSnapshot& s) {
  return SameIdentifier(s.Code, kReceivedNegdeals);
}

// An order book counts as a source of negotiated deals only when the snapshot marks it as over the
// counter.
bool OtcBook(const TNegdealSnapshot& s) {
  return SameIdentifier(s.Code, kOrderbook) && s.Otct;
}

// Looks at the current row's board. With no current row or no board OrderMethods is 0 and the
// answer is false.
bool AllowsNegdeals(const TNegdealSnapshot& s) {
  return (s.OrderMethods & kNegdealMethod) != 0;
}

// Wider than the test for accepting, which takes only status O.
bool Withdrawable(const TNegdealSnapshot& s) {
  return s.Status == u"O" || s.Status == u"T";
}

bool AnyBoardIn(const TNegdealSnapshot& s, std::initializer_list<const char*> boards) {
  // One listed board among the window's boards is enough. A window without boards matches nothing,
  // so the lists in FromToolbar() do not block it.
  return std::any_of(s.Boards.begin(), s.Boards.end(),
                     [&boards](const QString& board) { return OneOf(board, boards); });
}

// Received deals are answered through the auction packet while an auction runs.
bool AuctionRule(bool enabled, const TNegdealSnapshot& s) {
  // Blocks only when both hold: the packet dialog exists and an auction runs. Without the dialog
  // the single-deal commands stay enabled during the auction, since there is no other way offered
  // here to answer.
  return enabled && !(s.AuctionPacketAvailable && s.AuctionRunning);
}

bool FromToolbar(const QString& sender, const TNegdealSnapshot& s) {
  const bool swap = SameIdentifier(sender, QStringLiteral("NegdealSwapToolbar"));
  const bool window =
      s.BrowserActive && ((SecuritiesWindow(s) && SingleStoreSecurity(s) && AllowsNegdeals(s)) ||
                          SameIdentifier(s.Code, kNegdealbook) || OtcBook(s));
  // Pairs the button with the instrument type: the swap button needs type W, the other button any
  // type but W. With type C the swap button gives false != true and is refused, while the plain
  // one goes on to the board checks.
  if (!window || (s.InstrType == u'W') != swap)
    return false;
  // These boards are closed to both buttons; the lists below depend on the kind. On FIXN, for
  // example, the plain button stays enabled and the swap button does not.
  if (AnyBoardIn(s, {"WAPS", "RFSM", "FIXS"}))
    return false;
  if (swap)
    return !AnyBoardIn(s, {"OTCT", "OTCF", "FIXS", "FIXN", "FIXT", "WAPS", "WAPN", "SPEC", "SDBP",
                           "CPCL", "OTCL", "SETL"});
  return !AnyBoardIn(s, {"CPCL", "OTCL"});
}

bool NegdealbookRule(const QString& sender, const TNegdealSnapshot& s) {
  const bool window =
      s.MMStatsWindow ||
      OneOf(s.Code, {"Secs", "FoundSecurities", "Negdeals", "SentNegdeals", "ReceivedNegdeals",
                     "Trades", "SecTrades", "RiskTrades", "BestNegdealBook", "AllTrades",
                     "AuctStats", "CbAuctions", "CbAuctNegdeals", "CbAuctOrders"});
  // The last comparison splits the boards between two commands: NegdealbookAgg is enabled only
  // where NoCcpCbAuctionsBoard is set, and a different sender only where it is not. For one row at
  // most one of the two books can be opened.
  return window && SingleStoreSecurity(s) && AllowsNegdeals(s) &&
         (s.OrderMethods & kNegdealBookMethods) != 0 &&
         SameIdentifier(sender, kNegdealbookAgg) == s.NoCcpCbAuctionsBoard;
}

using TRule = bool (*)(const QString& sender, const TNegdealSnapshot& s);

// Built once on first use. The keys must equal the handler names exactly, since the lookup is a
// plain map search. The lambdas capture nothing, which is what lets them convert to the TRule
// function pointer.
const std::map<QString, TRule>& UpdateRules() {
  static const std::map<QString, TRule> kRules = {
      {QStringLiteral("NegdealFromToolbarUpdate"), &FromToolbar},
      {QStringLiteral("NegdealBuyUpdate"),
       [](const QString&, const TNegdealSnapshot& s) {
         // Uses the board of the window's parameters and not the current row's, so a book without
         // rows can still start a deal.
         return s.BrowserActive && (SameIdentifier(s.Code, kNegdealbook) || OtcBook(s)) &&
                (s.ContextBoardMethods & kNegdealMethod) != 0;
       }},
      {QStringLiteral("NegdealbookUpdate"), &NegdealbookRule},
      {QStringLiteral("NegdealbookAcceptUpdate"),
       [](const QString&, const TNegdealSnapshot& s) {
         // Selected is also 1 when nothing is marked and there is a current row.
         return s.BrowserActive && SameIdentifier(s.Code, kNegdealbook) && s.Selected == 1;
       }},
      {QStringLiteral("NegdealWdNBUpdate"),
       [](const QString&, const TNegdealSnapshot& s) {
         // The check for a non-empty firm matters: without it a blank firm would equal the blank
         // SessionFirm of a missing session and enable the withdrawal.
         return s.BrowserActive && SameIdentifier(s.Code, kNegdealbook) && s.HasCurrent &&
                s.HasFirmId && !s.FirmId.isEmpty() && s.FirmId == s.SessionFirm;
       }},
      {QStringLiteral("NegdealWdUpdate"),
       [](const QString&, const TNegdealSnapshot& s) {
         // Three ways in, each for a single found security: a securities window whose board allows
         // negotiated deals, a sent deal with status O or T, or the deal book, where neither
         // status nor methods are asked.
         return SingleStoreSecurity(s) &&
                ((SecuritiesWindow(s) && AllowsNegdeals(s)) || (SentGroup(s) && Withdrawable(s)) ||
                 SameIdentifier(s.Code, kNegdealbook));
       }},
      // Editing withdraws the deal first: without the dialog that enters it again nothing
      // may be withdrawn.
      {QStringLiteral("NegdealEditUpdate"),
       [](const QString&, const TNegdealSnapshot& s) {
         return SentGroup(s) && s.Selected == 1 && AllowsNegdeals(s) && Withdrawable(s) &&
                s.EditDialogAvailable;
       }},
      {QStringLiteral("NegdealCopyUpdate"),
       [](const QString&, const TNegdealSnapshot& s) {
         // No status test, unlike editing: a deal whose status is neither O nor T can still be
         // copied.
         return SentGroup(s) && s.Selected == 1 && AllowsNegdeals(s);
       }},
      {QStringLiteral("NegdealWdPktUpdate"),
       [](const QString&, const TNegdealSnapshot& s) { return SentGroup(s) && s.Selected > 1; }},
      {QStringLiteral("NegdealWdOwnUpdate"),
       [](const QString& sender, const TNegdealSnapshot& s) {
         // The sent windows enable it for whichever command asks; the two books only for the
         // withdrawal by condition.
         return SentGroup(s) || (SameIdentifier(sender, QStringLiteral("NegdealWdCondition")) &&
                                 (SameIdentifier(s.Code, kNegdealbook) || OtcBook(s)));
       }},
      {QStringLiteral("NegdealWdSentUpdate"),
       [](const QString& sender, const TNegdealSnapshot& s) {
         // One handler serves two groups of windows. The sender NegdealWdRecv is judged by the
         // received deals and the running auction, other senders by the sent deals alone.
         if (SameIdentifier(sender, QStringLiteral("NegdealWdRecv")))
           return AuctionRule(Received(s), s);
         return SentGroup(s);
       }},
      {QStringLiteral("NegdealAcceptUpdate"),
       [](const QString&, const TNegdealSnapshot& s) {
         // Status O only: a deal with status T can be withdrawn by its sender but not accepted
         // here.
         return AuctionRule(Received(s) && s.Selected == 1 && AllowsNegdeals(s) && s.Status == u"O",
                            s);
       }},
      {QStringLiteral("NegdealRejectConditionUpdate"),
       [](const QString&, const TNegdealSnapshot& s) { return AuctionRule(Received(s), s); }},
      {QStringLiteral("NegdealRejectPktUpdate"),
       [](const QString&, const TNegdealSnapshot& s) {
         return AuctionRule(Received(s) && s.Selected > 1, s);
       }},
      {QStringLiteral("AcceptPacketUpdate"),
       [](const QString&, const TNegdealSnapshot& s) {
         // One row is enough here, while the packet rejection above needs at least two.
         return AuctionRule(Received(s) && s.Selected >= 1, s);
       }},
      {QStringLiteral("AuctionPacketUpdate"),
       [](const QString&, const TNegdealSnapshot& s) {
         // On a board with NoCcpCbAuctionsBoard set the packet needs a running auction; on other
         // boards a current row and the registered dialog suffice.
         return s.BrowserActive && s.HasCurrent && s.AuctionPacketAvailable &&
                (!s.NoCcpCbAuctionsBoard || s.AuctionRunning);
       }},
  };
  return kRules;
}

// A missing, empty or null parameter reads as an empty string. The text is not trimmed;
// ApplyBasePriceRule() trims it itself.
QString ParamText(const TRvsParams& params, const QString& name) {
  const TRvsParam* param = params.Find(name);
  if (!param || param->Value().IsEmpty() || param->Value().IsNull())
    return QString();
  return param->Value().AsString();
}

// A deal number as the exchange writes it; nothing for an empty or non-numeric value.
std::optional<int64_t> DealNumber(const Variant& value) {
  if (value.IsEmpty() || value.IsNull())
    return std::nullopt;
  bool ok = false;
  // The whole trimmed text must be a number that fits 64 bits: " 123 " gives 123, while "12a" or a
  // longer number than fits gives nothing.
  const int64_t number = value.AsString().trimmed().toLongLong(&ok);
  if (!ok)
    return std::nullopt;
  return number;
}

} // namespace

// Taken from the rule table, so a new rule is listed without a change here. The order is that of
// the map's sorted keys.
const QStringList& NegdealUpdateHandlerNames() {
  static const QStringList kNames = [] {
    QStringList names;
    for (const auto& [name, rule] : UpdateRules())
      names << name;
    return names;
  }();
  return kNames;
}

const QStringList& NegdealActionHandlerNames() {
  static const QStringList kNames = [] {
    QStringList names = NegdealUpdateHandlerNames();
    // Unlike the update names, the execute and prepare names are listed by hand and must be
    // extended with each new handler.
    names << QStringLiteral("NegdealExecute") << QStringLiteral("NegdealEditExecute")
          << QStringLiteral("NegdealCopyExecute") << QStringLiteral("NegdealAcceptExecute")
          << QStringLiteral("NegdealCpEditExecute") << QStringLiteral("NegdealbookAcceptExecute")
          << QStringLiteral("NegdealWdExecute") << QStringLiteral("NegdealRejectExecute")
          << QStringLiteral("NegdealWdOwnExecute") << QStringLiteral("NegdealWdSentExecute")
          << QStringLiteral("NegdealWdConditionExecute") << QStringLiteral("NegdealWdPktExecute")
          << QStringLiteral("NegdealComplexExecute") << QStringLiteral("NegdealSwapComplexExecute")
          << QStringLiteral("NegdealComplexCPExecute")
          << QStringLiteral("NegdealSwapComplexCPExecute")
          << QStringLiteral("AuctionPacketExecute");
    names << QStringLiteral("NegdealWdPrepare") << QStringLiteral("NegdealRejectPrepare")
          << QStringLiteral("NegdealWdConditionPrepare") << QStringLiteral("NegdealWdNBPrepare")
          << QStringLiteral("NegdealWdOwnPrepare") << QStringLiteral("NegdealbookPrepare")
          << QStringLiteral("NegdealCopyPrepare") << QStringLiteral("NegdealAcceptPrepare")
          << QStringLiteral("ReceivedNegdealsPrepare") << QStringLiteral("SentNegdealsPrepare");
    return names;
  }();
  return kNames;
}

bool NegdealUpdateEnabled(const QString& handler, const QString& sender,
                          const TNegdealSnapshot& s) {
  const auto& rules = UpdateRules();
  const auto found = rules.find(handler);
  // An unknown handler name is disabled, not an error.
  return found != rules.end() && found->second(sender, s);
}

const QString& NegdealToAll() {
  // The exchange knows the addressee by these Windows-1251 bytes: "*Всем".
  static const QString kToAll = Win1251ToString("*\xC2\xF1\xE5\xEC");
  return kToAll;
}

void SetDefaultCounterparty(TRvsParams& params, const QString& name, bool force,
                            uint32_t boardMethods, bool otcBoard, const QString& clearingHouse) {
  const QString value = ParamText(params, name);
  // An empty counterparty is filled without asking the board; the board tests below guard only the
  // replacement of a value already there.
  if (value.isEmpty()) {
    params.Put(name, Variant(NegdealToAll()));
    return;
  }
  // A filled value is replaced only when it is the clearing house or the caller forces it. A firm
  // "F1" with force false stays as it is.
  if (value != clearingHouse && !force)
    return;
  // Even then the replacement needs a board that is not over the counter and has
  // kNegdealToAllMethod; otherwise the existing counterparty remains.
  if (otcBoard || (boardMethods & kNegdealToAllMethod) == 0)
    return;
  params.Put(name, Variant(NegdealToAll()));
}

// Sends BASEPRICE only when it says something the security does not already say.
void ApplyBasePriceRule(TRvsParams& params, const Variant& securityBasePrice) {
  const QString name = QStringLiteral("BASEPRICE");
  const QString text = ParamText(params, name).trimmed();
  if (!params.Find(name))
    return;
  // The parameter exists but is blank, so it is removed instead of being sent empty.
  if (text.isEmpty()) {
    params.Delete(name);
    return;
  }
  TFixed dealPrice;
  if (!TryStrToFixed(text, dealPrice))
    return; // not a price: the server refuses it with its own message
  TFixed securityPrice;
  const QString securityText = securityBasePrice.IsEmpty() || securityBasePrice.IsNull()
                                   ? QString()
                                   : securityBasePrice.AsString().trimmed();
  // A missing or unreadable price of the security counts as zero. A deal price of 0 is then
  // dropped as equal, while a deal price of 5 is kept.
  if (securityText.isEmpty() || !TryStrToFixed(securityText, securityPrice))
    securityPrice = TFixed::Zero();
  // The parsed prices are compared, not their texts.
  if (dealPrice == securityPrice)
    params.Delete(name);
}

void NegdealWdPrepareParams(TRvsParams& params, bool wdAllRight) {
  // With the right to withdraw everything the sent-or-received filter would only narrow the
  // request.
  if (wdAllRight)
    params.Delete(QStringLiteral("SENTRECV"));
}

void NegdealWdConditionPrepareParams(TRvsParams& params, bool wdAllRight, bool administrator,
                                     uint32_t userType) {
  // The two branches leave different filters: with the right FIRMID stays and the user filter
  // goes, without it USERID stays and the firm filter goes.
  if (wdAllRight) {
    params.Delete(QStringLiteral("USERID"));
    params.Delete(QStringLiteral("SENTRECV"));
  } else {
    params.Delete(QStringLiteral("FIRMID"));
  }
  // Runs after the branches, so it receives the parameters already trimmed, with USERID gone when
  // wdAllRight holds.
  PrepareTraderWithdrawParams(params, QStringLiteral("USERID"), administrator, userType);
}

void NegdealbookPrepareParams(TRvsParams& params, const QString& activeCode) {
  // The settle code narrows the book only when it is opened from the best-deal window; from
  // elsewhere the book covers all settle codes.
  if (!SameIdentifier(activeCode, kBestNegdealBook))
    params.Delete(QStringLiteral("SETTLECODE"));
}

// Three outcomes: an administrator loses the counterparty filter, a user without the auction
// packet keeps the parameters untouched, and a user with it gets a list of firms. For session firm
// A and pseudo firms P1 and P2 the filter becomes CPFIRMID among A, P1, P2, with the sender other
// than A.
void ReceivedNegdealsPrepareParams(TRvsParams& params, bool administrator,
                                   bool auctionPacketAvailable, const QString& sessionFirm,
                                   const QStringList& pseudoFirms) {
  if (administrator) {
    params.Delete(QStringLiteral("CPFIRMID"));
    return;
  }
  if (!auctionPacketAvailable)
    return;
  TRvsParam* cpFirm = params.Need(QStringLiteral("CPFIRMID"));
  TRvsValues values(nullptr);
  values.Add()->SetValue(Variant(sessionFirm));
  for (const QString& firm : pseudoFirms)
    values.Add()->SetValue(Variant(firm));
  cpFirm->SetItems(values);
  // The semicolon is part of one parameter name. SentNegdealsPrepareParams() deletes the parameter
  // by this same text, so the two must stay equal.
  TRvsParam* sender = params.Put(QStringLiteral("FROMFIRMID;FIRMID"), Variant(sessionFirm));
  // Turns the value from a match into an exclusion, which keeps the firm's own sent deals out of
  // the received list.
  sender->SetRelation(prNE);
}

void SentNegdealsPrepareParams(TRvsParams& params, bool administrator) {
  if (administrator)
    params.Delete(QStringLiteral("FROMFIRMID;FIRMID"));
}

QChar NegdealRequestedKind(const QString& sender) {
  if (SameIdentifier(sender, QStringLiteral("NegdealSwapMenu")) ||
      SameIdentifier(sender, QStringLiteral("NegdealSwapToolbar")))
    return QLatin1Char('W');
  if (SameIdentifier(sender, QStringLiteral("NegdealFromMenu")) ||
      SameIdentifier(sender, QStringLiteral("NegdealFromToolbar")))
    return QLatin1Char('C');
  // The kind is left open; PrepareNewNegdeal() settles it by the instrument type when the deal
  // starts from a security.
  return QLatin1Char('?');
}

QChar PrepareNewNegdeal(TRvsParams& params, QChar requested, const TNegdealSnapshot& s) {
  const bool fromSecurity = s.BrowserActive && (SameIdentifier(s.Code, kNegdealbook) ||
                                                SameIdentifier(s.Code, kOrderbook) ||
                                                (SecuritiesWindow(s) && AllowsNegdeals(s)));
  // The row at hand does not describe a tradable security, so none of its fields may reach the new
  // deal. The kind is returned as requested and can still be '?'.
  if (!fromSecurity) {
    params.Clear();
    return requested;
  }
  QChar kind = requested;
  // Must come before the comparison below, so that an open request takes the window's type and
  // never counts as a mismatch.
  if (kind == u'?')
    kind = s.InstrType;
  // A swap started from a plain instrument, or the reverse, keeps nothing of the row: requested W
  // with type C clears the parameters and returns W. When the kinds agree the row is kept, but
  // from a securities window without its settle code; the books keep theirs.
  if ((kind == u'W') != (s.InstrType == u'W'))
    params.Clear();
  else if (SecuritiesWindow(s))
    params.Delete(QStringLiteral("SETTLECODE"));
  return kind;
}

// With hasStatus false the status is not looked at and each row with a readable number counts.
// With it true, rows 7 (O), 3 (O) and 5 (T) give 3, 7. Duplicate numbers are kept, and the result
// may be empty.
std::vector<int64_t> ActiveDealNumbers(const std::vector<TNegdealRow>& rows, bool hasStatus) {
  std::vector<int64_t> numbers;
  numbers.reserve(rows.size());
  for (const TNegdealRow& row : rows) {
    if (hasStatus && row.value(QStringLiteral("STATUS")).AsString() != u"O")
      continue;
    if (const auto number = DealNumber(row.value(QStringLiteral("DEALNO"))))
      numbers.push_back(*number);
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

bool IsSentNegdealsWindow(const QString& code) {
  return OneOf(code, {"Negdeals", "SentNegdeals", "CbAuctNegdeals"});
}

// Tells from which windows the packet keeps the parameters it was given.
bool AuctionPacketKeepsParams(const QString& code) {
  return OneOf(code, {"ReceivedNegdeals", "AuctStats", "CbAuctions", "CbAuctOrders",
                      "CbAuctNegdeals", "NegdealbookAgg"});
}

// Gives the handlers the same reading as the rules here, so a missing and a null parameter look
// alike to both.
QString NegdealParamText(const TRvsParams& params, const QString& name) {
  return ParamText(params, name);
}

std::optional<int64_t> NegdealNumber(const Variant& value) {
  return DealNumber(value);
}

void NegdealTraderWithdrawParams(TRvsParams& params, const QString& name, bool administrator,
                                 uint32_t userType) {
  PrepareTraderWithdrawParams(params, name, administrator, userType);
}
