// Catalogue registration and merge as tables of small catalogues, and the core catalogue
// applied to the model of the local exchange's structure read through the client library.

#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoTarvoError.h"
#include "Core/Session/zoTarvoIface.h"
#include "tests/support/ErrorText.h"
#include "tests/support/ExchangeSim.h"
#include "tests/support/ExchangeStructure.h"
#include "tests/support/JxtLibrary.h"
#include "tests/support/StdString.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using tt_test::ErrorText;

namespace {

using tt_test::S;

// The sections are put in as they are, without a check; an empty text gives a catalogue whose KQ
// root has no sections.
QByteArray Kq(const char* sections) {
  return QByteArray("<Catalogue><KQ>") + sections + "</KQ></Catalogue>";
}

// Catalogues are registered through free functions and outlive the test that adds them. Clearing
// before and after keeps a test from seeing those of an earlier one or leaving its own behind.
class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearConfigurationResources(); }
  void TearDown() override { ClearConfigurationResources(); }
};

// Each case registers catalogues (out of name order on purpose) and reads one attribute
// path of the merged KQ root: section/element[@Name]/@attribute, "-" when absent.
struct TMergeCase {
  const char* what;
  // Listed in the order of registration, which must not matter: the merge goes by name.
  std::vector<std::pair<const char*, QByteArray>> catalogues;
  const char* section;
  const char* element;
  const char* key;
  const char* attribute;
  const char* expected;
};

TEST_F(CatalogueTest, MergeRules) {
  // The base for all cases. RefreshTime is given here and in no other catalogue, and TRADES
  // appears here alone, so the cases can tell a replaced element from a merged one and see whether
  // its neighbours survive.
  const QByteArray first =
      Kq("<ModifyTables><Table Name=\"ORDERS\" RefreshTime=\"5\" Caption=\"A\"/>"
         "<Table Name=\"TRADES\" Caption=\"T\"/></ModifyTables>");
  // In the first case 10 is registered before 00 and 05 and still wins: the names are taken in
  // order, so Caption goes from A to B to C. The lower-case kqconfiguration05 shows that the
  // prefix is matched without regard to case, and KQOther that sharing just the first letters is
  // not enough.
  const std::vector<TMergeCase> cases = {
      {"a later catalogue replaces the element whole",
       {{"KQConfiguration10", Kq("<ModifyTables><Table Name=\"ORDERS\" Caption=\"C\"/>"
                                 "</ModifyTables>")},
        {"KQConfiguration00", first},
        {"KQConfiguration05", Kq("<ModifyTables><Table Name=\"ORDERS\" Caption=\"B\" "
                                 "Priority=\"2\"/></ModifyTables>")}},
       "ModifyTables",
       "Table",
       "ORDERS",
       "Caption",
       "C"},
      {"attributes only in the earlier element are lost",
       {{"KQConfiguration00", first},
        {"KQConfiguration10", Kq("<ModifyTables><Table Name=\"ORDERS\" Caption=\"C\"/>"
                                 "</ModifyTables>")}},
       "ModifyTables",
       "Table",
       "ORDERS",
       "RefreshTime",
       "-"},
      {"other elements of the section stay",
       {{"KQConfiguration00", first},
        {"KQConfiguration10", Kq("<ModifyTables><Table Name=\"ORDERS\"/></ModifyTables>")}},
       "ModifyTables",
       "Table",
       "TRADES",
       "Caption",
       "T"},
      {"a new element is appended",
       {{"KQConfiguration00", first},
        {"KQConfiguration10", Kq("<ModifyTables><Table Name=\"USERS\" Caption=\"U\"/>"
                                 "</ModifyTables>")}},
       "ModifyTables",
       "Table",
       "USERS",
       "Caption",
       "U"},
      {"a section only a later catalogue has is present",
       {{"KQConfiguration00", first},
        {"kqconfiguration05", Kq("<Dictionaries><Dictionary Name=\"Account\" "
                                 "Value=\"Account:2017\"/></Dictionaries>")}},
       "Dictionaries",
       "Dictionary",
       "Account",
       "Value",
       "Account:2017"},
      {"a catalogue without the root contributes nothing",
       {{"KQConfiguration00", first},
        {"KQConfiguration20", QByteArray("<Catalogue><RFS><ModifyTables><Table "
                                         "Name=\"ORDERS\" Caption=\"R\"/></ModifyTables>"
                                         "</RFS></Catalogue>")}},
       "ModifyTables",
       "Table",
       "ORDERS",
       "Caption",
       "A"},
      {"names of other prefixes are not candidates",
       {{"KQConfiguration00", first},
        {"KQOther", Kq("<ModifyTables><Table Name=\"ORDERS\" Caption=\"X\"/></ModifyTables>")}},
       "ModifyTables",
       "Table",
       "ORDERS",
       "Caption",
       "A"},
  };
  for (const TMergeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp runs once for the whole test, not for each case, so catalogues of the previous case
    // have to be dropped here.
    ClearConfigurationResources();
    for (const auto& [name, xml] : c.catalogues)
      RegisterConfigurationBytes(QString::fromLatin1(name), xml);
    // The arguments are the prefix of the catalogue names, the root to merge under the document
    // element, and the attribute by which elements of a section are matched.
    const TXmlDocument doc = LoadConfiguration(QStringLiteral("KQConfiguration"),
                                               QStringLiteral("KQ"), QStringLiteral("Name"));
    const TXmlNode root = doc.DocumentElement().Child(QStringLiteral("KQ"));
    ASSERT_TRUE(root);
    const TXmlNode element =
        root.Child(QString::fromLatin1(c.section))
            .ChildByAttribute(QString::fromLatin1(c.element), QStringLiteral("Name"),
                              QString::fromLatin1(c.key));
    // Stopping here keeps "-" unambiguous below: the element is there and lacks the attribute.
    ASSERT_TRUE(element);
    const QString attribute = QString::fromLatin1(c.attribute);
    EXPECT_EQ(element.HasAttribute(attribute) ? S(element.Attribute(attribute)) : "-", c.expected);
  }
}

// Three ways to fail: nothing registered, nothing under the wanted prefix, and a catalogue that is
// not well-formed XML.
TEST_F(CatalogueTest, NothingRegisteredIsNotFound) {
  EXPECT_EQ(ErrorText([] {
              LoadConfiguration(QStringLiteral("KQConfiguration"), QStringLiteral("KQ"),
                                QStringLiteral("Name"));
            }),
            "KQConfiguration resource not found");
  RegisterConfigurationBytes(QStringLiteral("KQConfiguration00"), Kq(""));
  EXPECT_EQ(ErrorText([] {
              LoadConfiguration(QStringLiteral("RFSConfiguration"), QStringLiteral("RFS"),
                                QStringLiteral("Name"));
            }),
            "RFSConfiguration resource not found");
  // Both elements are left open. The good KQConfiguration00 is still registered, so one unreadable
  // catalogue fails the whole load, and the error names the one at fault.
  RegisterConfigurationBytes(QStringLiteral("KQConfiguration10"), "<Catalogue><KQ>");
  // rfind with position 0 matches at the start or not at all, so this checks the beginning of the
  // message and leaves the parser's own wording open.
  EXPECT_EQ(ErrorText<EJxtError>([] {
              LoadConfiguration(QStringLiteral("KQConfiguration"), QStringLiteral("KQ"),
                                QStringLiteral("Name"));
            }).rfind("Error reading KQConfiguration10: ", 0),
            0U);
}

TEST_F(CatalogueTest, EnumerationsAndDictionaries) {
  // Account is given twice within one catalogue, so the later value has to win there as well, not
  // just between catalogues.
  RegisterConfigurationBytes(
      QStringLiteral("KQConfiguration00"),
      Kq("<Dictionaries><Dictionary Name=\"Account\" Value=\"Account:1\"/>"
         "<Dictionary Name=\"Account\" Value=\"Account:2017\"/></Dictionaries>"
         "<CreateEnums><EnumType Name=\"TYesNo\" Size=\"1\" Use=\"optional\" Caption=\"Yes/no\">"
         "<Enum Const=\"Y\" ShortName=\"Yes\" LongName=\"Yes, really\" Index=\"0\"/>"
         "</EnumType></CreateEnums>"));
  for (const bool serverHasIt : {false, true}) {
    SCOPED_TRACE(serverHasIt);
    TTarvoIface iface;
    // The server's type differs from the catalogue's name in case and has no constants. That makes
    // the two distinguishable: a count of 0 below means the server's type was kept, 1 that the
    // catalogue's was added.
    if (serverHasIt) {
      auto own = std::make_unique<TTarvoEnumType>();
      own->SetName(QStringLiteral("TYESNO"));
      iface.Types.Add(std::move(own));
    }
    // The old entry must be gone afterwards: a size of 1 shows that the call replaces the contents
    // of the map and does not add to them.
    std::map<QString, QString> dictionaries{{QStringLiteral("Old"), QStringLiteral("x")}};
    const TXmlDocument doc = LoadConfiguration(QStringLiteral("KQConfiguration"),
                                               QStringLiteral("KQ"), QStringLiteral("Name"));
    ApplyCatalogueEnums(doc.DocumentElement().Child(QStringLiteral("KQ")), iface, dictionaries);
    EXPECT_EQ(dictionaries.size(), 1U);
    EXPECT_EQ(S(dictionaries[QStringLiteral("Account")]), "Account:2017");
    const TTarvoEnumType* type = iface.Types.FindType(QStringLiteral("TYesNo"));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->ConstCount(), serverHasIt ? 0 : 1);
    if (!serverHasIt) {
      EXPECT_EQ(S(type->Caption()), "Yes/no");
      // The description is taken from LongName; ShortName would have given "Yes".
      EXPECT_EQ(S(type->GetConst(0).Description), "Yes, really");
    }
  }
  // Without "optional" a known name is a duplicate.
  ClearConfigurationResources();
  // There is no Use attribute here, so a type that the server already has is an error and is not
  // skipped.
  RegisterConfigurationBytes(QStringLiteral("KQConfiguration00"),
                             Kq("<CreateEnums><EnumType Name=\"BUYSELL\"/></CreateEnums>"));
  TTarvoIface iface;
  auto own = std::make_unique<TTarvoEnumType>();
  own->SetName(QStringLiteral("BUYSELL"));
  iface.Types.Add(std::move(own));
  std::map<QString, QString> dictionaries;
  const TXmlDocument doc = LoadConfiguration(QStringLiteral("KQConfiguration"),
                                             QStringLiteral("KQ"), QStringLiteral("Name"));
  EXPECT_NE(ErrorText([&] {
              ApplyCatalogueEnums(doc.DocumentElement().Child(QStringLiteral("KQ")), iface,
                                  dictionaries);
            }).find("Attempt to add duplicate object named 'BUYSELL'"),
            std::string::npos);
}

// The core catalogue applies to the local exchange's model: its enumerations join the
// server's, and every table and field it modifies or names exists in that structure.
TEST_F(CatalogueTest, CoreCatalogueFitsTheExchangeStructure) {
  RegisterCoreConfiguration();
  tt_test::ExchangeSim sim;
  TTarvoIface iface;
  // The checks below compare the catalogue with this structure, so there is no point in going on
  // if it could not be loaded.
  ASSERT_TRUE(
      tt_test::LoadExchangeStructure(tt_test::JxtLibrary::Shared(JXTSRL_LIBRARY), sim, iface));

  const TXmlDocument doc = LoadConfiguration(QStringLiteral("KQConfiguration"),
                                             QStringLiteral("KQ"), QStringLiteral("Name"));
  const TXmlNode root = doc.DocumentElement().Child(QStringLiteral("KQ"));
  ASSERT_TRUE(root);
  std::map<QString, QString> dictionaries;
  // This comes before the look-ups below, because columns may name types of the catalogue as well
  // as types of the server.
  ApplyCatalogueEnums(root, iface, dictionaries);
  const TTarvoEnumType* marks = iface.Types.FindType(QStringLiteral("TCheckMark"));
  ASSERT_NE(marks, nullptr);
  ASSERT_EQ(marks->ConstCount(), 9);
  EXPECT_EQ(S(marks->GetConst(0).Id), "A");
  EXPECT_EQ(S(marks->GetConst(8).Id), "I");
  // A type of the server is still found, so adding the catalogue's types has not displaced it.
  EXPECT_NE(iface.Types.FindType(QStringLiteral("BUYSELL")), nullptr);

  std::set<std::string> created;
  for (const TXmlNode& table : root.Child(QStringLiteral("CreateTables")).Children()) {
    created.insert(S(table.Attribute(QStringLiteral("Name"))));
    for (const TXmlNode& column : table.Children(QStringLiteral("Add"))) {
      // Enum is optional on a column; where it is given, it has to name a known type.
      if (column.HasAttribute(QStringLiteral("Enum"))) {
        EXPECT_NE(iface.Types.FindType(column.Attribute(QStringLiteral("Enum"))), nullptr);
      }
    }
  }
  for (const char* name : {"SYS_TRANSLOG", "SYS_TRANSACTIONS", "SYS_BROKERREFS", "SYS_MATCHREFS",
                           "SYS_CPTRDACC", "SYS_VALIDATION", "SYS_ALERTS"})
    EXPECT_EQ(created.count(name), 1U) << name;
  for (const TXmlNode& table : root.Child(QStringLiteral("ModifyTables")).Children()) {
    const TTarvoMessage* message =
        iface.Tables.FindMessage(table.Attribute(QStringLiteral("Name")));
    // The message is dereferenced for each look-up below, so a missing table ends the test, and
    // its name is printed.
    ASSERT_NE(message, nullptr) << S(table.Attribute(QStringLiteral("Name")));
    for (const TXmlNode& lookup : table.Children(QStringLiteral("Lookup"))) {
      // A look-up joins two tables: SourceField must be an output field of the table being
      // modified, and ResultField one of the table named by LookupTable.
      EXPECT_NE(message->Output.FindField(lookup.Attribute(QStringLiteral("SourceField"))),
                nullptr);
      const TTarvoMessage* target =
          iface.Tables.FindMessage(lookup.Attribute(QStringLiteral("LookupTable")));
      ASSERT_NE(target, nullptr);
      EXPECT_NE(target->Output.FindField(lookup.Attribute(QStringLiteral("ResultField"))), nullptr);
    }
  }
}

} // namespace
