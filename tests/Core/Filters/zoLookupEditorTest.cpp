// The lookup editor's rules over real source tables: the source and its columns, one row per
// code, the current values first and chosen, the value text, the modes, and a source that is
// reloaded while the editor lives.

#include "Core/Filters/zoLookupEditor.h"
#include "FakeFilterBrowser.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

Variant Str(const char* text) {
  return Variant(QString::fromUtf8(text));
}

// FIRMS is an ordinary source with a key and a name, ENUM_SIDE an enumeration with an index, and
// TRADES refers to both. Editors list the source rows live, so tests change the source tables
// directly and read the offered codes back.
class LookupEditorTest : public ::testing::Test {
 protected:
  LookupEditorTest() : fStore("S") {
    fFirms = fStore.Tables()->Add("FIRMS");
    fFirms->Columns()->Add("FIRMID", dtString)->SetLength(12);
    fFirms->Columns()->Add("NAME", dtString);
    fEnum = fStore.Tables()->Add("ENUM_SIDE");
    fEnum->Columns()->Add("INDEX", dtInteger);
    fEnum->Columns()->Add("TEXT", dtString);
    fEnum->Columns()->Add("DESCRIPTION", dtString);
    // The rows go in with indexes 2, 1 and 3, and two of them share the text "B". Sorting by index
    // and keeping both "B" rows are therefore visible in the result.
    fEnum->Records()->Add({Variant(int32_t(2)), Str("S"), Str("Sell")});
    fEnum->Records()->Add({Variant(int32_t(1)), Str("B"), Str("Buy")});
    fEnum->Records()->Add({Variant(int32_t(3)), Str("B"), Str("Both")});
    fTrades = fStore.Tables()->Add("TRADES");
    fTrades->Columns()->Add("FIRM", "FIRMS", "FIRMID");
    fTrades->Columns()->Add("SIDE", "ENUM_SIDE", "TEXT");
    fBrowser = std::make_unique<TFakeFilterBrowser>(fTrades);
  }

  // The engine's own order of the firm codes.
  QStringList SortedFirms() const {
    // Lets the engine sort instead of spelling the order out, because the place of "mc02" next to
    // "MC02" depends on its comparison rules. The view belongs to this method and is deleted
    // below.
    TRvsView* view = fFirms->Select("FIRMID");
    QStringList codes;
    for (int i = 0; i < view->Count(); ++i)
      codes
          << view->Storage()->Item(i)->GetDataC(fFirms->Columns()->FindColumn("FIRMID")).AsString();
    delete view;
    return codes;
  }

  void LoadFirms(bool caseless = false) {
    // The case rule is set just while the table is empty, before any code is stored under it. To
    // change it, a test clears the table first.
    if (fFirms->Records()->Count() == 0)
      fFirms->Columns()->FindColumn("FIRMID")->SetCaseSensitive(!caseless);
    fFirms->Records()->Add({Str("MC01"), Str("Gamma")});
    fFirms->Records()->Add({Str("MC02"), Str("Alpha")});
    // Differs from MC02 by case alone. The source offers four codes when case matters and three
    // when it does not.
    fFirms->Records()->Add({Str("mc02"), Str("Alpha again")});
    fFirms->Records()->Add({Str("MC03"), Str("Beta")});
  }

  std::unique_ptr<TLookupEditorModel> Editor(const char* column, TRvsParam* param) {
    auto editor = std::make_unique<TLookupEditorModel>(fTrades->Columns()->FindColumn(column),
                                                       fTrades, fBrowser.get());
    // The parameter has to be bound before Setup, which reads the condition to decide the mode,
    // the marks and the row order.
    editor->SetParam(param);
    editor->Setup();
    return editor;
  }
  TRvsParam* Condition(const char* name) {
    // Adds a new parameter on every call, even for a name already in the list. Each editor works
    // on the one it was given, so repeated cases do not share state.
    TRvsParam* param = fParams.Add();
    param->SetName(QString::fromUtf8(name));
    return param;
  }
  // Reads the rows in the order the editor offers them, so comparisons check the sorting too.
  static QStringList Codes(const TLookupEditorModel& editor) {
    QStringList codes;
    for (int i = 0; i < editor.RowCount(); ++i)
      codes << editor.Row(i)->GetDataC(editor.CodeField()).AsString();
    return codes;
  }

  // Members are destroyed from the last to the first, so the browser goes away before the store
  // whose tables it uses. Editors are locals of the tests and are gone before either.
  TRvsStore fStore;
  TRvsTable* fFirms;
  TRvsTable* fEnum;
  TRvsTable* fTrades;
  std::unique_ptr<TFakeFilterBrowser> fBrowser;
  TRvsParams fParams;
};

TEST_F(LookupEditorTest, ChoosesSourceColumnsByKindOfTable) {
  struct Case {
    const char* column;
    bool caseless;
    const char* code;
    const char* show;
    const char* sort;
    bool enumTable;
    int rows;
  };
  const Case cases[] = {
      {"FIRM", false, "FIRMID", "FIRMID", "FIRMID", false, 4},
      {"FIRM", true, "FIRMID", "FIRMID", "FIRMID", false, 3},
      // Enumerations are not merged and are ordered by their index.
      {"SIDE", false, "TEXT", "DESCRIPTION", "INDEX", true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    SCOPED_TRACE(c.caseless);
    // An empty table lets LoadFirms change the case rule, and it keeps the codes of the previous
    // case out of the row count.
    fFirms->Clear();
    LoadFirms(c.caseless);
    auto editor = Editor(c.column, Condition(c.column));
    EXPECT_EQ(editor->CodeField()->Name(), c.code);
    EXPECT_EQ(editor->ShowField()->Name(), c.show);
    EXPECT_EQ(editor->SortField()->Name(), c.sort);
    EXPECT_EQ(editor->EnumTable(), c.enumTable);
    EXPECT_EQ(editor->ChoicesVisible(), !c.enumTable);
    EXPECT_EQ(editor->RowCount(), c.rows);
    if (c.enumTable) {
      // Follows the indexes 1, 2 and 3, which belong to "B", "S" and "B". Merging equal texts here
      // would lose the row "Both".
      EXPECT_EQ(Codes(*editor), QStringList({"B", "S", "B"}));
    } else if (c.caseless) {
      // The two spellings of MC02 count as one code. Which of them stands for it is left open.
      EXPECT_EQ(Codes(*editor).filter("MC02", Qt::CaseInsensitive).size(), 1);
    }
    EXPECT_EQ(editor->UniqueCode().CaseSensitive(), !c.caseless || c.enumTable);
    if (!c.enumTable) {
      EXPECT_EQ(editor->DescField()->Name(), "NAME");
    }
  }
}

TEST_F(LookupEditorTest, AnEnabledConditionListsItsValuesFirstAndChosen) {
  LoadFirms();
  // Expected is the engine's order with the current value moved to the front, since the chosen
  // rows come before the others.
  QStringList expected = SortedFirms();
  expected.removeOne("MC03");
  expected.prepend("MC03");
  TRvsParam* param = Condition("FIRM");
  param->SetValue(Str("MC03"));
  auto editor = Editor("FIRM", param);
  // The single value became the value list.
  ASSERT_TRUE(editor->WantsPopup());
  // The value moved into the list of items and did not stay behind as well, so the condition holds
  // it once.
  EXPECT_TRUE(param->Value().IsEmpty());
  ASSERT_EQ(param->Items()->Count(), 1);
  EXPECT_EQ(Codes(*editor), expected);
  EXPECT_TRUE(editor->IsRowMarked(0));
  EXPECT_EQ(editor->MarkedCount(), 1);
  EXPECT_EQ(editor->ConditionText(), "MC03");
  EXPECT_TRUE(editor->Valid());

  // Remembered before anything is confirmed, because confirming sorts the rows again and index 1
  // may then be another code.
  const QString second = Codes(*editor)[1];
  editor->SetRowMarked(1, true);
  // Marks reach the parameter on OK, which turns the one item into two.
  EXPECT_EQ(editor->PopupHidden(lprOK), lprOK);
  EXPECT_EQ(param->Items()->Count(), 2);
  // Both chosen rows now come first, in the engine's order.
  const QStringList firstTwo = SortedFirms().filter(QRegularExpression("^(MC03|" + second + ")$"));
  EXPECT_EQ(Codes(*editor).mid(0, 2), firstTwo);
  // The text follows the order in which the rows were chosen from.
  EXPECT_EQ(editor->ConditionText(), "MC03, " + second);

  // A chosen firm reloaded into the source comes back on top.
  for (int i = 0; i < fFirms->Records()->GetCount(); ++i)
    if (static_cast<TRvsRecord*>(fFirms->Records()->GetItem(i))
            ->GetDataC(editor->CodeField())
            .AsString() == "MC03") {
      // Deleting shifts the indexes behind this one, so the loop stops right away.
      fFirms->Records()->DeleteAt(i);
      break;
    }
  // The editor follows its source while it is open: the row disappears with its record, although
  // the code is still part of the condition.
  EXPECT_FALSE(Codes(*editor).contains("MC03"));
  fFirms->Records()->Add({Str("MC03"), Str("Beta again")});
  EXPECT_TRUE(Codes(*editor).mid(0, 2).contains("MC03"));

  // Cancel drops unconfirmed marks.
  editor->SetRowMarked(2, true);
  // A popup that closes without a result counts as cancelled. The third mark is dropped and the
  // two confirmed ones are back, including the reloaded MC03.
  EXPECT_EQ(editor->PopupHidden(lprNone), lprCancel);
  EXPECT_EQ(editor->MarkedCount(), 2);
}

TEST_F(LookupEditorTest, ANewConditionWithACodeMarksNothingAndStartsAtItsRow) {
  LoadFirms();
  TRvsParam* param = Condition("FIRM");
  param->SetValue(Str("MC03"));
  // A switched-off parameter stands for a condition not yet in force. Its value is a hint where to
  // start and not a choice already made.
  param->SetEnabled(false);
  TLookupEditorModel editor(fTrades->Columns()->FindColumn("FIRM"), fTrades, fBrowser.get());
  editor.SetParam(param);
  // Has to come before Setup, which uses it to find the starting row. The Editor helper runs Setup
  // itself, so the editor is built by hand here.
  editor.SetDefault(Str("MC03"));
  editor.Setup();
  EXPECT_EQ(editor.MarkedCount(), 0);
  // An assertion, because the next line uses the value as a row index and -1 would not be one.
  ASSERT_GE(editor.StartupRow(), 0);
  EXPECT_EQ(editor.Row(editor.StartupRow())->GetDataC(editor.CodeField()).AsString(), "MC03");
  // Alone, OK with nothing chosen asks the dialog to remove the condition.
  editor.SetAlone(true);
  EXPECT_EQ(editor.PopupHidden(lprOK), lprClear);
  EXPECT_EQ(editor.ConditionText(), "<?>");
}

TEST_F(LookupEditorTest, SubstringModeTestsDisplayAndKeyColumns) {
  LoadFirms();
  TRvsParam* param = Condition("FIRM");
  auto editor = Editor("FIRM", param);
  // Leaving the popup for the substring mode turns the condition into "contains" with a typed text
  // instead of a list of codes.
  EXPECT_EQ(editor->PopupHidden(lprSubstring), lprSubstring);
  EXPECT_FALSE(editor->WantsPopup());
  EXPECT_EQ(editor->Relation(), prCS);
  // The test covers the display column and the key column, joined by a semicolon. In FIRMS both
  // are FIRMID, which is why the name appears twice.
  EXPECT_EQ(editor->ConditionColumns(), "FIRMID;FIRMID");
  editor->TextEdited("MC0");
  EXPECT_EQ(param->Relation(), prCS);
  EXPECT_EQ(param->Value().AsString(), "MC0");
  EXPECT_EQ(editor->ConditionText(), "contains MC0");
  // Going back to the list resets the relation at once. The columns are checked after UpdateParam,
  // and by then the key column alone is tested.
  editor->SetWantsPopup(true);
  EXPECT_EQ(editor->Relation(), prEQ);
  editor->UpdateParam();
  EXPECT_EQ(editor->ConditionColumns(), "FIRMID");
}

TEST_F(LookupEditorTest, TheValueTextStopsAfterItsLimit) {
  // The codes run from F0000 to F0399. Written out in full with separators they take 400 * 5 + 399
  // * 2 = 2798 characters.
  for (int i = 0; i < 400; ++i)
    fFirms->Records()->Add(
        {Variant(QStringLiteral("F%1").arg(i, 4, 10, QLatin1Char('0'))), Str("x")});
  auto editor = Editor("FIRM", Condition("FIRM"));
  for (int i = 0; i < editor->RowCount(); ++i)
    editor->SetRowMarked(i, true);
  editor->PopupHidden(lprOK);
  EXPECT_TRUE(editor->GetValueText().endsWith(", ..."));
  // The text may run a little past the limit: one more code with its separator takes 7 characters
  // and the closing ", ..." takes 5, which fits in the 16 allowed.
  EXPECT_LT(editor->GetValueText().size(), kLookupValueTextLimit + 16);
  EXPECT_EQ(editor->GetValueText().count(QStringLiteral("...")), 1);
}

TEST_F(LookupEditorTest, JoinsFilterTexts) {
  // An empty side adds nothing, not even brackets. With two sides each gets its own, so an "or"
  // inside one cannot mix with the "and" between them.
  EXPECT_EQ(TLookupEditorModel::JoinFilters("", "B"), "B");
  EXPECT_EQ(TLookupEditorModel::JoinFilters("A", ""), "A");
  EXPECT_EQ(TLookupEditorModel::JoinFilters("A", "B"), "(A) and (B)");
}

TEST_F(LookupEditorTest, WindowParametersOnTheColumnRestrictTheOfferedRows) {
  LoadFirms();
  TRvsParam* own = fBrowser->Params.Add("FIRM", Str("MC01"));
  // The window excludes MC01, so offering that code would promise rows the window cannot show. The
  // parameter on OTHER does not concern this column and removes nothing.
  own->SetRelation(prNE);
  fBrowser->Params.Add("OTHER", Str("x"));
  auto editor = Editor("FIRM", Condition("FIRM"));
  QStringList codes = Codes(*editor);
  // Sorted by plain character codes, which puts "mc02" last, so the check does not depend on the
  // engine's order.
  codes.sort();
  EXPECT_EQ(codes, QStringList({"MC02", "MC03", "mc02"}));
}

// A window linked to another by a relation restricts the offered rows by the linked column
// of the source; the window's own parameters on other columns do not.
TEST_F(LookupEditorTest, RelationsRestrictTheOfferedRowsByTheLinkedColumn) {
  LoadFirms();
  fBrowser->Params.Add("CLIENTFIRM", Str("MC03"));
  // Records which table the editor asks about: it has to be the source, FIRMS, and not the
  // window's own table.
  const TRvsTable* mappedFor = nullptr;
  fBrowser->Mapping = [&](const TRvsTable* table, TRvsParams* params) {
    mappedFor = table;
    // Builds a new list and assigns it back, so parameters that have no counterpart in the source
    // are left out. CLIENTFIRM = MC03 becomes FIRMID = MC03, and one firm remains.
    TRvsParams mapped;
    for (int i = 0; i < params->Count(); ++i)
      if (params->Items(i)->Name() == "CLIENTFIRM") {
        TRvsParam* copy = mapped.Add();
        copy->Assign(*params->Items(i));
        copy->SetName("FIRMID");
      }
    params->Assign(mapped);
  };
  auto editor = Editor("FIRM", Condition("FIRM"));
  EXPECT_EQ(mappedFor, fFirms);
  EXPECT_EQ(Codes(*editor), QStringList({"MC03"}));
  // Without the relation the parameter says nothing of the source.
  fBrowser->Mapping = nullptr;
  // A second editor, because the restriction has to be read anew. CLIENTFIRM is still set, but
  // without the mapping it names no column of FIRMS, so all four codes are offered.
  auto unlinked = Editor("FIRM", Condition("FIRM"));
  EXPECT_EQ(unlinked->RowCount(), 4);
}

// With a condition in force, rows that arrive or change while the editor lives still find
// their place: the chosen rows first, the others by code.
TEST_F(LookupEditorTest, ChangedAndNewRowsKeepTheCurrentFirstOrder) {
  LoadFirms();
  TRvsParam* param = Condition("FIRM");
  // Fills the value list directly this time, the form a condition has after an earlier choice in
  // the popup.
  param->Items()->Add()->SetValue(Str("MC02"));
  param->SetEnabled(true);
  auto editor = Editor("FIRM", param);
  ASSERT_TRUE(editor->WantsPopup());
  ASSERT_EQ(Codes(*editor).first(), "MC02");
  TRvsRecord* third = nullptr;
  // Searches by code, since the row's index depends on the engine's order.
  for (int i = 0; i < editor->RowCount(); ++i)
    if (editor->Row(i)->GetDataC(editor->CodeField()).AsString() == "MC03")
      third = editor->Row(i);
  ASSERT_NE(third, nullptr);
  // The change takes effect between Edit and Post, and the row then has to move. MC00 sorts before
  // MC01, so leaving it where MC03 was would break the order.
  third->Edit();
  third->SetDataC(editor->CodeField(), Str("MC00"));
  third->Post();
  // A new row has to land in the middle: MC015 belongs after MC01 and before the MC02 codes, not
  // at the end.
  fFirms->Records()->Add({Str("MC015"), Str("Delta")});
  // Taken after both changes, so it already holds MC00 and MC015. The chosen MC02 then moves to
  // the front as before.
  QStringList expected = SortedFirms();
  expected.removeOne("MC02");
  expected.prepend("MC02");
  EXPECT_EQ(Codes(*editor), expected);
}

// A source reloaded while the editor lives offers every code again, and deleting the record
// that stood for a code lets the next record with that code take its place.
TEST_F(LookupEditorTest, AReloadedSourceOffersEveryCodeAgain) {
  LoadFirms(true);
  auto editor = Editor("FIRM", Condition("FIRM"));
  // Keeps the codes as strings and not the records, because clearing the table below takes the
  // records away.
  const QStringList offered = Codes(*editor);
  ASSERT_EQ(offered.size(), 3);
  // The editor also has to forget which codes it has seen. If it did not, the reloaded firms would
  // count as duplicates and none would be offered.
  fFirms->Clear();
  LoadFirms(true);
  EXPECT_EQ(Codes(*editor), offered);
  // The count stays at 3 and does not grow to 6, so codes of the removed records were taken out.
  EXPECT_EQ(editor->UniqueCode().Count(), 3);

  // Finds the record that stands for MC02 among the offered rows. With case ignored it hides the
  // other spelling.
  TRvsRecord* first = nullptr;
  for (int i = 0; i < editor->RowCount(); ++i)
    if (editor->Row(i)->GetDataC(editor->CodeField()).AsString() == "MC02")
      first = editor->Row(i);
  ASSERT_NE(first, nullptr);
  // DeleteAt takes a position in the table, which differs from the row in the sorted list, so the
  // record is looked up again by identity.
  int index = -1;
  for (int i = 0; i < fFirms->Records()->GetCount(); ++i)
    if (fFirms->Records()->GetItem(i) == first)
      index = i;
  ASSERT_GE(index, 0);
  fFirms->Records()->DeleteAt(index);
  fFirms->Records()->Add({Str("MC02"), Str("Alpha reborn")});
  // Deleting the record frees its code. Whichever record takes the place, the remaining "mc02" or
  // the new one, the code is offered once and the total is 3 again.
  EXPECT_EQ(Codes(*editor).filter("MC02", Qt::CaseInsensitive).size(), 1);
  EXPECT_EQ(editor->RowCount(), 3);
}

} // namespace
