/*
 * Checks single records: reading and writing cells, editing, and the references that cells hold. A
 * record starts detached or is added to its table as regular; Edit makes a proposed copy, Post
 * turns it into the committed one and Cancel drops it. Committed and proposed buffers each hold
 * their own references to pooled strings and objects, so many tests compare reference counts after
 * each step. The fixture's table has one column for each kind of storage of interest and can
 * refuse an event on request.
 */
#include "TestTable.h"

#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class TValue : public IRvsComparable {
 public:
  explicit TValue(int value) : value(value) {}
  // The other object must be a TValue too. Subtraction gives the sign, and the values used here
  // are too small to overflow.
  int CompareWith(IInterface* other) override {
    return value - dynamic_cast<TValue*>(other)->value;
  }
  int value;
};

class RvsRecordTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, as the records are filled with values from
  // VarFixedCreate.
  static void SetUpTestSuite() { RegisterFixedVariantType(); }

  void SetUp() override {
    auto* c = fTable.Columns();
    fId = c->Add(QStringLiteral("Id"), dtInteger);
    fName = c->Add(QStringLiteral("Name"), dtString);
    // The cell now takes 8 + 3 = 11 bytes.
    fName->SetLength(8);
    fCode = c->Add(QStringLiteral("Code"), dtPooledString);
    fPrice = c->Add(QStringLiteral("Price"), dtFixed);
    fObject = c->Add(QStringLiteral("Object"), dtCustom);
    fWhen = c->Add(QStringLiteral("When"), dtDateTime);
  }

  // A regular record of the table.
  TRvsRecord* Insert(int key, const char* text, const char* codeText) {
    return fTable.Records()->Add({key, QString::fromUtf8(text), QString::fromUtf8(codeText),
                                  VarFixedCreate(TFixed(key, 1))});
  }

  // The dictionary behind Code, whose count shows when a shared text has really gone.
  TRvsDictionary* Codes() { return fCode->Vocabulary(); }

  TTestTable fTable{QStringLiteral("Orders")};
  TRvsColumn* fId;
  TRvsColumn* fName;
  TRvsColumn* fCode;
  TRvsColumn* fPrice;
  TRvsColumn* fObject;
  TRvsColumn* fWhen;
};

TEST_F(RvsRecordTest, ZeroFilledRecordReadsAllNullAndValuesComeBack) {
  auto row = fTable.NewRow();
  for (int i = 0; i < fTable.Columns()->Count(); ++i) {
    EXPECT_TRUE(row->GetIsNullI(i)) << i;
    EXPECT_TRUE(row->GetDataI(i).IsNull()) << i;
  }
  auto value = MakeInterface<TValue>(7);
  const TDateTime moment = EncodeDateTime(2025, 3, 4, 10, 11, 12, 0);
  // Values go to the columns by position.
  row->SetValues({42, QStringLiteral("Ёлка"), QStringLiteral("USD"), VarFixedCreate(TFixed(125, 2)),
                  Variant(value), moment});
  EXPECT_EQ(row->GetDataN(QStringLiteral("id")).AsInteger(), 42);
  EXPECT_EQ(row->GetDataC(fName).AsString(), QStringLiteral("Ёлка"));
  EXPECT_EQ(row->GetDataC(fCode).AsString(), QStringLiteral("USD"));
  EXPECT_EQ(VarToFixed(row->GetDataC(fPrice)), TFixed(125, 2));
  // The same object comes back, not a copy.
  EXPECT_EQ(row->GetDataC(fObject).AsInterface().get(), value.get());
  EXPECT_EQ(row->GetDataC(fWhen).AsDateTime(), moment);
  EXPECT_FALSE(row->GetIsNullC(fCode));

  // Empty leaves a column alone, Null makes it null.
  row->SetValues({Variant(), Null()});
  EXPECT_EQ(row->GetDataC(fId).AsInteger(), 42);
  EXPECT_TRUE(row->GetIsNullC(fName));
  row->SetNullN(QStringLiteral("Object"));
  // Nulling the cell gave up its reference, leaving the test's own.
  EXPECT_EQ(value->RefCount(), 1);
  EXPECT_EQ(ErrorText([&] { row->GetDataN(QStringLiteral("Missing")); }),
            "Item named \"Missing\" not found");
  EXPECT_EQ(ErrorText([&] { row->SetDataC(fId, QStringLiteral("twelve")); }),
            "Cannot convert value to column datatype");
  // The failed conversion has not touched the old value.
  EXPECT_EQ(row->GetDataC(fId).AsInteger(), 42);
}

TEST_F(RvsRecordTest, StringsLongerThanTheirCellAreRefused) {
  auto row = fTable.NewRow();
  row->SetDataC(fId, 5);
  row->SetDataC(fName, QStringLiteral("12345678"));
  EXPECT_EQ(ErrorText([&] { row->SetDataC(fName, QStringLiteral("123456789")); }),
            "Value too big to fit in column Orders.Name");
  EXPECT_EQ(row->GetDataC(fName).AsString(), QStringLiteral("12345678"));
  // The terminator stays inside the cell: the next column is untouched.
  const uint8_t* cell = row->Original() + fName->DataOffset();
  // The text starts after 2 bytes, so eight characters fill bytes 2 to 9 and the terminator lands
  // on byte 10, the last of the 11.
  EXPECT_EQ(cell[2 + 8], 0);
  EXPECT_EQ(fName->DataOffset() + fName->DataSize(), fCode->DataOffset());

  TTestTable other(QStringLiteral("Chars"));
  TRvsColumn* chars = other.Columns()->Add(QStringLiteral("C"), dtChars);
  chars->SetLength(3);
  TRvsColumn* after = other.Columns()->Add(QStringLiteral("After"), dtByte);
  TRvsColumn* wide = other.Columns()->Add(QStringLiteral("W"), dtWideString);
  wide->SetLength(2);
  auto r = other.NewRow();
  // This byte follows directly on the 3-byte cell, so a terminator written past the end would turn
  // 255 into 0.
  r->SetDataC(after, 255);
  r->SetDataC(chars, QStringLiteral("abc")); // fills the cell, no terminator
  EXPECT_EQ(r->GetDataC(chars).AsString(), QStringLiteral("abc"));
  EXPECT_EQ(r->GetDataC(after).AsInteger(), 255);
  r->SetDataC(chars, QStringLiteral("x"));
  // The shorter text must not show what is left of abc.
  EXPECT_EQ(r->GetDataC(chars).AsString(), QStringLiteral("x"));
  EXPECT_EQ(ErrorText([&] { r->SetDataC(chars, QStringLiteral("abcd")); }),
            "Value too big to fit in column Chars.C");
  // The length counts characters, not bytes: the euro sign takes one of the two places.
  r->SetDataC(wide, QStringLiteral("€$"));
  EXPECT_EQ(r->GetDataC(wide).AsString(), QStringLiteral("€$"));
  EXPECT_EQ(ErrorText([&] { r->SetDataC(wide, QStringLiteral("abc")); }),
            "Value too big to fit in column Chars.W");
}

TEST_F(RvsRecordTest, WriteGuard) {
  TRvsRecord* row = Insert(1, "a", "X");
  // A regular record has to be opened with Edit before it can be written.
  EXPECT_EQ(ErrorText([&] { row->SetDataC(fId, 2); }), "Record is not in editable state");
  fTable.EnterStatus(mtsMassive); // a mass load writes committed buffers directly
  row->SetDataC(fId, 2);
  fTable.LeaveStatus();
  EXPECT_EQ(row->GetDataC(fId).AsInteger(), 2);

  fName->SetReadOnly(true);
  // Read-only holds for detached records as well as for edited ones.
  auto detached = fTable.NewRow();
  EXPECT_EQ(ErrorText([&] { detached->SetDataC(fName, QStringLiteral("n")); }),
            "Column \"Name\" is read only");
  row->Edit();
  EXPECT_EQ(ErrorText([&] { row->SetDataC(fName, QStringLiteral("n")); }),
            "Column \"Name\" is read only");
  row->Cancel();
  // Defaults may fill a read-only column.
  fTable.Records()->DeleteAt(0);
  detached.reset();
  fName->SetReadOnly(false);
  fName->SetDefaultValue(QStringLiteral("dflt"));
  fName->SetReadOnly(true);
  // The argument asks for the defaults; the record stays detached either way.
  auto withDefaults = fTable.NewRow(true);
  EXPECT_EQ(withDefaults->GetDataC(fName).AsString(), QStringLiteral("dflt"));
  EXPECT_EQ(withDefaults->RowState(), rsDetached);
  auto without = fTable.NewRow(false);
  EXPECT_TRUE(without->GetIsNullC(fName));

  TTestTable foreign(QStringLiteral("Other"));
  // Has the same name and type as the Id of Orders, so a check by name would let it through. The
  // messages give the record's table first, then the foreign column.
  TRvsColumn* alien = foreign.Columns()->Add(QStringLiteral("Id"), dtInteger);
  EXPECT_EQ(ErrorText([&] { withDefaults->GetDataC(alien); }), "Orders.GetDataP(Other.Id)");
  EXPECT_EQ(ErrorText([&] { withDefaults->SetDataC(alien, 1); }), "Orders.SetDataP(Other.Id)");
  EXPECT_EQ(ErrorText([&] { withDefaults->GetIsNullC(alien); }), "Orders.GetIsNullC(Other.Id)");
  EXPECT_EQ(ErrorText([&] { withDefaults->SetNullC(alien); }), "Orders.SetNullC(Other.Id)");
}

TEST_F(RvsRecordTest, EditPostCancelStatesAndEvents) {
  TRvsRecord* row = Insert(1, "first", "A");
  EXPECT_EQ(row->RowState(), rsRegular);
  // Old values exist during an edit; without one the request is an error.
  EXPECT_EQ(ErrorText([&] { row->GetOldN(QStringLiteral("Name")); }),
            "Invalid operation for record state");
  row->Post();   // nothing to post
  row->Cancel(); // nothing to cancel
  EXPECT_EQ(row->RowState(), rsRegular);

  row->Edit();
  EXPECT_EQ(row->RowState(), rsEditing);
  EXPECT_EQ(ErrorText([&] { row->Edit(); }), "Record is already editable");
  EXPECT_EQ(row->RowState(), rsEditing);
  row->SetDataC(fName, QStringLiteral("second"));
  EXPECT_EQ(row->GetDataC(fName).AsString(), QStringLiteral("second"));
  // Reads give the proposed values during an edit, while GetOldC still reaches the committed ones.
  EXPECT_EQ(row->GetOldC(fName).AsString(), QStringLiteral("first"));
  EXPECT_EQ(row->RowState(), rsEditing);
  row->Cancel();
  EXPECT_EQ(row->GetDataC(fName).AsString(), QStringLiteral("first"));
  // Cancel has freed the proposed buffer.
  EXPECT_EQ(row->Proposed(), nullptr);

  fTable.events.clear();
  // Cleared so that the check below shows that Post sets it.
  fTable.SetModified(false);
  row->Edit();
  row->SetDataC(fName, QStringLiteral("third"));
  row->Post();
  EXPECT_EQ(fTable.Actions(), "prepareUpdate confirmUpdate");
  EXPECT_EQ(fTable.events[0].sender, row);
  EXPECT_EQ(row->GetDataC(fName).AsString(), QStringLiteral("third"));
  EXPECT_EQ(row->RowState(), rsRegular);
  EXPECT_EQ(row->OldState(), rsRegular);
  EXPECT_TRUE(fTable.Modified());

  // Without observers only the confirmation is announced.
  fTable.observers = false;
  fTable.events.clear();
  row->Edit();
  row->Post();
  EXPECT_EQ(fTable.Actions(), "confirmUpdate");

  // A listener that refuses the update keeps the edit open.
  fTable.observers = true;
  fTable.refuseAction = acPrepareUpdate;
  row->Edit();
  row->SetDataC(fName, QStringLiteral("fourth"));
  // The refusal comes before the buffers are exchanged, so the proposed values survive and a
  // second Post can succeed.
  EXPECT_EQ(ErrorText([&] { row->Post(); }), "refused by a listener");
  EXPECT_EQ(row->RowState(), rsEditing);
  EXPECT_EQ(row->GetOldC(fName).AsString(), QStringLiteral("third"));
  fTable.refuseAction = -1;
  row->Post();
  EXPECT_EQ(row->GetDataC(fName).AsString(), QStringLiteral("fourth"));
}

// A confirm event comes when the change is already made, so throwing there can't undo it. The
// object's count goes from 2 to 3 at Edit, to 2 at SetNullC and to 1 when Post frees the former
// buffer, in spite of the error.
TEST_F(RvsRecordTest, RefusedConfirmationStillReleasesTheFormerBuffer) {
  auto value = MakeInterface<TValue>(1);
  TRvsRecord* row = fTable.Records()->Add(
      {1, QStringLiteral("a"), QStringLiteral("EUR"), Null(), Variant(value)});
  row->Edit();
  row->SetNullC(fObject);
  fTable.refuseAction = acConfirmUpdate;
  EXPECT_EQ(ErrorText([&] { row->Post(); }), "refused by a listener");
  fTable.refuseAction = -1;
  // The update took place; the former committed values are gone with their references.
  EXPECT_EQ(row->RowState(), rsRegular);
  EXPECT_EQ(row->Proposed(), nullptr);
  EXPECT_TRUE(row->GetIsNullC(fObject));
  EXPECT_EQ(value->RefCount(), 1);
}

TEST_F(RvsRecordTest, ProviderReadsTheCurrentRecord) {
  TRvsProvider* provider = fTable.Columns()->Provider().get();
  int index = -1;
  EXPECT_TRUE(provider->Contains(QStringLiteral("NAME"), index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(provider->Contains(QStringLiteral("NOPE"), index));
  // A missing name gives a negative index besides the false result.
  EXPECT_LT(index, 0);
  // Without a current record the provider answers null and doesn't fail.
  EXPECT_TRUE(provider->Evaluate(1).IsNull()); // no current record
  TRvsRecord* row = Insert(9, "nine", "N");
  provider->SetContext(row);
  EXPECT_EQ(provider->Evaluate(1).AsString(), QStringLiteral("nine"));
  provider->SetPosition(nullptr);
}

TEST_F(RvsRecordTest, PostChecksNullsAndTheKey) {
  fId->SetAllowNull(false);
  fTable.keyColumn = fId;
  Insert(1, "a", "A");
  TRvsRecord* second = Insert(2, "b", "B");
  second->Edit();
  // The null is accepted during the edit; Post is what checks it.
  second->SetNullC(fId);
  EXPECT_EQ(ErrorText([&] { second->Post(); }), "Column \"Orders.Id\" cannot contain null");
  // The failed Post left the edit open, so the value can be corrected without another Edit.
  second->SetDataC(fId, 1);
  EXPECT_EQ(ErrorText([&] { second->Post(); }), "Unique constraint \"PK_Orders\" violated");
  // With the check skipped, two records now share the key 1.
  fTable.SetOptions({mtoSkipPKCheck});
  second->Post();
  EXPECT_EQ(second->RowState(), rsRegular);
}

TEST_F(RvsRecordTest, ReferencesAreCountedAcrossEditPostCancelAndDestroy) {
  auto value = MakeInterface<TValue>(1);
  auto replacement = MakeInterface<TValue>(2);
  TRvsRecord* row = fTable.Records()->Add(
      {1, QStringLiteral("a"), QStringLiteral("EUR"), Null(), Variant(value)});
  EXPECT_EQ(value->RefCount(), 2); // ours and the committed buffer's
  EXPECT_EQ(Codes()->Count(), 1);

  row->Edit(); // the proposed copy holds references too
  // The test, the committed buffer and the proposed copy each hold one.
  EXPECT_EQ(value->RefCount(), 3);
  row->Cancel();
  EXPECT_EQ(value->RefCount(), 2);

  row->Edit();
  row->SetDataC(fObject, Variant(replacement));
  row->SetDataC(fCode, QStringLiteral("GBP"));
  // The proposed copy gave up its reference when it took the replacement; the committed buffer
  // still has its own.
  EXPECT_EQ(value->RefCount(), 2);
  EXPECT_EQ(replacement->RefCount(), 2);
  // EUR is held by the committed buffer, GBP by the proposed one.
  EXPECT_EQ(Codes()->Count(), 2);
  row->Post(); // the former committed buffer is released
  EXPECT_EQ(value->RefCount(), 1);
  EXPECT_EQ(replacement->RefCount(), 2);
  // EUR left the dictionary together with the former buffer.
  EXPECT_EQ(Codes()->Count(), 1);
  EXPECT_NE(Codes()->Find("GBP", 3), nullptr);

  // Shared strings: a second record reuses the item.
  TRvsRecord* twin = fTable.Records()->Add({2, QStringLiteral("b"), QStringLiteral("GBP")});
  EXPECT_EQ(Codes()->Count(), 1);
  EXPECT_EQ(Codes()->Find("GBP", 3)->RefCount, 2);

  row->Edit();
  // At this point the row holds GBP in its committed buffer and JPY in the proposed one.
  row->SetDataC(fCode, QStringLiteral("JPY"));
  delete row; // destroying an edited record cancels the edit and frees both buffers
  EXPECT_EQ(replacement->RefCount(), 1);
  EXPECT_EQ(fTable.Records()->Count(), 1);
  EXPECT_EQ(Codes()->Count(), 1);
  // JPY has gone and GBP has lost one of its two references; the twin holds the other.
  EXPECT_EQ(Codes()->Find("GBP", 3)->RefCount, 1);
  twin->Delete();
  EXPECT_EQ(Codes()->Count(), 0);
  // What is left is the bucket array, 8 bytes for each bucket.
  EXPECT_EQ(Codes()->Memory(), 8 * Codes()->Size());

  // Copying a value between records adds a reference of its own.
  auto a = fTable.NewRow();
  auto b = fTable.NewRow();
  a->SetDataC(fObject, Variant(value));
  b->CopyValueC(fObject, a.get(), fObject);
  // The test, a and b each hold one.
  EXPECT_EQ(value->RefCount(), 3);
  EXPECT_TRUE(b->SameValueC(fObject, a.get(), fObject));
  a.reset();
  b.reset();
  EXPECT_EQ(value->RefCount(), 1);
}

TEST_F(RvsRecordTest, CompareCopyAndSame) {
  auto a = fTable.NewRow();
  auto b = fTable.NewRow();
  // Two nulls count as equal.
  EXPECT_EQ(a->Compare(fId, b.get(), {}), 0); // two nulls
  a->SetDataC(fId, 5);
  EXPECT_EQ(a->Compare(fId, b.get(), {}), -1); // a null orders after every value
  EXPECT_EQ(b->Compare(fId, a.get(), {}), 1);
  b->SetDataC(fId, 7);
  EXPECT_LT(a->Compare(fId, b.get(), {}), 0);
  a->SetDataC(fName, QStringLiteral("ABCD"));
  b->SetDataC(fName, QStringLiteral("ab"));
  // Partial comparison looks at just the first two characters, the length of ab, so AB and ab
  // match when case is ignored.
  EXPECT_EQ(a->Compare(fName, b.get(), {coPartial, coNoCase}), 0);
  EXPECT_NE(a->Compare(fName, b.get(), {coPartial}), 0);
  // Without coPartial the whole texts are compared, and ABCD is longer than ab.
  EXPECT_NE(a->Compare(fName, b.get(), {coUseRowID, coNoCase}), 0);

  EXPECT_FALSE(a->SameValueC(fId, b.get(), fId));
  a->CopyValueC(fId, b.get(), fId);
  EXPECT_TRUE(a->SameValueC(fId, b.get(), fId));
  a->SetNullC(fName);
  EXPECT_FALSE(a->SameValueC(fName, b.get(), fName));
  // Copying a null makes the target null and doesn't leave the old text.
  b->CopyValueC(fName, a.get(), fName);
  EXPECT_TRUE(b->GetIsNullC(fName));

  // Between tables and types: through variants.
  TTestTable other(QStringLiteral("Other"));
  TRvsColumn* text = other.Columns()->Add(QStringLiteral("Text"), dtWideString);
  TRvsColumn* chars = other.Columns()->Add(QStringLiteral("Chars"), dtChars);
  chars->SetLength(4);
  auto c = other.NewRow();
  c->CopyValueC(text, a.get(), fId);
  // The integer 7, copied into a from b above, arrives as text.
  EXPECT_EQ(c->GetDataC(text).AsString(), QStringLiteral("7"));
  EXPECT_TRUE(c->SameValueC(text, a.get(), fId));
  b->SetDataC(fName, QStringLiteral("abc"));
  c->CopyValueC(chars, b.get(), fName);
  EXPECT_TRUE(c->SameValueC(chars, b.get(), fName)); // 8-bit types compare raw
}

TEST_F(RvsRecordTest, FormatAndOtherAccessors) {
  class TUpper : public IRvsFormat {
   public:
    QString FormatValue(TRvsColumn*, TRvsRecord*, const Variant& value) override {
      return value.AsString().toUpper();
    }
  };
  auto row = fTable.NewRow();
  // The column is still null, which formats as an empty text.
  EXPECT_EQ(row->Format(fName), QString());
  row->SetDataC(fName, QStringLiteral("abc"));
  EXPECT_EQ(row->Format(QStringLiteral("Name")), QStringLiteral("abc"));
  fName->SetFormatter(MakeInterface<TUpper>());
  // The formatter takes over from the column's own formatting.
  EXPECT_EQ(row->Format(1), QStringLiteral("ABC"));

  // Id is a plain integer column that refers to no other table.
  EXPECT_EQ(ErrorText([&] { row->GetAsRowC(fId); }), "Only reference columns can be looked up");

  TRvsRecord* regular = Insert(3, "r", "R");
  fTable.SetModified(false);
  fTable.events.clear();
  // Asks for two flags; the one that the record manages itself is ignored.
  regular->SetRowFlags({rfHighlight, rfSwapped});
  EXPECT_EQ(regular->RowFlags(), TRvsRecordFlags{rfHighlight}); // rfSwapped is the record's own
  EXPECT_EQ(fTable.Actions(), "status");
  EXPECT_TRUE(fTable.Modified());
  regular->SetRowFlags({rfHighlight});
  // The flags didn't change, so no second event was sent.
  EXPECT_EQ(fTable.events.size(), 1u);
}

// Compares two kinds of calculated column: Twice is not stored and is computed on each read, while
// Plus is stored and filled in at Post.
TEST_F(RvsRecordTest, CalculatedColumns) {
  TTestTable calc(QStringLiteral("Calc"));
  TRvsColumn* a = calc.Columns()->Add(QStringLiteral("A"), dtInteger);
  TRvsColumn* twice = calc.Columns()->Add(QStringLiteral("Twice"), dtInteger);
  twice->SetAttributes(twice->Attributes().Include(caDontStore));
  twice->SetOnGetValue([a](TRvsColumn*, TRvsRecord* row, Variant& value) {
    const Variant v = row->GetDataC(a);
    // Passes a null on, which makes the calculated value null as well.
    value = v.IsNull() ? Null() : Variant(v.AsInteger() * 2);
  });
  TRvsColumn* stored = calc.Columns()->Add(QStringLiteral("Plus"), dtInteger);
  stored->SetExpression(QStringLiteral("A + 1"));
  // One null word, A and Plus.
  EXPECT_EQ(calc.Columns()->RecordSize(), 4 + 4 + 4); // Twice takes no room

  TRvsRecord* row = calc.Records()->Add({10});
  EXPECT_EQ(row->GetDataC(twice).AsInteger(), 20);
  EXPECT_TRUE(row->GetIsNullC(stored)); // stored calculations run at Post
  row->Edit();
  // After Post, Plus is 20 + 1 = 21 and Twice 20 * 2 = 40.
  row->SetDataC(a, 20);
  row->Post();
  EXPECT_EQ(row->GetDataC(stored).AsInteger(), 21);
  EXPECT_EQ(row->Format(twice), QStringLiteral("40"));
  // Raw reads compute the value into the table's scratch.
  const void* data;
  int size;
  ASSERT_TRUE(row->GetDataP(twice, data, size));
  int raw;
  // Copies the bytes, so nothing is assumed about the alignment of the returned address.
  std::memcpy(&raw, data, sizeof(raw));
  EXPECT_EQ(raw, 40);
  EXPECT_EQ(size, 4);
  auto empty = calc.NewRow();
  EXPECT_TRUE(empty->GetIsNullC(twice));
  // For a null the raw read returns false, so its data and size must not be used.
  EXPECT_FALSE(empty->GetDataP(twice, data, size));
  // Nulls order last for calculated columns too.
  EXPECT_EQ(row->Compare(twice, empty.get(), {}), -1);
}

TEST_F(RvsRecordTest, DeleteAndDestroy) {
  EXPECT_EQ(fTable.OrphanRows(), 0);
  auto detached = fTable.NewRow();
  // A detached record belongs to no list but is counted by its table.
  EXPECT_EQ(fTable.OrphanRows(), 1);
  // Delete takes a record out of the list, and this one was never in it.
  EXPECT_EQ(ErrorText([&] { detached->Delete(); }), "Record cannot be deleted");
  detached.reset();
  EXPECT_EQ(fTable.OrphanRows(), 0);

  TRvsRecord* row = Insert(1, "a", "A");
  EXPECT_EQ(fTable.OrphanRows(), 0);
  row->Edit();
  fTable.events.clear();
  row->Delete(); // an edited record can go
  // No update events appear: the open edit was dropped, not posted.
  EXPECT_EQ(fTable.Actions(), "prepareDelete confirmDelete");
  EXPECT_EQ(fTable.Records()->Count(), 0);

  Insert(2, "b", "B");
  // The option blocks both ways of deleting, through the record and through the list.
  fTable.SetOptions({mtoStaticData});
  EXPECT_EQ(ErrorText([&] { fTable.Records()->Records(0)->Delete(); }),
            "Not allowed to delete records from mtoStaticData table Orders");
  EXPECT_EQ(ErrorText([&] { fTable.Records()->DeleteAt(0); }),
            "Not allowed to delete records from mtoStaticData table Orders");
  EXPECT_EQ(fTable.Records()->Count(), 1); // freed with the table
}

} // namespace
