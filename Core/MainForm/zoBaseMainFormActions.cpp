/*
 * Reads the XML description of the main window, builds its actions and action groups, and keeps
 * menus, tool bars, popups and the rest as plain records. Load works in dependency order: groups,
 * then actions, then references between actions, and last the groups' contents. On the way TReader
 * notes the handler names it meets, and Bind later refuses the catalogue if one is neither
 * supplied nor listed as pending, before it connects any event. BaseMainFormHandlers makes the
 * table of callables that Bind takes. AttachModule and DetachModule refill the groups as modules
 * come and go, and Localize rewrites texts after loading.
 */
#include "Core/MainForm/zoBaseMainFormActions.h"

#include "Base/zoSettings.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormAvailability.h"
#include "Core/MainForm/zoBaseMainFormFirmFilter.h"
#include "Core/MainForm/zoBaseMainFormMessageHandlers.h"
#include "Core/MainForm/zoBaseMainFormProfile.h"
#include "Core/MainForm/zoBaseMainFormRules.h"
#include "Core/MainForm/zoBaseMainFormSecsLocate.h"
#include "Core/MainForm/zoBaseMainFormTableCommands.h"
#include "Core/MainForm/zoBaseMainFormValueSetCommands.h"
#include "Core/MainForm/zoBaseMainFormWindowServices.h"
#include "Core/Session/zoJxt.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Input.h"
#include "Platform/Rtl/SameText.h"
#include "Platform/Rtl/StringList.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/TarvoDraw/Source/TarvoStyle.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QCoreApplication>
#include <QFile>

#include <array>
#include <initializer_list>
#include <memory>
#include <utility>

// The catalogue is compiled into this library; a static library's resources are registered
// by hand, outside any namespace.
static void RegisterMainFormActionsResource() {
  // A function-local static is initialised once, on the first call, so the registration runs a
  // single time however many catalogues are constructed.
  static const bool kRegistered = [] {
    Q_INIT_RESOURCE(MainFormActions);
    return true;
  }();
  (void)kRegistered;
}

namespace {

const QString kResource = QStringLiteral(":/BaseMainFormActions");
// These event names serve twice: as the attributes Load reads and as the keys of
// TMainFormActionInfo::Handlers that Bind looks up. Both sides have to use the same constants, or
// a handler is recorded and never found again.
const QString kExecuteEvent = QStringLiteral("OnExecute");
const QString kUpdateEvent = QStringLiteral("OnUpdate");
const QString kPrepareEvent = QStringLiteral("OnPrepare");
const QString kFormatEvent = QStringLiteral("OnFormat");
const QString kGetTextEvent = QStringLiteral("OnGetText");
const QString kExecutedEvent = QStringLiteral("OnExecuted");
// An item with this owner and no action is accepted as a placeholder; without the owner, an "Item"
// element lacking an action is refused.
const QString kEditionOwner = QStringLiteral("Edition");

// Ends the reading or binding with an exception. It is marked noreturn because value-returning
// helpers such as FlagValue and MemberIndex finish with it instead of a return. Thrown from Load
// it leaves the constructor, so a half-read catalogue never comes into use.
[[noreturn]] void Refuse(const QString& message) {
  throw EAssertionFailed(QStringLiteral("Main window catalogue: ") + message);
}

// The capital after "On" separates events from ordinary words: "OnExecute" passes, while "Only"
// fails on its small "l". The length test comes first because name[2] must exist.
bool IsEventAttribute(const QString& name) {
  return name.size() > 2 && name.startsWith(u"On") && name[2].isUpper();
}

// "1"/"0" as the description writes flags; a missing one is `defaultValue`.
bool FlagValue(const QString& attribute, const QString& value, bool present, bool defaultValue) {
  // Presence is asked before the text, so an attribute written as an empty string is not treated
  // as missing: it matches neither digit and is refused.
  if (!present)
    return defaultValue;
  if (value == u"1")
    return true;
  if (value == u"0")
    return false;
  Refuse(QStringLiteral("flag %1=\"%2\" is neither 1 nor 0").arg(attribute, value));
}

// Looks the attribute up once and leaves the decision to FlagValue, which TReader::Item also uses
// for values it has already collected.
bool Flag(const TXmlNode& node, const char* name, bool defaultValue) {
  const QString attribute = QString::fromLatin1(name);
  const bool present = node.HasAttribute(attribute);
  return FlagValue(attribute, present ? node.Attribute(attribute) : QString(), present,
                   defaultValue);
}

// The default stands in only for an absent attribute. A text that toInt cannot convert completely,
// such as "12px", an empty one, or a number too large for int, is refused rather than read as 0.
int Number(const TXmlNode& node, const char* name, int defaultValue) {
  const QString attribute = QString::fromLatin1(name);
  if (!node.HasAttribute(attribute))
    return defaultValue;
  bool ok = false;
  const int value = node.Attribute(attribute).toInt(&ok);
  if (!ok)
    Refuse(QStringLiteral("%1=\"%2\" is no number").arg(attribute, node.Attribute(attribute)));
  return value;
}

// Splits at commas and trims each part, so "a, b,,c" gives the three items a, b and c. An empty
// text gives an empty list, which SetOf turns into an empty set.
QStringList CommaList(const QString& text) {
  QStringList items;
  for (const QString& item : text.split(u',', Qt::SkipEmptyParts))
    items << item.trimmed();
  return items;
}

// Reads a colour by its exact name or as "#" and eight hexadecimal digits, alpha first:
// "#80FF0000" is red with alpha 0x80. The six-digit form "#FF0000" has seven characters and is
// refused. An empty text is 0, meaning that no colour was written.
TAlphaColor ColorOf(const QString& text) {
  struct TNamed {
    const char16_t* Name;
    TAlphaColor Color;
  };
  static constexpr std::array<TNamed, 6> kNamed = {{
      {u"claWhite", 0xFFFFFFFF},
      {u"claBlack", 0xFF000000},
      {u"claLightgray", 0xFFD3D3D3},
      {u"claDarkgray", 0xFFA9A9A9},
      {u"claMediumblue", 0xFF0000CD},
      {u"claWhitesmoke", 0xFFF5F5F5},
  }};
  if (text.isEmpty())
    return 0;
  for (const TNamed& named : kNamed)
    if (text == QStringView(named.Name))
      return named.Color;
  // The flag stays false when the text has the wrong shape, because toUInt is then not called at
  // all. One test therefore catches both a malformed text and bad digits. Eight digits cannot
  // overflow the 32-bit value.
  bool ok = false;
  const uint value = text.startsWith(u'#') && text.size() == 9 ? text.mid(1).toUInt(&ok, 16) : 0;
  if (!ok)
    Refuse(QStringLiteral("unknown colour \"%1\"").arg(text));
  return TAlphaColor(value);
}

// The position of `name` in `names` (an enumeration's members in order), or a refusal.
template <size_t N>
int MemberIndex(const std::array<const char*, N>& names, const QString& name, const char* what) {
  // The comparison is exact, including case. Callers cast the returned index straight to an
  // enumeration, so a name inserted in the middle of a table silently moves the meaning of those
  // after it unless the enumeration changes in the same place.
  for (size_t i = 0; i < N; ++i)
    if (name == QLatin1StringView(names[i]))
      return int(i);
  Refuse(QStringLiteral("unknown %1 \"%2\"").arg(QLatin1StringView(what), name));
}

// Builds a set from a comma list by casting each name's index to the enumeration. With
// kActionOptionNames, "aoDefault,aoBuySell" includes members 1 and 3. A repeated name changes
// nothing, an empty text gives the empty set, and the first unknown name ends the reading.
template <class TSet, class E, size_t N>
TSet SetOf(const QString& text, const std::array<const char*, N>& names, const char* what) {
  TSet set;
  for (const QString& item : CommaList(text))
    set.Include(E(MemberIndex(names, item, what)));
  return set;
}

// This table and the ones below are indexed by enumeration value: their order has to follow the
// declarations of the enumerations they are cast to.
constexpr std::array<const char*, 13> kRoleNames = {
    "apTechAdmin",   "apMakler",      "apClearingAdmin", "apRegMakler",       "apCentralBank",
    "apFirmManager", "apTrader",      "apInvestor",      "apClearingManager", "apSuperUser",
    "apRiskManager", "apMarketWatch", "apFfmsInspector"};
constexpr std::array<const char*, 12> kBrowseOptionNames = {
    "boNoSorting",   "boNoRowCount",  "boKeepOnLast",     "boRowHilight",
    "boMultiSelect", "boNoFilters",   "boMaxHeaderSpace", "boRefreshable",
    "boNoStore",     "boNoLoadTable", "boLateBinding",    "boSearchContains"};
constexpr std::array<const char*, 4> kExecuteOptionNames = {"eoForceConfirm", "eoDialog",
                                                            "eoHideParams", "eoDoubleConfirm"};
constexpr std::array<const char*, 5> kActionOptionNames = {
    "aoRequireRecord", "aoDefault", "aoNoImage", "aoBuySell", "aoCanBeHidden"};
constexpr std::array<const char*, 12> kRelationNames = {
    "prEQ", "prNE", "prGT", "prGE", "prLT", "prLE", "prCS", "prNS", "prEN", "prNN", "prEE", "prBW"};
constexpr std::array<const char*, 10> kParamOptionNames = {
    "poStorable", "poNoLookup",  "poFirmId",   "poCriteria",  "poStoreNull",
    "poPartial",  "poNoCompare", "poSkipNull", "poAuxiliary", ""};
// Load casts the index to TMainFormActionKind, so "Browse" at position 2 must be akBrowse.
// CreateAction then picks the class by that kind.
constexpr std::array<const char*, 7> kKindNames = {"Plain", "Simple", "Browse", "Execute",
                                                   "Multi", "Chart",  "Exit"};

// The short cut an attribute of the action writes.
TShortCut ShortCutAttribute(const TXmlNode& node, const QString& attribute) {
  // TextToShortCut knows only the text it was given. Its exception is caught here to add the
  // attribute and the action's name, so that the faulty entry can be found in the description. An
  // empty text is no error and gives scNone.
  try {
    return TextToShortCut(node.Attribute(attribute));
  } catch (const Exception& e) {
    Refuse(QStringLiteral("%1 of %2: %3")
               .arg(attribute, node.Attribute(QStringLiteral("Name")), e.Message()));
  }
}

// The same option names are written on group items, the items of a multi action and the browsers
// of an execute action, so the three places share this reader.
TRvsActionOptions ActionOptionsOf(const QString& text) {
  return SetOf<TRvsActionOptions, TRvsActionOption>(text, kActionOptionNames, "item option");
}

// Every attribute of an action element the reader knows; anything else is a mistake of the
// description.
const QSet<QString>& ActionAttributes() {
  // Load checks each attribute of an action against this set before using it. An attribute newly
  // read by Load must be added here as well, or a description that writes it is refused. The set
  // is built on first use and then shared.
  static const QSet<QString> kKnown = {QStringLiteral("Name"),
                                       QStringLiteral("Category"),
                                       QStringLiteral("Kind"),
                                       QStringLiteral("Caption"),
                                       QStringLiteral("Hint"),
                                       QStringLiteral("ShortCut"),
                                       QStringLiteral("ShortCut2"),
                                       QStringLiteral("Visible"),
                                       QStringLiteral("Enabled"),
                                       QStringLiteral("AutoCheck"),
                                       QStringLiteral("HelpContext"),
                                       QStringLiteral("Image"),
                                       QStringLiteral("Tag"),
                                       QStringLiteral("Roles"),
                                       QStringLiteral("Table"),
                                       QStringLiteral("Store"),
                                       QStringLiteral("Options"),
                                       QStringLiteral("Fields"),
                                       QStringLiteral("HiddenFields"),
                                       QStringLiteral("Order"),
                                       QStringLiteral("Group"),
                                       QStringLiteral("Transaction"),
                                       QStringLiteral("Confirmation"),
                                       QStringLiteral("ExecuteOptions"),
                                       QStringLiteral("Default"),
                                       kExecuteEvent,
                                       kUpdateEvent,
                                       kPrepareEvent,
                                       kFormatEvent,
                                       kGetTextEvent,
                                       kExecutedEvent};
  return kKnown;
}

TStringList StringListOf(const QString& text) {
  TStringList list;
  for (const QString& item : CommaList(text))
    list.Add(item);
  return list;
}

// Adds one parameter per "Param" child, in document order. With Type "Boolean" the value "1"
// becomes true and other text false; without a type the value stays a string. If no Value is
// written, SetValue is not called and the parameter keeps the value it was created with.
void ReadParams(const TXmlNode& action, TRvsParams& params) {
  for (const TXmlNode& node : action.Children(QStringLiteral("Param"))) {
    TRvsParam* param = params.Add();
    param->SetName(node.Attribute(QStringLiteral("Name")));
    const QString type = node.Attribute(QStringLiteral("Type"));
    if (node.HasAttribute(QStringLiteral("Value"))) {
      const QString value = node.Attribute(QStringLiteral("Value"));
      if (type == u"Boolean")
        param->SetValue(Variant(value == u"1"));
      else if (type.isEmpty())
        param->SetValue(Variant(value));
      else
        Refuse(QStringLiteral("unknown parameter type \"%1\"").arg(type));
    }
    // Macro values are appended to the parameter's own item list in the order written, separately
    // from its single Value.
    for (const TXmlNode& macro : node.Children(QStringLiteral("Macro")))
      param->Items()->Add()->SetValue(Variant(macro.Attribute(QStringLiteral("Value"))));
    // Relation and Options are set only when written, which leaves the parameter's own defaults in
    // force otherwise. Visible is set in either case, with true as the default.
    if (node.HasAttribute(QStringLiteral("Relation")))
      param->SetRelation(TRvsRelation(
          MemberIndex(kRelationNames, node.Attribute(QStringLiteral("Relation")), "relation")));
    if (node.HasAttribute(QStringLiteral("Options")))
      param->SetOptions(SetOf<TRvsParamOptions, TRvsParamOption>(
          node.Attribute(QStringLiteral("Options")), kParamOptionNames, "parameter option"));
    param->SetVisible(Flag(node, "Visible", true));
  }
}

// Each entry declares that it has a back and a fore colour and nothing else, then receives both.
// ColorOf turns an empty text into 0, so an entry may give just one of them.
void ReadColors(const TXmlNode& action, TTarvoColorsCollection& colors) {
  for (const TXmlNode& node : action.Children(QStringLiteral("Color"))) {
    TTarvoCustomColors& entry = colors.Add();
    entry.SetName(node.Attribute(QStringLiteral("Name")));
    entry.SetCaption(node.Attribute(QStringLiteral("Caption")));
    entry.SetAvailable(TTarvoColorValues(Bit(tcvBackColor) | Bit(tcvForeColor)));
    entry.SetValue(tcvBackColor, ColorOf(node.Attribute(QStringLiteral("Back"))));
    entry.SetValue(tcvForeColor, ColorOf(node.Attribute(QStringLiteral("Fore"))));
  }
}

// A caption or hint of the catalogue with the language pack's ${name} variables filled
// ("${Bankacc} Accounts"); as written while no pack defines the variable.
QString Expanded(const QString& text, const QString& owner, QStringView property) {
  // Most of the work is avoided for texts without "${", which need no translator at all.
  if (!text.contains(u"${"))
    return text;
  try {
    return Translator().ExpandVars(text, owner, property);
  } catch (const Exception&) {
    // An expansion that fails must not stop the window from loading, so the text is kept with its
    // variables. Localize goes over the stored texts again and can still fill them.
    return text;
  }
}

// Makes the object for a kind and hands it the owner, here the catalogue. Plain and Exit share the
// base class: what sets Exit apart is the handler Bind gives it. The other code relies on these
// classes, since Load and Bind choose what to set by dynamic_cast rather than by kind.
TCustomAction* CreateAction(TMainFormActionKind kind, TComponent* owner) {
  switch (kind) {
  case akSimple:
    return new TRvsSimpleAction(owner);
  case akBrowse:
    return new TRvsBrowseAction(owner);
  case akExecute:
    return new TRvsExecuteAction(owner);
  case akMulti:
    return new TRvsMultiAction(owner);
  case akChart:
    return new TRvsChartAction(owner);
  case akPlain:
  case akExit:
    break;
  }
  return new TCustomAction(owner);
}

} // namespace

// ---------------------------------------------------------------------------------------------

namespace {

// Pairs a written key name with its virtual key code. KeyName searches by code and NamedKey by
// name, so one table serves both directions.
struct TKeyName {
  const char16_t* Name;
  uint16_t Key;
};

// The keys the notation names besides the letters, the digits, F1 to F24 and the number
// pad's digits ("Num 0" to "Num 9"); a key listed
// twice is written with its first name and read with either.
constexpr std::array<TKeyName, 35> kKeyNames = {{
    {u"Backspace", VK_BACK}, {u"Tab", VK_TAB},        {u"Enter", VK_RETURN},
    {u"Pause", VK_PAUSE},    {u"Esc", VK_ESCAPE},     {u"Space", VK_SPACE},
    {u"PgUp", VK_PRIOR},     {u"PgDn", VK_NEXT},      {u"End", VK_END},
    {u"Home", VK_HOME},      {u"Left", VK_LEFT},      {u"Up", VK_UP},
    {u"Right", VK_RIGHT},    {u"Down", VK_DOWN},      {u"Ins", VK_INSERT},
    {u"Del", VK_DELETE},     {u"Num *", VK_MULTIPLY}, {u"Num +", VK_ADD},
    {u"Num -", VK_SUBTRACT}, {u"Num .", VK_DECIMAL},  {u"Num /", VK_DIVIDE},
    {u";", VK_OEM_1},        {u"=", VK_OEM_PLUS},     {u",", VK_OEM_COMMA},
    {u"-", VK_OEM_MINUS},    {u".", VK_OEM_PERIOD},   {u"/", VK_OEM_2},
    {u"`", VK_OEM_3},        {u"[", VK_OEM_4},        {u"\\", VK_OEM_5},
    {u"]", VK_OEM_6},        {u"'", VK_OEM_7},        {u"Insert", VK_INSERT},
    {u"Delete", VK_DELETE},  {u"Clear", VK_CLEAR},
}};

// The name of a key; empty for a key the notation does not name.
QString KeyName(uint16_t key) {
  // The virtual key codes of letters and digits equal their character codes, so the code can be
  // used as the character itself.
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
    return QString(QChar(key));
  // The function keys are numbered consecutively from VK_F1. For F5 the code is VK_F1 + 4, and
  // subtracting VK_F1 and adding 1 gives 5.
  if (key >= VK_F1 && key < VK_F1 + 24)
    return QStringLiteral("F%1").arg(key - VK_F1 + 1);
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9)
    return QStringLiteral("Num %1").arg(key - VK_NUMPAD0);
  // The first match wins, which makes the table's order matter: VK_INSERT is listed as "Ins" and
  // again as "Insert", and is written as "Ins". New alternative spellings therefore belong after
  // the preferred one.
  for (const TKeyName& named : kKeyNames)
    if (named.Key == key)
      return QString::fromUtf16(named.Name);
  return QString();
}

// The key of a name; 0 for a text that names no key.
uint16_t NamedKey(const QString& name) {
  // Only capitals count, so "a" names no key. One-character names such as ";" or "[" are not
  // matched here and are found in the table at the end.
  if (name.size() == 1 &&
      ((name[0] >= u'A' && name[0] <= u'Z') || (name[0] >= u'0' && name[0] <= u'9')))
    return name[0].unicode();
  // Takes F1 to F24: "F24" gives VK_F1 + 23. The test for '0' keeps out "F0" and spellings such as
  // "F05". "F25" passes the length test but not the range, drops through to the table and ends as
  // 0. A lone "F" was already taken as the letter.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == u'F' && name[1] != u'0') {
    bool ok = false;
    const int number = name.mid(1).toInt(&ok);
    if (ok && number >= 1 && number <= 24)
      return uint16_t(VK_F1 + number - 1);
  }
  // "Num 7" becomes VK_NUMPAD0 + 7. "Num +" has the same length and prefix, but its last character
  // is no digit, so it goes on to the table.
  if (name.size() == 5 && name.startsWith(u"Num ") && name[4] >= u'0' && name[4] <= u'9')
    return uint16_t(VK_NUMPAD0 + (name[4].unicode() - u'0'));
  for (const TKeyName& named : kKeyNames)
    if (name == QStringView(named.Name))
      return named.Key;
  return 0;
}

} // namespace

// An empty text means that there is no short cut and is accepted. Any other text has to name a key
// after its modifiers, or an exception is thrown; ShortCutAttribute turns that into a refusal of
// the catalogue.
TShortCut TextToShortCut(const QString& text) {
  if (text.isEmpty())
    return scNone;
  // The modifiers lead, each with its "+", in any order; the rest names the key, which may
  // itself hold a "+" ("Num +").
  QStringView rest(text);
  TShortCut shortCut = scNone;
  // Passes repeat until one removes nothing, which is what allows any order. For "Alt+Shift+F4"
  // the first pass removes "Alt+", the second "Shift+", the third finds nothing, and "F4" is left.
  // A modifier written twice sets the same bit again.
  for (bool more = true; more;) {
    more = false;
    for (const auto& [prefix, bit] :
         {std::pair{u"Shift+", scShift}, std::pair{u"Ctrl+", scCtrl}, std::pair{u"Alt+", scAlt}}) {
      const QStringView modifier(prefix);
      // The size test keeps at least one character for the key. In "Ctrl+" the prefix is therefore
      // not removed, and NamedKey then rejects the whole as an unknown name.
      if (rest.startsWith(modifier) && rest.size() > modifier.size()) {
        shortCut |= bit;
        rest = rest.mid(modifier.size());
        more = true;
      }
    }
  }
  const uint16_t key = NamedKey(rest.toString());
  if (key == 0)
    throw Exception(QStringLiteral("Unknown short cut \"%1\"").arg(text));
  // Modifier bits and key code are combined in one value; ShortCutText tests the bits and takes
  // the key back out with ShortCutKey.
  return TShortCut(shortCut | key);
}

// The modifiers are written in a fixed order, so "Ctrl+Shift+A" comes back as "Shift+Ctrl+A".
// TextToShortCut reads either form as the same value. A key that has no name leaves only the
// modifiers in the text.
QString ShortCutText(TShortCut shortCut) {
  QString text;
  if (shortCut & scShift)
    text += QStringLiteral("Shift+");
  if (shortCut & scCtrl)
    text += QStringLiteral("Ctrl+");
  if (shortCut & scAlt)
    text += QStringLiteral("Alt+");
  return text + KeyName(ShortCutKey(shortCut));
}

// Tells whether a name is accounted for in one of these tables; Bind asks it for the names the
// description uses. A name in Window counts as well, although it has no callable here: the window
// layer connects it.
bool TMainFormHandlers::Binds(const QString& name) const {
  return Execute.contains(name) || Update.contains(name) || Prepare.contains(name) ||
         Format.contains(name) || GetText.contains(name) || Executed.contains(name) ||
         ListUpdate.contains(name) || Window.contains(name);
}

const QStringList& PendingMainFormHandlers() {
  // Bind accepts these names without a callable and leaves their events unassigned. It asks Binds
  // too, so an entry that also gets a handler does no harm. A name found in neither place makes
  // Bind refuse the catalogue.
  static const QStringList kPending = {
      // The window's life: closing, resizing and the first showing.
      QStringLiteral("FormClose"),
      QStringLiteral("FormCloseQuery"),
      QStringLiteral("FormDestroy"),
      QStringLiteral("FormResize"),
      QStringLiteral("FormShow"),
      // Logging on and off and the session's commands.
      // The commands of the active table window.
      QStringLiteral("FilterBuilderExecute"),
      QStringLiteral("FilterColumnExecute"),
      QStringLiteral("TableFindExecute"),
      QStringLiteral("TableFindUpdate"),
      QStringLiteral("RefreshTableExecute"),
      QStringLiteral("RefreshTableUpdate"),
      // Sheets, full-screen mode and the windows of the desktop.
      QStringLiteral("NewSheetExecute"),
      QStringLiteral("SetupSheetsExecute"),
      QStringLiteral("SetupSheetsUpdate"),
      QStringLiteral("SetupToolbarsExecute"),
      QStringLiteral("NextSheetExecute"),
      QStringLiteral("NextSheetUpdate"),
      QStringLiteral("Full_ScreenExecute"),
      QStringLiteral("Full_ScreenUpdate"),
      QStringLiteral("FullScreenRestoreExecute"),
      QStringLiteral("FullScreenCloseExecute"),
      QStringLiteral("SetupStylesExecute"),
      QStringLiteral("SetupStylesUpdate"),
      QStringLiteral("CopyWindowExecute"),
      QStringLiteral("GoToWindowExecute"),
      QStringLiteral("RearrangeWindowsExecute"),
      QStringLiteral("RearrangeWindowsUpdate"),
      QStringLiteral("TileCascadeWindowsExecute"),
      QStringLiteral("CloseWindowExecute"),
      QStringLiteral("AlwaysOnTopExecute"),
      // Options, the firm filter and the schedule.
      QStringLiteral("UpdateReminderExecute"),
      QStringLiteral("UpdateReminderUpdate"),
      QStringLiteral("HelpAboutExecute"),
      QStringLiteral("HelpAboutUpdate"),
      // Messages, packets, totals and order queries: services of the window to the dialogs.
      QStringLiteral("SendMsgExecute"),
      QStringLiteral("SendMsgPrepare"),
      QStringLiteral("MessageViewExecute"),
      QStringLiteral("BoardTotalsExecute"),
      QStringLiteral("SecTotalsExecute"),
      QStringLiteral("SecTotalsUpdate"),
      QStringLiteral("OneOrderInfoExecute"),
      QStringLiteral("AggTradesChartUpdate"),
      QStringLiteral("AggTradesChartPrepare"),
      // The table windows: opening, preparing and drawing their cells.
      QStringLiteral("SecsFormat"),
      QStringLiteral("FoundSecuritiesPrepare"),
      QStringLiteral("FoundSecuritiesFormat"),
      QStringLiteral("BCMessagesExecute"),
      // The update timer.
      QStringLiteral("UpdateTimerTimer"),
      // Tool bars, the status bar, the security finder and the firm filter.
      QStringLiteral("ToolbarPopupPopup"),
      QStringLiteral("SysTimeClick"),
      QStringLiteral("eSecFinderChange"),
      QStringLiteral("eSecFinderKeyDown"),
      QStringLiteral("btSecFindClick"),
  };
  return kPending;
}

// Collects the callables by handler name. Many of them hold a reference to the form, so neither
// this table nor the actions it is bound to may call them after the form is gone. Inserting a name
// again replaces its earlier callable, which makes the order of the calls below significant.
TMainFormHandlers BaseMainFormHandlers(TfmBaseMain& form) {
  TMainFormHandlers handlers;
  // An empty body still counts as a handler: Bind finds the name and assigns the event, and
  // running the command simply does nothing.
  const auto nothing = [](TBasicAction*, const InterfacePtr<IRvsContext>&) {};
  // Without a body here: TCommandAvailability disables them, saying what they need; the
  // window layer gives Minimize its own.
  for (const char* name :
       {"SaveSessionSnapshotExecute", "FullScreenMinimizeExecute", "ExploreRvsExecute",
        "ViewPurgedOrdersExecute", "HelpContentsExecute", "HelpSupportExecute"})
    handlers.Execute.insert(QString::fromLatin1(name), nothing);
  // Outside a connected session there is nothing to log off from but offline work.
  handlers.Execute.insert(QStringLiteral("DisconnectExecute"),
                          [&form](TBasicAction*, const InterfacePtr<IRvsContext>&) {
                            // The state is read when the command runs, not when it is bound, so
                            // the same handler serves both situations during the life of the
                            // window.
                            if (form.ConnectionState() == mcsConnected)
                              form.Disconnect();
                            else
                              form.LeaveOffline();
                          });
  handlers.Execute.insert(
      QStringLiteral("ConnectExecute"),
      [&form](TBasicAction*, const InterfacePtr<IRvsContext>&) { form.ConnectExecute(); });
  handlers.Execute.insert(
      QStringLiteral("ChangePwdExecute"),
      [&form](TBasicAction*, const InterfacePtr<IRvsContext>&) { form.ChangePasswordExecute(); });
  // Takes a fresh snapshot on each update, so the rules judge the current state. The session may
  // be absent; ConnectAttempted is then false, because the null test ends the expression before
  // Principal is called.
  const auto session = [&form] {
    TMainCommandSnapshot s;
    s.State = form.ConnectionState();
    s.InitState = form.InitState();
    s.OfflineMode = form.OfflineMode();
    s.ConnectAttempted = form.Ulso() && form.Ulso()->Principal()->ConnectAttempted();
    return s;
  };
  // Applies what a rule decided. A sender that is not a TCustomAction has no such properties to
  // set here and is left as it is.
  const auto show = [](TBasicAction* sender, const TActionView& view) {
    if (auto* action = dynamic_cast<TCustomAction*>(sender)) {
      action->SetVisible(view.Visible);
      action->SetEnabled(view.Enabled);
    }
  };
  // The connection-information window: of the trading session, or of the clearing session
  // for the clearing signals.
  handlers.Execute.insert(QStringLiteral("ServerInfoExecute"),
                          [&form](TBasicAction*, const InterfacePtr<IRvsContext>&) {
                            // The command can be run without a session, in which case no window is
                            // opened; the test also protects the call to Principal.
                            if (form.Ulso())
                              form.ShowServerInfo(form.Ulso()->Principal());
                          });
  handlers.Execute.insert(QStringLiteral("SecondaryFailureExecute"),
                          [&form](TBasicAction*, const InterfacePtr<IRvsContext>&) {
                            if (form.Ulso())
                              form.ShowServerInfo(form.Ulso()->Secondary());
                          });
  handlers.Update.insert(QStringLiteral("ServerInfoUpdate"),
                         [&form, session, show](TBasicAction* sender) {
                           // Starts from the common snapshot and adds the two facts that only this
                           // rule needs. LoggingTurnedOn stays false without a session.
                           TMainCommandSnapshot s = session();
                           s.ClientHasConnectionInfo = form.Ulso() != nullptr;
                           s.LoggingTurnedOn = form.Ulso() && form.Ulso()->LoggingTurnedOn();
                           show(sender, ServerInfoUpdate(s));
                         });
  // The clock's and the clearing indicator's double clicks, which the window layer reports.
  for (const char* name : {"SysTimeDblClick", "SecondaryStateDblClick"})
    handlers.Window.insert(QString::fromLatin1(name));
  handlers.Update.insert(QStringLiteral("ConnectUpdate"), [session, show](TBasicAction* sender) {
    show(sender, ConnectUpdate(session()));
  });
  handlers.Update.insert(QStringLiteral("DisconnectUpdate"), [session, show](TBasicAction* sender) {
    show(sender, DisconnectUpdate(session()));
  });
  handlers.Execute.insert(
      QStringLiteral("PreferencesExecute"),
      [&form](TBasicAction*, const InterfacePtr<IRvsContext>&) { form.PreferencesExecute(); });
  handlers.Update.insert(QStringLiteral("PreferencesUpdate"),
                         [&form, session, show](TBasicAction* sender) {
                           TMainCommandSnapshot s = session();
                           // Preferences depend on one more fact than the connection commands,
                           // which is added here so that the shared snapshot need not carry it for
                           // the others.
                           s.SetupClassAssigned = form.SetupClassAssigned();
                           show(sender, PreferencesUpdate(s));
                         });
  // Exit is a single callable, not an entry in a table: Bind gives it to actions by their kind,
  // with no handler name in the description.
  handlers.Exit = [&form](TBasicAction*) { form.Quit(); };
  // The update pass of the action list: what the user's rights hide comes first, then what
  // this program cannot run.
  auto availability = std::make_shared<TCommandAvailability>(form);
  // The lambda holds the availability object by shared pointer, so it lives as long as any copy of
  // this handler does, including the one Bind stores in the action list.
  handlers.ListUpdate.insert(QStringLiteral("ActionsUpdate"),
                             [&form, availability](TContainedAction* action, bool& handled) {
                               // The steps form a chain over `handled`: as soon as one sets it,
                               // those after it leave the action alone. A command hidden for lack
                               // of rights is thus not touched again by the availability check or
                               // the window state.
                               form.ActionRights().Update(action, handled);
                               if (!handled)
                                 availability->Update(action, handled);
                               // The window and filter commands follow the active window; an
                               // action's own handler still runs after (the arrangement
                               // commands' enabling).
                               if (!handled)
                                 form.UpdateWindowActionState(action);
                             });
  // The commands of the trading-time, schedule and validation windows, the order packets and
  // the export share their state.
  const std::shared_ptr<TMainFormTableCommands> tableCommands = MakeMainFormTableCommands(form);
  // The desktop exists by now: the commands work on its active window.
  tableCommands->SetOwnedServices(std::make_unique<TMainFormWindowServices>(form));
  tableCommands->Bind(handlers);
  BindProfileCommands(form, handlers);
  AddFirmFilterHandlers(form, handlers);
  // The "Mark With" submenu is filled by the window layer as it opens.
  handlers.Window.insert(QStringLiteral("CheckMarkPopup"));
  handlers.Execute.insert(QStringLiteral("SecsExecute"),
                          [&form](TBasicAction*, const InterfacePtr<IRvsContext>& context) {
                            OpenSecuritiesWindow(form, context);
                          });
  AddValueSetHandlers(form, handlers);
  AddMessageHandlers(form, handlers);
  // Session snapshots are offered only where the program was started to allow them.
  handlers.Update.insert(QStringLiteral("SaveSessionSnapshotUpdate"), [](TBasicAction* sender) {
    // The first argument is the program itself and is cut off before the search. Only the
    // visibility is set; whether the action is enabled is left to others.
    if (auto* action = dynamic_cast<TCustomAction*>(sender))
      action->SetVisible(HasCommandLineSwitch(QCoreApplication::arguments().mid(1),
                                              QStringLiteral("allowsnapshot")));
  });
  // Like the other Window entries, this only marks the name as known, so that Bind does not refuse
  // a description that uses it.
  handlers.Window.insert(QStringLiteral("FormCreate"));
  return handlers;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Turns menu and tool bar elements into records and gathers the handler names found on the way. It
// writes straight into the vector it refers to, which in Load is fHandlerRefs, so the names from
// all parts of the document end up in one list for Bind.
struct TReader {
  std::vector<TMainFormHandlerRef>& Refs;

  // An event attribute with an empty value is refused at once, while its element is still known.
  // The source is stored next to the handler and tells which element asked for it.
  void AddRef(const QString& handler, const QString& event, const QString& source) {
    if (handler.isEmpty())
      Refuse(QStringLiteral("%1 of %2 names no handler").arg(event, source));
    Refs.push_back({handler, event, source});
  }

  // The events of an element, recorded as handler references of `source`.
  QMap<QString, QString> Events(const TXmlNode& node, const QString& source) {
    // Attributes that are not events are ignored here, so a menu or timer element can carry its
    // Name and other settings beside them.
    QMap<QString, QString> events;
    for (const QString& attribute : node.AttributeNames())
      if (IsEventAttribute(attribute)) {
        events.insert(attribute, node.Attribute(attribute));
        AddRef(node.Attribute(attribute), attribute, source);
      }
    return events;
  }

  // Reads one element and, by recursion, its children. The attributes may come in any order, so
  // whatever depends on several of them, such as the expanded texts, the kind and the event
  // source, is worked out after the loop.
  TMainFormItem Item(const TXmlNode& node) {
    TMainFormItem item;
    item.Element = node.Name();
    // One pass over the attributes: the item's own, its events, and the rest as written.
    QString visible, enabled;
    // Presence is kept apart from the text so that FlagValue can tell a missing flag, which
    // defaults to true, from an empty one, which it refuses.
    bool hasVisible = false, hasEnabled = false;
    // Events are held back because their source is the item's name or action, and either may be
    // written after them in the element.
    std::vector<std::pair<QString, QString>> events;
    for (const QString& attribute : node.AttributeNames()) {
      // The value is moved into the one field it belongs to. An attribute that matches none is
      // kept in Properties, so unlike in an action element an unknown one is not refused.
      QString value = node.Attribute(attribute);
      if (attribute == u"Name")
        item.Name = std::move(value);
      else if (attribute == u"Action")
        item.Action = std::move(value);
      else if (attribute == u"Owner")
        item.Owner = std::move(value);
      else if (attribute == u"Caption")
        item.Caption = std::move(value);
      else if (attribute == u"Hint")
        item.Hint = std::move(value);
      else if (attribute == u"Toolbar")
        item.Toolbar = std::move(value);
      else if (attribute == u"Visible") {
        hasVisible = true;
        visible = std::move(value);
      } else if (attribute == u"Enabled") {
        hasEnabled = true;
        enabled = std::move(value);
      } else if (IsEventAttribute(attribute))
        events.emplace_back(attribute, std::move(value));
      else
        item.Properties.insert(attribute, value);
    }
    // An item without a name of its own uses its action's name as the owner of the text when
    // variables are expanded.
    const QString& owner = item.Name.isEmpty() ? item.Action : item.Name;
    item.Caption = Expanded(item.Caption, owner, u"Caption");
    item.Hint = Expanded(item.Hint, owner, u"Hint");
    item.Visible = FlagValue(QStringLiteral("Visible"), visible, hasVisible, true);
    item.Enabled = FlagValue(QStringLiteral("Enabled"), enabled, hasEnabled, true);
    // The first match decides, so the order counts. The element comes before the action: a
    // "Toggle" stays a toggle even if it names an action. An action comes before the Edition
    // owner, so only an item without one becomes a placeholder. What is left is an error for
    // "Item" and a control for any other element.
    if (item.Element == u"Separator" || item.Element == u"Line")
      item.Kind = ikSeparator;
    else if (item.Element == u"Menu" || item.Element == u"Submenu")
      item.Kind = ikSubmenu;
    else if (item.Element == u"Toggle")
      item.Kind = ikToggle;
    else if (!item.Action.isEmpty())
      item.Kind = ikAction;
    else if (item.Owner == kEditionOwner)
      item.Kind = ikPlaceholder;
    else if (item.Element == u"Item")
      Refuse(QStringLiteral("a menu item without an action"));
    else
      item.Kind = ikControl;
    if (item.Kind == ikToggle && item.Toolbar.isEmpty())
      Refuse(QStringLiteral("a toggle without a tool bar"));
    // The best label available for later messages: the name, else the action, else the caption,
    // which may itself be empty.
    const QString source = !item.Name.isEmpty()     ? item.Name
                           : !item.Action.isEmpty() ? item.Action
                                                    : item.Caption;
    for (const auto& [event, handler] : events) {
      item.Events.insert(event, handler);
      AddRef(handler, event, source);
    }
    // Children are read for whatever element holds them, not just for submenus, so the tree can be
    // of any depth.
    for (const TXmlNode& child : node.Children())
      item.Items.push_back(Item(child));
    return item;
  }

  // Used for the main menu and for each popup. The events on the menu element itself are recorded
  // under the menu's name; those of its items are recorded by Item.
  TMainFormMenu Menu(const TXmlNode& node) {
    TMainFormMenu menu;
    menu.Name = node.Attribute(QStringLiteral("Name"));
    menu.Events = Events(node, menu.Name);
    for (const TXmlNode& child : node.Children())
      menu.Items.push_back(Item(child));
    return menu;
  }
};

// Calls `visit` with every item of the tree, depth first.
template <class Visit> void ForEachItem(const std::vector<TMainFormItem>& items, Visit&& visit) {
  for (const TMainFormItem& item : items) {
    visit(item);
    // A parent is visited before its children. The visitor is passed on as it is rather than
    // forwarded, because the next item of the loop needs it again.
    ForEachItem(item.Items, visit);
  }
}

} // namespace

// Reads the description built into the program. The registration has to come before the file is
// opened, since until then the resource system may not know the path.
TBaseMainFormActions::TBaseMainFormActions(TComponent* owner) : TComponent(owner) {
  RegisterMainFormActionsResource();
  QFile file(kResource);
  if (!file.open(QIODevice::ReadOnly))
    Refuse(QStringLiteral("the resource \"%1\" is missing").arg(kResource));
  Load(TXmlDocument::LoadFromBytes(file.readAll()));
}

// Reads a description given as bytes, without touching the built-in resource. All constructors end
// in Load, so the same checks apply.
TBaseMainFormActions::TBaseMainFormActions(QByteArrayView xml, TComponent* owner)
    : TComponent(owner) {
  Load(TXmlDocument::LoadFromBytes(xml));
}

TBaseMainFormActions::TBaseMainFormActions(const TXmlDocument& document, TComponent* owner)
    : TComponent(owner) {
  Load(document);
}

TBaseMainFormActions::~TBaseMainFormActions() = default;

// Adds to the member lists without clearing them and so counts on a newly constructed object. The
// order of the sections below matters from the groups onwards, where later steps look up what
// earlier ones registered.
void TBaseMainFormActions::Load(const TXmlDocument& document) {
  const TXmlNode root = document.DocumentElement();
  if (!root || root.Name() != u"MainForm")
    Refuse(QStringLiteral("the root element is not \"MainForm\""));
  // The reader is local but its results are not: the references it gathers stay in fHandlerRefs
  // for Bind.
  TReader reader{fHandlerRefs};

  fForm.Name = root.Attribute(QStringLiteral("Name"));
  fForm.Caption = root.Attribute(QStringLiteral("Caption"));
  fForm.ClientWidth = Number(root, "ClientWidth", 0);
  fForm.ClientHeight = Number(root, "ClientHeight", 0);
  fForm.MinWidth = Number(root, "MinWidth", 0);
  fForm.MinHeight = Number(root, "MinHeight", 0);
  fForm.Fill = ColorOf(root.Attribute(QStringLiteral("Fill")));
  fForm.Position = root.Attribute(QStringLiteral("Position"));
  fForm.StyleBook = root.Attribute(QStringLiteral("StyleBook"));
  // The form's events are written on a separate "Events" element, not on the root, and are
  // recorded under the form's name.
  fForm.Events = reader.Events(root.Child(QStringLiteral("Events")), fForm.Name);

  for (const TXmlNode& node : root.Child(QStringLiteral("Docks")).Children())
    fDocks.push_back({node.Attribute(QStringLiteral("Name")),
                      node.Attribute(QStringLiteral("Align")), Flag(node, "Visible", true)});

  fMainMenu = reader.Menu(root.Child(QStringLiteral("MainMenu")));

  for (const TXmlNode& node : root.Child(QStringLiteral("Toolbars")).Children()) {
    TMainFormToolbar toolbar;
    toolbar.Name = node.Attribute(QStringLiteral("Name"));
    toolbar.Caption = Expanded(node.Attribute(QStringLiteral("Caption")), toolbar.Name, u"Caption");
    toolbar.Dock = node.Attribute(QStringLiteral("Dock"));
    toolbar.Align = node.Attribute(QStringLiteral("Align"));
    toolbar.Anchor = node.Attribute(QStringLiteral("Anchor"));
    // The default of -1 keeps a tool bar without a written row apart from one placed in row 0.
    toolbar.Row = Number(node, "Row", -1);
    toolbar.Position = Number(node, "Position", 0);
    toolbar.ClientWidth = Number(node, "ClientWidth", 0);
    toolbar.Floating = Flag(node, "Floating", false);
    toolbar.Visible = Flag(node, "Visible", true);
    toolbar.Popup = node.Attribute(QStringLiteral("Popup"));
    for (const TXmlNode& child : node.Children())
      toolbar.Items.push_back(reader.Item(child));
    fToolbars.push_back(std::move(toolbar));
  }

  for (const TXmlNode& node : root.Child(QStringLiteral("Popups")).Children())
    fPopups.push_back(reader.Menu(node));

  for (const TXmlNode& node : root.Child(QStringLiteral("SaveDialogs")).Children()) {
    TMainFormSaveDialog dialog;
    dialog.Name = node.Attribute(QStringLiteral("Name"));
    dialog.Title = node.Attribute(QStringLiteral("Title"));
    dialog.DefaultExt = node.Attribute(QStringLiteral("DefaultExt"));
    for (const TXmlNode& filter : node.Children(QStringLiteral("Filter")))
      dialog.Filters.push_back(
          {filter.Attribute(QStringLiteral("Text")), filter.Attribute(QStringLiteral("Mask"))});
    fSaveDialogs.push_back(std::move(dialog));
  }

  for (const TXmlNode& node : root.Child(QStringLiteral("Timers")).Children()) {
    TMainFormTimer timer;
    timer.Name = node.Attribute(QStringLiteral("Name"));
    timer.Interval = Number(node, "Interval", 0);
    timer.Enabled = Flag(node, "Enabled", false);
    timer.OnTimer = node.Attribute(QStringLiteral("OnTimer"));
    // Called for the recording, not the result: it puts the timer's handler among the references
    // that Bind checks. The field above keeps the name for whoever creates the timer.
    reader.Events(node, timer.Name);
    fTimers.push_back(std::move(timer));
  }

  for (const TXmlNode& node : root.Child(QStringLiteral("Schemes")).Children()) {
    TMainFormScheme scheme;
    scheme.Name = node.Attribute(QStringLiteral("Name"));
    scheme.Kind = node.Attribute(QStringLiteral("Kind"));
    scheme.Caption = node.Attribute(QStringLiteral("Caption"));
    // Colours are converted while loading, so a misspelt one stops the catalogue here and not when
    // a table is first drawn.
    scheme.GridColor = ColorOf(node.Attribute(QStringLiteral("GridColor")));
    for (const TXmlNode& style : node.Children(QStringLiteral("Style")))
      scheme.Styles.push_back({style.Attribute(QStringLiteral("Name")),
                               style.Attribute(QStringLiteral("Caption")),
                               ColorOf(style.Attribute(QStringLiteral("Back"))),
                               ColorOf(style.Attribute(QStringLiteral("Fore")))});
    fSchemes.push_back(std::move(scheme));
  }

  // The groups exist before the actions that show them; their items follow the actions.
  for (const TXmlNode& node : root.Child(QStringLiteral("Groups")).Children()) {
    // Two things come from each group: a description, kept in fGroups, and a component that is
    // still empty. RebuildGroups fills the component from the description, now and whenever a
    // module is attached or detached.
    TMainFormGroup group;
    group.Name = node.Attribute(QStringLiteral("Name"));
    for (const TXmlNode& item : node.Children(QStringLiteral("Item")))
      group.Items.push_back({item.Attribute(QStringLiteral("Action")),
                             item.Attribute(QStringLiteral("Owner")),
                             ActionOptionsOf(item.Attribute(QStringLiteral("Options")))});
    auto* component = new TRvsActionGroup(this);
    component->SetName(group.Name);
    // Groups, actions and modules are stored under the folded form of their names, and the lookups
    // fold the name they are given in the same way. An entry made with the raw name might not be
    // found.
    fGroupsByName.insert(FoldIdentifier(group.Name), component);
    fGroups.push_back(std::move(group));
  }

  const TXmlNode actions = root.Child(QStringLiteral("Actions"));
  fActions = new TActionList(this);
  fActions->SetName(actions.Attribute(QStringLiteral("Name"), QStringLiteral("Actions")));
  if (actions.HasAttribute(kUpdateEvent)) {
    // Without the attribute the name stays empty, which Bind takes to mean that the list has no
    // update handler.
    fListUpdate = actions.Attribute(kUpdateEvent);
    reader.AddRef(fListUpdate, kUpdateEvent, fActions->Name());
  }

  // References between actions (multi items, execute browsers) wait for every action.
  std::vector<std::pair<TCustomAction*, TXmlNode>> pending;
  // Each action is checked, created, set up and then registered. References to other actions are
  // put off, so that an action may name one written further down.
  for (const TXmlNode& node : actions.Children(QStringLiteral("Action"))) {
    const QString name = node.Attribute(QStringLiteral("Name"));
    for (const QString& attribute : node.AttributeNames())
      if (!ActionAttributes().contains(attribute))
        Refuse(QStringLiteral("unknown attribute %1 of action %2").arg(attribute, name));
    // The check uses the folded name, so two spellings that fold to the same text count as one
    // action. Without it the second would take the first one's place in the maps while both stayed
    // in the list.
    if (fInfo.contains(FoldIdentifier(name)))
      Refuse(QStringLiteral("two actions named %1").arg(name));
    TMainFormActionInfo info;
    info.Kind = TMainFormActionKind(
        MemberIndex(kKindNames, node.Attribute(QStringLiteral("Kind")), "kind"));
    info.Tag = Number(node, "Tag", 0);

    // The catalogue is the owner of the action, and SetActionList below puts it in the list that
    // Localize and Bind walk through.
    TCustomAction* action = CreateAction(info.Kind, this);
    action->SetName(name);
    action->SetCategory(node.Attribute(QStringLiteral("Category")));
    action->SetActionList(fActions);
    action->SetCaption(Expanded(node.Attribute(QStringLiteral("Caption")), name, u"Caption"));
    action->SetHint(Expanded(node.Attribute(QStringLiteral("Hint")), name, u"Hint"));
    action->SetShortCut(ShortCutAttribute(node, QStringLiteral("ShortCut")));
    // A second short cut is set only when written; the action otherwise keeps its empty list
    // instead of one holding scNone.
    if (node.HasAttribute(QStringLiteral("ShortCut2")))
      action->SetSecondaryShortCuts({ShortCutAttribute(node, QStringLiteral("ShortCut2"))});
    action->SetVisible(Flag(node, "Visible", true));
    action->SetEnabled(Flag(node, "Enabled", true));
    action->SetAutoCheck(Flag(node, "AutoCheck", false));
    action->SetHelpContext(Number(node, "HelpContext", 0));
    // An image index of -1 is the usual way to say that an action has no image, as 0 is a valid
    // index.
    action->SetImageIndex(Number(node, "Image", -1));

    // The event name is the key and the handler name the value. Bind later uses the same key to
    // learn which callable belongs to the event.
    for (const QString& event :
         {kExecuteEvent, kUpdateEvent, kPrepareEvent, kFormatEvent, kGetTextEvent, kExecutedEvent})
      if (node.HasAttribute(event)) {
        info.Handlers.insert(event, node.Attribute(event));
        reader.AddRef(node.Attribute(event), event, name);
      }
    // These kinds may prepare a context. An OnPrepare on a Plain, Multi or Exit action is refused
    // below.
    const bool context = info.Kind == akSimple || info.Kind == akBrowse || info.Kind == akExecute ||
                         info.Kind == akChart;
    const auto refuseFor = [&name](const QString& event) {
      Refuse(QStringLiteral("%1 does not take %2").arg(name, event));
    };
    if (!context && info.Handlers.contains(kPrepareEvent))
      refuseFor(kPrepareEvent);
    // Bind assigns OnFormat and OnGetText to browse actions only, and OnExecuted to execute
    // actions only. On another kind the handler would be skipped without a word, so the
    // description is refused here instead.
    if (info.Kind != akBrowse &&
        (info.Handlers.contains(kFormatEvent) || info.Handlers.contains(kGetTextEvent)))
      refuseFor(kFormatEvent);
    if (info.Kind != akExecute && info.Handlers.contains(kExecutedEvent))
      refuseFor(kExecutedEvent);

    // The tests from here on do not exclude one another: an action takes the settings of each
    // class it derives from, so one action can pass through several blocks.
    if (auto* contextAction = dynamic_cast<TRvsContextAction*>(action)) {
      contextAction->SetRoles(SetOf<TRvsActionRoles, TRvsActionRole>(
          node.Attribute(QStringLiteral("Roles")), kRoleNames, "role"));
      ReadParams(node, *contextAction->Params());
    }
    if (auto* styled = dynamic_cast<TRvsStyledAction*>(action))
      ReadColors(node, *styled->Colors());
    if (auto* browse = dynamic_cast<TRvsBrowseAction*>(action)) {
      browse->SetTable(node.Attribute(QStringLiteral("Table")));
      browse->SetStore(node.Attribute(QStringLiteral("Store")));
      // Browse options are set only when the attribute is written, which keeps the class's
      // defaults otherwise. An attribute written as empty clears them.
      if (node.HasAttribute(QStringLiteral("Options")))
        browse->SetOptions(SetOf<TRvsBrowseOptions, TRvsBrowseOption>(
            node.Attribute(QStringLiteral("Options")), kBrowseOptionNames, "browse option"));
      browse->SetFields(StringListOf(node.Attribute(QStringLiteral("Fields"))));
      browse->SetHiddenFields(StringListOf(node.Attribute(QStringLiteral("HiddenFields"))));
      browse->SetOrder(node.Attribute(QStringLiteral("Order")));
      if (node.HasAttribute(QStringLiteral("Group"))) {
        // Works because the groups were registered before the actions. The group may still be
        // empty at this point; the action keeps the component, whose items RebuildGroups changes
        // in place.
        TRvsActionGroup* group = FindGroup(node.Attribute(QStringLiteral("Group")));
        if (!group)
          Refuse(QStringLiteral("%1 shows the unknown group %2")
                     .arg(name, node.Attribute(QStringLiteral("Group"))));
        browse->SetActions(group);
      }
    }
    if (auto* execute = dynamic_cast<TRvsExecuteAction*>(action)) {
      execute->SetTransaction(node.Attribute(QStringLiteral("Transaction")));
      execute->SetConfirmation(node.Attribute(QStringLiteral("Confirmation")));
      execute->SetStore(node.Attribute(QStringLiteral("Store")));
      execute->SetOptions(SetOf<TRvsExecuteOptions, TRvsExecuteOption>(
          node.Attribute(QStringLiteral("ExecuteOptions")), kExecuteOptionNames, "execute option"));
    }
    // Only multi actions and those with at least one "Browser" child refer to other actions, so
    // only they wait with their node for the second round.
    if (info.Kind == akMulti || node.Child(QStringLiteral("Browser")))
      pending.emplace_back(action, node);
    // Registered last, when the action is complete. Both maps use the same key, so an action found
    // by name has its record too.
    fInfo.insert(FoldIdentifier(name), info);
    fActionsByName.insert(FoldIdentifier(name), action);
  }

  // Looks among the catalogue's own actions only, not in modules, and refuses an unknown name
  // together with the place that used it.
  const auto needAction = [this](const QString& name, const QString& by) {
    TCustomAction* action = FindAction(name);
    if (!action)
      Refuse(QStringLiteral("%1 names the unknown action %2").arg(by, name));
    return action;
  };
  // By now every action exists, so the order in which the description lists them no longer
  // matters.
  for (const auto& [action, node] : pending) {
    if (auto* multi = dynamic_cast<TRvsMultiAction*>(action)) {
      for (const TXmlNode& item : node.Children(QStringLiteral("Item")))
        multi->Items()->Add(needAction(item.Attribute(QStringLiteral("Action")), action->Name()),
                            ActionOptionsOf(item.Attribute(QStringLiteral("Options"))));
      if (node.HasAttribute(QStringLiteral("Default")))
        multi->SetDefaultAction(
            needAction(node.Attribute(QStringLiteral("Default")), action->Name()));
    }
    if (auto* execute = dynamic_cast<TRvsExecuteAction*>(action))
      for (const TXmlNode& item : node.Children(QStringLiteral("Browser")))
        execute->Browsers()->Add(
            needAction(item.Attribute(QStringLiteral("Action")), action->Name()),
            ActionOptionsOf(item.Attribute(QStringLiteral("Options"))));
  }

  // Every item of the catalogue's own that names an action names one of its actions.
  const auto checkItems = [&needAction](const std::vector<TMainFormItem>& items,
                                        const QString& where) {
    // Items that name an owner are passed over, because their action belongs to a module that may
    // not be attached yet. ItemAction resolves those when they are needed.
    ForEachItem(items, [&](const TMainFormItem& item) {
      if (item.Kind == ikAction && item.Owner.isEmpty())
        needAction(item.Action, where);
    });
  };
  checkItems(fMainMenu.Items, fMainMenu.Name);
  for (const TMainFormToolbar& toolbar : fToolbars)
    checkItems(toolbar.Items, toolbar.Name);
  for (const TMainFormMenu& popup : fPopups)
    checkItems(popup.Items, popup.Name);
  // Groups get the same check. An entry without an action is legal here: RebuildGroups turns it
  // into an empty item.
  for (const TMainFormGroup& group : fGroups)
    for (const TMainFormGroupItem& item : group.Items)
      if (!item.Action.isEmpty() && item.Owner.isEmpty())
        needAction(item.Action, group.Name);
  // Comes last because it looks the actions up by name. Entries that belong to modules are left
  // out until AttachModule runs this again.
  RebuildGroups();
}

// Empties each group and fills it again from its description instead of patching it. The items
// therefore keep the described order whatever the order in which modules come and go, and the
// items of a detached module disappear by themselves.
void TBaseMainFormActions::RebuildGroups() {
  for (const TMainFormGroup& description : fGroups) {
    TRvsActionGroup* group = FindGroup(description.Name);
    TRvsActionItems* items = group->Items();
    // The clearing and adding are enclosed in one update, so the group's users see one change and
    // not a series of partly filled states.
    items->BeginUpdate();
    items->Clear();
    for (const TMainFormGroupItem& item : description.Items) {
      // An entry without an action is added as an empty item and must not reach ItemAction, where
      // the missing action would make it vanish from the group.
      if (item.Action.isEmpty()) {
        items->Add();
        continue;
      }
      // A module's action joins once its module is attached.
      if (TContainedAction* action = ItemAction(item.Owner, item.Action))
        items->Add(action, item.Options);
    }
    items->EndUpdate();
  }
}

namespace {

// The pack's text of `name`.`property` in the last of `sections` that has it; `text` is left
// alone when none has. Then the variables of `text` are expanded.
void LocalizeText(const QStringList& sections, const QString& name, QStringView property,
                  QString& text) {
  const TTarvoTranslator& translator = Translator();
  // Pack texts are stored under the item's name, so an unnamed item has nothing to look up and
  // only gets its variables expanded.
  if (!name.isEmpty()) {
    const QString ident = name + u'.' + property.toString();
    // Searched from the back, so later sections override earlier ones: with sections A and B that
    // both hold the text, the one from B is used.
    for (auto section = sections.crbegin(); section != sections.crend(); ++section)
      if (translator.Contains(*section, ident)) {
        text = translator.Translate(*section, ident, text);
        // A text taken from the pack is final here; the expansion below is for texts the pack does
        // not replace.
        return;
      }
  }
  // The result goes to a separate string, so `text` is unchanged if the expansion throws or
  // reports that it did nothing.
  QString expanded;
  try {
    if (ExpandVariables(translator.Sections(), text,
                        sections.isEmpty() ? QString() : sections.back(), name, expanded))
      text = expanded;
  } catch (const Exception&) {
    // A text with a bad variable is shown as it is written.
  }
}

// Goes through the whole tree and changes the records in place. The names are left alone, since
// they are the keys the texts are found by.
void LocalizeItems(const QStringList& sections, std::vector<TMainFormItem>& items) {
  for (TMainFormItem& item : items) {
    LocalizeText(sections, item.Name, u"Caption", item.Caption);
    LocalizeText(sections, item.Name, u"Hint", item.Hint);
    LocalizeItems(sections, item.Items);
  }
}

} // namespace

// The order is the order of precedence for LocalizeText, where the last section wins, and the last
// one also serves as the context for expanding variables.
QStringList TBaseMainFormActions::LocaleSections() const {
  return {QStringLiteral("BaseMain")};
}

// Starts from the texts as they are now, not from the description. A text that the pack does not
// have keeps its present wording, and a variable already filled is no longer there to be filled
// again.
void TBaseMainFormActions::Localize() {
  const QStringList sections = LocaleSections();
  for (int i = 0; i < fActions->ActionCount(); ++i) {
    auto* action = dynamic_cast<TCustomAction*>(fActions->Actions(i));
    if (!action)
      continue;
    // LocalizeText changes a string in place, while the action offers only a getter and a setter,
    // so the text is copied out, changed and set again.
    QString caption = action->Caption();
    LocalizeText(sections, action->Name(), u"Caption", caption);
    action->SetCaption(caption);
    QString hint = action->Hint();
    LocalizeText(sections, action->Name(), u"Hint", hint);
    action->SetHint(hint);
  }
  LocalizeItems(sections, fMainMenu.Items);
  for (TMainFormToolbar& toolbar : fToolbars) {
    LocalizeText(sections, toolbar.Name, u"Caption", toolbar.Caption);
    LocalizeItems(sections, toolbar.Items);
  }
  for (TMainFormMenu& popup : fPopups)
    LocalizeItems(sections, popup.Items);
}

// Null for an unknown name and also for an action that has been destroyed, because Notification
// removes it from the map.
TCustomAction* TBaseMainFormActions::FindAction(const QString& name) const {
  return fActionsByName.value(FoldIdentifier(name), nullptr);
}

// Null both when there is no such action and when it is one without a context, as dynamic_cast
// passes a null pointer through.
TRvsContextAction* TBaseMainFormActions::FindContextAction(const QString& code) const {
  return dynamic_cast<TRvsContextAction*>(FindAction(code));
}

// Finds the action an item means: without an owner one of the catalogue's, with an owner one from
// that module's list. Null is an ordinary answer for a module that is not attached, and
// RebuildGroups then leaves the item out.
TContainedAction* TBaseMainFormActions::ItemAction(const QString& owner,
                                                   const QString& action) const {
  if (owner.isEmpty())
    return FindAction(action);
  const TActionList* list = fModules.value(FoldIdentifier(owner), nullptr);
  if (!list)
    return nullptr;
  // A module's list has no map of its own here, so it is searched from the start, with both names
  // folded as in the catalogue's maps.
  for (int i = 0; i < list->ActionCount(); ++i)
    if (FoldIdentifier(list->Actions(i)->Name()) == FoldIdentifier(action))
      return list->Actions(i);
  return nullptr;
}

TContainedAction* TBaseMainFormActions::FindModuleAction(const QString& name) const {
  QStringList modules = fModules.keys();
  // Sorting makes the answer repeatable: if two modules have an action of this name, the module
  // whose folded name sorts first supplies it, regardless of the order of attachment.
  modules.sort();
  for (const QString& module : modules)
    if (TContainedAction* action = ItemAction(module, name))
      return action;
  return nullptr;
}

TRvsActionGroup* TBaseMainFormActions::FindGroup(const QString& name) const {
  return fGroupsByName.value(FoldIdentifier(name), nullptr);
}

// Forgets a component that is being removed, so that FindAction and FindGroup give null afterwards
// and not a pointer to a destroyed object. The base class handles its own part first, for any
// operation.
void TBaseMainFormActions::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove)
    return;
  // Compared by address only: a component being destroyed has nothing else left to read.
  fActionsByName.removeIf([component](const auto& entry) { return entry.value() == component; });
  fGroupsByName.removeIf([component](const auto& entry) { return entry.value() == component; });
}

// The result points into fInfo and is valid only as long as that map is not changed. Null means
// that the catalogue has no action of this name, for instance when it belongs to a module.
const TMainFormActionInfo* TBaseMainFormActions::ActionInfo(const QString& name) const {
  const auto found = fInfo.constFind(FoldIdentifier(name));
  return found == fInfo.cend() ? nullptr : &*found;
}

// Attaching under a name already in use replaces the earlier list. The list is read again on each
// rebuild and lookup, so it has to stay alive until it is replaced or detached.
void TBaseMainFormActions::AttachModule(const QString& module, TActionList* actions) {
  fModules.insert(FoldIdentifier(module), actions);
  RebuildGroups();
}

// The groups are rebuilt only if the module was attached, so detaching an unknown one costs
// nothing. The entry is removed first; the rebuild then no longer finds the module's actions.
void TBaseMainFormActions::DetachModule(const QString& module) {
  if (fModules.remove(FoldIdentifier(module)) > 0)
    RebuildGroups();
}

// Compares the name exactly, without the folding used for actions and groups; the lookups for
// popups, save dialogs and schemes do the same. The pointer refers to the element in the vector,
// and null means there is none.
const TMainFormToolbar* TBaseMainFormActions::FindToolbar(const QString& name) const {
  for (const TMainFormToolbar& toolbar : fToolbars)
    if (toolbar.Name == name)
      return &toolbar;
  return nullptr;
}

const TMainFormMenu* TBaseMainFormActions::FindPopup(const QString& name) const {
  for (const TMainFormMenu& popup : fPopups)
    if (popup.Name == name)
      return &popup;
  return nullptr;
}

const TMainFormSaveDialog* TBaseMainFormActions::FindSaveDialog(const QString& name) const {
  for (const TMainFormSaveDialog& dialog : fSaveDialogs)
    if (dialog.Name == name)
      return &dialog;
  return nullptr;
}

const TMainFormScheme* TBaseMainFormActions::FindScheme(const QString& name) const {
  for (const TMainFormScheme& scheme : fSchemes)
    if (scheme.Name == name)
      return &scheme;
  return nullptr;
}

// Passes the context on to the handler if one is set; without one, preparing does nothing.
// ExecuteContext follows the same rule.
void TBaseMainFormActions::PrepareContext(const InterfacePtr<IRvsContext>& context) {
  if (fContextHandler)
    fContextHandler->PrepareContext(context);
}

void TBaseMainFormActions::ExecuteContext(const InterfacePtr<IRvsContext>& context) {
  if (fContextHandler)
    fContextHandler->ExecuteContext(context);
}

// Goes from the action to the name of its OnExecute handler, and from there to the dialog
// registered under that name. The answer is empty for a null or unknown action, for a handler
// without a dialog, and before Bind has filled fDialogs.
QString TBaseMainFormActions::DialogClassOf(TCustomAction* action) const {
  const TMainFormActionInfo* info = action ? ActionInfo(action->Name()) : nullptr;
  if (!info)
    return {};
  const auto found = fDialogs.constFind(info->Handlers.value(kExecuteEvent));
  // The entry may exist without a callable, so that is tested before it is called with the action.
  return found != fDialogs.cend() && *found ? (*found)(action) : QString();
}

// Asks only whether a dialog is registered for the handler. It can therefore be true where
// DialogClassOf gives an empty text.
bool TBaseMainFormActions::OpensDialog(TCustomAction* action) const {
  const TMainFormActionInfo* info = action ? ActionInfo(action->Name()) : nullptr;
  return info && fDialogs.contains(info->Handlers.value(kExecuteEvent));
}

// Checks first and connects afterwards, so a refused table leaves the actions' events as they
// were. Handlers without a callable that are listed as pending are passed over, and their events
// stay unassigned.
void TBaseMainFormActions::Bind(const TMainFormHandlers& handlers) {
  const QStringList& pending = PendingMainFormHandlers();
  // The missing names are gathered, each once, so a single message reports them together instead
  // of stopping at the first.
  QStringList unknown;
  for (const TMainFormHandlerRef& ref : fHandlerRefs)
    if (!handlers.Binds(ref.Handler) && !pending.contains(ref.Handler) &&
        !unknown.contains(ref.Handler))
      unknown << ref.Handler;
  if (!unknown.isEmpty())
    Refuse(QStringLiteral("no handler %1").arg(unknown.join(QStringLiteral(", "))));

  // Copied, because DialogClassOf and OpensDialog need the entries after the caller's table is
  // gone.
  fDialogs = handlers.Dialogs;
  if (const auto found = handlers.ListUpdate.constFind(fListUpdate);
      !fListUpdate.isEmpty() && found != handlers.ListUpdate.cend())
    fActions->OnUpdate = *found;

  for (int i = 0; i < fActions->ActionCount(); ++i) {
    // The cast rests on the list holding the actions that Load created, which are TCustomAction
    // objects and each have a record in fInfo.
    auto* action = static_cast<TCustomAction*>(fActions->Actions(i));
    const TMainFormActionInfo& info = fInfo[FoldIdentifier(action->Name())];
    auto* context = dynamic_cast<TRvsContextAction*>(action);
    // Set before the named handler is looked up, so an Exit action that also names an OnExecute
    // with a callable ends up with that one.
    if (info.Kind == akExit && handlers.Exit)
      action->OnExecute = handlers.Exit;
    const QString execute = info.Handlers.value(kExecuteEvent);
    if (const auto found = handlers.Execute.constFind(execute);
        !execute.isEmpty() && found != handlers.Execute.cend()) {
      // The lambda below takes its own copy of the callable; a reference into the caller's table
      // would not outlive that table.
      const TMainFormHandlers::TExecuteHandler handler = *found;
      // Context actions have an OnExecute of their own that carries the context. For the others
      // the same handler is wrapped and receives an empty context, so handlers used by both must
      // cope with one.
      if (context)
        context->OnExecute = [handler](TRvsContextAction* sender,
                                       const InterfacePtr<IRvsContext>& ctx) {
          handler(sender, ctx);
        };
      else
        action->OnExecute = [handler](TBasicAction* sender) { handler(sender, {}); };
    }
    const QString update = info.Handlers.value(kUpdateEvent);
    if (const auto found = handlers.Update.constFind(update);
        !update.isEmpty() && found != handlers.Update.cend())
      action->OnUpdate = *found;
    // An empty name is tested besides the search result, here and for the other events, so that an
    // action without the attribute never picks up an entry stored under an empty name.
    const QString prepare = info.Handlers.value(kPrepareEvent);
    if (const auto found = handlers.Prepare.constFind(prepare);
        context && !prepare.isEmpty() && found != handlers.Prepare.cend())
      context->OnPrepare = *found;
    if (auto* browse = dynamic_cast<TRvsBrowseAction*>(action)) {
      const QString format = info.Handlers.value(kFormatEvent);
      if (const auto found = handlers.Format.constFind(format);
          !format.isEmpty() && found != handlers.Format.cend())
        browse->OnFormat = *found;
      const QString getText = info.Handlers.value(kGetTextEvent);
      if (const auto found = handlers.GetText.constFind(getText);
          !getText.isEmpty() && found != handlers.GetText.cend())
        browse->OnGetText = *found;
    }
    if (auto* executeAction = dynamic_cast<TRvsExecuteAction*>(action)) {
      const QString executed = info.Handlers.value(kExecutedEvent);
      if (const auto found = handlers.Executed.constFind(executed);
          !executed.isEmpty() && found != handlers.Executed.cend())
        executeAction->OnExecuted = *found;
    }
  }
}
