#pragma once
// TfrBrowseNegdealbook: the quotes window over the negotiated-deal book of one security. Its
// request may be narrowed to one settlement code (SETTLECODE) and one firm (FIRMID), chosen on
// its setup page and kept with the window's layout; quotes of one price are ordered by their
// settlement date, then by their number. GUI thread only.

#include "Core/Quotes/zoBrowseQuotesFrame.h"

class TRvsColumn;
class TfrSetupNegdealbook;

class TfrBrowseNegdealbook : public TfrBrowseQuotes {
  Q_OBJECT

 public:
  explicit TfrBrowseNegdealbook(TMDIManager& manager, QWidget* parent = nullptr);

  static const TBaseChildClass& ClassInfo();
  const TBaseChildClass& Class() const override { return ClassInfo(); }

  // The quotes window's switch; then SETTLECODE and FIRMID show what the new server view asks
  // for (removed when it asks for none).
  void SetViewID(int64_t value) override;
  // The parameters of a saved layout taken back although the action does not declare them.
  static bool AcceptSavedParam(const QString& name);
  // The extra sort keys: 0 the row's SETTLEDATE (its day number), 1 its ORDERNO, both 64-bit.
  TQuoteSortKey GetExtraHandler(int index) const override;
  void SetContext(const InterfacePtr<IRvsContext>& context) override;
  // The layout's FIRMID and SETTLECODE come back with the rest of its parameters.
  void LoadPosition(const TXmlNode& source, TLayoutMode mode) override;

  std::unique_ptr<TfrSetupQuotes> CreatePropertySheet(QWidget* parent) const override;
  // The query group filled from the request (disabled while not connected).
  void InitPropertySheet(TfrSetupQuotes& page) override;
  // A changed query is sent as the window's new request (a disabled query group changes
  // nothing); then the quotes options.
  void SavePropertySheet(const TfrSetupQuotes& page) override;

  // The last settlement code and firm chosen on the page, offered again while the query is off.
  const Variant& SavedSettleCode() const { return fSavedSCode; }
  const Variant& SavedFirm() const { return fSavedFirm; }
  bool ExtraParams() const { return fExtraParams; }

 protected:
  // The request holds SETTLECODE or FIRMID: the caption shows the query as such.
  bool HasCustomParams() const override;

 private:
  TRvsColumn* fSettleDate = nullptr;
  TRvsColumn* fOrderNo = nullptr;
  bool fExtraParams = false;
  Variant fSavedSCode;
  Variant fSavedFirm;
};
