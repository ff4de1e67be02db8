#pragma once
// TfrmTransElemSplitFlag: the price mode of an order, "SPLITFLAG": "S" split price, "O" one
// price (" " while neither is checked). One price is offered for limit orders, and for
// weighted-average orders on the equities market only. Only new orders and packet entries may
// change it.

#include "Core/TransDialogs/zoBaseTransElem.h"

#include <vector>

class TTransGroupBox;
class TTransRadioButton;
class TfrmTransElemMktLimit;

class TfrmTransElemSplitFlag : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemSplitFlag(TTransControl* parent = nullptr,
                                  const QString& name = QStringLiteral("frmSplitFlag"));

  TTransGroupBox* SplitFlag() const { return fSplitFlag; }
  TTransRadioButton* OptionSplit() const { return fOptionSplit; }
  TTransRadioButton* OptionOnePrice() const { return fOptionOnePrice; }
  bool SplitEnabled() const { return !fButtonDisabled[0]; }
  void SetSplitEnabled(bool value) { SetSwitch(0, value); }
  bool OnePriceEnabled() const { return !fButtonDisabled[1]; }
  void SetOnePriceEnabled(bool value) { SetSwitch(1, value); }

  QChar OrderType() const;
  void UpdateButtons();

  void UpdateControlsState() override;
  void InitializeControls() override;
  void DisplayParams(TRvsParams* params) override;
  void GatherParams(TRvsParams* params) override;
  void BoardChanged(TRvsRecord* board) override;
  void FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) override;

 private:
  void SetSwitch(int index, bool value);

  TTransGroupBox* fSplitFlag;
  TTransRadioButton* fOptionSplit;
  TTransRadioButton* fOptionOnePrice;
  TfrmTransElemMktLimit* fMarketLimitFrame = nullptr;
  std::vector<bool> fButtonDisabled = std::vector<bool>(2, false);
  bool fInitialized = false;
};
