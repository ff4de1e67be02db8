/*
 * Checks column definitions, both standing alone and inside a table. Lone columns show the
 * defaults of each listed type and the way one attribute changes another, while the table tests
 * add columns and read back the offsets, null bits and record size computed from them. Those
 * numbers hold for a fixed structure, so another test proves that a table with records refuses
 * structural changes. Foreign keys are resolved by table name through a store map shared by the
 * test tables. ErrorText runs a lambda and yields the message of the error it raised, so refusals
 * are compared as text.
 */
#include "TestTable.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <gtest/gtest.h>

namespace {

// Records the updates a column announces, as "prepare/confirm:structural".
class TWatch : public TRvsItem {
 public:
  // The second number is the event's Index, which for an update tells whether the change is
  // structural (1) or not (0).
  std::vector<std::pair<TRvsAction, int>> updates;
  void HandleEvent(const TNotification& event) override {
    // Other announcements are dropped, so the comparison below doesn't depend on them.
    if (event.Action == acPrepareUpdate || event.Action == acConfirmUpdate)
      updates.push_back({event.Action, event.Index});
  }
};

TEST(RvsColumnTest, DefaultsAndSizesOfNewColumns) {
  struct Case {
    TRvsDataType type;
    int length;
    int size;
    int precision;
    int decimals;
  };
  // Text sizes include more than the characters: dtString takes 32 + 3 = 35 bytes and dtWideString
  // 32 * 2 + 4 = 68. A pooled string keeps the same default length of 32, yet its cell is 8 bytes
  // because the text lives outside the record.
  const Case cases[] = {
      {dtString, 32, 35, 0, 0}, {dtWideString, 32, 68, 0, 0}, {dtPooledString, 32, 8, 0, 0},
      {dtChars, 1, 1, 0, 0},    {dtDouble, 0, 8, 15, -1},     {dtFixed, 0, 10, 18, -1},
      {dtInteger, 0, 4, 0, 0},  {dtBoolean, 0, 1, 0, 0},      {dtDate, 0, 4, 0, 0},
      {dtCustom, 0, 8, 0, 0},
  };
  for (const Case& c : cases) {
    // All types share the assertions below, so the trace tells which type failed.
    SCOPED_TRACE(int(c.type));
    TRvsColumn column(QStringLiteral("C"), c.type);
    EXPECT_EQ(column.Length(), c.length);
    EXPECT_EQ(column.DataSize(), c.size);
    EXPECT_EQ(column.Precision(), c.precision);
    EXPECT_EQ(column.Decimals(), c.decimals);
    EXPECT_TRUE(column.AllowNull());
    EXPECT_EQ(column.Visibility(), viRegular);
    EXPECT_EQ(column.LookupHint(), -1);
    EXPECT_EQ(column.AutoIncSeed(), -1);
    EXPECT_EQ(column.AutoIncStep(), 1);
  }
  TRvsColumn currency(QStringLiteral("C"), dtCurrency);
  EXPECT_EQ(currency.Precision(), 18);
  // The expected value comes from the locale at run time; a literal such as 2 would fail where the
  // currency has another number of decimals.
  EXPECT_EQ(currency.Decimals(), FormatSettings::fromLocale().CurrencyDecimals);

  TRvsColumn wide(QStringLiteral("W"), dtWideString);
  wide.SetLength(10);
  // 10 * 2 + 4 = 24 bytes.
  EXPECT_EQ(wide.DataSize(), 24);
  TRvsColumn plain(QStringLiteral("I"), dtInteger);
  plain.SetLength(7); // stored, no size change
  EXPECT_EQ(plain.Length(), 7);
  EXPECT_EQ(plain.DataSize(), 4);
  EXPECT_EQ(plain.DisplayWidth(), 7);
}

TEST(RvsColumnTest, AttributeSideEffects) {
  TWatch watch;
  // The column is on the heap and the watch is on the stack; the owner link serves to receive
  // announcements, and the test frees the column itself.
  auto* column = new TRvsColumn(QStringLiteral("S"), dtString);
  column->SetOwner(&watch);
  // Auto-increment turns a string column into an integer one.
  column->SetAutoIncrement(true);
  EXPECT_EQ(column->DataType(), dtInteger);
  EXPECT_TRUE(column->AutoIncrement());
  EXPECT_TRUE(column->Occurences().Contains(coAutoInc));
  // Leaving the integer type switches auto-increment off again, so the attribute can't outlive a
  // type that suits it.
  column->SetDataType(dtDouble);
  EXPECT_FALSE(column->AutoIncrement());

  // Forgets what the setters above announced, so the comparison starts from here.
  watch.updates.clear();
  column->SetReadOnly(true);
  column->SetCaseSensitive(false);
  column->SetCaseSensitive(false); // unchanged: no notice
  // Two real changes give two pairs: read-only is not structural (0), case sensitivity is (1). The
  // repeated SetCaseSensitive adds no third pair.
  const std::vector<std::pair<TRvsAction, int>> expected = {
      {acPrepareUpdate, 0}, {acConfirmUpdate, 0}, {acPrepareUpdate, 1}, {acConfirmUpdate, 1}};
  EXPECT_EQ(watch.updates, expected);
  EXPECT_TRUE(column->Occurences().Contains(coCaseless));

  // An expression or a handler makes a column calculated and writable.
  column->SetExpression(QStringLiteral("1+1"));
  EXPECT_TRUE(column->Calculated());
  // The read-only flag set earlier in this test has been cleared by the expression.
  EXPECT_FALSE(column->ReadOnly());
  column->SetOnGetValue([](TRvsColumn*, TRvsRecord*, Variant& v) { v = 1; });
  // The expression goes first while the handler is still there; calculated ends when both are
  // gone.
  column->SetExpression(QString());
  EXPECT_TRUE(column->Calculated()); // the handler keeps it calculated
  column->SetOnGetValue(nullptr);
  EXPECT_FALSE(column->Calculated());

  // The two attributes exclude each other with the virtual key winning, so both orders of setting
  // them are tried.
  column->SetVirtualKey(true);
  column->SetLazyLookup(true); // ignored on a virtual key
  EXPECT_FALSE(column->LazyLookup());
  column->SetVirtualKey(false);
  column->SetLazyLookup(true);
  column->SetVirtualKey(true); // clears the lazy lookup
  EXPECT_FALSE(column->LazyLookup());

  column->SetDisplayMask(QStringLiteral("  #,##0.00 \t"));
  // Blanks and tabs are trimmed at both ends; the mask itself is kept as given.
  EXPECT_EQ(column->DisplayMask(), QStringLiteral("#,##0.00"));
  // Until a label is set, the column's name stands in for it.
  EXPECT_EQ(column->DisplayLabel(), QStringLiteral("S"));
  column->SetDisplayLabel(QStringLiteral("Label"));
  EXPECT_EQ(column->DisplayLabel(), QStringLiteral("Label"));
  // The column is dtDouble by now, and the type is refused even though the object passed is null.
  EXPECT_EQ(ErrorText([&] { column->SetCustomData(nullptr); }), "Unsupported datatype!!!");
  column->SetOwner(nullptr);
  delete column;
}

// Traces a record byte by byte: null word 0-3, Flag 4, Name 5-39, Price 40-49, Code 50-57, which
// makes 58 bytes. Calc is calculated and not stored, so it takes neither bytes nor a null bit.
TEST(RvsColumnListTest, LayoutPutsNullWordsFirstAndCellsInOrder) {
  TTestTable table(QStringLiteral("T"));
  TRvsTableColumnList* columns = table.Columns();
  TRvsColumn* flag = columns->Add(QStringLiteral("Flag"), dtBoolean);
  TRvsColumn* name = columns->Add(QStringLiteral("Name"), dtString);
  TRvsColumn* price = columns->Add(QStringLiteral("Price"), dtFixed);
  TRvsColumn* calc = columns->Add(QStringLiteral("Calc"), dtInteger);
  calc->SetAttributes(calc->Attributes().Include(caDontStore));
  calc->SetExpression(QStringLiteral("1"));
  TRvsColumn* pooled = columns->Add(QStringLiteral("Code"), dtPooledString);

  EXPECT_EQ(columns->NullOffset(), 0);
  // Four stored columns need four bits, and null bits come in words of 4 bytes.
  EXPECT_EQ(columns->NullBytes(), 4);
  EXPECT_EQ(flag->DataOffset(), 4);
  EXPECT_EQ(name->DataOffset(), 5);
  EXPECT_EQ(price->DataOffset(), 40);
  EXPECT_EQ(calc->ActualSize(), 0);
  EXPECT_EQ(calc->NullMask(), 0u);
  EXPECT_EQ(pooled->DataOffset(), 50);
  EXPECT_EQ(columns->RecordSize(), 58);
  // Code is the fifth column but the fourth stored one, hence bit 3; a null bit can't be derived
  // from the column index.
  EXPECT_EQ(pooled->NullMask(), 1u << 3);
  // Columns whose cells refer to something outside the record are listed apart; here that is the
  // pooled string alone.
  EXPECT_EQ(columns->ReferenceColumns(), std::vector<TRvsColumn*>{pooled});
  EXPECT_EQ(flag->Table(), &table);

  // Names are found ignoring ASCII case, also after a rename.
  EXPECT_EQ(columns->FindColumn(QStringLiteral("price")), price);
  // The index still counts the unstored Calc.
  EXPECT_EQ(columns->IndexOfName(QStringLiteral("CODE")), 4);
  name->SetName(QStringLiteral("Title"));
  // The old name must be gone from the look-up, or a renamed column could be found twice.
  EXPECT_EQ(columns->FindColumn(QStringLiteral("name")), nullptr);
  EXPECT_EQ((*columns)[QStringLiteral("title")], name);
  EXPECT_EQ(ErrorText([&] { columns->GetName(QStringLiteral("Nope")); }),
            "Item named \"Nope\" not found");
  EXPECT_EQ(ErrorText([&] { columns->Add(QStringLiteral("flag"), dtInteger); }),
            "Duplicate item name \"flag\"");
  EXPECT_EQ(ErrorText([&] { columns->Add(QStringLiteral("Internal"), dtInternal); }),
            "Cannot explicitly create columns of internal type");

  // Thirty-three stored columns take two null words.
  for (int i = 0; i < 29; ++i)
    columns->Add(QStringLiteral("X%1").arg(i), dtByte);
  // 4 + 29 = 33 stored columns, one more than the 32 bits of a word, so the null area grows to 8
  // bytes.
  EXPECT_EQ(columns->NullBytes(), 8);
  // Index 33 is the last column and, as Calc has no bit, the 33rd stored one: the first bit of the
  // second word, which starts at byte 4.
  EXPECT_EQ(columns->Items(33)->NullOffset(), 4);
  EXPECT_EQ(columns->Items(33)->NullMask(), 1u << 0);
  // The second null word pushes all cells 4 bytes up, so offsets must be read again after a column
  // is added.
  EXPECT_EQ(flag->DataOffset(), 8);

  // Removing a column renumbers the others; 32 stored columns fit one null word again.
  columns->Remove(name);
  EXPECT_EQ(price->Index(), 1);
  EXPECT_EQ(columns->NullBytes(), 4);
  // With Name gone, Price follows directly on the one-byte Flag at 4.
  EXPECT_EQ(price->DataOffset(), 5);
}

// Stored records are laid out by the current offsets, so adding, removing, resizing or retyping a
// column is refused while one exists.
TEST(RvsColumnListTest, StructureIsFixedWhileTheTableHasRecords) {
  TTestTable table(QStringLiteral("Orders"));
  TRvsColumn* id = table.Columns()->Add(QStringLiteral("Id"), dtInteger);
  TRvsColumn* text = table.Columns()->Add(QStringLiteral("Text"), dtString);
  table.Records()->Add({1, QStringLiteral("a")});
  const std::string refused = "Cannot change structure for non-empty table \"Orders\"";
  EXPECT_EQ(ErrorText([&] { table.Columns()->Add(QStringLiteral("More"), dtInteger); }), refused);
  EXPECT_EQ(ErrorText([&] { text->SetLength(64); }), refused);
  // The refused setter has left the former length in place.
  EXPECT_EQ(text->Length(), 32);
  EXPECT_EQ(ErrorText([&] { id->SetDataType(dtInt64); }), refused);
  EXPECT_EQ(ErrorText([&] { table.Columns()->Remove(text); }), refused);
  id->SetDisplayLabel(QStringLiteral("Number")); // not structural
  EXPECT_EQ(table.Columns()->Count(), 2);
  // A detached record pins the layout too.
  table.Records()->DeleteAt(0);
  // The list is empty now, but this record still uses the layout.
  auto row = table.NewRow();
  EXPECT_EQ(ErrorText([&] { text->SetLength(64); }), refused);
  row.reset();
  text->SetLength(64);
  // Null word, integer, and a text cell of 64 + 3 = 67 bytes.
  EXPECT_EQ(table.Columns()->RecordSize(), 4 + 4 + 67);
}

TEST(RvsColumnTest, ForeignKeysMatchTypes) {
  // Declared before the tables and so destroyed after them, as detail keeps a pointer to it.
  std::map<QString, TRvsCustomTable*> store;
  TTestTable master(QStringLiteral("Codes"));
  TTestTable detail(QStringLiteral("Trades"));
  store[master.Name()] = &master;
  detail.store = &store;
  master.Columns()->Add(QStringLiteral("Code"), dtPooledString);
  master.Columns()->Add(QStringLiteral("Num"), dtInt64);
  // Types needn't be identical: dtChars may refer to a pooled string. Integers of different width
  // don't match, as Num shows below.
  TRvsColumn* chars = detail.Columns()->Add(QStringLiteral("Code"), dtChars);
  chars->ForeignKey(QStringLiteral("Codes"), QStringLiteral("Code"));
  EXPECT_TRUE(chars->IsForeignKey());
  EXPECT_EQ(chars->MasterTable(), &master);
  EXPECT_EQ(chars->MasterField(), master.Columns()->Items(0));

  TRvsColumn* number = detail.Columns()->Add(QStringLiteral("Num"), dtInteger);
  EXPECT_EQ(ErrorText([&] { number->ForeignKey(QStringLiteral("Codes"), QStringLiteral("Num")); }),
            "Trades.Num datatype doesn`t match Codes.Num");
  EXPECT_EQ(ErrorText([&] { number->ForeignKey(QStringLiteral("Codes"), QStringLiteral("Nope")); }),
            "Item named \"Nope\" not found");
  // This overload is given no type; the column takes it from the master field, dtInt64.
  TRvsColumn* added =
      detail.Columns()->Add(QStringLiteral("Num2"), QStringLiteral("Codes"), QStringLiteral("Num"));
  EXPECT_EQ(added->DataType(), dtInt64);
  EXPECT_TRUE(added->IsForeignKey());

  // This table has no store, so a master can't be looked up by name.
  TTestTable alone(QStringLiteral("Alone"));
  TRvsColumn* lonely = alone.Columns()->Add(QStringLiteral("X"), dtInteger);
  EXPECT_EQ(ErrorText([&] { lonely->ForeignKey(QStringLiteral("Codes"), QStringLiteral("Num")); }),
            "Table Alone should be a part of a Store");

  // A lookup filter must compile over the master table's columns.
  EXPECT_NE(ErrorText([&] { chars->SetLookupFilter(QStringLiteral("Num >")); }), tt_test::kNoError);
  // The refused filter was not kept.
  EXPECT_TRUE(chars->LookupFilter().isEmpty());
  chars->SetLookupFilter(QStringLiteral("Num > 1"));
  EXPECT_EQ(chars->LookupFilter(), QStringLiteral("Num > 1"));
}

class TShownValue : public IRvsCustomData {
 public:
  // Ignores the value, so the text proves that the column asked this object.
  QString FormatValue(IInterface*) override { return QStringLiteral("shown"); }
};

TEST(RvsColumnTest, FormatValue) {
  RegisterFixedVariantType();
  TRvsColumn flag(QStringLiteral("F"), dtBoolean);
  EXPECT_EQ(flag.FormatValue(true, nullptr), QStringLiteral("True"));
  // Null gives an empty text, not the text of false.
  EXPECT_EQ(flag.FormatValue(Null(), nullptr), QString());
  TRvsColumn custom(QStringLiteral("C"), dtCustom);
  auto object = MakeInterface<TShownValue>();
  // Without custom data the column has nothing to format the object with and shows a placeholder.
  EXPECT_EQ(custom.FormatValue(Variant(object), nullptr), QStringLiteral("<custom>"));
  custom.SetCustomData(object);
  EXPECT_TRUE(custom.Occurences().Contains(coCustomData));
  EXPECT_EQ(custom.FormatValue(Variant(object), nullptr), QStringLiteral("shown"));
  TRvsColumn text(QStringLiteral("S"), dtString);
  EXPECT_EQ(text.FormatValue(QStringLiteral("abc"), nullptr), QStringLiteral("abc"));
}

} // namespace
