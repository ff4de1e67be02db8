/*
 * Carries a short text, the alias, between an edit and the parameter ParamName. Whether the
 * dialog's transaction knows the field is asked once in InitializeControls and kept in fSupported,
 * which both the edit's state and GatherParams rely on.
 */
#include "Repository/TransElem/zoTransElemCpUserAliasFrame.h"

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoLocale/Source/Translate.h"

TfrmTransElemCpUserAlias::TfrmTransElemCpUserAlias(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  fCpUserAlias = Add<TTransLabel>(QStringLiteral("CpUserAlias"));
  fCpUserAlias->SetCaption(Translator().Translate(u"TransElemCpUserAlias", u"CpUserAlias.Caption",
                                                  QStringLiteral("Addressee alias:")));
  fEdCpUserAlias = Add<TTransEdit>(QStringLiteral("edCpUserAlias"));
  fEdCpUserAlias->MaxLength = 12;
  fEdCpUserAlias->TabStop = true;
  connect(fEdCpUserAlias, &TTransControl::ValueChanged, this,
          [this] { TdlgBaseTransaction::Guarded([this] { NotifyDialog(fEdCpUserAlias); }); });
}

bool TfrmTransElemCpUserAlias::Supported() const {
  return Dialog()->HasTransactionField(ParamName);
}

void TfrmTransElemCpUserAlias::InitializeControls() {
  TfrmBaseTransElem::InitializeControls();
  // Must come before UpdateControlsState, which reads the flag.
  fSupported = Supported();
  UpdateControlsState();
}

void TfrmTransElemCpUserAlias::UpdateControlsState() {
  TfrmBaseTransElem::UpdateControlsState();
  fEdCpUserAlias->SetEnabled(FrameEnabled() && fSupported);
}

void TfrmTransElemCpUserAlias::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  const TRvsParam* param = params ? params->Find(ParamName) : nullptr;
  // A missing parameter leaves the text as it is, while a present but blank one empties the edit.
  if (param)
    fEdCpUserAlias->SetText(VarToStr(param->Value()).trimmed());
}

void TfrmTransElemCpUserAlias::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  // An empty alias is put as well, so it replaces a value that params already held.
  if (fSupported && fEdCpUserAlias->Enabled())
    params->Put(ParamName, Variant(fEdCpUserAlias->Text().trimmed()));
}
