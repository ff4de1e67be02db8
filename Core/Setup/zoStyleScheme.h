#pragma once
// The rules of the style scheme frame without widgets: one working copy per scheme shown
// (TSchemeChanges), kept for the editor's whole life so that a dialog can switch between
// schemes, come back to one with its unsaved edits and write all of them at once with Save.
//
// The editor lists the entries of the current copy (the set itself when it has a colour and
// a font of its own, then its colour pairs, then its items) and shows the values of the
// selected one as rows the frame mirrors. The value handlers are the frame's controls'
// handlers; while the editor shows an entry (or the frame fills its controls, see Lock) they
// do nothing, so that only the user's edits are counted.

#include "libraries/TarvoDraw/Source/TarvoStyle.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

// The working copy of one scheme.
class TSchemeChanges {
 public:
  // The copy has the kind of `origin` and its values; neither is owned.
  TSchemeChanges(TTarvoCustomScheme* scheme, TTarvoCustomStyles* origin);
  ~TSchemeChanges();
  TSchemeChanges(const TSchemeChanges&) = delete;
  TSchemeChanges& operator=(const TSchemeChanges&) = delete;

  TTarvoCustomScheme* Scheme() const { return fScheme; }
  TTarvoCustomStyles* Origin() const { return fOrigin; }
  TTarvoCustomStyles& Styles() const { return *fStyles; }
  // Counted edits since creation or the last reset.
  int Changes = 0;

  // The copy again from its origin, no edits counted.
  void Reset();

 private:
  // A window's copy takes what it does not own from the scheme; the scheme's own copy
  // resolves against nothing.
  void StylesChanged();

  TTarvoCustomScheme* fScheme;
  TTarvoCustomStyles* fOrigin;
  std::unique_ptr<TTarvoCustomStyles> fStyles;
};

// A new empty style set of the kind of `styles` (a grid set or a simple one).
std::unique_ptr<TTarvoCustomStyles> NewStylesLike(const TTarvoCustomStyles& styles);
// Whether the kind of `styles` has a colour and a font of its own to edit (a grid set).
bool StylesPublishColorAndFont(const TTarvoCustomStyles& styles);

// One entry of the item list: the set itself or one of its colour pairs.
struct TStyleEntry {
  QString Caption;
  TTarvoCustomStyles* Styles = nullptr;
  TTarvoCustomColors* Colors = nullptr;
};

// One value row as the frame shows it: a check box (own value or inherited) and an editor.
struct TStyleValueRow {
  bool Visible = false;
  bool CheckVisible = true;
  bool CheckEnabled = true;
  bool Checked = false;
  bool EditorEnabled = false;
  TAlphaColor Color = 0;
};

struct TStyleFrameView {
  TStyleValueRow Color;
  TStyleValueRow Font;
  TStyleValueRow BackColor;
  TStyleValueRow ForeColor;
  // "family, size".
  QString FontText;
  TTarvoFont SampleFont;
  bool SampleVisible = false;
  TAlphaColor SampleBack = 0;
  TAlphaColor SampleFore = 0;
};

class TStyleSchemeEditor {
 public:
  TStyleSchemeEditor();
  ~TStyleSchemeEditor();
  TStyleSchemeEditor(const TStyleSchemeEditor&) = delete;
  TStyleSchemeEditor& operator=(const TStyleSchemeEditor&) = delete;

  // Makes the keeper of `scheme` current (a new one over `origin` when the scheme was never
  // shown; the origin of a known scheme is not compared), with `reset` back to its origin's
  // values, and lists its entries with the first one shown.
  void Init(TTarvoCustomScheme* scheme, TTarvoCustomStyles* origin, bool reset);
  // Every edited copy to its origin, in the order the schemes were first shown. A keeper's
  // count is kept, so that a later Save writes it again.
  void Save();

  const std::vector<TStyleEntry>& Items() const { return fItems; }
  int ItemIndex() const { return fItemIndex; }
  // Selects a row of the list (-1: none) without showing it; ItemsClick shows it.
  void SetItemIndex(int index);
  void ItemsClick();

  // The value handlers of the frame's controls.
  void ColorCheckClick(bool ticked);
  void ColorChange(TAlphaColor color);
  void FontCheckClick(bool ticked);
  void BackColorClick(bool ticked) { PairCheckClick(tcvBackColor, ticked); }
  void ForeColorClick(bool ticked) { PairCheckClick(tcvForeColor, ticked); }
  void BackColorChange(TAlphaColor color) { PairColorChange(tcvBackColor, color); }
  void ForeColorChange(TAlphaColor color) { PairColorChange(tcvForeColor, color); }

  const TStyleFrameView& View() const { return fView; }
  // The working copy of the current keeper; null before the first Init.
  TTarvoCustomStyles* Styles() const { return fCurrent ? &fCurrent->Styles() : nullptr; }
  const std::vector<std::unique_ptr<TSchemeChanges>>& Keepers() const { return fKeepers; }
  // Counted edits since the last Save.
  int Changes() const { return fChanges; }
  // Set by the first counted edit, never cleared.
  bool Modified() const { return fModified; }
  // In preview mode a colour an entry cannot carry has no row at all.
  bool Preview = false;
  // When set, selecting the entry already shown shows it again.
  bool ForceDisplay = false;

  // While locked the value handlers do nothing: the frame locks while it fills its controls.
  void Lock() { ++fLocked; }
  void Unlock() { --fLocked; }

  // After every counted edit.
  std::function<void()> OnChange;
  // After the rows changed, for the frame to mirror them.
  std::function<void()> OnViewChanged;

 private:
  void FillItems();
  void SetTarget(const TStyleEntry* entry);
  void ShowStyles(TTarvoCustomStyles& styles);
  void ShowColors(TTarvoCustomColors& colors);
  void UpdateSample(const TTarvoCustomColors& colors);
  void ShowFont(const TTarvoCustomStyles& styles);
  // One counted edit of the shown entry: `change` sets the values and the rows with the
  // handlers locked, the frame is told, then the edit is counted.
  void Edit(const std::function<void()>& change);
  // A colour of the shown pair: its check box (own value or inherited) and its value.
  void PairCheckClick(TTarvoColorValue value, bool ticked);
  void PairColorChange(TTarvoColorValue value, TAlphaColor color);
  TStyleValueRow& PairRow(TTarvoColorValue value);
  void Changed();
  void ViewChanged();
  // The shown set or pair, when the shown entry is of that kind.
  TTarvoCustomStyles* ShownStyles() const;
  TTarvoCustomColors* ShownColors() const;

  std::vector<std::unique_ptr<TSchemeChanges>> fKeepers;
  TSchemeChanges* fCurrent = nullptr;
  std::vector<TStyleEntry> fItems;
  int fItemIndex = -1;
  // What the rows show: a set or a pair; both null when nothing is shown yet.
  TTarvoCustomStyles* fTargetStyles = nullptr;
  TTarvoCustomColors* fTargetColors = nullptr;
  bool fHasTarget = false;
  int fLocked = 0;
  int fChanges = 0;
  bool fModified = false;
  TStyleFrameView fView;
};

// "family, size" of a font, the size without decimals.
QString StyleFontText(const TTarvoFont& font);
