// The table window's properties dialog over a real window (offscreen): the appearance page's
// preview of the store's securities and its grid settings, and the context-menu page's
// choice of the command Enter and a double click run.
#include "Core/Browse/zoBrowseSetupDialog.h"

#include "Base/zoSettings.h"
#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Browse/zoBrowseSetupPreview.h"
#include "Core/MainForm/zoMainColorSchemes.h"
#include "Core/Setup/zoColorBoxFrame.h"
#include "Core/Setup/zoStyleFrame.h"
#include "Platform/Ui/ImageList.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoControls/Source/TarvoGridStyle.h"
#include "libraries/TarvoControls/Source/TarvoTabSheet.h"
#include "tests/Core/Browse/BrowseDeskFixture.h"
#include "tests/Core/Browse/BrowseSubclass.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TableScheme.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

TEST(BrowseSetupRules, TheHighlightStepAsShownAndWritten) {
  EXPECT_EQ(HiliteEveryOf(0), 2);
  EXPECT_EQ(HiliteEveryOf(1), 2);
  EXPECT_EQ(HiliteEveryOf(3), 4);
  const struct {
    bool Checked;
    const char* Every;
    int Step;
  } written[] = {{true, "4", 3}, {true, "2", 1}, {true, "1", 1}, {true, "0", 1},
                 {true, "", 0},  {true, "x", 0}, {false, "4", 0}};
  for (const auto& row : written)
    EXPECT_EQ(HiliteStepOf(row.Checked, S(row.Every)), row.Step) << row.Every << row.Checked;
  const struct {
    const char* Typed;
    const char* Left;
  } left[] = {{"1", "2"}, {"0", "2"}, {"", "2"}, {"2", "2"}, {"12", "12"}};
  for (const auto& row : left)
    EXPECT_EQ(HiliteEveryOnExit(S(row.Typed)), S(row.Left)) << row.Typed;
}

TEST(BrowseSetupRules, ContextMenuRowsKeepSeparatorsBetweenCommandsOnly) {
  TComponent owner;
  TCustomAction buy(&owner);
  TCustomAction info(&owner);
  const auto command = [](TCustomAction* action, const char* caption) {
    TContextMenuItem item;
    item.Action = action;
    item.Caption = S(caption);
    item.ImageIndex = 4;
    return item;
  };
  TContextMenuItem hidden = command(&info, "Hidden");
  hidden.CanBeHidden = true;
  TContextMenuItem invisible = command(&info, "Invisible");
  invisible.Visible = false;
  TContextMenuItem notShown = command(&info, "Not shown");
  notShown.Shown = false;
  TContextMenuItem plain = command(&info, "&Info");
  plain.NoImage = true;
  const std::vector<TContextMenuEntry> entries = ContextMenuEntries(
      {{}, command(&buy, "&Buy"), {}, {}, hidden, invisible, notShown, plain, {}});
  ASSERT_EQ(entries.size(), 3U);
  EXPECT_EQ(entries[0].Caption, S("Buy"));
  EXPECT_EQ(entries[0].ImageIndex, 4);
  EXPECT_EQ(entries[1].Action, nullptr);
  EXPECT_EQ(entries[2].Caption, S("Info"));
  EXPECT_EQ(entries[2].ImageIndex, -1);
  // Only separators and hidden commands: nothing to choose from.
  EXPECT_TRUE(ContextMenuEntries({{}, hidden, {}, invisible}).empty());
}

// A table window with a page of its own: one option, which may not be left changed without
// applying it first.
class TPagedBrowse : public TfrBaseBrowse {
 public:
  using TfrBaseBrowse::TfrBaseBrowse;
  static const TBaseChildClass& ClassInfo() { return BrowseSubclassInfo<TPagedBrowse>(); }
  const TBaseChildClass& Class() const override { return ClassInfo(); }

  void MakePropertySheets(ITarvoPropertySheets& sheets) override {
    fPage = new QWidget;
    fPage->setObjectName(QStringLiteral("Extra"));
    fBox = new QCheckBox(QStringLiteral("Extra option"), fPage);
    fBox->setObjectName(QStringLiteral("ExtraOption"));
    QObject::connect(fBox, &QCheckBox::clicked, fPage, [&sheets] { sheets.Changed(); });
    sheets.AddSheet(QStringLiteral("Extra"), 0, fPage);
  }
  void DropPropertySheets() override { fPage = nullptr; }
  void InitPropertySheets() override { fBox->setChecked(Option); }
  void SavePropertySheets() override { Option = fBox->isChecked(); }
  bool CanSwitchFromPage(const QWidget* page) const override {
    const bool ours = fPage != nullptr && page != nullptr && page->isAncestorOf(fPage);
    return !ours || fBox->isChecked() == Option;
  }

  bool Option = false;

 private:
  QPointer<QWidget> fPage;
  QCheckBox* fBox = nullptr;
};

class BrowseSetup : public TBrowseDeskTest<> {
 protected:
  void SetUp() override {
    OpenDesk("SETUPSTORE");
    fSecurities = fStore->Tables()->Add(S("SECURITIES"));
    fSecurities->Columns()->Add(S("SECBOARD"), dtChars)->SetLength(4);
    TRvsColumn* code = fSecurities->Columns()->Add(S("SECCODE"), dtChars);
    code->SetLength(12);
    code->SetDisplayLabel(S("Code"));
    TRvsColumn* name = fSecurities->Columns()->Add(S("SHORTNAME"), dtChars);
    name->SetLength(20);
    name->SetDisplayLabel(S("Short name"));
    fSecurities->Columns()->Add(S("LOTSIZE"), dtInteger);
    fSecurities->Columns()->Add(S("MINSTEP"), dtDouble)->SetDisplayLabel(S("Price step"));
    fSecurities->SetPrimaryKey(S("SECBOARD,SECCODE"));
    const char* codes[] = {"SBER", "GAZP", "LKOH", "ROSN", "NVTK", "YNDX", "MGNT"};
    for (int i = 0; i < 7; ++i)
      fSecurities->Insert({S("TQBR"), S(codes[i]), S(codes[i]) + S(" shares"), 10, 0.01 * (i + 1)});

    fBuy = new TCustomAction(&fOwner);
    fBuy->SetName(S("actBuy"));
    fBuy->SetCaption(S("&Buy"));
    fInfo = new TCustomAction(&fOwner);
    fInfo->SetName(S("actInfo"));
    fInfo->SetCaption(S("Information"));
    auto* spare = new TCustomAction(&fOwner);
    spare->SetName(S("actSpare"));
    spare->SetCaption(S("Spare"));
    fGroup = new TRvsActionGroup(&fOwner);
    fGroup->Items()->Add(fBuy, TRvsActionOptions{aoDefault});
    fGroup->Items()->Add(nullptr);
    fGroup->Items()->Add(fInfo);
    fGroup->Items()->Add(spare, TRvsActionOptions{aoCanBeHidden});
    fGroup->Items()->Add(nullptr);
    TdlgBrowseSetup::Register();
  }
  void TearDown() override {
    TdlgDisplaySetup::UnregisterSetupClass(TfrBaseBrowse::ClassInfo().LayoutName);
    CloseDesk();
  }

  TfrBaseBrowse* Open(TRvsBrowseOptions options = {boRowHilight}, const char* table = "SECURITIES",
                      TRvsActionGroup* group = nullptr) {
    TRvsBrowseAction* action = NewAction(S("actSecurities") + QString::number(++fActions),
                                         S("Securities"), S(table), options, S("SECCODE"));
    action->SetActions(group != nullptr ? group : fGroup);
    TfrBaseBrowse* window = OpenWindow(action);
    if (window != nullptr)
      ShowSized(window, QSize(700, 300));
    return window;
  }
  std::unique_ptr<TdlgBrowseSetup> Setup(TfrBaseBrowse* window, const char* page = "Styles") {
    auto created = TdlgDisplaySetup::Create(window, S(page));
    std::unique_ptr<TdlgBrowseSetup> dialog(static_cast<TdlgBrowseSetup*>(created.release()));
    dialog->SetTemplates(&fTemplates);
    dialog->show();
    return dialog;
  }
  static void Click(QCheckBox* box) {
    ASSERT_TRUE(box->isEnabled()) << box->objectName().toStdString();
    box->click();
  }

  TTarvoTemplates fTemplates;
  TRvsTable* fSecurities = nullptr;
  TCustomAction* fBuy = nullptr;
  TCustomAction* fInfo = nullptr;
  TRvsActionGroup* fGroup = nullptr;
};

// "Fonts and colors" edits the colours over the main window's table scheme: an edit shows on
// the preview at once and lets Apply write it; Cancel writes nothing; the entry shown last is
// shown again at the next opening.
TEST_F(BrowseSetup, TheColorsGroupEditsOverTheTableSchemeAndApplyWritesIt) {
  TMainColorSchemes schemes(DescribedTableScheme());
  TTarvoGridScheme* scheme = schemes.BrowseScheme();
  TdlgBrowseSetup::Register([scheme] { return scheme; });
  TfrBaseBrowse* window = Open();
  ASSERT_NE(window, nullptr);
  {
    auto dialog = Setup(window);
    TfrStyleScheme* frame = dialog->StyleFrame();
    ASSERT_TRUE(frame->isEnabled());
    EXPECT_EQ(frame->parentWidget()->objectName(), S("Colors"));
    ASSERT_EQ(frame->lbItems()->count(), 5);
    EXPECT_EQ(frame->lbItems()->item(0)->text(), S("Tables"));
    EXPECT_FALSE(dialog->Apply()->isEnabled());
    frame->lbItems()->setCurrentRow(2); // "Fixed cell"
    frame->clBackColor()->SetSelected(0xFF336699);
    EXPECT_EQ(frame->Changes(), 1);
    EXPECT_TRUE(dialog->Apply()->isEnabled());
    EXPECT_EQ(dialog->ChangeCount(), 0) << "the frame counts its own edits";
    EXPECT_EQ(dialog->PreviewGrid()->DataGrid().Colors().FixedCellBack(), 0xFF336699U);
    EXPECT_EQ(scheme->Styles().Fixed().BackColor(), 0xFFD3D3D3U);
    dialog->Cancel()->click();
  }
  EXPECT_EQ(scheme->Styles().Fixed().BackColor(), 0xFFD3D3D3U);

  auto dialog = Setup(window);
  TfrStyleScheme* frame = dialog->StyleFrame();
  EXPECT_EQ(frame->lbItems()->currentRow(), 2);
  EXPECT_TRUE(frame->paBackColor()->isVisible());
  EXPECT_EQ(frame->clBackColor()->Selected(), 0xFFD3D3D3U) << "a new opening edits afresh";
  frame->clBackColor()->SetSelected(0xFF336699);
  dialog->ApplyExecute();
  EXPECT_EQ(scheme->Styles().Fixed().BackColor(), 0xFF336699U);
  EXPECT_FALSE(dialog->Apply()->isEnabled());
  EXPECT_EQ(frame->lbItems()->currentRow(), 2) << "Apply keeps the entry shown";
}

// The preview shows the first five securities of the window's store under "Code", "Name"
// and the price step, shaped like the securities' own columns.
TEST_F(BrowseSetup, ThePreviewShowsTheStoresFirstSecurities) {
  TfrBaseBrowse* window = Open();
  ASSERT_NE(window, nullptr);
  auto dialog = Setup(window);
  EXPECT_EQ(dialog->Client()->currentWidget(), dialog->Styles());
  TRvsTable* demo = dialog->DemoTable();
  ASSERT_NE(demo, nullptr);
  ASSERT_EQ(demo->Columns()->Count(), 3);
  EXPECT_EQ(demo->Columns()->Items(0)->Name(), S("Code"));
  EXPECT_EQ(demo->Columns()->Items(0)->Length(), 12);
  EXPECT_EQ(demo->Columns()->Items(0)->DisplayLabel(), S("Code"));
  EXPECT_EQ(demo->Columns()->Items(1)->DisplayLabel(), S("Short name"));
  EXPECT_EQ(demo->Columns()->Items(2)->Name(), S("MINSTEP"));
  EXPECT_EQ(demo->Columns()->Items(2)->DataType(), dtDouble);
  TCustomRvsGrid& preview = dialog->PreviewGrid()->DataGrid();
  ASSERT_NE(preview.View(), nullptr);
  EXPECT_EQ(preview.View()->Count(), 5);
  EXPECT_EQ(TSetupPreviewPane::Caption(dialog->PreviewPane()), S("5 - Demo Table"));
  TRvsGridColumn* step = preview.Columns().Find(S("MINSTEP"));
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->Width(), 100);
  // The window's own columns are not the preview's.
  EXPECT_EQ(window->Grid->DataGrid().Columns().Count(), 5);
}

TEST_F(BrowseSetup, WithoutSecuritiesThePreviewIsEmptyWithDefaultLengths) {
  delete fSecurities;
  TRvsTable* orders = fStore->Tables()->Add(S("ORDERS"));
  orders->Columns()->Add(S("ORDERNO"), dtChars)->SetLength(6);
  TfrBaseBrowse* window = Open({boRowHilight}, "ORDERS");
  ASSERT_NE(window, nullptr);
  auto dialog = Setup(window);
  TRvsTable* demo = dialog->DemoTable();
  ASSERT_EQ(demo->Columns()->Count(), 3);
  EXPECT_EQ(demo->Columns()->Items(0)->Length(), 12);
  EXPECT_EQ(demo->Columns()->Items(1)->Length(), 30);
  EXPECT_EQ(demo->Columns()->Items(2)->Name(), S("MinStep"));
  EXPECT_EQ(demo->Columns()->Items(2)->Length(), 16);
  EXPECT_EQ(dialog->PreviewGrid()->DataGrid().View()->Count(), 0);
  EXPECT_EQ(TSetupPreviewPane::Caption(dialog->PreviewPane()), S("0 - Demo Table"));
}

// The page reads the window's grid, shows each change on the preview at once and writes the
// window's grid only on Apply; the highlight step of 3 shows as "every 4th row".
TEST_F(BrowseSetup, TheAppearancePageReadsShowsAndWritesTheGridSettings) {
  TfrBaseBrowse* window = Open();
  ASSERT_NE(window, nullptr);
  TCustomRvsGrid& grid = window->Grid->DataGrid();
  grid.SetHiliteStep(3);
  grid.SetOptions(grid.Options() | GridOptionBit(vgoColLines));
  grid.SetOptions(grid.Options() & ~GridOptionBit(vgoIndicator));
  auto dialog = Setup(window);
  EXPECT_TRUE(dialog->HiliteStep()->isChecked());
  EXPECT_EQ(dialog->neHiliteStep()->text(), S("4"));
  EXPECT_TRUE(dialog->neHiliteStep()->isEnabled());
  EXPECT_TRUE(dialog->Vertical()->isChecked());
  EXPECT_FALSE(dialog->Indicator()->isChecked());
  EXPECT_TRUE(dialog->RowHighlight()->isChecked());
  EXPECT_TRUE(dialog->RowHighlight()->isEnabled());
  EXPECT_TRUE(dialog->HeaderShow()->isChecked());
  EXPECT_TRUE(dialog->HeaderWrap()->isChecked());
  // No column paints with a renderer: the box has nothing to switch.
  EXPECT_FALSE(dialog->UseRenderers()->isEnabled());
  EXPECT_EQ(dialog->ChangeCount(), 0);
  TCustomRvsGrid& preview = dialog->PreviewGrid()->DataGrid();
  EXPECT_EQ(preview.HiliteStep(), 3);

  Click(dialog->Indicator());
  EXPECT_EQ(dialog->ChangeCount(), 1);
  EXPECT_TRUE(preview.HasOption(vgoIndicator));
  EXPECT_FALSE(grid.HasOption(vgoIndicator));
  Click(dialog->HeaderShow());
  EXPECT_FALSE(dialog->HeaderTiny()->isEnabled());
  EXPECT_FALSE(preview.Header().HasOption(vhoVisible));
  Click(dialog->HeaderShow());
  EXPECT_TRUE(dialog->HeaderTiny()->isEnabled());

  // 1 is no step of its own: leaving the edit makes it 2; 4 is applied as 3.
  dialog->neHiliteStep()->setText(S("1"));
  emit dialog->neHiliteStep()->editingFinished();
  EXPECT_EQ(dialog->neHiliteStep()->text(), S("2"));
  dialog->neHiliteStep()->setText(S("5"));
  emit dialog->neHiliteStep()->textEdited(S("5"));
  EXPECT_EQ(preview.HiliteStep(), 4);
  dialog->ApplyExecute();
  EXPECT_TRUE(grid.HasOption(vgoIndicator));
  EXPECT_EQ(grid.HiliteStep(), 4);
  EXPECT_TRUE(grid.Header().HasOption(vhoVisible));
  EXPECT_EQ(dialog->ChangeCount(), 0);

  Click(dialog->HiliteStep());
  EXPECT_FALSE(dialog->neHiliteStep()->isEnabled());
  dialog->Ok()->click();
  EXPECT_EQ(grid.HiliteStep(), 0);
}

TEST_F(BrowseSetup, AMultiSelectWindowHighlightsItsRowsWhateverTheBox) {
  TfrBaseBrowse* window = Open({boMultiSelect});
  ASSERT_NE(window, nullptr);
  auto dialog = Setup(window);
  EXPECT_TRUE(dialog->RowHighlight()->isChecked());
  EXPECT_FALSE(dialog->RowHighlight()->isEnabled());
  EXPECT_TRUE(dialog->PreviewGrid()->DataGrid().HasOption(vgoRowHilight));
}

// The commands Enter and a double click may run, the window's default in bold; the choice
// goes to the window on Apply, and "No Default Item" survives the window's layout.
TEST_F(BrowseSetup, TheContextMenuPageChoosesTheDefaultCommand) {
  TfrBaseBrowse* window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->DefaultAction(), fBuy);
  auto dialog = Setup(window, "ContextMenu");
  EXPECT_EQ(dialog->Client()->currentWidget(), dialog->ContextMenu());
  QTreeWidget* tree = dialog->vtContextMenu();
  ASSERT_EQ(tree->topLevelItemCount(), 3);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), S("Buy"));
  EXPECT_TRUE(tree->topLevelItem(0)->font(0).bold());
  EXPECT_EQ(tree->topLevelItem(1)->text(0), QString(28, QChar(0x2014)));
  EXPECT_EQ(tree->topLevelItem(2)->text(0), S("Information"));
  EXPECT_FALSE(tree->topLevelItem(2)->font(0).bold());
  EXPECT_EQ(dialog->InitialDefault(), fBuy);
  EXPECT_FALSE(dialog->findChild<QAction*>(S("ResetDefaultAction"))->isEnabled());

  tree->setCurrentItem(tree->topLevelItem(2));
  dialog->SetAsDefaultActionExecute();
  EXPECT_EQ(dialog->ChosenDefault(), fInfo);
  EXPECT_TRUE(tree->topLevelItem(2)->font(0).bold());
  EXPECT_TRUE(dialog->findChild<QAction*>(S("ResetDefaultAction"))->isEnabled());
  EXPECT_EQ(window->DefaultAction(), fBuy);
  dialog->ApplyExecute();
  EXPECT_EQ(window->DefaultAction(), fInfo);

  dialog->NoDefaultActionExecute();
  EXPECT_EQ(dialog->ChosenDefault(), nullptr);
  dialog->ApplyExecute();
  EXPECT_EQ(window->DefaultAction(), nullptr);
  TXmlDocument layout(S("Table"));
  window->SaveLayout(layout.DocumentElement(), lmTemplate);
  TfrBaseBrowse* again = Open();
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(again->DefaultAction(), fBuy);
  again->LoadLayout(layout.DocumentElement(), lmTemplate);
  EXPECT_EQ(again->DefaultAction(), nullptr);

  dialog->ResetDefaultActionExecute();
  dialog->Ok()->click();
  EXPECT_EQ(window->DefaultAction(), fBuy);
}

// The title group shows the window's caption bar on the preview at once: its place, its
// size and whether it shows; the window's own bar changes only on Apply.
TEST_F(BrowseSetup, TheTitleGroupShapesThePreviewsCaptionBar) {
  TfrBaseBrowse* window = Open();
  ASSERT_NE(window, nullptr);
  TZOFrame* frame = window->Frame();
  ASSERT_NE(frame, nullptr);
  frame->HeaderPosition = hpLeft;
  frame->HeaderTiny = true;
  frame->HeaderVisible = true;
  auto dialog = Setup(window);
  QWidget* pane = dialog->PreviewPane();
  TPreviewTitle title = TSetupPreviewPane::Title(pane);
  EXPECT_TRUE(title.Visible);
  EXPECT_TRUE(title.Left);
  EXPECT_TRUE(title.Tiny);
  // A tiny bar up the left edge: the grid lies beside it and fills the height.
  const QRect leftTiny = TSetupPreviewPane::ClientRect(pane);
  EXPECT_GT(leftTiny.left(), 0);
  EXPECT_EQ(dialog->PreviewGrid()->geometry().left(), leftTiny.left());
  EXPECT_EQ(dialog->ChangeCount(), 0);

  QTest::mouseClick(dialog->TitleTop(), Qt::LeftButton);
  QTest::mouseClick(dialog->TitleTiny(), Qt::LeftButton);
  title = TSetupPreviewPane::Title(pane);
  EXPECT_FALSE(title.Left);
  EXPECT_FALSE(title.Tiny);
  // A full bar along the top: the grid starts below it.
  const QRect topFull = TSetupPreviewPane::ClientRect(pane);
  EXPECT_GT(topFull.top(), leftTiny.top() + 10);
  EXPECT_LT(topFull.left(), leftTiny.left());
  EXPECT_EQ(dialog->PreviewGrid()->geometry().top(), topFull.top());
  EXPECT_EQ(frame->HeaderPosition, hpLeft);
  EXPECT_GT(dialog->ChangeCount(), 0);

  QTest::mouseClick(dialog->TitleShow(), Qt::LeftButton);
  EXPECT_FALSE(TSetupPreviewPane::Title(pane).Visible);
  EXPECT_FALSE(dialog->TitleTop()->isEnabled());
  EXPECT_LT(TSetupPreviewPane::ClientRect(pane).top(), topFull.top());
  QTest::mouseClick(dialog->findChild<QPushButton*>(S("btApply")), Qt::LeftButton);
  EXPECT_FALSE(frame->HeaderVisible);
  EXPECT_EQ(frame->HeaderPosition, hpTop);
  EXPECT_FALSE(frame->HeaderTiny);
  // Read again from the window: the preview keeps what was applied.
  EXPECT_FALSE(TSetupPreviewPane::Title(pane).Visible);
}

// The context commands with their pictures: the windows' command images, the dialog's own
// picture for a command without one or an item that wants none, and a multi command under
// the caption of its default command. Separators are thin rows.
TEST_F(BrowseSetup, TheContextMenuPageShowsPicturesAndTheMultiCommandsDefault) {
  auto images = MakeInterface<TImageList>();
  QPixmap red(16, 16);
  red.fill(Qt::red);
  images->AddBitmap(QIcon(red));
  TfrBaseDisplay::SetActionImages(images);
  fBuy->SetImageIndex(0);
  auto* pictured = new TCustomAction(&fOwner);
  pictured->SetName(S("actPictured"));
  pictured->SetCaption(S("Pictured"));
  pictured->SetImageIndex(0);
  auto* first = new TCustomAction(&fOwner);
  first->SetName(S("actFirst"));
  first->SetCaption(S("First of several"));
  auto* sell = new TCustomAction(&fOwner);
  sell->SetName(S("actSell"));
  sell->SetCaption(S("&Sell"));
  auto* multi = new TRvsMultiAction(&fOwner);
  multi->SetName(S("actTrade"));
  multi->Items()->Add(first);
  multi->Items()->Add(sell);
  multi->SetDefaultAction(sell);
  auto* group = new TRvsActionGroup(&fOwner);
  group->Items()->Add(fBuy, TRvsActionOptions{aoDefault});
  group->Items()->Add(nullptr);
  group->Items()->Add(multi);
  group->Items()->Add(fInfo);
  group->Items()->Add(pictured, TRvsActionOptions{aoNoImage});
  TfrBaseBrowse* window = Open({boRowHilight}, "SECURITIES", group);
  ASSERT_NE(window, nullptr);
  auto dialog = Setup(window, "ContextMenu");
  QTreeWidget* tree = dialog->vtContextMenu();
  ASSERT_EQ(tree->topLevelItemCount(), 5);
  const auto imageOf = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
  EXPECT_EQ(tree->topLevelItem(0)->text(0), S("Buy"));
  EXPECT_EQ(imageOf(tree->topLevelItem(0)->icon(0)), imageOf(images->Icon(0)));
  // The multi command updates to its first usable command, yet shows its default's caption.
  EXPECT_EQ(tree->topLevelItem(2)->text(0), S("Sell"));
  EXPECT_EQ(tree->topLevelItem(3)->text(0), S("Information"));
  EXPECT_EQ(tree->topLevelItem(3)->icon(0).cacheKey(),
            dialog->OwnImage(TdlgBrowseSetup::kNoImage).cacheKey());
  EXPECT_EQ(tree->topLevelItem(4)->icon(0).cacheKey(),
            dialog->OwnImage(TdlgBrowseSetup::kNoImage).cacheKey());
  EXPECT_EQ(tree->visualItemRect(tree->topLevelItem(1)).height(), 8);
  EXPECT_GT(tree->visualItemRect(tree->topLevelItem(2)).height(), 8);

  // The multi command is chosen by a double click on its row and becomes the default.
  const QRect row = tree->visualItemRect(tree->topLevelItem(2));
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row.center());
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(dialog->ChosenDefault(), multi);
  EXPECT_TRUE(tree->topLevelItem(2)->font(0).bold());
  dialog.reset();
  TfrBaseDisplay::SetActionImages(nullptr);
}

// The column page by mouse and keys: the mark column's pictures and a click on it fixing a
// column, a block moved by Ctrl+Down with the focused column still focused, Delete removing
// the selected columns, and the invisible "Fix" following the selection.
TEST_F(BrowseSetup, TheColumnPageByMouseAndKeys) {
  TfrBaseBrowse* window = Open();
  ASSERT_NE(window, nullptr);
  auto dialog = Setup(window, "Fields");
  dialog->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  QTreeWidget* tree = dialog->vtSelection();
  ASSERT_EQ(tree->topLevelItemCount(), 5);
  const qint64 movable = dialog->OwnImage(TdlgBrowseSetup::kMovableImage).cacheKey();
  const qint64 fixed = dialog->OwnImage(TdlgBrowseSetup::kFixedImage).cacheKey();
  EXPECT_NE(movable, fixed);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(tree->topLevelItem(i)->icon(1).cacheKey(), movable) << i;
  QAction* fix = dialog->FixSel();
  ASSERT_NE(fix, nullptr);
  for (const QPushButton* button : dialog->Fields()->findChildren<QPushButton*>())
    EXPECT_NE(button->text(), S("Fix"));
  EXPECT_FALSE(fix->isEnabled());

  // A click on the first row's mark fixes it.
  const QRect mark = tree->visualRect(tree->model()->index(0, 1));
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, mark.center());
  EXPECT_EQ(dialog->Columns().FixedCount(), 1);
  EXPECT_EQ(tree->topLevelItem(0)->icon(1).cacheKey(), fixed);
  EXPECT_EQ(tree->topLevelItem(1)->icon(1).cacheKey(), movable);

  // Rows 1 and 3 down by one: the gap closes, row 3's column keeps the focus at row 4.
  const auto columnAt = [&](int row) {
    return dialog->Columns().Selected()[std::size_t(row)].Column;
  };
  const int focusedColumn = columnAt(3);
  tree->clearSelection();
  tree->setCurrentItem(tree->topLevelItem(3));
  tree->topLevelItem(1)->setSelected(true);
  EXPECT_TRUE(fix->isEnabled());
  tree->setFocus();
  QTest::keyClick(tree, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(columnAt(4), focusedColumn);
  ASSERT_NE(tree->currentItem(), nullptr);
  EXPECT_EQ(tree->indexOfTopLevelItem(tree->currentItem()), 4);
  EXPECT_TRUE(tree->topLevelItem(3)->isSelected());
  EXPECT_TRUE(tree->topLevelItem(4)->isSelected());
  EXPECT_FALSE(tree->topLevelItem(2)->isSelected());

  // Delete takes the two selected columns back to the available list.
  QTest::keyClick(tree, Qt::Key_Delete);
  EXPECT_EQ(tree->topLevelItemCount(), 3);
  EXPECT_EQ(dialog->vtAvailable()->count(), 2);
  EXPECT_FALSE(fix->isEnabled());
}

// The default columns name a lookup key the grid does not show: it stands for the column
// showing what the key selects, so that column counts as default and Reset brings it back.
TEST_F(BrowseSetup, ResetTakesALookupKeyForItsTextColumn) {
  TRvsTable* boards = fStore->Tables()->Add(S("BOARDS"));
  TRvsColumn* boardId = boards->Columns()->Add(S("ID"), dtInteger);
  TRvsColumn* boardName = boards->Columns()->Add(S("NAME"), dtChars);
  boardName->SetLength(10);
  boards->Insert({1, S("Main")});
  TRvsTable* orders = fStore->Tables()->Add(S("ORDERS"));
  orders->Columns()->Add(S("ORDERNO"), dtChars)->SetLength(6);
  TRvsColumn* key = orders->Columns()->Add(S("BOARDID"), dtInteger);
  key->SetVisibility(viNothing);
  TRvsColumn* text = orders->Columns()->Add(S("BOARDNAME"), dtChars);
  text->SetLength(10);
  text->SetupReference(key, boards, nullptr, boardId, boardName,
                       [](const Variant&) -> TRvsRecord* { return nullptr; });
  orders->Insert({S("1"), 1, Variant()});

  TRvsBrowseAction* action =
      NewAction(S("actOrders"), S("Orders"), S("ORDERS"), {boRowHilight}, S("ORDERNO"));
  TStringList fields;
  fields.SetCommaText(S("ORDERNO,BOARDID"));
  action->SetFields(fields);
  action->SetActions(fGroup);
  TfrBaseBrowse* window = OpenWindow(action);
  ASSERT_NE(window, nullptr);
  ShowSized(window, QSize(500, 200));
  auto dialog = Setup(window, "Fields");
  QTreeWidget* tree = dialog->vtSelection();
  const auto shown = [tree] {
    QStringList captions;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
      captions << tree->topLevelItem(i)->text(0);
    return captions;
  };
  // The window shows the order number alone: not the default, which holds the board's name.
  ASSERT_EQ(shown(), QStringList{S("ORDERNO")});
  ASSERT_EQ(dialog->vtAvailable()->count(), 1);
  EXPECT_EQ(dialog->vtAvailable()->item(0)->text(), S("BOARDNAME"));
  QPushButton* reset = dialog->findChild<QPushButton*>(S("btReset"));
  ASSERT_NE(reset, nullptr);
  EXPECT_TRUE(reset->isEnabled());
  QTest::mouseClick(reset, Qt::LeftButton);
  EXPECT_EQ(shown(), (QStringList{S("ORDERNO"), S("BOARDNAME")}));
  EXPECT_EQ(dialog->vtAvailable()->count(), 0);
  EXPECT_FALSE(reset->isEnabled());
}

// Leaving the window's own page with its option changed asks first: No stays on the page and
// applies nothing, Yes applies every page and goes on. Clicks on the tabs, as the user would.
TEST_F(BrowseSetup, LeavingAPageTheWindowHoldsAsksToApplyFirst) {
  TRvsBrowseAction* action =
      NewAction(S("actPaged"), S("Securities"), S("SECURITIES"), {boRowHilight}, S("SECCODE"));
  action->SetActions(fGroup);
  auto* window = dynamic_cast<TPagedBrowse*>(OpenWindow(action, TPagedBrowse::ClassInfo()));
  ASSERT_NE(window, nullptr);
  ShowSized(window, QSize(700, 300));
  auto images = MakeInterface<TImageList>();
  QPixmap blue(16, 16);
  blue.fill(Qt::blue);
  images->AddBitmap(QIcon(blue));
  TfrBaseDisplay::SetActionImages(images);
  auto dialog = Setup(window, "Extra");
  QTabWidget* pages = dialog->Client();
  QWidget* extra = pages->currentWidget();
  ASSERT_NE(extra, nullptr);
  ASSERT_EQ(extra->objectName(), S("Extra"));
  // The window's page is a setup page with the picture the window named, its frame filling it.
  EXPECT_NE(qobject_cast<TTarvoTabSheet*>(extra), nullptr);
  EXPECT_EQ(pages->tabIcon(pages->indexOf(extra)).pixmap(16, 16).toImage(),
            images->Icon(0).pixmap(16, 16).toImage());
  EXPECT_TRUE(pages->tabIcon(0).isNull());
  TfrBaseDisplay::SetActionImages(nullptr);
  auto* box = extra->findChild<QCheckBox*>(S("ExtraOption"));
  ASSERT_NE(box, nullptr);
  const auto clickTab = [pages](QWidget* page) {
    QTabBar* bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(pages->indexOf(page)).center());
  };

  // Unchanged, the page is left without a question.
  tt_test::ScriptedTaskDialogs dialogs;
  clickTab(dialog->Styles());
  EXPECT_EQ(pages->currentWidget(), dialog->Styles());
  EXPECT_TRUE(dialogs.Questions().empty());
  clickTab(extra);

  // A grid setting and the option changed: No keeps the page and writes nothing.
  QTest::mouseClick(box, Qt::LeftButton);
  dialog->Indicator()->click();
  dialogs.Answer(mrNo, S("Apply changes?"));
  clickTab(dialog->Fields());
  ASSERT_EQ(dialogs.Questions().size(), 1U);
  EXPECT_EQ(dialogs.Questions().front().Caption,
            S("You must Apply your changes before you can switch to another tab"));
  EXPECT_EQ(dialogs.Questions().front().DefaultButton, mrYes);
  EXPECT_EQ(pages->currentWidget(), extra);
  EXPECT_FALSE(window->Option);
  const bool indicator = window->Grid->DataGrid().HasOption(vgoIndicator);

  // Yes applies everything, then the switch happens.
  dialogs.Answer(mrYes);
  clickTab(dialog->Fields());
  EXPECT_EQ(dialogs.Questions().size(), 2U);
  EXPECT_EQ(pages->currentWidget(), dialog->Fields());
  EXPECT_TRUE(window->Option);
  EXPECT_NE(window->Grid->DataGrid().HasOption(vgoIndicator), indicator);
  EXPECT_EQ(dialog->ChangeCount(), 0);
  clickTab(extra);
  clickTab(dialog->Styles());
  EXPECT_EQ(dialogs.Questions().size(), 2U);
  EXPECT_EQ(dialogs.Pending(), 0U);
}

// Typing in either column list goes to the first caption starting with the typed text,
// whatever its case.
TEST_F(BrowseSetup, TypingInAColumnListFindsACaptionByItsStart) {
  TfrBaseBrowse* window = Open();
  ASSERT_NE(window, nullptr);
  auto dialog = Setup(window, "Fields");
  QTreeWidget* selected = dialog->vtSelection();
  selected->setCurrentItem(selected->topLevelItem(0));
  selected->setFocus();
  QTest::keyClicks(selected, S("pr"));
  ASSERT_NE(selected->currentItem(), nullptr);
  EXPECT_EQ(selected->currentItem()->text(0), S("Price step"));

  // Two columns back to the available list; there "sh" finds "Short name".
  selected->clearSelection();
  selected->topLevelItem(2)->setSelected(true);
  selected->topLevelItem(4)->setSelected(true);
  dialog->DelSelExecute();
  QListWidget* available = dialog->vtAvailable();
  ASSERT_EQ(available->count(), 2);
  available->setCurrentRow(0);
  available->setFocus();
  QTest::qWait(QApplication::keyboardInputInterval() + 50);
  QTest::keyClicks(available, S("SH"));
  ASSERT_NE(available->currentItem(), nullptr);
  EXPECT_EQ(available->currentItem()->text(), S("Short name"));
}

TEST_F(BrowseSetup, NothingToChooseFromHidesTheContextMenuPage) {
  auto* group = new TRvsActionGroup(&fOwner);
  auto* spare = new TCustomAction(&fOwner);
  spare->SetName(S("actOnlySpare"));
  group->Items()->Add(nullptr);
  group->Items()->Add(spare, TRvsActionOptions{aoCanBeHidden});
  TfrBaseBrowse* window = Open({boRowHilight}, "SECURITIES", group);
  ASSERT_NE(window, nullptr);
  auto dialog = Setup(window, "ContextMenu");
  QTabWidget* pages = dialog->Client();
  EXPECT_FALSE(pages->isTabVisible(pages->indexOf(dialog->ContextMenu())));
  EXPECT_EQ(pages->currentIndex(), 0);
}

} // namespace
