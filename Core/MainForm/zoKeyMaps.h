#pragma once
// Hot keys: the short cuts of the actions behind the main menu's commands. A key map holds one
// key per action (its component name, the menu path as caption, the short cut, whether the
// action is visible); the key-map manager keeps the default map (the short cuts the catalogue
// declares) and the current, the user's, which it reads from and writes to the "KeyMap" element
// of the user's profile and applies to the actions. Menus, tool bars and the short-cut
// dispatcher follow an action's short cut, so applying a map is all it takes.
//
// The menu bar the maps are collected from is the action catalogue's main menu description;
// its actions are found by component name, the catalogue's own first, then those of the action
// modules attached to it. GUI thread only.

#include "Platform/Rtl/ActionList.h"
#include "Platform/Rtl/Component.h"
#include "Platform/Rtl/Input.h"
#include "Platform/Rtl/Xml.h"

#include <QString>

#include <memory>
#include <vector>

class TBaseMainFormActions;

// The key's code plus scShift, scCtrl and scAlt for the modifiers of `shift` that are held,
// in 16 bits. Key 0 with a modifier is an incomplete short cut: modifiers held, no key yet.
TShortCut MakeShortCut(uint16_t key, TShiftState shift);
// The key part and the modifiers of a short cut.
void ShortCutToKey(TShortCut shortCut, uint16_t& key, TShiftState& shift);
inline bool IsEmptyShortCut(TShortCut shortCut) {
  return shortCut == scNone;
}
// The short cut has a key, not modifiers alone.
bool HasShortCutKey(TShortCut shortCut);
// The caption without its accelerator marks: each "&" goes and the character after it stays
// ("&&" leaves one "&").
QString StripHotKey(const QString& text);

class TKey {
 public:
  // The caption, or the name while it has none.
  QString Caption() const { return fCaption.isEmpty() ? fName : fCaption; }
  // The name itself clears the own caption.
  void SetCaption(const QString& caption);
  // A caption of its own, other than the name: the one a map would keep.
  bool CaptionStored() const { return !fCaption.isEmpty() && fCaption != fName; }
  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool enabled) { fEnabled = enabled; }
  // The action's component name: the key's identity.
  const QString& Name() const { return fName; }
  void SetName(const QString& name) { fName = name; }
  TShortCut ShortCut() const { return fShortCut; }
  void SetShortCut(TShortCut shortCut) { fShortCut = shortCut; }
  // An invisible key is neither applied nor saved.
  bool Visible() const { return fVisible; }
  void SetVisible(bool visible) { fVisible = visible; }
  QString DisplayName() const { return Caption(); }
  // Enabled, name, caption, short cut and visibility, in this order.
  void Assign(const TKey& source);

 private:
  QString fCaption;
  bool fEnabled = true;
  QString fName;
  bool fVisible = true;
  TShortCut fShortCut = scNone;
};

// The keys of a map, in order; owns them.
class TKeys {
 public:
  TKeys() = default;
  TKeys(const TKeys&) = delete;
  TKeys& operator=(const TKeys&) = delete;

  int Count() const { return int(fItems.size()); }
  // Raises EListError "List index out of bounds (%d)" for a bad index.
  TKey* Items(int index) const;
  void SetItems(int index, const TKey& key);
  // A new key of that name at the end; an existing one of the name is not looked for.
  TKey* Add(const QString& name);
  // The first key whose name equals `name` (case counts), or null.
  TKey* Find(const QString& name) const;
  // Find, else Add.
  TKey* Need(const QString& name);
  // Raises EListError "Items named %s not found" without such a key.
  TKey* ByName(const QString& name) const;
  // Assigns `key` to Need(name).
  void SetByName(const QString& name, const TKey& key);
  void Clear() { fItems.clear(); }
  // Copies of the other keys in their order.
  void Assign(const TKeys& source);

 private:
  std::vector<std::unique_ptr<TKey>> fItems;
};

class TKeyMap {
 public:
  TKeyMap() = default;
  TKeyMap(const TKeyMap&) = delete;
  TKeyMap& operator=(const TKeyMap&) = delete;

  TKeys& Keys() { return fKeys; }
  const TKeys& Keys() const { return fKeys; }
  void SetKeys(const TKeys& keys) { fKeys.Assign(keys); }
  const QString& Name() const { return fName; }
  void SetName(const QString& name) { fName = name; }
  QString DisplayName() const { return fName.isEmpty() ? QStringLiteral("TKeyMap") : fName; }
  // The name and copies of the keys.
  void Assign(const TKeyMap& source);

 private:
  TKeys fKeys;
  QString fName;
};

// Key maps by position; owns them.
class TKeyMaps {
 public:
  int Count() const { return int(fItems.size()); }
  TKeyMap* Add();
  // Raises EListError "List index out of bounds (%d)" for a bad index.
  TKeyMap* Items(int index) const;

 private:
  std::vector<std::unique_ptr<TKeyMap>> fItems;
};

// The action named `name` that a key of the menu's map stands for: the catalogue's own action
// of the name, else the first action of that name among the attached modules'; null when
// there is none or the menu is null.
TCustomAction* FindMenuAction(const TBaseMainFormActions* menu, const QString& name);
// The map of the menu's commands as the actions are now: one key per action, captioned with
// its menu path (" / " between levels, without accelerator marks; a command directly on the
// menu bar takes its action's caption), with the action's short cut and visibility. An action
// reached by several items gets one key, the last item's.
void LoadKeyMapFromMenu(const TBaseMainFormActions* menu, TKeyMap& map);
// Every visible key's short cut to the action of its name (an empty one clears the action's);
// keys without an action are left.
void ApplyKeyMapToMenu(const TBaseMainFormActions* menu, const TKeyMap& map);

class TKeyMapManager : public TComponent {
 public:
  explicit TKeyMapManager(TComponent* owner = nullptr);
  ~TKeyMapManager() override;

  // The short cuts the catalogue declares, collected when the menu was attached.
  TKeyMap& DefaultMap() { return *fDefaultMap; }
  TKeyMap& CurrentMap() { return *fCurrentMap; }
  // The current map is the user's, to be saved.
  bool Customized() const { return fCustomized; }

  TBaseMainFormActions* MainMenu() const { return fMainMenu; }
  // A new menu gives the default map and resets the current one to it (the actions are not
  // touched); the manager forgets a menu that is freed.
  void SetMainMenu(TBaseMainFormActions* menu);

  // The current map becomes a copy of the default, not customized.
  void ResetToDefault();
  // The current map from the actions as they are now, customized: what the key-map editor
  // applied.
  void ReloadFromMenu();
  // The "KeyMap" element of a profile, or a null node: with at least one "item" child the
  // current map becomes exactly its items (a name listed twice gives two keys), customized;
  // otherwise the default map. The default map is applied to the actions first, then the
  // current one, so that commands the element does not list have their declared keys. It is
  // outside input: an item without "name" stands for no action, a "keys" text that does not
  // read gives no short cut, and neither stops the rest.
  void Load(const TXmlNode& node);
  // Empties the "KeyMap" element (a null node: nothing) and, only when customized, writes an
  // "item" per visible key with a key part: "name" and "keys" (ShortCutText).
  void Save(TXmlNode node) const;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  std::unique_ptr<TKeyMap> fDefaultMap = std::make_unique<TKeyMap>();
  std::unique_ptr<TKeyMap> fCurrentMap = std::make_unique<TKeyMap>();
  bool fCustomized = false;
  TBaseMainFormActions* fMainMenu = nullptr;
};
