// The named-preset dialog and the desktop name dialog over it, answered as a user would
// (offscreen): the hooks fill and sort the list, the actions ask their questions through the
// dialog service and fire their events; the desktop names come from a real layout store.

#include "Core/Desktop/zoBasePresetsDialog.h"
#include "Core/Desktop/zoDesktopNameDialog.h"

#include "Base/zoSettings.h"
#include "Base/zoUtils.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using tt_test::ScriptedTaskDialogs;

// A preset dialog over a fixed list that records its events and answers the rename query
// with a prepared name.
class TRecordingPresets : public TdlgBasePresets {
 public:
  // Each handler appends one line to Events, such as "rename Alpha ALPHA", so a test can compare
  // the full sequence and thereby also prove that nothing else fired.
  explicit TRecordingPresets(QStringList names) : fStore(std::move(names)) {
    OnAppend = [this](TdlgBasePresets&, const QString& name) { Events << "append " + name; };
    OnRename = [this](TdlgBasePresets&, const QString& from, const QString& to) {
      Events << "rename " + from + " " + to;
    };
    OnDelete = [this](TdlgBasePresets&, const QString& name) { Events << "delete " + name; };
    OnSelect = [this](TdlgBasePresets&, const QString& name) { Events << "select " + name; };
  }

  QStringList Events;
  QString NewName;
  bool QueryAnswer = true;

 protected:
  // Events never touch fStore, so a changed Names() after saving, renaming or deleting comes from
  // the dialog's own list and not from a second fill.
  void FillList(QStringList& list) override { list = fStore; }
  // NewName is written even when the answer is false; a cancelled query therefore checks that the
  // dialog obeys the return value and not the text.
  bool QueryNewName(QString& name) override {
    name = NewName;
    return QueryAnswer;
  }

 private:
  QStringList fStore;
};

// Item rectangles are in viewport coordinates, so the click goes to the viewport and not to the
// list widget. The index counts rows of the sorted list. A failed ASSERT leaves only this helper,
// and the calling test runs on.
void Pick(TdlgBasePresets& dialog, int index) {
  QListWidgetItem* item = dialog.Presets()->item(index);
  ASSERT_NE(item, nullptr);
  const QRect rect = dialog.Presets()->visualItemRect(item);
  QTest::mouseClick(dialog.Presets()->viewport(), Qt::LeftButton, {}, rect.center());
}

void Type(TdlgBasePresets& dialog, const QString& text) {
  dialog.Preset()->clear();
  // The test's key table holds only ASCII keys; other letters arrive as a paste would.
  bool ascii = true;
  // A single non-ASCII letter sends the whole text through insert, so one name is never split
  // between the two ways of entry.
  for (const QChar c : text)
    ascii = ascii && c.unicode() < 0x80;
  if (ascii)
    QTest::keyClicks(dialog.Preset(), text);
  else
    dialog.Preset()->insert(text);
}

class PresetsDialog : public ::testing::Test {
 protected:
  // SaveMode has to be set before show, because the list and the set of visible buttons are
  // checked right after it. Waiting for exposure matters for Pick, whose clicks need a laid-out
  // list.
  void Open(bool saveMode) {
    fDialog.SaveMode = saveMode;
    fDialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fDialog));
  }

  // The names are stored unsorted and in mixed case; the Cyrillic one checks that letter case is
  // ignored outside ASCII too.
  TRecordingPresets fDialog{{"beta", "Alpha", "Ордер", "gamma"}};
  ScriptedTaskDialogs fQuestions;
};

TEST_F(PresetsDialog, ShowFillsAndSortsCaseInsensitively) {
  Open(false);
  EXPECT_EQ(fDialog.Names(), (QStringList{"Alpha", "beta", "gamma", "Ордер"}));
  EXPECT_EQ(fDialog.Preset()->maxLength(), 64);
  EXPECT_FALSE(fDialog.btAppend()->isVisible());
  EXPECT_TRUE(fDialog.btSelect()->isVisible());
  EXPECT_FALSE(fDialog.Select()->isEnabled()) << "nothing picked yet";
  EXPECT_EQ(fDialog.btSelect()->text(), "Load");
  EXPECT_EQ(fDialog.btRename()->text(), "Rename...");
  EXPECT_EQ(fDialog.btRemove()->text(), "Delete...");
}

TEST_F(PresetsDialog, ClickCopiesTheNameAndDoubleClickLoads) {
  Open(false);
  Pick(fDialog, 1);
  EXPECT_EQ(fDialog.Preset()->text(), "beta");
  EXPECT_TRUE(fDialog.Select()->isEnabled());
  // Row 1 is already picked here. The single event expected below also shows that the first click
  // only copied the name and selected nothing.
  const QRect rect = fDialog.Presets()->visualItemRect(fDialog.Presets()->item(1));
  QTest::mouseDClick(fDialog.Presets()->viewport(), Qt::LeftButton, {}, rect.center());
  EXPECT_EQ(fDialog.Events, QStringList{"select beta"});
  EXPECT_EQ(fDialog.ModalResult(), mrOk);
  EXPECT_TRUE(fDialog.ResultFlag());
  EXPECT_FALSE(fDialog.Modified()) << "loading leaves the list as it was";
  EXPECT_EQ(fQuestions.Questions().size(), 0u);
}

TEST_F(PresetsDialog, SavingUnderANewNameAddsIt) {
  Open(true);
  EXPECT_FALSE(fDialog.Append()->isEnabled()) << "no name typed";
  // The blanks around the name must be gone from both the event and the list.
  Type(fDialog, "  Delta ");
  ASSERT_TRUE(fDialog.Append()->isEnabled());
  fDialog.btAppend()->click();
  EXPECT_EQ(fDialog.Events, QStringList{"append Delta"});
  // An order that respects letter case would put Delta before beta, so its place here proves the
  // new name was sorted in without regard to case.
  EXPECT_EQ(fDialog.Names(), (QStringList{"Alpha", "beta", "Delta", "gamma", "Ордер"}));
  EXPECT_TRUE(fDialog.Modified());
  EXPECT_EQ(fDialog.ModalResult(), mrOk);
}

// An existing name, in any letter case (Cyrillic included), is overwritten only on Yes, under
// its stored spelling.
TEST_F(PresetsDialog, SavingOverAnExistingNameAsksFirst) {
  Open(true);
  Type(fDialog, "ОРДЕР");
  // The question quotes the stored "Ордер" and not the typed "ОРДЕР", which shows that the match
  // found the existing entry.
  fQuestions.Answer(mrNo, "Overwrite \"Ордер\"?");
  fDialog.AppendExecute();
  EXPECT_TRUE(fDialog.Events.isEmpty());
  EXPECT_FALSE(fDialog.Modified());
  EXPECT_TRUE(fDialog.isVisible()) << "the dialog stays open after No";

  fQuestions.Answer(mrYes, "Overwrite \"Ордер\"?");
  fDialog.AppendExecute();
  EXPECT_EQ(fDialog.Events, QStringList{"append Ордер"});
  // Overwriting keeps four names: the entry is reused and no second one in capitals is added.
  EXPECT_EQ(fDialog.Names().size(), 4);
  // Nothing pending means both prepared answers were used, so the question was asked on each
  // attempt.
  EXPECT_EQ(fQuestions.Pending(), 0u);
}

TEST_F(PresetsDialog, DeletingAsksAndRemovesOnYesOnly) {
  Open(false);
  // Row 2 is gamma only after sorting; in the stored order it would be the Cyrillic name.
  Pick(fDialog, 2);
  fQuestions.Answer(mrNo, "Delete \"gamma\"?");
  fDialog.btRemove()->click();
  EXPECT_EQ(fDialog.Names().size(), 4);
  fQuestions.Answer(mrYes, "Delete \"gamma\"?");
  fDialog.btRemove()->click();
  // One event after two attempts: answering No fired nothing.
  EXPECT_EQ(fDialog.Events, QStringList{"delete gamma"});
  EXPECT_EQ(fDialog.Names(), (QStringList{"Alpha", "beta", "Ордер"}));
  EXPECT_TRUE(fDialog.Modified());
  EXPECT_TRUE(fDialog.isVisible());
  EXPECT_TRUE(fDialog.Preset()->text().isEmpty()) << "the deleted name is not left typed";
}

TEST_F(PresetsDialog, RenamingKeepsNamesUnique) {
  // The %s takes the name as it was entered, here "GAMMA", although the entry it collides with is
  // stored as "gamma".
  fDialog.ExistsMessage = "Template %s already exists";
  Open(false);
  Pick(fDialog, 0);
  fDialog.NewName = "GAMMA";
  fQuestions.Answer(mrOk, "Template GAMMA already exists");
  fDialog.RenameExecute();
  EXPECT_TRUE(fDialog.Events.isEmpty());

  // No entry is called zeta, so only the false answer of the query can stop this rename.
  fDialog.NewName = "zeta";
  fDialog.QueryAnswer = false;
  fDialog.RenameExecute();
  EXPECT_TRUE(fDialog.Events.isEmpty()) << "cancelled";

  fDialog.QueryAnswer = true;
  fDialog.NewName = "ALPHA"; // only its letter case changes: allowed
  fDialog.RenameExecute();
  // No new Pick is needed: the renamed entry stays current, so the second rename starts from
  // "ALPHA", as the expected events show. The blanks around zeta are trimmed.
  fDialog.NewName = " zeta ";
  fDialog.RenameExecute();
  EXPECT_EQ(fDialog.Events, (QStringList{"rename Alpha ALPHA", "rename ALPHA zeta"}));
  EXPECT_EQ(fDialog.Names(), (QStringList{"beta", "gamma", "zeta", "Ордер"}));
  // The entry moved from row 0 to row 2 when the list was sorted again, and the selection has to
  // follow the name, not the row.
  EXPECT_EQ(fDialog.Presets()->currentItem()->text(), "zeta");
  EXPECT_TRUE(fDialog.Modified());
  EXPECT_EQ(fQuestions.Pending(), 0u);
}

// --- Desktop name dialog ----------------------------------------------------------------

class DesktopNameDialog : public ::testing::Test {
 protected:
  // Passing true makes Find create the layout when it is absent. The names are added out of order
  // so that the dialog has something to sort.
  void SetUp() override {
    fLayouts.Find("night", "custom", true);
    fLayouts.Find("Day", "custom", true);
  }
  void Open(TdlgDesktopName& dialog, bool saveMode) {
    dialog.SaveMode = saveMode;
    dialog.OnSelect = [this](TdlgBasePresets&, const QString& name) { fSelected << name; };
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  }

  // The dialogs are locals of the tests and work on this store directly, so it has to outlive
  // them; as a fixture member it does.
  TTarvoLayouts fLayouts;
  QStringList fSelected;
  ScriptedTaskDialogs fQuestions;
};

TEST_F(DesktopNameDialog, PreviousSessionComesFirstAndIsProtected) {
  // The layout with an empty name is the one listed as "<Previous session>", ahead of the sorted
  // names.
  fLayouts.Find(QString(), "session", true);
  TdlgDesktopName dialog(fLayouts);
  QStringList imports;
  dialog.OnImport = [&](TdlgBasePresets&, const QString& folder) { imports << folder; };
  Open(dialog, false);
  EXPECT_EQ(dialog.windowTitle(), "Load Desktop");
  EXPECT_TRUE(dialog.HasSession());
  EXPECT_EQ(dialog.Names(), (QStringList{"<Previous session>", "Day", "night"}));
  EXPECT_TRUE(dialog.Import()->isVisible());
  EXPECT_TRUE(dialog.Samples()->isVisible());
  EXPECT_FALSE(dialog.Export()->isVisible());
  Pick(dialog, 0);
  EXPECT_FALSE(dialog.Rename()->isEnabled());
  EXPECT_FALSE(dialog.Remove()->isEnabled());
  EXPECT_TRUE(dialog.Select()->isEnabled());
  dialog.SelectExecute();
  EXPECT_EQ(fSelected, QStringList{QString()}) << "the previous session is the unnamed layout";
  dialog.Import()->click();
  dialog.Samples()->click();
  // Both buttons fire OnImport and differ only in the starting folder: Import passes an empty one,
  // Samples the application's Layouts folder.
  EXPECT_EQ(imports, (QStringList{QString(), ApplicationFolder() + "Layouts"}));
}

TEST_F(DesktopNameDialog, SaveModeOffersNoSessionAndNoImport) {
  // The session is in the store, so its absence from the list below is due to save mode alone.
  fLayouts.Find(QString(), "session", true);
  TdlgDesktopName dialog(fLayouts);
  int exports = 0;
  // A handler is set although it does nothing, so the import buttons are hidden by the mode and
  // not for want of a handler.
  dialog.OnImport = [](TdlgBasePresets&, const QString&) {};
  dialog.OnExport = [&](TdlgDesktopName&) { ++exports; };
  Open(dialog, true);
  EXPECT_EQ(dialog.windowTitle(), "Save Desktop");
  EXPECT_FALSE(dialog.HasSession());
  EXPECT_EQ(dialog.Names(), (QStringList{"Day", "night"}));
  EXPECT_FALSE(dialog.Import()->isVisible());
  EXPECT_FALSE(dialog.Samples()->isVisible());
  EXPECT_FALSE(dialog.btSelect()->isVisible());
  ASSERT_TRUE(dialog.Export()->isVisible());
  dialog.Export()->click();
  EXPECT_EQ(exports, 1);
  EXPECT_TRUE(dialog.btRename()->isVisible());
  // A smaller y is higher up: Rename has to stand above Export.
  EXPECT_LT(dialog.btRename()->y(), dialog.Export()->y());
}

// The rename query answered with a prepared name.
class TRenamingDesktopName : public TdlgDesktopName {
 public:
  using TdlgDesktopName::TdlgDesktopName;
  QString NewName;

 protected:
  bool QueryNewName(QString& name) override {
    name = NewName;
    return true;
  }
};

TEST_F(DesktopNameDialog, RenameUpdatesTheStoredLayout) {
  TRenamingDesktopName dialog(fLayouts);
  QStringList renames;
  dialog.OnRename = [&](TdlgBasePresets&, const QString& from, const QString& to) {
    renames << from + ">" + to;
  };
  Open(dialog, false);
  EXPECT_FALSE(dialog.HasSession());
  // With no session in the store, row 0 is Day, the first sorted name.
  Pick(dialog, 0);
  ASSERT_TRUE(dialog.Rename()->isEnabled()) << "without a session entry 0 is a plain one";
  dialog.NewName = "Morning";
  dialog.RenameExecute();
  EXPECT_EQ(renames, QStringList{"Day>Morning"});
  // Without the third argument Find only looks a name up, so these checks add nothing and the
  // count of two below still holds.
  EXPECT_FALSE(fLayouts.Find("Day"));
  EXPECT_TRUE(fLayouts.Find("Morning"));
  EXPECT_EQ(fLayouts.Enum().size(), 2);
  EXPECT_EQ(dialog.Names(), (QStringList{"Morning", "night"}));
}

} // namespace
