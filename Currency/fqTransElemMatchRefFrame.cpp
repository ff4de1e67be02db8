/*
 * Edits the match reference and sends it only when the dialog's transaction has such a field. That
 * answer is taken once in InitializeControls and kept in fSupported, which both the edit's enabled
 * state and GatherParams rely on. ParamName therefore has to be final before the controls are
 * initialized.
 */
#include "Currency/fqTransElemMatchRefFrame.h"

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Currency/fqTransElemTexts.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

TfrmTransElemMatchRef::TfrmTransElemMatchRef(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  fMatchRef = Add<TTransLabel>(QStringLiteral("MatchRef"));
  fMatchRef->SetCaption(QStringLiteral("Match ref.:"));
  fEdMatchRef = Add<TTransEdit>(QStringLiteral("edMatchRef"));
  fEdMatchRef->MaxLength = kMatchRefLength;
  fEdMatchRef->TabStop = true;
  TranslateElementTexts(this, QStringLiteral("TransElemMatchRef"));
  connect(fEdMatchRef, &TTransControl::ValueChanged, this,
          [this] { TdlgBaseTransaction::Guarded([this] { NotifyDialog(fEdMatchRef); }); });
}

bool TfrmTransElemMatchRef::Supported() const {
  return Dialog()->HasTransactionField(ParamName);
}

void TfrmTransElemMatchRef::InitializeControls() {
  TfrmBaseTransElem::InitializeControls();
  fSupported = Supported();
  // fSupported starts as false, so the edit's state has to be set again once the real answer is
  // known.
  UpdateControlsState();
}

void TfrmTransElemMatchRef::UpdateControlsState() {
  TfrmBaseTransElem::UpdateControlsState();
  fEdMatchRef->SetEnabled(FrameEnabled() && fSupported);
}

void TfrmTransElemMatchRef::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  if (const TRvsParam* param = params ? params->Find(ParamName) : nullptr)
    fEdMatchRef->SetText(VarToStr(param->Value()).trimmed().left(kMatchRefLength));
}

void TfrmTransElemMatchRef::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  // An empty edit still puts an empty reference; only an unsupported field or a disabled edit puts
  // nothing.
  if (fSupported && fEdMatchRef->Enabled())
    params->Put(ParamName, Variant(fEdMatchRef->Text().trimmed().left(kMatchRefLength)));
}
