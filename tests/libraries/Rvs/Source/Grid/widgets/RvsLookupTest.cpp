// The lookup combo box under the offscreen platform: typed keys (Cyrillic included) complete,
// the popup opens by Alt+Down and the button, closes by Enter, Escape and a click outside, and
// the focus stays in the edit all the while; the wheel steps; a click on an unfocused combo
// selects all; check boxes in the popup rebuild the text.

#include "libraries/Rvs/Source/Grid/RvsLookup.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/TarvoControls/Source/TarvoGridPresentation.h"
#include "tests/support/FakeUiServices.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

QString U(const char16_t* text) {
  return QString::fromUtf16(text);
}

std::unique_ptr<TRvsTable> MakeSecurities() {
  auto table = std::make_unique<TRvsTable>(QStringLiteral("SECURITIES"));
  table->Columns()->Add(QStringLiteral("CODE"), dtWideString)->SetLength(12);
  table->Columns()->Add(QStringLiteral("NAME"), dtWideString)->SetLength(40);
  table->Columns()->Add(QStringLiteral("LOT"), dtInteger);
  table->SetPrimaryKey(QStringLiteral("CODE"));
  table->Insert({QStringLiteral("SBER"), U(u"Сбербанк"), 10});
  table->Insert({QStringLiteral("AFLT"), U(u"Аэрофлот"), 100});
  table->Insert({QStringLiteral("GMKN"), U(u"Норникель"), 1});
  table->Insert({QStringLiteral("GAZP"), U(u"Газпром"), 10});
  return table;
}

struct LookupWidgetFixture : ::testing::Test {
  tt_test::ServiceScope<ICursorService> cursors{SetCursorService, new tt_test::TFakeCursorService};
  std::unique_ptr<TRvsTable> table = MakeSecurities();
  TRvsView* view = table->Select(QStringLiteral("CODE"));
  QWidget window;
  TRvsLookupCombo* combo = new TRvsLookupCombo(&window, FormatSettings::Invariant());
  QLineEdit* other = new QLineEdit(&window);

  LookupWidgetFixture() {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(combo);
    layout->addWidget(other);
    layout->addStretch();
    window.resize(300, 400);
    combo->SetListSource(view);
    combo->Model().SetKeyField(QStringLiteral("CODE"));
    combo->Model().SetListFields(QStringLiteral("CODE;NAME"));
    combo->Model().SetListIndex(0);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    combo->setFocus();
  }
  ~LookupWidgetFixture() override {
    delete combo;
    table.reset();
  }

  void SendText(QWidget* target, const QString& text) {
    for (QChar ch : text) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(target, &press);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(target, &release);
    }
  }
  int RowOf(const char* code) const {
    for (int i = 0; i < view->Count(); ++i)
      if (view->Records()->GetItem(i)->GetDataN(QStringLiteral("CODE")).AsString() ==
          QLatin1String(code))
        return i;
    return -1;
  }
};

TEST_F(LookupWidgetFixture, TypedKeysCompleteAndSelectTheTail) {
  combo->Model().SetStyle(lcsDropDownList);
  QTest::keyClicks(combo, QStringLiteral("gm"));
  EXPECT_EQ(combo->text(), QStringLiteral("GMKN"));
  EXPECT_EQ(combo->selectedText(), QStringLiteral("KN"));
  EXPECT_EQ(combo->KeyValue().AsString(), QStringLiteral("GMKN"));
  // Backspace with the first character selected clears the pick.
  QTest::keyClick(combo, Qt::Key_Backspace);
  QTest::keyClick(combo, Qt::Key_Backspace);
  EXPECT_TRUE(combo->KeyValue().IsNull());
  EXPECT_EQ(combo->text(), QString());

  // The names, typed on a Russian layout, in a free-text combo.
  combo->Model().SetStyle(lcsDropDown);
  combo->Model().SetListIndex(1);
  SendText(combo, U(u"га"));
  EXPECT_EQ(combo->text(), U(u"Газпром"));
  EXPECT_EQ(combo->selectedText(), U(u"зпром"));
  EXPECT_EQ(combo->KeyValue().AsString(), QStringLiteral("GAZP"));
  // A list-only combo takes back text put in past its keys.
  combo->Model().SetStyle(lcsDropDownList);
  combo->SetKeyValue(QStringLiteral("AFLT"));
  combo->insert(QStringLiteral("zz"));
  emit combo->textEdited(combo->text());
  EXPECT_EQ(combo->text(), U(u"Аэрофлот"));
}

// The popup's grid shows DropDownCount whole rows under its header, fewer when the view
// has fewer records; the scroll bar is there only when rows are left out.
TEST_F(LookupWidgetFixture, DropDownCountSizesThePopup) {
  struct Case {
    int Count;
    bool Header;
    int Rows;
  };
  const Case cases[] = {{2, true, 2}, {3, false, 3}, {8, true, 4}, {1, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "count " << c.Count << " header " << c.Header);
    combo->Model().SetDropDownCount(c.Count);
    combo->Model().SetColumnsHeader(c.Header);
    QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(combo->Model().IsDropped());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(combo->Popup()));
    auto* list = combo->Popup()->findChild<TTarvoGridPresentation*>();
    ASSERT_NE(list, nullptr);
    const TRvsPopupGrid& grid = combo->PopupGrid();
    const int pitch = grid.GetEffectiveRowHeight() + grid.RowAxis().Spacing;
    ASSERT_GT(pitch, 1);
    EXPECT_EQ(grid.RowAxis().Lead > 0, c.Header);
    EXPECT_EQ(list->viewport()->height() - grid.RowAxis().Lead, c.Rows * pitch);
    EXPECT_EQ(list->verticalScrollBar()->isVisible(), c.Rows < view->Count());
    QTest::keyClick(combo, Qt::Key_Escape);
    ASSERT_FALSE(combo->Model().IsDropped());
  }
}

TEST_F(LookupWidgetFixture, PopupOpensClosesAndTheFocusStaysInTheEdit) {
  combo->SetKeyValue(QStringLiteral("GAZP"));
  int changes = 0;
  combo->Model().OnChange = [&] { ++changes; };

  QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(combo->Model().IsDropped());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(combo->Popup()));
  EXPECT_TRUE(combo->Popup()->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), combo);
  EXPECT_EQ(combo->Popup()->geometry().top(), combo->mapToGlobal(QPoint(0, combo->height())).y());
  EXPECT_EQ(combo->PopupGrid().Current().Y, RowOf("GAZP"));
  // Keys the popup window receives are the edit's; the arrows move the grid.
  QTest::keyClick(combo->Popup(), Qt::Key_Down);
  EXPECT_EQ(combo->PopupGrid().Current().Y, RowOf("GMKN"));
  QTest::keyClick(combo->Popup(), Qt::Key_Return);
  EXPECT_FALSE(combo->Model().IsDropped());
  EXPECT_FALSE(combo->Popup()->isVisible());
  EXPECT_EQ(combo->KeyValue().AsString(), QStringLiteral("GMKN"));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(QApplication::focusWidget(), combo);

  // The button opens; Escape closes without change.
  QTest::mouseClick(combo->Button(), Qt::LeftButton);
  ASSERT_TRUE(combo->Model().IsDropped());
  QTest::keyClick(combo, Qt::Key_Up);
  QTest::keyClick(combo, Qt::Key_Escape);
  EXPECT_FALSE(combo->Model().IsDropped());
  EXPECT_EQ(combo->KeyValue().AsString(), QStringLiteral("GMKN"));
  EXPECT_EQ(changes, 1);

  // Alt+Up closes; a click outside closes without change.
  QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
  QTest::keyClick(combo, Qt::Key_Up, Qt::AltModifier);
  EXPECT_FALSE(combo->Model().IsDropped());
  QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(combo->Popup()));
  // The press reaches the popup window, as the window system hands it every press while open.
  const QPoint outside =
      combo->Popup()->mapFromGlobal(window.mapToGlobal(QPoint(5, window.height() - 5)));
  QTest::mouseClick(combo->Popup()->windowHandle(), Qt::LeftButton, Qt::NoModifier, outside);
  EXPECT_FALSE(combo->Popup()->isVisible());
  EXPECT_FALSE(combo->Model().IsDropped());
  EXPECT_EQ(combo->KeyValue().AsString(), QStringLiteral("GMKN"));
  EXPECT_EQ(changes, 1);

  // The test's press on the popup's window made that window the active one; the form keeps
  // the edit as its focus.
  EXPECT_EQ(window.focusWidget(), combo);
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  combo->setFocus();
  // A click on a record of the open list picks it.
  QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(combo->Popup()));
  TCustomVornGrid& grid = combo->PopupGrid();
  const TRect cell = grid.GetActualCellBounds({0, RowOf("AFLT")});
  QTest::mouseClick(combo->PopupView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(cell.Left + 3, cell.Top + cell.Height() / 2));
  EXPECT_FALSE(combo->Model().IsDropped());
  EXPECT_EQ(combo->KeyValue().AsString(), QStringLiteral("AFLT"));
  EXPECT_EQ(window.focusWidget(), combo);
}

TEST_F(LookupWidgetFixture, WheelStepsAndAClickOnAnUnfocusedComboSelectsAll) {
  combo->SetKeyValue(QStringLiteral("AFLT"));
  QWheelEvent down(QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(combo, &down);
  EXPECT_EQ(combo->KeyValue().AsString(), QStringLiteral("GAZP"));
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_EQ(combo->KeyValue().AsString(), QStringLiteral("GMKN"));
  EXPECT_EQ(combo->selectedText(), QStringLiteral("GMKN"));

  other->setFocus();
  QTest::mouseClick(combo, Qt::LeftButton, Qt::NoModifier, QPoint(8, combo->height() / 2));
  EXPECT_TRUE(combo->hasFocus());
  EXPECT_EQ(combo->selectedText(), QStringLiteral("GMKN"));
  // Focused, a click places the caret.
  QTest::mouseClick(combo, Qt::LeftButton, Qt::NoModifier, QPoint(8, combo->height() / 2));
  EXPECT_EQ(combo->selectedText(), QString());
}

TEST_F(LookupWidgetFixture, CheckBoxesInThePopupRebuildTheText) {
  combo->Model().SetCheckBoxes(true);
  combo->Model().SetMultiSelectFmt(QStringLiteral("%d securities"));
  // A click on a list-only combo opens it.
  QTest::mouseClick(combo, Qt::LeftButton, Qt::NoModifier, QPoint(8, combo->height() / 2));
  ASSERT_TRUE(combo->Model().IsDropped());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(combo->Popup()));
  TCustomVornGrid& grid = combo->PopupGrid();
  auto clickBox = [&](int row) {
    const TRect cell = grid.GetActualCellBounds({0, row});
    const QPoint at(cell.Left + 2 + TCustomVornGrid::kCheckBoxSize / 2,
                    cell.Top + cell.Height() / 2);
    QTest::mouseClick(combo->PopupView()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  };
  clickBox(RowOf("SBER"));
  EXPECT_TRUE(combo->Model().IsDropped());
  EXPECT_EQ(combo->text(), QStringLiteral("SBER"));
  clickBox(RowOf("AFLT"));
  EXPECT_EQ(combo->text(), QStringLiteral("2 securities"));
  QTest::keyClick(combo, Qt::Key_Return);
  EXPECT_FALSE(combo->Model().IsDropped());
  EXPECT_EQ(combo->text(), QStringLiteral("2 securities"));
  EXPECT_EQ(combo->selectedText(), QStringLiteral("2 securities"));
}

} // namespace
