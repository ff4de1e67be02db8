// Check marks of securities kept in the profile, and the value-set record filter.

#include "Core/ValueSets/zoSecurityProperties.h"

#include "Core/ValueSets/zoValueSets.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <memory>

#include <gtest/gtest.h>

namespace {

// A store with one SECURITIES table, built afresh by each test that uses it. Rows are keyed by
// board and code together, and the mark column holds a single character.
struct TSecurities {
  TRvsStore store{QStringLiteral("IFACE")};
  TRvsTable* table = store.Tables()->Add(QStringLiteral("SECURITIES"));

  TSecurities() {
    table->Columns()->Add(QStringLiteral("SECBOARD"), dtChars)->SetLength(4);
    table->Columns()->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
    table->Columns()->Add(QStringLiteral("SYS_CHECKMARK"), dtChars)->SetLength(1);
    table->Columns()->Add(QStringLiteral("SYS_INVALUESET"), dtBoolean);
    table->SetPrimaryKey(QStringLiteral("SECBOARD,SECCODE"));
  }
  // Values go in by column order, so a change to the columns above must be matched here. Every row
  // lands on board TQBR. Leaving out inSet leaves SYS_INVALUESET empty, which the filter treats
  // like false.
  TRvsRecord* Add(const char* code, const Variant& mark, const Variant& inSet = Variant()) {
    return table->Insert({QStringLiteral("TQBR"), QString::fromLatin1(code), mark, inSet});
  }
};

// Saves the list against the table into doc and returns the text from the Securities element to
// the end. Anything written before that element is cut off, but the closing profile tag stays,
// which is why the expected strings end with it.
std::string Saved(TSecurityPropertyList& list, TRvsTable* table, TXmlDocument& doc) {
  TXmlNode root = doc.DocumentElement();
  list.Save(root, table);
  TXmlSaveOptions options;
  // No indentation, so the expected XML can be written as one literal without line breaks.
  options.Indent = 0;
  QString text = doc.SaveToString(options);
  return text.mid(text.indexOf(QStringLiteral("<Securities"))).trimmed().toStdString();
}

TEST(SecurityCheckMarks, LoadSkipsBadEntries) {
  TXmlDocument doc = TXmlDocument::LoadFromBytes(
      "<profile><Securities>"
      "<Security Code=\"TQBR;SBER\" Mark=\"A\"/><Security Code=\"TQBR;GAZP\" Mark=\"I\"/>"
      "<Security Code=\"NOSEMICOLON\" Mark=\"B\"/><Security Code=\"TQBR;X1\" Mark=\"J\"/>"
      "<Security Code=\"TQBR;X2\" Mark=\"AB\"/><Security Code=\"TQBR;X3\" Mark=\"\"/>"
      "<Security Code=\"TQBR;X4\"/><Security Code=\"EQOB;A;B\" Mark=\"C\"/>"
      "</Securities></profile>");
  TSecurityPropertyList list;
  list.Load(doc.DocumentElement());
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Find(QStringLiteral("TQBR"), QStringLiteral("SBER"))->CheckMark,
            QStringLiteral("A"));
  // Only the first semicolon separates board from code, so "EQOB;A;B" gives board EQOB and code
  // "A;B".
  EXPECT_EQ(list.Find(QStringLiteral("EQOB"), QStringLiteral("A;B"))->CheckMark,
            QStringLiteral("C"));
  EXPECT_EQ(list.Find(QStringLiteral("TQBR"), QStringLiteral("X1")), nullptr);

  // A profile without the element leaves the list as it was.
  TXmlDocument empty(QStringLiteral("profile"));
  list.Load(empty.DocumentElement());
  EXPECT_EQ(list.Count(), 3);
}

TEST(SecurityCheckMarks, SavedAndRestoredThroughTheProfile) {
  TSecurities securities;
  securities.Add("SBER", QStringLiteral("B"));
  securities.Add("GAZP", Variant());
  TSecurityPropertyList list;
  TXmlDocument old = TXmlDocument::LoadFromBytes(
      "<profile><Securities><Security Code=\"TQBR;GAZP\" Mark=\"C\"/>"
      "<Security Code=\"TQBR;GONE\" Mark=\"D\"/></Securities></profile>");
  // The list now holds GAZP=C and GONE=D, while the table has SBER=B and GAZP without a mark.
  // Saving has to merge the two: the table decides for securities it contains, the list for those
  // it lacks.
  list.Load(old.DocumentElement());

  TXmlDocument doc(QStringLiteral("profile"));
  // GAZP's mark was cleared in the table; GONE is not in today's table and survives.
  EXPECT_EQ(Saved(list, securities.table, doc),
            "<Securities><Security Code=\"TQBR;GONE\" Mark=\"D\"/>"
            "<Security Code=\"TQBR;SBER\" Mark=\"B\"/></Securities></profile>");

  TSecurityPropertyList restored;
  // The temporary document lives until the end of this statement, so its root element stays valid
  // for the whole of Load.
  restored.Load(TXmlDocument::LoadFromBytes(doc.SaveToBytes()).DocumentElement());
  EXPECT_EQ(restored.Count(), 2);
  EXPECT_EQ(restored.Find(QStringLiteral("TQBR"), QStringLiteral("SBER"))->CheckMark,
            QStringLiteral("B"));

  // The primary key matches the existing SBER row, so this clears its mark instead of adding a
  // row. The restored list still says B, and the save below shows that the table's empty mark wins
  // over it.
  securities.table->Upsert(
      {QStringLiteral("TQBR"), QStringLiteral("SBER"), Variant::Null(), Variant::Null()});
  TXmlDocument again(QStringLiteral("profile"));
  EXPECT_EQ(Saved(restored, securities.table, again),
            "<Securities><Security Code=\"TQBR;GONE\" Mark=\"D\"/></Securities></profile>");
}

TEST(SecurityCheckMarks, AppliedToTheSecuritiesTable) {
  TSecurities securities;
  // Each record stands for one case: no mark to C, A to B, D to none, none to none, and two rows
  // that are in edit, one listed and one not.
  TRvsRecord* unmarked = securities.Add("SBER", Variant::Null());
  TRvsRecord* remarked = securities.Add("GAZP", QStringLiteral("A"));
  TRvsRecord* dropped = securities.Add("LKOH", QStringLiteral("D"));
  TRvsRecord* plain = securities.Add("MGNT", Variant::Null());
  TRvsRecord* editedListed = securities.Add("VTBR", Variant::Null());
  TRvsRecord* editedOther = securities.Add("MTSS", QStringLiteral("E"));
  // Both rows stay in edit while the marks are applied. The call may write a listed mark into an
  // open edit but must not post it, and must not clear the mark of an unlisted row being edited.
  editedListed->Edit();
  editedOther->Edit();
  TSecurityPropertyList list;
  list.Load(TXmlDocument::LoadFromBytes(
                "<profile><Securities><Security Code=\"TQBR;SBER\" Mark=\"C\"/>"
                "<Security Code=\"TQBR;GAZP\" Mark=\"B\"/>"
                "<Security Code=\"TQBR;VTBR\" Mark=\"F\"/>"
                "<Security Code=\"TQBR;GONE\" Mark=\"G\"/></Securities></profile>")
                .DocumentElement());

  ApplySecurityMarks(&list, securities.table);
  // Null is turned into the word "null", so a cleared mark can't be mistaken for an empty string.
  const auto mark = [](TRvsRecord* row) {
    const Variant value = row->GetDataN(QStringLiteral("SYS_CHECKMARK"));
    return value.IsNull() ? QStringLiteral("null") : VarToStr(value).trimmed();
  };
  EXPECT_EQ(mark(unmarked), QStringLiteral("C"));
  EXPECT_EQ(mark(remarked), QStringLiteral("B"));
  EXPECT_EQ(mark(dropped), QStringLiteral("null")) << "a mark the desktop does not hold goes";
  EXPECT_EQ(mark(plain), QStringLiteral("null"));
  EXPECT_EQ(mark(editedListed), QStringLiteral("F")) << "an edited record takes the value";
  EXPECT_EQ(mark(editedOther), QStringLiteral("E")) << "an edited record is left alone";
  EXPECT_EQ(editedListed->RowState(), rsEditing) << "and stays in its edit";
  for (TRvsRecord* row : {unmarked, remarked, dropped, plain})
    EXPECT_EQ(row->RowState(), rsRegular) << "posted";
  // The edits have to end before the next pass. MTSS has just shown that an unlisted row in edit
  // keeps its mark, so with the edit still open it would read E instead of null below.
  editedListed->Cancel();
  editedOther->Cancel();

  // No list (or an empty one): every stored mark goes; nothing without the table.
  ApplySecurityMarks(nullptr, securities.table);
  for (TRvsRecord* row : {unmarked, remarked, dropped, plain, editedListed, editedOther})
    EXPECT_EQ(mark(row), QStringLiteral("null"));
  // The repeat finds no marks left to clear and must simply go through.
  ApplySecurityMarks(nullptr, securities.table);
  ApplySecurityMarks(&list, nullptr);
}

TEST(ValueSetsFilter, PassesOnlyRecordsInTheValueSet) {
  TSecurities securities;
  // The three rows cover the flag's states: true, empty and false. Only true passes; a row that
  // was never flagged counts as outside the set.
  TRvsRecord* in = securities.Add("SBER", Variant(), Variant(true));
  TRvsRecord* out = securities.Add("GAZP", Variant(), Variant());
  TRvsRecord* no = securities.Add("LKOH", Variant(), Variant(false));
  TValueSetsFilter filter(securities.table);
  EXPECT_TRUE(filter.Active());
  EXPECT_TRUE(filter.Match(in));
  EXPECT_FALSE(filter.Match(out));
  EXPECT_FALSE(filter.Match(no));
}

// A window's view over the filter holds each listed security once, however often the
// session's refreshes change its rows (each change decoded while the table is frozen, the
// row's flag kept as it comes) and when the set later takes in another security.
TEST(ValueSetsFilter, RowsThatChangeLaterKeepTheirFlagAndPlace) {
  TSecurities securities;
  TRvsRecord* sber = securities.Add("SBER", Variant());
  TRvsRecord* gazp = securities.Add("GAZP", Variant());
  TValueSets sets;
  RegisterDefaultValueSets(sets, QStringLiteral("SECURITIES"));
  TValueSet* secs = sets.GetSet(vstSecs);
  secs->NeedList(QStringLiteral("TQBR"))->Include(QStringLiteral("SBER"));
  // The whole list starts out empty, so the GAZP looked for at the end can only have got there
  // through the steps that follow.
  secs->ClearWholeList();
  // Two rows are visited, but only SBER is on the TQBR list, and the call reports 1.
  EXPECT_EQ(UpdateValueSetFlag(securities.table, secs, true), 1);
  TValueSetsFilter filter(securities.table);
  // The callback holds filter by reference, and the view may run it again when rows change. The
  // filter is declared first so that it outlives the view.
  std::unique_ptr<TRvsView> view(securities.table->Select(
      QStringLiteral("SECCODE"), QString(),
      [&](TRvsView*, TRvsRecord* row, bool& accept) { accept = filter.Match(row); }));
  // Joins the codes in view order, which is by SECCODE. A security held twice would appear twice
  // in the text, so a plain comparison also catches duplicates.
  const auto shown = [&] {
    QStringList codes;
    for (int i = 0; i < view->Count(); ++i)
      codes << VarToStr((*view->Records())[i]->GetDataN(QStringLiteral("SECCODE"))).trimmed();
    return codes.join(u',').toStdString();
  };
  EXPECT_EQ(shown(), "SBER");
  // Imitates a session refresh: the controls are frozen, each row is edited and posted with a new
  // mark, its flag is worked out after the post, and the controls are released only when both rows
  // are done.
  const auto refresh = [&](const char* mark) {
    securities.table->FreezeControls();
    for (TRvsRecord* row : {sber, gazp}) {
      row->Edit();
      row->SetDataN(QStringLiteral("SYS_CHECKMARK"), Variant(QString::fromLatin1(mark)));
      row->Post();
      UpdateRowValueSetFlag(sets, row, true);
    }
    securities.table->UnlockControls();
  };
  // A view that added the row again on each change would show SBER several times after three
  // rounds.
  for (const char* mark : {"A", "B", "C"})
    refresh(mark);
  EXPECT_EQ(shown(), "SBER");
  // A row that arrives after the set was applied is flagged as it comes.
  secs->GetList(QStringLiteral("TQBR"))->Include(QStringLiteral("MTSS"));
  securities.table->FreezeControls();
  // LKOH is not on the list and MTSS was included just above, so only MTSS joins the view. It
  // sorts ahead of SBER although it was inserted last, and the table ends up with four rows.
  TRvsRecord* lkoh = securities.Add("LKOH", Variant());
  UpdateRowValueSetFlag(sets, lkoh, true);
  TRvsRecord* mtss = securities.Add("MTSS", Variant());
  UpdateRowValueSetFlag(sets, mtss, true);
  securities.table->UnlockControls();
  EXPECT_EQ(shown(), "MTSS,SBER");
  EXPECT_EQ(securities.table->Records()->Count(), 4);
  // Editing the list and flagging the rows are separate steps: the table-wide update carries the
  // change to the rows, and the view follows.
  secs->GetList(QStringLiteral("TQBR"))->Exclude(QStringLiteral("MTSS"));
  UpdateValueSetFlag(securities.table, secs, true);
  EXPECT_EQ(shown(), "SBER");
  secs->GetList(QStringLiteral("TQBR"))->Include(QStringLiteral("GAZP"));
  UpdateValueSetFlag(securities.table, secs, true);
  EXPECT_EQ(shown(), "GAZP,SBER");
  // GAZP came into the view through a changed flag, not as a new row. Another refresh must keep
  // both securities, each once.
  refresh("D");
  EXPECT_EQ(shown(), "GAZP,SBER");
  EXPECT_TRUE(secs->WholeList()->Contains(QStringLiteral("GAZP")));
}

} // namespace
