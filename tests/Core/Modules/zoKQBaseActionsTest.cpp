// The trading engine's module base with a fake main window over a real board system: the
// module's default sheet from fixture documents in the resource tree (loaded, replaced,
// refreshed, deleted, with scripted answers), its texts and the main window's images.

#include "Core/Modules/zoKQBaseActions.h"

#include "Core/Desktop/zoMDI.h"
#include "Platform/Rtl/ActionList.h"
#include "Platform/Rtl/Xml.h"
#include "Platform/Ui/ImageList.h"
#include "libraries/TarvoControls/Source/MDIModel.h"
#include "libraries/TarvoLocale/Source/Translate.h"
#include "tests/support/ErrorText.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The identifier of the sheet in the module's own layout document. A test that adds a sheet with
// it makes the module believe that its default sheet is already on the desktop.
const QString kRfsID = QStringLiteral("{6f1c2a9e-3b4d-4e5f-8a7b-1c2d3e4f5a6b}");
const QString kAlgoID = QStringLiteral("{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}");

class TFakeMainForm : public TComponent,
                      public IActionsModuleHost,
                      public IKQModuleHost,
                      public IDefaultSheetDesktop {
 public:
  // Builds two boards so that tests can put the module's sheet on a board that is not the active
  // one.
  TFakeMainForm() {
    for (int i = 0; i < 2; ++i)
      fBoards.Append(nullptr)->Append(QStringLiteral("Default"), 0);
    ResetActive();
  }

  // Board 0 and its first user sheet active.
  void ResetActive() {
    // A new board already has a layer at index 0, so "Default" is at 1 and the next sheet added is
    // at 2.
    for (int i = 0; i < fBoards.Count(); ++i)
      fBoards.Item(i)->SetActive(1);
    fBoards.SetActive(0);
  }

  // IActionsModuleHost
  void ActionsUpdate(TBasicAction*, const TActionEnabledFunc&, bool&) override {}
  bool IsAdministrator() override { return false; }
  void RvsExecuteActionUpdate(TBasicAction*) override {}
  bool ActionAccessible(TRvsContextAction*) override { return true; }
  IRvsBrowser* GetActiveBrowser() override { return nullptr; }
  ISignalManager* GetSignalManager() override { return nullptr; }
  IShaderManager* GetShaderManager() override { return nullptr; }
  IBroadcastManager* GetBroadcastManager() override { return nullptr; }
  TRvsStore* GetMainStore() override { return nullptr; }
  void UpdateStatusText(const QString&) override {}
  void SignalManagerBeginUpdate() override {}
  void NotifySettingsChanged() override {}

  // IKQModuleHost
  TUlsoManager* GetUlsoManager() override { return nullptr; }
  void FirmPositionsUpdate(TBasicAction* sender) override { FirmPositionsSender = sender; }
  // Returns the count before the append, which is the position of the module's first image in the
  // main list. With 40 images present, adding 3 returns 40 and leaves 43.
  int AppendMainImages(const TImageList& images) override {
    const int before = MainImages;
    MainImages += images.Count();
    return before;
  }
  // The fake is its own desktop, so whatever a module does to the sheets shows up in the fields
  // below.
  IDefaultSheetDesktop& GetDesktop() override { return *this; }

  // IDefaultSheetDesktop
  bool IsLayerDeleted(const QString& id) const override { return Deleted.contains(id); }
  TMDISystem& Boards() override { return fBoards; }
  // Both levels have to be set: choosing the sheet alone would leave another board in front, and
  // ActiveCaption reads the active sheet of the active board.
  void ActivateLayer(TMDILayer& layer) override {
    fBoards.SetActive(layer.Owner()->Index());
    layer.Owner()->SetActive(layer.Index());
  }
  int ActiveLayerIndex() override { return fBoards.Item(fBoards.Active())->Active(); }
  // Records the call but adds no sheet to the boards. After such a load the sheet is still
  // missing, so tests add it themselves when it has to be there.
  void LoadReplacingExisting(const TXmlNode& layout) override {
    Loads.push_back(layout.Child(QStringLiteral("Board")).Attribute(QStringLiteral("Active")));
  }
  // The caption is stored first because the layer reference must not be used once its board has
  // deleted it.
  void DeleteLayer(TMDILayer& layer) override {
    DeletedCaptions << layer.Caption();
    layer.Owner()->Delete(layer.Index());
  }

  // A sheet with the identifier on board `board`.
  TMDILayer* AddSheet(int board, const QString& caption, const QString& id) {
    return fBoards.Item(board)->Append(caption, 1, id);
  }
  // The caption of the active sheet of the active board.
  QString ActiveCaption() const { return fBoards.Item(fBoards.Active())->ActiveLayer()->Caption(); }

  QStringList Deleted;
  // The "Active" attribute of each loaded layout's board.
  std::vector<QString> Loads;
  QStringList DeletedCaptions;
  TBasicAction* FirmPositionsSender = nullptr;
  // Starts above zero so that a shift of image indexes is visible.
  int MainImages = 40;

 private:
  TMDISystem fBoards;
};

// The gateway module: its class names the resource, its own name is given in messages.
class TmdlRFS : public TmdlKQBaseActions {
 public:
  QString GetModuleName() const override { return QStringLiteral("Request for Stream"); }
};

class KQBaseActions : public ::testing::Test {
 protected:
  // initialize() fills in the dialog texts and the broadcast then binds the module. The form owns
  // the module from there on, so no teardown deletes it.
  void SetUp() override {
    fModule = new TmdlRFS;
    fModule->initialize();
    TFormCreateBroadcast created(&fMain);
    fModule->HandleBroadcast(created);
    ASSERT_EQ(fModule->BaseMainForm(), static_cast<IKQModuleHost*>(&fMain));
  }

  TFakeMainForm fMain; // owns the module
  TmdlRFS* fModule = nullptr;
};

// An empty first argument selects the document named after the class, an empty second one selects
// the module's own name for messages, and the last argument is force.
TEST_F(KQBaseActions, LoadsTheClassNamedDocumentWhenTheSheetIsMissing) {
  tt_test::ScriptedTaskDialogs dialogs;
  fModule->LoadDefaultLayoutSheet(QString(), QString(), false);
  EXPECT_EQ(fMain.Loads.size(), 1U) << "\"RFS\" + \"_sheet_layout\" is rfs_sheet_layout";
  EXPECT_TRUE(dialogs.Questions().empty());

  fMain.Loads.clear();
  fModule->LoadDefaultLayoutSheet(QStringLiteral("TWOSHEETS"), QString(), false);
  EXPECT_EQ(fMain.Loads.size(), 1U) << "resource names ignore letter case";
}

TEST_F(KQBaseActions, WithoutForceAnExistingOrDeletedSheetLoadsNothing) {
  tt_test::ScriptedTaskDialogs dialogs;
  fMain.Deleted << kRfsID;
  fModule->LoadDefaultLayoutSheet(QString(), QString(), false);
  EXPECT_TRUE(fMain.Loads.empty()) << "the user deleted it";

  fMain.Deleted.clear();
  // The sheet goes on the board that is not active, which shows that the search covers more than
  // the board in front.
  fMain.AddSheet(1, QStringLiteral("RFS"), kRfsID);
  fModule->LoadDefaultLayoutSheet(QString(), QString(), false);
  EXPECT_TRUE(fMain.Loads.empty()) << "it is there";
  EXPECT_EQ(fMain.ActiveCaption(), QStringLiteral("Default")) << "not activated without force";

  // An ID written without braces and in another case finds the same sheet.
  fMain.AddSheet(0, QStringLiteral("Algo"), kAlgoID);
  fModule->LoadDefaultLayoutSheet(QStringLiteral("TwoSheets"), QString(), false);
  EXPECT_TRUE(fMain.Loads.empty());
  EXPECT_TRUE(dialogs.Questions().empty());
}

TEST_F(KQBaseActions, ForceActivatesAsksAndReplacesOnYes) {
  fMain.AddSheet(1, QStringLiteral("RFS"), kRfsID);
  // mrCancel is not among the offered buttons, yet it can come back as an answer. Only mrYes may
  // replace the layout, so it has to count as a refusal.
  for (const int32_t answer : {mrNo, mrCancel, mrYes}) {
    SCOPED_TRACE(answer);
    fMain.Loads.clear();
    // The pass before left the RFS sheet on board 1 active. Without the reset the activation check
    // would succeed on that leftover state.
    fMain.ResetActive();
    tt_test::ScriptedTaskDialogs dialogs;
    dialogs.Answer(answer,
                   QStringLiteral("The default layout for the \"Request for Stream\" module is "
                                  "already loaded, replace it?"));
    fModule->LoadDefaultLayoutSheet(QString(), QString(), true);
    ASSERT_EQ(dialogs.Questions().size(), 1U);
    const TTaskDialogRequest& question = dialogs.Questions()[0];
    EXPECT_EQ(question.Kind, zoInformation);
    EXPECT_EQ(question.Buttons, (std::vector<int32_t>{mrYes, mrNo}));
    EXPECT_EQ(question.DefaultButton, mrNo);
    EXPECT_EQ(fMain.ActiveCaption(), QStringLiteral("RFS")) << "activated before the question";
    EXPECT_EQ(fMain.Loads.size(), answer == mrYes ? 1U : 0U);
  }
}

TEST_F(KQBaseActions, ForceLooksPastTheDeletedListAndNamesTheModule) {
  fMain.Deleted << kRfsID;
  {
    tt_test::ScriptedTaskDialogs dialogs;
    // The deleted list only holds back unforced loads. The question about replacing depends on the
    // sheet being on the desktop, and here it is not.
    fModule->LoadDefaultLayoutSheet(QString(), QStringLiteral("RFS gateway"), true);
    EXPECT_TRUE(dialogs.Questions().empty()) << "deleted, not on the desktop: loaded unasked";
    EXPECT_EQ(fMain.Loads.size(), 1U);
  }
  fMain.Loads.clear();
  // Each of these names gives no usable layout, and all three must end the same way: silence
  // without force, one message with it.
  const char* missing[] = {"NoSuchLayout", "Broken_sheet_layout", "OtherRoot"};
  for (const char* name : missing) {
    SCOPED_TRACE(name);
    {
      tt_test::ScriptedTaskDialogs dialogs;
      fModule->LoadDefaultLayoutSheet(QString::fromLatin1(name), QString(), false);
      EXPECT_TRUE(dialogs.Questions().empty()) << "no document, no error";
    }
    // A new script per call keeps the questions apart, so the count of one below belongs to the
    // forced call alone.
    tt_test::ScriptedTaskDialogs dialogs;
    dialogs.Answer(mrClose,
                   QStringLiteral("There is no default layout for the \"RFS gateway\" module"));
    // The name given here appears in the message in place of the one from GetModuleName.
    fModule->LoadDefaultLayoutSheet(QString::fromLatin1(name), QStringLiteral("RFS gateway"), true);
    ASSERT_EQ(dialogs.Questions().size(), 1U);
    EXPECT_EQ(dialogs.Questions()[0].Kind, zoInformation);
    EXPECT_EQ(dialogs.Questions()[0].Buttons, std::vector<int32_t>{mrClose});
    EXPECT_TRUE(fMain.Loads.empty());
  }
}

TEST_F(KQBaseActions, UpdateReloadsKeepingTheActiveSheet) {
  tt_test::ScriptedTaskDialogs dialogs;
  // Unlike a load, an update never brings in a sheet that is missing; it only refreshes one that
  // is on the desktop.
  fModule->UpdateDefaultLayoutSheet(QString());
  EXPECT_TRUE(fMain.Loads.empty()) << "not on the desktop";
  fMain.AddSheet(0, QStringLiteral("Second"), QString());
  fMain.AddSheet(0, QStringLiteral("RFS"), kRfsID);
  // Board 0 now holds "Default" at 1, "Second" at 2 and "RFS" at 3. "Second" is made active so
  // that the sheet being refreshed is not the one the user is looking at.
  fMain.Boards().Item(0)->SetActive(2);
  fModule->UpdateDefaultLayoutSheet(QStringLiteral("rfs_SHEET_layout"));
  ASSERT_EQ(fMain.Loads.size(), 1U);
  // Index 2 is active, so the layout is handed over with "1" in place of the document's own value,
  // which keeps the user on the same sheet after the reload.
  EXPECT_EQ(fMain.Loads[0], QStringLiteral("1")) << "the active sheet's index minus one";
  EXPECT_EQ(fMain.ActiveCaption(), QStringLiteral("Second")) << "nothing activated";
  EXPECT_TRUE(dialogs.Questions().empty());
}

TEST_F(KQBaseActions, DeleteAsksUnlessSilent) {
  fMain.AddSheet(1, QStringLiteral("RFS quotes"), kRfsID);
  {
    tt_test::ScriptedTaskDialogs dialogs;
    // The module name in the text is the argument, while the sheet name is the caption found on
    // the desktop, so a sheet renamed by the user is named correctly.
    dialogs.Answer(mrNo, QStringLiteral("The \"RFS\" module is no longer supported. Delete the "
                                        "'RFS quotes' sheet and close all windows on it?"));
    fModule->DeleteDefaultLayoutSheet(QString(), QStringLiteral("RFS"), false);
    ASSERT_EQ(dialogs.Questions().size(), 1U);
    EXPECT_EQ(dialogs.Questions()[0].Kind, zoWarning);
    EXPECT_EQ(dialogs.Questions()[0].DefaultButton, mrYes);
    EXPECT_TRUE(fMain.DeletedCaptions.isEmpty());
    // The sheet is brought to the front before the question, so the user sees what would be
    // deleted, and it stays there after a refusal.
    EXPECT_EQ(fMain.ActiveCaption(), QStringLiteral("RFS quotes"));
  }
  {
    tt_test::ScriptedTaskDialogs dialogs;
    dialogs.Answer(mrYes);
    fModule->DeleteDefaultLayoutSheet(QString(), QString(), false);
    EXPECT_EQ(fMain.DeletedCaptions, QStringList{QStringLiteral("RFS quotes")});
  }
  fMain.DeletedCaptions.clear();
  // The questions above left board 1 active, so the silent deletion starts from a known state.
  fMain.ResetActive();
  fMain.AddSheet(0, QStringLiteral("RFS again"), kRfsID);
  tt_test::ScriptedTaskDialogs dialogs;
  fModule->DeleteDefaultLayoutSheet(QString(), QString(), true);
  EXPECT_TRUE(dialogs.Questions().empty());
  EXPECT_EQ(fMain.DeletedCaptions, QStringList{QStringLiteral("RFS again")});
  // The first call finds no sheet any more and the second finds no document. Neither is an error,
  // and the second asks nothing even though it is not silent.
  fModule->DeleteDefaultLayoutSheet(QString(), QString(), true);
  fModule->DeleteDefaultLayoutSheet(QStringLiteral("NoSuchLayout"), QString(), false);
  EXPECT_EQ(fMain.DeletedCaptions.size(), 1) << "nothing more to delete";
}

TEST_F(KQBaseActions, AddImagesMovesTheModulesImageIndexes) {
  struct Case {
    int FirstIndex;
    int Before;
    int After;
  };
  // An index at or above FirstIndex becomes 40 + index - FirstIndex: 5 with a first index of 2
  // gives 43. An index below it, such as 1 against 2 or the -1 of an action without an image,
  // stays as it is.
  const Case cases[] = {{0, 3, 43}, {0, -1, -1}, {0, 0, 40}, {2, 1, 1}, {2, 5, 43}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.FirstIndex << " " << c.Before);
    fMain.MainImages = 40;
    auto* action = new TCustomAction;
    action->SetImageIndex(c.Before);
    action->SetActionList(fModule->Actions());
    // The list is empty, so the append returns 40 and adds nothing; the result depends only on the
    // returned position.
    TImageList images;
    fModule->AddImagesToMainForm(images, c.FirstIndex);
    EXPECT_EQ(action->ImageIndex(), c.After);
    // Removes the action from the module's list, so the next row works on its own action only.
    delete action;
  }
  TCustomAction sender;
  // The sender has to reach the main window as the same object.
  fModule->FirmPositionsUpdate(&sender);
  EXPECT_EQ(fMain.FirmPositionsSender, &sender);
}

TEST(KQBaseActionsTexts, DefaultsThenTranslation) {
  TmdlRFS module;
  // This module never gets a main form, so asking for the manager raises an error that names the
  // class.
  EXPECT_EQ(tt_test::ErrorText<EAssertionFailed>([&] { module.UlsoManager(); }),
            "'TmdlRFS' is not bound to the trading main window");
  module.initialize();
  EXPECT_EQ(module.NoDefaultLayout,
            QStringLiteral("There is no default layout for the \"%s\" module"));
  // The section comes from the base class and not from TmdlRFS, so one translation serves the
  // modules derived from it.
  const QString section = TTarvoTranslator::StripPrefix(QStringLiteral("TmdlKQBaseActions"));
  Translator().Replace(section, u"ReplaceLayout", QStringLiteral("Replace \"%s\"?"));
  // Cleared so that the value checked next can only come from the second initialize().
  module.ReplaceLayout.clear();
  module.initialize();
  EXPECT_EQ(module.ReplaceLayout, QStringLiteral("Replace \"%s\"?"));
  EXPECT_EQ(module.DeleteLayout,
            QStringLiteral("The \"%s\" module is no longer supported. Delete the '%s' sheet and "
                           "close all windows on it?"));
  // The translator is shared between tests; an entry left behind would change the question that
  // other tests expect.
  Translator().Delete(section, u"ReplaceLayout");
}

// The main window over a real desktop manager.
class TDesktopMainForm : public TComponent,
                         public IActionsModuleHost,
                         public IKQModuleHost,
                         public IMDIManagerHost {
 public:
  void ActionsUpdate(TBasicAction*, const TActionEnabledFunc&, bool&) override {}
  bool IsAdministrator() override { return false; }
  void RvsExecuteActionUpdate(TBasicAction*) override {}
  bool ActionAccessible(TRvsContextAction*) override { return true; }
  IRvsBrowser* GetActiveBrowser() override { return nullptr; }
  ISignalManager* GetSignalManager() override { return nullptr; }
  IShaderManager* GetShaderManager() override { return nullptr; }
  IBroadcastManager* GetBroadcastManager() override { return nullptr; }
  TRvsStore* GetMainStore() override { return nullptr; }
  void UpdateStatusText(const QString&) override {}
  void SignalManagerBeginUpdate() override {}
  void NotifySettingsChanged() override {}

  TUlsoManager* GetUlsoManager() override { return nullptr; }
  void FirmPositionsUpdate(TBasicAction*) override {}
  int AppendMainImages(const TImageList&) override { return 0; }
  IDefaultSheetDesktop& GetDesktop() override { return Sheets; }

  TRvsContextAction* FindContextAction(const QString&) override { return nullptr; }
  // The desktop manager's host interface asks with a market as well, so this overload stands
  // beside the one for modules.
  bool ActionAccessible(TRvsContextAction*, TRvsMarketType) override { return true; }

  // Must be declared before Sheets, which keeps to it by reference: members are built in the order
  // of declaration and destroyed in reverse.
  TMDIManager Manager{this};
  TMDIManagerSheets Sheets{Manager};
};

// Runs the same operations on the real manager, where a load really adds the sheet and a deletion
// is remembered, so each step depends on the one before it.
TEST(KQBaseActionsDesktop, DefaultSheetOnTheDesktopManager) {
  TDesktopMainForm main;
  main.Manager.Empty();
  auto* module = new TmdlRFS;
  TFormCreateBroadcast created(&main);
  module->HandleBroadcast(created);
  TMDIBoard* board = main.Manager.Board(0);
  tt_test::ScriptedTaskDialogs dialogs;

  module->LoadDefaultLayoutSheet(QString(), QString(), false);
  // A found sheet has an index above 0 and a missing one gives a negative result, which is what
  // the checks below rely on.
  const int index = board->FindLayerID(kRfsID);
  ASSERT_GT(index, 0);
  EXPECT_EQ(board->Item(index)->Caption(), QStringLiteral("RFS"));
  const int count = board->Count();
  module->LoadDefaultLayoutSheet(QString(), QString(), false);
  EXPECT_EQ(board->Count(), count) << "already there";

  // Deleting through the module also puts the identifier on the manager's deleted list, just as if
  // the user had closed the sheet, so the unforced load after it does nothing.
  module->DeleteDefaultLayoutSheet(QString(), QString(), true);
  EXPECT_LT(board->FindLayerID(kRfsID), 0);
  EXPECT_TRUE(main.Manager.IsLayerDeleted(kRfsID));
  module->LoadDefaultLayoutSheet(QString(), QString(), false);
  EXPECT_LT(board->FindLayerID(kRfsID), 0) << "the user deleted it";

  // Force ignores the deleted list, and as the sheet is not on the desktop there is nothing to
  // ask. Loading it takes the identifier off the list again.
  module->LoadDefaultLayoutSheet(QString(), QString(), true);
  EXPECT_GT(board->FindLayerID(kRfsID), 0) << "forced back";
  EXPECT_FALSE(main.Manager.IsLayerDeleted(kRfsID));
  EXPECT_TRUE(dialogs.Questions().empty());
}

} // namespace
