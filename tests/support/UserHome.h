#pragma once
// A home of its own for a test: HOME and the XDG base folders point into a new temporary
// folder while the object lives, and are restored (or unset again) when it goes. Whatever
// the code under test keeps in the user's folders (settings, profiles, table caches) lands
// there and is removed with it, never in the real home of whoever runs the tests.
//
// Make it before anything that reads the folders (a settings manager, a logon) and let it go
// after them.

#include "tests/support/TempFolder.h"

#include <QByteArray>
#include <QDir>
#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace tt_test {

class TUserHome {
 public:
  explicit TUserHome(const std::string& prefix = "tt-home") : fRoot(prefix) {
    const QString home = QString::fromStdString(fRoot.Path()) + QStringLiteral("/home");
    const std::pair<const char*, QString> folders[] = {
        {"HOME", home},
        {"XDG_CONFIG_HOME", home + QStringLiteral("/.config")},
        {"XDG_DATA_HOME", home + QStringLiteral("/.local/share")},
        {"XDG_CACHE_HOME", home + QStringLiteral("/.cache")},
        {"XDG_STATE_HOME", home + QStringLiteral("/.local/state")},
    };
    for (const auto& [name, folder] : folders) {
      fSaved.emplace_back(name, qgetenv(name));
      QDir().mkpath(folder);
      qputenv(name, folder.toUtf8());
    }
  }
  ~TUserHome() {
    for (const auto& [name, value] : fSaved) {
      if (value.isNull())
        qunsetenv(name);
      else
        qputenv(name, value);
    }
  }
  TUserHome(const TUserHome&) = delete;
  TUserHome& operator=(const TUserHome&) = delete;

  // The folder HOME names.
  QString Home() const { return QString::fromStdString(fRoot.Path()) + QStringLiteral("/home"); }

 private:
  TempFolder fRoot;
  std::vector<std::pair<const char*, QByteArray>> fSaved;
};

} // namespace tt_test
