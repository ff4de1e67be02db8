#pragma once
// TfrBrowseOrderbook: the quotes window over the exchange's order book of one security. The
// book's depth is a parameter of the window's context ("DEPTH", sent with "FORCEFLAG" "Y");
// a transaction started from the book takes the price of the quote under the cursor and,
// when it joins that quote, no quantity. Two security information strips, hidden at first,
// stand above the grid (price items) and below it (depth items). GUI thread only.

#include "Core/Quotes/zoBrowseQuotesFrame.h"

#include <functional>

class TTarvoField;
class TfrSecInfo;

class TfrBrowseOrderbook : public TfrBrowseQuotes {
  Q_OBJECT

 public:
  explicit TfrBrowseOrderbook(TMDIManager& manager, QWidget* parent = nullptr);

  static const TBaseChildClass& ClassInfo();
  const TBaseChildClass& Class() const override { return ClassInfo(); }

  // The requested depth: "DEPTH" of the context as an integer kept to 1..20, -1 when absent,
  // not a number or below 0.
  int GetDepth() const override;
  // The quotes window's switch; then "DEPTH" and "FORCEFLAG" show what the new server view
  // uses (both removed when it has no depth of its own).
  void SetViewID(int64_t value) override;
  // Asks for the book at `depth` (kept to 1..20; below 0 the server's default), moving every
  // order-book window of the same security with it. False when the session refused.
  bool ApplyDepth(int depth);
  // Whether the table's interface description has the input field "DEPTH".
  bool CanChangeDepth() const;
  // Whether the window's parameters of a saved layout are taken although the action does not
  // declare them: the depth and its flag.
  static bool AcceptSavedParam(const QString& name);
  void FillParams(TRvsParams* params) override;

  // The order-book page: the quotes page with the depth and the strips.
  std::unique_ptr<TfrSetupQuotes> CreatePropertySheet(QWidget* parent) const override;
  // The depth group only for a table with a depth, disabled while not connected; the strip
  // boxes stay off while the window has no strips.
  void InitPropertySheet(TfrSetupQuotes& page) override;
  // The depth ("Default" or an invalid number: the server's), the strips, then the quotes
  // options.
  void SavePropertySheet(const TfrSetupQuotes& page) override;

  // Raised by DoGridFontChanged with its sender; a window whose grid font changes calls it so
  // that what it placed beside the grid takes the font too.
  std::function<void(QObject* sender)> OnGridFontChange;
  virtual void DoGridFontChanged(QObject* sender) {
    if (OnGridFontChange)
      OnGridFontChange(sender);
  }

  // The strips above and below the grid.
  TfrSecInfo* frmPriceInfo = nullptr;
  TfrSecInfo* frmDepthInfo = nullptr;

 protected:
  bool HasCustomParams() const override;
  // The quotes window's look-up; the strips show the security found.
  void UpdateSecurityInfo(bool force) override;
  // The quotes options, then the strips' items and visibility from "SecInfos" (both at
  // their defaults without it).
  void LoadCustomOptions(const TXmlNode& node) override;
  // "SecInfos" holds one "SecInfo" per strip that differs from its defaults, none when
  // neither does.
  void SaveCustomOptions(TXmlNode node) override;

 private:
  // The input field "DEPTH" of the table's interface description; null without one.
  const TTarvoField* DepthField() const;
  // The depth the server is asked for when the window names none; -1 when the field has no
  // default.
  int DefaultDepth() const;
  // "DEPTH" := `depth` and "FORCEFLAG" := "Y", neither visible.
  static void SetDepthParams(TRvsParams* params, int depth);
  // Puts into "QUANTITY" and "ORDERVALUE" the sums of the active source rows on the quote's
  // side priced at or better than it.
  void SumBookTo(TRvsRecord* quote, TRvsParams* params) const;
};
