// The shared helpers: name=value lines, parameter lists from text and records, selection
// rules, and the text helpers.

#include "Base/zoUtils.h"

#include "Platform/Rtl/Component.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Data/RvsBookmarks.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <gtest/gtest.h>

namespace {

// Turns the whole list into a QStringList so that one EXPECT_EQ checks the lines, their order and
// their blanks together.
QStringList Lines(const TStringList& list) {
  return list.ToStringList();
}

// The helper edits the caller's list in place, so the changes are read back from `list`. The steps
// build on one another: a step added in the middle changes what the later checks see.
TEST(StringsHelper, NameValueLines) {
  TStringList list;
  list.SetText(QStringLiteral("Host=a\nPort= 7000 \nPlain line\nUser=u"));
  TStringsHelper helper(list);
  // The lookup ignores case: "port" finds the line that starts with "Port".
  EXPECT_TRUE(helper.HasParam(QStringLiteral("port")));
  // The value comes back trimmed, while the line itself keeps its blanks, as the comparison of the
  // whole list below shows.
  EXPECT_EQ(helper.GetParam(QStringLiteral("Port")), QStringLiteral("7000"));
  // A missing name gives an empty string. QString() equals any empty string in Qt, so HasParam is
  // the call that tells whether the pair exists.
  EXPECT_EQ(helper.GetParam(QStringLiteral("Missing")), QString());

  // A replaced pair goes last; the other lines keep their order.
  helper.ReplaceParam(QStringLiteral("Host"), QStringLiteral("b"));
  EXPECT_EQ(Lines(list), (QStringList{"Port= 7000 ", "Plain line", "User=u", "Host=b"}));
  // An empty value removes the pair, unless empty values are kept.
  helper.ReplaceParam(QStringLiteral("User"), QString());
  EXPECT_FALSE(helper.HasParam(QStringLiteral("User")));
  helper.ReplaceParam(QStringLiteral("User"), QString(), true);
  // The step before had removed the pair, so the third argument makes this call add "User=" anew,
  // at the end of the list.
  EXPECT_EQ(list[list.Count() - 1], QStringLiteral("User="));

  // Append never replaces.
  helper.AppendParam(QStringLiteral("Host"), QStringLiteral("c"));
  // The name exists, so the call changes nothing: "b" stays, and the final list has one "Host"
  // line rather than two.
  EXPECT_EQ(helper.GetParam(QStringLiteral("Host")), QStringLiteral("b"));
  helper.AppendParam(QStringLiteral("Empty"), QString());
  // An empty value is not appended either, unless the third argument asks for it, the same rule as
  // in ReplaceParam.
  EXPECT_FALSE(helper.HasParam(QStringLiteral("Empty")));
  helper.AppendParam(QStringLiteral("Empty"), QString(), true);
  EXPECT_TRUE(helper.HasParam(QStringLiteral("Empty")));

  // Delete takes the text of a whole line, DeleteParam the name of a pair. Deleting a line that is
  // not in the list has no effect.
  helper.Delete(QStringLiteral("Plain line"));
  helper.Delete(QStringLiteral("Not there"));
  helper.DeleteParam(QStringLiteral("Port"));
  EXPECT_EQ(Lines(list), (QStringList{"Host=b", "User=", "Empty="}));
}

TEST(ParamsWrapper, SharedListFromText) {
  // The arguments go into the format first, and the result is then split into lines and parsed as
  // name=value pairs.
  std::shared_ptr<IRvsParamsWrapper> wrapper =
      MakeParamsFmt(QStringLiteral("SECCODE=%s\nQTY=%d\nno name line\n=orphan"),
                    QStringLiteral("USD000UTSTOM"), 15);
  TRvsParams* params = wrapper->Params();
  // Four lines give two parameters: a line without "=" and a line with nothing before "=" are both
  // left out.
  ASSERT_EQ(params->Count(), 2);
  EXPECT_EQ(params->Get(QStringLiteral("SECCODE")).AsString(), QStringLiteral("USD000UTSTOM"));
  EXPECT_EQ(params->Get(QStringLiteral("QTY")).AsString(), QStringLiteral("15"));
  // The second pointer shares the wrapper. Once the first is reset, it alone keeps the wrapper and
  // its list alive, so a raw `params` must not be used past the last reference.
  std::shared_ptr<IRvsParamsWrapper> second = wrapper;
  wrapper.reset();
  EXPECT_EQ(second->Params()->Count(), 2) << "the list lives with the last reference";
}

TEST(Selection, ActionCodes) {
  TComponent module;
  // The actions get `module` as their owner, which is why no delete follows.
  auto* buy = new TRvsSimpleAction(&module);
  buy->SetName(QStringLiteral("OrderBuy"));
  auto* sell = new TRvsSimpleAction(&module);
  sell->SetName(QStringLiteral("OrderSell"));
  // A null entry in the list is skipped, and the search goes on to the match behind it.
  EXPECT_TRUE(IsActionCodeOf(QStringLiteral("OrderSell"), {buy, nullptr, sell}));
  // Action codes compare with case, unlike the names in name=value lines.
  EXPECT_FALSE(IsActionCodeOf(QStringLiteral("ordersell"), {buy, sell}));
  EXPECT_FALSE(IsActionCodeOf(QStringLiteral("OrderSell"), {}));
  // One match in either list is enough; here the first list has none and the second decides.
  EXPECT_TRUE(IsActionCodeOfEither(QStringLiteral("OrderBuy"), {sell}, {buy}));
  EXPECT_FALSE(IsActionCodeOfEither(QStringLiteral("CopyOrder"), {sell}, {buy}));
}

TEST(Selection, SingleAndMultipleRecords) {
  TRvsCustomTable table(QStringLiteral("ORDERS"));
  table.Columns()->Add(QStringLiteral("ORDERNO"), dtInteger);
  TRvsRecord* a = table.Records()->Add({1});
  TRvsRecord* b = table.Records()->Add({2});
  TRvsGridBookmarks none(nullptr);
  TRvsGridBookmarks onlyA(nullptr);
  onlyA.Append(a);
  TRvsGridBookmarks both(nullptr);
  both.Append(a);
  both.Append(b);
  TRvsGridBookmarks onlyB(nullptr);
  onlyB.Append(b);
  // One row holds a selection and the expected answers of the four calls made in the loop below.
  struct Case {
    const char* what;
    TRvsRecord* current;
    const TRvsGridBookmarks* bookmarks;
    bool single;        // SingleRecordSelected, a current record needed
    bool singleNoNeed;  // SingleRecordSelected, none needed
    bool multi;         // RecordsSelected, one row not enough
    bool multiOrSingle; // RecordsSelected, one row enough
  };
  // Null bookmarks and empty bookmarks mean the same: nothing is marked, and the current record
  // alone counts. Once there are marks, the current record has to be among them. With `a` current
  // and only `b` marked, all four answers are false. The last row shows that doing without a
  // current record works only when nothing is marked.
  const Case cases[] = {
      {"no current", nullptr, nullptr, false, true, false, false},
      {"current, no bookmarks", a, nullptr, true, true, false, true},
      {"current, empty bookmarks", a, &none, true, true, false, true},
      {"current bookmarked alone", a, &onlyA, true, true, false, true},
      {"two bookmarked with the current", a, &both, false, false, true, true},
      {"another row bookmarked", a, &onlyB, false, false, false, false},
      {"no current, one bookmark", nullptr, &onlyA, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The last argument differs between the two functions. For SingleRecordSelected true is the
    // stricter form, as it demands a current record; for RecordsSelected true is the looser one,
    // as it lets a single row pass.
    EXPECT_EQ(SingleRecordSelected(c.current, c.bookmarks, true), c.single);
    EXPECT_EQ(SingleRecordSelected(c.current, c.bookmarks, false), c.singleNoNeed);
    EXPECT_EQ(RecordsSelected(c.current, c.bookmarks, false), c.multi);
    EXPECT_EQ(RecordsSelected(c.current, c.bookmarks, true), c.multiOrSingle);
  }
}

// A browser over a table's default view, with a current record and marks of its own.
class TBrowser : public IRvsBrowser {
 public:
  void CopyToClipboard(bool) override {}
  InterfacePtr<IRvsContext> GetContext() const override { return {}; }
  void SetContext(const InterfacePtr<IRvsContext>&) override {}
  void CopyParams(TRvsParams*) override {}
  void FillParams(TRvsParams*) override {}
  uint32_t GetMethods() const override { return 0; }
  QString LayoutCode() const override { return {}; }
  // These three getters hand out the public fields below, so a test changes the selection by
  // assigning a field between two calls.
  TRvsRecord* GetCurrent() const override { return Current; }
  TRvsView* GetDataSet() const override { return View; }
  TRvsGridBookmarks* GetSelection() const override { return Marks; }
  // The pointers are borrowed: the test keeps the record, the view and the marks alive while the
  // browser is in use. Left null, they stand for a browser with no record, no table and no marks.
  TRvsRecord* Current = nullptr;
  TRvsView* View = nullptr;
  TRvsGridBookmarks* Marks = nullptr;
};

// A display that is no browser.
class TChart : public IRvsDisplay {
 public:
  void CopyToClipboard(bool) override {}
  InterfacePtr<IRvsContext> GetContext() const override { return {}; }
  void SetContext(const InterfacePtr<IRvsContext>&) override {}
  void CopyParams(TRvsParams*) override {}
  void FillParams(TRvsParams*) override {}
  uint32_t GetMethods() const override { return 0; }
  QString LayoutCode() const override { return {}; }
};

TEST(Selection, BrowsersOfActionTablesAndSingleRecords) {
  TRvsStore store(QStringLiteral("KQ"));
  TRvsTable* orders = store.Tables()->Add(QStringLiteral("ORDERS"));
  orders->Columns()->Add(QStringLiteral("ORDERNO"), dtInteger);
  TRvsRecord* a = orders->Insert({1});
  TRvsRecord* b = orders->Insert({2});
  TBrowser browser;
  browser.View = orders->DefaultView();
  TComponent owner(nullptr);
  auto* ordersAction = new TRvsBrowseAction(&owner);
  // The lower-case name still matches the table "ORDERS", so table names compare without case,
  // where action codes do not.
  ordersAction->SetTable(QStringLiteral("orders"));
  auto* tradesAction = new TRvsBrowseAction(&owner);
  // The store has no table of this name, and the action serves only as one that does not match.
  tradesAction->SetTable(QStringLiteral("TRADES"));
  // The match comes last, behind another table's action and a null entry, so neither of them may
  // end the search.
  EXPECT_TRUE(IsBrowserTableOf(&browser, {tradesAction, nullptr, ordersAction}));
  EXPECT_FALSE(IsBrowserTableOf(&browser, {tradesAction}));
  EXPECT_FALSE(IsBrowserTableOf(nullptr, {ordersAction}));
  // A browser without a view has no table to compare, and the answer is false, just as for a null
  // browser.
  TBrowser empty;
  EXPECT_FALSE(IsBrowserTableOf(&empty, {ordersAction}));

  // One record: the current one, alone among the marks when there are any.
  TRvsGridBookmarks marks(nullptr);
  browser.Marks = &marks;
  // The marks are empty and there is no current record, so the flag alone decides: false when a
  // record is needed, true when it is not.
  EXPECT_FALSE(SupportsSingleRecord(&browser, true));
  EXPECT_TRUE(SupportsSingleRecord(&browser, false));
  browser.Current = a;
  EXPECT_TRUE(SupportsSingleRecord(&browser, true));
  marks.Append(a);
  marks.Append(b);
  // Both `a` and `b` are marked now. The current record is among the marks but not alone, which
  // makes it a multiple selection.
  EXPECT_FALSE(SupportsSingleRecord(&browser, true));
  TChart chart;
  // A display that is no browser is refused even when no record is needed, and so is a null
  // display.
  EXPECT_FALSE(SupportsSingleRecord(&chart, false));
  EXPECT_FALSE(SupportsSingleRecord(nullptr, false));
}

// Parameters that refer to columns take their values from the browser's records: the current
// one alone, or every marked record as the value list (the first one's value kept as the
// value); a lookup gives its key; the selecting form also sets alias, relation and enabled.
TEST(RecordParams, FilledFromTheBrowsersRecords) {
  TRvsStore store(QStringLiteral("KQ"));
  TRvsTable* secs = store.Tables()->Add(QStringLiteral("SECS"));
  secs->Columns()->Add(QStringLiteral("CODE"), dtString)->SetLength(12);
  secs->Columns()->Add(QStringLiteral("NAME"), dtString)->SetLength(20);
  secs->SetPrimaryKey(QStringLiteral("CODE"));
  // USD is the only security, so the order in EUR below has a code that the lookup cannot find.
  secs->Insert({QStringLiteral("USD"), QStringLiteral("Dollar")});
  TRvsTable* orders = store.Tables()->Add(QStringLiteral("ORDERS"));
  orders->Columns()
      ->Add(QStringLiteral("ORDERNO"), dtInteger)
      ->SetDisplayLabel(QStringLiteral("Order"));
  orders->Columns()->Add(QStringLiteral("SECCODE"), dtString)->SetLength(12);
  // A lookup column: the order's SECCODE is matched with CODE in SECS, and NAME is what the column
  // shows.
  orders->Columns()->Add(QStringLiteral("SECS.NAME"), QStringLiteral("SECS"),
                         QStringLiteral("SECCODE"), QStringLiteral("CODE"), QStringLiteral("NAME"));
  TRvsRecord* a = orders->Insert({7, QStringLiteral("USD")});
  TRvsRecord* b = orders->Insert({8, QStringLiteral("USD")});
  TRvsRecord* c = orders->Insert({9, QStringLiteral("EUR")});
  TBrowser browser;
  browser.View = orders->DefaultView();
  TRvsGridBookmarks marks(nullptr);
  browser.Marks = &marks;
  browser.Current = b;

  // Filling overwrites the references with values, so each round needs a fresh list. ORDERNO and
  // CODE refer to columns, OTHER to a column that does not exist, and PLAIN is no reference at
  // all.
  auto references = [] {
    auto params = std::make_unique<TRvsParams>();
    params->Add(QStringLiteral("ORDERNO"), Variant(QStringLiteral("%ORDERNO")));
    params->Add(QStringLiteral("CODE"), Variant(QStringLiteral("%SECS.NAME")));
    params->Add(QStringLiteral("OTHER"), Variant(QStringLiteral("%NOPE")));
    params->Add(QStringLiteral("PLAIN"), Variant(3));
    return params;
  };
  std::unique_ptr<TRvsParams> params = references();
  // The result counts the parameters that were filled, here ORDERNO and CODE.
  EXPECT_EQ(FillParamsFromRecords(&browser, params.get()), 2);
  EXPECT_EQ(params->Get(QStringLiteral("ORDERNO")).AsInteger(), 8);
  // With one record the parameter gets a value only, and its value list stays empty.
  EXPECT_EQ(params->Find(QStringLiteral("ORDERNO"))->Items()->Count(), 0);
  // The lookup column shows "Dollar" for this order, but the parameter takes the code the lookup
  // is made by.
  EXPECT_EQ(params->Get(QStringLiteral("CODE")).AsString(), QStringLiteral("USD")); // the key
  // A reference to an unknown column keeps its text, percent sign included.
  EXPECT_EQ(params->Get(QStringLiteral("OTHER")).AsString(), QStringLiteral("%NOPE"));
  EXPECT_EQ(params->Get(QStringLiteral("PLAIN")).AsInteger(), 3);

  // Marked records in view order, whatever the order of marking.
  marks.Append(c);
  marks.Append(a);
  // Once rows are marked, only those count: `b` is still the current record but is left out.
  ASSERT_EQ(BrowserRecords(&browser), (std::vector<TRvsRecord*>{a, c}));
  params = references();
  EXPECT_EQ(FillParamsFromRecords(&browser, params.get()), 2);
  const TRvsParam* numbers = params->Find(QStringLiteral("ORDERNO"));
  // The value therefore comes from the first marked record, `a`, whose number is 7.
  EXPECT_EQ(numbers->Value().AsInteger(), 7); // the current record is not marked
  browser.Current = c;
  params = references();
  FillParamsFromRecords(&browser, params.get());
  // The assignment to `params` destroyed the former list, so the old `numbers` pointer must not be
  // used and the parameter is looked up again.
  numbers = params->Find(QStringLiteral("ORDERNO"));
  EXPECT_EQ(numbers->Value().AsInteger(), 9); // the current one among the marked
  ASSERT_EQ(ParamValueCount(numbers), 2);
  // The list keeps view order, 7 then 9. The current record changes only which of them is the
  // single value.
  EXPECT_EQ(ParamValueAt(numbers, 1).AsInteger(), 9);
  const Variant listed = RecordParamValue(BrowserRecords(&browser),
                                          orders->Columns()->FindColumn(QStringLiteral("ORDERNO")));
  // Several records give an array with one element per record; no records give null, even with a
  // null column.
  ASSERT_TRUE(listed.IsArray());
  EXPECT_EQ(listed.GetElement(1).AsInteger(), 9);
  EXPECT_TRUE(RecordParamValue(std::vector<TRvsRecord*>{}, nullptr).IsNull());

  params = references();
  // A relation other than prEQ is set first, so that the check below can see the selecting form
  // put it back to equality.
  params->Find(QStringLiteral("ORDERNO"))->SetRelation(prGT);
  EXPECT_EQ(FillParamsFromRecordsEx(BrowserRecords(&browser), params.get()), 2);
  EXPECT_EQ(numbers = params->Find(QStringLiteral("ORDERNO")), numbers);
  EXPECT_EQ(numbers->Relation(), prEQ);
  // The alias is the column's display label, not its name ORDERNO.
  EXPECT_EQ(numbers->Alias(), QStringLiteral("Order"));
  EXPECT_TRUE(numbers->Enabled());
  // The selecting form switches off a parameter whose reference finds no column, while PLAIN,
  // which refers to nothing, stays enabled.
  EXPECT_FALSE(params->Find(QStringLiteral("OTHER"))->Enabled());
  EXPECT_TRUE(params->Find(QStringLiteral("PLAIN"))->Enabled());
  EXPECT_EQ(FillParamsFromRecords(std::vector<TRvsRecord*>{}, params.get()), 0);
}

// "%!NAME" takes the record's opposite side, over the value list too; a value that is no side
// stays as it is.
TEST(RecordParams, ABangReferenceTakesTheOppositeSide) {
  TRvsStore store(QStringLiteral("KQ"));
  TRvsTable* deals = store.Tables()->Add(QStringLiteral("DEALS"));
  deals->Columns()->Add(QStringLiteral("BUYSELL"), dtString)->SetLength(1);
  deals->Columns()->Add(QStringLiteral("ACCOUNT"), dtString)->SetLength(12);
  TRvsRecord* sell = deals->Insert({QStringLiteral("S"), QStringLiteral("TRD01")});
  TRvsRecord* buy = deals->Insert({QStringLiteral("B"), QStringLiteral("TRD02")});
  TRvsParams params;
  TRvsParam* side = params.Add(QStringLiteral("BUYSELL"), Variant(QStringLiteral("%!BUYSELL")));
  TRvsParam* same = params.Add(QStringLiteral("THEIRS"), Variant(QStringLiteral("%BUYSELL")));
  TRvsParam* account = params.Add(QStringLiteral("TRDACC"), Variant(QStringLiteral("%!ACCOUNT")));
  // All three count as filled, including the bang reference to ACCOUNT, where there is no side to
  // turn.
  EXPECT_EQ(FillParamsFromRecords(std::vector<TRvsRecord*>{sell, buy}, &params), 3);
  // The first record has S, so the bang gives B as the value. The second has B and gives S in the
  // value list. Without the bang, THEIRS keeps the S of the first record.
  EXPECT_EQ(side->Value().AsString(), QStringLiteral("B"));
  ASSERT_EQ(ParamValueCount(side), 2);
  EXPECT_EQ(ParamValueAt(side, 1).AsString(), QStringLiteral("S"));
  EXPECT_EQ(same->Value().AsString(), QStringLiteral("S"));
  EXPECT_EQ(account->Value().AsString(), QStringLiteral("TRD01"));
}

TEST(RecordParams, RecordToParamsAndBack) {
  TRvsCustomTable table(QStringLiteral("SECURITIES"));
  table.Columns()->Add(QStringLiteral("SECCODE"), dtString)->SetLength(12);
  table.Columns()->Add(QStringLiteral("LOTSIZE"), dtInteger);
  TRvsColumn* hidden = table.Columns()->Add(QStringLiteral("SYS_FLAGS"), dtInteger);
  hidden->SetVisibility(viNothing);
  TRvsColumn* status = table.Columns()->Add(QStringLiteral("STATUS"), dtChars);
  status->SetLength(1);
  // The values follow the order in which the columns were added, so 7 goes into the hidden
  // SYS_FLAGS.
  TRvsRecord* row =
      table.Records()->Add({QStringLiteral("EUR_RUB__TOM"), 1000, 7, QStringLiteral("A")});

  TRvsParams params;
  // This parameter is there to show that RecordToParams empties the list before it fills it.
  params.Add(QStringLiteral("OLD"), Variant(1));
  RecordToParams(row, &params);
  // Four columns give four parameters. By default the hidden column is included.
  ASSERT_EQ(params.Count(), 4);
  EXPECT_EQ(params.Find(QStringLiteral("OLD")), nullptr);
  EXPECT_EQ(params.Get(QStringLiteral("SECCODE")).AsString(), QStringLiteral("EUR_RUB__TOM"));
  EXPECT_EQ(params.Get(QStringLiteral("LOTSIZE")).AsInteger(), 1000);
  // The third argument leaves out columns with visibility viNothing: SYS_FLAGS drops out and three
  // of the four remain.
  RecordToParams(row, &params, true);
  EXPECT_EQ(params.Count(), 3);
  EXPECT_EQ(params.Find(QStringLiteral("SYS_FLAGS")), nullptr);

  auto copy = table.NewRow();
  TRvsParams input;
  input.Add(QStringLiteral("LOTSIZE"), Variant(10));
  // ParamsToRecord passes over a name that has no column, and a column that has no parameter stays
  // null.
  input.Add(QStringLiteral("NOT_A_COLUMN"), Variant(5));
  ParamsToRecord(&input, copy.get());
  EXPECT_EQ(copy->GetDataN(QStringLiteral("LOTSIZE")).AsInteger(), 10);
  EXPECT_TRUE(copy->GetIsNullN(QStringLiteral("SECCODE")));

  SetRvsChar(copy.get(), status, u'S');
  EXPECT_EQ(copy->GetDataC(status).AsString(), QStringLiteral("S"));
  // The call has to throw. If it returns, ADD_FAILURE reports that, as a try block without it
  // would pass silently.
  try {
    SetRvsChar(copy.get(), table.Columns()->GetName(QStringLiteral("LOTSIZE")), u'S');
    ADD_FAILURE() << "an integer column took a character";
  } catch (const EAssertionFailed& error) {
    // The number in the message is the data type of the column, here that of an integer column.
    EXPECT_EQ(error.Message(), QStringLiteral("SetRvsChar called on invalid column datatype: 4"));
  }
}

TEST(RecordParams, ValuesAndReferences) {
  TRvsParams params;
  TRvsParam* single = params.Add(QStringLiteral("A"), Variant(5));
  TRvsParam* listed = params.Add(QStringLiteral("B"), VarArrayOf({Variant(1), Variant(2)}));
  // A parameter without a value list counts as one value, and index 0 gives that value. Callers
  // can loop from 0 to the count for both forms.
  EXPECT_EQ(ParamValueCount(single), 1);
  EXPECT_EQ(ParamValueAt(single, 0).AsInteger(), 5);
  EXPECT_EQ(ParamValueCount(listed), 2);
  EXPECT_EQ(ParamValueAt(listed, 1).AsInteger(), 2);

  struct Case {
    Variant value;
    bool reference;
    const char* name;
    bool bang;
  };
  // One "%" makes a reference and "%!" a reference with the bang; neither sign is part of the
  // name. A doubled "%%" is plain text. An ANSI string is read like a Unicode one, and numbers and
  // null are no references.
  const Case cases[] = {
      {Variant(QStringLiteral("%FIRMID")), true, "FIRMID", false},
      {Variant(QStringLiteral("%!ACCOUNT")), true, "ACCOUNT", true},
      {Variant(QStringLiteral("%%PERCENT")), false, "", false},
      {Variant(QStringLiteral("FIRMID")), false, "", false},
      {Variant::FromAnsi(QByteArrayLiteral("%CLIENT")), true, "CLIENT", false},
      {Variant(42), false, "", false},
      {Variant::Null(), false, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    QString name;
    bool bang = false;
    EXPECT_EQ(IsParamReference(c.value, name, bang), c.reference);
    // The name and the bang are compared only for references; in the other rows they are mere
    // fillers.
    if (c.reference) {
      EXPECT_EQ(name, QString::fromLatin1(c.name));
      EXPECT_EQ(bang, c.bang);
    }
  }
}

// References among the parameters of one list take the referred values: the first value that
// names a parameter of the list decides, in a value list only that value changes.
TEST(RecordParams, ReferencesResolveWithinTheList) {
  TRvsParams params;
  params.Add(QStringLiteral("FIRMID"), Variant(QStringLiteral("MB0001")));
  params.Add(QStringLiteral("ACCOUNT"), Variant(QStringLiteral("TRD01")));
  TRvsParam* firm = params.Add(QStringLiteral("CPFIRMID"), Variant(QStringLiteral("%FIRMID")));
  TRvsParam* bang = params.Add(QStringLiteral("TRDACC"), Variant(QStringLiteral("%!ACCOUNT")));
  TRvsParam* missing = params.Add(QStringLiteral("CLIENT"), Variant(QStringLiteral("%NOSUCH")));
  // A parameter that names itself is left as it is, so its text stays "%SELF".
  TRvsParam* self = params.Add(QStringLiteral("SELF"), Variant(QStringLiteral("%SELF")));
  // The first value names no parameter, so the search moves on to "%ACCOUNT", which resolves. It
  // ends there, and "%FIRMID" keeps its text although FIRMID is in the list.
  TRvsParam* listed =
      params.Add(QStringLiteral("FIRMS"), VarArrayOf({Variant(QStringLiteral("%NOSUCH")),
                                                      Variant(QStringLiteral("%ACCOUNT")),
                                                      Variant(QStringLiteral("%FIRMID"))}));
  TRvsParam* off = params.Add(QStringLiteral("OFF"), Variant(QStringLiteral("%FIRMID")));
  // A disabled parameter is passed over, even though its reference could be resolved.
  off->SetEnabled(false);
  ResolveParamValues(params);
  EXPECT_EQ(firm->Value().AsString(), QStringLiteral("MB0001"));
  // The bang form finds ACCOUNT too, and "TRD01", being no side, arrives unchanged.
  EXPECT_EQ(bang->Value().AsString(), QStringLiteral("TRD01"));
  EXPECT_EQ(missing->Value().AsString(), QStringLiteral("%NOSUCH"));
  EXPECT_EQ(self->Value().AsString(), QStringLiteral("%SELF"));
  ASSERT_EQ(ParamValueCount(listed), 3);
  EXPECT_EQ(ParamValueAt(listed, 0).AsString(), QStringLiteral("%NOSUCH"));
  EXPECT_EQ(ParamValueAt(listed, 1).AsString(), QStringLiteral("TRD01"));
  EXPECT_EQ(ParamValueAt(listed, 2).AsString(), QStringLiteral("%FIRMID"));
  EXPECT_EQ(off->Value().AsString(), QStringLiteral("%FIRMID"));
}

TEST(TextHelpers, FirstCharacter) {
  // An unassigned value, a null and an empty string all give the zero character, so callers need
  // no check of their own before the call.
  EXPECT_EQ(First(Variant()), QChar(0));
  EXPECT_EQ(First(Variant::Null()), QChar(0));
  EXPECT_EQ(First(Variant(QString())), QChar(0));
  EXPECT_EQ(First(Variant(QStringLiteral("Buy"))), QChar(u'B'));
  // The bytes are read as Windows-1251, where 0xCF is the letter U+041F. Taken as Latin-1 the
  // result would be U+00CF.
  EXPECT_EQ(First(Variant::FromAnsi(QByteArray("\xCF\xF0", 2))), QChar(0x041F)); // "Пр"
  try {
    First(Variant(3));
    ADD_FAILURE() << "a number gave a character";
  } catch (const EAssertionFailed& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("First called on invalid argument type: 3"));
  }
}

TEST(TextHelpers, MarketCodesAndText) {
  EXPECT_EQ(MarketTypeFromCode(QStringLiteral("DEPZ")), mktDeposits);
  EXPECT_EQ(MarketTypeFromCode(QStringLiteral("GKO")), mktGko);
  EXPECT_EQ(MarketTypeFromCode(QStringLiteral("???")), mktEquities);
  EXPECT_EQ(MarketTypeFromCode(QStringLiteral("CETS")), mktAnything);
  EXPECT_EQ(MarketTypeFromCode(QString()), mktAnything);

  EXPECT_TRUE(StrInArray(QStringLiteral("b"), {QStringLiteral("a"), QStringLiteral("b")}));
  // The comparison is case-sensitive.
  EXPECT_FALSE(StrInArray(QStringLiteral("B"), {QStringLiteral("a"), QStringLiteral("b")}));

  // Each separator, reserved character and tab is replaced by one "-", so the length stays the
  // same, and the dot of the extension is kept.
  EXPECT_EQ(SanitizeFileName(QStringLiteral("a/b\\c:d*e?f\"g<h>i|j\tk.xml")),
            QStringLiteral("a-b-c-d-e-f-g-h-i-j-k.xml"));
  // The highest byte comes first: in 0xC0A8FF0A below, C0 is 192, A8 is 168, FF is 255 and 0A is
  // 10.
  EXPECT_EQ(FormatIPAddress(0x7F000001), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(FormatIPAddress(0xC0A8FF0A), QStringLiteral("192.168.255.10"));

  // The separator is passed in explicitly, which keeps the results independent of the machine's
  // regional settings.
  FormatSettings comma;
  comma.DecimalSeparator = u',';
  // Digits, signs and the decimal separator stay wherever they stand; blanks and letters go.
  EXPECT_EQ(ExtractNumeric(QStringLiteral(" -1 234,5 RUB+"), comma), QStringLiteral("-1234,5+"));
  // Only the given separator counts. With a comma set, the point is dropped and "1.5" turns into
  // "15", so the settings must fit the text.
  EXPECT_EQ(ExtractNumeric(QStringLiteral("1.5"), comma), QStringLiteral("15"));
  // StripToNumeric differs in the plus sign, which it drops, while a minus is kept even at the
  // end.
  EXPECT_EQ(StripToNumeric(QStringLiteral("+12,5x-"), comma), QStringLiteral("12,5-"));

  // An empty text stays empty instead of becoming a lone blank.
  EXPECT_EQ(AddTrailingSpace(QString()), QString());
  EXPECT_EQ(AddTrailingSpace(QStringLiteral("Price:")), QStringLiteral("Price: "));
  // CR LF and a lone CR both become LF, and blanks and line ends around the text are cut off.
  EXPECT_EQ(NormalizeText(QStringLiteral("  one\r\ntwo\rthree\n\n ")),
            QStringLiteral("one\ntwo\nthree"));
}

TEST(TextHelpers, NextMinute) {
  struct Case {
    int hour, minute, second;
    int nextHour, nextMinute;
  };
  // 10:59 carries into the hour, and 23:59 wraps round to 0:00. The last row starts exactly on a
  // minute and still moves on to 0:01.
  const Case cases[] = {
      {10, 15, 42, 10, 16}, {10, 59, 0, 11, 0}, {23, 59, 30, 0, 0}, {0, 0, 0, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute << ":" << c.second);
    // The 250 milliseconds make sure that the start is never a whole second, so the zero checked
    // below must come from NextMinute.
    const TDateTime next = NextMinute(EncodeTime(c.hour, c.minute, c.second, 250));
    int hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(next, hour, minute, second, msec);
    EXPECT_EQ(hour, c.nextHour);
    EXPECT_EQ(minute, c.nextMinute);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(msec, 0);
  }
}

} // namespace
