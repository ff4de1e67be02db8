// The find box: the pause after typing, the buttons following the owner's answer, its keys,
// its caption and its place over the grid.

#include "Core/Browse/zoSearcher.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

struct SearchBoxFixture : ::testing::Test {
  QWidget owner;
  TfmSearch box{&owner};
  int searches = 0;
  bool answer = true;
  std::vector<std::pair<bool, bool>> directions; // Backward, FromNext per search
  int hides = 0;

  SearchBoxFixture() {
    box.OnSearch = [this](TfmSearch& sender, bool& found) {
      EXPECT_FALSE(found);
      ++searches;
      directions.emplace_back(sender.Backward(), sender.FromNext());
      found = answer;
    };
    box.OnHide = [this](TfmSearch& sender) {
      EXPECT_FALSE(sender.Timer()->isActive());
      ++hides;
    };
    owner.resize(400, 300);
    owner.show();
  }
  void Key(int key) { QTest::keyClick(box.Edit(), Qt::Key(key)); }
};

TEST_F(SearchBoxFixture, TypingSearchesOnceAfterThePause) {
  box.Popup(100, 200);
  ASSERT_TRUE(box.isVisible());
  EXPECT_EQ(box.Timer()->interval(), 400);
  EXPECT_TRUE(box.Timer()->isSingleShot());
  QTest::keyClicks(box.Edit(), QStringLiteral("SBE"));
  QTest::qWait(250);
  QTest::keyClicks(box.Edit(), QStringLiteral("R"));
  // The last change restarted the pause: nothing yet 250 ms after it.
  QTest::qWait(250);
  EXPECT_EQ(searches, 0);
  QTRY_COMPARE_WITH_TIMEOUT(searches, 1, 1000);
  QTest::qWait(450);
  EXPECT_EQ(searches, 1);
  EXPECT_EQ(box.SearchText(), QStringLiteral("SBER"));
  EXPECT_EQ(directions.back(), std::make_pair(false, false));
  EXPECT_TRUE(box.FindBack()->isEnabled());
  EXPECT_TRUE(box.FindNext()->isEnabled());

  // Clearing the text starts no search and leaves the buttons.
  box.Edit()->clear();
  EXPECT_FALSE(box.Timer()->isActive());
  QTest::qWait(450);
  EXPECT_EQ(searches, 1);
  EXPECT_TRUE(box.FindNext()->isEnabled());
}

TEST_F(SearchBoxFixture, UpAndDownFollowTheButtons) {
  box.Popup(100, 200);
  box.SetSearchText(QStringLiteral("ab"));
  EXPECT_EQ(box.Edit()->cursorPosition(), 2);
  EXPECT_FALSE(box.Edit()->hasSelectedText());
  // Before any search both buttons are off: the keys do nothing, and are consumed.
  Key(Qt::Key_Down);
  Key(Qt::Key_Up);
  EXPECT_EQ(searches, 0);

  box.FindNext()->setEnabled(true);
  box.FindBack()->setEnabled(true);
  Key(Qt::Key_Down);
  Key(Qt::Key_Up);
  ASSERT_EQ(searches, 2);
  EXPECT_EQ(directions[0], std::make_pair(false, true));
  EXPECT_EQ(directions[1], std::make_pair(true, true));
  EXPECT_FALSE(box.Backward());
  EXPECT_FALSE(box.FromNext());

  // Nothing found: both buttons off, the keys do nothing again.
  answer = false;
  QTest::mouseClick(box.FindNext(), Qt::LeftButton);
  EXPECT_EQ(searches, 3);
  EXPECT_FALSE(box.FindBack()->isEnabled());
  EXPECT_FALSE(box.FindNext()->isEnabled());
  Key(Qt::Key_Down);
  Key(Qt::Key_Up);
  EXPECT_EQ(searches, 3);

  // The check box searches again from the current row while the box shows.
  box.StartsWith()->click();
  EXPECT_EQ(searches, 4);
  EXPECT_EQ(directions.back(), std::make_pair(false, false));
}

TEST_F(SearchBoxFixture, EnterSearchesOnlyWhenNoSearchRanSinceShown) {
  box.Popup(100, 200);
  box.SetSearchText(QStringLiteral("x"));
  Key(Qt::Key_Return);
  EXPECT_EQ(searches, 1);
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(hides, 1);

  box.Popup(100, 200);
  QTest::mouseClick(box.FindNext(), Qt::LeftButton);
  EXPECT_EQ(searches, 2);
  Key(Qt::Key_Enter);
  EXPECT_EQ(searches, 2);
  EXPECT_FALSE(box.isVisible());

  // Escape hides without searching; a pending pause is dropped.
  box.Popup(100, 200);
  QTest::keyClicks(box.Edit(), QStringLiteral("y"));
  EXPECT_TRUE(box.Timer()->isActive());
  Key(Qt::Key_Escape);
  EXPECT_FALSE(box.isVisible());
  EXPECT_FALSE(box.Timer()->isActive());
  QTest::qWait(450);
  EXPECT_EQ(searches, 2);
  EXPECT_EQ(hides, 3);
}

TEST_F(SearchBoxFixture, LeavingTheBoxHidesItAndEmptiesTheText) {
  box.Popup(100, 200);
  box.SetSearchText(QStringLiteral("abc"));
  QEvent deactivate(QEvent::WindowDeactivate);
  QCoreApplication::sendEvent(&box, &deactivate);
  EXPECT_FALSE(box.isVisible());
  EXPECT_TRUE(box.SearchText().isEmpty());
  EXPECT_EQ(searches, 0);
}

TEST_F(SearchBoxFixture, CaptionAndPlace) {
  EXPECT_EQ(box.windowTitle(), QStringLiteral("Search"));
  EXPECT_TRUE(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(box.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_TRUE(box.StartsWith()->isChecked());
  EXPECT_EQ(box.StartsWith()->text(), QStringLiteral("Text starts with"));
  box.SetPrompt(QStringLiteral("Price"));
  EXPECT_EQ(box.windowTitle(), QStringLiteral("Search \"Price\""));
  box.SetPrompt(QString());
  EXPECT_EQ(box.windowTitle(), QStringLiteral("Search"));

  box.Popup(150, 300);
  const QPoint editLeft = box.Edit()->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(editLeft.x(), 150);
  EXPECT_EQ(box.frameGeometry().bottom() + 1, 300 - 1);
  EXPECT_TRUE(box.Edit()->hasFocus() || QApplication::focusWidget() == box.Edit() ||
              box.focusWidget() == box.Edit());
}

} // namespace
