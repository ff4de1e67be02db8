// The overlays rendered into images: the panel dims its target with the colour at the
// given opacity, follows the target's size and lets clicks through; the form covers the
// target's screen rectangle with the plain colour.

#include "Core/MainForm/zoShadows.h"

#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The bytes are alpha, red, green and blue, so this is an opaque colour with the channels 0x87,
// 0xCE and 0xEB that the expectations below spell out.
constexpr uint32_t kSkyBlue = 0xFF87CEEB;

// One channel of `over` blended at `alpha` / 255 over white.
int OverWhite(int over, int alpha) {
  // Adding 127 before the division rounds to the nearest value. For 0x87 (135) at 128: 135 * 128 +
  // 255 * 127 = 49665, plus 127 is 49792, and divided by 255 that gives 195.
  return (over * alpha + 255 * (255 - alpha) + 127) / 255;
}

void ExpectNear(QRgb actual, int red, int green, int blue) {
  // Two steps per channel are allowed, because the painter may round its blending differently from
  // OverWhite.
  EXPECT_LE(std::abs(qRed(actual) - red), 2) << qRed(actual) << " vs " << red;
  EXPECT_LE(std::abs(qGreen(actual) - green), 2) << qGreen(actual) << " vs " << green;
  EXPECT_LE(std::abs(qBlue(actual) - blue), 2) << qBlue(actual) << " vs " << blue;
}

QWidget* WhiteTarget(QWidget* parent, QSize size) {
  auto* target = new QWidget(parent);
  // A child widget does not paint its palette's background unless told to. Without this the white
  // under the panel would not come from the target.
  target->setAutoFillBackground(true);
  QPalette palette = target->palette();
  palette.setColor(QPalette::Window, Qt::white);
  target->setPalette(palette);
  target->resize(size);
  return target;
}

TEST(ShadowPanel, DimsItsTargetAtTheOpacity) {
  QWidget host;
  QWidget* target = WhiteTarget(&host, QSize(40, 30));
  auto* panel = new TShadowPanel(target, target, 128, kSkyBlue);
  EXPECT_EQ(panel->parentWidget(), target);
  EXPECT_EQ(panel->geometry(), QRect(0, 0, 40, 30));
  EXPECT_DOUBLE_EQ(panel->Opacity(), 128 / 255.0);
  // The opacity argument takes the place of the colour's own alpha: kSkyBlue is opaque, yet the
  // fill has 128.
  EXPECT_EQ(panel->FillColor().alpha(), 128);

  QImage image(target->size(), QImage::Format_ARGB32);
  image.fill(Qt::white);
  // Rendering a widget draws its children as well, so the image holds the target with the panel
  // over it.
  target->render(&image);
  // Two opposite corners and the middle show that the panel covers the whole target.
  for (const QPoint point : {QPoint(0, 0), QPoint(20, 15), QPoint(39, 29)})
    ExpectNear(image.pixel(point), OverWhite(0x87, 128), OverWhite(0xCE, 128),
               OverWhite(0xEB, 128));

  // A full opacity gives the plain colour; none leaves the target as it was.
  QWidget* solid = WhiteTarget(&host, QSize(10, 10));
  // No pointer is kept: the first argument is the owner, and it frees the panel together with the
  // target.
  new TShadowPanel(solid, solid, 255, kSkyBlue);
  QWidget* clear = WhiteTarget(&host, QSize(10, 10));
  new TShadowPanel(clear, clear, 0, kSkyBlue);
  for (const auto& [widget, red, green, blue] :
       {std::tuple{solid, 0x87, 0xCE, 0xEB}, std::tuple{clear, 255, 255, 255}}) {
    QImage shot(widget->size(), QImage::Format_ARGB32);
    shot.fill(Qt::white);
    widget->render(&shot);
    ExpectNear(shot.pixel(5, 5), red, green, blue);
  }
}

TEST(ShadowPanel, FollowsTheTargetUnlessAlignIsDisabled) {
  QWidget host;
  QWidget* target = WhiteTarget(&host, QSize(40, 30));
  // Resizes of hidden widgets are delivered when they show, so the host is shown.
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  auto* panel = new TShadowPanel(target, target, 128, kSkyBlue);
  target->resize(60, 50);
  EXPECT_EQ(panel->geometry(), QRect(0, 0, 60, 50));
  EXPECT_EQ(panel->Rectangle()->geometry(), QRect(0, 0, 60, 50));

  // Disabling is counted. After two calls the resize to 20 by 10 is ignored, the first EnableAlign
  // still leaves 60 by 50, and the second brings the panel to the target's present size at once.
  panel->DisableAlign();
  panel->DisableAlign();
  target->resize(20, 10);
  EXPECT_EQ(panel->geometry(), QRect(0, 0, 60, 50));
  panel->EnableAlign();
  EXPECT_EQ(panel->geometry(), QRect(0, 0, 60, 50));
  panel->EnableAlign();
  EXPECT_EQ(panel->geometry(), QRect(0, 0, 20, 10));
}

TEST(ShadowPanel, ClicksReachTheTarget) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* button = new QPushButton(QStringLiteral("Buy"), &window);
  layout->addWidget(button);
  window.resize(200, 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* panel = new TShadowPanel(&window, button, 128, kSkyBlue);
  panel->show();

  const QPoint centre = button->geometry().center();
  // childAt passes over widgets that are transparent for the mouse, so it finds the button even
  // with the panel lying above it.
  EXPECT_EQ(window.childAt(centre), button);
  QSignalSpy clicked(button, &QPushButton::clicked);
  // The click goes to the native window, which leaves Qt to pick the widget under the point. Sent
  // straight to the button it would bypass the panel and prove nothing.
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centre);
  EXPECT_EQ(clicked.count(), 1);
}

TEST(ShadowPanel, OwnerFreesIt) {
  QWidget host;
  QWidget* target = WhiteTarget(&host, QSize(10, 10));
  auto* owner = new QObject;
  // The owner here is not the target, which stays alive. The QPointer turning null therefore shows
  // that deleting the owner was enough to free the panel.
  QPointer<TShadowPanel> panel = new TShadowPanel(owner, target, 128, kSkyBlue);
  delete owner;
  EXPECT_TRUE(panel.isNull());
}

TEST(ShadowForm, CoversTheTargetOnTheScreenWithThePlainColour) {
  QWidget window;
  window.setGeometry(100, 80, 200, 120);
  QWidget* target = WhiteTarget(&window, QSize(50, 40));
  target->move(10, 20);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  TShadowForm form(&window, target, 0x8087CEEB);
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowTransparentForInput));
  form.UpdateShadow();
  // The expected corner is computed with mapToGlobal and not written as numbers, so it holds
  // wherever the platform really places the window.
  EXPECT_EQ(form.geometry(), QRect(target->mapToGlobal(QPoint(0, 0)), QSize(50, 40)));

  QImage image(form.size(), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  // With DrawChildren alone the window background is left out, and the image starts transparent.
  // The pixel below must therefore match the given colour exactly, alpha 0x80 included.
  form.render(&image, {}, {}, QWidget::DrawChildren);
  EXPECT_EQ(image.pixel(25, 20), 0x8087CEEBU);
}

} // namespace
