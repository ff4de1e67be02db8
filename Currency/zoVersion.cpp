/*
 * Afterwards QCoreApplication::applicationVersion() returns the product version string read here.
 */
#include "Currency/zoVersion.h"

#include "libraries/TarvoControls/Source/FileSysInfo.h"

#include <QCoreApplication>

void ApplyVersionInfo() {
  QCoreApplication::setApplicationVersion(AppStringFileInfo(viProductVersion));
}
