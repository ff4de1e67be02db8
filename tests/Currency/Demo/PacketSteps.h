#pragma once
// Steps that the logon tests of order packets take on the real main window: the packet window
// of the packet command on the page of a transaction, and a run of the whole packet through
// the modal run window.

#include "tests/Currency/Demo/DemoRun.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/Packets/zoExecutePacketDialog.h"
#include "Core/Packets/zoOrderPacketDialog.h"
#include "Core/Packets/zoOrderPacketFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace tt_test {

// The packet window that the main window's packet command opens; null when it does not.
inline TdlgOrderPacket* OpenPacketWindow(TfmMain& core) {
  auto* command = core.ActionCatalogue()->FindAction(QStringLiteral("OrderPacket"));
  if (!command)
    return nullptr;
  command->Execute();
  core_test::PumpUntil([] { return TdlgOrderPacket::Instance() != nullptr; });
  return TdlgOrderPacket::Instance();
}

// The page of the packet window whose kind enters `transaction`; -1 when none does.
inline int PacketPage(TdlgOrderPacket* dialog, const char* transaction) {
  for (int i = 0; i < dialog->Packets()->count(); ++i)
    if (dialog->Frame(i)->Rules().TransName() == QLatin1String(transaction))
      return i;
  return -1;
}

// The packet window of the packet command showing the page of `transaction`; null, with a
// failure, when the window does not open or has no such page.
inline TfrmBaseOrderPacket* OpenPacketPage(TfmMain& core, const char* transaction) {
  TdlgOrderPacket* dialog = OpenPacketWindow(core);
  const int page = dialog ? PacketPage(dialog, transaction) : -1;
  if (page < 0) {
    ADD_FAILURE() << "no packet page of " << transaction;
    return nullptr;
  }
  dialog->DisplayPage(page);
  return dialog->CurrentFrame();
}

// Enters the whole packet of the window's page: the run window, modal, is driven from inside
// its own loop; it starts without asking for each entry, and once the run is finished
// `finished` (when given) looks at it before it is closed. False, with a failure, when the
// run window does not open or the run does not finish.
inline bool RunWholePacket(TdlgOrderPacket* dialog,
                           const std::function<void(TdlgExecutePacket&)>& finished = {}) {
  dialog->UpdateActions();
  if (!dialog->ExecuteAllButton()->isEnabled()) {
    ADD_FAILURE() << "the packet cannot be entered";
    return false;
  }
  bool ran = false;
  QTimer::singleShot(0, [&] {
    auto* window = qobject_cast<TdlgExecutePacket*>(QApplication::activeModalWidget());
    if (!window) {
      ADD_FAILURE() << "no run window";
      return;
    }
    window->findChild<QCheckBox*>(QStringLiteral("AskConfirmation"))->setChecked(false);
    QTest::mouseClick(window->StartStop(), Qt::LeftButton);
    ran = core_test::PumpUntil([&] { return window->Run().Finished(); }, 60000);
    if (ran && finished)
      finished(*window);
    window->close();
  });
  QTest::mouseClick(dialog->ExecuteAllButton(), Qt::LeftButton);
  if (!ran)
    ADD_FAILURE() << "the run does not finish";
  return ran;
}

} // namespace tt_test
