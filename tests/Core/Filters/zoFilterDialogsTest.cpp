// The filter builder's and the column filter's rules over a real window table: which
// conditions survive an apply, the column menu, new-condition defaults, saved filters, the
// pending condition, and the column filter's outcomes against the window filter's states.

#include "Core/Filters/zoColumnFilter.h"
#include "Core/Filters/zoFilterBuilder.h"
#include "Core/Filters/zoLookupEditor.h"
#include "Core/Filters/zoStringEditor.h"
#include "FakeFilterBrowser.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

namespace {

Variant Str(const char* text) {
  return Variant(QString::fromUtf8(text));
}

// Gives each test a TRADES table with a foreign key, a text, a number and a time column, plus two
// columns the browser refuses to filter. The window filter belongs to the fake browser, so a test
// can compare it before and after a dialog model applies its result.
class FilterDialogsTest : public ::testing::Test {
 protected:
  FilterDialogsTest() : fStore("S") {
    TRvsTable* firms = fStore.Tables()->Add("FIRMS");
    firms->Columns()->Add("FIRMID", dtString)->SetLength(12);
    firms->Records()->Add({Str("MC01")});
    firms->Records()->Add({Str("MC02")});
    fTrades = fStore.Tables()->Add("TRADES");
    TRvsTableColumnList* columns = fTrades->Columns();
    // This form of Add makes a foreign key to FIRMS.FIRMID. The column therefore gets the value
    // list and the "=" default instead of those of a text column.
    columns->Add("FIRM", "FIRMS", "FIRMID");
    columns->Add("SECCODE", dtString)->SetDisplayLabel("Security");
    columns->Add("QTY", dtInteger)->SetDisplayLabel("Quantity");
    columns->Add("TRADETIME", dtDateTime)->SetDisplayLabel("Time");
    columns->Add("SECRET", dtString);
    columns->Add("BLOB", dtUnknown);
    fBrowser = std::make_unique<TFakeFilterBrowser>(fTrades);
    fBrowser->Unfilterable = {columns->FindColumn("SECRET"), columns->FindColumn("BLOB")};
  }
  // The pending condition is static and outlives a test. Without this, a condition left by one
  // test would open in the next test's builder.
  ~FilterDialogsTest() override { TPendingFilterParam::Store(nullptr); }

  TRvsColumn* Column(const char* name) const { return fTrades->Columns()->FindColumn(name); }
  TRvsFilter* Window() const { return fBrowser->GetFilter(); }
  // A window filter with a condition on each given column.
  void WindowConditions(std::initializer_list<std::pair<const char*, Variant>> conditions,
                        bool active = true) {
    TRvsParams params;
    for (const auto& [name, value] : conditions)
      params.Add(name, value);
    // Replaces the whole list instead of adding to it, so each case of a table-driven test starts
    // from just the given conditions.
    Window()->SetParams(params);
    Window()->SetActive(active);
  }
  // Keeps the filter's own order, so comparing against a list checks the order of the conditions
  // as well as their presence.
  static QStringList Names(const TRvsFilter* filter) {
    QStringList names;
    for (int i = 0; i < filter->Params()->Count(); ++i)
      names << filter->Params()->Items(i)->Name();
    return names;
  }

  TRvsStore fStore;
  TRvsTable* fTrades;
  std::unique_ptr<TFakeFilterBrowser> fBrowser;
};

TEST_F(FilterDialogsTest, BuilderOffersFilterableColumnsByCaption) {
  TFilterBuilderModel builder(fBrowser.get(), "Filter");
  EXPECT_EQ(builder.Caption(), "Filter: Trades");
  QStringList captions;
  for (int i = 0; i < builder.ColumnCount(); ++i)
    captions << builder.ColumnCaption(i);
  // Sorted by caption, not by table order, where SECCODE comes before QTY. FIRM has no display
  // label and appears under its name, while SECRET and BLOB are left out as unfilterable.
  EXPECT_EQ(captions, QStringList({"FIRM", "Quantity", "Security", "Time"}));
  EXPECT_TRUE(builder.EmptyFilterShown());
  EXPECT_FALSE(builder.ApplyEnabled());
}

// A text column starts with "contains", but FIRM, whose values are picked from a list, starts with
// "=". A date and time column also gets poPartial, so that it compares by the day.
TEST_F(FilterDialogsTest, NewConditionDefaultsByColumn) {
  struct Case {
    const char* column;
    TRvsRelation relation;
    bool partial;
  };
  const Case cases[] = {{"SECCODE", prCS, false},
                        {"FIRM", prEQ, false},
                        {"QTY", prEQ, false},
                        {"TRADETIME", prEQ, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    TRvsFilter subject;
    TRvsParam* param = NeedFilterCondition(&subject, Column(c.column));
    EXPECT_EQ(param->Name(), c.column);
    EXPECT_EQ(param->Relation(), c.relation);
    EXPECT_EQ(param->Options().Contains(poPartial), c.partial);
    // Asking again for the same column returns the existing condition, so a subject does not
    // collect duplicates.
    EXPECT_EQ(NeedFilterCondition(&subject, Column(c.column)), param);
  }
}

TEST_F(FilterDialogsTest, DisabledAndUnfilterableConditionsSurviveApplyWithoutEditors) {
  WindowConditions({{"SECCODE", Str("SBER")}, {"SECRET", Str("x")}, {"QTY", Variant(int32_t(5))}});
  // QTY is switched off and SECRET cannot be filtered, so of three conditions just SECCODE gets an
  // editor. The other two have to pass through the builder unseen.
  Window()->Params()->Find("QTY")->SetEnabled(false);
  TFilterBuilderModel builder(fBrowser.get(), "Filter");
  ASSERT_EQ(builder.EditorCount(), 1);
  EXPECT_EQ(builder.Editor(0)->Field(), Column("SECCODE"));
  builder.ApplyFilter();
  // Applying writes the conditions back in their first order, including the two that had no
  // editor. Dropping them here would silently lose part of the user's filter.
  EXPECT_EQ(Names(Window()), QStringList({"SECCODE", "SECRET", "QTY"}));
  EXPECT_FALSE(Window()->Params()->Find("QTY")->Enabled());
  EXPECT_EQ(Window()->Params()->Find("SECRET")->Value().AsString(), "x");
  EXPECT_TRUE(Window()->Active());
}

TEST_F(FilterDialogsTest, TheColumnMenuFollowsTheEditors) {
  TFilterBuilderModel builder(fBrowser.get(), "Filter");
  TFilterEditorModel* qty = builder.AddEditor(Column("QTY"));
  ASSERT_NE(qty, nullptr);
  // A column holds one editor at a time, and a second request returns null, so callers have to
  // check the result.
  EXPECT_EQ(builder.AddEditor(Column("QTY")), nullptr);
  // Looks the column up by identity in the menu. A column that is not in the menu at all also
  // reads as not offered.
  auto offered = [&](const char* name) {
    for (int i = 0; i < builder.ColumnCount(); ++i)
      if (builder.Column(i) == Column(name))
        return builder.ColumnOffered(i);
    return false;
  };
  EXPECT_FALSE(offered("QTY"));
  // Removing an editor also takes its condition out of the subject, and the column is offered
  // again. The qty pointer is not used after this.
  builder.RemoveEditor(qty);
  EXPECT_TRUE(offered("QTY"));
  EXPECT_EQ(builder.Subject()->Params()->Find("QTY"), nullptr);
  // These are the four filterable columns, so once each has an editor there is nothing left to
  // append.
  for (const char* name : {"FIRM", "SECCODE", "QTY", "TRADETIME"})
    builder.AddEditor(Column(name));
  EXPECT_FALSE(builder.AppendEnabled());
  builder.Clear();
  EXPECT_TRUE(builder.AppendEnabled());
  EXPECT_TRUE(offered("SECCODE"));
  EXPECT_FALSE(builder.ClearEnabled());
}

TEST_F(FilterDialogsTest, ApplyDropsInvalidConditionsAndDeactivatesAnEmptyFilter) {
  WindowConditions({{"SECCODE", Str("SBER")}});
  TFilterBuilderModel builder(fBrowser.get(), "Filter");
  auto* qty = builder.AddEditor(Column("QTY"));
  ASSERT_NE(qty, nullptr);
  EXPECT_FALSE(qty->Valid());
  int refilters = 0;
  // Counts how often the window would refilter. Apply changes both the conditions and the active
  // state, yet it has to report one change, or the table would be filtered twice.
  Window()->OnChange = [&](TRvsFilter*) { ++refilters; };
  builder.ApplyFilter();
  EXPECT_EQ(refilters, 1);
  EXPECT_EQ(Names(Window()), QStringList({"SECCODE"}));
  // The new QTY condition never got a value, so applying drops its editor together with the
  // condition. One editor, for SECCODE, is left.
  EXPECT_EQ(builder.EditorCount(), 1);

  // The cast holds because SECCODE is a text column and is now the sole editor. It is fetched
  // after the apply, which may have changed the editors.
  auto* text = static_cast<TStringEditorModel*>(builder.Editor(0));
  // An empty text makes the last condition invalid. Applying then leaves no conditions, and the
  // window filter is switched off instead of staying active with nothing in it.
  text->TextEdited(QString());
  builder.ApplyFilter();
  EXPECT_TRUE(Names(Window()).isEmpty());
  EXPECT_FALSE(Window()->Active());
  // The handler refers to a local of this test, while the window filter lives on in the fixture,
  // so it is detached before the local goes away.
  Window()->OnChange = nullptr;
}

TEST_F(FilterDialogsTest, LoadingASavedFilterReplacesEditorsAndDropsUnknownColumns) {
  WindowConditions({{"QTY", Variant(int32_t(5))}});
  TFilterBuilderModel builder(fBrowser.get(), "Filter");
  TRvsFilter saved;
  TRvsParams params;
  params.Add("SECCODE", Str("GAZP"));
  // TRADES has no such column, as can happen when a filter was saved for an older table layout.
  // Loading skips this condition and keeps the rest.
  params.Add("GONE", Str("x"));
  saved.SetParams(params);
  saved.SetActive(true);
  builder.LoadFilter(saved);
  EXPECT_EQ(Names(builder.Subject()), QStringList({"SECCODE"}));
  ASSERT_EQ(builder.EditorCount(), 1);
  EXPECT_TRUE(builder.ApplyEnabled());
  // Not applied until OK or Apply.
  EXPECT_EQ(Names(Window()), QStringList({"QTY"}));
}

TEST_F(FilterDialogsTest, APendingConditionOpensWithTheBuilder) {
  TRvsParams params;
  TRvsParam* pending = params.Add("SECCODE", Str("SBER"));
  pending->SetRelation(prCS);
  // Has to come before the builder is made, because the builder picks the pending condition up
  // while it is constructed.
  TPendingFilterParam::Store(pending);
  TFilterBuilderModel builder(fBrowser.get(), "Filter");
  ASSERT_EQ(builder.EditorCount(), 1);
  EXPECT_TRUE(builder.ApplyEnabled());
  EXPECT_EQ(builder.Editor(0)->ConditionText(), "contains SBER");
  // The condition went into the builder's own subject. The window filter stays empty until the
  // user applies.
  EXPECT_TRUE(Names(Window()).isEmpty());
}

// The column filter's outcomes against the window filter's states: after OK only this
// column's condition when the window filter was inactive; "turn off" removes only this one.
TEST_F(FilterDialogsTest, ColumnFilterOutcomesByWindowFilterState) {
  struct Case {
    const char* name;
    bool windowActive;
    int result;
    QStringList after;
    bool activeAfter;
  };
  // With an active filter, OK adds SECCODE after QTY and TRADETIME. With an inactive one the two
  // old conditions are dropped, so switching the filter on does not bring them back into force.
  // Losing the focus with no result yet leaves the filter as cancel does.
  const Case cases[] = {
      {"ok active", true, cfrOK, {"QTY", "TRADETIME", "SECCODE"}, true},
      {"ok inactive", false, cfrOK, {"SECCODE"}, true},
      {"clear active", true, cfrClear, {"QTY", "TRADETIME"}, true},
      {"clear inactive", false, cfrClear, {}, false},
      {"cancel", true, cfrCancel, {"QTY", "TRADETIME"}, true},
      {"focus lost",
       true,
       TColumnFilterModel::FocusLostResult(cfrNone),
       {"QTY", "TRADETIME"},
       true},
      {"complex", true, cfrComplex, {"QTY", "TRADETIME"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowConditions({{"QTY", Variant(int32_t(5))}, {"TRADETIME", Variant(TDateTime(46000.0))}},
                     c.windowActive);
    // The dialog works on a condition of its own, which reaches the window filter through
    // ApplyResult. That is why cancel has nothing to undo.
    TColumnFilterModel dialog(fBrowser.get(), Column("SECCODE"), Str("SBER"));
    EXPECT_FALSE(dialog.Condition()->Enabled() && c.result == cfrNone);
    EXPECT_EQ(dialog.Condition()->Relation(), prCS);
    EXPECT_TRUE(dialog.OKEnabled());
    EXPECT_EQ(dialog.ApplyResult(c.result), cfsClose);
    EXPECT_EQ(Names(Window()), c.after);
    EXPECT_EQ(Window()->Active(), c.activeAfter);
    // Just the "complex" outcome leaves a condition waiting for the builder.
    EXPECT_EQ(TPendingFilterParam::Pending(), c.result == cfrComplex);
    // The next case expects nothing pending, so a handed-over condition is discarded here.
    TPendingFilterParam::Store(nullptr);
  }
}

TEST_F(FilterDialogsTest, ColumnFilterHandsOnlyValidConditionsToTheBuilder) {
  {
    // Without a value the condition is not valid. OK is disabled, and asking for the builder hands
    // nothing over, so the builder would not open with a half-filled row.
    TColumnFilterModel dialog(fBrowser.get(), Column("SECCODE"), Variant());
    EXPECT_FALSE(dialog.OKEnabled());
    dialog.ApplyResult(cfrComplex);
    EXPECT_FALSE(TPendingFilterParam::Pending());
  }
  {
    TColumnFilterModel dialog(fBrowser.get(), Column("SECCODE"), Str("SBER"));
    dialog.ApplyResult(cfrComplex);
    // The second half follows the whole handover: the column filter stores its valid condition,
    // and the next builder opens with it as an editor.
    TFilterBuilderModel builder(fBrowser.get(), "Filter");
    ASSERT_EQ(builder.EditorCount(), 1);
    EXPECT_EQ(builder.Editor(0)->ConditionText(), "contains SBER");
  }
}

TEST_F(FilterDialogsTest, ColumnFilterOnAForeignKeyWithoutAValueOpensTheValueList) {
  TColumnFilterModel dialog(fBrowser.get(), Column("FIRM"), Variant());
  auto* lookup = dynamic_cast<TLookupEditorModel*>(dialog.Editor());
  ASSERT_NE(lookup, nullptr);
  EXPECT_TRUE(lookup->WantsPopup());
  EXPECT_EQ(lookup->MarkedCount(), 0);
  // With no value given there is no row to start at, which is reported as -1 and not as the first
  // row.
  EXPECT_EQ(lookup->StartupRow(), -1);
  // Confirmed with nothing chosen: the dialog removes the condition.
  EXPECT_EQ(lookup->PopupHidden(lprOK), lprClear);
  // Reopening after a mode switch keeps the dialog.
  EXPECT_EQ(dialog.ApplyResult(cfrReopen), cfsReopen);
}

// The error is raised while the model is constructed, so no half-made dialog is left behind. Its
// text names the column and the type.
TEST_F(FilterDialogsTest, ColumnsWithoutAnEditorOpenNoDialog) {
  EXPECT_EQ(
      tt_test::ErrorText([&] { TColumnFilterModel(fBrowser.get(), Column("BLOB"), Variant()); }),
      "Cannot filter field \"BLOB\" of type Unknown");
}

} // namespace
