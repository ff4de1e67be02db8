// The edition's setup page rules: which of its controls show for a user, and the coupling
// of the two turbo-mode timeouts (the lock never outlasts the switch-off).
#pragma once

#include <utility>

// Facts of the user and the session the page's visibility depends on.
struct TSetupFacts {
  bool TransactionsAllowed = false;
  bool Administrator = false;
  bool ReceivedNegdealsAccessible = false;
  bool BrokerRefsAllowed = false;
  bool OrderbookAccessible = false;
  bool CurrencyMarket = false;
  bool DualOrderDialogsChecked = false;
};

struct TSetupVisibility {
  bool DualDialogs = false; // the group and its DualOrderDialogs box
  bool ShowQuantityFirstEnabled = false;
  bool SeparateNegdeals = false;
  bool LoadAllPositions = false;
  bool ShortFirmID = false;
  bool DoNotHideRecvNegdeals = false;
  bool SlashInBrokerRef = false;
  bool TurboMode = false;
  bool AdvancedPage = false;
  bool ActionsPage = false;
};

TSetupVisibility CurrencySetupVisibility(const TSetupFacts& facts);

// The two combo positions after one of them changed: indexes into the turbo-off and the
// turbo-lock choices. `offChanged` tells which one the user moved.
std::pair<int, int> CoupleTurboTimeouts(int offIndex, int lockIndex, bool offChanged);
