// The appearance page of a securities window's properties dialog, as the X server shows it:
// the preview of the store's first securities under the window's grid settings, and the
// title, table and column-header groups.
#include "Core/zoBrowseSetupDialog.h"

#include "Base/zoSettings.h"
#include "Core/zoBaseBrowseFrame.h"
#include "Core/zoBrowseSetupPreview.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "tests/Core/Browse/BrowseDeskFixture.h"
#include "tests/support/Screenshot.h"

#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

class BrowseSetupShot : public tt_test::TBrowseDeskTest<> {};

TEST_F(BrowseSetupShot, TheAppearancePage) {
  OpenDesk("SETUPSHOT", QSize(640, 360));
  TRvsTable* table = fStore->Tables()->Add(S("SECURITIES"));
  table->Columns()->Add(S("SECBOARD"), dtChars)->SetLength(4);
  TRvsColumn* code = table->Columns()->Add(S("SECCODE"), dtChars);
  code->SetLength(12);
  code->SetDisplayLabel(S("Code"));
  TRvsColumn* name = table->Columns()->Add(S("SHORTNAME"), dtWideString);
  name->SetLength(24);
  name->SetDisplayLabel(S("Short name"));
  table->Columns()->Add(S("MINSTEP"), dtDouble)->SetDisplayLabel(S("Price step"));
  table->SetPrimaryKey(S("SECBOARD,SECCODE"));
  const struct {
    const char* Code;
    const char* Name;
    double Step;
  } rows[] = {{"USD000UTSTOM", "USDRUB_TOM", 0.0025}, {"EUR_RUB__TOM", "EURRUB_TOM", 0.0025},
              {"CNYRUB_TOM", "CNYRUB_TOM", 0.0001},   {"HKDRUB_TOM", "HKDRUB_TOM", 0.001},
              {"USD000000TOD", "USDRUB_TOD", 0.0025}, {"GLDRUB_TOM", "GLDRUB_TOM", 0.01}};
  for (const auto& row : rows)
    table->Insert({S("CETS"), S(row.Code), S(row.Name), row.Step});
  TdlgBrowseSetup::Register();
  TfrBaseBrowse* window = OpenWindow(NewAction(S("actSecurities"), S("Securities"), S("SECURITIES"),
                                               {boRowHilight}, S("SECCODE")));
  ASSERT_NE(window, nullptr);
  ShowSized(window, QSize(600, 300));
  window->Grid->DataGrid().SetHiliteStep(1);

  TTarvoTemplates templates;
  auto created = TdlgDisplaySetup::Create(window, S("Styles"));
  std::unique_ptr<TdlgBrowseSetup> dialog(static_cast<TdlgBrowseSetup*>(created.release()));
  dialog->SetTemplates(&templates);
  dialog->resize(620, 520);
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  EXPECT_EQ(dialog->Client()->currentWidget(), dialog->Styles());
  EXPECT_EQ(TSetupPreviewPane::Caption(dialog->PreviewPane()), S("5 - Demo Table"));
  EXPECT_TRUE(dialog->HiliteStep()->isChecked());
  const QImage shot = tt_test::Screenshot(*dialog, S("browse-setup-appearance"));
  EXPECT_FALSE(shot.isNull());
  dialog.reset();
  TdlgDisplaySetup::UnregisterSetupClass(TfrBaseBrowse::ClassInfo().LayoutName);
}

} // namespace
