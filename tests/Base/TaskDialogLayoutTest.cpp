// The task dialog's texts and layout without a window: the formatter, the captions, the
// copied text and the positions computed from text sizes and the work area.

#include "Base/TaskDialogLayout.h"
#include "tests/support/FakeUiServices.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Pins down what the task dialog shows and where, using exact strings and exact pixel positions,
// so a changed rule or margin shows up as a changed number. The text tests call free functions
// directly with literals. The layout tests fill the fixture's input, compute a layout from it
// through a fake text measurer and compare rectangles and sizes. As the fake gives fixed sizes per
// character and line, the expected numbers can be worked out by hand. Literals with non-ASCII
// characters are UTF-8 bytes and must go through this conversion before they are compared.
QString Q(const char* utf8) {
  return QString::fromUtf8(utf8);
}

TEST(TaskDialogText, FormatterCases) {
  // English selects the quotation marks: curly quotes when true, guillemets when false.
  struct Case {
    const char* In;
    bool English;
    const char* Out;
  };
  // A comma or full stop gets a blank only where a word follows: "1,5" keeps its digits together,
  // and text inside quotes keeps its comma. A lone hyphen between blanks becomes a dash, while
  // "a-b" and "-1" stay. The ampersand is doubled because a single one would mark a shortcut key
  // in a label. The expected "a,b" literal is split in two because a hex escape takes in all hex
  // digits that follow, so the letter a would be read as part of it.
  const Case cases[] = {
      {"Hello,world", true, "Hello, world"},
      {"Failed:reason;next.Then", true, "Failed: reason; next. Then"},
      {"1,5 and 2.75", true, "1,5 and 2.75"},
      {"a - b", true, "a \xE2\x80\x94 b"},
      {"a-b and -1", true, "a-b and -1"},
      {"many   blanks  here  ", true, "many blanks here"},
      {"say \"hi\" now", true, "say \xE2\x80\x9Chi\xE2\x80\x9D now"},
      {"say \"hi\" now", false, "say \xC2\xABhi\xC2\xBB now"},
      {"\"a,b\"", true,
       "\xE2\x80\x9C"
       "a,b\xE2\x80\x9D"},
      {"Salt & Pepper", true, "Salt && Pepper"},
      {"it's 'one,two' done,ok", true, "it's 'one,two' done, ok"},
      // Cyrillic letters after punctuation get their blank; guillemets pass through.
      {"\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0,"
       "\xC2\xAB\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB\xC2\xBB.\xD0\x9D\xD0\xB5\xD1\x82",
       false,
       "\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0, "
       "\xC2\xAB\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB\xC2\xBB. \xD0\x9D\xD0\xB5\xD1\x82"},
      // Paths and addresses stay whole.
      {"Cannot read C:\\Data\\config.xml, try again", true,
       "Cannot read C:\\Data\\config.xml, try again"},
      {"Cannot read /opt/tt/config.xml:denied", true, "Cannot read /opt/tt/config.xml:denied"},
      {"See https://example.org/help/a.html,then retry", true,
       "See https://example.org/help/a.html,then retry"},
      {"Folder ./logs,then stop.Bye", true, "Folder ./logs,then stop. Bye"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatTaskDialogText(Q(c.In), c.English), Q(c.Out)) << c.In;
}

TEST(TaskDialogText, LongWordsGetABlankToWrapAt) {
  // Without a break character the word is cut hard after 60 characters, so 70 becomes 60 + 10.
  const QString x70(70, QLatin1Char('x'));
  EXPECT_EQ(FormatTaskDialogText(x70, true),
            QString(60, QLatin1Char('x')) + QLatin1Char(' ') + QString(10, QLatin1Char('x')));
  // At the last break character within the first 59.
  const QString path =
      QString(50, QLatin1Char('a')) + QLatin1Char('/') + QString(30, QLatin1Char('b'));
  // The slash is the 51st character, so the blank goes right behind it and the 30 letters after it
  // form the next piece, although a hard cut at 60 would also have fitted.
  EXPECT_EQ(FormatTaskDialogText(path, true),
            QString(50, QLatin1Char('a')) + QStringLiteral("/ ") + QString(30, QLatin1Char('b')));
  // Cut again and again until every piece fits.
  const QString x130(130, QLatin1Char('y'));
  const QStringList pieces = FormatTaskDialogText(x130, true).split(QLatin1Char(' '));
  // Must stop the test on failure, since the pieces are indexed next: 130 = 60 + 60 + 10.
  ASSERT_EQ(pieces.size(), 3);
  EXPECT_EQ(pieces[0].size(), 60);
  EXPECT_EQ(pieces[1].size(), 60);
  EXPECT_EQ(pieces[2].size(), 10);
  // Short texts and words are left alone.
  EXPECT_EQ(FormatTaskDialogText(QString(60, QLatin1Char('z')), true),
            QString(60, QLatin1Char('z')));
}

TEST(TaskDialogText, ButtonAndCheckBoxCaptions) {
  EXPECT_EQ(TaskDialogButtonCaption(mrOk), QStringLiteral("OK"));
  // The flag bit that may be set on a button code does not affect its caption.
  EXPECT_EQ(TaskDialogButtonCaption(mrYesToAll | kButtonFlag), QStringLiteral("Yes to &All"));
  EXPECT_EQ(TaskDialogButtonCaption(mrContinue), QStringLiteral("&Continue"));
  // A code without a caption of its own is shown as its value in hexadecimal, as with 1000, which
  // is 0x3e8.
  EXPECT_EQ(TaskDialogButtonCaption(mrHelp), QStringLiteral("0x9"));
  EXPECT_EQ(TaskDialogButtonCaption(1000), QStringLiteral("0x3e8"));
  // Custom captions are looked up by button position. An empty entry (position 1) and a position
  // past the end (2) both fall back to the standard caption.
  const QStringList captions = {QStringLiteral("Save"), QString()};
  EXPECT_EQ(TaskDialogButtonCaption(mrYes, captions, 0), QStringLiteral("Save"));
  EXPECT_EQ(TaskDialogButtonCaption(mrNo, captions, 1), QStringLiteral("No"));
  EXPECT_EQ(TaskDialogButtonCaption(mrCancel, captions, 2), QStringLiteral("Cancel"));

  struct Case {
    TMsgDlgTypeEx Kind;
    std::vector<int32_t> Buttons;
    const char* Caption;
  };
  // The kind and the buttons decide together. OK with Cancel reads "ask" for a confirmation but
  // "show" for information, and a confirmation with OK alone turns to "show". A "No to All" button
  // makes even an information ask, with the flag bit set on its code. A double confirmation
  // ignores the buttons.
  const Case cases[] = {
      {zoDoubleConfirm, {mrOk, mrCancel}, "&I confirm the action"},
      {zoDoubleConfirm, {mrOk}, "&I confirm the action"},
      {zoConfirmation, {mrOk}, "&Don't show again"},
      {zoWarning, {mrYes, mrNo}, "&Don't ask again"},
      {zoConfirmation, {mrOk, mrCancel}, "&Don't ask again"},
      {zoInformation, {mrOk, mrNoToAll | kButtonFlag}, "&Don't ask again"},
      {zoInformation, {mrOk, mrCancel}, "&Don't show again"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TaskDialogCheckBoxCaption(c.Kind, c.Buttons), Q(c.Caption)) << c.Caption;
  EXPECT_EQ(TaskDialogMoreCaption(false), QStringLiteral("More options"));
  EXPECT_EQ(TaskDialogMoreCaption(true), QStringLiteral("Less options"));
  EXPECT_EQ(TaskDialogHelpHint(), QStringLiteral("Press F1 for help"));
}

// The seven lines are separator, caption, body, two empty lines, separator and buttons. The
// missing main instruction leaves no line behind.
TEST(TaskDialogText, CopiedTextOfAYesNoQuestionHasSevenLines) {
  TTaskDialogCopySource source;
  source.Caption = QStringLiteral("Terminal");
  source.Body = QStringLiteral("Close all windows?");
  source.ButtonCaptions = {TaskDialogButtonCaption(mrYes), TaskDialogButtonCaption(mrNo)};
  const QString separator(27, QLatin1Char('-'));
  const QString text = TaskDialogCopyText(source);
  // Three blanks follow each caption, the last one included, so the text ends in blanks.
  EXPECT_EQ(text, separator + "\nTerminal\nClose all windows?\n\n\n" + separator + "\nYes   No   ");
  EXPECT_EQ(text.split(QLatin1Char('\n')).size(), 7);
}

TEST(TaskDialogText, CopiedTextWithEverything) {
  TTaskDialogCopySource source;
  source.Caption = QStringLiteral("C");
  source.MainInstruction = QStringLiteral("Main");
  // The body's line break comes out as a plain "\n", while the parameter texts below keep their
  // "\r\n".
  source.Body = QStringLiteral("one\r\ntwo");
  source.ParameterTexts = {QStringLiteral("[X] Remember\r\n"), QStringLiteral("details\r\n")};
  source.Footnote = QStringLiteral("Note");
  // The shortcut marks are removed in the copy: "Yes to &All" becomes "Yes to All".
  source.ButtonCaptions = {QStringLiteral("&Continue"), QStringLiteral("Yes to &All")};
  const QString s = QString(27, QLatin1Char('-')) + QLatin1Char('\n');
  // Each parameter text is closed by a separator line of its own, and so is the footnote.
  EXPECT_EQ(TaskDialogCopyText(source), s + "C\nMain\n\none\ntwo\n\n[X] Remember\r\n" + s +
                                            "details\r\n" + s + "Note\n" + s +
                                            "Continue   Yes to All   ");
}

TEST(TaskDialogText, WrappedExtent) {
  tt_test::TFakeTextMeasurer m; // 7 px a character, 13 a line
  EXPECT_EQ(WrappedTextExtent(m, QStringLiteral("abc def"), 100, 1000), TSize(49, 13));
  // "abc def" needs 49 px, so at 30 it wraps into two lines of 21 px; the blank at the break adds
  // no width.
  EXPECT_EQ(WrappedTextExtent(m, QStringLiteral("abc def"), 30, 1000), TSize(21, 26));
  EXPECT_EQ(WrappedTextExtent(m, QStringLiteral("a\nbb"), 100, 1000), TSize(14, 26));
  // A word wider than the line is broken between characters; the height is capped.
  EXPECT_EQ(WrappedTextExtent(m, QString(10, QLatin1Char('x')), 35, 1000), TSize(35, 26));
  // Four lines would be 52 px high; the result is cut to the 30 allowed, and the width stays that
  // of one character.
  EXPECT_EQ(WrappedTextExtent(m, QStringLiteral("a\nb\nc\nd"), 100, 30), TSize(7, 30));
}

class TaskDialogLayoutTest : public ::testing::Test {
 protected:
  tt_test::TFakeTextMeasurer fMeasurer;
  TTaskDialogLayoutInput fInput;

  void SetUp() override { fInput.WorkArea = TRect(0, 0, 1920, 1040); }
  // Computes afresh from the current input, so a test may change the input and call this again.
  // The same measurer serves for both fonts, so headings and body text measure alike.
  TTaskDialogLayout Lay() const { return LayOutTaskDialog(fInput, fMeasurer, fMeasurer); }
};

TEST_F(TaskDialogLayoutTest, SmallInformationKeepsTheDesignWidth) {
  fInput.MainInstruction = QStringLiteral("Saved");
  fInput.ButtonCaptions = {QStringLiteral("OK")};
  const TTaskDialogLayout layout = Lay();
  // This height, 22.75, is also the base of the horizontal measures: the gap between buttons is
  // half of it, 11.375, and a button is its caption's width plus 22.75, but at least 80.
  EXPECT_DOUBLE_EQ(layout.ButtonHeight, 13 * 14 / 8.0);
  EXPECT_DOUBLE_EQ(layout.ContentMaxWidth, 860);
  EXPECT_DOUBLE_EQ(layout.ContentMaxHeight, 420);
  // Buttons and the room left of them decide: 11.375 + 80 + 11.375 + 172.
  EXPECT_DOUBLE_EQ(layout.MinWidthCausedByButtons, 274.75);
  // The width is rounded up to a whole pixel, from 274.75 to 275.
  EXPECT_DOUBLE_EQ(layout.ClientWidth, 275);
  // Icon top plus icon bottom: 16 + 48.
  EXPECT_DOUBLE_EQ(layout.ContentHeight, 64);
  // The 41 px are the button strip under the content. The text alone would need 16 + 13 + 16 = 45,
  // so the icon's 64 decides.
  EXPECT_DOUBLE_EQ(layout.ClientHeight, 64 + 41);
  ASSERT_EQ(layout.Buttons.size(), 1u);
  EXPECT_DOUBLE_EQ(layout.Buttons[0].Right, 275 - 16);
  EXPECT_DOUBLE_EQ(layout.Buttons[0].Width(), 80);
  EXPECT_TRUE(layout.Body.IsEmpty());
  // Text starts at x = 64, right of the icon; "Saved" is 5 * 7 = 35 px wide.
  EXPECT_EQ(layout.MainInstruction, TRectF::Bounds(64, 16, 35, 13));
}

TEST_F(TaskDialogLayoutTest, ThreeButtonsWidenTheForm) {
  fInput.Body = QStringLiteral("Replace the file?");
  fInput.ButtonCaptions = {QStringLiteral("Yes to &All"), QStringLiteral("No to All"),
                           QStringLiteral("Cancel")};
  const TTaskDialogLayout layout = Lay();
  // 11.375 + (99.75 + 11.375) + (85.75 + 11.375) + (80 + 11.375) + 172.
  EXPECT_DOUBLE_EQ(layout.MinWidthCausedByButtons, 483);
  EXPECT_DOUBLE_EQ(layout.ClientWidth, 483);
  ASSERT_EQ(layout.Buttons.size(), 3u);
  // The ampersand is measured too: 11 characters * 7 + 22.75 = 99.75. "Cancel" would come to 64.75
  // and is raised to the minimum of 80.
  EXPECT_DOUBLE_EQ(layout.Buttons[0].Width(), 99.75);
  EXPECT_DOUBLE_EQ(layout.Buttons[1].Width(), 85.75);
  EXPECT_DOUBLE_EQ(layout.Buttons[2].Width(), 80);
  EXPECT_DOUBLE_EQ(layout.Buttons[2].Right, 483 - 16);
  for (size_t i = 1; i < layout.Buttons.size(); ++i)
    EXPECT_DOUBLE_EQ(layout.Buttons[i].Left - layout.Buttons[i - 1].Right, layout.ButtonSpace);
  EXPECT_GE(layout.Buttons[0].Left, 314 - 142) << "clear of the check box's room";
  // The button is centred in the strip less one pixel, which puts it 8.625 px below the content.
  EXPECT_DOUBLE_EQ(layout.Buttons[0].Top, layout.ContentHeight + (41 - 1 - 22.75) / 2);
}

TEST_F(TaskDialogLayoutTest, AWideBodyIsNarrowedTowardsTheRatio) {
  QStringList words;
  for (int i = 0; i < 120; ++i)
    words << QStringLiteral("word");
  fInput.Body = words.join(QLatin1Char(' ')); // 599 characters: 4193 px in one line
  fInput.ButtonCaptions = {QStringLiteral("OK")};
  const TTaskDialogLayout layout = Lay();
  EXPECT_TRUE(layout.Narrowed);
  // One line of 4193 px would wrap into a 940 x 138 form (6.8 : 1); the same area at 2.3 : 1
  // is about 553 wide, and the text wrapped within it comes out near that ratio.
  EXPECT_LT(layout.ClientWidth, 600);
  // The ratio is tested as a range because lines break between words, so the wrapped text can't
  // hit the target ratio exactly.
  EXPECT_LT(layout.ClientWidth / layout.ClientHeight, 2.6);
  EXPECT_GT(layout.ClientWidth / layout.ClientHeight, 2.0);
  EXPECT_LE(layout.Body.Right, layout.ClientWidth - 16);
  // Here the text is taller than the icon, so the body's bottom plus the margin sets the content
  // height.
  EXPECT_DOUBLE_EQ(layout.ContentHeight, layout.Body.Bottom + 16);
}

TEST_F(TaskDialogLayoutTest, NarrowingNeverGoesBelowTheButtons) {
  // The body asks for 91 * 7 + 80 = 717 px at most. Six buttons of 80 px need 11.375 + 6 * 91.375
  // + 172 = 731.625, so the buttons set the lower limit.
  fInput.Body = QString(30, QLatin1Char('w')) + QStringLiteral(" ") + QString(60, QLatin1Char('w'));
  for (int i = 0; i < 6; ++i)
    fInput.ButtonCaptions << QStringLiteral("Button %1").arg(i);
  const TTaskDialogLayout layout = Lay();
  EXPECT_GE(layout.ClientWidth, layout.MinWidthCausedByButtons);
  EXPECT_GE(layout.Buttons.front().Left, 314 - 142);
}

TEST_F(TaskDialogLayoutTest, ParametersAndMoreOptionsNearTheBottom) {
  fInput.Body = QStringLiteral("Body");
  fInput.ButtonCaptions = {QStringLiteral("OK"), QStringLiteral("Cancel")};
  fInput.HasVisibleParam = true;
  fInput.VisibleParamMinWidth = 300;
  fInput.VisibleParamMinHeight = 46;
  fInput.HasMoreParam = true;
  fInput.MoreParamMinWidth = 256;
  fInput.MoreParamMinHeight = 156;
  const TTaskDialogLayout layout = Lay();
  EXPECT_DOUBLE_EQ(layout.ParametersMinWidth, 300);
  // The wider parameter wins over the two buttons, which need only 366.125 px.
  EXPECT_DOUBLE_EQ(layout.ClientWidth, 64 + 300 + 16);
  // Body at 16, 13 high; the parameter a margin below it.
  EXPECT_EQ(layout.VisibleParams, TRectF::Bounds(64, 16 + 13 + 16, 300, 46));
  EXPECT_DOUBLE_EQ(layout.ContentHeight, layout.VisibleParams.Bottom + 16);
  // The extra options start where the closed content ends, at 107, and do not count in the content
  // height until they are opened.
  EXPECT_DOUBLE_EQ(layout.More.Top, layout.ContentHeight);
  EXPECT_DOUBLE_EQ(layout.More.Height(), 156);

  const int frame = 30;
  const TTaskDialogLayout::TMoreState open = layout.MoreOptions(true, 900, frame, fInput.WorkArea);
  // Opening adds the 156 px of options and one more margin: 16 + 107 + 156 = 279.
  EXPECT_DOUBLE_EQ(open.ContentHeight, 16 + layout.More.Top + 156);
  // The layout knows client sizes only; the window frame has to be added before comparing with the
  // work area. At top 900 even the 279 px of content would run past 1040, so the form is centred
  // vertically.
  const double formHeight = open.ClientHeight + frame;
  EXPECT_EQ(open.FormTop, std::lround((0 + 1040 - formHeight) / 2)) << "back into the work area";
  EXPECT_LE(open.FormTop + formHeight, 1040);
  // Opened high enough, the form stays where it is; closed, the content ends at the area.
  EXPECT_EQ(layout.MoreOptions(true, 100, frame, fInput.WorkArea).FormTop, 100);
  const TTaskDialogLayout::TMoreState closed =
      layout.MoreOptions(false, 900, frame, fInput.WorkArea);
  // Closing drops both the options and the extra margin, and hands back the top it was given.
  EXPECT_DOUBLE_EQ(closed.ContentHeight, layout.More.Top);
  EXPECT_EQ(closed.FormTop, 900);
}

TEST_F(TaskDialogLayoutTest, FootnoteAndCustomSize) {
  fInput.Body = QStringLiteral("Body");
  fInput.ButtonCaptions = {QStringLiteral("OK")};
  fInput.HasFootnote = true;
  fInput.Footnote = TaskDialogHelpHint();
  TTaskDialogLayout layout = Lay();
  EXPECT_DOUBLE_EQ(layout.FootnoteHeight, 41);
  EXPECT_DOUBLE_EQ(layout.ClientHeight, layout.ContentHeight + 41 + 41);
  // This is 15, less than the content height, so footnote positions count from the top of the
  // footnote's own strip and not from the form's.
  EXPECT_DOUBLE_EQ(layout.FootnoteText.Top, (41 - 13) / 2.0 + 1);
  EXPECT_DOUBLE_EQ(layout.FootnoteIcon.Top, layout.FootnoteText.Top);

  // A fixed size replaces the computed one in both directions and turns narrowing off; the
  // footnote stays set and has to fit inside the 300 px.
  fInput.FixedWidth = 600;
  fInput.FixedHeight = 300;
  layout = Lay();
  EXPECT_DOUBLE_EQ(layout.ClientWidth, 600);
  EXPECT_DOUBLE_EQ(layout.ClientHeight, 300);
  EXPECT_FALSE(layout.Narrowed);
}

} // namespace
