#pragma once
// What a picture of a tab bar shows of its tabs: the strip along the middle of each tab's top
// edge, and the colour of its text. The style draws the chosen tab raised, its frame reaching
// that edge, and the others lowered below it, so the strips of tabs drawn alike are equal and
// the chosen one's differs; a greyed tab's text is lighter than an enabled one's.
//
//   const QImage shot = bar.grab().toImage();
//   EXPECT_EQ(tt_test::TabTop(shot, bar, 0), tt_test::TabTop(shot, bar, 1));

#include <QImage>
#include <QTabBar>

namespace tt_test {

inline QImage TabTop(const QImage& shot, const QTabBar& bar, int index) {
  const QRect tab = bar.tabRect(index);
  const qreal ratio = shot.devicePixelRatio();
  const QRect strip(QPoint(tab.center().x() - 4, tab.top()) * ratio, QSize(8, 4) * ratio);
  return shot.copy(strip).convertToFormat(QImage::Format_RGB32);
}

// The darkest colour inside the tab's frame: its text's, where the tab has no picture.
inline QRgb TabTextColor(const QImage& shot, const QTabBar& bar, int index) {
  const qreal ratio = shot.devicePixelRatio();
  const QRect tab = bar.tabRect(index).adjusted(4, 4, -4, -4);
  const QRect inner(tab.topLeft() * ratio, tab.size() * ratio);
  QRgb darkest = qRgb(255, 255, 255);
  for (int y = inner.top(); y <= inner.bottom(); ++y)
    for (int x = inner.left(); x <= inner.right(); ++x)
      if (qGray(shot.pixel(x, y)) < qGray(darkest))
        darkest = shot.pixel(x, y);
  return darkest;
}

} // namespace tt_test
