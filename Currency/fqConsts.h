#pragma once
// The currency edition's keyed message texts: their English defaults, which the edition's
// language pack (section "Consts") translates; and the built-in firm codes.

#include <QString>

// Registers the defaults once; a key that has a default already keeps it.
void RegisterCurrencyConsts();

// The built-in firm codes of the currency market (exchange members, not secrets).
// The clearing house: sole counterparty on the over-the-counter boards, and the special user
// under which liquidation netting enters orders.
inline QString ClearingHouseFirmID() {
  return QStringLiteral("Vqe000100000");
}
// The account liquidation netting enters orders on.
inline QString LiquidationNettingAccount() {
  return QStringLiteral("Vqe000199999");
}
// The central bank, and the pseudo firm that stands for it on the auction boards.
inline QString CentralBankFirmID() {
  return QStringLiteral("MZ0000200000");
}
inline QString CentralBankPseudoFirmID() {
  return QStringLiteral("*ЦБ");
}
