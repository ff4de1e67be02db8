#pragma once
// The edition's settings over a temporary folder, so that a test can set profile options.
#include "Base/zoSettings.h"
#include "Currency/fqSettings.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>

namespace tt_test {

// The settings manager of user "u1" over `folder` (its settings in "settings", the home
// configuration in "home-config"); gone with the object.
class EditionSettings {
 public:
  explicit EditionSettings(const std::string& folder) {
    const QString root = QString::fromStdString(folder);
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/home-config")).toUtf8());
    SetSettingsManagerFactory([root] {
      std::unique_ptr<TTarvoSettingsManager> manager =
          CreateGVSettingsManager(root, QStringList{QStringLiteral("tradeterm")});
      manager->SetFolder(root + QStringLiteral("/settings"));
      manager->SetUserID(QStringLiteral("u1"));
      return manager;
    });
  }
  ~EditionSettings() {
    FreeSettingsManager();
    SetSettingsManagerFactory({});
  }
  EditionSettings(const EditionSettings&) = delete;
  EditionSettings& operator=(const EditionSettings&) = delete;
};

} // namespace tt_test
