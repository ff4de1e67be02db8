/*
 * Edits one broker reference as two text boxes. DisplayParams splits the parameter's text into the
 * boxes and GatherParams joins it again, so SplitBrokerRef and JoinBrokerRef have to stay inverse
 * to each other, apart from outer blanks and a trailing slash. InputAccepted measures the same
 * joined text that GatherParams would send.
 */
#include "Currency/fqTransElemClientRefFrame.h"

#include "Core/TransDialogs/zoBaseTransDialog.h"
#include "Currency/fqTransElemTexts.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <algorithm>

TfrmTransElemClientRef::TfrmTransElemClientRef(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  fEdClient = Add<TTransEdit>(QStringLiteral("edClient"));
  fEdClient->SetCaption(QStringLiteral("Client:"));
  fEdClient->TabStop = true;
  fEdClient->MaxLength = MaxLength;
  fEdReference = Add<TTransEdit>(QStringLiteral("edReference"));
  fEdReference->SetCaption(QStringLiteral("Reference:"));
  fEdReference->TabStop = true;
  // One less than the whole, because a reference brings its slash with it: 19 characters and "/"
  // fill the 20 even without a client.
  fEdReference->MaxLength = MaxLength - 1;
  TranslateElementTexts(this, QStringLiteral("TransElemClientRef"));
  connect(fEdClient, &TTransControl::ValueChanged, this,
          [this] { TdlgBaseTransaction::Guarded([this] { edClientChange(); }); });
  connect(fEdReference, &TTransControl::ValueChanged, this,
          [this] { TdlgBaseTransaction::Guarded([this] { NotifyDialog(fEdReference); }); });
}

void TfrmTransElemClientRef::SplitBrokerRef(const QString& value, QString& client,
                                            QString& reference) {
  // Only the first slash separates: "AB/C/D" gives client "AB" and reference "C/D", which join to
  // the same text again.
  const qsizetype slash = value.indexOf(u'/');
  client = (slash < 0 ? value : value.left(slash)).trimmed();
  reference = slash < 0 ? QString() : value.mid(slash + 1).trimmed();
}

QString TfrmTransElemClientRef::JoinBrokerRef(const QString& client, const QString& reference) {
  QString clientText = client.trimmed();
  const QString referenceText = reference.trimmed();
  if (referenceText.isEmpty())
    return clientText;
  return clientText + u'/' + referenceText;
}

void TfrmTransElemClientRef::edClientChange() {
  NotifyDialog(fEdClient);
}

bool TfrmTransElemClientRef::InputAccepted() {
  // Each box has its own limit, but together they can exceed the whole: 12 and 8 characters with
  // the slash make 21, while 12 and 7 just fit.
  return JoinBrokerRef(fEdClient->Text(), fEdReference->Text()).size() <= MaxLength;
}

void TfrmTransElemClientRef::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  const TRvsParam* param = params ? params->Find(ParamName) : nullptr;
  // Without the parameter the boxes keep what they show.
  if (!param)
    return;
  QString client;
  QString reference;
  SplitBrokerRef(VarToStr(param->Value()), client, reference);
  fEdClient->SetText(client);
  fEdReference->SetText(reference);
}

void TfrmTransElemClientRef::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  const QString value = JoinBrokerRef(fEdClient->Text(), fEdReference->Text());
  if (!value.isEmpty())
    params->Put(ParamName, Variant(value));
}
