/*
 * Moves the refund rate between the order's parameters and a number edit, dropping a zero rate on
 * the way in. BeforeExecute is static, so it can also be run on parameters without a frame.
 */
#include "Repository/TransElem/zoTransElemRefundFrame.h"

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

TfrmTransElemRefund::TfrmTransElemRefund(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  fLabel = Add<TTransLabel>(QStringLiteral("Label"));
  fLabel->SetCaption(QStringLiteral("Refund rate,%:"));
  fLabel->SetVisible(false);
  fEdRefund = Add<TTransNumberEdit>(QStringLiteral("edRefund"));
  fEdRefund->SetCaption(fLabel->Caption());
  fEdRefund->TabStop = true;
  fEdRefund->MaxLength = 9;
  fEdRefund->Precision = 2;
  fEdRefund->Increment = TFixed(1, 2);
  connect(fEdRefund, &TTransControl::ValueChanged, this,
          [this] { TdlgBaseTransaction::Guarded([this] { NotifyDialog(fEdRefund); }); });
}

void TfrmTransElemRefund::BeforeExecute(TRvsParams* params) {
  if (!params)
    return;
  TRvsParam* rate = params->Find(QStringLiteral("REFUNDRATE"));
  // The comparison is by text, so "0" is removed while "0.00" stays.
  if (rate && VarToStr(rate->Value()) == u"0")
    params->Delete(QStringLiteral("REFUNDRATE"));
}

void TfrmTransElemRefund::InitializeControls() {
  TfrmBaseTransElem::InitializeControls();
  SetEnabled(Dialog()->Mode() != dmAccept);
}

void TfrmTransElemRefund::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  if (!params)
    return;
  // This changes the caller's parameters too: the zero rate is gone from them before the edit
  // reads its value.
  BeforeExecute(params);
  DisplayNumberParam(fEdRefund, params->Get(QStringLiteral("REFUNDRATE")), true);
}

void TfrmTransElemRefund::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  // Without a valid rate an existing REFUNDRATE is left untouched.
  if (fEdRefund->Valid())
    params->Put(QStringLiteral("REFUNDRATE"), fEdRefund->Value());
}
