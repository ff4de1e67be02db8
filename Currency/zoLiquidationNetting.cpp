/*
 * Holds the terminal's netting mode in one process-wide state and stamps it onto order parameters.
 * A non-empty firm code is what makes the mode active; TurnOn and Cancel keep
 * LiquidationNettingInProgress in step with it for code that reads that flag. UpdateParams and
 * StatusMessage read the state at each call, so what they gave before a switch has to be asked for
 * again.
 */
#include "Currency/zoLiquidationNetting.h"

#include "Currency/fqConsts.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/Variant.h"
#include "Repository/TransElem/zoTransElemMemberFrame.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoLocale/Source/Translate.h"

namespace {

struct TNettingState {
  QString Firm;
  QString FirmName;
  QString User = ClearingHouseFirmID();
  QString Account = LiquidationNettingAccount();
};

// Built on the first call rather than at program start, so the default user and account are asked
// for only then.
TNettingState& State() {
  static TNettingState state;
  return state;
}

} // namespace

void TLiquidationNetting::TurnOn(const QString& firm, const QString& firmName) {
  TNettingState& state = State();
  // Trimming comes first: a firm of blanks only becomes empty and so switches netting off, name
  // included.
  state.Firm = firm.trimmed();
  state.FirmName = state.Firm.isEmpty() ? QString() : firmName;
  LiquidationNettingInProgress = !state.Firm.isEmpty();
}

void TLiquidationNetting::Cancel() {
  TNettingState& state = State();
  state.Firm.clear();
  state.FirmName.clear();
  LiquidationNettingInProgress = false;
}

bool TLiquidationNetting::Active() {
  return !State().Firm.isEmpty();
}

const QString& TLiquidationNetting::Firm() {
  return State().Firm;
}

const QString& TLiquidationNetting::FirmName() {
  return State().FirmName;
}

void TLiquidationNetting::SetNettingUser(const QString& user) {
  State().User = user;
}

void TLiquidationNetting::SetNettingAccount(const QString& account) {
  State().Account = account;
}

const QString& TLiquidationNetting::NettingUser() {
  return State().User;
}

const QString& TLiquidationNetting::NettingAccount() {
  return State().Account;
}

QString TLiquidationNetting::StatusMessage() {
  if (!Active())
    return {};
  const QString text = Translator().Translate(u"LiquidationNetting", u"LiqNettingStatus",
                                              QStringLiteral("  [Liquidation Netting. %s %s]"));
  return Format(text, State().Firm, State().FirmName);
}

void TLiquidationNetting::UpdateParams(TRvsParams& params) {
  if (!Active())
    return;
  const TNettingState& state = State();
  params.Put(QStringLiteral("USERFIRMID"), Variant(state.User));
  params.Put(QStringLiteral("ACCOUNT"), Variant(state.Account));
  params.Put(QStringLiteral("CLIENTCODE"), Unassigned());
  // For the firm MC001 the reference becomes LN//MC001.
  params.Put(QStringLiteral("BROKERREF"), Variant(QStringLiteral("LN//") + state.Firm));
}
