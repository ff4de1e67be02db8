#include "TestTable.h"

#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class TValue : public IRvsComparable {
 public:
  explicit TValue(int value) : value(value) {}
  int CompareWith(IInterface* other) override {
    return value - dynamic_cast<TValue*>(other)->value;
  }
  int value;
};

class RvsRecordTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterFixedVariantType(); }

  void SetUp() override {
    auto* c = table.Columns();
    id = c->Add(QStringLiteral("Id"), dtInteger);
    name = c->Add(QStringLiteral("Name"), dtString);
    name->SetLength(8);
    code = c->Add(QStringLiteral("Code"), dtPooledString);
    price = c->Add(QStringLiteral("Price"), dtFixed);
    object = c->Add(QStringLiteral("Object"), dtCustom);
    when = c->Add(QStringLiteral("When"), dtDateTime);
  }

  // A regular record of the table.
  TRvsRecord* Insert(int key, const char* text, const char* codeText) {
    return table.Records()->Add({key, QString::fromUtf8(text), QString::fromUtf8(codeText),
                                 VarFixedCreate(TFixed(key, 1))});
  }

  TRvsDictionary* Codes() { return code->Vocabulary(); }

  TTestTable table{QStringLiteral("Orders")};
  TRvsColumn* id;
  TRvsColumn* name;
  TRvsColumn* code;
  TRvsColumn* price;
  TRvsColumn* object;
  TRvsColumn* when;
};

TEST_F(RvsRecordTest, ZeroFilledRecordReadsAllNullAndValuesComeBack) {
  auto row = table.NewRow();
  for (int i = 0; i < table.Columns()->Count(); ++i) {
    EXPECT_TRUE(row->GetIsNullI(i)) << i;
    EXPECT_TRUE(row->GetDataI(i).IsNull()) << i;
  }
  auto value = MakeInterface<TValue>(7);
  const TDateTime moment = EncodeDateTime(2025, 3, 4, 10, 11, 12, 0);
  row->SetValues({42, QStringLiteral("Ёлка"), QStringLiteral("USD"), VarFixedCreate(TFixed(125, 2)),
                  Variant(value), moment});
  EXPECT_EQ(row->GetDataN(QStringLiteral("id")).AsInteger(), 42);
  EXPECT_EQ(row->GetDataC(name).AsString(), QStringLiteral("Ёлка"));
  EXPECT_EQ(row->GetDataC(code).AsString(), QStringLiteral("USD"));
  EXPECT_EQ(VarToFixed(row->GetDataC(price)), TFixed(125, 2));
  EXPECT_EQ(row->GetDataC(object).AsInterface().get(), value.get());
  EXPECT_EQ(row->GetDataC(when).AsDateTime(), moment);
  EXPECT_FALSE(row->GetIsNullC(code));

  // Empty leaves a column alone, Null makes it null.
  row->SetValues({Variant(), Null()});
  EXPECT_EQ(row->GetDataC(id).AsInteger(), 42);
  EXPECT_TRUE(row->GetIsNullC(name));
  row->SetNullN(QStringLiteral("Object"));
  EXPECT_EQ(value->RefCount(), 1);
  EXPECT_EQ(ErrorText([&] { row->GetDataN(QStringLiteral("Missing")); }),
            "Item named \"Missing\" not found");
  EXPECT_EQ(ErrorText([&] { row->SetDataC(id, QStringLiteral("twelve")); }),
            "Cannot convert value to column datatype");
  EXPECT_EQ(row->GetDataC(id).AsInteger(), 42);
}

TEST_F(RvsRecordTest, StringsLongerThanTheirCellAreRefused) {
  auto row = table.NewRow();
  row->SetDataC(id, 5);
  row->SetDataC(name, QStringLiteral("12345678"));
  EXPECT_EQ(ErrorText([&] { row->SetDataC(name, QStringLiteral("123456789")); }),
            "Value too big to fit in column Orders.Name");
  EXPECT_EQ(row->GetDataC(name).AsString(), QStringLiteral("12345678"));
  // The terminator stays inside the cell: the next column is untouched.
  const uint8_t* cell = row->Original() + name->DataOffset();
  EXPECT_EQ(cell[2 + 8], 0);
  EXPECT_EQ(name->DataOffset() + name->DataSize(), code->DataOffset());

  TTestTable other(QStringLiteral("Chars"));
  TRvsColumn* chars = other.Columns()->Add(QStringLiteral("C"), dtChars);
  chars->SetLength(3);
  TRvsColumn* after = other.Columns()->Add(QStringLiteral("After"), dtByte);
  TRvsColumn* wide = other.Columns()->Add(QStringLiteral("W"), dtWideString);
  wide->SetLength(2);
  auto r = other.NewRow();
  r->SetDataC(after, 255);
  r->SetDataC(chars, QStringLiteral("abc")); // fills the cell, no terminator
  EXPECT_EQ(r->GetDataC(chars).AsString(), QStringLiteral("abc"));
  EXPECT_EQ(r->GetDataC(after).AsInteger(), 255);
  r->SetDataC(chars, QStringLiteral("x"));
  EXPECT_EQ(r->GetDataC(chars).AsString(), QStringLiteral("x"));
  EXPECT_EQ(ErrorText([&] { r->SetDataC(chars, QStringLiteral("abcd")); }),
            "Value too big to fit in column Chars.C");
  r->SetDataC(wide, QStringLiteral("€$"));
  EXPECT_EQ(r->GetDataC(wide).AsString(), QStringLiteral("€$"));
  EXPECT_EQ(ErrorText([&] { r->SetDataC(wide, QStringLiteral("abc")); }),
            "Value too big to fit in column Chars.W");
}

TEST_F(RvsRecordTest, WriteGuard) {
  TRvsRecord* row = Insert(1, "a", "X");
  EXPECT_EQ(ErrorText([&] { row->SetDataC(id, 2); }), "Record is not in editable state");
  table.EnterStatus(mtsMassive); // a mass load writes committed buffers directly
  row->SetDataC(id, 2);
  table.LeaveStatus();
  EXPECT_EQ(row->GetDataC(id).AsInteger(), 2);

  name->SetReadOnly(true);
  auto detached = table.NewRow();
  EXPECT_EQ(ErrorText([&] { detached->SetDataC(name, QStringLiteral("n")); }),
            "Column \"Name\" is read only");
  row->Edit();
  EXPECT_EQ(ErrorText([&] { row->SetDataC(name, QStringLiteral("n")); }),
            "Column \"Name\" is read only");
  row->Cancel();
  // Defaults may fill a read-only column.
  table.Records()->DeleteAt(0);
  detached.reset();
  name->SetReadOnly(false);
  name->SetDefaultValue(QStringLiteral("dflt"));
  name->SetReadOnly(true);
  auto withDefaults = table.NewRow(true);
  EXPECT_EQ(withDefaults->GetDataC(name).AsString(), QStringLiteral("dflt"));
  EXPECT_EQ(withDefaults->RowState(), rsDetached);
  auto without = table.NewRow(false);
  EXPECT_TRUE(without->GetIsNullC(name));

  TTestTable foreign(QStringLiteral("Other"));
  TRvsColumn* alien = foreign.Columns()->Add(QStringLiteral("Id"), dtInteger);
  EXPECT_EQ(ErrorText([&] { withDefaults->GetDataC(alien); }), "Orders.GetDataP(Other.Id)");
  EXPECT_EQ(ErrorText([&] { withDefaults->SetDataC(alien, 1); }), "Orders.SetDataP(Other.Id)");
  EXPECT_EQ(ErrorText([&] { withDefaults->GetIsNullC(alien); }), "Orders.GetIsNullC(Other.Id)");
  EXPECT_EQ(ErrorText([&] { withDefaults->SetNullC(alien); }), "Orders.SetNullC(Other.Id)");
}

TEST_F(RvsRecordTest, EditPostCancelStatesAndEvents) {
  TRvsRecord* row = Insert(1, "first", "A");
  EXPECT_EQ(row->RowState(), rsRegular);
  EXPECT_EQ(ErrorText([&] { row->GetOldN(QStringLiteral("Name")); }),
            "Invalid operation for record state");
  row->Post();   // nothing to post
  row->Cancel(); // nothing to cancel
  EXPECT_EQ(row->RowState(), rsRegular);

  row->Edit();
  EXPECT_EQ(row->RowState(), rsEditing);
  EXPECT_EQ(ErrorText([&] { row->Edit(); }), "Record is already editable");
  EXPECT_EQ(row->RowState(), rsEditing);
  row->SetDataC(name, QStringLiteral("second"));
  EXPECT_EQ(row->GetDataC(name).AsString(), QStringLiteral("second"));
  EXPECT_EQ(row->GetOldC(name).AsString(), QStringLiteral("first"));
  EXPECT_EQ(row->RowState(), rsEditing);
  row->Cancel();
  EXPECT_EQ(row->GetDataC(name).AsString(), QStringLiteral("first"));
  EXPECT_EQ(row->Proposed(), nullptr);

  table.events.clear();
  table.SetModified(false);
  row->Edit();
  row->SetDataC(name, QStringLiteral("third"));
  row->Post();
  EXPECT_EQ(table.Actions(), "prepareUpdate confirmUpdate");
  EXPECT_EQ(table.events[0].sender, row);
  EXPECT_EQ(row->GetDataC(name).AsString(), QStringLiteral("third"));
  EXPECT_EQ(row->RowState(), rsRegular);
  EXPECT_EQ(row->OldState(), rsRegular);
  EXPECT_TRUE(table.Modified());

  // Without observers only the confirmation is announced.
  table.observers = false;
  table.events.clear();
  row->Edit();
  row->Post();
  EXPECT_EQ(table.Actions(), "confirmUpdate");

  // A listener that refuses the update keeps the edit open.
  table.observers = true;
  table.refuseAction = acPrepareUpdate;
  row->Edit();
  row->SetDataC(name, QStringLiteral("fourth"));
  EXPECT_EQ(ErrorText([&] { row->Post(); }), "refused by a listener");
  EXPECT_EQ(row->RowState(), rsEditing);
  EXPECT_EQ(row->GetOldC(name).AsString(), QStringLiteral("third"));
  table.refuseAction = -1;
  row->Post();
  EXPECT_EQ(row->GetDataC(name).AsString(), QStringLiteral("fourth"));
}

TEST_F(RvsRecordTest, RefusedConfirmationStillReleasesTheFormerBuffer) {
  auto value = MakeInterface<TValue>(1);
  TRvsRecord* row =
      table.Records()->Add({1, QStringLiteral("a"), QStringLiteral("EUR"), Null(), Variant(value)});
  row->Edit();
  row->SetNullC(object);
  table.refuseAction = acConfirmUpdate;
  EXPECT_EQ(ErrorText([&] { row->Post(); }), "refused by a listener");
  table.refuseAction = -1;
  // The update took place; the former committed values are gone with their references.
  EXPECT_EQ(row->RowState(), rsRegular);
  EXPECT_EQ(row->Proposed(), nullptr);
  EXPECT_TRUE(row->GetIsNullC(object));
  EXPECT_EQ(value->RefCount(), 1);
}

TEST_F(RvsRecordTest, ProviderReadsTheCurrentRecord) {
  TRvsProvider* provider = table.Columns()->Provider().get();
  int index = -1;
  EXPECT_TRUE(provider->Contains(QStringLiteral("NAME"), index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(provider->Contains(QStringLiteral("NOPE"), index));
  EXPECT_LT(index, 0);
  EXPECT_TRUE(provider->Evaluate(1).IsNull()); // no current record
  TRvsRecord* row = Insert(9, "nine", "N");
  provider->SetContext(row);
  EXPECT_EQ(provider->Evaluate(1).AsString(), QStringLiteral("nine"));
  provider->SetPosition(nullptr);
}

TEST_F(RvsRecordTest, PostChecksNullsAndTheKey) {
  id->SetAllowNull(false);
  table.keyColumn = id;
  Insert(1, "a", "A");
  TRvsRecord* second = Insert(2, "b", "B");
  second->Edit();
  second->SetNullC(id);
  EXPECT_EQ(ErrorText([&] { second->Post(); }), "Column \"Orders.Id\" cannot contain null");
  second->SetDataC(id, 1);
  EXPECT_EQ(ErrorText([&] { second->Post(); }), "Unique constraint \"PK_Orders\" violated");
  table.SetOptions({mtoSkipPKCheck});
  second->Post();
  EXPECT_EQ(second->RowState(), rsRegular);
}

TEST_F(RvsRecordTest, ReferencesAreCountedAcrossEditPostCancelAndDestroy) {
  auto value = MakeInterface<TValue>(1);
  auto replacement = MakeInterface<TValue>(2);
  TRvsRecord* row =
      table.Records()->Add({1, QStringLiteral("a"), QStringLiteral("EUR"), Null(), Variant(value)});
  EXPECT_EQ(value->RefCount(), 2); // ours and the committed buffer's
  EXPECT_EQ(Codes()->Count(), 1);

  row->Edit(); // the proposed copy holds references too
  EXPECT_EQ(value->RefCount(), 3);
  row->Cancel();
  EXPECT_EQ(value->RefCount(), 2);

  row->Edit();
  row->SetDataC(object, Variant(replacement));
  row->SetDataC(code, QStringLiteral("GBP"));
  EXPECT_EQ(value->RefCount(), 2);
  EXPECT_EQ(replacement->RefCount(), 2);
  EXPECT_EQ(Codes()->Count(), 2);
  row->Post(); // the former committed buffer is released
  EXPECT_EQ(value->RefCount(), 1);
  EXPECT_EQ(replacement->RefCount(), 2);
  EXPECT_EQ(Codes()->Count(), 1);
  EXPECT_NE(Codes()->Find("GBP", 3), nullptr);

  // Shared strings: a second record reuses the item.
  TRvsRecord* twin = table.Records()->Add({2, QStringLiteral("b"), QStringLiteral("GBP")});
  EXPECT_EQ(Codes()->Count(), 1);
  EXPECT_EQ(Codes()->Find("GBP", 3)->RefCount, 2);

  row->Edit();
  row->SetDataC(code, QStringLiteral("JPY"));
  delete row; // destroying an edited record cancels the edit and frees both buffers
  EXPECT_EQ(replacement->RefCount(), 1);
  EXPECT_EQ(table.Records()->Count(), 1);
  EXPECT_EQ(Codes()->Count(), 1);
  EXPECT_EQ(Codes()->Find("GBP", 3)->RefCount, 1);
  twin->Delete();
  EXPECT_EQ(Codes()->Count(), 0);
  EXPECT_EQ(Codes()->Memory(), 8 * Codes()->Size());

  // Copying a value between records adds a reference of its own.
  auto a = table.NewRow();
  auto b = table.NewRow();
  a->SetDataC(object, Variant(value));
  b->CopyValueC(object, a.get(), object);
  EXPECT_EQ(value->RefCount(), 3);
  EXPECT_TRUE(b->SameValueC(object, a.get(), object));
  a.reset();
  b.reset();
  EXPECT_EQ(value->RefCount(), 1);
}

TEST_F(RvsRecordTest, CompareCopyAndSame) {
  auto a = table.NewRow();
  auto b = table.NewRow();
  EXPECT_EQ(a->Compare(id, b.get(), {}), 0); // two nulls
  a->SetDataC(id, 5);
  EXPECT_EQ(a->Compare(id, b.get(), {}), -1); // a null orders after every value
  EXPECT_EQ(b->Compare(id, a.get(), {}), 1);
  b->SetDataC(id, 7);
  EXPECT_LT(a->Compare(id, b.get(), {}), 0);
  a->SetDataC(name, QStringLiteral("ABCD"));
  b->SetDataC(name, QStringLiteral("ab"));
  EXPECT_EQ(a->Compare(name, b.get(), {coPartial, coNoCase}), 0);
  EXPECT_NE(a->Compare(name, b.get(), {coPartial}), 0);
  EXPECT_NE(a->Compare(name, b.get(), {coUseRowID, coNoCase}), 0);

  EXPECT_FALSE(a->SameValueC(id, b.get(), id));
  a->CopyValueC(id, b.get(), id);
  EXPECT_TRUE(a->SameValueC(id, b.get(), id));
  a->SetNullC(name);
  EXPECT_FALSE(a->SameValueC(name, b.get(), name));
  b->CopyValueC(name, a.get(), name);
  EXPECT_TRUE(b->GetIsNullC(name));

  // Between tables and types: through variants.
  TTestTable other(QStringLiteral("Other"));
  TRvsColumn* text = other.Columns()->Add(QStringLiteral("Text"), dtWideString);
  TRvsColumn* chars = other.Columns()->Add(QStringLiteral("Chars"), dtChars);
  chars->SetLength(4);
  auto c = other.NewRow();
  c->CopyValueC(text, a.get(), id);
  EXPECT_EQ(c->GetDataC(text).AsString(), QStringLiteral("7"));
  EXPECT_TRUE(c->SameValueC(text, a.get(), id));
  b->SetDataC(name, QStringLiteral("abc"));
  c->CopyValueC(chars, b.get(), name);
  EXPECT_TRUE(c->SameValueC(chars, b.get(), name)); // 8-bit types compare raw
}

TEST_F(RvsRecordTest, FormatAndOtherAccessors) {
  class TUpper : public IRvsFormat {
   public:
    QString FormatValue(TRvsColumn*, TRvsRecord*, const Variant& value) override {
      return value.AsString().toUpper();
    }
  };
  auto row = table.NewRow();
  EXPECT_EQ(row->Format(name), QString());
  row->SetDataC(name, QStringLiteral("abc"));
  EXPECT_EQ(row->Format(QStringLiteral("Name")), QStringLiteral("abc"));
  name->SetFormatter(MakeInterface<TUpper>());
  EXPECT_EQ(row->Format(1), QStringLiteral("ABC"));

  EXPECT_EQ(ErrorText([&] { row->GetAsRowC(id); }), "Only reference columns can be looked up");

  TRvsRecord* regular = Insert(3, "r", "R");
  table.SetModified(false);
  table.events.clear();
  regular->SetRowFlags({rfHighlight, rfSwapped});
  EXPECT_EQ(regular->RowFlags(), TRvsRecordFlags{rfHighlight}); // rfSwapped is the record's own
  EXPECT_EQ(table.Actions(), "status");
  EXPECT_TRUE(table.Modified());
  regular->SetRowFlags({rfHighlight});
  EXPECT_EQ(table.events.size(), 1u);
}

TEST_F(RvsRecordTest, CalculatedColumns) {
  TTestTable calc(QStringLiteral("Calc"));
  TRvsColumn* a = calc.Columns()->Add(QStringLiteral("A"), dtInteger);
  TRvsColumn* twice = calc.Columns()->Add(QStringLiteral("Twice"), dtInteger);
  twice->SetAttributes(twice->Attributes().Include(caDontStore));
  twice->SetOnGetValue([a](TRvsColumn*, TRvsRecord* row, Variant& value) {
    const Variant v = row->GetDataC(a);
    value = v.IsNull() ? Null() : Variant(v.AsInteger() * 2);
  });
  TRvsColumn* stored = calc.Columns()->Add(QStringLiteral("Plus"), dtInteger);
  stored->SetExpression(QStringLiteral("A + 1"));
  EXPECT_EQ(calc.Columns()->RecordSize(), 4 + 4 + 4); // Twice takes no room

  TRvsRecord* row = calc.Records()->Add({10});
  EXPECT_EQ(row->GetDataC(twice).AsInteger(), 20);
  EXPECT_TRUE(row->GetIsNullC(stored)); // stored calculations run at Post
  row->Edit();
  row->SetDataC(a, 20);
  row->Post();
  EXPECT_EQ(row->GetDataC(stored).AsInteger(), 21);
  EXPECT_EQ(row->Format(twice), QStringLiteral("40"));
  // Raw reads compute the value into the table's scratch.
  const void* data;
  int size;
  ASSERT_TRUE(row->GetDataP(twice, data, size));
  int raw;
  std::memcpy(&raw, data, sizeof(raw));
  EXPECT_EQ(raw, 40);
  EXPECT_EQ(size, 4);
  auto empty = calc.NewRow();
  EXPECT_TRUE(empty->GetIsNullC(twice));
  EXPECT_FALSE(empty->GetDataP(twice, data, size));
  EXPECT_EQ(row->Compare(twice, empty.get(), {}), -1);
}

TEST_F(RvsRecordTest, DeleteAndDestroy) {
  EXPECT_EQ(table.OrphanRows(), 0);
  auto detached = table.NewRow();
  EXPECT_EQ(table.OrphanRows(), 1);
  EXPECT_EQ(ErrorText([&] { detached->Delete(); }), "Record cannot be deleted");
  detached.reset();
  EXPECT_EQ(table.OrphanRows(), 0);

  TRvsRecord* row = Insert(1, "a", "A");
  EXPECT_EQ(table.OrphanRows(), 0);
  row->Edit();
  table.events.clear();
  row->Delete(); // an edited record can go
  EXPECT_EQ(table.Actions(), "prepareDelete confirmDelete");
  EXPECT_EQ(table.Records()->Count(), 0);

  Insert(2, "b", "B");
  table.SetOptions({mtoStaticData});
  EXPECT_EQ(ErrorText([&] { table.Records()->Records(0)->Delete(); }),
            "Not allowed to delete records from mtoStaticData table Orders");
  EXPECT_EQ(ErrorText([&] { table.Records()->DeleteAt(0); }),
            "Not allowed to delete records from mtoStaticData table Orders");
  EXPECT_EQ(table.Records()->Count(), 1); // freed with the table
}

} // namespace
