/*
 * Edits the hidden part of an order and shows the order's total below it. InitializeControls looks
 * up the quantity and order-value frames once; their later changes come in through FrameChanged,
 * the edit's own through EdHiddenChange, and these refresh the total line or the enabled state.
 * The static UpdateOrderBalance pair needs no frame: it works on a parameter list and prepares the
 * HIDDEN value that DisplayParams can then show.
 */
#include "Repository/TransElem/zoTransElemHiddenFrame.h"

#include "Base/zoUtils.h"
#include "Core/Connection/zoTarvoIntf.h"
#include "Core/Session/zoTarvoIface.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Platform/Rtl/Format.h"
#include "Repository/TransElem/zoTransElemOrderValueFrame.h"
#include "Repository/TransElem/zoTransElemQtyAFrame.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

namespace {

constexpr int kDefaultNumberLength = 18;
constexpr uint32_t kHiddenAllowed = 0x00020000; // bit 17

// An empty or null value counts as 0 and a fraction is cut, so 12.7 gives 12.
int64_t ParamLots(const TRvsParam* param) {
  return VarIsEmptyOrNull(param->Value()) ? 0 : FixedTrunc(VarToFixed(param->Value()));
}

} // namespace

TfrmTransElemHidden::TfrmTransElemHidden(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  fHiddenLabel = Add<TTransLabel>(QStringLiteral("Hidden"));
  fHiddenLabel->SetCaption(QStringLiteral("Hidden qty.:"));
  fEdHidden = Add<TTransNumberEdit>(QStringLiteral("edHidden"));
  fEdHidden->Precision = 0;
  fEdHidden->MaxLength = kDefaultNumberLength;
  fTotal = Add<TTransLabel>(QStringLiteral("Total"));
  fTotal->SetCaption(QStringLiteral("Total quantity:"));
  connect(fEdHidden, &TTransControl::ValueChanged, this,
          [this] { TdlgBaseTransaction::Guarded([this] { EdHiddenChange(); }); });
}

void TfrmTransElemHidden::InitializeColors() {
  TfrmBaseTransElem::InitializeColors();
  fTotal->SetColor(InfoTextColor());
}

bool TfrmTransElemHidden::ValueEntryBlocksHidden() const {
  if (!FrameEnabled())
    return true;
  return fOrderValueFrame && !fOrderValueFrame->CompatibleWithQty && fOrderValueFrame->HasValue();
}

void TfrmTransElemHidden::UpdateControlsState() {
  TdlgBaseKQ* dialog = Dialog();
  const uint32_t methods = dialog->CurrentOrderMethods();
  // A method word of 0 passes here but fails the bit test for accept and amend below, so with 0
  // the edit can be enabled for a new order and is disabled in those two modes.
  const bool allowed = methods == 0 || (methods & kHiddenAllowed) != 0;
  fTotal->SetVisible(fTotalVisible && allowed);
  const bool blocked = ValueEntryBlocksHidden() || !allowed;
  const bool changing = dialog->Mode() == dmAccept || dialog->Mode() == dmAmend;
  SetEnabled(!blocked && (!changing || ((methods & 0x404) != 0 && (methods & 0x08000000) != 0)));
  // Only a blocked frame loses its number. An edit that is disabled just by the accept or amend
  // mode keeps it, so the order's hidden quantity stays on view. Nothing is cleared while the
  // dialog is initializing.
  if (blocked && !dialog->Initializing() && ClearDisabled())
    fEdHidden->Clear();
}

void TfrmTransElemHidden::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  if (params)
    DisplayNumberParam(fEdHidden, params->Get(QStringLiteral("HIDDEN")), true);
}

void TfrmTransElemHidden::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  // An invalid entry is gathered like a zero one.
  if (!fEdHidden->Valid() || FixedIsZero(fEdHidden->FixedValue())) {
    params->Put(QStringLiteral("HIDDEN"), Variant(int64_t(0)))->SetVisible(false);
    return;
  }
  params->Put(QStringLiteral("HIDDEN"), Variant(FixedTrunc(fEdHidden->FixedValue())));
}

void TfrmTransElemHidden::InitializeControls() {
  TfrmBaseTransElem::InitializeControls();
  // Kept before UpdateTotal first replaces the caption, since the total line is built again from
  // this prompt each time.
  fTotalPrompt = fTotal->Caption();
  fTotalVisible = fTotal->Visible();
  // The constructor's 18 stands for a length nobody has changed. It becomes 16 or 10 by the
  // market's option, and 10 without a market; a different length set beforehand stays.
  if (fEdHidden->MaxLength == kDefaultNumberLength) {
    TTarvoIface* market = Market();
    fEdHidden->MaxLength = market && market->Options.Has(tmoBigQuantity) ? 16 : 10;
  }
  fQtyFrame = Dialog()->FindFrame<TfrmTransElemQtyBase>();
  if (auto* buttons = dynamic_cast<TfrmTransElemQtyA*>(fQtyFrame))
    buttons->RegisterEditor(fEdHidden);
  fOrderValueFrame = Dialog()->FindFrame<TfrmTransElemOrderValue>();
}

void TfrmTransElemHidden::FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) {
  TfrmBaseTransElem::FrameChanged(sender, control);
  // The null test matters: a dialog may have no such frame, and a null sender would then match the
  // null pointer, which the second condition below would go on to read through.
  if (sender && sender == fQtyFrame)
    UpdateTotal();
  if (sender && sender == fOrderValueFrame && !fOrderValueFrame->CompatibleWithQty)
    UpdateControlsState();
}

void TfrmTransElemHidden::BoardChanged(TRvsRecord* board) {
  TfrmBaseTransElem::BoardChanged(board);
  UpdateControlsState();
}

void TfrmTransElemHidden::SecurityChanged(TRvsRecord* security, uint32_t orderMethods) {
  TfrmBaseTransElem::SecurityChanged(security, orderMethods);
  UpdateTotal();
}

void TfrmTransElemHidden::EdHiddenChange() {
  NotifyDialog(fEdHidden);
  UpdateTotal();
  fHiddenBold = fEdHidden->Valid() && !FixedIsZero(fEdHidden->FixedValue());
}

// With the frame disabled or no valid visible quantity, only the prompt is shown. An invalid
// hidden entry leaves just the visible part in the sum. Example: 10 visible and 5 hidden make 15,
// and a lot size of 100 makes the amount after the caption 1500.
void TfrmTransElemHidden::UpdateTotal() {
  QString text = fTotalPrompt;
  if (Enabled() && fQtyFrame && fQtyFrame->EdQty()->Valid()) {
    const FormatSettings& settings = EngineFormatSettings();
    TFixed total = TFixed(FixedTrunc(fQtyFrame->EdQty()->FixedValue()));
    if (fEdHidden->Valid())
      total = total + TFixed(FixedTrunc(fEdHidden->FixedValue()));
    text = fTotalPrompt + u' ' + FormatFixed(total, settings, true);
    if (TRvsRecord* security = Dialog()->CurrentSecRow()) {
      bool inTypeFace = false;
      bool inMoney = false;
      TFixed lotSize;
      TFixed faceValue;
      QString units;
      fQtyFrame->GetSecurityProps(security, inTypeFace, inMoney, lotSize, faceValue, units);
      text += Format(QStringLiteral(", %s: %s %s"), inMoney ? MoneyCaption : SecsCaption,
                     FormatFixed(total * lotSize, settings, true), units);
    }
  }
  const QString shown = NormalizeText(text);
  fTotal->SetCaption(shown);
  fTotalToolTip = shown != text ? text : QString();
}

void TfrmTransElemHidden::UpdateOrderBalance(TRvsParams* params, IUlsoManager* manager) {
  if (!params)
    return;
  if (!manager)
    manager = TdlgBaseKQ::DefaultManager();
  const QString board = VarToStr(params->Get(QStringLiteral("SECBOARD"))).trimmed();
  // A blank board or no manager gives 0, and the overload then returns at its first test without
  // touching the list.
  UpdateOrderBalance(params,
                     manager && !board.isEmpty() ? manager->BoardOrderMethods(board, 0) : 0);
}

void TfrmTransElemHidden::UpdateOrderBalance(TRvsParams* params, uint32_t orderMethods) {
  if (!params || !(orderMethods & 0x3) || (orderMethods & 0x00100000))
    return;
  if (VarToStr(params->Get(QStringLiteral("VALUEENTRYTYPE"))).startsWith(u'V'))
    return;
  TRvsParam* balance = params->Need(QStringLiteral("BALANCE"));
  TRvsParam* quantity = params->Need(QStringLiteral("QUANTITY"));
  TRvsParam* hidden = params->Need(QStringLiteral("HIDDEN"));
  if (VarIsEmptyOrNull(balance->Value()))
    balance->SetValue(Variant(int64_t(0)));
  if (VarIsEmptyOrNull(quantity->Value()))
    quantity->SetValue(Variant(int64_t(0)));
  // BALANCE 100 with QUANTITY 30 gives HIDDEN 70 and leaves QUANTITY alone. BALANCE 20 with
  // QUANTITY 30 gives -10, so QUANTITY becomes 20 and HIDDEN is removed.
  const int64_t rest = ParamLots(balance) - ParamLots(quantity);
  hidden->SetValue(Variant(rest));
  if (rest <= 0) {
    quantity->SetValue(balance->Value());
    params->Delete(QStringLiteral("HIDDEN"));
  }
}
