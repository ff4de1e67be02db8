// The number edit as a widget under the offscreen platform: typed keys (Cyrillic multipliers
// included), every paste path refused for bad text, the display form swapped by the focus,
// the wheel and the spin button, and the events.

#include "libraries/TarvoControls/Source/TarvoNumberEdit.h"
#include "libraries/TarvoControls/Source/TarvoNumberEditPresentation.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Gives the edit separators of the test's own choosing, so the results don't depend on the
// machine's locale. The edit takes them in its constructor, which is why a test for another locale
// has to build a new edit.
FormatSettings Settings(QChar decimal, QChar thousands) {
  FormatSettings fs;
  fs.DecimalSeparator = decimal;
  fs.ThousandSeparator = thousands;
  return fs;
}

// Puts the number edit into a shown window next to a plain line edit that can take the focus away,
// and counts the edit's events. Where the model tests call the rules directly, these send Qt
// events and compare the text on screen with NumberText(), the number's own text.
class NumberEditTest : public ::testing::Test {
 protected:
  void Make(const FormatSettings& settings) {
    // Make() may run twice in a test, once from SetUp and once for another locale. Replacing the
    // window deletes the earlier edits with it, so both pointers are set again at once.
    fWindow = std::make_unique<QWidget>();
    fWindow->resize(240, 80);
    auto* layout = new QVBoxLayout(fWindow.get());
    fEdit = new TTarvoNumberEdit(fWindow.get(), settings);
    fOther = new QLineEdit(fWindow.get());
    layout->addWidget(fEdit);
    layout->addWidget(fOther);
    fEdit->OnChange = [this](QObject* sender) {
      EXPECT_EQ(sender, fEdit);
      ++fChanges;
    };
    fEdit->OnTextChange = [this](QObject*) { ++fTextChanges; };
    fEdit->OnSpin = [this](QObject*) { ++fSpins; };
    fWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fWindow.get()));
    // A widget gets the keyboard focus only in an active window, so the window is activated before
    // the edit is focused.
    fWindow->activateWindow();
    Focus(fEdit);
  }
  void SetUp() override { Make(Settings(u'.', u' ')); }
  static void Focus(QWidget* widget) {
    widget->setFocus();
    // Lets pending events run, so that the display form has settled before a test reads the text.
    QApplication::processEvents();
  }
  // A key as a Russian layout delivers it: the physical key's code, the Cyrillic text.
  void TypeText(const QString& text, Qt::Key key = Qt::Key_unknown) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(fEdit, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(fEdit, &release);
  }

  std::unique_ptr<QWidget> fWindow;
  TTarvoNumberEdit* fEdit = nullptr;
  QLineEdit* fOther = nullptr;
  int fChanges = 0;
  int fTextChanges = 0;
  int fSpins = 0;
};

TEST_F(NumberEditTest, TypedKeysAndMultipliers) {
  fEdit->SetFormat(nefFloat);
  QTest::keyClicks(fEdit, QStringLiteral("12T"));
  EXPECT_EQ(fEdit->text(), QStringLiteral("12000"));
  fEdit->clear();
  QTest::keyClicks(fEdit, QStringLiteral("12.5t"));
  EXPECT_EQ(fEdit->text(), QStringLiteral("12000.5"));
  // The length of "12000.5" is 7: the caret goes to the end, though the zeros went in before the
  // separator.
  EXPECT_EQ(fEdit->cursorPosition(), 7) << "the caret at the end after a multiplier";
  fEdit->clear();
  QTest::keyClicks(fEdit, QStringLiteral("12"));
  TypeText(QStringLiteral("\u0435"), Qt::Key_T);
  EXPECT_EQ(fEdit->text(), QStringLiteral("12000"));
  // The Cyrillic letter on the A key is no multiplier, so it changes nothing.
  TypeText(QStringLiteral("\u0444"), Qt::Key_A);
  EXPECT_EQ(fEdit->text(), QStringLiteral("12000")) << "other letters are refused";
  fEdit->clear();
  QTest::keyClicks(fEdit, QStringLiteral("1/5"));
  EXPECT_EQ(fEdit->text(), QStringLiteral("1.5"));
  EXPECT_EQ(fEdit->NumberText(), fEdit->text());
  EXPECT_TRUE(fEdit->Modified());

  fEdit->SetFormat(nefFixed);
  fEdit->SetPrecision(2);
  fEdit->clear();
  QTest::keyClicks(fEdit, QStringLiteral("1.234"));
  EXPECT_EQ(fEdit->text(), QStringLiteral("1.23")) << "a third decimal is refused";
  QTest::keyClicks(fEdit, QStringLiteral("-+"));
  EXPECT_EQ(fEdit->text(), QStringLiteral("1.23"));
}

TEST_F(NumberEditTest, CommaLocaleTakesSlashAndPoint) {
  // Replaces the edit made by SetUp with one for the comma locale.
  Make(Settings(u',', QChar(0x00A0)));
  fEdit->SetFormat(nefFloat);
  QTest::keyClicks(fEdit, QStringLiteral("1/5"));
  EXPECT_EQ(fEdit->text(), QStringLiteral("1,5"));
  fEdit->clear();
  QTest::keyClicks(fEdit, QStringLiteral("1.5"));
  EXPECT_EQ(fEdit->text(), QStringLiteral("1,5"));
  EXPECT_EQ(fEdit->AsValue(), TNumberEditValue::Create(15, 1));
}

TEST_F(NumberEditTest, EveryPastePathRefusesBadText) {
  fEdit->SetFormat(nefFixed);
  fEdit->SetPrecision(2);
  // One way for text to enter other than by keys. The lambdas read the clipboard when they run, so
  // one table serves the bad texts and the good one.
  struct Path {
    const char* name;
    std::function<void()> paste;
  };
  const Path paths[] = {
      {"Ctrl+V", [&] { QTest::keyClick(fEdit, Qt::Key_V, Qt::ControlModifier); }},
      {"Shift+Insert", [&] { QTest::keyClick(fEdit, Qt::Key_Insert, Qt::ShiftModifier); }},
      {"context menu",
       [&] {
         std::unique_ptr<QMenu> menu(fEdit->Presentation().CreateContextMenu());
         for (QAction* action : menu->actions())
           if (action->objectName() == QLatin1String("edit-paste") ||
               action->text().contains(QLatin1String("Paste")))
             action->trigger();
       }},
      {"drop",
       [&] {
         // A drop is played as enter, move and drop, the order in which Qt delivers them.
         QMimeData data;
         data.setText(QApplication::clipboard()->text());
         QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
         QApplication::sendEvent(fEdit, &enter);
         QDragMoveEvent move(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
         QApplication::sendEvent(fEdit, &move);
         QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
         QApplication::sendEvent(fEdit, &drop);
       }},
      {"input method",
       [&] {
         QInputMethodEvent event;
         // A committed string arrives as a whole and without key events, so checking typed
         // characters alone would let it through.
         event.setCommitString(QApplication::clipboard()->text());
         QApplication::sendEvent(fEdit, &event);
       }},
  };
  // With two decimals and a blank for grouping, these fail by a foreign comma, by letters, by a
  // third decimal and by grouping alone.
  for (const char* bad : {"1 234,5", "abc", "1.234", "1 234.5"}) {
    for (const Path& path : paths) {
      fEdit->SetNumberText(QStringLiteral("12.5"));
      fEdit->end(false);
      QApplication::clipboard()->setText(QString::fromUtf8(bad));
      // Counted after SetNumberText, which raises an event itself. The comparison below shows that
      // a refused text was not even put in for a moment and taken out again.
      const int texts = fTextChanges;
      path.paste();
      EXPECT_EQ(fEdit->text(), QStringLiteral("12.5")) << path.name << " " << bad;
      EXPECT_EQ(fEdit->NumberText(), QStringLiteral("12.5")) << path.name << " " << bad;
      EXPECT_EQ(fTextChanges, texts) << path.name << " " << bad;
    }
  }
  // A good text goes in on each path.
  for (const Path& path : paths) {
    fEdit->SetNumberText(QString());
    QApplication::clipboard()->setText(QStringLiteral("7.25"));
    path.paste();
    EXPECT_EQ(fEdit->NumberText(), QStringLiteral("7.25")) << path.name;
  }
}

TEST_F(NumberEditTest, DeleteAndCutOnlyWhenAccepted) {
  fEdit->SetFormat(nefFixed);
  // Three digits with two decimals leave one before the separator, so 1.25 fits and 125 does not.
  fEdit->SetMaxLength(3);
  fEdit->SetPrecision(2);
  fEdit->SetNumberText(QStringLiteral("1.25"));
  fEdit->setSelection(1, 1); // the separator: 125 would not fit
  QTest::keyClick(fEdit, Qt::Key_Delete);
  EXPECT_EQ(fEdit->text(), QStringLiteral("1.25"));
  fEdit->setSelection(1, 1);
  QTest::keyClick(fEdit, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(fEdit->text(), QStringLiteral("1.25"));
  // Backspace without a selection takes the character before the caret, here the separator again,
  // and is refused for the same reason.
  fEdit->setCursorPosition(2);
  QTest::keyClick(fEdit, Qt::Key_Backspace);
  EXPECT_EQ(fEdit->text(), QStringLiteral("1.25"));
  fEdit->end(false);
  // Taking the last digit leaves 1.2, which fits, so the refusals above are about the result and
  // not about the keys.
  QTest::keyClick(fEdit, Qt::Key_Backspace);
  EXPECT_EQ(fEdit->text(), QStringLiteral("1.2"));

  fEdit->SetOptions(NumberEditOption(neoNegativeAllowed));
  fEdit->SetNumberText(QStringLiteral("-"));
  fEdit->selectAll();
  QTest::keyClick(fEdit, Qt::Key_Backspace);
  EXPECT_EQ(fEdit->text(), QString());
}

TEST_F(NumberEditTest, FocusSwapsTheDisplayForm) {
  fEdit->SetFormat(nefFixed);
  fEdit->SetPrecision(2);
  fEdit->SetThousands(true);
  fEdit->SetOptions(NumberEditOption(neoNegativeAllowed));
  Focus(fOther);
  // The edit has no focus, so the number is given in its plain form and text() shows it grouped.
  fEdit->SetNumberText(QStringLiteral("-1234567.25"));
  EXPECT_EQ(fEdit->text(), QStringLiteral("-1 234 567.25"));
  fEdit->SetNumberText(QStringLiteral("1234.5"));
  EXPECT_EQ(fEdit->text(), QStringLiteral("1 234.50"));
  Focus(fEdit);
  EXPECT_EQ(fEdit->text(), QStringLiteral("1234.50")) << "the number in its own form";
  // The counts are taken after the focus has turned 1234.5 into 1234.50, so what follows measures
  // the swap alone.
  const int texts = fTextChanges;
  const int changes = fChanges;
  Focus(fOther);
  EXPECT_EQ(fEdit->text(), QStringLiteral("1 234.50"));
  EXPECT_EQ(fEdit->NumberText(), QStringLiteral("1234.50"));
  Focus(fEdit);
  EXPECT_EQ(fEdit->text(), QStringLiteral("1234.50"));
  EXPECT_EQ(fTextChanges, texts) << "the swap is no change of the text";
  EXPECT_EQ(fChanges, changes);

  fEdit->SetTextPrompt(QStringLiteral("Price"));
  fEdit->Clear();
  EXPECT_EQ(fEdit->text(), QString());
  // The prompt is shown as the line edit's placeholder, so it never becomes part of the text.
  EXPECT_EQ(fEdit->placeholderText(), QStringLiteral("Price"));
}

TEST_F(NumberEditTest, ChangeOnlyWhenTheNumberChanges) {
  fEdit->SetFormat(nefFixed);
  fEdit->SetPrecision(2);
  QTest::keyClicks(fEdit, QStringLiteral("1.50"));
  EXPECT_EQ(fChanges, 2) << "1 and 1.5; 1. and 1.50 are no new number";
  const int changes = fChanges;
  QTest::keyClick(fEdit, Qt::Key_Backspace);
  EXPECT_EQ(fEdit->text(), QStringLiteral("1.5"));
  EXPECT_EQ(fChanges, changes) << "1.50 to 1.5";
  QTest::keyClick(fEdit, Qt::Key_Backspace);
  // From 1.5 to "1." the number drops to 1, which is the one change of the three backspaces.
  EXPECT_EQ(fChanges, changes + 1) << "1.";
  QTest::keyClick(fEdit, Qt::Key_Backspace);
  EXPECT_EQ(fChanges, changes + 1) << "1 equals 1.";
}

TEST_F(NumberEditTest, ArrowsWheelAndSpinButton) {
  fEdit->SetFormat(nefFixed);
  fEdit->SetPrecision(2);
  fEdit->SetIncrement(0.25);
  fEdit->SetOptions(NumberEditOption(neoMultipleOfIncrement));
  fEdit->SetNumberText(QStringLiteral("1.10"));
  QTest::keyClick(fEdit, Qt::Key_Up);
  EXPECT_EQ(fEdit->text(), QStringLiteral("1.25"));
  // Both modifiers make 1000 steps of 0.25. The result would be far below zero, and negative
  // numbers are not allowed here, so it stops at 0.00.
  QTest::keyClick(fEdit, Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(fEdit->text(), QStringLiteral("0.00"));

  const QPointF at(5, 5);
  // A delta of 480 is four notches of a common wheel, yet it counts as one step.
  QWheelEvent up(at, fEdit->mapToGlobal(at), QPoint(), QPoint(0, 480), Qt::NoButton, Qt::NoModifier,
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(fEdit, &up);
  EXPECT_EQ(fEdit->text(), QStringLiteral("0.25")) << "one step per event, whatever the delta";
  QWheelEvent down(at, fEdit->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                   Qt::ShiftModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(fEdit, &down);
  EXPECT_EQ(fEdit->text(), QStringLiteral("0.00")) << "clamped at zero";

  ASSERT_TRUE(fEdit->SpinUpButton()->isVisible());
  EXPECT_EQ(fEdit->SpinUpButton()->parentWidget()->width(), TTarvoNumberEdit::kSpinButtonWidth);
  QTest::mouseClick(fEdit->SpinUpButton(), Qt::LeftButton);
  QTest::mouseClick(fEdit->SpinUpButton(), Qt::LeftButton);
  EXPECT_EQ(fEdit->text(), QStringLiteral("0.50"));
  QTest::mouseClick(fEdit->SpinDownButton(), Qt::LeftButton);
  EXPECT_EQ(fEdit->text(), QStringLiteral("0.25"));
  // Two arrow keys, two wheel events and three clicks; each of them changed the number, so each
  // raised an event.
  EXPECT_EQ(fSpins, 7);
  EXPECT_TRUE(fEdit->hasFocus()) << "the button never takes the focus";

  fEdit->SetOptions(NumberEditOption(neoNoSpin));
  EXPECT_FALSE(fEdit->SpinUpButton()->isVisible());
  QTest::keyClick(fEdit, Qt::Key_Up);
  EXPECT_EQ(fEdit->text(), QStringLiteral("0.25"));
  // Spinning is allowed again first, so that read-only alone is what stops the arrow key.
  fEdit->SetOptions(0);
  fEdit->setReadOnly(true);
  QTest::keyClick(fEdit, Qt::Key_Up);
  QTest::keyClicks(fEdit, QStringLiteral("5"));
  EXPECT_EQ(fEdit->text(), QStringLiteral("0.25")) << "read-only";
}

TEST_F(NumberEditTest, DoubleClickSelectsTheWholeNumber) {
  fEdit->SetFormat(nefFixed);
  fEdit->SetPrecision(2);
  fEdit->SetNumberText(QStringLiteral("12345.67"));
  // The click lands near the left edge, on the integer digits; the selection must still reach
  // across the separator to the decimals.
  QTest::mouseDClick(fEdit, Qt::LeftButton, {}, QPoint(8, fEdit->height() / 2));
  EXPECT_EQ(fEdit->selectedText(), QStringLiteral("12345.67"));
}

TEST_F(NumberEditTest, ClassicKeyEvents) {
  QString seen;
  // The key is passed by reference, so a handler can change it, and setting it to 0 consumes it.
  // These handlers write down the order: down, press, up, with key codes for down and up and the
  // character for press.
  fEdit->OnKeyDown = [&](QObject*, uint16_t& key, TShiftState) {
    seen += QStringLiteral("down%1 ").arg(key);
  };
  fEdit->OnKeyPress = [&](QObject*, char16_t& key, TShiftState) {
    seen += QStringLiteral("press%1 ").arg(QChar(key));
    if (key == u'9')
      key = 0;
  };
  fEdit->OnKeyUp = [&](QObject*, uint16_t& key, TShiftState) {
    seen += QStringLiteral("up%1 ").arg(key);
  };
  QTest::keyClicks(fEdit, QStringLiteral("19"));
  // The consumed 9 still gets its up event: only its character is dropped, not the rest of the key
  // stroke.
  EXPECT_EQ(seen, QStringLiteral("down49 press1 up49 down57 press9 up57 "));
  EXPECT_EQ(fEdit->text(), QStringLiteral("1")) << "a handler may consume the character";
}

TEST_F(NumberEditTest, ClassicDragEvents) {
  QMimeData data;
  data.setText(QStringLiteral("5"));
  int overs = 0;
  fEdit->OnDragOver = [&](QObject* sender, QObject* source, int x, int y, bool& accept) {
    EXPECT_EQ(sender, fEdit);
    EXPECT_EQ(source, nullptr) << "from outside the program";
    EXPECT_EQ(x, 6);
    EXPECT_EQ(y, 7);
    ++overs;
    accept = false;
  };
  QDragEnterEvent enter(QPoint(6, 7), Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(fEdit, &enter);
  QDragMoveEvent move(QPoint(6, 7), Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(fEdit, &move);
  // Enter and move together give one call, so the handler is asked on the move and not on the
  // enter.
  EXPECT_EQ(overs, 1);
  EXPECT_FALSE(move.isAccepted()) << "the handler turned it down";
  int drops = 0;
  fEdit->OnDragDrop = [&](QObject*, QObject*, int x, int y) {
    EXPECT_EQ(QPoint(x, y), QPoint(6, 7));
    ++drops;
  };
  // The fractional position reaches the handler as whole pixels, 6.4 and 7.4 as 6 and 7.
  QDropEvent drop(QPointF(6.4, 7.4), Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(fEdit, &drop);
  EXPECT_EQ(drops, 1);
}

TEST_F(NumberEditTest, TextSetOnTheWidgetWhileUnfocused) {
  fEdit->SetFormat(nefFixed);
  fEdit->SetPrecision(2);
  fEdit->SetThousands(true);
  Focus(fOther);
  // Text set through the QLineEdit interface is taken as display text: its grouping is dropped for
  // the number, and the line is then written again with both decimals.
  fEdit->setText(QStringLiteral("1 234.5"));
  EXPECT_EQ(fEdit->NumberText(), QStringLiteral("1234.5"));
  EXPECT_EQ(fEdit->text(), QStringLiteral("1 234.50"));
  fEdit->setText(QStringLiteral("1234.5"));
  // The number has not changed this time, but the line held the plain form, so the display must be
  // renewed even without a change.
  EXPECT_EQ(fEdit->text(), QStringLiteral("1 234.50")) << "the same number, shown again";
}

} // namespace
