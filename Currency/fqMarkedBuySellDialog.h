#pragma once
// TdlgMarkedBuySell: the base of the currency edition's buy/sell trade dialogs. The chosen
// side's tab carries the mark picture (image 1) and the other none; closing after a success
// follows the edition profile's CloseOnSuccess; a dialog that asks for it has its
// confirmation overridden per security by the profile (1 always asks, 2 never); and every
// reply is offered to the edition's over-the-counter follow-ups before the dialog handles it.

#include "Core/TransDialogs/zoBaseKQBuySellDialog.h"

class IOtctResponseManager;

class TdlgMarkedBuySell : public TdlgBaseKQBuySell {
  Q_OBJECT

 public:
  using TdlgBaseKQBuySell::TdlgBaseKQBuySell;

  // The profile's CloseOnSuccess after the inherited handling.
  void SettingsChanged() override;
  // The inherited flags without cfAlways and cfNever; with the override allowed, the
  // profile's override of CurrentBoard and CurrentSec adds cfAlways (1) or cfNever (2).
  TConfirmFlags ConfirmFlags() const override;
  // The follow-ups first; the inherited handling only for a reply they do not take.
  void TransactionReply(TTarvoJob* job) override;
  // The inherited colouring, then the tabs' marks.
  void IndicateBuySell() override;

  // 1 for the chosen tab, -1 for every other.
  int BuySellGetImageIndex(int index) const;
  bool ConfirmationOverridable() const { return fConfirmationOverridable; }

 protected:
  // Every derived dialog's creation runs this one first.
  void FormCreate() override;
  // The follow-ups of the main window; null without them.
  virtual IOtctResponseManager* ReplyFollowUps() const;

  bool fConfirmationOverridable = false;

 private:
  void ApplyCloseOnSuccess();
  void UpdateTabImages();
};
