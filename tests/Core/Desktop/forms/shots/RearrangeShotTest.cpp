// The Rearrange Windows dialog as a user sees it: six windows of a sheet in three columns in
// the preview, the most recently used one (the active window) outlined in sky blue.

#include "Core/Desktop/zoMDIWindowsRearrangeDialog.h"

#include "tests/Core/Desktop/MDIFixture.h"
#include "tests/support/Screenshot.h"

#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace tt_test;

namespace {

TBaseChildClass gArranged = FakeClass(QStringLiteral("Arranged"));

} // namespace

TEST(RearrangeShot, SixWindowsInThreeColumns) {
  Bind(gArranged);
  TFakeHost host;
  auto manager = MakeManager(host);
  manager->Empty();
  manager->SetColor(0xFF506070);
  TMDILayer* sheet = manager->ActiveLayer();
  for (int i = 0; i < 6; ++i)
    manager->AppendChild(&gArranged, {}, {}, true)->Display();
  TdlgWindowsRearrange dialog;
  dialog.Prepare(*sheet);
  dialog.rbVertical()->setChecked(true);
  dialog.neVertical()->setText(QStringLiteral("3"));
  emit dialog.neVertical()->textEdited(QStringLiteral("3"));
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const QImage shot = Screenshot(dialog, QStringLiteral("rearrange-windows"));
  EXPECT_FALSE(shot.isNull());
  EXPECT_EQ(dialog.Choices()->Count(TRearrangeAxis::Columns), 3);
}
