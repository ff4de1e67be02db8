// Sheet previews on real images (offscreen): windows as outlined white rectangles at their
// scaled places with the most recent one on top and highlighted, children that draw their own
// picture, the one-second cut-off with slow pictures, and the rearrange dialog's picture made
// on its first paint and made again after the choice or the sheet's windows change.

#include "Core/Desktop/zoMDIPreview.h"
#include "Core/Desktop/zoMDIWindowsRearrangeDialog.h"

#include "tests/Core/Desktop/MDIFixture.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRadioButton>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

using namespace tt_test;

namespace {

constexpr QRgb kOwnPicture = 0xFF00C000;

// A window that draws its own preview: a green rectangle, after `DelayMs` of work.
class TPreviewingChild : public TFakeChild, public IMDIChildPreview {
 public:
  using TFakeChild::TFakeChild;
  void DrawPreview(QPainter& canvas, const TRect& rect, TSize windowSize) override {
    if (DelayMs > 0)
      QThread::msleep(unsigned(DelayMs));
    canvas.setPen(QColor(Qt::red)); // must not leak into the outlines of other windows
    canvas.fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()),
                    QColor::fromRgba(kOwnPicture));
    Rects.push_back(rect);
    Sizes.push_back(windowSize);
    ++Drawn;
  }
  int DelayMs = 0;
  std::vector<TRect> Rects;
  std::vector<TSize> Sizes;
  static inline int Drawn = 0;
};

TBaseChildClass gPlain = FakeClass(QStringLiteral("Plain"));
TBaseChildClass gPreviewing = FakeClass(QStringLiteral("Previewing"));

void BindPreviewing() {
  const TBaseChildClass* self = &gPreviewing;
  gPreviewing.Create = [self](TMDIManager& manager) -> std::unique_ptr<TBaseChild> {
    return std::make_unique<TPreviewingChild>(manager, *self, true);
  };
}

class SheetPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    Bind(gPlain);
    BindPreviewing();
    // One desktop manager at a time: the model's factory is the process's.
    fManager = std::make_unique<TMDIManager>(
        &fHost, [] { return std::make_unique<TFakePanel>(TRect(0, 0, 1200, 800)); });
    fManager->Snapping().SetEnabled(false);
    fManager->Empty();
    fSheet = fManager->ActiveLayer();
  }
  void TearDown() override { fManager.reset(); }
  TMDIFrame* Open(const TBaseChildClass& clazz, const TRect& bounds) {
    TBaseChild* window = fManager->AppendChild(&clazz, {}, {}, true);
    window->Display();
    TMDIFrame* frame = fManager->FindFrame(window);
    frame->SetBounds(bounds);
    return frame;
  }
  static QImage Blank() {
    QImage image(100, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return image;
  }

  ServiceScope<IModifierKeys> fKeys{&SetModifierKeys, new TFakeModifierKeys};
  TFakeHost fHost;
  std::unique_ptr<TMDIManager> fManager;
  TMDILayer* fSheet = nullptr;
};

TEST_F(SheetPreview, WindowsAtTheirScaledPlacesTheMostRecentOnTop) {
  Open(gPlain, TRect(100, 100, 400, 300));
  Open(gPlain, TRect(200, 150, 500, 350));
  ASSERT_EQ(fSheet->MRU(0)->Bounds(), TRect(200, 150, 500, 350)) << "the last opened is active";

  for (const bool highlight : {false, true}) {
    SCOPED_TRACE(highlight);
    QImage image = Blank();
    EXPECT_TRUE(DrawLayerPreview(*fSheet, image, highlight, 0, 0.1));
    // The older window: (10, 10) to (40, 30), outlined, white inside.
    EXPECT_EQ(image.pixel(10, 10), kPreviewOutline);
    EXPECT_EQ(image.pixel(15, 12), kPreviewWindow);
    // The most recent one, (20, 15) to (50, 35), covers it.
    EXPECT_EQ(image.pixel(20, 20), highlight ? kPreviewActiveOutline : kPreviewOutline);
    EXPECT_EQ(image.pixel(49, 34), highlight ? kPreviewActiveOutline : kPreviewOutline);
    EXPECT_EQ(image.pixel(30, 25), kPreviewWindow) << "the older outline is covered";
    EXPECT_EQ(image.pixel(50, 35), qRgb(0, 0, 0)) << "right and bottom edges are outside";
    EXPECT_EQ(image.pixel(5, 5), qRgb(0, 0, 0));
  }
}

TEST_F(SheetPreview, AChildDrawsItsOwnPictureAndTheOthersKeepTheOutline) {
  TMDIFrame* own = Open(gPreviewing, TRect(0, 0, 300, 200));
  Open(gPlain, TRect(400, 300, 600, 500));
  QImage image = Blank();
  EXPECT_TRUE(DrawLayerPreview(*fSheet, image, false, 0, 0.1));
  auto* child = dynamic_cast<TPreviewingChild*>(FrameChild(own));
  ASSERT_NE(child, nullptr);
  ASSERT_EQ(child->Rects.size(), 1u);
  EXPECT_EQ(child->Rects[0], TRect(0, 0, 30, 20));
  EXPECT_EQ(child->Sizes[0], TSize(300, 200)) << "the window's own size";
  EXPECT_EQ(image.pixel(15, 10), kOwnPicture);
  EXPECT_EQ(image.pixel(40, 30), kPreviewOutline) << "the pen of the picture did not leak";
}

TEST_F(SheetPreview, SlowPicturesStopAfterTheWindowThatEndsBeyondOneSecond) {
  struct Case {
    const char* name;
    uint32_t startedAgoMs; // none: no time limit
    bool limited;
    int delayMs;
    int drawn;
    bool complete;
  };
  const Case cases[] = {
      {"no limit", 0, false, 40, 3, true},
      {"fast within the second", 0, true, 0, 3, true},
      {"the first window ends beyond it", 950, true, 100, 1, false},
  };
  for (int i = 0; i < 3; ++i)
    Open(gPreviewing, TRect::Bounds(i * 100, i * 50, 200, 150));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < fSheet->Count(); ++i)
      dynamic_cast<TPreviewingChild*>(FrameChild(fSheet->Item(i)))->DelayMs = c.delayMs;
    TPreviewingChild::Drawn = 0;
    QImage image = Blank();
    const uint32_t start = c.limited ? PreviewTickCount() - c.startedAgoMs : 0;
    EXPECT_EQ(DrawLayerPreview(*fSheet, image, true, start, 0.1), c.complete);
    EXPECT_EQ(TPreviewingChild::Drawn, c.drawn);
  }
}

class RearrangePreview : public SheetPreview {
 protected:
  void SetUp() override {
    SheetPreview::SetUp();
    Open(gPreviewing, TRect(0, 0, 300, 200));
    for (int i = 0; i < 5; ++i)
      Open(gPlain, TRect::Bounds(40 * i, 30 * i, 300, 200));
    fDialog = std::make_unique<TdlgWindowsRearrange>();
    fDialog->Prepare(*fSheet);
    fDialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fDialog.get()));
  }
  void TearDown() override {
    fDialog.reset();
    SheetPreview::TearDown();
  }
  // The picture after the next paint, and where window `mru` appears in it.
  QImage Painted() {
    fDialog->PreviewBox()->repaint();
    return fDialog->PreviewPicture();
  }
  QRect Cell(int mru) {
    const QWidget* box = fDialog->PreviewBox();
    return fDialog->Choices()->Preview(box->width(), box->height()).Rects.at(size_t(mru));
  }
  int MruOf(const TMDIFrame* frame) {
    for (int i = 0; i < fSheet->Count(); ++i)
      if (fSheet->MRU(i) == frame)
        return i;
    return -1;
  }

  std::unique_ptr<TdlgWindowsRearrange> fDialog;
};

TEST_F(RearrangePreview, MadeOnTheFirstPaintAndAgainAfterEachChange) {
  const QImage tiled = Painted();
  ASSERT_FALSE(tiled.isNull());
  const QRect active = Cell(0);
  EXPECT_EQ(tiled.pixel(active.topLeft()), kPreviewActiveOutline);
  EXPECT_EQ(tiled.pixel(active.center()), kPreviewWindow);
  const int own = MruOf(fSheet->Item(0));
  ASSERT_GT(own, 0);
  EXPECT_EQ(tiled.pixel(Cell(own).center()), kOwnPicture) << "the window drew its own picture";

  // Another choice: the next paint draws the cascade in place of the old picture.
  QTest::mouseClick(fDialog->rbCascade(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 10));
  ASSERT_TRUE(fDialog->rbCascade()->isChecked());
  const QImage cascaded = Painted();
  ASSERT_FALSE(cascaded.isNull());
  EXPECT_NE(cascaded, tiled);
  EXPECT_EQ(cascaded.pixel(Cell(0).topLeft()), kPreviewActiveOutline);

  // A window closed meanwhile leaves the picture.
  fSheet->MRU(0)->Free();
  QApplication::processEvents();
  const QImage fewer = Painted();
  EXPECT_EQ(fDialog->Choices()->Windows().size(), 5u);
  EXPECT_NE(fewer, cascaded);
}

} // namespace
