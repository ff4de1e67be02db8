#pragma once
// TfrmTransElemImmCancel: how the unfilled remainder of an order is handled, "IMMCANCEL": " "
// put into the queue, "W" withdraw it, "N" immediately or cancel and, with ShowBOC, "B" book or
// cancel. The buttons follow the board's order methods and the dialog's market/limit frame:
// a market order can neither withdraw its remainder nor book or cancel, a weighted-average
// order on the currency market cannot wait in the queue. Only new orders and packet entries
// may change it.

#include "Core/TransDialogs/zoBaseTransElem.h"

#include <vector>

class TTransGroupBox;
class TTransRadioButton;
class TfrmTransElemMktLimit;

class TfrmTransElemImmCancel : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemImmCancel(TTransControl* parent = nullptr,
                                  const QString& name = QStringLiteral("frmImmCancel"));

  TTransGroupBox* ImmCancel() const { return fImmCancel; }
  TTransRadioButton* OptionQueue() const { return fOptionQueue; }
  TTransRadioButton* OptionWithdraw() const { return fOptionWithdraw; }
  TTransRadioButton* OptionImmCancel() const { return fOptionImmCancel; }
  // Null once the controls are initialised without ShowBOC.
  TTransRadioButton* OptionBookCancel() const { return fOptionBookCancel; }

  // Book or cancel is offered (set before the controls are initialised).
  bool ShowBOC = false;
  bool KeepRemainderEnabled() const { return SwitchOn(0); }
  void SetKeepRemainderEnabled(bool value) { SetSwitch(0, value); }
  bool WithdrawRemainderEnabled() const { return SwitchOn(1); }
  void SetWithdrawRemainderEnabled(bool value) { SetSwitch(1, value); }
  bool FillOrKillEnabled() const { return SwitchOn(2); }
  void SetFillOrKillEnabled(bool value) { SetSwitch(2, value); }
  bool BOCEnabled() const { return SwitchOn(3); }
  void SetBOCEnabled(bool value) { SetSwitch(3, value); }

  // The frame's letter.
  QChar OrderType() const;
  void UpdateButtons();

  void UpdateControlsState() override;
  void InitializeControls() override;
  void DisplayParams(TRvsParams* params) override;
  void GatherParams(TRvsParams* params) override;
  void BoardChanged(TRvsRecord* board) override;
  // A change of the market/limit frame updates the buttons.
  void FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) override;

 private:
  bool SwitchOn(int index) const { return !fButtonDisabled[size_t(index)]; }
  void SetSwitch(int index, bool value);
  QString Letters() const;

  TTransGroupBox* fImmCancel;
  TTransRadioButton* fOptionQueue;
  TTransRadioButton* fOptionWithdraw;
  TTransRadioButton* fOptionImmCancel;
  TTransRadioButton* fOptionBookCancel;
  TfrmTransElemMktLimit* fMarketLimitFrame = nullptr;
  std::vector<bool> fButtonDisabled = std::vector<bool>(4, false);
  bool fInitialized = false;
};
