#pragma once
// TdlgSetupGV: the currency edition's setup dialog, the base options with the edition's: the
// short firm identifiers and closing after success (Actions), dual order dialogs, received
// deals, broker references and the order book's turbo mode (Adv. Options), the positions of
// all firms and separate deal tables (Tables), and the signal events with their repeats
// (Signals). Which of them show follows the user's rights (CurrencySetupVisibility).

#include "Core/Setup/zoBaseSetupDialog.h"
#include "Currency/fqSetupDialog.h"

class QComboBox;
class QTreeWidget;

class TdlgSetupGV : public TdlgBaseSetup {
  Q_OBJECT

 public:
  // `facts`: the user's and the session's facts the edition's controls depend on.
  TdlgSetupGV(TSetupEnvironment environment, TSetupFacts facts, QWidget* parent = nullptr);

  void LoadSettings() override;
  void SaveSettings() override;

  QComboBox* cbTurboModeOff() const { return fTurboOff; }
  QComboBox* cbTurboModeLock() const { return fTurboLock; }
  QTreeWidget* vtEvents() const { return fEvents; }

 private:
  void FillEvents();
  void ApplyVisibility();

  TSetupFacts fFacts;
  QComboBox* fTurboOff = nullptr;
  QComboBox* fTurboLock = nullptr;
  QTreeWidget* fEvents = nullptr;
  bool fCoupling = false;
};

// The edition's facts of the main window's user and session.
TSetupFacts CurrencySetupFactsOf(class TfmBaseMain& main);
