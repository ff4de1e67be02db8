/*
 * Masters and their details live in vectors sorted by action code, and registration and look-up
 * share one binary search. A change of a master's filter reaches FilterChanged, which calls Update
 * on its details; Update puts the filter's parameters under the detail's field names and hands
 * them to UpdateLink window by window. Implicit relations write into the window's link parameters,
 * explicit ones overwrite values in the window's context. WindowOpened and WindowClosed, called
 * directly or through MDIEvent, keep the links in step with the open windows, so relations must be
 * registered before the windows they are to serve open.
 */
#include "Core/Shell/zoRelationsManager.h"

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/StringList.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <algorithm>

namespace {

// Codes compare with the ASCII letters folded, every other character by code.
int CompareCodes(const QString& a, const QString& b) {
  // Letters fold to upper case, so the underscore (0x5F) sorts after them: "a_" follows "ab",
  // because 0x5F is compared with 'B', 0x42. When one code is a prefix of the other, the shorter
  // comes first.
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    char16_t x = a[i].unicode();
    char16_t y = b[i].unicode();
    if (x >= u'a' && x <= u'z')
      x = char16_t(x - u'a' + u'A');
    if (y >= u'a' && y <= u'z')
      y = char16_t(y - u'a' + u'A');
    if (x != y)
      return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Needs `items` sorted by CompareCodes. Gives the first peer whose code is not below `code`, which
// is the match if there is one and otherwise the place where an insertion keeps the order.
template <class Peer>
typename std::vector<std::unique_ptr<Peer>>::const_iterator
LowerBound(const std::vector<std::unique_ptr<Peer>>& items, const QString& code) {
  return std::lower_bound(items.begin(), items.end(), code,
                          [](const std::unique_ptr<Peer>& peer, const QString& key) {
                            return CompareCodes(peer->Code(), key) < 0;
                          });
}

template <class Peer>
Peer* FindPeer(const std::vector<std::unique_ptr<Peer>>& items, const QString& code) {
  auto at = LowerBound(items, code);
  return at != items.end() && CompareCodes((*at)->Code(), code) == 0 ? at->get() : nullptr;
}

// Sets `source` into `target`: each parameter found or added by name, then assigned.
void SetParams(TRvsParams& target, const TRvsParams& source) {
  for (int i = 0; i < source.Count(); ++i) {
    TRvsParam* from = source.Items(i);
    TRvsParam* to = target.Find(from->Name());
    if (!to)
      to = target.Add();
    to->Assign(*from);
  }
}

void RemoveParams(TRvsParams& target, const TRvsParams& names) {
  for (int i = 0; i < names.Count(); ++i)
    target.Delete(names.Items(i)->Name());
}

// An update bracket that is released also when an update raises.
class TUpdateGuard {
 public:
  explicit TUpdateGuard(TRvsParams* params) : fParams(params) {
    if (fParams)
      fParams->BeginUpdate();
  }
  ~TUpdateGuard() {
    if (fParams)
      fParams->EndUpdate();
  }
  TUpdateGuard(const TUpdateGuard&) = delete;
  TUpdateGuard& operator=(const TUpdateGuard&) = delete;

 private:
  TRvsParams* fParams;
};

TRvsParams* LinkParamsOf(IRvsDisplay* display) {
  auto* linked = dynamic_cast<IRvsLinkedDisplay*>(display);
  return linked ? linked->LinkParams() : nullptr;
}

TRvsParams* ContextParamsOf(IRvsDisplay* display) {
  const InterfacePtr<IRvsContext> context = display ? display->GetContext() : nullptr;
  return context ? context->GetParams() : nullptr;
}

QString ContextCode(IRvsDisplay* display) {
  const InterfacePtr<IRvsContext> context = display ? display->GetContext() : nullptr;
  return context ? context->GetCode() : QString();
}

} // namespace

// ---- TPeer

TPeer::TPeer(TRvsContextAction* aAction, const QString& aFields)
    : fAction(aAction), fFields(std::make_unique<TStringList>()) {
  fFields->SetCommaText(aFields);
}

TPeer::~TPeer() = default;

QString TPeer::Code() const {
  return fAction ? fAction->Code() : QString();
}

// ---- TDetailPeer

TDetailPeer::TDetailPeer(TRvsContextAction* aAction, const QString& aFields)
    : TPeer(aAction, aFields), fFakers(std::make_unique<TRvsParams>()) {
  fFakers->SetEnabled(false);
  fFakers->SetOnUpdate([this](TExtendedCollection*, TRvsCollectionItem*) {
    if (fMaster)
      Update(uoForce, fMaster->Filter(), nullptr);
  });
}

TDetailPeer::~TDetailPeer() {
  // The list's handler must not reach a half-destroyed peer.
  fFakers->SetOnUpdate(nullptr);
}

void TDetailPeer::SetFields(const QString& fields) {
  Fields()->SetCommaText(fields);
  if (fMaster && fMaster->Filter()->Locked())
    fPending |= uoRename;
  else if (fMaster)
    Update(uoForce | uoRename, fMaster->Filter(), nullptr);
}

void TDetailPeer::Link(IRvsDisplay* display) {
  auto link = std::make_unique<TDetailLink>();
  link->Target = display;
  // An explicit window opens with its own values, so those under this detail's field names are
  // taken as the starting state. An implicit link starts empty, as the master has passed nothing
  // yet.
  if (fMethod == rkExplicit) {
    if (TRvsParams* context = ContextParamsOf(display)) {
      for (int i = 0; i < Fields()->Count(); ++i)
        if (TRvsParam* param = context->Find(Fields()->Strings(i)))
          link->Actual->Add()->Assign(*param);
    }
    link->Origin->Assign(*link->Actual);
  }
  fLinked.push_back(std::move(link));
}

void TDetailPeer::Unlink(IRvsDisplay* display) {
  std::erase_if(fLinked,
                [&](const std::unique_ptr<TDetailLink>& link) { return link->Target == display; });
}

void TDetailPeer::Update(TUpdateOptions options, const TRvsFilter* filter, IRvsDisplay* display) {
  // Returning here leaves fPending set, so a held-back rename waits until a window is linked.
  if (fLinked.empty())
    return;
  // Cleared before any window is touched, so an update started from within this one does not
  // repeat the rename.
  options |= fPending;
  fPending = 0;

  // The master's values by position under this detail's field names.
  TRvsParams params;
  if (filter) {
    const TRvsParams* source = filter->Params();
    // Surplus on either side is dropped: three master values and the two fields "A,B" give two
    // parameters, the first value as A and the second as B.
    const int count = std::min(source->Count(), Fields()->Count());
    for (int i = 0; i < count; ++i) {
      TRvsParam* param = params.Add();
      param->Assign(*source->Items(i));
      param->SetName(Fields()->Strings(i));
      param->SetOptions(fOptions);
      param->SetRelation(fRelation);
    }
  }
  // A window may close while it is updated; walk over a copy of the links.
  std::vector<TDetailLink*> links;
  for (const auto& link : fLinked)
    if (!display || link->Target == display)
      links.push_back(link.get());
  for (TDetailLink* link : links) {
    // The copied pointer is only compared here; it is followed once it is found among the links
    // still held, because an earlier window's update may have unlinked and freed it.
    const bool linked = std::any_of(fLinked.begin(), fLinked.end(),
                                    [&](const auto& held) { return held.get() == link; });
    if (linked)
      UpdateLink(*link, options, params);
  }
}

// The steps depend on their order: renaming and removing read link.Actual, which still describes
// what was last passed to the window, and only afterwards is it replaced by the new parameters.
void TDetailPeer::UpdateLink(TDetailLink& link, TUpdateOptions options, const TRvsParams& params) {
  TRvsParams* linkParams = LinkParamsOf(link.Target);
  TRvsParams* contextParams = ContextParamsOf(link.Target);
  const bool implicit = fMethod == rkImplicit;
  TUpdateGuard lockLink(implicit ? linkParams : nullptr);
  TUpdateGuard lockContext(implicit ? nullptr : contextParams);

  if (options & uoRename) {
    // For Actual "A" and new field "B", the implicit branch deletes A and leaves adding B to the
    // assignment below, while the explicit branch renames A in place and so keeps its value.
    if (implicit) {
      if (linkParams)
        RemoveParams(*linkParams, *link.Actual);
    } else if (contextParams) {
      const int count = std::min(link.Actual->Count(), params.Count());
      for (int i = 0; i < count; ++i) {
        if (TRvsParam* param = contextParams->Find(link.Actual->Items(i)->Name())) {
          param->SetName(params.Items(i)->Name());
          param->SetOptions(params.Items(i)->Options());
        }
      }
    }
  }

  if (options & uoRemove) {
    // The substitutes go in after the master's parameters are out; the other order would delete a
    // substitute sharing a name with one of them. An explicit window keeps its last values and
    // only the record of them is cleared.
    if (implicit && linkParams) {
      RemoveParams(*linkParams, *link.Actual);
      if (fFakers->Enabled())
        SetParams(*linkParams, *fFakers);
    }
    link.Actual->Clear();
    return;
  }

  link.Actual->Assign(params);
  if (implicit) {
    if (!linkParams)
      return;
    if (fMaster && !fMaster->Filter()->Active() && fFakers->Enabled()) {
      SetParams(*linkParams, *fFakers);
    } else {
      // Substitutes leave first: one that the master does not supply would otherwise linger, and
      // removing them after the assignment would delete master values of the same name.
      if (fFakers->Enabled())
        RemoveParams(*linkParams, *fFakers);
      SetParams(*linkParams, *link.Actual);
    }
  } else if (contextParams) {
    // Existing parameters get new values, but none is added: a field the window's context does not
    // have is skipped.
    for (int i = 0; i < contextParams->Count(); ++i) {
      TRvsParam* param = contextParams->Items(i);
      if (TRvsParam* namesake = link.Actual->Find(param->Name()))
        param->SetValue(namesake->Value());
    }
  }
}

// ---- TMasterPeer

TMasterPeer::TMasterPeer(TRvsBrowseAction* aAction, const QString& aFields)
    : TPeer(aAction, aFields), fFilter(std::make_unique<TRvsFilter>(this)) {
  fFilter->OnChange = [this](TRvsFilter*) { FilterChanged(); };
}

TMasterPeer::~TMasterPeer() {
  fFilter->OnChange = nullptr;
  ClearDetails();
}

TDetailPeer* TMasterPeer::Add(TRvsContextAction* aAction, const QString& aFields,
                              TRelationKind aMethod, TRvsParamOptions aOptions,
                              TRvsRelation aRelation) {
  check(aMethod != rkImplicit || dynamic_cast<TRvsBrowseAction*>(aAction) != nullptr,
        "Implicit relations are valid only for browsers");
  auto detail = std::make_unique<TDetailPeer>(aAction, aFields);
  auto at = LowerBound(fItems, detail->Code());
  if (at != fItems.end() && CompareCodes((*at)->Code(), detail->Code()) == 0)
    throw EListError(QStringLiteral("String list does not allow duplicates"));
  detail->fMaster = this;
  detail->fMethod = aMethod;
  detail->fOptions = aOptions;
  detail->fRelation = aRelation;
  TDetailPeer* added = detail.get();
  fItems.insert(fItems.begin() + (at - fItems.begin()), std::move(detail));
  return added;
}

TDetailPeer* TMasterPeer::Find(const QString& aCode) const {
  return FindPeer(fItems, aCode);
}

void TMasterPeer::ClearDetails() {
  while (!fItems.empty())
    fItems.pop_back();
}

void TMasterPeer::FilterChanged() {
  // An active filter that is not filled counts as no selection: the options become uoRemove |
  // uoForce, 1 | 2 = 3, and UpdateLink takes its removal branch.
  const TUpdateOptions options =
      fFilter->Active() && fFilter->Filled() ? TUpdateOptions(uoForce) : uoRemove | uoForce;
  for (size_t i = 0; i < fItems.size(); ++i) {
    TDetailPeer* detail = fItems[i].get();
    if (!(options & uoForce)) {
      TRvsContextAction* action = detail->Action();
      if (!action)
        continue;
      action->Update();
      if (!action->Enabled())
        continue;
    }
    detail->Update(options, fFilter.get(), nullptr);
  }
}

// ---- TRelationsManager

TRelationsManager::TRelationsManager(TFrameDisplayFunc frameDisplay)
    : fFrameDisplay(std::move(frameDisplay)) {}

TRelationsManager::~TRelationsManager() {
  ClearRelations();
}

TMasterPeer* TRelationsManager::RegisterMaster(TRvsBrowseAction* aAction, const QString& aFields) {
  const QString code = aAction ? aAction->Code() : QString();
  // A second registration returns the same master, provided the field list matches as text;
  // another letter case or order of the names fails the check.
  if (TMasterPeer* master = FindPeer(fMasters, code)) {
    check(master->Fields()->CommaText() == aFields, "Hoops!");
    return master;
  }
  auto master = std::make_unique<TMasterPeer>(aAction, aFields);
  auto at = LowerBound(fMasters, code);
  TMasterPeer* added = master.get();
  fMasters.insert(fMasters.begin() + (at - fMasters.begin()), std::move(master));
  return added;
}

TDetailPeer*
TRelationsManager::RegisterRelation(TRvsBrowseAction* masterAction, const QString& masterFields,
                                    TRvsContextAction* detailAction, const QString& detailFields,
                                    TRelationKind relationKind, TRvsParamOptions relatOptions) {
  return RegisterMaster(masterAction, masterFields)
      ->Add(detailAction, detailFields, relationKind, relatOptions, prEQ);
}

TMasterPeer* TRelationsManager::FindMaster(const IRvsContext* context) const {
  return context ? FindPeer(fMasters, context->GetCode()) : nullptr;
}

void TRelationsManager::ClearRelations() {
  for (size_t i = fMasters.size(); i-- > 0;)
    fMasters[i]->ClearDetails();
  fMasters.clear();
}

void TRelationsManager::MDIEvent(const TMDIEvent& event) {
  if (event.Event != mdiFrameOpened && event.Event != mdiFrameClosed)
    return;
  IRvsDisplay* display = fFrameDisplay ? fFrameDisplay(event) : nullptr;
  if (!display)
    return;
  if (event.Event == mdiFrameOpened)
    WindowOpened(display);
  else
    WindowClosed(display);
}

void TRelationsManager::WindowOpened(IRvsDisplay* display) {
  const QString code = ContextCode(display);
  for (const auto& master : fMasters) {
    TDetailPeer* detail = master->Find(code);
    if (!detail)
      continue;
    detail->Link(display);
    const TRvsFilter* filter = master->Filter();
    // An explicit window keeps the values it opened with until a later update. Passing `display`
    // confines the update to the new window.
    if (detail->Method() == rkImplicit &&
        ((filter->Active() && filter->Filled()) || detail->Fakers()->Enabled()))
      detail->Update(uoForce, filter, display);
  }
}

void TRelationsManager::WindowClosed(IRvsDisplay* display) {
  // The link is found by the code the context gives now, so the context must still be there and
  // have the code it had on opening.
  const QString code = ContextCode(display);
  for (const auto& master : fMasters)
    if (TDetailPeer* detail = master->Find(code))
      detail->Unlink(display);
}

void TRelationsManager::MapLinkedParams(const IRvsContext* context, const TRvsTable* table,
                                        TRvsParams* params) const {
  if (!params)
    return;
  TRvsParams collected;
  const QString code = context ? context->GetCode() : QString();
  for (const auto& master : fMasters) {
    const TDetailPeer* own = master->Find(code);
    if (!own || !table)
      continue;
    const TDetailPeer* sibling = nullptr;
    for (int i = 0; i < master->Count() && !sibling; ++i) {
      const TDetailPeer* other = master->GetDetail(i);
      // Details come in code order, so the first match is the one with the lowest code. A detail
      // with no action, or one that is not a browse action, fails the cast and is passed over.
      auto* browse = dynamic_cast<TRvsBrowseAction*>(other->Action());
      if (other != own && browse && CompareCodes(browse->Table(), table->Name()) == 0)
        sibling = other;
    }
    if (!sibling)
      continue;
    for (int i = params->Count(); i-- > 0;) {
      TRvsParam* param = params->Items(i);
      int position = -1;
      for (int f = 0; f < own->Fields()->Count(); ++f)
        if (CompareCodes(own->Fields()->Strings(f), param->Name()) == 0)
          position = f;
      // With own fields "A,B" and sibling fields "X,Y" a parameter B has position 1 and is copied
      // as Y. A name outside the own fields, or a position beyond a shorter sibling list, is left
      // out.
      if (position < 0 || position >= sibling->Fields()->Count())
        continue;
      TRvsParam* copy = collected.Add();
      copy->Assign(*param);
      copy->SetName(sibling->Fields()->Strings(position));
    }
  }
  // Assigned once at the end, because each master in the loop reads the original `params`.
  params->Assign(collected);
}
