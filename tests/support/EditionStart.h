#pragma once
// The currency edition's start as the program makes it, once per process, with the user's
// settings in a folder of the process's own: for tests of what the start registers (language
// packs, translator, forms' texts) without a main window.

#include "Currency/fqShell.h"

#include <QTemporaryDir>
#include <QtGlobal>

namespace tt_test {

inline void StartEditionOnce() {
  static const bool kStarted = [] {
    static QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    StartCurrencyEdition();
    return true;
  }();
  (void)kStarted;
}

} // namespace tt_test
