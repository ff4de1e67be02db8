#pragma once
// The terminal's options that the session client reads, from the settings manager when one is
// installed (a run without settings gets the defaults). Kept apart from the session headers:
// the settings and the connection core each declare the library kinds.

#include <optional>

// The global option "SyncKQTime": the computer's clock follows the trading system's time.
bool SyncKQTimeOption();
void SetSyncKQTimeOption(bool value);

struct TProfileSessionOptions {
  double RefreshInterval = 1.0; // seconds
  bool CheckGWSlowdown = false;
};
// The user's profile; none without a settings manager.
std::optional<TProfileSessionOptions> ProfileSessionOptions();
