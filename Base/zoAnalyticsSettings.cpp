/*
 * Copies the analytics values of the settings manager's globals, together with its application id,
 * into one settings object for the analytics component, parsing the option text and widening
 * nothing else than the port's cast to unsigned on the way.
 */
#include "Base/zoAnalyticsSettings.h"

#include "Base/zoSettings.h"

TVornAnalyticsSettings TTarvoAnalyticsSettings::AnalyticsSettings() const {
  const TTarvoGlobals& globals = *fManager.Globals();
  TVornAnalyticsSettings settings;
  settings.ApplicationId = fManager.ApplicationID();
  settings.Server = globals.AnalyticsServer;
  settings.ServerPort = static_cast<uint32_t>(globals.AnalyticsPort);
  settings.UpdateInterval = globals.AnalyticsInterval;
  settings.CacheSize = globals.AnalyticsCacheSize;
  settings.Options = ParseAppActivityOptions(globals.AnalyticsOptions);
  settings.Token = globals.AnalyticsToken;
  settings.UserId = globals.AnalyticsID;
  settings.Enabled = globals.EffectiveAnalyticsEnabled();
  return settings;
}
