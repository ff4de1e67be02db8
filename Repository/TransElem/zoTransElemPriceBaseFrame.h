#pragma once
// TfrmTransElemPriceBase: the element frame of an order's price, written as PRICE (an exact
// decimal). The edit takes the decimals, length and step of the dialog's security: an
// order-type change snaps a price off the step (toward zero for a sale, one step further
// for a buy), a new security clears it. The frame is disabled (and emptied) while a sibling
// makes the price meaningless: an order value that excludes a price, a yield, a checked
// weighted-average or counterparty price, or a market order in a GKO or deposits market.
// Validation asks about a price off the minimum step, then checks the local rule "PRICE".
// An empty edit that shows a suggested price (its prompt) gathers PRICEHINT instead.
//
// A minimum step that is 0 at the security's decimals counts as no step: the edit keeps
// its price (no snapping, no clearing) and the step question is never asked.

#include "Core/TransDialogs/zoBaseTransElem.h"

#include <QString>

#include <vector>

class ITransOrderTypeSource;
class ITransPriceOverride;
class ITransSettleCodeSource;
class TTransLabel;
class TTransNumberEdit;
class TfrmTransElemOrderValue;

class TfrmTransElemPriceBase : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemPriceBase(TTransControl* parent = nullptr,
                                  const QString& name = QStringLiteral("frmPrice"));

  QString ValueParamName = QStringLiteral("PRICE");
  // A shown value of 0 leaves the edit empty.
  bool ZeroEmpty = false;
  QString ValidationName = QStringLiteral("PRICE");
  // Negative prices may be entered (a spread).
  bool NegativeAllowed = false;
  // The captions of the price: in money (the label's designed text), in percent of the face
  // value, on a floating-rate board.
  const QString& MoneyPricePrompt() const { return fMoneyPricePrompt; }
  QString PercentPricePrompt = QStringLiteral("Price, %");
  QString FloatingRatePrompt = QStringLiteral("Spread, %");

  TTransLabel* PriceLabel() const { return fPriceLabel; }
  TTransNumberEdit* EdPrice() const { return fEdPrice; }
  TfrmTransElemOrderValue* OrderValueFrame() const { return fOrderValueFrame; }

  void InitializeColors() override;
  void InitializeControls() override;
  void DisplayParams(TRvsParams* params) override;
  void AfterDisplayParams() override;
  void GatherParams(TRvsParams* params) override;
  void UpdateControlsState() override;
  void FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) override;
  bool InputAccepted() override;
  bool Validate(TRvsParams* params) override;
  // The official step, except for a weighted-average-price order ("W").
  bool MinStepKind() const override;
  void BoardChanged(TRvsRecord* board) override;
  void SecurityChanged(TRvsRecord* security, uint32_t orderMethods) override;

  // Whether the price does not apply (the frame is then disabled).
  bool PriceOverridden() const;
  // The edit's length, decimals and step from the dialog's security; a price off the step is
  // snapped (`rounding`) or cleared.
  void ApplySecurityStep(bool rounding);
  // The accrued interest of `quantity` units of the dialog's security (of one unit for 0 or
  // less), for the chosen settlement code.
  TFixed GetAccruedInt(const TFixed& quantity) const;
  // A sibling leaves the dialog: the frame forgets it.
  void RemoveFrameLink(TTransControl* frame);

 protected:
  // The order type of the market/limit frame; empty without one.
  QString OrderType() const;
  // An empty price is accepted: a market order in a GKO or deposits market.
  bool PriceNotRequired() const;
  QString SettleCode() const;

  TTransLabel* fPriceLabel;
  TTransNumberEdit* fEdPrice;
  ITransOrderTypeSource* fMarketLimitFrame = nullptr;
  std::vector<ITransPriceOverride*> fPriceOverrides;
  TfrmTransElemOrderValue* fOrderValueFrame = nullptr;
  ITransSettleCodeSource* fSettleCodeFrame = nullptr;
  int fPriceLength = 0;
  QString fMoneyPricePrompt;
};
