/*
 * Runs PreferPlacementPlatform against a table of environments and checks both its result and what
 * it leaves in QT_QPA_PLATFORM. The rows expect xcb when the session looks like Wayland, DISPLAY
 * is set and no platform was named beforehand. The environment belongs to the whole process, so
 * each row works inside an Environment guard that undoes its changes.
 */
#include "Platform/Ui/PlatformEntry.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace {

// Sets the variables for one case and puts the old values back.
class Environment {
 public:
  Environment() {
    for (const char* name : kNames)
      fSaved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
  }
  ~Environment() {
    for (const auto& [name, set, value] : fSaved)
      set ? qputenv(name, value) : qunsetenv(name);
  }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  // A null value removes the variable, while "" leaves it set but empty; the third row needs that
  // difference.
  static void Set(const char* name, const char* value) {
    value != nullptr ? qputenv(name, value) : qunsetenv(name);
  }

  static constexpr const char* kNames[] = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE",
                                           "DISPLAY"};

 private:
  struct Saved {
    const char* Name;
    // qgetenv gives an empty array for an unset variable as well as for an empty one, so this flag
    // tells the destructor whether to set or to unset.
    bool Set;
    QByteArray Value;
  };
  std::vector<Saved> fSaved;
};

} // namespace

TEST(PlatformEntry, WaylandWithAnXServerGetsTheXPlatform) {
  struct Case {
    const char* name;
    const char* platform;
    const char* wayland;
    const char* session;
    const char* display;
    bool chosen;
    const char* platformAfter;
  };
  const Case cases[] = {
      {"Wayland with DISPLAY", nullptr, "wayland-0", "wayland", ":0", true, "xcb"},
      {"Wayland session type only", nullptr, nullptr, "wayland", ":1", true, "xcb"},
      {"an empty platform counts as unset", "", "wayland-0", nullptr, ":0", true, "xcb"},
      {"the user's platform stays", "wayland", "wayland-0", "wayland", ":0", false, "wayland"},
      {"Wayland without an X server", nullptr, "wayland-0", "wayland", nullptr, false, nullptr},
      {"plain X", nullptr, nullptr, "x11", ":0", false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made inside the loop, so the old values are back before the next row starts.
    const Environment saved;
    Environment::Set("QT_QPA_PLATFORM", c.platform);
    Environment::Set("WAYLAND_DISPLAY", c.wayland);
    Environment::Set("XDG_SESSION_TYPE", c.session);
    Environment::Set("DISPLAY", c.display);
    EXPECT_EQ(PreferPlacementPlatform(), c.chosen);
    if (c.platformAfter == nullptr)
      EXPECT_TRUE(qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"));
    else
      EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray(c.platformAfter));
  }
}
