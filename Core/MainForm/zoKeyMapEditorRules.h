#pragma once
// The key-map editor's rules without widgets: the process-wide registry of reserved short
// cuts (each with the reason shown when a user types it), the check of a typed combination
// against the registry and the other commands of the map, and the capture of a combination
// from key presses and releases as the editor's capturing edit box sees them.

#include "Core/MainForm/zoKeyMaps.h"
#include "Platform/Rtl/Input.h"

#include <QString>

#include <cstdint>
#include <functional>

using TAlphaColor = uint32_t;

inline constexpr TAlphaColor kReservedShortCutColor = 0xFFFF0000;
// A conflicting command's node, and the warning that names the other command.
inline constexpr TAlphaColor kConflictNodeColor = 0xFF00FF00;
inline constexpr TAlphaColor kConflictTextColor = 0xFF008000;

// The reserved short cuts, in registration order. The first registration of a short cut
// keeps its hint.
class TReservedShortCuts {
 public:
  static void Register(TShortCut shortCut, const QString& hint);
  static void Cleanup();
  // Whether the short cut is registered, and its hint.
  static bool Find(TShortCut shortCut, QString& hint);
  static int Count();
};

// The frame's own five: Escape, Enter, Ctrl+Escape, Alt+F4 and Ctrl+F4, with `hint`.
void RegisterFrameReservedShortCuts(const QString& hint);

// The editor's warning texts; the defaults are the frame's.
struct TShortCutTexts {
  QString Conflict = QStringLiteral("Hot key already assigned to \"%s\"");
  QString Reserved = QStringLiteral("Hot key reserved by operating system");
  QString Invalid = QStringLiteral("Incomplete hot key");
};

// What a check tells: the colour of the command's hot-key text and the warning line.
struct TShortCutCheck {
  TAlphaColor Color = 0;
  QString Description;
  TAlphaColor DescriptionColor = kReservedShortCutColor;
  bool DescriptionVisible = false;
};

// Checks `shortCut` for the key `target` of `map` (null: a key of no command): nothing, an
// incomplete combination, a reserved one (red with its hint) or one that another visible
// key of the map already has (green, naming the first such key's caption). `normal` is the
// colour of a combination without a warning.
TShortCutCheck CheckShortCut(const TKeyMap& map, const TKey* target, TShortCut shortCut,
                             TAlphaColor normal, const TShortCutTexts& texts = {});

// The combination typed into the capturing edit box. Modifier keys alone make an incomplete
// proposal ("Ctrl+" while Ctrl is held); any other key completes the value. Escape and
// leaving the box drop an incomplete proposal; Enter never becomes a short cut.
class TShortCutCapture {
 public:
  // Whether the box should select its text after the key (Enter does).
  struct TKeyResult {
    bool SelectAll = false;
  };

  TShortCut ShortCut() const { return fShortCut; }
  // A different value becomes the starting and the complete value, unmodified.
  void SetShortCut(TShortCut shortCut);
  TShortCut Proposed() const { return fProposed; }
  bool Complete() const { return fComplete; }
  // The complete value differed from the starting one at some point.
  bool Modified() const { return fModified; }
  // The value the box shows: the proposal while incomplete, else the complete value.
  TShortCut Shown() const { return fComplete ? fShortCut : fProposed; }
  QString Text() const;

  TKeyResult KeyDown(uint16_t key, TShiftState shift);
  TKeyResult KeyUp(uint16_t key, TShiftState shift);
  void Exit();

  // After every change of the complete or the proposed value.
  std::function<void()> OnChange;

 private:
  void SetValue(TShortCut value, bool complete);
  void DropProposal();

  bool fComplete = true;
  TShortCut fShortCut = scNone;
  TShortCut fProposed = scNone;
  TShortCut fOriginal = scNone;
  bool fModified = false;
};
