#pragma once
// The terminal's options that the session client reads, from the settings manager when one is
// installed (a run without settings gets the defaults). Kept apart from the session headers:
// the settings and the connection core each declare the library kinds.

#include <QString>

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

// Takes the constant of `key` out of the user's profile's title constants (nothing without a
// profile).
void RemoveProfileTitleConstant(const QString& key);

// Hands the logged-on user's firm to the current connection profile (nothing without a
// settings manager or a current profile).
void SetConnectionFirmID(const QString& firm);

// The profile option for table caching (on without a settings manager).
bool CacheTablesOption();
struct TUserCacheFolders {
  QString Session; // the user's session cache folder
  QString Global;  // the user's folder of tables kept across sessions
};
// The cache folders of `user`; none without a settings manager.
std::optional<TUserCacheFolders> UserCacheFolders(const QString& user);
