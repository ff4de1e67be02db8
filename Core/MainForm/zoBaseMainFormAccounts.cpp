// The calculated columns of the session's trading-account tables.

#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoRvsCalculators.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Rtl/Exception.h"

namespace {

// The table of the session's store of that name; null when the session does not describe
// it or serves no such store.
TRvsTable* SessionTable(TUlsoManager& ulso, const QString& name) {
  try {
    return ulso.FindTable(name) ? ulso.FindRvsTable(name) : nullptr;
  } catch (const Exception&) {
    return nullptr;
  }
}

} // namespace

void TfmBaseMain::BindAccountCalculators() {
  if (!fUlso)
    return;
  TRvsTable* bankAccounts = SessionTable(*fUlso, QStringLiteral("BANKACC"));
  for (const QString& name : {QStringLiteral("TRDACC"), QStringLiteral("RISK_TRDACC")})
    if (TRvsTable* accounts = SessionTable(*fUlso, name))
      BindFirmAccountCalculator(accounts, bankAccounts);
}
