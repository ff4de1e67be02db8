/*
 * Adds a second radio group that refines a limit order, so that two groups together yield one
 * MKTLIMIT letter. The second group depends on the first and is recomputed whenever order methods
 * are applied or the type is clicked.
 */
#include "Repository/TransElem/zoTransElemMktLimitWLIMFrame.h"

#include "Core/TransDialogs/zoBaseTransDialog.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

TfrmTransElemMktLimitWLIM::TfrmTransElemMktLimitWLIM(TTransControl* parent, const QString& name)
    : TfrmTransElemMktLimit(parent, name) {
  fWLIM = Add<TTransGroupBox>(QStringLiteral("WLIM"));
  fWLIM->SetCaption(QStringLiteral(" Price limit type "));
  fOptionAbsolute = fWLIM->AddButton(QStringLiteral("OptionAbsolute"), QStringLiteral("Absolute"));
  fOptionAverage = fWLIM->AddButton(QStringLiteral("OptionAverage"), QStringLiteral("Average"));
  for (TTransRadioButton* option : {fOptionAbsolute, fOptionAverage})
    connect(option, &TTransControl::ValueChanged, this, [this, option] {
      if (option->Checked())
        TdlgBaseTransaction::Guarded([this] { NotifyDialog(fWLIM); });
    });
}

void TfrmTransElemMktLimitWLIM::ApplyOrderMethods(uint32_t methods) {
  TfrmTransElemMktLimit::ApplyOrderMethods(methods);
  UpdateWLIMButtons(methods);
}

void TfrmTransElemMktLimitWLIM::UpdateWLIMButtons(uint32_t methods) {
  // Choice 0 of the type group is the limit button. Switch index 2 has no button in the type group
  // here, so it is free for this group.
  const bool allowed = Enabled() && SwitchOn(2) && GroupChoiceOrNone(fMktLimit) == 0 &&
                       OrderMethodAllows(methods, 0x01000000);
  fOptionAbsolute->SetEnabled(allowed);
  fOptionAverage->SetEnabled(allowed);
  fWLIM->SetEnabled(allowed);
  if (!allowed)
    fWLIM->SetItemIndex(0);
}

QChar TfrmTransElemMktLimitWLIM::OrderType() const {
  const QChar letter = TfrmTransElemMktLimit::OrderType();
  // Limit with Average gives "W"; market stays "M" whatever the second group holds.
  return letter == u'L' && GroupChoiceOrNone(fWLIM) == 1 ? QChar(u'W') : letter;
}

void TfrmTransElemMktLimitWLIM::DisplayParams(TRvsParams* params) {
  TfrmTransElemMktLimit::DisplayParams(params);
  SetGroupChoice(fWLIM, QStringLiteral(" LW"),
                 params ? params->Get(QStringLiteral("MKTLIMIT")) : Variant(), fWLIM->ItemIndex());
}

void TfrmTransElemMktLimitWLIM::MktLimitClick() {
  // Done before the dialog is notified, so that frames reacting to the click read the final
  // letter.
  UpdateWLIMButtons(DialogOrderMethods());
  TfrmTransElemMktLimit::MktLimitClick();
}
