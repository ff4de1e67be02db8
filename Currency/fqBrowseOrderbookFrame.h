#pragma once
// TfrBrowseOrderbookGV: the currency edition's order book: the book of the base window with
// the quick order panel above it (off on the fixing boards FIXS and WAPS), side captions and
// a side column that read a swap's sides as its legs, and the best bid and offer prices
// marked in bold. GUI thread only.

#include "Core/Quotes/zoBrowseOrderbookFrame.h"

class TfrTurboOrder;

class TfrBrowseOrderbookGV : public TfrBrowseOrderbook {
  Q_OBJECT

 public:
  explicit TfrBrowseOrderbookGV(TMDIManager& manager, QWidget* parent = nullptr);
  ~TfrBrowseOrderbookGV() override;

  static const TBaseChildClass& ClassInfo();
  const TBaseChildClass& Class() const override { return ClassInfo(); }

  // A layout attribute reads true for "true" or "Y" in any case, or exactly "1".
  static bool LayoutTrue(const QString& text);
  // The panel is offered: no security yet, or one that is not on FIXS or WAPS.
  bool TurboPanelAllowed() const;
  bool IsSwap() const { return fIsSwap; }
  bool MarkBestQuotes() const { return fMarkBestQuotes; }
  void SetMarkBestQuotes(bool value) { fMarkBestQuotes = value; }
  // The header's colour: light grey, or the "TurboMode" style's back colour while the panel
  // shows; the panel takes that colour too.
  void ApplyTurboStyle();

  std::unique_ptr<TfrSetupQuotes> CreatePropertySheet(QWidget* parent) const override;
  void InitPropertySheet(TfrSetupQuotes& page) override;
  void SavePropertySheet(const TfrSetupQuotes& page) override;
  // The window's settings, then the panel's.
  void SettingsChanged() override;
  void DoGridFontChanged(QObject* sender) override;
  void Display() override;

  TfrTurboOrder* frmTurboOrder = nullptr;

  static constexpr uint32_t kHeaderColor = 0xFFD3D3D3;

 protected:
  void UpdateSecurityInfo(bool force) override;
  void LoadCustomOptions(const TXmlNode& node) override;
  void SaveCustomOptions(TXmlNode node) override;
  void FormatQuoteCell(ICanvas& canvas, TPoint cell) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The side captions and the side column's formatter for the security's instrument.
  void ApplySideFormats();

  bool fIsSwap = false;
  bool fMarkBestQuotes = false;
};
