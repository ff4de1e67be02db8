/*
 * Each function here looks the settings manager up afresh and keeps no pointer to it, so a missing
 * manager, globals or profile ends in a default, an empty optional or no action.
 */
#include "Core/Session/zoJxtOptions.h"

#include "Base/zoKQSettings.h"
#include "Base/zoSettings.h"

namespace {

TKQSettingsManager* OptionalKQSettings() {
  try {
    // Null also results when the installed manager is of another kind, because the pointer cast
    // fails without throwing.
    return dynamic_cast<TKQSettingsManager*>(SettingsManager());
  } catch (const Exception&) {
    return nullptr; // no settings manager is installed
  }
}

} // namespace

bool SyncKQTimeOption() {
  TKQSettingsManager* settings = OptionalKQSettings();
  return settings && settings->Globals() && settings->Globals()->SyncKQTime;
}

void SetSyncKQTimeOption(bool value) {
  // Without globals the value is dropped, and SyncKQTimeOption goes on returning false.
  if (TKQSettingsManager* settings = OptionalKQSettings(); settings && settings->Globals())
    settings->Globals()->SyncKQTime = value;
}

std::optional<TProfileSessionOptions> ProfileSessionOptions() {
  TKQSettingsManager* settings = OptionalKQSettings();
  if (!settings || !settings->Profile())
    return std::nullopt;
  // The values are copied, so a later change in the profile shows only after another call.
  return TProfileSessionOptions{settings->Profile()->RefreshInterval,
                                settings->Profile()->CheckGWSlowdown};
}

void RemoveProfileTitleConstant(const QString& key) {
  TKQSettingsManager* settings = OptionalKQSettings();
  if (settings && settings->Profile())
    settings->Profile()->TitleConstants().Remove(key);
}

void SetConnectionFirmID(const QString& firm) {
  TKQSettingsManager* settings = OptionalKQSettings();
  TKQGlobals* globals = settings ? settings->Globals() : nullptr;
  // A negative active index means the firm is stored nowhere; Current() is not even asked.
  if (!globals || globals->Connections().ActiveIndex() < 0)
    return;
  if (TKQConnection* connection = globals->Connections().Current())
    connection->FirmID = firm;
}

bool CacheTablesOption() {
  TKQSettingsManager* settings = OptionalKQSettings();
  // Only an existing profile with CacheTables off gives false; a manager without a profile still
  // gives true.
  return !settings || !settings->Profile() || settings->Profile()->CacheTables;
}

std::optional<TUserCacheFolders> UserCacheFolders(const QString& user) {
  TKQSettingsManager* settings = OptionalKQSettings();
  if (!settings)
    return std::nullopt;
  return TUserCacheFolders{settings->RvsCacheFolder(user), settings->GlobalCacheFolder(user)};
}
