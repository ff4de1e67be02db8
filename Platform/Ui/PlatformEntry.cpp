/*
 * Selects Qt's platform plugin through the environment, which Qt reads while the application
 * object is constructed, so the choice must come before that.
 */
#include "Platform/Ui/PlatformEntry.h"

#include <QByteArray>
#include <QtGlobal>

bool PreferPlacementPlatform() {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    return false;
  const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                       qgetenv("XDG_SESSION_TYPE").compare("wayland", Qt::CaseInsensitive) == 0;
  if (!wayland || qEnvironmentVariableIsEmpty("DISPLAY"))
    return false;
  qputenv("QT_QPA_PLATFORM", "xcb");
  return true;
}
