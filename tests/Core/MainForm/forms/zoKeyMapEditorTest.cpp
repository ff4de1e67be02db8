// The hot-key editor offscreen over a small catalogue: the tree of the chosen menu, keys typed
// into the capturing box as the keyboard sends them, the warnings, Assign, Clear, Reset All,
// and the map reaching the actions only through Save.

#include "Core/MainForm/zoKeyMapEditor.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoBaseMainFormReservedKeys.h"
#include "libraries/VirtualTrees/Source/GridTreePresentation.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Lets the expected keys be written as readable text such as "Alt+X". It relies on the same text
// conversion the program has, so the tests compare key values and not strings.
TShortCut SC(const char* text) {
  return TextToShortCut(QString::fromLatin1(text));
}

// The cases the tests need are all here: "Broken" declares no key, "Copy" sits in a different menu
// from the rest, "Quit" is captioned Exit, and the first menu holds both a separator and a
// submenu. Adding an item to the first menu changes the node count expected below.
const QByteArray kCatalogue = R"(<MainForm Name="fmTest">
  <Actions Name="Actions">
    <Action Name="Connect" Kind="Plain" Caption="&amp;Connect" ShortCut="F2"/>
    <Action Name="Disconnect" Kind="Plain" Caption="&amp;Disconnect" ShortCut="F3"/>
    <Action Name="Quit" Kind="Plain" Caption="E&amp;xit" ShortCut="Alt+X"/>
    <Action Name="Broken" Kind="Plain" Caption="&amp;Broken"/>
    <Action Name="Copy" Kind="Plain" Caption="&amp;Copy" ShortCut="Ctrl+C"/>
  </Actions>
  <MainMenu Name="MainMenu">
    <Menu Name="SessionMenu" Caption="&amp;Session">
      <Item Action="Connect"/>
      <Item Action="Disconnect"/>
      <Separator/>
      <Menu Name="MoreMenu" Caption="&amp;More">
        <Item Action="Broken"/>
      </Menu>
      <Item Action="Quit"/>
    </Menu>
    <Menu Name="EditMenu" Caption="&amp;Edit">
      <Item Action="Copy"/>
    </Menu>
  </MainMenu>
</MainForm>)";

class KeyMapEditorTest : public ::testing::Test {
 protected:
  KeyMapEditorTest() : fCatalogue(kCatalogue, nullptr) {
    // The reserved keys belong to the class and not to one editor, so they outlast a test.
    // Clearing them first gives each test exactly the main window's list, and the destructor
    // clears them again for whatever runs next.
    TfrKeyMapEditor::CleanupReservedShortCuts();
    for (const TReservedShortCut& reserved : MainWindowReservedShortCuts())
      TfrKeyMapEditor::RegisterReservedShortCut(reserved.ShortCut, reserved.Reason);
    // The manager gets the catalogue before the editor is handed its default map, so that the
    // defaults come from the declared keys.
    fManager.SetMainMenu(&fCatalogue);
    fEditor = std::make_unique<TfrKeyMapEditor>();
    fEditor->resize(480, 400);
    fEditor->SetDefaults(&fManager.DefaultMap());
    fEditor->SetMainMenu(&fCatalogue);
    fEditor->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(fEditor.get()));
  }
  ~KeyMapEditorTest() override { TfrKeyMapEditor::CleanupReservedShortCuts(); }

  QLineEdit& Box() { return *fEditor->Combination(); }
  void Focus(const char* action) {
    // A failed ASSERT only leaves this helper and the calling test runs on, so the action's name
    // is printed to explain the failures that follow.
    ASSERT_TRUE(fEditor->FocusAction(QString::fromLatin1(action))) << action;
    Box().setFocus();
  }
  QString Warning() {
    // A hidden label counts as no warning, whatever text it may still hold.
    return fEditor->Description()->isVisible() ? fEditor->Description()->text() : QString();
  }
  // Reads the catalogue's action, not the editor's map. Comparing this with HotKeyText tells an
  // edit that is only pending from one that has been applied.
  TShortCut ActionKey(const char* action) {
    return fCatalogue.FindAction(QString::fromLatin1(action))->ShortCut();
  }

  // The editor holds pointers to the catalogue and to the manager's default map. Being declared
  // last, it is destroyed first, while both still exist.
  TBaseMainFormActions fCatalogue;
  TKeyMapManager fManager;
  std::unique_ptr<TfrKeyMapEditor> fEditor;
};

} // namespace

TEST_F(KeyMapEditorTest, TheTreeShowsTheChosenMenuWithItsHotKeys) {
  EXPECT_EQ(fEditor->Commands()->count(), 2);
  EXPECT_EQ(fEditor->Commands()->itemText(0), u"Session");
  EXPECT_EQ(fEditor->HotKeyText(QStringLiteral("Connect")), u"F2");
  EXPECT_EQ(fEditor->HotKeyText(QStringLiteral("Quit")), u"Alt+X");
  EXPECT_TRUE(fEditor->HotKeyText(QStringLiteral("Broken")).isEmpty());
  EXPECT_TRUE(fEditor->HotKeyText(QStringLiteral("Copy")).isEmpty()) << "another menu's";
  ASSERT_NE(fEditor->Target(), nullptr) << "the first node is focused";
  EXPECT_EQ(fEditor->Target()->Name(), u"Connect");
  EXPECT_EQ(Box().text(), u"F2");
  EXPECT_TRUE(fEditor->AssignButton()->isEnabled());

  // The submenu's node has no action: nothing to assign.
  TVirtualStringTreeModel& tree = fEditor->CommandTree()->Tree();
  int nodes = 0;
  for (PVirtualNode node = tree.GetFirst(); node; node = tree.GetNext(node))
    ++nodes;
  // The separator gives no node: three actions, the submenu and the one action inside it make
  // five.
  EXPECT_EQ(nodes, 5) << "Connect, Disconnect, More with Broken, Exit";

  fEditor->Commands()->setCurrentIndex(1);
  // Choosing another menu also moves the target to that menu's first action, and the box follows
  // with its key.
  EXPECT_EQ(fEditor->Target()->Name(), u"Copy");
  EXPECT_EQ(Box().text(), u"Ctrl+C");
}

TEST_F(KeyMapEditorTest, KeysTypedIntoTheBoxAndTheirWarnings) {
  Focus("Quit");
  // Ctrl alone, then Escape: the combination that was there.
  QTest::keyPress(&Box(), Qt::Key_Control, Qt::ControlModifier);
  EXPECT_EQ(Box().text(), u"Ctrl+");
  EXPECT_EQ(Warning(), u"Incomplete hot key");
  QTest::keyPress(&Box(), Qt::Key_Escape, Qt::ControlModifier);
  EXPECT_EQ(Box().text(), u"Alt+X");
  EXPECT_TRUE(Warning().isEmpty());
  // The Ctrl pressed above is released here, so the cases that follow do not start with a key
  // still down.
  QTest::keyRelease(&Box(), Qt::Key_Control, Qt::NoModifier);

  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    const char* warning;
    // Zero marks a case without a warning and skips the search for the colour. A real colour
    // cannot be zero, because qRgb sets the alpha to 255.
    QRgb color;
  };
  // The cases run in order in the same box with "Quit" still focused, so each combination must
  // replace the one before it. The last case has no conflict and proves that an earlier warning
  // goes away.
  const Case cases[] = {
      {Qt::Key_F4, Qt::AltModifier, "Alt+F4", "Hot key reserved by operating system",
       qRgb(255, 0, 0)},
      {Qt::Key_F2, Qt::NoModifier, "F2", "Hot key already assigned to \"Session / Connect\"",
       qRgb(0, 0x80, 0)},
      {Qt::Key_1, Qt::AltModifier, "Alt+1", "Hot key already used for sheet switching",
       qRgb(255, 0, 0)},
      {Qt::Key_W, Qt::ControlModifier, "Ctrl+W", "Hot key already used for column width adjusting",
       qRgb(255, 0, 0)},
      {Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, "Shift+Ctrl+K", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    QTest::keyPress(&Box(), c.key, c.modifiers);
    QTest::keyRelease(&Box(), c.key, c.modifiers);
    EXPECT_EQ(Box().text(), QString::fromLatin1(c.text));
    EXPECT_EQ(Warning(), QString::fromUtf8(c.warning));
    if (c.color != 0) {
      // The drawn label is searched pixel by pixel for the exact colour. One match is enough,
      // since smoothed edges of the letters blend with the background.
      const QImage shot = fEditor->Description()->grab().toImage();
      bool found = false;
      for (int y = 0; y < shot.height() && !found; ++y)
        for (int x = 0; x < shot.width() && !found; ++x)
          found = QColor(shot.pixel(x, y)).rgb() == QColor(c.color).rgb();
      EXPECT_TRUE(found) << "the warning is drawn in its colour";
    }
  }
  EXPECT_EQ(ActionKey("Quit"), SC("Alt+X")) << "typing changes no action";
}

TEST_F(KeyMapEditorTest, AssignMarksTheConflictAndSaveAppliesOnlyThen) {
  Focus("Quit");
  QTest::keyPress(&Box(), Qt::Key_F2, Qt::NoModifier);
  // A conflicting key can still be assigned: the warning only informs.
  QTest::mouseClick(fEditor->AssignButton(), Qt::LeftButton);
  EXPECT_TRUE(fEditor->Modified());
  EXPECT_EQ(fEditor->HotKeyText(QStringLiteral("Quit")), u"F2");
  EXPECT_EQ(fEditor->HotKeyColor(QStringLiteral("Quit")), kConflictNodeColor);
  // F2 was the key of "Connect" and is now shared, so both nodes are marked although only "Quit"
  // was edited.
  EXPECT_EQ(fEditor->HotKeyColor(QStringLiteral("Connect")), kConflictNodeColor);
  EXPECT_EQ(ActionKey("Quit"), SC("Alt+X")) << "leaving with Cancel would apply nothing";

  Focus("Disconnect");
  // Clearing affects only the editor's map at this point. The action loses its F3 at Save, which
  // is checked below as scNone.
  QTest::mouseClick(fEditor->ClearButton(), Qt::LeftButton);
  EXPECT_TRUE(fEditor->HotKeyText(QStringLiteral("Disconnect")).isEmpty());
  EXPECT_EQ(Box().text(), QString());

  fEditor->Save();
  EXPECT_FALSE(fEditor->Modified());
  EXPECT_EQ(ActionKey("Quit"), SC("F2"));
  EXPECT_EQ(ActionKey("Disconnect"), scNone);
  // The manager keeps a map of its own, so it is reloaded from the actions before its current map
  // is compared with the saved key.
  fManager.ReloadFromMenu();
  EXPECT_EQ(fManager.CurrentMap().Keys().Find(QStringLiteral("Quit"))->ShortCut(), SC("F2"));
}

TEST_F(KeyMapEditorTest, ResetAllThenSaveGivesTheDeclaredKeys) {
  // Moves two actions away from their declared keys: "Connect" from F2 to Ctrl+F12, and "Broken"
  // from no key to a bare Ctrl, which is no complete hot key.
  fCatalogue.FindAction(QStringLiteral("Connect"))->SetShortCut(SC("Ctrl+F12"));
  fCatalogue.FindAction(QStringLiteral("Broken"))->SetShortCut(MakeShortCut(0, ssCtrl));
  // A map of the actions as they are now.
  fEditor->SetMainMenu(nullptr);
  // The editor got its map in the fixture, before the two changes above. Taking the catalogue away
  // and giving it back makes the map start from the actions' present keys.
  fEditor->SetMainMenu(&fCatalogue);
  EXPECT_EQ(fEditor->HotKeyText(QStringLiteral("Connect")), u"Ctrl+F12");
  Focus("Broken");
  EXPECT_EQ(Warning(), u"Incomplete hot key") << "modifiers without a key";
  QTest::mouseClick(fEditor->ResetAllButton(), Qt::LeftButton);
  EXPECT_TRUE(fEditor->Modified());
  EXPECT_EQ(fEditor->HotKeyText(QStringLiteral("Connect")), u"F2");
  fEditor->Save();
  EXPECT_EQ(ActionKey("Connect"), SC("F2"));
  // "Broken" declares no key, so resetting removes the bare Ctrl and Save carries that absence to
  // the action.
  EXPECT_EQ(ActionKey("Broken"), scNone);
}
