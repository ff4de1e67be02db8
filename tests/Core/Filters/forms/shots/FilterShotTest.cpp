// The filter windows as a user sees them: the filter builder with three conditions (a stack
// of editors), the value list over the firms column, and the column filter under a header.

#include "Core/Filters/zoFilterDialogs.h"
#include "Core/Filters/zoLookupEditorFrame.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "tests/Core/Filters/forms/FilterFormsFixture.h"
#include "tests/support/Screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// Handling one event can post others, such as those behind a show or a close, so a single pass may
// stop halfway. Five passes let a dialog open, or its closing callback run, before a test looks at
// the outcome.
void Settle() {
  for (int i = 0; i < 5; ++i)
    QCoreApplication::processEvents();
}

// Takes the first visible popup among the application's top-level windows, or null when none is
// up, so callers assert before using it.
TfmLookupPopup* VisiblePopup() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* popup = qobject_cast<TfmLookupPopup*>(widget); popup && popup->isVisible())
      return popup;
  return nullptr;
}

// Whether text is drawn in the area of a shot.
bool HasDarkPixels(const QImage& image, const QRect& area) {
  // QRect's bottom and right are the last pixels inside the area, hence the inclusive bounds. An
  // empty area runs no loop and gives false.
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qGray(image.pixel(x, y)) < 80)
        return true;
  return false;
}

} // namespace

TEST(FilterShots, BuilderWithThreeConditions) {
  FilterFormsFixture f(12);
  f.AddCondition("SECCODE", Variant(QStringLiteral("SB")), prCS);
  TRvsParam* qty = f.AddCondition("QTY", Variant(10.0), prBW);
  // For a between condition the addon is the upper end, here 10 to 20.
  qty->SetAddon(Variant(20.0));
  TRvsParam* firm = f.AddCondition("FIRM", Variant(), prEQ);
  firm->Items()->Add()->SetValue(Variant(QStringLiteral("MC00001")));
  firm->Items()->Add()->SetValue(Variant(QStringLiteral("MC00004")));
  TdlgFilterBuilder dialog(f.Browser.get());
  ASSERT_EQ(dialog.EditorCount(), 3);
  const QImage shot = Screenshot(dialog, QStringLiteral("filter-builder"));
  // Every row shows its label and its condition text.
  for (int i = 0; i < dialog.EditorCount(); ++i) {
    TfrmFilterEditor* editor = dialog.Editor(i);
    SCOPED_TRACE(editor->Label().toStdString());
    // The label and condition text are what a row shows while it is not being edited. A "<?>" in
    // that text would mean the condition lacks a value.
    EXPECT_FALSE(editor->Editing());
    EXPECT_FALSE(editor->ConditionText().contains(QStringLiteral("<?>")));
    const QRect row(editor->mapTo(&dialog, QPoint(0, 0)), editor->size());
    // The inset of 4 pixels on each side keeps the row's border from counting as drawn text.
    EXPECT_TRUE(HasDarkPixels(shot, row.adjusted(4, 4, -4, -4)));
  }
  EXPECT_EQ(dialog.Editor(2)->ConditionText(), QStringLiteral("MC00001, MC00004"));
}

TEST(FilterShots, ValueListOverTheFirmsColumn) {
  FilterFormsFixture f(12);
  // Starts at -1 so that a callback that never ran fails the last check. The callback writes to
  // this local by reference, so the dialog has to close before the test returns.
  int result = -1;
  TdlgColumnFilter::Execute(f.Browser.get(), f.Column("FIRM"), QRect(80, 60, 140, 22),
                            Variant(QStringLiteral("MC00003")),
                            [&](TdlgColumnFilter* dialog) { result = dialog->Result(); });
  Settle();
  TfmLookupPopup* popup = VisiblePopup();
  ASSERT_NE(popup, nullptr);
  // Checks rows through the grid's interaction, as a user would, so the "Selected" box has to
  // follow the grid's marks.
  for (int row : {1, 4})
    popup->Grid()->Interaction().SetRowChecked(row, true);
  EXPECT_EQ(popup->SelectedBox()->text(), QStringLiteral("Selected: 2"));
  Screenshot(*popup, QStringLiteral("lookup-popup"));
  popup->CancelButton()->click();
  Settle();
  EXPECT_EQ(result, 2);
}

TEST(FilterShots, ColumnFilterUnderAHeader) {
  FilterFormsFixture f;
  int result = -1;
  TdlgColumnFilter* dialog = TdlgColumnFilter::Execute(
      f.Browser.get(), f.Column("SECCODE"), QRect(80, 60, 140, 22), Variant(QStringLiteral("SBER")),
      [&](TdlgColumnFilter* closed) { result = closed->Result(); });
  // The callback reports the result at closing time, so the dialog is shown without blocking and
  // needs the event loop to run before it is visible.
  Settle();
  ASSERT_TRUE(dialog->isVisible());
  Screenshot(*dialog, QStringLiteral("column-filter"));
  dialog->CancelButton()->click();
  Settle();
  EXPECT_EQ(result, 2);
}
