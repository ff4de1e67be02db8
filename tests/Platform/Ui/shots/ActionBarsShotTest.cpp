// A small window whose menu and tool bar are bound to actions: icons from our strip, the
// short cuts shown in the menu, a disabled entry and a radio group.

#include "Platform/Rtl/Input.h"
#include "Platform/Ui/ActionLink.h"
#include "Platform/Ui/ActionUpdater.h"
#include "Platform/Ui/Actions.h"
#include "tests/support/Screenshot.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

struct Window {
  QMainWindow main;
  TActionList actions;
  InterfacePtr<TImageList> images = MakeInterface<TImageList>(TSize{16, 16});
  QToolBar* toolBar = main.addToolBar(QStringLiteral("Main"));
  QMenu* file = main.menuBar()->addMenu(QStringLiteral("&File"));
  bool canCopy = false;

  TCustomAction* Add(const QString& caption, TShortCut shortCut, int image) {
    auto* action = new TCustomAction(&actions);
    action->SetActionList(&actions);
    action->SetCaption(caption);
    action->SetShortCut(shortCut);
    action->SetImageIndex(image);
    action->OnExecute = [](TBasicAction*) {};
    return action;
  }

  Window() {
    images->AddStrip(QStringLiteral(TT_UI_TEST_DATA "/tools.png"));
    RegisterActionList(&main, &actions);
    TCustomAction* add = Add(QStringLiteral("&Add order"), VK_INSERT, 0);
    TCustomAction* copy = Add(QStringLiteral("&Copy"), scCtrl | 'C', 1);
    copy->OnUpdate = [this](TBasicAction* sender) {
      static_cast<TCustomAction*>(sender)->SetEnabled(canCopy);
    };
    TCustomAction* frame = Add(QStringLiteral("&Frame rows"), scCtrl | scShift | 'F', 2);
    TCustomAction* byPrice = Add(QStringLiteral("Sort by &price"), scNone, -1);
    TCustomAction* byTime = Add(QStringLiteral("Sort by &time"), scNone, -1);
    for (TCustomAction* sort : {byPrice, byTime}) {
      sort->SetGroupIndex(1);
      sort->SetAutoCheck(true);
    }
    byTime->SetChecked(true);
    for (TCustomAction* action : {add, copy, frame})
      toolBar->addAction(ActionLink::CreateAction(action, &main, images));
    for (TCustomAction* action : {add, copy, frame})
      file->addAction(ActionLink::CreateAction(action, file, images));
    file->addSeparator();
    for (TCustomAction* action : {byPrice, byTime})
      file->addAction(ActionLink::CreateAction(action, file, images));
    auto* label = new QLabel(QStringLiteral("Orders"));
    label->setAlignment(Qt::AlignCenter);
    main.setCentralWidget(label);
    main.setWindowTitle(QStringLiteral("Actions"));
    main.resize(320, 160);
    ActionUpdater::UpdateForm(&main);
  }

  QToolButton* Button(int index) const {
    return qobject_cast<QToolButton*>(toolBar->widgetForAction(toolBar->actions()[index]));
  }
};

bool Near(QRgb pixel, QRgb expected, int tolerance = 40) {
  return std::abs(qRed(pixel) - qRed(expected)) <= tolerance &&
         std::abs(qGreen(pixel) - qGreen(expected)) <= tolerance &&
         std::abs(qBlue(pixel) - qBlue(expected)) <= tolerance;
}

} // namespace

TEST(ActionBarsShot, ToolBarAndMenuShowTheActions) {
  Window w;
  const QImage shot = tt_test::Screenshot(w.main, QStringLiteral("action-bars"));
  ASSERT_FALSE(shot.isNull());
  const auto iconCentre = [&w](int index) {
    const QToolButton* button = w.Button(index);
    return QPoint(button->width() / 2, button->height() / 2);
  };
  // The plus of "Add order" in green, the frame of "Frame rows" in blue at its left edge.
  EXPECT_TRUE(Near(tt_test::PixelAt(shot, w.main, *w.Button(0), iconCentre(0)), qRgb(0, 160, 0)));
  EXPECT_TRUE(Near(tt_test::PixelAt(shot, w.main, *w.Button(2), iconCentre(2) - QPoint(5, 0)),
                   qRgb(0, 0, 200)));
  // "Copy" is disabled by its update: its cross is drawn greyed, not red.
  const QRgb cross = tt_test::PixelAt(shot, w.main, *w.Button(1), iconCentre(1));
  EXPECT_FALSE(Near(cross, qRgb(200, 0, 0))) << std::hex << cross;
  EXPECT_LT(std::abs(qRed(cross) - qGreen(cross)), 60) << std::hex << cross;

  // Copy becomes possible: the next update shows it.
  w.canCopy = true;
  ActionUpdater::UpdateForm(&w.main);
  const QImage enabled = tt_test::Screenshot(w.main, QStringLiteral("action-bars-copy-enabled"));
  EXPECT_TRUE(
      Near(tt_test::PixelAt(enabled, w.main, *w.Button(1), iconCentre(1)), qRgb(200, 0, 0)));

  // The menu with its short cuts and the radio group.
  w.file->popup(w.main.mapToGlobal(QPoint(10, 30)));
  const QImage menu = tt_test::Screenshot(*w.file, QStringLiteral("action-bars-menu"));
  EXPECT_FALSE(menu.isNull());
  EXPECT_GT(w.file->width(), 150);
  w.file->close();
}
