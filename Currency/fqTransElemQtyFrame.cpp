/*
 * Computes the preset quantities of the quick buttons and, on request, the largest quantity an
 * order could have. A press of the Max button asks the positions module to load a firm's positions
 * and marks a calculation as pending. The idle pass in UpdateActions later finds the positions
 * ready and runs the calculation on an order gathered from the sibling frames. A change of price,
 * firm, security or direction withdraws the pending request and hides the result.
 * InitializeControls has to run first, since it finds the sibling frames and registers for the
 * idle passes.
 */
#include "Currency/fqTransElemQtyFrame.h"

#include "Core/Connection/zoJxtTables.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Currency/fqOTCT.h"
#include "Currency/fqTransElemCommissionFrame.h"
#include "Repository/TransElem/zoTransElemFirmFrame.h"
#include "Repository/TransElem/zoTransElemHiddenFrame.h"
#include "Repository/TransElem/zoTransElemImmCancelFrame.h"
#include "Repository/TransElem/zoTransElemMemberFrame.h"
#include "Repository/TransElem/zoTransElemMktLimitFrame.h"
#include "Repository/TransElem/zoTransElemPriceBaseFrame.h"
#include "Repository/TransElem/zoTransElemSession.h"
#include "Repository/TransElem/zoTransElemSettlFrame.h"
#include "Repository/TransElem/zoTransElemSplitFlagFrame.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransElemWaPriceFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <algorithm>

namespace {

// The tables are indexed by the button's number. These entries are counts, which DefaultButtonLots
// multiplies by the lot size or by 1000.
constexpr int64_t kDefaultLots[6] = {1, 10, 50, 100, 500, 1000};
constexpr int64_t kGoldLots[6] = {10, 50, 100, 200, 500, 1000};
constexpr int64_t kOtctSums[6] = {100000, 500000, 1000000, 3000000, 5000000, 10000000};
// A zero fills the table up to six entries: that button gets no caption, because
// FormatButtonCaption allows only a value above zero.
constexpr int64_t kOtcfSums[6] = {1000000, 2000000, 5000000, 10000000, 0, 0};
constexpr int64_t kSdbpSums[6] = {1000000, 2000000, 3000000, 5000000, 10000000, 0};

QString Units(const char* key, const char* english) {
  return TdlgBaseTransaction::Tr(QString::fromLatin1(key), QString::fromLatin1(english));
}

QString Board(TRvsRecord* security) {
  return RowText(security, QStringLiteral("SECBOARD"));
}

} // namespace

TfrmTransElemQtyC::TfrmTransElemQtyC(TTransControl* parent, const QString& name)
    : TfrmTransElemQtyA(parent, name) {
  fCalcMaxQty = Add<TTransButton>(QStringLiteral("CalcMaxQty"), QString());
  fCalcMaxQty->Hint = QStringLiteral("Calculate maximum order quantity");
  fCalcMaxQty->SetCaption(QStringLiteral("Max"));
  connect(fCalcMaxQty, &TTransButton::Clicked, this,
          [this] { TdlgBaseTransaction::Guarded([this] { CalcMaxQtyClick(); }); });
  fMax = Add<TTransLabel>(QStringLiteral("Max"));
  fMax->SetCaption(QStringLiteral("Max:"));
  // The maximum reads as a link in the information colour: a click fills the quantity.
  fMaxQty = Add<TTransLink>(QStringLiteral("MaxQty"), QStringLiteral("not limited"));
  fMaxQty->SetFontColor(0xFF0066CC);
  fMaxQty->Hint = QStringLiteral("Maximum order quantity\r\nClick to fill Quantity field with "
                                 "this value");
  connect(fMaxQty, &TTransButton::Clicked, this,
          [this] { TdlgBaseTransaction::Guarded([this] { MaxQtyClick(); }); });
  fLoadingPrompt = QStringLiteral("calculating...");
  fMax->SetVisible(false);
  fMaxQty->SetVisible(false);
}

TfrmTransElemQtyC::~TfrmTransElemQtyC() {
  if (fRegistered)
    if (ActionUpdater* updater = ActionUpdater::Instance())
      updater->UnregisterClient(this);
}

// The number on the button times factor is the full quantity, and that divided by the lot size,
// rounded down, is the lots. With a lot of 300 outside the special cases, button 0 gives 1000, so
// 3 lots, and exact is false because 3 * 300 is only 900. Several branches leave units as it was,
// so callers pass it empty.
int64_t TfrmTransElemQtyC::DefaultButtonLots(TRvsRecord* security, int index, bool inLots,
                                             QString& units, bool& exact) {
  exact = true;
  if (index < 0 || index > 5)
    return 0;
  int64_t value = kDefaultLots[index];
  if (!security)
    return value;
  const TSecuritiesTable secs(nullptr, static_cast<TRvsTable*>(security->Table()), true);
  // The fraction of the lot size is cut off and anything below 1 becomes 1, which keeps the
  // division below from dividing by zero.
  const int64_t lot = std::max<int64_t>(FixedTrunc(secs.LotSize(security)), 1);
  int64_t factor = 1;
  const QString board = Board(security);
  if (IsXauRecord(security)) {
    value = kGoldLots[index];
    units = Units("OunceUnits", " oz");
  } else if (secs.AssetType(security) == u'P') {
    // Kilograms are shown only for whole thousands of grams. With a lot of 10, button 2 makes 50 *
    // 10 = 500 and shows 500 g, while button 3 makes 1000 and shows 1 kg; factor then turns that 1
    // back into 1000 g, which is 100 lots.
    const int64_t amount = value * lot;
    if (amount < 1000 || amount % 1000 != 0) {
      value = amount;
      units = Units("GrammUnitsShort", " g");
    } else {
      factor = 1000;
      value = amount / 1000;
      units = Units("KiloUnitsShort", " kg");
    }
  } else if (IsOtctRecord(security)) {
    value = board == u"OTCF" ? kOtcfSums[index] : kOtctSums[index];
  } else if (board == u"SDBP") {
    value = kSdbpSums[index];
  } else {
    // A lot below 1000 is raised to 1000, so button 1 shows 10000 for a lot of 1 and of 1000
    // alike: 10000 lots in the first case, 10 in the second.
    value *= std::max<int64_t>(lot, 1000);
  }
  const int64_t quantity = value * factor;
  const int64_t lots = quantity / lot;
  exact = lots * lot == quantity;
  return inLots ? lots : value;
}

QString TfrmTransElemQtyC::FormatButtonCaption(TRvsRecord* security, int index, bool& allowed) {
  QString units;
  bool exact = true;
  const int64_t value = DefaultButtonLots(security, index, false, units, exact);
  // A zero sum passes as exact, since 0 lots make 0, so the value has to be tested as well.
  allowed = exact && value > 0;
  return allowed ? FormatLots(value, units) : QString();
}

int64_t TfrmTransElemQtyC::GetButtonLots(TRvsRecord* security, int index) {
  QString units;
  bool exact = true;
  return DefaultButtonLots(security, index, true, units, exact);
}

QString TfrmTransElemQtyC::CurrencyAssetUnits(TRvsRecord* security) {
  if (!security)
    return QString();
  if (IsXauRecord(security))
    return Units("OunceUnits", " oz");
  const TSecuritiesTable secs(nullptr, static_cast<TRvsTable*>(security->Table()), true);
  if (secs.AssetType(security) == u'P')
    return Units("GrammUnitsLong", " grams");
  return QString();
}

QString TfrmTransElemQtyC::AssetUnits(TRvsRecord* security) const {
  return CurrencyAssetUnits(security);
}

void TfrmTransElemQtyC::InitializeColors() {
  TfrmTransElemQtyA::InitializeColors();
  fMax->SetColor(InfoTextColor());
}

void TfrmTransElemQtyC::InitializeControls() {
  TfrmTransElemQtyA::InitializeControls();
  TdlgBaseKQ* dialog = Dialog();
  fCalcMaxQty->SetVisible(PositionsModule()->Available() &&
                          StoreTable(dialog, QStringLiteral("BANKACC")) &&
                          StoreTable(dialog, QStringLiteral("RM_PRICERANGE")) &&
                          StoreTable(dialog, QStringLiteral("TRDACC")));
  fPriceFrame = dialog->FindNearestFrame<TfrmTransElemPriceBase>(this);
  fFirmFrame = dialog->FindNearestFrame<TfrmTransElemMember>(this);
  fTrdAccFrame = dialog->FindNearestFrame<TfrmTransElemTrdAcc>(this);
  fSettleFrame = dialog->FindNearestFrame<TfrmTransElemSettleCode>(this);
  fCpFirmFrame = dialog->FindNearestFrame<TfrmTransElemCpFirm>(this);
  fMktLimitFrame = dialog->FindNearestFrame<TfrmTransElemMktLimit>(this);
  fImmCancelFrame = dialog->FindNearestFrame<TfrmTransElemImmCancel>(this);
  fSplitFlagFrame = dialog->FindNearestFrame<TfrmTransElemSplitFlag>(this);
  fWaPriceFrame = dialog->FindNearestFrame<TfrmTransElemWaPrice>(this);
  fCommissionFrame = dialog->FindNearestFrame<TfrmTransElemCommission>(this);
  // Taken while the link still has its first caption, because CalcMaxQtyClick and Calculate
  // overwrite it later.
  fNotLimited = fMaxQty->Caption();
  fSavedHint = fMaxQty->Hint;
  if (!fRegistered)
    if (ActionUpdater* updater = ActionUpdater::Instance()) {
      updater->RegisterClient(this);
      fRegistered = true;
    }
  UpdateCalcState(true);
}

void TfrmTransElemQtyC::FinalizeControls() {
  if (fRegistered)
    if (ActionUpdater* updater = ActionUpdater::Instance())
      updater->UnregisterClient(this);
  fRegistered = false;
  fFutures.reset();
  TfrmTransElemQtyA::FinalizeControls();
}

// The commission frame is not in the list, so a change coming from it does not make FrameChanged
// ask it to recalculate. The null test matters because absent siblings are null entries, which a
// null sender would match.
bool TfrmTransElemQtyC::IsSibling(const TfrmBaseTransaction* frame) const {
  const TfrmBaseTransaction* siblings[] = {
      fPriceFrame,  fFirmFrame,     fTrdAccFrame,    fSettleFrame,    fHiddenFrame,
      fCpFirmFrame, fMktLimitFrame, fImmCancelFrame, fSplitFlagFrame, fWaPriceFrame};
  return frame && std::find(std::begin(siblings), std::end(siblings), frame) != std::end(siblings);
}

void TfrmTransElemQtyC::FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) {
  TfrmTransElemQtyA::FrameChanged(sender, control);
  // Positions are loaded by firm, so those in hand no longer fit once the firm changes. A null
  // sender must not get through, as it would equal an absent firm frame.
  if (sender && sender == fFirmFrame)
    fFutures.reset();
  if (sender && (sender == fPriceFrame || sender == fFirmFrame))
    UpdateCalcState(true);
  if (fCommissionFrame && (sender == this || IsSibling(sender)))
    fCommissionFrame->UpdateCommission(true);
}

void TfrmTransElemQtyC::SecurityChanged(TRvsRecord* security, uint32_t orderMethods) {
  TfrmTransElemQtyA::SecurityChanged(security, orderMethods);
  UpdateCalcState(true);
}

void TfrmTransElemQtyC::BuySellChanged(QChar direction) {
  TfrmTransElemQtyA::BuySellChanged(direction);
  fDirection = direction;
  UpdateCalcState(true);
}

void TfrmTransElemQtyC::UpdateActions() {
  TdlgBaseTransaction::Guarded([this] {
    UpdateCalcState(false);
    if (fNeedToCalculate && fCalcMaxQty->Enabled() && fFutures && fFutures->Ready())
      Calculate();
  });
}

// A reset also cancels the request: positions that become ready afterwards start nothing, as
// fNeedToCalculate is false. The idle pass calls this without a reset, otherwise it would wipe the
// result just shown.
void TfrmTransElemQtyC::UpdateCalcState(bool reset) {
  fCalcMaxQty->SetEnabled(fCalcMaxQty->Visible() && CanCalculate(0));
  if (!reset)
    return;
  fMaxQty->SetVisible(false);
  fMax->SetVisible(false);
  fNeedToCalculate = false;
}

QString TfrmTransElemQtyC::Account() const {
  if (!fTrdAccFrame)
    return QString();
  return VarToStr(fTrdAccFrame->lcTrdAcc()->KeyValue()).trimmed();
}

// The first TRDACC row with this account names the firm. Without such a row the account frame's
// firm is used, and if that is empty too, the dialog's own firm.
QString TfrmTransElemQtyC::AccountFirm(const QString& account) const {
  TRvsTable* accounts = StoreTable(Dialog(), QStringLiteral("TRDACC"));
  TRvsColumn* id = FindColumn(accounts, QStringLiteral("TRDACCID"));
  if (id)
    for (int i = 0; i < accounts->Records()->Count(); ++i) {
      TRvsRecord* row = accounts->Records()->Records(i);
      if (RowText(row, id) == account)
        return RowText(row, QStringLiteral("FIRMID"));
    }
  return fTrdAccFrame && !fTrdAccFrame->FirmID().isEmpty() ? fTrdAccFrame->FirmID()
                                                           : TransElemOwnFirm(Dialog());
}

// Kind 0 asks for the maximum, so the quantity may still be empty. Kinds 2 and 3 need a quantity
// of at least 1, and 3 skips the bank account check. Other kinds are refused.
bool TfrmTransElemQtyC::CanCalculate(int kind) {
  TdlgBaseKQ* dialog = Dialog();
  if (!dialog->CurrentSecRow() || !fPriceFrame || !fPriceFrame->EdPrice()->Valid())
    return false;
  const QString account = Account();
  // Account() is empty when there is no account frame, so testing it first keeps fTrdAccFrame from
  // being used while null.
  if (account.isEmpty() || !fTrdAccFrame->InputAccepted())
    return false;
  // A member frame on the form stands for the firm the order is for: without a chosen firm
  // there is nothing to calculate.
  if (fFirmFrame && fFirmFrame->Visible() && fFirmFrame->lcFirm()->Enabled() &&
      !fFirmFrame->lcFirm()->HasRow())
    return false;
  switch (kind) {
  case 0:
    return FrameEnabled() && fEdQty->Enabled() && PositionsModule()->CanCalculateBankAcc(account);
  case 2:
  case 3:
    if (!fEdQty->Valid() || FixedTrunc(fEdQty->FixedValue()) <= 0)
      return false;
    return kind == 3 || PositionsModule()->CanCalculateBankAcc(account);
  default:
    return false;
  }
}

bool TfrmTransElemQtyC::CalculateLimits(const TRMOrder* order, TRMSingleLimit& limits) {
  return CalculateSingleLimit(order, limits);
}

bool TfrmTransElemQtyC::CalculateMaxQty(const TRMOrder* order, int64_t& maxQty, int64_t& second) {
  return order && PositionsModule()->CalculateMaxOrderQty(Dialog(), *order, maxQty, second);
}

bool TfrmTransElemQtyC::CalculateSingleLimit(const TRMOrder* order, TRMSingleLimit& limits) {
  return order && PositionsModule()->CalculateOrderSingleLimit(Dialog(), *order, limits);
}

std::unique_ptr<TRMOrder> TfrmTransElemQtyC::BuildOrder() const {
  auto order = std::make_unique<TRMOrder>();
  order->Security = Dialog()->CurrentSecRow();
  order->HasCounterparty = fCpFirmFrame != nullptr;
  order->Account = Account();
  order->Side = fDirection.isNull() ? Dialog()->BuySell() : fDirection;
  if (fPriceFrame && fPriceFrame->EdPrice()->Valid())
    order->Price = fPriceFrame->EdPrice()->FixedValue();
  if (fEdQty->Valid())
    order->Quantity = FixedTrunc(fEdQty->FixedValue());
  // The hidden part counts on top of the edit's quantity: 100 in the edit and 50 hidden make an
  // order for 150.
  if (fHiddenFrame && fHiddenFrame->EdHidden()->Valid())
    order->Quantity += FixedTrunc(fHiddenFrame->EdHidden()->FixedValue());
  if (fSettleFrame)
    order->SettleDate = fSettleFrame->SettleDate();
  if (fCpFirmFrame) {
    if (fSettleFrame)
      order->SettleCode = fSettleFrame->ChosenSettleCode();
    order->CpFirmID = VarToStr(fCpFirmFrame->lcCpFirm()->KeyValue()).trimmed();
  }
  if (fMktLimitFrame)
    order->MktLimit = fMktLimitFrame->OrderTypeLetter().trimmed();
  if (fSplitFlagFrame)
    order->SplitFlag = QString(fSplitFlagFrame->OrderType()).trimmed();
  if (fImmCancelFrame)
    order->ImmCancel = QString(fImmCancelFrame->OrderType()).trimmed();
  order->PriceType = fWaPriceFrame && fWaPriceFrame->WaPrice()->Checked() ? QStringLiteral("W")
                                                                          : QStringLiteral("P");
  return order;
}

// This only starts the work, and UpdateActions finishes it. The link is made unclickable
// meanwhile, so that neither the waiting text nor an earlier maximum can be filled in.
void TfrmTransElemQtyC::CalcMaxQtyClick() {
  fFutures = PositionsModule()->LoadPositions(AccountFirm(Account()));
  fMaxQty->SetCaption(fLoadingPrompt);
  fMaxQtyClickable = false;
  fMaxQty->SetVisible(true);
  fMax->SetVisible(true);
  fNeedToCalculate = true;
}

void TfrmTransElemQtyC::Calculate() {
  // Cleared before the work, so that a calculation that throws is not repeated on the next idle
  // pass.
  fNeedToCalculate = false;
  int64_t maxQty = 0;
  int64_t second = 0;
  bool done = false;
  {
    const std::unique_ptr<TRMOrder> order = BuildOrder();
    done = CalculateMaxQty(order.get(), maxQty, second);
  }
  int64_t editLimit = 0;
  // This is the largest number that fits the edit: a MaxLength of 6 gives 1000000 - 1 = 999999.
  // From 19 digits on the power of ten would overflow int64_t, so editLimit stays 0, meaning no
  // limit.
  if (fEdQty->MaxLength > 0 && fEdQty->MaxLength < 19) {
    editLimit = 1;
    for (int i = 0; i < fEdQty->MaxLength; ++i)
      editLimit *= 10;
    editLimit -= 1;
  }
  fMaxQtyClickable = done && maxQty != IPositionsModule::kNotLimited && maxQty >= 0 &&
                     (editLimit == 0 || maxQty <= editLimit);
  if (fMaxQtyClickable) {
    fMaxQty->SetCaption(FormatFixedEx(TFixed(maxQty), EngineFormatSettings(), true, 0));
    fMaxQty->Hint = fSavedHint;
  } else {
    fMaxQty->SetCaption(fNotLimited);
  }
  fMaxQty->SetVisible(done);
  fMax->SetVisible(done);
}

void TfrmTransElemQtyC::MaxQtyClick() {
  if (!fMaxQtyClickable || !fEdQty->Enabled())
    return;
  // The caption is formatted for reading, so only its digits are kept: "12 500" is typed as 12500.
  // This relies on a caption without decimals, whose digits would run on.
  QString digits;
  for (const QChar c : fMaxQty->Caption())
    if (c.isDigit())
      digits += c;
  fEdQty->SetText(digits);
}
