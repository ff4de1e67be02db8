/*
 * Exercises the window helper routines one by one: cursor and clipboard access, closing open
 * windows, filling and fitting controls, shortening text, drawing and colours. The cursor,
 * clipboard and task dialog services are global, so a test that replaces one keeps the previous
 * one and puts it back at the end. The tests on closing windows run real modal loops: zero-delay
 * timers are queued before exec() and fire inside the loop, where the walk is started, and results
 * are checked once the loops have returned. A time guard ends loops that a failed walk would leave
 * running.
 */
#include "Base/zoWindowUtils.h"

#include "Base/TaskDialogForm.h"
#include "Platform/Rtl/Clipboard.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/TarvoControls/Source/TarvoGrid.h"
#include "libraries/TarvoControls/Source/TarvoGridColumns.h"
#include "tests/support/FakeUiServices.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Holds the cursor in a plain field that starts as crDefault, which is the first "previous" cursor
// the test expects.
class TRecordingCursorService : public ICursorService {
 public:
  TCursor ScreenCursor() const override { return fCursor; }
  void SetScreenCursor(TCursor cursor) override { fCursor = cursor; }

 private:
  TCursor fCursor = crDefault;
};

// Keeps the text in memory, so the test neither reads nor changes the clipboard of the desktop it
// runs on.
class TMemoryClipboard : public IClipboard {
 public:
  QString Text() const override { return fText; }
  void SetText(const QString& text) override { fText = text; }

 private:
  QString fText;
};

// A modal dialog whose close box can be refused.
class TStubbornDialog : public QDialog {
 public:
  bool Refuse = false;

 protected:
  // An ignored close event leaves the dialog open and its exec() loop running, so whoever sets
  // Refuse has to clear it and end the dialog later.
  void closeEvent(QCloseEvent* event) override {
    if (Refuse)
      event->ignore();
    else
      QDialog::closeEvent(event);
  }
};

// Ends whatever modal window is still up after a while, so that a broken test fails instead
// of hanging; stopped when the test is done.
class THangGuard {
 public:
  THangGuard() {
    fTimer.setSingleShot(true);
    QObject::connect(&fTimer, &QTimer::timeout, [] {
      // Each turn has to take the active modal window down, or the loop would find the same one
      // again. That is why a task dialog is finished with an answer, a stubborn dialog loses its
      // refusal first, and a window that is no dialog is hidden.
      while (QWidget* window = QApplication::activeModalWidget()) {
        ADD_FAILURE() << "a modal window was left open: " << window->metaObject()->className();
        if (auto* task = qobject_cast<TTaskDialog*>(window))
          task->Finish(mrCancel);
        else if (auto* dialog = qobject_cast<QDialog*>(window)) {
          if (auto* stubborn = dynamic_cast<TStubbornDialog*>(dialog))
            stubborn->Refuse = false;
          dialog->reject();
        } else
          window->hide();
      }
    });
    fTimer.start(3000);
  }

 private:
  // Destroyed together with the guard, which stops a timeout that is still pending. The guard must
  // therefore be declared before the exec() it watches and live until that returns.
  QTimer fTimer;
};

// Installs the real task dialog forms for one test and hands the former service back afterwards.
class TaskDialogForms : public ::testing::Test {
 protected:
  void SetUp() override { fPrevious = InstallTaskDialogForms(); }
  void TearDown() override { SetTaskDialogService(std::move(fPrevious)); }

 private:
  std::unique_ptr<ITaskDialogService> fPrevious;
};

} // namespace

TEST(ChangeCursor, AnswersThePreviousCursorAndNeedsTheService) {
  std::unique_ptr<ICursorService> saved =
      SetCursorService(std::make_unique<TRecordingCursorService>());
  EXPECT_EQ(ChangeCursor(crHourGlass), crDefault);
  EXPECT_EQ(CursorService().ScreenCursor(), crHourGlass);
  EXPECT_EQ(ChangeCursor(crDefault), crHourGlass);
  // With the service taken away the call has to raise an assertion failure rather than pass
  // silently; the saved service returns only after that.
  SetCursorService(nullptr);
  try {
    ChangeCursor(crHourGlass);
    ADD_FAILURE() << "no assertion failure without a cursor service";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), "Undefined FCursorService");
  }
  SetCursorService(std::move(saved));
}

TEST_F(TaskDialogForms, CloseOpenFormsCancelsTheTaskDialogAndClosesTheModalFormUnderIt) {
  QDialog form;
  form.setWindowTitle("Order entry");
  int closed = -1;
  int32_t answer = mrNone;
  const THangGuard guard;
  // The form is modal; a task dialog without a cancel choice opens over it, and then the
  // walk runs with both up.
  QTimer::singleShot(0, [&] {
    // Queued before the task dialog opens, because ShowTaskDialogEx returns only when that dialog
    // has ended. The timer fires in the dialog's own loop, with both windows up.
    QTimer::singleShot(0, [&] {
      EXPECT_TRUE(qobject_cast<TTaskDialog*>(QApplication::activeModalWidget()) != nullptr);
      closed = CloseOpenForms();
    });
    answer = ShowTaskDialogEx(nullptr, "Caption", "Body", {mrRetry, mrAbort}, {}, {}, {}, zoError,
                              nullptr, 0, mrNone);
  });
  EXPECT_EQ(form.exec(), QDialog::Rejected);
  // Two windows went down but only the form counts. The task dialog answers mrCancel although it
  // offered just mrRetry and mrAbort.
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(answer, mrCancel);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(CloseOpenForms, CancelsAMessageBoxWithoutCountingIt) {
  QMessageBox box(QMessageBox::Question, "Question", "Send the order?",
                  QMessageBox::Yes | QMessageBox::No);
  int closed = -1;
  const THangGuard guard;
  QTimer::singleShot(0, [&] { closed = CloseOpenForms(); });
  box.exec();
  EXPECT_EQ(closed, 0);
  // In a Yes/No box Qt takes No as the escape button, and an ordinary close would record it as
  // clicked. Null shows that the box ended without any answer being chosen.
  EXPECT_EQ(box.clickedButton(), nullptr);
  EXPECT_FALSE(box.isVisible());
}

TEST(CloseOpenForms, ClosesNestedModalFormsTopmostFirst) {
  QDialog outer;
  QDialog inner;
  std::vector<QString> order;
  // The finished signals record the order in which the dialogs end; the count alone would not tell
  // inner from outer.
  QObject::connect(&outer, &QDialog::finished, [&] { order.push_back("outer"); });
  QObject::connect(&inner, &QDialog::finished, [&] { order.push_back("inner"); });
  int closed = -1;
  const THangGuard guard;
  QTimer::singleShot(0, [&] {
    // Queued before inner.exec(), which blocks until the inner dialog ends, so the walk starts in
    // the inner loop with both dialogs open.
    QTimer::singleShot(0, [&] { closed = CloseOpenForms(); });
    inner.exec();
  });
  outer.exec();
  EXPECT_EQ(closed, 2);
  EXPECT_EQ(order, (std::vector<QString>{"inner", "outer"}));
}

TEST(CloseOpenForms, AFormThatRefusesToCloseStopsTheWalk) {
  QDialog outer;
  TStubbornDialog inner;
  inner.Refuse = true;
  int closed = -1;
  bool outerVisible = false;
  const THangGuard guard;
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(0, [&] {
      closed = CloseOpenForms();
      // Read here because the outer dialog is hidden in any case once its exec() has returned.
      outerVisible = outer.isVisible();
      // The walk left both dialogs open, so they are ended by hand, the inner first; otherwise
      // neither exec() would return before the guard steps in.
      inner.Refuse = false;
      inner.reject();
      outer.reject();
    });
    inner.exec();
  });
  outer.exec();
  EXPECT_EQ(closed, 0);
  EXPECT_TRUE(outerVisible);
}

TEST(CloseOpenForms, NothingOpenClosesNothing) {
  EXPECT_EQ(CloseOpenForms(), 0);
  EXPECT_EQ(CloseOpenForms(true, true), 0);
}

// By flags, with a modal form (which may refuse to close), a dialog and a message box shown
// without modality, and a plain window: the answer is the modal forms still shown.
TEST(CloseOpenForms, ByFlagsAnswersTheModalFormsLeftOpen) {
  // Each row gives the two flags and the refusal, then the expected answer and what is still
  // visible. In the last row both kinds are to be closed but the modal form refuses: the answer is
  // 1, the form stays, and the modeless windows are closed all the same.
  const struct {
    bool CloseModal, CloseOthers, Refuse;
    int Open;
    bool ModalShown, ModelessShown;
  } cases[] = {
      {false, false, false, 1, true, true}, {true, false, false, 0, false, true},
      {false, true, false, 1, true, false}, {true, true, false, 0, false, false},
      {true, true, true, 1, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.CloseModal << c.CloseOthers << c.Refuse);
    QWidget plain;
    plain.show();
    QDialog modeless;
    modeless.show();
    QMessageBox box(QMessageBox::Information, "Notice", "Orders sent", QMessageBox::Ok);
    // Set explicitly so that the box belongs to the "others" and is not taken for a modal form.
    box.setWindowModality(Qt::NonModal);
    box.show();
    TStubbornDialog modal;
    modal.Refuse = c.Refuse;
    int open = -1;
    bool modalShown = false;
    const THangGuard guard;
    QTimer::singleShot(0, [&] {
      open = CloseOpenForms(c.CloseModal, c.CloseOthers);
      // Taken before the cleanup below, which hides the dialog in every case so that exec() can
      // return.
      modalShown = modal.isVisible();
      modal.Refuse = false;
      modal.reject();
    });
    modal.exec();
    EXPECT_EQ(open, c.Open);
    EXPECT_EQ(modalShown, c.ModalShown);
    EXPECT_EQ(modeless.isVisible(), c.ModelessShown);
    EXPECT_EQ(box.isVisible(), c.ModelessShown);
    // A plain window stays open whatever the flags are.
    EXPECT_TRUE(plain.isVisible());
  }
}

TEST(SetEnabledRecursive, SetsEveryDescendantItself) {
  QWidget form;
  auto* panel = new QWidget(&form);
  auto* edit = new QLineEdit(panel);
  auto* button = new QPushButton(&form);
  auto* owned = new QDialog(&form);
  // Qt remembers that a widget was disabled by itself and keeps it so when its parent is enabled
  // again; this edit is the case a call on the form alone would miss.
  edit->setEnabled(false);
  SetEnabledRecursive(&form, true);
  // Enabling the form alone would leave the edit disabled on its own account.
  for (QWidget* w : std::initializer_list<QWidget*>{&form, panel, edit, button})
    EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
  // isEnabled() would be false for the children merely because the form is disabled.
  // WA_ForceDisabled is set only on a widget that was disabled itself, so the check below proves
  // that each one was reached.
  SetEnabledRecursive(&form, false);
  for (QWidget* w : std::initializer_list<QWidget*>{&form, panel, edit, button})
    EXPECT_TRUE(w->testAttribute(Qt::WA_ForceDisabled)) << w->metaObject()->className();
  // A dialog the form owns is a window of its own: disabled with the form, not on its own
  // account.
  EXPECT_FALSE(owned->testAttribute(Qt::WA_ForceDisabled));
  // A null widget is accepted and nothing happens.
  SetEnabledRecursive(nullptr, true);
}

TEST(SetControlText, FillsTextControlsOnly) {
  QLineEdit line;
  QPlainTextEdit plain;
  QTextEdit rich;
  QLabel label;
  QPushButton button("Send");
  // The text looks like markup on purpose: set as HTML, the rich edit would swallow "<b>" as a
  // tag, while set as plain text it comes back whole.
  for (QWidget* w : std::initializer_list<QWidget*>{&line, &plain, &rich, &label, &button})
    SetControlText(w, "SBER <b>");
  EXPECT_EQ(line.text(), "SBER <b>");
  EXPECT_EQ(plain.toPlainText(), "SBER <b>");
  EXPECT_EQ(rich.toPlainText(), "SBER <b>");
  EXPECT_EQ(label.text(), "SBER <b>");
  // A button has a text too, but it isn't filled and keeps its own.
  EXPECT_EQ(button.text(), "Send");
  SetControlText(nullptr, "x");
}

TEST(SelectItemByText, SelectsTheEqualItemOrNone) {
  QListWidget list;
  list.addItems({"GKO", "DEPZ", "SHARES"});
  struct TCase {
    QString Text;
    int Row;
  };
  // The text has to match exactly: "depz" doesn't find "DEPZ", and an empty text finds nothing.
  const TCase cases[] = {{"DEPZ", 1}, {"SHARES", 2}, {"depz", -1}, {"", -1}, {"GKO", 0}};
  for (const TCase& c : cases) {
    // Starts from a selected row, so that a text without a match has a selection to clear.
    list.setCurrentRow(2);
    SelectItemByText(list, c.Text);
    EXPECT_EQ(list.currentRow(), c.Row) << c.Text.toStdString();
    // Qt keeps the current row and the selection apart, so both are checked: with no match the
    // selection must be empty as well.
    EXPECT_EQ(list.selectedItems().size(), c.Row < 0 ? 0 : 1) << c.Text.toStdString();
  }
}

TEST(FitListItemHeight, EveryItemTakesTheTextHeight) {
  QListWidget list;
  QFont font = list.font();
  font.setPointSize(20);
  list.setFont(font);
  list.addItems({"one", "two"});
  list.resize(200, 300);
  list.show();
  FitListItemHeight(list);
  // Added after the fit and still expected to have the fitted height, so setting a height on the
  // existing items alone would not be enough.
  list.addItem("three");
  const int expected = QFontMetrics(font).size(Qt::TextSingleLine, "Tg").height();
  for (int i = 0; i < list.count(); ++i)
    EXPECT_EQ(list.visualItemRect(list.item(i)).height(), expected) << i;
  // Fitted again after the font changed.
  font.setPointSize(8);
  list.setFont(font);
  FitListItemHeight(list);
  const int smaller = QFontMetrics(font).size(Qt::TextSingleLine, "Tg").height();
  // Makes sure the second font really is lower, so that the loop below proves the items can shrink
  // and not only grow.
  ASSERT_LT(smaller, expected);
  for (int i = 0; i < list.count(); ++i)
    EXPECT_EQ(list.visualItemRect(list.item(i)).height(), smaller) << i;
}

TEST(FitBoundsToGrid, GrowsAndShrinksByTheMissingPartInsideTheWorkArea) {
  const TRect area(0, 0, 800, 600);
  const QMargins none;
  // Client is the room the grid has now and Extent the room all its cells need; the form changes
  // by the difference. Frame is what the window frame adds around the form on each side.
  struct TCase {
    TRect Form;
    TSize Client;
    TSize Extent;
    QMargins Frame;
    TRect Expected;
  };
  // In the first row the grid lacks 330 - 280 = 50 across and 250 - 150 = 100 down, so the right
  // edge goes from 400 to 450 and the bottom from 300 to 400. In the third the form grows by 100
  // each way and would end at 680, below the limit of 600, so it moves up by 80 and its top
  // becomes 420.
  const TCase cases[] = {
      // Grows by what the grid lacks, shrinks by what it has to spare.
      {{100, 100, 400, 300}, {280, 150}, {330, 250}, none, {100, 100, 450, 400}},
      {{100, 100, 400, 300}, {280, 150}, {200, 100}, none, {100, 100, 320, 250}},
      // Moved back into the work area when it grows past its edge.
      {{600, 500, 700, 580}, {80, 60}, {180, 160}, none, {600, 420, 800, 600}},
      // Capped by the work area.
      {{10, 10, 110, 110}, {100, 100}, {5000, 4000}, none, {0, 0, 800, 600}},
      // The frame stays inside too.
      {{10, 10, 110, 110}, {100, 100}, {5000, 4000}, {4, 24, 4, 4}, {4, 24, 796, 596}},
      // A form that already spilled over is moved in.
      {{-50, 700, 50, 800}, {100, 100}, {100, 100}, none, {0, 500, 100, 600}},
  };
  for (const TCase& c : cases) {
    const TRect r = FitBoundsToGrid(c.Form, c.Client, c.Extent, area, c.Frame);
    EXPECT_EQ(r, c.Expected) << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
  }
  // A work area that does not start at the origin (a second display).
  EXPECT_EQ(
      FitBoundsToGrid({1700, 50, 1800, 150}, {100, 100}, {300, 100}, {1024, 0, 1824, 600}, none),
      TRect(1524, 50, 1824, 150));
}

TEST(FitFormToGrid, TheFormShowsEveryRowAndColumnWithinTheScreen) {
  // Declared before the grid, which is given a pointer to it, so that it outlives the grid.
  tt_test::TFakeTextMeasurer measurer;
  TCustomVornGrid grid;
  grid.SetTextMeasurer(&measurer);
  for (int i = 0; i < 3; ++i)
    grid.Columns().Add();
  grid.SetupRows(4, false);
  grid.SetClientSize(TSize(50, 40));
  const int width = grid.ColumnAxis().Extent;
  const int height = grid.RowAxis().Extent;
  // The cells must need more than the 50 by 40 client area, or the form would not have to grow and
  // the comparison below would prove little.
  ASSERT_GT(width, 50);
  ASSERT_GT(height, 40);
  QWidget form;
  form.setGeometry(20, 30, 150, 100);
  FitFormToGrid(form, grid);
  EXPECT_EQ(form.geometry(), QRect(20, 30, 150 + width - 50, 100 + height - 40));

  const QRect area = form.screen()->availableGeometry();
  grid.SetupRows(10000, false);
  FitFormToGrid(form, grid);
  // With 10000 rows the height is capped. The frame geometry is compared, so the title bar and
  // borders have to fit on the screen as well as the contents.
  EXPECT_TRUE(area.contains(form.frameGeometry())) << form.frameGeometry().height();
}

TEST(EllipsisText, ShortensToTheWidthWithThreeDots) {
  // The image is never looked at; it only gives the painter a device and with it the font metrics.
  QImage image(10, 10, QImage::Format_ARGB32);
  QPainter canvas(&image);
  const QFontMetrics metrics = canvas.fontMetrics();
  const QString text = "Sberbank ordinary shares";
  const int full = metrics.horizontalAdvance(text);
  EXPECT_EQ(EllipsisText(canvas, text, full), text);
  EXPECT_EQ(EllipsisText(canvas, "", 0), "");
  EXPECT_EQ(EllipsisText(canvas, "", -1), "");
  for (const int width : {full - 1, full / 2, metrics.horizontalAdvance("S...")}) {
    const QString shown = EllipsisText(canvas, text, width);
    EXPECT_TRUE(shown.endsWith("...")) << shown.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(shown), width) << shown.toStdString();
    EXPECT_TRUE(text.startsWith(shown.chopped(3))) << shown.toStdString();
    // One more character would not fit.
    const QString longer = text.left(shown.size() - 3 + 1) + "...";
    EXPECT_GT(metrics.horizontalAdvance(longer), width) << shown.toStdString();
  }
  // Even the three dots are wider than 1, but they are the least that is returned for a text that
  // doesn't fit.
  EXPECT_EQ(EllipsisText(canvas, text, 1), "...");
  // A character outside the basic plane is kept whole or dropped whole.
  const QString wide = QString("ab") + QChar(0xD83D) + QChar(0xDCC8) + "cdefgh";
  for (int width = 0; width < metrics.horizontalAdvance(wide); ++width) {
    const QString shown = EllipsisText(canvas, wide, width);
    EXPECT_FALSE(shown.chopped(3).endsWith(QChar(0xD83D))) << width;
  }
}

TEST(DrawBitmapInRect, StretchesTheBitmapIntoTheRectangle) {
  QPixmap bitmap(2, 2);
  bitmap.fill(Qt::red);
  QImage image(12, 12, QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    // The inner block ends the painter before the pixels are read.
    QPainter canvas(&image);
    // The faint opacity must not affect the bitmap, since pure red is expected below, and it must
    // be back in place after the call.
    canvas.setOpacity(0.2);
    DrawBitmapInRect(canvas, bitmap, TRect(2, 3, 10, 9));
    EXPECT_DOUBLE_EQ(canvas.opacity(), 0.2);
  }
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      // The right and bottom edges are exclusive: columns 2 to 9 and rows 3 to 8 are painted, and
      // the pixels around them stay white.
      const bool inside = x >= 2 && x < 10 && y >= 3 && y < 9;
      EXPECT_EQ(image.pixel(x, y), inside ? qRgb(255, 0, 0) : qRgb(255, 255, 255)) << x << "," << y;
    }
}

TEST(ScaleColorSaturation, ScalesTheSaturationCappedAtOneWithFullAlpha) {
  struct TCase {
    TAlphaColor Color;
    double Factor;
    TAlphaColor Expected;
  };
  // The largest channel stays and the others move towards or away from it. In the last row it is
  // 0x80 = 128; halving the distances turns 0x20 from 96 below into 48 below, 80 = 0x50, and 0x40
  // from 64 below into 32 below, 96 = 0x60.
  const TCase cases[] = {
      {0xFFFF8080, 1.0, 0xFFFF8080},  {0x80FF8080, 1.0, 0xFFFF8080}, // alpha made 255
      {0xFFFF8080, 0.0, 0xFFFFFFFF}, // no saturation: the value as grey
      {0xFFFF8080, 2.0, 0xFFFF0101},  {0xFFFF8080, 10.0, 0xFFFF0000}, // capped at 1
      {0xFFFF8080, -1.0, 0xFFFFFFFF},                                 // not below 0
      {0xFF808080, 3.0, 0xFF808080}, // grey has no saturation to scale
      {0xFF204080, 0.5, 0xFF506080},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ScaleColorSaturation(c.Color, c.Factor), c.Expected)
        << std::hex << c.Color << " x" << c.Factor << " gives "
        << ScaleColorSaturation(c.Color, c.Factor);
}

TEST(IsSelectAllKey, IsCtrlWithTheLetterA) {
  EXPECT_TRUE(IsSelectAllKey(65, ssCtrl));
  // Shift held as well as Ctrl doesn't matter, but Alt can't stand in for Ctrl.
  EXPECT_TRUE(IsSelectAllKey(65, ssCtrl | ssShift));
  EXPECT_FALSE(IsSelectAllKey(65, 0));
  EXPECT_FALSE(IsSelectAllKey(65, ssAlt));
  // 97 is the character code of the small "a"; the routine compares with the key code 65 and
  // doesn't fold case.
  EXPECT_FALSE(IsSelectAllKey(97, ssCtrl));
  EXPECT_FALSE(IsSelectAllKey(66, ssCtrl));
}

TEST(ClipboardText, GoesThroughTheServiceAndDoesNothingWithoutOne) {
  std::unique_ptr<IClipboard> saved = SetClipboard(std::make_unique<TMemoryClipboard>());
  QString text = "unchanged";
  // An empty clipboard answers false, and the later comparison needs the text to be filled only
  // after something was set.
  EXPECT_FALSE(GetClipboardText(text));
  SetClipboardText("SBER 100");
  EXPECT_EQ(Clipboard().Text(), "SBER 100");
  EXPECT_TRUE(GetClipboardText(text));
  EXPECT_EQ(text, "SBER 100");
  SetClipboard(nullptr);
  // Without a service the text is dropped without an error, and reading answers false and leaves
  // the caller's variable as it was.
  SetClipboardText("lost");
  text = "unchanged";
  EXPECT_FALSE(GetClipboardText(text));
  EXPECT_EQ(text, "unchanged");
  SetClipboard(std::move(saved));
}
