/*
 * Builds the note under the quantity edit from the security's properties and the lots entered or
 * suggested. A change of the quantity, the security or the fixed hint ends in UpdateLotInfo, which
 * composes the whole text anew. The label's first caption doubles as the format template, so it
 * has to be saved before the first update overwrites it.
 */
#include "Repository/TransElem/zoTransElemQtyBaseAFrame.h"

#include "Base/zoUtils.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Platform/Rtl/Format.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"

TfrmTransElemQtyBaseA::TfrmTransElemQtyBaseA(TTransControl* parent, const QString& name)
    : TfrmTransElemQtyBase(parent, name) {
  fLotSize = Add<TTransLabel>(QStringLiteral("LotSize"));
  fLotSize->SetCaption(QStringLiteral("Lot size: %s\n%s: %s %s"));
}

void TfrmTransElemQtyBaseA::InitializeColors() {
  TfrmTransElemQtyBase::InitializeColors();
  fLotSize->SetColor(InfoTextColor());
}

void TfrmTransElemQtyBaseA::InitializeControls() {
  // The template is taken before the base call, because that call runs SecurityChanged with no
  // security and so blanks the label through UpdateLotInfo.
  fLotSizePrompt = fLotSize->Caption();
  TfrmTransElemQtyBase::InitializeControls();
}

void TfrmTransElemQtyBaseA::FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) {
  TfrmTransElemQtyBase::FrameChanged(sender, control);
  if (sender == this)
    UpdateLotInfo(Dialog()->CurrentSecRow());
}

void TfrmTransElemQtyBaseA::SecurityChanged(TRvsRecord* security, uint32_t orderMethods) {
  TfrmTransElemQtyBase::SecurityChanged(security, orderMethods);
  UpdateLotInfo(security);
}

void TfrmTransElemQtyBaseA::SetLotSizeHint(const QString& value) {
  if (value == fLotSizeHint)
    return;
  fLotSizeHint = value;
  UpdateLotInfo(Dialog()->CurrentSecRow());
}

QString TfrmTransElemQtyBaseA::AssetUnits(TRvsRecord* security) const {
  (void)security;
  return QString();
}

void TfrmTransElemQtyBaseA::UpdateLotInfo(TRvsRecord* security) {
  QString text;
  if (security && fLotSize->Visible()) {
    if (!fLotSizeHint.isEmpty()) {
      text = fLotSizeHint;
    } else {
      bool inTypeFace = false;
      bool inMoney = false;
      TFixed lotSize;
      TFixed faceValue;
      QString units;
      GetSecurityProps(security, inTypeFace, inMoney, lotSize, faceValue, units);
      const FormatSettings& settings = EngineFormatSettings();
      // A face value of 1 adds nothing to the line, so it is left out even with ShowFaceValue on.
      const QString face = ShowFaceValue && faceValue != TFixed(1)
                               ? Format(QStringLiteral(", %s: %s"), FaceCaption,
                                        FormatFixedEx(faceValue, settings, true, 0))
                               : QString();
      int64_t lots = 0;
      QString prompt = fLotSizePrompt;
      if (fEdQty->Valid()) {
        lots = FixedTrunc(fEdQty->FixedValue());
      } else {
        // With no valid value the suggested quantity counts instead. Its thousand separators go
        // first, so that a prompt such as "1 000" can be read as 1000.
        QString shown = fEdQty->Prompt();
        shown.remove(settings.ThousandSeparator);
        TFixed value;
        if (!shown.trimmed().isEmpty() && TryStrToFixed(shown.trimmed(), value, settings)) {
          lots = FixedTrunc(value);
        } else {
          lots = 0;
          // No lots are known here, so the template shrinks to its first line, or to nothing where
          // the lot is a type's face value.
          prompt = inTypeFace ? QString() : fLotSizePrompt.section(u'\n', 0, 0).trimmed();
        }
      }
      // Five lots of 1000 give 5000; on an equities market a money instrument with face value 1000
      // then shows 5000000 with two decimals.
      TFixed amount = TFixed(lots) * lotSize;
      const bool moneyEquities = inMoney && InMarket(mktEquities);
      if (moneyEquities)
        amount = amount * faceValue;
      const QString unitText = AssetUnits(security);
      const QString amountText = moneyEquities ? FormatFixedEx(amount, settings, true, 2)
                                               : FormatFixed(amount, settings, true);
      text = Format(prompt, FormatFixed(lotSize, settings, true) + unitText + face,
                    inMoney ? MoneyCaption : SecsCaption, amountText + unitText, units);
    }
  }
  const QString shown = NormalizeText(text);
  fLotSize->SetCaption(shown);
  // The tool tip stays empty unless normalizing changed the text.
  fLotSizeToolTip = shown != text ? text : QString();
}
