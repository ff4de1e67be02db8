/*
 * Builds colour schemes from their descriptions and keeps two lists: fSchemes owns the built ones,
 * fRegistered only points at schemes under their desktop names. Reset works on the first list,
 * Save and Load on the second, so a scheme registered from elsewhere is saved and loaded but not
 * reset here. Load does not reset by itself; a caller that wants the described colours beneath the
 * loaded ones calls Reset first.
 */
#include "Core/MainForm/zoMainColorSchemes.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "libraries/TarvoControls/Source/TarvoGridStyle.h"
#include "libraries/TarvoDraw/Source/TarvoStyle.h"
#include "libraries/TarvoLocale/Source/zoXmlUtils.h"

namespace {

const QString kScheme = QStringLiteral("Scheme");
const QString kName = QStringLiteral("Name");

// The colours a style gives; a colour the style does not give stays unspecified.
void SetColors(TTarvoCustomColors& colors, const TMainFormStyle& style) {
  if (!style.Caption.isEmpty())
    colors.SetCaption(style.Caption);
  if (style.BackColor != 0)
    colors.SetValue(tcvBackColor, style.BackColor);
  if (style.ForeColor != 0)
    colors.SetValue(tcvForeColor, style.ForeColor);
}

// Null for any other style name, which MakeScheme then skips.
TTarvoCustomColors* GridPair(TTarvoGridStyles& styles, const QString& style) {
  if (style == u"Header cell")
    return &styles.Title();
  if (style == u"Fixed cell")
    return &styles.Fixed();
  if (style == u"Focused cell")
    return &styles.Focus();
  if (style == u"Current row")
    return &styles.Current();
  return nullptr;
}

std::unique_ptr<TTarvoCustomScheme> MakeScheme(const TMainFormScheme& described) {
  std::unique_ptr<TTarvoCustomScheme> scheme;
  if (described.Kind == u"Grid") {
    auto grid = std::make_unique<TTarvoGridScheme>();
    TTarvoGridStyles& styles = grid->Styles();
    if (described.GridColor != 0)
      styles.SetColor(described.GridColor);
    for (const TMainFormStyle& style : described.Styles)
      if (TTarvoCustomColors* pair = GridPair(styles, style.Name))
        SetColors(*pair, style);
    scheme = std::move(grid);
  } else {
    scheme = std::make_unique<TTarvoSimpleScheme>();
    TTarvoColorsCollection& items = scheme->Styles().Items();
    for (const TMainFormStyle& style : described.Styles) {
      TTarvoCustomColors& entry = items.FindOrAdd(style.Name);
      // An entry may carry the colours its description gives it, no others.
      entry.SetAvailable(TTarvoColorValues((style.BackColor != 0 ? Bit(tcvBackColor) : 0) |
                                           (style.ForeColor != 0 ? Bit(tcvForeColor) : 0)));
      // SetColors tests the same zeros as the mask above: a style with only a BackColor makes only
      // that one available and sets only that one.
      SetColors(entry, style);
    }
  }
  scheme->SetName(described.Name);
  scheme->SetCaption(described.Caption);
  // Taken once all colours are in, as this is the state Recall brings back in Reset.
  scheme->Backup();
  scheme->SetModified(false);
  return scheme;
}

} // namespace

TMainColorSchemes::TMainColorSchemes(const std::vector<TMainFormScheme>& described) {
  for (const TMainFormScheme& scheme : described)
    fSchemes.push_back(MakeScheme(scheme));
}

// Defined here because the header only declares the scheme types, and unique_ptr needs them
// complete to delete them.
TMainColorSchemes::~TMainColorSchemes() = default;

TTarvoCustomScheme* TMainColorSchemes::Scheme(const QString& componentName) const {
  for (const auto& scheme : fSchemes)
    if (scheme->Name() == componentName)
      return scheme.get();
  return nullptr;
}

// Null both when no scheme has the name and when the one found is not a grid scheme.
TTarvoGridScheme* TMainColorSchemes::BrowseScheme() const {
  return dynamic_cast<TTarvoGridScheme*>(Scheme(QStringLiteral("BrowseScheme")));
}

TTarvoSimpleScheme* TMainColorSchemes::EntryScheme() const {
  return dynamic_cast<TTarvoSimpleScheme*>(Scheme(QStringLiteral("EntryScheme")));
}

// The pointer is not owned: the scheme must live as long as Save or Load may be called.
void TMainColorSchemes::Register(const QString& name, TTarvoCustomScheme* scheme) {
  if (!scheme)
    return;
  for (auto& entry : fRegistered)
    if (entry.first == name) {
      // The entry keeps its place, and with it its order in the saved desktop.
      entry.second = scheme;
      return;
    }
  fRegistered.emplace_back(name, scheme);
}

void TMainColorSchemes::Reset() {
  for (const auto& scheme : fSchemes) {
    scheme->Recall();
    // The recall is a change of the styles, which marks the scheme: it is the described one.
    scheme->SetModified(false);
  }
}

void TMainColorSchemes::Save(TXmlNode desktop) const {
  for (const auto& [name, scheme] : fRegistered) {
    if (!scheme->Modified())
      continue;
    TXmlNode element = desktop.AppendChild(kScheme);
    XmlSaveStyles(element, scheme->Styles());
    element.SetAttribute(kName, name);
  }
}

void TMainColorSchemes::Load(const TXmlNode& desktop) {
  if (!desktop)
    return;
  const std::vector<TXmlNode> elements = desktop.Children(kScheme);
  for (const auto& [name, scheme] : fRegistered)
    for (const TXmlNode& element : elements)
      if (element.Attribute(kName) == name) {
        XmlLoadStyles(element, scheme->Styles());
        break;
      }
}
