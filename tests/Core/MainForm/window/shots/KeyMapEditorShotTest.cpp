// The hot-key editor over the program's own menu with a reserved combination typed, and the
// about box, as a user sees them.

#include "Core/MainForm/zoAboutDialog.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoBaseMainFormReservedKeys.h"
#include "Core/MainForm/zoKeyMapEditor.h"
#include "Core/MainForm/zoKeyMaps.h"
#include "libraries/VirtualTrees/Source/GridTreePresentation.h"
#include "tests/support/Screenshot.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace tt_test;

TEST(KeyMapEditorShots, TheSessionMenuWithAReservedCombinationTyped) {
  TfrKeyMapEditor::CleanupReservedShortCuts();
  for (const TReservedShortCut& reserved : MainWindowReservedShortCuts())
    TfrKeyMapEditor::RegisterReservedShortCut(reserved.ShortCut, reserved.Reason);
  TBaseMainFormActions catalogue;
  TKeyMapManager manager;
  manager.SetMainMenu(&catalogue);
  TfrKeyMapEditor editor;
  editor.resize(460, 420);
  editor.SetDefaults(&manager.DefaultMap());
  editor.SetMainMenu(&catalogue);
  editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  // The Tools menu, with its submenus on grey; the options take the key of Setup Sheets
  // (both green), then Alt+F4 is typed.
  for (int row = 0; row < editor.Commands()->count(); ++row)
    if (editor.Commands()->itemText(row) == u"Tools")
      editor.Commands()->setCurrentIndex(row);
  ASSERT_TRUE(editor.FocusAction(QStringLiteral("Preferences")));
  editor.Combination()->setFocus();
  QTest::keyClick(editor.Combination(), Qt::Key_B, Qt::ControlModifier);
  QTest::mouseClick(editor.AssignButton(), Qt::LeftButton);
  EXPECT_EQ(editor.HotKeyColor(QStringLiteral("SetupSheets")), kConflictNodeColor);
  EXPECT_EQ(editor.HotKeyText(QStringLiteral("Preferences")), u"Ctrl+B");
  QTest::keyClick(editor.Combination(), Qt::Key_F4, Qt::AltModifier);
  ASSERT_TRUE(editor.Description()->isVisible());
  const QImage shot = Screenshot(editor, QStringLiteral("key-map-editor"));
  // The warning is red.
  const QRect warning(editor.Description()->mapTo(&editor, QPoint(0, 0)),
                      editor.Description()->size());
  bool red = false;
  for (int y = warning.top(); y <= warning.bottom() && !red; ++y)
    for (int x = warning.left(); x <= warning.right() && !red; ++x)
      red = QColor(shot.pixel(x, y)) == QColor(255, 0, 0);
  EXPECT_TRUE(red);
  // The two commands that share Ctrl+B show it in green on the screen.
  const QWidget* tree = editor.CommandTree();
  const QRect keys(tree->mapTo(&editor, QPoint(tree->width() / 2, 0)),
                   QSize(tree->width() / 2, tree->height()));
  int green = 0;
  for (int y = keys.top(); y <= keys.bottom(); ++y)
    for (int x = keys.left(); x <= keys.right(); ++x)
      green += QColor(shot.pixel(x, y)) == QColor(0, 255, 0) ? 1 : 0;
  EXPECT_GT(green, 5);
  TfrKeyMapEditor::CleanupReservedShortCuts();
}

TEST(KeyMapEditorShots, TheAboutBox) {
  TdlgAbout about;
  about.Fill(QStringLiteral("0.1.0"), QStringLiteral("MU0001"));
  const QImage shot = Screenshot(about, QStringLiteral("about-box"));
  EXPECT_EQ(about.RegisteredUser()->text(), u"MU0001");
  // The logo fills the top, opaque.
  EXPECT_EQ(qAlpha(shot.pixel(about.Logo().width() / 2, about.Logo().height() / 2)), 255);
}
