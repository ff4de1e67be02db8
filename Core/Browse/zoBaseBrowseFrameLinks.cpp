// Linking table windows by dropping one onto another: the source becomes the master of the
// target when the relations between the windows' actions allow it, and the master relation
// passes the values of the source's record into the target's link parameters.
#include "Core/Browse/zoBaseBrowseFrame.h"

#include "Core/Desktop/zoMDI.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsBookmarks.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

namespace {

TRelationsManager*& Relations() {
  static TRelationsManager* manager = nullptr;
  return manager;
}

IFirmMasterCheck*& FirmMasterCheck() {
  static IFirmMasterCheck* check = nullptr;
  return check;
}

// The records the source's commands act on: the marked ones, else the focused one.
int SelectedRecordCount(const TfrBaseBrowse& browser) {
  TRvsGridBookmarks* selection = browser.GetSelection();
  if (selection != nullptr && selection->Count() > 0)
    return selection->Count();
  return browser.GetCurrent() != nullptr ? 1 : 0;
}

} // namespace

void TfrBaseBrowse::SetRelationsManager(TRelationsManager* manager) {
  Relations() = manager;
}

TRelationsManager* TfrBaseBrowse::RelationsManager() {
  return Relations();
}

void TfrBaseBrowse::SetFirmMasterCheck(IFirmMasterCheck* check) {
  FirmMasterCheck() = check;
}

IFirmMasterCheck* TfrBaseBrowse::GetFirmMasterCheck() {
  return FirmMasterCheck();
}

bool TfrBaseBrowse::CanLinkWindows(TfrBaseDisplay* source) const {
  const auto* browser = dynamic_cast<const TfrBaseBrowse*>(source);
  TRelationsManager* relations = Relations();
  if (browser == nullptr || browser == this || relations == nullptr ||
      SelectedRecordCount(*browser) != 1)
    return false;
  const InterfacePtr<IRvsContext> context = browser->GetContext();
  TMasterPeer* master = context ? relations->FindMaster(context.get()) : nullptr;
  TDetailPeer* peer = master != nullptr ? master->Find(LayoutCode()) : nullptr;
  if (peer == nullptr || peer->Action() == nullptr)
    return false;
  peer->Action()->Update();
  if (!peer->Action()->Enabled())
    return false;
  // From the firm filter's master the main window decides once more, by the source's record.
  IFirmMasterCheck* firms = FirmMasterCheck();
  return firms == nullptr || !firms->IsFirmMaster(master) ||
         firms->AcceptsFirmLink(browser->GetCurrent());
}

void TfrBaseBrowse::LinkWindows(TfrBaseDisplay* source) {
  auto* browser = dynamic_cast<TfrBaseBrowse*>(source);
  if (browser == nullptr || !CanLinkWindows(browser))
    return;
  TMasterPeer* master = Relations()->FindMaster(browser->GetContext().get());
  TDetailPeer* peer = master->Find(LayoutCode());
  // One parameter per field of the master, each referring to the source record's column of
  // that name ("%FIELD"), which the source then fills in.
  TRvsFilter filter;
  TRvsParams* params = filter.Params();
  for (int i = 0; i < master->Fields()->Count(); ++i) {
    const QString& field = master->Fields()->Strings(i);
    params->Add(field, QStringLiteral("%") + field);
  }
  browser->FillParams(params);
  AdjustLinkFilter(browser, params, peer);
  filter.SetActive(params->Count() > 0);
  if (!PrepareLinkFilter(browser, params))
    return;
  // An explicit relation sets the window's own parameters, which makes it another window
  // than those it was numbered among ("Orders: 2"): it leaves their numbering before and
  // joins the one of windows like it now after. An implicit link leaves the context alone.
  const bool contextChanges = peer->Method() == rkExplicit;
  if (contextChanges)
    Manager().AssignInstanceIndex(this, true);
  peer->Update(uoForce, &filter, DisplayInterface());
  if (contextChanges)
    Manager().AssignInstanceIndex(this, false);
}
