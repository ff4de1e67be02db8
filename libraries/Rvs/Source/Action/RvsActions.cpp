/*
 * Turns an action's settings into a context object, passes that to an event or the host, and keeps
 * the plain pointers between actions, groups, contexts and tables from dangling. Execute reaches
 * the virtual CreateContext, and the context's constructor copies what it needs, so it can outlive
 * its action; whichever of the two goes first clears the link between them. Pointers to other
 * components are cleared through free notification, those to tables through a sexton, and stores
 * are checked by name on each read. One watch or sexton serves a target however many fields hold
 * it, so code that lets go of a target first looks for another holder.
 */
#include "RvsActions.h"

#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"

#include <algorithm>
#include <array>

namespace {

// Stores the value and reports whether it was a change, so that a setter given the value it
// already holds sends no change notification.
template <class T> bool Differs(T& field, const T& value) {
  if (field == value)
    return false;
  field = value;
  return true;
}

// A store pointer taken at creation, as long as the store list still holds it under the
// name it was found by.
TRvsStore* LiveStore(TRvsStore* store, const QString& name) {
  // The old pointer is only compared, never followed, so it may belong to a store that is already
  // destroyed.
  return store && RvsStores()->FindStore(name) == store ? store : nullptr;
}

} // namespace

bool SameContext(const IRvsContext* left, const IRvsContext* right) {
  if (!left || !right)
    return left == right;
  // The parameters are compared only when the codes match; both pointers are known to be set here.
  return left->GetCode() == right->GetCode() &&
         left->GetParams()->Equal(right->GetParams(), cmComparable);
}

// ---- Action items and groups

void TRemoveNotifier::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && OnRemove)
    OnRemove(component);
  TComponent::Notification(component, operation);
}

void TRvsActionItem::SetAction(TContainedAction* action) {
  if (action == fAction)
    return;
  // An item outside a collection has no notifier, so its action is then held without a watch.
  auto* items = static_cast<TRvsActionItems*>(Collection());
  // Must run while the other items still show who holds the old action; this item is passed as the
  // exception because its own hold is about to end.
  if (fAction && items)
    items->Unwatch(fAction, this);
  fAction = action;
  if (fAction && items)
    items->fNexus->FreeNotification(fAction);
  Changed(false);
}

void TRvsActionItem::SetOptions(TRvsActionOptions options) {
  if (Differs(fOptions, options))
    Changed(false);
}

void TRvsActionItem::Assign(const TRvsActionItem& source) {
  SetAction(source.fAction);
  SetOptions(source.fOptions);
}

QString TRvsActionItem::DisplayName() const {
  if (!fAction)
    return QStringLiteral("-");
  return fAction->Name().isEmpty() ? fAction->ClassName() : fAction->Name();
}

TRvsActionItems::TRvsActionItems(void* owner)
    : TRvsCollection(owner), fNexus(std::make_unique<TRemoveNotifier>()) {
  fNexus->OnRemove = [this](TComponent* component) {
    // Runs through all items without stopping at the first match, since the same action may stand
    // in several of them.
    for (int i = 0; i < Count(); ++i)
      if (Items(i)->fAction == component)
        Items(i)->SetAction(nullptr);
  };
}

// The notifier goes first and unlinks itself from every action it watched; the items are
// out of the collection by then and touch it no more.
TRvsActionItems::~TRvsActionItems() = default;

TRvsActionItem* TRvsActionItems::Add(TContainedAction* action, TRvsActionOptions options) {
  // The update bracket joins the new item and its two property changes into one change of the
  // collection.
  BeginUpdate();
  auto* item = static_cast<TRvsActionItem*>(AddItem());
  item->SetAction(action);
  item->SetOptions(options);
  EndUpdate();
  return item;
}

// A null argument is matched like any other: with items holding A, none, A, the result is 0 for A
// and 1 for null.
int TRvsActionItems::IndexOf(const TContainedAction* action) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->fAction == action)
      return i;
  return -1;
}

TRvsActionItem* TRvsActionItems::FindItem(const TContainedAction* action) const {
  const int index = IndexOf(action);
  return index < 0 ? nullptr : Items(index);
}

// An action held by two items is updated twice. The count is read again on each turn, so an update
// that shortens the list does not lead past its end.
void TRvsActionItems::UpdateActions() {
  for (int i = 0; i < Count(); ++i)
    if (TContainedAction* action = Items(i)->fAction)
      action->Update();
}

void TRvsActionItems::Assign(const TRvsActionItems& source) {
  if (&source == this)
    return;
  // The casts hold because CreateItem makes nothing but TRvsActionItem. The copied items refer to
  // the same actions as the source's items; the actions themselves are not duplicated.
  AssignItems(source, [](TRvsCollectionItem* target, const TRvsCollectionItem* from) {
    static_cast<TRvsActionItem*>(target)->Assign(*static_cast<const TRvsActionItem*>(from));
  });
}

// The notifier watches an action once, however many items hold it. If items 0 and 1 both hold A
// and item 0 lets go, item 1 is found and the watch stays; when item 1 lets go too, no holder is
// left and the watch is removed.
void TRvsActionItems::Unwatch(TContainedAction* action, const TRvsActionItem* except) {
  for (int i = 0; i < Count(); ++i)
    if (Items(i) != except && Items(i)->fAction == action)
      return;
  fNexus->RemoveFreeNotification(action);
}

TRvsActionGroup::TRvsActionGroup(TComponent* owner)
    : TComponent(owner), fItems(std::make_unique<TRvsActionItems>(this)) {}

TRvsActionGroup::~TRvsActionGroup() = default;

// ---- Context actions

TRvsContextAction::TRvsContextAction(TComponent* owner)
    : TCustomAction(owner), fParams(std::make_unique<TRvsParams>(this)) {}

TRvsContextAction::~TRvsContextAction() {
  // Contexts are reference-counted and may live on. Without this their destructor would reach into
  // the fContexts list of a destroyed action.
  for (TRvsContext* context : fContexts)
    context->fAction = nullptr;
}

bool TRvsContextAction::Update() {
  // Reset before the activator runs, so that an index from an earlier update does not remain when
  // no rule admits the action or no activator is set.
  fEnabler = -1;
  if (fActivator)
    fActivator->UpdateAction(this);
  return TCustomAction::Update();
}

bool TRvsContextAction::Execute() {
  if (TCustomAction::Execute())
    return true;
  if (!Enabled())
    return false;
  // The context is held here only for the length of the call; a handler that needs it later must
  // keep its own reference.
  return HandleContext(Prepare());
}

IRvsHandler* TRvsContextAction::FindHandler() {
  TComponent* start = ActionList();
  return FindOwnerInterface<IRvsHandler>(start ? start : this);
}

InterfacePtr<IRvsContext> TRvsContextAction::Prepare() {
  InterfacePtr<IRvsContext> context = CreateContext();
  // The host merges its state first, so OnPrepare sees the merged parameters and has the last word
  // on them.
  if (IRvsHandler* host = FindHandler())
    host->PrepareContext(context);
  if (OnPrepare)
    OnPrepare(this, context);
  return context;
}

bool TRvsContextAction::HandleContext(const InterfacePtr<IRvsContext>& context) {
  // A set OnExecute takes the place of the host altogether, and the action counts as handled
  // whatever the event does.
  if (OnExecute) {
    OnExecute(this, context);
    return true;
  }
  if (IRvsHandler* host = FindHandler()) {
    host->ExecuteContext(context);
    return true;
  }
  return false;
}

InterfacePtr<IRvsContext> TRvsContextAction::CreateContext() {
  return InterfacePtr<IRvsContext>(new TRvsContext(this));
}

void TRvsContextAction::Assign(const TBasicAction& source) {
  TCustomAction::Assign(source);
  const auto* other = dynamic_cast<const TRvsContextAction*>(&source);
  // A source of another kind gives only its inherited properties. fEnabler and the list of live
  // contexts are left out of the copy, as they belong to each action's own run.
  if (!other)
    return;
  // Goes through the setter so that the watch on the enabler's component moves along with the
  // pointer.
  SetActivator(other->fActivator);
  SetParams(*other->fParams);
  fRoles = other->fRoles;
  fMarket = other->fMarket;
  fOrderMethods = other->fOrderMethods;
  fUpdateCode = other->fUpdateCode;
  OnExecute = other->OnExecute;
  OnPrepare = other->OnPrepare;
}

bool TRvsContextAction::ReadLegacyProperty(const QString& name, const Variant& value) {
  if (name.compare(QLatin1String("ActionID"), Qt::CaseInsensitive) == 0) {
    (void)value.AsString();
    return true;
  }
  if (name.compare(QLatin1String("Markets"), Qt::CaseInsensitive) != 0)
    return false;
  const auto markets = TRvsMarketTypes(value.AsInteger());
  int count = 0;
  TRvsMarketType single = mktAnything;
  // Counts the set bits and remembers the last one. Bits 0b0100 give a count of 1 and ordinal 2,
  // so that market is taken; 0b0110 gives a count of 2 and 0 a count of 0, and both end as
  // mktAnything. Bits beyond the known market names are ignored.
  for (unsigned ordinal = 0; ordinal < kRvsMarketTypeNames.size(); ++ordinal)
    if (markets & (1U << ordinal)) {
      ++count;
      single = TRvsMarketType(ordinal);
    }
  fMarket = count == 1 ? single : mktAnything;
  return true;
}

void TRvsContextAction::SetActivator(IRvsActionEnabler* activator) {
  if (activator == fActivator)
    return;
  if (fActivatorComponent)
    RemoveFreeNotification(fActivatorComponent);
  fActivator = activator;
  // The enabler interface is no component itself, so its component side is looked up for the
  // watch. An enabler without one is not watched and has to be unset here before it is destroyed.
  fActivatorComponent = dynamic_cast<TComponent*>(activator);
  if (fActivatorComponent)
    FreeNotification(fActivatorComponent);
}

void TRvsContextAction::Notification(TComponent* component, TOperation operation) {
  TCustomAction::Notification(component, operation);
  if (operation == opRemove && component == fActivatorComponent) {
    fActivator = nullptr;
    fActivatorComponent = nullptr;
  }
}

// For example "&Open..." becomes "Open". Only the first ampersand goes, so "Buy && sell" becomes
// "Buy & sell".
QString TRvsContextAction::DisplayCaption() const {
  QString caption = Caption();
  if (caption.endsWith(QLatin1String("...")))
    caption.chop(3);
  const qsizetype ampersand = caption.indexOf(u'&');
  if (ampersand >= 0)
    caption.remove(ampersand, 1);
  return caption;
}

// ---- Styled, browse, chart, web view and execute actions

TRvsStyledAction::TRvsStyledAction(TComponent* owner)
    : TRvsContextAction(owner), fColors(std::make_unique<TTarvoColorsCollection>()) {}

// Has to happen in this body: fColors is still alive here, and the base destructor, which unlinks
// the contexts, runs only after fColors is gone.
TRvsStyledAction::~TRvsStyledAction() {
  // The stylers of live contexts borrow these colours.
  for (TRvsContext* context : Contexts())
    if (auto* styled = dynamic_cast<TRvsStyledContext*>(context))
      if (TRvsActionStyler* styler = styled->GetStyler())
        styler->ColorsGone();
}

std::unique_ptr<TRvsActionStyler> TRvsStyledAction::CreateStyler() {
  return nullptr;
}

namespace {

std::array<TRvsStylerFactory, 3>& StylerFactories() {
  // A local static is built on first use, so a styler can be registered from another unit's
  // start-up code whatever the initialization order. The size matches the values of
  // TRvsStylerKind; a further kind needs a larger array, or at() throws.
  static std::array<TRvsStylerFactory, 3> factories;
  return factories;
}

} // namespace

void TRvsStyledAction::RegisterStyler(TRvsStylerKind kind, TRvsStylerFactory factory) {
  StylerFactories().at(size_t(kind)) = std::move(factory);
}

std::unique_ptr<TRvsActionStyler> TRvsStyledAction::MakeStyler(TRvsStylerKind kind) {
  const TRvsStylerFactory& factory = StylerFactories().at(size_t(kind));
  // An empty factory means that none is registered; calling it would throw, so the answer is no
  // styler.
  return factory ? factory(this) : nullptr;
}

std::unique_ptr<TRvsActionStyler> TRvsBrowseAction::CreateStyler() {
  return MakeStyler(skBrowse);
}

void TRvsStyledAction::Assign(const TBasicAction& source) {
  TRvsContextAction::Assign(source);
  // The colours are copied into the existing collection, which is not replaced, so stylers that
  // borrow it still refer to a living object.
  if (const auto* other = dynamic_cast<const TRvsStyledAction*>(&source))
    SetColors(*other->fColors);
}

InterfacePtr<IRvsContext> TRvsStyledAction::CreateContext() {
  return InterfacePtr<IRvsContext>(new TRvsStyledContext(this));
}

TRvsBrowseAction::TRvsBrowseAction(TComponent* owner)
    : TRvsStyledAction(owner), fFields(std::make_unique<TStringList>()),
      fHiddenFields(std::make_unique<TStringList>()) {}

TRvsBrowseAction::~TRvsBrowseAction() = default;

void TRvsBrowseAction::SetActions(TRvsActionGroup* actions) {
  if (actions == fActions)
    return;
  if (fActions)
    RemoveFreeNotification(fActions);
  // The action only refers to the group and does not own it; the watch lets Notification clear the
  // pointer when the group is destroyed.
  fActions = actions;
  if (fActions)
    FreeNotification(fActions);
}

void TRvsBrowseAction::SetFields(const TStringList& fields) {
  *fFields = fields;
  // Sent even when the list is equal to the old one, unlike the text setters below, which compare
  // first.
  Change();
}

void TRvsBrowseAction::SetHiddenFields(const TStringList& fields) {
  *fHiddenFields = fields;
  Change();
}

void TRvsBrowseAction::SetOrder(const QString& order) {
  if (Differs(fOrder, order))
    Change();
}

void TRvsBrowseAction::SetStore(const QString& store) {
  if (Differs(fStore, store))
    Change();
}

void TRvsBrowseAction::SetTable(const QString& table) {
  if (Differs(fTable, table))
    Change();
}

void TRvsBrowseAction::SetTableToLoad(const QString& table) {
  if (Differs(fTableToLoad, table))
    Change();
}

void TRvsBrowseAction::Assign(const TBasicAction& source) {
  TRvsStyledAction::Assign(source);
  const auto* other = dynamic_cast<const TRvsBrowseAction*>(&source);
  if (!other)
    return;
  SetActions(other->fActions);
  SetFields(*other->fFields);
  SetHiddenFields(*other->fHiddenFields);
  SetOptions(other->fOptions);
  SetOrder(other->fOrder);
  SetStore(other->fStore);
  SetTable(other->fTable);
  SetTableToLoad(other->fTableToLoad);
  OnFormat = other->OnFormat;
  OnRender = other->OnRender;
  OnGetText = other->OnGetText;
  OnOptimize = other->OnOptimize;
}

InterfacePtr<IRvsContext> TRvsBrowseAction::CreateContext() {
  return InterfacePtr<IRvsContext>(new TRvsBrowseContext(this));
}

void TRvsBrowseAction::Notification(TComponent* component, TOperation operation) {
  TRvsStyledAction::Notification(component, operation);
  if (operation == opRemove && component == fActions)
    fActions = nullptr;
}

InterfacePtr<IRvsContext> TRvsChartAction::CreateContext() {
  return InterfacePtr<IRvsContext>(new TRvsChartContext(this));
}

void TRvsWebViewAction::SetLocation(const QString& location) {
  if (Differs(fLocation, location))
    Change();
}

void TRvsWebViewAction::Assign(const TBasicAction& source) {
  TRvsStyledAction::Assign(source);
  if (const auto* other = dynamic_cast<const TRvsWebViewAction*>(&source))
    SetLocation(other->fLocation);
}

InterfacePtr<IRvsContext> TRvsWebViewAction::CreateContext() {
  return InterfacePtr<IRvsContext>(new TRvsWebViewContext(this));
}

TRvsExecuteAction::TRvsExecuteAction(TComponent* owner)
    : TRvsContextAction(owner), fBrowsers(std::make_unique<TRvsActionItems>(this)) {}

TRvsExecuteAction::~TRvsExecuteAction() = default;

void TRvsExecuteAction::Assign(const TBasicAction& source) {
  TRvsContextAction::Assign(source);
  const auto* other = dynamic_cast<const TRvsExecuteAction*>(&source);
  if (!other)
    return;
  // The browser items are copied into this action's own collection, so later edits of either list
  // do not show in the other.
  SetBrowsers(*other->fBrowsers);
  fConfirmation = other->fConfirmation;
  fOptions = other->fOptions;
  fStore = other->fStore;
  fTransaction = other->fTransaction;
  OnExecuted = other->OnExecuted;
}

InterfacePtr<IRvsContext> TRvsExecuteAction::CreateContext() {
  return InterfacePtr<IRvsContext>(new TRvsExecuteContext(this));
}

// ---- Multi action

TRvsMultiAction::TRvsMultiAction(TComponent* owner)
    : TCustomAction(owner), fItems(std::make_unique<TRvsActionItems>(this)) {}

TRvsMultiAction::~TRvsMultiAction() = default;

namespace {

// Accepts null as not usable, so callers can pass the result of ItemAction or the active action
// unchecked.
bool Usable(const TCustomAction* action) {
  return action && action->Visible() && action->Enabled();
}

} // namespace

TCustomAction* TRvsMultiAction::ItemAction(int index) const {
  // An item naming this action itself can never be its active action: executing it would
  // execute itself again.
  auto* action = dynamic_cast<TCustomAction*>(fItems->Items(index)->Action());
  return action == this ? nullptr : action;
}

bool TRvsMultiAction::Update() {
  // An item that leads back here (directly or through another multi action) would recurse.
  if (fUpdatingItems)
    return false;
  fUpdatingItems = true;
  TCustomAction* chosen = nullptr;
  try {
    // All items are updated before any is judged, because the choice below reads their Visible and
    // Enabled.
    fItems->UpdateActions();
    for (int i = 0; i < fItems->Count() && !chosen; ++i) {
      TCustomAction* action = ItemAction(i);
      if (Usable(action))
        chosen = action;
    }
    // The default needs only to be visible. If item A is hidden, item B visible but disabled, and
    // the default visible but disabled, the default is chosen; without a default the last loop
    // picks B. The default is updated here only when it is not an item, since the items were
    // updated above.
    if (!chosen && fDefaultAction) {
      if (fItems->IndexOf(fDefaultAction) < 0)
        fDefaultAction->Update();
      if (fDefaultAction->Visible())
        chosen = fDefaultAction;
    }
    for (int i = 0; i < fItems->Count() && !chosen; ++i) {
      TCustomAction* action = ItemAction(i);
      if (action && action->Visible())
        chosen = action;
    }
  } catch (...) {
    // If the flag stayed set after an exception, each later Update would return false at once and
    // the action would stay frozen.
    fUpdatingItems = false;
    throw;
  }
  fUpdatingItems = false;
  SetActiveAction(chosen);
  // With no active action only Enabled changes; caption, hint, check mark and image stay as they
  // were last taken over.
  if (!fActiveAction) {
    SetEnabled(false);
  } else {
    // The two options work in opposite senses: maCaption keeps this action's own caption and hint,
    // while maBorrowImage makes it take the active action's image.
    if (!fOptions.Contains(maCaption)) {
      SetCaption(fActiveAction->Caption());
      SetHint(fActiveAction->Hint());
    }
    SetChecked(fActiveAction->Checked());
    SetEnabled(fActiveAction->Enabled());
    SetHelpContext(fActiveAction->HelpContext());
    if (fOptions.Contains(maBorrowImage))
      SetImageIndex(fActiveAction->ImageIndex());
  }
  TCustomAction::Update();
  return true;
}

bool TRvsMultiAction::Execute() {
  // Chooses afresh, so the action run reflects the present state of the items. The chosen one may
  // be visible yet disabled, hence the test that follows.
  Update();
  if (!Usable(fActiveAction))
    return false;
  // Passes on the component that triggered this action, so the active action's handlers see the
  // real origin.
  fActiveAction->SetActionComponent(ActionComponent());
  return fActiveAction->Execute();
}

// For example, with A as both default and active action, making B active keeps the watch on A,
// because the default still refers to it. Asking again for a watch that exists does no harm.
void TRvsMultiAction::Watch(TCustomAction* oldAction, TCustomAction* newAction,
                            const TCustomAction* other) {
  // Free notification is not counted: keep it while the other reference still needs it.
  if (oldAction && oldAction != other)
    RemoveFreeNotification(oldAction);
  if (newAction)
    FreeNotification(newAction);
}

void TRvsMultiAction::SetDefaultAction(TCustomAction* action) {
  // As its own default this action could become its own active action, and Execute would then call
  // itself without end.
  if (action == this)
    action = nullptr;
  if (action == fDefaultAction)
    return;
  Watch(fDefaultAction, action, fActiveAction);
  fDefaultAction = action;
}

void TRvsMultiAction::SetActiveAction(TCustomAction* action) {
  if (action == fActiveAction)
    return;
  Watch(fActiveAction, action, fDefaultAction);
  fActiveAction = action;
}

void TRvsMultiAction::Notification(TComponent* component, TOperation operation) {
  TCustomAction::Notification(component, operation);
  if (operation != opRemove)
    return;
  // Two separate tests, as one component may be both the default and the active action.
  if (component == fDefaultAction)
    fDefaultAction = nullptr;
  if (component == fActiveAction)
    fActiveAction = nullptr;
}

// ---- Contexts

TRvsContext::TRvsContext(TRvsContextAction* action)
    : fAction(action), fParams(std::make_unique<TRvsParams>()), fCaption(action->DisplayCaption()),
      fCode(action->Code()), fMarket(action->Market()), fHelpContext(action->HelpContext()) {
  // A copy, so that what the host merges into the context does not change the action's own
  // parameters.
  fParams->Assign(*action->Params());
  // Comes after everything here that can throw, so a half-built context is never listed. If a
  // derived constructor throws later, this class's destructor still runs and takes the entry out.
  action->fContexts.push_back(this);
}

TRvsContext::~TRvsContext() {
  if (fAction) {
    auto& contexts = fAction->fContexts;
    contexts.erase(std::remove(contexts.begin(), contexts.end(), this), contexts.end());
  }
}

TRvsStyledContext::TRvsStyledContext(TRvsStyledAction* action)
    : TRvsContext(action), fStyler(action->CreateStyler()) {
  // There is no styler when none is registered for the kind. The colours remain the action's,
  // whose destructor calls ColorsGone while this context is alive.
  if (fStyler)
    fStyler->BorrowColors(*action->Colors());
}

TRvsStyledContext::~TRvsStyledContext() = default;

namespace {

// Registered with the tables in a browse context's place; the context clears the link when
// it goes.
class TBrowseSexton : public IRvsSexton {
 public:
  explicit TBrowseSexton(TRvsBrowseContext* context) : fContext(context) {}
  void TableDestroying(TRvsTable* table) override {
    // A table's counted reference can keep this object alive after the context, and the call then
    // does nothing.
    if (fContext)
      fContext->TableDestroying(table);
  }
  TRvsBrowseContext* fContext;
};

// By name from the store; with late binding a missing table is none, else NameNotFound.
TRvsTable* LookUpTable(TRvsStore* store, const QString& name, bool lateBinding) {
  return lateBinding ? store->FindTable(name) : store->GetTable(name);
}

} // namespace

TRvsBrowseContext::TRvsBrowseContext(TRvsBrowseAction* action)
    : TRvsDisplayContext(action), fStoreName(action->Store()),
      fFields(std::make_unique<TStringList>(*action->Fields())),
      fHiddenFields(std::make_unique<TStringList>(*action->HiddenFields())),
      fFilter(std::make_unique<TRvsFilter>()), fItems(std::make_unique<TRvsActionItems>(this)),
      fOptions(action->Options()) {
  const bool late = fOptions.Contains(boLateBinding);
  // Every look-up that can raise comes before the first sexton registration, so that a
  // failed creation leaves nothing registered with a table.
  TRvsStore* store = late ? RvsStores()->FindStore(fStoreName) : RvsStores()->GetStore(fStoreName);
  TRvsTable* table = nullptr;
  TRvsTable* tableToLoad = nullptr;
  if (store && !action->Table().isEmpty())
    table = LookUpTable(store, action->Table(), late);
  // Without a name of its own the table to load is the displayed table. When a late-bound store is
  // missing, both are none.
  if (!store || action->TableToLoad().isEmpty())
    tableToLoad = table;
  else
    tableToLoad = LookUpTable(store, action->TableToLoad(), late);

  fStore = store;
  // Must exist before SetTable, which registers it with the table.
  fSexton = InterfacePtr<IRvsSexton>(new TBrowseSexton(this));
  SetTable(table);
  // Passing fTable as the other holder avoids a second registration: with both fields on the same
  // table, SetTable has already made the one that is needed.
  Retarget(fTableToLoad, tableToLoad, fTable);
  // Takes a copy of the items, so later changes to the group's list do not reach a context that is
  // already made.
  if (TRvsActionGroup* group = action->Actions())
    fItems->Assign(*group->Items());
  fOrder = action->Order();
  // An action without an order falls back to the table's primary key; fTable may be none here
  // under late binding or when no table is named.
  if (fOrder.isEmpty() && fTable && fTable->HasPrimaryKey())
    fOrder = fTable->PrimaryKey();
}

TRvsBrowseContext::~TRvsBrowseContext() {
  // If both fields hold the same table, this call leaves the registration because fTable still
  // needs it, and the next one removes it.
  Retarget(fTableToLoad, nullptr, fTable);
  Retarget(fTable, nullptr, fTableToLoad);
  static_cast<TBrowseSexton*>(fSexton.get())->fContext = nullptr;
}

TRvsStore* TRvsBrowseContext::GetStore() const {
  return LiveStore(fStore, fStoreName);
}

void TRvsBrowseContext::SetTable(TRvsTable* table) {
  Retarget(fTable, table, fTableToLoad);
}

// `field` is fTable or fTableToLoad itself, and `other` is what the remaining one holds at the
// moment. Registration follows the pair: a table is dropped when neither field holds it any more
// and added when the first one takes it.
void TRvsBrowseContext::Retarget(TRvsTable*& field, TRvsTable* table, const TRvsTable* other) {
  if (field == table)
    return;
  if (field && field != other)
    field->RemoveSexton(fSexton);
  field = table;
  if (field && field != other)
    field->AppendSexton(fSexton);
}

void TRvsBrowseContext::TableDestroying(TRvsTable* table) {
  // The table drops its sextons itself as it goes.
  if (fTable == table)
    fTable = nullptr;
  if (fTableToLoad == table)
    fTableToLoad = nullptr;
}

TRvsExecuteContext::TRvsExecuteContext(TRvsExecuteAction* action)
    : TRvsContext(action), fStoreName(action->Store()), fTransaction(action->Transaction()),
      fConfirmation(action->Confirmation()), fOptions(action->Options()),
      fOnExecuted(action->OnExecuted) {
  // An empty name leaves the store as none. A named store has to exist at this point, as execute
  // actions have no late binding.
  if (!fStoreName.isEmpty())
    fStore = RvsStores()->GetStore(fStoreName);
}

TRvsStore* TRvsExecuteContext::GetStore() const {
  return LiveStore(fStore, fStoreName);
}
