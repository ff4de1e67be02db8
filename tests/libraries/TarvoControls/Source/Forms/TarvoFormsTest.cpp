/*
 * Shows a form under several placement modes beside a main window of known geometry and checks
 * where its frame lands, then sets and clears a form's popup parent. The fixture installs the Qt
 * services, registers its own widget as the main form before a test and withdraws it afterwards.
 * The placement cases read that widget's frame or the primary screen's work area for the expected
 * place, so they hold on any screen size.
 */
#include "libraries/TarvoControls/Source/TarvoForms.h"

#include "Platform/Ui/QtServices.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>
#include <memory>

namespace {

class TarvoForms : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallQtServices();
    fMain = std::make_unique<QWidget>();
    fMain->setGeometry(100, 100, 400, 300);
    SetMainForm(fMain.get());
  }
  // The registration goes before the widget, so the main form never refers to a destroyed one.
  void TearDown() override {
    SetMainForm(nullptr);
    fMain.reset();
  }

  static QRect WorkArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

  std::unique_ptr<QWidget> fMain;
};

} // namespace

TEST_F(TarvoForms, PlacedOnFirstShowByPosition) {
  struct Case {
    const char* what;
    TFormPosition position;
    bool mainVisible;
    QSize size;
  };
  const Case cases[] = {
      {"over the main window", poMainFormCenter, true, {200, 100}},
      {"main window hidden: its display", poMainFormCenter, false, {200, 100}},
      {"desktop centre", poDesktopCenter, true, {200, 100}},
      {"wider than the work area", poMainFormCenter, false, {WorkArea().width() + 100, 100}},
      {"left to the window system", poScreenCenter, true, {200, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fMain->setVisible(c.mainVisible);
    TTarvoForm form;
    form.Position = c.position;
    form.resize(c.size);
    // This place must survive the modes that leave placement to the window system.
    form.move(7, 9);
    form.show();
    const QRect frame = form.frameGeometry();
    const QRect main = fMain->frameGeometry();
    switch (c.position) {
    case poMainFormCenter:
      if (c.mainVisible) {
        // QRect::right() is left + width - 1, hence the + 1. Without frame margins: (100 + 499 + 1
        // - 200) / 2 = 200.
        EXPECT_EQ(frame.left(), (main.left() + main.right() + 1 - frame.width()) / 2);
        EXPECT_EQ(frame.top(), (main.top() + main.bottom() + 1 - frame.height()) / 2);
      } else if (frame.width() > WorkArea().width()) {
        // Plain centring would start 50 pixels left of the work area; the left edge wins.
        EXPECT_EQ(frame.left(), WorkArea().left());
      } else {
        EXPECT_EQ(frame.left(), (WorkArea().left() + WorkArea().right() + 1 - frame.width()) / 2);
      }
      // Centring on the main form uses the position up; poScreenCenter below is kept.
      EXPECT_EQ(form.Position, poDesigned);
      break;
    case poDesktopCenter:
      EXPECT_EQ(frame.left(), (WorkArea().left() + WorkArea().right() + 1 - frame.width()) / 2);
      break;
    default:
      EXPECT_EQ(form.pos(), QPoint(7, 9));
      EXPECT_EQ(form.Position, poScreenCenter);
    }
    // Later shows keep the place.
    form.hide();
    form.move(11, 13);
    form.show();
    EXPECT_EQ(form.pos(), QPoint(11, 13));
  }
}

TEST_F(TarvoForms, PopupParentIsTheQtParent) {
  TTarvoForm form;
  // A form cannot be its own popup parent: the call leaves none.
  form.SetPopupParent(&form);
  EXPECT_EQ(form.PopupParent(), nullptr);
  form.SetPopupParent(fMain.get());
  EXPECT_EQ(form.PopupParent(), fMain.get());
  // A Qt parent normally turns a widget into an embedded child, so the window flag has to survive
  // the change.
  EXPECT_TRUE(form.isWindow());
  EXPECT_FALSE(form.WindowsShutdown());
  form.SetPopupParent(nullptr);
  EXPECT_TRUE(form.isWindow());
}
