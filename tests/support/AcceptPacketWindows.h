#pragma once
// The accept-into-packet dialogs on the screen, for tests that drive them through the main
// window: the dialog whose window is the active modal window, its window, and the widget of
// one of its controls.
//
//   tt_test::OnAcceptDialog<TdlgAcceptPacket>([&](TdlgAcceptPacket& accept) {
//     QTest::mouseClick(tt_test::WidgetOf(accept, accept.SaveToPacketButton()), Qt::LeftButton);
//   });
//   core.ActionCatalogue()->FindAction("AcceptPacket")->Execute();

#include "Core/Packets/zoAcceptPacketDialog.h"
#include "Core/TransDialogs/zoTransDialogView.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace tt_test {

template <class T> T* ActiveAcceptDialog() {
  auto* window = qobject_cast<TfmTransDialog*>(QApplication::activeModalWidget());
  return window ? qobject_cast<T*>(&window->Model()) : nullptr;
}

inline TfmTransDialog* WindowOf(const TdlgBaseTransaction& dialog) {
  return dialog.View() ? qobject_cast<TfmTransDialog*>(dialog.View()->Window()) : nullptr;
}

inline QWidget* WidgetOf(const TdlgBaseTransaction& dialog, const TTransControl* control) {
  TfmTransDialog* window = WindowOf(dialog);
  return window ? window->WidgetOf(control) : nullptr;
}

// Runs `step` on the dialog of class T once its window is the visible active modal window.
template <class T> void OnAcceptDialog(std::function<void(T&)> step) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [step = std::move(step), poll] {
    QWidget* modal = QApplication::activeModalWidget();
    T* dialog = ActiveAcceptDialog<T>();
    if (!modal || !dialog || !modal->isVisible()) {
      QTimer::singleShot(5, *poll);
      return;
    }
    step(*dialog);
    *poll = nullptr;
  };
  QTimer::singleShot(0, *poll);
}

} // namespace tt_test
