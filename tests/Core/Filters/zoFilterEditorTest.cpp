// The filter editors' rules over a real store: the choice of editor per column, the relations
// offered and snapped, the condition text and the values each editor writes.

#include "Core/Filters/zoFilterEditor.h"
#include "Core/Filters/zoBooleanEditor.h"
#include "Core/Filters/zoDateTimeEditor.h"
#include "Core/Filters/zoNumberEditor.h"
#include "Core/Filters/zoStringEditor.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

namespace {

// Custom data that may name a source table and the type its values compare as.
class TFakeLookupData : public IRvsCustomData, public IRvsLookupCustomData {
 public:
  // The two settings are independent, so a test can pair "no lookup" with any reported type and
  // see which of them decides the editor.
  TFakeLookupData(bool lookup, TRvsDataType type) : fLookup(lookup), fType(type) {}
  QString FormatValue(IInterface*) override { return {}; }
  bool IsLookup() override { return fLookup; }
  TRvsDataType ValueDataType() override { return fType; }
  // Choosing an editor depends on IsLookup alone in these tests, so no source is given and the
  // output arguments stay untouched.
  bool LookupSource(TRvsCustomTable*&, TRvsColumn*&, TRvsColumn*&) override { return false; }

 private:
  bool fLookup;
  TRvsDataType fType;
};

// TRADES gets one column for nearly every data type, named "C" and the number of the type, so
// dtString is C16 and dtFixed is C20. Tests reach a column by its type and bind editors to
// parameters owned by the fixture.
class FilterEditorTest : public ::testing::Test {
 protected:
  FilterEditorTest() : fStore("S") {
    TRvsTable* firms = fStore.Tables()->Add("FIRMS");
    firms->Columns()->Add("FIRMID", dtString)->SetLength(12);
    firms->Columns()->Add("NAME", dtString);
    fTrades = fStore.Tables()->Add("TRADES");
    TRvsTableColumnList* columns = fTrades->Columns();
    columns->Add("FIRM", "FIRMS", "FIRMID");
    // Walks the type numbers from dtBoolean to dtCustom. No column is made for dtInternal, so
    // looking that one up by type finds nothing. dtUnknown lies outside the range, and the test
    // that needs it adds its own column.
    for (TRvsDataType type = dtBoolean; type <= dtCustom; ++type)
      if (type != dtInternal)
        columns->Add(QStringLiteral("C%1").arg(type), type);
    fOther = fStore.Tables()->Add("OTHER");
    // Shares its name with the text column of TRADES on purpose. Tests use the pair to show that a
    // column is told apart by its table and not just by its name.
    fOther->Columns()->Add("C16", dtString);
    fParams = std::make_unique<TRvsParams>();
  }
  // The registry is static, so a class registered in one test would otherwise change the editor
  // chosen in the next.
  ~FilterEditorTest() override { TFilterEditorRegistry::Clear(); }
  // Variants holding a TFixed need their type registered first. Once for the suite is enough, and
  // it happens before the first test body.
  static void SetUpTestSuite() { RegisterFixedVariantType(); }

  TRvsColumn* Column(int type) const {
    return fTrades->Columns()->FindColumn(QStringLiteral("C%1").arg(type));
  }
  // The list owns the new parameter, so tests do not delete it, and it stays valid until the
  // fixture goes away.
  TRvsParam* NewParam(const QString& name) {
    TRvsParam* param = fParams->Add();
    param->SetName(name);
    return param;
  }

  TRvsStore fStore;
  TRvsTable* fTrades;
  TRvsTable* fOther;
  std::unique_ptr<TRvsParams> fParams;
};

TEST_F(FilterEditorTest, ChoosesTheEditorForAColumn) {
  struct Case {
    TRvsDataType type;
    TFilterEditorKind kind;
  };
  // Whole numbers, floats, currency and fixed values share the number editor, all text types the
  // string editor, and dates and times the date editor.
  const Case cases[] = {
      {dtBoolean, fekBoolean},     {dtShortInt, fekNumber},   {dtInt64, fekNumber},
      {dtUInt64, fekNumber},       {dtChars, fekString},      {dtDouble, fekNumber},
      {dtCurrency, fekNumber},     {dtDateTime, fekDateTime}, {dtDate, fekDateTime},
      {dtTime, fekDateTime},       {dtString, fekString},     {dtWideString, fekString},
      {dtPooledString, fekString}, {dtFixed, fekNumber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    EXPECT_EQ(TFilterEditorRegistry::Choose(Column(c.type)).Kind, c.kind);
  }
  // FIRM refers to a text key, yet the foreign key decides before the data type does. Testing the
  // type first would offer a plain text field here.
  EXPECT_EQ(TFilterEditorRegistry::Choose(fTrades->Columns()->FindColumn("FIRM")).Kind, fekLookup);
}

TEST_F(FilterEditorTest, ARegisteredClassWinsForItsColumnOnly) {
  TRvsColumn* text = Column(dtString);
  // A missing column or an empty class name is refused with false and registers nothing.
  EXPECT_FALSE(TFilterEditorRegistry::Register(nullptr, "TfrmMine"));
  EXPECT_FALSE(TFilterEditorRegistry::Register(text, QString()));
  ASSERT_TRUE(TFilterEditorRegistry::Register(text, "TfrmMine"));
  // The key joins the table and the column name. This is what keeps a registration for TRADES.C16
  // away from OTHER.C16.
  EXPECT_EQ(TFilterEditorRegistry::ColumnKey(text), "TRADES.C16");
  const TFilterEditorChoice choice = TFilterEditorRegistry::Choose(text);
  EXPECT_EQ(choice.Kind, fekRegistered);
  EXPECT_EQ(choice.RegisteredClass, "TfrmMine");
  // The same column name in another table keeps its built-in editor.
  EXPECT_EQ(TFilterEditorRegistry::Choose(fOther->Columns()->FindColumn("C16")).Kind, fekString);
  // A registration wins over the foreign key too.
  TRvsColumn* firm = fTrades->Columns()->FindColumn("FIRM");
  TFilterEditorRegistry::Register(firm, "TfrmFirm");
  EXPECT_EQ(TFilterEditorRegistry::Choose(firm).RegisteredClass, "TfrmFirm");
  // Once the registration is gone the choice falls back to the column's type, so nothing about it
  // was stored in the column.
  TFilterEditorRegistry::Unregister(text);
  EXPECT_EQ(TFilterEditorRegistry::Choose(text).Kind, fekString);
  // A null column is accepted here and changes nothing.
  TFilterEditorRegistry::Unregister(nullptr);
}

TEST_F(FilterEditorTest, ForeignKeysOfAnyTypeAndLookupCustomDataGetTheLookupEditor) {
  TRvsTableColumnList* columns = fOther->Columns();
  TRvsTable* codes = fStore.Tables()->Add("CODES");
  // The key is a number this time, which shows that the lookup follows from the foreign key and
  // not from a text type.
  codes->Columns()->Add("N", dtInteger);
  columns->Add("CODE", "CODES", "N");
  EXPECT_EQ(TFilterEditorRegistry::Choose(columns->FindColumn("CODE")).Kind, fekLookup);

  TRvsColumn* custom = Column(dtCustom);
  // The data reports dtString, but being a lookup comes first, so the choice is the value list and
  // not the string editor.
  custom->SetCustomData(InterfacePtr<IRvsCustomData>(new TFakeLookupData(true, dtString)));
  EXPECT_EQ(TFilterEditorRegistry::Choose(custom).Kind, fekLookup);
  // Custom data that is no lookup is chosen by the type it reports.
  custom->SetCustomData(InterfacePtr<IRvsCustomData>(new TFakeLookupData(false, dtDate)));
  EXPECT_EQ(TFilterEditorRegistry::Choose(custom).Kind, fekDateTime);
}

// Covers three ways to end up without an editor: an unknown type, a custom column with no data
// attached, and custom data that reports dtCustom again. The last one has to end in an error
// instead of asking for the type over and over.
TEST_F(FilterEditorTest, ColumnsWithoutAnEditorRaiseNamingTheirType) {
  TRvsColumn* unknown = fOther->Columns()->Add("U", dtUnknown);
  EXPECT_EQ(tt_test::ErrorText([&] { TFilterEditorRegistry::Choose(unknown); }),
            "Cannot filter field \"U\" of type Unknown");
  // The name shown to the user is not always the name of the constant.
  EXPECT_EQ(FilterDataTypeName(dtInternal), "Extended");
  EXPECT_EQ(tt_test::ErrorText([&] { TFilterEditorRegistry::Choose(Column(dtCustom)); }),
            "Cannot filter field \"C21\" of type CustomData");
  TRvsColumn* custom = Column(dtCustom);
  custom->SetCustomData(InterfacePtr<IRvsCustomData>(new TFakeLookupData(false, dtCustom)));
  EXPECT_EQ(tt_test::ErrorText([&] { TFilterEditorRegistry::Choose(custom); }),
            "Cannot filter field \"C21\" of type CustomData");
}

TEST_F(FilterEditorTest, RelationTextsFallBackToTheBuiltInOnes) {
  const char* texts[] = {"=", "<>", ">", "<=", "contains", "not contain", "is null", "between"};
  // Pairs with the texts above by position, so a relation added here needs its text at the same
  // index.
  const TRvsRelation relations[] = {prEQ, prNE, prGT, prLE, prCS, prNS, prEN, prBW};
  for (size_t i = 0; i < std::size(relations); ++i)
    EXPECT_EQ(FilterRelationText(relations[i]), texts[i]);
  EXPECT_EQ(FirstRelation({prCS, prNS, prEN}), prCS);
}

TEST_F(FilterEditorTest, BindingNeedsTheColumnInTheTable) {
  TStringEditorModel editor(Column(dtString), fTrades);
  TRvsParam* param = NewParam("C16");
  editor.SetParam(param);
  EXPECT_TRUE(editor.Bound());
  // The parameter has a matching name, but the column belongs to OTHER and not to the table given.
  // Binding compares the column itself, so this editor stays unbound.
  TStringEditorModel stranger(fOther->Columns()->FindColumn("C16"), fTrades);
  stranger.SetParam(param);
  EXPECT_FALSE(stranger.Bound());
  // An unbound editor never writes its parameter.
  param->SetValue(Variant(QStringLiteral("kept")));
  EXPECT_FALSE(stranger.TextEdited("typed"));
  EXPECT_EQ(param->Value().AsString(), "kept");
}

TEST_F(FilterEditorTest, StringEditorOffersNoBetweenAndWritesWhatWasTyped) {
  TStringEditorModel editor(Column(dtString), fTrades);
  TRvsParam* param = NewParam("C16");
  // Starts from a state the string editor cannot show: a between condition with two values,
  // switched off.
  param->SetRelation(prBW);
  param->SetValue(Variant(QStringLiteral("abc")));
  param->SetAddon(Variant(QStringLiteral("abd")));
  param->SetEnabled(false);
  editor.SetParam(param);
  editor.Setup();
  // Setting up an editor switches its condition on.
  EXPECT_TRUE(param->Enabled());
  EXPECT_FALSE(editor.GetRelations().Contains(prBW));
  EXPECT_TRUE(editor.GetRelations().Contains(prCS));
  // Between is not offered for text, so the editor snaps to "=". The parameter keeps prBW until
  // the first write, because merely opening an editor must not change the filter.
  EXPECT_EQ(editor.Relation(), prEQ);
  // Filled from the parameter without being marked: nothing written back yet.
  EXPECT_EQ(editor.Text(), "abc");
  EXPECT_FALSE(editor.Modified());
  EXPECT_EQ(param->Relation(), prBW);
  EXPECT_EQ(editor.ConditionText(), "= abc");

  // The first edit writes the whole condition, so the snapped relation reaches the parameter
  // together with the value. An empty text is stored as Null, which "=" cannot use, and the
  // condition turns invalid.
  ASSERT_TRUE(editor.TextEdited(QString()));
  EXPECT_TRUE(param->Value().IsNull());
  EXPECT_EQ(param->Relation(), prEQ);
  EXPECT_FALSE(editor.Valid());
  EXPECT_EQ(editor.ConditionText(), "= <?>");
  // The Null it wrote reads back as an empty text when the editor is set up again (the column
  // filter does so when it reopens the editor).
  editor.Setup();
  EXPECT_EQ(editor.Text(), QString());
  EXPECT_TRUE(param->Value().IsNull());

  // "Is null" needs no value, so the condition is valid again. Its text ends in a space because
  // the value part after the relation is empty.
  editor.SetRelation(prEN);
  editor.UpdateParam();
  EXPECT_TRUE(editor.Valid());
  EXPECT_EQ(editor.ConditionText(), "is null ");
  // Empty is a different state from the Null written above. A relation without a value clears the
  // parameter instead of storing Null.
  EXPECT_TRUE(param->Value().IsEmpty());
}

TEST_F(FilterEditorTest, NumberEditorSetsItsInputUpByColumnType) {
  struct Case {
    TRvsDataType type;
    TNumberEditFormat format;
    bool negative;
  };
  // Signed types take a minus sign, while dtByte and dtUInt64 refuse it. Fixed values count as
  // floats for the input.
  const Case cases[] = {{dtInteger, nefInteger, true}, {dtInt64, nefInteger, true},
                        {dtByte, nefInteger, false},   {dtUInt64, nefInteger, false},
                        {dtDouble, nefFloat, true},    {dtFixed, nefFloat, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    TNumberEditorModel editor(Column(c.type), fTrades);
    editor.SetParam(NewParam(Column(c.type)->Name()));
    editor.Setup();
    EXPECT_EQ(editor.Input().Format(), c.format);
    EXPECT_EQ((editor.Input().Options() & NumberEditOption(neoNegativeAllowed)) != 0, c.negative);
    // The second input of a between follows the same rules, or one end of the range could hold a
    // value the other refuses.
    EXPECT_EQ(editor.Addon().Options(), editor.Input().Options());
  }
}

TEST_F(FilterEditorTest, NumberEditorWritesTheColumnsKindOfValue) {
  {
    TNumberEditorModel editor(Column(dtFixed), fTrades);
    TRvsParam* param = NewParam("C20");
    // 17 digits: more than a double carries.
    param->SetValue(VarFixedCreate(TFixed(12345678901234567, 6)));
    editor.SetParam(param);
    editor.Setup();
    EXPECT_EQ(editor.Input().Text(), "12345678901.234567");
    // Entering the same text again forces a write, so the value makes the full trip from parameter
    // to text and back.
    ASSERT_TRUE(editor.InputEdited(editor.Input(), editor.Input().Text()));
    const TFixed written = VarToFixed(param->Value());
    // The number is odd and above 2 to the power of 53, so a double cannot hold it exactly. An
    // equal result shows that the text was not parsed through a double.
    EXPECT_EQ(written.Value, 12345678901234567);
    // The scale of 6 survives too: 12345678901234567 with six decimals is 12345678901.234567.
    EXPECT_EQ(written.Scale, 6);
  }
  {
    TNumberEditorModel editor(Column(dtCurrency), fTrades);
    TRvsParam* param = NewParam("C12");
    editor.SetParam(param);
    editor.Setup();
    editor.InputEdited(editor.Input(), "1.5");
    EXPECT_EQ(param->Value().VarType(), varCurrency);
    // Currency counts in ten-thousandths, so 1.5 is stored as 15000.
    EXPECT_EQ(param->Value().AsCurrency().Value, 15000);
  }
  {
    TNumberEditorModel editor(Column(dtInt64), fTrades);
    TRvsParam* param = NewParam("C5");
    editor.SetParam(param);
    editor.Setup();
    editor.InputEdited(editor.Input(), "12");
    // For a 64-bit integer column the editor writes a double, so code that reads this parameter
    // has to expect that kind of value.
    EXPECT_EQ(param->Value().VarType(), varDouble);
    // A lone minus sign is a number still being typed. It is written as Null and not as 0, which
    // would filter by a value nobody entered.
    editor.InputEdited(editor.Input(), "-");
    EXPECT_TRUE(param->Value().IsNull());
  }
}

TEST_F(FilterEditorTest, NumberBetweenNeedsARisingRange) {
  TNumberEditorModel editor(Column(dtDouble), fTrades);
  TRvsParam* param = NewParam("C11");
  param->SetRelation(prBW);
  editor.SetParam(param);
  editor.Setup();
  EXPECT_TRUE(editor.AddonVisible());
  editor.InputEdited(editor.Input(), "10");
  // Equal ends are refused: the upper one has to be greater, so 10 to 10 is invalid and 10 to 10.5
  // is valid.
  editor.InputEdited(editor.Addon(), "10");
  EXPECT_FALSE(editor.Valid());
  // Still written, so the host can show and refuse it.
  EXPECT_EQ(param->Addon().AsDouble(), 10.0);
  editor.InputEdited(editor.Addon(), "10.5");
  EXPECT_TRUE(editor.Valid());
  EXPECT_EQ(editor.GetValueText(), "10...10.5");
  EXPECT_EQ(param->Addon().AsDouble(), 10.5);
}

TEST_F(FilterEditorTest, DateTimeEditorHoldsTheDayAndComparesByIt) {
  {
    TDateTimeEditorModel editor(Column(dtDateTime), fTrades);
    TRvsParam* param = NewParam("C13");
    editor.SetParam(param);
    // An empty parameter takes the present day at once, reported once.
    EXPECT_TRUE(editor.SetupAndFill());
    EXPECT_FALSE(editor.TimeInputs());
    // Compares the value with its own day part, which proves that the time is zero without the
    // test depending on the day it runs.
    EXPECT_EQ(param->Value().AsDateTime(), DateOf(param->Value().AsDateTime()));
    EXPECT_TRUE(param->Options().Contains(poPartial));
    // The time of 15:30 is cut off and midnight of the same day is stored. Together with poPartial
    // this makes the condition match the whole day.
    editor.InputChanged(EncodeDateTime(2026, 3, 4, 15, 30, 0, 0));
    EXPECT_EQ(param->Value().AsDateTime(), EncodeDate(2026, 3, 4));
  }
  {
    TDateTimeEditorModel editor(Column(dtDate), fTrades);
    TRvsParam* param = NewParam("C14");
    param->SetValue(Variant(EncodeDate(2026, 3, 4)));
    // A local copy of the options, so the added flag counts only once it is set back on the
    // parameter.
    TRvsParamOptions options = param->Options();
    options.Include(poPartial);
    param->SetOptions(options);
    editor.SetParam(param);
    // The parameter already has a value, so nothing is filled in and no change is reported.
    EXPECT_FALSE(editor.SetupAndFill());
    editor.InputChanged(EncodeDateTime(2026, 3, 5, 9, 0, 0, 0));
    EXPECT_EQ(param->Value().AsDateTime(), EncodeDate(2026, 3, 5));
    // A pure date column has no time to ignore, so the first write removes the flag that was set
    // by hand above.
    EXPECT_FALSE(param->Options().Contains(poPartial));
  }
}

TEST_F(FilterEditorTest, TimeBetweenNeedsALaterTime) {
  TDateTimeEditorModel editor(Column(dtTime), fTrades);
  TRvsParam* param = NewParam("C15");
  param->SetRelation(prBW);
  param->SetValue(Variant(EncodeTime(10, 0, 0, 0)));
  // Starts with the end before the beginning. A range from 10:00 to 9:00 is not read as running
  // over midnight but is invalid.
  param->SetAddon(Variant(EncodeTime(9, 0, 0, 0)));
  editor.SetParam(param);
  editor.Setup();
  EXPECT_TRUE(editor.TimeInputs());
  EXPECT_FALSE(editor.Valid());
  // The text is still built for an invalid range, so the user can see what is wrong with it.
  EXPECT_EQ(editor.GetValueText(), "10:00:00...09:00:00");
  // Changing just the end is enough: 11:00 is later than 10:00, and the new end is written to the
  // parameter at once.
  editor.AddonChanged(EncodeTime(11, 0, 0, 0));
  EXPECT_TRUE(editor.Valid());
  EXPECT_EQ(param->Addon().AsDateTime(), EncodeTime(11, 0, 0, 0));
}

TEST_F(FilterEditorTest, BooleanEditorWritesNoForAnEmptyParameter) {
  TBooleanEditorModel editor(Column(dtBoolean), fTrades);
  TRvsParam* param = NewParam("C1");
  editor.SetParam(param);
  // A yes/no input cannot show "no value", so an empty parameter becomes No at once. Otherwise the
  // screen would say No while the condition held nothing.
  EXPECT_TRUE(editor.SetupAndFill());
  EXPECT_FALSE(editor.Yes());
  EXPECT_EQ(param->Value().VarType(), varBoolean);
  EXPECT_FALSE(param->Value().AsBoolean());
  EXPECT_EQ(editor.ConditionText(), "= No");
  editor.SetYes(true);
  EXPECT_TRUE(param->Value().AsBoolean());
  // Compares the sets as bits, so an extra relation fails the check just as a missing one does.
  EXPECT_EQ(editor.GetRelations().ToBits(), TRvsRelationSet({prEQ, prEN, prNN, prEE}).ToBits());
}

TEST_F(FilterEditorTest, EnlargedOnlyAloneWithBetween) {
  TNumberEditorModel editor(Column(dtInteger), fTrades);
  // Works without a parameter: the size depends on the relation and on standing alone, and both
  // are needed.
  editor.SetRelation(prBW);
  EXPECT_FALSE(editor.Enlarged());
  editor.SetAlone(true);
  EXPECT_TRUE(editor.Enlarged());
  editor.SetRelation(prEQ);
  EXPECT_FALSE(editor.Enlarged());
}

TEST_F(FilterEditorTest, APendingConditionMovesIntoTheFilterOnce) {
  TRvsParam* param = NewParam("C16");
  param->SetRelation(prCS);
  param->SetValue(Variant(QStringLiteral("abc")));
  TPendingFilterParam::Store(param);
  TRvsFilter filter;
  // The filter already has a condition on the same column. Restoring has to replace it, so the
  // count stays at 1 and the old value is gone.
  filter.Params()->Add("C16", Variant(QStringLiteral("old")));
  ASSERT_TRUE(TPendingFilterParam::Restore(&filter));
  ASSERT_EQ(filter.Params()->Count(), 1);
  EXPECT_EQ(filter.Params()->Items(0)->Value().AsString(), "abc");
  EXPECT_EQ(filter.Params()->Items(0)->Relation(), prCS);
  // The first Restore used the pending condition up. A second one finds nothing and returns false,
  // so reopening the builder does not bring the condition back.
  EXPECT_FALSE(TPendingFilterParam::Restore(&filter));
  TPendingFilterParam::Store(param);
  // Storing null is the way to discard a condition that is still waiting.
  TPendingFilterParam::Store(nullptr);
  EXPECT_FALSE(TPendingFilterParam::Pending());
}

} // namespace
