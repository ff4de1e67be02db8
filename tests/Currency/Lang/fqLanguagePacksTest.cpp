// The language packs of the core and of the currency edition: the program's start hands them to
// the resource translator in their order and before its first use; the keys resolve to their
// English texts; each Russian and Ukrainian pack carries every key of its English pack with
// the same placeholders, in its own language.

#include "Currency/Lang/fqLanguagePacks.h"
#include "Core/MainForm/Lang/zoCoreLanguagePacks.h"

#include "Currency/fqSettings.h"
#include "Currency/fqShell.h"
#include "Currency/zoMMStatsModule.h"
#include "libraries/TarvoLocale/Source/MemIniStorage.h"
#include "libraries/TarvoLocale/Source/Translate.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"
#include "tests/support/EditionStart.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The translator's list of packs, as the resource translator collects it.
class TPackList : public TTarvoResourceTranslator {
 public:
  std::vector<std::pair<QString, QString>> Names() {
    TSourceList list;
    GetSourceNames(list);
    std::vector<std::pair<QString, QString>> names;
    for (const TSource& source : list)
      names.emplace_back(source.Name, source.Tag);
    return names;
  }
};

TTarvoTranslateSections ReadPack(const QString& name) {
  QFile file(QStringLiteral(":/lng/") + name);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
  TTarvoTranslateSections sections;
  sections.SetText(QString::fromUtf8(file.readAll()));
  return sections;
}

class CurrencyLanguagePacks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tt_test::StartEditionOnce(); }
};

TEST_F(CurrencyLanguagePacks, StartRegistersTheCorePacksThenTheEditionPacks) {
  // The start chose the resource translator, and its first use saw the packs.
  TTarvoTranslator& translator = Translator();
  ASSERT_NE(dynamic_cast<TTarvoResourceTranslator*>(&translator), nullptr);
  EXPECT_EQ(translator.Enumerate(), (QStringList{"English", "Russian", "Ukrainian"}));

  TPackList packs;
  std::vector<std::pair<QString, QString>> expected;
  for (const char* name :
       {"English_Core_lng", "Russian_Core_lng", "Ukrainian_Core_lng", "English_Libs_lng",
        "Russian_Libs_lng", "Ukrainian_Libs_lng", "English_FastReport_lng",
        "Russian_FastReport_lng", "English_zoCurrency_lng", "Russian_zoCurrency_lng",
        "English_Repo_lng", "Russian_Repo_lng"})
    expected.emplace_back(QString::fromLatin1(name), QStringLiteral(":/lng"));
  EXPECT_EQ(packs.Names(), expected);
  EXPECT_EQ(CoreLanguagePackNames().size() + CurrencyLanguagePackNames().size(), expected.size());
}

TEST_F(CurrencyLanguagePacks, EditionKeysResolveToTheirEnglishTexts) {
  TTarvoTranslator& translator = Translator();
  translator.SetLanguage(QStringLiteral("English"));
  ASSERT_EQ(translator.Language(), "English");
  // The core's three packs, the edition's and the Repo module's.
  EXPECT_EQ(translator.LoadedCount(), 5);

  struct Case {
    const char16_t* Key;
    const char* Text;
  };
  const Case cases[] = {
      {u"ConfirmWdOrder", "withdraw order #%s"},
      {u"ConfirmWdNegdealPkt", "withdraw %d %[negdeal;negdeals]"},
      {u"ConfirmTransferWd", "withdraw transfer order #%s"},
      {u"PktSwapNegdeals", "SWAP Negdeals"},
      {u"DAutionCancelled",
       "The beginning of the Discrete Auction has not been confirmed. Event has been cancelled."},
      // The pack's escapes are decoded: two carriage returns, no line feed.
      {u"ValidationQuantityError",
       "You enter REGULAR order with quantity %s %s\r\rAre you sure to enter order?"},
      {u"PriceOutOfRiskRange", "Order price is out of risk range: %.4f - %.4f"},
      // Keys ignore ASCII case.
      {u"confirmwdalltenegdeals", "WITHDRAW ALL NEGDEALS ON THE MARKET"},
      // The core's keys; a leading space is kept.
      {u"ConfirmSendMessage", "send message to %d %[firm;firms]"},
      {u"DemoMode", " [DEMO]"},
  };
  for (const Case& c : cases) {
    const QString key = QString::fromUtf16(c.Key);
    EXPECT_TRUE(translator.Contains(u"Consts", key)) << key.toStdString();
    EXPECT_EQ(ConstValue(key), QString::fromUtf8(c.Text)) << key.toStdString();
  }
  // The signal captions of the setup page.
  EXPECT_EQ(TGVSignalSettings::Caption(QStringLiteral("SignalMMStatsExt")),
            "Breach of market-maker's liabilities (extended)");

  // The variable the menus' captions name.
  QString expanded;
  ASSERT_TRUE(ExpandVariables(translator.Sections(), QStringLiteral("${Bankacc} Accounts"),
                              u"Actions", u"Caption", expanded));
  EXPECT_EQ(expanded, "Bank Accounts");
}

TEST_F(CurrencyLanguagePacks, SwitchingLanguageLoadsThatLanguagesPacks) {
  TTarvoTranslator& translator = Translator();
  translator.SetLanguage(QStringLiteral("Russian"));
  EXPECT_EQ(translator.Language(), "Russian");
  EXPECT_EQ(translator.LoadedCount(), 5);
  EXPECT_EQ(ConstValue(u"ConfirmWdSecOrders"), "снять заявки по инструменту");
  // The asset units after a quantity keep their leading space.
  EXPECT_EQ(ConstValue(u"OunceUnits"), " унц.");
  EXPECT_EQ(FormatPlural(ConstValue(u"ConfirmWdNegdealPkt"), 3),
            "снять %d заявки на переговорные сделки");
  EXPECT_EQ(TGVSignalSettings::Caption(QStringLiteral("SignalNegdeals")),
            "Полученные заявки на переговорные сделки");
  // The trading system's language letter of the session.
  EXPECT_EQ(translator.Translate(u"JXTConsts", u"KqLanguage"), "R");
  // The variable the edition's captions name, in Russian word order.
  EXPECT_EQ(translator.Translate(u"Main", u"FirmBankAcc.Caption"), "Банковские счета фирмы");

  // The core's packs exist in Ukrainian; the edition's texts then fall back to their defaults.
  translator.SetLanguage(QStringLiteral("Ukrainian"));
  EXPECT_EQ(translator.LoadedCount(), 2);
  EXPECT_EQ(translator.Translate(u"JXTConsts", u"KqLanguage"), "U");
  EXPECT_FALSE(translator.Contains(u"Consts", u"ConfirmWdNegdeals"));
  EXPECT_EQ(TGVSignalSettings::Caption(QStringLiteral("SignalNegdeals")), "Received negdeals");
  translator.SetLanguage(QStringLiteral("English"));
  EXPECT_EQ(translator.LoadedCount(), 5);
}

// The format placeholders of a text in order ("%s", "%d", "%.4f", "%0:s"...), then the number
// of plural groups and the ${name} variables.
QStringList Placeholders(const QString& text) {
  static const QRegularExpression kFormat(
      QStringLiteral(R"(%%|%(\d+:)?-?\d*(\.\d+)?[sdxfgemnupc]|%\[|\$\{[^}]*\})"));
  QStringList found;
  for (const QRegularExpressionMatch& match : kFormat.globalMatch(text))
    if (match.captured() != u"%%")
      found << match.captured();
  return found;
}

// Whether a text may stay as the English one: it holds no Latin word but codes in capitals and
// the names of products and formats.
bool MayStayInEnglish(QString text) {
  static const QRegularExpression kNames(QStringLiteral(R"(Qmv|Jdq|WebView|Vorn soft)"));
  static const QRegularExpression kPlaceholders(
      QStringLiteral(R"(%(\d+:)?-?\d*(\.\d+)?[sdxfgemnupc]|\$\{[^}]*\}|\\.)"));
  text.remove(kNames).remove(kPlaceholders);
  static const QRegularExpression kLowerLatin(QStringLiteral("[a-z]"));
  return !text.contains(kLowerLatin);
}

// The statistics module's captions and colour entries come from its section of the packs.
TEST_F(CurrencyLanguagePacks, TheStatisticsModuleSpeaksTheLanguageChosen) {
  TTarvoTranslator& translator = Translator();
  translator.SetLanguage(QStringLiteral("Russian"));
  {
    TmdlMMStats module;
    module.initialize();
    EXPECT_EQ(module.MMStatsCCP()->Caption(), "Статистика маркет-мейкеров (РЕПО с ЦК)");
    EXPECT_EQ(module.MMStats()->Colors()->Find(QStringLiteral("Breaches"))->Caption(), "Нарушения");
  }
  translator.SetLanguage(QStringLiteral("English"));
  TmdlMMStats module;
  module.initialize();
  EXPECT_EQ(module.MMStatsCCP()->Caption(), "Market Maker Stats (REPO with CCP)");
}

TEST_F(CurrencyLanguagePacks, TranslatedPacksCarryEveryEnglishKeyInTheirLanguage) {
  struct Pair {
    const char* English;
    const char* Translated;
  };
  const Pair pairs[] = {
      {"English_Core_lng", "Russian_Core_lng"},
      {"English_Core_lng", "Ukrainian_Core_lng"},
      {"English_Libs_lng", "Russian_Libs_lng"},
      {"English_Libs_lng", "Ukrainian_Libs_lng"},
      {"English_FastReport_lng", "Russian_FastReport_lng"},
      {"English_zoCurrency_lng", "Russian_zoCurrency_lng"},
      {"English_Repo_lng", "Russian_Repo_lng"},
  };
  // Cyrillic letters in a translated text.
  static const QRegularExpression kCyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(pair.Translated);
    const TTarvoTranslateSections from = ReadPack(QString::fromLatin1(pair.English));
    const TTarvoTranslateSections to = ReadPack(QString::fromLatin1(pair.Translated));
    for (int s = 0; s < from.Count(); ++s) {
      const TTarvoTranslateSection& section = from.Section(s);
      for (int i = 0; i < section.Count(); ++i) {
        const QString where = section.Name() + u'/' + section.GetName(i);
        const TTarvoTranslateValue* value = to.FindValue(section.Name(), section.GetName(i));
        if (!value) {
          ADD_FAILURE() << "lacks " << where.toStdString();
          continue;
        }
        const QString& english = section.GetValue(i);
        EXPECT_EQ(Placeholders(value->Text), Placeholders(english)) << where.toStdString();
        if (value->Text == english) {
          EXPECT_TRUE(MayStayInEnglish(english))
              << where.toStdString() << " left in English: " << english.toStdString();
        } else if (english.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2}")))) {
          EXPECT_TRUE(value->Text.contains(kCyrillic))
              << where.toStdString() << ": " << value->Text.toStdString();
        }
      }
    }
    EXPECT_EQ(from.Count(), to.Count());
  }
  // The packs with texts were read.
  EXPECT_NE(ReadPack(QStringLiteral("Ukrainian_Core_lng")).FindSection(u"BaseMain"), nullptr);
  // The Repo module and the report engine have no texts of their own yet.
  EXPECT_EQ(ReadPack(QStringLiteral("English_Repo_lng")).Count(), 0);
  EXPECT_EQ(ReadPack(QStringLiteral("English_FastReport_lng")).Count(), 0);
}

} // namespace
