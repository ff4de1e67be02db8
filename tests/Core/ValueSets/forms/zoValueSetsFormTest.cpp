// The value sets windows driven by clicks over a real store: boards chosen in the list, the
// tab bar, "Edit..." into the edit dialog and back, the edit dialog's buttons and keys, the
// data-sets file through the file dialogs, the table loads OK waits for, and the sizes.
#include "Core/ValueSets/zoValueSetsForm.h"
#include "Core/Connection/zoTarvoIntf.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/ValueSetsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using tt_test::TValueSetsStore;

// Reads the literal as Latin-1, so it suits plain ASCII texts and not UTF-8 bytes.
QString S(const char* text) {
  return QString::fromLatin1(text);
}

// Texts of one column from top to bottom, which lets a test compare content and order in one step.
// Each cell must have an item, since the pointer is used unchecked.
QStringList Column(QTableWidget* grid, int column = 0) {
  QStringList result;
  for (int row = 0; row < grid->rowCount(); ++row)
    result.append(grid->item(row, column)->text());
  return result;
}

// Clicks the middle of the row with real mouse events. The rectangle is in viewport coordinates,
// so the event goes to the viewport and not to the list itself.
void ClickRow(QListWidget* list, int row, Qt::KeyboardModifiers modifiers = {}) {
  const QRect rect = list->visualItemRect(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
}

// Rows of the board list, by name.
constexpr int kEQOB = 0;
constexpr int kTQBR = 1;

// Answers a file dialog with `path` once it runs.
void PickFile(TTarvoFileDialog& dialog, const QString& path) {
  // Runs later, when a button click opens the dialog, so `path` is captured by value. The handler
  // has to be set before that click, because the click does not return until the dialog is closed.
  dialog.OnShow = [path](QFileDialog& shown) {
    // A native dialog could not be controlled from here. Qt's own dialog reacts to selectFile and
    // accept.
    shown.setOption(QFileDialog::DontUseNativeDialog);
    // The zero timer fires once the dialog runs its event loop. With `shown` as its context it is
    // dropped if the dialog is destroyed first.
    QTimer::singleShot(0, &shown, [&shown, path] {
      shown.selectFile(path);
      // Called by name because accept is protected in QFileDialog.
      QMetaObject::invokeMethod(&shown, "accept");
    });
  };
}

// The session facade as the dialog sees it: the table loads it was asked for, finished by
// the test.
class TLoadingManager : public IUlsoManager {
 public:
  // Keeps the callback of the dialog, so the test decides when a load ends and in which order.
  struct TRequest {
    QString Table;
    TTarvoJobDoneEvent OnDone;
  };
  std::vector<TRequest> Requests;
  // The value 4 stands for a connected session in these tests. One case below sets 2 for a session
  // that is not connected.
  int SessionState = 4;

  // Notes the request without finishing it and returns its number counted from 1, so a load
  // remains pending until the test calls Finish.
  int64_t LoadTable(const QString& tableName, const TRvsParams*, bool,
                    const TTarvoJobDoneEvent& onDone, TTableLoadType, int64_t) override {
    Requests.push_back({tableName, onDone});
    return int64_t(Requests.size());
  }
  bool LoadTableFromCache(TRvsTable*) override { return false; }
  void ClearTableForParams(TRvsTable*, const TRvsParams*) override {}
  int State() const override { return SessionState; }
  TDateTime SystemDateTime() const override { return {}; }
  TDateTime TradeSessionDate() const override { return {}; }
  // The transaction dialogs' part of the facade: not used here.
  void Execute(const QString&, const TRvsParams*, const TTarvoJobDoneEvent&, int64_t,
               TTarvoJobFlags) override {}
  int ValidateTransaction(QObject*, const QString&, TRvsParams*) override { return 6; }
  int ValidateParameter(QObject*, const QString&, const QString&, const Variant&, TRvsRecord*,
                        TRvsRecord*) override {
    return 6;
  }
  uint32_t BoardOrderMethods(const QString&, int) const override { return 0; }
  QStringList TransactionFields(const QString&) const override { return {}; }
};

// A finished load of `table` that reached the trading system.
class TFinishedLoad : public TTarvoLoadTableJob {
 public:
  // Sets the result fields directly, so the job looks completed without having run. The table name
  // goes in as the message name.
  explicit TFinishedLoad(const QString& table)
      : TTarvoLoadTableJob(nullptr, nullptr, false, tltLoad) {
    fMessageName = table;
    SetSuccess(true);
    fKQAccessed = true;
  }
};

// Asks the job whether the handler is still alive before calling it, so a load may end after its
// dialog has been destroyed.
void Finish(const TLoadingManager::TRequest& request) {
  TFinishedLoad job(request.Table);
  job.SetOnDone(request.OnDone);
  if (!job.OnDoneDead())
    request.OnDone(&job);
}

// Eighty percent of the usable screen height in whole pixels: 1000 gives 800. It has to agree with
// the limit that the dialogs apply to themselves.
int HeightCap(QWidget* widget) {
  return widget->screen()->availableGeometry().height() * 8 / 10;
}

} // namespace

// The dialog can be created from its class name alone. The registration must come first, or the
// lookup finds nothing.
TEST(ValueSetsForm, FoundByItsClassName) {
  RegisterValueSetsDialogs();
  const auto dialogClass = GetClassAs<TValueSetsDialogClass>(S("TdlgValueSets"));
  ASSERT_NE(dialogClass, nullptr);
  TValueSetsStore p;
  std::unique_ptr<TdlgValueSets> dialog =
      dialogClass->Create(p.sets, &p.store, S("Secs"), S("TQBR"), {});
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->TabBar()->count(), 3);
}

// One session of a user from start to end. Each step builds on the state left by the one before,
// so the order of the blocks cannot be changed.
TEST(ValueSetsForm, BoardClicksTabsAndEditRoundTrip) {
  TValueSetsStore p;
  // Starts from an unmodified state, so the check further down shows that editing in the dialog
  // left the sets of the caller alone.
  p.sets.ClearModified();
  TdlgValueSets dialog(p.sets, &p.store, S("Secs"), S("TQBR"));
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(dialog.BoardList()->count(), 3);
  EXPECT_EQ(dialog.TabBar()->count(), 3);
  EXPECT_EQ(dialog.TabBar()->currentIndex(), 0);
  ASSERT_TRUE(dialog.BoardList()->item(kTQBR)->isSelected());
  // Not configured: the prompt stands in place of the grid.
  EXPECT_TRUE(dialog.InfoMemo()->isVisible());
  EXPECT_TRUE(dialog.InfoMemo()->toPlainText().contains(S("not configured")));

  // Edit on TQBR: choose two securities, OK.
  dialog.EditSelection([](TdlgValueSetEdit& edit) {
    EXPECT_EQ(Column(edit.AllList()), (QStringList{S("GAZP"), S("LKOH"), S("SBER"), S("VTBR")}));
    edit.ExcludeBox()->setChecked(false); // a list of exactly the records chosen
    // Row 0 is GAZP. Once added it leaves the list of available records, so the rows below move up
    // and SBER is at row 1 for the next step.
    edit.AllList()->selectRow(0);
    QTest::mouseClick(edit.AddButton(), Qt::LeftButton);
    edit.AllList()->selectRow(1); // LKOH, SBER left at rows 0, 1 -> SBER
    // Enter in the list has the same effect as the Add button.
    QTest::keyClick(edit.AllList(), Qt::Key_Return);
    EXPECT_EQ(Column(edit.SelList()), (QStringList{S("GAZP"), S("SBER")}));
    return int(QDialog::Accepted);
  });
  EXPECT_TRUE(dialog.Selected()->isVisible());
  EXPECT_EQ(Column(dialog.Selected()), (QStringList{S("GAZP"), S("SBER")}));
  // The dialog works on its own copy of the sets, so this copy is modified and that of the caller
  // is not.
  EXPECT_TRUE(dialog.ResultingSets().Modified());
  EXPECT_FALSE(p.sets.Modified()); // the caller's sets are untouched until it takes the copy

  // The second board joins (Ctrl+click): the list common to both boards; the board-dependent
  // set cannot be edited for two boards.
  ClickRow(dialog.BoardList(), kEQOB, Qt::ControlModifier);
  EXPECT_EQ(dialog.Model().SelectedBoards().size(), 2);
  EXPECT_FALSE(dialog.EditButton()->isEnabled());

  // The firms tab for both boards: editable, the default offered.
  dialog.TabBar()->setCurrentIndex(1);
  EXPECT_TRUE(dialog.EditButton()->isEnabled());
  EXPECT_TRUE(dialog.DefaultCombo()->isVisible());
  dialog.EditSelection([](TdlgValueSetEdit& edit) {
    QTest::mouseClick(edit.AddAllButton(), Qt::LeftButton);
    EXPECT_EQ(edit.SelList()->rowCount(), 3);
    return int(QDialog::Accepted);
  });
  const int mc02 = dialog.DefaultCombo()->findText(S("MC02"));
  // Position 0 would also be a wrong place: the entry must be found and must come after the first
  // one.
  ASSERT_GT(mc02, 0);
  dialog.DefaultCombo()->setCurrentIndex(mc02);
  TValueSet* firms = dialog.ResultingSets().GetSet(vstFirms);
  // One choice in the box is written to both selected boards, not just to the first.
  for (const char* board : {"TQBR", "EQOB"})
    EXPECT_EQ(firms->GetDefault(S(board)).AsString(), S("MC02")) << board;

  // "Clear All" drops every board's list.
  dialog.ClearAll();
  EXPECT_EQ(firms->ListCount(), 0);
  EXPECT_TRUE(dialog.InfoMemo()->isVisible());
}

// The edit dialog on its own, with an important difference at its end: a list that admits nothing
// is not the same as no list.
TEST(ValueSetsForm, EditDialogButtonsKeysAndExcludeBox) {
  TValueSetsStore p;
  TValueSet* secs = p.sets.GetSet(vstSecs);
  std::unique_ptr<TdlgValueSetEdit> edit = TdlgValueSetEdit::Execute(nullptr, secs);
  ASSERT_NE(edit, nullptr);
  // Limits the view to the records of one board, so the counts below refer to the four securities
  // of TQBR that are offered.
  TRvsView* view = p.store.GetTable(S("SECURITIES"))
                       ->Select(S("SHORTNAME"), QString(), [](TRvsView*, TRvsRecord* r, bool& ok) {
                         ok = r->GetDataN(S("SECBOARD")).AsString() == S("TQBR");
                       });
  edit->Setup(view, secs, S("TQBR"), true, Variant());
  edit->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(edit.get()));
  // The external security is never offered.
  EXPECT_FALSE(Column(edit->AllList()).contains(S("EXT1")));
  // Nothing is configured yet, so there is nothing to clear, and Add waits for a selected row.
  EXPECT_TRUE(edit->InfoMemo()->isVisible());
  EXPECT_FALSE(edit->ClearButton()->isEnabled());
  EXPECT_FALSE(edit->AddButton()->isEnabled());

  // Ctrl+A then Enter chooses everything.
  edit->AllList()->setFocus();
  QTest::keyClick(edit->AllList(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(edit->AddButton()->isEnabled());
  QTest::keyClick(edit->AllList(), Qt::Key_Return);
  EXPECT_EQ(edit->SelList()->rowCount(), 4);
  EXPECT_EQ(edit->AllList()->rowCount(), 0);

  // A double click removes one; the box switched keeps the three admitted.
  edit->SelList()->selectRow(0);
  const QRect first = edit->SelList()->visualItemRect(edit->SelList()->item(0, 0));
  QTest::mouseClick(edit->SelList()->viewport(), Qt::LeftButton, {}, first.center());
  QTest::mouseDClick(edit->SelList()->viewport(), Qt::LeftButton, {}, first.center());
  ASSERT_EQ(edit->SelList()->rowCount(), 3);
  const QStringList kept = Column(edit->SelList());
  // Switching the box changes how the list is stored, as records to admit or records to leave out.
  // The securities admitted must remain the same three.
  edit->ExcludeBox()->setChecked(!edit->ExcludeBox()->isChecked());
  EXPECT_EQ(Column(edit->SelList()), kept);
  ASSERT_NE(edit->Values(), nullptr);
  EXPECT_EQ(edit->Values()->ExcludeMode(), edit->ExcludeBox()->isChecked());

  // Remove All: nothing admitted; Clear: not configured again.
  QTest::mouseClick(edit->DeleteAllButton(), Qt::LeftButton);
  EXPECT_EQ(edit->SelList()->rowCount(), 0);
  EXPECT_TRUE(edit->InfoMemo()->toPlainText().contains(S("0 records")));
  QTest::mouseClick(edit->ClearButton(), Qt::LeftButton);
  EXPECT_EQ(edit->Values(), nullptr);
  EXPECT_TRUE(edit->InfoMemo()->toPlainText().contains(S("not configured")));
}

// Writes the sets to a real file, clears them and reads them back. The last part shows what
// read-only mode still permits.
TEST(ValueSetsForm, SaveAndLoadGoThroughTheFileDialogs) {
  tt_test::ScriptedTaskDialogs dialogs;
  TValueSetsStore p;
  QTemporaryDir dir;
  TdlgValueSets dialog(p.sets, &p.store, S("Firms"), S("TQBR"));
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(dialog.SaveDialog().Title, S("Save Data Sets"));
  EXPECT_EQ(dialog.LoadDialog().Title, S("Load Data Sets"));
  // Used again after clearing and after loading, so both must change this set in place and not
  // replace the object.
  TValueSet* firms = dialog.ResultingSets().GetSet(vstFirms);
  // NeedList creates the list when there is none, while GetList returns null. The checks after
  // ClearAll rely on the latter.
  firms->NeedList(S("TQBR"))->Include(S("MC02"));

  // A name without an extension gets ".xml" from the filter.
  PickFile(dialog.SaveDialog(), dir.filePath(S("mine")));
  QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
  const QString saved = dir.filePath(S("mine.xml"));
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // The file starts with the UTF-8 byte order mark, followed by the XML declaration.
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF<?xml"));
  EXPECT_EQ(TXmlDocument::LoadFromBytes(bytes).DocumentElement().Name(), S("datasets"));

  // Cleared, then loaded back from the file.
  dialog.ClearAll();
  EXPECT_EQ(firms->GetList(S("TQBR")), nullptr);
  PickFile(dialog.LoadDialog(), saved);
  QTest::mouseClick(dialog.LoadButton(), Qt::LeftButton);
  ASSERT_NE(firms->GetList(S("TQBR")), nullptr);
  EXPECT_TRUE(firms->GetList(S("TQBR"))->Contains(S("MC02")));
  EXPECT_TRUE(dialog.Selected()->isVisible());
  EXPECT_EQ(Column(dialog.Selected()), QStringList{S("MC02")});

  // Read-only data sets: browsing and saving only.
  dialog.Model().ReadOnly = true;
  // The flag is set directly in the model, which does not repaint anything. The click on another
  // board makes the dialog update its buttons.
  ClickRow(dialog.BoardList(), kEQOB);
  EXPECT_FALSE(dialog.LoadButton()->isEnabled());
  EXPECT_FALSE(dialog.Ok()->isEnabled());
  EXPECT_TRUE(dialog.SaveButton()->isEnabled());
}

// A file chosen with Browse is read into the table SYS_MATCHREFS at once, and its records for the
// selected board appear in the grid.
TEST(ValueSetsForm, BrowseLoadsTheChosenFileThroughTheOpenDialog) {
  tt_test::ScriptedTaskDialogs dialogs;
  TValueSetsStore p;
  QTemporaryDir dir;
  const QString path = dir.filePath(S("match.txt"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("TQBR\tM1\r\nTQBR\tM2\r\n");
  file.close();
  TdlgValueSets dialog(p.sets, &p.store, S("MatchRefs"), S("TQBR"));
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_TRUE(dialog.FilePanel()->isVisible());
  // Queued before the click, because the message appears while the click is still being handled.
  dialogs.Answer(mrOk); // the statistics shown after "Browse..."
  PickFile(dialog.OpenDialog(), path);
  QTest::mouseClick(dialog.BrowseButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.OpenDialog().Title, S("Load Match refs File"));
  EXPECT_EQ(dialog.FileNameEdit()->text(), path);
  EXPECT_EQ(p.Rows("SYS_MATCHREFS"), 2);
  EXPECT_EQ(Column(dialog.Selected()), (QStringList{S("M1"), S("M2")}));
  // The next browse starts in the file's folder with its name.
  dialog.OpenDialog().OnShow = [](QFileDialog& shown) {
    // Cancels the second dialog. The file name must stay as it was, while the starting folder
    // already shows where the first file came from.
    QTimer::singleShot(0, &shown, [&shown] { QMetaObject::invokeMethod(&shown, "reject"); });
  };
  QTest::mouseClick(dialog.BrowseButton(), Qt::LeftButton);
  // Compares canonical paths, since the temporary folder may be reached through a symbolic link.
  EXPECT_EQ(QFileInfo(dialog.OpenDialog().InitialDir).canonicalFilePath(),
            QFileInfo(dir.path()).canonicalFilePath());
  EXPECT_EQ(dialog.FileNameEdit()->text(), path);
  EXPECT_TRUE(dialog.UnloadButton()->isEnabled());

  // Read-only data sets: the file can be neither changed nor unloaded.
  dialog.Model().ReadOnly = true;
  ClickRow(dialog.BoardList(), kEQOB);
  EXPECT_FALSE(dialog.UnloadButton()->isEnabled());
  EXPECT_FALSE(dialog.BrowseButton()->isEnabled());
  EXPECT_FALSE(dialog.AutoLoadBox()->isEnabled());
}

// On a connected session OK is refused until the last requested table has arrived, because the
// sets would otherwise be accepted on incomplete data.
TEST(ValueSetsForm, OkWaitsForTheRequestedTableLoadsOnAConnectedSession) {
  TValueSetsStore p;
  p.Secs()->NeedList(S("TQBR"))->Include(S("SBER"));
  // NEW1 is in the list but not yet in the securities table. The grid shows just SBER until the
  // record arrives.
  p.Secs()->GetList(S("TQBR"))->Include(S("NEW1"));
  TLoadingManager manager;
  TdlgValueSets dialog(p.sets, &p.store, S("Secs"), S("TQBR"), {&manager, false});
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // One load per set's table; the file set has no linked tables here.
  ASSERT_EQ(manager.Requests.size(), 2U);
  EXPECT_EQ(manager.Requests[0].Table, S("SECURITIES"));
  EXPECT_EQ(manager.Requests[1].Table, S("FIRMS"));
  EXPECT_EQ(Column(dialog.Selected()), QStringList{S("SBER")});

  QTest::mouseClick(dialog.Ok(), Qt::LeftButton);
  EXPECT_TRUE(dialog.isVisible()); // refused without a message

  // The securities arrive: the page shows the new record; the firms' load ends in any order.
  p.store.GetTable(S("SECURITIES"))->Insert({S("TQBR"), S("NEW1"), S("NEW1"), Variant()});
  Finish(manager.Requests[0]);
  EXPECT_EQ(Column(dialog.Selected()), (QStringList{S("NEW1"), S("SBER")}));
  QTest::mouseClick(dialog.Ok(), Qt::LeftButton);
  // The firms are still pending, so one finished load out of two is not enough.
  EXPECT_TRUE(dialog.isVisible());
  Finish(manager.Requests[1]);
  QTest::mouseClick(dialog.Ok(), Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), int(mrOk));
}

// The wait applies to OK on a connected session. Cancel closes at any time, and without a
// connection OK does not wait for loads that cannot end.
TEST(ValueSetsForm, PendingLoadsHoldOnlyOkOnAConnectedSession) {
  TValueSetsStore p;
  struct TCase {
    const char* name;
    int state;
    bool ok;
    bool closes;
  };
  const TCase cases[] = {
      {"OK while connected", 4, true, false},
      {"Cancel while connected", 4, false, true},
      {"OK while not connected", 2, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new manager for each case, and its loads are left unfinished on purpose of the check: they
    // are pending at the moment of the click.
    TLoadingManager manager;
    manager.SessionState = c.state;
    TdlgValueSets dialog(p.sets, &p.store, QString(), S("TQBR"), {&manager, false});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(c.ok ? dialog.Ok() : dialog.Cancel(), Qt::LeftButton);
    EXPECT_EQ(!dialog.isVisible(), c.closes);
  }
}

// The callback is tied to the life of the dialog. The job lives outside the block, so it can ask
// about the handler both before and after the dialog is destroyed.
TEST(ValueSetsForm, ALoadEndingAfterTheDialogIsGoneFindsNoHandler) {
  TValueSetsStore p;
  TLoadingManager manager;
  TFinishedLoad job(S("SECURITIES"));
  {
    TdlgValueSets dialog(p.sets, &p.store, QString(), S("TQBR"), {&manager, false});
    ASSERT_FALSE(manager.Requests.empty());
    job.SetOnDone(manager.Requests.front().OnDone);
    EXPECT_FALSE(job.OnDoneDead());
  }
  EXPECT_TRUE(job.OnDoneDead());
}

// With the second option set to true the board list is hidden, the window shrinks by its width,
// and the board is chosen by the dialog itself.
TEST(ValueSetsForm, SingleBoardMarketHidesTheBoardsAndChoosesTheBoard) {
  TValueSetsStore p;
  // An ordinary dialog that is not shown. It serves as the measure for the width.
  TdlgValueSets wide(p.sets, &p.store, QString(), QString());
  TdlgValueSets dialog(p.sets, &p.store, QString(), S("TQBR"), {nullptr, true});
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_FALSE(dialog.BoardList()->isVisible());
  // The hidden list takes its width and a gap of 8 pixels with it.
  EXPECT_EQ(dialog.width(), wide.width() - dialog.BoardList()->width() - 8);
  // TQBR was asked for, but in this mode the first board of the list is used.
  EXPECT_EQ(dialog.Model().SelectedBoards(), QStringList{S("EQOB")}); // the first listed
  EXPECT_TRUE(dialog.EditButton()->isEnabled());
}

// Sixty boards and sixty securities are enough to make both dialogs taller than their initial
// size, while the cap keeps them on the screen.
TEST(ValueSetsForm, DialogsGrowToTheirBoardsAndRecordsUpToTheCap) {
  TValueSetsStore p;
  TRvsTable* boards = p.store.GetTable(S("BOARDS"));
  TRvsTable* secs = p.store.GetTable(S("SECURITIES"));
  for (int i = 0; i < 60; ++i) {
    // Padded to three digits, from B000 to B059, so that the identifiers sort in the order of
    // their numbers.
    const QString id = QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0'));
    boards->Insert({id, QStringLiteral("Board ") + id});
    secs->Insert({S("TQBR"), id, id, Variant()});
  }
  {
    TdlgValueSets small(p.sets, &p.store, QString(), QString());
    const int before = small.height();
    small.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&small));
    EXPECT_GT(small.height(), before);
    // On a low screen the initial height may already exceed the cap, so the larger of the two is
    // the limit.
    EXPECT_LE(small.height(), std::max(HeightCap(&small), before));
  }
  TValueSet* set = p.Secs();
  std::unique_ptr<TdlgValueSetEdit> edit = TdlgValueSetEdit::Execute(nullptr, set);
  const int before = edit->height();
  // No filter here, so the dialog is offered all the securities inserted above.
  edit->Setup(p.store.GetTable(S("SECURITIES"))->Select(S("SHORTNAME"), QString()), set, S("TQBR"),
              true, Variant());
  edit->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(edit.get()));
  EXPECT_GT(edit->height(), before);
  EXPECT_LE(edit->height(), std::max(HeightCap(edit.get()), before));
}

// The caption gives the names of the boards from the store. A board that is not there appears with
// its code, and a market with a single board does without the name.
TEST(ValueSetsForm, EditCaptionNamesTheBoards) {
  struct TCase {
    const char* name;
    const char* boards;
    bool oneBoardInStore;
    const char* caption;
  };
  const TCase cases[] = {
      {"one board", "TQBR", false, "Edit Data Set - Securities - Main"},
      {"two boards", "TQBR,EQOB", false, "Edit Data Set - Securities - Main, Bonds"},
      {"unknown board", "TQBR,XXXX", false, "Edit Data Set - Securities - Main, XXXX"},
      {"a market of one board", "TQBR", true, "Edit Data Set - Securities"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TValueSetsStore p;
    // Deletes the other two boards, so TQBR is the only one left in the store. The same argument
    // "TQBR" then gives a caption without "Main".
    if (c.oneBoardInStore)
      for (const char* board : {"EQOB", "SMAL"})
        p.store.GetTable(S("BOARDS"))->Delete({S(board)});
    std::unique_ptr<TdlgValueSetEdit> edit = TdlgValueSetEdit::Execute(nullptr, p.Secs());
    edit->Setup(p.store.GetTable(S("SECURITIES"))->Select(S("SHORTNAME"), QString()), p.Secs(),
                S(c.boards), true, Variant());
    EXPECT_EQ(edit->windowTitle(), S(c.caption));
  }
}
