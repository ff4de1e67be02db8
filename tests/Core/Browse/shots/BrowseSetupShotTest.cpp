// A securities window's properties dialog, as the X server shows it: the appearance page
// (the preview of the store's first securities under the window's grid settings, and the
// title, table and column-header groups; then with a tiny title on the left), the column page
// and the context-menu page.
#include "Core/Browse/zoBrowseSetupDialog.h"

#include "Base/zoSettings.h"
#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Browse/zoBrowseSetupPreview.h"
#include "Core/MainForm/zoMainColorSchemes.h"
#include "Core/Setup/zoStyleFrame.h"
#include "Platform/Ui/ImageList.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "tests/Core/Browse/BrowseDeskFixture.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TableScheme.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// Adds nothing to the fixture; the subclass only gives the suite its own name.
class BrowseSetupShot : public tt_test::TBrowseDeskTest<> {};

TEST_F(BrowseSetupShot, TheAppearancePage) {
  OpenDesk("SETUPSHOT", QSize(640, 360));
  // The window's action further down looks the table up by this same name, so the two texts must
  // stay equal.
  TRvsTable* table = fStore->Tables()->Add(S("SECURITIES"));
  table->Columns()->Add(S("SECBOARD"), dtChars)->SetLength(4);
  TRvsColumn* code = table->Columns()->Add(S("SECCODE"), dtChars);
  code->SetLength(12);
  code->SetDisplayLabel(S("Code"));
  TRvsColumn* name = table->Columns()->Add(S("SHORTNAME"), dtWideString);
  name->SetLength(24);
  name->SetDisplayLabel(S("Short name"));
  table->Columns()->Add(S("MINSTEP"), dtDouble)->SetDisplayLabel(S("Price step"));
  // All six rows share the board CETS, so within this data SECCODE alone tells them apart.
  table->SetPrimaryKey(S("SECBOARD,SECCODE"));
  const struct {
    const char* Code;
    const char* Name;
    double Step;
  } rows[] = {{"USD000UTSTOM", "USDRUB_TOM", 0.0025}, {"EUR_RUB__TOM", "EURRUB_TOM", 0.0025},
              {"CNYRUB_TOM", "CNYRUB_TOM", 0.0001},   {"HKDRUB_TOM", "HKDRUB_TOM", 0.001},
              {"USD000000TOD", "USDRUB_TOD", 0.0025}, {"GLDRUB_TOM", "GLDRUB_TOM", 0.01}};
  // Values are passed in the order the columns were added: SECBOARD, SECCODE, SHORTNAME, MINSTEP.
  // A column inserted between them needs a value at the same place here.
  for (const auto& row : rows)
    table->Insert({S("CETS"), S(row.Code), S(row.Name), row.Step});
  // The colours edit over the main window's table scheme.
  TMainColorSchemes schemes(tt_test::DescribedTableScheme());
  // The lambda holds a reference to the local schemes object, which is why the registration is
  // taken back at the end of the test.
  TdlgBrowseSetup::Register([&schemes] { return schemes.BrowseScheme(); });
  // The context commands: a default one, a multi command shown by its default's caption, and
  // one without a picture of its own.
  auto images = MakeInterface<TImageList>();
  QPixmap picture(16, 16);
  // A new QPixmap has undefined contents, so it is cleared before the circle is drawn; otherwise
  // the corners of the picture could differ from run to run.
  picture.fill(Qt::transparent);
  {
    // The block ends the painter before the pixmap is handed to QIcon. A pixmap should not be
    // copied while a painter is still active on it.
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x2e, 0x8b, 0x57));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(2, 2, 12, 12));
  }
  // The list's only picture; the commands below refer to it by index 0, and the one that passes -1
  // has none.
  images->AddBitmap(QIcon(picture));
  TfrBaseDisplay::SetActionImages(images);
  // Each command is given fOwner when it is made and is not deleted here, so the raw pointers can
  // be put in several lists.
  const auto command = [this](const char* name, const char* caption, int image) {
    auto* action = new TCustomAction(&fOwner);
    action->SetName(S(name));
    action->SetCaption(S(caption));
    action->SetImageIndex(image);
    return action;
  };
  TCustomAction* buy = command("actBuy", "&Buy", 0);
  TCustomAction* sell = command("actSell", "&Sell", 0);
  auto* trade = new TRvsMultiAction(&fOwner);
  trade->SetName(S("actTrade"));
  trade->Items()->Add(command("actQuick", "Quick order", 0));
  trade->Items()->Add(sell);
  // The default is the second item on purpose: if the menu took the first one instead, the shot
  // would show "Quick order" rather than "Sell".
  trade->SetDefaultAction(sell);
  // Four entries go in: Buy, the multi command, a null one and Information. The null entry counts
  // as a row too, so the context-menu page is later expected to have 4 top-level items.
  auto* group = new TRvsActionGroup(&fOwner);
  group->Items()->Add(buy, TRvsActionOptions{aoDefault});
  group->Items()->Add(trade);
  group->Items()->Add(nullptr);
  group->Items()->Add(command("actInfo", "Information", -1));
  TRvsBrowseAction* action =
      NewAction(S("actSecurities"), S("Securities"), S("SECURITIES"), {boRowHilight}, S("SECCODE"));
  action->SetActions(group);
  TfrBaseBrowse* window = OpenWindow(action);
  ASSERT_NE(window, nullptr);
  ShowSized(window, QSize(600, 300));
  // Set before the dialog is created, because the dialog takes its state from the window: the
  // HiliteStep box is expected to come up checked.
  window->Grid->DataGrid().SetHiliteStep(1);

  // Declared ahead of the dialog, which receives a pointer to it, so that it is destroyed after
  // the dialog even when an assertion leaves the test early.
  TTarvoTemplates templates;
  auto created = TdlgDisplaySetup::Create(window, S("Styles"));
  // Create returns the base type. The cast is valid only while the registration above makes Create
  // build a TdlgBrowseSetup for a browse window; release passes the ownership on to the new
  // pointer.
  std::unique_ptr<TdlgBrowseSetup> dialog(static_cast<TdlgBrowseSetup*>(created.release()));
  dialog->SetTemplates(&templates);
  dialog->resize(620, 520);
  dialog->show();
  // show() only asks for the window; without waiting for the exposure the picture could be taken
  // before anything is painted.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  EXPECT_EQ(dialog->Client()->currentWidget(), dialog->Styles());
  EXPECT_EQ(TSetupPreviewPane::Caption(dialog->PreviewPane()), S("5 - Demo Table"));
  EXPECT_TRUE(dialog->HiliteStep()->isChecked());
  EXPECT_EQ(dialog->StyleFrame()->lbItems()->count(), 5);
  const QImage shot = tt_test::Screenshot(*dialog, S("browse-setup-appearance"));
  EXPECT_FALSE(shot.isNull());

  // A tiny title up the left edge, as the preview shows it.
  QTest::mouseClick(dialog->TitleLeft(), Qt::LeftButton);
  QTest::mouseClick(dialog->TitleTiny(), Qt::LeftButton);
  EXPECT_TRUE(TSetupPreviewPane::Title(dialog->PreviewPane()).Left);
  EXPECT_FALSE(tt_test::Screenshot(*dialog, S("browse-setup-title-left-tiny")).isNull());
  QTest::mouseClick(dialog->TitleTop(), Qt::LeftButton);
  QTest::mouseClick(dialog->TitleTiny(), Qt::LeftButton);

  // The column page with the first column fixed, and the context-menu page.
  dialog->Client()->setCurrentWidget(dialog->Fields());
  dialog->ToggleFixExecute(0);
  dialog->vtSelection()->topLevelItem(2)->setSelected(true);
  EXPECT_FALSE(tt_test::Screenshot(*dialog, S("browse-setup-columns")).isNull());
  dialog->Client()->setCurrentWidget(dialog->ContextMenu());
  EXPECT_EQ(dialog->vtContextMenu()->topLevelItemCount(), 4);
  EXPECT_FALSE(tt_test::Screenshot(*dialog, S("browse-setup-context-menu")).isNull());
  // The dialog goes first, while the window, the templates and the shared registrations it was
  // built with still exist.
  dialog.reset();
  TfrBaseDisplay::SetActionImages(nullptr);
  // Register is called once more without the scheme function, in place of the lambda that refers
  // to the local schemes, and the class is then unregistered again. The test thus ends with the
  // class unregistered for whatever runs next in the process.
  TdlgDisplaySetup::UnregisterSetupClass(TfrBaseBrowse::ClassInfo().LayoutName);
  TdlgBrowseSetup::Register();
  TdlgDisplaySetup::UnregisterSetupClass(TfrBaseBrowse::ClassInfo().LayoutName);
}

} // namespace
