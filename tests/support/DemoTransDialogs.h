#pragma once
// What the tests of transaction dialogs on the real main window share: a test dialog class
// registered over the session's manager, the dialog of a class last opened and its window on
// the screen, the place of an order on the local exchange, and waiting through the action
// updater's idle passes (OK enabling, the deferred close), which the event pump alone never
// runs.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/PumpUntil.h"

#include "Core/TransDialogs/zoBaseTransDialog.h"
#include "Core/TransDialogs/zoTransDialogClass.h"
#include "Core/TransDialogs/zoTransDialogView.h"
#include "Platform/Ui/ActionUpdater.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <QTest>
#include <functional>
#include <memory>

namespace tt_test {

// Registers a new `Meta` (a dialog class with a Manager) over the main window's session.
template <class Meta> std::shared_ptr<Meta> RegisterSessionDialogClass(TfmMain& core) {
  auto meta = std::make_shared<Meta>();
  meta->Manager = core.Ulso();
  RegisterTransDialogClass(meta);
  return meta;
}

// The open dialog of class `T` opened last, or null.
template <class T> T* LastOpenDialog() {
  const auto& dialogs = TdlgBaseTransaction::Dialogs();
  for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
    if (auto* dialog = dynamic_cast<T*>(*it))
      return dialog;
  return nullptr;
}

// The dialog's window once the screen shows it; null without one.
inline TfmTransDialog* ShownWindow(TdlgBaseTransaction* dialog) {
  auto* window =
      dialog && dialog->View() ? qobject_cast<TfmTransDialog*>(dialog->View()->Window()) : nullptr;
  return window && QTest::qWaitForWindowExposed(window) ? window : nullptr;
}

// The dollar against the rouble "tomorrow" on the exchange's board, for the trader's account.
inline void PutOrderPlace(TRvsParams& params) {
  params.Put(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
  params.Put(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  params.Put(QStringLiteral("ACCOUNT"), Variant(QStringLiteral("MB0001TA0001")));
}

inline bool IdleUntil(const std::function<bool()>& done, int ms = kPumpMs) {
  return PumpUntil(
      [&] {
        ActionUpdater::Instance()->UpdateAll();
        return done();
      },
      ms);
}

} // namespace tt_test
