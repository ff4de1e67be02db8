#pragma once
// The usage analytics' configuration as the terminal keeps it in its configuration file. The
// window that owns the analytics component configures it from here:
//
//   TVornAnalytics analytics;
//   analytics.Configure(TTarvoAnalyticsSettings(settingsManager));

#include "libraries/TarvoControls/Source/VornAnalytics.h"

class TTarvoSettingsManager;

class TTarvoAnalyticsSettings : public IVornAnalyticsSettingsSource {
 public:
  explicit TTarvoAnalyticsSettings(TTarvoSettingsManager& manager) : fManager(manager) {}

  // Server, port, interval, cache size, options, token, the effective enabled flag and the
  // user id of the configuration, with the manager's application id; read at each call.
  TVornAnalyticsSettings AnalyticsSettings() const override;

 private:
  TTarvoSettingsManager& fManager;
};
