// The desktop name dialog as a user sees it: loading, with the previous session first and
// the file buttons, and saving, with the name typed and Rename and Delete moved up.

#include "Core/Desktop/zoDesktopNameDialog.h"

#include "Base/zoSettings.h"
#include "tests/support/Screenshot.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

void Fill(TTarvoLayouts& layouts) {
  layouts.Find(QString(), QStringLiteral("session"), true);
  for (const char* name : {"Morning", "Futures", "Day session", "Options desk"})
    layouts.Find(QString::fromLatin1(name), QStringLiteral("custom"), true);
}

} // namespace

TEST(DesktopNameShot, LoadMode) {
  TTarvoLayouts layouts;
  Fill(layouts);
  TdlgDesktopName dialog(layouts);
  dialog.OnImport = [](TdlgBasePresets&, const QString&) {};
  dialog.show();
  dialog.SelectIndex(2);
  const QImage shot = tt_test::Screenshot(dialog, QStringLiteral("desktop-name-load"));
  EXPECT_FALSE(shot.isNull());
  EXPECT_EQ(dialog.Presets()->item(0)->text(), "<Previous session>");
  EXPECT_TRUE(dialog.Import()->isVisible());
}

TEST(DesktopNameShot, SaveMode) {
  TTarvoLayouts layouts;
  Fill(layouts);
  TdlgDesktopName dialog(layouts);
  dialog.SaveMode = true;
  dialog.OnExport = [](TdlgDesktopName&) {};
  dialog.show();
  dialog.Preset()->setText(QStringLiteral("Evening"));
  const QImage shot = tt_test::Screenshot(dialog, QStringLiteral("desktop-name-save"));
  EXPECT_FALSE(shot.isNull());
  EXPECT_TRUE(dialog.btAppend()->isEnabled());
  EXPECT_TRUE(dialog.Export()->isVisible());
}
