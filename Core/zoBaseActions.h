#pragma once
// The base of the main window's action modules: each module hears the broadcasts of the
// in-process bus through HandleBroadcast. Only the reasons the session facade reacts to are
// named here; the main window adds the rest.

#include <cstdint>

enum TBroadcastReason : uint8_t {
  irTarvoSessionOpened,
  irTarvoSessionTimer,
  irTarvoStoreCreated,
  irTarvoStoreDestroyed,
};

struct TBroadcast {
  TBroadcastReason Reason = irTarvoSessionTimer;
  // For the session timer: the principal session is online.
  bool Online = false;
};

class TmdlBaseActions {
 public:
  virtual ~TmdlBaseActions() = default;
  virtual void HandleBroadcast(const TBroadcast& /*broadcast*/) {}
};
