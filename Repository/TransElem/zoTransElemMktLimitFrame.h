#pragma once
// TfrmTransElemMktLimit: the order type of an order, "MKTLIMIT": "L" limit or "M" market (" "
// while neither is checked). Its buttons follow the current board's order methods (M = 0: no
// restriction; bit 1 limit, bit 0 market) and the dialog's switches (LimitEnabled,
// MarketEnabled); a checked button that becomes disabled hands its check to the next enabled
// one (or the last enabled one before it). Only new orders and packet entries may change it.
//
// The remainder and price-mode frames read its letter and follow its changes.
//
// Also here: the headless re-selection of a radio group that the order-condition frames share.

#include "Core/TransDialogs/zoBaseTransElem.h"

#include <vector>

class TTransGroupBox;
class TTransRadioButton;

// Moves the check of `group` from a disabled button to the first enabled one from its place
// on, else to the last enabled one. A group without a checked button stays so (none checked
// is a choice of its own: the blank letter); so does a group without an enabled button.
void SelectEnabledChoice(TTransGroupBox* group);

// Tests of a board's order-method word M: no restriction when it is 0.
inline bool OrderMethodAllows(uint32_t methods, uint32_t bit) {
  return methods == 0 || (methods & bit) != 0;
}

class TfrmTransElemMktLimit : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemMktLimit(TTransControl* parent = nullptr,
                                 const QString& name = QStringLiteral("frmMktLimit"));

  TTransGroupBox* MktLimit() const { return fMktLimit; }
  TTransRadioButton* OptionLimit() const { return fOptionLimit; }
  TTransRadioButton* OptionMarket() const { return fOptionMarket; }

  // The dialog's switches of the buttons (true: allowed); each change updates the buttons.
  bool LimitEnabled() const { return SwitchOn(0); }
  void SetLimitEnabled(bool value) { SetSwitch(0, value); }
  bool MarketEnabled() const { return SwitchOn(1); }
  void SetMarketEnabled(bool value) { SetSwitch(1, value); }

  // Enables the buttons from the board's order methods.
  virtual void ApplyOrderMethods(uint32_t methods);
  // The frame's letter.
  virtual QChar OrderType() const;

  // Enabled exactly when FrameEnabled is on in enter and packet modes; then the buttons.
  void UpdateControlsState() override;
  void InitializeControls() override;
  void DisplayParams(TRvsParams* params) override;
  void GatherParams(TRvsParams* params) override;
  void BoardChanged(TRvsRecord* board) override;
  // ApplyOrderMethods with the dialog's M, then the check re-selected.
  void UpdateButtons();

 protected:
  bool SwitchOn(int index) const;
  void SetSwitch(int index, bool value);
  // The letters of the type group: the blank, then one per button.
  virtual QString Letters() const { return QStringLiteral(" LM"); }
  // A button of the type group was checked by the user or the code.
  virtual void MktLimitClick();
  // The button is enabled: the frame is, its switch is on and `allowed`.
  void EnableButton(int index, TTransRadioButton* button, bool allowed);
  uint32_t DialogOrderMethods() const;

  TTransGroupBox* fMktLimit;
  TTransRadioButton* fOptionLimit;
  TTransRadioButton* fOptionMarket;
  // True: switched off by the dialog.
  std::vector<bool> fButtonDisabled = std::vector<bool>(3, false);
  // The controls are initialised: a switch updates the buttons from now on.
  bool fInitialized = false;
};
