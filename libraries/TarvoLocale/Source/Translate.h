#pragma once
// The translator: the merged language-pack texts of the current language, keyed look-ups,
// localisation of component trees from the pack sections of their classes, and ${name}
// variables from the section "Variables".
//
// One translator serves the program, reached through Translator(). Start-up code chooses
// its class (SetTranslatorClass), registers resource packs, prefixes and priorities with
// explicit calls before the first use, and FinalizeTranslation() frees it all at exit.

#include "MemIniStorage.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <vector>

class QIODevice;
struct QMetaObject;

// "en" -> "English", "ru" -> "Russian", "uk" -> "Ukrainian"; any other code as it is.
QString LanguageName(const QString& code);
// LanguageName of the first two characters of the process locale name ("ru_RU" ->
// "Russian").
QString LanguageFromLocale();
// Whether `name` is "English", ignoring case.
bool IsEnglishLanguage(const QString& name);

// A collection that property paths can step into: "Columns.2.Title" reaches the item at
// index 2, "Columns.Price.Title" the first item whose display name, reduced to 0-9, A-Z,
// a-z and "_", is "Price". Items are the object's children in order unless a descendant
// says otherwise.
class TTarvoCollection : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  virtual int Count() const;
  virtual QObject* Item(int index) const;
  // The item's "DisplayName" property when it has one, else its object name.
  virtual QString DisplayName(int index) const;
};

class TTarvoTranslator {
 public:
  virtual ~TTarvoTranslator();
  TTarvoTranslator(const TTarvoTranslator&) = delete;
  TTarvoTranslator& operator=(const TTarvoTranslator&) = delete;

  // The text of section/ident, else `defaultText`, with escapes decoded and variables
  // expanded. A hit whose text was served before allocates nothing. Bad variable syntax
  // raises Exception.
  QString Translate(QStringView section, QStringView ident, const QString& defaultText = {}) const;
  // Stores `value` (adding section and entry when absent); returns the previous text.
  QString Replace(QStringView section, QStringView ident, const QString& value);
  bool Contains(QStringView section, QStringView ident) const;
  void Delete(QStringView section, QStringView ident);

  // Collects the pack names again and reloads the current language.
  void Update();
  // "English" first, then each known language of the packs once, in the order of the packs.
  QStringList Enumerate() const;
  // 'TfmOrders' -> 'Orders': the first of Prefixes() that the name starts with, when an
  // upper-case ASCII letter follows it.
  static QString StripPrefix(const QString& name);

  // Applies the pack sections of the component's class chain, from `stopClass` (the root
  // QObject when none) down to the component's own class, so that a descendant's section
  // overrides its ancestors'. Only string and string-list properties are ever set: a pack
  // holds texts and nothing else. The component's class must descend from `stopClass`.
  void Localize(QObject* component, const QMetaObject* stopClass = nullptr) const;
  // Expands ${name} variables in the object's string and string-list properties (except
  // its objectName), and in the items of collections it holds.
  void ExpandClassVars(QObject* object) const;
  // `text` with its ${name} variables filled from the section "Variables" (a text written
  // outside a form, say in a catalogue); raises Exception on bad syntax or an unknown name,
  // naming `section` and `ident`.
  QString ExpandVars(const QString& text, QStringView section, QStringView ident) const;

  // Program-wide lists, filled by start-up code: class-name prefixes that StripPrefix
  // removes, and module names whose packs load first, in this order.
  static QStringList& Prefixes();
  static QStringList& Priority();

  const QString& Language() const { return fLanguage; }
  // A name of a known language ("English", "russian", a language code); an unknown one
  // changes nothing. A change reloads the packs; errors opening a pack propagate.
  void SetLanguage(const QString& value);
  const QByteArray& LocaleId() const { return fLocaleId; }
  const QString& LocaleName() const { return fLocaleName; }
  // Packs loaded for the current language by the last reload.
  int LoadedCount() const { return fLoadedCount; }

  const TTarvoTranslateSections& Sections() const { return fSections; }

 protected:
  TTarvoTranslator();

  struct TSource {
    QString Name;
    // What OpenSource needs besides the name (the resource folder of a resource pack).
    QString Tag;
  };
  using TSourceList = std::vector<TSource>;

  // A readable device over one pack, owned by the caller; raises Exception when the pack
  // cannot be opened.
  virtual std::unique_ptr<QIODevice> OpenSource(const QString& name, const QString& tag) = 0;
  virtual void GetSourceNames(TSourceList& list) = 0;
  virtual bool SplitSourceName(const QString& name, QString& language, QString& module) const = 0;

  // Empties the list of packs and fills it again with GetSourceNames.
  void FillSources();
  void Reload();

 private:
  QString Serve(const QString& text, QStringView section, QStringView ident) const;

  TTarvoTranslateSections fSections;
  QString fLanguage;
  QByteArray fLocaleId;
  QString fLocaleName;
  TSourceList fSources;
  int fLoadedCount = 0;
};

// Packs as files named "<Language>.<Module>.lng" anywhere under a folder.
class TTarvoFileTranslator : public TTarvoTranslator {
 public:
  // Searches the folder of the executable.
  TTarvoFileTranslator();
  explicit TTarvoFileTranslator(const QString& folder);

  // Empty or ending with "/".
  const QString& FilePath() const { return fFilePath; }
  // Nothing when unchanged or when the folder does not exist; otherwise collects the packs
  // under it and reloads the current language.
  void SetFilePath(const QString& value);

 protected:
  std::unique_ptr<QIODevice> OpenSource(const QString& name, const QString& tag) override;
  void GetSourceNames(TSourceList& list) override;
  bool SplitSourceName(const QString& name, QString& language, QString& module) const override;

 private:
  QString fFilePath;
};

// Packs compiled in with the Qt resource system and registered by name, such as
// "English_Core_lng", each in a resource folder such as ":/lng".
class TTarvoResourceTranslator : public TTarvoTranslator {
 public:
  TTarvoResourceTranslator();

  // Registers the pack `resourceName` lying in the resource folder `instance`. A pack
  // registered after the translator was created is seen after Update().
  static void AddResource(const QString& instance, const QString& resourceName);

 protected:
  std::unique_ptr<QIODevice> OpenSource(const QString& name, const QString& tag) override;
  void GetSourceNames(TSourceList& list) override;
  bool SplitSourceName(const QString& name, QString& language, QString& module) const override;
};

using TTarvoTranslatorClass = std::unique_ptr<TTarvoTranslator> (*)();
template <class T> std::unique_ptr<TTarvoTranslator> CreateTranslatorOf() {
  return std::make_unique<T>();
}

// The class Translator() creates: CreateTranslatorOf<TTarvoResourceTranslator> in this
// program; without one, TTarvoFileTranslator.
void SetTranslatorClass(TTarvoTranslatorClass translatorClass);
// The single translator, created on first use in the language of the process locale, or
// in English when that language has no pack.
TTarvoTranslator& Translator();
// Frees the translator, the registry of resource packs, Priority and Prefixes.
void FinalizeTranslation();

// Decodes \n, \r, \t, \_ (a space) and \\ (letters in either case); other backslashes stay.
QString DecodeEscapes(const QString& text);
// Replaces ${name} with the text of `name` in the section "Variables" of `sections`.
// Returns whether anything was replaced; raises Exception on bad syntax or an unknown name,
// naming `section` and `ident`.
bool ExpandVariables(const TTarvoTranslateSections& sections, const QString& text,
                     QStringView section, QStringView ident, QString& result);
