/*
 * Works out the dialog's texts and geometry from plain values, with no window involved. Formatted
 * texts and captions go into the layout input, and the layout calls the measurers through the
 * greedy wrapping code to get text sizes. Widths are settled first, then heights, since the
 * footnote wraps within the final client width. A form too wide for its height runs both passes a
 * second time. The buttons are placed last, as they hang on the final width and content height.
 */
#include "Base/TaskDialogLayout.h"

#include "Platform/Rtl/TextMeasurer.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace TaskDialogDesign;

bool IsBlank(char16_t c) {
  return (c >= 9 && c <= 13) || c == 32 || c == 160;
}

// Characters after which a ",", ".", ":" or ";" gets no added blank: blanks, controls,
// digits and most punctuation.
bool EndsPunctuationRun(char16_t c) {
  // Digits lie within 46 to 64, so "3.14" and "10:30" stay whole. The gaps are deliberate parts of
  // the test: 34 to 37 and the hyphen (45) are left out, so a quote or a hyphen right after a
  // comma does get the blank.
  return (c >= 9 && c <= 33) || (c >= 38 && c <= 44) || (c >= 46 && c <= 64) ||
         (c >= 91 && c <= 95) || c == 160;
}

// Characters that close a single quote, and the places where a long word may be broken.
bool IsWordBreak(char16_t c) {
  return (c >= 14 && c <= 33) || (c >= 42 && c <= 47) || c == 58 || c == 59 || (c >= 91 && c <= 96);
}

// Unlike IsBlank this leaves out the no-break space (160), so two words joined by one count as a
// single long word.
bool IsLongWordSeparator(char16_t c) {
  return (c >= 9 && c <= 13) || c == 32;
}

// For each position, whether the run of non-blank characters around it holds a slash or a
// backslash (a path or an address, where an added blank would change the text's meaning).
std::vector<bool> PathRuns(const QString& text) {
  std::vector<bool> inPath(size_t(text.size()), false);
  qsizetype start = 0;
  while (start < text.size()) {
    if (IsBlank(text[start].unicode())) {
      ++start;
      continue;
    }
    qsizetype end = start;
    bool path = false;
    while (end < text.size() && !IsBlank(text[end].unicode())) {
      const char16_t c = text[end].unicode();
      path = path || c == u'/' || c == u'\\';
      ++end;
    }
    // The whole run is marked only after its end is found, because the slash may come after the
    // punctuation: in "a.b/c" the dot must already count as part of a path.
    for (qsizetype i = start; i < end; ++i)
      inPath[size_t(i)] = path;
    start = end;
  }
  return inPath;
}

QString BreakLongWords(const QString& text, int limit) {
  if (limit <= 0 || text.size() <= limit)
    return text;
  QString result;
  result.reserve(text.size() + text.size() / limit + 1);
  qsizetype i = 0;
  while (i < text.size()) {
    if (IsLongWordSeparator(text[i].unicode())) {
      result += text[i++];
      continue;
    }
    qsizetype end = i;
    while (end < text.size() && !IsLongWordSeparator(text[end].unicode()))
      ++end;
    QStringView word = QStringView(text).mid(i, end - i);
    while (word.size() > limit) {
      // After the last break character within the first limit - 1 characters, else after
      // exactly limit characters.
      qsizetype cut = limit;
      // The break character stays with the left part. With limit 5, "ab-cdefg" is searched from
      // index 3 down, the hyphen at 2 gives cut 3, and the result is "ab- cdefg". The cut is at
      // least 1, so each turn shortens the word and the loop ends.
      for (qsizetype p = limit - 2; p >= 0; --p)
        if (IsWordBreak(word[p].unicode())) {
          cut = p + 1;
          break;
        }
      result += word.left(cut);
      result += QLatin1Char(' ');
      word = word.mid(cut);
    }
    result += word;
    i = end;
  }
  return result;
}

QString Tr(const char16_t* key, const char* defaultText) {
  return Translator().Translate(kDialogTextsSection, key, QString::fromUtf8(defaultText));
}

// Both sides are compared as modal results, so extra bits that ButtonResult drops do not hide a
// button.
bool HasButton(const std::vector<int32_t>& buttons, int32_t result) {
  return std::any_of(buttons.begin(), buttons.end(),
                     [result](int32_t button) { return ButtonResult(button) == result; });
}

// Greedy wrapping of one paragraph; returns the widest line and adds the line count.
int WrapParagraph(const ITextMeasurer& measurer, const QString& paragraph, int maxWidth,
                  int& lines) {
  const QStringList words = paragraph.split(QLatin1Char(' '));
  int widest = 0;
  QString line;
  auto flush = [&] {
    widest = std::max(widest, measurer.TextWidth(line));
    ++lines;
    line.clear();
  };
  for (const QString& word : words) {
    const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
    // An empty line takes the word whatever its width, and the loop below then breaks it. At 10
    // per character and a width of 50, "ab cdefghi" gives "ab", "cdefg" and "hi": three lines, the
    // widest 50.
    if (line.isEmpty() || measurer.TextWidth(candidate) <= maxWidth) {
      line = candidate;
    } else {
      flush();
      line = word;
    }
    // A word wider than the line is broken between characters.
    while (measurer.TextWidth(line) > maxWidth && line.size() > 1) {
      // At least one character goes on each line even when it alone is wider than maxWidth;
      // otherwise the rest would never get shorter.
      qsizetype fit = 1;
      while (fit < line.size() && measurer.TextWidth(line.left(fit + 1)) <= maxWidth)
        ++fit;
      const QString rest = line.mid(fit);
      line.truncate(fit);
      flush();
      line = rest;
    }
  }
  // Runs for an empty paragraph too, so a blank line in the text still counts as one line of
  // height.
  flush();
  return widest;
}

} // namespace

// One pass over the text with three states. Quoted text is copied without the blank, dash and
// punctuation rules, so in English `say "a,b",ok` becomes `say “a,b”, ok`: only the comma outside
// the quotes gets a blank. Tests on neighbours read the original text, not the result. Long words
// are broken last, so doubled ampersands and added blanks count towards the limit.
QString FormatTaskDialogText(const QString& text, bool english, int lineLimit) {
  enum { Normal, InDouble, InSingle } state = Normal;
  const QChar openQuote = english ? QChar(0x201C) : QChar(0x00AB);
  const QChar closeQuote = english ? QChar(0x201D) : QChar(0x00BB);
  const std::vector<bool> inPath = PathRuns(text);
  QString result;
  result.reserve(text.size() + text.size() / 8);
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = text[i].unicode();
    // The look-ahead past the end is a blank.
    const char16_t next = i + 1 < n ? text[i + 1].unicode() : u' ';
    // Stands before the state tests so that an ampersand is doubled inside quotes as well.
    if (c == u'&') {
      result += QStringLiteral("&&");
      continue;
    }
    // A double quote that is never closed keeps this state to the end, and the rest of the text is
    // then copied with only the ampersands doubled.
    if (state == InDouble) {
      if (c == u'"') {
        result += closeQuote;
        state = Normal;
      } else {
        result += QChar(c);
      }
      continue;
    }
    if (state == InSingle) {
      result += QChar(c);
      // A single quote closes only before a break character, a control blank or the end, so the
      // apostrophe in 'don't' does not end the quoted part. IsWordBreak lacks 9 to 13, which is
      // why they are tested here.
      if (c == u'\'' && (i + 1 == n || IsWordBreak(next) || (next >= 9 && next <= 13)))
        state = Normal;
      continue;
    }
    switch (c) {
    case u',':
    case u'.':
    case u':':
    case u';':
      result += QChar(c);
      if (!EndsPunctuationRun(next) && !inPath[size_t(i)])
        result += QLatin1Char(' ');
      break;
    case 9:
    case 32:
    case 160:
      // Only the last blank of a run has a non-blank after it. Since the look-ahead past the end
      // and line breaks count as blanks, blanks at the end of a line or of the text are dropped;
      // the line breaks themselves pass through the default case.
      if (!IsBlank(next))
        result += QChar(c);
      break;
    case u'"':
      result += openQuote;
      state = InDouble;
      break;
    case u'\'':
      // A quote opens only at the start or after a blank, so the apostrophe in "it's" leaves the
      // state alone and the rules go on applying.
      if (i == 0 || IsBlank(text[i - 1].unicode()))
        state = InSingle;
      result += QChar(c);
      break;
    case u'-':
      if (i > 0 && IsBlank(text[i - 1].unicode()) && IsBlank(next))
        result += QChar(0x2014);
      else
        result += QChar(c);
      break;
    default:
      result += QChar(c);
    }
  }
  return BreakLongWords(result, lineLimit);
}

QString TaskDialogButtonCaption(int32_t button, const QStringList& captions, int index) {
  if (index >= 0 && index < captions.size() && !captions[index].isEmpty())
    return captions[index];
  const int32_t result = ButtonResult(button);
  switch (result) {
  case mrOk:
    return Tr(u"OKButton", "OK");
  case mrCancel:
    return Tr(u"CancelButton", "Cancel");
  case mrAbort:
    return Tr(u"AbortButton", "Abort");
  case mrRetry:
    return Tr(u"RetryButton", "Retry");
  case mrIgnore:
    return Tr(u"IgnoreButton", "Ignore");
  case mrYes:
    return Tr(u"YesButton", "Yes");
  case mrNo:
    return Tr(u"NoButton", "No");
  case mrClose:
    return Tr(u"CloseButton", "Close");
  case mrContinue:
    return Tr(u"ContinueButton", "&Continue");
  case mrAll:
    return Tr(u"AllButton", "All");
  case mrNoToAll:
    return Tr(u"NoToAllButton", "No to All");
  case mrYesToAll:
    return Tr(u"YesToAllButton", "Yes to &All");
  default:
    // The cast makes a negative result print as its 32-bit pattern: -1 gives "0xffffffff", and 255
    // gives "0xff".
    return QStringLiteral("0x") + QString::number(uint32_t(result), 16);
  }
}

// The order of the tests decides. Double confirmation wins over everything, and a single button
// gives "DontShow" even if it is Yes or the kind is a confirmation. With two or more buttons, Yes
// and Cancel give "DontAsk", while a warning with OK and Cancel gives "DontShow".
QString TaskDialogCheckBoxKey(TMsgDlgTypeEx kind, const std::vector<int32_t>& buttons) {
  if (kind == zoDoubleConfirm)
    return QStringLiteral("IAgreed");
  if (buttons.size() <= 1)
    return QStringLiteral("DontShow");
  if (kind == zoConfirmation || HasButton(buttons, mrYes) || HasButton(buttons, mrNo) ||
      HasButton(buttons, mrYesToAll) || HasButton(buttons, mrNoToAll))
    return QStringLiteral("DontAsk");
  return QStringLiteral("DontShow");
}

QString TaskDialogCheckBoxCaption(TMsgDlgTypeEx kind, const std::vector<int32_t>& buttons) {
  const QString key = TaskDialogCheckBoxKey(kind, buttons);
  if (key == QLatin1String("IAgreed"))
    return Tr(u"IAgreed", "&I confirm the action");
  if (key == QLatin1String("DontAsk"))
    return Tr(u"DontAsk", "&Don't ask again");
  return Tr(u"DontShow", "&Don't show again");
}

QString TaskDialogMoreCaption(bool expanded) {
  return expanded ? Tr(u"Less", "Less options") : Tr(u"More", "More options");
}

QString TaskDialogHelpHint() {
  return Tr(u"ClickHere", "Press F1 for help");
}

QString TaskDialogCopyText(const TTaskDialogCopySource& source) {
  const QString separator = QString(27, QLatin1Char('-')) + QLatin1Char('\n');
  QString text = separator + source.Caption + QLatin1Char('\n');
  for (const QString* memo : {&source.MainInstruction, &source.Body}) {
    if (memo->isEmpty())
      continue;
    QString lines = *memo;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QString& line : lines.split(QLatin1Char('\n')))
      text += line + QLatin1Char('\n');
    text += QLatin1Char('\n');
  }
  // The text is added as it comes, so it must end with its own line break for the separator to
  // start a new line.
  for (const QString& parameter : source.ParameterTexts)
    text += parameter + separator;
  text += source.Footnote + QLatin1Char('\n') + separator;
  for (QString caption : source.ButtonCaptions)
    text += caption.remove(QLatin1Char('&')) + QStringLiteral("   ");
  return text;
}

TSize WrappedTextExtent(const ITextMeasurer& measurer, const QString& text, int maxWidth,
                        int maxHeight) {
  QString normal = text;
  normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  int widest = 0;
  int lines = 0;
  for (const QString& paragraph : normal.split(QLatin1Char('\n')))
    widest = std::max(widest, WrapParagraph(measurer, paragraph, std::max(1, maxWidth), lines));
  const int height = lines * measurer.LineHeight();
  // A maxHeight of 0 or less means no limit, which the footnote uses. Five lines of 16 take 80, or
  // 60 under a limit of 60; the width is that of all lines, including those cut off.
  return {widest, maxHeight > 0 ? std::min(height, maxHeight) : height};
}

TTaskDialogLayout::TMoreState TTaskDialogLayout::MoreOptions(bool open, int formTop,
                                                             int frameHeight,
                                                             const TRect& workArea) const {
  TMoreState state;
  state.FormTop = formTop;
  // More.Top is the closed content's height. With a top of 100 and an area 60 high, the content is
  // 176 when open and 100 when closed.
  state.ContentHeight = open ? kMargin + More.Top + More.Height() : More.Top;
  state.ClientHeight = state.ContentHeight + CommandHeight + FootnoteHeight;
  const double formHeight = state.ClientHeight + frameHeight;
  // In a work area from 0 to 1000, a form 600 high at 500 would end at 1100, so it moves to 200.
  // Closing returns the given top unchanged, so going back to the earlier place is up to the
  // caller.
  if (open && formTop + formHeight > workArea.Bottom)
    state.FormTop = RoundHalfEven((workArea.Top + workArea.Bottom - formHeight) / 2);
  return state;
}

TTaskDialogLayout LayOutTaskDialog(const TTaskDialogLayoutInput& input,
                                   const ITextMeasurer& measurer,
                                   const ITextMeasurer& instructionMeasurer,
                                   const ITextMeasurer* bodyMeasurer) {
  TTaskDialogLayout layout;
  // Texts may take half the work area less 100 each way: 860 wide on a work area of 1920.
  layout.ContentMaxWidth = input.WorkArea.Width() / 2.0 - 100;
  layout.ContentMaxHeight = input.WorkArea.Height() / 2.0 - 100;
  layout.ButtonHeight = measurer.LineHeight() * 14.0 / 8.0;
  layout.ButtonSpace = layout.ButtonHeight / 2;
  layout.CommandHeight = kCommandHeight;
  layout.Icon = TRectF::Bounds(kMargin, kMargin, kIconSize, kIconSize);
  double clientWidth = kClientWidth;

  // The buttons stand left to right in the given order, right-aligned in their panel; the
  // form grows when they do not fit.
  std::vector<double> widths;
  double runningX = kMargin;
  double panelWidth = kButtonPanelWidth;
  for (const QString& caption : input.ButtonCaptions) {
    const double width =
        std::max(measurer.TextWidth(caption) + 2 * layout.ButtonSpace, kButtonDefaultWidth);
    widths.push_back(width);
    runningX += width + layout.ButtonSpace;
    if (runningX > panelWidth) {
      const int growth = RoundHalfEven(runningX - panelWidth);
      clientWidth += growth;
      panelWidth += growth;
    }
  }
  // One space before the first button and one after each. Two buttons of 80 with a space of 14
  // need 202, and the 172 left of the panel bring the form's minimum to 374.
  double buttonsWidth = layout.ButtonSpace;
  for (const double width : widths)
    buttonsWidth += width + layout.ButtonSpace;
  // The room left of the button panel (the more-options button and the check box) is the
  // design's; it does not grow with the form.
  layout.MinWidthCausedByButtons = buttonsWidth + (kClientWidth - kButtonPanelWidth);

  const bool customWidth = input.FixedWidth > 0;
  const bool customHeight = input.FixedHeight > 0;
  if (customWidth) {
    clientWidth = input.FixedWidth;
    layout.ContentMaxWidth = clientWidth - kTextLeft - kMargin;
  }

  // The top margin of 16 is repeated under the icon's bottom at 48, so the content is at least 64
  // high when its height is computed.
  const double iconNeed = layout.Icon.Top + layout.Icon.Bottom;
  // Wraps the texts within the current ContentMaxWidth and returns their lower edge without a
  // margin. An instruction 20 high puts the body at 16 + 20 + 16 = 52; a body 32 high then gives
  // 84. It can run twice, so it clears both rectangles first, and it replaces clientWidth unless
  // the width is fixed.
  auto horizontalPass = [&] {
    double y = layout.Icon.Top;
    layout.MainInstruction = TRectF();
    layout.Body = TRectF();
    if (!input.MainInstruction.isEmpty()) {
      const TSize size =
          WrappedTextExtent(instructionMeasurer, input.MainInstruction, int(layout.ContentMaxWidth),
                            int(layout.ContentMaxHeight));
      layout.MainInstruction = TRectF::Bounds(kTextLeft, kInstructionTop, size.Width, size.Height);
      y = kInstructionTop + size.Height + kMargin;
    }
    if (!input.Body.isEmpty()) {
      const TSize size =
          WrappedTextExtent(bodyMeasurer != nullptr ? *bodyMeasurer : measurer, input.Body,
                            int(layout.ContentMaxWidth), int(layout.ContentMaxHeight));
      layout.Body = TRectF::Bounds(kTextLeft, y, size.Width, size.Height);
      y += size.Height + kMargin;
    }
    y -= kMargin;
    double parametersMin = std::max({layout.Body.Width(), layout.MainInstruction.Width(),
                                     input.HasMoreParam ? input.MoreParamMinWidth : 0.0,
                                     input.HasVisibleParam ? input.VisibleParamMinWidth : 0.0});
    // Widens the parameter area to what the buttons already force on the form: a minimum of 374
    // leaves 294 between the text's left edge and the right margin.
    parametersMin = std::max(parametersMin, layout.MinWidthCausedByButtons - kTextLeft - kMargin);
    layout.ParametersMinWidth = parametersMin;
    if (!customWidth)
      clientWidth = RoundHalfEven(
          std::max(layout.MinWidthCausedByButtons, kTextLeft + parametersMin + kMargin));
    return y;
  };
  auto verticalPass = [&](double y) {
    if (input.HasVisibleParam) {
      const double top = y + kMargin;
      const double height = std::max(10.0, input.VisibleParamMinHeight);
      layout.VisibleParams = TRectF::Bounds(kTextLeft, top, layout.ParametersMinWidth, height);
      // The margin under the parameter keeps its controls off the button row's line.
      y = top + input.VisibleParamMinHeight;
    }
    y += kMargin;
    const double need = std::max(iconNeed, y);
    // A fixed height has set ContentHeight before this pass and must not be overwritten. The More
    // area below starts at whichever height stands, and MoreOptions relies on that.
    if (!customHeight)
      layout.ContentHeight = need;
    layout.More = TRectF::Bounds(kTextLeft, layout.ContentHeight, layout.ParametersMinWidth,
                                 input.HasMoreParam ? input.MoreParamMinHeight : 0.0);
    layout.FootnoteHeight = 0;
    if (input.HasFootnote) {
      layout.FootnoteHeight = kFootnoteHeight;
      const double textWidth = clientWidth - kFootnoteTextLeft - kMargin;
      const TSize text = WrappedTextExtent(measurer, input.Footnote, int(textWidth), 0);
      const double need = text.Height + kGap;
      if (layout.FootnoteHeight < need) {
        // Grows in half steps of 20.5. A text 60 high needs 68, which takes four steps, so the
        // footnote becomes 82 high and its text starts at 12.
        const double step = kFootnoteHeight / 2;
        layout.FootnoteHeight = std::ceil(need / step) * step;
      }
      const double top = (layout.FootnoteHeight - text.Height) / 2 + 1;
      layout.FootnoteText = TRectF::Bounds(kFootnoteTextLeft, top, textWidth, text.Height);
      layout.FootnoteIcon = TRectF::Bounds(kMargin, top, 16, 16);
    }
  };

  double y = horizontalPass();
  // Must come before verticalPass, which places the More area by this height. A fixed height of
  // 300 with a footnote leaves 218.
  if (customHeight)
    layout.ContentHeight =
        input.FixedHeight - kCommandHeight - (input.HasFootnote ? kFootnoteHeight : 0);
  verticalPass(y);

  auto clientHeight = [&] {
    return layout.ContentHeight + layout.CommandHeight + layout.FootnoteHeight;
  };
  if (!customHeight && clientWidth / clientHeight() > kWideRatio) {
    // Too wide for its height: narrowed towards the ratio at about the same area, never below
    // what the parameters and the buttons need.
    double need = std::max(input.HasMoreParam ? input.MoreParamMinWidth : 0.0,
                           input.HasVisibleParam ? input.VisibleParamMinWidth : 0.0) +
                  kMargin + kTextLeft;
    if (need < clientWidth) {
      // At 900 by 200 without parameters the ratio is 4.5. The need starts at 80 and becomes the
      // root of 868 * 2.3 * 168, rounded to 579, plus 32: 611. If the parameters alone already
      // reach the ratio, their need is kept instead.
      const double height = clientHeight();
      if (need / height < kWideRatio)
        need = RoundHalfEven(
                   std::sqrt((clientWidth - 2 * kMargin) * kWideRatio * (height - 2 * kMargin))) +
               2 * kMargin;
      need = std::max(need, layout.MinWidthCausedByButtons);
      if (RoundHalfEven(need) < clientWidth) {
        clientWidth = RoundHalfEven(need);
        layout.ContentMaxWidth = clientWidth - kTextLeft - kMargin;
        layout.Narrowed = true;
        // Saved because horizontalPass sets clientWidth again from the rewrapped texts, which may
        // come out narrower. It is put back before verticalPass so that the footnote wraps within
        // the width that stands.
        const double fixedWidth = clientWidth;
        y = horizontalPass();
        // The narrowed width stands: the texts now wrap within it.
        clientWidth = std::max(fixedWidth, layout.MinWidthCausedByButtons);
        verticalPass(y);
      }
    }
  }

  layout.ClientWidth = clientWidth;
  layout.ClientHeight = clientHeight();

  // Buttons right-aligned in the panel at the right edge of the command row.
  const double panelTop = layout.ContentHeight;
  // Centres the buttons in the row less half its line: for a height of 28 the top is 6. The lower
  // bound of 0 keeps buttons taller than the row from reaching up into the content.
  const double top =
      std::max(0.0, (kCommandHeight - kCommandLineHeight / 2 - layout.ButtonHeight) / 2);
  double right = clientWidth - kMargin;
  layout.Buttons.resize(widths.size());
  // Goes from the last button to the first so that the right edge is exact. At a width of 374 with
  // two buttons of 80 and a space of 14, the last starts at 278 and the first at 184.
  for (size_t i = widths.size(); i-- > 0;) {
    layout.Buttons[i] =
        TRectF::Bounds(right - widths[i], panelTop + top, widths[i], layout.ButtonHeight);
    right -= widths[i] + layout.ButtonSpace;
  }
  return layout;
}
