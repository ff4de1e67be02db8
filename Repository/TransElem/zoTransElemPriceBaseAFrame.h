#pragma once
// TfrmTransElemPriceBaseA: the price frame with an information line under the edit: the
// accrued interest of one unit (for a security quoted in percent of its face value, or
// always with ShowAccrued), or in futures and commodity markets the allowed price band of
// the previous settlement price plus and minus the price limit.

#include "Repository/TransElem/zoTransElemPriceBaseFrame.h"

#include <functional>

// Formats prices of a security: one (`noPostfix` true) or a band of two.
using TOnFormatPrices =
    std::function<QString(TRvsRecord* security, const std::vector<TFixed>& prices, bool noPostfix)>;

class TfrmTransElemPriceBaseA : public TfrmTransElemPriceBase {
  Q_OBJECT

 public:
  explicit TfrmTransElemPriceBaseA(TTransControl* parent = nullptr,
                                   const QString& name = QStringLiteral("frmPrice"));

  TTransLabel* Accrued() const { return fAccrued; }
  const QString& AccruedPrompt() const { return fAccruedPrompt; }
  // FormatPriceRange of the frame unless an owner sets another.
  TOnFormatPrices OnFormatPrices;
  // Another part of the dialog writes the information line.
  bool ExternalAccruedSource = false;
  // The accrued interest is shown whatever the quote basis.
  bool ShowAccrued = false;

  void InitializeColors() override;
  void InitializeControls() override;
  void FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) override;
  void SecurityChanged(TRvsRecord* security, uint32_t orderMethods) override;
  void SecurityModified() override;
  virtual void UpdateSecurityInfo();
  // "%s: %s" of AccruedPrompt and `value`; an empty value clears the line.
  void SetAccruedValue(const QString& value);

 protected:
  TTransLabel* fAccrued;
  QString fAccruedPrompt;
  QString fPricePrompt;
};
