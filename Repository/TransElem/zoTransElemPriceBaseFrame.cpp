/*
 * Handles the entry of an order's price: it fits the edit to the security, enables or empties it
 * according to sibling frames, and checks and gathers the result. InitializeControls looks up the
 * siblings once and keeps plain pointers to them; FrameChanged then compares each sender with
 * those links and re-snaps the price or recomputes the enabled state. PriceOverridden is the one
 * test of whether a price applies, and ApplySecurityStep the one place that sets length, decimals
 * and step. A sibling that goes away has to be reported through RemoveFrameLink.
 */
#include "Repository/TransElem/zoTransElemPriceBaseFrame.h"

#include "Base/zoKQSettings.h"
#include "Base/zoUtils.h"
#include "Core/Connection/zoJxtTables.h"
#include "Core/Session/zoTarvoIface.h"
#include "Core/TransDialogs/zoBaseKQBuySellDialog.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Repository/TransElem/zoTransElemLinks.h"
#include "Repository/TransElem/zoTransElemOrderValueFrame.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <algorithm>

namespace {

// The edit's maximum length before the market's rule: the number edit's default.
constexpr int kDefaultNumberLength = 18;

bool ZeroStep(const TFixed& step, int decimals) {
  // The step is rounded to the given decimals and its raw integer compared with 0. At 2 decimals
  // 0.01 gives 1 and counts as a step, while 0.001 gives 0, as does 0.005, because half-even
  // rounding sends that tie to 0.
  return RescaleFixed(step, int16_t(std::clamp(decimals, 0, 15)), rmHalfEven).Value == 0;
}

} // namespace

TfrmTransElemPriceBase::TfrmTransElemPriceBase(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  RequireValue = rvNotNullOrZero;
  fPriceLabel = Add<TTransLabel>(QStringLiteral("Price"));
  fPriceLabel->SetCaption(QStringLiteral("Price:"));
  fEdPrice = Add<TTransNumberEdit>(QStringLiteral("edPrice"));
  fEdPrice->Precision = 4;
  fEdPrice->MaxLength = kDefaultNumberLength;
  connect(fEdPrice, &TTransControl::ValueChanged, this,
          [this] { TdlgBaseTransaction::Guarded([this] { NotifyDialog(fEdPrice); }); });
}

void TfrmTransElemPriceBase::InitializeColors() {
  TfrmBaseTransElem::InitializeColors();
}

void TfrmTransElemPriceBase::InitializeControls() {
  TfrmBaseTransElem::InitializeControls();
  // Only an edit still at the default length gets the market's rule; a length set earlier by an
  // owner is kept.
  if (fEdPrice->MaxLength == kDefaultNumberLength) {
    TTarvoIface* market = Market();
    fEdPrice->MaxLength = market && market->Options.Has(tmoBigPrice) ? 16 : 9;
  }
  TdlgBaseKQ* dialog = Dialog();
  fOrderValueFrame = dialog->FindFrame<TfrmTransElemOrderValue>();
  fMarketLimitFrame = dialog->FindFrame<ITransOrderTypeSource>();
  fPriceOverrides.clear();
  dialog->ForEachDescendant([this](TTransControl* control) {
    if (auto* source = dynamic_cast<ITransPriceOverride*>(control))
      fPriceOverrides.push_back(source);
  });
  // ApplySecurityStep derives the edit's length from this saved value each time. Starting from the
  // edit's current length would shorten it further with every security.
  fPriceLength = fEdPrice->MaxLength;
  fMoneyPricePrompt = fPriceLabel->Caption();
  // The call is virtual, so derived frames also get their state without a security here. The money
  // caption must be saved before it.
  SecurityChanged(nullptr, 0);
  fSettleCodeFrame = dialog->FindFrame<ITransSettleCodeSource>();
}

void TfrmTransElemPriceBase::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  if (params)
    DisplayNumberParam(fEdPrice, params->Get(ValueParamName), ZeroEmpty);
}

void TfrmTransElemPriceBase::AfterDisplayParams() {
  TfrmBaseTransElem::AfterDisplayParams();
  UpdateControlsState();
}

void TfrmTransElemPriceBase::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  // A valid price is written as the value, and an empty edit with a prompt writes the hint
  // instead. Text that is neither valid nor blank writes nothing.
  if (fEdPrice->Valid())
    params->Put(ValueParamName, VarFixedCreate(fEdPrice->FixedValue()));
  else if (fEdPrice->Text().trimmed().isEmpty() && !fEdPrice->Prompt().isEmpty())
    params->Put(ValueParamName + QStringLiteral("HINT"),
                Variant(StripToNumeric(fEdPrice->Prompt(), EngineFormatSettings())));
}

QString TfrmTransElemPriceBase::OrderType() const {
  return fMarketLimitFrame ? fMarketLimitFrame->OrderTypeLetter() : QString();
}

bool TfrmTransElemPriceBase::PriceNotRequired() const {
  return (InMarket(mktGko) || InMarket(mktDeposits)) && OrderType() == QLatin1String("M");
}

bool TfrmTransElemPriceBase::PriceOverridden() const {
  // A frame that is switched off counts as overridden, which lets UpdateControlsState empty it as
  // well.
  if (!FrameEnabled())
    return true;
  if (fOrderValueFrame && !fOrderValueFrame->CompatibleWithPrice && fOrderValueFrame->HasValue())
    return true;
  for (const ITransPriceOverride* source : fPriceOverrides)
    if (source->OverridesPrice())
      return true;
  return PriceNotRequired();
}

void TfrmTransElemPriceBase::UpdateControlsState() {
  const bool overridden = PriceOverridden();
  bool enabled = !overridden;
  TdlgBaseKQ* dialog = Dialog();
  // When accepting an order, a price already present can be edited only if the order methods hold
  // 0x08000000 and at least one of 0x4 and 0x400. So 0x08000004 leaves it open, and 0x4 alone
  // locks it.
  if (enabled && dialog->Mode() == dmAccept && fEdPrice->Valid()) {
    const uint32_t methods = dialog->CurrentOrderMethods();
    enabled = (methods & (0x4 | 0x400)) != 0 && (methods & 0x08000000) != 0;
  }
  SetEnabled(enabled);
  // Only an overridden price is cleared; one merely locked in accept mode stays visible. Nothing
  // is cleared during initialization, so displayed parameters survive it.
  if (overridden && !dialog->Initializing() && ClearDisabled())
    fEdPrice->Clear();
}

void TfrmTransElemPriceBase::FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) {
  TfrmBaseTransElem::FrameChanged(sender, control);
  if (!sender)
    return;
  const bool marketLimit =
      fMarketLimitFrame && dynamic_cast<ITransOrderTypeSource*>(sender) == fMarketLimitFrame;
  // Snapping comes before UpdateControlsState, which may go on to clear the price if the new order
  // type makes it irrelevant.
  if (marketLimit)
    ApplySecurityStep(true);
  const auto* overrideSource = dynamic_cast<ITransPriceOverride*>(sender);
  const bool overriding =
      overrideSource && std::find(fPriceOverrides.begin(), fPriceOverrides.end(), overrideSource) !=
                            fPriceOverrides.end();
  // An order value that may stand beside a price cannot change the outcome of PriceOverridden, so
  // its changes are skipped.
  if (marketLimit || overriding ||
      (fOrderValueFrame && sender == fOrderValueFrame && !fOrderValueFrame->CompatibleWithPrice))
    UpdateControlsState();
}

bool TfrmTransElemPriceBase::InputAccepted() {
  if (!TfrmBaseTransElem::InputAccepted())
    return false;
  // A disabled or hidden edit must not block the dialog, as the user could not fill it in.
  if (RequireValue == rvAny || !fEdPrice->EffectivelyEnabled() || !fEdPrice->Showing())
    return true;
  // A price of 0 passes under rvNotNull but is refused under the constructor's rvNotNullOrZero.
  if (fEdPrice->Valid() && (RequireValue == rvNotNull || !FixedIsZero(fEdPrice->FixedValue())))
    return true;
  return PriceNotRequired();
}

bool TfrmTransElemPriceBase::Validate(TRvsParams* params) {
  if (!TfrmBaseTransElem::Validate(params))
    return false;
  TdlgBaseKQ* dialog = Dialog();
  // An absent price is not judged here; InputAccepted decides whether one is required.
  if (dialog->Mode() == dmPacket || !fEdPrice->Valid())
    return true;
  // The step check runs first, and if it fails the local rule is not evaluated. Either failure
  // moves the focus to the edit, where possible, and stops validation.
  if (dialog->CheckMinStep(fEdPrice, dialog->CurrentSecRow(), MinStepKind()) &&
      dialog->ValidateParameter(ValidationName, VarFixedCreate(fEdPrice->FixedValue())))
    return true;
  if (fEdPrice->CanFocus())
    dialog->SetActiveControl(fEdPrice);
  return false;
}

bool TfrmTransElemPriceBase::MinStepKind() const {
  return OrderType() != QLatin1String("W");
}

void TfrmTransElemPriceBase::BoardChanged(TRvsRecord* board) {
  TfrmBaseTransElem::BoardChanged(board);
  UpdateControlsState();
}

void TfrmTransElemPriceBase::ApplySecurityStep(bool rounding) {
  TRvsRecord* security = Dialog()->CurrentSecRow();
  if (!security)
    return;
  TFixed step;
  int decimals = 0;
  const int entryDecimals = PriceDecimals(security, step, decimals);
  // Decimals the user does not enter are taken off the length: with a saved length of 9, 4
  // security decimals and 2 entry decimals, 7 characters remain. The lower bound keeps the length
  // at 1 or more.
  fEdPrice->MaxLength = std::max(1, fPriceLength - (decimals - entryDecimals));
  fEdPrice->Precision = entryDecimals;
  // A step that vanishes at the security's decimals is no step: nothing is snapped.
  fEdPrice->Increment = ZeroStep(step, decimals) ? TFixed() : step;
  // Dialogs without a buy/sell direction are treated like a sale, so away stays false.
  bool away = false;
  if (auto* buySell = dynamic_cast<TdlgBaseKQBuySell*>(Dialog()))
    away = buySell->GetDirection() == u'B';
  CheckPriceStep(fEdPrice, rounding, away);
}

void TfrmTransElemPriceBase::SecurityChanged(TRvsRecord* security, uint32_t orderMethods) {
  TfrmBaseTransElem::SecurityChanged(security, orderMethods);
  // Without a security the edit keeps its last length, step and caption.
  if (!security)
    return;
  ApplySecurityStep(false);
  TRvsColumn* basis = security->Table()->Columns()->FindColumn(QStringLiteral("QUOTEBASIS"));
  TSecuritiesTable::TBenchmark benchmark;
  // The percent caption has priority but gives way when the order methods contain 0x100000; the
  // floating-rate board is tested next, and the money caption is the fallback.
  if (basis && VarToStr(security->GetDataC(basis)).trimmed() == QLatin1String("F") &&
      !(orderMethods & 0x100000))
    fPriceLabel->SetCaption(PercentPricePrompt);
  else if (TSecuritiesTable(Dialog()->Store(), nullptr, true)
               .IsFloatingRateBoard(Dialog()->CurrentBoard(), benchmark))
    fPriceLabel->SetCaption(FloatingRatePrompt);
  else
    fPriceLabel->SetCaption(fMoneyPricePrompt);
}

QString TfrmTransElemPriceBase::SettleCode() const {
  return fSettleCodeFrame ? fSettleCodeFrame->ChosenSettleCode() : QString();
}

TFixed TfrmTransElemPriceBase::GetAccruedInt(const TFixed& quantity) const {
  TRvsRecord* security = Dialog()->CurrentSecRow();
  if (!security)
    return TFixed();
  // Negative quantities are raised to 0 before the call, so -1 and 0 give the same result.
  return TTarvoIface::GetFaceValueAndAccruedInt(security, false, std::max(quantity, TFixed()),
                                                TDateTime(), SettleCode())
      .second;
}

void TfrmTransElemPriceBase::RemoveFrameLink(TTransControl* frame) {
  if (!frame)
    return;
  // The casts need a live object, so this must be called before the frame is destroyed.
  const bool marketLimit =
      fMarketLimitFrame && dynamic_cast<ITransOrderTypeSource*>(frame) == fMarketLimitFrame;
  if (marketLimit)
    fMarketLimitFrame = nullptr;
  if (auto* source = dynamic_cast<ITransPriceOverride*>(frame))
    fPriceOverrides.erase(std::remove(fPriceOverrides.begin(), fPriceOverrides.end(), source),
                          fPriceOverrides.end());
  if (frame == fOrderValueFrame)
    fOrderValueFrame = nullptr;
  // The link is already null here, so the step is reapplied with an empty order type. Passing
  // false clears a price off the step instead of snapping it.
  if (marketLimit)
    ApplySecurityStep(false);
  UpdateControlsState();
}
