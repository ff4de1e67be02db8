#pragma once
// TfrmTransElemBuySell: the element frame that chooses the side of an order, "Buy" or
// "Sell", carried in "BUYSELL" (" " when neither button is checked). It tints its dialog in
// the main window's entry colour of the side. Only new orders and packet entries may change
// the side. The dialog's toggling (TdlgBaseKQ::ToggleBuySell) finds it by its name,
// "frmBuySell".

#include "Core/TransDialogs/zoBaseTransElem.h"

class TTransGroupBox;
class TTransLabel;
class TTransRadioButton;

class TfrmTransElemBuySell : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemBuySell(TTransControl* parent = nullptr,
                                const QString& name = QStringLiteral("frmBuySell"));

  // The dialog's colour never changes.
  bool DontColorize = false;

  TTransLabel* Operation() const { return fOperation; }
  TTransGroupBox* BuySell() const { return fBuySell; }
  TTransRadioButton* OptionBuy() const { return fOptionBuy; }
  TTransRadioButton* OptionSell() const { return fOptionSell; }

  void DisplayParams(TRvsParams* params) override;
  void GatherParams(TRvsParams* params) override;
  // Enabled in enter and packet modes only.
  void InitializeControls() override;
  // The dialog's background in the entry colour of the checked side.
  void IndicateBuySell();

 private:
  TTransLabel* fOperation;
  TTransGroupBox* fBuySell;
  TTransRadioButton* fOptionBuy;
  TTransRadioButton* fOptionSell;
};
