#pragma once
// The number edit's rules without a widget: the text exactly as typed, read as an exact
// decimal (a 64-bit mantissa and a count of decimals, never a binary float), written back
// within a digit budget and a number of decimals, the keystrokes and inserts that may stand,
// the multiplier letters, spinning and the value-change report.
//
// The model holds the edit state (text, selection, read-only, focus, prompt) that its widget
// mirrors, and reads the decimal and thousands separators from the FormatSettings it is
// given, at each use.
//
// Mantissa arithmetic is checked everywhere: a product or sum that leaves the 64-bit range is
// refused (a spin does nothing), never wrapped.

#include "Platform/Rtl/Clipboard.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/FormatSettings.h"
#include "Platform/Rtl/Input.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

// A typed getter of the number edit on text that is no number.
TT_DECLARE_EXCEPTION(EInvalidOperation, Exception)

// The number Value / 10^Decimals. Not normalised: (150, 2) and (15, 1) differ as records and
// compare equal with CompareValues.
struct TNumberEditValue {
  int64_t Value = 0;
  int32_t Decimals = 0;

  static constexpr TNumberEditValue Create(int64_t value, int32_t decimals) {
    return TNumberEditValue{value, decimals};
  }
  static constexpr TNumberEditValue Create(Currency value) {
    return TNumberEditValue{value.Value, 4};
  }
  static constexpr TNumberEditValue Create(int64_t value) { return TNumberEditValue{value, 0}; }
  friend bool operator==(const TNumberEditValue&, const TNumberEditValue&) = default;
};

enum TNumberEditFormat : uint8_t { nefInteger, nefFloat, nefFixed };

enum TNumberEditOption : uint8_t {
  neoNegativeAllowed,
  neoSignRequired,
  neoNoSpin,
  neoMultipleOfIncrement,
  neoHiddenSpin,
};
// A set of TNumberEditOption, bit (1 << option).
using TNumberEditOptions = uint8_t;
constexpr TNumberEditOptions NumberEditOption(TNumberEditOption option) {
  return TNumberEditOptions(1u << option);
}

enum TNumberEditAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

namespace NumberEditMath {
// 10^n for n in 0..18.
int64_t PowerOfTen(int n);
// a div b rounded half away from zero; b > 0.
int64_t RoundDivide(int64_t a, int64_t b);
// v at n decimals: rounded half away from zero when that drops decimals; scaled up only with
// allowUp (else v unchanged). Empty when scaling up leaves the 64-bit range.
std::optional<TNumberEditValue> RescaleValue(TNumberEditValue v, int n, bool allowUp);
// -1, 0 or 1, exactly, for any two values.
int CompareValues(TNumberEditValue a, TNumberEditValue b);
// The operand with fewer decimals scaled up to the other's; false (both unchanged) when that
// leaves the 64-bit range.
bool AlignScales(TNumberEditValue& a, TNumberEditValue& b);
double ValueToFloat(TNumberEditValue v);
// x nudged away from zero, at most 15 significant digits and `decimals` decimals, halves
// away from zero. NaN and infinities fail; an overflow fails with failOnOverflow, else
// saturates to the extreme mantissa.
bool TryFloatToValue(double x, int decimals, bool failOnOverflow, TNumberEditValue& v);
bool SameDouble(double a, double b);
} // namespace NumberEditMath

class TNumberEditModel {
 public:
  explicit TNumberEditModel(const FormatSettings& settings = FormatSettings::Invariant());
  virtual ~TNumberEditModel() = default;
  TNumberEditModel(const TNumberEditModel&) = delete;
  TNumberEditModel& operator=(const TNumberEditModel&) = delete;

  const FormatSettings& Settings() const { return fSettings; }

  // --- the edit state ---------------------------------------------------------------------
  const QString& Text() const { return fText; }
  // Removes every thousands-separator character, then assigns when different.
  void SetText(const QString& value);
  // The text as the widget now holds it (typed, pasted, dropped): assigned as it stands.
  void EditTextChanged(const QString& value);
  int SelStart() const { return fSelStart; }
  int SelLength() const { return fSelLength; }
  // With length 0 the start is the caret.
  void SetSelection(int start, int length);
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value) { fReadOnly = value; }
  bool Focused() const { return fFocused; }
  void SetFocused(bool value) { fFocused = value; }
  const QString& TextPrompt() const { return fTextPrompt; }
  void SetTextPrompt(const QString& value);
  void SetClipboard(IClipboard* clipboard) { fClipboard = clipboard; }

  // --- values -----------------------------------------------------------------------------
  // Each typed getter raises EInvalidOperation "Invalid numeric value "<text>"" when the text
  // is no number.
  double AsFloat() const;
  void SetAsFloat(double value);
  Currency AsCurrency() const;
  void SetAsCurrency(Currency value);
  int64_t AsInteger() const;
  void SetAsInteger(int64_t value);
  TNumberEditValue AsValue() const;
  void SetAsValue(TNumberEditValue value);
  TFixed AsFixed() const;
  void SetAsFixed(const TFixed& value);
  void Clear() { SetText(QString()); }

  bool Valid() const;
  bool IsZero() const;
  bool IsZeroOrNull() const;
  bool IsPositive() const;
  bool IsNegative() const;

  // --- settings ---------------------------------------------------------------------------
  TNumberEditAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TNumberEditAlignment value);
  TNumberEditFormat Format() const { return fFormat; }
  void SetFormat(TNumberEditFormat value);
  double Increment() const { return fIncrement; }
  void SetIncrement(double value);
  double IncrementBase() const { return fIncrementBase; }
  void SetIncrementBase(double value);
  // Digits plus a sign; the separator is not counted. 1..18 (2..18 with a sign option).
  int MaxLength() const { return fMaxLength; }
  void SetMaxLength(int value) { ApplyMaxLength(value); }
  TNumberEditOptions Options() const { return fOptions; }
  void SetOptions(TNumberEditOptions value);
  bool HasOption(TNumberEditOption option) const {
    return (fOptions & NumberEditOption(option)) != 0;
  }
  int Precision() const { return fPrecision; }
  void SetPrecision(int value);
  bool Thousands() const { return fThousands; }
  void SetThousands(bool value);
  bool Modified() const { return fModified; }
  void SetModified(bool value) { fModified = value; }
  // Whether Increment and IncrementBase differ from their defaults (and would be stored).
  bool IsIncrementStored() const;
  bool IsIncrementBaseStored() const;

  // --- editing ----------------------------------------------------------------------------
  // Keys without a character: Tab is consumed (vk := 0), Up and Down spin.
  void KeyPress(uint16_t& vk, TShiftState shift);
  // A typed character: set to 0 when refused or consumed (a multiplier changes the text
  // itself). A character let through may be changed ("," "." "/" become the separator); the
  // widget inserts it, and the text it is expected to give is noted.
  void KeyCharPress(char16_t& key);
  // Whether the character just passed to KeyCharPress was consumed by the model.
  bool LastKeyConsumed() const { return fLastKeyConsumed; }
  // The text after the key (selection, caret and the multipliers as the edit applies them).
  QString TextAfterKey(char16_t& key);
  // Whether removing the selection leaves an acceptable text.
  bool ProcessCutClear();
  // Whether the clipboard's text in place of the selection is acceptable.
  bool ProcessClipBoardText();
  // Up (delta +1) or down (-1), by 10, 100 or 1000 steps with Ctrl, Shift or both. False when
  // spinning is off, Alt is held or the edit is read-only.
  bool HandleSpin(TShiftState shift, int delta);
  // The display form while unfocused: grouped thousands, or the prompt for no number.
  void ProcessDisplayText(QString& text) const;
  // Separators unified, a stray sign and surplus zeros dropped, padded to Precision while
  // unfocused; an unacceptable result becomes empty.
  void ProcessDisplayTextNormalize(QString& text) const;
  // Shows the text's display form again.
  void Invalidate();
  // The number rewritten in its own form (clamped), the selection kept.
  void Reformat();

  // --- the rules, public for the control and the tests ------------------------------------
  bool TryGetValue(TNumberEditValue& v) const { return TryParse(fText, v); }
  bool TryParse(const QString& text, TNumberEditValue& v) const;
  QString ValueToText(TNumberEditValue v) const;
  QString FormatValueText(TNumberEditValue v) const;
  TNumberEditValue ClampValue(TNumberEditValue v) const;
  TNumberEditValue MaxAbsValue(bool negative) const;
  bool IsAcceptableText(const QString& s) const;
  QString NormalizeText(QString s, bool padFraction) const;
  QString GroupThousands(const QString& s) const;
  QString StripThousandSeparators(const QString& s) const;

  // --- events -----------------------------------------------------------------------------
  // The number or its presence changed.
  std::function<void()> OnChange;
  // After every change of the text.
  std::function<void()> OnTextChange;
  // After a spin changed the value.
  std::function<void()> OnSpin;
  // A spin starts on text that is no number; the handler may change the origin.
  std::function<void(TNumberEditValue&)> OnGetSpinOrigin;
  // The display should be rebuilt from the text.
  std::function<void(const QString&)> OnInvalidate;

 protected:
  // Every change of the text: OnTextChange, then the value check unless a keystroke's
  // insert is still under way.
  virtual void DoChange();
  virtual void CheckValueChange();

 private:
  void AssignText(const QString& value);
  bool SetValueText(TNumberEditValue v);
  void Spin(int64_t steps);
  bool SnapToGrid(TNumberEditValue& v, TNumberEditValue step, TNumberEditValue base,
                  bool down) const;
  QString ApplyMultiplier(char16_t key);
  void ApplyMaxLength(int n);
  int MinimumBudget() const;
  [[noreturn]] void RaiseInvalidValue() const;
  TNumberEditValue ValueOrRaise() const;
  bool IsMultiplier(char16_t key) const;

  FormatSettings fSettings;
  QString fText;
  int fSelStart = 0;
  int fSelLength = 0;
  bool fReadOnly = false;
  bool fFocused = false;
  QString fTextPrompt;
  IClipboard* fClipboard = nullptr;
  bool fLastKeyConsumed = false;

  bool fModified = false;
  TNumberEditAlignment fAlignment = taLeftJustify;
  double fIncrement = 1.0;
  int fMaxLength = 18;
  bool fSetMaxLengthChanging = false;
  TNumberEditOptions fOptions = 0;
  int fPrecision = 0;
  TNumberEditFormat fFormat = nefInteger;
  bool fThousands = false;
  double fIncrementBase = 0.0;
  QString fEditedText;
  bool fPrevValid = false;
  TNumberEditValue fPrevValue;
};
