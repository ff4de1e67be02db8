// Hot keys: the notation of stored short cuts both ways, accelerator marks, the map collected
// from a catalogue's main menu, and the manager's "KeyMap" element of a profile read and
// written over real XML, applied to the catalogue's actions.

#include "Core/MainForm/zoKeyMaps.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Xml.h"

#include <gtest/gtest.h>

namespace {

// Used for expected values in the tests below; the round trip test checks the notation against raw
// key codes instead, so an error in the parser shows up there.
TShortCut SC(const char* text) {
  return TextToShortCut(QString::fromLatin1(text));
}

// A small menu: a command directly on the menu bar, a submenu with a hidden command and two items
// of one action, and a module's command.
const QByteArray kCatalogue = R"(<MainForm Name="fmTest">
  <Actions Name="Actions">
    <Action Name="Connect" Kind="Plain" Caption="&amp;Connect" ShortCut="F2"/>
    <Action Name="Quit" Kind="Plain" Caption="E&amp;xit" ShortCut="Alt+X"/>
    <Action Name="Hidden" Kind="Plain" Caption="&amp;Hidden" ShortCut="F7" Visible="0"/>
    <Action Name="Copy" Kind="Plain" Caption="&amp;Copy" ShortCut="Ctrl+C"/>
    <Action Name="Plain" Kind="Plain" Caption="P&amp;lain"/>
    <Action Name="Top" Kind="Plain" Caption="&amp;Top"/>
  </Actions>
  <MainMenu Name="MainMenu">
    <Item Action="Top" Caption="T&amp;op item"/>
    <Menu Name="SessionMenu" Caption="&amp;Session">
      <Item Action="Connect"/>
      <Separator/>
      <Menu Name="MoreMenu" Caption="&amp;More &amp;&amp; less">
        <Item Action="Hidden"/>
        <Item Action="Copy" Caption="Copy &amp;Here"/>
        <Item Action="Plain"/>
      </Menu>
      <Item Action="Quit"/>
    </Menu>
    <Menu Name="EditMenu" Caption="&amp;Edit">
      <Item Action="Copy"/>
    </Menu>
  </MainMenu>
</MainForm>)";

// A copy of what a TKey reports, detached from the map. The defaulted comparison lets whole
// vectors be compared in one expectation.
struct KeyView {
  QString name;
  QString caption;
  TShortCut shortCut;
  bool visible;
  bool operator==(const KeyView&) const = default;
};

// Keeps the map's index order, so comparing two results checks the order of the keys as well as
// their values.
std::vector<KeyView> Keys(const TKeyMap& map) {
  std::vector<KeyView> keys;
  for (int i = 0; i < map.Keys().Count(); ++i) {
    const TKey* key = map.Keys().Items(i);
    keys.push_back({key->Name(), key->Caption(), key->ShortCut(), key->Visible()});
  }
  return keys;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyView. Without it a failed comparison would print raw bytes. The short cut appears as its
// number.
void PrintTo(const KeyView& key, std::ostream* os) {
  *os << key.name.toStdString() << " '" << key.caption.toStdString() << "' " << key.shortCut
      << (key.visible ? "" : " hidden");
}

// Each test gets a fresh catalogue and manager, so short cuts changed on the actions do not reach
// the next test. Setting the menu in the constructor collects the default map before the test body
// runs.
class KeyMapManagerTest : public ::testing::Test {
 protected:
  KeyMapManagerTest() : fCatalogue(kCatalogue, nullptr) { fManager.SetMainMenu(&fCatalogue); }

  // The name must be one of the actions in kCatalogue, because the result of the search is used
  // directly.
  TShortCut ShortCutOf(const char* action) {
    return fCatalogue.FindAction(QString::fromLatin1(action))->ShortCut();
  }
  // The "KeyMap" element of a profile document holding `items`.
  TXmlNode KeyMapNode(const QByteArray& items) {
    // The document is kept in the fixture so that it outlives the node returned from here. The
    // next call replaces it, so a node from an earlier call should not be used after that.
    fDocument = TXmlDocument::LoadFromBytes("<Profile><KeyMap>" + items + "</KeyMap></Profile>");
    return fDocument.DocumentElement().Child(QStringLiteral("KeyMap"));
  }
  QStringList Saved() {
    // The element starts with an old child on purpose. Save has to clear it, or each list returned
    // here would begin with an entry for it. An item becomes text such as "item Quit=F9", and one
    // without a name "item =F4".
    TXmlDocument document =
        TXmlDocument::LoadFromBytes("<Profile><KeyMap><old/></KeyMap></Profile>");
    TXmlNode node = document.DocumentElement().Child(QStringLiteral("KeyMap"));
    fManager.Save(node);
    QStringList items;
    for (const TXmlNode& child : node.Children())
      items << child.Name() + u' ' + child.Attribute(QStringLiteral("name")) + u'=' +
                   child.Attribute(QStringLiteral("keys"));
    return items;
  }

  // Declared before the manager, so it is destroyed after it and the manager's menu pointer stays
  // valid for the manager's whole life.
  TBaseMainFormActions fCatalogue;
  TKeyMapManager fManager;
  TXmlDocument fDocument;
};

} // namespace

TEST(KeyMapShortCuts, TextRoundTripsOverEveryKeyTheNotationNames) {
  struct Case {
    TShortCut shortCut;
    const char* text;
  };
  // The modifiers are written in the fixed order Shift, Ctrl, Alt, however the flags were
  // combined. F keys count from VK_F1, so VK_F1 + 3 is F4 and VK_F1 + 23 is F24.
  const Case cases[] = {
      {TShortCut('A'), "A"},
      {TShortCut(scCtrl | 'W'), "Ctrl+W"},
      {TShortCut(scShift | scCtrl | 'C'), "Shift+Ctrl+C"},
      {TShortCut(scShift | scCtrl | scAlt | '9'), "Shift+Ctrl+Alt+9"},
      {TShortCut(scAlt | (VK_F1 + 3)), "Alt+F4"},
      {TShortCut(VK_F1 + 23), "F24"},
      {TShortCut(VK_ESCAPE), "Esc"},
      {TShortCut(scCtrl | VK_INSERT), "Ctrl+Ins"},
      {TShortCut(VK_DELETE), "Del"},
      {TShortCut(scAlt | VK_BACK), "Alt+Backspace"},
      {TShortCut(VK_PRIOR), "PgUp"},
      {TShortCut(scCtrl | VK_ADD), "Ctrl+Num +"},
      {TShortCut(VK_NUMPAD0 + 7), "Num 7"},
      {TShortCut(scCtrl | VK_OEM_MINUS), "Ctrl+-"},
      {TShortCut(VK_OEM_5), "\\"},
      {scNone, ""},
      // Without a key part, or with a key the notation has no name for: the modifiers alone.
      {TShortCut(scCtrl | scShift), "Shift+Ctrl+"},
      {TShortCut(scAlt | VK_CAPITAL), "Alt+"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ShortCutText(c.shortCut), QString::fromLatin1(c.text));
  }
  // Every key and every set of modifiers: a text with a key reads back as the same short cut.
  int named = 0;
  // Key 0 is left out because it means no key. The upper bound 0xFF covers the whole low byte,
  // which holds the key part of a short cut.
  for (int key = 1; key <= 0xFF; ++key)
    for (int modifiers : {0, int(scShift), int(scCtrl), int(scAlt), scShift | scCtrl | scAlt}) {
      const auto shortCut = TShortCut(modifiers | key);
      const QString text = ShortCutText(shortCut);
      // A text ending in a plus sign is normally modifiers without a named key, such as "Alt+",
      // and cannot be read back. "Num +" also ends that way but names a real key, so it has to be
      // let through.
      if (text.isEmpty() || (text.endsWith(u'+') && !text.endsWith(u"Num +")))
        continue;
      ++named;
      SCOPED_TRACE(text.toStdString());
      EXPECT_EQ(TextToShortCut(text), shortCut);
    }
  // The loop skips keys without a name, so a key that lost its name would go unnoticed without
  // this count. The bracket gives 103 keys, and with five sets of modifiers 515 texts must have
  // been read back.
  EXPECT_EQ(named, 5 * (26 + 10 + 24 + 10 + 35 - 2)) << "letters, digits, F keys, Num 0-9, named";
}

TEST(KeyMapShortCuts, MakeSplitAndKeyPart) {
  // The key sits in the low byte and the modifiers in the top bits: 0x57 for W plus 0x4000 for
  // Ctrl gives 0x4057. Stored values rely on these bits, so they are written out as numbers here.
  EXPECT_EQ(MakeShortCut('W', ssCtrl), TShortCut(0x4057));
  EXPECT_EQ(MakeShortCut(VK_F1 + 3, ssAlt), TShortCut(0x8073));
  // Shift, Ctrl and Alt add up to 0xE000, and C is 0x43. The mouse button flag ssLeft has no place
  // in a short cut and must leave no trace.
  EXPECT_EQ(MakeShortCut('C', ssShift | ssCtrl | ssAlt | ssLeft), TShortCut(0xE043));
  // Ctrl alone is not equal to scNone, so testing for an empty short cut is not enough to tell
  // whether there is a key; HasShortCutKey looks at the key part.
  EXPECT_EQ(MakeShortCut(0, ssCtrl), TShortCut(0x4000));
  EXPECT_FALSE(HasShortCutKey(MakeShortCut(0, ssCtrl)));
  EXPECT_TRUE(HasShortCutKey(TShortCut('A')));
  EXPECT_TRUE(IsEmptyShortCut(scNone));
  uint16_t key = 0;
  TShiftState shift = 0;
  // The reverse direction: 0xC057 is 0x8000 for Alt, 0x4000 for Ctrl and 0x57 for W.
  ShortCutToKey(0xC057, key, shift);
  EXPECT_EQ(key, 'W');
  EXPECT_EQ(shift, ssCtrl | ssAlt);
}

TEST(KeyMapShortCuts, StripHotKeyDropsAcceleratorMarks) {
  struct Case {
    const char16_t* text;
    const char16_t* stripped;
  };
  // A doubled mark stands for one literal ampersand, and pairs are taken from the left: in "&&&Go"
  // the first two give "&" and the third marks the G, leaving "&Go". A mark at the very end is
  // dropped. The emoji takes two UTF-16 units, which must both survive.
  const Case cases[] = {
      {u"&File", u"File"},
      {u"Save &As...", u"Save As..."},
      {u"A && B", u"A & B"},
      {u"&&&Go", u"&Go"},
      {u"End&", u"End"},
      {u"", u""},
      {u"&\U0001F600x", u"\U0001F600x"},
      {u"&Сессия", u"Сессия"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
    EXPECT_EQ(StripHotKey(QString::fromUtf16(c.text)), QString::fromUtf16(c.stripped));
  }
}

TEST(KeyMapKeys, CaptionNameFindNeedAndAccessByName) {
  TKey key;
  key.SetName(QStringLiteral("Connect"));
  EXPECT_EQ(key.Caption(), u"Connect") << "no caption: the name";
  key.SetCaption(QStringLiteral("Session / Connect"));
  EXPECT_TRUE(key.CaptionStored());
  // A caption equal to the name is not kept as a separate value, so CaptionStored turns false
  // although Caption still returns the same text.
  key.SetCaption(QStringLiteral("Connect"));
  EXPECT_FALSE(key.CaptionStored()) << "the name itself clears the own caption";

  TKeys keys;
  TKey* first = keys.Add(QStringLiteral("A"));
  // With two keys of one name, Find and Need must return the earlier one, which is why the first
  // pointer is kept.
  keys.Add(QStringLiteral("A"));
  EXPECT_EQ(keys.Count(), 2) << "Add does not look for the name";
  EXPECT_EQ(keys.Find(QStringLiteral("A")), first);
  EXPECT_EQ(keys.Find(QStringLiteral("a")), nullptr) << "case counts";
  EXPECT_EQ(keys.Need(QStringLiteral("A")), first);
  // Need adds a key when the name is missing; B therefore becomes the third item, at index 2.
  TKey* needed = keys.Need(QStringLiteral("B"));
  EXPECT_EQ(needed, keys.Items(2));
  // The message is part of what is checked, so the exception is caught by hand. FAIL reports the
  // case where nothing was raised.
  try {
    keys.ByName(QStringLiteral("Z"));
    FAIL() << "found a missing key";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"Items named Z not found");
  }
  key.SetShortCut(SC("F2"));
  // No key is named Z, so one is added and the count goes from 3 to 4. The assignment then copies
  // the whole key, name included, and the new item is found as Connect.
  keys.SetByName(QStringLiteral("Z"), key);
  EXPECT_EQ(keys.Count(), 4);
  EXPECT_EQ(keys.ByName(QStringLiteral("Connect"))->ShortCut(), SC("F2"))
      << "assigning copies the name too";
  EXPECT_THROW(keys.Items(9), EListError);
}

TEST_F(KeyMapManagerTest, TheDefaultMapIsTheMenusCommandsWithTheirPaths) {
  // The order is that of first appearance in the menu, not of the action list. Copy keeps the
  // fourth place from its item under More, while its caption comes from the later one under Edit.
  // The last part of a path is the action's caption, not the item's: Top stays "Top" although its
  // item says "Top item". Accelerator marks are gone from each part of the path.
  const std::vector<KeyView> expected = {
      {"Top", "Top", scNone, true},
      {"Connect", "Session / Connect", SC("F2"), true},
      {"Hidden", "Session / More & less / Hidden", SC("F7"), false},
      // One key per action: the last item collected names it.
      {"Copy", "Edit / Copy", SC("Ctrl+C"), true},
      {"Plain", "Session / More & less / Plain", scNone, true},
      {"Quit", "Session / Exit", SC("Alt+X"), true},
  };
  EXPECT_EQ(Keys(fManager.DefaultMap()), expected);
  EXPECT_EQ(Keys(fManager.CurrentMap()), expected);
  EXPECT_FALSE(fManager.Customized());
  EXPECT_EQ(FindMenuAction(&fCatalogue, QStringLiteral("Quit")),
            fCatalogue.FindAction(QStringLiteral("Quit")));
  EXPECT_EQ(FindMenuAction(&fCatalogue, QString()), nullptr);
  EXPECT_EQ(FindMenuAction(nullptr, QStringLiteral("Quit")), nullptr);
}

TEST_F(KeyMapManagerTest, LoadAppliesTheStoredKeysAndSaveWritesOnlyACustomizedMap) {
  // The four short cuts are what the actions must have after loading, and saved is what the map
  // writes back. The two differ where a stored item matches no action or has no key.
  struct Case {
    const char* title;
    QByteArray items;
    bool customized;
    TShortCut connect, quit, copy, hidden;
    QStringList saved;
  };
  // Loading applies items in their order, so with F5 and then F6 for Quit the action ends with F6,
  // while the map keeps and saves both. "Hyper+Q" reads as no short cut: Quit loses its key and is
  // not written. Items without a matching action do nothing to the catalogue but survive a save.
  const Case cases[] = {
      {"no element", "", false, SC("F2"), SC("Alt+X"), SC("Ctrl+C"), SC("F7"), {}},
      {"empty element", "<other/>", false, SC("F2"), SC("Alt+X"), SC("Ctrl+C"), SC("F7"), {}},
      {"two items: the others keep their declared keys",
       R"(<item name="Connect" keys="Ctrl+F12"/><item name="Quit" keys="Shift+Ctrl+Q"/>)",
       true,
       SC("Ctrl+F12"),
       SC("Shift+Ctrl+Q"),
       SC("Ctrl+C"),
       SC("F7"),
       {"item Connect=Ctrl+F12", "item Quit=Shift+Ctrl+Q"}},
      {"a duplicate: the later wins, both are kept",
       R"(<item name="Quit" keys="F5"/><item name="Quit" keys="F6"/>)",
       true,
       SC("F2"),
       SC("F6"),
       SC("Ctrl+C"),
       SC("F7"),
       {"item Quit=F5", "item Quit=F6"}},
      {"a cleared key is applied and not written",
       R"(<item name="Copy" keys=""/><item name="Quit" keys="F9"/>)",
       true,
       SC("F2"),
       SC("F9"),
       scNone,
       SC("F7"),
       {"item Quit=F9"}},
      {"a text that does not read, an item without name and an unknown action",
       R"(<item name="Quit" keys="Hyper+Q"/><item keys="F4"/><item name="Nope" keys="F3"/>)"
       R"(<item name="Connect" keys="F11"/>)",
       true,
       SC("F11"),
       scNone,
       SC("Ctrl+C"),
       SC("F7"),
       {"item =F4", "item Nope=F3", "item Connect=F11"}},
  };
  // The rows share one manager and catalogue, so each Load must also undo the row before it. Copy,
  // for example, is cleared in the fifth row and expected to have Ctrl+C again in the sixth.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // The first row passes a null node, as for a profile without the element. The second passes an
    // element with no item in it, and both must leave the map uncustomized.
    fManager.Load(c.items.isEmpty() ? TXmlNode() : KeyMapNode(c.items));
    EXPECT_EQ(fManager.Customized(), c.customized);
    EXPECT_EQ(ShortCutOf("Connect"), c.connect);
    EXPECT_EQ(ShortCutOf("Quit"), c.quit);
    EXPECT_EQ(ShortCutOf("Copy"), c.copy);
    EXPECT_EQ(ShortCutOf("Hidden"), c.hidden);
    EXPECT_EQ(Saved(), c.saved);
  }
  // Whatever an earlier profile set: a profile without keys gives every action its declared
  // key again.
  fManager.Load(TXmlNode());
  EXPECT_EQ(ShortCutOf("Quit"), SC("Alt+X"));
  EXPECT_EQ(ShortCutOf("Copy"), SC("Ctrl+C"));
}

TEST_F(KeyMapManagerTest, ReloadFromMenuSavesWhatTheActionsHaveButNotHiddenOrKeylessOnes) {
  // The changes are made on the actions, past the manager, which learns of them through
  // ReloadFromMenu. Ctrl without a key is a non-zero value, so it checks that saving looks at the
  // key part.
  fCatalogue.FindAction(QStringLiteral("Plain"))->SetShortCut(MakeShortCut(0, ssCtrl));
  fCatalogue.FindAction(QStringLiteral("Copy"))->SetShortCut(SC("Ctrl+K"));
  fManager.ReloadFromMenu();
  EXPECT_TRUE(fManager.Customized());
  // The whole map is written, including the unchanged F2 and Alt+X, since it now counts as
  // customized. Top has no short cut and is left out too.
  EXPECT_EQ(Saved(), QStringList({"item Connect=F2", "item Copy=Ctrl+K", "item Quit=Alt+X"}))
      << "not the hidden action, not Ctrl with key 0";
  // This goes back to the default map without applying it, so Copy keeps Ctrl+K. Loading a null
  // node, by contrast, also gives the actions their declared keys.
  fManager.ResetToDefault();
  EXPECT_EQ(Saved(), QStringList()) << "an empty KeyMap element";
  EXPECT_EQ(ShortCutOf("Copy"), SC("Ctrl+K")) << "resetting the map leaves the actions";
}

TEST(KeyMapManager, ForgetsAFreedMenu) {
  // Held by a pointer so that the catalogue can be destroyed while the manager is still alive, the
  // reverse of the fixture's order.
  auto catalogue = std::make_unique<TBaseMainFormActions>(kCatalogue, nullptr);
  TKeyMapManager manager;
  manager.SetMainMenu(catalogue.get());
  // The menu has seven command items, but two of them run Copy and share one key.
  EXPECT_EQ(manager.DefaultMap().Keys().Count(), 6);
  catalogue.reset();
  EXPECT_EQ(manager.MainMenu(), nullptr);
  TXmlDocument document = TXmlDocument::LoadFromBytes(
      R"(<Profile><KeyMap><item name="Quit" keys="F9"/></KeyMap></Profile>)");
  // With the menu gone there is no default map to fill in the rest, so the current map holds just
  // the stored item. Applying it must cope with the missing menu.
  manager.Load(document.DocumentElement().Child(QStringLiteral("KeyMap")));
  EXPECT_EQ(manager.CurrentMap().Keys().Count(), 1) << "loaded, applied to nothing";
}

// The program's own catalogue: its declared keys make the default map, and a stored key
// reaches the action that the main menu's item runs.
TEST(KeyMapManager, TheProgramsCatalogue) {
  TBaseMainFormActions catalogue;
  TKeyMapManager manager;
  manager.SetMainMenu(&catalogue);
  const TKey* preferences = manager.DefaultMap().Keys().Find(QStringLiteral("Preferences"));
  ASSERT_NE(preferences, nullptr);
  EXPECT_EQ(preferences->ShortCut(), SC("Ctrl+O"));
  EXPECT_EQ(preferences->Caption(), u"Tools / Options...");
  // Each key of the default map must lead back to an action, or a stored short cut for it would
  // have no effect. Its text must also read back as the same value, because a profile keeps the
  // text and not the number.
  for (int i = 0; i < manager.DefaultMap().Keys().Count(); ++i) {
    const TKey* key = manager.DefaultMap().Keys().Items(i);
    SCOPED_TRACE(key->Name().toStdString());
    EXPECT_NE(FindMenuAction(&catalogue, key->Name()), nullptr);
    // Commands without a key are left out, since modifiers alone do not read back as a short cut.
    if (HasShortCutKey(key->ShortCut())) {
      EXPECT_EQ(TextToShortCut(ShortCutText(key->ShortCut())), key->ShortCut());
    }
  }
  TXmlDocument document = TXmlDocument::LoadFromBytes(
      R"(<Profile><KeyMap><item name="Preferences" keys="Shift+F10"/></KeyMap></Profile>)");
  // The new key goes through the manager and is then read from the catalogue's action itself,
  // which shows that the map was applied and not merely stored.
  manager.Load(document.DocumentElement().Child(QStringLiteral("KeyMap")));
  EXPECT_EQ(catalogue.FindAction(QStringLiteral("Preferences"))->ShortCut(), SC("Shift+F10"));
}
