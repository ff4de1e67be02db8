/*
 * Checks the translation of Qt input events into virtual keys, characters and shift states, and of
 * shortcuts into Qt key sequences. The first test feeds hand-made key events straight to
 * KeyInputOf. The second sends simulated keys and clicks through a widget that records the
 * translated results, and the third packs and unpacks shortcuts and takes virtual keys to Qt and
 * back.
 */
#include "Platform/Ui/InputAdapter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Records what the adapter makes of each key press and mouse event the widget gets.
class TRecorder : public QWidget {
 public:
  std::vector<KeyInput> Keys;
  std::vector<MouseInput> Mouse;

 protected:
  // The event is valid only during its delivery, so it is translated at once and the result is
  // stored.
  void keyPressEvent(QKeyEvent* event) override { Keys.push_back(KeyInputOf(*event)); }
  void mousePressEvent(QMouseEvent* event) override { Mouse.push_back(MouseInputOf(*event)); }
  // Qt delivers a double click as an event of its own, which does not come through
  // mousePressEvent.
  void mouseDoubleClickEvent(QMouseEvent* event) override { Mouse.push_back(MouseInputOf(*event)); }
};

} // namespace

TEST(InputAdapter, KeyEventsBecomeVirtualKeysCharactersAndShift) {
  struct Case {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    KeyInput expected;
  };
  // Expected values are the virtual key, the character and the shift state. The virtual key names
  // the key and not what it types: "a" and "A" both give 'A', and "!" gives '1'. Ctrl with a
  // letter gives its control character, so C, the third letter, gives 3. The keypad modifier
  // decides between keys that type the same: "*" is VK_MULTIPLY with it and '8' without it.
  const Case cases[] = {
      {"a", Qt::Key_A, Qt::NoModifier, "a", {'A', u'a', 0}},
      {"Shift+A", Qt::Key_A, Qt::ShiftModifier, "A", {'A', u'A', ssShift}},
      {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, "\x03", {'C', 3, ssCtrl}},
      // Some window systems report the bare letter with Ctrl held.
      {"Ctrl+C as c", Qt::Key_C, Qt::ControlModifier, "c", {'C', 3, ssCtrl}},
      // The Russian layout: the key of "с" is C, and Ctrl with it is still Ctrl+C.
      {"с", 0x421, Qt::NoModifier, QStringLiteral("с"), {'C', u'с', 0}},
      {"Ctrl+С", 0x421, Qt::ControlModifier, QString(), {'C', 3, ssCtrl}},
      {"Shift+Я", 0x42F, Qt::ShiftModifier, QStringLiteral("Я"), {'Z', u'Я', ssShift}},
      {"ё", 0x401, Qt::NoModifier, QStringLiteral("ё"), {VK_OEM_3, u'ё', 0}},
      {"ж", 0x416, Qt::NoModifier, QStringLiteral("ж"), {VK_OEM_1, u'ж', 0}},
      {"Alt+1", Qt::Key_1, Qt::AltModifier, "1", {'1', u'1', ssAlt}},
      {"Shift+1 types !", Qt::Key_Exclam, Qt::ShiftModifier, "!", {'1', u'!', ssShift}},
      {"Del", Qt::Key_Delete, Qt::NoModifier, "\x7f", {VK_DELETE, 0, 0}},
      {"Enter", Qt::Key_Return, Qt::NoModifier, "\r", {VK_RETURN, 13, 0}},
      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", {VK_RETURN, 13, 0}},
      {"Esc", Qt::Key_Escape, Qt::NoModifier, "\x1b", {VK_ESCAPE, 27, 0}},
      {"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", {VK_BACK, 8, 0}},
      {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, QString(), {VK_TAB, 0, ssShift}},
      {"F5", Qt::Key_F5, Qt::NoModifier, QString(), {VK_F1 + 4, 0, 0}},
      {"Ctrl+Shift+F12",
       Qt::Key_F12,
       Qt::ControlModifier | Qt::ShiftModifier,
       QString(),
       {VK_F1 + 11, 0, ssCtrl | ssShift}},
      {"keypad 7", Qt::Key_7, Qt::KeypadModifier, "7", {VK_NUMPAD0 + 7, u'7', 0}},
      {"keypad *", Qt::Key_Asterisk, Qt::KeypadModifier, "*", {VK_MULTIPLY, u'*', 0}},
      {"*", Qt::Key_Asterisk, Qt::ShiftModifier, "*", {'8', u'*', ssShift}},
      {"PgDn", Qt::Key_PageDown, Qt::NoModifier, QString(), {VK_NEXT, 0, 0}},
      {"=", Qt::Key_Equal, Qt::NoModifier, "=", {VK_OEM_PLUS, u'=', 0}},
      {"AltGr+e",
       Qt::Key_E,
       Qt::ControlModifier | Qt::AltModifier,
       QStringLiteral("€"),
       {'E', u'€', ssCtrl | ssAlt}},
      {"a lone surrogate", Qt::Key_unknown, Qt::NoModifier, QString(QChar(0xD83D)), {0, 0, 0}},
  };
  for (const auto& c : cases) {
    // Names the row in a failure message, since all rows share the same three checks.
    SCOPED_TRACE(c.name);
    const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.text);
    const KeyInput input = KeyInputOf(event);
    EXPECT_EQ(input.vk, c.expected.vk);
    // Compared as int, so a failure prints character codes.
    EXPECT_EQ(int(input.ch), int(c.expected.ch));
    EXPECT_EQ(input.shift, c.expected.shift);
  }
}

TEST(InputAdapter, KeysAndClicksThroughAWidget) {
  TRecorder widget;
  widget.resize(100, 100);
  widget.show();
  QTest::keyClick(&widget, Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(&widget, 'x');
  // The position is in the widget's own coordinates and is expected back unchanged.
  QTest::mouseClick(&widget, Qt::RightButton, Qt::ShiftModifier, QPoint(10, 20));
  QTest::mouseDClick(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
  // The Ctrl key itself comes first.
  ASSERT_EQ(widget.Keys.size(), 3u);
  EXPECT_EQ(widget.Keys[0], (KeyInput{VK_CONTROL, 0, ssCtrl}));
  EXPECT_EQ(widget.Keys[1], (KeyInput{'C', 3, ssCtrl}));
  EXPECT_EQ(widget.Keys[2], (KeyInput{'X', u'x', 0}));
  // Only a lower bound, because a simulated double click may bring plain presses along with the
  // double click event.
  ASSERT_GE(widget.Mouse.size(), 2u);
  // The shift state holds the pressed button as well as the keyboard modifiers.
  EXPECT_EQ(widget.Mouse[0], (MouseInput{mbRight, ssShift | ssRight, {10, 20}, 0}));
  // The double click is looked up from the end, after whatever presses came before it.
  const MouseInput& last = widget.Mouse.back();
  EXPECT_EQ(last.button, mbLeft);
  EXPECT_TRUE(last.shift & ssDouble);
  EXPECT_TRUE(last.shift & ssLeft);
  EXPECT_EQ(last.pos, TPoint(30, 40));
}

TEST(InputAdapter, ShortCutsOfKeysAndTheirTexts) {
  EXPECT_EQ(ShortCutOf(KeyInput{'C', 3, ssCtrl}), scCtrl | 'C');
  // The mouse button in the shift state is dropped: a shortcut keeps only Shift, Ctrl and Alt.
  EXPECT_EQ(ShortCutOf(KeyInput{VK_DELETE, 0, ssShift | ssAlt | ssLeft}),
            scShift | scAlt | VK_DELETE);
  // A character alone makes no shortcut; without a virtual key the result is scNone.
  EXPECT_EQ(ShortCutOf(KeyInput{0, u'x', 0}), scNone);
  // The two parts come apart again: the key without its modifiers, then the modifiers as a shift
  // state.
  EXPECT_EQ(ShortCutKey(scCtrl | 'C'), 'C');
  EXPECT_EQ(ShortCutShift(scCtrl | scShift | 'C'), ssCtrl | ssShift);

  struct Case {
    TShortCut shortCut;
    QKeySequence sequence;
  };
  // VK_OEM_PLUS is the key that types "=" and so maps to Key_Equal, while VK_ADD is the plus of
  // the keypad and keeps the keypad modifier. Both scNone and 0xFF, which has no Qt key here, give
  // an empty sequence.
  const Case cases[] = {
      {scCtrl | 'C', QKeySequence(Qt::CTRL | Qt::Key_C)},
      {VK_DELETE, QKeySequence(Qt::Key_Delete)},
      {scAlt | '1', QKeySequence(Qt::ALT | Qt::Key_1)},
      {scShift | (VK_F1 + 2), QKeySequence(Qt::SHIFT | Qt::Key_F3)},
      {VK_OEM_PLUS | scCtrl, QKeySequence(Qt::CTRL | Qt::Key_Equal)},
      {VK_ADD, QKeySequence(Qt::KeypadModifier | Qt::Key_Plus)},
      {VK_RETURN, QKeySequence(Qt::Key_Return)},
      {scNone, QKeySequence()},
      {0xFF, QKeySequence()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shortCut);
    EXPECT_EQ(ToQKeySequence(c.shortCut), c.sequence);
  }
  EXPECT_EQ(ShortCutToText(scCtrl | 'C'),
            QKeySequence(Qt::CTRL | Qt::Key_C).toString(QKeySequence::NativeText));
  EXPECT_TRUE(ShortCutToText(scNone).isEmpty());
  // Every virtual key that a Qt key gives shows as a key sequence that gives it back.
  for (int vk = 1; vk <= 0xFF; ++vk) {
    const QKeySequence sequence = ToQKeySequence(TShortCut(vk));
    // Virtual keys without a Qt counterpart have nothing to convert back.
    if (sequence.isEmpty())
      continue;
    SCOPED_TRACE(vk);
    // The sequence holds a single key press, so its first element is all of it.
    const QKeyCombination combination = sequence[0];
    // The modifiers have to go back in with the key: Key_Plus means VK_ADD only together with the
    // keypad modifier.
    EXPECT_EQ(VirtualKeyOf(combination.key(), combination.keyboardModifiers()), vk);
  }
}
