/*
 * Fills a lookup list with liability trade types from one of two store tables and carries the
 * chosen key in the parameter ParamName. InitializeControls picks the table and builds fView,
 * whose presence then decides whether the list is enabled. DisplayParams selects a key, and
 * GatherParams sends it back while the list is enabled and stands on a row.
 */
#include "Repository/TransElem/zoTransElemCcpTradeTypeFrame.h"

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Repository/TransElem/zoTransElemSession.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/TarvoLocale/Source/Translate.h"

TfrmTransElemCcpTradeType::TfrmTransElemCcpTradeType(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  fText = Add<TTransLabel>(QStringLiteral("Text"));
  fText->SetCaption(Translator().Translate(u"TransElemCcpTradeType", u"Text.Caption",
                                           QStringLiteral("Liability trade type:")));
  fLcList = Add<TTransLookupCombo>(QStringLiteral("lcList"));
  fLcList->SetKeyField(QStringLiteral("CCPTRADETYPE"));
  fLcList->Model().SetListFields(QStringLiteral("SHORTDESCRIPTION"));
  fLcList->Model().SetStyle(lcsDropDownList);
  connect(fLcList, &TTransControl::ValueChanged, this,
          [this] { TdlgBaseTransaction::Guarded([this] { NotifyDialog(fLcList); }); });
}

TfrmTransElemCcpTradeType::~TfrmTransElemCcpTradeType() {
  // The combo lists the rows of fView, so it is detached before the view is deleted.
  DetachLookups(this);
  delete fView;
}

bool TfrmTransElemCcpTradeType::Supported() const {
  return Dialog()->HasTransactionField(ParamName);
}

void TfrmTransElemCcpTradeType::InitializeControls() {
  TfrmBaseTransElem::InitializeControls();
  TdlgBaseKQ* dialog = Dialog();
  QString key = QStringLiteral("CCPTRADETYPE");
  QString text = QStringLiteral("SHORTDESCRIPTION");
  TRvsTable* table = StoreTable(dialog, QStringLiteral("CCPTRADETYPES"));
  // The enumeration names its columns differently, so key and text change together with the table.
  if (!table) {
    table = StoreTable(dialog, QStringLiteral("ENUM_CCPTRADETYPE"));
    key = QStringLiteral("ID");
    text = QStringLiteral("TEXT");
  }
  // Without a table or the transaction field fView stays null, and UpdateControlsState then
  // disables the list.
  if (table && Supported()) {
    fLcList->SetKeyField(key);
    fLcList->SetListFields(text);
    delete fView;
    fView = table->Select(key);
    fLcList->SetListSource(fView);
    fLcList->FitDropDownCount();
  }
  UpdateControlsState();
}

void TfrmTransElemCcpTradeType::FinalizeControls() {
  ReleaseLookups(this);
  delete fView;
  // Nulling the pointer keeps the destructor from deleting the view a second time and lets
  // UpdateControlsState see that no list exists.
  fView = nullptr;
  TfrmBaseTransElem::FinalizeControls();
}

void TfrmTransElemCcpTradeType::UpdateControlsState() {
  TfrmBaseTransElem::UpdateControlsState();
  fLcList->SetEnabled(FrameEnabled() && fView != nullptr);
}

void TfrmTransElemCcpTradeType::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  const TRvsParam* param = params ? params->Find(ParamName) : nullptr;
  // A missing, empty or null value selects the key " ", so a choice from an earlier display does
  // not linger.
  fLcList->SetKeyValue(param && !VarIsEmptyOrNull(param->Value()) ? param->Value()
                                                                  : Variant(QStringLiteral(" ")));
}

void TfrmTransElemCcpTradeType::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  if (fLcList->Enabled() && fLcList->HasRow())
    params->Put(ParamName, fLcList->KeyValue());
}
