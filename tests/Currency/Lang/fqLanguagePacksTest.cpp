// The currency edition's language packs: the program's start hands them to the resource
// translator in their order and before its first use; the edition's keys resolve to their
// English texts; the Russian packs are found and carry every key of the English ones.

#include "Currency/Lang/fqLanguagePacks.h"

#include "Currency/fqSettings.h"
#include "Currency/fqShell.h"
#include "libraries/TarvoLocale/Source/MemIniStorage.h"
#include "libraries/TarvoLocale/Source/Translate.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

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
  QFile file(CurrencyLanguagePackFolder() + u'/' + name);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
  TTarvoTranslateSections sections;
  sections.SetText(QString::fromUtf8(file.readAll()));
  return sections;
}

class CurrencyLanguagePacks : public ::testing::Test {
 protected:
  // The program's start, once per process as in the program, with the settings in a folder
  // of the test's own.
  static void SetUpTestSuite() {
    static QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    StartCurrencyEdition();
  }
};

TEST_F(CurrencyLanguagePacks, StartRegistersTheEditionPacksInOrder) {
  // The start chose the resource translator, and its first use saw the packs.
  TTarvoTranslator& translator = Translator();
  ASSERT_NE(dynamic_cast<TTarvoResourceTranslator*>(&translator), nullptr);
  EXPECT_EQ(translator.Enumerate(), (QStringList{"English", "Russian"}));

  TPackList packs;
  const std::vector<std::pair<QString, QString>> expected = {{"English_zoCurrency_lng", ":/lng"},
                                                             {"Russian_zoCurrency_lng", ":/lng"},
                                                             {"English_Repo_lng", ":/lng"},
                                                             {"Russian_Repo_lng", ":/lng"}};
  EXPECT_EQ(packs.Names(), expected);
}

TEST_F(CurrencyLanguagePacks, EditionKeysResolveToTheirEnglishTexts) {
  TTarvoTranslator& translator = Translator();
  translator.SetLanguage(QStringLiteral("English"));
  ASSERT_EQ(translator.Language(), "English");
  // The edition's pack and the Repo module's.
  EXPECT_EQ(translator.LoadedCount(), 2);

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

TEST_F(CurrencyLanguagePacks, SwitchingToRussianFindsTheRussianPacks) {
  TTarvoTranslator& translator = Translator();
  translator.SetLanguage(QStringLiteral("Russian"));
  EXPECT_EQ(translator.Language(), "Russian");
  EXPECT_EQ(translator.LoadedCount(), 2);
  EXPECT_EQ(ConstValue(u"ConfirmWdSecOrders"), "withdraw orders by security");
  EXPECT_EQ(TGVSignalSettings::Caption(QStringLiteral("SignalNegdeals")), "Received negdeals");

  // A language without packs loads none, and the texts fall back to the keys' defaults.
  translator.SetLanguage(QStringLiteral("Ukrainian"));
  EXPECT_EQ(translator.LoadedCount(), 0);
  EXPECT_FALSE(translator.Contains(u"Consts", u"ConfirmWdSecOrders"));
  translator.SetLanguage(QStringLiteral("English"));
  EXPECT_EQ(translator.LoadedCount(), 2);
}

TEST_F(CurrencyLanguagePacks, RussianPacksCarryEveryEnglishKey) {
  for (const auto& [english, russian] :
       {std::pair{"English_zoCurrency_lng", "Russian_zoCurrency_lng"},
        std::pair{"English_Repo_lng", "Russian_Repo_lng"}}) {
    const TTarvoTranslateSections from = ReadPack(QString::fromLatin1(english));
    const TTarvoTranslateSections to = ReadPack(QString::fromLatin1(russian));
    for (int s = 0; s < from.Count(); ++s) {
      const TTarvoTranslateSection& section = from.Section(s);
      for (int i = 0; i < section.Count(); ++i)
        EXPECT_NE(to.FindValue(section.Name(), section.GetName(i)), nullptr)
            << russian << " lacks [" << section.Name().toStdString() << "] "
            << section.GetName(i).toStdString();
    }
    EXPECT_EQ(from.Count(), to.Count()) << russian;
  }
  // The edition's pack holds its texts; the Repo module's has none of its own yet.
  EXPECT_NE(ReadPack(QStringLiteral("English_zoCurrency_lng")).FindSection(u"Consts"), nullptr);
  EXPECT_EQ(ReadPack(QStringLiteral("English_Repo_lng")).Count(), 0);
}

} // namespace
