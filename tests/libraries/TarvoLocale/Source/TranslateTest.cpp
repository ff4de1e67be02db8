/*
 * Runs the translators against language packs written to temporary folders and checks the texts
 * they serve. A pack test writes its files, or registers them as resources, and selects a
 * language; until then lookups give back the default passed in. The tests of served texts skip the
 * packs and put raw strings into the store with Replace, to pin down escapes and ${...} variables.
 * The last group builds small QObject trees and has Localize and ExpandClassVars rewrite their
 * properties by name. The Priority and Prefixes lists are reached through static calls, so a test
 * that depends on them fills them before loading or localizing.
 */
#include "libraries/TarvoLocale/Source/Translate.h"

#include "Platform/Rtl/Exception.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QObject>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <ostream>

// Has to stand in the global namespace, outside the anonymous one below: gtest finds PrintTo by
// argument-dependent lookup, and QString is a global type. With it a failed comparison shows
// readable text.
void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace {

// Returns void because the ASSERT macros need that. A failed ASSERT leaves this helper alone; the
// calling test is marked failed but runs on.
void WriteFile(const QString& path, const QByteArray& bytes) {
  // Creates missing parent folders, since QFile does not; the pack under nested/deeper depends on
  // it.
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // QFile::write gives the number of bytes taken, or -1 on error, so this also catches a short
  // write. The destructor of the local QFile then flushes and closes it, and the pack is on disk
  // when the helper returns.
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// A QStringEncoder with default flags writes no byte order mark for these encodings, so the
// callers put the mark in front themselves.
QByteArray Utf16(const QString& text, QStringConverter::Encoding encoding) {
  QStringEncoder encoder(encoding);
  return encoder.encode(text);
}

// Translators are program-wide state: every test starts and ends with none.
class TranslateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FinalizeTranslation();
    ASSERT_TRUE(fDir.isValid());
  }
  void TearDown() override { FinalizeTranslation(); }

  QString Path(const QString& name) const { return fDir.filePath(name); }

  // gtest builds a new fixture object for each test, so each one gets an empty folder; it is
  // deleted with the object, after TearDown.
  QTemporaryDir fDir;
};

// --- Packs, languages and loading ------------------------------------------------------

TEST_F(TranslateTest, PackEncodingsAreDetectedByByteOrderMark) {
  // Cyrillic letters come out garbled under a wrong decoding, which plain ASCII could hide in
  // UTF-8. The \r\n ends check that no carriage return stays in the value.
  const QString text = QStringLiteral("[Consts]\r\nGreeting=Привет, мир\r\n");
  struct Case {
    const char* module;
    QByteArray bytes;
  };
  // EF BB BF marks UTF-8, FF FE little-endian UTF-16 and FE FF big-endian UTF-16. The second case
  // has no mark and must be read as UTF-8.
  const Case cases[] = {
      {"Utf8Bom", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
      {"Utf8", text.toUtf8()},
      {"Utf16Le", QByteArray("\xFF\xFE", 2) + Utf16(text, QStringConverter::Utf16LE)},
      {"Utf16Be", QByteArray("\xFE\xFF", 2) + Utf16(text, QStringConverter::Utf16BE)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    // A folder for each case keeps the packs apart, so a loaded count of 1 speaks for this
    // encoding alone.
    QTemporaryDir folder;
    WriteFile(folder.filePath(QStringLiteral("Russian.%1.lng").arg(c.module)), c.bytes);
    TTarvoFileTranslator translator(folder.path());
    translator.SetLanguage("Russian");
    EXPECT_EQ(translator.LoadedCount(), 1);
    // A byte order mark left in the text would sit in front of "[Consts]" and could spoil the
    // section name; the default "none" would then show up here.
    EXPECT_EQ(translator.Translate(u"Consts", u"Greeting", "none"), QStringLiteral("Привет, мир"));
  }
}

TEST_F(TranslateTest, FilePacksAreFoundInSubFoldersAndNamedByLanguageAndModule) {
  WriteFile(Path("English.Core.lng"), "[Orders]\nCaption=Orders\nHint=Core hint\n");
  WriteFile(Path("nested/deeper/English.Extra.lng"), "[Orders]\nHint=Extra hint\n");
  WriteFile(Path("Russian.Core.lng"), "[Orders]\nCaption=Заявки\n");
  WriteFile(Path("English.lng"), "[Orders]\nCaption=not a pack: one dot only\n");
  WriteFile(Path("English.Core.txt"), "[Orders]\nCaption=wrong extension\n");
  // Core is on the list and Extra is not, so Core loads first. Both set Hint, and the later Extra
  // overwrites it, while Caption from Core stays.
  TTarvoTranslator::Priority() = QStringList{"Core"};

  TTarvoFileTranslator translator(fDir.path());
  // QTemporaryDir::path() has no trailing slash, so the translator must have added it.
  EXPECT_TRUE(translator.FilePath().endsWith('/'));
  EXPECT_EQ(translator.Language(), "");
  // Nothing is loaded before a language is selected, so the lookup serves its default even though
  // the packs are already in the folder.
  EXPECT_EQ(translator.Translate(u"Orders", u"Caption", "dflt"), "dflt");

  // The language is matched without regard to case and then reported in its known spelling,
  // "English".
  translator.SetLanguage("english");
  EXPECT_EQ(translator.Language(), "English");
  EXPECT_EQ(translator.LocaleId(), "en_US");
  // The two are English.Core.lng and the nested English.Extra.lng. The name with one dot and the
  // .txt file are not counted.
  EXPECT_EQ(translator.LoadedCount(), 2);
  EXPECT_EQ(translator.Translate(u"orders", u"CAPTION", "dflt"), "Orders");
  EXPECT_EQ(translator.Translate(u"Orders", u"Hint", "dflt"), "Extra hint");

  translator.SetLanguage("Russian");
  EXPECT_EQ(translator.LoadedCount(), 1);
  EXPECT_EQ(translator.Translate(u"Orders", u"Caption", "dflt"), QStringLiteral("Заявки"));
  // The store holds one language: the English texts are gone, not a fallback.
  EXPECT_EQ(translator.Translate(u"Orders", u"Hint", "dflt"), "dflt");

  // An unknown language changes nothing.
  translator.SetLanguage("Klingon");
  EXPECT_EQ(translator.Language(), "Russian");
  EXPECT_EQ(translator.Translate(u"Orders", u"Caption", "dflt"), QStringLiteral("Заявки"));

  // A known language without packs empties the store.
  translator.SetLanguage("Ukrainian");
  EXPECT_EQ(translator.Language(), "Ukrainian");
  EXPECT_EQ(translator.LoadedCount(), 0);
  EXPECT_EQ(translator.Translate(u"Orders", u"Caption", "dflt"), "dflt");
}

TEST_F(TranslateTest, MissingFolderLeavesThePathAlone) {
  WriteFile(Path("English.Core.lng"), "[S]\nk=v\n");
  TTarvoFileTranslator translator(fDir.path());
  const QString path = translator.FilePath();
  translator.SetFilePath(Path("does-not-exist"));
  EXPECT_EQ(translator.FilePath(), path);
  // Loads from the retained folder, which shows that the old path is still used and not merely
  // reported.
  translator.SetLanguage("English");
  EXPECT_EQ(translator.Translate(u"S", u"k"), "v");
}

TEST_F(TranslateTest, ResourcePacksLoadInPriorityOrder) {
  // Each pack sets "Who" (the last loaded wins) and one key of its own.
  const char* modules[] = {"Zed", "RTDE", "Mine", "Core", "Libs"};
  for (const char* module : modules) {
    const QString name = QStringLiteral("English_%1_lng").arg(module);
    WriteFile(Path(name), QStringLiteral("[Load]\nWho=%1\n%1=yes\n").arg(module).toUtf8());
    // Resource names join language, module and "lng" with underscores, where file packs use dots.
    // Registration is static and comes before any translator exists.
    TTarvoResourceTranslator::AddResource(fDir.path(), name);
  }
  WriteFile(Path("Russian_Core_lng"), "[Load]\nWho=Russian\n");
  TTarvoResourceTranslator::AddResource(fDir.path(), "Russian_Core_lng");
  // Registered without trouble, but the name does not split into language and module, so the count
  // of 5 below leaves it out.
  TTarvoResourceTranslator::AddResource(fDir.path(), "NoModulePart");
  // "RVS" has no registered pack; a listed module without one is passed over.
  TTarvoTranslator::Priority() = QStringList{"RVS", "Libs", "Core", "RTDE"};

  // Libs, Core, RTDE first in that order, then Zed and Mine in registration order.
  TTarvoResourceTranslator translator;
  translator.SetLanguage("English");
  EXPECT_EQ(translator.LoadedCount(), 5);
  EXPECT_EQ(translator.Translate(u"Load", u"Who"), "Mine");

  // With every module prioritised, the last one of the list loads last.
  TTarvoTranslator::Priority() = QStringList{"Zed", "Mine", "Libs", "RTDE", "Core"};
  // Update loads the current language again, this time in the order of the changed list. Core is
  // now the last module and its "Who" replaces the "Mine" served before.
  translator.Update();
  EXPECT_EQ(translator.Translate(u"Load", u"Who"), "Core");
  // Packs merge key by key: RTDE's own key survives although Core was loaded after it.
  EXPECT_EQ(translator.Translate(u"Load", u"RTDE"), "yes");
}

TEST_F(TranslateTest, PackThatCannotBeOpenedRaises) {
  // No file stands behind this name. Registration does not check that; the error comes when
  // selecting the language has to open the pack.
  TTarvoResourceTranslator::AddResource(fDir.path(), "English_Gone_lng");
  TTarvoResourceTranslator translator;
  EXPECT_THROW(translator.SetLanguage("English"), Exception);
}

TEST_F(TranslateTest, EnumerateListsEnglishFirstAndEachKnownLanguageOnce) {
  for (const char* name : {"Russian_Core_lng", "English_Core_lng", "Klingon_Core_lng",
                           "Ukrainian_Libs_lng", "russian_Libs_lng", "de_Core_lng"}) {
    TTarvoResourceTranslator::AddResource(fDir.path(), name);
  }
  TTarvoResourceTranslator translator;
  // English moves ahead of Russian, which was registered first. "Klingon" is not a known language
  // and drops out, "russian" counts as the Russian already listed, and "de" appears under its
  // code.
  EXPECT_EQ(translator.Enumerate(), (QStringList{"English", "Russian", "Ukrainian", "de"}));
}

TEST_F(TranslateTest, AccessorFallsBackToEnglish) {
  // Only English packs exist, so whatever the process locale is, the translator ends in
  // English with the English texts loaded.
  WriteFile(Path("English_Core_lng"), "[Consts]\nDemoMode=\\_[DEMO]\n");
  TTarvoResourceTranslator::AddResource(fDir.path(), "English_Core_lng");
  // Must come before the first call of Translator(), which builds the object from this class;
  // later calls return that same object.
  SetTranslatorClass(CreateTranslatorOf<TTarvoResourceTranslator>);

  TTarvoTranslator& translator = Translator();
  EXPECT_EQ(&translator, &Translator());
  // dynamic_cast on a pointer gives null for another class, so this checks the real type behind
  // the base reference.
  EXPECT_NE(dynamic_cast<TTarvoResourceTranslator*>(&translator), nullptr);
  EXPECT_EQ(translator.Language(), "English");
  EXPECT_EQ(translator.LoadedCount(), 1);
  EXPECT_EQ(translator.Translate(u"Consts", u"DemoMode"), " [DEMO]");

  // A pack registered later is seen after Update.
  WriteFile(Path("English_Late_lng"), "[Consts]\nLate=here\n");
  TTarvoResourceTranslator::AddResource(fDir.path(), "English_Late_lng");
  // Registering a pack does not touch the store already loaded, so the key is still unknown at
  // this point.
  EXPECT_FALSE(translator.Contains(u"Consts", u"Late"));
  translator.Update();
  EXPECT_EQ(translator.Translate(u"Consts", u"Late"), "here");
}

TEST_F(TranslateTest, AccessorWithoutClassUsesTheFileTranslator) {
  // SetUp has finalized the translation and this test sets no class, so the accessor has to fall
  // back on its own choice.
  EXPECT_NE(dynamic_cast<TTarvoFileTranslator*>(&Translator()), nullptr);
  EXPECT_EQ(Translator().Language(), "English");
}

// The two functions treat case differently. LanguageName maps exact lower-case codes and returns
// anything else unchanged, so "RU" stays "RU". IsEnglishLanguage ignores case but does not trim,
// so a trailing space makes it false.
TEST(LanguageNames, MapCodesAndCompareEnglish) {
  EXPECT_EQ(LanguageName("en"), "English");
  EXPECT_EQ(LanguageName("ru"), "Russian");
  EXPECT_EQ(LanguageName("uk"), "Ukrainian");
  EXPECT_EQ(LanguageName("RU"), "RU");
  EXPECT_EQ(LanguageName("de"), "de");
  EXPECT_TRUE(IsEnglishLanguage("eNgLiSh"));
  EXPECT_FALSE(IsEnglishLanguage("English "));
}

TEST_F(TranslateTest, StripPrefix) {
  TTarvoTranslator::Prefixes() = QStringList{"Tfm", "Tdlg", "Tfrm", "Tfr", "Tmdl"};
  struct Case {
    const char* name;
    const char* stripped;
  };
  // A prefix goes only when a capital Latin letter follows it. "Tfriend" keeps its "Tfr" because
  // an "i" comes next, and "TfrmBook" loses "Tfrm", not "Tfr", which would leave "mBook". A bare
  // "Tfm" has nothing after it, "tfmOrders" differs in case, and the letter after "Tfm" in the
  // last case is not Latin, so all three stay whole.
  const Case cases[] = {
      {"TfmOrders", "Orders"},      {"TdlgLogon", "Logon"},     {"TfrmBook", "Book"},
      {"TfrBook", "Book"},          {"Tfriend", "Tfriend"},     {"Tfm", "Tfm"},
      {"TTarvoForm", "TTarvoForm"}, {"tfmOrders", "tfmOrders"}, {"TfmЖ", "TfmЖ"}};
  for (const Case& c : cases)
    EXPECT_EQ(TTarvoTranslator::StripPrefix(QString::fromUtf8(c.name)),
              QString::fromUtf8(c.stripped))
        << c.name;
}

// --- Texts as served: escapes and variables --------------------------------------------

class ServedTextTest : public TranslateTest {
 protected:
  void SetUp() override {
    // gtest calls just the most derived SetUp, so the base one must be called by hand, or earlier
    // translation state would stay around.
    TranslateTest::SetUp();
    // With an empty path and no language selected, the store holds just what Replace puts there.
    fTranslator = std::make_unique<TTarvoFileTranslator>(QString());
    fTranslator->Replace(u"Variables", u"firm", "broker");
    // A variable with an empty value is still a known variable: it expands to nothing, where a
    // name that was not stored raises.
    fTranslator->Replace(u"Variables", u"empty", "");
    fTranslator->Replace(u"Variables", u"city", QStringLiteral("москва"));
  }
  // Separate from the program's translator: the fixture owns it and destroys it with itself, after
  // TearDown has run.
  std::unique_ptr<TTarvoTranslator> fTranslator;
};

TEST_F(ServedTextTest, EscapesAndVariables) {
  struct Case {
    const char* raw;
    const char* served;
  };
  // The literals are escaped twice: "a\\\\n" is the raw text a\\n, and its double backslash
  // becomes one and leaves the n a plain letter. Escape letters work in either case, unknown
  // escapes and a trailing backslash stay. The spelling of a variable name picks the case of its
  // value: firm gives "broker", Firm "Broker", FIRM "BROKER". An empty value takes a neighbouring
  // space with it, so "Send ${empty} now" has one space left. Only "${" opens a variable, hence
  // "$${firm}" gives "$broker".
  const Case cases[] = {
      {"Line1\\nLine2", "Line1\nLine2"},
      {"a\\\\n", "a\\n"},
      {"tab\\Tand\\R\\N", "tab\tand\r\n"},
      {"under\\_score", "under score"},
      {"odd \\x stays", "odd \\x stays"},
      {"trailing\\", "trailing\\"},
      {"${firm} code", "broker code"},
      {"${Firm} code", "Broker code"},
      {"${FIRM} code", "BROKER code"},
      {"${ firm } code", "broker code"},
      {"${City}", "Москва"},
      {"${CITY}", "МОСКВА"},
      {"Send ${empty} now", "Send now"},
      {"${empty} first", "first"},
      {"last ${empty}", "last"},
      {"${empty} ${empty} x", "x"},
      {"$ {x} and {x} and $x", "$ {x} and {x} and $x"},
      {"$${firm}", "$broker"},
      {"cost: 5$ ${firm}", "cost: 5$ broker"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    // Each round overwrites the same entry, so a served text kept from the previous round would
    // fail the next check.
    fTranslator->Replace(u"T", u"k", QString::fromUtf8(c.raw));
    EXPECT_EQ(fTranslator->Translate(u"T", u"k", "unused"), QString::fromUtf8(c.served));
    // The default text of a missing entry is served the same way.
    EXPECT_EQ(fTranslator->Translate(u"Missing", u"k", QString::fromUtf8(c.raw)),
              QString::fromUtf8(c.served));
  }
}

TEST_F(ServedTextTest, VariableErrorsNameTheChunkSectionAndIdent) {
  struct Case {
    const char* raw;
    const char* message;
  };
  // An unclosed variable is quoted from its "${" to the end of the text. In the last case ${firm}
  // before it is well formed, so the message names "${x" alone. A name made of blanks counts as
  // empty but is quoted with its blanks.
  const Case cases[] = {
      {"a ${} b", "Empty variable name in translation: \"${}\"\n(Sec\\Id)"},
      {"a ${  } b", "Empty variable name in translation: \"${  }\"\n(Sec\\Id)"},
      {"a ${nope} b", "Unknown variable in translation: \"nope\"\n(Sec\\Id)"},
      {"a ${firm} ${x", "Wrong variable name syntax in translation: \"${x\"\n(Sec\\Id)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    fTranslator->Replace(u"Sec", u"Id", QString::fromUtf8(c.raw));
    // A try block instead of EXPECT_THROW, because the message is what matters. The ADD_FAILURE
    // after the call is needed: without it a call that raises nothing would pass.
    try {
      fTranslator->Translate(u"Sec", u"Id");
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
    }
  }
}

TEST_F(ServedTextTest, ExpandVarsFillsVariablesOnlyAndNamesTheSourceOfAnError) {
  // Escapes are a pack's own: a text from elsewhere keeps its backslashes.
  EXPECT_EQ(fTranslator->ExpandVars("${Firm} Accounts\\n", u"Bank", u"Caption"),
            "Broker Accounts\\n");
  // No entry exists for Bank and Caption. The two arguments do not look anything up; they supply
  // the place named in an error.
  EXPECT_EQ(fTranslator->ExpandVars("plain", u"Bank", u"Caption"), "plain");
  try {
    fTranslator->ExpandVars("${nope}", u"Bank", u"Caption");
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Unknown variable in translation: \"nope\"\n(Bank\\Caption)");
  }
}

TEST_F(ServedTextTest, ServedTextFollowsChangesOfTheStore) {
  fTranslator->Replace(u"T", u"k", "${firm}\\n");
  // Kept in a variable so that its buffer stays alive; QString copies share their buffer, and the
  // sharing check below compares against this one.
  const QString first = fTranslator->Translate(u"T", u"k");
  EXPECT_EQ(first, "broker\n");
  // A second hit serves the cached text: the very same buffer.
  EXPECT_TRUE(fTranslator->Translate(u"T", u"k").isSharedWith(first));
  // The served text of T/k was built from the old value, so changing a variable has to invalidate
  // entries that use it, not just its own entry.
  fTranslator->Replace(u"Variables", u"firm", "dealer");
  EXPECT_EQ(fTranslator->Translate(u"T", u"k"), "dealer\n");
  // Replace returns the previous raw text, with the variable and the escape still unexpanded, not
  // the text that was served.
  EXPECT_EQ(fTranslator->Replace(u"T", u"k", "plain"), "${firm}\\n");
  EXPECT_EQ(fTranslator->Translate(u"T", u"k"), "plain");
  // Section and key are both found without regard to case.
  EXPECT_TRUE(fTranslator->Contains(u"t", u"K"));
  fTranslator->Delete(u"T", u"k");
  EXPECT_FALSE(fTranslator->Contains(u"T", u"k"));
  // After Delete the default is served; a cached "plain" would show up here.
  EXPECT_EQ(fTranslator->Translate(u"T", u"k", "gone"), "gone");
}

// --- Localize and ExpandClassVars of a QObject tree --------------------------------------

class TItem : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Title MEMBER title)
  Q_PROPERTY(QString DisplayName MEMBER displayName)
 public:
  // The name goes into DisplayName and not into the object name. That property is how a path can
  // pick a collection item by name instead of by index.
  TItem(QObject* parent, const QString& name) : QObject(parent), displayName(name) {}
  QString title;
  QString displayName;
};

// Stands for an object reached through a property. It has one text and one number, so a path into
// it shows which of the two gets written.
class TFontLike : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Family MEMBER family)
  Q_PROPERTY(int Size MEMBER size)
 public:
  using QObject::QObject;
  QString family = "Sans";
  int size = 9;
};

// Has a lower-case "text" property and no Caption, so a pack entry ending in Caption must be
// redirected to reach it.
class TLabelLike : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString text MEMBER text)
  Q_PROPERTY(QString Hint MEMBER hint)
 public:
  using QObject::QObject;
  QString text;
  QString hint;
};

// The ancestor form, whose pack section is "BaseView" once "Tfm" is stripped. Its properties that
// are not texts start with values other than those the pack offers, such as a width of 100 against
// 500, so an unwanted write is noticed.
class TfmBaseView : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Caption MEMBER caption)
  Q_PROPERTY(QString Hint MEMBER hint)
  Q_PROPERTY(int Width MEMBER width)
  Q_PROPERTY(bool Visible MEMBER visible)
  Q_PROPERTY(QVariant Tag MEMBER tag)
  Q_PROPERTY(QByteArray Bytes MEMBER bytes)
  Q_PROPERTY(Qt::LayoutDirection Direction MEMBER direction)
 public:
  using QObject::QObject;
  QString caption;
  QString hint;
  int width = 100;
  bool visible = false;
  QVariant tag = 7;
  QByteArray bytes = "raw";
  Qt::LayoutDirection direction = Qt::LeftToRight;
};

// The descendant form. Columns, Font and ReadOnlyText have a getter and no way to assign them; a
// path may pass through the first two to the objects behind them, but cannot replace the pointers.
class TfmOrdersView : public TfmBaseView {
  Q_OBJECT
  Q_PROPERTY(QStringList Lines MEMBER lines)
  Q_PROPERTY(TTarvoCollection* Columns READ Columns)
  Q_PROPERTY(TFontLike* Font READ Font)
  Q_PROPERTY(QString ReadOnlyText READ ReadOnlyText)
 public:
  explicit TfmOrdersView(QObject* parent = nullptr) : TfmBaseView(parent) {
    setObjectName("fmOrders");
    // Objects created here get the form, or one of its children, as parent, and Qt deletes them
    // with it; the raw pointers own nothing.
    fColumns = new TTarvoCollection(this);
    // The order of creation gives the indexes used in pack paths: Price is 0, Qty is 1 and Sum
    // (RUB) is 2.
    for (const char* name : {"Price", "Qty", "Sum (RUB)"})
      new TItem(fColumns, name);
    fFont = new TFontLike(this);
    // Panel and Label1 are not properties of the form, so paths can find them by object name
    // alone.
    auto* panel = new QObject(this);
    panel->setObjectName("Panel");
    auto* label = new TLabelLike(panel);
    label->setObjectName("Label1");
  }
  TTarvoCollection* Columns() const { return fColumns; }
  TFontLike* Font() const { return fFont; }
  QString ReadOnlyText() const { return "fixed"; }
  // The cast holds because the constructor puts nothing but TItem objects into the collection.
  TItem* Column(int i) const { return static_cast<TItem*>(fColumns->Item(i)); }
  // findChild searches the whole subtree by default, so it finds the label although it is a child
  // of Panel.
  TLabelLike* Label() const { return findChild<TLabelLike*>("Label1"); }

  QStringList lines;

 private:
  TTarvoCollection* fColumns;
  TFontLike* fFont;
};

TEST_F(TranslateTest, LocalizeSetsTextPropertiesAlongPaths) {
  // Without this prefix the class names would not shorten to the section names "BaseView" and
  // "OrdersView" in the pack.
  TTarvoTranslator::Prefixes() = QStringList{"Tfm"};
  // Inside the literal "\n" ends a pack line, while "\\n" is an escape within a value; Lines
  // splits at \n and \r\n alike. Paths walk properties, child objects and collection items:
  // "Columns.1" is Qty counted from 0, and "SumRUB" matches "Sum (RUB)" with its blank and
  // brackets left out. "label1.Hint" finds the label without naming Panel and in another case. The
  // paths with index 7 or -1, "Nope" and "Missing" lead nowhere and must be passed over without an
  // error.
  WriteFile(Path("English.Forms.lng"), "[BaseView]\n"
                                       "Caption=Base caption\n"
                                       "Hint=Base hint\n"
                                       "Width=500\n"
                                       "Visible=1\n"
                                       "[OrdersView]\n"
                                       "Caption=Orders\\_list\n"
                                       "Lines=one\\ntwo\\r\\nthree\n"
                                       "Columns.1.Title=Quantity\n"
                                       "Columns.SumRUB.Title=Sum, ${cur}\n"
                                       "Columns.7.Title=out of range\n"
                                       "Columns.-1.Title=negative\n"
                                       "Columns.Nope.Title=no such item\n"
                                       "Font.Family=Mono\n"
                                       "Font.Size=40\n"
                                       "Panel.Label1.Caption=Hello\n"
                                       "label1.Hint=Broken ${\n"
                                       "Missing.Caption=ignored\n"
                                       "ReadOnlyText=changed\n"
                                       "Tag=text in a variant\n"
                                       "Bytes=bytes\n"
                                       "Direction=RightToLeft\n"
                                       "Font=not an object\n"
                                       "objectName=renamed\n"
                                       "[Variables]\n"
                                       "cur=rub\n");
  TTarvoFileTranslator translator(fDir.path());
  translator.SetLanguage("English");

  TfmOrdersView form;
  translator.Localize(&form);
  EXPECT_EQ(form.caption, "Orders list"); // the descendant's section overrides
  EXPECT_EQ(form.hint, "Base hint");      // the ancestor's section applies
  EXPECT_EQ(form.width, 100);             // packs set texts only
  EXPECT_FALSE(form.visible);
  // A variant, a byte array or an enumeration would take a text, but they are not texts.
  EXPECT_EQ(form.tag, QVariant(7));
  EXPECT_EQ(form.bytes, "raw");
  EXPECT_EQ(form.direction, Qt::LeftToRight);
  EXPECT_NE(form.Font(), nullptr);
  EXPECT_EQ(form.objectName(), "fmOrders");
  EXPECT_EQ(form.lines, (QStringList{"one", "two", "three"}));
  EXPECT_EQ(form.Column(0)->title, "");
  EXPECT_EQ(form.Column(1)->title, "Quantity");
  EXPECT_EQ(form.Column(2)->title, "Sum, rub");
  EXPECT_EQ(form.Font()->family, "Mono");
  EXPECT_EQ(form.Font()->size, 9);
  EXPECT_EQ(form.Label()->text, "Hello");     // "Caption" reaches a "text" property
  EXPECT_EQ(form.Label()->hint, "Broken ${"); // a broken variable leaves the text as it is

  // With a stop class, the sections of its ancestors are left out.
  TfmOrdersView second;
  // The stop class itself still counts: the section of TfmOrdersView applies, and the Hint from
  // BaseView stays out.
  translator.Localize(&second, &TfmOrdersView::staticMetaObject);
  EXPECT_EQ(second.caption, "Orders list");
  EXPECT_EQ(second.hint, "");

  TfmBaseView base;
  // A stop class has to be the object's own class or an ancestor of it. Here it is a descendant,
  // so the call raises.
  EXPECT_THROW(translator.Localize(&base, &TfmOrdersView::staticMetaObject), EAssertionFailed);
}

TEST_F(TranslateTest, ExpandClassVarsRewritesStringsOnly) {
  TTarvoFileTranslator translator{QString()};
  translator.Replace(u"Variables", u"firm", "broker");
  TfmOrdersView form;
  form.caption = "Trades of ${Firm}";
  form.hint = "no variables";
  form.lines = {"${firm} one", "two"};
  // objectName is a string property too, but it identifies the object and must come through
  // unexpanded.
  form.setObjectName("${firm}");
  // The item hangs below the form in its collection, so this checks that the expansion walks into
  // the tree.
  form.Column(0)->title = "${FIRM}";
  translator.ExpandClassVars(&form);
  EXPECT_EQ(form.caption, "Trades of Broker");
  EXPECT_EQ(form.hint, "no variables");
  EXPECT_EQ(form.lines, (QStringList{"broker one", "two"}));
  EXPECT_EQ(form.objectName(), "${firm}");
  EXPECT_EQ(form.Column(0)->title, "BROKER");

  // Unlike Localize, which leaves a broken variable in place, this call raises. The message names
  // the object by its object name, here the literal "${firm}", followed by the property.
  form.hint = "${unknown}";
  try {
    translator.ExpandClassVars(&form);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Unknown variable in translation: \"unknown\"\n(${firm}\\Hint)");
  }
}

} // namespace

#include "TranslateTest.moc"
