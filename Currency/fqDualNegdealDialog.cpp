/*
 * Sets up the dual negdeal dialog and adds the deal's own parameters to what the base gathers and
 * sends. BuildCommon and BuildSide create the frames, which must exist before FormCreate
 * configures them. SecurityChanged then keeps fFixing and fWap current, and BeforeExecute reads
 * them for the side being sent.
 */
#include "Currency/fqDualNegdealDialog.h"

#include "Currency/fqNegdealDialog.h"
#include "Currency/fqTransElemCpFirmFrame.h"
#include "Currency/fqTransElemIDSwitcherFrame.h"
#include "Currency/fqTransElemMatchRefFrame.h"
#include "Currency/fqTransElemNegdealValueFrame.h"
#include "Platform/Rtl/ClassRegistry.h"
#include "Repository/TransElem/zoTransElemCpUserAliasFrame.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

QString TDualNegdealMeta::ClassName() const {
  return QStringLiteral("TdlgDualNegdeal");
}

QString TDualNegdealMeta::DefaultTransName() const {
  return QStringLiteral("NEGDEAL");
}

QString TDualNegdealMeta::ConfirmPrompt() const {
  const QString text = ConstValue(u"ConfirmNegdeal");
  return text.isEmpty() ? QStringLiteral("negdeal / OTC negdeal") : text;
}

TdlgBaseTransaction* TDualNegdealMeta::NewInstance(QObject* owner, TRvsStore* store,
                                                   TDialogMode mode, TRvsMarketType market) const {
  return new TdlgDualNegdeal(*this, owner, store, mode, market, TdlgBaseKQ::DefaultManager(),
                             TdlgBaseKQ::DefaultValueSets());
}

// One instance, built on the first call and shared afterwards, so the registration and other
// callers work with the same class object.
std::shared_ptr<const TTransDialogMeta> DualNegdealDialogClass() {
  static const std::shared_ptr<const TTransDialogMeta> kMeta = std::make_shared<TDualNegdealMeta>();
  return kMeta;
}

void RegisterDualNegdealDialogs() {
  RegisterClass(std::make_shared<TNegdealTransDialogClass>(DualNegdealDialogClass()));
}

void TdlgDualNegdeal::BuildCommon() {
  fCpFirm = Add<TfrmTransElemFqFirm>();
  fIDSwitcher = Add<TfrmTransElemIDSwitcher>();
  fCpUserAlias = Add<TfrmTransElemCpUserAlias>();
}

void TdlgDualNegdeal::BuildSide(TDualSideBox* box, QChar side) {
  // Any side other than 'B' fills the sell members; the separate frame names keep the two sides'
  // frames apart.
  const bool buy = side == u'B';
  (buy ? fMatchRefBuy : fMatchRefSell) = box->Add<TfrmTransElemMatchRef>(
      buy ? QStringLiteral("frmMatchRefBuy") : QStringLiteral("frmMatchRefSell"));
  auto* value =
      box->Add<TfrmTransElemNegdealValue>(buy ? QStringLiteral("frmNegdealValueValidatorBuy")
                                              : QStringLiteral("frmNegdealValueValidatorSell"));
  (buy ? fValueBuy : fValueSell) = value;
}

void TdlgDualNegdeal::FormCreate() {
  SetCaption(QStringLiteral("Enter Negdeal / OTC Negdeal"));
  // The administrator check is made here, once per dialog; DefaultTransName still answers NEGDEAL
  // for everyone.
  SetTransactionName(IsAdministrator() ? QStringLiteral("OPR_NEGDEAL") : QStringLiteral("NEGDEAL"));
  SetWithdrawTransaction(QStringLiteral("WD_NEGDEAL"));
  fCanSwapPQ = true;
  // No swaps; not on the weighted-average, repo-fixing, fixing and clearing boards.
  ChooseSecurities(false, 4, 1, 0, QStringLiteral("CNGD"));
  fCpFirm->SetFirmTypeMask(1);
  // Clearing the pointer after the delete makes frmCpUserAlias return null, so code using the
  // alias must test it first.
  if (!fCpUserAlias->Supported()) {
    delete fCpUserAlias;
    fCpUserAlias = nullptr;
  }
  for (TTransCheckBox* withdraw : {WithdrawBuy(), WithdrawSell()}) {
    withdraw->SetVisible(false);
    withdraw->SetEnabled(false);
  }
  TdlgDualBase::FormCreate();
  AddWithdrawParamName(QStringLiteral("SENTRECV"));
}

// The base puts in the active side's values first; with OK this runs for one side at a time, so
// both deals carry SENTRECV.
void TdlgDualNegdeal::GatherParams(TRvsParams* params) {
  TdlgDualBase::GatherParams(params);
  params->Put(QStringLiteral("SENTRECV"), Variant(QStringLiteral("S")))->SetVisible(false);
  // Accepting a received deal names it, or the side would only enter a deal of its own.
  if (Mode() == dmAccept)
    params->Put(QStringLiteral("ACCEPTEDORDERNO"), OrdinalNumber)->SetVisible(false);
}

// The base goes first, so Find sees the final parameters. With fFixing true, fWap false and no
// PRICE, a zero is added; a PRICE already there is kept, and with fWap true a missing one stays
// missing.
void TdlgDualNegdeal::BeforeExecute(QString& transName, TRvsParams* params) {
  TdlgDualBase::BeforeExecute(transName, params);
  if (fFixing && !fWap && !params->Find(QStringLiteral("PRICE")))
    params->Put(QStringLiteral("PRICE"), Variant(0))->SetVisible(false);
}

// ApplyFixingRule reports through the two reference arguments. Both flags start false, so
// BeforeExecute adds no zero price until a fixing security has been seen, and a later change to an
// ordinary security must pass through here to stop it.
void TdlgDualNegdeal::SecurityChanged(TRvsRecord* security) {
  TdlgDualBase::SecurityChanged(security);
  ApplyFixingRule(security, fFixing, fWap);
}
