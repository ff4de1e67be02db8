// The table windows' headless rules over a real store with SECURITIES, ORDERS and a local
// table: captions, the layout's content node, columns and options, the resolved order and
// the record filters.
#include "Core/Browse/zoBaseBrowseRules.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <gtest/gtest.h>

namespace {

// Exercises the headless browse rules with plain values: window captions, the layout XML, order
// texts and record filters. The pure functions are fed by tables of cases, and S turns their UTF-8
// literals into QString. Tests that need tables use a fixture whose store holds a few securities,
// orders and notes, and the expected lists follow from those rows. Filter tests attach and detach
// filters on one TBrowseFilters and read the effect back row by row, so inside such a test the
// order of the steps matters.
QString S(const char* text) {
  return QString::fromUtf8(text);
}

// GoogleTest builds a new fixture object for each test, so the store and its tables start fresh
// every time, and a test may insert rows or even delete a table without touching the others.
class BrowseRulesStore : public ::testing::Test {
 protected:
  // Insert takes its values by position, in the order the columns were added, so a column added in
  // between shifts every row below. The rows are chosen to overlap: orders 1, 2 and 4 are on TQBR,
  // 2 and 4 are sells, 1 and 4 are in SBER, and only 4 meets all three conditions. GAZP gets an
  // empty SYS_INVALUESET, which the value-set test relies on.
  void SetUp() override {
    fSecurities = fStore.Tables()->Add(S("SECURITIES"));
    Chars(fSecurities, "SECBOARD", 4);
    Chars(fSecurities, "SECCODE", 12);
    Chars(fSecurities, "SHORTNAME", 20);
    fSecurities->Columns()->Add(S("SYS_INVALUESET"), dtBoolean);
    fSecurities->SetPrimaryKey(S("SECBOARD,SECCODE"));
    fSecurities->Insert({S("TQBR"), S("SBER"), S("Sberbank"), true});
    fSecurities->Insert({S("TQBR"), S("GAZP"), S("Gazprom"), Variant()});
    fSecurities->Insert({S("EQOB"), S("OFZ1"), S("Bond 1"), true});
    fOrders = fStore.Tables()->Add(S("ORDERS"));
    fOrders->Columns()->Add(S("ORDERNO"), dtInt64);
    Chars(fOrders, "SECBOARD", 4);
    Chars(fOrders, "SECCODE", 12);
    Chars(fOrders, "BUYSELL", 1);
    Chars(fOrders, "BROKERREF", 300);
    fOrders->Insert({int64_t(1), S("TQBR"), S("SBER"), S("B"), Variant()});
    fOrders->Insert({int64_t(2), S("TQBR"), S("GAZP"), S("S"), Variant()});
    fOrders->Insert({int64_t(3), S("EQOB"), S("OFZ1"), S("B"), Variant()});
    fOrders->Insert({int64_t(4), S("TQBR"), S("SBER"), S("S"), Variant()});
    fNotes = fStore.Tables()->Add(S("SYS_NOTES"));
    Chars(fNotes, "TEXT", 40);
  }

  static void Chars(TRvsTable* table, const char* name, int length) {
    table->Columns()->Add(S(name), dtChars)->SetLength(length);
  }

  // The records of `table` that `filters` pass, by the value of `column`.
  static QStringList Passing(TRvsTable* table, const TBrowseFilters& filters, const char* column) {
    QStringList result;
    // Walks the table's own record list instead of a view, so the result comes in record order and
    // depends on nothing but Match. The expected lists are compared in that order. Values are
    // trimmed, so blanks around a stored text do not count.
    for (int i = 0; i < table->Records()->Count(); ++i) {
      TRvsRecord* row = table->Records()->Records(i);
      if (filters.Match(row))
        result.append(row->GetDataN(S(column)).AsString().trimmed());
    }
    return result;
  }

  // The three pointers refer to tables made through fStore in SetUp. A test that deletes one has
  // to clear its pointer as well.
  TRvsStore fStore{S("BROWSE")};
  TRvsTable* fSecurities = nullptr;
  TRvsTable* fOrders = nullptr;
  TRvsTable* fNotes = nullptr;
};

// The caption is put together from the inside out: row count and body, then one pair of brackets,
// then the filter's asterisk in front or the memory suffix at the end. The cases combine flags
// where one wins over another, because single flags would not show the precedence.
TEST(BrowseCaption, CountBodyAndMarks) {
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  const QLocale german(QLocale::German, QLocale::Germany);
  struct Case {
    const char* what;
    TBrowseCaptionState state;
    QLocale locale;
    const char* expected;
  };
  // Starts each case from the same body with all flags at their defaults, so a case sets only the
  // flags it is about.
  auto state = [](int64_t rows) {
    TBrowseCaptionState s;
    s.Body = S("TQBR - Securities");
    s.RowCount = rows;
    return s;
  };
  std::vector<Case> cases;
  cases.push_back({"group separator", state(12345), english, "12,345 - TQBR - Securities"});
  cases.push_back({"the locale's separator", state(12345), german, "12.345 - TQBR - Securities"});
  cases.push_back({"no view", state(0), english, "0 - TQBR - Securities"});
  {
    TBrowseCaptionState s = state(12345);
    s.NoRowCount = true;
    cases.push_back({"boNoRowCount", s, english, "TQBR - Securities"});
  }
  {
    // Both bracket flags are set, yet only the square brackets of the value sets appear and no
    // braces. The asterisk stands outside them: "* [3 - ...]".
    TBrowseCaptionState s = state(3);
    s.ValueSetsOn = true;
    s.CustomParams = true;
    s.UserFilterOn = true;
    cases.push_back({"value sets win over custom parameters, filter outside", s, english,
                     "* [3 - TQBR - Securities]"});
  }
  {
    // With Overflow and LowMemory both set only " - overflow" is appended; the two suffixes are
    // not chained. It follows the closing brace, not the body inside.
    TBrowseCaptionState s = state(3);
    s.CustomParams = true;
    s.Overflow = true;
    s.LowMemory = true;
    cases.push_back({"custom parameters, overflow before low memory", s, english,
                     "{3 - TQBR - Securities} - overflow"});
  }
  {
    TBrowseCaptionState s = state(3);
    s.LowMemory = true;
    cases.push_back({"low memory", s, english, "3 - TQBR - Securities - low memory"});
  }
  for (const Case& c : cases)
    EXPECT_EQ(BrowseCaption(c.state, c.locale), S(c.expected)) << c.what;
  EXPECT_EQ(PrintableBrowseCaption(state(12345), english), S("12,345 - TQBR - Securities"));
}

// The limit is 35 characters. A name of 36 is cut to its first 32 plus three dots, which is 35
// again, so a shortened name is no longer than the longest one kept whole. An empty name stays
// empty.
TEST(BrowseCaption, TemplateNamesOf36CharactersAreShortened) {
  const QString name35 = QString(35, u'a');
  const QString name36 = QString(35, u'a') + u'b';
  EXPECT_EQ(ShortTemplateName(name35), name35);
  EXPECT_EQ(ShortTemplateName(name36), QString(32, u'a') + S("..."));
  EXPECT_EQ(ShortTemplateName(QString()), QString());
}

// Each shown parameter gives one piece of text, and the style decides where the separator goes. A
// parameter with several items shows the column's display label and the item count, "Board (3)";
// one with a single value shows the trimmed value, so " SBER " becomes "SBER".
TEST_F(BrowseRulesStore, ParameterCaptions) {
  fSecurities->Columns()->FindColumn(S("SECBOARD"))->SetDisplayLabel(S("Board"));
  TRvsParams params;
  TRvsParam* boards = params.Add(S("SECBOARD"), Variant());
  for (const char* board : {"TQBR", "EQOB", "SMAL"})
    boards->Items()->Add()->SetValue(S(board));
  params.Add(S("SECCODE"), S(" SBER "));
  // Not a column and not auxiliary: not shown.
  params.Add(S("NOSUCH"), S("X"));
  params.Add(S("HIDDEN"), S("Y"))->SetVisible(false);
  // LIMIT is no column of the table either, but the auxiliary option lets it through, unlike
  // NOSUCH above. The option set is read, extended and written back, which keeps options that were
  // already there.
  TRvsParam* aux = params.Add(S("LIMIT"), S("10"));
  TRvsParamOptions auxOptions = aux->Options();
  aux->SetOptions(auxOptions.Include(poAuxiliary));
  // The separator belongs to the piece, not to the gap between pieces: psAfter leaves one at the
  // end, psBefore one at the start, and psNone runs the pieces together. The caller can thus join
  // the result to a body without testing whether it is empty, as null parameters give an empty
  // string.
  EXPECT_EQ(MakeParamsCaption(fSecurities, &params, psAfter), S("Board (3) - SBER - 10 - "));
  EXPECT_EQ(MakeParamsCaption(fSecurities, &params, psBefore), S(" - Board (3) - SBER - 10"));
  EXPECT_EQ(MakeParamsCaption(fSecurities, &params, psNone), S("Board (3)SBER10"));
  EXPECT_EQ(MakeParamsCaption(fSecurities, nullptr, psAfter), QString());

  // A Null value shows as empty, whatever kind of parameter holds it.
  TRvsParams nulls;
  nulls.Add(S("SECBOARD"), Variant::Null());
  // SECCODE is added twice on purpose, once with poNoLookup and once with poFirmId, so that each
  // kind of parameter meets a Null.
  TRvsParam* noLookup = nulls.Add(S("SECCODE"), Variant::Null());
  TRvsParamOptions options = noLookup->Options();
  noLookup->SetOptions(options.Include(poNoLookup));
  TRvsParam* firm = nulls.Add(S("SECCODE"), Variant::Null());
  options = firm->Options();
  firm->SetOptions(options.Include(poFirmId));
  TRvsParam* limit = nulls.Add(S("LIMIT"), Variant::Null());
  options = limit->Options();
  limit->SetOptions(options.Include(poAuxiliary));
  EXPECT_EQ(MakeParamsCaption(fSecurities, &nulls, psNone, true), QString());
  // A Null gives empty text but keeps its separator: four parameters make four times " - ", hence
  // the double blanks in the expected string.
  EXPECT_EQ(MakeParamsCaption(fSecurities, &nulls, psAfter), S(" -  -  -  - "));
}

// The mode decides where the content lives: in a "Template" child for lmComplete and lmLastUsed,
// in the element itself for lmTemplate. The third argument allows the child to be created; without
// it a missing child gives a null node.
TEST(BrowseLayout, ContentNodeByMode) {
  TXmlDocument desktop(S("Window"));
  TXmlNode root = desktop.DocumentElement();
  EXPECT_TRUE(LayoutContentNode(root, lmComplete, false).IsNull());
  const TXmlNode content = LayoutContentNode(root, lmComplete, true);
  EXPECT_EQ(content.Name(), S("Template"));
  // lmLastUsed finds the very node that lmComplete created, so a layout saved complete can be read
  // back as last used.
  EXPECT_EQ(LayoutContentNode(root, lmLastUsed, false), content);
  // A named template holds the content itself: read back as last used, no "Template" is
  // found and nothing is loaded.
  TXmlDocument stored(S("Table"));
  EXPECT_EQ(LayoutContentNode(stored.DocumentElement(), lmTemplate, true),
            stored.DocumentElement());
  EXPECT_TRUE(LayoutContentNode(stored.DocumentElement(), lmLastUsed, false).IsNull());
  // A lookup without permission to create must leave the document as it was; an empty "Template"
  // left behind would be found by the next reader.
  EXPECT_EQ(stored.DocumentElement().ChildCount(), 0);
  EXPECT_TRUE(LayoutHasParams(lmComplete));
  EXPECT_FALSE(LayoutHasParams(lmLastUsed));
  EXPECT_FALSE(LayoutHasParams(lmTemplate));
}

// All columns start visible at width 50, with no custom width, so whatever Shown reports beyond
// the plain names comes from the loaded layout.
std::vector<TLayoutColumn> Grid(std::initializer_list<const char*> names) {
  std::vector<TLayoutColumn> grid;
  for (const char* name : names) {
    TLayoutColumn column;
    column.Name = S(name);
    column.Visible = true;
    column.DefaultWidth = 50;
    column.Width = 50;
    grid.push_back(column);
  }
  return grid;
}

// Flattens the grid to one comparable string: hidden columns are skipped, "*" marks a fixed column
// and ":90" a custom width. A width without the CustomWidth flag is not printed.
QString Shown(const std::vector<TLayoutColumn>& grid) {
  QStringList names;
  for (const TLayoutColumn& column : grid)
    if (column.Visible)
      names.append(column.Name + (column.Fixed ? S("*") : QString()) +
                   (column.CustomWidth ? u':' + QString::number(column.Width) : QString()));
  return names.join(u',');
}

// The XML gives both the order and the visibility: listed columns come first in their listed
// order, and columns not listed disappear from the shown ones. With SECCODE and SECBOARD listed,
// SHORTNAME and STATUS.TEXT are no longer shown. An element without any column is the exception
// and leaves the grid alone, otherwise it would hide everything.
TEST(BrowseLayout, ColumnsLoad) {
  struct Case {
    const char* what;
    const char* xml;
    const char* expected;
  };
  const Case cases[] = {
      {"order, fixed and width",
       R"(<Columns><Column Name="SECCODE" Fixed="true"/>)"
       R"(<Column Name="SECBOARD" Width="90"/></Columns>)",
       "SECCODE*,SECBOARD:90"},
      {"a name with .TEXT finds the column without it",
       R"(<Columns><Column Name="SHORTNAME.TEXT"/></Columns>)", "SHORTNAME"},
      {"a name without .TEXT finds the column with it",
       R"(<Columns><Column Name="STATUS"/></Columns>)", "STATUS.TEXT"},
      {"a repeated name keeps its first place",
       R"(<Columns><Column Name="SECBOARD"/><Column Name="SECCODE"/><Column Name="SECBOARD"/></Columns>)",
       "SECBOARD,SECCODE"},
      {"a missing column is left out",
       R"(<Columns><Column Name="GONE"/><Column Name="SECCODE"/></Columns>)", "SECCODE"},
      {"an empty element changes nothing", R"(<Columns/>)",
       "SECBOARD,SECCODE,SHORTNAME,STATUS.TEXT"},
  };
  for (const Case& c : cases) {
    // Loading changes the grid in place, so each case needs its own copy of the starting columns.
    std::vector<TLayoutColumn> grid = Grid({"SECBOARD", "SECCODE", "SHORTNAME", "STATUS.TEXT"});
    const TXmlDocument doc = TXmlDocument::LoadFromString(S(c.xml));
    LoadLayoutColumns(doc.DocumentElement(), grid);
    EXPECT_EQ(Shown(grid), S(c.expected)) << c.what;
  }
}

// B is hidden and is therefore not written, which leaves three elements for four columns. The grid
// that loads them starts in reverse order with everything visible, so order, visibility, the fixed
// flag and the width must all come from the XML.
TEST(BrowseLayout, ColumnsRoundTrip) {
  std::vector<TLayoutColumn> grid = Grid({"A", "B", "C", "D"});
  grid[1].Visible = false;
  grid[2].Fixed = true;
  grid[3].CustomWidth = true;
  grid[3].Width = 120;
  TXmlDocument doc(S("Columns"));
  SaveLayoutColumns(doc.DocumentElement(), grid);
  EXPECT_EQ(doc.DocumentElement().ChildCount(), 3);
  std::vector<TLayoutColumn> loaded = Grid({"D", "C", "B", "A"});
  ASSERT_TRUE(LoadLayoutColumns(doc.DocumentElement(), loaded));
  EXPECT_EQ(Shown(loaded), S("A,C*,D:120"));
  // B is hidden by the load but stays in the list, so the user can still bring it back.
  EXPECT_EQ(loaded.size(), 4U);
}

// Options are stored as differences from the defaults and merged with them again on load. The same
// defaults therefore have to be passed to both calls, or an option left out would come back with
// another value.
TEST(BrowseLayout, OptionsAgainstTheDefaults) {
  TLayoutOptions defaults;
  TXmlDocument doc(S("Options"));
  SaveLayoutOptions(doc.DocumentElement(), defaults, defaults);
  EXPECT_EQ(doc.DocumentElement().ChildCount(), 0);
  // The window's grid wraps the header from the start: a new window writes "Header".
  TLayoutOptions present = defaults;
  present.HeaderWordWrap = true;
  present.RowLines = false;
  present.SkipRendering = true;
  SaveLayoutOptions(doc.DocumentElement(), present, defaults);
  EXPECT_TRUE(doc.DocumentElement().Child(S("Header")).BoolAttribute(S("WordWrap")));
  EXPECT_FALSE(doc.DocumentElement().Child(S("Header")).HasAttribute(S("Hidden")));
  const TXmlNode global = doc.DocumentElement().Child(S("Global"));
  ASSERT_TRUE(global.HasAttribute(S("RowLines")));
  // The fallback passed here is true, so a false result can only come from the stored attribute.
  // ColLines below equals its default and is not written, although it shares the element.
  EXPECT_FALSE(global.BoolAttribute(S("RowLines"), true));
  EXPECT_FALSE(global.HasAttribute(S("ColLines")));
  EXPECT_TRUE(global.BoolAttribute(S("SkipRendering")));
  EXPECT_EQ(LoadLayoutOptions(doc.DocumentElement(), defaults), present);
  // No element: the defaults.
  TLayoutOptions changed = defaults;
  // One option is moved away from its usual value to show that the passed defaults are returned,
  // not a newly built set.
  changed.Indicator = true;
  EXPECT_EQ(LoadLayoutOptions(TXmlNode(), changed), changed);
  // Row highlight is not taken with multi-select.
  TLayoutOptions multi = defaults;
  multi.MultiSelect = true;
  const TXmlDocument hilite =
      TXmlDocument::LoadFromString(S(R"(<Options><Global RowHilight="true"/></Options>)"));
  // The same XML is read twice, and only the defaults differ. The multi-select flag in them is
  // enough to drop the stored highlight.
  EXPECT_FALSE(LoadLayoutOptions(hilite.DocumentElement(), multi).RowHilight);
  EXPECT_TRUE(LoadLayoutOptions(hilite.DocumentElement(), defaults).RowHilight);
}

// An order text is filtered item by item: an item stays with its options if the table has the
// column and, where a list of shown columns is given, the list has it too. "SHORTNAME,SECCODE"
// loses SHORTNAME only because the grid does not show it.
TEST_F(BrowseRulesStore, OrderKeepsWhatTheTableAndGridHave) {
  struct Case {
    const char* what;
    const char* text;
    bool withShown;
    const char* expected;
  };
  const Case cases[] = {
      {"a second item naming a missing column", "SECCODE desc,NOSUCH", false, "SECCODE desc"},
      {"options kept", "SECBOARD,SECCODE nocase desc", false, "SECBOARD,SECCODE nocase desc"},
      {"a column the grid does not show", "SHORTNAME,SECCODE", true, "SECCODE"},
      {"empty", "", false, ""},
  };
  const QStringList shown{S("SECBOARD"), S("SECCODE")};
  for (const Case& c : cases)
    EXPECT_EQ(ResolveOrder(fSecurities, S(c.text), c.withShown ? &shown : nullptr, false),
              S(c.expected))
        << c.what;
  // Without a table there is nothing to check the names against, so the text comes back unchanged.
  EXPECT_EQ(ResolveOrder(nullptr, S("ANY,THING"), nullptr, false), S("ANY,THING"));
}

// Main, user and link filters occupy separate slots, and a record must pass all that are attached.
// The orders narrow from 1, 2, 4 to 2, 4 and then to 4. The return value tells whether the set
// changed, which is what decides on a refresh.
TEST_F(BrowseRulesStore, FilterCombinations) {
  TBrowseFilters filters;
  TRvsParams main;
  main.Add(S("SECBOARD"), S("TQBR"));
  EXPECT_TRUE(filters.SetParamsFilter(TBrowseFilters::fsMain, fOrders, &main, true));
  EXPECT_EQ(Passing(fOrders, filters, "ORDERNO"), (QStringList{S("1"), S("2"), S("4")}));

  TRvsParams user;
  user.Add(S("BUYSELL"), S("S"));
  ASSERT_TRUE(filters.SetParamsFilter(TBrowseFilters::fsUser, fOrders, &user, true));
  EXPECT_EQ(Passing(fOrders, filters, "ORDERNO"), (QStringList{S("2"), S("4")}));

  TRvsParams link;
  link.Add(S("SECCODE"), S("SBER"));
  ASSERT_TRUE(filters.SetParamsFilter(TBrowseFilters::fsLink, fOrders, &link, true));
  EXPECT_EQ(Passing(fOrders, filters, "ORDERNO"), (QStringList{S("4")}));
  // LinkTests looks at the link slot alone: BUYSELL is tested by the user filter, yet the answer
  // for it is false.
  EXPECT_TRUE(filters.LinkTests(fOrders->Columns()->FindColumn(S("SECCODE"))));
  EXPECT_FALSE(filters.LinkTests(fOrders->Columns()->FindColumn(S("BUYSELL"))));
  EXPECT_EQ(filters.Count(), 3);

  // The user's filter switched off leaves the list.
  EXPECT_TRUE(filters.SetParamsFilter(TBrowseFilters::fsUser, fOrders, &user, false));
  EXPECT_FALSE(filters.Attached(TBrowseFilters::fsUser));
  // Order 1 returns because it is a buy on TQBR in SBER, which only the user's filter kept out.
  // Main and link still apply.
  EXPECT_EQ(Passing(fOrders, filters, "ORDERNO"), (QStringList{S("1"), S("4")}));
  // Switching off what is not there changes nothing and asks for no refresh.
  EXPECT_FALSE(filters.SetParamsFilter(TBrowseFilters::fsUser, fOrders, &user, false));
  // Parameters that test nothing attach no filter.
  TRvsParams none;
  none.Add(S("NOSUCH"), S("X"));
  EXPECT_FALSE(filters.SetParamsFilter(TBrowseFilters::fsUser, fOrders, &none, true));
  EXPECT_EQ(filters.Count(), 2);
}

// Only records whose SYS_INVALUESET is true pass; GAZP, with an empty value, counts as outside the
// sets. Asking for the state that already holds returns false, both when switching on and when
// switching off.
TEST_F(BrowseRulesStore, ValueSetsFilter) {
  TBrowseFilters filters;
  EXPECT_TRUE(filters.SetValueSetsFilter(fSecurities, true));
  EXPECT_FALSE(filters.SetValueSetsFilter(fSecurities, true));
  EXPECT_EQ(Passing(fSecurities, filters, "SECCODE"), (QStringList{S("SBER"), S("OFZ1")}));
  EXPECT_TRUE(filters.SetValueSetsFilter(fSecurities, false));
  EXPECT_EQ(Passing(fSecurities, filters, "SECCODE").size(), 3);
  EXPECT_FALSE(filters.SetValueSetsFilter(fSecurities, false));
}

TEST_F(BrowseRulesStore, AFilterWhoseTableWentIsDropped) {
  TBrowseFilters filters;
  TRvsParams params;
  params.Add(S("TEXT"), S("x"));
  fNotes->Insert({S("x")});
  ASSERT_TRUE(filters.SetParamsFilter(TBrowseFilters::fsMain, fNotes, &params, true));
  // The table goes while its filter is still attached. The pointer is cleared right after, so
  // nothing can reach the deleted table through the fixture.
  delete fNotes;
  fNotes = nullptr;
  // What the call returns is left open; the condition fails only if it reports a change and the
  // filter is still attached. The checks after it pin what matters, an empty slot and a count of
  // zero.
  EXPECT_FALSE(filters.SetParamsFilter(TBrowseFilters::fsMain, nullptr, &params, true) &&
               filters.Attached(TBrowseFilters::fsMain));
  EXPECT_FALSE(filters.Attached(TBrowseFilters::fsMain));
  EXPECT_EQ(filters.Count(), 0);
}

} // namespace
