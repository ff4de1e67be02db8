// The quotes and order-book setup pages driven through their controls with QTest: the mode
// buttons and the options they allow, the picture of the chosen look, the changes told to
// the dialog, and the depth edit kept to 1..20 as the user types.

#include "Core/Browse/zoBaseDisplayFrame.h"
#include "Core/Browse/zoDisplaySetupDialog.h"
#include "Core/Quotes/zoOrderbookSetupFrame.h"
#include "Platform/Ui/QtServices.h"
#include "libraries/TarvoControls/Source/TarvoNumberEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The dialog's side: counts the changes the page tells.
class TCountingSheets : public ITarvoPropertySheets {
 public:
  void AddSheet(const QString&, int, QWidget*) override {}
  void Changed() override { ++Changes; }
  int Changes = 0;
};

class QuoteSetupPage : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallQtServices();
    fPage.SetSheets(&fSheets);
    fPage.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fPage));
  }

  // A click on a check box's box (its middle may lie beyond its text).
  static void Tick(QCheckBox* box) {
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
  }
  // The picture shown, as an image (null when none).
  QImage Preview() const { return fPage.ModePreview->pixmap().toImage(); }

  TCountingSheets fSheets;
  TfrSetupOrderbook fPage;
};

TEST_F(QuoteSetupPage, TheModeDecidesTheOptionsAndThePicture) {
  // No mode checked: no picture.
  fPage.SetDisplayModeIndex(-1);
  EXPECT_EQ(fPage.DisplayModeIndex(), -1);
  fPage.UpdatePreview();
  EXPECT_TRUE(Preview().isNull());
  EXPECT_TRUE(fPage.PreviewName().isEmpty());

  QTest::mouseClick(fPage.ClassicMode, Qt::LeftButton);
  EXPECT_EQ(fPage.DisplayModeIndex(), 0);
  EXPECT_EQ(fPage.PreviewName(), QStringLiteral("quotes000"));
  const QImage classic = Preview();
  EXPECT_FALSE(classic.isNull());
  Tick(fPage.ShowSellFirst);
  Tick(fPage.KeepDepth);
  EXPECT_EQ(fPage.PreviewName(), QStringLiteral("quotes010"));
  EXPECT_NE(Preview(), classic);

  // Every picture of the ten exists and differs from the others.
  std::vector<QImage> seen;
  for (int mode = 0; mode < 3; ++mode)
    for (int top = 0; top < 2; ++top)
      for (int hilight = 0; hilight < 2; ++hilight) {
        if (mode == 1 && top == 1)
          continue;
        fPage.SetDisplayModeIndex(mode);
        fPage.ShowSellFirst->setChecked(top == 1);
        fPage.AreaHilight->setChecked(hilight == 1);
        fPage.UpdatePreview();
        const QImage picture = Preview();
        ASSERT_FALSE(picture.isNull()) << fPage.PreviewName().toStdString();
        for (const QImage& other : seen)
          EXPECT_NE(picture, other) << fPage.PreviewName().toStdString();
        seen.push_back(picture);
      }
  EXPECT_EQ(seen.size(), 10u);

  // The alternative layout has no top side and no fillers: both cleared and disabled.
  fPage.SetDisplayModeIndex(0);
  fPage.ShowSellFirst->setEnabled(true);
  fPage.ShowSellFirst->setChecked(true);
  fPage.KeepDepth->setChecked(true);
  fPage.AreaHilight->setChecked(true);
  const int before = fSheets.Changes;
  QTest::mouseClick(fPage.AlternativeMode, Qt::LeftButton);
  EXPECT_EQ(fSheets.Changes, before + 1);
  EXPECT_FALSE(fPage.ShowSellFirst->isChecked());
  EXPECT_FALSE(fPage.ShowSellFirst->isEnabled());
  EXPECT_FALSE(fPage.KeepDepth->isChecked());
  EXPECT_FALSE(fPage.KeepDepth->isEnabled());
  EXPECT_EQ(fPage.PreviewName(), QStringLiteral("quotes101"));
  QTest::mouseClick(fPage.SimpleMode, Qt::LeftButton);
  EXPECT_TRUE(fPage.ShowSellFirst->isEnabled());
  EXPECT_TRUE(fPage.KeepDepth->isEnabled());

  // Keeping the best quotes in view is a change the picture does not show.
  const QImage shown = Preview();
  const int changes = fSheets.Changes;
  Tick(fPage.ShowBest);
  EXPECT_EQ(fSheets.Changes, changes + 1);
  EXPECT_EQ(Preview(), shown);
  Tick(fPage.AreaHilight);
  EXPECT_EQ(fSheets.Changes, changes + 2);
  EXPECT_NE(Preview(), shown);
}

TEST_F(QuoteSetupPage, TheDepthEditKeepsToOneToTwenty) {
  EXPECT_TRUE(fPage.DefaultDepth->isChecked());
  EXPECT_FALSE(fPage.DepthValue->isEnabled());
  QTest::mouseClick(fPage.Specify, Qt::LeftButton);
  EXPECT_TRUE(fPage.DepthValue->isEnabled());
  struct Case {
    const char* typed;
    int64_t depth;
  };
  const Case cases[] = {{"35", 20}, {"0", 1}, {"7", 7}, {"20", 20}, {"99", 20}, {"1", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    fPage.DepthValue->setFocus();
    fPage.DepthValue->selectAll();
    QTest::keyClick(fPage.DepthValue, Qt::Key_Delete);
    const int before = fSheets.Changes;
    QTest::keyClicks(fPage.DepthValue, QString::fromLatin1(c.typed));
    EXPECT_EQ(fPage.DepthValue->AsInteger(), c.depth);
    EXPECT_GT(fSheets.Changes, before);
  }
  EXPECT_LE(fPage.DepthValue->text().size(), 2);
  QTest::mouseClick(fPage.DefaultDepth, Qt::LeftButton);
  EXPECT_FALSE(fPage.DepthValue->isEnabled());
}

TEST_F(QuoteSetupPage, AStripsListFollowsItsCheckBox) {
  fPage.PriceIndex->addItems({QStringLiteral("Last"), QStringLiteral("Change")});
  EXPECT_FALSE(fPage.PriceIndex->isEnabled());
  const int before = fSheets.Changes;
  Tick(fPage.PriceInfo);
  EXPECT_TRUE(fPage.PriceIndex->isEnabled());
  EXPECT_FALSE(fPage.DepthIndex->isEnabled());
  Tick(fPage.DepthInfo);
  EXPECT_TRUE(fPage.DepthIndex->isEnabled());
  Tick(fPage.PriceInfo);
  EXPECT_FALSE(fPage.PriceIndex->isEnabled());
  EXPECT_EQ(fSheets.Changes, before + 3);
}

} // namespace
