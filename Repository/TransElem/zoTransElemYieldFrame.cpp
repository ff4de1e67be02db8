/*
 * Keeps the yield and price edits converted into each other. A change in either edit, or in the
 * settlement frame, restarts two timers; the first runs Convert, which looks for a matching row in
 * the YIELD table and requests one from the manager if there is none. LoadDone then searches the
 * table again for the values of that request. fDirection remembers which side is the source,
 * fYieldEntered whether the yield was typed, and fLocked marks changes made by the frame itself so
 * that they start no conversion back.
 */
#include "Repository/TransElem/zoTransElemYieldFrame.h"

#include "Core/Connection/zoTarvoIntf.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Platform/Rtl/Component.h"
#include "Repository/TransElem/zoTransElemByCpPriceFrame.h"
#include "Repository/TransElem/zoTransElemMktLimitFrame.h"
#include "Repository/TransElem/zoTransElemOrderValueFrame.h"
#include "Repository/TransElem/zoTransElemPriceBaseFrame.h"
#include "Repository/TransElem/zoTransElemSettlFrame.h"
#include "Repository/TransElem/zoTransElemWaPriceFrame.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <cmath>

namespace {

const QString kYieldTable = QStringLiteral("YIELD");
// Both delays run from the last change: conversion comes after 200 ms and the clearing of a stale
// result 300 ms later.
constexpr int kUpdateMs = 200;
constexpr int kClearMs = 500;

bool SameDay(const Variant& cell, TDateTime day) {
  // The whole part of a date is the day, so 45000.25 and 45000.75 match while 45001.0 does not.
  return !VarIsEmptyOrNull(cell) && std::floor(VarToDateTime(cell).Value) == std::floor(day.Value);
}

bool SameValue(const Variant& cell, const TFixed& value) {
  return !VarIsEmptyOrNull(cell) && VarToFixed(cell) == value;
}

} // namespace

// Receives the load jobs' done events; a component, so that an answer after the frame has
// gone calls nobody.
class TfrmTransElemYield::TLoadSink : public TComponent {
 public:
  explicit TLoadSink(TfrmTransElemYield* owner) : fOwner(owner) {}
  void Done(TTarvoJob* job) {
    TdlgBaseTransaction::Guarded([this, job] { fOwner->LoadDone(job); });
  }

 private:
  // Not owned. The frame holds the sink through fLoadSink, so the sink goes with its owner.
  TfrmTransElemYield* fOwner;
};

TfrmTransElemYield::TfrmTransElemYield(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name), fLoadSink(std::make_unique<TLoadSink>(this)) {
  RequireValue = rvNotNull;
  fYieldLabel = Add<TTransLabel>(QStringLiteral("Yield"));
  fYieldLabel->SetCaption(QStringLiteral("Yield, %:"));
  fYield = Add<TTransNumberEdit>(QStringLiteral("edYield"));
  fYield->Precision = 2;
  fYield->Increment = StrToFixed(QStringLiteral("0.01"));
  connect(fYield, &TTransControl::ValueChanged, this,
          [this] { TdlgBaseTransaction::Guarded([this] { edYieldChange(); }); });
}

// Defined here because fLoadSink's deleter needs the complete TLoadSink, which exists just in this
// file.
TfrmTransElemYield::~TfrmTransElemYield() = default;

bool TfrmTransElemYield::OverridesPrice() const {
  // A yield computed from the price does not count, since fYieldEntered is set by typing or by a
  // displayed "Y".
  return fYieldEntered && fYield->Valid() && !fFrameDisabled;
}

void TfrmTransElemYield::InitializeControls() {
  TfrmBaseTransElem::InitializeControls();
  TdlgBaseKQ* dialog = Dialog();
  fMarketLimitFrame = dialog->FindFrame<TfrmTransElemMktLimit>();
  fWaPriceFrame = dialog->FindFrame<TfrmTransElemWaPrice>();
  fByCpPriceFrame = dialog->FindFrame<TfrmTransElemByCpPrice>();
  fPriceFrame = dialog->FindFrame<TfrmTransElemPriceBase>();
  fOrderValueFrame = dialog->FindFrame<TfrmTransElemOrderValue>();
  fSettleCodeFrame = dialog->FindFrame<TfrmTransElemSettleCode>();
  fYieldTable = dialog->Store() ? dialog->Store()->FindTable(kYieldTable) : nullptr;
  UpdateEnabling();
}

void TfrmTransElemYield::FinalizeControls() {
  // Stops pending timeouts before the base class finalizes, so none runs on a finalized frame.
  fClearTimer.reset();
  fUpdateTimer.reset();
  TfrmBaseTransElem::FinalizeControls();
}

void TfrmTransElemYield::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  // Under the lock edYieldChange returns at once: showing stored parameters starts no timers, and
  // fYieldEntered is worked out below from the stored letter instead.
  fLocked = true;
  DisplayNumberParam(fYield, params ? params->Get(QStringLiteral("YIELD")) : Variant::Null(),
                     false);
  fLocked = false;
  const Variant type = params ? params->Get(QStringLiteral("PRICEYIELDENTERTYPE")) : Variant();
  fYieldEntered = !VarIsEmptyOrNull(type) && VarToStr(type).startsWith(u'Y') && fYield->Valid();
}

void TfrmTransElemYield::AfterDisplayParams() {
  TfrmBaseTransElem::AfterDisplayParams();
  // Whether the frame is usable depends on the order type and on other frames' check boxes, so it
  // is worked out again after the display and may clear the yield just shown.
  UpdateEnabling();
}

void TfrmTransElemYield::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  if (fFrameDisabled || !fYield->Valid())
    return;
  // A valid yield is gathered even if it was computed from the price; just a typed one also marks
  // the order as entered by yield.
  params->Put(QStringLiteral("YIELD"), fYield->Value());
  if (fYieldEntered)
    params->Put(QStringLiteral("PRICEYIELDENTERTYPE"), Variant(QStringLiteral("Y")));
}

bool TfrmTransElemYield::InputAccepted() {
  if (!TfrmBaseTransElem::InputAccepted())
    return false;
  // A typed yield needs its price before OK.
  if (!OverridesPrice() || RequireValue == rvAny)
    return true;
  // For example, with 7.25 just typed the price may still be empty until the conversion answers,
  // and the input is refused until then. A dialog without a price edit has nothing to wait for.
  TTransNumberEdit* price = PriceEdit();
  return !price || price->Valid();
}

void TfrmTransElemYield::SecurityChanged(TRvsRecord* security, uint32_t orderMethods) {
  TfrmBaseTransElem::SecurityChanged(security, orderMethods);
  UpdateEnabling();
}

void TfrmTransElemYield::FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) {
  TfrmBaseTransElem::FrameChanged(sender, control);
  if (!sender || sender == this)
    return;
  // These frames decide whether a yield may be entered at all, so their changes recheck that and
  // start no conversion.
  if (sender == fMarketLimitFrame || sender == fWaPriceFrame || sender == fByCpPriceFrame ||
      sender == fOrderValueFrame) {
    UpdateEnabling();
    return;
  }
  // A price change makes the price the source unless a typed yield is in force; the yield then
  // stays the source. Prices written by Answer are skipped through fLocked.
  if (fPriceFrame && sender == fPriceFrame && control == fPriceFrame->EdPrice() && !fLocked &&
      !OverridesPrice()) {
    fDirection = ydFromPrice;
    RestartTimers();
  }
  // A new settlement date changes the result but not the source, so the last direction is
  // converted again.
  if (fSettleCodeFrame && sender == fSettleCodeFrame && !fLocked)
    RestartTimers();
}

void TfrmTransElemYield::edYieldChange() {
  if (fLocked)
    return;
  fDirection = ydFromYield;
  // Set before NotifyDialog, so that frames reacting to the notice get the new answer from
  // OverridesPrice. Emptying the edit ends the override.
  fYieldEntered = fYield->Valid();
  NotifyDialog(fYield);
  RestartTimers();
}

void TfrmTransElemYield::RestartTimers() {
  if (fLocked || fFrameDisabled)
    return;
  // Replacing a timer object cancels its pending timeout. Typing 7, 7.2 and 7.25 less than 200 ms
  // apart therefore gives one conversion, of 7.25.
  fClearTimer = std::make_unique<QTimer>();
  fClearTimer->setObjectName(QStringLiteral("2"));
  fClearTimer->setSingleShot(true);
  fClearTimer->setInterval(kClearMs);
  connect(fClearTimer.get(), &QTimer::timeout, this,
          [this] { TdlgBaseTransaction::Guarded([this] { ClearTimerFired(); }); });
  fUpdateTimer = std::make_unique<QTimer>();
  fUpdateTimer->setObjectName(QStringLiteral("1"));
  fUpdateTimer->setSingleShot(true);
  fUpdateTimer->setInterval(kUpdateMs);
  connect(fUpdateTimer.get(), &QTimer::timeout, this,
          [this] { TdlgBaseTransaction::Guarded([this] { UpdateTimerFired(); }); });
  fClearTimer->start();
  fUpdateTimer->start();
}

void TfrmTransElemYield::UpdateTimerFired() {
  Convert(fDirection);
}

void TfrmTransElemYield::ClearTimerFired() {
  TTransNumberEdit* price = PriceEdit();
  fLocked = true;
  // Empties the result when its source is no longer valid: deleting a typed yield clears the price
  // after 500 ms, and deleting the price clears a computed yield. While the source is valid
  // nothing is cleared, even if no answer has come.
  if (fDirection == ydFromYield && !fYield->Valid() && price && price->Valid())
    price->Clear();
  else if (fDirection == ydFromPrice && price && !price->Valid() && fYield->Valid())
    fYield->Clear();
  fLocked = false;
}

void TfrmTransElemYield::PriceToYield() {
  Convert(ydFromPrice);
}

void TfrmTransElemYield::YieldToPrice() {
  Convert(ydFromYield);
}

TTransNumberEdit* TfrmTransElemYield::PriceEdit() const {
  return fPriceFrame ? fPriceFrame->EdPrice() : nullptr;
}

TDateTime TfrmTransElemYield::SettleDate() const {
  // The settlement frame's date wins over the security's SETTLEDATE; a Value of 0 there means no
  // date. If neither has one, the result is a default date.
  if (fSettleCodeFrame && fSettleCodeFrame->SettleDate().Value != 0)
    return fSettleCodeFrame->SettleDate();
  TRvsRecord* security = Dialog()->CurrentSecRow();
  if (security && security->Table()->Columns()->FindColumn(QStringLiteral("SETTLEDATE")) &&
      !security->GetIsNullN(QStringLiteral("SETTLEDATE")))
    return VarToDateTime(security->GetDataN(QStringLiteral("SETTLEDATE")));
  return {};
}

bool TfrmTransElemYield::Convertible() const {
  TRvsRecord* security = Dialog()->CurrentSecRow();
  if (!security)
    return false;
  // A security table without the column does not restrict conversion; with it, the basis must
  // start with "F". Having no security rules conversion out.
  if (!security->Table()->Columns()->FindColumn(QStringLiteral("QUOTEBASIS")))
    return true;
  return VarToStr(security->GetDataN(QStringLiteral("QUOTEBASIS"))).startsWith(u'F');
}

void TfrmTransElemYield::UpdateEnabling() {
  const bool market = fMarketLimitFrame && fMarketLimitFrame->OrderType() == u'M';
  // Kept apart from FrameEnabled() because OverridesPrice, GatherParams and Convert test these
  // reasons on their own. Any one of them is enough: no convertible security, a market order, or a
  // price taken from the WA price or the counterparty.
  fFrameDisabled = !Convertible() || market || (fWaPriceFrame && fWaPriceFrame->OverridesPrice()) ||
                   (fByCpPriceFrame && fByCpPriceFrame->ByCpPrice()->Checked());
  SetEnabled(FrameEnabled() && !fFrameDisabled);
  if (fFrameDisabled) {
    fLocked = true;
    fYield->Clear();
    fLocked = false;
    // Reset by hand, since the lock keeps edYieldChange from doing it when the edit is cleared.
    fYieldEntered = false;
  }
}

void TfrmTransElemYield::Convert(TDirection direction) {
  // The source must hold a valid number; from the price side, a dialog without a price frame gives
  // null and ends here.
  TTransNumberEdit* source = direction == ydFromPrice ? PriceEdit() : fYield;
  if (fFrameDisabled || !source || !source->Valid())
    return;
  TdlgBaseKQ* dialog = Dialog();
  TRvsRecord* security = dialog->CurrentSecRow();
  if (!security)
    return;
  const TDateTime settleDate = SettleDate();
  const TFixed value = source->FixedValue();
  // Rows already in the table are used first, so a repeated value needs no new request.
  if (Answer(direction, value, settleDate))
    return;
  IUlsoManager* manager = dialog->Manager();
  if (!manager)
    return;
  TRvsParams params;
  params.Add(QStringLiteral("SECBOARD"), security->GetDataN(QStringLiteral("SECBOARD")));
  params.Add(QStringLiteral("SECCODE"), security->GetDataN(QStringLiteral("SECCODE")));
  // The settlement date goes out as TRADEDATE, and Answer compares the same column with it.
  params.Add(QStringLiteral("TRADEDATE"), Variant(settleDate));
  TRvsParam* calcType = params.Add(QStringLiteral("CALCTYPE"), Variant());
  calcType->Items()->Add()->SetValue(
      Variant(direction == ydFromPrice ? QStringLiteral("P") : QStringLiteral("Y")));
  calcType->Items()->Add()->SetValue(Variant(QString()));
  // Exactly one of PRICE and YIELD is added, and LoadDone tells the direction by which one it
  // finds.
  params.Add(direction == ydFromPrice ? QStringLiteral("PRICE") : QStringLiteral("YIELD"),
             VarFixedCreate(value));
  // Numbered before the call, so that the new request's answer matches and those of earlier
  // requests are dropped in LoadDone.
  ++fYieldRequest;
  ++fRequests;
  manager->LoadTable(kYieldTable, &params, true,
                     TTarvoJobDoneEvent(fLoadSink.get(), &TLoadSink::Done), tltInfoRequest,
                     fYieldRequest);
}

bool TfrmTransElemYield::Answer(TDirection direction, const TFixed& value, TDateTime settleDate) {
  TRvsRecord* security = Dialog()->CurrentSecRow();
  // The lookup is repeated while the table is unknown, as the store may not have had it when the
  // controls were initialized.
  if (!fYieldTable && Dialog()->Store())
    fYieldTable = Dialog()->Store()->FindTable(kYieldTable);
  if (!fYieldTable || !security)
    return false;
  const QString board = VarToStr(security->GetDataN(QStringLiteral("SECBOARD")));
  const QString code = VarToStr(security->GetDataN(QStringLiteral("SECCODE")));
  const QString given =
      direction == ydFromPrice ? QStringLiteral("PRICE") : QStringLiteral("YIELD");
  const QString wanted =
      direction == ydFromPrice ? QStringLiteral("YIELD") : QStringLiteral("PRICE");
  TRvsTableColumnList* columns = fYieldTable->Columns();
  if (!columns->FindColumn(given) || !columns->FindColumn(wanted) ||
      !columns->FindColumn(QStringLiteral("SECCODE")))
    return false;
  // The date narrows the search just when the table has the column and a date is known; otherwise
  // rows of any date match.
  const bool dated = columns->FindColumn(QStringLiteral("TRADEDATE")) != nullptr;
  for (int i = 0; i < fYieldTable->Records()->Count(); ++i) {
    TRvsRecord* row = fYieldTable->Records()->Records(i);
    // The given value must match exactly and the wanted cell must be filled. The first such row is
    // taken.
    if (VarToStr(row->GetDataN(QStringLiteral("SECBOARD"))) != board ||
        VarToStr(row->GetDataN(QStringLiteral("SECCODE"))) != code ||
        (dated && settleDate.Value != 0 &&
         !SameDay(row->GetDataN(QStringLiteral("TRADEDATE")), settleDate)) ||
        !SameValue(row->GetDataN(given), value) || VarIsEmptyOrNull(row->GetDataN(wanted)))
      continue;
    // Without the lock the written value would count as a user's change and start the conversion
    // back, and a computed yield would be marked as typed.
    fLocked = true;
    if (direction == ydFromPrice) {
      fYield->SetFixedValue(VarToFixed(row->GetDataN(wanted)));
    } else if (TTransNumberEdit* price = PriceEdit()) {
      price->SetFixedValue(VarToFixed(row->GetDataN(wanted)));
    }
    fLocked = false;
    return true;
  }
  return false;
}

void TfrmTransElemYield::LoadDone(TTarvoJob* job) {
  // Failed loads and answers to older requests end here, so a slow reply to an earlier value
  // cannot replace the result of the latest request.
  if (!job || job->UserRef() != fYieldRequest || !job->Success())
    return;
  auto* load = dynamic_cast<TTarvoLoadTableJob*>(job);
  if (!load || !load->Params())
    return;
  const bool fromPrice = load->Params()->Find(QStringLiteral("PRICE")) != nullptr;
  // The value comes from the request's own parameters and not from the edit, which may have
  // changed since. The settlement date is the current one.
  const Variant value =
      load->Params()->Get(fromPrice ? QStringLiteral("PRICE") : QStringLiteral("YIELD"));
  Answer(fromPrice ? ydFromPrice : ydFromYield, VarToFixed(value), SettleDate());
}
