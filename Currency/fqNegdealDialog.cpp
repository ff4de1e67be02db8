#include "Currency/fqNegdealDialog.h"

#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/TransDialogs/zoBaseTransDialog.h"
#include "Currency/fqAccount.h"
#include "Currency/fqFixing.h"
#include "Currency/fqOTCT.h"
#include "Currency/fqTransElemClientRefFrame.h"
#include "Currency/fqTransElemCpFirmFrame.h"
#include "Currency/fqTransElemNegdealValueFrame.h"
#include "Currency/fqTransElemPriceFrame.h"
#include "Currency/fqTransElemQtyFrame.h"
#include "Currency/fqTransElemSecFrame.h"
#include "Currency/zoAccount.h"
#include "Platform/Rtl/ClassRegistry.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "Repository/TransElem/zoTransElemFirmFrame.h"
#include "Repository/TransElem/zoTransElemMemberFrame.h"
#include "Repository/TransElem/zoTransElemSession.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QPointer>

namespace {

const QString kNegdeal = QStringLiteral("NEGDEAL");
const QString kClientCode = QStringLiteral("CLIENTCODE");

} // namespace

QString TTransNegdealMeta::ClassName() const {
  return QStringLiteral("TdlgTransNegdeal");
}

QString TTransNegdealMeta::DefaultTransName() const {
  return kNegdeal;
}

QString TTransNegdealMeta::ConfirmPrompt() const {
  QString text = ConstValue(u"ConfirmNegdeal");
  return text.isEmpty() ? QStringLiteral("negdeal / OTC negdeal") : text;
}

TdlgBaseTransaction* TTransNegdealMeta::NewInstance(QObject* owner, TRvsStore* store,
                                                    TDialogMode mode, TRvsMarketType market) const {
  return new TdlgTransNegdeal(*this, owner, store, mode, market, TdlgBaseKQ::DefaultManager(),
                              TdlgBaseKQ::DefaultValueSets());
}

std::shared_ptr<const TTransDialogMeta> NegdealDialogClass() {
  static const std::shared_ptr<const TTransDialogMeta> kMeta =
      std::make_shared<TTransNegdealMeta>();
  return kMeta;
}

TDialogMode NegdealDialogMode(TNegdealDialogMode mode) {
  switch (mode) {
  case ndmAccept:
    return dmAccept;
  case ndmCounter:
    return dmCpEdit;
  case ndmNew:
  case ndmEdit:
    break;
  }
  // The edit chain has withdrawn the old deal: its parameters enter a new one.
  return dmEnter;
}

TNegdealTransDialogClass::TNegdealTransDialogClass(std::shared_ptr<const TTransDialogMeta> meta)
    : fMeta(std::move(meta)) {}

QString TNegdealTransDialogClass::ClassName() const {
  return fMeta->ClassName();
}

QString TNegdealTransDialogClass::TransactionName() const {
  return fMeta->DefaultTransName();
}

bool TNegdealTransDialogClass::IsModal(int mode) const {
  return fMeta->IsModal(TDialogMode(mode));
}

uint32_t TNegdealTransDialogClass::ClassOptions() const {
  return fMeta->ClassOptions();
}

int TNegdealTransDialogClass::ShowMode(TRvsStore* store, const TRvsParams& params,
                                       TNegdealDialogMode mode) {
  TfmBaseMain* form = TfmBaseMain::MainForm();
  const TRvsMarketType market = form ? form->CurrentMarket() : mktAnything;
  const size_t before = TdlgBaseTransaction::Dialogs().size();
  QPointer<TdlgBaseTransaction> dialog =
      TdlgBaseTransaction::Create(*fMeta, form, store, NegdealDialogMode(mode), market);
  const bool made = TdlgBaseTransaction::Dialogs().size() > before;
  int result = mrCancel;
  try {
    TRvsParams shown;
    shown.Assign(params);
    dialog->RestoreParams(&shown);
    result = dialog->ShowModal();
  } catch (...) {
    if (made && dialog && !dialog->Executing())
      delete dialog.data();
    throw;
  }
  // A dialog left open without modality frees itself when it closes.
  if (result != kShownNonModal && dialog)
    delete dialog.data();
  return result;
}

void RegisterNegdealDialogs() {
  RegisterClass(std::make_shared<TNegdealTransDialogClass>(NegdealDialogClass()));
}

TdlgTransNegdeal::~TdlgTransNegdeal() = default;

bool TdlgTransNegdeal::IsAdministrator() const {
  return TransElemIsAdministrator();
}

void TdlgTransNegdeal::BuildForm() {
  TdlgMarkedBuySell::BuildForm();
  SetCaption(QStringLiteral("Enter Negdeal / OTC Negdeal"));
  TTransRectangle* panel = BuySellPanel();
  fMember = panel->Add<TfrmTransElemMember>(QStringLiteral("frmMember"));
  fSec = panel->Add<TfrmTransElemSecC>();
  fCpFirm = panel->Add<TfrmTransElemFqFirm>();
  fPrice = panel->Add<TfrmTransElemPriceC>();
  fQty = panel->Add<TfrmTransElemQtyC>();
  fClientRef = panel->Add<TfrmTransElemClientRef>(QStringLiteral("frmClientRef"));
  fTrdAcc = panel->Add<TfrmTransElemTrdAccGroup>(QStringLiteral("frmTrdAcc"));
  fTrdAcc->SetCaption(QStringLiteral("Trd. account:"));
  fNegdealValue = panel->Add<TfrmTransElemNegdealValue>();
  fTrdAccFirm = panel->Add<TfrmTransElemFirm>(QStringLiteral("frmTrdAccFirm"));
}

void TdlgTransNegdeal::FormCreate() {
  SetTransactionName(IsAdministrator() ? QStringLiteral("OPR_NEGDEAL") : kNegdeal);
  fSec->OrderMethods().Add(4, mmAnyBitSet);
  // Not on the weighted-average, repo-fixing, fixing and clearing boards.
  fSec->BoardsAccept = [](TRvsView*, TRvsRecord* board, bool& accept) {
    accept = accept && !RecordBoardInGroups(board, 1, 0);
  };
  fSec->SecurityFilter()
      .Add(QStringLiteral("INSTRTYPE"), Variant(QStringLiteral("W")))
      ->SetRelation(prNE);
  fSec->DefaultBoard = QStringLiteral("CNGD");
  fPrice->SetHidePriceInfo(true);
  fQty->ShowFaceValue = true;
  fCpFirm->SetFirmTypeMask(1);
  IUlsoManager* manager = Manager();
  // A market has client codes when its orders carry one.
  fClientCodes =
      manager && manager->TransactionFields(QStringLiteral("ORDER")).contains(kClientCode);
  if (fClientCodes) {
    delete fClientRef;
    fClientRef = nullptr;
  } else {
    delete fTrdAcc;
    fTrdAcc = nullptr;
  }
  fTrdAccFirm->FirmIDName = QStringLiteral("TRDACCFIRMID");
  fTrdAccFirm->SetFirmId(TransElemOwnFirm(this));
  TdlgMarkedBuySell::FormCreate();
  if (!fClientCodes)
    fAccount = std::make_unique<TDefaultAccount>(this);
  fConfirmationOverridable = true;
}

void TdlgTransNegdeal::GatherParams(TRvsParams* params) {
  TdlgMarkedBuySell::GatherParams(params);
  if (fAccount)
    params->Put(QStringLiteral("ACCOUNT"), Variant(fAccount->Account()))->SetVisible(false);
  if (Mode() == dmAccept)
    params->Put(QStringLiteral("ACCEPTEDORDERNO"), OrdinalNumber)->SetVisible(false);
}

bool TdlgTransNegdeal::InputAccepted() {
  if (fAccount && !fAccount->IsReady())
    return false;
  return TdlgMarkedBuySell::InputAccepted();
}

void TdlgTransNegdeal::FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) {
  TdlgMarkedBuySell::FrameChanged(sender, control);
  if (fMember && control == fMember->lcFirm()) {
    QString firm = VarToStr(fMember->lcFirm()->KeyValue()).trimmed();
    if (firm.isEmpty())
      firm = TransElemOwnFirm(this);
    fTrdAccFirm->SetFirmId(firm);
  } else if (control == fTrdAccFirm->lcFirm()) {
    const QString firm = fTrdAccFirm->FirmID();
    if (fAccount)
      fAccount->SetFirmId(firm);
    else if (fTrdAcc)
      fTrdAcc->SetFirmID(firm);
  }
}

void TdlgTransNegdeal::SecurityChanged(TRvsRecord* security) {
  TdlgMarkedBuySell::SecurityChanged(security);
  fWap = false;
  fFixing = security && IsFixingSecurity(security, fWap);
  fPrice->SetFrameEnabled(!fFixing || fWap);
  fPrice->RequireValue = !fFixing ? rvNotNullOrZero : (fWap ? rvNotNull : rvAny);
  fPrice->NegativeAllowed = fFixing && fWap;
}

bool TdlgTransNegdeal::FixingWithoutWap() const {
  return fFixing && !fWap;
}

void TdlgTransNegdeal::BeforeExecute(QString& transName, TRvsParams* params) {
  TdlgMarkedBuySell::BeforeExecute(transName, params);
  if (FixingWithoutWap() && !params->Find(QStringLiteral("PRICE")))
    params->Put(QStringLiteral("PRICE"), Variant(0))->SetVisible(false);
  if (!fClientCodes)
    FillDefaultAccount(this, *params);
}
