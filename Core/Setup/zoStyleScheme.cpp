/*
 * Edits working copies of style sets and writes them back to their origins only on Save. Each
 * scheme visited gets one TSchemeChanges keeper, so pending edits survive switching between
 * schemes. Init picks the keeper and lists its entries; selecting an entry makes it the target and
 * fills fView. The click and change handlers alter the target's copy, refresh fView and then count
 * the edit. A lock makes the handlers ignore changes that come from filling the controls.
 */
#include "Core/Setup/zoStyleScheme.h"

#include "libraries/TarvoControls/Source/TarvoGridStyle.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QScopeGuard>

#include <algorithm>
#include <array>

// ---- TSchemeChanges

TSchemeChanges::TSchemeChanges(TTarvoCustomScheme* scheme, TTarvoCustomStyles* origin)
    : fScheme(scheme), fOrigin(origin), fStyles(NewStylesLike(*origin)) {
  fStyles->Assign(*origin);
  // Hooked up after the first Assign, so the copy is resolved once, by the call below, when its
  // contents are complete.
  fStyles->OnChange = [this](TTarvoCustomStyles&) { StylesChanged(); };
  StylesChanged();
}

// The hook captures this object, so it must not fire while the copy is being destroyed.
TSchemeChanges::~TSchemeChanges() {
  fStyles->OnChange = nullptr;
}

// Goes back to what the origin holds now, not to its state at creation. With the count at 0, Save
// passes over this keeper.
void TSchemeChanges::Reset() {
  fStyles->Assign(*fOrigin);
  Changes = 0;
}

// Gives the copy the styles it inherits from: none when it copies the scheme's own set or has no
// scheme. Otherwise these are the scheme's live styles, not the edited copy another keeper may
// hold.
void TSchemeChanges::StylesChanged() {
  if (!fScheme || fOrigin == &fScheme->Styles())
    fStyles->Update(nullptr);
  else
    fStyles->Update(&fScheme->Styles());
}

// Whatever is not a grid set becomes a simple one, so a further kind of styles needs its own
// branch here.
std::unique_ptr<TTarvoCustomStyles> NewStylesLike(const TTarvoCustomStyles& styles) {
  if (dynamic_cast<const TTarvoGridStyles*>(&styles))
    return std::make_unique<TTarvoGridStyles>();
  return std::make_unique<TTarvoSimpleStyles>();
}

bool StylesPublishColorAndFont(const TTarvoCustomStyles& styles) {
  return dynamic_cast<const TTarvoGridStyles*>(&styles) != nullptr;
}

// The size is rounded to whole points: 9.75 reads "10".
QString StyleFontText(const TTarvoFont& font) {
  return QStringLiteral("%1, %2").arg(font.Family).arg(font.Size, 0, 'f', 0);
}

// ---- TStyleSchemeEditor

TStyleSchemeEditor::TStyleSchemeEditor() = default;
TStyleSchemeEditor::~TStyleSchemeEditor() = default;

// Keepers are found by scheme alone, so `origin` counts only on the first visit. A later visit
// shows the pending edits again unless `reset` drops them; a first visit has nothing to reset.
void TStyleSchemeEditor::Init(TTarvoCustomScheme* scheme, TTarvoCustomStyles* origin, bool reset) {
  fCurrent = nullptr;
  for (const auto& keeper : fKeepers)
    if (keeper->Scheme() == scheme) {
      fCurrent = keeper.get();
      break;
    }
  if (!fCurrent) {
    if (!origin)
      return;
    // Held by pointer, so fCurrent stays valid when the vector grows.
    fKeepers.push_back(std::make_unique<TSchemeChanges>(scheme, origin));
    fCurrent = fKeepers.back().get();
  } else if (reset) {
    fCurrent->Reset();
  }
  FillItems();
}

// The old target is dropped first, as it may point into another keeper's copy. The list then takes
// the set itself if it publishes colour and font, its named pairs, and its items.
void TStyleSchemeEditor::FillItems() {
  fItems.clear();
  fItemIndex = -1;
  fTargetStyles = nullptr;
  fTargetColors = nullptr;
  fHasTarget = false;
  if (!fCurrent) {
    ViewChanged();
    return;
  }
  TTarvoCustomStyles& styles = fCurrent->Styles();
  if (StylesPublishColorAndFont(styles)) {
    const QString caption = fCurrent->Scheme() ? fCurrent->Scheme()->Caption() : QString();
    const QString name = fCurrent->Scheme() ? fCurrent->Scheme()->Name() : QString();
    fItems.push_back({Translator().Translate(
                          u"BaseMain", QString(name + QStringLiteral(".Description")), caption),
                      &styles, nullptr});
  }
  // The pairs in the order the set declares them: header, fixed, focused, current.
  static const std::array<QString, 4> kOrder{QStringLiteral("Title"), QStringLiteral("Fixed"),
                                             QStringLiteral("Focus"), QStringLiteral("Current")};
  auto sets = styles.ColorSets();
  for (const QString& name : kOrder)
    for (const auto& [property, colors] : sets)
      if (property == name)
        fItems.push_back({colors->Caption(), nullptr, colors});
  // Pairs outside the fixed order follow in their own order, so each appears once: Focus, Other,
  // Title are listed as Title, Focus, Other.
  for (const auto& [property, colors] : sets)
    if (std::find(kOrder.begin(), kOrder.end(), property) == kOrder.end())
      fItems.push_back({colors->Caption(), nullptr, colors});
  for (int i = 0; i < styles.Items().Count(); ++i) {
    TTarvoCustomColors& item = styles.Items().Items(i);
    fItems.push_back({item.Caption(), nullptr, &item});
  }
  ForceDisplay = true;
  fItemIndex = fItems.empty() ? -1 : 0;
  ItemsClick();
  ForceDisplay = false;
}

// An index out of range becomes -1, which ItemsClick turns into no entry.
void TStyleSchemeEditor::SetItemIndex(int index) {
  fItemIndex = index >= 0 && index < int(fItems.size()) ? index : -1;
}

void TStyleSchemeEditor::ItemsClick() {
  SetTarget(fItemIndex >= 0 ? &fItems[std::size_t(fItemIndex)] : nullptr);
}

// Only the two pointers inside the entry are kept, never the entry's address, so fItems may be
// rebuilt later. At most one of them is set, which tells whether the set or a pair is being
// edited.
void TStyleSchemeEditor::SetTarget(const TStyleEntry* entry) {
  TTarvoCustomStyles* styles = entry ? entry->Styles : nullptr;
  TTarvoCustomColors* colors = entry ? entry->Colors : nullptr;
  if (fHasTarget && styles == fTargetStyles && colors == fTargetColors && !ForceDisplay)
    return;
  // Stored before the return for a missing entry: the rows then still show old values, but the
  // handlers find no target and ignore edits.
  fTargetStyles = styles;
  fTargetColors = colors;
  fHasTarget = true;
  // Without an entry the rows keep what they show.
  if (!entry)
    return;
  Lock();
  const auto unlock = qScopeGuard([this] { Unlock(); });
  if (styles)
    ShowStyles(*styles);
  else if (colors)
    ShowColors(*colors);
  ViewChanged();
}

void TStyleSchemeEditor::ShowFont(const TTarvoCustomStyles& styles) {
  fView.FontText = StyleFontText(styles.Font());
  fView.SampleFont = styles.Font();
}

void TStyleSchemeEditor::ShowStyles(TTarvoCustomStyles& styles) {
  // A window's styles may inherit their colour and font from the scheme; the scheme's own
  // have nothing to inherit from.
  const bool inheriting = fCurrent->Scheme() && fCurrent->Origin() != &fCurrent->Scheme()->Styles();
  const bool published = StylesPublishColorAndFont(styles);
  fView.Color.Color = styles.Color();
  fView.Color.CheckVisible = inheriting;
  fView.Color.Checked = styles.HasColor();
  // An inherited colour is read-only; ticking the row makes it the set's own and opens the editor.
  fView.Color.EditorEnabled = fView.Color.Checked;
  fView.Color.Visible = published;
  fView.Font.CheckVisible = inheriting;
  fView.Font.Checked = styles.HasFont();
  fView.Font.EditorEnabled = fView.Font.Checked;
  fView.Font.Visible = published;
  ShowFont(styles);
  fView.BackColor.Visible = false;
  fView.ForeColor.Visible = false;
  fView.SampleBack = fView.Color.Color;
  fView.SampleFore = 0xFF000000;
  fView.SampleVisible = true;
}

void TStyleSchemeEditor::ShowColors(TTarvoCustomColors& colors) {
  fView.Color.Visible = false;
  fView.Font.Visible = false;
  TStyleValueRow& back = fView.BackColor;
  TStyleValueRow& fore = fView.ForeColor;
  back.CheckEnabled = (colors.Available() & Bit(tcvBackColor)) != 0;
  fore.CheckEnabled = (colors.Available() & Bit(tcvForeColor)) != 0;
  back.Color = colors.BackColor();
  fore.Color = colors.ForeColor();
  back.Checked = colors.HasBackColor();
  fore.Checked = colors.HasForeColor();
  // Editing takes both: the entry can carry the colour, and it specifies one of its own.
  back.EditorEnabled = back.CheckEnabled && back.Checked;
  fore.EditorEnabled = fore.CheckEnabled && fore.Checked;
  // Outside preview mode a colour the entry cannot carry shows disabled; in preview mode
  // it has no row.
  back.Visible = !Preview || back.CheckEnabled;
  fore.Visible = !Preview || fore.CheckEnabled;
  UpdateSample(colors);
  fView.SampleVisible = true;
}

// A pair has no font, so the sample borrows that of the whole set.
void TStyleSchemeEditor::UpdateSample(const TTarvoCustomColors& colors) {
  if (fCurrent)
    fView.SampleFont = fCurrent->Styles().Font();
  fView.SampleBack = colors.GetColor(tcvBackColor);
  fView.SampleFore = colors.GetColor(tcvForeColor);
}

TTarvoCustomStyles* TStyleSchemeEditor::ShownStyles() const {
  return fHasTarget ? fTargetStyles : nullptr;
}

TTarvoCustomColors* TStyleSchemeEditor::ShownColors() const {
  return fHasTarget ? fTargetColors : nullptr;
}

// The inner block ends the lock before Changed, which counts nothing while locked. The view goes
// out first, so OnChange listeners find the controls up to date.
void TStyleSchemeEditor::Edit(const std::function<void()>& change) {
  {
    Lock();
    const auto unlock = qScopeGuard([this] { Unlock(); });
    change();
    ViewChanged();
  }
  Changed();
}

void TStyleSchemeEditor::ColorCheckClick(bool ticked) {
  TTarvoCustomStyles* styles = ShownStyles();
  if (fLocked > 0 || !styles)
    return;
  Edit([&] {
    fView.Color.Checked = ticked;
    fView.Color.EditorEnabled = ticked;
    // Only the colour's bit is touched, so whether the set owns its font stays as it was.
    const TTarvoStyleValues owns = styles->Owns();
    // An unowned colour is the scheme's again (the copy's change resolves it).
    styles->SetOwns(ticked ? TTarvoStyleValues(owns | Bit(tsvColor))
                           : TTarvoStyleValues(owns & ~Bit(tsvColor)));
    // Has to be read after SetOwns: unticking swaps the set's own colour for the inherited one,
    // and row and sample must show the result.
    fView.Color.Color = styles->Color();
    fView.SampleBack = fView.Color.Color;
  });
}

void TStyleSchemeEditor::ColorChange(TAlphaColor color) {
  TTarvoCustomStyles* styles = ShownStyles();
  if (fLocked > 0 || !styles)
    return;
  Edit([&] {
    styles->SetColor(color);
    fView.Color.Color = color;
    fView.SampleBack = color;
  });
}

void TStyleSchemeEditor::FontCheckClick(bool ticked) {
  TTarvoCustomStyles* styles = ShownStyles();
  if (fLocked > 0 || !styles)
    return;
  Edit([&] {
    fView.Font.Checked = ticked;
    fView.Font.EditorEnabled = ticked;
    const TTarvoStyleValues owns = styles->Owns();
    styles->SetOwns(ticked ? TTarvoStyleValues(owns | Bit(tsvFont))
                           : TTarvoStyleValues(owns & ~Bit(tsvFont)));
    ShowFont(*styles);
  });
}

TStyleValueRow& TStyleSchemeEditor::PairRow(TTarvoColorValue value) {
  return value == tcvBackColor ? fView.BackColor : fView.ForeColor;
}

// Serves both colours of a pair, with `value` choosing the bit and the row.
void TStyleSchemeEditor::PairCheckClick(TTarvoColorValue value, bool ticked) {
  TTarvoCustomColors* colors = ShownColors();
  if (fLocked > 0 || !colors)
    return;
  Edit([&] {
    const TTarvoColorValues specified = colors->Specified();
    colors->SetSpecified(ticked ? TTarvoColorValues(specified | Bit(value))
                                : TTarvoColorValues(specified & ~Bit(value)));
    fCurrent->Styles().ForceChanged();
    TStyleValueRow& row = PairRow(value);
    // Taken from the pair rather than from `ticked`, so the box shows what the pair really
    // specifies.
    row.Checked = (colors->Specified() & Bit(value)) != 0;
    row.EditorEnabled = row.Checked;
    row.Color = value == tcvBackColor ? colors->BackColor() : colors->ForeColor();
    UpdateSample(*colors);
  });
}

void TStyleSchemeEditor::PairColorChange(TTarvoColorValue value, TAlphaColor color) {
  TTarvoCustomColors* colors = ShownColors();
  if (fLocked > 0 || !colors)
    return;
  Edit([&] {
    if (value == tcvBackColor)
      colors->SetBackColor(color);
    else
      colors->SetForeColor(color);
    fCurrent->Styles().ForceChanged();
    PairRow(value).Color = color;
    UpdateSample(*colors);
  });
}

// The keeper's count tells Save which copies to write, fChanges counts edits across all schemes
// since the last Save, and fModified stays set once an edit was made.
void TStyleSchemeEditor::Changed() {
  if (fLocked > 0)
    return;
  if (fCurrent)
    ++fCurrent->Changes;
  ++fChanges;
  fModified = true;
  if (OnChange)
    OnChange();
}

void TStyleSchemeEditor::ViewChanged() {
  if (OnViewChanged)
    OnViewChanged();
}

// Writes every edited scheme, not just the current one. Untouched copies are skipped, so they
// cannot overwrite an origin that changed in the meantime.
void TStyleSchemeEditor::Save() {
  for (const auto& keeper : fKeepers)
    if (keeper->Changes > 0)
      keeper->Origin()->Assign(keeper->Styles());
  // Modified still reports true after saving, although the count of changes starts again at 0.
  fModified = fModified || fChanges > 0;
  fChanges = 0;
}
