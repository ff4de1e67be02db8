/*
 * Shows the commission and the single limit of the order being entered, calculated when the button
 * is clicked. The limit is computed within the click through the quantity frame, while the
 * commission is asked of the installed manager and may arrive later. The counter fRequest ties the
 * two ends together: a click or a reset raises it, and ShowCommission accepts only an answer that
 * carries the current number. InitializeControls has to run first, since it stores the caption
 * template and finds the quantity frame.
 */
#include "Currency/fqTransElemCommissionFrame.h"

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Currency/fqTransElemQtyFrame.h"
#include "Repository/TransElem/zoTransElemSession.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <QPointer>

namespace {

// Stands in while no manager is installed, so callers of CommissionManager never have to test for
// null. It answers a request at once with "not done".
class TNullCommissionManager final : public ICommissionManager {
 public:
  bool Available() const override { return false; }
  void Request(const TRvsParams&, TReply reply) override { reply(false, TFixed()); }
};

TNullCommissionManager gNullManager;
ICommissionManager* gManager = nullptr;

const QString& Calculating() {
  static const QString kText = QStringLiteral("calculating...");
  return kText;
}

const QString& NotAvailable() {
  static const QString kText = QStringLiteral("calculation n/a");
  return kText;
}

QString Money(const TFixed& value) {
  return FormatFixedEx(value, EngineFormatSettings(), true, 2);
}

QString ParamText(const TRvsParams& params, const QString& name) {
  const TRvsParam* param = params.Find(name);
  return param ? VarToStr(param->Value()).trimmed() : QString();
}

} // namespace

ICommissionManager* CommissionManager() {
  return gManager ? gManager : &gNullManager;
}

void SetCommissionManager(ICommissionManager* manager) {
  // The pointer is only stored and is not deleted here, so the manager has to outlive its
  // installation. Passing null brings the null manager back.
  gManager = manager;
}

TfrmTransElemCommission::TfrmTransElemCommission(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  fBox = Add<TTransPanel>(QStringLiteral("CommissionBox"));
  fBox->SetCaption(QStringLiteral("Commission and Single Limit for the Order"));
  fCommission = fBox->Add<TTransLabel>(QStringLiteral("Commission"));
  fCommission->SetCaption(QStringLiteral("Commission, ${curr_sname}:"));
  fLbCommission = fBox->Add<TTransLabel>(QStringLiteral("lbCommission"));
  fLimitDelta = fBox->Add<TTransLabel>(QStringLiteral("LimitDelta"));
  fLimitDelta->SetCaption(QStringLiteral("SL delta:"));
  fLbLimitDelta = fBox->Add<TTransLabel>(QStringLiteral("lbLimitDelta"));
  fLimitAfter = fBox->Add<TTransLabel>(QStringLiteral("LimitAfter"));
  fLimitAfter->SetCaption(QStringLiteral("SL after order entry:"));
  fLbLimitAfter = fBox->Add<TTransLabel>(QStringLiteral("lbLimitAfter"));
  fCalcCommission =
      fBox->Add<TTransButton>(QStringLiteral("CalcCommission"), QStringLiteral("Calculate"));
  fCalcCommission->Hint = QStringLiteral("Calculate order commission and single limit required");
  connect(fCalcCommission, &TTransButton::Clicked, this,
          [this] { TdlgBaseTransaction::Guarded([this] { CalcCommissionClick(); }); });
}

void TfrmTransElemCommission::InitializeColors() {
  TfrmBaseTransElem::InitializeColors();
  for (TTransLabel* value : {fLbCommission, fLbLimitDelta, fLbLimitAfter})
    value->SetColor(InfoTextColor());
}

void TfrmTransElemCommission::InitializeControls() {
  // The caption still holds its ${curr_sname} placeholder here. It is kept as the template,
  // because SecurityChanged overwrites the caption and the placeholder would be lost after the
  // first security.
  fCommissionPrompt = fCommission->Caption();
  TfrmBaseTransElem::InitializeControls();
  fQtyFrame = Dialog()->FindNearestFrame<TfrmTransElemQtyC>(this);
  SecurityChanged(Dialog()->CurrentSecRow(), Dialog()->CurrentOrderMethods());
}

void TfrmTransElemCommission::SecurityChanged(TRvsRecord* security, uint32_t orderMethods) {
  TfrmBaseTransElem::SecurityChanged(security, orderMethods);
  // An empty template means InitializeControls has not stored it yet; that method calls here again
  // once the template and the quantity frame are set.
  if (fCommissionPrompt.isEmpty())
    return;
  const QString currency = RowText(security, QStringLiteral("CURRENCYID"));
  // With currency USD the caption becomes "Commission, USD:". Without a currency the comma goes
  // too, leaving "Commission:".
  fCommission->SetCaption(
      currency.isEmpty()
          ? QString(fCommissionPrompt).replace(QStringLiteral(", ${curr_sname}"), QString())
          : QString(fCommissionPrompt).replace(QStringLiteral("${curr_sname}"), currency));
  UpdateCommission(true);
}

void TfrmTransElemCommission::UpdateCommission(bool reset) {
  if (reset) {
    // Raising the number makes an answer still on its way stale, so it cannot fill the labels just
    // cleared.
    ++fRequest;
    for (TTransLabel* value : {fLbCommission, fLbLimitDelta, fLbLimitAfter})
      value->SetCaption(QString());
  }
  fCalcCommission->SetEnabled(FrameEnabled() && fQtyFrame && fQtyFrame->CanCalculate(3));
}

void TfrmTransElemCommission::CommissionParams(TRvsParams* params) const {
  Dialog()->GatherParams(params);
  QString firm = ParamText(*params, QStringLiteral("FIRMID"));
  // ParamText trims, so a FIRMID of blanks counts as missing as well. The firm is settled first
  // because it is also the fallback for TRDACCFIRMID below.
  if (firm.isEmpty()) {
    firm = TransElemOwnFirm(Dialog());
    params->Put(QStringLiteral("FIRMID"), Variant(firm));
  }
  if (ParamText(*params, QStringLiteral("TRDACCFIRMID")).isEmpty())
    params->Put(QStringLiteral("TRDACCFIRMID"), Variant(firm));
}

void TfrmTransElemCommission::CalcCommissionClick() {
  // The number is taken before the request goes out, so even a reply made inside Request finds it
  // current. A second click makes the first one's answer stale.
  const int request = ++fRequest;
  for (TTransLabel* value : {fLbCommission, fLbLimitDelta, fLbLimitAfter})
    value->SetCaption(Calculating());
  TRMSingleLimit limits;
  bool limitsDone = false;
  // Limits that cannot be computed do not stop the commission: both limit labels then read
  // "calculation n/a" and the request still follows.
  if (fQtyFrame && fQtyFrame->CanCalculate(2)) {
    const std::unique_ptr<TRMOrder> order = fQtyFrame->BuildOrder();
    limitsDone = fQtyFrame->CalculateSingleLimit(order.get(), limits);
  }
  fLbLimitDelta->SetCaption(limitsDone ? Money(limits.Delta) : NotAvailable());
  fLbLimitAfter->SetCaption(limitsDone ? Money(limits.After) : NotAvailable());
  ICommissionManager* manager = CommissionManager();
  if (!manager->Available()) {
    fLbCommission->SetCaption(NotAvailable());
    return;
  }
  TRvsParams params;
  CommissionParams(&params);
  // The reply may come after the dialog has closed. The guarded pointer is null by then, and the
  // answer is dropped instead of reaching a destroyed frame.
  QPointer<TfrmTransElemCommission> self(this);
  manager->Request(params, [self, request](bool done, const TFixed& commission) {
    if (self)
      self->ShowCommission(request, done, commission);
  });
}

void TfrmTransElemCommission::ShowCommission(int request, bool done, const TFixed& commission) {
  if (request != fRequest)
    return;
  fLbCommission->SetCaption(done ? Money(commission) : NotAvailable());
}
