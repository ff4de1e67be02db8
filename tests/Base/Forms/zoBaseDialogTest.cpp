/*
 * Checks where dialogs open, what they remember of their place, and how they answer keys, owners
 * and translation. The fixture registers a main window of known geometry and loads an empty
 * settings document before each test, so expected coordinates can be worked out by hand and one
 * test's stored places do not reach the next. Both helper dialogs are 400 by 200; TdlgKept also
 * asks for its position to be kept.
 */
#include "Base/zoBaseDialog.h"

#include "Base/zoBaseOkCancelDialog.h"
#include "Base/zoDialogPositions.h"
#include "Platform/Rtl/Xml.h"
#include "Platform/Ui/QtServices.h"
#include "libraries/TarvoControls/Source/TarvoForms.h"

#include <QApplication>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

class TdlgKept : public TdlgBaseOkCancel {
  Q_OBJECT
 public:
  explicit TdlgKept(QWidget* parent = nullptr) : TdlgBaseOkCancel(parent) { resize(400, 200); }
  bool KeepsPosition() const override { return true; }
};

class TdlgPlain : public TdlgBase {
  Q_OBJECT
 public:
  TdlgPlain() { resize(400, 200); }
};

// A main window at 100..900 across, 100..500 down, and an empty position store.
class DialogForms : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallQtServices();
    fMain = std::make_unique<QWidget>();
    fMain->setGeometry(100, 100, 800, 400);
    fMain->show();
    SetMainForm(fMain.get());
    TXmlDocument none(QStringLiteral("settings"));
    LoadDialogsSettings(none.DocumentElement());
  }
  void TearDown() override {
    // The main form is unregistered before the window is destroyed, so the registration never
    // points to a dead widget.
    SetMainForm(nullptr);
    fMain.reset();
  }

  std::unique_ptr<QWidget> fMain;
};

} // namespace

TEST_F(DialogForms, OpensOverTheMainWindowAndCascadesCopies) {
  TdlgPlain plain;
  EXPECT_EQ(plain.PopupParent(), fMain.get());
  plain.show();
  // Centred frame on frame: the window system may draw a frame around both.
  const QRect mainFrame = fMain->frameGeometry();
  const QRect frame = plain.frameGeometry();
  // QRect::right() is left + width - 1, hence the + 1. Without window frames this is (100 + 899 +
  // 1 - 400) / 2 = 300.
  EXPECT_EQ(frame.left(), (mainFrame.left() + mainFrame.right() + 1 - frame.width()) / 2);
  EXPECT_EQ(plain.geometry().topLeft(), QPoint(300, 200));
  EXPECT_EQ(plain.Position, poDesigned);
  plain.hide();

  TdlgKept first;
  first.show();
  EXPECT_EQ(first.geometry().topLeft(), QPoint(300, 200));
  TdlgKept second;
  second.show();
  // Each further copy opens 24 pixels right of and below the one before: 300 + 24 = 324 and 200 +
  // 24 = 224, then 348 and 248. The earlier copies have to stay open for this, so all three live
  // to the end of the test.
  EXPECT_EQ(second.geometry().topLeft(), QPoint(324, 224));
  TdlgKept third;
  third.show();
  EXPECT_EQ(third.geometry().topLeft(), QPoint(348, 248));
}

TEST_F(DialogForms, ReopensWhereItWasClosedAndStoresOnlyTheSizeWhenCentred) {
  QPoint centred;
  {
    TdlgKept dialog;
    dialog.show();
    centred = dialog.pos();
    dialog.move(40, 60);
    // Closing with Cancel stores the place as well; the next dialog of the class opens at (40,
    // 60).
    dialog.Cancel()->click();
    EXPECT_FALSE(dialog.isVisible());
  }
  TXmlDocument settings(QStringLiteral("settings"));
  {
    TdlgKept dialog;
    dialog.show();
    EXPECT_EQ(dialog.pos(), QPoint(40, 60));
    SaveOpenDialogs(settings.DocumentElement());
    const TXmlNode node = DialogSettingsNode(dialog, false);
    ASSERT_TRUE(node);
    EXPECT_EQ(node.Attribute(QStringLiteral("Name")), QStringLiteral("TdlgKept"));
    EXPECT_EQ(node.Attribute(QStringLiteral("x")), QStringLiteral("40"));
    EXPECT_EQ(node.Attribute(QStringLiteral("w")), QStringLiteral("400"));
    // The horizontal centre of the main window: 100 + 800 / 2 = 500.
    EXPECT_EQ(node.Attribute(QStringLiteral("mainX")), QStringLiteral("500"));
    // Back to the centre, then closed: the place goes, the size stays.
    dialog.move(centred);
    dialog.Ok()->click();
    // The node was fetched before the dialog closed and shows the change without being fetched
    // again, so it stands for the live store and is no snapshot.
    EXPECT_FALSE(node.HasAttribute(QStringLiteral("x")));
    EXPECT_FALSE(node.HasAttribute(QStringLiteral("y")));
    EXPECT_EQ(node.Attribute(QStringLiteral("h")), QStringLiteral("200"));
  }
  const TXmlNode saved = settings.DocumentElement().Child(QStringLiteral("Dialogs")).FirstChild();
  // SaveOpenDialogs ran while the dialog was still at (40, 60), so the saved document keeps that x
  // although the live store has dropped it since.
  EXPECT_EQ(saved.Attribute(QStringLiteral("x")), QStringLiteral("40"));
  TdlgKept again;
  again.show();
  EXPECT_EQ(again.pos(), centred);
}

TEST_F(DialogForms, EnterAndEscape) {
  struct Case {
    Qt::Key key;
    TModalResult result;
  };
  for (const Case c :
       {Case{Qt::Key_Return, mrOk}, Case{Qt::Key_Enter, mrOk}, Case{Qt::Key_Escape, mrCancel}}) {
    SCOPED_TRACE(int(c.key));
    TdlgKept dialog;
    // Queued before ShowModal, which blocks until the key closes the dialog. Naming the dialog as
    // context drops the call if the dialog is gone first.
    QTimer::singleShot(0, &dialog, [&] { QTest::keyClick(&dialog, c.key); });
    EXPECT_EQ(dialog.ShowModal(), c.result);
    EXPECT_EQ(dialog.ModalResult(), c.result);
  }
  TdlgKept dialog;
  EXPECT_EQ(dialog.Ok()->geometry(), QRect(156, 112, 75, 25));
  EXPECT_EQ(dialog.Cancel()->geometry(), QRect(244, 112, 75, 25));
}

TEST_F(DialogForms, PopupParent) {
  TdlgPlain dialog;
  // A dialog cannot be its own owner; the main window remains in that role.
  dialog.SetPopupParent(&dialog);
  EXPECT_EQ(dialog.PopupParent(), fMain.get());
  QWidget other;
  dialog.SetPopupParent(&other);
  EXPECT_EQ(dialog.PopupParent(), &other);
  // Giving a Qt widget a new parent can turn it into an embedded child, so it is checked to be a
  // window still after each change.
  EXPECT_TRUE(dialog.isWindow());
  dialog.SetPopupParent(nullptr);
  EXPECT_EQ(dialog.PopupParent(), nullptr);
  EXPECT_TRUE(dialog.isWindow());

  // A dialog opened from a modal one belongs to it.
  TdlgKept modal;
  QPointer<QWidget> nestedParent;
  QTimer::singleShot(0, &modal, [&] {
    TdlgPlain nested;
    // Copied out because `nested` is gone when the lambda ends, while the check comes after the
    // modal loop.
    nestedParent = nested.PopupParent();
    modal.reject();
  });
  modal.ShowModal();
  EXPECT_EQ(nestedParent.data(), &modal);
}

TEST_F(DialogForms, RadioGroupItemIndex) {
  TdlgPlain dialog;
  auto* group = new QGroupBox(&dialog);
  std::vector<QRadioButton*> buttons;
  buttons.reserve(4);
  for (int i = 0; i < 4; ++i)
    buttons.push_back(new QRadioButton(group));
  buttons[1]->setEnabled(false);
  buttons[3]->setEnabled(false);
  struct Case {
    int index;
    bool onlyEnabled;
    int checked;
  };
  // Buttons 0 and 2 are enabled, 1 and 3 are not. A disabled button can be picked when onlyEnabled
  // is false, as in {1, false, 1}. An index that is refused or out of range, such as 3 with
  // onlyEnabled or 5 without it, ends on button 2, the last enabled one.
  const Case cases[] = {{0, false, 0}, {1, false, 1}, {1, true, 2}, {3, true, 2},
                        {5, false, 2}, {-1, true, 2}, {2, true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // Every row starts from button 0, so an expected 2 cannot be left over from the row before.
    buttons[0]->setChecked(true);
    dialog.SetRadioGroupItemIndex(group, c.index, c.onlyEnabled);
    EXPECT_TRUE(buttons[std::size_t(c.checked)]->isChecked());
  }
}

// A dialog translated as it is made keeps the texts it showed since: showing it translates
// it no second time. One that did not translate itself is translated when first shown.
TEST_F(DialogForms, AFormIsTranslatedOnce) {
  class TdlgCounting : public TdlgBase {
   public:
    explicit TdlgCounting(bool translateNow) {
      if (translateNow)
        Localize();
    }
    void Localize() override {
      ++Translations;
      TdlgBase::Localize();
    }
    int Translations = 0;
  };
  for (const bool translateNow : {true, false}) {
    SCOPED_TRACE(translateNow);
    TdlgCounting dialog(translateNow);
    dialog.show();
    dialog.hide();
    dialog.show();
    EXPECT_EQ(dialog.Translations, 1);
    dialog.hide();
  }
}

#include "zoBaseDialogTest.moc"
