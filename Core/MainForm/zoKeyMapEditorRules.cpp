/*
 * Judges a typed key combination and turns raw key events into one. Reserved combinations sit in
 * one process-wide list, which has to be filled before CheckShortCut can report them; the check
 * then goes on to the keys of the given map. TShortCutCapture is a small state machine: a key
 * event either ends in SetValue or leaves the state alone, and SetValue is where OnChange is
 * called.
 */
#include "Core/MainForm/zoKeyMapEditorRules.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Platform/Rtl/Format.h"

#include <vector>

namespace {

struct TReservedEntry {
  TShortCut ShortCut;
  QString Hint;
};

std::vector<TReservedEntry>& Registry() {
  static std::vector<TReservedEntry> registry;
  return registry;
}

} // namespace

void TReservedShortCuts::Register(TShortCut shortCut, const QString& hint) {
  QString known;
  if (!Find(shortCut, known))
    Registry().push_back({shortCut, hint});
}

void TReservedShortCuts::Cleanup() {
  Registry().clear();
}

// The match is exact on key and modifiers: with Escape registered, Shift+Escape is still not
// found. On a miss `hint` keeps what the caller put in it.
bool TReservedShortCuts::Find(TShortCut shortCut, QString& hint) {
  for (const TReservedEntry& entry : Registry())
    if (entry.ShortCut == shortCut) {
      hint = entry.Hint;
      return true;
    }
  return false;
}

int TReservedShortCuts::Count() {
  return int(Registry().size());
}

// VK_F1 + 3 is F4, as the codes of the function keys are consecutive. A second call adds nothing,
// because Register skips known combinations.
void RegisterFrameReservedShortCuts(const QString& hint) {
  for (TShortCut shortCut :
       {TShortCut(VK_ESCAPE), TShortCut(VK_RETURN), TShortCut(scCtrl | VK_ESCAPE),
        TShortCut(scAlt | (VK_F1 + 3)), TShortCut(scCtrl | (VK_F1 + 3))})
    TReservedShortCuts::Register(shortCut, hint);
}

// The first rule that applies wins, so a reserved combination is reported as reserved even when
// another command has it too.
TShortCutCheck CheckShortCut(const TKeyMap& map, const TKey* target, TShortCut shortCut,
                             TAlphaColor normal, const TShortCutTexts& texts) {
  TShortCutCheck check;
  check.Color = normal;
  if (shortCut == scNone)
    return check;
  if (!HasShortCutKey(shortCut)) {
    check.Description = texts.Invalid;
    check.DescriptionVisible = true;
    return check;
  }
  QString hint;
  if (TReservedShortCuts::Find(shortCut, hint)) {
    check.Color = kReservedShortCutColor;
    check.Description = hint;
    check.DescriptionColor = kReservedShortCutColor;
    check.DescriptionVisible = true;
    return check;
  }
  const TKeys& keys = map.Keys();
  for (int i = 0; i < keys.Count(); ++i) {
    const TKey* other = keys.Items(i);
    if (other == target || !other->Visible() || !HasShortCutKey(other->ShortCut()) ||
        other->ShortCut() != shortCut)
      continue;
    // The same action listed twice is one command.
    if (target && other->Name() == target->Name())
      continue;
    check.Color = kConflictNodeColor;
    check.Description = Format(texts.Conflict, other->Caption());
    check.DescriptionColor = kConflictTextColor;
    check.DescriptionVisible = true;
    break;
  }
  return check;
}

// ---------------------------------------------------------------------------------------------

namespace {

bool IsModifierKey(uint16_t key) {
  return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU;
}

TShiftState ModifierOf(uint16_t key) {
  switch (key) {
  case VK_SHIFT:
    return ssShift;
  case VK_CONTROL:
    return ssCtrl;
  case VK_MENU:
    return ssAlt;
  default:
    return 0;
  }
}

} // namespace

QString TShortCutCapture::Text() const {
  return ShortCutText(Shown());
}

void TShortCutCapture::SetShortCut(TShortCut shortCut) {
  if (shortCut == fShortCut && fComplete)
    return;
  fModified = false;
  // The starting value is set before SetValue compares against it; otherwise the new value would
  // count as a modification.
  fOriginal = shortCut;
  SetValue(shortCut, true);
}

// A proposal puts the complete value back to the starting one. Example: start with Ctrl+S, type
// Ctrl+K, then hold Ctrl alone: ShortCut() is Ctrl+S again, while Modified() stays true.
void TShortCutCapture::SetValue(TShortCut value, bool complete) {
  const TShortCut shown = Shown();
  const bool wasComplete = fComplete;
  fComplete = complete;
  if (complete) {
    fShortCut = value;
    fProposed = scNone;
    if (fShortCut != fOriginal)
      fModified = true;
  } else {
    fProposed = value;
    fShortCut = fOriginal;
  }
  if ((Shown() != shown || wasComplete != fComplete) && OnChange)
    OnChange();
}

void TShortCutCapture::DropProposal() {
  if (!fComplete)
    SetValue(fShortCut, true);
}

TShortCutCapture::TKeyResult TShortCutCapture::KeyDown(uint16_t key, TShiftState shift) {
  TKeyResult result;
  if (key == 0)
    return result;
  if (key == VK_RETURN) {
    result.SelectAll = true;
  } else if (key == VK_ESCAPE) {
    DropProposal();
  } else if (IsModifierKey(key)) {
    // The shift state of a press may not hold the pressed modifier yet, so it is added: Ctrl with
    // an empty state still proposes "Ctrl+".
    SetValue(MakeShortCut(0, shift | ModifierOf(key)), false);
  } else {
    SetValue(MakeShortCut(key, shift), true);
  }
  return result;
}

// Modifier releases matter only while the value is incomplete: after Ctrl+S, letting go of Ctrl
// changes nothing. With Ctrl and Shift held, releasing Shift proposes Ctrl alone, and releasing
// Ctrl then restores the starting value.
TShortCutCapture::TKeyResult TShortCutCapture::KeyUp(uint16_t key, TShiftState shift) {
  TKeyResult result;
  if (key == 0)
    return result;
  if (key == VK_RETURN) {
    result.SelectAll = true;
  } else if (key == VK_ESCAPE) {
    DropProposal();
  } else if (!fComplete && IsModifierKey(key)) {
    // The shift state of a release may still hold the released key.
    const TShortCut held = MakeShortCut(0, shift & ~ModifierOf(key));
    if (held == scNone)
      DropProposal();
    else
      SetValue(held, false);
  }
  return result;
}

void TShortCutCapture::Exit() {
  DropProposal();
}
