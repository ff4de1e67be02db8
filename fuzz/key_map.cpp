// Hot keys in the user's profile: the "KeyMap" element read by the key-map manager over a
// small main menu, and the short-cut notation on its own. Whatever the element holds, loading
// never fails, every key with a key part reads back from its text, and the map written back
// loads as the same keys. A text that reads as a short cut is written back as one that reads
// to the same short cut.
//
// Input: one selector byte (odd: the rest is a short-cut text; even: a profile document), then
// the bytes.

#include "fuzz/FuzzSupport.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoKeyMaps.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Xml.h"

namespace {

const QByteArray kMenu = R"(<MainForm Name="fmFuzz">
  <Actions Name="Actions">
    <Action Name="Connect" Kind="Plain" Caption="&amp;Connect" ShortCut="F2"/>
    <Action Name="Quit" Kind="Plain" Caption="E&amp;xit" ShortCut="Alt+X"/>
    <Action Name="Hidden" Kind="Plain" Caption="&amp;Hidden" ShortCut="F7" Visible="0"/>
  </Actions>
  <MainMenu Name="MainMenu">
    <Menu Name="SessionMenu" Caption="&amp;Session">
      <Item Action="Connect"/>
      <Item Action="Hidden"/>
      <Item Action="Quit"/>
    </Menu>
  </MainMenu>
</MainForm>)";

TBaseMainFormActions& Menu() {
  static TBaseMainFormActions menu(kMenu, nullptr);
  return menu;
}

void CheckText(const QString& text) {
  TShortCut shortCut = scNone;
  try {
    shortCut = TextToShortCut(text);
  } catch (const Exception&) {
    return;
  }
  fuzz::Expect(TextToShortCut(ShortCutText(shortCut)) == shortCut,
               "a short cut does not read back from its text");
}

struct TSaved {
  QString Name;
  TShortCut ShortCut;
  bool operator==(const TSaved&) const = default;
};

std::vector<TSaved> Written(const TKeyMapManager& manager) {
  TXmlDocument document(QStringLiteral("Profile"));
  TXmlNode node = document.DocumentElement().AppendChild(QStringLiteral("KeyMap"));
  manager.Save(node);
  std::vector<TSaved> saved;
  for (const TXmlNode& item : node.Children(QStringLiteral("item")))
    saved.push_back({item.Attribute(QStringLiteral("name")),
                     TextToShortCut(item.Attribute(QStringLiteral("keys")))});
  return saved;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TInput input(data, size);
  if (input.Selector & 1) {
    CheckText(input.Utf8());
    return 0;
  }
  TXmlDocument profile;
  try {
    profile = TXmlDocument::LoadFromBytes(input.Bytes());
  } catch (const Exception&) {
    return 0;
  }
  TKeyMapManager manager;
  manager.SetMainMenu(&Menu());
  const TXmlNode root = profile.DocumentElement();
  manager.Load(root ? root.Child(QStringLiteral("KeyMap")) : TXmlNode());
  const TKeys& keys = manager.CurrentMap().Keys();
  for (int i = 0; i < keys.Count(); ++i)
    if (HasShortCutKey(keys.Items(i)->ShortCut()))
      CheckText(ShortCutText(keys.Items(i)->ShortCut()));
  // Written back and read again, the map writes the same keys.
  const std::vector<TSaved> first = Written(manager);
  TXmlDocument again(QStringLiteral("Profile"));
  TXmlNode node = again.DocumentElement().AppendChild(QStringLiteral("KeyMap"));
  manager.Save(node);
  TKeyMapManager reread;
  reread.SetMainMenu(&Menu());
  reread.Load(TXmlDocument::LoadFromString(again.SaveToString())
                  .DocumentElement()
                  .Child(QStringLiteral("KeyMap")));
  fuzz::Expect(Written(reread) == first, "the key map does not read back");
  return 0;
}
