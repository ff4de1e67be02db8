// The main window's "Mark With" submenu on real widgets (offscreen) over a core logged on to
// the local exchange: it lists the session's check marks with the clearing entry last, and
// its entries mark the securities of the active table window, the marked rows together or
// else the current one.

#include "tests/Core/MainForm/window/MainWindowFixture.h"

#include "Core/Desktop/zoBaseChildFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainFormCheckMarks.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "tests/Core/MainForm/TableCommandFakes.h"
#include "tests/support/ExchangeSim.h"
#include "tests/support/TempFolder.h"

#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

using namespace tt_test;
using table_commands_test::TFakeBrowser;

namespace {

QString Q(const char* text) {
  return QString::fromLatin1(text);
}

class TSecuritiesWindow : public TBaseChild {
 public:
  TSecuritiesWindow(TMDIManager& manager, const TBaseChildClass& clazz)
      : TBaseChild(manager), fClass(clazz) {}
  const TBaseChildClass& Class() const override { return fClass; }
  IRvsDisplay* DisplayInterface() override { return Browser.get(); }

  std::unique_ptr<TFakeBrowser> Browser;

 private:
  const TBaseChildClass& fClass;
};

TBaseChildClass gTable = [] {
  TBaseChildClass clazz;
  clazz.LayoutName = QStringLiteral("Table");
  return clazz;
}();

// "SYS_CHECKMARK" of a record as text; "-" for none.
QString MarkOf(TRvsRecord* record) {
  const Variant mark = record->GetDataN(Q("SYS_CHECKMARK"));
  return mark.IsNull() || VarToStr(mark).trimmed().isEmpty() ? Q("-") : VarToStr(mark).trimmed();
}

class MainWindowCheckMarksTest : public ::testing::Test {
 protected:
  MainWindowCheckMarksTest() {
    gTable.Create = [](TMDIManager& manager) -> std::unique_ptr<TBaseChild> {
      return std::make_unique<TSecuritiesWindow>(manager, gTable);
    };
  }
  ~MainWindowCheckMarksTest() override { fWindow.reset(); }

  // Logs on with the securities loaded and opens a securities window over them.
  TFakeBrowser* LogOnWithSecurities() {
    if (!fWindow->LogOn(fTrading, fLogs.Path(), Q("MU0001"), Q("demo1")))
      return nullptr;
    TUlsoManager& ulso = *fWindow->Core->Ulso();
    ulso.LoadTable(Q("SECURITIES"), nullptr, false, TTarvoJobDoneEvent(), tltLoad, 0);
    TRvsTable* securities = ulso.FindRvsTable(Q("SECURITIES"));
    if (!securities ||
        !core_test::PumpUntil([&] { return securities->Records()->Count() >= 3; }, 10000))
      return nullptr;
    auto* window = dynamic_cast<TSecuritiesWindow*>(
        fWindow->Manager().AppendChild(&gTable, {}, TXmlNode(), true));
    if (!window)
      return nullptr;
    window->Browser = std::make_unique<TFakeBrowser>(securities, Q("Secs"));
    window->Display();
    return window->Browser.get();
  }

  // The submenu as it is about to show.
  QMenu* OpenMenu() const {
    QMenu* menu = fWindow->View->menuBar()->findChild<QMenu*>(Q("CheckMark"));
    if (menu)
      emit menu->aboutToShow();
    return menu;
  }

  static QAction* Entry(QMenu* menu, int tag) {
    for (QAction* action : menu->actions())
      if (!action->isSeparator() && action->data().toInt() == tag)
        return action;
    return nullptr;
  }

  std::unique_ptr<TMainWindow> fWindow = std::make_unique<TMainWindow>();
  ExchangeSim fTrading{FxMarketOptions()};
  TempFolder fLogs{"main-window-check-marks"};
};

TEST_F(MainWindowCheckMarksTest, TheSubmenuListsTheSessionsMarksWithTheClearingEntryLast) {
  ASSERT_NE(LogOnWithSecurities(), nullptr);
  const std::vector<TCheckMarkEntry> marks = CheckMarkEntries(fWindow->Core->MainStore());
  ASSERT_EQ(marks.size(), 9U);
  QMenu* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  const QList<QAction*> entries = menu->actions();
  ASSERT_EQ(entries.size(), 10);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(entries[i]->text(), marks[size_t(i)].Caption);
    EXPECT_EQ(entries[i]->data().toInt(), i);
  }
  EXPECT_EQ(entries[0]->text(), Q("red"));
  EXPECT_TRUE(entries[8]->isSeparator());
  EXPECT_EQ(entries[9]->text(), Q("grey"));
  EXPECT_EQ(entries[9]->data().toInt(), kClearCheckMarkTag);
  // Opened again, the submenu is made anew, not added to.
  EXPECT_EQ(OpenMenu()->actions().size(), 10);
}

TEST_F(MainWindowCheckMarksTest, EntriesMarkTheMarkedRowsElseTheCurrentOneAndTheLastClears) {
  TFakeBrowser* browser = LogOnWithSecurities();
  ASSERT_NE(browser, nullptr);
  TRvsRecord* first = browser->Row(0);
  TRvsRecord* second = browser->Row(1);
  TRvsRecord* third = browser->Row(2);
  QMenu* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);

  // Without a marked row the current one takes the mark.
  browser->Current = second;
  Entry(menu, 3)->trigger();
  EXPECT_EQ(MarkOf(first) + MarkOf(second) + MarkOf(third), Q("-D-"));

  // With marked rows those take it, not the current one.
  browser->Select({0, 2});
  Entry(menu, 1)->trigger();
  EXPECT_EQ(MarkOf(first) + MarkOf(second) + MarkOf(third), Q("BDB"));

  // The clearing entry takes the mark of every marked row.
  Entry(menu, kClearCheckMarkTag)->trigger();
  EXPECT_EQ(MarkOf(first) + MarkOf(second) + MarkOf(third), Q("-D-"));

  // Nothing to mark: no current row, no marked row.
  browser->Selection->Clear();
  browser->Current = nullptr;
  Entry(menu, 0)->trigger();
  EXPECT_EQ(MarkOf(first) + MarkOf(second) + MarkOf(third), Q("-D-"));
}

} // namespace
