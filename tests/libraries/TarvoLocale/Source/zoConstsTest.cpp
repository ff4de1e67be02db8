/*
 * Checks the choice of word forms by count and by gender, and the keyed texts served by
 * ConstValue. FormatPlural resolves the first %[...] group for one count, FormatPlurals takes a
 * list of counts, and Genderize does the same for %(...) groups; marks such as %d stay for the
 * caller to fill. The keyed tests write an English pack, register it and compare what ConstValue
 * serves with the defaults held in TConsts. TConsts and the translator are shared by the process,
 * so both are finalized before and after each of these tests.
 */
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include "libraries/TarvoLocale/Source/Translate.h"

#include "Platform/Rtl/Exception.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <ostream>

void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace {

TEST(FormatPlural, TwoForms) {
  const QString text = "%d %[order;orders]";
  // The first form goes to positive counts that end in 1, such as 21, 111 and 1001, with 11 itself
  // as the exception. Negative counts take the second form, even -1.
  const struct {
    int count;
    const char* expected;
  } cases[] = {{1, "%d order"},   {21, "%d order"},  {111, "%d order"}, {11, "%d orders"},
               {0, "%d orders"},  {-1, "%d orders"}, {2, "%d orders"},  {-21, "%d orders"},
               {101, "%d order"}, {1001, "%d order"}};
  for (const auto& c : cases)
    EXPECT_EQ(FormatPlural(text, c.count), c.expected) << c.count;
}

TEST(FormatPlural, ThreeForms) {
  // The sign is ignored here. The last digit 1 takes the first form, 2 to 4 the second and the
  // rest the third, but last two digits of 11 to 14 take the third: 22 gives "b", while 12 and 111
  // give "c". The last count is the smallest int, whose positive value does not fit an int, so a
  // plain negation would overflow.
  const struct {
    int count;
    const char* expected;
  } cases[] = {{1, "a"},   {3, "b"},   {5, "c"},    {12, "c"},         {22, "b"},
               {101, "a"}, {0, "c"},   {-1, "a"},   {-3, "b"},         {111, "c"},
               {114, "c"}, {115, "c"}, {1024, "b"}, {2147483647, "c"}, {-2147483647 - 1, "c"}};
  for (const auto& c : cases)
    EXPECT_EQ(FormatPlural("%[a;b;c]", c.count), c.expected) << c.count;
}

TEST(FormatPlural, GroupShapes) {
  // Empty forms are allowed: "%[;s]" adds an "s" or nothing, and "%[]" simply vanishes.
  const struct {
    const char* text;
    int count;
    const char* expected;
  } cases[] = {
      {"x %[a;b", 1, "x %[a;b"}, // no closing bracket: unchanged
      {"no group", 5, "no group"},
      {"[a;b]", 5, "[a;b]"},          // a "[" without "%" opens nothing
      {"%[only] one", 7, "only one"}, // one form is always taken
      {"%[a;b;c;d]", 5, "c;d"},       // further ";" belong to the last form
      {"%[a;b;c;d]", 2, "b"},
      {"%[a;b] then %[c;d]", 5, "b then %[c;d]"}, // only the first group
      {"pre %[;s] post", 2, "pre s post"},
      {"%[]", 3, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatPlural(c.text, c.count), c.expected) << c.text;
}

TEST(FormatPlural, FoldedGroupRaises) {
  try {
    // A second "%[" before the closing bracket raises although the brackets balance. The message
    // quotes the whole text.
    FormatPlural("%[a;%[b;c]]", 1);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Cannot pluralize folded string %[a;%[b;c]]");
  }
  // A group after a closed one is not folded.
  EXPECT_NO_THROW(FormatPlural("%[a;b]%[c;d]", 1));
}

TEST(FormatPlurals, EachCountTakesTheNextGroup) {
  const QString text = "You've selected %d %[order;orders]. Withdraw first %d %[one;ones]?";
  // The count 5 resolves the first group to "orders" and 1 the second to "one".
  EXPECT_EQ(FormatPlurals(text, {5, 1}), "You've selected %d orders. Withdraw first %d one?");
  // With fewer counts than groups, the groups left over stay as written.
  EXPECT_EQ(FormatPlurals(text, {21}), "You've selected %d order. Withdraw first %d %[one;ones]?");
  EXPECT_EQ(FormatPlurals(text, std::vector<int>{}), text);
}

TEST(Genderize, ChoosesTheFormOfTheGender) {
  // The forms stand in the order male, female, neutral, plural. The fourth form takes everything
  // up to the bracket, so "%(a;b;c;d;e)" gives "d;e" for the plural.
  const struct {
    const char* text;
    TWordGender gender;
    const char* expected;
  } cases[] = {
      {"%(he;she;it;they) came", wgMale, "he came"},
      {"%(he;she;it;they) came", wgFemale, "she came"},
      {"%(he;she;it;they) came", wgNeutral, "it came"},
      {"%(he;she;it;they) came", wgplural, "they came"},
      {"%(he;she;it)", wgplural, "he"}, // only three forms: the first
      {"%(he;she;it)", wgNeutral, "it"},
      {"%(a;b;c;d;e)", wgplural, "d;e"},
      {"x %(a;b", wgFemale, "x %(a;b"},
      {"(a;b)", wgFemale, "(a;b)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Genderize(c.text, c.gender), c.expected) << c.text;
  try {
    Genderize("%(a;%(b))", wgMale);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Cannot genderize folded string %(a;%(b))");
  }
}

// The keyed texts go through the program's translator: each test builds one over a folder
// of its own and frees it afterwards.
class ConstsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FinalizeTranslation();
    TConsts::Finalize();
    ASSERT_TRUE(fDir.isValid());
  }
  void TearDown() override {
    TConsts::Finalize();
    FinalizeTranslation();
  }
  // Run it before the first ConstValue of a test. A failed ASSERT ends this helper and not the
  // test that called it.
  void UsePack(const QByteArray& pack) {
    QFile file(fDir.filePath("English_Core_lng"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pack);
    // The file object is still in scope when the translator reads the pack below, so the data must
    // be flushed by closing it first.
    file.close();
    TTarvoResourceTranslator::AddResource(fDir.path(), "English_Core_lng");
    SetTranslatorClass(CreateTranslatorOf<TTarvoResourceTranslator>);
    // This call creates the translator and loads the pack, so it has to come after the
    // registration and the choice of class.
    ASSERT_EQ(Translator().Language(), "English");
  }
  QTemporaryDir fDir;
};

TEST_F(ConstsTest, DefaultsAreRegisteredInOrder) {
  QStringList keys = TConsts::Instance().Keys();
  // Adding or removing a default changes this number and the one in the test of overrides below.
  ASSERT_EQ(keys.size(), 110);
  EXPECT_EQ(keys.front(), "AllExchanges");
  EXPECT_EQ(keys[9], "ConfirmOrder");
  EXPECT_EQ(keys.back(), "WebViewInitError");
  // removeDuplicates changes the list and returns how many entries it dropped, so 0 means that the
  // keys are unique; this is why keys is not const.
  EXPECT_EQ(keys.removeDuplicates(), 0);
  EXPECT_EQ(TConsts::Instance().SectionName(), "Consts");
}

TEST_F(ConstsTest, UntranslatedKeysServeTheirDefaults) {
  // The pack knows DemoMode in another section, so a lookup that ignored the section would serve
  // the wrong text.
  UsePack("[Other]\nDemoMode=not this section\n");
  // Defaults go through the same escapes as pack texts, while %d, %s and plural groups pass
  // through untouched. An unknown key gives an empty text and no error.
  const struct {
    const char* key;
    const char* text;
  } cases[] = {
      {"DemoMode", " [DEMO]"},
      {"demomode", " [DEMO]"}, // keys ignore case
      {"AllExchanges", "*All"},
      {"TimeCurrent", "Current + 3 sec."},
      {"ConfirmWdAllOrders", "WITHDRAW ORDERS OF ALL USERS OF THE FIRM ON ALL BOARDS"},
      {"AcceptOrderDoneFile", "%d %[order;orders] saved to file \"%s\""},
      {"RateDate", "%s\nRate date: %s"}, // the escape in the default becomes a line break
      {"TradeSessionDate", "%s\nTrade session date: %s"},
      {"WebViewInitError", "Error initializing WebView: 0%x"},
      {"NoSuchKey", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ConstValue(QString::fromLatin1(c.key)), QString::fromUtf8(c.text)) << c.key;
}

TEST_F(ConstsTest, TranslationsAndOverridesOfDefaults) {
  UsePack("[Consts]\n"
          "DemoMode=\\_[${mode}]\n"
          "PktOrders=Order packets\n"
          "[Variables]\n"
          "mode=demo\n");
  EXPECT_EQ(ConstValue(u"DemoMode"), " [demo]");
  EXPECT_EQ(ConstValue(u"PktOrders"), "Order packets");

  TConsts& consts = TConsts::Instance();
  // SetValue changes the default alone. The pack has no RetryLater, so the new default is what
  // gets served.
  consts.SetValue("RetryLater", "Please try again.");
  EXPECT_EQ(ConstValue(u"RetryLater"), "Please try again.");
  consts.SetValue("MyOwnKey", "${Mode} only");
  // Variables expand in defaults too: "${Mode}" takes the value "demo" from the pack and
  // capitalizes it.
  EXPECT_EQ(ConstValue(u"myownkey"), "Demo only");
  // The translation wins over a replaced default.
  consts.SetValue("PktOrders", "Packets");
  EXPECT_EQ(ConstValue(u"PktOrders"), "Order packets");
  // An empty value removes the key.
  consts.SetValue("RETRYLATER", "");
  EXPECT_EQ(consts.Default(u"RetryLater"), "");
  EXPECT_EQ(ConstValue(u"RetryLater"), "");
  // MyOwnKey came in and RetryLater went out, so the count is back at 110. Replacing the default
  // of PktOrders did not add a key.
  EXPECT_EQ(consts.Keys().size(), 110);
  // Removing keeps the others reachable, and a key added again goes to the end.
  consts.SetValue("AllExchanges", "");
  // Removing the first key moves all later ones, so finding the last one shows that the lookup
  // follows the shift.
  EXPECT_EQ(ConstValue(u"WebViewInitError"), "Error initializing WebView: 0%x");
  EXPECT_EQ(ConstValue(u"AllExchanges"), "");
  consts.SetValue("allexchanges", "*Every");
  EXPECT_EQ(ConstValue(u"AllExchanges"), "*Every");
  // The key was removed before, so it takes the new spelling and a new place at the end.
  EXPECT_EQ(consts.Keys().back(), "allexchanges");
  // Looks up each key in upper case, which would expose an index left pointing at the wrong place
  // or at nothing.
  for (const QString& key : consts.Keys())
    EXPECT_FALSE(consts.Default(key.toUpper()).isEmpty()) << key.toStdString();

  // Plural groups of a served text expand before the caller formats it.
  EXPECT_EQ(FormatPlural(ConstValue(u"WindowPerSheetLimit"), 200),
            "No more than %d windows per sheet allowed");
  EXPECT_EQ(FormatPlural(ConstValue(u"ConfirmSendMessage"), 2), "send message to %d firms");
}

} // namespace
