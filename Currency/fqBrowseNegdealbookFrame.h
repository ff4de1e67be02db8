#pragma once
// TfrBrowseNegdealbookGV: the currency edition's negotiated-deal book: the common deal book
// whose side captions follow whether the book's security is a swap ("(B/S) %s", "(S/B) %s")
// or not ("(B) %s", "(S) %s"). GUI thread only.

#include "Core/Quotes/zoBrowseNegdealbookFrame.h"

class TfrBrowseNegdealbookGV : public TfrBrowseNegdealbook {
  Q_OBJECT

 public:
  explicit TfrBrowseNegdealbookGV(TMDIManager& manager, QWidget* parent = nullptr);

  static const TBaseChildClass& ClassInfo();
  const TBaseChildClass& Class() const override { return ClassInfo(); }

  // The book's security has instrument type "W".
  bool IsSwap() const { return fIsSwap; }
  // The side captions' formats now in use.
  const QString& BuyFormat() const { return fBuyFormat; }
  const QString& SellFormat() const { return fSellFormat; }

 protected:
  // The common look-up; with a security known, the swap test, the side formats of its kind,
  // the side columns captioned again and the side column's buy/sell formatter.
  void UpdateSecurityInfo(bool force) override;

 private:
  void CaptionSides();

  bool fIsSwap = false;
  QString fBuyFormat;
  QString fSellFormat;
};
