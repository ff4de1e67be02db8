// The hot-key editor's rules: a combination captured from presses and releases, and the
// warnings for incomplete, reserved and already used combinations.

#include "Core/MainForm/zoKeyMapEditorRules.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoBaseMainFormReservedKeys.h"

#include <gtest/gtest.h>

namespace {

// The expected values go through the program's own text parser, so these tests lean on
// TextToShortCut reading plain texts such as "F2" and "Ctrl+K" correctly.
TShortCut SC(const char* text) {
  return TextToShortCut(QString::fromLatin1(text));
}

// One key event and the text the capture must show right after it. On a release, shift still holds
// the modifier being let go: releasing Shift out of Shift+Ctrl passes both flags, and the capture
// has to take Shift out itself to show "Ctrl+".
struct Step {
  bool down;
  uint16_t key;
  TShiftState shift;
  const char* shown;
};

} // namespace

TEST(ShortCutCapture, ModifiersProposeAKeyCompletesEscapeAndLeavingDrop) {
  struct Case {
    const char* title;
    std::vector<Step> steps;
    TShortCut complete;
    bool modified;
  };
  // Every row starts from F2. In the first one Ctrl proposes "Ctrl+" without replacing the value,
  // and Escape drops the proposal, so F2 shows again. A letter or F key completes the combination,
  // after which releases no longer alter it.
  const Case cases[] = {
      {"Ctrl alone, then Escape: the combination before",
       {{true, VK_CONTROL, ssCtrl, "Ctrl+"}, {true, VK_ESCAPE, ssCtrl, "F2"}},
       SC("F2"),
       false},
      {"Ctrl, then a letter",
       {{true, VK_CONTROL, ssCtrl, "Ctrl+"},
        {true, 'K', ssCtrl, "Ctrl+K"},
        {false, 'K', ssCtrl, "Ctrl+K"},
        {false, VK_CONTROL, ssCtrl, "Ctrl+K"}},
       SC("Ctrl+K"),
       true},
      {"Shift and Ctrl held, Shift let go first",
       {{true, VK_SHIFT, ssShift, "Shift+"},
        {true, VK_CONTROL, ssShift | ssCtrl, "Shift+Ctrl+"},
        {false, VK_SHIFT, ssShift | ssCtrl, "Ctrl+"},
        {false, VK_CONTROL, ssCtrl, "F2"}},
       SC("F2"),
       false},
      {"Alt+F4",
       {{true, VK_MENU, ssAlt, "Alt+"}, {true, VK_F1 + 3, ssAlt, "Alt+F4"}},
       SC("Alt+F4"),
       true},
      {"Enter never becomes a short cut", {{true, VK_RETURN, 0, "F2"}}, SC("F2"), false},
      {"the same key again is no change", {{true, VK_F1 + 1, 0, "F2"}}, SC("F2"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    TShortCutCapture capture;
    int changes = 0;
    capture.OnChange = [&] { ++changes; };
    capture.SetShortCut(SC("F2"));
    capture.SetShortCut(SC("F2"));
    // Setting the starting value may notify too, so the count starts again here and covers the key
    // events alone.
    changes = 0;
    for (const Step& step : c.steps) {
      if (step.down)
        capture.KeyDown(step.key, step.shift);
      else
        capture.KeyUp(step.key, step.shift);
      EXPECT_EQ(capture.Text(), QString::fromLatin1(step.shown));
    }
    EXPECT_EQ(capture.ShortCut(), c.complete);
    EXPECT_EQ(capture.Modified(), c.modified);
    // The single-step rows, Enter and F2 typed over F2, must not notify at all. The longer rows
    // must notify even when they end at F2 again, because the proposal changed the shown text on
    // the way.
    EXPECT_EQ(changes > 0, c.modified || c.steps.size() > 1);
  }

  TShortCutCapture capture;
  capture.SetShortCut(SC("F2"));
  capture.KeyDown('Q', ssCtrl);
  // Ctrl+Q was complete, yet pressing Ctrl again opens a new proposal. ShortCut then falls back to
  // the starting F2, not to Ctrl+Q, until a key completes the proposal or Exit drops it.
  capture.KeyDown(VK_CONTROL, ssCtrl);
  EXPECT_EQ(capture.ShortCut(), SC("F2")) << "a proposal holds the starting value";
  EXPECT_EQ(capture.Proposed(), MakeShortCut(0, ssCtrl));
  capture.Exit();
  EXPECT_TRUE(capture.Complete());
  EXPECT_TRUE(capture.Modified()) << "stays once the value differed";
  EXPECT_TRUE(capture.KeyDown(VK_RETURN, 0).SelectAll);
}

TEST(ShortCutCheck, IncompleteReservedAndConflicting) {
  // The list of reserved keys is static and outlives a test, so it is emptied first to make the
  // count below exact, and again at the end to leave nothing behind.
  TReservedShortCuts::Cleanup();
  RegisterFrameReservedShortCuts(QStringLiteral("Hot key reserved by operating system"));
  for (const TReservedShortCut& reserved : MainWindowReservedShortCuts())
    TReservedShortCuts::Register(reserved.ShortCut, reserved.Reason);
  // Esc is already registered, so this adds no entry and the earlier reason stays: the total
  // remains 20 and the Esc row below expects the operating system's text.
  TReservedShortCuts::Register(SC("Esc"), QStringLiteral("a later hint"));
  EXPECT_EQ(TReservedShortCuts::Count(), 5 + 15);

  TKeyMap map;
  TKey* connect = map.Keys().Add(QStringLiteral("Connect"));
  connect->SetCaption(QStringLiteral("Session / Connect"));
  connect->SetShortCut(SC("F2"));
  TKey* hidden = map.Keys().Add(QStringLiteral("Hidden"));
  hidden->SetShortCut(SC("F3"));
  hidden->SetVisible(false);
  // Quit is the command being edited. It is passed to CheckShortCut so that its own Alt+X does not
  // count as a conflict.
  TKey* quit = map.Keys().Add(QStringLiteral("Quit"));
  quit->SetShortCut(SC("Alt+X"));

  constexpr TAlphaColor kNormal = 0xFF000000;
  struct Case {
    TShortCut typed;
    TAlphaColor color;
    const char* description;
    TAlphaColor descriptionColor;
    bool visible;
  };
  // An empty short cut is a valid choice and gets no warning, while Ctrl without a key is non-zero
  // but incomplete. An incomplete one keeps the normal colour and just shows a description;
  // reserved and conflicting ones change the colour as well.
  const Case cases[] = {
      {scNone, kNormal, "", kReservedShortCutColor, false},
      {MakeShortCut(0, ssCtrl), kNormal, "Incomplete hot key", kReservedShortCutColor, true},
      {SC("Alt+F4"), kReservedShortCutColor, "Hot key reserved by operating system",
       kReservedShortCutColor, true},
      {SC("Esc"), kReservedShortCutColor, "Hot key reserved by operating system",
       kReservedShortCutColor, true},
      {SC("Alt+1"), kReservedShortCutColor, "Hot key already used for sheet switching",
       kReservedShortCutColor, true},
      {SC("Ctrl+W"), kReservedShortCutColor, "Hot key already used for column width adjusting",
       kReservedShortCutColor, true},
      {SC("F2"), kConflictNodeColor, "Hot key already assigned to \"Session / Connect\"",
       kConflictTextColor, true},
      {SC("F3"), kNormal, "", kReservedShortCutColor, false},    // a hidden command's
      {SC("Alt+X"), kNormal, "", kReservedShortCutColor, false}, // its own
      {SC("Ctrl+F9"), kNormal, "", kReservedShortCutColor, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ShortCutText(c.typed).toStdString());
    const TShortCutCheck check = CheckShortCut(map, quit, c.typed, kNormal);
    EXPECT_EQ(check.Color, c.color);
    EXPECT_EQ(check.Description, QString::fromUtf8(c.description));
    EXPECT_EQ(check.DescriptionColor, c.descriptionColor);
    EXPECT_EQ(check.DescriptionVisible, c.visible);
  }
  TReservedShortCuts::Cleanup();
  EXPECT_EQ(TReservedShortCuts::Count(), 0);
}
