/*
 * Puts questions to the Qt task dialog, answers them with keys and clicks, and checks both the
 * returned choice and what is written back to the caller. The modal tests first queue an action
 * with WhenTheDialogShows and then call ShowTaskDialogEx, whose event loop runs that action while
 * the dialog is up. That order is essential, because the call comes back only after the dialog has
 * been answered. Tests that look only at the built widget construct TTaskDialog straight from a
 * TTaskDialogRequest and need no event loop. The fixture puts the dialog service in place around
 * each test and hands the earlier one back.
 */
#include "Base/TaskDialogForm.h"

#include "Base/DialogParams.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The task dialogs as the service shows them, for the length of a test.
class TaskDialogForm : public ::testing::Test {
 protected:
  void SetUp() override { fPrevious = InstallTaskDialogForms(); }
  void TearDown() override { SetTaskDialogService(std::move(fPrevious)); }

 private:
  std::unique_ptr<ITaskDialogService> fPrevious;
};

// Runs `act` on the task dialog once it is up; a dialog that never shows fails the test
// (and is closed by its cancel choice so the test does not hang).
void WhenTheDialogShows(std::function<void(TTaskDialog&)> act) {
  // A zero timer does not fire here but when an event loop next runs, which is the one inside the
  // modal call that follows. So this must be called before the dialog is shown, once for each
  // showing. `act` is moved into the lambda because the parameter is gone by then; whatever the
  // caller's own lambda captures by reference has to live until the modal call returns.
  QTimer::singleShot(0, [act = std::move(act)] {
    TTaskDialog* dialog = nullptr;
    // The dialog is created inside the call under test, so no pointer to it is at hand and it is
    // searched for among the top-level widgets. Hidden dialogs are passed over, and of several
    // visible ones the last found is used.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<TTaskDialog*>(w); d != nullptr && d->isVisible())
        dialog = d;
    // A fatal assertion leaves only this lambda, which is enough to keep `act` from being run on a
    // null dialog.
    ASSERT_NE(dialog, nullptr);
    act(*dialog);
  });
}

} // namespace

TEST_F(TaskDialogForm, EnterTakesTheDefaultAndEscTheCancelChoice) {
  struct TCase {
    std::vector<int32_t> Buttons;
    int32_t Default;
    Qt::Key Key;
    int32_t Expected;
  };
  // With mrNone as the default, Enter takes the first button of the list: mrYes in the first row,
  // mrRetry in the fifth. Esc looks for a choice that means refusal, so it gives mrCancel where
  // there is one, otherwise mrNo or mrClose, and a lone mrOk serves as its own cancel choice.
  const TCase cases[] = {
      {{mrYes, mrNo, mrCancel}, mrNone, Qt::Key_Return, mrYes},
      {{mrYes, mrNo, mrCancel}, mrNo, Qt::Key_Return, mrNo},
      {{mrYes, mrNo, mrCancel}, mrNone, Qt::Key_Escape, mrCancel},
      {{mrYes, mrNo}, mrNone, Qt::Key_Escape, mrNo},
      {{mrRetry, mrClose}, mrNone, Qt::Key_Return, mrRetry},
      {{mrRetry, mrClose}, mrNone, Qt::Key_Escape, mrClose},
      {{mrOk}, mrNone, Qt::Key_Escape, mrOk},
  };
  for (const TCase& c : cases) {
    WhenTheDialogShows([&](TTaskDialog& dialog) { QTest::keyClick(&dialog, c.Key); });
    EXPECT_EQ(ShowTaskDialogEx(nullptr, "Caption", "Body", c.Buttons, {}, "Instruction", {},
                               zoConfirmation, nullptr, 0, c.Default),
              c.Expected)
        << int(c.Key) << " default " << c.Default;
  }
}

TEST_F(TaskDialogForm, WithoutACancelChoiceEscAndTheCloseBoxDoNothing) {
  WhenTheDialogShows([](TTaskDialog& dialog) {
    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // Neither Retry nor Abort counts as a cancel choice, so only a click on a button can end this
    // dialog. Without this line the modal call would not return.
    dialog.Button(mrRetry)->click();
  });
  EXPECT_EQ(ShowTaskDialogEx(nullptr, "C", "Body", {mrRetry, mrAbort}, {}, {}, {}, zoError, nullptr,
                             0, mrNone),
            mrRetry);
}

TEST_F(TaskDialogForm, CtrlCCopiesWhatTheDialogShows) {
  QString copied;
  WhenTheDialogShows([&](TTaskDialog& dialog) {
    // Emptied first, so that text left by something else cannot pass for the dialog's copy.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&dialog, Qt::Key_C, Qt::ControlModifier);
    copied = QGuiApplication::clipboard()->text();
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  ShowTaskDialogEx(nullptr, "Orders", "Saved to /tmp/config.xml", {mrOk, mrCancel}, {},
                   "The list was saved", {}, zoInformation, nullptr, 0, mrNone);
  // The texts as shown (the path kept whole), the buttons by their captions.
  const QString separator(27, QLatin1Char('-'));
  // The layout is exact down to the blank lines: a rule of 27 dashes, caption, instruction, an
  // empty line, the body, two empty lines, a second rule, and the buttons. Three spaces follow
  // every caption, the last one included. On failure the line breaks are printed as bars to keep
  // the message on one line.
  EXPECT_EQ(copied, separator + "\nOrders\nThe list was saved\n\nSaved to /tmp/config.xml\n\n\n" +
                        separator + "\nOK   Cancel   ")
      << QString(copied).replace("\n", "|").toStdString();
}

TEST_F(TaskDialogForm, TheCheckBoxIsResetBeforeAndReportedAfter) {
  for (const bool tick : {false, true}) {
    // Starts as true on purpose: the check inside the action then proves that the variable was
    // cleared before the user saw the dialog, not merely left alone.
    bool state = true;
    WhenTheDialogShows([&](TTaskDialog& dialog) {
      ASSERT_NE(dialog.CheckBox(), nullptr);
      EXPECT_FALSE(state);
      EXPECT_FALSE(dialog.CheckBox()->isChecked());
      if (tick)
        QTest::keyClick(dialog.CheckBox(), Qt::Key_Space);
      QTest::keyClick(&dialog, Qt::Key_Return);
    });
    EXPECT_EQ(ShowTaskDialogEx(nullptr, "C", "Body", {mrYes, mrNo}, {}, {}, {}, zoConfirmation,
                               &state, 0, mrNone),
              mrYes);
    EXPECT_EQ(state, tick);
  }
}

TEST_F(TaskDialogForm, ADoubleConfirmationKeepsOkDisabledUntilTicked) {
  // Runs once with no variable to report to and once with one, since the box has to be there in
  // both cases. The cast is needed because a bare nullptr beside a bool* gives the list no common
  // element type.
  for (bool* pointer : {static_cast<bool*>(nullptr), new bool(true)}) {
    WhenTheDialogShows([](TTaskDialog& dialog) {
      QPushButton* ok = dialog.Button(mrOk);
      ASSERT_NE(ok, nullptr);
      EXPECT_FALSE(ok->isEnabled());
      QTest::keyClick(&dialog, Qt::Key_Return); // ignored while OK is disabled
      EXPECT_TRUE(dialog.isVisible());
      dialog.CheckBox()->setChecked(true);
      EXPECT_TRUE(ok->isEnabled());
      // Unticking again shows that OK follows the box in both directions and is not just unlocked
      // once.
      dialog.CheckBox()->setChecked(false);
      EXPECT_FALSE(ok->isEnabled());
      dialog.CheckBox()->setChecked(true);
      QTest::keyClick(&dialog, Qt::Key_Return);
    });
    EXPECT_EQ(ShowTaskDialogEx(nullptr, "C", "Delete all?", {mrOk, mrCancel}, {}, {}, {},
                               zoDoubleConfirm, pointer, 0, mrNone),
              mrOk);
    if (pointer != nullptr) {
      EXPECT_TRUE(*pointer);
    }
    // Deleting the null pointer of the first round does nothing, so both rounds can share this
    // line.
    delete pointer;
  }
}

TEST_F(TaskDialogForm, OkWritesTheParametersBackAndCancelDoesNot) {
  for (const int32_t answer : {mrOk, mrCancel}) {
    QString text = "old";
    WhenTheDialogShows([&](TTaskDialog& dialog) {
      auto* edit = dialog.findChild<QLineEdit*>();
      ASSERT_NE(edit, nullptr);
      EXPECT_EQ(edit->text(), "old");
      // With the old text selected, the keys replace it; otherwise the result could be a mixture
      // of "old" and "typed".
      edit->selectAll();
      QTest::keyClicks(edit, "typed");
      dialog.Button(answer)->click();
    });
    EXPECT_EQ(ShowTaskDialogEx(nullptr, "C", "Name", {mrOk, mrCancel}, {},
                               std::make_unique<TdpEdit>(&text, true, 64, false), nullptr, {}, {},
                               zoCustom, nullptr, 0, mrNone),
              answer);
    EXPECT_EQ(text, answer == mrOk ? "typed" : "old");
  }
}

TEST_F(TaskDialogForm, MoreOptionsOpenBelowTheContentAndWriteBack) {
  for (const int32_t answer : {mrOk, mrCancel}) {
    bool option = false;
    WhenTheDialogShows([&](TTaskDialog& dialog) {
      ASSERT_NE(dialog.MoreButton(), nullptr);
      // The button stands where the check box would.
      EXPECT_EQ(dialog.CheckBox(), nullptr);
      EXPECT_EQ(dialog.MoreButton()->text(), "More options");
      EXPECT_FALSE(dialog.MoreArea()->isVisible());
      // Height and button position are taken while the area is still closed, as the base for the
      // comparisons below. With an area 30 pixels high, for example, the dialog has to grow by 46
      // and the OK button has to sit 46 lower.
      const int closedHeight = dialog.height();
      const int buttonTop = dialog.Button(mrOk)->mapTo(&dialog, QPoint()).y();
      QTest::mouseClick(dialog.MoreButton(), Qt::LeftButton);
      EXPECT_TRUE(dialog.MoreOpen());
      EXPECT_TRUE(dialog.MoreArea()->isVisible());
      EXPECT_EQ(dialog.MoreButton()->text(), "Less options");
      // Grown by the area and a margin; the buttons moved down by as much.
      const int grown = dialog.height() - closedHeight;
      EXPECT_EQ(grown, dialog.MoreArea()->height() + 16);
      EXPECT_EQ(dialog.Button(mrOk)->mapTo(&dialog, QPoint()).y(), buttonTop + grown);
      // The area lies inside the content, above the buttons.
      const QRect area(dialog.MoreArea()->mapTo(&dialog, QPoint()), dialog.MoreArea()->size());
      // QRect::bottom() is the last row inside the rectangle, top + height - 1, so an area that
      // ends right where the buttons begin still passes.
      EXPECT_LE(area.bottom(), buttonTop + grown);
      EXPECT_TRUE(dialog.CopyText().contains("Keep the order"));
      auto* box = dialog.MoreArea()->findChild<QCheckBox*>();
      ASSERT_NE(box, nullptr);
      box->setChecked(true);
      QTest::mouseClick(dialog.MoreButton(), Qt::LeftButton);
      EXPECT_FALSE(dialog.MoreArea()->isVisible());
      EXPECT_EQ(dialog.height(), closedHeight);
      dialog.Button(answer)->click();
    });
    EXPECT_EQ(ShowTaskDialogEx(nullptr, "C", "Send the order?", {mrOk, mrCancel}, {}, nullptr,
                               std::make_unique<TdpCheckbox>("Keep the order", &option), {}, {},
                               zoConfirmation, nullptr, 0, mrNone),
              answer);
    // Ticked while open, then closed again: still written back, but only on OK.
    EXPECT_EQ(option, answer == mrOk);
  }
}

TEST_F(TaskDialogForm, IconsByKindAndAGivenPicture) {
  struct TCase {
    TMsgDlgTypeEx Kind;
    bool GivenPicture;
    bool HasIcon;
  };
  const TCase cases[] = {{zoCustom, false, false},      {zoWarning, false, true},
                         {zoError, false, true},        {zoInformation, false, true},
                         {zoConfirmation, false, true}, {zoDoubleConfirm, false, true},
                         {zoCustom, true, true}};
  QImage red(8, 8, QImage::Format_ARGB32);
  red.fill(Qt::red);
  // The picture is handed over as encoded PNG bytes, so it is written into memory here. PNG keeps
  // colours exactly, which lets the centre pixel be compared with pure red later.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  red.save(&buffer, "PNG");
  QImage previous;
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Kind));
    TTaskDialogRequest request;
    request.MainInstruction = "Instruction";
    request.Kind = c.Kind;
    request.Buttons = {mrOk};
    if (c.GivenPicture)
      request.IconImage = png;
    TTaskDialog dialog(request);
    // The icon label exists for every kind; a kind without an icon is recognised by its null
    // pixmap.
    ASSERT_EQ(!dialog.IconImage()->pixmap().isNull(), c.HasIcon);
    if (!c.HasIcon)
      continue;
    const QImage image = dialog.IconImage()->pixmap().toImage();
    // Each kind its own picture (a double confirmation shares the warning's).
    if (c.Kind != zoDoubleConfirm) {
      EXPECT_NE(image, previous);
    }
    if (c.GivenPicture) {
      EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::red));
    }
    // Holds the icon of the row before, so each picture is compared with its neighbour in the
    // table, and the order of the rows matters. The double confirmation is skipped above because
    // the given picture, not the warning, follows it and the warning's picture comes back there.
    previous = image;
  }
}

TEST_F(TaskDialogForm, AHelpContextShowsTheF1HintUnderlinedUnderTheMouse) {
  TTaskDialogRequest request;
  request.MainInstruction = "Instruction";
  request.Buttons = {mrOk};
  request.HelpContext = 5;
  TTaskDialog dialog(request);
  ASSERT_NE(dialog.FootnoteText(), nullptr);
  EXPECT_EQ(dialog.FootnoteText()->text(), "Press F1 for help");
  EXPECT_EQ(dialog.FootnoteText()->cursor().shape(), Qt::PointingHandCursor);
  // The dialog is never shown here, so no real mouse can reach the label; the enter and leave
  // events are sent to it directly.
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(dialog.FootnoteText(), &enter);
  EXPECT_TRUE(dialog.FootnoteText()->font().underline());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(dialog.FootnoteText(), &leave);
  EXPECT_FALSE(dialog.FootnoteText()->font().underline());
  EXPECT_TRUE(dialog.CopyText().contains("Press F1 for help\n"));

  // Without a help context and a footnote there is no footnote at all.
  request.HelpContext = 0;
  // The same request is used again with only the help context changed, so a difference in height
  // comes from the footnote.
  TTaskDialog plain(request);
  EXPECT_EQ(plain.FootnoteText(), nullptr);
  EXPECT_LT(plain.height(), dialog.height());
}

TEST_F(TaskDialogForm, ACustomizerSetsTheSizeTheFontsAndTheFill) {
  TdpCustomizer customizer(520, 0);
  // Read as alpha, red, green, blue: FF opaque, then FF, F0, C0. The last check reads it back
  // through QColor::fromRgba in the same order.
  customizer.Color = 0xFFFFF0C0;
  customizer.BodyTextFont = std::make_unique<TFontCustomizer>(fsItalic, 14);
  TTaskDialogRequest request;
  request.MainInstruction = "Instruction";
  request.Text = QString("A body in a larger italic font that wraps. ").repeated(12);
  request.Buttons = {mrOk, mrCancel};
  // Built before the customizer is set, which makes it the yardstick for the width. The request
  // takes the customizer by plain address, so the customizer is declared ahead of both dialogs and
  // outlives them.
  TTaskDialog plain(request);
  request.MoreParam = &customizer;
  TTaskDialog dialog(request);
  // The customizer's width is the room the texts wrap in.
  EXPECT_GT(dialog.width(), plain.width());
  EXPECT_LE(dialog.width(), 520);
  // A customizer is no more-options parameter.
  EXPECT_EQ(dialog.MoreButton(), nullptr);
  ASSERT_NE(dialog.BodyEdit(), nullptr);
  EXPECT_TRUE(dialog.BodyEdit()->font().italic());
  EXPECT_DOUBLE_EQ(dialog.BodyEdit()->font().pointSizeF(), 14);
  const QImage shot = dialog.grab().toImage();
  // A point close to the corner shows the fill and not a text.
  EXPECT_EQ(shot.pixelColor(4, 4), QColor::fromRgba(0xFFFFF0C0));
}

// A window that goes while its question is open (the program closing under an error
// report) takes the dialog with it: the question ends with its cancel choice, and what the
// caller's parameters read afterwards is what the dialog held.
TEST_F(TaskDialogForm, AParentThatGoesUnderTheQuestionEndsItWithTheCancelChoice) {
  // Created with new and not held by the test, because the action below deletes it while the
  // question is still open.
  auto* parent = new QWidget;
  parent->show();
  QString text = "old";
  WhenTheDialogShows([&](TTaskDialog& dialog) {
    auto* edit = dialog.findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "typed");
    // Must stay the last statement: the dialog goes with its parent, so the reference is no longer
    // valid after this.
    delete parent;
  });
  EXPECT_EQ(ShowTaskDialogEx(parent, "C", "Name", {mrOk, mrCancel}, {},
                             std::make_unique<TdpEdit>(&text, true, 64, false), nullptr, {}, {},
                             zoCustom, nullptr, 0, mrNone),
            mrCancel);
  EXPECT_EQ(text, "old");
}
