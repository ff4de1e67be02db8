#pragma once
// Grid colour schemes: a style set with four colour pairs of its own (fixed cells, the
// focused cell, header titles, the current selection), a scheme that holds such a set, and a
// styler that puts a scheme's look (or its own set's) onto one grid.
//
// The pairs are not entries of the set's collection: they always exist, keep their places and
// are resolved against the same pair of the scheme, while the collection's entries are
// resolved against their borrowed origins as in every style set.

#include "Platform/Rtl/Component.h"
#include "libraries/TarvoDraw/Source/TarvoStyle.h"

#include <memory>
#include <utility>
#include <vector>

class TCustomVornGrid;

// A distinct kind of pair so that editors tell grid colours from other named colours.
class TTarvoGridColors : public TTarvoCustomColors {
 public:
  using TTarvoCustomColors::TTarvoCustomColors;
};

class TTarvoGridStyler;

class TTarvoGridStyles : public TTarvoCustomStyles {
 public:
  // `styler` is the styler that owns the set, when one does: Reset then starts from its
  // scheme's pairs.
  explicit TTarvoGridStyles(void* owner = nullptr, TTarvoGridStyler* styler = nullptr);
  ~TTarvoGridStyles() override;

  TTarvoGridColors& Fixed() { return *fFixed; }
  const TTarvoGridColors& Fixed() const { return *fFixed; }
  TTarvoGridColors& Focus() { return *fFocus; }
  const TTarvoGridColors& Focus() const { return *fFocus; }
  TTarvoGridColors& Title() { return *fTitle; }
  const TTarvoGridColors& Title() const { return *fTitle; }
  TTarvoGridColors& Current() { return *fCurrent; }
  const TTarvoGridColors& Current() const { return *fCurrent; }

  // To another grid set: one change for the base copy and the four pairs; to any other set
  // only the base copy.
  void AssignTo(TTarvoCustomStyles& dest) const override;
  bool Customized() const override;
  // The base reset, then every pair back to its defaults with nothing specified; under a
  // styler with a scheme the colours come from the scheme's pairs.
  void Reset() override;
  // The base update, then each pair resolved against the same pair of `source` when that is
  // a grid set, else against nothing.
  void Update(const TTarvoCustomStyles* source) override;
  std::vector<std::pair<QString, TTarvoCustomColors*>> ColorSets() override;

 private:
  std::unique_ptr<TTarvoGridColors> NewPair();

  TTarvoGridStyler* fStyler;
  std::unique_ptr<TTarvoGridColors> fFixed;
  std::unique_ptr<TTarvoGridColors> fFocus;
  std::unique_ptr<TTarvoGridColors> fTitle;
  std::unique_ptr<TTarvoGridColors> fCurrent;
};

// Opaque white, colour and font its own, every pair's colours specified (Fixed only its
// background).
class TTarvoGridScheme : public TTarvoCustomScheme {
 public:
  explicit TTarvoGridScheme(TComponent* owner = nullptr);
  static std::unique_ptr<TTarvoGridStyles> CreateStyles(void* owner);

  TTarvoGridStyles& Styles() {
    return static_cast<TTarvoGridStyles&>(TTarvoCustomScheme::Styles());
  }
  const TTarvoGridStyles& Styles() const {
    return static_cast<const TTarvoGridStyles&>(TTarvoCustomScheme::Styles());
  }
};

// What a grid styler sets on its grid, all in one call, in this order: the header's font
// reset, the grid's font and colour, the header colour, then the grid colours.
struct TTarvoGridLook {
  TTarvoFont Font;
  TAlphaColor Color = 0;
  TAlphaColor HeaderColor = 0;
  TAlphaColor FixedCellBack = 0;
  TAlphaColor FocusCellBack = 0;
  TAlphaColor FocusCellText = 0;
  TAlphaColor SelectionBack = 0;
  TAlphaColor SelectionText = 0;
  friend bool operator==(const TTarvoGridLook&, const TTarvoGridLook&) = default;
};

// The grid as its styler reaches it.
class ITarvoGridStyleTarget : public ITarvoStyleTarget {
 public:
  virtual void ApplyGridLook(const TTarvoGridLook& look) = 0;
  // The grid itself, for stylers that install their painter and events on it; none for a
  // target that only shows a look.
  virtual TCustomVornGrid* StyledGrid() { return nullptr; }
};

// A grid that is a component is followed: when it is destroyed the styler lets go of it by
// itself. Any other target must be unbound before it goes.
class TTarvoGridStyler : public TTarvoCustomStyler {
 public:
  explicit TTarvoGridStyler(TComponent* owner = nullptr);
  ~TTarvoGridStyler() override;

  TTarvoGridScheme* Scheme() const {
    return static_cast<TTarvoGridScheme*>(TTarvoCustomStyler::Scheme());
  }
  void SetScheme(TTarvoGridScheme* scheme) { TTarvoCustomStyler::SetScheme(scheme); }
  TTarvoGridStyles& Styles() {
    return static_cast<TTarvoGridStyles&>(TTarvoCustomStyler::Styles());
  }
  ITarvoGridStyleTarget* Target() const { return fGrid; }
  void SetTarget(ITarvoGridStyleTarget* grid);

  // The look the styles give now.
  TTarvoGridLook Look();
  void ApplyStyles() override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  ITarvoGridStyleTarget* fGrid = nullptr;
  TComponent* fGridComponent = nullptr;
  bool fApplying = false;
};

// The grid side of a styler's binding: puts the look on one grid and repaints it. Whoever
// holds the grid (its view) keeps this beside it and destroys it no later than the grid; the
// styler then lets go by itself.
class TVornGridStyleTarget : public TComponent, public ITarvoGridStyleTarget {
 public:
  explicit TVornGridStyleTarget(TCustomVornGrid& grid, TComponent* owner = nullptr);

  TCustomVornGrid& Grid() const { return fGrid; }
  void ReloadPresentation() override;
  // The header's font reset, the grid's font, its colour (a look without a colour keeps the
  // grid's), the header colour, then the five grid colours.
  void ApplyGridLook(const TTarvoGridLook& look) override;
  TCustomVornGrid* StyledGrid() override { return &fGrid; }

 private:
  TCustomVornGrid& fGrid;
};
