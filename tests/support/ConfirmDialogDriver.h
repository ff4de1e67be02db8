#pragma once
// Drives the next confirmation window that opens: `step` runs on it once it is the active
// modal window (it must close it).

#include "Core/TransDialogs/zoTransConfirmDialog.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace tt_test {

inline void OnConfirmation(std::function<void(TdlgTransConfirmation&)> step) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [step = std::move(step), poll] {
    auto* dialog = qobject_cast<TdlgTransConfirmation*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) {
      QTimer::singleShot(5, *poll);
      return;
    }
    step(*dialog);
    *poll = nullptr;
  };
  QTimer::singleShot(0, *poll);
}

} // namespace tt_test
