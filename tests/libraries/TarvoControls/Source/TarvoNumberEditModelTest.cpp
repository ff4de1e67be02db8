// The number edit's rules without a widget, under two locales: "." with a blank for grouping,
// and "," with a no-break space (U+00A0). Texts in the tables are written with "." and " " and
// translated to the locale's separators.

#include "libraries/TarvoControls/Source/TarvoNumberEditModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace NumberEditMath;

// One parameter row of the model suite. The separators go two ways: through SettingsOf into the
// model, and through L() into the texts a test sets and expects, so one table serves both locales.
struct Locale {
  const char* name;
  QChar decimal;
  QChar thousands;
};

const Locale kLocales[] = {{"dot_blank", u'.', u' '}, {"comma_nbsp", u',', QChar(0x00A0)}};

FormatSettings SettingsOf(const Locale& locale) {
  FormatSettings fs;
  fs.DecimalSeparator = locale.decimal;
  fs.ThousandSeparator = locale.thousands;
  return fs;
}

// A clipboard in memory, so the paste rules run without an application object or the system
// clipboard.
class FakeClipboard : public IClipboard {
 public:
  QString Text() const override { return fText; }
  void SetText(const QString& text) override { fText = text; }

 private:
  QString fText;
};

// Holds a model that is focused, reads the fake clipboard and counts its events. Tests set the
// text directly or through Type(), then compare the text, the value and the three counters.
class NumberEditModelTest : public ::testing::TestWithParam<Locale> {
 protected:
  NumberEditModelTest() : fModel(SettingsOf(GetParam())) {
    fModel.SetClipboard(&fClipboard);
    // Focused is the editing state, in which the text is shown as it stands; tests of the display
    // form switch it off themselves.
    fModel.SetFocused(true);
    fModel.OnChange = [this] { ++fChanges; };
    fModel.OnTextChange = [this] { ++fTextChanges; };
    fModel.OnSpin = [this] { ++fSpins; };
  }

  // "." and " " of a table as the locale writes them.
  QString L(const char* text) const {
    // Replaces one character by one character, so lengths and selection offsets are the same under
    // both locales.
    QString s = QString::fromUtf8(text);
    for (QChar& c : s) {
      if (c == u'.')
        c = GetParam().decimal;
      else if (c == u' ')
        c = GetParam().thousands;
    }
    return s;
  }

  // Keys as the edit delivers them: the fModel sees each character first, and a character it
  // lets through is inserted at the selection, as the widget would.
  void Type(const QString& keys) {
    for (QChar c : keys) {
      char16_t key = c.unicode();
      // The key goes in by reference. It comes back as 0 when refused, and LastKeyConsumed() tells
      // that the model has already changed the text itself, as a multiplier does; inserting in
      // either case would add a stray character.
      fModel.KeyCharPress(key);
      if (key == 0 || fModel.LastKeyConsumed())
        continue;
      QString text = fModel.Text();
      text.replace(fModel.SelStart(), fModel.SelLength(), QChar(key));
      // The caret is worked out from the selection that was replaced, before the model is told of
      // the new text.
      const int caret = fModel.SelStart() + 1;
      fModel.EditTextChanged(text);
      fModel.SetSelection(caret, 0);
    }
  }

  // The order matters. A precision set under nefFloat stays 0, so the format goes first; a later
  // SetMaxLength could lower the precision again, so the precision goes last.
  void Fixed(int precision, int maxLength = 18) {
    fModel.SetFormat(nefFixed);
    fModel.SetMaxLength(maxLength);
    fModel.SetPrecision(precision);
  }

  // Declared before fModel, which is given its address: members are destroyed in reverse order, so
  // the clipboard outlives the model.
  FakeClipboard fClipboard;
  TNumberEditModel fModel;
  int fChanges = 0;
  int fTextChanges = 0;
  int fSpins = 0;
};

INSTANTIATE_TEST_SUITE_P(Locales, NumberEditModelTest, ::testing::ValuesIn(kLocales),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(NumberEditModelTest, ParsesTextAsTyped) {
  // A number is an integer and a count of decimals, so "1.500" is 1500 with 3 decimals and keeps
  // its trailing zeros. The 64-bit limits are read exactly, and one above the maximum is no
  // number, not a wrapped one.
  struct Case {
    const char* text;
    bool valid;
    int64_t value;
    int decimals;
  } const cases[] = {
      {"12.", true, 12, 0},
      {".5", true, 5, 1},
      {"-.5", true, -5, 1},
      {"+7", true, 7, 0},
      {"1.500", true, 1500, 3},
      {"-9223372036854775808", true, std::numeric_limits<int64_t>::min(), 0},
      {"9223372036854775807", true, std::numeric_limits<int64_t>::max(), 0},
      {"9223372036854775808", false, 0, 0},
      {"0.123456789012345678", true, 123456789012345678, 18},
      // 19 decimals: beyond the table of powers of ten, so no number.
      {".0000000000000000001", false, 0, 0},
      {"-", false, 0, 0},
      {".", false, 0, 0},
      {"", false, 0, 0},
      {"1.2.3", false, 0, 0},
      {"12a", false, 0, 0},
  };
  for (const Case& c : cases) {
    fModel.SetText(L(c.text));
    TNumberEditValue v;
    EXPECT_EQ(fModel.TryGetValue(v), c.valid) << c.text;
    // The value is compared only for valid rows; the zeros in the other rows are fillers.
    if (c.valid) {
      EXPECT_EQ(v.Value, c.value) << c.text;
      EXPECT_EQ(v.Decimals, c.decimals) << c.text;
    }
  }
}

TEST_P(NumberEditModelTest, TextSetByCodeDropsGroupingOnly) {
  fModel.SetText(L("1 234 567.25"));
  EXPECT_EQ(fModel.Text(), L("1234567.25"));
  // A text with more than 18 decimals stays as set, reads as no number, and is written back
  // by nothing.
  fModel.SetText(L("1.0000000000000000000001"));
  EXPECT_FALSE(fModel.Valid());
  EXPECT_TRUE(fModel.IsZeroOrNull());
  fModel.Reformat();
  EXPECT_EQ(fModel.Text(), L("1.0000000000000000000001"));
  QString shown = fModel.Text();
  // The display form applies only without the focus, so the focus is taken away before asking for
  // it.
  fModel.SetFocused(false);
  fModel.ProcessDisplayTextNormalize(shown);
  EXPECT_EQ(shown, QString()) << "not acceptable, so not shown";
}

TEST_P(NumberEditModelTest, ValuesFromCodeAreRoundedAndClamped) {
  Fixed(2);
  // The sum is a little above 0.3 in binary; two decimals bring it to 30 with 2 decimals, written
  // with its zero.
  fModel.SetAsFloat(0.1 + 0.2);
  EXPECT_EQ(fModel.Text(), L("0.30"));
  // The double nearest to 1.005 lies just below it, yet the result is 1.01: the rounding goes by
  // the decimal number meant, not by the binary remainder.
  fModel.SetAsFloat(1.005);
  EXPECT_EQ(fModel.Text(), L("1.01"));
  fModel.SetAsFloat(-5);
  EXPECT_EQ(fModel.Text(), L("0.00")) << "negative values need neoNegativeAllowed";
  // NaN has no number to show, so the text becomes empty and not zero.
  fModel.SetAsFloat(std::nan(""));
  EXPECT_EQ(fModel.Text(), QString());
  // 1e300 first saturates at the 64-bit limit. The budget of 18 digits less 2 decimals then leaves
  // 16 digits before the separator.
  fModel.SetAsFloat(1e300);
  EXPECT_EQ(fModel.Text(), L("9999999999999999.99")) << "saturated, then clamped";

  fModel.SetFormat(nefInteger);
  // Text set by code keeps its decimals even under nefInteger. The rounding happens on reading,
  // with halves away from zero: 2.5 gives 3 and -2.5 gives -3.
  fModel.SetText(L("2.5"));
  EXPECT_EQ(fModel.AsInteger(), 3);
  fModel.SetText(L("-2.5"));
  EXPECT_EQ(fModel.AsInteger(), -3);
  fModel.SetText(L("1.00005"));
  // Currency carries four decimals: 1.00005 is 10000.5 units of 0.0001 and rounds to 10001.
  // AsFixed keeps all five decimals.
  EXPECT_EQ(fModel.AsCurrency().Value, 10001);
  EXPECT_EQ(fModel.AsFixed(), TFixed(100005, 5));

  fModel.SetMaxLength(4);
  fModel.SetAsInteger(123456);
  EXPECT_EQ(fModel.Text(), L("9999"));
  // A required sign takes one place of the length, so four places hold the sign and three digits,
  // and the largest value falls from 9999 to 999.
  fModel.SetOptions(NumberEditOption(neoSignRequired));
  fModel.SetAsInteger(123456);
  EXPECT_EQ(fModel.Text(), L("+999"));
  fModel.SetAsInteger(0);
  EXPECT_EQ(fModel.Text(), L("+0"));

  fModel.SetOptions(NumberEditOption(neoNegativeAllowed));
  // A negative decimal count scales up: -12 with -2 decimals is -1200.
  fModel.SetAsFixed(TFixed(-12, -2));
  EXPECT_EQ(fModel.Text(), L("-999")) << "-1200 clamped to three digits and the sign";
  fModel.SetAsFixed(TFixed(5, -30));
  // The positive limit has four digits again, since a sign that is only allowed takes no place
  // from a positive number.
  EXPECT_EQ(fModel.Text(), L("9999")) << "a product beyond 64 bits saturates";
  fModel.SetMaxLength(18);
  fModel.SetAsFixed(TFixed(-12, -2));
  EXPECT_EQ(fModel.Text(), L("-1200"));
}

TEST_P(NumberEditModelTest, TypedGettersRaiseOnNoNumber) {
  EXPECT_FALSE(fModel.Valid());
  EXPECT_TRUE(fModel.IsZeroOrNull());
  // Written out with try and catch, since EXPECT_THROW would check the type but not the message,
  // which quotes the offending text.
  try {
    (void)fModel.AsFloat();
    FAIL() << "no exception";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Invalid numeric value \"\""));
  }
  fModel.SetText(QStringLiteral("-"));
  EXPECT_THROW((void)fModel.AsInteger(), EInvalidOperation);
  EXPECT_THROW((void)fModel.AsValue(), EInvalidOperation);
  EXPECT_THROW((void)fModel.AsFixed(), EInvalidOperation);
  // The number is valid as an integer, but currency needs it times 10000, which doesn't fit into
  // 64 bits.
  fModel.SetText(L("9223372036854775807"));
  EXPECT_THROW((void)fModel.AsCurrency(), EIntOverflow) << "no wrapped currency";
}

TEST_P(NumberEditModelTest, FloatTextAndTheDigitBudget) {
  fModel.SetFormat(nefFloat);
  // The integer digits are kept and the decimals get what is left of the length. 12345.6789 has
  // five integer digits, so a length of 6 leaves one decimal (12345.7) and 5 leaves none (12346).
  // A minus sign takes a place, so the negative number needs 7 for the same decimal.
  struct Case {
    int64_t value;
    int decimals;
    int maxLength;
    const char* text;
  } const cases[] = {
      {1000, 3, 18, "1.000"},       {123456789, 4, 6, "12345.7"},   {123456789, 4, 5, "12346"},
      {-123456789, 4, 6, "-12346"}, {-123456789, 4, 7, "-12345.7"}, {5, -2, 18, "500"},
      {1, 30, 5, "0.0000"},
  };
  for (const Case& c : cases) {
    fModel.SetMaxLength(c.maxLength);
    EXPECT_EQ(fModel.ValueToText(TNumberEditValue::Create(c.value, c.decimals)), L(c.text))
        << c.text;
  }
  fModel.SetMaxLength(18);
  fModel.SetText(L("1.000"));
  QString shown = fModel.Text();
  fModel.SetFocused(false);
  fModel.ProcessDisplayTextNormalize(shown);
  // While editing, "1.000" keeps its zeros; the unfocused form of a float drops them.
  EXPECT_EQ(shown, L("1"));
}

TEST_P(NumberEditModelTest, DisplayFormWhileUnfocused) {
  // Each row gives the text held by the model and what the edit shows. With precision 2 and
  // grouping, 1234.5 is shown as "1 234.50" without the focus and as typed with it; a lone minus
  // is shown as nothing.
  struct Case {
    TNumberEditFormat format;
    int precision;
    bool thousands;
    bool focused;
    const char* text;
    const char* shown;
  } const cases[] = {
      {nefFixed, 2, false, false, "1.5", "1.50"},
      {nefFixed, 2, false, false, "1.500", "1.50"},
      {nefFixed, 2, false, true, "1.5", "1.5"},
      {nefFixed, 2, true, false, "1234.5", "1 234.50"},
      {nefFixed, 2, true, false, "-1234567.25", "-1 234 567.25"},
      {nefFixed, 2, true, false, "123", "123.00"},
      {nefFixed, 2, true, true, "1234.5", "1234.5"},
      {nefInteger, 0, true, false, "1234567", "1 234 567"},
      {nefInteger, 0, false, false, "12.", "12"},
      {nefInteger, 0, true, false, "-", ""},
  };
  for (const Case& c : cases) {
    fModel.SetFormat(c.format);
    fModel.SetPrecision(c.precision);
    fModel.SetThousands(c.thousands);
    fModel.SetOptions(NumberEditOption(neoNegativeAllowed));
    fModel.SetFocused(c.focused);
    fModel.SetText(L(c.text));
    QString shown = fModel.Text();
    // The two steps run in this order and only without the focus. Both work on a copy, so the
    // model's text must come out unchanged.
    if (!c.focused) {
      fModel.ProcessDisplayTextNormalize(shown);
      fModel.ProcessDisplayText(shown);
    }
    EXPECT_EQ(shown, L(c.shown)) << c.text;
    EXPECT_EQ(fModel.Text(), L(c.text)) << "the display form never reaches the text";
  }
  fModel.SetTextPrompt(QStringLiteral("price"));
  fModel.SetFocused(false);
  QString empty;
  // An empty display text is replaced by the prompt.
  fModel.ProcessDisplayText(empty);
  EXPECT_EQ(empty, QStringLiteral("price"));
}

TEST_P(NumberEditModelTest, TypedKeys) {
  // A multiplier key adds zeros to the integer part and does not multiply: "12.5" and T give
  // 12000.5, not 12500. The Cyrillic letters in the table share their physical keys with T, H and
  // M. On an empty text M still adds its six zeros.
  struct Case {
    TNumberEditFormat format;
    int precision;
    int maxLength;
    TNumberEditOptions options;
    const char* keys; // "|" stands for the locale's separator
    const char* text;
  } const cases[] = {
      {nefFloat, 0, 18, 0, "12T", "12000"},
      {nefFloat, 0, 18, 0, "12|5T", "12000.5"},
      {nefFloat, 0, 18, 0, "12\u0435", "12000"},
      {nefFloat, 0, 18, 0, "12\u0415", "12000"},
      {nefFloat, 0, 18, 0, "1h", "100"},
      {nefFloat, 0, 18, 0, "1\u0440", "100"},
      {nefFloat, 0, 18, 0, "1\u044C", "1000000"},
      {nefFloat, 0, 18, 0, "M", "000000"},
      {nefFloat, 0, 18, 0, "1/5", "1.5"},
      {nefFloat, 0, 18, 0, "1.5", "1.5"},
      {nefFloat, 0, 18, 0, "1,5", "1.5"},
      {nefFloat, 0, 18, 0, "1x2 3", "123"},
      {nefInteger, 0, 18, 0, "1|5", "15"},
      {nefFixed, 2, 18, 0, "1|234", "1.23"},
      {nefFixed, 2, 5, 0, "12345", "123"},
      {nefFixed, 2, 5, 0, "123|45", "123.45"},
      {nefFloat, 0, 18, 0, "-1+", "1"},
      {nefFloat, 0, 18, NumberEditOption(neoNegativeAllowed), "-1", "-1"},
      {nefFloat, 0, 18, NumberEditOption(neoSignRequired), "+1", "+1"},
      {nefFloat, 0, 4, 0, "12T", "12"},
  };
  for (const Case& c : cases) {
    // The model is shared by the rows, so the text, the selection and every setting are set anew;
    // options left from one row would let a sign through in the next.
    fModel.SetText(QString());
    fModel.SetSelection(0, 0);
    fModel.SetFormat(c.format);
    fModel.SetMaxLength(c.maxLength);
    fModel.SetPrecision(c.precision);
    fModel.SetOptions(c.options);
    QString keys = QString::fromUtf8(c.keys);
    // Only "|" becomes the locale's separator. Point, comma and slash in the keys stay as written,
    // because the model must turn each of them into that separator by itself.
    keys.replace(u'|', GetParam().decimal);
    Type(keys);
    // Refusals leave the earlier text alone. Length 5 with precision 2 has room for three integer
    // digits, so "12345" stops at 123 while "123.45" fits. With length 4, "12T" would need five
    // digits, so no zero is added at all.
    EXPECT_EQ(fModel.Text(), L(c.text)) << c.keys;
  }
}

TEST_P(NumberEditModelTest, ReadOnlyAndControlCharacters) {
  fModel.SetReadOnly(true);
  char16_t key = u'1';
  fModel.KeyCharPress(key);
  // A refused character is set to 0, which tells the caller to insert nothing.
  EXPECT_EQ(key, 0);
  // Control codes are no input for the number, so even a read-only model leaves them to the
  // widget.
  for (char16_t control : {char16_t(3), char16_t(22), char16_t(24), char16_t(27)}) {
    key = control;
    fModel.KeyCharPress(key);
    EXPECT_EQ(key, control) << "passes untouched";
  }
  EXPECT_FALSE(fModel.HandleSpin(0, +1)) << "read-only edits do not spin";
}

TEST_P(NumberEditModelTest, CutClearAndPaste) {
  Fixed(2);
  fModel.SetText(L("12.5"));
  fModel.SetSelection(2, 1); // the separator
  // Without its separator the text reads 125, which is still a number within the format, so the
  // removal is accepted.
  EXPECT_TRUE(fModel.ProcessCutClear()) << "125";
  fClipboard.SetText(L("1 234.5"));
  fModel.SetSelection(0, 4);
  // Unlike SetText, which drops the grouping, a paste does not repair the text: one character that
  // can't be typed refuses all of it.
  EXPECT_FALSE(fModel.ProcessClipBoardText()) << "grouped text is refused as a whole";
  fClipboard.SetText(L("1234.5"));
  EXPECT_TRUE(fModel.ProcessClipBoardText());
  fClipboard.SetText(L("1.234"));
  EXPECT_FALSE(fModel.ProcessClipBoardText()) << "a third decimal";
  fModel.SetClipboard(nullptr);
  EXPECT_TRUE(fModel.ProcessClipBoardText()) << "no fClipboard: the selection removed";

  fModel.SetOptions(NumberEditOption(neoNegativeAllowed));
  // A lone minus is no number, yet it can be removed, since the empty text left behind is
  // acceptable. Otherwise the user could not get rid of it.
  fModel.SetText(QStringLiteral("-"));
  fModel.SetSelection(0, 1);
  EXPECT_TRUE(fModel.ProcessCutClear());
}

TEST_P(NumberEditModelTest, ChangeMeansTheNumberChanged) {
  Fixed(2);
  fModel.SetText(L("1.50"));
  EXPECT_EQ(fChanges, 1) << "from no number to 1.50";
  fModel.SetText(L("1.5"));
  EXPECT_EQ(fChanges, 1) << "the same number";
  fModel.SetText(L("1.6"));
  EXPECT_EQ(fChanges, 2);
  fModel.SetText(QString());
  // Going from a number to no number is a change, and so is going from there to 0: an empty text
  // is not the same as zero.
  EXPECT_EQ(fChanges, 3);
  fModel.SetText(L("0"));
  EXPECT_EQ(fChanges, 4);
  // Five new texts, four new numbers: "1.50" to "1.5" counts as a change of the text only.
  EXPECT_EQ(fTextChanges, 5);
}

TEST_P(NumberEditModelTest, Spinning) {
  // The rows build on each other, starting from an empty text that counts as 0. Shift makes 100
  // steps, Ctrl 10 and both together 1000, so 111 less 1000 is -889. Alt does not spin.
  struct Case {
    TShiftState shift;
    int delta;
    const char* text;
  } const cases[] = {
      {0, +1, "1"},        {ssShift, +1, "101"},
      {ssCtrl, +1, "111"}, {ssShift | ssCtrl, -1, "-889"},
      {ssAlt, +1, "-889"}, {0, -1, "-890"},
  };
  fModel.SetOptions(NumberEditOption(neoNegativeAllowed));
  for (const Case& c : cases) {
    fModel.HandleSpin(c.shift, c.delta);
    EXPECT_EQ(fModel.Text(), L(c.text));
  }
  EXPECT_TRUE(fModel.Modified());

  fModel.SetText(QString());
  // With no number in the text the handler supplies the start: 41 and one step make 42.
  fModel.OnGetSpinOrigin = [](TNumberEditValue& origin) { origin = TNumberEditValue::Create(41); };
  fModel.HandleSpin(0, +1);
  EXPECT_EQ(fModel.Text(), L("42"));

  fModel.SetOptions(NumberEditOption(neoNoSpin));
  EXPECT_FALSE(fModel.HandleSpin(0, +1));
  fModel.SetOptions(NumberEditOption(neoNoSpin) | NumberEditOption(neoHiddenSpin));
  // With the spin hidden as well as switched off, the model spins again.
  EXPECT_TRUE(fModel.HandleSpin(0, +1));
  fModel.SetOptions(NumberEditOption(neoHiddenSpin));
  EXPECT_EQ(fModel.Options(), 0) << "hidden spin only with no spin";
}

TEST_P(NumberEditModelTest, SpinSnapsToTheGrid) {
  Fixed(2);
  fModel.SetOptions(NumberEditOption(neoMultipleOfIncrement) |
                    NumberEditOption(neoNegativeAllowed));
  fModel.SetIncrement(0.25);
  // A number off the grid goes to the nearest multiple in the direction of the spin, not a full
  // step further: 1.10 goes up to 1.25 and down to 1.00. A number on the grid moves one whole
  // step.
  struct Case {
    const char* from;
    int delta;
    const char* to;
  } const cases[] = {
      {"1.10", +1, "1.25"}, {"1.10", -1, "1.00"},  {"1.25", +1, "1.50"},
      {"1.25", -1, "1.00"}, {"-0.10", +1, "0.00"}, {"-0.10", -1, "-0.25"},
  };
  for (const Case& c : cases) {
    fModel.SetText(L(c.from));
    fModel.HandleSpin(0, c.delta);
    EXPECT_EQ(fModel.Text(), L(c.to)) << c.from << " " << c.delta;
  }
  // The base shifts the grid to 0.10, 0.35, 0.60 and so on. 1.10 is now on it, being 0.10 plus
  // four steps, so it moves on to 1.35; on the old grid it would stop at 1.25.
  fModel.SetIncrementBase(0.1);
  fModel.SetText(L("1.10"));
  fModel.HandleSpin(0, +1);
  EXPECT_EQ(fModel.Text(), L("1.35"));
}

TEST_P(NumberEditModelTest, SpinStopsAtTheLargestValue) {
  // Five digits with two decimals make 999.99 the largest value, so the second spin, which would
  // give 1000.50, stops there.
  Fixed(2, 5);
  fModel.SetText(L("998.50"));
  fModel.HandleSpin(0, +1);
  EXPECT_EQ(fModel.Text(), L("999.50"));
  fModel.HandleSpin(0, +1);
  EXPECT_EQ(fModel.Text(), L("999.99"));
  EXPECT_EQ(fSpins, 2);
  fModel.HandleSpin(0, +1);
  EXPECT_EQ(fSpins, 2) << "no change, no spin event";
}

TEST_P(NumberEditModelTest, SpinThatWouldOverflowIsRefused) {
  fModel.SetFormat(nefFloat);
  // The step needs 15 decimals. The text brought to that scale would be about 1.2e26, far beyond
  // the 9.2e18 of a 64-bit integer.
  fModel.SetIncrement(1e-15);
  ASSERT_DOUBLE_EQ(fModel.Increment(), 1e-15);
  fModel.SetText(L("123456789012"));
  // SetText has raised events of its own, so the counts are noted here and compared afterwards,
  // not expected to be zero.
  const int texts = fTextChanges;
  const int values = fChanges;
  // The spin is still reported as handled, though nothing changes and no event is raised.
  EXPECT_TRUE(fModel.HandleSpin(0, +1));
  EXPECT_EQ(fModel.Text(), L("123456789012"));
  EXPECT_EQ(fTextChanges, texts);
  EXPECT_EQ(fChanges, values);
  EXPECT_EQ(fSpins, 0);
  EXPECT_FALSE(fModel.Modified());

  // The step times the steps, and the sum, are checked too.
  fModel.SetIncrement(1e17);
  fModel.SetText(L("1"));
  fModel.HandleSpin(ssShift | ssCtrl, +1);
  EXPECT_EQ(fModel.Text(), L("1"));
}

TEST_P(NumberEditModelTest, SettingsReconcile) {
  fModel.SetFormat(nefFloat);
  fModel.SetPrecision(5);
  EXPECT_EQ(fModel.Precision(), 0);
  fModel.SetFormat(nefFixed);
  fModel.SetMaxLength(4);
  // The precision is cut to 15, and the length grows from 4 to 16 to leave one digit before the
  // separator.
  fModel.SetPrecision(20);
  EXPECT_EQ(fModel.Precision(), 15);
  EXPECT_EQ(fModel.MaxLength(), 16);
  fModel.SetMaxLength(99);
  EXPECT_EQ(fModel.MaxLength(), 18);
  fModel.SetMaxLength(3);
  EXPECT_EQ(fModel.Precision(), 2) << "lowered with the budget";
  fModel.SetOptions(NumberEditOption(neoSignRequired));
  fModel.SetMaxLength(1);
  // A required sign needs a place next to at least one digit, so the length can't go below 2.
  EXPECT_EQ(fModel.MaxLength(), 2);

  TNumberEditModel integer;
  // Rounded to the integer format this step would be 0, which could never move the number, so it
  // becomes 1, as does a negative step. The default of 1 need not be stored.
  integer.SetIncrement(0.0001);
  EXPECT_EQ(integer.Increment(), 1.0);
  integer.SetIncrement(-3);
  EXPECT_EQ(integer.Increment(), 1.0);
  EXPECT_FALSE(integer.IsIncrementStored());
  TNumberEditModel fixed;
  fixed.SetFormat(nefFixed);
  fixed.SetPrecision(1);
  // The finer step raises the precision from 1 to 2, so that 0.25 is not lost. Lowering the
  // precision afterwards rounds the step instead, to 0.3.
  fixed.SetIncrement(0.25);
  EXPECT_EQ(fixed.Increment(), 0.25);
  EXPECT_EQ(fixed.Precision(), 2);
  EXPECT_TRUE(fixed.IsIncrementStored());
  fixed.SetPrecision(1);
  EXPECT_DOUBLE_EQ(fixed.Increment(), 0.3);
}

TEST(NumberEditMath, FloatConversionNearHalves) {
  // The scale in a row is the one left after trailing zeros are dropped: 9.995 rounds to 10.00 and
  // comes back as 10 with no decimals. Asking for 15 decimals is no promise of them;
  // 123456789012345.6 is rounded to its 15 leading digits.
  struct Case {
    double x;
    int decimals;
    int64_t value;
    int scale;
  } const cases[] = {
      {1.005, 2, 101, 2},
      {1.015, 2, 102, 2},
      {2.675, 2, 268, 2},
      {0.125, 2, 13, 2},
      {-0.125, 2, -13, 2},
      {0.1 + 0.2, 15, 3, 1},
      {0.3, 15, 3, 1},
      {1234.5, 0, 1235, 0},
      {-1234.5, 0, -1235, 0},
      {0.49999999999999994, 0, 1, 0},
      {9.995, 2, 10, 0},
      {0.6, 0, 1, 0},
      {0.4, 0, 0, 0},
      {1e-20, 15, 0, 0},
      {0, 15, 0, 0},
      {123456789012345.6, 15, 123456789012346, 0},
      {1e18, 15, 1000000000000000000, 0},
  };
  for (const Case& c : cases) {
    TNumberEditValue v;
    ASSERT_TRUE(TryFloatToValue(c.x, c.decimals, true, v)) << c.x;
    EXPECT_EQ(v.Value, c.value) << c.x;
    EXPECT_EQ(v.Decimals, c.scale) << c.x;
  }
  TNumberEditValue v;
  // The flag decides on values beyond 64 bits: true refuses them, false saturates at the limit of
  // the same sign. Infinity is refused even with false.
  EXPECT_FALSE(TryFloatToValue(1e19, 15, true, v));
  ASSERT_TRUE(TryFloatToValue(1e19, 15, false, v));
  EXPECT_EQ(v, TNumberEditValue::Create(std::numeric_limits<int64_t>::max(), 0));
  ASSERT_TRUE(TryFloatToValue(-1e19, 15, false, v));
  EXPECT_EQ(v, TNumberEditValue::Create(std::numeric_limits<int64_t>::min(), 0));
  EXPECT_FALSE(TryFloatToValue(std::numeric_limits<double>::infinity(), 15, false, v));
}

TEST(NumberEditMath, ExactArithmetic) {
  EXPECT_EQ(RoundDivide(25, 10), 3);
  EXPECT_EQ(RoundDivide(-25, 10), -3);
  EXPECT_EQ(RoundDivide(24, 10), 2);
  // The minimum has no positive counterpart in 64 bits, so the rounding must not negate it first.
  // The quotient ends in .8 and rounds away from zero.
  EXPECT_EQ(RoundDivide(std::numeric_limits<int64_t>::min(), 10), -922337203685477581);

  // Equal numbers at different scales compare equal, 1.50 and 1.5. The later rows can't be brought
  // to one scale within 64 bits, as the maximum against 1e-18, and must still be ordered
  // correctly.
  struct Compare {
    TNumberEditValue a, b;
    int result;
  } const compares[] = {
      {{150, 2}, {15, 1}, 0},
      {{151, 2}, {15, 1}, 1},
      {{-151, 2}, {-15, 1}, -1},
      {{0, 5}, {-1, 0}, 1},
      {{std::numeric_limits<int64_t>::max(), 0}, {1, 18}, 1},
      {{1, 30}, {0, 0}, 1},
      {{1, 30}, {1, 0}, -1},
      {{std::numeric_limits<int64_t>::min(), 18}, {-9, 0}, -1},
  };
  for (const Compare& c : compares) {
    EXPECT_EQ(CompareValues(c.a, c.b), c.result);
    // Swapping the operands must flip the sign, which tests the scaling of either side with the
    // same rows.
    EXPECT_EQ(CompareValues(c.b, c.a), -c.result);
  }

  // Scaling up beyond 64 bits is refused, never wrapped.
  EXPECT_FALSE(RescaleValue({123456789012, 0}, 15, true).has_value());
  EXPECT_EQ(RescaleValue({123456789012, 0}, 6, true),
            TNumberEditValue::Create(123456789012000000, 6));
  // With false the value is never scaled up: 1.5 asked for 3 decimals stays 15 with 1.
  EXPECT_EQ(RescaleValue({15, 1}, 3, false), TNumberEditValue::Create(15, 1));
  // This is 0.5, so it rounds to 1, although the divisor 10^19 itself doesn't fit into a signed
  // 64-bit integer.
  EXPECT_EQ(RescaleValue({5000000000000000000, 19}, 0, false), TNumberEditValue::Create(1, 0));
  EXPECT_EQ(RescaleValue({1, 25}, 0, false), TNumberEditValue::Create(0, 0));
  TNumberEditValue a{123456789012, 0};
  TNumberEditValue b{1, 15};
  EXPECT_FALSE(AlignScales(a, b));
  // A refused alignment leaves the operand as it was, so a caller can go on using it.
  EXPECT_EQ(a, TNumberEditValue::Create(123456789012, 0));
  TNumberEditValue c{12, 0};
  EXPECT_TRUE(AlignScales(c, b));
  EXPECT_EQ(c, TNumberEditValue::Create(12000000000000000, 15));
}

} // namespace
