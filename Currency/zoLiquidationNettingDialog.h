#pragma once
// The liquidation-netting dialog: switches the terminal's netting mode on for a chosen
// clearing member, or off again. The member list is the session's FIRMS without pseudo
// firms. While netting is on the dialog shows the member fixed and offers only TurnOff.
// Registered by class name ("TdlgLiquidationNetting") for the main window's command, which
// hands the FIRMID of its parameters as the firm preselected. GUI thread only.

#include "Base/zoBaseDialog.h"
#include "Currency/zoLiquidationNetting.h"
#include "Platform/Rtl/Variant.h"

#include <QString>

#include <memory>

class QLabel;
class QPushButton;
class TRvsLookupCombo;
class TRvsStore;
class TRvsView;

class TdlgLiquidationNetting : public TdlgBase {
  Q_OBJECT

 public:
  TdlgLiquidationNetting(TRvsStore* store, Variant defaultFirm, QWidget* popupParent = nullptr);
  ~TdlgLiquidationNetting() override;

  // Shows the dialog modally over `store` (the source of FIRMS) with `defaultFirm` chosen
  // while netting is off. TurnOn switches netting on for the chosen member, TurnOff switches
  // it off; both answer true. Close answers false and changes nothing.
  static bool Execute(TRvsStore* store, const Variant& defaultFirm, QWidget* popupParent = nullptr);
  // The netting state's operations (TLiquidationNetting), as the dialog's class offers them.
  static void Cancel() { TLiquidationNetting::Cancel(); }
  static bool Active() { return TLiquidationNetting::Active(); }
  static QString StatusMessage() { return TLiquidationNetting::StatusMessage(); }
  static void UpdateParams(TRvsParams& params) { TLiquidationNetting::UpdateParams(params); }

  // The dialog's outcome once closed with `result` (6 TurnOn, 7 TurnOff, else none).
  bool Apply(int result);

  TRvsLookupCombo* Firms() const { return fFirms; }
  QPushButton* TurnOnButton() const { return fTurnOn; }
  QPushButton* TurnOffButton() const { return fTurnOff; }
  QPushButton* CloseButton() const { return fClose; }
  // Enables TurnOn while netting is off and a member is chosen.
  void UpdateActions();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();

  TRvsStore* fStore;
  Variant fDefaultFirm;
  TRvsView* fList = nullptr;
  QLabel* fFirmLabel = nullptr;
  TRvsLookupCombo* fFirms = nullptr;
  QPushButton* fTurnOn = nullptr;
  QPushButton* fTurnOff = nullptr;
  QPushButton* fClose = nullptr;
  bool fShown = false;
};

// Registers the dialog's class under "TdlgLiquidationNetting" (a run that ends with netting
// switched either way rebuilds the main window's title) and sets the netting user and account
// to the clearing house's.
void RegisterLiquidationNettingDialog();

class ILiquidationNetting;
// The main window's hold on the netting: a closed session switches it off.
std::shared_ptr<ILiquidationNetting> LiquidationNettingHold();
