#pragma once
// Screenshots of windows for the ui_shot tests (see tt_shot_tests): the window as the X server
// shows it, saved as a PNG in the build folder's screenshots/ for a person to look at, and
// returned for pixel probes.
//
//   const QImage shot = tt_test::Screenshot(window, "order-dialog");
//   EXPECT_EQ(tt_test::PixelAt(shot, window.okButton()), ...);

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace tt_test {

inline QString ScreenshotDir() {
#ifdef TT_SCREENSHOT_DIR
  return QStringLiteral(TT_SCREENSHOT_DIR);
#else
  return QDir::tempPath() + QStringLiteral("/screenshots");
#endif
}

// Shows the widget's window when it is hidden, waits until it is on the screen and painted,
// and takes what the screen shows of it (the widget's own rendering when the platform has no
// screen to read). The PNG is "<name>.png" in ScreenshotDir().
inline QImage Screenshot(QWidget& widget, const QString& name) {
  QWidget* window = widget.window();
  if (!window->isVisible())
    window->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
  // A few turns of the loop for layouts and the first paints, then the server's copy.
  for (int i = 0; i < 5; ++i)
    QTest::qWait(20);
  QImage image;
  if (QScreen* screen = window->screen();
      screen != nullptr && QGuiApplication::platformName() == "xcb") {
    const QPoint origin = widget.mapToGlobal(QPoint(0, 0)) - screen->geometry().topLeft();
    image =
        screen->grabWindow(0, origin.x(), origin.y(), widget.width(), widget.height()).toImage();
  }
  if (image.isNull())
    image = widget.grab().toImage();
  QDir().mkpath(ScreenshotDir());
  const QString path = ScreenshotDir() + QLatin1Char('/') + name + QStringLiteral(".png");
  EXPECT_TRUE(image.save(path)) << path.toStdString();
  return image.convertToFormat(QImage::Format_RGB32);
}

// The colour at a point of a child, in the screenshot of `shotOf`.
inline QRgb PixelAt(const QImage& shot, const QWidget& shotOf, const QWidget& child, QPoint point) {
  const QPoint at = child.mapTo(&shotOf, point) * shot.devicePixelRatio();
  return shot.pixel(at);
}

} // namespace tt_test
