/*
 * Provides the negotiated-deal entry dialog, the frames and rules it is built from, and the
 * adapter that opens such a dialog in a requested mode. ShowMode translates the mode, obtains the
 * dialog, restores the given parameters into it and then handles its lifetime. Inside the dialog,
 * Build creates every candidate frame, Create removes those the market does not support, and
 * CreateAccount follows once the base form is ready. The ClientCodes flag set in Create steers the
 * account handling up to sending. MarketHasSettleCodes and ApplyFixingRule also serve the complex
 * deal dialog.
 */
#include "Currency/fqNegdealDialog.h"

#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/TransDialogs/zoBaseTransDialog.h"
#include "Core/TransDialogs/zoTransDialogClass.h"
#include "Currency/fqAccount.h"
#include "Currency/fqBoardFilters.h"
#include "Currency/fqFixing.h"
#include "Currency/fqNegdealComplexCpDialog.h"
#include "Currency/fqNegdealSwapComplexCpDialog.h"
#include "Currency/fqNegdealSwapDialog.h"
#include "Currency/fqOTCT.h"
#include "Currency/fqTradeEntry.h"
#include "Currency/fqTransElemClientRefFrame.h"
#include "Currency/fqTransElemCommissionFrame.h"
#include "Currency/fqTransElemCpFirmFrame.h"
#include "Currency/fqTransElemIDSwitcherFrame.h"
#include "Currency/fqTransElemMatchRefFrame.h"
#include "Currency/fqTransElemNegdealValueFrame.h"
#include "Currency/fqTransElemPriceFrame.h"
#include "Currency/fqTransElemQtyFrame.h"
#include "Currency/fqTransElemSecFrame.h"
#include "Currency/zoAccount.h"
#include "Platform/Rtl/ClassRegistry.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "Repository/TransElem/zoTransElemCcpTradeTypeFrame.h"
#include "Repository/TransElem/zoTransElemCpUserAliasFrame.h"
#include "Repository/TransElem/zoTransElemFirmFrame.h"
#include "Repository/TransElem/zoTransElemMemberFrame.h"
#include "Repository/TransElem/zoTransElemRmCheckFrame.h"
#include "Repository/TransElem/zoTransElemSession.h"
#include "Repository/TransElem/zoTransElemSettlFrame.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QPointer>

namespace {

const QString kNegdeal = QStringLiteral("NEGDEAL");

} // namespace

QString TTransNegdealMeta::ClassName() const {
  return QStringLiteral("TdlgTransNegdeal");
}

QString TTransNegdealMeta::DefaultTransName() const {
  return kNegdeal;
}

QString TTransNegdealMeta::ConfirmPrompt() const {
  QString text = ConstValue(u"ConfirmNegdeal");
  // The built-in wording stands in when the constants hold no text.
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

// Accepting and counter-editing keep modes of their own, while new and edited deals both end as
// dmEnter. GatherParams relies on this: just dmAccept adds the number of the accepted order.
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

// The registry interface passes the mode as a plain int, which must hold a TDialogMode value and
// not a TNegdealDialogMode one.
bool TNegdealTransDialogClass::IsModal(int mode) const {
  return fMeta->IsModal(TDialogMode(mode));
}

uint32_t TNegdealTransDialogClass::ClassOptions() const {
  return fMeta->ClassOptions();
}

// Returns the modal result, or kShownNonModal when the dialog stays open after the call. In that
// case ownership is left with the dialog; otherwise it is deleted here.
int TNegdealTransDialogClass::ShowMode(TRvsStore* store, const TRvsParams& params,
                                       TNegdealDialogMode mode) {
  TfmBaseMain* form = TfmBaseMain::MainForm();
  // Without a main form the dialog gets no owner and is opened for mktAnything.
  const TRvsMarketType market = form ? form->CurrentMarket() : mktAnything;
  // The count has to be taken before Create, since the comparison afterwards tells a new dialog
  // from one that was already open. Going from 2 to 3 means this call made it; staying at 2 means
  // it did not.
  const size_t before = TdlgBaseTransaction::Dialogs().size();
  // The dialog may be destroyed while it is being shown. QPointer then turns null, which the
  // checks before each delete depend on.
  QPointer<TdlgBaseTransaction> dialog =
      TdlgBaseTransaction::Create(*fMeta, form, store, NegdealDialogMode(mode), market);
  const bool made = TdlgBaseTransaction::Dialogs().size() > before;
  int result = mrCancel;
  try {
    // RestoreParams takes a pointer to modifiable parameters, so it works on a copy and the
    // caller's set stays as it was.
    TRvsParams shown;
    shown.Assign(params);
    dialog->RestoreParams(&shown);
    result = dialog->ShowModal();
  } catch (...) {
    // After a failure just a dialog made by this call is removed, and not while it is still
    // executing. One that was open before belongs to an earlier call and is left alone.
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
  // The plain and swap deals are wrapped in the adapter because they are opened with a mode. The
  // four complex classes below have no accept or counter-edit form here and are registered as
  // ordinary transaction dialogs.
  RegisterClass(std::make_shared<TNegdealTransDialogClass>(NegdealDialogClass()));
  RegisterClass(std::make_shared<TNegdealTransDialogClass>(NegdealSwapDialogClass()));
  for (const auto& complex : {NegdealComplexDialogClass(), NegdealComplexCPDialogClass(),
                              NegdealSwapComplexDialogClass(), NegdealSwapComplexCPDialogClass()})
    RegisterTransDialogClass(complex);
}

// --- TNegdealEntryFrames

TNegdealEntryFrames::TNegdealEntryFrames() = default;
TNegdealEntryFrames::~TNegdealEntryFrames() = default;

// The question is put to the NEGDEAL transaction's field list whichever dialog asks, so the
// complex deal follows the same answer. Without a manager the answer is no, and the callers then
// drop their settle code frame.
bool MarketHasSettleCodes(const TdlgBaseKQ& dialog) {
  IUlsoManager* manager = dialog.Manager();
  return manager && manager->TransactionFields(kNegdeal).contains(QStringLiteral("SETTLECODE"));
}

// All frames except the value check are created unconditionally, and support is decided later in
// Create. After that step SettleCode, CpUserAlias and CcpTradeType may be null and must be tested
// before use.
void TNegdealEntryFrames::Build(TdlgMarkedBuySell& dialog, bool valueCheck) {
  TTransRectangle* panel = dialog.BuySellPanel();
  Member = panel->Add<TfrmTransElemMember>(QStringLiteral("frmMember"));
  Sec = panel->Add<TfrmTransElemSecC>();
  SettleCode = panel->Add<TfrmTransElemSettleCodeA>();
  CpFirm = panel->Add<TfrmTransElemFqFirm>();
  Price = panel->Add<TfrmTransElemPriceC>();
  Qty = panel->Add<TfrmTransElemQtyC>();
  IDSwitcher = panel->Add<TfrmTransElemIDSwitcher>();
  CpUserAlias = panel->Add<TfrmTransElemCpUserAlias>();
  MatchRef = dialog.Add<TfrmTransElemMatchRef>();
  ClientRef = dialog.Add<TfrmTransElemClientRef>(QStringLiteral("frmClientRef"));
  TrdAcc = dialog.Add<TfrmTransElemTrdAccGroup>(QStringLiteral("frmTrdAcc"));
  TrdAcc->SetCaption(QStringLiteral("Trd. account:"));
  RmCheck = dialog.Add<TfrmTransElemRmCheck>();
  if (valueCheck)
    NegdealValue = dialog.Add<TfrmTransElemNegdealValue>();
  Commission = dialog.Add<TfrmTransElemCommission>();
  TrdAccFirm = dialog.Add<TfrmTransElemFirm>(QStringLiteral("frmTrdAccFirm"));
  CcpTradeType = dialog.Add<TfrmTransElemCcpTradeType>();
}

void TNegdealEntryFrames::Create(TdlgMarkedBuySell& dialog) {
  Sec->DefaultBoard = QStringLiteral("CNGD");
  Price->SetHidePriceInfo(true);
  Qty->ShowFaceValue = true;
  CpFirm->SetFirmTypeMask(1);
  // The answer is stored because CreateAccount and TdlgTransNegdeal::BeforeExecute decide by it
  // later. It must be set before the account frames are sorted out on the next line.
  ClientCodes = MarketHasClientCodes(dialog);
  FreeUnusedAccountFrame(ClientCodes, ClientRef, TrdAcc);
  // Each unsupported frame is deleted together with its pointer, so that no later step reaches a
  // destroyed control.
  if (!MarketHasSettleCodes(dialog)) {
    delete SettleCode;
    SettleCode = nullptr;
  } else {
    SettleCode->QuerySecSettleCodes()->SetVisible(false);
  }
  StartTrdAccFirm(dialog, *TrdAccFirm);
  if (!CpUserAlias->Supported()) {
    delete CpUserAlias;
    CpUserAlias = nullptr;
  }
  if (!CcpTradeType->Supported()) {
    delete CcpTradeType;
    CcpTradeType = nullptr;
  }
}

// Kept apart from Create because the dialog calls it after the base FormCreate. On markets with
// client codes Account stays null, and the helpers that receive it are given that null.
void TNegdealEntryFrames::CreateAccount(TdlgMarkedBuySell& dialog) {
  if (!ClientCodes)
    Account = std::make_unique<TDefaultAccount>(&dialog);
}

void TNegdealEntryFrames::GatherParams(const TdlgMarkedBuySell& dialog, TRvsParams* params) const {
  PutDefaultAccount(*params, Account.get());
  // An accepted deal refers to the offer by its number: with OrdinalNumber 1234 the parameters
  // carry ACCEPTEDORDERNO 1234. In other modes the field is left out, so an edited deal goes out
  // as a new one.
  if (dialog.Mode() == dmAccept)
    params->Put(QStringLiteral("ACCEPTEDORDERNO"), dialog.OrdinalNumber)->SetVisible(false);
}

bool TNegdealEntryFrames::AccountReady() const {
  return DefaultAccountReady(Account.get());
}

void TNegdealEntryFrames::FrameChanged(const TdlgMarkedBuySell& dialog, TTransControl* control) {
  // The member frame, the account firm, the account group and the default account are handed over
  // together so that they follow the same firm. The last is null on markets with client codes.
  FollowEntryFirm(dialog, Member, control, {{TrdAccFirm, TrdAcc, Account.get()}});
}

// An ordinary security needs a price that is neither empty nor zero, and negatives are not
// allowed. A fixing security with the wap mark needs a price too, but 0 or -0.5 will do. A fixing
// security without the mark has the frame disabled and nothing required. The wap flag has no
// effect unless fixing is set.
void ApplyFixingRule(TfrmTransElemPriceC* price, bool fixing, bool wap) {
  price->SetFrameEnabled(!fixing || wap);
  price->RequireValue = !fixing ? rvNotNullOrZero : (wap ? rvNotNull : rvAny);
  price->NegativeAllowed = fixing && wap;
}

// --- TdlgTransNegdeal

TdlgTransNegdeal::~TdlgTransNegdeal() = default;

bool TdlgTransNegdeal::IsAdministrator() const {
  return TransElemIsAdministrator();
}

void TdlgTransNegdeal::BuildForm() {
  TdlgMarkedBuySell::BuildForm();
  SetCaption(QStringLiteral("Enter Negdeal / OTC Negdeal"));
  fFrames.Build(*this, true);
}

// The order matters: Create sets ClientCodes, and CreateAccount reads it after the base FormCreate
// has run. Until then Account is null whatever the market.
void TdlgTransNegdeal::FormCreate() {
  // Administrators send the deal under a different transaction name, although the class's default
  // name stays NEGDEAL.
  SetTransactionName(IsAdministrator() ? QStringLiteral("OPR_NEGDEAL") : kNegdeal);
  TfrmTransElemSecC* sec = fFrames.Sec;
  sec->OrderMethods().Add(4, mmAnyBitSet);
  // Not on the weighted-average, repo-fixing, fixing and clearing boards.
  AddBoardGroupsFilter(sec->BoardsFilter(), 1, 0, prNE);
  sec->SecurityFilter()
      .Add(QStringLiteral("INSTRTYPE"), Variant(QStringLiteral("W")))
      ->SetRelation(prNE);
  fFrames.Create(*this);
  TdlgMarkedBuySell::FormCreate();
  fFrames.CreateAccount(*this);
  fConfirmationOverridable = true;
}

void TdlgTransNegdeal::GatherParams(TRvsParams* params) {
  TdlgMarkedBuySell::GatherParams(params);
  fFrames.GatherParams(*this, params);
}

bool TdlgTransNegdeal::InputAccepted() {
  // The account is checked first, and when it is not ready the base checks are not run at all.
  return fFrames.AccountReady() && TdlgMarkedBuySell::InputAccepted();
}

void TdlgTransNegdeal::FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) {
  TdlgMarkedBuySell::FrameChanged(sender, control);
  fFrames.FrameChanged(*this, control);
}

void TdlgTransNegdeal::SecurityChanged(TRvsRecord* security) {
  TdlgMarkedBuySell::SecurityChanged(security);
  // Reset before the test, because a null security skips IsFixingSecurity and would otherwise
  // leave the old mark in force. With no security the ordinary price rule applies.
  fWap = false;
  fFixing = security && IsFixingSecurity(security, fWap);
  ApplyFixingRule(fFrames.Price, fFixing, fWap);
}

void TdlgTransNegdeal::BeforeExecute(QString& transName, TRvsParams* params) {
  TdlgMarkedBuySell::BeforeExecute(transName, params);
  // The disabled price frame of such a security may supply no PRICE, so a zero is added, marked as
  // not visible. A price that is already present is not overwritten.
  if (fFixing && !fWap && !params->Find(QStringLiteral("PRICE")))
    params->Put(QStringLiteral("PRICE"), Variant(0))->SetVisible(false);
  // This is the same condition under which CreateAccount made the default account, and it is
  // applied to the final parameters after the base class has had its turn.
  if (!fFrames.ClientCodes)
    FillDefaultAccount(this, *params);
}

// The quantity frame itself acts as the calculator, so the result is valid once BuildForm has
// created it.
IRMOrderCalculator* TdlgTransNegdeal::QtyCalculator() const {
  return fFrames.Qty;
}
