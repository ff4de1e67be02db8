#pragma once
// TdlgBaseKQRepeat: a trading-engine dialog that remembers the parameters of the last
// transaction it executed ("params.xml", under the dialog's name) and fills its form with
// them again at the press of one button, "Repeat Last". In change mode the same button reads
// "Restore", answers Escape in place of Cancel, and sends the parameters the order had when
// the dialog was opened, without checks or confirmation. Accept, counterparty-edit and amend
// dialogs have no such button.

#include "Core/TransDialogs/zoBaseKQDialog.h"

class TdlgBaseKQRepeat : public TdlgBaseKQ {
  Q_OBJECT

 public:
  TdlgBaseKQRepeat(const TTransDialogMeta& meta, QObject* owner, TRvsStore* store, TDialogMode mode,
                   TRvsMarketType market, IUlsoManager* manager, TValueSets* valueSets);

  TTransButton* Again() const { return fAgain; }
  // The stored parameters of the dialog's name, else of its transaction's name; null when
  // neither has any. The list belongs to the settings' storage.
  const TRvsParams* LastUsedParams() const;
  // Enter and packet modes: the stored parameters shown again; change mode: the opening
  // parameters sent again.
  void AgainClick();
  // Again is enabled while nothing executes and there is something to repeat (in change
  // mode the opening parameters always are).
  void UpdateActions() override;
  // Escape presses Again in change mode.
  TTransButton* CancelButton() const override;

 protected:
  void BuildForm() override;

 private:
  TTransButton* fAgain = nullptr;
};
