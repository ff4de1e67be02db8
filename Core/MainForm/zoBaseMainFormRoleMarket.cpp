// The main window following the current market and the user's role: the title, the role's
// permissions and the boards a session shows.

#include "Base/zoAccessManager.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/Session/zoJxt.h"
#include "Core/Session/zoUlso.h"

namespace {

// The markets of the session: those its engines report once the trading engine knows its
// own, the configured ones before.
TRvsMarketTypes SessionMarkets(TUlsoManager* ulso) {
  if (!ulso || !ulso->Principal()->Market())
    return SupportedMarkets();
  TRvsMarketTypes markets = ulso->Principal()->MarketType();
  if (ulso->MultiConnected() && ulso->Secondary()->Market())
    markets |= ulso->Secondary()->MarketType();
  return markets;
}

} // namespace

void TfmBaseMain::TrackRoleAndMarket(bool reset) {
  if (reset) {
    fLastMarket = mktAnything;
    fLastRole.clear();
    return;
  }
  // Only for a session's user: once logged off, the role the last session left is no one's,
  // and the title shows no user.
  if (!fSessionOpen && !fOfflineMode)
    return;
  const QString role = AccessManager().UserRoleSafe();
  if (role.isEmpty() || !fMDIManager || fMDIManager->Status() == mdiLoading)
    return;
  const TRvsMarketType market = CurrentMarket();
  if (market == fLastMarket && role == fLastRole)
    return;
  const bool hadMarket = fLastMarket != mktAnything;
  fLastMarket = market;
  fLastRole = role;
  fUi.UpdateTitle(true);
  ApplyRolePermissions(false);
  if (hadMarket)
    NotifySettingsChanged();
}

void TfmBaseMain::BoardVisible(TRvsMarketType market, bool& visible) const {
  visible = market == mktAnything || HasMarket(SessionMarkets(fUlso.get()), market);
}
