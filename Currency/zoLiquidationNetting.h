#pragma once
// Liquidation netting: a mode of the whole terminal in which orders and negotiated deals are
// entered for one clearing member under the fixed netting user and account. The state lives
// for the process only (never stored): it ends when switched off, when the main window closes
// the dialogs of a closed session, or with the process. GUI thread only.

#include <QString>

class TRvsParams;

class TLiquidationNetting {
 public:
  // Switches netting on for the member `firm` (trimmed) named `firmName`; an empty firm
  // leaves it off.
  static void TurnOn(const QString& firm, const QString& firmName);
  // Switches netting off.
  static void Cancel();
  // Netting is on: a member is chosen.
  static bool Active();
  static const QString& Firm();
  static const QString& FirmName();

  // The special user and the account orders carry while netting (the edition's start-up
  // sets them; the clearing house's by default).
  static void SetNettingUser(const QString& user);
  static void SetNettingAccount(const QString& account);
  static const QString& NettingUser();
  static const QString& NettingAccount();

  // Empty while off; else the keyed text "LiqNettingStatus" of section "LiquidationNetting"
  // ("  [Liquidation Netting. %s %s]") with the member's code and name.
  static QString StatusMessage();
  // While on: USERFIRMID becomes the netting user, ACCOUNT the netting account, CLIENTCODE is
  // unassigned and BROKERREF is "LN//" followed by the member. Nothing changes while off.
  static void UpdateParams(TRvsParams& params);
};
