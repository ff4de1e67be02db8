/*
 * Fits the inherited buy/sell dialog to the edition profile and the main window's follow-ups.
 * Creation, settings changes and side changes run the base class first and then add their own
 * step, while a reply goes to the follow-ups before the base class. The profile is looked up again
 * at each use, so a dialog keeps no pointer to it.
 */
#include "Currency/fqMarkedBuySellDialog.h"

#include "Base/zoSettings.h"
#include "Currency/fqMainForm.h"
#include "Currency/fqMainFormSession.h"
#include "Currency/fqSettings.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoControls/Source/TarvoTabControlModel.h"

namespace {

// The installed edition profile; null while the settings are another edition's or none.
TGVProfile* EditionProfile() {
  TTarvoSettingsManager* settings = InstalledSettingsManager();
  return settings ? dynamic_cast<TGVProfile*>(settings->Profile()) : nullptr;
}

} // namespace

void TdlgMarkedBuySell::FormCreate() {
  TdlgBaseKQBuySell::FormCreate();
  ApplyCloseOnSuccess();
}

void TdlgMarkedBuySell::SettingsChanged() {
  TdlgBaseKQBuySell::SettingsChanged();
  ApplyCloseOnSuccess();
}

void TdlgMarkedBuySell::ApplyCloseOnSuccess() {
  // Without an edition profile CloseOnSuccess keeps the value it already has.
  if (const TGVProfile* profile = EditionProfile())
    CloseOnSuccess = profile->CloseOnSuccess;
}

TConfirmFlags TdlgMarkedBuySell::ConfirmFlags() const {
  TConfirmFlags flags = TdlgBaseKQBuySell::ConfirmFlags();
  // Cleared before the early returns, so an inherited cfAlways or cfNever is dropped even when no
  // override applies, and the switch below can leave at most one of them set.
  flags &= ~TConfirmFlags(cfAlways | cfNever);
  if (!fConfirmationOverridable)
    return flags;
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

IOtctResponseManager* TdlgMarkedBuySell::ReplyFollowUps() const {
  TfmMain* main = TfmMain::MainForm();
  return main ? main->OtctResponseManager() : nullptr;
}

void TdlgMarkedBuySell::TransactionReply(TTarvoJob* job) {
  if (IOtctResponseManager* followUps = ReplyFollowUps(); followUps && followUps->Handle(job))
    return;
  TdlgBaseKQBuySell::TransactionReply(job);
}

void TdlgMarkedBuySell::IndicateBuySell() {
  TdlgBaseKQBuySell::IndicateBuySell();
  UpdateTabImages();
}

int TdlgMarkedBuySell::BuySellGetImageIndex(int index) const {
  // With the second of two tabs chosen, index 0 gives -1 and index 1 gives 1.
  return BuySell() && index == BuySell()->TabIndex() ? 1 : -1;
}

void TdlgMarkedBuySell::UpdateTabImages() {
  if (!BuySell())
    return;
  TTabControlModel& tabs = BuySell()->Tabs();
  for (int i = 0; i < tabs.Count(); ++i)
    tabs.SetTabImageIndex(i, BuySellGetImageIndex(i));
}
