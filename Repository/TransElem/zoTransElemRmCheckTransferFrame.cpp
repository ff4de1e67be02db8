/*
 * Two mutually exclusive check boxes are turned into one limit-check code when the parameters are
 * gathered. A click first settles the pair in DontCheckAllClick and then tells the dialog, so
 * whoever reacts sees at most one box checked.
 */
#include "Repository/TransElem/zoTransElemRmCheckTransferFrame.h"

#include "Core/TransDialogs/zoBaseTransDialog.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoLocale/Source/Translate.h"

TfrmTransElemRmCheckTransfer::TfrmTransElemRmCheckTransfer(TTransControl* parent,
                                                           const QString& name)
    : TfrmBaseTransElem(parent, name) {
  const TTarvoTranslator& texts = Translator();
  const QString section = QStringLiteral("TransElemRmCheckTransfer");
  fDontCheckSL = Add<TTransCheckBox>(QStringLiteral("DontCheckSL"));
  fDontCheckSL->SetCaption(
      texts.Translate(section, u"DontCheckSL.Caption",
                      QStringLiteral("Normal transfer, do not check Single Limit")));
  fDontCheckAll = Add<TTransCheckBox>(QStringLiteral("DontCheckAll"));
  fDontCheckAll->SetCaption(
      texts.Translate(section, u"DontCheckAll.Caption",
                      QStringLiteral("Normal transfer, do not check any limits at all")));
  for (TTransCheckBox* box : {fDontCheckSL, fDontCheckAll}) {
    box->TabStop = true;
    connect(box, &TTransControl::ValueChanged, this, [this, box] {
      TdlgBaseTransaction::Guarded([this, box] {
        DontCheckAllClick(box);
        NotifyDialog(box);
      });
    });
  }
}

// Works for both boxes, despite its name. Clearing a box changes nothing else, so both may be
// empty; this test also ends the matter if clearing the other box brings its own change signal
// back here.
void TfrmTransElemRmCheckTransfer::DontCheckAllClick(TTransCheckBox* clicked) {
  if (!clicked || !clicked->Checked())
    return;
  TTransCheckBox* other = clicked == fDontCheckSL ? fDontCheckAll : fDontCheckSL;
  other->SetChecked(false);
}

void TfrmTransElemRmCheckTransfer::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  // The transfer type is put before the visibility test, so a hidden frame still sends it while
  // leaving the limit code alone.
  if (!TransferType.isEmpty())
    params->Put(QStringLiteral("TRANSFERTYPE"), Variant(TransferType));
  if (!Visible())
    return;
  // The single-limit box is asked first: checked gives "U", otherwise the second box gives "C",
  // and with neither the code is " ".
  const QString code = fDontCheckSL->Checked()    ? QStringLiteral("U")
                       : fDontCheckAll->Checked() ? QStringLiteral("C")
                                                  : QStringLiteral(" ");
  params->Put(ParamName, Variant(code));
}
