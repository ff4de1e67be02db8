#pragma once
// TfrmTransElemYield: a bond's yield, "YIELD", which the trading system converts into the
// price ("PRICE", the dialog's price frame) and back. Typing either one starts the timers:
// 200 ms after the last edit the conversion is asked for, first of the frame's cache (the
// table of the answers, "YIELD"), else of the session (LoadTable with the request's
// parameters); the answer fills the other edit without starting the timers again. 500 ms
// after the last edit an invalid entry empties the other edit, so that no stale value stays.
//
// Readings: a yield typed by the user (not one filled in by an answer) overrides the price
// and is gathered with PRICEYIELDENTERTYPE "Y"; the frame is disabled (fFrameDisabled) while
// the counterparty price is checked, the order is entered by the weighted-average price, or
// the order type is market; a security whose table has QUOTEBASIS converts only with "F"
// (quoted in percent of the face value); a cached row answers when board, security,
// settlement date and the entered value (price or yield) match. The settlement date is the
// settlement-code frame's, else the security's SETTLEDATE.

#include "Core/TransDialogs/zoBaseTransElem.h"
#include "Repository/TransElem/zoTransElemLinks.h"

#include <QTimer>

#include <memory>

class TRvsTable;
class TTarvoJob;
class TTransLabel;
class TfrmTransElemByCpPrice;
class TfrmTransElemMktLimit;
class TfrmTransElemOrderValue;
class TfrmTransElemPriceBase;
class TfrmTransElemSettleCode;
class TfrmTransElemWaPrice;

class TfrmTransElemYield : public TfrmBaseTransElem, public ITransPriceOverride {
  Q_OBJECT

 public:
  enum TDirection { ydFromPrice, ydFromYield };

  explicit TfrmTransElemYield(TTransControl* parent = nullptr,
                              const QString& name = QStringLiteral("frmYield"));
  ~TfrmTransElemYield() override;

  TTransLabel* Yield() const { return fYieldLabel; }
  TTransNumberEdit* edYield() const { return fYield; }
  QTimer* ClearTimer() const { return fClearTimer.get(); }
  QTimer* UpdateTimer() const { return fUpdateTimer.get(); }
  bool FrameDisabled() const { return fFrameDisabled; }
  // The conversions asked of the session so far.
  int Requests() const { return fRequests; }

  // ITransPriceOverride: the user entered the yield.
  bool OverridesPrice() const override;

  void DisplayParams(TRvsParams* params) override;
  void AfterDisplayParams() override;
  void GatherParams(TRvsParams* params) override;
  void InitializeControls() override;
  void FinalizeControls() override;
  void FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) override;
  bool InputAccepted() override;
  void SecurityChanged(TRvsRecord* security, uint32_t orderMethods) override;

  // Start a conversion now.
  void PriceToYield();
  void YieldToPrice();
  // The timers' work, also callable directly.
  void UpdateTimerFired();
  void ClearTimerFired();

 private:
  class TLoadSink;
  void edYieldChange();
  void RestartTimers();
  void Convert(TDirection direction);
  bool Answer(TDirection direction, const TFixed& value, TDateTime settleDate);
  void LoadDone(TTarvoJob* job);
  TDateTime SettleDate() const;
  bool Convertible() const;
  void UpdateEnabling();
  TTransNumberEdit* PriceEdit() const;

  TTransLabel* fYieldLabel;
  TTransNumberEdit* fYield;
  bool fFrameDisabled = false;
  QString fValueParamName = QStringLiteral("PRICE");
  TfrmTransElemMktLimit* fMarketLimitFrame = nullptr;
  TfrmTransElemWaPrice* fWaPriceFrame = nullptr;
  TfrmTransElemByCpPrice* fByCpPriceFrame = nullptr;
  TfrmTransElemPriceBase* fPriceFrame = nullptr;
  TfrmTransElemOrderValue* fOrderValueFrame = nullptr;
  TfrmTransElemSettleCode* fSettleCodeFrame = nullptr;
  std::unique_ptr<QTimer> fClearTimer;
  std::unique_ptr<QTimer> fUpdateTimer;
  TRvsTable* fYieldTable = nullptr;
  int32_t fYieldRequest = 0;
  bool fLocked = false;
  // The edit the user changed last, and whether the yield was typed (not an answer).
  TDirection fDirection = ydFromPrice;
  bool fYieldEntered = false;
  int fRequests = 0;
  std::unique_ptr<TLoadSink> fLoadSink;
};
