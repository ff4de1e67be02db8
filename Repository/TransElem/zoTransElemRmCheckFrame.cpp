/*
 * Two controls stand for the same one-character parameter, a check box and a three-item choice,
 * and the one that is visible decides what is gathered. DisplayParams sets both from the code, so
 * either can be shown. The items of the choice must keep the order of kCodes, because the item
 * index is the index of the code.
 */
#include "Repository/TransElem/zoTransElemRmCheckFrame.h"

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoLocale/Source/Translate.h"

namespace {

// The codes of the three-way choice, by item.
const QString kCodes[] = {QStringLiteral(" "), QStringLiteral("U"), QStringLiteral("C")};

} // namespace

TfrmTransElemRmCheck::TfrmTransElemRmCheck(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  const TTarvoTranslator& texts = Translator();
  const QString section = QStringLiteral("TransElemRmCheck");
  fRmCheckFlag = Add<TTransCheckBox>(QStringLiteral("RmCheckFlag"));
  fRmCheckFlag->SetCaption(
      texts.Translate(section, u"RmCheckFlag.Caption", QStringLiteral("Do not check SL")));
  fRmCheckFlag->Hint =
      texts.Translate(section, u"RmCheckFlag.Hint", QStringLiteral("Do not check Single Limit"));
  fRmCheckFlag->TabStop = true;
  fRmCheckOptions = Add<TTransComboBox>(QStringLiteral("RmCheckOptions"));
  fRmCheckOptions->SetItems(
      {texts.Translate(section, u"RmCheckOptions.Items0", QStringLiteral("All checks")),
       texts.Translate(section, u"RmCheckOptions.Items1", QStringLiteral("Do not check SL")),
       texts.Translate(section, u"RmCheckOptions.Items2", QStringLiteral("NO CHECKS AT ALL"))});
  fRmCheckOptions->SetItemIndex(0);
  fRmCheckOptions->SetVisible(false);
  // The English text from the class serves as the fallback and is overwritten by its translation.
  // The check box keeps the caption set above.
  UKUTCaption = texts.Translate(section, u"UKUTCaption", UKUTCaption);
  for (TTransControl* control :
       {static_cast<TTransControl*>(fRmCheckFlag), static_cast<TTransControl*>(fRmCheckOptions)})
    connect(control, &TTransControl::ValueChanged, this, [this, control] {
      TdlgBaseTransaction::Guarded([this, control] { NotifyDialog(control); });
    });
}

void TfrmTransElemRmCheck::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  if (!params)
    return;
  // In edit mode the code is written into params before it is read, so that the controls show "U"
  // whatever the order carried.
  if (Visible() && Dialog()->Mode() == dmEdit)
    params->Put(ParamName, Variant(kCodes[1]));
  const TRvsParam* param = params->Find(ParamName);
  if (!param)
    return;
  // An empty text counts as " ", since kCodes has no empty entry to match.
  const QString code = VarToStr(param->Value()).isEmpty() ? kCodes[0] : VarToStr(param->Value());
  fRmCheckFlag->SetChecked(code == kCodes[1]);
  // A code outside kCodes clears the check box but leaves the choice on its present item.
  for (int i = 0; i < 3; ++i)
    if (code == kCodes[i])
      fRmCheckOptions->SetItemIndex(i);
}

void TfrmTransElemRmCheck::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  if (!Visible())
    return;
  // The check box wins if both controls are visible.
  if (fRmCheckFlag->Visible()) {
    params->Put(ParamName, Variant(fRmCheckFlag->Checked() ? kCodes[1] : kCodes[0]));
  } else if (fRmCheckOptions->Visible()) {
    const int index = fRmCheckOptions->ItemIndex();
    // An index outside 0 to 2, such as -1 for no selection, falls back to " " and keeps the read
    // inside the array.
    params->Put(ParamName, Variant(kCodes[index >= 0 && index < 3 ? index : 0]));
  }
}
