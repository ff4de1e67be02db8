// The texts of the key-map editor, the about box, the setup dialog, the style scheme frame and
// the price-limit and order-information dialogs in the edition's packs: every named text such
// a window shows in English is the English pack's text under its key in the section of the
// window's class, and the Russian pack shows each of them in Russian.

#include "Base/zoKQSettings.h"
#include "Core/MainForm/zoAboutDialog.h"
#include "Core/MainForm/zoKeyMapEditor.h"
#include "Core/Setup/zoBaseSetupDialog.h"
#include "Core/Setup/zoStyleFrame.h"
#include "Currency/fqInfoDialogsPort.h"
#include "Currency/fqOrderInfoDialog.h"
#include "Currency/fqPriceLimitDialog.h"
#include "Currency/fqShell.h"
#include "libraries/TarvoLocale/Source/Translate.h"
#include "tests/support/EditionStart.h"
#include "tests/support/TempFolder.h"

#include <QAbstractButton>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <map>
#include <memory>

#include <gtest/gtest.h>

namespace {

using TTexts = std::map<QString, QString>;

bool HasWords(const QString& text) {
  static const QRegularExpression kLetters(QStringLiteral("\\p{L}{2}"));
  return text.contains(kLetters);
}

// Whether `widget` lies inside a frame of its own class below `root` (its texts are that
// frame's section's).
bool InOwnFrame(const QWidget* widget, const QWidget* root) {
  for (const QWidget* up = widget->parentWidget(); up && up != root; up = up->parentWidget())
    if (dynamic_cast<const TfrBase*>(up))
      return true;
  return false;
}

// The texts `root` shows by key: "Caption" for its title, "<name>.Caption" for a named
// control's text or title and a named page's tab, "<name>.Hint" for a named control's tip.
TTexts NamedTexts(const QWidget& root) {
  TTexts texts;
  if (HasWords(root.windowTitle()))
    texts[QStringLiteral("Caption")] = root.windowTitle();
  for (const QWidget* widget : root.findChildren<QWidget*>()) {
    const QString name = widget->objectName();
    if (name.isEmpty() || name.startsWith(QStringLiteral("qt_")) || InOwnFrame(widget, &root) ||
        dynamic_cast<const TfrBase*>(widget))
      continue;
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
      text = button->text();
    else if (const auto* label = qobject_cast<const QLabel*>(widget))
      text = label->text();
    else if (const auto* group = qobject_cast<const QGroupBox*>(widget))
      text = group->title();
    if (HasWords(text))
      texts[name + QStringLiteral(".Caption")] = text;
    if (HasWords(widget->toolTip()))
      texts[name + QStringLiteral(".Hint")] = widget->toolTip();
  }
  for (const QTabWidget* tabs : root.findChildren<QTabWidget*>()) {
    if (InOwnFrame(tabs, &root))
      continue;
    for (int i = 0; i < tabs->count(); ++i)
      if (!tabs->widget(i)->objectName().isEmpty() && HasWords(tabs->tabText(i)))
        texts[tabs->widget(i)->objectName() + QStringLiteral(".Caption")] = tabs->tabText(i);
  }
  return texts;
}

// The information dialogs' port without a main window: nothing to look up.
IInfoDialogsPort& InfoPort() {
  static TMainInfoDialogsPort port;
  return port;
}

class FormTexts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tt_test::StartEditionOnce(); }
  void TearDown() override { Translator().SetLanguage(QStringLiteral("English")); }

  // A new window of each kind, shown (and so localized) in the current language.
  struct TWindow {
    const char* Section;
    // Texts the window fills in as it runs, not from the pack.
    QStringList Filled;
    std::function<std::unique_ptr<QWidget>()> Make;
  };
  std::vector<TWindow> Windows() {
    return {
        {"BaseSetup",
         {QStringLiteral("lPercentBlending.Caption")},
         [this] {
           TSetupEnvironment environment;
           environment.Globals = fSettings->Globals();
           environment.Profile = fSettings->Profile();
           environment.TransactionsAllowed = true;
           auto dialog = std::make_unique<TdlgBaseSetup>(std::move(environment));
           dialog->SetShowUserOptions(true);
           return std::unique_ptr<QWidget>(std::move(dialog));
         }},
        {"About",
         {QStringLiteral("AppName.Caption")},
         [] {
           auto dialog = std::make_unique<TdlgAbout>();
           dialog->Fill(QStringLiteral("1.0.0"), QString());
           return std::unique_ptr<QWidget>(std::move(dialog));
         }},
        {"KeyMapEditor", {}, [] { return std::make_unique<TfrKeyMapEditor>(); }},
        {"StyleScheme", {}, [] { return std::make_unique<TfrStyleScheme>(); }},
        {"PriceLimit", {}, [] { return std::make_unique<TdlgPriceLimit>(InfoPort()); }},
        // The direction's group takes its caption from the record shown.
        {"OrderInfo",
         {QStringLiteral("BuySell.Caption")},
         [] { return std::make_unique<TdlgOrderInfo>(InfoPort()); }},
    };
  }
  static TTexts Shown(QWidget& window) {
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    return NamedTexts(window);
  }

  tt_test::TempFolder fTemp{"tt-formtexts"};
  std::unique_ptr<TKQSettingsManager> fSettings = [this] {
    const QString folder = QString::fromStdString(fTemp.Path()) + QStringLiteral("/");
    auto settings = std::make_unique<TKQSettingsManager>(true, nullptr, nullptr, folder,
                                                         QStringList{QStringLiteral("tradeterm")});
    settings->SetFolder(folder);
    return settings;
  }();
};

TEST_F(FormTexts, EveryEnglishTextHasItsKeyAndEveryKeyItsRussianText) {
  static const QRegularExpression kCyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
  static const QRegularExpression kLowerLatin(QStringLiteral("[a-z]"));
  for (const TWindow& kind : Windows()) {
    SCOPED_TRACE(kind.Section);
    const QString section = QString::fromLatin1(kind.Section);
    Translator().SetLanguage(QStringLiteral("English"));
    std::unique_ptr<QWidget> english = kind.Make();
    const TTexts texts = Shown(*english);
    EXPECT_FALSE(texts.empty());
    QString missing;
    for (const auto& [key, text] : texts) {
      if (kind.Filled.contains(key))
        continue;
      if (!Translator().Contains(section, key))
        missing += key + u'=' + text + u'\n';
      else
        EXPECT_EQ(Translator().Translate(section, key), text) << key.toStdString();
    }
    EXPECT_TRUE(missing.isEmpty()) << "[" << kind.Section << "]\n" << missing.toStdString();
    english.reset();

    Translator().SetLanguage(QStringLiteral("Russian"));
    std::unique_ptr<QWidget> russian = kind.Make();
    const TTexts translated = Shown(*russian);
    for (const auto& [key, text] : texts) {
      if (kind.Filled.contains(key))
        continue;
      const auto found = translated.find(key);
      ASSERT_NE(found, translated.end()) << key.toStdString();
      // "OK" stays as it is.
      EXPECT_TRUE(found->second.contains(kCyrillic) || !found->second.contains(kLowerLatin))
          << key.toStdString() << " left in English: " << found->second.toStdString();
    }
  }
}

} // namespace
