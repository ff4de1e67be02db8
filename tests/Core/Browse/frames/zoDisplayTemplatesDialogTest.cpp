// The templates and named-filter dialogs over real table windows on an offscreen desktop and
// detached "template.xml" and "filters.xml" stores: saving and applying a template, a
// template deleted meanwhile, the sheet commands, renaming a filter.
#include "Core/Browse/zoDisplayTemplatesDialog.h"
#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Browse/zoBrowseFiltersDialog.h"
#include "Core/Browse/zoBrowseSetupDialog.h"
#include "Core/Browse/zoDisplaySetupDialog.h"

#include "Base/zoSettings.h"
#include "Core/Desktop/zoMDI.h"
#include "Platform/Ui/QtServices.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/Core/Browse/BrowseSubclass.h"
#include "tests/Core/Desktop/MDIFixture.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace tt_test;

// Declared at global scope on purpose: inside the unnamed namespace this would name a different
// function, local to this file, and the call in SetUp would not link.
std::unique_ptr<IMDIPanel> MakeTemplatesDesktopPanel(QWidget* screen);

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// A table window that records being given its default layout.
class TCountingBrowse : public TfrBaseBrowse {
 public:
  using TfrBaseBrowse::TfrBaseBrowse;
  // The same descriptor serves RegisterFactory, AppendChild and Class(), which is how the manager
  // comes to create this subclass instead of the plain table window.
  static const TBaseChildClass& ClassInfo() { return BrowseSubclassInfo<TCountingBrowse>(); }
  const TBaseChildClass& Class() const override { return ClassInfo(); }
  // Counts first and then does the real work, so the window behaves like its base. Tests compare
  // the counter with a value taken just before the step, because opening a window may already have
  // raised it.
  void SetDefaultLayout() override {
    ++DefaultLayouts;
    TfrBaseBrowse::SetDefaultLayout();
  }
  int DefaultLayouts = 0;
};

// Gives each test a desktop of its own, a store with one three-column table and an empty template
// store. Windows are opened through the manager, and templates are saved and applied through the
// same dialog class that is under test.
class TemplatesDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallQtServices();
    fScreen.resize(900, 600);
    fManager = std::make_unique<TMDIManager>(
        &fHost, [this] { return MakeTemplatesDesktopPanel(&fScreen); });
    fManager->Snapping().SetEnabled(false);
    fManager->Empty();
    fStore = new TRvsStore(S("TPLSTORE"));
    RvsStores()->Add(fStore);
    TRvsTable* table = fStore->Tables()->Add(S("SECURITIES"));
    for (const char* name : {"SECBOARD", "SECCODE", "SHORTNAME"})
      table->Columns()->Add(S(name), dtChars)->SetLength(12);
    table->Insert({S("TQBR"), S("SBER"), S("Sberbank")});
    RegisterFactory(TCountingBrowse::ClassInfo());
    fAction = new TRvsBrowseAction(&fOwner);
    fAction->SetName(S("actSecurities"));
    fAction->SetCaption(S("Securities"));
    fAction->SetStore(S("TPLSTORE"));
    fAction->SetTable(S("SECURITIES"));
  }
  void TearDown() override {
    // The manager goes before the store, so no window is left bound to a table that is being
    // deleted. Clearing the factories undoes the global registration of SetUp for the next test.
    fManager.reset();
    delete fStore;
    ClearChildFactories();
  }

  TCountingBrowse* Open() {
    // The cast gives null if the manager created some other class, so callers get a null pointer
    // rather than a window without the counter. The empty node means that no saved layout is
    // passed in.
    auto* window = dynamic_cast<TCountingBrowse*>(
        fManager->AppendChild(&TCountingBrowse::ClassInfo(), fAction->Prepare(), TXmlNode(), true));
    if (window != nullptr)
      window->Display();
    return window;
  }

  // LayoutColumns also lists hidden columns, hence the filter. The order is kept, so comparisons
  // check the sequence of the columns as well as their names.
  static QStringList Shown(TfrBaseBrowse* window) {
    QStringList names;
    for (const TLayoutColumn& column : window->LayoutColumns())
      if (column.Visible)
        names.append(column.Name);
    return names;
  }

  // Loading a layout hides the columns it does not name: with kCodeOnly just SECCODE stays
  // visible. In lmTemplate mode the content is read straight from the root node, without a
  // "Template" element around it.
  static void ShowOnly(TfrBaseBrowse* window, const char* columns) {
    const TXmlDocument layout = TXmlDocument::LoadFromString(S(columns));
    window->LoadLayout(layout.DocumentElement(), lmTemplate);
  }

  // A dialog over `window` and the test's store, shown so that it reads its list.
  std::unique_ptr<TdlgDisplayTemplates> Dialog(TfrBaseDisplay* window, bool saveMode,
                                               bool standalone = true) {
    auto dialog = std::make_unique<TdlgDisplayTemplates>();
    dialog->SetStore(&fTemplates);
    dialog->Standalone = standalone;
    dialog->SaveMode = saveMode;
    // Store, flags and window must all be in place before show(), since the list is read at that
    // moment.
    dialog->SetDisplay(window);
    dialog->show();
    return dialog;
  }

  // Goes through the dialog in save mode, with the name put in the edit field, so the entry has
  // the form a user's save would give it.
  void SaveTemplate(TfrBaseDisplay* window, const char* name) {
    auto dialog = Dialog(window, true);
    dialog->Preset()->setText(S(name));
    dialog->AppendExecute();
  }

  // The assertion returns from this helper only. If the name is missing, the failure is recorded
  // with that name and the calling test still runs on.
  static void Pick(TdlgDisplayTemplates& dialog, const char* name) {
    dialog.SelectIndex(dialog.IndexOfName(S(name)));
    ASSERT_GE(dialog.SelectedIndex(), 0) << name;
  }

  // The manager holds pointers to the screen and the host, so both are declared ahead of it and
  // outlive it.
  QWidget fScreen;
  TComponent fOwner;
  TFakeHost fHost;
  std::unique_ptr<TMDIManager> fManager;
  TRvsStore* fStore = nullptr;
  // Created with fOwner as its owner, which is why TearDown has no delete for it.
  TRvsBrowseAction* fAction = nullptr;
  TTarvoTemplates fTemplates;
};

// The two layouts share no column, so the visible columns tell which one was loaded last. The
// second also reverses the table's own order, which shows that the order is applied too.
const char* const kCodeOnly = R"(<Table><Columns><Column Name="SECCODE"/></Columns></Table>)";
const char* const kNameAndBoard =
    R"(<Table><Columns><Column Name="SHORTNAME"/><Column Name="SECBOARD"/></Columns></Table>)";

TEST_F(TemplatesDialog, SavedTemplateAppliesBackAndIsListedByKindAndCode) {
  TCountingBrowse* window = Open();
  ASSERT_NE(window, nullptr);
  ShowOnly(window, kCodeOnly);
  SaveTemplate(window, "Codes");
  EXPECT_EQ(fTemplates.Enum(window->LayoutName(), window->LayoutCode()), QStringList{S("Codes")});
  const TXmlNode entry = fTemplates.Find(window->LayoutName(), window->LayoutCode(), S("Codes"));
  ASSERT_FALSE(entry.IsNull());
  EXPECT_EQ(entry.Attribute(S("Name")), S("Codes"));
  EXPECT_EQ(entry.Attribute(S("Default")), S("0"));

  // Moves the window away from the saved layout, so the single SECCODE column expected below can
  // only come from the template.
  ShowOnly(window, kNameAndBoard);
  auto dialog = Dialog(window, false);
  EXPECT_EQ(dialog->Names(), QStringList{S("Codes")});
  EXPECT_EQ(dialog->windowTitle(), S("Templates - Securities"));
  EXPECT_EQ(dialog->btSelect()->text(), S("Apply"));
  Pick(*dialog, "Codes");
  EXPECT_TRUE(dialog->LoadSheet()->isEnabled());
  const int defaults = window->DefaultLayouts;
  dialog->SelectExecute();
  EXPECT_EQ(Shown(window), QStringList{S("SECCODE")});
  // A template that was found must be loaded directly, without a detour through the default
  // layout.
  EXPECT_EQ(window->DefaultLayouts, defaults);
  EXPECT_TRUE(dialog->ResultFlag());
}

TEST_F(TemplatesDialog, ATemplateDeletedMeanwhileGivesTheDefaultLayout) {
  TCountingBrowse* window = Open();
  SaveTemplate(window, "Gone");
  auto dialog = Dialog(window, false);
  Pick(*dialog, "Gone");
  // Dropped only after it was picked: the dialog's list still offers the name while the store no
  // longer has it.
  ASSERT_TRUE(fTemplates.Drop(window->LayoutName(), window->LayoutCode(), S("Gone")));
  ShowOnly(window, kNameAndBoard);
  const int defaults = window->DefaultLayouts;
  dialog->SelectExecute();
  EXPECT_EQ(window->DefaultLayouts, defaults + 1);
  // The sheet commands ignore a missing entry.
  dialog->LoadAllExecute();
  // These are still the columns set by ShowOnly, so neither the fallback to the default layout nor
  // the ignored command is expected to change which columns are visible.
  EXPECT_EQ(Shown(window), (QStringList{S("SHORTNAME"), S("SECBOARD")}));
}

TEST_F(TemplatesDialog, TemplatesToTheCurrentSheetAndToAllSheets) {
  TCountingBrowse* first = Open();
  TCountingBrowse* second = Open();
  TMDILayer* other = fManager->ActiveBoard()->Append(S("Other"), 0);
  // The new layer is made active before the third window is opened, because that is where a new
  // window lands. The assertions below confirm this split of two windows and one, on which the
  // rest of the test depends.
  fManager->ActiveBoard()->SetActive(fManager->ActiveBoard()->IndexOf(other));
  TCountingBrowse* elsewhere = Open();
  ASSERT_TRUE(first && second && elsewhere);
  ASSERT_NE(first, second);
  ASSERT_EQ(elsewhere->Frame()->Layer(), other);
  ASSERT_EQ(first->Frame()->Layer(), second->Frame()->Layer());
  ASSERT_NE(first->Frame()->Layer(), elsewhere->Frame()->Layer());

  ShowOnly(first, kCodeOnly);
  SaveTemplate(first, "Codes");
  for (TCountingBrowse* window : {first, second, elsewhere})
    ShowOnly(window, kNameAndBoard);

  auto dialog = Dialog(first, false);
  EXPECT_TRUE(dialog->ApplyCommands()->isVisible());
  Pick(*dialog, "Codes");
  // The sheet meant is the one holding the dialog's own window. The test last activated the other
  // sheet, yet first and second change and the third window keeps its columns.
  dialog->LoadSheetExecute();
  EXPECT_EQ(Shown(first), QStringList{S("SECCODE")});
  EXPECT_EQ(Shown(second), QStringList{S("SECCODE")});
  EXPECT_EQ(Shown(elsewhere), (QStringList{S("SHORTNAME"), S("SECBOARD")}));
  dialog->LoadAllExecute();
  EXPECT_EQ(Shown(elsewhere), QStringList{S("SECCODE")});
}

TEST_F(TemplatesDialog, SheetCommandsOnlyWhenStandaloneAndLoading) {
  TCountingBrowse* window = Open();
  // Each temporary dialog is destroyed at the end of its statement, so the three combinations of
  // flags are checked one after another without two dialogs open together.
  EXPECT_FALSE(Dialog(window, true)->ApplyCommands()->isVisible());
  EXPECT_FALSE(Dialog(window, false, false)->ApplyCommands()->isVisible());
  auto dialog = Dialog(window, false);
  EXPECT_TRUE(dialog->ApplyCommands()->isVisible());
  // Nothing selected: the sheet commands follow "Apply".
  EXPECT_FALSE(dialog->Select()->isEnabled());
  EXPECT_FALSE(dialog->LoadSheet()->isEnabled());
  EXPECT_FALSE(dialog->LoadAll()->isEnabled());
}

TEST_F(TemplatesDialog, RenamingAFilterKeepsItsContent) {
  TTarvoFilters filters;
  // With true as the last argument Find creates the entry if it is missing; without it, as in the
  // checks further down, a missing entry comes back as a null node.
  TXmlNode saved = filters.Find(S("actSecurities"), S("Boards"), true);
  saved.AppendChild(S("Params")).SetAttribute(S("SECBOARD"), S("TQBR"));
  // A filter of another action: it must stay out of this dialog's list and survive the rename.
  filters.Find(S("actOther"), S("Foreign"), true);

  // The new name as the user would type it into the rename prompt.
  struct TRenamingFilters : TdlgBrowseFilters {
    bool QueryNewName(QString& name) override {
      name = QStringLiteral("Main boards");
      return true;
    }
  } dialog;
  dialog.SetStore(&filters);
  TCountingBrowse* window = Open();
  // The context comes from actSecurities, the key "Boards" was saved under, so that is the one
  // name listed.
  dialog.SetContext(InterfacePtr<IRvsBrowseContext>(window->BrowseContext()));
  dialog.show();
  EXPECT_EQ(dialog.Names(), QStringList{S("Boards")});
  EXPECT_EQ(dialog.windowTitle(), S("Filter List - Securities"));

  dialog.SelectIndex(0);
  dialog.RenameExecute();
  EXPECT_TRUE(filters.Find(S("actSecurities"), S("Boards")).IsNull());
  const TXmlNode renamed = filters.Find(S("actSecurities"), S("Main boards"));
  ASSERT_FALSE(renamed.IsNull());
  EXPECT_EQ(renamed.Child(S("Params")).Attribute(S("SECBOARD")), S("TQBR"));
  EXPECT_EQ(dialog.Names(), QStringList{S("Main boards")});
  EXPECT_FALSE(filters.Find(S("actOther"), S("Foreign")).IsNull());
}

// A concrete setup dialog with one page of its own ("Fields"), counting its applies.
class TCountingSetup : public TdlgDisplaySetup {
 public:
  // The object name, not the caption "Columns", is what a requested page is matched with. The page
  // lands at index 1, behind the one the base dialog brings.
  TCountingSetup() {
    auto* fields = new QWidget;
    fields->setObjectName(QStringLiteral("Fields"));
    AddSheet(QStringLiteral("Columns"), -1, fields);
  }
  int Applies = 0;
  // Shared by all instances and kept after a dialog is gone, so a test that depends on the
  // starting page has to clear it first.
  static inline QString SavedPage;

 protected:
  QString GetSavedPage() const override { return SavedPage; }
  void SetSavedPage(const QString& page) override { SavedPage = page; }
  int GetSavedStyleIndex() const override { return 0; }
  void SetSavedStyleIndex(int) override {}
  // Replaces the writing of settings, so the count shows how often the base class decided that
  // there was something to apply.
  void ApplySettings() override { ++Applies; }
};

TEST_F(TemplatesDialog, ASetupDialogIsOpenedOnlyForAKindThatHasOne) {
  TCountingBrowse* window = Open();
  try {
    (void)TdlgDisplaySetup::Create(window, S("Styles"));
    // Reached only if Create did not throw.
    FAIL() << "no setup class registered";
  } catch (const EAssertionFailed& error) {
    EXPECT_EQ(error.Message(),
              S("It's time to implement setup dialog for ") + window->LayoutName());
  }
  TdlgDisplaySetup::RegisterSetupClass(window->LayoutName(),
                                       [] { return std::make_unique<TCountingSetup>(); });
  auto dialog = TdlgDisplaySetup::Create(window, S("Fields"));
  // The registry is global, so the entry is removed right after use and ahead of the assertion: a
  // failure there cannot leave it behind for other tests.
  TdlgDisplaySetup::UnregisterSetupClass(window->LayoutName());
  ASSERT_NE(dialog, nullptr);
  dialog->SetTemplates(&fTemplates);
  dialog->show();
  EXPECT_EQ(dialog->Client()->currentWidget()->objectName(), S("Fields"));
  EXPECT_EQ(TCountingSetup::SavedPage, S("Fields"));
}

TEST_F(TemplatesDialog, SetupShowsTheFirstPageForAnUnknownOrHiddenPage) {
  TCountingBrowse* window = Open();
  for (const char* page : {"Quotes", "Fields"}) {
    // Without this, a page remembered by an earlier round or test could influence which page is
    // shown.
    TCountingSetup::SavedPage.clear();
    TdlgDisplaySetup::RegisterSetupClass(window->LayoutName(),
                                         [] { return std::make_unique<TCountingSetup>(); });
    auto created = TdlgDisplaySetup::Create(window, S(page));
    TdlgDisplaySetup::UnregisterSetupClass(window->LayoutName());
    created->SetTemplates(&fTemplates);
    // "Fields" stands for a page the window hides (a context without a table).
    created->Client()->setTabVisible(1, std::string(page) != "Fields");
    created->show();
    EXPECT_EQ(created->Client()->currentIndex(), 0) << page;
  }
}

TEST_F(TemplatesDialog, SetupOkWithoutChangesWritesNothingAndApplyOnlyOnChange) {
  TCountingBrowse* window = Open();
  TdlgDisplaySetup::RegisterSetupClass(window->LayoutName(),
                                       [] { return std::make_unique<TCountingSetup>(); });
  auto created = TdlgDisplaySetup::Create(window, S("Styles"));
  TdlgDisplaySetup::UnregisterSetupClass(window->LayoutName());
  // The cast holds because the factory registered just above creates exactly this class.
  auto* dialog = static_cast<TCountingSetup*>(created.get());
  dialog->SetTemplates(&fTemplates);
  dialog->show();
  EXPECT_TRUE(dialog->TitleShow()->isChecked());
  EXPECT_FALSE(dialog->Apply()->isEnabled());
  EXPECT_FALSE(dialog->Load()->isEnabled()) << "no template of this kind yet";
  // Called directly, past the disabled button, to show that the apply step itself does nothing
  // while no change is counted.
  dialog->ApplyExecute();
  dialog->Ok()->click();
  EXPECT_EQ(dialog->Applies, 0);
  EXPECT_EQ(window->Frame()->HeaderPosition, hpTop);

  // A title change counts, is applied once and then the count is back to 0.
  dialog->show();
  dialog->TitleLeft()->click();
  EXPECT_EQ(dialog->ChangeCount(), 1);
  EXPECT_TRUE(dialog->Apply()->isEnabled());
  EXPECT_FALSE(dialog->Save()->isEnabled());
  dialog->ApplyExecute();
  EXPECT_EQ(dialog->Applies, 1);
  EXPECT_EQ(window->Frame()->HeaderPosition, hpLeft);
  EXPECT_EQ(dialog->ChangeCount(), 0);
  // The count went back to 0 with the apply, so OK has nothing left to write and the total stays
  // at 1.
  dialog->Ok()->click();
  EXPECT_EQ(dialog->Applies, 1);

  // Reading settings counts nothing; after a first template Load is enabled.
  SaveTemplate(window, "First");
  // Fills the controls again from the window; setting them in code must not count as a user's
  // change. It also looks at the store again, which now holds a template.
  dialog->ReadSettings();
  EXPECT_EQ(dialog->ChangeCount(), 0);
  EXPECT_TRUE(dialog->Load()->isEnabled());
}

// The table windows' own setup dialog over a real window: its column page.
std::unique_ptr<TdlgBrowseSetup> BrowseSetup(TfrBaseDisplay* window, TTarvoTemplates& store,
                                             const char* page) {
  TdlgBrowseSetup::Register();
  auto created = TdlgDisplaySetup::Create(window, S(page));
  TdlgDisplaySetup::UnregisterSetupClass(window->LayoutName());
  // Ownership moves from the base pointer to the derived one. The cast relies on Register() having
  // put this class in place for the window's kind.
  std::unique_ptr<TdlgBrowseSetup> dialog(static_cast<TdlgBrowseSetup*>(created.release()));
  dialog->SetTemplates(&store);
  dialog->show();
  return dialog;
}

TEST_F(TemplatesDialog, BrowseSetupEditsTheColumnsAndGuardsAnEmptySelection) {
  TCountingBrowse* window = Open();
  ShowOnly(window, kNameAndBoard);
  auto dialog = BrowseSetup(window, fTemplates, "Fields");
  EXPECT_EQ(dialog->Client()->currentWidget(), dialog->Fields());
  // Of the table's three columns two are visible and one is left to offer. Removing both moves
  // them over, which gives the 1 + 2 = 3 available entries expected below.
  ASSERT_EQ(dialog->vtSelection()->topLevelItemCount(), 2);
  EXPECT_EQ(dialog->vtAvailable()->count(), 1);

  // Everything removed: OK and Apply are off, the page cannot be left, nothing is written.
  dialog->vtSelection()->selectAll();
  dialog->DelSelExecute();
  EXPECT_EQ(dialog->vtAvailable()->count(), 3);
  EXPECT_FALSE(dialog->Ok()->isEnabled());
  EXPECT_FALSE(dialog->Apply()->isEnabled());
  {
    tt_test::ScriptedTaskDialogs dialogs;
    // The answer is queued before the page change, since the message comes up inside that call.
    // Pending() being 0 afterwards proves that the message was really shown.
    dialogs.Answer(mrOk, S("Cannot proceed with empty field list"));
    dialog->Client()->setCurrentIndex(0);
    EXPECT_EQ(dialog->Client()->currentWidget(), dialog->Fields());
    EXPECT_EQ(dialogs.Pending(), 0U);
  }
  dialog->ApplyExecute();
  EXPECT_EQ(Shown(window), (QStringList{S("SHORTNAME"), S("SECBOARD")}));

  // Apply re-read the window, which kept its columns.
  ASSERT_EQ(dialog->Columns().Selected().size(), 2U);
  ASSERT_EQ(dialog->vtAvailable()->count(), 1);

  // SECCODE appended (nothing selected on the right), the first column fixed, applied.
  dialog->vtSelection()->clearSelection();
  dialog->vtAvailable()->item(0)->setSelected(true);
  dialog->UseSelExecute();
  ASSERT_EQ(dialog->Columns().Selected().size(), 3U);
  // With no selection on the right to insert at, the new column goes to the end, at index 2 behind
  // SHORTNAME and SECBOARD.
  EXPECT_EQ(dialog->Columns().Selected()[2].Caption, S("SECCODE"));
  dialog->ToggleFixExecute(0);
  EXPECT_EQ(dialog->Columns().FixedCount(), 1);
  EXPECT_TRUE(dialog->Ok()->isEnabled());
  EXPECT_TRUE(dialog->Apply()->isEnabled());
  dialog->ApplyExecute();
  EXPECT_EQ(Shown(window), (QStringList{S("SHORTNAME"), S("SECBOARD"), S("SECCODE")}));
  EXPECT_TRUE(window->LayoutColumns().front().Fixed);
}

TEST_F(TemplatesDialog, BrowseSetupOkWithoutChangesKeepsTheColumns) {
  TCountingBrowse* window = Open();
  ShowOnly(window, kNameAndBoard);
  // A copy taken before the dialog exists. It includes the hidden column, so the comparison would
  // also notice a column that was lost or became visible.
  const std::vector<TLayoutColumn> before = window->LayoutColumns();
  auto dialog = BrowseSetup(window, fTemplates, "Styles");
  EXPECT_EQ(dialog->Client()->currentIndex(), 0);
  dialog->Ok()->click();
  const std::vector<TLayoutColumn> after = window->LayoutColumns();
  // Must hold before the loop, which indexes both lists by the size of one.
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].Name, before[i].Name);
    EXPECT_EQ(after[i].Visible, before[i].Visible);
  }
}

} // namespace
