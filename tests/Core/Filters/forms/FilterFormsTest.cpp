// The filter editors, the value list and the filter dialogs driven by key and mouse events
// over real tables: removing a row, Enter in a date input, the choice limit of the value list,
// the column filter from a cell and from a header, its mode changes, its outcomes on the
// window's filter and the hand-over to the filter builder, and losing the focus.

#include "Core/Filters/zoFilterDialogRegistry.h"
#include "Core/Filters/zoFilterDialogs.h"
#include "Core/Filters/zoFilterImages.h"
#include "Core/Filters/zoLookupEditorFrame.h"
#include "FilterFormsFixture.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoControls/Source/TarvoGridInteraction.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Walks the application's top-level widgets and returns the first value list that is on screen,
// skipping hidden ones. Null means that no list is showing, which some tests expect. The pointer
// is only borrowed, so look the list up again after one has closed rather than keeping the old
// pointer.
TfmLookupPopup* VisiblePopup() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* popup = qobject_cast<TfmLookupPopup*>(widget); popup && popup->isVisible())
      return popup;
  return nullptr;
}

// Whether `icon` shows image `index` of the strip, compared pixel by pixel.
bool SamePicture(const QIcon& icon, const char* strip, int index) {
  // Both pictures are rendered at 16 by 16 so that the images can be compared directly. The null
  // checks matter because two null images compare equal: without them, a missing icon would match
  // an index outside the strip.
  const QImage expected =
      FilterStripIcon(QString::fromLatin1(strip), index).pixmap(16, 16).toImage();
  return !icon.isNull() && !expected.isNull() && icon.pixmap(16, 16).toImage() == expected;
}

// Handling a posted message can post another one, so a single pass may stop halfway through a
// chain. Five passes let short chains finish. This does not wait for time to pass, so window
// activation needs qWaitForWindowActive instead.
void Settle() {
  for (int i = 0; i < 5; ++i)
    QCoreApplication::processEvents();
}

// Clicks the check box of a row of the value list.
void ClickRowCheck(TfmLookupPopup* popup, int row) {
  // The row is scrolled into view before its box is measured, because the rectangle depends on the
  // scroll position and a click outside the viewport would miss. The event goes to the viewport,
  // in whose coordinates the box is given. A box from 4 to 18 is clicked at 11.
  TRvsGrid* grid = popup->Grid();
  grid->DataGrid().ScrollIntoView(TPoint(0, row));
  const TRect box = grid->Interaction().CheckBoxRect(row);
  const QPoint centre((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
}

// Records how a column filter ended. Result stays -1 until the dialog reports its closing, and
// Calls tells "not closed yet" apart from a result. The handler captures this object's address, so
// a log has to be declared before the dialog opens and must not leave scope while the dialog can
// still close.
struct ClosedLog {
  int Result = -1;
  int Calls = 0;
  TdlgColumnFilter::TClosedEvent Event() {
    return [this](TdlgColumnFilter* dialog) {
      Result = dialog->Result();
      ++Calls;
    };
  }
};

const QRect kHeader(100, 100, 120, 20);

// GoogleTest builds a new object for each test, so the store, the tables and the browser start
// afresh every time. Static state, such as the pending condition or the dialog registry, is shared
// between tests.
class FilterFormsTest : public ::testing::Test, public FilterFormsFixture {
 protected:
  // This body runs before the members of the base fixture are destroyed, so messages still queued
  // are handled while the browser and its tables exist. The pending condition is cleared
  // afterwards, since a message handled by Settle could still set it and it would pass into the
  // next test.
  ~FilterFormsTest() override {
    Settle();
    TPendingFilterParam::Store(nullptr);
  }
};

// The remove button is a child of the row it removes. Freeing the row inside the click would
// destroy the button while its own click is being delivered, which is why the removal has to be
// posted.
TEST_F(FilterFormsTest, RemoveIsPostedAndFreesTheRowOnlyWhenItArrives) {
  AddCondition("SECCODE", Variant(QStringLiteral("SB")), prCS);
  AddCondition("QTY", Variant(10.0), prGT);
  TdlgFilterBuilder dialog(Browser.get());
  dialog.show();
  ASSERT_EQ(dialog.EditorCount(), 2);
  // QPointer becomes null when the row is deleted, so the test can ask whether the row is gone
  // without touching freed memory. A raw pointer would simply dangle.
  QPointer<TfrmFilterEditor> first = dialog.Editor(0);
  ASSERT_TRUE(first->RemoveButton()->isVisible());
  QTest::mouseClick(first->RemoveButton(), Qt::LeftButton);
  // The click only asked: the row is still there until message 2022 comes up.
  EXPECT_FALSE(first.isNull());
  EXPECT_EQ(dialog.EditorCount(), 2);
  Settle();
  EXPECT_TRUE(first.isNull());
  ASSERT_EQ(dialog.EditorCount(), 1);
  // The remaining rows move up: QTY was row 1 and is now row 0.
  EXPECT_EQ(dialog.Editor(0)->Field(), Column("QTY"));
  // The column is offered in the menu again, and the change waits for Apply.
  bool offered = false;
  for (int i = 0; i < dialog.Model().ColumnCount(); ++i)
    if (dialog.Model().Column(i) == Column("SECCODE"))
      offered = dialog.Model().ColumnOffered(i);
  EXPECT_TRUE(offered);
  EXPECT_TRUE(dialog.ApplyButton()->isEnabled());
  // The dialog edits its own copy of the conditions. The window's filter therefore still holds
  // both, and drops to one only after Apply.
  EXPECT_EQ(Filter()->Params()->Count(), 2);
  QTest::mouseClick(dialog.ApplyButton(), Qt::LeftButton);
  ASSERT_EQ(Filter()->Params()->Count(), 1);
  EXPECT_EQ(Filter()->Params()->Items(0)->Name(), QStringLiteral("QTY"));
}

// A freshly added text column proposes "contains" but has no value yet, and its condition text
// shows that with a trailing <?>. OK must leave out such an incomplete row without refusing to
// close or losing the valid QTY condition.
TEST_F(FilterFormsTest, BuilderDropsAnEmptyConditionAtOKAndKeepsTheOthers) {
  AddCondition("QTY", Variant(10.0), prGT);
  TdlgFilterBuilder dialog(Browser.get());
  dialog.show();
  TfrmFilterEditor* text = dialog.AddColumn(Column("SECCODE"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->OperatorBox()->currentText(), FilterRelationText(prCS));
  EXPECT_TRUE(text->ConditionText().endsWith(QStringLiteral("<?>")));
  QTest::mouseClick(dialog.OKButton(), Qt::LeftButton);
  ASSERT_EQ(Filter()->Params()->Count(), 1);
  EXPECT_EQ(Filter()->Params()->Items(0)->Name(), QStringLiteral("QTY"));
  EXPECT_TRUE(Filter()->Active());
}

TEST_F(FilterFormsTest, BuilderMenuClearAndPageKeys) {
  TdlgFilterBuilder dialog(Browser.get());
  // The height has to suit both halves of the test: one row must fit without a scroll range, and
  // five rows must overflow.
  dialog.resize(586, 220);
  dialog.show();
  // The menu keeps one action for each of the five columns of TRADES and hides those already in
  // use, so visibility, not presence, tells whether a column is offered. A name without an action
  // also gives false.
  auto offered = [&](const char* name) {
    for (QAction* item : dialog.FieldsMenu()->actions())
      if (item->text() == QString::fromLatin1(name))
        return item->isVisible();
    return false;
  };
  ASSERT_EQ(dialog.FieldsMenu()->actions().size(), 5);
  EXPECT_TRUE(dialog.EmptyFilter()->isVisible());
  EXPECT_FALSE(dialog.ClearButton()->isEnabled());
  ASSERT_NE(dialog.AddColumn(Column("QTY")), nullptr);
  EXPECT_FALSE(offered("QTY"));
  EXPECT_EQ(dialog.AddColumn(Column("QTY")), nullptr); // one condition per column
  EXPECT_FALSE(dialog.EmptyFilter()->isVisible());
  // Few rows: PageDown is no scroll and reaches the focused control.
  QScrollBar* bar = dialog.Contents()->verticalScrollBar();
  dialog.AppendButton()->setFocus();
  QTest::keyClick(dialog.AppendButton(), Qt::Key_PageDown);
  EXPECT_EQ(bar->value(), 0);
  for (const char* name : {"SECCODE", "TRADEDATE", "ISBUY", "FIRM"})
    ASSERT_NE(dialog.AddColumn(Column(name)), nullptr);
  EXPECT_FALSE(dialog.AppendButton()->isEnabled()); // every column has its condition
  // The scroll range is updated by layout events, so these have to run first. The assertion that
  // follows keeps the later check meaningful: with a maximum of 0 the expected position would be 0
  // too, and a dead PageDown would pass.
  Settle();
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(0);
  // With all columns used the button is disabled, and a disabled widget takes neither focus nor
  // keys. It is enabled by hand only to serve as the focused control that receives PageDown.
  dialog.AppendButton()->setEnabled(true);
  dialog.AppendButton()->setFocus();
  QTest::keyClick(dialog.AppendButton(), Qt::Key_PageDown);
  // One page moves the contents by 54, limited by the range: with a maximum of 30 the bar would
  // stop at 30.
  EXPECT_EQ(bar->value(), std::min(54, bar->maximum()));
  QTest::mouseClick(dialog.ClearButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.EditorCount(), 0);
  EXPECT_TRUE(offered("QTY"));
  EXPECT_TRUE(dialog.EmptyFilter()->isVisible());
  EXPECT_TRUE(dialog.AppendButton()->isEnabled());
}

TEST_F(FilterFormsTest, TheBuilderOpensTheValueListModallyAndTakesItsChoice) {
  // A foreign key condition keeps its chosen codes in the parameter's items, so its own value
  // stays empty.
  TRvsParam* firm = AddCondition("FIRM", Variant(), prEQ);
  firm->Items()->Add()->SetValue(Variant(QStringLiteral("MC00001")));
  TdlgFilterBuilder dialog(Browser.get());
  dialog.show();
  ASSERT_EQ(dialog.EditorCount(), 1);
  auto* editor = dynamic_cast<TfrmLookupEditor*>(dialog.Editor(0));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->ConditionText(), QStringLiteral("MC00001"));
  // Both start with values opposite to the expected ones, so the checks after the click fail if
  // the callback never ran.
  int shownChosen = -1;
  bool clearShown = true;
  // The list runs its own loop: the choice is made from inside it.
  QTimer::singleShot(0, [&] {
    TfmLookupPopup* popup = VisiblePopup();
    ASSERT_NE(popup, nullptr);
    shownChosen = popup->PopupModel().InitialCount();
    clearShown = popup->ClearButton()->isVisible();
    // The chosen value is listed first and checked.
    EXPECT_TRUE(popup->Grid()->DataGrid().GetRowChecked(0));
    // With MC00001 moved to the front the order is MC00001, MC00000, MC00002, MC00003, so row 3 is
    // MC00003. Checking it adds to the earlier choice, giving two codes.
    ClickRowCheck(popup, 3);
    QTest::mouseClick(popup->OKButton(), Qt::LeftButton);
  });
  QTest::mouseClick(editor->ConditionBox(), Qt::LeftButton);
  EXPECT_EQ(shownChosen, 1);
  EXPECT_FALSE(clearShown);
  EXPECT_EQ(editor->EditResult(), lprOK);
  EXPECT_EQ(editor->ConditionText(), QStringLiteral("MC00001, MC00003"));
  EXPECT_TRUE(dialog.ApplyButton()->isEnabled());
  QTest::mouseClick(dialog.OKButton(), Qt::LeftButton);
  ASSERT_EQ(Filter()->Params()->Find("FIRM")->Items()->Count(), 2);
}

TEST_F(FilterFormsTest, TypingWritesTheConditionAndTextFromTheParameterDoesNot) {
  AddCondition("SECCODE", Variant(QStringLiteral("GAZ")), prCS);
  TdlgFilterBuilder dialog(Browser.get());
  dialog.show();
  dialog.activateWindow();
  // Qt gives keyboard focus only within the active window. Without this wait FocusInput might not
  // start editing and the typed key could be lost.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  auto* editor = dynamic_cast<TfrmStringEditor*>(dialog.Editor(0));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->Input()->text(), QStringLiteral("GAZ"));
  // Filling the input from the parameter also changes its text, but that must not count as an edit
  // by the user, or Apply would be enabled as soon as the dialog opened.
  EXPECT_FALSE(dialog.ApplyButton()->isEnabled());
  editor->FocusInput();
  EXPECT_TRUE(editor->Editing());
  QTest::keyClicks(editor->Input(), QStringLiteral("P"));
  // The typed letter is appended, so GAZ becomes GAZP, and it reaches the dialog's own copy at
  // once, without waiting for the row to lose focus.
  EXPECT_EQ(dialog.Model().Subject()->Params()->Find("SECCODE")->Value().AsString(),
            QStringLiteral("GAZP"));
  EXPECT_TRUE(dialog.ApplyButton()->isEnabled());
  // Leaving the row shows the condition text again.
  dialog.AppendButton()->setFocus();
  EXPECT_FALSE(editor->Editing());
  EXPECT_EQ(editor->ConditionText(), FilterRelationText(prCS) + QStringLiteral(" GAZP"));
}

TEST_F(FilterFormsTest, EnterInADateInputIsLeftForTheDialog) {
  ClosedLog log;
  TdlgColumnFilter::Execute(Browser.get(), Column("TRADEDATE"), kHeader, Variant(), log.Event());
  Settle();
  TdlgColumnFilter* dialog = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* found = qobject_cast<TdlgColumnFilter*>(widget); found && found->isVisible())
      dialog = found;
  ASSERT_NE(dialog, nullptr);
  auto* editor = dynamic_cast<TfrmDateTimeEditor*>(dialog->Editor());
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->Input()->isVisible());
  editor->Input()->setFocus();
  // The date editor must not consume Return. Only then does the key travel on to the dialog and
  // press its default button. The date is left untouched, so the one proposed has to be a valid
  // condition by itself.
  QTest::keyClick(editor->Input(), Qt::Key_Return);
  // The dialog's default button took it: the day's condition is in force.
  EXPECT_EQ(log.Result, cfrOK);
  const TRvsParam* param = Filter()->Params()->Find("TRADEDATE");
  ASSERT_NE(param, nullptr);
  EXPECT_TRUE(param->Enabled());
  EXPECT_TRUE(Filter()->Active());
}

TEST_F(FilterFormsTest, ClickingAStringCellProposesContainsWithTheCellText) {
  ClosedLog log;
  TdlgColumnFilter* dialog = TdlgColumnFilter::Execute(
      Browser.get(), Column("SECCODE"), kHeader, Variant(QStringLiteral("SBER")), log.Event());
  EXPECT_FALSE(dialog->isVisible()); // shown by the posted message
  Settle();
  ASSERT_TRUE(dialog->isVisible());
  // QRect's bottom is top + height - 1, so the header's bottom left corner is (100, 119). Adding
  // one pixel puts the dialog at (100, 120), directly below the header.
  EXPECT_EQ(dialog->geometry().topLeft(), kHeader.bottomLeft() + QPoint(0, 1));
  auto* editor = dynamic_cast<TfrmStringEditor*>(dialog->Editor());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->Input()->text(), QStringLiteral("SBER"));
  EXPECT_EQ(editor->OperatorBox()->currentText(), FilterRelationText(prCS));
  EXPECT_TRUE(editor->Input()->hasFocus());
  // Alone: no label, no edit and remove buttons; the relation box is not cut.
  EXPECT_FALSE(editor->ModifyButton()->isVisible());
  EXPECT_FALSE(editor->RemoveButton()->isVisible());
  EXPECT_GE(editor->OperatorBox()->width(), 97);
  EXPECT_FALSE(Filter()->Active()); // nothing applied before OK
  QTest::mouseClick(dialog->OKButton(), Qt::LeftButton);
  EXPECT_EQ(log.Result, cfrOK);
  const TRvsParam* param = Filter()->Params()->Find("SECCODE");
  ASSERT_NE(param, nullptr);
  EXPECT_EQ(param->Relation(), prCS);
  EXPECT_EQ(param->Value().AsString(), QStringLiteral("SBER"));
  EXPECT_TRUE(Filter()->Active());
}

TEST_F(FilterFormsTest, AForeignKeyHeaderOpensOnlyTheValueList) {
  ClosedLog log;
  TdlgColumnFilter* dialog =
      TdlgColumnFilter::Execute(Browser.get(), Column("FIRM"), kHeader, Variant(), log.Event());
  Settle();
  // The dialog object exists even here, but it stays hidden behind the value list and reports the
  // outcome through the same closing event.
  EXPECT_FALSE(dialog->isVisible());
  TfmLookupPopup* popup = VisiblePopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->Grid()->DataGrid().RowCount(), 4);
  EXPECT_EQ(popup->SelectedBox()->text(), QStringLiteral("Selected: 0"));
  EXPECT_FALSE(popup->OKButton()->isEnabled());
  EXPECT_TRUE(popup->ClearButton()->isVisible());
  ClickRowCheck(popup, 2);
  EXPECT_EQ(popup->SelectedBox()->text(), QStringLiteral("Selected: 1"));
  // The box sums up the whole list: unchecked for no marks, checked for all, partial in between.
  // One of four firms is partial.
  EXPECT_EQ(popup->SelectedBox()->checkState(), Qt::PartiallyChecked);
  EXPECT_TRUE(popup->SelectedBox()->font().bold());
  ASSERT_TRUE(popup->OKButton()->isEnabled());
  QTest::mouseClick(popup->OKButton(), Qt::LeftButton);
  Settle();
  EXPECT_EQ(log.Result, cfrOK);
  const TRvsParam* param = Filter()->Params()->Find("FIRM");
  ASSERT_NE(param, nullptr);
  ASSERT_EQ(param->Items()->Count(), 1);
  // The fixture numbers firms from 0 and pads to five digits, so row 2 holds MC00002.
  EXPECT_EQ(param->Items()->Items(0)->Value().AsString(), QStringLiteral("MC00002"));
  EXPECT_TRUE(Filter()->Active());
}

TEST_F(FilterFormsTest, AForeignKeyCellOpensTheValueListAtItsRowWithNothingChosen) {
  ClosedLog log;
  TdlgColumnFilter::Execute(Browser.get(), Column("FIRM"), kHeader,
                            Variant(QStringLiteral("MC00002")), log.Event());
  Settle();
  TfmLookupPopup* popup = VisiblePopup();
  ASSERT_NE(popup, nullptr);
  // The clicked cell's code only places the cursor, here on row 2. It is not marked, so the count
  // stays 0 and OK stays disabled.
  EXPECT_EQ(popup->Grid()->DataGrid().Current().Y, 2);
  EXPECT_EQ(popup->SelectedBox()->text(), QStringLiteral("Selected: 0"));
  EXPECT_FALSE(popup->OKButton()->isEnabled());
  // One column: the codes are what the list shows.
  EXPECT_EQ(popup->Grid()->DataGrid().Columns().Count(), 1);
  QTest::mouseClick(popup->CancelButton(), Qt::LeftButton);
  Settle();
  EXPECT_EQ(log.Result, cfrCancel);
}

// The strips hold their images side by side; each button shows its own, distinct picture.
TEST_F(FilterFormsTest, TheButtonsShowTheirStripsPictures) {
  // Each pair is a strip and its number of images. The valid indexes run from 0 to count - 1, so
  // both count and -1 must give a null icon. An unknown strip counts 0 images, so even index 0 is
  // null.
  const std::pair<const char*, int> strips[] = {
      {"FilterEditor", 4}, {"LookupPopup", 3}, {"ColumnFilter", 2}, {"NoSuchStrip", 0}};
  for (const auto& [strip, count] : strips) {
    SCOPED_TRACE(strip);
    EXPECT_EQ(FilterStripCount(QString::fromLatin1(strip)), count);
    EXPECT_TRUE(FilterStripIcon(QString::fromLatin1(strip), count).isNull());
    EXPECT_TRUE(FilterStripIcon(QString::fromLatin1(strip), -1).isNull());
    for (int i = 1; i < count; ++i)
      EXPECT_FALSE(SamePicture(FilterStripIcon(QString::fromLatin1(strip), i - 1), strip, i));
  }
  ClosedLog log;
  TdlgColumnFilter* dialog =
      TdlgColumnFilter::Execute(Browser.get(), Column("FIRM"), kHeader, Variant(), log.Event());
  Settle();
  TfmLookupPopup* popup = VisiblePopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(SamePicture(popup->SingleButton()->icon(), "LookupPopup", fsiPopupSubstring));
  QTest::mouseClick(popup->SingleButton(), Qt::LeftButton);
  Settle();
  auto* editor = dynamic_cast<TfrmLookupEditor*>(dialog->Editor());
  ASSERT_NE(editor, nullptr);
  const QList<QToolButton*> buttons = editor->findChildren<QToolButton*>();
  const auto shows = [&](const QString& hint, const char* strip, int index) {
    for (QToolButton* button : buttons)
      if (button->toolTip() == hint)
        return SamePicture(button->icon(), strip, index);
    return false;
  };
  EXPECT_TRUE(shows(QStringLiteral("Edit criteria"), "FilterEditor", fsiEditorModify));
  EXPECT_TRUE(shows(QStringLiteral("Remove criteria"), "FilterEditor", fsiEditorRemove));
  const QList<QToolButton*> commands = dialog->findChildren<QToolButton*>();
  bool clear = false;
  for (QToolButton* button : commands)
    if (button->toolTip() == QStringLiteral("Turn off column filter"))
      clear = SamePicture(button->icon(), "ColumnFilter", fsiColumnClear);
  EXPECT_TRUE(clear);
  // Closes the dialog while the log its event points to is still in scope.
  QTest::keyClick(dialog, Qt::Key_Escape);
  Settle();
}

TEST_F(FilterFormsTest, SubstringModeAndBackToTheValueList) {
  ClosedLog log;
  TdlgColumnFilter* dialog =
      TdlgColumnFilter::Execute(Browser.get(), Column("FIRM"), kHeader, Variant(), log.Event());
  Settle();
  TfmLookupPopup* popup = VisiblePopup();
  ASSERT_NE(popup, nullptr);
  QTest::mouseClick(popup->SingleButton(), Qt::LeftButton);
  Settle();
  // The popup went; the dialog shows the string input under the header.
  EXPECT_EQ(VisiblePopup(), nullptr);
  ASSERT_TRUE(dialog->isVisible());
  auto* editor = dynamic_cast<TfrmLookupEditor*>(dialog->Editor());
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->Input()->isVisible());
  EXPECT_TRUE(editor->Input()->hasFocus());
  // Changing between the value list and the text input hides one window and shows the other. It
  // must not be reported as closing, or the caller would take the filter as finished.
  EXPECT_EQ(log.Calls, 0);
  // In substring mode the mode button shows the value-list picture.
  EXPECT_TRUE(SamePicture(editor->ChoicesButton()->icon(), "FilterEditor", fsiEditorValueList));
  // The mode button reopens the value list; the dialog stays, hidden.
  QTest::mouseClick(editor->ChoicesButton(), Qt::LeftButton);
  Settle();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_NE(VisiblePopup(), nullptr);
  EXPECT_EQ(log.Calls, 0);
  QTest::mouseClick(VisiblePopup()->CancelButton(), Qt::LeftButton);
  Settle();
  EXPECT_EQ(log.Result, cfrCancel);
  EXPECT_EQ(Filter()->Params()->Find("FIRM"), nullptr);
}

TEST_F(FilterFormsTest, TurningOffOneOfThreeConditionsKeepsTheOthers) {
  AddCondition("SECCODE", Variant(QStringLiteral("SB")), prCS);
  AddCondition("QTY", Variant(10.0), prGT);
  AddCondition("ISBUY", Variant(true), prEQ);
  ClosedLog log;
  TdlgColumnFilter* dialog =
      TdlgColumnFilter::Execute(Browser.get(), Column("QTY"), kHeader, Variant(), log.Event());
  Settle();
  ASSERT_TRUE(dialog->isVisible());
  QTest::mouseClick(dialog->ClearButton(), Qt::LeftButton);
  // Turning a condition off takes effect at once, without OK. The filter stays active because two
  // conditions remain.
  EXPECT_EQ(log.Result, cfrClear);
  EXPECT_EQ(Filter()->Params()->Count(), 2);
  EXPECT_EQ(Filter()->Params()->Find("QTY"), nullptr);
  EXPECT_NE(Filter()->Params()->Find("SECCODE"), nullptr);
  EXPECT_NE(Filter()->Params()->Find("ISBUY"), nullptr);
  EXPECT_TRUE(Filter()->Active());
}

TEST_F(FilterFormsTest, TheComplexFilterGetsOnlyAValidCondition) {
  struct Case {
    const char* Text;
    bool HandedOver;
  };
  // The order matters: the valid case runs first, so the empty case also shows that a handed-over
  // condition is used up by the first builder. If it were kept, the second builder would open with
  // one row instead of none.
  for (const Case& c : {Case{"SBER", true}, Case{"", false}}) {
    SCOPED_TRACE(c.Text);
    ClosedLog log;
    const Variant value = *c.Text ? Variant(QString::fromLatin1(c.Text)) : Variant();
    TdlgColumnFilter* dialog =
        TdlgColumnFilter::Execute(Browser.get(), Column("SECCODE"), kHeader, value, log.Event());
    Settle();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->OKButton()->isEnabled(), c.HandedOver);
    QTest::mouseClick(dialog->FilterButton(), Qt::LeftButton);
    EXPECT_EQ(log.Result, cfrComplex);
    EXPECT_FALSE(Filter()->Active()); // not applied
    TdlgFilterBuilder builder(Browser.get());
    builder.show();
    ASSERT_EQ(builder.EditorCount(), c.HandedOver ? 1 : 0);
    // The condition arrives as a change not yet in the window's filter, so Apply is enabled
    // straight away.
    EXPECT_EQ(builder.ApplyButton()->isEnabled(), c.HandedOver);
    EXPECT_EQ(builder.EmptyFilter()->isVisible(), !c.HandedOver);
    if (c.HandedOver) {
      EXPECT_EQ(builder.Editor(0)->Field(), Column("SECCODE"));
    }
    Settle();
  }
}

TEST_F(FilterFormsTest, LosingTheFocusCancels) {
  // An unrelated condition is set beforehand so that the count of 1 at the end shows two things:
  // SECCODE was not added, and cancelling left QTY alone.
  AddCondition("QTY", Variant(10.0), prGT);
  ClosedLog log;
  TdlgColumnFilter* dialog = TdlgColumnFilter::Execute(
      Browser.get(), Column("SECCODE"), kHeader, Variant(QStringLiteral("SBER")), log.Event());
  Settle();
  ASSERT_TRUE(dialog->isVisible());
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  Settle();
  EXPECT_EQ(log.Result, cfrCancel);
  EXPECT_EQ(Filter()->Params()->Count(), 1);
  EXPECT_EQ(Filter()->Params()->Find("SECCODE"), nullptr);
}

TEST_F(FilterFormsTest, AloneWithBetweenTheEditorIsOneBandTallerAndTheDialogGrows) {
  ClosedLog log;
  TdlgColumnFilter* dialog =
      TdlgColumnFilter::Execute(Browser.get(), Column("QTY"), kHeader, Variant(), log.Event());
  Settle();
  ASSERT_TRUE(dialog->isVisible());
  TfrmFilterEditor* editor = dialog->Editor();
  const int height = dialog->height();
  const int band = editor->BandSize();
  // The entry is found by the relation stored as its data, so the test does not depend on the
  // order of the list.
  editor->OperatorBox()->setCurrentIndex(editor->OperatorBox()->findData(int(prBW)));
  EXPECT_TRUE(editor->Enlarged());
  EXPECT_EQ(editor->height(), 2 * band);
  EXPECT_EQ(dialog->height(), height + band);
  // The range must rise: 10...10 is refused, 10...15 taken.
  auto* number = dynamic_cast<TfrmNumberEditor*>(editor);
  ASSERT_NE(number, nullptr);
  ASSERT_TRUE(number->AddonEdit()->isVisible());
  number->InputEdit()->setFocus();
  QTest::keyClicks(number->InputEdit(), QStringLiteral("10"));
  number->AddonEdit()->setFocus();
  QTest::keyClicks(number->AddonEdit(), QStringLiteral("10"));
  EXPECT_FALSE(dialog->OKButton()->isEnabled());
  EXPECT_TRUE(editor->ConditionText().endsWith(QStringLiteral("<?>")));
  // Backspace turns 10 into 1 and the next key makes it 15, now above the lower bound of 10, so
  // the range becomes valid.
  QTest::keyClick(number->AddonEdit(), Qt::Key_Backspace);
  QTest::keyClicks(number->AddonEdit(), QStringLiteral("5"));
  EXPECT_TRUE(dialog->OKButton()->isEnabled());
  EXPECT_EQ(editor->ConditionText(), FilterRelationText(prBW) + QStringLiteral(" 10...15"));
  editor->OperatorBox()->setCurrentIndex(editor->OperatorBox()->findData(int(prEQ)));
  EXPECT_FALSE(editor->Enlarged());
  EXPECT_EQ(dialog->height(), height);
  QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
}

TEST_F(FilterFormsTest, TheWindowCommandsOpenTheRegisteredDialogsByClassName) {
  // The registry is static and may already be filled by an earlier test. Registering null under
  // both class names empties those entries, so the failing call below does not depend on test
  // order.
  TFilterDialogRegistry::RegisterTableFilter(kTableFilterDialogClass, nullptr);
  TFilterDialogRegistry::RegisterColumnFilter(kColumnFilterDialogClass, nullptr);
  // Starts as true so that the check below proves the failed call itself reset it.
  bool changed = true;
  EXPECT_FALSE(TFilterDialogRegistry::ShowTableFilter(Browser.get(), changed));
  EXPECT_FALSE(changed);
  RegisterFilterDialogs();
  EXPECT_TRUE(TFilterDialogRegistry::HasTableFilter());
  int result = -1;
  ASSERT_TRUE(TFilterDialogRegistry::ShowFieldFilter(
      Browser.get(), Column("SECCODE"), FromQRect(kHeader), Variant(QStringLiteral("SBER")),
      [&](int closed) { result = closed; }));
  Settle();
  TdlgColumnFilter* dialog = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* found = qobject_cast<TdlgColumnFilter*>(widget); found && found->isVisible())
      dialog = found;
  ASSERT_NE(dialog, nullptr);
  QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
  EXPECT_EQ(result, cfrCancel);
}

// 10001 firms are one more than the list accepts as a choice, so both sides of the limit can be
// reached by changing a single mark.
class LookupPopupLimitTest : public ::testing::Test, public FilterFormsFixture {
 protected:
  LookupPopupLimitTest() : FilterFormsFixture(10001) {}
};

TEST_F(LookupPopupLimitTest, TenThousandChosenRowsAreTheMost) {
  ClosedLog log;
  TdlgColumnFilter::Execute(Browser.get(), Column("FIRM"), kHeader, Variant(), log.Event());
  Settle();
  TfmLookupPopup* popup = VisiblePopup();
  ASSERT_NE(popup, nullptr);
  // The rows keep to a third of the screen when all of them would need more than half.
  const int third = popup->screen()->geometry().height() / 3;
  EXPECT_LE(popup->Grid()->height(), third + 2 * popup->Grid()->DataGrid().GetDesiredHeight(1));
  EXPECT_GE(popup->Grid()->height(), third / 2);
  QTest::keyClick(popup->Grid(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(popup->SelectedBox()->text(), QStringLiteral("Selected: 10001"));
  EXPECT_EQ(popup->SelectedBox()->checkState(), Qt::Checked);
  // Marking more rows than the limit is allowed and counted; only OK is withheld. Removing the
  // mark of row 0 brings the count to 10000, which is accepted.
  EXPECT_FALSE(popup->OKButton()->isEnabled());
  ClickRowCheck(popup, 0);
  EXPECT_EQ(popup->SelectedBox()->text(), QStringLiteral("Selected: 10000"));
  EXPECT_TRUE(popup->OKButton()->isEnabled());
  // Unchecking the box clears every mark; OK stays off for a list that opened empty.
  popup->SelectedBox()->click();
  // The box is partially checked at this point, so the first click may mark all rows instead of
  // none. A second click is then needed to clear them.
  if (popup->SelectedBox()->checkState() != Qt::Unchecked)
    popup->SelectedBox()->click();
  EXPECT_EQ(popup->SelectedBox()->text(), QStringLiteral("Selected: 0"));
  EXPECT_FALSE(popup->OKButton()->isEnabled());
  QTest::mouseClick(popup->CancelButton(), Qt::LeftButton);
  Settle();
  EXPECT_EQ(log.Result, cfrCancel);
}

} // namespace
