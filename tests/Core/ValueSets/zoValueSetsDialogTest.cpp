/*
 * Tests the models behind the value-sets dialog and its edit dialog, without showing either
 * window. TValueSetsModel works on its own copy of the caller's sets: Open and SetChosen pick the
 * set and the boards, the page, prompt and permitted actions follow from that choice, and changes
 * land in ResultingSets. The rows of file-based sets are the exception, since they live in the
 * store's tables, which the model shares with the caller. TValueSetEditModel edits one list: an
 * existing list goes in through SetValues, then Setup supplies the records, the boards, the
 * exclude box and the default.
 */
#include "Core/ValueSets/zoValueSetsDialog.h"
#include "Core/ValueSets/zoValueSetEditDialog.h"

#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/ValueSetsStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString S(const char* text) {
  return QString::fromLatin1(text);
}

// Three boards (listed by name: Bonds EQOB, Main TQBR, Small SMAL), securities on them (one
// external), firms and a file set of match references.
using TPage = tt_test::TValueSetsStore;

// Rows of the board list: EQOB 0, TQBR 1, SMAL 2 (by name).
constexpr int kEQOB = 0;
constexpr int kTQBR = 1;
constexpr int kSMAL = 2;

// Lists the keys on the selected side of the page; SelectView(false) gives the available side. The
// view belongs to the caller, hence the unique_ptr.
QStringList Shown(TValueSetsModel& model) {
  std::unique_ptr<TRvsView> view(model.SelectView(true));
  return model.Keys(view.get());
}

TEST(ValueSetsModel, PromptsAndGridForOneBoardAndNone) {
  // Tab 0 is securities, 1 firms and 2 match references. The image is 0 when none of the chosen
  // boards has anything set, 1 when only some have and 2 when all have. An empty list still counts
  // as set, so it gives 2.
  struct TCase {
    const char* name;
    int tab;
    std::vector<int> boards;
    std::function<void(TPage&)> prepare;
    TValueSetsPage page;
    QStringList shown;
    int image;
  };
  const TCase cases[] = {
      {"no board", 0, {}, [](TPage&) {}, TValueSetsPage::NoBoard, {}, 0},
      {"not configured", 0, {kTQBR}, [](TPage&) {}, TValueSetsPage::NotConfigured, {}, 0},
      {"empty list",
       0,
       {kTQBR},
       [](TPage& p) { p.Secs()->NeedList(S("TQBR")); },
       TValueSetsPage::EmptySet,
       {},
       2},
      {"filled list: only the board's listed records",
       0,
       {kTQBR},
       [](TPage& p) {
         // OFZ1 is put on the TQBR list but is missing from the expected rows: the page shows only
         // listed records that exist on the chosen board.
         for (const char* code : {"SBER", "LKOH", "OFZ1", "EXT1"})
           p.Secs()->NeedList(S("TQBR"))->Include(S(code));
       },
       TValueSetsPage::List,
       {S("EXT1"), S("LKOH"), S("SBER")},
       2},
      // The edit dialog never lists an external security, so an exclude list never excludes
      // it: the set admits it, and the page shows what the set admits.
      {"exclude list: every record not excluded, the external security too",
       0,
       {kTQBR},
       [](TPage& p) {
         TValueList* list = p.Secs()->NeedList(S("TQBR"));
         list->SetExcludeMode(true);
         list->Exclude(S("SBER"));
       },
       TValueSetsPage::List,
       {S("EXT1"), S("GAZP"), S("LKOH"), S("VTBR")},
       2},
      {"file set without a file", 2, {kTQBR}, [](TPage&) {}, TValueSetsPage::NoFile, {}, 0},
      {"file set with records of another board only",
       2,
       {kTQBR},
       [](TPage& p) {
         // A file name is enough to leave the NoFile page. The rows are put into the table by
         // hand, and as the only one belongs to EQOB, TQBR gets the EmptyFile page.
         dynamic_cast<TExternalValueSet*>(p.sets.GetSet(vstMatchRefs))->SetFileName(S("/x.txt"));
         p.store.GetTable(S("SYS_MATCHREFS"))->Insert({S("EQOB"), S("M1")});
       },
       TValueSetsPage::EmptyFile,
       {},
       0},
      {"file set with common records",
       2,
       {kTQBR},
       [](TPage& p) {
         dynamic_cast<TExternalValueSet*>(p.sets.GetSet(vstMatchRefs))->SetFileName(S("/x.txt"));
         p.store.GetTable(S("SYS_MATCHREFS"))->Insert({S("EQOB"), S("M1")});
         // A record with an empty board is common to all boards, so M2 shows for TQBR while EQOB's
         // M1 does not.
         p.store.GetTable(S("SYS_MATCHREFS"))->Insert({QString(), S("M2")});
       },
       TValueSetsPage::List,
       {S("M2")},
       2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TPage p;
    // The sets have to be prepared before the model is made, because the model takes its copy of
    // them when it is constructed.
    c.prepare(p);
    TValueSetsModel model(p.sets, &p.store);
    model.Open(QString(), QString());
    model.SetCurrentIndex(c.tab);
    model.SetChosen(c.boards);
    EXPECT_EQ(model.Page(), c.page);
    // Only the List page has a grid to compare; the other pages show a prompt in its place.
    if (c.page == TValueSetsPage::List) {
      EXPECT_EQ(Shown(model), c.shown);
    }
    EXPECT_EQ(model.TabImage(c.tab), c.image);
    if (c.boards.empty()) {
      EXPECT_EQ(model.Prompt(), QStringLiteral("\r\nSelect board(s) first"));
      EXPECT_FALSE(model.CanEdit());
      EXPECT_FALSE(model.CanChangeDefault());
      EXPECT_FALSE(model.CanClear(false));
    }
    // Opening, switching tabs and choosing boards must not mark the sets as changed.
    EXPECT_FALSE(model.ResultingSets().Modified());
  }
}

TEST(ValueSetsModel, CommonListAcrossBoards) {
  // Firms are not board-dependent: the lists of two boards meet.
  struct TCase {
    const char* name;
    std::function<void(TValueSet*)> prepare;
    bool exclude;
    QStringList shown;
    int image;
  };
  const TCase cases[] = {
      {"one configured, one not",
       [](TValueSet* f) {
         // EQOB has no list and so restricts nothing; what the two boards have in common is TQBR's
         // list as it stands. Only one of the two is configured, hence image 1.
         f->NeedList(S("TQBR"))->Include(S("MC01"));
         f->NeedList(S("TQBR"))->Include(S("MC03"));
       },
       false,
       {S("MC01"), S("MC03")},
       1},
      {"two exclude lists",
       [](TValueSet* f) {
         // Exclusions add up. MC01 is barred on one board and MC02 on the other, which leaves
         // MC03, and the common list stays in exclude mode.
         f->NeedList(S("TQBR"))->SetExcludeMode(true);
         f->NeedList(S("TQBR"))->Exclude(S("MC01"));
         f->NeedList(S("EQOB"))->SetExcludeMode(true);
         f->NeedList(S("EQOB"))->Exclude(S("MC02"));
       },
       true,
       {S("MC03")},
       2},
      {"include with exclude",
       [](TValueSet* f) {
         // MC01 and MC02 are included on one board and MC02 is excluded on the other, which leaves
         // MC01. One include list is enough to make the common list an include list.
         f->NeedList(S("TQBR"))->Include(S("MC01"));
         f->NeedList(S("TQBR"))->Include(S("MC02"));
         f->NeedList(S("EQOB"))->SetExcludeMode(true);
         f->NeedList(S("EQOB"))->Exclude(S("MC02"));
       },
       false,
       {S("MC01")},
       2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TPage p;
    c.prepare(p.Firms());
    TValueSetsModel model(p.sets, &p.store);
    // Opens on firms with TQBR chosen; the next call replaces that choice with two boards.
    model.Open(S("Firms"), S("TQBR"));
    model.SetChosen({kTQBR, kEQOB});
    ASSERT_NE(model.CommonList(), nullptr);
    EXPECT_EQ(model.CommonList()->ExcludeMode(), c.exclude);
    EXPECT_EQ(Shown(model), c.shown);
    EXPECT_EQ(model.TabImage(1), c.image);
    EXPECT_EQ(model.SelectedTitle(), QStringLiteral("Selected (common for 2 boards):"));
    EXPECT_TRUE(model.CanEdit());
    // SMAL has neither a list nor a default, so its detail is empty even while the other boards
    // have settings.
    EXPECT_EQ(model.BoardDetail(S("SMAL")), QString());
  }
}

TEST(ValueSetsModel, DefaultsDetailsAndClears) {
  TPage p;
  p.Firms()->NeedList(S("TQBR"))->Include(S("MC01"));
  p.Firms()->NeedList(S("TQBR"))->Include(S("MC02"));
  p.Firms()->SetDefault(S("TQBR"), S("MC01"));
  p.Firms()->SetDefault(S("EQOB"), S("MC02"));
  // An exclude list without any entries is still a setting. It is here so that clearing the boards
  // can be seen to reach sets other than the one on show.
  p.Secs()->NeedList(S("EQOB"))->SetExcludeMode(true);
  TValueSetsModel model(p.sets, &p.store);
  model.Open(S("Firms"), QString());
  model.SetChosen({kTQBR, kEQOB});
  EXPECT_TRUE(model.DefaultValue().IsEmpty()); // the defaults differ
  // One call sets the default for both chosen boards, which brings the differing values together.
  model.SetDefault(S("MC02"));
  // This set belongs to the model's copy; p.Firms() is the caller's own and must keep MC01.
  TValueSet* firms = model.ResultingSets().GetSet(vstFirms);
  EXPECT_EQ(firms->GetDefault(S("TQBR")).AsString(), S("MC02"));
  EXPECT_EQ(firms->GetDefault(S("EQOB")).AsString(), S("MC02"));
  EXPECT_TRUE(model.ResultingSets().Modified());
  EXPECT_EQ(p.Firms()->GetDefault(S("TQBR")).AsString(), S("MC01")); // the caller's own sets

  EXPECT_EQ(model.BoardDetail(S("TQBR")), S(" Yes ")); // the text shows no number
  EXPECT_TRUE(model.BoardHasSettings(S("EQOB")));
  // EQOB counts as having settings while SMAL, with neither a list nor a default, does not.
  EXPECT_FALSE(model.BoardHasSettings(S("SMAL")));

  model.ClearSelectedBoards(); // every set's list of the chosen boards; defaults stay
  EXPECT_EQ(firms->GetList(S("TQBR")), nullptr);
  EXPECT_EQ(model.ResultingSets().GetSet(vstSecs)->GetList(S("EQOB")), nullptr);
  EXPECT_EQ(firms->GetDefault(S("EQOB")).AsString(), S("MC02"));

  // SMAL is not among the chosen boards, so only the call that clears all boards can remove its
  // list.
  model.ResultingSets().GetSet(vstSecs)->NeedList(S("SMAL"));
  model.ClearAllBoards();
  EXPECT_EQ(model.ResultingSets().GetSet(vstSecs)->ListCount(), 0);
}

TEST(ValueSetsModel, BoardDependentSetOnTwoBoardsListsCommonSecuritiesOnce) {
  TPage p;
  TValueSetsModel model(p.sets, &p.store);
  model.Open(S("Secs"), QString());
  model.SetChosen({kTQBR, kEQOB});
  // A securities list belongs to one board, so with two boards chosen it can be viewed but not
  // edited. The grid offers the codes found on both boards, GAZP and SBER, once each.
  EXPECT_FALSE(model.CanEdit());
  std::unique_ptr<TRvsView> view(model.SelectView(false));
  EXPECT_EQ(model.Keys(view.get()), (QStringList{S("GAZP"), S("SBER")}));
  model.SetChosen({kTQBR});
  EXPECT_TRUE(model.CanEdit());
  // With a single board chosen editing was allowed a moment ago, so read-only alone now forbids
  // it.
  model.ReadOnly = true;
  EXPECT_FALSE(model.CanEdit());
  // Loading is refused by an assertion in read-only mode; the missing file would have failed in
  // another way.
  EXPECT_THROW(model.Load(nullptr, S("/nonexistent.xml")), EAssertionFailed);
}

TEST(ValueSetsModel, OpeningParametersAndSingleChoice) {
  TPage p;
  TValueSetsModel model(p.sets, &p.store);
  model.Open(S("Firms"), S("EQOB"));
  EXPECT_EQ(model.CurrentIndex(), 1);
  EXPECT_EQ(model.SelectedBoards(), QStringList{S("EQOB")});
  EXPECT_TRUE(model.MultiSelect());

  TValueSets only;
  // With securities as the only set, several boards can't be chosen together; the full collection,
  // which includes firms, allowed it.
  only.Add(p.Secs()->CreateLike());
  TValueSetsModel single(only, &p.store);
  EXPECT_FALSE(single.MultiSelect());
  // An unknown set name falls back to the first tab, and an unknown board leaves nothing chosen.
  single.Open(S("NoSuchSet"), S("NONE"));
  EXPECT_EQ(single.CurrentIndex(), 0);
  EXPECT_TRUE(single.SelectedBoards().isEmpty());
  // Single choice keeps the first row passed in, TQBR, and not the first in the grid, which would
  // be EQOB.
  single.SetChosen({kTQBR, kEQOB});
  EXPECT_EQ(single.SelectedBoards(), QStringList{S("TQBR")});
}

TEST(ValueSetsModel, EditOutcomeAppliesToEveryChosenBoard) {
  TPage p;
  TValueSetsModel model(p.sets, &p.store);
  model.Open(S("Firms"), QString());
  model.SetChosen({kTQBR, kSMAL});
  // A free-standing list with no owning set and no board, standing in for what the edit dialog
  // hands back.
  TValueList list(nullptr, QString());
  list.Include(S("MC02"));
  model.ApplyEdit(&list, S("MC01")); // a default outside the list is dropped
  TValueSet* firms = model.ResultingSets().GetSet(vstFirms);
  for (const char* board : {"TQBR", "SMAL"}) {
    ASSERT_NE(firms->GetList(S(board)), nullptr);
    EXPECT_TRUE(firms->GetList(S(board))->Contains(S("MC02")));
    EXPECT_TRUE(firms->GetDefault(S(board)).IsEmpty());
  }
  EXPECT_EQ(model.Page(), TValueSetsPage::List);
  // A null list means "not configured", unlike an empty list. Both boards lose their lists and the
  // page goes back to its first state.
  model.ApplyEdit(nullptr, Variant());
  EXPECT_EQ(firms->ListCount(), 0);
  EXPECT_EQ(model.Page(), TValueSetsPage::NotConfigured);
}

TEST(ValueSetsModel, CancelAfterFileLoadStillReportsModified) {
  TPage p;
  TRvsTable* boards = p.store.GetTable(S("BOARDS"));
  static_cast<void>(boards);
  QTemporaryDir dir;
  const QString path = dir.filePath(S("m.txt"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The board column is empty, so M1 applies to all boards. That is why TQBR reports settings
    // below.
    file.write("\tM1\r\n");
  }
  TValueSetsModel model(p.sets, &p.store);
  model.Open(S("MatchRefs"), S("TQBR"));
  {
    tt_test::ScriptedTaskDialogs dialogs;
    dialogs.Answer(mrOk); // "Browse..." always shows the outcome
    EXPECT_TRUE(model.LoadExternalFile(nullptr, path));
  }
  EXPECT_EQ(model.Page(), TValueSetsPage::List);
  EXPECT_EQ(model.BoardDetail(S("TQBR")), S(" Yes "));
  // The row is in the caller's store although the model's sets are a copy. Loading a file
  // therefore takes effect at once, and the sets must report a change even if the dialog is then
  // cancelled.
  EXPECT_EQ(p.store.GetTable(S("SYS_MATCHREFS"))->Records()->Count(), 1); // shared table
  EXPECT_TRUE(model.ResultingSets().Modified());
  // Unloading forgets the file and also empties the shared table.
  model.UnloadExternalFile();
  EXPECT_EQ(model.Page(), TValueSetsPage::NoFile);
  EXPECT_EQ(p.store.GetTable(S("SYS_MATCHREFS"))->Records()->Count(), 0);
}

TEST(ValueSetsModel, PendingLoadsRefuseOkOnAConnectedSession) {
  TPage p;
  TValueSetsModel model(p.sets, &p.store);
  model.Open(S("Secs"), S("TQBR"));
  // Two requests are made, so two completions are needed before OK is allowed again. Until then
  // only Cancel, or OK without a connection, may close the dialog.
  model.LoadRequested();
  model.LoadRequested();
  EXPECT_FALSE(model.CanClose(true, true, false));
  EXPECT_TRUE(model.CanClose(false, true, false)); // Cancel
  EXPECT_TRUE(model.CanClose(true, false, false)); // not connected
  // The result tells whether the finished table is the one behind the open tab; "securities"
  // matches in lower case too. FIRMS gives false, yet it still takes one off the pending count.
  EXPECT_TRUE(model.LoadDone(true, true, S("securities")));
  EXPECT_FALSE(model.LoadDone(true, true, S("FIRMS")));
  EXPECT_EQ(model.PendingLoads(), 0);
  EXPECT_TRUE(model.CanClose(true, true, false));
}

// --- The edit dialog's list work -----------------------------------------------------------

struct TEdit {
  // The edit model together with the store its records come from.
  TPage page;
  TValueSetEditModel model;
  TRvsView* View(const char* board) {
    const QString b = S(board);
    // The board is captured by value, because the view keeps the callback after this function has
    // returned and its local string is gone.
    return page.store.GetTable(S("SECURITIES"))
        ->Select(S("SHORTNAME"), QString(), [b](TRvsView*, TRvsRecord* record, bool& accept) {
          accept = record->GetDataN(S("SECBOARD")).AsString() == b;
        });
  }
};

TEST(ValueSetEditModel, NotConfiguredRemoveAllWithTheBoxChecked) {
  TEdit e;
  // No list was handed over, so there are no values yet, but the exclude box is already ticked.
  // The first change then has to create a list in exclude mode.
  e.model.Setup(e.View("TQBR"), e.page.Secs(), S("TQBR"), true, Variant());
  EXPECT_EQ(e.model.Values(), nullptr);
  EXPECT_TRUE(e.model.ExcludeMode());
  EXPECT_TRUE(e.model.Prompt().contains(S("Data set is not configured")));
  EXPECT_TRUE(e.model.CanDeleteAll());
  EXPECT_TRUE(e.model.CanAddAll());
  EXPECT_EQ(e.model.AvailableKeys(), (QStringList{S("GAZP"), S("LKOH"), S("SBER"), S("VTBR")}));
  // Removing everything in exclude mode names the four records on offer as excluded. It is not the
  // same as admitting nothing, as the checks below show.
  e.model.DeleteAll();
  ASSERT_NE(e.model.Values(), nullptr);
  EXPECT_TRUE(e.model.Values()->ExcludeMode());
  for (const char* code : {"SBER", "GAZP", "LKOH", "VTBR"})
    EXPECT_FALSE(e.model.Values()->Contains(S(code))) << code;
  EXPECT_TRUE(e.model.Values()->Contains(S("NEW1"))); // records that appear later
  EXPECT_TRUE(e.model.Values()->Contains(S("EXT1"))); // never excluded: never eligible
  EXPECT_TRUE(e.model.Values()->Contains(S("OFZ1"))); // outside the caller's board rule
  EXPECT_TRUE(e.model.SelectedKeys().isEmpty());
  EXPECT_EQ(e.model.AvailableKeys().size(), 4);
}

TEST(ValueSetEditModel, SwitchingTheBoxKeepsTheAdmittedRecords) {
  TEdit e;
  TValueList list(nullptr, S("TQBR"));
  for (const char* code : {"SBER", "GAZP", "LKOH"})
    list.Include(S(code));
  e.model.SetValues(&list);
  e.model.Setup(e.View("TQBR"), e.page.Secs(), S("TQBR"), false, S("SBER"));
  EXPECT_FALSE(e.model.ExcludeMode());
  const QStringList three{S("GAZP"), S("LKOH"), S("SBER")};
  EXPECT_EQ(e.model.SelectedKeys(), three);
  // The box changes how the list is stored, not what is selected. The include list of three
  // becomes an exclude list holding the one left over, VTBR, so the unknown NEW1 is now admitted;
  // switching back shuts it out again.
  e.model.SetExcludeMode(true);
  ASSERT_TRUE(e.model.Values()->ExcludeMode());
  EXPECT_EQ(e.model.SelectedKeys(), three);
  EXPECT_EQ(e.model.AvailableKeys(), QStringList{S("VTBR")});
  EXPECT_TRUE(e.model.Values()->Contains(S("NEW1")));
  e.model.SetExcludeMode(false);
  EXPECT_EQ(e.model.SelectedKeys(), three);
  EXPECT_FALSE(e.model.Values()->Contains(S("NEW1")));

  // Removing the default clears it; Clear then leaves no list at all.
  EXPECT_EQ(e.model.Default().AsString(), S("SBER"));
  // Remove takes row numbers in the selected grid, not keys, so SBER's row is looked up first.
  const int row = int(e.model.SelectedKeys().indexOf(S("SBER")));
  EXPECT_TRUE(e.model.Remove({row}));
  EXPECT_TRUE(e.model.Default().IsEmpty());
  EXPECT_TRUE(e.model.Add({0})); // VTBR... or whatever is first on offer
  EXPECT_EQ(e.model.SelectedKeys().size(), 3);
  // Clear differs from DeleteAll: it takes the list away altogether, where DeleteAll leaves one
  // that admits none of the records on offer.
  e.model.Clear();
  EXPECT_EQ(e.model.Values(), nullptr);
  EXPECT_FALSE(e.model.CanClear());
}

TEST(ValueSetEditModel, EmptyListPromptAfterTheFirstChange) {
  TEdit e;
  // An empty list was handed over, so the set is configured and the "not configured" prompt must
  // not appear.
  TValueList empty(nullptr, S("TQBR"));
  e.model.SetValues(&empty);
  e.model.Setup(e.View("TQBR"), e.page.Secs(), S("TQBR"), false, Variant());
  EXPECT_TRUE(e.model.Prompt().isEmpty()); // an empty grid at first
  EXPECT_FALSE(e.model.CanDeleteAll());
  e.model.AddAll();
  EXPECT_EQ(e.model.SelectedKeys().size(), 4);
  EXPECT_TRUE(e.model.AvailableKeys().isEmpty());
  // Without exclude mode this leaves an empty include list. Now that the user has changed
  // something, the prompt gives the count of 0 records.
  e.model.DeleteAll();
  EXPECT_TRUE(e.model.Prompt().contains(S("Data set contains 0 records")));
}

TEST(ValueSetEditModel, ExternalSecurityIsNeverListedAndTwoBoardsAreNamed) {
  TEdit e;
  // The caller's rule admits the whole table: the external security still never appears.
  TRvsView* all = e.page.store.GetTable(S("SECURITIES"))->Select(S("SHORTNAME"));
  TValueList list(nullptr, QString());
  // EXT1 is on the list itself, yet it must show on neither side of the dialog.
  list.Include(S("EXT1"));
  list.Include(S("SBER"));
  e.model.SetValues(&list);
  // The boards come as one comma-separated text; the title counts them and Boards splits them in
  // the same order.
  e.model.Setup(all, e.page.Secs(), S("TQBR,EQOB"), true, Variant());
  EXPECT_FALSE(e.model.AvailableKeys().contains(S("EXT1")));
  EXPECT_FALSE(e.model.SelectedKeys().contains(S("EXT1")));
  EXPECT_EQ(e.model.AvailableRecordCount(), 5); // 7 eligible, SBER on both boards chosen
  EXPECT_EQ(e.model.SelectedTitle(), S("Selected (common for 2 boards):"));
  EXPECT_EQ(e.model.Boards(), (QStringList{S("TQBR"), S("EQOB")}));
}

TEST(ValueSetEditModel, ClientCodesRefusedWhileBrokerRefsComeFromAFile) {
  TValueSets sets;
  RegisterDefaultValueSets(sets, S("SECURITIES"));
  TValueSet* clients = sets.GetSet(vstClientCodes);
  EXPECT_NO_THROW(CheckValueSetEditable(nullptr, clients));
  // A file for broker references blocks editing of client codes only; firms stay editable. Before
  // this line client codes could be edited too.
  dynamic_cast<TExternalValueSet*>(sets.GetSet(vstBrokerRefs))->SetFileName(S("/refs.txt"));
  EXPECT_NO_THROW(CheckValueSetEditable(nullptr, sets.GetSet(vstFirms)));
  tt_test::ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrOk, S("Can't define \"") + clients->Name() + S("\" data set"));
  // The user sees one information message, and the EAbort that follows stops the action without a
  // second error box.
  EXPECT_THROW(CheckValueSetEditable(nullptr, clients), EAbort);
  ASSERT_EQ(dialogs.Questions().size(), 1u);
  EXPECT_EQ(dialogs.Questions()[0].Kind, zoInformation);
  EXPECT_TRUE(dialogs.Questions()[0].Text.contains(S("data set is already loaded from file.")));
}

} // namespace
