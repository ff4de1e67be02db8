/*
 * Works out the setup page's rules from the arguments alone: which controls suit the user's facts,
 * and how one turbo timeout follows the other through TGVProfile's choice lists.
 */
#include "Currency/fqSetupDialog.h"

#include "Currency/fqSettings.h"

TSetupVisibility CurrencySetupVisibility(const TSetupFacts& facts) {
  TSetupVisibility v;
  v.DualDialogs = facts.TransactionsAllowed;
  v.ShowQuantityFirstEnabled = facts.DualOrderDialogsChecked;
  v.SeparateNegdeals = facts.Administrator;
  v.LoadAllPositions = facts.Administrator;
  v.ShortFirmID = facts.Administrator;
  v.DoNotHideRecvNegdeals = facts.ReceivedNegdealsAccessible;
  v.SlashInBrokerRef = facts.BrokerRefsAllowed;
  v.TurboMode = facts.OrderbookAccessible;
  // ShowQuantityFirstEnabled is left out because it greys a box rather than showing one.
  const bool anyAdvanced =
      v.DualDialogs || v.DoNotHideRecvNegdeals || v.SlashInBrokerRef || v.TurboMode;
  v.AdvancedPage = anyAdvanced && facts.TransactionsAllowed && facts.CurrencyMarket;
  v.ActionsPage = facts.TransactionsAllowed;
  return v;
}

std::pair<int, int> CoupleTurboTimeouts(int offIndex, int lockIndex, bool offChanged) {
  const int32_t off = TGVProfile::TurboModeTimeoutFromIndex(offIndex);
  const int32_t lock = TGVProfile::TurboModeLockTimeoutFromIndex(lockIndex);
  // 0 is "never": a never on either side couples nothing.
  if (off == 0 || lock == 0)
    return {offIndex, lockIndex};
  // Off moved to 60 s (index 0) with the lock at 300 s (index 3) gives {0, 1}, a lock of 60 s.
  if (offChanged && off < lock)
    return {offIndex, TGVProfile::TurboModeLockTimeoutToIndex(off)};
  // Lock moved to 300 s with off at 60 s gives {2, 3}.
  if (!offChanged && lock > off)
    return {TGVProfile::TurboModeTimeoutToIndex(lock), lockIndex};
  return {offIndex, lockIndex};
}
