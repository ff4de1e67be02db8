/*
 * Moves short cuts between menu actions, key maps in memory and the XML of a profile.
 * LoadKeyMapFromMenu walks the menu tree and records the actions it finds; ApplyKeyMapToMenu goes
 * the other way and looks the actions up again by name. TKeyMapManager builds on both: attaching a
 * menu fills the default map, Load applies a stored map and Save writes the current one. The menu
 * has to be attached before a stored map is applied to its actions, because the defaults are read
 * from their short cuts at that moment.
 */
#include "Core/MainForm/zoKeyMaps.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Platform/Rtl/Exception.h"

#include <QLocale>

TShortCut MakeShortCut(uint16_t key, TShiftState shift) {
  uint32_t shortCut = key;
  if (shift & ssShift)
    shortCut += scShift;
  if (shift & ssCtrl)
    shortCut += scCtrl;
  if (shift & ssAlt)
    shortCut += scAlt;
  return TShortCut(shortCut & 0xFFFF);
}

void ShortCutToKey(TShortCut shortCut, uint16_t& key, TShiftState& shift) {
  key = ShortCutKey(shortCut);
  shift = ShortCutShift(shortCut);
}

bool HasShortCutKey(TShortCut shortCut) {
  return ShortCutKey(shortCut) != 0;
}

namespace {

// Locales whose captions write the accelerator in parentheses after the text: "File(&F)".
bool FarEastLocale() {
  const QLocale::Language language = QLocale::system().language();
  return language == QLocale::Chinese || language == QLocale::Japanese ||
         language == QLocale::Korean;
}

} // namespace

// Examples: "&Save" gives "Save", "A && B" gives "A & B", and a lone "&" at the end vanishes.
// "File(&F)" gives "File" under a Far East system locale and "File(F)" elsewhere.
QString StripHotKey(const QString& text) {
  const bool farEast = FarEastLocale();
  QString result;
  result.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != u'&') {
      result += text[i];
      continue;
    }
    if (farEast && !result.isEmpty() && result.back() == u'(' && i + 2 < text.size() &&
        text[i + 2] == u')') {
      // The "(" is already copied, so it is taken back; the jump and the loop's own step then pass
      // the letter and the ")".
      result.chop(1);
      i += 2;
      continue;
    }
    // The character after the mark stays and is not read as a mark itself; a surrogate pair
    // is one character.
    if (i + 1 < text.size()) {
      result += text[++i];
      if (text[i].isHighSurrogate() && i + 1 < text.size())
        result += text[++i];
    }
  }
  return result;
}

// A caption equal to the name is stored as empty, so Caption() follows the name if that changes
// later.
void TKey::SetCaption(const QString& caption) {
  if (caption == Caption())
    return;
  fCaption = caption == fName ? QString() : caption;
}

void TKey::Assign(const TKey& source) {
  fEnabled = source.fEnabled;
  fName = source.fName;
  fCaption = source.fCaption;
  fShortCut = source.fShortCut;
  fVisible = source.fVisible;
}

TKey* TKeys::Items(int index) const {
  if (index < 0 || index >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return fItems[size_t(index)].get();
}

void TKeys::SetItems(int index, const TKey& key) {
  Items(index)->Assign(key);
}

// Each key has its own allocation, so the returned pointer stays valid while more keys are added;
// Clear and Assign destroy the key.
TKey* TKeys::Add(const QString& name) {
  auto key = std::make_unique<TKey>();
  key->SetName(name);
  fItems.push_back(std::move(key));
  return fItems.back().get();
}

TKey* TKeys::Find(const QString& name) const {
  for (const auto& key : fItems)
    if (key->Name() == name)
      return key.get();
  return nullptr;
}

TKey* TKeys::Need(const QString& name) {
  TKey* key = Find(name);
  return key ? key : Add(name);
}

TKey* TKeys::ByName(const QString& name) const {
  TKey* key = Find(name);
  if (!key)
    throw EListError(QStringLiteral("Items named %1 not found").arg(name));
  return key;
}

void TKeys::SetByName(const QString& name, const TKey& key) {
  Need(name)->Assign(key);
}

// Self-assignment has to stop early, since clearing first would destroy the source. Pointers to
// the old keys dangle after the clear.
void TKeys::Assign(const TKeys& source) {
  if (&source == this)
    return;
  fItems.clear();
  for (const auto& key : source.fItems)
    Add(QString())->Assign(*key);
}

void TKeyMap::Assign(const TKeyMap& source) {
  fName = source.fName;
  fKeys.Assign(source.fKeys);
}

TKeyMap* TKeyMaps::Add() {
  fItems.push_back(std::make_unique<TKeyMap>());
  return fItems.back().get();
}

TKeyMap* TKeyMaps::Items(int index) const {
  if (index < 0 || index >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return fItems[size_t(index)].get();
}

// ---------------------------------------------------------------------------------------------

namespace {

// Both texts go into one arg call, which replaces in a single pass, so a "%1" inside a caption is
// not expanded.
QString JoinPath(const QString& parent, const QString& text) {
  return parent.isEmpty() ? text : QStringLiteral("%1 / %2").arg(parent, text);
}

// Works depth first. An item "&File" without an action adds no key, only the path "File"; its
// child "&Save" with an action gets the caption "File / Save".
void CollectItem(const TBaseMainFormActions& menu, const TMainFormItem& item,
                 const QString& parentPath, TKeys& keys) {
  TContainedAction* contained =
      item.Action.isEmpty() ? nullptr : menu.ItemAction(item.Owner, item.Action);
  TCustomAction* action = contained ? contained->AsCustomAction() : nullptr;
  // An item without a caption of its own shows its action's.
  const QString text =
      StripHotKey(!item.Caption.isEmpty() || !action ? item.Caption : action->Caption());
  if (action) {
    // For an action met again, Need returns the existing key: it keeps its first position in the
    // map while its values are overwritten.
    TKey* key = keys.Need(action->Name());
    key->SetShortCut(action->ShortCut());
    key->SetVisible(action->Visible());
    key->SetCaption(parentPath.isEmpty() ? StripHotKey(action->Caption())
                                         : JoinPath(parentPath, text));
  }
  const QString path = JoinPath(parentPath, text);
  for (const TMainFormItem& child : item.Items)
    CollectItem(menu, child, path, keys);
}

} // namespace

TCustomAction* FindMenuAction(const TBaseMainFormActions* menu, const QString& name) {
  if (!menu || name.isEmpty())
    return nullptr;
  if (TCustomAction* own = menu->FindAction(name))
    return own;
  TContainedAction* module = menu->FindModuleAction(name);
  return module ? module->AsCustomAction() : nullptr;
}

void LoadKeyMapFromMenu(const TBaseMainFormActions* menu, TKeyMap& map) {
  map.Keys().Clear();
  if (!menu)
    return;
  for (const TMainFormItem& item : menu->MainMenu().Items)
    CollectItem(*menu, item, QString(), map.Keys());
}

// Keys are applied in map order, so with two keys of one name the later one decides the action's
// short cut. A null menu changes nothing, as no action is found.
void ApplyKeyMapToMenu(const TBaseMainFormActions* menu, const TKeyMap& map) {
  for (int i = 0; i < map.Keys().Count(); ++i) {
    const TKey* key = map.Keys().Items(i);
    if (!key->Visible())
      continue;
    if (TCustomAction* action = FindMenuAction(menu, key->Name()))
      action->SetShortCut(key->ShortCut());
  }
}

// ---------------------------------------------------------------------------------------------

TKeyMapManager::TKeyMapManager(TComponent* owner) : TComponent(owner) {}

// Detaching withdraws the free notification, so the menu does not notify a destroyed manager.
TKeyMapManager::~TKeyMapManager() {
  SetMainMenu(nullptr);
}

// Setting the same menu again returns early, so the defaults are not collected anew from actions
// that may already have the user's keys. Detaching with null leaves both maps as they were.
void TKeyMapManager::SetMainMenu(TBaseMainFormActions* menu) {
  if (menu == fMainMenu)
    return;
  if (fMainMenu)
    RemoveFreeNotification(fMainMenu);
  fMainMenu = menu;
  if (!fMainMenu)
    return;
  FreeNotification(fMainMenu);
  LoadKeyMapFromMenu(fMainMenu, *fDefaultMap);
  ResetToDefault();
}

void TKeyMapManager::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == fMainMenu)
    fMainMenu = nullptr;
}

void TKeyMapManager::ResetToDefault() {
  fCurrentMap->Assign(*fDefaultMap);
  fCustomized = false;
}

void TKeyMapManager::ReloadFromMenu() {
  LoadKeyMapFromMenu(fMainMenu, *fCurrentMap);
  fCustomized = true;
}

void TKeyMapManager::Load(const TXmlNode& node) {
  ResetToDefault();
  // The commands a stored map does not list have their declared keys, whatever the map of an
  // earlier profile gave them.
  if (fMainMenu)
    ApplyKeyMapToMenu(fMainMenu, *fDefaultMap);
  const std::vector<TXmlNode> items =
      node ? node.Children(QStringLiteral("item")) : std::vector<TXmlNode>();
  if (!items.empty()) {
    fCustomized = true;
    TKeys& keys = fCurrentMap->Keys();
    keys.Clear();
    for (const TXmlNode& item : items) {
      // A key built here keeps the initial values of TKey: it is visible, so it is applied and can
      // be saved, and its caption is its name.
      TKey* key = keys.Add(item.Attribute(QStringLiteral("name")));
      try {
        key->SetShortCut(TextToShortCut(item.Attribute(QStringLiteral("keys"))));
      } catch (const Exception&) {
        // A text that does not read is no short cut; the other items still count.
        key->SetShortCut(scNone);
      }
    }
  }
  // An item whose text did not read holds scNone, so this pass clears the declared key that the
  // first pass gave its action.
  if (fMainMenu)
    ApplyKeyMapToMenu(fMainMenu, *fCurrentMap);
}

void TKeyMapManager::Save(TXmlNode node) const {
  if (!node)
    return;
  // The old items go before the check for a customized map, so a map reset to the default leaves
  // no items, which Load reads as the default map.
  node.RemoveChildren();
  if (!fCustomized)
    return;
  const TKeys& keys = fCurrentMap->Keys();
  for (int i = 0; i < keys.Count(); ++i) {
    const TKey* key = keys.Items(i);
    if (!key->Visible() || !HasShortCutKey(key->ShortCut()))
      continue;
    TXmlNode item = node.AppendChild(QStringLiteral("item"));
    item.SetAttribute(QStringLiteral("name"), key->Name());
    item.SetAttribute(QStringLiteral("keys"), ShortCutText(key->ShortCut()));
  }
}
