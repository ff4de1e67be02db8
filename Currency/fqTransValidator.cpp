/*
 * Narrows the validation rules of the algorithmic-order parameters and asks the user before a
 * USDRUB_TDB order on SDBP that would stay in the book. InstallCurrencyValidationManager makes
 * TValidationManagerGV the class to create, and RegisterCurrencyValidators sets the core's
 * switches and binds validators to the edition's transaction names. TUsdRubTdbValidator registers
 * its warning texts itself when it first needs them, so no start-up call has to precede it.
 */
#include "Currency/fqTransValidator.h"

#include "Core/Connection/zoJxtConsts.h"
#include "Core/Connection/zoTarvoIntf.h"
#include "Core/Validation/zoTransactionValidators.h"
#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/SameText.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

namespace {

bool SameAny(const QString& a, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (SameIdentifier(a, name))
      return true;
  return false;
}

// The text is not trimmed: Validate compares IMMCANCEL with a single blank, which trimming would
// turn into an empty string.
QString ParamText(const TRvsParams* params, const char* name) {
  return VarToStr(params->Get(QString::fromLatin1(name)));
}

} // namespace

bool IsAlgoOrderParameter(const QString& parameter) {
  return SameAny(parameter, {"QTY_ALGO", "VALUE_ALGO", "AMOUNT_ALGO"});
}

bool TValidationManagerGV::AcceptParameter(const QString& parameter, uint32_t orderMethods,
                                           const QString& secBoard) {
  // Board and order methods must both fit. On CETS, methods 6 pass (6 & 3 = 2), while methods 4
  // fail (4 & 3 = 0). The base is not asked about these parameters.
  if (IsAlgoOrderParameter(parameter))
    return (orderMethods & 3U) != 0 && SameAny(secBoard, {"CETS", "SDBP", "OTCT"});
  return TValidationManager::AcceptParameter(parameter, orderMethods, secBoard);
}

bool TValidationManagerGV::AcceptCondition(const QString& parameter, const QString& condition) {
  if (IsAlgoOrderParameter(parameter))
    return SameAny(condition, {"RANGE", "MIN", "MAX"});
  return TValidationManager::AcceptCondition(parameter, condition);
}

std::unique_ptr<TValidationManager> TValidationManagerGV::Create(TRvsStore* store) {
  return std::make_unique<TValidationManagerGV>(store);
}

void InstallCurrencyValidationManager() {
  SetValidationManagerClass(&TValidationManagerGV::Create);
}

void RegisterCurrencyValidators() {
  RegisterTransactionValidators();
  CheckNegdealValue = true;
  CheckTransferQuantity = false;
  CheckTransferValue = true;
  TValidationManager::Register(QStringLiteral("OPR_ORDER,OPR_ORDER_SWAP"),
                               new TOrderValidator(vcrIncludePrice));
  TValidationManager::Register(QStringLiteral("OPR_NEGDEAL,OPR_NEGDEAL_SWAP"),
                               new TNegdealValidator);
  TValidationManager::Register(QStringLiteral("OPR_COMPLEX_TRANSFER"), new TTransferTradeValidator);
}

void RegisterUsdRubTdbTexts() {
  static bool registered = false;
  if (registered)
    return;
  registered = true;
  TConsts& consts = TConsts::Instance();
  // A default that is already present is kept; only an empty one gets the English text.
  if (consts.Default(u"UsdRubTdbValWarnCaption").isEmpty())
    consts.SetValue(QStringLiteral("UsdRubTdbValWarnCaption"),
                    QStringLiteral("The order is not cancelled at once"));
  if (consts.Default(u"UsdRubTdbValWarnDetails").isEmpty())
    consts.SetValue(QStringLiteral("UsdRubTdbValWarnDetails"),
                    QStringLiteral("An order for %s that is not cancelled at once stays in the "
                                   "order book. Send it anyway?"));
}

// Both modes: the base's kind 3.
TUsdRubTdbValidator::TUsdRubTdbValidator(IUlsoManager* session)
    : TTransactionValidator({tvmInteractive, tvmBatch}), fSession(session) {}

int TUsdRubTdbValidator::Validate(TValidationManager* manager, const QString& transaction,
                                  TRvsParams* params, TTransactionValidatorMode mode) {
  TTransactionValidator::Validate(manager, transaction, params, mode);
  // The rule holds from the trading day of 16 December 2019 on, compared as dates: the
  // session date may carry a time of day.
  if (!params || !fSession || ParamText(params, "SECCODE") != QLatin1String("USDRUB_TDB") ||
      ParamText(params, "SECBOARD") != QLatin1String("SDBP") ||
      DateOf(fSession->TradeSessionDate()) < EncodeDate(2019, 12, 16) ||
      ParamText(params, "IMMCANCEL") != QLatin1String(" "))
    return mrYes;

  // Has to come before the ConstValue calls below, which read these texts.
  RegisterUsdRubTdbTexts();
  const bool batch = mode == tvmBatch;
  TTaskDialogRequest request;
  request.PopupParent = manager ? manager->PopupParent() : nullptr;
  request.Caption = transaction;
  request.MainInstruction = ConstValue(u"UsdRubTdbValWarnCaption");
  // The %s takes the security code, giving "An order for USDRUB_TDB that is not cancelled at
  // once...".
  request.Text = Format(ConstValue(u"UsdRubTdbValWarnDetails"), ParamText(params, "SECCODE"));
  request.Kind = zoWarning;
  request.Buttons = {mrYes, mrNo};
  // No is preselected, so confirming without reading does not send the order.
  request.DefaultButton = mrNo;
  request.CheckBox = batch;
  const TTaskDialogAnswer answer = TaskDialogService().Ask(request);

  // Whatever is not Yes counts as No, including a closed or cancelled dialog.
  const bool yes = ButtonResult(answer.ModalResult) == mrYes;
  // Only a batch shows the check box. Ticked, it widens the answer to the "to all" result: Yes
  // becomes 14 and No becomes 13.
  if (batch && answer.Checked)
    return yes ? mrYesToAll : mrNoToAll;
  return yes ? mrYes : mrNo;
}
