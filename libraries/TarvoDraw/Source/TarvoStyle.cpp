/*
 * Carries a change of a colour entry, a font or a default colour up to the target that shows it.
 * An entry notifies its collection, the collection its style set, and the set raises OnChange; a
 * scheme then resolves its entries again and calls ApplyStyles on its registered stylers, and a
 * styler pulls inherited values and reloads its target. Brackets (BeginUpdate/EndUpdate on a
 * collection, BeginChanges/LeaveChanges on a set) fold several changes into one notice and must be
 * paired, also when an exception passes. Origins, schemes and targets are plain pointers that are
 * not owned.
 */
#include "libraries/TarvoDraw/Source/TarvoStyle.h"

#include "Platform/Rtl/Exception.h"

#include <QtGlobal>
#include <algorithm>
#include <exception>

// ---- TTarvoCustomColors

TTarvoCustomColors::TTarvoCustomColors(TTarvoColorsCollection* collection)
    : fCollection(collection) {}

void TTarvoCustomColors::AssignTo(TTarvoCustomColors& dest) const {
  if (&dest == this)
    return;
  // The name goes first because SetCaption compares with it: a caption equal to the new name is
  // stored as empty. The resolved colours go last because SetBackColor and SetForeColor overwrite
  // them with the plain colour.
  dest.SetName(fName);
  dest.SetCaption(Caption());
  dest.SetAvailable(fAvailable);
  dest.SetBackColor(fBackColor);
  dest.SetForeColor(fForeColor);
  dest.SetSpecified(fSpecified);
  dest.fOrigin = fOrigin;
  dest.fResolvedBackColor = fResolvedBackColor;
  dest.fResolvedForeColor = fResolvedForeColor;
}

QString TTarvoCustomColors::DisplayName() const {
  return fName.isEmpty() ? QStringLiteral("TTarvoColors") : fName;
}

TAlphaColor TTarvoCustomColors::OwnColor(TTarvoColorValue value) const {
  return value == tcvBackColor ? fBackColor : value == tcvForeColor ? fForeColor : 0;
}

TAlphaColor TTarvoCustomColors::GetColor(TTarvoColorValue value) const {
  return value == tcvBackColor   ? fResolvedBackColor
         : value == tcvForeColor ? fResolvedForeColor
                                 : 0;
}

// A colour equal to the origin's specified one counts as no difference: an own 0xFF202020 over an
// origin of 0xFF202020 gives 0, over 0xFF303030 it gives 0xFF202020.
TAlphaColor TTarvoCustomColors::GetValue(TTarvoColorValue value) const {
  if ((fSpecified & Bit(value)) == 0)
    return 0;
  const TAlphaColor own = OwnColor(value);
  if (fOrigin != nullptr && (fOrigin->fSpecified & Bit(value)) != 0 &&
      fOrigin->OwnColor(value) == own)
    return 0;
  return own;
}

// Clearing only drops the bit in Specified; the stored and the resolved colour stay until they are
// set or resolved again. Setting can raise two notices, one for the colour and one for Specified.
void TTarvoCustomColors::SetValue(TTarvoColorValue value, TAlphaColor color) {
  if ((fAvailable & Bit(value)) == 0)
    return;
  if (color == 0) {
    SetSpecified(fSpecified & uint8_t(~Bit(value)));
    return;
  }
  if (value == tcvBackColor)
    SetBackColor(color);
  else
    SetForeColor(color);
  SetSpecified(fSpecified | Bit(value));
}

bool TTarvoCustomColors::Customized() const {
  if (fOrigin == nullptr)
    return (fSpecified & fAvailable) != 0;
  return GetValue(tcvBackColor) != 0 || GetValue(tcvForeColor) != 0;
}

QString TTarvoCustomColors::Caption() const {
  return fCaption.isEmpty() ? fName : fCaption;
}

void TTarvoCustomColors::SetCaption(const QString& value) {
  if (value == Caption())
    return;
  fCaption = value == fName ? QString() : value;
  DoChange();
}

bool TTarvoCustomColors::IsCaptionStored() const {
  const QString caption = Caption();
  return !caption.isEmpty() && caption != fName;
}

void TTarvoCustomColors::SetAvailable(TTarvoColorValues value) {
  if (value == fAvailable)
    return;
  fAvailable = value;
  DoChange();
}

void TTarvoCustomColors::SetBackColor(TAlphaColor value) {
  if (value == fBackColor)
    return;
  fBackColor = value;
  fResolvedBackColor = value;
  DoChange();
}

void TTarvoCustomColors::SetForeColor(TAlphaColor value) {
  if (value == fForeColor)
    return;
  fForeColor = value;
  fResolvedForeColor = value;
  DoChange();
}

void TTarvoCustomColors::SetName(const QString& value) {
  if (value == fName)
    return;
  fName = value;
  DoChange();
}

void TTarvoCustomColors::SetSpecified(TTarvoColorValues value) {
  if (value == fSpecified)
    return;
  fSpecified = value;
  DoChange();
}

// The collection hears first. Its bracket holds back only its own notice, so OnChange here runs at
// once even inside BeginUpdate.
void TTarvoCustomColors::DoChange() {
  if (fCollection != nullptr)
    fCollection->Changed(this);
  if (OnChange)
    OnChange(*this);
}

// ---- TTarvoColorsCollection

TTarvoColorsCollection::~TTarvoColorsCollection() {
  // No notices while the owner is going away.
  OnUpdate = nullptr;
}

void TTarvoColorsCollection::Changed(TTarvoCustomColors* item) {
  if (fUpdateCount == 0)
    Update(item);
  else
    fChangedInUpdate = true;
}

void TTarvoColorsCollection::Update(TTarvoCustomColors* item) {
  if (OnUpdate)
    OnUpdate(*this, item);
}

void TTarvoColorsCollection::EndUpdate() {
  if (fUpdateCount <= 0)
    return;
  // The closing notice only when the bracket changed something.
  if (--fUpdateCount == 0 && fChangedInUpdate) {
    fChangedInUpdate = false;
    Changed(nullptr);
  }
}

// The notice goes out before the caller can fill in the entry, so outside a bracket a handler sees
// it unnamed.
TTarvoCustomColors& TTarvoColorsCollection::Add() {
  fItems.push_back(std::make_unique<TTarvoCustomColors>(this));
  Changed(nullptr);
  return *fItems.back();
}

TTarvoCustomColors& TTarvoColorsCollection::Items(int index) const {
  if (index < 0 || index >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return *fItems[size_t(index)];
}

void TTarvoColorsCollection::SetItem(int index, const TTarvoCustomColors& value) {
  Items(index).Assign(value);
}

void TTarvoColorsCollection::Delete(int index) {
  Items(index);
  fItems.erase(fItems.begin() + index);
  Changed(nullptr);
}

void TTarvoColorsCollection::Clear() {
  if (fItems.empty())
    return;
  BeginUpdate();
  fItems.clear();
  fChangedInUpdate = true;
  EndUpdate();
}

TTarvoCustomColors* TTarvoColorsCollection::Find(const QString& name) const {
  for (const auto& item : fItems)
    if (item->Name() == name)
      return item.get();
  return nullptr;
}

TTarvoCustomColors& TTarvoColorsCollection::FindOrAdd(const QString& name) {
  if (TTarvoCustomColors* found = Find(name))
    return *found;
  TTarvoCustomColors& added = Add();
  added.SetName(name);
  return added;
}

bool TTarvoColorsCollection::Customized() const {
  return std::any_of(fItems.begin(), fItems.end(),
                     [](const auto& item) { return item->Customized(); });
}

// Afterwards the copies point straight at source's entries, so those must outlive the link, or
// ForgetOrigin must cut it first.
void TTarvoColorsCollection::Borrow(const TTarvoColorsCollection& source) {
  if (&source == this)
    return;
  fOrigin = &source;
  BeginUpdate();
  // A new origin is a change even when neither side has entries.
  fChangedInUpdate = true;
  try {
    Clear();
    for (const auto& item : source.fItems) {
      TTarvoCustomColors& copy = Add();
      copy.Assign(*item);
      // Set after Assign, which copies item's own origin: the copy must inherit from item itself,
      // not from what item inherits from.
      copy.fOrigin = item.get();
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TTarvoColorsCollection::ForgetOrigin() {
  fOrigin = nullptr;
  for (const auto& item : fItems)
    item->fOrigin = nullptr;
}

void TTarvoColorsCollection::Assign(const TTarvoColorsCollection& source) {
  if (&source == this)
    return;
  BeginUpdate();
  try {
    Clear();
    for (const auto& item : source.fItems)
      Add().Assign(*item);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// ---- TTarvoCustomStyles

TTarvoCustomStyles::TTarvoCustomStyles(void* owner) : fOwner(owner) {
  fItems.OnUpdate = [this](TTarvoColorsCollection&, TTarvoCustomColors*) { DoChange(); };
}

TTarvoCustomStyles::~TTarvoCustomStyles() {
  fItems.OnUpdate = nullptr;
}

void TTarvoCustomStyles::SetColor(TAlphaColor value) {
  if (value == fColor)
    return;
  fColor = value;
  // Set while Update copies an inherited colour: the value is stored, but the set does not come to
  // own it and raises nothing.
  if (fInheritingColor)
    return;
  if (value != 0)
    fOwns |= Bit(tsvColor);
  else
    fOwns &= uint8_t(~Bit(tsvColor));
  DoChange();
}

void TTarvoCustomStyles::SetFont(const TTarvoFont& value) {
  if (value == fFont)
    return;
  fFont = value;
  FontChanged();
}

void TTarvoCustomStyles::FontChanged() {
  if (fInheritingFont)
    return;
  fOwns |= Bit(tsvFont);
  DoChange();
}

void TTarvoCustomStyles::SetOwns(TTarvoStyleValues value) {
  if (value == fOwns)
    return;
  fOwns = value;
  DoChange();
}

void TTarvoCustomStyles::DoChange() {
  if (fLockCount != 0) {
    ++fPendingCount;
    return;
  }
  // The running event holds the lock: what it changes is counted and then discarded.
  ++fLockCount;
  try {
    if (OnChange)
      OnChange(*this);
  } catch (...) {
    --fLockCount;
    fPendingCount = 0;
    throw;
  }
  --fLockCount;
  fPendingCount = 0;
}

void TTarvoCustomStyles::LeaveChanges() {
  if (fLockCount <= 0)
    return;
  // Three changes inside a bracket leave fPendingCount at 3 and come out here as one event;
  // DoChange then sets the count back to 0.
  if (--fLockCount == 0 && fPendingCount > 0)
    DoChange();
}

// Inside a bracket this records a change that no setter made, so the closing LeaveChanges raises
// an event even if no value differs.
void TTarvoCustomStyles::ForceChanged() {
  if (fLockCount < 1)
    DoChange();
  else
    ++fPendingCount;
}

bool TTarvoCustomStyles::Customized() const {
  return fOwns != 0 || fItems.Customized();
}

// The fresh copies equal their origins, so they count as not customised; the set's own colour,
// font and Owns are not touched. Without an origin nothing happens.
void TTarvoCustomStyles::Reset() {
  if (const TTarvoColorsCollection* origin = fItems.Origin())
    fItems.Borrow(*origin);
}

namespace {

// The callers pass the resolved fields as back and fore, so writing them raises nothing; only the
// caption goes through a setter. With no background of its own, an item takes an origin's
// 0xFF202020 before a set colour of 0xFFFFFFFF.
void ResolveColors(TTarvoCustomColors& item, const TTarvoCustomStyles& styles,
                   const TTarvoCustomColors* origin, TAlphaColor& back, TAlphaColor& fore) {
  if (origin != nullptr)
    item.SetCaption(origin->Caption());
  if (item.HasBackColor())
    back = item.BackColor();
  else if (origin != nullptr && origin->HasBackColor())
    back = origin->BackColor();
  else
    back = styles.Color();
  if (item.HasForeColor())
    fore = item.ForeColor();
  else if (origin != nullptr && origin->HasForeColor())
    fore = origin->ForeColor();
  // Else the foreground stays as it was: there is no default foreground.
}

} // namespace

// Colour and font come before the entries because an entry without a background, its own or its
// origin's, falls back to Color(). Entries resolve against their own Origin, not against the
// entries of source.
void TTarvoCustomStyles::Update(const TTarvoCustomStyles* source) {
  if (source != nullptr) {
    if (!HasFont()) {
      fInheritingFont = true;
      SetFont(source->Font());
      fInheritingFont = false;
    }
    if (!HasColor()) {
      fInheritingColor = true;
      SetColor(source->Color());
      fInheritingColor = false;
    }
  }
  for (int i = 0; i < fItems.Count(); ++i) {
    TTarvoCustomColors& item = fItems.Items(i);
    ResolveColors(item, *this, item.Origin(), item.fResolvedBackColor, item.fResolvedForeColor);
  }
}

void TTarvoCustomStyles::ResolveEntry(TTarvoCustomColors& item,
                                      const TTarvoCustomColors* origin) const {
  ResolveColors(item, *this, origin, item.fResolvedBackColor, item.fResolvedForeColor);
}

void TTarvoCustomStyles::AssignTo(TTarvoCustomStyles& dest) const {
  if (&dest == this)
    return;
  dest.BeginChanges();
  try {
    dest.SetColor(fColor);
    dest.SetFont(fFont);
    // SetColor and SetFont may add to dest's Owns, so Owns is copied after them: a colour that the
    // source only inherits would otherwise become dest's own.
    dest.SetOwns(fOwns);
    TTarvoColorsCollection& items = dest.Items();
    items.BeginUpdate();
    try {
      for (int i = 0; i < fItems.Count(); ++i) {
        const TTarvoCustomColors& entry = fItems.Items(i);
        // Matching by name keeps dest's entry objects alive, so an Origin in another set that
        // points at one stays valid. Source entries that share a name end in one target entry, the
        // later one winning.
        TTarvoCustomColors* target = items.Find(entry.Name());
        (target != nullptr ? *target : items.Add()).Assign(entry);
      }
      // Backwards, since Delete shifts the entries behind i.
      for (int i = items.Count() - 1; i >= 0; --i)
        if (fItems.Find(items.Items(i).Name()) == nullptr)
          items.Delete(i);
    } catch (...) {
      items.EndUpdate();
      throw;
    }
    // The collection's closing notice arrives while dest is still locked and is only counted;
    // LeaveChanges below turns everything into one event.
    items.EndUpdate();
  } catch (...) {
    dest.LeaveChanges();
    throw;
  }
  dest.LeaveChanges();
}

// ---- TTarvoCustomScheme

TTarvoCustomScheme::TTarvoCustomScheme(TComponent* owner,
                                       std::unique_ptr<TTarvoCustomStyles> styles,
                                       std::unique_ptr<TTarvoCustomStyles> backup)
    : TComponent(owner), fStyles(std::move(styles)), fBackup(std::move(backup)) {
  // fBackup gets no handler, so Backup() neither marks the scheme modified nor reaches a styler.
  fStyles->OnChange = [this](TTarvoCustomStyles&) { DoChange(); };
}

TTarvoCustomScheme::~TTarvoCustomScheme() {
  fStyles->OnChange = nullptr;
  const std::vector<TTarvoCustomStyler*> stylers = fStylers;
  fStylers.clear();
  // A styler's handlers run once more as it lets go; their errors must not leave here.
  for (TTarvoCustomStyler* styler : stylers) {
    try {
      styler->SchemeGone();
    } catch (const std::exception& error) {
      qWarning("A styler failed to let go of its scheme: %s", error.what());
    } catch (...) {
      qWarning("A styler failed to let go of its scheme");
    }
  }
}

void TTarvoCustomScheme::AssignTo(TTarvoCustomScheme& dest) const {
  if (&dest == this)
    return;
  dest.SetName(Name());
  dest.Tag = Tag;
  dest.SetStyles(*fStyles);
}

QString TTarvoCustomScheme::Caption() const {
  return fCaption.isEmpty() ? Name() : fCaption;
}

void TTarvoCustomScheme::SetCaption(const QString& value) {
  if (value == fCaption)
    return;
  fCaption = value == Name() ? QString() : value;
}

bool TTarvoCustomScheme::IsCaptionStored() const {
  return !fCaption.isEmpty() && fCaption != Name();
}

void TTarvoCustomScheme::RegisterStyler(TTarvoCustomStyler* styler) {
  if (styler != nullptr && std::find(fStylers.begin(), fStylers.end(), styler) == fStylers.end())
    fStylers.push_back(styler);
}

void TTarvoCustomScheme::UnregisterStyler(TTarvoCustomStyler* styler) {
  std::erase(fStylers, styler);
}

void TTarvoCustomScheme::DoChange() {
  fModified = true;
  // Inside the styles' change event: what the resolution changes is not raised again.
  fStyles->Update(nullptr);
  // Handlers may bind or unbind stylers during the loop, so it walks a copy and looks each pointer
  // up in the live list before using it. A styler added meanwhile is not visited here; SetScheme
  // applies its styles.
  const std::vector<TTarvoCustomStyler*> stylers = fStylers;
  for (TTarvoCustomStyler* styler : stylers)
    if (std::find(fStylers.begin(), fStylers.end(), styler) != fStylers.end())
      styler->ApplyStyles();
  if (OnChange)
    OnChange(*this);
}

TTarvoSimpleScheme::TTarvoSimpleScheme(TComponent* owner)
    : TTarvoCustomScheme(owner, CreateStyles(this), CreateStyles(this)) {}

std::unique_ptr<TTarvoCustomStyles> TTarvoSimpleScheme::CreateStyles(void* owner) {
  auto styles = std::make_unique<TTarvoSimpleStyles>(owner);
  styles->SetColor(0xFFFFFFFF);
  styles->SetOwns(Bit(tsvColor) | Bit(tsvFont));
  return styles;
}

// ---- TTarvoCustomStyler

TTarvoCustomStyler::TTarvoCustomStyler(TComponent* owner,
                                       std::unique_ptr<TTarvoCustomStyles> styles)
    : TComponent(owner), fStyles(std::move(styles)) {
  fStyles->OnChange = [this](TTarvoCustomStyles&) { ApplyStyles(); };
}

// Calls made here reach this class's own virtual methods; overrides of DetachTarget or ApplyStyles
// in a derived class no longer run.
TTarvoCustomStyler::~TTarvoCustomStyler() {
  // Unbinding applies the styles twice more; a failing handler must not leave here.
  try {
    SetTarget(nullptr);
  } catch (...) {
    // DetachTarget may have thrown before the pointer was cleared; clearing it keeps SetScheme
    // below from reloading the old target.
    fTarget = nullptr;
    qWarning("A styler failed while it let go of its target");
  }
  try {
    SetScheme(nullptr);
  } catch (...) {
    qWarning("A styler failed while it let go of its scheme");
  }
  if (fScheme != nullptr)
    fScheme->UnregisterStyler(this);
  fStyles->OnChange = nullptr;
}

void TTarvoCustomStyler::AssignTo(TTarvoCustomStyler& dest) const {
  if (&dest == this)
    return;
  dest.SetName(Name());
  dest.Tag = Tag;
  dest.SetStyles(*fStyles);
}

// With null the local set keeps the colour and font last inherited, since ApplyStyles then skips
// the update.
void TTarvoCustomStyler::SetScheme(TTarvoCustomScheme* value) {
  if (value == fScheme)
    return;
  if (fScheme != nullptr)
    fScheme->UnregisterStyler(this);
  fScheme = value;
  if (fScheme != nullptr)
    fScheme->RegisterStyler(this);
  ApplyStyles();
}

void TTarvoCustomStyler::SchemeGone() {
  fScheme = nullptr;
  ApplyStyles();
}

void TTarvoCustomStyler::SetTarget(ITarvoStyleTarget* value) {
  if (value == fTarget)
    return;
  // DetachTarget runs while Target() is still the old one, AttachTarget once it is the new one.
  if (fTarget != nullptr)
    DetachTarget();
  fTarget = value;
  if (fTarget != nullptr)
    AttachTarget();
  ApplyStyles();
}

void TTarvoCustomStyler::ApplyStyles() {
  // The nested call that LeaveChanges can cause ends here, so it does not run OnChange and the
  // reload a second time. When a local change started the round, the local set is already locked
  // and LeaveChanges raises nothing.
  if (fApplying)
    return;
  if (fScheme != nullptr) {
    fApplying = true;
    fStyles->BeginChanges();
    try {
      fStyles->Update(&fScheme->Styles());
    } catch (...) {
      fStyles->LeaveChanges();
      fApplying = false;
      throw;
    }
    // The change event this raises comes back here while the guard is still set.
    fStyles->LeaveChanges();
    fApplying = false;
  }
  if (OnChange)
    OnChange(*this);
  if (fTarget != nullptr)
    fTarget->ReloadPresentation();
}
