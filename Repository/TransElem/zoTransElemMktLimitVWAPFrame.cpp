/*
 * Adds a third button to the inherited type group, at index 2, which matches both its switch and
 * the "W" at position 3 of Letters.
 */
#include "Repository/TransElem/zoTransElemMktLimitVWAPFrame.h"

#include "Core/TransDialogs/zoBaseTransDialog.h"

TfrmTransElemMktLimitVWAP::TfrmTransElemMktLimitVWAP(TTransControl* parent, const QString& name)
    : TfrmTransElemMktLimit(parent, name) {
  fOptionWaPrice = fMktLimit->AddButton(QStringLiteral("OptionWaPrice"),
                                        QStringLiteral("Volume weighted avg. price"));
  connect(fOptionWaPrice, &TTransControl::ValueChanged, this, [this] {
    if (fOptionWaPrice->Checked())
      TdlgBaseTransaction::Guarded([this] { MktLimitClick(); });
  });
}

void TfrmTransElemMktLimitVWAP::ApplyOrderMethods(uint32_t methods) {
  // UpdateButtons re-selects the check after this override returns, so the third button's state is
  // already known by then.
  TfrmTransElemMktLimit::ApplyOrderMethods(methods);
  EnableButton(2, fOptionWaPrice, OrderMethodAllows(methods, 0x01000000));
}
