/*
 * Keeps the language-pack texts of one language in a section store and serves them in two ways:
 * single look-ups through Translate, and Localize, which writes the sections of a component's
 * class chain into its properties. A derived translator supplies pack names and opens packs;
 * Reload picks those of the current language, decodes them and merges them into the store. Texts
 * have their backslash escapes decoded first and their ${name} variables expanded after that. The
 * translator, its factory, the registered resources, prefixes and priorities live in one shared
 * state, which start-up code fills before the first call of Translator() and FinalizeTranslation
 * empties.
 */
#include "Translate.h"

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/SameText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMetaProperty>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <deque>

namespace {

// Names of the packs that widgets spell otherwise: "Caption" reaches a "Text" property
// (controls of this system show their caption as text), else a group's "title", else a
// window's "windowTitle"; "Hint" reaches "toolTip" and "TextPrompt" "placeholderText".
struct TPropertyAlias {
  // Compared exactly, case included, while propertyName goes through FindProperty and so also
  // matches "text" for "Text".
  const char16_t* packName;
  const char16_t* propertyName;
};
// The order matters: SetPropertyPath stops at the first alias the object has. Every QWidget has a
// windowTitle, so that entry must stay behind the others; a group box, for example, has both
// "title" and "windowTitle" and must get the text in "title".
constexpr TPropertyAlias kPropertyAliases[] = {{u"Caption", u"Text"},
                                               {u"Caption", u"title"},
                                               {u"Caption", u"windowTitle"},
                                               {u"Hint", u"toolTip"},
                                               {u"TextPrompt", u"placeholderText"}};

struct TTranslationState {
  std::unique_ptr<TTarvoTranslator> translator;
  // Null means that Translator() creates a TTarvoFileTranslator.
  TTarvoTranslatorClass translatorClass = nullptr;
  std::vector<std::pair<QString, QString>> resources; // (resource folder, pack name)
  QStringList prefixes;
  QStringList priority;
};

// The state is built on the first call, so registration code may run at any point of start-up,
// even before main.
TTranslationState& State() {
  static TTranslationState state;
  return state;
}

inline bool IsBlank(QChar c) {
  return c.unicode() <= 32;
}

// Strips spaces and control characters (codes up to 32) from both ends; a text of nothing else
// becomes empty.
QStringView TrimLow(QStringView text) {
  while (!text.isEmpty() && IsBlank(text.front()))
    text = text.sliced(1);
  while (!text.isEmpty() && IsBlank(text.back()))
    text.chop(1);
  return text;
}

inline bool IsAsciiLower(QChar c) {
  return c >= u'a' && c <= u'z';
}
inline bool IsAsciiUpper(QChar c) {
  return c >= u'A' && c <= u'Z';
}

// Finds the platform language whose two-letter code LanguageName maps to `value`
// (ignoring case); the languages are tried in the platform's order.
bool FindPlatformLanguage(QStringView value, QString& name, QLocale::Language& language) {
  // Starting after QLocale::C leaves out AnyLanguage and C, which are not real languages.
  for (int i = QLocale::C + 1; i <= QLocale::LastLanguage; ++i) {
    const auto candidate = QLocale::Language(i);
    const QString code = QLocale::languageToCode(candidate, QLocale::ISO639Part1);
    if (code.isEmpty())
      continue;
    // The comparison is with the name LanguageName gives, and that spelling is returned: "russian"
    // yields "Russian" and "DE" yields "de". On failure neither output is touched.
    const QString candidateName = LanguageName(code);
    if (SameIdentifier(candidateName, value)) {
      name = candidateName;
      language = candidate;
      return true;
    }
  }
  return false;
}

// Pack text: a byte-order mark chooses UTF-8, UTF-16 LE or UTF-16 BE; without one the
// bytes are UTF-8.
QString DecodePack(const QByteArray& bytes) {
  auto encoding = QStringConverter::Utf8;
  // Bytes of the mark to step over. The size tests come before each byte test, so an empty or very
  // short pack falls through to plain UTF-8.
  qsizetype skip = 0;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
  if (bytes.size() >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
    skip = 3;
  } else if (bytes.size() >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
    encoding = QStringConverter::Utf16LE;
    skip = 2;
  } else if (bytes.size() >= 2 && data[0] == 0xFE && data[1] == 0xFF) {
    encoding = QStringConverter::Utf16BE;
    skip = 2;
  }
  // The mark has been skipped by hand, so the decoder gets bytes that begin with the text itself;
  // with this flag it drops no leading U+FEFF of its own accord.
  QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom);
  return decoder.decode(QByteArrayView(bytes).sliced(skip));
}

// The whole text of a string list: each line followed by a line feed.
QString LinesText(const QStringList& lines) {
  // The line feed after the last line too makes TextLines the exact inverse for lines without
  // breaks: {"a", ""} becomes "a\n\n" and comes back as two lines.
  QString text;
  for (const QString& line : lines) {
    text += line;
    text += u'\n';
  }
  return text;
}

// Lines of a text, split at CR, LF and CR LF; a final line break starts no further line.
QStringList TextLines(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r' || c == u'\n') {
      lines.append(text.sliced(start, i - start));
      // Steps over the LF of a CR LF pair, which would otherwise add an empty line.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
        ++i;
      start = i + 1;
    }
  }
  // Only a last line without a break is left here; "a\n" gives one line and an empty text gives
  // none.
  if (start < text.size())
    lines.append(text.sliced(start));
  return lines;
}

// A property by name: the exact spelling first, else ignoring ASCII case (names in packs
// are written as the class declares them, but the look-up has always forgiven case).
int FindProperty(const QMetaObject* meta, QStringView name) {
  // A separate exact pass keeps a property that differs only in case from hiding the one spelled
  // as asked.
  for (int i = 0; i < meta->propertyCount(); ++i)
    if (QLatin1StringView(meta->property(i).name()) == name)
      return i;
  for (int i = 0; i < meta->propertyCount(); ++i)
    if (SameIdentifier(QString::fromLatin1(meta->property(i).name()), name))
      return i;
  return -1;
}

bool IsStringProperty(const QMetaProperty& property) {
  return property.metaType().id() == QMetaType::QString;
}
bool IsStringListProperty(const QMetaProperty& property) {
  return property.metaType().id() == QMetaType::QStringList;
}
bool IsObjectProperty(const QMetaProperty& property) {
  return (property.metaType().flags() & QMetaType::PointerToQObject) != 0;
}

// Sets a text property; a property of any other kind is left alone, so a pack can change
// texts and nothing else. The object name is not a text: renaming would break every later
// look-up of the component.
void SetTextProperty(QObject* object, const QMetaProperty& property, const QString& value) {
  // The name tested is the one the class declares, so a pack entry spelled "ObjectName" is refused
  // as well.
  if (!property.isWritable() || qstrcmp(property.name(), "objectName") == 0)
    return;
  if (IsStringProperty(property))
    property.write(object, value);
  else if (IsStringListProperty(property))
    property.write(object, TextLines(value));
}

// The component named `name` below `owner`, nearer ones first.
QObject* FindOwnedComponent(QObject* owner, QStringView name) {
  // A queue makes the search go level by level: children are appended behind all objects already
  // waiting, so a direct child wins over a deeper one of the same name.
  std::deque<QObject*> pending(owner->children().begin(), owner->children().end());
  while (!pending.empty()) {
    QObject* object = pending.front();
    pending.pop_front();
    if (SameIdentifier(object->objectName(), name))
      return object;
    const QObjectList& children = object->children();
    pending.insert(pending.end(), children.begin(), children.end());
  }
  return nullptr;
}

// Drops whatever cannot stand in a pack ident's path step: "Unit price, $" becomes "Unitprice".
QString ReducedName(const QString& name) {
  QString reduced;
  for (QChar c : name)
    if ((c >= u'0' && c <= u'9') || IsAsciiUpper(c) || IsAsciiLower(c) || c == u'_')
      reduced += c;
  return reduced;
}

// Walks a dotted path one step per call and sets the text at its end. For "Grid.Columns.2.Title"
// on a form, "Grid" is no property, so the component of that name is searched; its "Columns" is a
// collection, item 2 is taken, and "Title" is set on it. A step that leads nowhere ends the walk
// silently, which lets packs hold entries for things a form does not have.
void SetPropertyPath(QObject* object, QStringView path, const QString& value) {
  if (!object || path.isEmpty())
    return;
  const QMetaObject* meta = object->metaObject();
  const qsizetype dot = path.indexOf(u'.');
  if (dot < 0) {
    int index = FindProperty(meta, path);
    // Aliases are tried only while nothing is found, so a real property called "Caption" or "Hint"
    // takes precedence.
    for (const TPropertyAlias& alias : kPropertyAliases)
      if (index < 0 && path == QStringView(alias.packName))
        index = FindProperty(meta, QStringView(alias.propertyName));
    if (index >= 0)
      SetTextProperty(object, meta->property(index), value);
    return;
  }

  const QStringView head = path.first(dot);
  const QStringView rest = path.sliced(dot + 1);
  const int index = FindProperty(meta, head);
  if (index < 0) {
    // A property wins over a component of the same name. When no component is found either, the
    // null result is caught by the check at the top of the next call.
    SetPropertyPath(FindOwnedComponent(object, head), rest, value);
    return;
  }
  const QMetaProperty property = meta->property(index);
  // The list is the end of the path whatever follows the dot: "Items.Strings" replaces the whole
  // list with the lines of the text.
  if (IsStringListProperty(property)) {
    SetTextProperty(object, property, value);
    return;
  }
  if (!IsObjectProperty(property))
    return;
  QObject* target = property.read(object).value<QObject*>();
  auto* collection = qobject_cast<TTarvoCollection*>(target);
  if (!collection) {
    SetPropertyPath(target, rest, value);
    return;
  }
  const qsizetype keyEnd = rest.indexOf(u'.');
  // With no further dot there is no item key, so the rest names a property of the collection
  // itself.
  if (keyEnd < 0) {
    SetPropertyPath(collection, rest, value);
    return;
  }
  const QStringView key = rest.first(keyEnd);
  const QStringView itemPath = rest.sliced(keyEnd + 1);
  // toInt returns 0 on failure, so the flag is what tells "0" from a name.
  bool isNumber = false;
  const int itemIndex = key.toInt(&isNumber);
  if (isNumber) {
    if (itemIndex >= 0 && itemIndex < collection->Count())
      SetPropertyPath(collection->Item(itemIndex), itemPath, value);
    // A numeric key is not tried as a display name, and one out of range changes nothing.
    return;
  }
  for (int i = 0; i < collection->Count(); ++i) {
    // Unlike property and component names, display names are compared with case; the first match
    // ends the search.
    if (ReducedName(collection->DisplayName(i)) == key) {
      SetPropertyPath(collection->Item(i), itemPath, value);
      return;
    }
  }
}

// The message is `pattern` with `argument` in double quotes, then a line feed and
// "(section\ident)".
[[noreturn]] void RaiseTranslationError(const char* pattern, QStringView argument,
                                        QStringView section, QStringView ident) {
  QString message = QString::fromLatin1(pattern);
  message.append(u'"').append(argument).append(u'"').append(u'\n');
  message.append(u'(').append(section).append(u'\\').append(ident).append(u')');
  throw Exception(message);
}

} // namespace

// ---------------------------------------------------------------------------------------

QString LanguageName(const QString& code) {
  // Codes are matched as lower case; "EN" would come back unchanged.
  if (code == u"en")
    return QStringLiteral("English");
  if (code == u"ru")
    return QStringLiteral("Russian");
  if (code == u"uk")
    return QStringLiteral("Ukrainian");
  return code;
}

QString LanguageFromLocale() {
  // For the locale "C" the result is "C", which SetLanguage does not know; Translator() then turns
  // to English.
  return LanguageName(QLocale::system().name().left(2));
}

bool IsEnglishLanguage(const QString& name) {
  return SameIdentifier(name, u"English");
}

int TTarvoCollection::Count() const {
  return int(children().size());
}

QObject* TTarvoCollection::Item(int index) const {
  // The index must lie in 0 to Count() - 1; SetPropertyPath checks this before it calls.
  return children().at(index);
}

QString TTarvoCollection::DisplayName(int index) const {
  const QObject* item = Item(index);
  const QVariant name = item->property("DisplayName");
  // A DisplayName that exists but is empty is still used; the object name serves only when the
  // property is missing.
  return name.isValid() ? name.toString() : item->objectName();
}

QString DecodeEscapes(const QString& text) {
  const qsizetype size = text.size();
  qsizetype first = text.indexOf(u'\\');
  // Without a backslash, or with the first one as the last character, there is nothing to decode
  // and the text is returned without building a copy.
  if (first < 0 || first >= size - 1)
    return text;
  QString out;
  out.reserve(size);
  out.append(QStringView(text).first(first));
  bool changed = false;
  qsizetype i = first;
  while (i < size) {
    const QChar c = text[i];
    if (c == u'\\' && i + 1 < size) {
      QChar replacement;
      switch (text[i + 1].unicode()) {
      case u'n':
      case u'N':
        replacement = u'\n';
        break;
      case u'r':
      case u'R':
        replacement = u'\r';
        break;
      case u't':
      case u'T':
        replacement = u'\t';
        break;
      case u'_':
        replacement = u' ';
        break;
      // Both characters are consumed together, so the second backslash cannot start another
      // escape: \\n gives a backslash and the letter n, not a line feed.
      case u'\\':
        replacement = u'\\';
        break;
      default:
        break;
      }
      // A null replacement marks an unknown escape; the backslash is then copied as it is and the
      // next character is read on its own.
      if (!replacement.isNull()) {
        out += replacement;
        i += 2;
        changed = true;
        continue;
      }
    }
    out += c;
    ++i;
  }
  return changed ? out : text;
}

bool ExpandVariables(const TTarvoTranslateSections& sections, const QString& text,
                     QStringView section, QStringView ident, QString& result) {
  // Passed as the default text, so that a missing variable can be told from one whose text is
  // empty.
  static const QString kUndefined = QStringLiteral("$undef$");
  const QStringView view(text);
  const qsizetype size = view.size();
  qsizetype dollar = -1; // the last "$" outside a variable
  qsizetype open = -1;   // the "{" of the variable being read
  qsizetype literal = 0; // start of the text not yet copied
  bool changed = false;
  QString out;
  for (qsizetype i = 0; i < size; ++i) {
    const QChar c = view[i];
    // Outside a variable, "{" opens one only directly after "$". In "$${firm}" the second "$" is
    // the one remembered and the first stays in the text; a lone "$" or "{" is ordinary text.
    if (open < 0) {
      if (c == u'$')
        dollar = i;
      else if (c == u'{' && dollar >= 0 && i == dollar + 1)
        open = i;
      continue;
    }
    if (c != u'}')
      continue;

    // Blanks inside the braces are allowed: "${ firm }" reads the same variable as "${firm}".
    const QStringView name = TrimLow(view.sliced(open + 1, i - open - 1));
    if (name.isEmpty())
      RaiseTranslationError("Empty variable name in translation: ",
                            view.sliced(dollar, i - dollar + 1), section, ident);
    QString value = sections.ReadString(u"Variables", name, kUndefined);
    if (value == kUndefined)
      RaiseTranslationError("Unknown variable in translation: ", name, section, ident);
    // The case of the name chooses the case of the value: ${firm}, ${Firm}, ${FIRM}.
    if (!value.isEmpty() && !IsAsciiLower(name.front())) {
      // Any first character other than a to z gets here, digits and "_" included: ${1} has no
      // lower-case letter, so its whole value is upper-cased.
      const bool allUpper = std::none_of(name.begin(), name.end(), IsAsciiLower);
      if (allUpper)
        value = value.toUpper();
      else
        value.replace(0, 1, value.first(1).toUpper());
    }

    // An empty value takes one neighbouring space with it, so that "Send ${empty} now"
    // reads "Send now".
    qsizetype literalEnd = dollar;
    // In "Send ${empty} now" the "$" is at 5 and the "}" at 12. The space at 4 is taken, so "Send"
    // is copied, and copying goes on at 13 with " now".
    qsizetype next = i + 1;
    if (value.isEmpty()) {
      // The space must not lie before `literal`. In "${a} ${b}" with both values empty, the first
      // variable has already taken the space at 4 and set `literal` to 5; taking it again would
      // give a slice of length -1.
      if (dollar > 0 && view[dollar - 1] == u' ' && dollar - 1 >= literal)
        literalEnd = dollar - 1;
      else if (i + 1 < size && view[i + 1] == u' ')
        next = i + 2;
    }
    out += view.sliced(literal, literalEnd - literal);
    // The value goes straight to the output and the scan goes on in the original text, so a
    // ${name} inside a value is not expanded and variables cannot loop.
    out += value;
    literal = next;
    changed = true;
    open = -1;
    dollar = -1;
  }
  // Still open at the end means that the closing "}" is missing; the message quotes the text from
  // the "$" on.
  if (open >= 0)
    RaiseTranslationError("Wrong variable name syntax in translation: ", view.sliced(dollar),
                          section, ident);
  // `result` is left untouched here, so callers must fall back to their own text when false is
  // returned.
  if (!changed)
    return false;
  if (literal < size)
    out += view.sliced(literal);
  result = std::move(out);
  return true;
}

// ---------------------------------------------------------------------------------------

TTarvoTranslator::TTarvoTranslator() = default;

TTarvoTranslator::~TTarvoTranslator() = default;

// Decoding comes before expansion, so escapes are decoded in the entry's text but not in the
// values put in for its variables.
QString TTarvoTranslator::Serve(const QString& text, QStringView section, QStringView ident) const {
  QString decoded = DecodeEscapes(text);
  QString expanded;
  if (ExpandVariables(fSections, decoded, section, ident, expanded))
    return expanded;
  return decoded;
}

QString TTarvoTranslator::Translate(QStringView section, QStringView ident,
                                    const QString& defaultText) const {
  const TTarvoTranslateValue* value = fSections.FindValue(section, ident);
  // A default text has no entry to hold a cached form, so it is decoded and expanded anew on each
  // call.
  if (!value)
    return Serve(defaultText, section, ident);
  // One stamp covers the whole store because a change to a variable can alter the served text of
  // any entry. A new entry has stamp 0, which the store does not use, so it is served afresh the
  // first time.
  if (value->ServedStamp != fSections.Stamp()) {
    value->Served = Serve(value->Text, section, ident);
    // Set after Serve has succeeded: if a variable raises, the old stamp stays and the next call
    // tries again.
    value->ServedStamp = fSections.Stamp();
  }
  return value->Served;
}

QString TTarvoTranslator::Replace(QStringView section, QStringView ident, const QString& value) {
  return fSections.ReplaceString(section, ident, value);
}

bool TTarvoTranslator::Contains(QStringView section, QStringView ident) const {
  return fSections.FindValue(section, ident) != nullptr;
}

void TTarvoTranslator::Delete(QStringView section, QStringView ident) {
  fSections.DeleteString(section, ident);
}

void TTarvoTranslator::FillSources() {
  // GetSourceNames appends, so without this a second collection would list the packs twice.
  fSources.clear();
  GetSourceNames(fSources);
}

void TTarvoTranslator::Update() {
  FillSources();
  Reload();
}

void TTarvoTranslator::Reload() {
  // Before a language is chosen there is nothing to load; this lets a constructor collect packs
  // and leave the loading to the first SetLanguage.
  if (fLanguage.isEmpty())
    return;
  struct TWork {
    // Points into fSources, which must therefore not be refilled while this reload runs.
    const TSource* source;
    QString module;
  };
  std::vector<TWork> work;
  for (const TSource& source : fSources) {
    QString language, module;
    if (SplitSourceName(source.Name, language, module) && SameIdentifier(language, fLanguage))
      work.push_back({&source, module});
  }
  // Packs of the priority modules first, in the priority order; the rest keep their order.
  size_t insertAt = 0;
  for (const QString& module : Priority()) {
    for (size_t i = insertAt; i < work.size(); ++i) {
      if (SameIdentifier(work[i].module, module)) {
        // Moves the pack to insertAt and shifts those between by one place, so their order is
        // kept. With modules Core, Grid, Main and the priority Main, the result is Main, Core,
        // Grid.
        std::rotate(work.begin() + insertAt, work.begin() + i, work.begin() + i + 1);
        ++insertAt;
        break;
      }
    }
  }
  fSections.Clear();
  // The packs are merged in this order, so it decides which text remains when two packs hold the
  // same ident.
  for (const TWork& item : work) {
    std::unique_ptr<QIODevice> device = OpenSource(item.source->Name, item.source->Tag);
    fSections.SetText(DecodePack(device->readAll()));
  }
  // Translator() reads this count to decide whether it must turn to English.
  fLoadedCount = int(work.size());
}

void TTarvoTranslator::SetLanguage(const QString& value) {
  if (value == fLanguage)
    return;
  QString name;
  // Both outputs are set only when the language is found, hence the return before their use.
  QLocale::Language language;
  if (!FindPlatformLanguage(value, name, language))
    return;
  // Stored before Reload, which chooses the packs by fLanguage.
  fLanguage = name;
  fLocaleId = QLocale(language).name().toLatin1();
  fLocaleName = QLocale::languageToString(language);
  Reload();
}

QStringList TTarvoTranslator::Enumerate() const {
  // English is listed even when no pack holds it; packs whose language the platform does not know
  // are left out.
  QStringList list{QStringLiteral("English")};
  for (const TSource& source : fSources) {
    QString language, module, name;
    QLocale::Language platformLanguage;
    if (SplitSourceName(source.Name, language, module) &&
        FindPlatformLanguage(language, name, platformLanguage) &&
        !list.contains(name, Qt::CaseInsensitive))
      list.append(name);
  }
  return list;
}

QString TTarvoTranslator::StripPrefix(const QString& name) {
  // The upper-case letter keeps ordinary words whole: with the prefix "T", "TOrders" becomes
  // "Orders" but "Table" stays. It also lets "T" stand before "Tfm" in the list, since the "f" of
  // "TfmOrders" rules "T" out.
  for (const QString& prefix : Prefixes())
    if (name.size() > prefix.size() && name.startsWith(prefix) && IsAsciiUpper(name[prefix.size()]))
      return name.sliced(prefix.size());
  return name;
}

void TTarvoTranslator::Localize(QObject* component, const QMetaObject* stopClass) const {
  if (!component)
    return;
  const QMetaObject* meta = component->metaObject();
  // With an unrelated stop class the walk below would miss it and run on to QObject.
  check(!stopClass || meta->inherits(stopClass),
        "Localize: the component's class does not descend from the stop class");
  std::vector<const QMetaObject*> chain;
  for (; meta; meta = meta->superClass()) {
    // Added before the test, so the section of the stop class is applied too.
    chain.push_back(meta);
    if (meta == stopClass)
      break;
  }
  // The chain was gathered from the component's own class upwards; reading it backwards sets
  // ancestors' texts first, and a descendant's text for the same property then replaces them.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const TTarvoTranslateSection* section =
        fSections.FindSection(StripPrefix(QString::fromLatin1((*it)->className())));
    if (!section)
      continue;
    // Copied first: a property setter may reach the translator and change the store.
    std::vector<std::pair<QString, QString>> entries;
    entries.reserve(section->Count());
    for (int i = 0; i < section->Count(); ++i)
      entries.emplace_back(section->GetName(i), section->GetValue(i));
    const QString sectionName = section->Name();
    for (const auto& [ident, text] : entries) {
      // Serve is not used here, because the decoded text is still needed when the expansion
      // raises. One broken entry thus does not stop the others, whereas Translate lets the
      // exception through.
      QString value = DecodeEscapes(text);
      try {
        QString expanded;
        if (ExpandVariables(fSections, value, sectionName, ident, expanded))
          value = std::move(expanded);
      } catch (const Exception&) {
        // A broken variable leaves the decoded text as it stands.
      }
      SetPropertyPath(component, ident, value);
    }
  }
}

QString TTarvoTranslator::ExpandVars(const QString& text, QStringView section,
                                     QStringView ident) const {
  // Backslash escapes are not decoded here, unlike in Translate.
  QString expanded;
  return ExpandVariables(fSections, text, section, ident, expanded) ? expanded : text;
}

void TTarvoTranslator::ExpandClassVars(QObject* object) const {
  if (!object)
    return;
  const QMetaObject* meta = object->metaObject();
  // Stands as the section name in error messages, with the property's name as the ident.
  const QString label = object->objectName().isEmpty() ? QString::fromLatin1(meta->className())
                                                       : object->objectName();
  for (int i = 0; i < meta->propertyCount(); ++i) {
    const QMetaProperty property = meta->property(i);
    if (!property.isReadable())
      continue;
    const QString name = QString::fromLatin1(property.name());
    QString expanded;
    if (IsStringProperty(property)) {
      if (name == u"objectName" || name == u"Name")
        continue;
      // A text without variables is not written back, so its setter does not run.
      if (ExpandVariables(fSections, property.read(object).toString(), label, name, expanded) &&
          property.isWritable())
        property.write(object, expanded);
    } else if (IsStringListProperty(property)) {
      // The lines are expanded as one text and split again, so a value that holds a line break
      // adds lines to the list.
      if (ExpandVariables(fSections, LinesText(property.read(object).toStringList()), label, name,
                          expanded) &&
          property.isWritable())
        property.write(object, TextLines(expanded));
    } else if (IsObjectProperty(property)) {
      // Other object properties are not followed, nor are child components; the caller passes each
      // of those itself.
      if (auto* collection =
              qobject_cast<TTarvoCollection*>(property.read(object).value<QObject*>()))
        for (int item = 0; item < collection->Count(); ++item)
          ExpandClassVars(collection->Item(item));
    }
  }
}

QStringList& TTarvoTranslator::Prefixes() {
  return State().prefixes;
}

QStringList& TTarvoTranslator::Priority() {
  // Callers change the list itself; a new order takes effect at the next reload.
  return State().priority;
}

// ---------------------------------------------------------------------------------------

TTarvoFileTranslator::TTarvoFileTranslator()
    : TTarvoFileTranslator(QCoreApplication::applicationDirPath()) {}

TTarvoFileTranslator::TTarvoFileTranslator(const QString& folder) {
  // No language is set yet, so this collects the pack names and loads nothing. The default
  // constructor passes the executable's folder, which Qt knows once the application object exists.
  SetFilePath(folder);
}

void TTarvoFileTranslator::SetFilePath(const QString& value) {
  if (value == fFilePath)
    return;
  if (!value.isEmpty() && !QFileInfo(value).isDir())
    return;
  // An empty path is accepted: it yields no packs, and the reload then leaves the store empty.
  fFilePath = value;
  if (!fFilePath.isEmpty() && !fFilePath.endsWith(u'/'))
    fFilePath += u'/';
  FillSources();
  Reload();
}

std::unique_ptr<QIODevice> TTarvoFileTranslator::OpenSource(const QString& name, const QString&) {
  auto file = std::make_unique<QFile>(name);
  if (!file->open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(name, file->errorString()));
  return file;
}

namespace {

// Files of a folder first, in directory order, then its sub-folders. A folder reached a
// second time through a link is not searched again, so a link cycle cannot recurse forever.
void CollectPackFiles(const QString& folder, QSet<QString>& visited,
                      std::vector<std::pair<QString, QString>>& out) {
  // Empty for a path that does not exist, such as a link whose target is gone.
  const QString canonical = QFileInfo(folder).canonicalFilePath();
  if (canonical.isEmpty() || visited.contains(canonical))
    return;
  visited.insert(canonical);
  const QDir dir(folder);
  // The filter asks for two dots, which SplitSourceName needs to find language and module.
  const QStringList files = dir.entryList(
      {QStringLiteral("*.*.lng")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
  for (const QString& file : files)
    out.emplace_back(dir.filePath(file), QString());
  const QStringList folders =
      dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
  for (const QString& sub : folders)
    CollectPackFiles(dir.filePath(sub), visited, out);
}

} // namespace

void TTarvoFileTranslator::GetSourceNames(TSourceList& list) {
  if (fFilePath.isEmpty())
    return;
  QSet<QString> visited;
  std::vector<std::pair<QString, QString>> files;
  CollectPackFiles(fFilePath, visited, files);
  for (auto& [name, tag] : files)
    list.push_back({std::move(name), std::move(tag)});
}

bool TTarvoFileTranslator::SplitSourceName(const QString& name, QString& language,
                                           QString& module) const {
  // For "Russian.Core.lng" the dots are at 7 and 12, giving "Russian" and the four characters from
  // 8, "Core". "Russian.lng" has one dot and is refused, so Reload and Enumerate pass it over.
  const QString fileName = QFileInfo(name).fileName();
  const qsizetype first = fileName.indexOf(u'.');
  if (first < 0)
    return false;
  const qsizetype second = fileName.indexOf(u'.', first + 1);
  if (second < 0)
    return false;
  language = fileName.first(first);
  module = fileName.sliced(first + 1, second - first - 1);
  return true;
}

// ---------------------------------------------------------------------------------------

TTarvoResourceTranslator::TTarvoResourceTranslator() {
  // Takes the packs registered so far; their texts are loaded by the first SetLanguage.
  FillSources();
}

void TTarvoResourceTranslator::AddResource(const QString& instance, const QString& resourceName) {
  // Needs no translator, so start-up code can register packs before one exists. A pack registered
  // twice is listed twice.
  State().resources.emplace_back(instance, resourceName);
}

std::unique_ptr<QIODevice> TTarvoResourceTranslator::OpenSource(const QString& name,
                                                                const QString& tag) {
  // ":/lng" and "English_Core_lng" give ":/lng/English_Core_lng"; a folder that already ends with
  // "/" gets no second one.
  const QString path = tag.endsWith(u'/') ? tag + name : tag + u'/' + name;
  auto file = std::make_unique<QFile>(path);
  if (!file->open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("Resource %1 not found").arg(name));
  return file;
}

void TTarvoResourceTranslator::GetSourceNames(TSourceList& list) {
  for (const auto& [instance, name] : State().resources)
    list.push_back({name, instance});
}

bool TTarvoResourceTranslator::SplitSourceName(const QString& name, QString& language,
                                               QString& module) const {
  // The same split as for files, with "_" in place of the dot: the module ends at the second "_",
  // so it cannot contain one itself.
  const qsizetype first = name.indexOf(u'_');
  if (first < 0)
    return false;
  const qsizetype second = name.indexOf(u'_', first + 1);
  if (second < 0)
    return false;
  language = name.first(first);
  module = name.sliced(first + 1, second - first - 1);
  return true;
}

// ---------------------------------------------------------------------------------------

void SetTranslatorClass(TTarvoTranslatorClass translatorClass) {
  State().translatorClass = translatorClass;
}

TTarvoTranslator& Translator() {
  TTranslationState& state = State();
  if (!state.translator) {
    std::unique_ptr<TTarvoTranslator> translator =
        state.translatorClass ? state.translatorClass() : std::make_unique<TTarvoFileTranslator>();
    translator->SetLanguage(LanguageFromLocale());
    // Zero when the locale's language is unknown, which leaves the translator without a language,
    // as well as when it has no pack.
    if (translator->LoadedCount() == 0)
      translator->SetLanguage(QStringLiteral("English"));
    // Stored after loading has succeeded, so an exception from a pack leaves no half-loaded
    // translator and the next call starts again. Code that runs during the loading must not call
    // Translator(), which would begin a second creation.
    state.translator = std::move(translator);
  }
  return *state.translator;
}

void FinalizeTranslation() {
  TTranslationState& state = State();
  // References obtained from Translator() are invalid from here on. A later call would create a
  // new translator, of the default class since the factory is reset below.
  state.translator.reset();
  state.resources.clear();
  state.priority.clear();
  state.prefixes.clear();
  state.translatorClass = nullptr;
}
