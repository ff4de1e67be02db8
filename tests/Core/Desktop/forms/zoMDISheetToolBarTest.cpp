// The sheets toolbar driven by a real desktop manager: buttons follow the sheets as they are
// added, renamed and deleted, after the host's back button; one is pressed; clicks switch.

#include "Core/Desktop/zoMDISheetToolBar.h"

#include "Platform/Ui/ImageList.h"
#include "tests/Core/Desktop/MDIFixture.h"

#include <QAction>
#include <QPixmap>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// Runs a TSheetToolBar against a real desktop manager and reads its buttons back after each change
// to the board. The host hands the toolbar out through SheetBar(), and the tests never tell the
// toolbar about a change themselves. Control also runs the other way, when a click on a button
// switches the board's active sheet. The expected number of buttons is the number of sheets less
// one.
class TToolBarHost : public TFakeHost {
 public:
  IMDISheetBar* SheetBar() override { return Toolbar; }
  bool ShowLayerCaptions() override { return Captions; }
  int GetSheetButtonsStart() override { return 1; }
  TSheetToolBar* Toolbar = nullptr;
  bool Captions = true;
};

class SheetToolBar : public ::testing::Test {
 protected:
  void SetUp() override {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkCyan);
    fImages.AddBitmap(QIcon(pixmap));
    fToolbar = std::make_unique<TSheetToolBar>(fHost, &fImages);
    fToolbar->addAction(QStringLiteral("Back"));
    // The host returns null from SheetBar() until this is set, so it comes before the manager is
    // made on that host.
    fHost.Toolbar = fToolbar.get();
    fManager = MakeManager(fHost);
    fToolbar->SetManager(fManager.get());
    fManager->Empty();
    fBoard = fManager->ActiveBoard();
  }
  // The manager goes first: the host keeps a plain pointer to the toolbar, which would dangle
  // while the manager is still alive.
  void TearDown() override {
    fManager.reset();
    fToolbar.reset();
  }

  // Reads the buttons in action order, so first() and last() are the two ends of the row; actions
  // shown by another kind of widget are passed over.
  QStringList Texts() const {
    QStringList texts;
    for (QAction* action : fToolbar->actions())
      if (auto* button = qobject_cast<QToolButton*>(fToolbar->widgetForAction(action)))
        texts << button->text();
    return texts;
  }

  TToolBarHost fHost;
  TImageList fImages;
  std::unique_ptr<TSheetToolBar> fToolbar;
  std::unique_ptr<TMDIManager> fManager;
  TMDIBoard* fBoard = nullptr;
};

TEST_F(SheetToolBar, ButtonsFollowTheSheets) {
  const int first = fBoard->Count();
  ASSERT_GE(first, 2);
  fBoard->Item(1)->SetCaption(QStringLiteral("Orders"));
  TMDILayer* two = fBoard->Append(QStringLiteral("Trades"), -1);
  TMDILayer* three = fBoard->Append(QString(40, QLatin1Char('q')), -1);
  EXPECT_EQ(fToolbar->ButtonCount(), fBoard->Count() - 1);
  ASSERT_NE(fToolbar->ButtonOf(two), nullptr);
  EXPECT_EQ(Texts().first(), "Back") << "the host's button stays first";
  // A caption of 40 letters is cut to 32 plus three dots on the button, while the hint checked at
  // the end keeps all 40.
  EXPECT_EQ(Texts().last(), QString(32, QLatin1Char('q')) + "...");
  EXPECT_EQ(fToolbar->ButtonOf(two)->toolTip(),
            QStringLiteral("Trades (Alt+%1)").arg(two->Index()));

  fBoard->SetActive(two->Index());
  EXPECT_TRUE(fToolbar->ButtonOf(two)->isChecked());
  EXPECT_FALSE(fToolbar->ButtonOf(fBoard->Item(1))->isChecked());
  fToolbar->ButtonOf(three)->click();
  EXPECT_EQ(fBoard->Active(), three->Index());
  EXPECT_FALSE(fToolbar->ButtonOf(two)->isChecked()) << "exactly one pressed";

  two->SetCaption(QStringLiteral("Deals"));
  EXPECT_EQ(fToolbar->ButtonOf(two)->text(), "Deals");
  fBoard->Delete(two->Index());
  EXPECT_EQ(fToolbar->ButtonCount(), fBoard->Count() - 1);
  EXPECT_FALSE(Texts().contains("Deals"));
  // The sheet after the deleted one moved up and its hint says so.
  EXPECT_EQ(fToolbar->ButtonOf(three)->toolTip(),
            QString(40, QLatin1Char('q')) + QStringLiteral(" (Alt+%1)").arg(three->Index()));
}

TEST_F(SheetToolBar, IconOnlyWithoutCaptions) {
  // Set before the sheets are added, so their buttons are made with captions off. Image 0 then
  // stands alone, while the sheet with image -1 has no icon to show and keeps its text.
  fHost.Captions = false;
  TMDILayer* withIcon = fBoard->Append(QStringLiteral("Icon"), 0);
  TMDILayer* without = fBoard->Append(QStringLiteral("Plain"), -1);
  EXPECT_EQ(fToolbar->ButtonOf(withIcon)->text(), "");
  EXPECT_FALSE(fToolbar->ButtonOf(withIcon)->icon().isNull());
  EXPECT_EQ(fToolbar->ButtonOf(without)->text(), "Plain");
  EXPECT_TRUE(fToolbar->ButtonOf(withIcon)->toolTip().startsWith("Icon"));
  EXPECT_GT(fToolbar->ContentWidth(), 4);
}

} // namespace
