/*
 * Runs one dialog with a buy box and a sell box that can be sent singly or, with OK, one after the
 * other. fBuySellMode names the side in work and is bsmNone in between; the readiness test, the
 * gathering, the confirmation and the frame actions all read it, so code that works on one side
 * sets it first and restores it afterwards. A side button leads through BuyClick to ExecuteSide,
 * and the answer comes back in TransactionReply, which counts successes in fGoodResults. OkClick
 * starts the buy side and marks the sell side pending, to be sent from that reply or at once when
 * buy did not go.
 */
#include "Currency/fqDualBaseDialog.h"

#include "Base/zoSettings.h"
#include "Core/Connection/zoTarvoIntf.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Currency/fqAccount.h"
#include "Currency/fqFixing.h"
#include "Currency/fqOTCT.h"
#include "Currency/fqSettings.h"
#include "Currency/fqTradeEntry.h"
#include "Currency/fqTransElemClientRefFrame.h"
#include "Currency/fqTransElemPriceFrame.h"
#include "Currency/fqTransElemQtyFrame.h"
#include "Currency/fqTransElemSecFrame.h"
#include "Currency/zoAccount.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "Repository/TransElem/zoTransElemCcpTradeTypeFrame.h"
#include "Repository/TransElem/zoTransElemFirmFrame.h"
#include "Repository/TransElem/zoTransElemMemberFrame.h"
#include "Repository/TransElem/zoTransElemRmCheckFrame.h"
#include "Repository/TransElem/zoTransElemSession.h"
#include "Repository/TransElem/zoTransElemSettlFrame.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <algorithm>

namespace {

constexpr uint32_t kNoSideColor = 0xFFF5F5F5;

// The installed edition profile; null while the settings are another edition's or none.
TGVProfile* EditionProfile() {
  TTarvoSettingsManager* settings = InstalledSettingsManager();
  return settings ? dynamic_cast<TGVProfile*>(settings->Profile()) : nullptr;
}

} // namespace

// ---- the side box ------------------------------------------------------------------------

std::vector<TTransControl*> TDualSideBox::Places() const {
  // Until the first exchange no order is stored, and the children stand in the order they were
  // made.
  if (fPlaces.empty())
    return Controls();
  std::vector<TTransControl*> places;
  // The guarded pointers turn null when a control is deleted, as FormCreate does with unused
  // frames, so such places simply drop out.
  for (const QPointer<TTransControl>& place : fPlaces)
    if (place)
      places.push_back(place.data());
  // Children made after the first exchange stand below the others.
  for (TTransControl* child : Controls())
    if (std::find(places.begin(), places.end(), child) == places.end())
      places.push_back(child);
  return places;
}

// Swaps two children in the stored order: price, quantity, account becomes quantity, price,
// account. Null, equal or foreign controls change nothing and raise no signal.
void TDualSideBox::ExchangePlaces(TTransControl* upper, TTransControl* lower) {
  if (!upper || !lower || upper == lower)
    return;
  std::vector<TTransControl*> places = Places();
  const auto a = std::find(places.begin(), places.end(), upper);
  const auto b = std::find(places.begin(), places.end(), lower);
  if (a == places.end() || b == places.end())
    return;
  std::iter_swap(a, b);
  fPlaces.assign(places.begin(), places.end());
  // The tab order is swapped too, so that the keyboard follows what is seen.
  std::swap(upper->TabOrder, lower->TabOrder);
  emit PlacesChanged();
}

void TDualSideBox::SetFillColor(uint32_t value) {
  if (value == fFillColor)
    return;
  fFillColor = value;
  NotifyChanged();
}

// ---- the flags a side's sending runs without ------------------------------------------------

// Clears the profile's AsyncTransactions and the dialog's close-on-success for its lifetime
// and restores both however it ends.
class TdlgDualBase::TFlagsScope {
 public:
  // Scopes nest: within OK the scope in BuyClick saves the already cleared flags and puts the same
  // cleared values back, and only the outer one restores the user's settings. The profile pointer
  // is kept, so the profile must outlive the scope.
  explicit TFlagsScope(TdlgDualBase& dialog)
      : fDialog(dialog), fProfile(EditionProfile()), fCloseOnSuccess(dialog.CloseOnSuccess) {
    if (fProfile) {
      fAsync = fProfile->AsyncTransactions;
      fProfile->AsyncTransactions = false;
    }
    dialog.CloseOnSuccess = false;
  }
  ~TFlagsScope() {
    if (fProfile)
      fProfile->AsyncTransactions = fAsync;
    fDialog.CloseOnSuccess = fCloseOnSuccess;
  }
  TFlagsScope(const TFlagsScope&) = delete;
  TFlagsScope& operator=(const TFlagsScope&) = delete;

 private:
  TdlgDualBase& fDialog;
  TGVProfile* fProfile;
  bool fCloseOnSuccess;
  bool fAsync = false;
};

// ---- the dialog ---------------------------------------------------------------------------

TdlgDualBase::TdlgDualBase(const TTransDialogMeta& meta, QObject* owner, TRvsStore* store,
                           TDialogMode mode, TRvsMarketType market, IUlsoManager* manager,
                           TValueSets* valueSets)
    : TdlgBaseKQ(meta, owner, store, mode, market, manager, valueSets) {}

TdlgDualBase::~TdlgDualBase() = default;

bool TdlgDualBase::IsAdministrator() const {
  return TransElemIsAdministrator();
}

// The box itself counts as inside, and a null control is in no box.
bool TdlgDualBase::InBox(const TTransControl* control, const TDualSideBox* box) {
  for (const TTransControl* c = control; c; c = c->ParentControl())
    if (c == box)
      return true;
  return false;
}

void TdlgDualBase::BuildForm() {
  TdlgBaseKQ::BuildForm();
  fMember = Add<TfrmTransElemMember>(QStringLiteral("frmMember"));
  fSec = Add<TfrmTransElemSecC>();
  // Above the sides, where the answer of the counterparty's withdrawal is seen.
  if (Mode() == dmCpEdit) {
    HintControl = Add<TTransLabel>(QStringLiteral("lbCpEditHint"));
    HintControl->SetVisible(false);
  }
  fSides = Add<TDualSideRow>(QStringLiteral("pnlSides"));
  fBuyBox = fSides->Add<TDualSideBox>(QStringLiteral("BuyBox"));
  fBuyBox->SetCaption(QStringLiteral(" Buy "));
  fSellBox = fSides->Add<TDualSideBox>(QStringLiteral("SellBox"));
  fSellBox->SetCaption(QStringLiteral(" Sell "));
  BuildBox(fBuyBox, u'B');
  BuildBox(fSellBox, u'S');
  BuildCommon();
  fSettleCode = Add<TfrmTransElemSettleCodeA>();
  fRmCheck = Add<TfrmTransElemRmCheck>();
  fCcpTradeType = Add<TfrmTransElemCcpTradeType>();
}

void TdlgDualBase::ModeChanged() {
  TdlgBaseKQ::ModeChanged();
  if (HintControl && !HintControl->Caption().trimmed().isEmpty())
    HintControl->SetVisible(true);
}

// With no side in work the buy quantity answers.
IRMOrderCalculator* TdlgDualBase::QtyCalculator() const {
  return fBuySellMode == bsmSell ? fQtySell : fQtyBuy;
}

// Builds one side with names ending in Buy or Sell, such as "frmPriceBuy", and stores the controls
// in that side's members. Client reference and trading account frames are both made here;
// FormCreate deletes the kind the market does not use, so those members can be null afterwards.
void TdlgDualBase::BuildBox(TDualSideBox* box, QChar side) {
  const bool buy = side == u'B';
  const QString suffix = buy ? QStringLiteral("Buy") : QStringLiteral("Sell");
  auto* price = box->Add<TfrmTransElemPriceC>(QStringLiteral("frmPrice") + suffix);
  auto* qty = box->Add<TfrmTransElemQtyC>(QStringLiteral("frmQty") + suffix);
  BuildSide(box, side);
  auto* clientRef = box->Add<TfrmTransElemClientRef>(QStringLiteral("frmClientRef") + suffix);
  auto* trdAcc = box->Add<TfrmTransElemTrdAccGroup>(QStringLiteral("frmTrdAcc") + suffix);
  auto* firm = box->Add<TfrmTransElemFirm>(QStringLiteral("frmTrdAccFirm") + suffix);
  auto* withdraw = box->Add<TTransCheckBox>(QStringLiteral("Withdraw") + suffix);
  withdraw->SetCaption(QStringLiteral("Cancel Active Orders"));
  auto* button = box->Add<TTransButton>(suffix, suffix);
  // Both buttons share one handler, which tells the sides apart by comparing the sender with
  // fSell.
  connect(button, &TTransButton::Clicked, this,
          [this, button] { Guarded([this, button] { BuyClick(button); }); });
  if (buy) {
    fPriceBuy = price;
    fQtyBuy = qty;
    fClientRefBuy = clientRef;
    fTrdAccBuy = trdAcc;
    fTrdAccFirmBuy = firm;
    fWithdrawBuy = withdraw;
    fBuy = button;
  } else {
    fPriceSell = price;
    fQtySell = qty;
    fClientRefSell = clientRef;
    fTrdAccSell = trdAcc;
    fTrdAccFirmSell = firm;
    fWithdrawSell = withdraw;
    fSell = button;
  }
}

void TdlgDualBase::ChooseSecurities(bool swaps, uint32_t orderMethods, int groupA, int groupB,
                                    const QString& defaultBoard) {
  // For swaps the filter asks for instrument type "W"; otherwise the relation is turned to "not
  // equal", and the same value shuts swaps out.
  TRvsParam* type =
      fSec->SecurityFilter().Put(QStringLiteral("INSTRTYPE"), Variant(QStringLiteral("W")));
  if (!swaps)
    type->SetRelation(prNE);
  fSec->OrderMethods().Add(orderMethods, mmAnyBitSet);
  // The rule can only narrow: a board refused earlier stays refused. The groups are captured by
  // value because the function is called after this method has returned.
  fSec->BoardsAccept = [groupA, groupB](TRvsView*, TRvsRecord* board, bool& accept) {
    accept = accept && !RecordBoardInGroups(board, groupA, groupB);
  };
  fSec->DefaultBoard = defaultBoard;
}

// Only captions and price rules change. The box now headed Sell/Buy is still the buy box and sends
// BUYSELL "B". A swap price may be negative but has to be given.
void TdlgDualBase::MakeSwapSides() {
  fBuyBox->SetCaption(QStringLiteral(" Sell/Buy "));
  fSellBox->SetCaption(QStringLiteral(" Buy/Sell "));
  fBuy->SetCaption(QStringLiteral("Sell/Buy"));
  fSell->SetCaption(QStringLiteral("Buy/Sell"));
  for (TfrmTransElemPriceC* price : {fPriceBuy, fPriceSell}) {
    price->RequireValue = rvNotNull;
    price->NegativeAllowed = true;
  }
}

void TdlgDualBase::FreeSettleCode() {
  delete fSettleCode;
  fSettleCode = nullptr;
}

// Sets both price frames by the kind of security. An ordinary one, or none, needs a price that is
// neither empty nor zero nor negative. A fixing without wap has its price disabled and not
// required. A fixing with wap has it enabled and required, negatives allowed.
void TdlgDualBase::ApplyFixingRule(TRvsRecord* security, bool& fixing, bool& wap) {
  // Cleared first because with a null security IsFixingSecurity is not called and would leave the
  // caller's old value.
  wap = false;
  fixing = security && IsFixingSecurity(security, wap);
  for (TfrmTransElemPriceC* price : {fPriceBuy, fPriceSell}) {
    price->SetFrameEnabled(!fixing || wap);
    price->RequireValue = !fixing ? rvNotNullOrZero : (wap ? rvNotNull : rvAny);
    price->NegativeAllowed = fixing && wap;
  }
}

void TdlgDualBase::FormCreate() {
  ApplyProfile();
  fQtyBuy->ShowFaceValue = true;
  fQtySell->ShowFaceValue = true;
  fWithdrawParamNames = {
      QStringLiteral("BUYSELL"), QStringLiteral("SECBOARD"), QStringLiteral("SECCODE"),
      IsAdministrator() ? QStringLiteral("USERFIRMID=FIRMID") : QStringLiteral("FIRMID")};
  // Decides for the dialog's life which account frames exist. Unused ones are deleted and their
  // members nulled before the inherited FormCreate, so that it meets only the frames that stay.
  fClientCodes = MarketHasClientCodes(*this);
  if (fClientCodes) {
    delete fClientRefBuy;
    delete fClientRefSell;
    fClientRefBuy = fClientRefSell = nullptr;
  } else {
    delete fTrdAccBuy;
    delete fTrdAccSell;
    fTrdAccBuy = fTrdAccSell = nullptr;
  }
  if (fSettleCode && !HasTransactionField(QStringLiteral("SETTLECODE")))
    FreeSettleCode();
  for (TfrmTransElemFirm* firm : {fTrdAccFirmBuy, fTrdAccFirmSell})
    StartTrdAccFirm(*this, *firm);
  if (!fCcpTradeType->Supported()) {
    fCcpTradeType->SetVisible(false);
    delete fCcpTradeType;
    fCcpTradeType = nullptr;
  }
  TdlgBaseKQ::FormCreate();
  // Only markets without client codes get default accounts; elsewhere both pointers stay null, and
  // the methods that use them test fClientCodes first or pass them on as null.
  if (!fClientCodes) {
    fAccountBuy = std::make_unique<TDefaultAccount>(this);
    fAccountSell = std::make_unique<TDefaultAccount>(this);
  }
  uint32_t buyColor = kNoSideColor;
  uint32_t sellColor = kNoSideColor;
  if (TfmBaseMain* main = TfmBaseMain::MainForm()) {
    buyColor = GetEntryColor(*main, u'B', kNoSideColor);
    sellColor = GetEntryColor(*main, u'S', kNoSideColor);
  }
  fBuyBox->SetFillColor(buyColor);
  fSellBox->SetFillColor(sellColor);
  Ok()->SetCaption(
      Translator().Translate(u"DualBase", QStringLiteral("OK.Caption"), Ok()->Caption()));
  fWithdrawSink = std::make_unique<TTransElemJobSink>([this](TTarvoJob* job) {
    // The entry went after the withdrawal whatever it answers; a failure is still shown, so
    // that old entries left on the market are not missed.
    if (!job || job->Success())
      return;
    QString text = job->ErrorMsg();
    if (auto* execute = dynamic_cast<TTarvoExecuteJob*>(job); execute && execute->HasReply())
      if (!execute->Reply()->MsgText().isEmpty())
        text = execute->Reply()->MsgText();
    ShowTaskDialog(View() ? View()->Window() : nullptr,
                   fWithdrawTransaction + QStringLiteral(": ") + text, zoError, {mrOk});
  });
}

bool TdlgDualBase::ForEachFrame(TTransControl* container, int action, void* parameter) {
  const bool result = TdlgBaseKQ::ForEachFrame(container, action, parameter);
  // Binding waits for the pass over the whole dialog; a pass over a nested container must not
  // trigger it. It follows the inherited call, so the quantity frames are initialised by then.
  if (container == this && action == faInitializeControls)
    BindSides();
  return result;
}

void TdlgDualBase::BindSides() {
  fQtyBuy->BuySellChanged(u'B');
  fQtySell->BuySellChanged(u'S');
}

void TdlgDualBase::ApplyProfile() {
  if (const TGVProfile* profile = EditionProfile()) {
    CloseOnSuccess = profile->CloseOnSuccess;
    // The wish is remembered here because TFlagsScope clears AsyncTransactions during a sending;
    // read in TransactionReply, the flag could give the wrong answer.
    fFutureShowSuccess = !profile->AsyncTransactions;
  }
}

bool TdlgDualBase::CheckCanShow() {
  if (!TdlgBaseKQ::CheckCanShow())
    return false;
  FormShow();
  return true;
}

void TdlgDualBase::FormShow() {
  const TGVProfile* profile = EditionProfile();
  // fPQExchanged keeps a second showing from swapping price and quantity back.
  if (fCanSwapPQ && profile && profile->ShowQuantityFirst && !fPQExchanged)
    ExchangePQ();
}

void TdlgDualBase::ExchangePQ() {
  fBuyBox->ExchangePlaces(fPriceBuy, fQtyBuy);
  fSellBox->ExchangePlaces(fPriceSell, fQtySell);
  fPQExchanged = !fPQExchanged;
}

void TdlgDualBase::SettingsChanged() {
  TdlgBaseKQ::SettingsChanged();
  ApplyProfile();
  const TGVProfile* profile = EditionProfile();
  // Exchanges only when the present order differs from the setting: quantity first on screen and
  // the setting now off swaps back, equal values do nothing.
  if (fCanSwapPQ && profile && fPQExchanged != profile->ShowQuantityFirst)
    ExchangePQ();
}

// Asks the ordinary readiness test about one side by setting the mode for the call. The former
// mode returns even after an exception, since a mode left behind would make later calls treat the
// other box as out of play.
bool TdlgDualBase::SideInputAccepted(TBuySellMode mode) {
  const TBuySellMode saved = std::exchange(fBuySellMode, mode);
  bool accepted = false;
  try {
    accepted = InputAccepted();
  } catch (...) {
    fBuySellMode = saved;
    throw;
  }
  fBuySellMode = saved;
  return accepted;
}

void TdlgDualBase::UpdateSideButtons() {
  fBuy->SetEnabled(ModalResult() == 0 && SideInputAccepted(bsmBuy));
  fSell->SetEnabled(ModalResult() == 0 && SideInputAccepted(bsmSell));
}

void TdlgDualBase::UpdateActions() {
  TdlgBaseKQ::UpdateActions();
  if (ControlsInitialized() && !Executing())
    UpdateSideButtons();
}

void TdlgDualBase::DisplayParams(TRvsParams* params) {
  if (Initializing() && params) {
    const QString side = VarToStr(params->Get(QStringLiteral("BUYSELL"))).trimmed();
    // Initial parameters with BUYSELL "B" or "S" are meant for one box: with the mode set,
    // AcceptsFrameAction turns the other box's frames away. Any other value, and every later
    // display, addresses both.
    fBuySellMode = side == u"B" ? bsmBuy : side == u"S" ? bsmSell : bsmNone;
  }
  try {
    TdlgBaseKQ::DisplayParams(params);
  } catch (...) {
    fBuySellMode = bsmNone;
    throw;
  }
  fBuySellMode = bsmNone;
}

TDefaultAccount* TdlgDualBase::SideAccount() const {
  return fBuySellMode == bsmSell ? fAccountSell.get() : fAccountBuy.get();
}

void TdlgDualBase::GatherParams(TRvsParams* params) {
  TdlgBaseKQ::GatherParams(params);
  // An entry without a side must not be sent, so gathering outside a side's sending raises instead
  // of guessing one.
  if (fBuySellMode == bsmNone)
    throw Exception(QStringLiteral("That shouldn`t have ever happened!"));
  params->Put(QStringLiteral("BUYSELL"),
              Variant(fBuySellMode == bsmBuy ? QStringLiteral("B") : QStringLiteral("S")));
  if (!fClientCodes)
    PutDefaultAccount(*params, SideAccount());
}

bool TdlgDualBase::InputAccepted() {
  if (!fClientCodes) {
    const bool buyReady = DefaultAccountReady(fAccountBuy.get());
    const bool sellReady = DefaultAccountReady(fAccountSell.get());
    // With no side in work both default accounts have to be ready; a single side waits only for
    // its own, so a missing sell account does not block a purchase.
    const bool ready = fBuySellMode == bsmBuy    ? buyReady
                       : fBuySellMode == bsmSell ? sellReady
                                                 : buyReady && sellReady;
    if (!ready)
      return false;
  }
  return TdlgBaseKQ::InputAccepted();
}

bool TdlgDualBase::AcceptsFrameAction(TfrmBaseTransaction* frame, int action) {
  // A change of security reaches both boxes even while one side is in work, as they share the
  // security. Frames outside the boxes always take part.
  if (fBuySellMode == bsmNone || action == faSecurityChanged)
    return true;
  return !InBox(frame, fBuySellMode == bsmBuy ? fSellBox : fBuyBox);
}

void TdlgDualBase::FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) {
  TdlgBaseKQ::FrameChanged(sender, control);
  FollowEntryFirm(*this, fMember, control,
                  {{fTrdAccFirmBuy, fTrdAccBuy, fAccountBuy.get()},
                   {fTrdAccFirmSell, fTrdAccSell, fAccountSell.get()}});
}

TConfirmFlags TdlgDualBase::ConfirmFlags() const {
  TConfirmFlags flags = TdlgBaseKQ::ConfirmFlags();
  // The inherited always and never flags are cleared first, so that the profile's override for
  // this board and security decides alone: 1 sets always, 2 sets never, anything else neither.
  flags &= ~TConfirmFlags(cfAlways | cfNever);
  const TGVProfile* profile = EditionProfile();
  if (!profile)
    return flags;
  TRvsParams security;
  security.Put(QStringLiteral("SECBOARD"), Variant(CurrentBoard()));
  security.Put(QStringLiteral("SECCODE"), Variant(CurrentSec()));
  switch (profile->ConfirmOverride(TGVProfile::ConfirmOverrideKey(security))) {
  case 1:
    flags |= cfAlways;
    break;
  case 2:
    flags |= cfNever;
    break;
  default:
    break;
  }
  return flags;
}

void TdlgDualBase::AfterConfirm(const QString& transName, TRvsParams* params) {
  TdlgBaseKQ::AfterConfirm(transName, params);
  fIsConfirmed = true;
  // Runs once the entry is confirmed, so a refused confirmation withdraws nothing. The box of the
  // side in work decides.
  const TTransCheckBox* withdraw = fBuySellMode == bsmSell ? fWithdrawSell : fWithdrawBuy;
  if (params && withdraw && withdraw->Checked())
    Withdraw(*params);
}

void TdlgDualBase::Withdraw(const TRvsParams& params) {
  IUlsoManager* manager = Manager();
  if (!manager || fWithdrawTransaction.isEmpty())
    return;
  // An entry "A=B" sends the parameter A under the name B.
  TRvsParams withdrawal;
  for (const QString& entry : fWithdrawParamNames) {
    // "USERFIRMID=FIRMID" reads USERFIRMID and sends it as FIRMID, while "SECCODE" keeps its name.
    // A parameter the entry lacks is left out of the withdrawal.
    const QString from = entry.section(u'=', 0, 0);
    const QString to = entry.contains(u'=') ? entry.section(u'=', 1) : from;
    if (const TRvsParam* param = params.Find(from))
      withdrawal.Put(to, param->Value());
  }
  manager->Execute(fWithdrawTransaction, &withdrawal, fWithdrawSink->Event(), 0, 0);
}

void TdlgDualBase::BeforeExecute(QString& transName, TRvsParams* params) {
  TdlgBaseKQ::BeforeExecute(transName, params);
  if (!fClientCodes && params)
    FillDefaultAccount(this, *params);
}

void TdlgDualBase::TransactionReply(TTarvoJob* job) {
  // Taken before the inherited handler, which may end the sending; comparing with the depth
  // afterwards shows whether this reply was the last one.
  const bool inFlight = TransactionDepth() > 0;
  SetShowSuccess(fFutureShowSuccess);
  // Within OK's sequence the sequence decides the closing, once both sides have answered.
  const bool closeOnSuccess = CloseOnSuccess;
  if (fOkStart >= 0)
    CloseOnSuccess = false;
  try {
    TdlgBaseKQ::TransactionReply(job);
  } catch (...) {
    CloseOnSuccess = closeOnSuccess;
    throw;
  }
  CloseOnSuccess = closeOnSuccess;
  // Success counts only when the depth falls to zero, so a sending of a withdrawal and an entry
  // adds one, not two.
  if (inFlight && TransactionDepth() == 0 && job && job->Success())
    ++fGoodResults;
  fIsConfirmed = false;
  if (fSellPending) {
    // Cleared before the click, because the sell side's own reply comes through here and would
    // otherwise click again.
    fSellPending = false;
    UpdateSideButtons();
    fSell->Click();
  }
  FinishOkIfIdle();
}

// Sends the side of the pressed button. A dialog that is busy or already closing ignores the
// click, so a side is not sent twice.
void TdlgDualBase::BuyClick(TTransButton* sender) {
  if (Executing() || ModalResult() != 0)
    return;
  fBuySellMode = sender == fSell ? bsmSell : bsmBuy;
  const int32_t before = fGoodResults;
  try {
    const TFlagsScope scope(*this);
    ExecuteSide();
  } catch (...) {
    fBuySellMode = bsmNone;
    throw;
  }
  fBuySellMode = bsmNone;
  // The scope has ended, so for a single side CloseOnSuccess is the user's setting again. Within
  // OK the outer scope still holds it false, and this cannot close the dialog between the two
  // sides.
  if (CloseOnSuccess && fGoodResults == before + 1 && ModalResult() == 0)
    CloseDialog(mrOk);
}

void TdlgDualBase::ExecuteSide() {
  if (Mode() != dmCpEdit) {
    ExecuteNormal();
    return;
  }
  // The withdrawal and the entry go as one sending under the entry's confirmation: a refusal
  // sends neither, and a failed withdrawal sends no entry. Its answer turns the dialog to
  // dmEdit, so the next side goes alone.
  TRvsParams withdrawal;
  const QString first = PrepareCpEdit(&withdrawal);
  TRvsParams entry;
  GatherParams(&entry);
  QString name = TransactionName();
  BeforeExecuteEx(name, &entry, Mode());
  MultiExecute({first, name}, {&withdrawal, &entry}, 1, true);
}

void TdlgDualBase::OkClick() {
  if (Executing() || ModalResult() != 0)
    return;
  UpdateSideButtons();
  // Remembers the count at the start: from 5, a good buy gives 6 and a good sell 7, a difference
  // of 2. Zero or more also marks the sequence as running.
  fOkStart = fGoodResults;
  try {
    const TFlagsScope scope(*this);
    fSellPending = true;
    fBuy->Click();
    // A buy side that did not go (incomplete, refused, raised) leaves the sell side to go now;
    // one that went sends it from its reply.
    if (fSellPending && (!fIsConfirmed || !Executing())) {
      fSellPending = false;
      fIsConfirmed = false;
      UpdateSideButtons();
      fSell->Click();
    }
  } catch (...) {
    fSellPending = false;
    fOkStart = -1;
    throw;
  }
  // Called after the scope's end, when CloseOnSuccess is restored. It returns at once if a reply
  // has already finished the sequence or the sending still runs.
  FinishOkIfIdle();
}

// Ends OK's sequence once nothing is pending or executing. Resetting fOkStart to -1 lets this
// happen once, although both OkClick and TransactionReply call it. The dialog closes only if both
// sides succeeded; after one success it stays open with the other side's input.
void TdlgDualBase::FinishOkIfIdle() {
  if (fOkStart < 0 || fSellPending || Executing())
    return;
  const int32_t succeeded = fGoodResults - fOkStart;
  fOkStart = -1;
  if (CloseOnSuccess && succeeded == 2 && ModalResult() == 0)
    CloseDialog(mrOk);
}
