// Catalogue configuration of the model and the store built from it: every attribute's error
// text as a table over a model from the structure builder, the effects of the attributes on
// fields and columns, created tables and added columns, and the core catalogue applied to the
// local exchange's structure read through the client library.

#include "Core/Session/zoTarvoConfig.h"

#include "Base/zoAccessManager.h"
#include "Core/Connection/zoJxtTables.h"
#include "Core/Renderers/kqRvsFormat.h"
#include "Core/Renderers/zoRvsFormat.h"
#include "Core/Session/zoTarvoBuffer.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoTarvoError.h"
#include "Core/Session/zoTarvoFunctions.h"
#include "Core/Session/zoTarvoIface.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsExport.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/support/ErrorText.h"
#include "tests/support/ExchangeSim.h"
#include "tests/support/ExchangeStructure.h"
#include "tests/support/JxtLibrary.h"
#include "tests/support/StdString.h"
#include "tests/support/StructureBuilder.h"
#include "tests/support/TempFolder.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

using tt_test::ErrorText;

namespace {

using tt_test::S;

// Wraps the sections in the root elements of a configuration resource. They are pasted in as
// siblings, so a test can join several with +, and an empty argument leaves an empty KQ element,
// which builds the plain structure with nothing changed.
QByteArray Kq(const QByteArray& sections) {
  return QByteArray("<Catalogue><KQ>") + sections + "</KQ></Catalogue>";
}

// Returns a fresh copy on each call, so a test may append messages or fields to its own sample
// without touching another test's. SHARPT is appended last, and SpecialFieldRules relies on that
// when it reaches the table through tables.back().
tt_test::StructIface Sample() {
  tt_test::StructIface sample = tt_test::SampleIface();
  // A table with a sharp field, for the rules that refuse other marks beside it.
  tt_test::StructMessage sharp{"SHARPT", 1, {}, {}, "Sharp"};
  // The last number of a field is its flag bits. 0x80 is the sharp mark, as the error in
  // SpecialFieldRules shows, and 1 makes CODE a key field, so the table's key is CODE until a
  // catalogue adds GRP to it.
  sharp.output = {{"GRP", tt_test::kChar, 2},
                  {"CODE", tt_test::kChar, 12, 0, 1 | 0x80},
                  {"NAME", tt_test::kChar, 20}};
  sample.tables.push_back(sharp);
  return sample;
}

// A model of the sample interface with one catalogue applied and its store built.
struct TBuilt {
  // The members are destroyed in reverse order, so iface goes before the store. Its messages hold
  // plain pointers to tables and columns that live in the store (RvsTable, RvsColumn), and this
  // order keeps them from outliving their targets.
  TRvsStore store{QStringLiteral("KQ")};
  TTarvoIface iface;
  // Stays empty, like source, unless CreateRvsStore throws an EJxtError. Tests that need a usable
  // store therefore assert that it is "" before they touch any table.
  std::string error;
  std::string source;
};

// Runs the whole path from catalogue text to store: register the sections, serialise the sample
// into the binary structure, load it into the interface, then create the tables. Only
// CreateRvsStore stands inside the try, so an error raised while the structure is read leaves this
// function as an exception. With mainStore the store is passed as its own main store, which
// switches on the extra checks for one; otherwise the second argument is null.
std::unique_ptr<TBuilt> Build(const QByteArray& sections, bool mainStore = false,
                              const tt_test::StructIface& sample = Sample()) {
  // The registered resources outlive a single call. Tests that loop over cases call Build many
  // times between one SetUp and TearDown, and without this each case would start with the sections
  // of the case before it.
  ClearConfigurationResources();
  RegisterConfigurationBytes(QStringLiteral("KQConfiguration00"), Kq(sections));
  auto built = std::make_unique<TBuilt>();
  // The number given to the writer is given to LoadFromBuf below as well; change the two together.
  const std::string bytes = tt_test::StructureWriter(2).Build(sample);
  built->iface.LoadFromBuf(QByteArray(bytes.data(), qsizetype(bytes.size())), 2);
  try {
    built->iface.CreateRvsStore(&built->store, mainStore ? &built->store : nullptr);
  } catch (const EJxtError& e) {
    // The message and the source are copied out because the exception ends with this block. The
    // store may be only partly built at this point, so after a failure just these two strings are
    // worth checking.
    built->error = e.what();
    built->source = S(e.Source());
  }
  return built;
}

// Makes a complete ModifyTables section for one table. Name and body go in as they are, without
// escaping, so the body has to be well-formed XML with its own quotes. A test that needs a second
// table in the same section replaces the closing tag with another Table element and the tag again.
QByteArray Modify(const char* table, const char* body) {
  return QByteArray("<ModifyTables><Table Name=\"") + table + "\">" + body +
         "</Table></ModifyTables>";
}

// Catalogue resources and renderers are kept in registries shared by the whole process, so the
// fixture clears them on both sides of each test. Catalogue functions are not registered here: a
// test whose expressions call them runs RegisterTarvoFunctions itself before Build.
class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearConfigurationResources();
    // Renderer names are resolved while the store is built. Without this the case with
    // PlusMinus(PRICE) would fail with the same "not found" error as the made-up name Nope.
    RegisterBuiltInRenderers();
  }
  void TearDown() override {
    ClearConfigurationResources();
    ClearRenderers();
  }
};

// One row of a table-driven check. The error text has three forms: "" expects success, a text
// ending in a space is compared as a prefix, and anything else must match to the last character. A
// new expected text must therefore not end in a space unless a prefix is meant.
struct TErrorCase {
  const char* what;
  QByteArray sections;
  const char* error; // "" when the catalogue applies
  // The place name the exception carries, compared exactly even where the text is matched by
  // prefix; "" goes with a catalogue that applies.
  const char* source;
};

// Each case changes the sample by one small catalogue and compares both text and source. Build
// decodes no rows, so every error here is raised while the store is created, even those whose
// source reads TTarvoMessage.ParseData. Names are matched without regard to case, yet messages
// repeat the catalogue's spelling: an Alias "price" collides with PRICE and is reported as price.
TEST_F(ConfigTest, AttributeErrors) {
  // Several cases come in pairs, one with and one without Use="optional". The mark turns a missing
  // field, a missing lookup table or an already taken column name from an error into an element
  // that is skipped. The ChangeIndex cases show that the attribute is a column number: 5 lands on
  // QUANTITY, which has the wrong type, and 99 lands on no column at all.
  const std::vector<TErrorCase> cases = {
      {"Visible takes its words in any case",
       Modify("ORDERS", "<Field Name=\"STATUS\" Visible=\"Admin\"/>"), "", ""},
      {"an unknown Visible word", Modify("ORDERS", "<Field Name=\"STATUS\" Visible=\"maybe\"/>"),
       "Invalid value \"maybe\" for field ORDERS.STATUS.Visible", "TTarvoField.Configure"},
      {"a table's field cannot be disabled",
       Modify("ORDERS", "<Field Name=\"STATUS\" Visible=\"disabled\"/>"),
       "Value \"disabled\" is not allowed for field ORDERS.STATUS.Visible",
       "TTarvoField.Configure"},
      {"secuniq beside a sharp field",
       Modify("SHARPT", "<Field Name=\"NAME\" Visible=\"secuniq\"/>"),
       "Field SHARPT.NAME can't be marked as \"secuniq\" cos some fields have tffSharp flag",
       "TTarvoField.Configure"},
      {"an unknown type modifier", Modify("ORDERS", "<Field Name=\"PRICE\" Type=\"Huge\"/>"),
       "Unknown field type modifier Huge for ORDERS.PRICE", "TTarvoField.Configure"},
      {"a modifier the type does not take",
       Modify("ORDERS", "<Field Name=\"PRICE\" Type=\"Memo\"/>"),
       "Not allowed field type modifier Memo for ORDERS.PRICE", "TTarvoField.Configure"},
      {"a quantity keeps its type",
       Modify("ORDERS", "<Field Name=\"QUANTITY\" Qty=\"True\" Type=\"Cardinal\"/>"),
       "Type override not allowed for Quantity/Rate fields: ORDERS.QUANTITY",
       "TTarvoField.Configure"},
      {"decimals of a text field", Modify("ORDERS", "<Field Name=\"STATUS\" Decimals=\"2\"/>"),
       "ORDERS.STATUS: Decimals attribute not allowed for this field type in ConfigureXML",
       "TTarvoField.Configure"},
      {"precision of an integer", Modify("ORDERS", "<Field Name=\"QUANTITY\" Precision=\"2\"/>"),
       "ORDERS.QUANTITY: Precision attribute not allowed for this field type in ConfigureXML",
       "TTarvoField.Configure"},
      {"an unknown renderer", Modify("ORDERS", "<Field Name=\"PRICE\" Renderer=\"Nope(x)\"/>"),
       "RvsRenderer 'Nope' not found", "GetRendererByName"},
      {"a known renderer with an argument",
       Modify("ORDERS", "<Field Name=\"PRICE\" Renderer=\"PlusMinus(PRICE)\"/>"), "", ""},
      {"an undefined enumeration", Modify("ORDERS", "<Field Name=\"STATUS\" Enum=\"TNONE\"/>"),
       "Error loading market \"IFC_TEST\" structure: enum \"TNONE\" for ORDERS.STATUS not defined.",
       "TTarvoField.SetEnumeration"},
      {"an unknown Latin-name field", Modify("ORDERS", "<Field Name=\"STATUS\" LatName=\"NOPE\"/>"),
       "Unknown field NOPE specified as latname for field ORDERS.STATUS", "TTarvoField.Configure"},
      {"Rename without Alias", Modify("ORDERS", "<Field Name=\"STATUS\" Rename=\"True\"/>"),
       "Rename requires \"Alias\" attribute for ORDERS.STATUS", "TTarvoField.Configure"},
      {"Rename onto another field",
       Modify("ORDERS", "<Field Name=\"STATUS\" Alias=\"price\" Rename=\"True\"/>"),
       "Cannot rename object ORDERS.STATUS to price: duplicate name", "TTarvoList.CheckRename"},
      {"a field the server did not send", Modify("ORDERS", "<Field Name=\"NOPE\" Caption=\"x\"/>"),
       "Field ORDERS.NOPE not found", "TTarvoField.Configure"},
      {"an optional field the server did not send",
       Modify("ORDERS", "<Field Name=\"NOPE\" Use=\"Optional\" Caption=\"x\"/>"), "", ""},
      {"a lookup into a missing table",
       Modify("ORDERS", "<Lookup Name=\"X.TEXT\" SourceField=\"SECCODE\" LookupTable=\"NOPE\"/>"),
       "Field ORDERS.X.TEXT references lookup table NOPE that does not exist", "TTarvoLookups.Add"},
      {"an optional lookup into a missing table",
       Modify("ORDERS", "<Lookup Name=\"X.TEXT\" SourceField=\"SECCODE\" LookupTable=\"NOPE\" "
                        "Use=\"optional\"/>"),
       "", ""},
      {"a lookup from a missing field",
       Modify("ORDERS",
              "<Lookup Name=\"X.TEXT\" SourceField=\"NOPE\" LookupTable=\"SECURITIES\"/>"),
       "Field ORDERS.X.TEXT references source field NOPE that does not exist", "TTarvoLookups.Add"},
      {"a lookup's Visible",
       Modify("ORDERS",
              "<Lookup Name=\"X.TEXT\" SourceField=\"SECCODE\" LookupTable=\"SECURITIES\" "
              "LookupField=\"SECCODE\" ResultField=\"SECBOARD\" Visible=\"maybe\"/>"),
       "Invalid value \"maybe\" for field ORDERS.X.TEXT.Visible", "TTarvoLookups.Add"},
      {"an added column with decimals",
       Modify("ORDERS", "<Add Name=\"X\" Type=\"Fixed\" Decimals=\"2\"/>"),
       "Decimals attribute not allowed in Add Field", "TTarvoMessage.CreateRvsExpressions"},
      {"an added column of an unknown type", Modify("ORDERS", "<Add Name=\"X\" Type=\"Weird\"/>"),
       "Invalid type Weird specified for ORDERS.X field", "TTarvoMessage.CreateRvsExpressions"},
      {"a text request id", Modify("ORDERS", "<Add Name=\"RequestId\" Type=\"Char\" Size=\"4\"/>"),
       "RequestID column in ORDERS table should be of type Integer",
       "TTarvoMessage.CreateRvsExpressions"},
      {"a second request id",
       Modify("ORDERS", "<Add Name=\"REQUESTID\" Type=\"Integer\"/><Add Name=\"RequestId\" "
                        "Type=\"Integer\"/>"),
       "RequestID column already exists in ORDERS table", "TTarvoMessage.CreateRvsExpressions"},
      {"an added column of a server field's name",
       Modify("ORDERS", "<Add Name=\"price\" Type=\"Fixed\"/>"),
       "Attempt to add duplicate object named 'price' to ORDERS collection", "TTarvoList.Add"},
      {"an optional added column of a known name",
       Modify("ORDERS", "<Add Name=\"PRICE\" Type=\"Fixed\" Use=\"optional\"/>"), "", ""},
      {"a transaction's reply kind",
       "<ModifyTransactions><Transaction Name=\"ORDER\" Type=\"Often\"/></ModifyTransactions>",
       "Invalid value \"Often\" specified for ORDER.Type attribute", "TTarvoMessage.Configure"},
      {"a created table of a known name", "<CreateTables><Table Name=\"orders\"/></CreateTables>",
       "Table orders is already exists", "TTarvoIface.CreateTable"},
      {"a storable word",
       "<CreateTables><Table Name=\"NEWT\" Storable=\"sometimes\"/></CreateTables>",
       "Invalid value \"sometimes\" specified for NEWT.Storable attribute",
       "TTarvoIface.CreateTable"},
      {"a created field of an unknown type",
       "<CreateTables><Table Name=\"NEWT\"><Field Name=\"A\" "
       "Type=\"Weird\"/></Table></CreateTables>",
       "Invalid type Weird specified for NEWT.A field", "TTarvoIface.CreateTable"},
      {"a missing base table",
       "<CreateTables><Table Name=\"NEWT\" BasedOn=\"NOPE\"/></CreateTables>",
       "Base table NOPE for NEWT not found", "TTarvoIface.CreateTableBasedOn"},
      {"a field the base table lacks",
       "<CreateTables><Table Name=\"NEWT\" BasedOn=\"ORDERS\"><Field Name=\"NOPE\"/></Table>"
       "</CreateTables>",
       "Field NOPE is not found in base table ORDERS for NEWT", "TTarvoIface.CreateTableBasedOn"},
      {"a change column of the wrong type",
       Modify("ORDERS", "<Field Name=\"PRICE\" ChangeIndex=\"5\"/>"),
       "ChangeColumn ORDERS.QUANTITY should have dtFixed type", "TTarvoMessage.ParseData"},
      {"a change column beyond the columns",
       Modify("ORDERS", "<Field Name=\"PRICE\" ChangeIndex=\"99\"/>"),
       "ChangeColumn 99 of ORDERS.PRICE not found", "TTarvoMessage.ParseData"},
      {"an expression that does not compile",
       Modify("ORDERS", "<Add Name=\"ISACTIVE\" Type=\"Boolean\" Expression=\"STATUS=(\"/>"),
       "Invalid expression for ORDERS.ISACTIVE field: ", "TTarvoMessage.CreateRvsExpressions"},
  };
  // A fresh store and interface are made for every case, so the order of the rows does not matter
  // and a failed case leaves nothing behind for the next.
  for (const TErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto built = Build(c.sections);
    // The empty text has to be tested first, since back() on an empty string is undefined.
    if (std::string(c.error).empty()) {
      EXPECT_EQ(built->error, "");
    } else if (std::string(c.error).back() == ' ') {
      // rfind with position 0 can match only at the very start, which makes it a prefix test. It
      // serves the case whose text goes on with the expression compiler's own message after
      // "field: ", a part this table does not pin down.
      EXPECT_EQ(built->error.rfind(c.error, 0), 0U) << built->error;
    } else {
      EXPECT_EQ(built->error, c.error);
    }
    // Checked for successes too: Build sets the source only in its catch, so an applied catalogue
    // must leave it "".
    EXPECT_EQ(built->source, c.source);
  }
}

// Covers the rules that give fields a role by their name and position instead of by a catalogue
// attribute. The first part loads the structure by hand because the refusal comes from
// LoadFromBuf, whose exceptions Build does not turn into text.
TEST_F(ConfigTest, SpecialFieldRules) {
  // A sharp field named like a special field is refused as the structure is read.
  tt_test::StructIface sample = Sample();
  // The name DECIMALS already gives a field a role of its own, and 0x80 adds the sharp mark to it;
  // the two together are what gets refused. CODE in the same table carries the mark without
  // trouble.
  sample.tables.back().output.push_back({"DECIMALS", tt_test::kInt, 1, 0, 0x80});
  const std::string bytes = tt_test::StructureWriter(2).Build(sample);
  TTarvoIface iface;
  EXPECT_EQ(ErrorText<EJxtError>(
                [&] { iface.LoadFromBuf(QByteArray(bytes.data(), qsizetype(bytes.size())), 2); }),
            "Field SHARPT.DECIMALS marked with tffSharp flag can't have other flags");

  // BOARDID is the board of an input list without a security code; in one with a code the
  // field before the code, named SECBOARD or INDEXBOARD, is.
  tt_test::StructIface boards = Sample();
  tt_test::StructMessage status{"BOARD_STATUS", 0, {}, {}, "Board status"};
  status.input = {{"BOARDID", tt_test::kChar, 4}, {"MARKETCODE", tt_test::kChar, 4}};
  tt_test::StructMessage index{"INDEX_ORDER", 0, {}, {}, "Index"};
  // INDEXBOARD stands directly before SECCODE because the rule looks at the field just ahead of
  // the code. LOTDIVIDER and MINSTEP follow to show that they are recognised by name in the same
  // list.
  index.input = {{"INDEXBOARD", tt_test::kChar, 4},
                 {"SECCODE", tt_test::kChar, 12, 0, 2},
                 {"LOTDIVIDER", tt_test::kInt, 4},
                 {"MINSTEP", tt_test::kFixed, 9, 4}};
  boards.transactions.push_back(status);
  boards.transactions.push_back(index);
  // An empty catalogue, so whatever roles are found below come from the structure alone.
  const auto built = Build("", false, boards);
  ASSERT_EQ(built->error, "");
  const TTarvoMessage* s = built->iface.Transactions.FindMessage(QStringLiteral("BOARD_STATUS"));
  // Asserted, not expected, because the next line dereferences the pointer; the same goes for the
  // other ASSERT_NE checks on pointers in these tests.
  ASSERT_NE(s->Input.SecBoard, nullptr);
  EXPECT_EQ(S(s->Input.SecBoard->Name()), "BOARDID");
  EXPECT_TRUE(s->Input.Flags.Has(tlfSecBoard));
  ASSERT_NE(s->Input.MarketIdField, nullptr);
  EXPECT_EQ(S(s->Input.MarketIdField->Name()), "MARKETCODE");
  const TTarvoMessage* i = built->iface.Transactions.FindMessage(QStringLiteral("INDEX_ORDER"));
  ASSERT_NE(i->Input.SecBoard, nullptr);
  EXPECT_EQ(S(i->Input.SecBoard->Name()), "INDEXBOARD");
  EXPECT_TRUE(i->Input.LotDivider && i->Input.LotDivider->Flags().Has(tffLotDivider));
  EXPECT_TRUE(i->Input.MinStep && i->Input.Flags.Has(tlfMinStep));
  // An output list with a code but no board: ORDERS of the sample.
  const TTarvoMessage* orders = built->iface.Tables.FindMessage(QStringLiteral("ORDERS"));
  // The two flags tell apart how a table refers to securities: ORDERS has a code but no board to
  // go with it, while SECURITIES has both and is marked as sensitive to the security.
  EXPECT_TRUE(orders->Flags.Has(tmfSecWithoutBoard));
  EXPECT_TRUE(
      built->iface.Tables.FindMessage(QStringLiteral("SECURITIES"))->Flags.Has(tmfSecSensitive));

  // The board of the main store's checks.
  const auto noSecUniq = Build("", true);
  EXPECT_EQ(noSecUniq->error, "Boards table not found");
  EXPECT_EQ(noSecUniq->source, "TTarvoIface.CreateRvsStore");
}

// Applies one large catalogue and follows each attribute to the place where it ends up: the flags
// of the field, the properties of the column, extra tables, and finally the values of real rows.
// The checks share one store, and later ones use rows inserted by earlier ones, so their order
// matters.
TEST_F(ConfigTest, AttributesReachFieldsAndColumns) {
  // Parts of this catalogue depend on each other. Dictionary="Account" is resolved through the
  // Dictionaries section to "Account:2017". SECCODE is renamed to CODE before the lookup, which
  // has to name its source by the new name. ChangeIndex="12" points at PRICEMOVE by number, so it
  // depends on the column layout of ORDERS. The replace call adds SHARPT to the same ModifyTables
  // section, because Modify writes one table only.
  const auto built = Build(
      "<Dictionaries><Dictionary Name=\"Account\" Value=\"Account:2017\"/></Dictionaries>"
      "<CreateEnums><EnumType Name=\"TSide\" Size=\"1\" Indexed=\"True\">"
      "<Enum Const=\"L\" ShortName=\"Long\" LongName=\"Long side\" Index=\"0\"/>"
      "<Enum Const=\"S\" ShortName=\"Short\" LongName=\"Short side\" Index=\"1\"/>"
      "</EnumType></CreateEnums>" +
      Modify("ORDERS",
             "<Field Name=\"STATUS\" Visible=\"admin\" Caption=\"State\" Enum=\"TSide\"/>"
             "<Field Name=\"PRICE\" ZeroEmpty=\"True\" ShowSign=\"true\" ChangeIndex=\"12\"/>"
             "<Field Name=\"QUANTITY\" Visible=\"False\" Qty=\"True\" Dictionary=\"Account\"/>"
             "<Field Name=\"SECCODE\" Alias=\"CODE\" Rename=\"True\"/>"
             "<Lookup Name=\"SECURITIES.DECIMALS\" SourceField=\"CODE\" LookupTable=\"SECURITIES\" "
             "LookupField=\"SECCODE\" ResultField=\"DECIMALS\" Visible=\"admin\" ShowSource=\"1\"/>"
             "<Add Name=\"ISBUY\" Type=\"Boolean\" Expression=\"BUYSELL='B'\"/>"
             "<Add Name=\"NOTE\" Type=\"Char\" Size=\"40\" Caption=\"Note\"/>"
             "<Add Name=\"PRICEMOVE\" Type=\"FloatPoint\" Precision=\"4\"/>")
          .replace("</ModifyTables>", "<Table Name=\"SHARPT\"><Field Name=\"GRP\" Key=\"True\"/>"
                                      "</Table></ModifyTables>") +
      "<ModifyTransactions><Transaction Name=\"ORDER\" AffectedTables=\"ORDERS,NOPE\" "
      "Type=\"singlereply\">"
      "<Field Name=\"CLIENTCODE\" Visible=\"disabled\"/></Transaction></ModifyTransactions>");
  ASSERT_EQ(built->error, "");
  TTarvoMessage* orders = built->iface.Tables.FindMessage(QStringLiteral("ORDERS"));
  TRvsTable* table = orders->RvsTable;
  ASSERT_NE(table, nullptr);

  const TTarvoField* status = orders->Output.FindField(QStringLiteral("STATUS"));
  EXPECT_TRUE(status->Flags().Has(tffAdminVisible));
  // The word "admin" sets a flag on the field and, separately, a special visibility on the column;
  // "False" further down gives viNothing instead.
  EXPECT_EQ(status->RvsColumn->Visibility(), viSpecial);
  EXPECT_EQ(S(status->RvsColumn->DisplayLabel()), "State");
  const TTarvoField* price = orders->Output.FindField(QStringLiteral("PRICE"));
  EXPECT_TRUE(price->RvsColumn->Attributes().Contains(caZeroEmpty));
  EXPECT_TRUE(price->RvsColumn->Attributes().Contains(caShowSign));
  // The number from the catalogue is kept as it was written, and the column it stands for is
  // resolved next to it. Comparing that column with PRICEMOVE proves that 12 is still the right
  // number for this layout.
  EXPECT_EQ(price->ChangeIndex, 12);
  EXPECT_EQ(price->ChangeColumn, table->Columns()->FindColumn(QStringLiteral("PRICEMOVE")));
  const TTarvoField* quantity = orders->Output.FindField(QStringLiteral("QUANTITY"));
  EXPECT_EQ(quantity->RvsColumn->Visibility(), viNothing);
  EXPECT_TRUE(quantity->Flags().Has(tffQuantity));
  EXPECT_EQ(S(quantity->RvsColumn->Dictionary()), "Account:2017");
  // A rename replaces the column name and does not add a second one, so the old name must be gone.
  // The field, too, is found as CODE from here on.
  EXPECT_NE(table->Columns()->FindColumn(QStringLiteral("CODE")), nullptr);
  EXPECT_EQ(table->Columns()->FindColumn(QStringLiteral("SECCODE")), nullptr);

  // The enumeration table of every enumeration in use, with its constants.
  TRvsTable* side = built->store.FindTable(QStringLiteral("ENUM_SIDE"));
  ASSERT_NE(side, nullptr);
  ASSERT_EQ(side->Records()->Count(), 2);
  // The constant is the key of an enumeration table, so Find takes "S" itself. SHORT names, long
  // names and indexes are ordinary columns: the LongName arrives as DESCRIPTION and the Index
  // attribute as INDEX.
  TRvsRecord* shortSide = side->Find({Variant(QStringLiteral("S"))});
  ASSERT_NE(shortSide, nullptr);
  EXPECT_EQ(S(VarToStr(shortSide->GetDataN(QStringLiteral("DESCRIPTION")))), "Short side");
  EXPECT_EQ(shortSide->GetDataN(QStringLiteral("INDEX")).AsInt64(), 1);
  EXPECT_NE(built->store.FindTable(QStringLiteral("ENUM_BUYSELL")), nullptr);

  // The lookup, calculated and added columns work on real records.
  TTarvoMessage* secs = built->iface.Tables.FindMessage(QStringLiteral("SECURITIES"));
  // The lookup needs a target row. The values go in column order, SECBOARD, SECCODE, DECIMALS and
  // LAST, and the last is left null because nothing here reads it.
  secs->RvsTable->Insert({Variant(QStringLiteral("CETS")), Variant(QStringLiteral("USD000UTSTOM")),
                          Variant(4), Variant()});
  // Insert gets one value per column, counting calculated, text and lookup columns too. Filling by
  // the column's Index() keeps the test right when the catalogue above gains or loses a column,
  // which fixed positions would not.
  std::vector<Variant> values(size_t(table->Columns()->Count()));
  values[size_t(orders->Output.FindField(QStringLiteral("ORDERNO"))->RvsColumn->Index())] =
      Variant(7);
  values[size_t(orders->Output.FindField(QStringLiteral("BUYSELL"))->RvsColumn->Index())] =
      Variant(QStringLiteral("B"));
  values[size_t(orders->Output.FindField(QStringLiteral("CODE"))->RvsColumn->Index())] =
      Variant(QStringLiteral("USD000UTSTOM"));
  TRvsRecord* row = table->Insert(values);
  // Traced: the row's CODE is USD000UTSTOM, the lookup finds it in SECCODE of SECURITIES, and the
  // result field DECIMALS of that row holds 4. ISBUY is computed from BUYSELL='B' and is true for
  // the same row.
  EXPECT_EQ(row->GetDataN(QStringLiteral("SECURITIES.DECIMALS")).AsInt64(), 4);
  EXPECT_TRUE(row->GetDataN(QStringLiteral("ISBUY")).AsBoolean());
  // The enumerated field's text column shows the constant's caption.
  EXPECT_EQ(
      VarToStr(row->GetDataN(QStringLiteral("BUYSELL.TEXT"))),
      built->iface.Types.FindType(QStringLiteral("BUYSELL"))->Find(QStringLiteral("B"))->Caption);
  // Lookups are found by the name of their source field, here already the renamed one, and not by
  // the name of the lookup column.
  const TTarvoLookup* lookup = orders->Lookups.Find(QStringLiteral("CODE"));
  ASSERT_NE(lookup, nullptr);
  EXPECT_EQ(lookup->ShowSource, 2); // shown to administrators like the lookup itself
  EXPECT_EQ(lookup->RvsColumn->Visibility(), viSpecial);
  // Without captions of their own, text and lookup columns show their source field's caption.
  EXPECT_EQ(S(table->Columns()->FindColumn(QStringLiteral("STATUS.TEXT"))->DisplayLabel()),
            "State");
  EXPECT_EQ(lookup->RvsColumn->DisplayLabel(),
            table->Columns()->FindColumn(QStringLiteral("CODE"))->DisplayLabel());
  // Guards against the label falling back to the lookup column's own name, which the comparison
  // with CODE alone would not make plain.
  EXPECT_NE(S(lookup->RvsColumn->DisplayLabel()), "SECURITIES.DECIMALS");
  // The mark is set on the table that is looked into, not on ORDERS, which does the looking.
  EXPECT_TRUE(secs->UsedByLookup);
  EXPECT_EQ(table->Columns()->FindColumn(QStringLiteral("NOTE"))->Length(), 40);
  // A key the catalogue adds before the server's joins it in row order.
  EXPECT_EQ(S(built->iface.Tables.FindMessage(QStringLiteral("SHARPT"))->RvsTable->PrimaryKey()),
            "GRP,CODE");

  // A decoded update that moves the price writes the move to the change column.
  auto block = [](const std::vector<std::string>& rows) {
    // Builds the block format that ParseData reads: eight header bytes with the row count in byte
    // 4, then for each row a byte with the number of listed fields, a four-byte length in the
    // machine's byte order, and the text. A field count of 0 means that the whole row follows. The
    // row count is written as a single char, which is enough for the few rows used here.
    std::string out(8, '\0');
    out[4] = char(rows.size());
    for (const std::string& row : rows) {
      out += '\0';
      const uint32_t length = uint32_t(row.size());
      out.append(reinterpret_cast<const char*>(&length), 4);
      out += row;
    }
    return out;
  };
  auto orderRow = [](const char* price) {
    // A fixed-width row without separators, so every part must keep its length. The first ten
    // digits are the order number 42, the key that Find uses below; B and the twelve-character
    // code precede the nine-digit price, and the ten digits after the price are the quantity 2.
    return std::string("0000000042101530BUSD000UTSTOM") + price + "000000000220261231" + "0110Y ";
  };
  // The three prices are 92.6, 92.5 and 92.5 with four implied decimals. All rows carry order 42,
  // so the first inserts and the others update. The second writes 92.5 - 92.6 = -0.1 to PRICEMOVE,
  // and the third, with nothing moved, leaves that value in place. The four decimals of the
  // expected "-0.1000" come from the column's Precision.
  for (const char* price : {"000926000", "000925000", "000925000"}) {
    const std::string bytes = block({orderRow(price)});
    TJxtBufferCursor cursor(bytes.data(), int64_t(bytes.size()), "test");
    orders->ParseData(cursor);
  }
  TRvsRecord* moved = table->Find({Variant(42)});
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(S(VarToStr(moved->GetDataN(QStringLiteral("PRICEMOVE")))), "-0.1000");

  const TTarvoMessage* order = built->iface.Transactions.FindMessage(QStringLiteral("ORDER"));
  // "disabled" is accepted for the input field of a transaction, though AttributeErrors shows it
  // refused for a table's field.
  EXPECT_TRUE(order->Input.FindField(QStringLiteral("CLIENTCODE"))->Flags().Has(tffDisabled));
  // The catalogue listed "ORDERS,NOPE"; the name that matches no table is dropped without an
  // error.
  EXPECT_EQ(S(order->AffectedTables()), "ORDERS");
  EXPECT_EQ(order->TransactionType(), ttSingleReply);
  EXPECT_TRUE(order->AffectsTable(orders));
}

// The catalogue functions over decoded rows: ValueOf reads a column named by text, Change the
// move of a value in the update being posted (0 on insert and for an unchanged value), and
// PlusMinus the sign of a number; Origin gives a column without an expression the value of
// another field; a transaction's reply table is among its affected tables.
TEST_F(ConfigTest, CatalogueFunctionsFollowDecodedUpdates) {
  // Has to come before Build, because expressions are compiled while the store is created and the
  // names ValueOf, Change and PlusMinus must be known by then.
  RegisterTarvoFunctions();
  // Requires lists the fields a column depends on, either by plain name for the same table or as
  // TABLE.FIELD for another, such as SECURITIES.LAST. TableName is written in lower case and still
  // finds ORDERS.
  const auto built = Build(
      Modify("ORDERS", "<Add Name=\"QTY\" Type=\"Integer\" Expression=\"ValueOf('QUANTITY')\" "
                       "Requires=\"QUANTITY\"/>"
                       "<Add Name=\"MOVE\" Type=\"Fixed\" Size=\"10\" Precision=\"4\" "
                       "Expression=\"Change('PRICE')\" Requires=\"PRICE,SECURITIES.LAST\"/>"
                       "<Add Name=\"SIGN\" Type=\"Char\" Size=\"1\" "
                       "Expression=\"PlusMinus(Change('PRICE'))\" Requires=\"PRICE\"/>"
                       "<Add Name=\"QTYCOPY\" Type=\"Integer\" Origin=\"QUANTITY\"/>") +
      "<ModifyTransactions><Transaction Name=\"ORDER\" TableName=\"orders\"/>"
      "</ModifyTransactions>");
  ASSERT_EQ(built->error, "");
  TTarvoMessage* orders = built->iface.Tables.FindMessage(QStringLiteral("ORDERS"));
  TRvsTable* table = orders->RvsTable;
  // The same block layout as in the test above, reduced to exactly one row with all of its fields.
  auto block = [](const std::string& row) {
    std::string out(8, '\0');
    out[4] = 1;
    out += '\0';
    const uint32_t length = uint32_t(row.size());
    out.append(reinterpret_cast<const char*>(&length), 4);
    return out + row;
  };
  struct TStep {
    const char* price;
    const char* move;
    const char* sign;
  };
  // The steps build on each other, since each updates the same order and Change compares with the
  // price stored by the step before: 92.5 - 92.6 = -0.1, then 0, then 93.05 - 92.5 = 0.55. Unlike
  // a ChangeIndex column, which keeps its last move, MOVE returns to 0 when the price stands
  // still, and SIGN is then empty.
  const std::vector<TStep> steps = {
      {"000926000", "0", ""},     // inserted: nothing moved yet
      {"000925000", "-0.1", "-"}, // down
      {"000925000", "0", ""},     // unchanged
      {"000930500", "0.55", "+"}, // up
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.price);
    const std::string bytes = block(std::string("0000000042101530BUSD000UTSTOM") + step.price +
                                    "000000000220261231" + "0110Y ");
    TJxtBufferCursor cursor(bytes.data(), int64_t(bytes.size()), "test");
    orders->ParseData(cursor);
    // Looked up again after every block, so the check also shows that the update went to the row
    // with key 42.
    TRvsRecord* row = table->Find({Variant(42)});
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(S(VarToStr(row->GetDataN(QStringLiteral("MOVE")))), step.move);
    EXPECT_EQ(S(VarToStr(row->GetDataN(QStringLiteral("SIGN")))), step.sign);
    // QTY reads the quantity through an expression and QTYCOPY through Origin; the ten digits
    // 0000000002 in every row make both 2 at each step.
    EXPECT_EQ(row->GetDataN(QStringLiteral("QTY")).AsInt64(), 2);
    EXPECT_EQ(row->GetDataN(QStringLiteral("QTYCOPY")).AsInt64(), 2);
  }
  const TTarvoMessage* order = built->iface.Transactions.FindMessage(QStringLiteral("ORDER"));
  // No AffectedTables attribute is given here; naming ORDERS as the reply table is enough.
  EXPECT_TRUE(order->AffectsTable(orders));
}

// The sources a catalogue names are checked when it is applied; an optional element whose
// source is missing is left out.
TEST_F(ConfigTest, NamedSourcesMustExist) {
  RegisterTarvoFunctions();
  // Requires is checked by itself, without regard to what the expression uses: Expression="1"
  // reads no field, yet an unknown name in the list is refused. A space after the comma is allowed
  // and does not appear in the reported name, as "PRICE, SECURITIES.NOPE" shows.
  const std::vector<TErrorCase> cases = {
      {"a required field of the table",
       Modify("ORDERS", "<Add Name=\"X\" Type=\"Integer\" Expression=\"1\" Requires=\"NOPE\"/>"),
       "Field ORDERS.X requires NOPE that does not exist (Requires)",
       "TTarvoMessage.CreateRvsExpressions"},
      {"a required field of another table",
       Modify("ORDERS", "<Add Name=\"X\" Type=\"Integer\" Expression=\"1\" "
                        "Requires=\"PRICE, SECURITIES.NOPE\"/>"),
       "Field ORDERS.X requires SECURITIES.NOPE that does not exist (Requires)",
       "TTarvoMessage.CreateRvsExpressions"},
      {"a required table that does not exist",
       Modify("ORDERS",
              "<Add Name=\"X\" Type=\"Integer\" Expression=\"1\" Requires=\"NOTABLE.PRICE\"/>"),
       "Field ORDERS.X requires NOTABLE.PRICE that does not exist (Requires)",
       "TTarvoMessage.CreateRvsExpressions"},
      {"an optional column with a missing requirement",
       Modify("ORDERS", "<Add Name=\"X\" Type=\"Integer\" Expression=\"ValueOf('NOPE')\" "
                        "Requires=\"NOPE\" Use=\"optional\"/>"),
       "", ""},
      {"a lookup's requirement",
       Modify("ORDERS",
              "<Lookup Name=\"X.TEXT\" SourceField=\"SECCODE\" LookupTable=\"SECURITIES\" "
              "LookupField=\"SECCODE\" ResultField=\"DECIMALS\" Requires=\"SECURITIES.NOPE\"/>"),
       "Field ORDERS.X.TEXT requires SECURITIES.NOPE that does not exist (Requires)",
       "TTarvoLookups.Add"},
      {"an unknown origin", Modify("ORDERS", "<Add Name=\"X\" Type=\"Integer\" Origin=\"NOPE\"/>"),
       "Unknown field NOPE specified as origin for field ORDERS.X",
       "TTarvoMessage.CreateRvsExpressions"},
      {"a transaction's reply table",
       "<ModifyTransactions><Transaction Name=\"ORDER\" TableName=\"NOPE\"/>"
       "</ModifyTransactions>",
       "Table NOPE specified as ORDER.TableName attribute not found", "TTarvoMessage.Configure"},
  };
  for (const TErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto built = Build(c.sections);
    if (std::string(c.error).empty()) {
      EXPECT_EQ(built->error, "");
      // An empty error alone would not tell a skipped column from one created with a dead source,
      // so the column X must be absent. Every case expected to apply has to define its column as X
      // in ORDERS for this check to mean anything.
      const TRvsTable* table = built->store.FindTable(QStringLiteral("ORDERS"));
      ASSERT_NE(table, nullptr);
      EXPECT_EQ(table->Columns()->FindColumn(QStringLiteral("X")), nullptr);
    } else if (std::string(c.error).back() == ' ') {
      EXPECT_EQ(built->error.rfind(c.error, 0), 0U) << built->error;
    } else {
      EXPECT_EQ(built->error, c.error);
    }
    EXPECT_EQ(built->source, c.source);
  }
}

// "Balance" is not a registered name: each column that names it gets a balance renderer of
// its own over the table's columns, even those added after it.
TEST_F(ConfigTest, BalanceRenderersAreMadeForTheirColumns) {
  // The four renderers-to-be cover the forms of the attribute: no arguments, a named quantity
  // column with a second argument, a lower-case name, and a quantity column that does not exist.
  // REST names QTY before QTY is added, so the arguments can be resolved only once all the columns
  // are there.
  const auto built = Build(Modify("ORDERS", "<Field Name=\"PRICE\" Renderer=\"Balance\"/>"
                                            "<Add Name=\"REST\" Type=\"Integer\" "
                                            "Renderer=\"Balance(QTY,True)\"/>"
                                            "<Add Name=\"QTY\" Type=\"Integer\"/>"
                                            "<Add Name=\"HIDDEN\" Type=\"Integer\"/>"
                                            "<Add Name=\"LEFT\" Type=\"Integer\" "
                                            "Renderer=\"balance(NOPE)\"/>"));
  ASSERT_EQ(built->error, "");
  TRvsTable* table = built->iface.Tables.FindMessage(QStringLiteral("ORDERS"))->RvsTable;
  ASSERT_NE(table, nullptr);
  // Fetches a column's renderer as a balance renderer; the result tests false when there is none
  // to give.
  const auto balanceOf = [&](const char* name) {
    return table->Columns()->GetName(QString::fromLatin1(name))->Renderer().As<TBalanceRenderer>();
  };

  const auto plain = balanceOf("PRICE");
  ASSERT_TRUE(plain);
  // Without arguments the renderer takes the columns named QUANTITY and HIDDEN by itself. QUANTITY
  // is the server's own column, HIDDEN one that the catalogue adds.
  EXPECT_EQ(plain->QuantityColumn(), table->Columns()->GetName(QStringLiteral("QUANTITY")));
  EXPECT_EQ(plain->HiddenColumn(), table->Columns()->GetName(QStringLiteral("HIDDEN")));
  EXPECT_FALSE(plain->HintSuppressed());

  const auto quiet = balanceOf("REST");
  ASSERT_TRUE(quiet);
  EXPECT_EQ(quiet->QuantityColumn(), table->Columns()->GetName(QStringLiteral("QTY")));
  // The second argument, True, turns the hint off; PRICE gives none and keeps it.
  EXPECT_TRUE(quiet->HintSuppressed());
  // The two must not be one shared object, because each holds its own quantity column and hint
  // setting.
  EXPECT_NE(quiet, plain);

  // A quantity column the table lacks: the value shows as plain text.
  EXPECT_FALSE(table->Columns()->GetName(QStringLiteral("LEFT"))->Renderer());
}

// The core catalogue over the local exchange's structure builds the main store: the created
// tables, the unique-securities table, the enumeration tables and the orders' lookup.
TEST_F(ConfigTest, CoreCatalogueBuildsTheExchangeStore) {
  // Registers the real catalogue in place of test sections, so this test does not go through
  // Build.
  RegisterCoreConfiguration();
  tt_test::ExchangeSim sim;
  TRvsStore store(QStringLiteral("KQ"));
  TTarvoIface iface;
  // The structure is read through the client library from the simulated exchange, not written by
  // the test. The result is asserted because everything below needs a loaded interface.
  ASSERT_TRUE(
      tt_test::LoadExchangeStructure(tt_test::JxtLibrary::Shared(JXTSRL_LIBRARY), sim, iface));
  // The store is its own main store here, so the check that failed for the sample in
  // SpecialFieldRules is passed: this structure does have a boards table.
  iface.CreateRvsStore(&store, &store);

  ASSERT_NE(iface.SecUniqTable, nullptr);
  EXPECT_EQ(iface.SecUniqTable->TableType, tttSecUniq);
  EXPECT_EQ(S(iface.SecUniqTable->RvsTable->PrimaryKey()), "SECCODE");
  // Its fields are laid out anew, not at the offsets of the table it copies.
  const TTarvoFields& uniq = iface.SecUniqTable->Output;
  // The widths are those of SECCODE, SHORTNAME and SECNAME. In SECURITIES the code comes after a
  // four-character board, so copied offsets would put SHORTNAME at 16 and SECNAME at 36; laid out
  // anew they are at 12 and 32.
  EXPECT_EQ(uniq.Length, 12 + 20 + 40);
  EXPECT_EQ(uniq.GetField(1)->Offset, 12);
  EXPECT_EQ(uniq.GetField(2)->Offset, 32);
  // Decoded securities fill it, one row per code.
  auto padded = [](const char* text, size_t width) {
    // Fills a text with spaces up to a field's width. The text must not be longer than the width,
    // since the subtraction is unsigned and would wrap to a huge count.
    return std::string(text) + std::string(width - std::strlen(text), ' ');
  };
  // SECBOARD SECCODE SHORTNAME SECNAME CURRENCYID LOTSIZE DECIMALS, then the numbers.
  const std::string security = "CETS" + padded("USD000UTSTOM", 12) + padded("USD tom", 20) +
                               padded("", 40) + "RUB " + "0000001000" + "4" + std::string(84, '0');
  // The row is 4 + 12 + 20 + 40 + 4 + 10 + 1 + 84 = 175 characters. Comparing it with the table's
  // own length first makes a change in the exchange's structure show up here, and not as garbled
  // values further down.
  ASSERT_EQ(int(security.size()), iface.SecTable->Output.Length);
  std::string block(8, '\0');
  block[4] = 2;
  // The same code is sent on two boards. SECURITIES takes both rows, which is the 2 that ParseData
  // returns, while the table of unique securities is keyed by the code alone and ends up with one.
  for (const char* board : {"CETS", "SPOT"}) {
    std::string row = security;
    // The board is the first four characters of the row, so it can be exchanged without moving
    // anything else.
    row.replace(0, 4, board);
    block += '\0';
    const uint32_t length = uint32_t(row.size());
    block.append(reinterpret_cast<const char*>(&length), 4);
    block += row;
  }
  TJxtBufferCursor cursor(block.data(), int64_t(block.size()), "test");
  EXPECT_EQ(iface.SecTable->ParseData(cursor), 2);
  TRvsTable* uniqTable = iface.SecUniqTable->RvsTable;
  ASSERT_EQ(uniqTable->Records()->Count(), 1);
  EXPECT_EQ(S(VarToStr(uniqTable->Find({Variant(QStringLiteral("USD000UTSTOM"))})
                           ->GetDataN(QStringLiteral("SHORTNAME")))),
            "USD tom");
  for (const char* name :
       {"SYS_TRANSLOG", "SYS_TRANSACTIONS", "SYS_BROKERREFS", "SYS_MATCHREFS", "SYS_CPTRDACC",
        "SYS_VALIDATION", "SYS_ALERTS", "ENUM_BUYSELL", "ENUM_CHECKMARK", "ENUM_TRANSLOGSTATUS"})
    EXPECT_NE(store.FindTable(QString::fromLatin1(name)), nullptr) << name;
  TRvsTable* refs = store.FindTable(QStringLiteral("SYS_BROKERREFS"));
  for (const char* column : {"SECBOARD", "ACCOUNT", "CLIENTCODE", "REFERENCE"})
    EXPECT_NE(refs->Columns()->FindColumn(QString::fromLatin1(column)), nullptr) << column;
  // The table's role is told by its type, and the interface keeps direct pointers to the tables
  // and columns it works with itself. The checks here make sure those are filled after the core
  // catalogue has been applied.
  EXPECT_EQ(iface.Tables.FindMessage(QStringLiteral("SYS_TRANSLOG"))->TableType, tttTransLog);
  ASSERT_NE(iface.UsersTable, nullptr);
  EXPECT_NE(iface.UsersTable->cUserID, nullptr);
  ASSERT_NE(iface.FirmsTable, nullptr);
  EXPECT_NE(iface.FirmsTable->cFirmName, nullptr);
  EXPECT_NE(store.FindTable(QStringLiteral("SECURITIES"))
                ->Columns()
                ->FindColumn(QStringLiteral("SYS_CHECKMARK")),
            nullptr);
  EXPECT_NE(
      iface.OrdersTable->RvsTable->Columns()->FindColumn(QStringLiteral("SECURITIES.SHORTNAME")),
      nullptr);
}

// The core catalogue's rules table is keyed as the validators look rules up; every
// enumeration table carries the text a value list shows, its description until an edition
// adds to it.
TEST_F(ConfigTest, CoreCatalogueKeysTheRulesAndDescribesTheEnumerations) {
  RegisterCoreConfiguration();
  tt_test::ExchangeSim sim;
  TRvsStore store(QStringLiteral("KQ"));
  TTarvoIface iface;
  ASSERT_TRUE(
      tt_test::LoadExchangeStructure(tt_test::JxtLibrary::Shared(JXTSRL_LIBRARY), sim, iface));
  iface.CreateRvsStore(&store, &store);

  TRvsTable* rules = store.FindTable(QStringLiteral("SYS_VALIDATION"));
  ASSERT_NE(rules, nullptr);
  // The order of the key matters as well as its content, because Find takes its values in key
  // order.
  EXPECT_EQ(S(rules->PrimaryKey()), "SECBOARD,SECCODE,PARAMETER");
  // Columns 0 to 2 are the three key columns; the rest of the rule stays at its default value.
  std::vector<Variant> rule(size_t(rules->Columns()->Count()));
  rule[0] = Variant(QStringLiteral("CETS"));
  rule[1] = Variant(QStringLiteral("USD000UTSTOM"));
  rule[2] = Variant(QStringLiteral("QTY"));
  rules->Insert(rule);
  EXPECT_NE(rules->Find({Variant(QStringLiteral("CETS")), Variant(QStringLiteral("USD000UTSTOM")),
                         Variant(QStringLiteral("QTY"))}),
            nullptr);
  // Differs from the stored rule in the parameter only, which proves that PARAMETER takes part in
  // the search.
  EXPECT_EQ(rules->Find({Variant(QStringLiteral("CETS")), Variant(QStringLiteral("USD000UTSTOM")),
                         Variant(QStringLiteral("PRICE"))}),
            nullptr);
  // A second rule of the same parameter replaces none: the key refuses it.
  EXPECT_ANY_THROW(rules->Insert(rule));

  // Without this an empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(iface.UsedEnums.empty());
  for (const TTarvoEnumType* type : iface.UsedEnums) {
    TRvsTable* table = store.FindTable(type->RvsName());
    ASSERT_NE(table, nullptr) << S(type->RvsName());
    SCOPED_TRACE(S(table->Name()));
    // FindColumn gives null for an absent column, so the assertion below can report it for the
    // table in question.
    TRvsColumn* information = table->Columns()->FindColumn(QStringLiteral("INFORMATION"));
    TRvsColumn* description = table->Columns()->GetName(QStringLiteral("DESCRIPTION"));
    ASSERT_NE(information, nullptr);
    EXPECT_EQ(information->Length(), description->Length());
    EXPECT_FALSE(information->Visible());
    // The counts must agree before the loop, because i is used as an index into both the records
    // and the constants. The loop further relies on the records standing in the order of the
    // constants.
    ASSERT_EQ(table->Records()->Count(), type->ConstCount());
    for (int i = 0; i < type->ConstCount(); ++i) {
      auto* row = static_cast<TRvsRecord*>(table->Records()->GetItem(i));
      // Information and description are compared with the same text of the constant: the core
      // catalogue alone gives the two columns equal content.
      EXPECT_EQ(S(VarToStr(row->GetDataC(information))), S(type->GetConst(i).Description));
      EXPECT_EQ(S(VarToStr(row->GetDataC(description))), S(type->GetConst(i).Description));
    }
  }
}

TEST_F(ConfigTest, LookupValueForms) {
  // Checks how a single value is turned into text: bit strings, the special codes of a time field,
  // and fields with a lookup. USERS is added because the sample has no PERMISSION or ENTRYTIME
  // field.
  tt_test::StructIface sample = Sample();
  tt_test::StructMessage users{"USERS", 1, {}, {}, "Users"};
  users.output = {{"USERID", tt_test::kChar, 12, 0, 1},
                  {"PERMISSION", tt_test::kChar, 8},
                  {"ENTRYTIME", tt_test::kTime, 6}};
  sample.tables.push_back(users);
  const auto built =
      Build(Modify("ORDERS", "<Lookup Name=\"SECURITIES.DECIMALS\" SourceField=\"SECCODE\" "
                             "LookupTable=\"SECURITIES\" LookupField=\"SECCODE\" "
                             "ResultField=\"DECIMALS\"/>"),
            false, sample);
  ASSERT_EQ(built->error, "");
  TTarvoMessage* u = built->iface.Tables.FindMessage(QStringLiteral("USERS"));
  const TTarvoField* permission = u->Output.FindField(QStringLiteral("PERMISSION"));
  const TTarvoField* time = u->Output.FindField(QStringLiteral("ENTRYTIME"));
  struct TCase {
    const TTarvoField* field;
    Variant value;
    const char* text;
  };
  // A permission string is read as a binary number of whatever length it has: "101" is 4 + 0 + 1 =
  // 5 and "00000001" is 1. In a time field the letter codes are given as words, a code with
  // something added counts as unconfirmed, and null gives an empty text.
  const std::vector<TCase> cases = {
      {permission, Variant(QStringLiteral("101")), "5"}, // the first character is the top bit
      {permission, Variant(QStringLiteral("00000001")), "1"},
      {time, Variant(QStringLiteral("U")), "Undefined"},
      {time, Variant(QStringLiteral("C")), "Current + 3 sec."},
      {time, Variant(QStringLiteral("C+5")), "Unconfirmed"},
      {time, Variant::Null(), ""},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(S(c.field->LookupValue(c.value, -1)), c.text) << S(VarToStr(c.value));

  // A field with a lookup shows the lookup table's result for the value.
  TTarvoMessage* secs = built->iface.Tables.FindMessage(QStringLiteral("SECURITIES"));
  secs->RvsTable->Insert(
      {Variant(QStringLiteral("CETS")), Variant(QStringLiteral("EURRUB")), Variant(2), Variant()});
  const TTarvoField* code = built->iface.Tables.FindMessage(QStringLiteral("ORDERS"))
                                ->Output.FindField(QStringLiteral("SECCODE"));
  // The catalogue's Lookup element is what attaches the lookup to the source field SECCODE, which
  // is why the field itself can answer below.
  ASSERT_NE(code->Lookup, nullptr);
  // EURRUB is found in SECURITIES and shows its DECIMALS, 2. NONE has no row there, so the value
  // itself is shown instead of an empty text.
  EXPECT_EQ(S(code->LookupValue(Variant(QStringLiteral("EURRUB")), -1)), "2");
  EXPECT_EQ(S(code->LookupValue(Variant(QStringLiteral("NONE")), -1)), "NONE");
}

TEST_F(ConfigTest, SecurityAttributeList) {
  TSecurityAttributeList list;
  // A key is 16 characters, the board in 4 and the code in 12, both filled with spaces. The
  // comparisons below pass the length 16 explicitly and do not rely on a terminator.
  char key[20];
  // SBER is listed on two boards on purpose, to tell the two orderings apart: four entries by
  // board and code, three by code alone. The order of adding is not the sorted one.
  const std::vector<std::pair<const char*, const char*>> securities = {
      {"TQBR", "SBER"}, {"CETS", "USD000UTSTOM"}, {"SMAL", "SBER"}, {"CETS", "EUR_RUB__TOM"}};
  for (const auto& [board, code] : securities) {
    TSecurityAttributeList::MakeKey(QString::fromLatin1(board), QString::fromLatin1(code), key);
    const TSecurityAttributeList::TRecord* record = list.Add(key);
    // A new record starts with the attributes 0, 1 and 0.
    EXPECT_EQ(record->Attributes[0], 0);
    EXPECT_EQ(record->Attributes[1], 1);
    EXPECT_EQ(record->Attributes[2], 0);
  }
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.SecUniqCount(), 3); // SBER once in the code list
  // Sorted by board and code; an existing key returns its record unchanged.
  EXPECT_EQ(std::string(list.Item(0).Key, 16), "CETSEUR_RUB__TOM");
  EXPECT_EQ(std::string(list.Item(3).Key, 16), "TQBRSBER        ");
  TSecurityAttributeList::MakeKey(QStringLiteral("TQBR"), QStringLiteral("SBER"), key);
  // Adding a known key gives access to the stored record, so the 4 written through the pointer is
  // seen by the next Add and the count stays at 4.
  TSecurityAttributeList::TRecord* again = list.Add(key);
  again->Attributes[2] = 4;
  EXPECT_EQ(list.Add(key)->Attributes[2], 4);
  EXPECT_EQ(list.Count(), 4);
  int index = -1;
  TSecurityAttributeList::MakeKey(QStringLiteral("AAAA"), QStringLiteral("ZZZ"), key);
  EXPECT_FALSE(list.Find(key, index));
  EXPECT_EQ(index, 0); // the insertion place
  TSecurityAttributeList::MakeKey(QStringLiteral("XXXX"), QStringLiteral("SBER"), key);
  // The search by code ignores the board in the key: XXXX was never added, yet SBER is found. The
  // check after it skips the first four characters for the same reason, as the board of the entry
  // found is not specified.
  EXPECT_TRUE(list.FindSecUniq(key, index));
  EXPECT_EQ(std::string(list.SecUniqItem(index).Key + 4, 4), "SBER");

  // The interface builds the keys from a board and a code cut or padded.
  TTarvoIface iface;
  TSecurityAttributeList::MakeKey(QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"), key);
  iface.SecAttributes.Add(key);
  EXPECT_NE(iface.GetSecurityAttributes(QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM")),
            nullptr);
  // CETSX is cut to CETS and the thirteen-character code to twelve, which gives the stored key.
  // CET below is padded with a space instead, and "CET " is a different board.
  EXPECT_NE(iface.GetSecurityAttributes(QStringLiteral("CETSX"), QStringLiteral("USD000UTSTOMX")),
            nullptr);
  EXPECT_EQ(iface.GetSecurityAttributes(QStringLiteral("CET"), QStringLiteral("USD000UTSTOM")),
            nullptr);
  EXPECT_NE(iface.GetSecUniqAttributes(QStringLiteral("USD000UTSTOM")), nullptr);
  // Clearing must empty the list by code together with the main one.
  iface.SecAttributes.Clear();
  EXPECT_EQ(iface.SecAttributes.SecUniqCount(), 0);
}

TEST_F(ConfigTest, BoardOrderMethods) {
  tt_test::StructIface sample = Sample();
  tt_test::StructMessage boards{"BOARDS", 1, {}, {}, "Boards"};
  boards.output = {{"BOARDID", tt_test::kChar, 4, 0, 1}, {"ORDERMETHODS", tt_test::kInt, 10}};
  sample.tables.push_back(boards);
  // SYS_USERSTATUS is not sent by the server in this sample; the catalogue adds it, and the method
  // reads it to tell the user's boards from the others. It becomes the third column, so the
  // inserts below give three values.
  const auto built =
      Build(Modify("BOARDS", "<Add Name=\"SYS_USERSTATUS\" Type=\"Boolean\"/>"), false, sample);
  ASSERT_EQ(built->error, "");
  TTarvoIface& iface = built->iface;
  TRvsTable* table = iface.BoardTable->RvsTable;
  TRvsRecord* chosen =
      table->Insert({Variant(QStringLiteral("CETS")), Variant(0x41), Variant(true)});
  table->Insert({Variant(QStringLiteral("TQBR")), Variant(0x7), Variant(false)});
  // The stored number comes back whole, whether the board is given by code or by record. The
  // second argument chooses the field, and 0 is ORDERMETHODS. An unknown board, a board of others
  // and a missing field all give 0, so the result alone does not tell them apart.
  EXPECT_EQ(iface.GetBoardOrderMethods(QStringLiteral("CETS"), 0), 0x41U);
  EXPECT_EQ(iface.GetBoardOrderMethods(chosen, 0), 0x41U);
  EXPECT_EQ(iface.GetBoardOrderMethods(QStringLiteral("TQBR"), 0), 0U); // not the user's board
  EXPECT_EQ(iface.GetBoardOrderMethods(QStringLiteral("NONE"), 0), 0U);
  EXPECT_EQ(iface.GetBoardOrderMethods(QStringLiteral("CETS"), 1), 0U); // no such field
  // A record of another table names its board in SECBOARD.
  TRvsRecord* security = iface.SecTable->RvsTable->Insert(
      {Variant(QStringLiteral("CETS")), Variant(QStringLiteral("EURRUB")), Variant(2), Variant()});
  EXPECT_EQ(iface.GetBoardOrderMethods(security, 0), 0x41U);
}

// The systems a market's sessions make up: a trading market served with the clearing market
// needs both; so does a structure naming messages of a second system.
TEST(TarvoIfaceSystems, SystemCountFollowsTheMarketTypeAndTheMessages) {
  struct TCase {
    const char* Name;
    TRvsMarketTypes Markets;
    int SystemCount;
    TRvsMarketType First;
  };
  // Clearing counts as a second system only beside a trading market, so alone it gives 1. Several
  // trading markets still make one system: equities, GKO and deposits with clearing give 2, and
  // the first of them becomes the market type.
  const TCase cases[] = {
      {"currency with clearing", MarketBit(mktCurrency) | MarketBit(mktClearing), 2, mktCurrency},
      {"derivatives alone", MarketBit(mktFO), 1, mktFO},
      {"the clearing alone", MarketBit(mktClearing), 1, mktClearing},
      {"stock markets with clearing",
       MarketBit(mktEquities) | MarketBit(mktGko) | MarketBit(mktDeposits) | MarketBit(mktClearing),
       2, mktEquities},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTarvoIface iface;
    iface.SetMarketType(c.Markets);
    EXPECT_EQ(iface.SystemCount, c.SystemCount);
    EXPECT_EQ(iface.MarketType, c.First);
    // The terminal narrowing the markets it works with leaves the systems as they are.
    iface.SetMarketType(MarketBit(c.First));
    EXPECT_EQ(iface.SystemCount, c.SystemCount);
  }
  TTarvoIface iface;
  auto message = std::make_unique<TTarvoMessage>(false);
  message->SetName(QStringLiteral("RISK_TRANS"));
  // A message of system 1 is placed in the structure before the market type is set. The
  // derivatives market alone gives 1 in the table above, so the 2 below can come only from this
  // message.
  message->SystemIndexValue = 1;
  iface.Transactions.Add(std::move(message));
  iface.SetMarketType(MarketBit(mktFO));
  EXPECT_EQ(iface.SystemCount, 2);
}

// The market a board belongs to, for the user's boards only; a primary placement is marked
// in the security's "PRIMARYDIST".
TEST_F(ConfigTest, BoardMarketAndPrimarySecurities) {
  // BOARDS carries the market and PRIMARY the placement flag. As in BoardOrderMethods, the
  // catalogue supplies SYS_USERSTATUS, without which there would be no user's boards to tell
  // apart.
  tt_test::StructIface sample = Sample();
  tt_test::StructMessage boards{"BOARDS", 1, {}, {}, "Boards"};
  boards.output = {{"BOARDID", tt_test::kChar, 4, 0, 1}, {"MARKETID", tt_test::kChar, 4}};
  sample.tables.push_back(boards);
  tt_test::StructMessage primary{"PRIMARY", 1, {}, {}, "Placements"};
  primary.output = {{"SECCODE", tt_test::kChar, 12, 0, 1}, {"PRIMARYDIST", tt_test::kChar, 1}};
  sample.tables.push_back(primary);
  const auto built =
      Build(Modify("BOARDS", "<Add Name=\"SYS_USERSTATUS\" Type=\"Boolean\"/>"), false, sample);
  ASSERT_EQ(built->error, "");
  TTarvoIface& iface = built->iface;
  TRvsTable* table = iface.BoardTable->RvsTable;
  TRvsRecord* cets = table->Insert(
      {Variant(QStringLiteral("CETS")), Variant(QStringLiteral("CURR")), Variant(true)});
  table->Insert({Variant(QStringLiteral("TQBR")), Variant(QStringLiteral("STCK")), Variant(false)});
  // The code and the board's own record lead to the same answer. For a record of another table,
  // such as the security further down, the board is taken from its SECBOARD first. Whatever cannot
  // be resolved, a null record included, gives an empty text.
  EXPECT_EQ(S(iface.GetBoardMarketID(QStringLiteral("CETS"))), "CURR");
  EXPECT_EQ(S(iface.GetBoardMarketID(cets)), "CURR");
  EXPECT_EQ(S(iface.GetBoardMarketID(QStringLiteral("TQBR"))), ""); // not the user's board
  EXPECT_EQ(S(iface.GetBoardMarketID(QStringLiteral("NONE"))), "");
  TRvsRecord* security = iface.SecTable->RvsTable->Insert(
      {Variant(QStringLiteral("CETS")), Variant(QStringLiteral("EURRUB")), Variant(2), Variant()});
  EXPECT_EQ(S(iface.GetBoardMarketID(security)), "CURR");
  EXPECT_EQ(S(iface.GetBoardMarketID(nullptr)), "");

  TRvsTable* placements = iface.Tables.FindMessage(QStringLiteral("PRIMARY"))->RvsTable;
  struct TCase {
    const char* Code;
    const char* Flag;
    bool Primary;
  };
  // Only a capital Y counts; the comparison is exact, so y, N and an empty flag are all refused.
  const TCase cases[] = {{"A", "Y", true}, {"B", "N", false}, {"C", "y", false}, {"D", "", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Code);
    TRvsRecord* row = placements->Insert(
        {Variant(QString::fromLatin1(c.Code)), Variant(QString::fromLatin1(c.Flag))});
    EXPECT_EQ(TTarvoIface::IsPrimarySec(row), c.Primary);
  }
  // Without the column, or without a security, nothing is primary.
  EXPECT_FALSE(TTarvoIface::IsPrimarySec(security));
  EXPECT_FALSE(TTarvoIface::IsPrimarySec(nullptr));
}

} // namespace

// Price columns of a table and the decimals they are shown with: a fixed field of few
// decimals is held in a currency column, whose type alone would show the locale's two; the
// column shows the field's decimals, and with RowDecimals those of the row's security, or
// its own when the security or its decimals are not known. The values stay exact.
TEST_F(ConfigTest, PriceColumnsShowTheirDecimals) {
  // Follows one price through every place that formats it: the row's text, a calculated column,
  // the security's own price, a text export and a partial update. Each case builds its own store,
  // because RowDecimals is part of the catalogue.
  tt_test::StructIface sample = Sample();
  tt_test::StructMessage trades{"TRADES", 1, {}, {}, "Trades"};
  // The fixed fields have 4, 2, 0 and 6 decimals. PRICE with 4 becomes a currency column, while
  // RATE with 6 stays a fixed one, as the type checks below show. TRADENO is field 0, PRICE 3 and
  // WAPRICE 7, the numbers the partial update uses.
  trades.output = {
      {"TRADENO", tt_test::kInt, 10, 0, 1},  {"SECBOARD", tt_test::kChar, 4},
      {"SECCODE", tt_test::kChar, 12, 0, 2}, {"PRICE", tt_test::kFixed, 9, 4},
      {"YIELD", tt_test::kFixed, 9, 2},      {"POINTS", tt_test::kFixed, 9, 0},
      {"RATE", tt_test::kFixed, 12, 6},      {"WAPRICE", tt_test::kFloat, 9},
  };
  sample.tables.push_back(trades);
  // TRADENO SECBOARD SECCODE, then PRICE YIELD POINTS RATE WAPRICE as the exchange sends
  // them; a float's point is implied by its security's decimals.
  auto row = [](int number, const char* code, const char* price) {
    std::string code12 = code;
    // Pads the code to its twelve characters; a longer one would be cut.
    code12.resize(12, ' ');
    // Ten digits and the terminating zero.
    char head[11];
    std::snprintf(head, sizeof head, "%010d", number);
    return std::string(head) + "CETS" + code12 + price + "000123450" + "000000015" +
           "000001234560" + "000925300";
  };
  auto block = [](const std::vector<std::string>& rows) {
    std::string out(8, '\0');
    out[4] = char(rows.size());
    for (const std::string& r : rows) {
      out += '\0';
      const uint32_t length = uint32_t(r.size());
      out.append(reinterpret_cast<const char*>(&length), 4);
      out += r;
    }
    return out;
  };
  auto parse = [](TTarvoMessage* message, const std::string& bytes) {
    TJxtBufferCursor cursor(bytes.data(), int64_t(bytes.size()), "test");
    message->ParseData(cursor);
  };

  struct TCase {
    const char* what;
    bool rowDecimals;
    const char* code;  // the security: EURRUB trades in 2 decimals, CNYRUB in 4, NODEC has none
    int decimals;      // those decimals, or -1
    const char* price; // the exchange's text, 4 implied decimals
    const char* priceText;
    const char* lastText; // the security's own LAST (92.5275), RowDecimals on it too; "" skips
    const char* avgText;
    const char* exportText; // PRICE as a text export writes it
  };
  // The same digits show where the decimals come from: 000925300 is 92.53 for EURRUB with
  // RowDecimals but 92.5300 for a security that is not there, where the field's 4 apply. AVGPRICE
  // follows its own Precision in all cases, so 92.5275 becomes 92.528. The export of NODEC gives
  // 92.53, since with no decimals set it falls back on the exporter's two.
  const std::vector<TCase> cases = {
      {"four decimals of the field", false, "EURRUB", 2, "000925275", "92.5275", "92.5275",
       "92.528", "92.5275"},
      {"trailing zeros of the field's decimals", false, "EURRUB", 2, "000925000", "92.5000",
       "92.5275", "92.500", "92.5000"},
      {"the row's security trades in two", true, "EURRUB", 2, "000925300", "92.53", "92.53",
       "92.530", "92.53"},
      {"the row's security trades in four", true, "CNYRUB", 4, "000925275", "92.5275", "92.5275",
       "92.528", "92.5275"},
      {"a security without decimals", true, "NODEC", -1, "000925275", "92.5275", "", "92.528",
       "92.53"},
      {"a security that is not there", true, "NONE", -1, "000925300", "92.5300", "", "92.530",
       "92.53"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A calculated price of the catalogue shows the decimals of its Precision.
    QByteArray catalogue =
        Modify("TRADES", c.rowDecimals
                             ? "<Add Name=\"AVGPRICE\" Type=\"Fixed\" Precision=\"3\" "
                               "Expression=\"PRICE\"/><Field Name=\"PRICE\" RowDecimals=\"True\"/>"
                             : "<Add Name=\"AVGPRICE\" Type=\"Fixed\" Precision=\"3\" "
                               "Expression=\"PRICE\"/>");
    // The mark is set on the security's own LAST too, so that a row of SECURITIES is checked to
    // take the decimals from itself.
    if (c.rowDecimals)
      catalogue.replace("</ModifyTables>", "<Table Name=\"SECURITIES\"><Field Name=\"LAST\" "
                                           "RowDecimals=\"True\"/></Table></ModifyTables>");
    const auto built = Build(catalogue, false, sample);
    ASSERT_EQ(built->error, "");
    TTarvoMessage* secs = built->iface.Tables.FindMessage(QStringLiteral("SECURITIES"));
    // SECBOARD SECCODE DECIMALS LAST: the decimals a security trades in come with its row.
    parse(secs, block({"CETSEURRUB      2000925275", "CETSCNYRUB      4000925275"}));
    // NODEC is inserted directly so that its decimals are null and not a number; TFixed(925275, 4)
    // is the same 92.5275 that the decoded rows carry.
    secs->RvsTable->Insert({Variant(QStringLiteral("CETS")), Variant(QStringLiteral("NODEC")),
                            Variant(), VarFixedCreate(TFixed(925275, 4))});
    TTarvoMessage* message = built->iface.Tables.FindMessage(QStringLiteral("TRADES"));
    parse(message, block({row(1, c.code, c.price)}));
    TRvsTable* table = message->RvsTable;
    TRvsRecord* record = table->Find({Variant(1)});
    ASSERT_NE(record, nullptr);
    const auto text = [](TRvsRecord* r, const char* column) {
      return S(r->Format(QString::fromLatin1(column)));
    };
    EXPECT_EQ(table->Columns()->GetName(QStringLiteral("PRICE"))->DataType(), dtCurrency);
    EXPECT_EQ(text(record, "PRICE"), c.priceText);
    // The remaining columns keep the decimals of their fields in every case: 000123450 with 2 is
    // 1234.50, 000000015 with 0 is 15, and 000001234560 with 6 is 1.234560.
    EXPECT_EQ(text(record, "YIELD"), "1234.50");
    EXPECT_EQ(text(record, "POINTS"), "15");
    EXPECT_EQ(text(record, "AVGPRICE"), c.avgText);
    EXPECT_EQ(table->Columns()->GetName(QStringLiteral("RATE"))->DataType(), dtFixed);
    EXPECT_EQ(text(record, "RATE"), "1.234560");
    // Exports write the column's decimals, or the row's; a row's that are not known are not
    // set, and the export's currency decimals (2 here) stand in.
    {
      TStringList fields;
      fields.Add(QStringLiteral("PRICE"));
      auto exporter = TRvsExporter::Create<TRvsTextExporter>(table->DefaultView(), &fields);
      // Separator and currency decimals are set explicitly, so the expected text does not depend
      // on the machine's locale.
      exporter->FormatSettings.DecimalSeparator = u'.';
      exporter->FormatSettings.CurrencyDecimals = 2;
      QBuffer buffer;
      buffer.open(QIODevice::ReadWrite);
      exporter->SaveToStream(buffer);
      EXPECT_EQ(buffer.data().toStdString(), std::string("PRICE\n") + c.exportText + "\r\n");
    }
    // Only the text is rounded: the stored price is the exchange's.
    EXPECT_TRUE(VarToFixed(record->GetDataN(QStringLiteral("PRICE"))) ==
                TFixed(std::stoll(c.price), 4));
    TRvsRecord* security =
        built->iface.FindSecurity(QStringLiteral("CETS"), QString::fromLatin1(c.code));
    // NONE has no record at all and NODEC has an empty expected text; both are left out here.
    if (security && *c.lastText) {
      EXPECT_EQ(text(security, "LAST"), c.lastText);
    }

    // An update that leaves the board and code out keeps the row's decimals, and its float
    // takes them from the stored row's security.
    std::string update = row(1, c.code, "000925300");
    // The numbers of the fields that the update carries: TRADENO, PRICE and WAPRICE. They are
    // given as a list of chars because the first is a zero byte, at which a string literal would
    // end.
    const std::string fields = {char(0), char(3), char(7)};
    // Cuts the three fields out of a full row. The key is its first 10 characters; the price
    // starts at 10 + 4 + 12 = 26 and is 9 long; a new WAPRICE is appended. The order must be that
    // of the field numbers above.
    update = update.substr(0, 10) + update.substr(26, 9) + "000925400";
    std::string partial(8, '\0');
    partial[4] = 1;
    // A count other than 0 announces a partial row, with that many field numbers ahead of the
    // text. The length covers both: 3 numbers and 28 characters make 31.
    partial += char(fields.size());
    const uint32_t length = uint32_t(fields.size() + update.size());
    partial.append(reinterpret_cast<const char*>(&length), 4);
    partial += fields + update;
    parse(message, partial);
    // The record fetched before the update is read again, so the row was changed in place. Two
    // decimals appear only where RowDecimals is on and the security has 2; in the other cases it
    // is four, either the security's or the field's.
    EXPECT_EQ(text(record, "PRICE"),
              c.rowDecimals && std::string(c.code) == "EURRUB" ? "92.53" : "92.5300");
    const Variant wap = record->GetDataN(QStringLiteral("WAPRICE"));
    // The float needs its security's decimals whether RowDecimals is set or not: 925400 becomes
    // 9254 with 2 decimals and 92.54 with 4. Where they are unknown the point cannot be placed,
    // and the value is null instead of a wrong number.
    if (c.decimals < 0) {
      EXPECT_TRUE(wap.IsNull());
    } else {
      ASSERT_FALSE(wap.IsNull());
      EXPECT_DOUBLE_EQ(wap.AsDouble(), 925400 / std::pow(10.0, c.decimals));
    }
  }
}
