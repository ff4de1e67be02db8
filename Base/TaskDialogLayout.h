#pragma once
// What the task dialog shows and where, worked out without a window: the text formatter of
// the instruction and the body, the captions of buttons and check box, the text that Ctrl+C
// copies, and the layout of the form from text sizes (ITextMeasurer) and the work area of its
// display. The window layer places plain widgets at the computed positions.

#include "Base/TaskDialogs.h"
#include "Platform/Rtl/Geometry.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class ITextMeasurer;

// The section of the translator that holds the dialog's texts.
inline constexpr char16_t kDialogTextsSection[] = u"Dialog_Default_Constants";

// The line limit of the instruction and the body: longer words get a space to wrap at.
inline constexpr int kTaskDialogLineLimit = 60;

// Typographic clean-up of a text for the dialog: a blank after ",", ".", ":" and ";" before a
// letter (never inside a word that holds "/" or "\", so paths and addresses stay whole), runs
// of blanks shrunk to their last one, " - " as an em dash, straight double quotes as
// typographic ones ("“”" in English, "«»" otherwise), "&" doubled, and a space inserted into
// every word longer than `lineLimit` so that it wraps.
QString FormatTaskDialogText(const QString& text, bool english,
                             int lineLimit = kTaskDialogLineLimit);

// The caption of a button: `captions[index]` when it exists and is not empty, else the
// translated standard caption of the modal result (bit 16 ignored), else "0x%x" of it.
QString TaskDialogButtonCaption(int32_t button, const QStringList& captions = {}, int index = -1);

// The key in kDialogTextsSection of the check box's caption: "IAgreed", "DontShow" or
// "DontAsk".
QString TaskDialogCheckBoxKey(TMsgDlgTypeEx kind, const std::vector<int32_t>& buttons);
// The translated caption for that key.
QString TaskDialogCheckBoxCaption(TMsgDlgTypeEx kind, const std::vector<int32_t>& buttons);
// Translated "More options", "Less options", "Press F1 for help".
QString TaskDialogMoreCaption(bool expanded);
QString TaskDialogHelpHint();

// What the dialog shows, as Ctrl+C copies it.
struct TTaskDialogCopySource {
  QString Caption;
  // Empty when hidden.
  QString MainInstruction;
  QString Body;
  // ToText of the always visible and the more-options parameter; a parameter that is absent
  // is not listed.
  QStringList ParameterTexts;
  QString Footnote; // empty when hidden
  QStringList ButtonCaptions;
};
// A separator of 27 hyphens, the caption, the instruction's and the body's lines each
// followed by a blank line, each parameter's text with a separator, the footnote, a
// separator, and the button captions each followed by three spaces with "&" removed. Lines
// end with LF.
QString TaskDialogCopyText(const TTaskDialogCopySource& source);

// The size `text` takes when wrapped at blanks within `maxWidth` (a word wider than that is
// broken between characters), at most `maxHeight` high; each line is as high as the
// measurer's line.
TSize WrappedTextExtent(const ITextMeasurer& measurer, const QString& text, int maxWidth,
                        int maxHeight);

// The design of the form in logical pixels.
namespace TaskDialogDesign {
inline constexpr double kClientWidth = 314;
inline constexpr double kMargin = 16; // left of the main icon; the default margin
inline constexpr double kIconSize = 32;
inline constexpr double kTextLeft = 64;
inline constexpr double kInstructionTop = 16;
inline constexpr double kCommandHeight = 41;
inline constexpr double kCommandLineHeight = 2;
inline constexpr double kButtonPanelWidth = 142;
inline constexpr double kButtonDefaultWidth = 80;
inline constexpr double kFootnoteHeight = 41;
inline constexpr double kFootnoteTextLeft = 40;
inline constexpr double kGap = 8;
inline constexpr double kWideRatio = 2.3;
} // namespace TaskDialogDesign

struct TTaskDialogLayoutInput {
  // The work area of the display that holds the dialog.
  TRect WorkArea;
  QString MainInstruction; // formatted; empty when hidden
  QString Body;            // formatted; empty when hidden
  QStringList ButtonCaptions;
  bool HasFootnote = false;
  QString Footnote;
  // Minimum sizes of the always visible and the more-options parameter (absent: all 0).
  bool HasVisibleParam = false;
  double VisibleParamMinWidth = 0;
  double VisibleParamMinHeight = 0;
  bool HasMoreParam = false;
  double MoreParamMinWidth = 0;
  double MoreParamMinHeight = 0;
  // A customizer's dialog size; 0 or less leaves the computed size.
  int FixedWidth = 0;
  int FixedHeight = 0;
};

struct TTaskDialogLayout {
  double ClientWidth = 0;
  double ClientHeight = 0;
  double ContentHeight = 0;
  double CommandHeight = 0;
  double FootnoteHeight = 0; // 0 when the footnote is hidden
  double ButtonHeight = 0;
  double ButtonSpace = 0;
  double ContentMaxWidth = 0;
  double ContentMaxHeight = 0;
  TRectF Icon;
  TRectF MainInstruction; // empty when hidden
  TRectF Body;            // empty when hidden
  TRectF VisibleParams;   // empty without that parameter
  TRectF More;            // the more-options area, at the bottom of the content while closed
  // In the form's client coordinates, in the given order (left to right).
  std::vector<TRectF> Buttons;
  TRectF FootnoteText;
  TRectF FootnoteIcon;
  double MinWidthCausedByButtons = 0;
  double ParametersMinWidth = 0;
  bool Narrowed = false;

  // The content height and the form's top with the more-options area opened or closed.
  // `formTop` and `frameHeight` (form height less client height) place the form on screen;
  // when the opened form reaches below the work area it is centred in it vertically.
  struct TMoreState {
    double ContentHeight = 0;
    double ClientHeight = 0;
    int FormTop = 0;
  };
  TMoreState MoreOptions(bool open, int formTop, int frameHeight, const TRect& workArea) const;
};

// `measurer` measures the buttons, the footnote and the body; `instructionMeasurer` the main
// instruction's larger font; `bodyMeasurer`, when given, the body in a font of its own.
TTaskDialogLayout LayOutTaskDialog(const TTaskDialogLayoutInput& input,
                                   const ITextMeasurer& measurer,
                                   const ITextMeasurer& instructionMeasurer,
                                   const ITextMeasurer* bodyMeasurer = nullptr);
