#pragma once
// TfrBrowseOrderbook: the quotes window over the exchange's order book of one security. The
// book's depth is a parameter of the window's context ("DEPTH", sent with "FORCEFLAG" "Y");
// a transaction started from the book takes the price of the quote under the cursor and,
// when it joins that quote, no quantity. GUI thread only.

#include "Core/zoBrowseQuotesFrame.h"

class TfrBrowseOrderbook : public TfrBrowseQuotes {
  Q_OBJECT

 public:
  explicit TfrBrowseOrderbook(TMDIManager& manager, QWidget* parent = nullptr);

  static const TBaseChildClass& ClassInfo();
  const TBaseChildClass& Class() const override { return ClassInfo(); }

  // The requested depth: "DEPTH" of the context as an integer, -1 when absent or not a number.
  int GetDepth() const;
  // Whether the window's parameters of a saved layout are taken although the action does not
  // declare them: the depth and its flag.
  static bool AcceptSavedParam(const QString& name);
  void FillParams(TRvsParams* params) override;

 protected:
  bool HasCustomParams() const override;

 private:
  // Puts into "QUANTITY" and "ORDERVALUE" the sums of the active source rows on the quote's
  // side priced at or better than it.
  void SumBookTo(TRvsRecord* quote, TRvsParams* params) const;
};
