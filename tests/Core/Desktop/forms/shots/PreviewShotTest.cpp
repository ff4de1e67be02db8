// The sheet preview of the Rearrange Windows dialog as a user sees it: five windows of a sheet
// tiled, one of them drawing its own picture (a green card), and a window of the on-top sheet
// drawn where it stands, over the others.

#include "Core/Desktop/zoMDIPreview.h"
#include "Core/Desktop/zoMDIWindowsRearrangeDialog.h"

#include "tests/Core/Desktop/MDIFixture.h"
#include "tests/support/Screenshot.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace tt_test;

namespace {

class TCardChild : public TFakeChild, public IMDIChildPreview {
 public:
  using TFakeChild::TFakeChild;
  void DrawPreview(QPainter& canvas, const TRect& rect, TSize) override {
    const QRect area(rect.Left, rect.Top, rect.Width(), rect.Height());
    canvas.fillRect(area, QColor(0x3C, 0xB3, 0x71));
    canvas.setPen(Qt::white);
    canvas.drawText(area, Qt::AlignCenter, QStringLiteral("Quotes"));
  }
};

TBaseChildClass gPlain = FakeClass(QStringLiteral("Plain"));
TBaseChildClass gCard = FakeClass(QStringLiteral("Card"));

} // namespace

TEST(PreviewShot, TiledSheetWithItsOwnPictureAndAnOnTopWindow) {
  Bind(gPlain);
  const TBaseChildClass* card = &gCard;
  gCard.Create = [card](TMDIManager& manager) -> std::unique_ptr<TBaseChild> {
    return std::make_unique<TCardChild>(manager, *card, true);
  };
  TFakeHost host;
  auto manager = MakeManager(host);
  manager->Empty();
  manager->SetColor(0xFF506070);
  TMDILayer* sheet = manager->ActiveLayer();
  TBaseChild* onTop = manager->AppendChild(&gPlain, {}, {}, true);
  onTop->Display();
  manager->AppendChild(&gCard, {}, {}, true)->Display();
  for (int i = 0; i < 4; ++i)
    manager->AppendChild(&gPlain, {}, {}, true)->Display();
  TMDIFrame* onTopFrame = manager->FindFrame(onTop);
  ASSERT_TRUE(manager->MoveToLayer(onTopFrame, manager->ActiveBoard()->Item(0)));
  onTopFrame->SetBounds(TRect(620, 40, 960, 300));
  ASSERT_EQ(sheet->Count(), 5);

  TdlgWindowsRearrange dialog;
  dialog.Prepare(*sheet);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const QImage shot = Screenshot(dialog, QStringLiteral("sheet-preview"));
  EXPECT_FALSE(shot.isNull());
  EXPECT_FALSE(dialog.PreviewPicture().isNull());
}
