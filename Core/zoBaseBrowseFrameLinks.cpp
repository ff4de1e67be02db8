// Linking table windows by dropping one onto another: the source becomes the master of the
// target when the relations between the windows' actions allow it, and the master relation
// passes the values of the source's record into the target's link parameters.
#include "Core/zoBaseBrowseFrame.h"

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
  return peer->Action()->Enabled();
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
  filter.SetActive(params->Count() > 0);
  if (PrepareLinkFilter(browser, params))
    peer->Update(uoForce, &filter, DisplayInterface());
}
