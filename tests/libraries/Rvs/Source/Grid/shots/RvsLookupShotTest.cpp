// The lookup combo box as the X server shows it: its popup grid open below it with the picked
// record focused, and a list with check boxes showing the checked records' count.

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Grid/RvsLookup.h"
#include "libraries/TarvoControls/Source/TarvoGridPresentation.h"
#include "tests/support/Screenshot.h"

#include <QFormLayout>
#include <QLabel>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// Each test fills an in-memory table with ten securities, binds a view of it to a lookup combo in
// a small form, and opens the popup on a real screen. A shared helper then lets both windows
// paint, grabs the part of the screen that covers them and saves it as a PNG. The combo's model
// supplies the key, the list fields and the checked records, and the assertions compare it with
// what the popup grid and the edit show. The popup has to be exposed before the picture is taken,
// and the table outlives the window because it is declared first.
std::unique_ptr<TRvsTable> MakeSecurities() {
  auto table = std::make_unique<TRvsTable>(QStringLiteral("SECURITIES"));
  table->Columns()->Add(QStringLiteral("CODE"), dtWideString)->SetLength(12);
  table->Columns()->Add(QStringLiteral("NAME"), dtWideString)->SetLength(40);
  table->Columns()->Add(QStringLiteral("LOT"), dtInteger);
  table->SetPrimaryKey(QStringLiteral("CODE"));
  const char16_t* names[][2] = {{u"SBER", u"Сбербанк"},  {u"AFLT", u"Аэрофлот"},
                                {u"GMKN", u"Норникель"}, {u"GAZP", u"Газпром"},
                                {u"LKOH", u"Лукойл"},    {u"MTSS", u"МТС"},
                                {u"YNDX", u"Яндекс"},    {u"ROSN", u"Роснефть"},
                                {u"VTBR", u"ВТБ"},       {u"MGNT", u"Магнит"}};
  // Lot sizes cycle through 1, 10, 100 and 1000, so SBER gets 1, GAZP 1000 and LKOH starts again
  // at 1.
  int lot = 1;
  for (const auto& name : names) {
    table->Insert({QString::fromUtf16(name[0]), QString::fromUtf16(name[1]), lot});
    lot *= 10;
    if (lot > 1000)
      lot = 1;
  }
  return table;
}

// The screen under the window and its open popup, saved as "<name>.png".
QImage ShotWithPopup(QWidget& window, QWidget& popup, const QString& name) {
  // Each wait runs the event loop, which gives both windows time to paint before the grab.
  for (int i = 0; i < 10; ++i)
    QTest::qWait(20);
  // Both rectangles are in global coordinates because the popup is a window of its own; the frame
  // geometry takes in the title bar as well.
  const QRect area = window.frameGeometry().united(popup.geometry()).adjusted(-4, -4, 4, 4);
  QImage image;
  // Window id 0 grabs the screen itself, since rendering the form alone would leave out the
  // separate popup window. With no screen the image stays null and the callers' assertions stop
  // the test.
  if (QScreen* screen = window.screen(); screen != nullptr)
    image = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
  // Saving does not create directories, so the path is made first; one that already exists is
  // fine.
  QDir().mkpath(tt_test::ScreenshotDir());
  EXPECT_TRUE(image.save(tt_test::ScreenshotDir() + QLatin1Char('/') + name + ".png"));
  return image;
}

TEST(RvsLookupShot, PopupOpenBelowTheComboWithThePickFocused) {
  auto table = MakeSecurities();
  TRvsView* view = table->Select(QStringLiteral("CODE"));
  QWidget window;
  window.setWindowTitle("New order");
  auto* form = new QFormLayout(&window);
  auto* combo = new TRvsLookupCombo(&window, FormatSettings::Invariant());
  combo->SetListSource(view);
  combo->Model().SetKeyField(QStringLiteral("CODE"));
  combo->Model().SetListFields(QStringLiteral("CODE;NAME;LOT"));
  combo->Model().SetListIndex(0);
  combo->Model().SetColumnsHeader(true);
  form->addRow("Security:", combo);
  form->addRow("Account:", new QLabel("L01-00000F00"));
  window.resize(320, 90);
  tt_test::Screenshot(window, "lookup-closed");
  combo->setFocus();
  // The key is set before the drop-down, so the popup has a record to focus as it opens. In CODE
  // order GMKN comes third, after AFLT and GAZP.
  combo->SetKeyValue(QStringLiteral("GMKN"));
  combo->DropDown();
  ASSERT_TRUE(combo->Model().IsDropped());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(combo->Popup()));
  const QImage shot = ShotWithPopup(window, *combo->Popup(), "lookup-popup-open");
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(combo->PopupGrid().RecordOf(combo->PopupGrid().Current().Y),
            combo->Model().CurrentRow());
  EXPECT_GE(combo->Popup()->geometry().top(), combo->mapToGlobal(QPoint(0, combo->height())).y());
  combo->CloseUp(false);
  delete combo;
}

TEST(RvsLookupShot, CheckBoxesWithTwoRecordsChecked) {
  auto table = MakeSecurities();
  TRvsView* view = table->Select(QStringLiteral("NAME"));
  QWidget window;
  window.setWindowTitle("Filter");
  auto* form = new QFormLayout(&window);
  auto* combo = new TRvsLookupCombo(&window, FormatSettings::Invariant());
  combo->SetListSource(view);
  combo->Model().SetKeyField(QStringLiteral("CODE"));
  combo->Model().SetListFields(QStringLiteral("NAME"));
  combo->Model().SetCheckBoxes(true);
  combo->Model().SetMultiSelectFmt(QStringLiteral("%d securities"));
  form->addRow("Securities:", combo);
  window.resize(300, 60);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  combo->setFocus();
  combo->DropDown();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(combo->Popup()));
  // The records go straight into the check list without a mouse click, so the model is told of the
  // change by hand before the text is compared.
  combo->Model().CheckList()->Append(view->Records()->GetItem(1));
  combo->Model().CheckList()->Append(view->Records()->GetItem(3));
  combo->Model().ChecksChanged();
  // This only schedules a repaint; the waits in ShotWithPopup carry it out.
  combo->PopupView()->viewport()->update();
  const QImage shot = ShotWithPopup(window, *combo->Popup(), "lookup-checkboxes");
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(combo->text(), QStringLiteral("2 securities"));
  combo->CloseUp(false);
  delete combo;
}

} // namespace
