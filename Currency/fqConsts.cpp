/*
 * Fills the shared table of message texts with this edition's English defaults, a key and a text
 * at a time, leaving alone those that already have one.
 */
#include "Currency/fqConsts.h"

#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QString>

void RegisterCurrencyConsts() {
  // The texts are stored with their format marks (%s, %d, %.4f) and \r line breaks untouched;
  // nothing here fills them in. A changed mark must therefore still fit the arguments given where
  // the key is used.
  static const std::pair<const char*, const char*> kTexts[] = {
      {"ConfirmOrderSWAP", "SWAP order"},
      {"ConfirmNegdeal", "negdeal / OTC negdeal"},
      {"ConfirmNegdealSWAP", "SWAP negdeal"},
      {"ConfirmWdNegdeal", "withdraw negdeal #%s"},
      {"ConfirmWdNegdeals", "withdraw negdeals"},
      {"ConfirmWdOwnNegdeals", "withdraw all own negdeals"},
      {"ConfirmWdSecNegdeals", "withdraw negdeals by security"},
      {"ConfirmWdSentNegdeals", "WITHDRAW NEGDEALS OF ALL USERS OF THE FIRM"},
      {"ConfirmWdRecvNegdeals", "reject all received negdeals"},
      {"ConfirmWdNegdealPkt", "withdraw %d %[negdeal;negdeals]"},
      {"ConfirmNegdealReject", "reject negdeal #%s"},
      {"ConfirmNegdealsReject", "reject negdeals"},
      {"ConfirmNegdealRejectPkt", "reject %d %[negdeal;negdeals]"},
      {"ConfirmNegdealComplex", "complex negdeal"},
      {"ConfirmNegdealSWAPComplex", "SWAP complex negdeal"},
      {"ConfirmRiskTransfer", "risk transfer order"},
      {"ConfirmTransfer", "transfer order"},
      {"ConfirmTransferComplex", "complex transfer order"},
      {"ConfirmTransferWd", "withdraw transfer order #%s"},
      {"ConfirmWdAllTEOrders", "WITHDRAW ALL ORDERS ON THE MARKET"},
      {"ConfirmWdAllTENegdeals", "WITHDRAW ALL NEGDEALS ON THE MARKET"},
      {"PktSwapOrders", "SWAP Orders"},
      {"PktNegdeals", "Negdeals / OTC Negdeals"},
      {"PktSwapNegdeals", "SWAP Negdeals"},
      {"PktTransfers", "Transfers"},
      {"DAutionCancelled",
       "The beginning of the Discrete Auction has not been confirmed. Event has been cancelled."},
      {"ValidationQuantityError",
       "You enter REGULAR order with quantity %s %s\r\rAre you sure to enter order?"},
      {"PriceOutOfRiskRange", "Order price is out of risk range: %.4f - %.4f"},
      {"OneNegdealFailedMsg", "Can't get info for negdeal #%s"},
      {"OneNegdealFailedText",
       "Perhaps, you've been excluded from partner list by the negdeal owner"},
  };
  TConsts& consts = TConsts::Instance();
  for (const auto& [key, text] : kTexts) {
    // Key and text are both read as Latin-1, one byte to a character, so a UTF-8 letter outside
    // ASCII added to the table would come out as several wrong characters.
    const QString name = QString::fromLatin1(key);
    // An empty default counts as none: a key registered earlier with an empty text takes the one
    // from this table.
    if (consts.Default(name).isEmpty())
      consts.SetValue(name, QString::fromLatin1(text));
  }
}
