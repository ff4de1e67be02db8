/*
 * Keeps a grid's colours in style sets and pushes them to the grid as one flat look. A change in
 * any of a set's four colour pairs is passed on to the set that made the pair, and an update
 * resolves each pair against its namesake in a source set. The styler reads the resolved colours
 * into a look and hands it to its target, which writes it to the grid. The styler holds that
 * target both as an interface and, where it is one, as a component; the two pointers are set and
 * cleared together.
 */
#include "libraries/TarvoControls/Source/TarvoGridStyle.h"

#include "libraries/TarvoControls/Source/TarvoGrid.h"

#include <QtGlobal>

namespace {

// The values a pair falls back to on a reset: a bit mask of the colours it offers, and both
// colours, even the one the mask leaves out.
struct TPairDefaults {
  TTarvoColorValues Available;
  TAlphaColor BackColor;
  TAlphaColor ForeColor;
};

constexpr TPairDefaults kFixedDefaults{Bit(tcvBackColor), 0xFFD3D3D3, 0xFFA9A9A9};
constexpr TPairDefaults kFocusDefaults{Bit(tcvBackColor) | Bit(tcvForeColor), 0xFF5DA9F2,
                                       0xFF000000};
constexpr TPairDefaults kTitleDefaults{Bit(tcvForeColor), 0xFFD3D3D3, 0xFF000000};
constexpr TPairDefaults kCurrentDefaults{Bit(tcvBackColor) | Bit(tcvForeColor), 0xFFAAD5FF,
                                         0xFF000000};

// Only the colours come from the scheme's pair; the mask of available colours is always the
// built-in one. Focus without a scheme gets back 0xFF5DA9F2 and text 0xFF000000; with one it gets
// whatever the scheme's Focus pair holds, and in both cases the specified mask is cleared to 0.
void ResetPair(TTarvoGridColors& pair, const TPairDefaults& defaults,
               const TTarvoGridColors* schemePair) {
  pair.SetAvailable(defaults.Available);
  pair.SetSpecified(0);
  pair.SetBackColor(schemePair ? schemePair->BackColor() : defaults.BackColor);
  pair.SetForeColor(schemePair ? schemePair->ForeColor() : defaults.ForeColor);
}

} // namespace

// ---- TTarvoGridStyles

TTarvoGridStyles::TTarvoGridStyles(void* owner, TTarvoGridStyler* styler)
    : TTarvoCustomStyles(owner), fStyler(nullptr), fFixed(NewPair()), fFocus(NewPair()),
      fTitle(NewPair()), fCurrent(NewPair()) {
  // The captions the style editors list the pairs under.
  fTitle->SetCaption(QStringLiteral("Header cell"));
  fFixed->SetCaption(QStringLiteral("Fixed cell"));
  fFocus->SetCaption(QStringLiteral("Focused cell"));
  fCurrent->SetCaption(QStringLiteral("Current row"));
  // The styler is still being built: its scheme cannot be asked yet, and it has none.
  Reset();
  // Set only after the reset above, so that pass used the built-in colours; later resets ask the
  // styler for its scheme.
  fStyler = styler;
}

// The pairs' callbacks hold a pointer to this set, so they are cut before the members and the base
// are torn down; a late change would otherwise call into a half-destroyed object.
TTarvoGridStyles::~TTarvoGridStyles() {
  for (TTarvoGridColors* pair : {fFixed.get(), fFocus.get(), fTitle.get(), fCurrent.get()})
    pair->OnChange = nullptr;
}

std::unique_ptr<TTarvoGridColors> TTarvoGridStyles::NewPair() {
  auto pair = std::make_unique<TTarvoGridColors>();
  pair->OnChange = [this](TTarvoCustomColors&) { DoChange(); };
  return pair;
}

void TTarvoGridStyles::AssignTo(TTarvoCustomStyles& dest) const {
  auto* grid = dynamic_cast<TTarvoGridStyles*>(&dest);
  // A set of another kind has no such pairs to fill, and copying a set onto itself needs no pair
  // copies, so both leave the work to the base.
  if (!grid || grid == this) {
    TTarvoCustomStyles::AssignTo(dest);
    return;
  }
  grid->BeginChanges();
  try {
    TTarvoCustomStyles::AssignTo(dest);
    grid->Current().Assign(*fCurrent);
    grid->Fixed().Assign(*fFixed);
    grid->Focus().Assign(*fFocus);
    grid->Title().Assign(*fTitle);
  } catch (...) {
    // The bracket is closed on failure too; without this the destination would be left inside an
    // open change.
    grid->LeaveChanges();
    throw;
  }
  grid->LeaveChanges();
}

bool TTarvoGridStyles::Customized() const {
  return TTarvoCustomStyles::Customized() || fFixed->Customized() || fFocus->Customized() ||
         fTitle->Customized() || fCurrent->Customized();
}

void TTarvoGridStyles::Reset() {
  BeginChanges();
  try {
    TTarvoCustomStyles::Reset();
    // A set without a styler, such as one made by CreateStyles, has no scheme to ask and takes the
    // constants above.
    const TTarvoGridScheme* scheme = fStyler ? fStyler->Scheme() : nullptr;
    const TTarvoGridStyles* from = scheme ? &scheme->Styles() : nullptr;
    ResetPair(*fFixed, kFixedDefaults, from ? &from->Fixed() : nullptr);
    ResetPair(*fFocus, kFocusDefaults, from ? &from->Focus() : nullptr);
    ResetPair(*fTitle, kTitleDefaults, from ? &from->Title() : nullptr);
    ResetPair(*fCurrent, kCurrentDefaults, from ? &from->Current() : nullptr);
  } catch (...) {
    LeaveChanges();
    throw;
  }
  LeaveChanges();
}

void TTarvoGridStyles::Update(const TTarvoCustomStyles* source) {
  TTarvoCustomStyles::Update(source);
  // The cast gives null for a null source as well as for a set of another kind, so both resolve
  // the pairs against nothing.
  const auto* grid = dynamic_cast<const TTarvoGridStyles*>(source);
  ResolveEntry(*fFixed, grid ? &grid->Fixed() : nullptr);
  ResolveEntry(*fFocus, grid ? &grid->Focus() : nullptr);
  ResolveEntry(*fTitle, grid ? &grid->Title() : nullptr);
  ResolveEntry(*fCurrent, grid ? &grid->Current() : nullptr);
}

// The pointers are borrowed: the set still owns the pairs, so the list must not be used after the
// set is gone.
std::vector<std::pair<QString, TTarvoCustomColors*>> TTarvoGridStyles::ColorSets() {
  return {{QStringLiteral("Fixed"), fFixed.get()},
          {QStringLiteral("Focus"), fFocus.get()},
          {QStringLiteral("Title"), fTitle.get()},
          {QStringLiteral("Current"), fCurrent.get()}};
}

// ---- TTarvoGridScheme

TTarvoGridScheme::TTarvoGridScheme(TComponent* owner)
    : TTarvoCustomScheme(owner, CreateStyles(this), CreateStyles(this)) {}

// The constructor's reset leaves nothing specified, so the masks are set here, after it. The
// colours stay the built-in ones: Current, for example, specifies back 0xFFAAD5FF and text
// 0xFF000000.
std::unique_ptr<TTarvoGridStyles> TTarvoGridScheme::CreateStyles(void* owner) {
  auto styles = std::make_unique<TTarvoGridStyles>(owner);
  styles->SetColor(0xFFFFFFFF);
  styles->SetOwns(Bit(tsvColor) | Bit(tsvFont));
  styles->Fixed().SetSpecified(Bit(tcvBackColor));
  for (TTarvoGridColors* pair : {&styles->Focus(), &styles->Title(), &styles->Current()})
    pair->SetSpecified(Bit(tcvBackColor) | Bit(tcvForeColor));
  return styles;
}

// ---- TTarvoGridStyler

TTarvoGridStyler::TTarvoGridStyler(TComponent* owner)
    : TTarvoCustomStyler(owner, std::make_unique<TTarvoGridStyles>(this, this)) {}

TTarvoGridStyler::~TTarvoGridStyler() {
  try {
    SetTarget(nullptr);
  } catch (...) {
    // An exception that left a destructor would end the program, so a failed release is only
    // logged.
    qWarning("A grid styler failed while it let go of its grid");
  }
}

void TTarvoGridStyler::SetTarget(ITarvoGridStyleTarget* grid) {
  if (grid == fGrid)
    return;
  // The old grid is let go of while it is still the target, so that a descendant's
  // DetachTarget sees it.
  if (fGrid) {
    TTarvoCustomStyler::SetTarget(nullptr);
    if (fGridComponent)
      RemoveFreeNotification(fGridComponent);
    fGrid = nullptr;
    fGridComponent = nullptr;
  }
  if (grid) {
    fGrid = grid;
    // Null when the target is not a component; no destruction notice is then asked for.
    fGridComponent = dynamic_cast<TComponent*>(grid);
    if (fGridComponent)
      FreeNotification(fGridComponent);
    TTarvoCustomStyler::SetTarget(grid);
  }
}

void TTarvoGridStyler::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component == fGridComponent) {
    // The target is being destroyed: it is only forgotten, never called.
    fGridComponent = nullptr;
    // Cleared before the base call, so that a style pass started from there finds no grid to send
    // a look to.
    fGrid = nullptr;
    TTarvoCustomStyler::SetTarget(nullptr);
  }
  TTarvoCustomStyler::Notification(component, operation);
}

// Pair colours are taken resolved, so the look reflects the last Update; font and background come
// straight from the set.
TTarvoGridLook TTarvoGridStyler::Look() {
  TTarvoGridStyles& styles = Styles();
  TTarvoGridLook look;
  look.Font = styles.Font();
  look.Color = styles.Color();
  look.HeaderColor = styles.Title().ResolvedBackColor();
  look.FixedCellBack = styles.Fixed().ResolvedBackColor();
  look.FocusCellBack = styles.Focus().ResolvedBackColor();
  look.FocusCellText = styles.Focus().ResolvedForeColor();
  look.SelectionBack = styles.Current().ResolvedBackColor();
  look.SelectionText = styles.Current().ResolvedForeColor();
  return look;
}

void TTarvoGridStyler::ApplyStyles() {
  // The base step's own change event comes back here; the grid gets the look once, at the
  // end of the outer pass.
  if (fApplying)
    return;
  fApplying = true;
  try {
    TTarvoCustomStyler::ApplyStyles();
    // While a grid is being let go of it is no longer the target: it gets no look.
    if (fGrid && TTarvoCustomStyler::Target())
      fGrid->ApplyGridLook(Look());
  } catch (...) {
    // Without this a single failure would leave the flag set, and every later call would return at
    // once.
    fApplying = false;
    throw;
  }
  fApplying = false;
}

// ---- TVornGridStyleTarget

TVornGridStyleTarget::TVornGridStyleTarget(TCustomVornGrid& grid, TComponent* owner)
    : TComponent(owner), fGrid(grid) {}

// Only asks for a repaint; the look already on the grid is not sent again.
void TVornGridStyleTarget::ReloadPresentation() {
  fGrid.Invalidate();
}

void TVornGridStyleTarget::ApplyGridLook(const TTarvoGridLook& look) {
  fGrid.Header().ResetFont();
  fGrid.SetFont(look.Font);
  // 0 is no colour at all: a styler without a scheme and without a colour of its own leaves
  // the grid's background as it is.
  if (look.Color != 0)
    fGrid.SetColor(look.Color);
  // Only the background is tested for 0. The header colour and the five below are written as they
  // come, 0 included.
  fGrid.Header().SetColor(look.HeaderColor);
  TVornGridColors& colors = fGrid.Colors();
  colors.SetColor(0, look.FixedCellBack);
  colors.SetColor(1, look.FocusCellBack);
  colors.SetColor(2, look.FocusCellText);
  colors.SetColor(3, look.SelectionBack);
  colors.SetColor(4, look.SelectionText);
}
