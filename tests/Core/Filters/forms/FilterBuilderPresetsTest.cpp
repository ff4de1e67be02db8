// The filter builder's "Save..." and "Load..." over a detached "filters.xml" store, with the
// filter list driven as the user would: saving the edited conditions under a name, loading
// them back, a filter renamed in the list, and a saved filter on a column the window lacks.
#include "Base/zoSettings.h"
#include "Core/Browse/zoBrowseFiltersDialog.h"
#include "Core/Filters/zoFilterDialogs.h"
#include "FilterFormsFixture.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/TarvoLocale/Source/zoXmlUtils.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// Runs `act` on the filter list once the builder has opened it modally. A list that did not
// open fails the test; whatever modal window is up instead is closed so the test goes on.
void WhenListShown(std::function<void(TdlgBrowseFilters&)> act) {
  QTimer::singleShot(0, [act = std::move(act)] {
    auto* list = qobject_cast<TdlgBrowseFilters*>(QApplication::activeModalWidget());
    if (list == nullptr) {
      ADD_FAILURE() << "the filter list is not shown";
      if (QWidget* other = QApplication::activeModalWidget())
        other->close();
      return;
    }
    act(*list);
    if (list->isVisible())
      list->Close()->click();
  });
}

class FilterBuilderPresets : public ::testing::Test, public FilterFormsFixture {
 protected:
  QStringList ParamNames(const TRvsFilter* filter) const {
    QStringList names;
    for (int i = 0; i < filter->Params()->Count(); ++i)
      names << filter->Params()->Items(i)->Name();
    return names;
  }

  // A filter written into the store as the builder writes it.
  void Store(const char* name, const TRvsParams& params, bool active) {
    TXmlNode entry = fFilters.Find(S("TRADES"), S(name), true);
    entry.SetBoolAttribute(S("Active"), active);
    XmlSaveParams(entry, QString(), params);
  }

  TTarvoFilters fFilters;
};

TEST_F(FilterBuilderPresets, SavingWritesTheEditedConditionsAndLoadingBringsThemBack) {
  AddCondition("SECCODE", Variant(S("SBER")), prCS);
  {
    TdlgFilterBuilder dialog(Browser.get());
    dialog.SetFiltersStore(&fFilters);
    dialog.UpdateActions();
    EXPECT_FALSE(dialog.LoadButton()->isEnabled());
    ASSERT_TRUE(dialog.SaveButton()->isEnabled());
    // A condition added but not applied is saved all the same.
    ASSERT_NE(dialog.AddColumn(Column("QTY")), nullptr);

    WhenListShown([](TdlgBrowseFilters& list) {
      EXPECT_TRUE(list.SaveMode);
      EXPECT_EQ(list.windowTitle(), S("Filter List - Trades"));
      list.Preset()->setText(S("Mine"));
      list.btAppend()->click();
    });
    QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);

    EXPECT_TRUE(dialog.Modified());
    EXPECT_TRUE(dialog.LoadButton()->isEnabled());
    EXPECT_EQ(fFilters.Enum(S("TRADES")), QStringList{S("Mine")});
    // The window's filter is left as it was.
    EXPECT_EQ(ParamNames(Filter()), QStringList{S("SECCODE")});
  }

  Filter()->Params()->Clear();
  Filter()->SetActive(false);
  TdlgFilterBuilder dialog(Browser.get());
  dialog.SetFiltersStore(&fFilters);
  dialog.UpdateActions();
  ASSERT_TRUE(dialog.LoadButton()->isEnabled());
  EXPECT_EQ(dialog.EditorCount(), 0);
  EXPECT_FALSE(dialog.ApplyButton()->isEnabled());

  WhenListShown([](TdlgBrowseFilters& list) {
    EXPECT_FALSE(list.SaveMode);
    ASSERT_EQ(list.Names(), QStringList{S("Mine")});
    list.SelectIndex(0);
    list.btSelect()->click();
  });
  QTest::mouseClick(dialog.LoadButton(), Qt::LeftButton);

  // Only loading: the saved filters are as they were.
  EXPECT_FALSE(dialog.Modified());
  ASSERT_EQ(dialog.EditorCount(), 2);
  EXPECT_EQ(ParamNames(dialog.Model().Subject()), (QStringList{S("SECCODE"), S("QTY")}));
  const TRvsParam* code = dialog.Model().Subject()->Params()->Find(S("SECCODE"));
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->Relation(), prCS);
  EXPECT_EQ(code->Value().AsString(), S("SBER"));
  EXPECT_TRUE(dialog.ApplyButton()->isEnabled());
  // Both columns have their condition: the menu offers neither again.
  EXPECT_FALSE(dialog.FieldsMenu()->actions().isEmpty());
  for (QAction* item : dialog.FieldsMenu()->actions()) {
    if (item->text() == S("SECCODE") || item->text() == S("QTY")) {
      EXPECT_FALSE(item->isVisible()) << item->text().toStdString();
    }
  }
  // The loaded filter reaches the window only by Apply or OK.
  EXPECT_TRUE(ParamNames(Filter()).isEmpty());
  dialog.ApplyButton()->click();
  EXPECT_EQ(ParamNames(Filter()), QStringList{S("SECCODE")});
  EXPECT_TRUE(Filter()->Active());
}

TEST_F(FilterBuilderPresets, AFilterRenamedInTheListLoadsUnderItsNewName) {
  TRvsParams params;
  params.Add(S("QTY"), Variant(10))->SetRelation(prGE);
  Store("Big", params, true);
  Store("Other", params, true);
  TdlgFilterBuilder dialog(Browser.get());
  dialog.SetFiltersStore(&fFilters);

  // The new name as the user would type it into the rename prompt.
  struct TRenaming : TdlgBrowseFilters {
    bool QueryNewName(QString& name) override {
      name = S("Large trades");
      return true;
    }
  } renaming;
  renaming.SetStore(&fFilters);
  renaming.SetAction(S("TRADES"), S("Trades"));
  renaming.show();
  renaming.SelectIndex(renaming.IndexOfName(S("Big")));
  renaming.RenameExecute();
  EXPECT_TRUE(renaming.Modified());
  renaming.close();
  EXPECT_EQ(fFilters.Enum(S("TRADES")), (QStringList{S("Large trades"), S("Other")}));

  WhenListShown([](TdlgBrowseFilters& list) {
    ASSERT_EQ(list.Names(), (QStringList{S("Large trades"), S("Other")}));
    list.SelectIndex(0);
    list.btSelect()->click();
  });
  QTest::mouseClick(dialog.LoadButton(), Qt::LeftButton);
  ASSERT_EQ(dialog.EditorCount(), 1);
  const TRvsParam* qty = dialog.Model().Subject()->Params()->Find(S("QTY"));
  ASSERT_NE(qty, nullptr);
  EXPECT_EQ(qty->Relation(), prGE);
  EXPECT_EQ(qty->Value().AsInteger(), 10);
}

TEST_F(FilterBuilderPresets, ASavedConditionOnAColumnTheWindowLacksIsDroppedOnLoad) {
  TRvsParams params;
  params.Add(S("NOSUCHCOLUMN"), Variant(S("x")));
  params.Add(S("QTY"), Variant(5));
  Store("Old", params, true);
  TdlgFilterBuilder dialog(Browser.get());
  dialog.SetFiltersStore(&fFilters);

  WhenListShown([](TdlgBrowseFilters& list) {
    list.SelectIndex(0);
    list.btSelect()->click();
  });
  QTest::mouseClick(dialog.LoadButton(), Qt::LeftButton);
  EXPECT_EQ(ParamNames(dialog.Model().Subject()), QStringList{S("QTY")});
  ASSERT_EQ(dialog.EditorCount(), 1);
  dialog.OKButton()->click();
  EXPECT_EQ(ParamNames(Filter()), QStringList{S("QTY")});
}

TEST_F(FilterBuilderPresets, DeletingASavedFilterCountsAsAChange) {
  TRvsParams params;
  params.Add(S("QTY"), Variant(5));
  Store("Old", params, true);
  TdlgFilterBuilder dialog(Browser.get());
  dialog.SetFiltersStore(&fFilters);
  dialog.UpdateActions();
  ASSERT_TRUE(dialog.LoadButton()->isEnabled());

  tt_test::ScriptedTaskDialogs questions;
  questions.Answer(mrYes, S("Delete \"Old\"?"));
  WhenListShown([this](TdlgBrowseFilters& list) {
    list.SelectIndex(0);
    list.btRemove()->click();
    EXPECT_TRUE(fFilters.Enum(S("TRADES")).isEmpty());
  });
  QTest::mouseClick(dialog.LoadButton(), Qt::LeftButton);
  EXPECT_TRUE(dialog.Modified());
  EXPECT_FALSE(dialog.LoadButton()->isEnabled());
  EXPECT_EQ(dialog.EditorCount(), 0);
}

} // namespace
