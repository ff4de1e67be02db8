#pragma once
// TfrmTransElemPriceA: the price frame with the security's best bid, best offer and last
// price beside the edit; a click on one of them copies it into the enabled edit.

#include "Repository/TransElem/zoTransElemPriceBaseAFrame.h"

class TTransButton;

class TfrmTransElemPriceA : public TfrmTransElemPriceBaseA {
  Q_OBJECT

 public:
  explicit TfrmTransElemPriceA(TTransControl* parent = nullptr,
                               const QString& name = QStringLiteral("frmPrice"));

  TTransButton* LbBid() const { return fBid; }
  TTransButton* LbOffer() const { return fOffer; }
  TTransButton* LbLast() const { return fLast; }
  TTransLabel* LastCaption() const { return fLastCaption; }
  bool HidePriceInfo() const { return fHidePriceInfo; }
  void SetHidePriceInfo(bool value);
  bool HideLast() const { return fHideLast; }
  void SetHideLast(bool value);

  void InitializeColors() override;
  void InitializeControls() override;
  void UpdateSecurityInfo() override;
  // The label shows the security's `field` through OnFormatPrices; hidden without one.
  virtual void ShowPriceLabel(TRvsRecord* security, TTransButton* label, const QString& field);
  void UpdateQuotes();
  // The clicked price goes into the edit (signs, digits and the decimal separator of it).
  void PriceClicked(TTransButton* label);

 private:
  TTransButton* fBid;
  TTransButton* fOffer;
  TTransButton* fLast;
  TTransLabel* fLastCaption;
  bool fHidePriceInfo = false;
  bool fHideLast = false;
};
