/*
 * Keeps an information line beneath the price edit in step with the dialog's security.
 * UpdateSecurityInfo is the single place that decides its text: a price band in futures and
 * commodity markets, accrued interest elsewhere, or nothing. It runs after a security change or
 * modification and after a change in the linked settlement-code frame. The captions must be saved
 * as prompts before the first run, because the line is rewritten in place.
 */
#include "Repository/TransElem/zoTransElemPriceBaseAFrame.h"

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Platform/Rtl/Format.h"
#include "Repository/TransElem/zoTransElemLinks.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"

#include <algorithm>

namespace {

// The cell of a column of the security's row; Null when the table lacks it.
Variant Cell(TRvsRecord* security, const char* name) {
  TRvsColumn* column = security->Table()->Columns()->FindColumn(QString::fromLatin1(name));
  return column ? security->GetDataC(column) : Variant::Null();
}

} // namespace

TfrmTransElemPriceBaseA::TfrmTransElemPriceBaseA(TTransControl* parent, const QString& name)
    : TfrmTransElemPriceBase(parent, name) {
  fAccrued = Add<TTransLabel>(QStringLiteral("Accrued"));
  fAccrued->SetCaption(QStringLiteral("Accrued"));
  // The default ignores noPostfix and formats one price or a band of two the same way.
  OnFormatPrices = [this](TRvsRecord* security, const std::vector<TFixed>& prices, bool) {
    return FormatPriceRange(security, prices);
  };
}

void TfrmTransElemPriceBaseA::InitializeColors() {
  TfrmTransElemPriceBase::InitializeColors();
  fAccrued->SetColor(InfoTextColor());
}

void TfrmTransElemPriceBaseA::InitializeControls() {
  // Both captions are read before the base call, which ends up in SecurityChanged and so in
  // UpdateSecurityInfo. Without a security that clears the accrued caption, and the prompt would
  // be lost.
  fAccruedPrompt = fAccrued->Caption();
  fPricePrompt = fPriceLabel->Caption();
  TfrmTransElemPriceBase::InitializeControls();
}

void TfrmTransElemPriceBaseA::FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) {
  TfrmTransElemPriceBase::FrameChanged(sender, control);
  // Accrued interest is computed for the chosen settlement code, so a new code makes the shown
  // amount stale.
  if (sender && fSettleCodeFrame &&
      dynamic_cast<ITransSettleCodeSource*>(sender) == fSettleCodeFrame)
    UpdateSecurityInfo();
}

void TfrmTransElemPriceBaseA::SecurityChanged(TRvsRecord* security, uint32_t orderMethods) {
  TfrmTransElemPriceBase::SecurityChanged(security, orderMethods);
  UpdateSecurityInfo();
}

void TfrmTransElemPriceBaseA::SecurityModified() {
  TfrmTransElemPriceBase::SecurityModified();
  UpdateSecurityInfo();
}

void TfrmTransElemPriceBaseA::SetAccruedValue(const QString& value) {
  // With the prompt "Accrued" and the value "1.25" the line reads "Accrued: 1.25".
  fAccrued->SetCaption(value.isEmpty() ? QString()
                                       : Format(QStringLiteral("%s: %s"), fAccruedPrompt, value));
}

void TfrmTransElemPriceBaseA::UpdateSecurityInfo() {
  TRvsRecord* security = Dialog()->CurrentSecRow();
  if (!security) {
    if (!ExternalAccruedSource)
      SetAccruedValue(QString());
    return;
  }
  if (InMarket(mktFO) || InMarket(mktCommodity)) {
    if (InMarket(mktCommodity)) {
      const QString remarks = VarToStr(Cell(security, "REMARKS")).trimmed();
      // The saved price caption serves as the format pattern, and the remarks carry their own
      // leading space so that empty remarks add no gap. This replaces the caption the base class
      // has just chosen.
      fPriceLabel->SetCaption(
          Format(fPricePrompt, remarks.isEmpty() ? QString() : QStringLiteral(" ") + remarks));
    }
    if (ExternalAccruedSource)
      return;
    const Variant limit = Cell(security, "PRICEMVTLIMIT");
    const Variant previous = Cell(security, "PREVSETTLEPRICE");
    // Both cells are needed for a band: a previous price of 100 and a limit of 5 give 95 and 105,
    // while either one missing blanks the line.
    if (VarIsEmptyOrNull(limit) || VarIsEmptyOrNull(previous)) {
      SetAccruedValue(QString());
      return;
    }
    const TFixed lim = VarToFixed(limit);
    const TFixed prev = VarToFixed(previous);
    SetAccruedValue(OnFormatPrices(security, {prev - lim, prev + lim}, false));
    return;
  }
  if (ExternalAccruedSource)
    return;
  TRvsColumn* basis = security->Table()->Columns()->FindColumn(QStringLiteral("QUOTEBASIS"));
  if (basis &&
      (ShowAccrued || VarToStr(security->GetDataC(basis)).trimmed() == QLatin1String("F"))) {
    TFixed step;
    int decimals = 0;
    PriceDecimals(security, step, decimals);
    // The quantity of -1 is raised to 0 in GetAccruedInt, which stands for one unit. The decimals
    // are the security's own, held within 0 to 18.
    SetAccruedValue(FormatFixedEx(GetAccruedInt(TFixed(-1)), EngineFormatSettings(), true,
                                  std::clamp(decimals, 0, 18)));
  } else {
    SetAccruedValue(QString());
  }
}
