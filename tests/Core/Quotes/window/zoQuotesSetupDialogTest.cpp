// The quotes and order-book windows in their setup dialog, over the book of USD000UTSTOM on
// CETS as the local exchange fills it: the window's own page comes in beside the table
// window's pages (and not for a plain table window), a change on it reaches the window
// through Apply and OK, leaving it with a new mode unapplied asks first, and "Setup
// Quotes..." opens the dialog on it. A table holding the rows of several server views shows
// the window's own view only.

#include "tests/Core/Quotes/window/OrderbookWindowFixture.h"

#include "Core/Quotes/zoOrderbookSetupFrame.h"
#include "Core/Quotes/zoQuoteSetupFrame.h"
#include "tests/Core/Quotes/window/probe/SetupDialogProbe.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quotes_test;

namespace {

class QuotesSetupDialog : public OrderbookWindow {
 protected:
  void SetUp() override {
    OrderbookWindow::SetUp();
    RegisterFactory(TfrBaseBrowse::ClassInfo());
    RegisterTableSetup();
  }

  // The dialog of `window`, shown (without its modal loop) on `page`.
  static std::unique_ptr<QDialog> Shown(TfrBaseDisplay* window, const char* page) {
    return ShowSetup(window, QString::fromLatin1(page));
  }
  static QTabWidget* Client(const QDialog& dialog) {
    return dialog.findChild<QTabWidget*>(QStringLiteral("Client"));
  }
  static QPushButton* Button(const QDialog& dialog, const char* name) {
    return dialog.findChild<QPushButton*>(QString::fromLatin1(name));
  }

  // The dialog's tab named `name`, -1 when it has none.
  static int TabOf(const QDialog& dialog, const char* name) {
    QTabWidget* client = Client(dialog);
    for (int i = 0; client != nullptr && i < client->count(); ++i)
      if (client->widget(i)->objectName() == QString::fromLatin1(name))
        return i;
    return -1;
  }
};

TEST_F(QuotesSetupDialog, TheQuotesWindowsBringTheirOwnPageAndAPlainTableWindowNone) {
  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  TfrBrowseOrderbook* book = OpenOrderbook();
  TfrBrowseQuotes* quotes = Open();
  TfrBaseBrowse* table = OpenWindow<TfrBaseBrowse>("actBookRows", "Book rows");
  ASSERT_NE(book, nullptr);
  ASSERT_NE(quotes, nullptr);
  ASSERT_NE(table, nullptr);

  struct Case {
    TfrBaseBrowse* Window;
    bool QuotesPage;
    bool BookPage;
  };
  for (const Case& c :
       {Case{book, true, true}, Case{quotes, true, false}, Case{table, false, false}}) {
    SCOPED_TRACE(c.Window->Class().LayoutName.toStdString());
    std::unique_ptr<QDialog> dialog = Shown(c.Window, "Quotes");
    ASSERT_NE(dialog, nullptr);
    const int tab = TabOf(*dialog, "Quotes");
    EXPECT_EQ(tab >= 0, c.QuotesPage);
    auto* quotesWindow = dynamic_cast<TfrBrowseQuotes*>(c.Window);
    if (!c.QuotesPage) {
      // The table window's own pages, the first one shown.
      EXPECT_EQ(Client(*dialog)->currentIndex(), 0);
      Button(*dialog, "Cancel")->click();
      continue;
    }
    ASSERT_NE(quotesWindow, nullptr);
    TfrSetupQuotes* page = quotesWindow->PropertySheet();
    ASSERT_NE(page, nullptr);
    // Asked for, the page is the one shown; it is captioned with the window's context.
    EXPECT_EQ(Client(*dialog)->currentIndex(), tab);
    EXPECT_TRUE(Client(*dialog)->widget(tab)->isAncestorOf(page));
    EXPECT_EQ(Client(*dialog)->tabText(tab), quotesWindow->Context()->GetCaption());
    EXPECT_EQ(dynamic_cast<TfrSetupOrderbook*>(page) != nullptr, c.BookPage);
    EXPECT_NE(page->Sheets(), nullptr);
    // The page shows whole in the dialog's size, the preview picture with it.
    ASSERT_FALSE(page->ModePreview->pixmap().isNull());
    EXPECT_GE(page->height(), page->minimumSizeHint().height());
    EXPECT_GE(page->width(), page->minimumSizeHint().width());
    EXPECT_GE(page->DisplayMode->height(), page->DisplayMode->minimumSizeHint().height());
    // Filled from the window: the classic book with its defaults.
    EXPECT_EQ(page->DisplayModeIndex(), 0);
    EXPECT_TRUE(page->ShowBest->isChecked());
    EXPECT_FALSE(page->ShowSellFirst->isChecked());
    EXPECT_EQ(SetupChangeCount(*dialog), 0);
    // Closing hands the page back: the window no longer has it.
    Button(*dialog, "Cancel")->click();
    EXPECT_EQ(quotesWindow->PropertySheet(), nullptr);
  }
}

TEST_F(QuotesSetupDialog, AChangeOnThePageReachesTheWindowThroughApplyAndOk) {
  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  TfrBrowseOrderbook* window = OpenOrderbook();
  ASSERT_NE(window, nullptr);
  window->SetViewID(fBookRef);
  ASSERT_EQ(window->GetDepth(), 20);

  std::unique_ptr<QDialog> dialog = Shown(window, "Quotes");
  ASSERT_NE(dialog, nullptr);
  auto* page = dynamic_cast<TfrSetupOrderbook*>(window->PropertySheet());
  ASSERT_NE(page, nullptr);
  // Nothing changed yet: Apply has nothing to write.
  EXPECT_FALSE(Button(*dialog, "btApply")->isEnabled());
  page->ShowSellFirst->click();
  page->ShowDepth(5);
  page->Specify->click();
  EXPECT_GT(SetupChangeCount(*dialog), 0);
  EXPECT_TRUE(Button(*dialog, "btApply")->isEnabled());
  EXPECT_FALSE(window->Reverse());
  Button(*dialog, "btApply")->click();
  EXPECT_TRUE(window->Reverse());
  EXPECT_EQ(window->GetDepth(), 5);
  EXPECT_NE(window->GetViewID(), fBookRef);
  // Read again after the apply: the page shows what the window now has.
  EXPECT_EQ(SetupChangeCount(*dialog), 0);
  EXPECT_EQ(page->EditedDepth(), 5);
  EXPECT_TRUE(page->ShowSellFirst->isChecked());

  // OK applies the simple mode and the dialog gives the page back.
  page->SimpleMode->click();
  page->ShowBest->click();
  Button(*dialog, "OK")->click();
  EXPECT_EQ(window->ModeIndex(), qmSimple);
  EXPECT_FALSE(window->BestInView());
  EXPECT_EQ(window->PropertySheet(), nullptr);

  // Cancel writes nothing.
  dialog = Shown(window, "Quotes");
  page = dynamic_cast<TfrSetupOrderbook*>(window->PropertySheet());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->DisplayModeIndex(), 2);
  page->ClassicMode->click();
  Button(*dialog, "Cancel")->click();
  EXPECT_EQ(window->ModeIndex(), qmSimple);
}

TEST_F(QuotesSetupDialog, LeavingThePageWithAnotherModeAsksToApplyFirst) {
  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  TfrBrowseQuotes* window = Open();
  ASSERT_NE(window, nullptr);
  std::unique_ptr<QDialog> dialog = Shown(window, "Quotes");
  ASSERT_NE(dialog, nullptr);
  const int tab = TabOf(*dialog, "Quotes");
  ASSERT_GE(tab, 0);
  TfrSetupQuotes* page = window->PropertySheet();
  ASSERT_NE(page, nullptr);

  // The options alone do not hold the page.
  tt_test::ScriptedTaskDialogs dialogs;
  page->AreaHilight->click();
  Client(*dialog)->setCurrentIndex(0);
  EXPECT_EQ(Client(*dialog)->currentIndex(), 0);
  EXPECT_TRUE(dialogs.Questions().empty());
  Client(*dialog)->setCurrentIndex(tab);

  // Another mode: No keeps the page and the window's mode.
  page->AlternativeMode->click();
  dialogs.Answer(mrNo, QStringLiteral("Apply changes?"));
  Client(*dialog)->setCurrentIndex(0);
  ASSERT_EQ(dialogs.Questions().size(), 1u);
  const TTaskDialogRequest& question = dialogs.Questions().front();
  EXPECT_EQ(question.Caption,
            QStringLiteral("You must Apply your changes before you can switch to another tab"));
  EXPECT_EQ(question.DefaultButton, mrYes);
  EXPECT_EQ(Client(*dialog)->currentIndex(), tab);
  EXPECT_EQ(window->ModeIndex(), qmClassic);
  EXPECT_TRUE(window->AreaHilight());

  // Yes applies everything on the pages, then the switch happens.
  dialogs.Answer(mrYes);
  Client(*dialog)->setCurrentIndex(0);
  EXPECT_EQ(dialogs.Questions().size(), 2u);
  EXPECT_EQ(Client(*dialog)->currentIndex(), 0);
  EXPECT_EQ(window->ModeIndex(), qmAlternative);
  EXPECT_FALSE(window->AreaHilight());
  EXPECT_EQ(SetupChangeCount(*dialog), 0);
  // The page now matches the window: back and forth without a question.
  Client(*dialog)->setCurrentIndex(tab);
  Client(*dialog)->setCurrentIndex(0);
  EXPECT_EQ(dialogs.Questions().size(), 2u);
  Button(*dialog, "Cancel")->click();
}

TEST_F(QuotesSetupDialog, SetupQuotesOpensTheDialogOnTheQuotesPage) {
  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  TfrBrowseOrderbook* window = OpenOrderbook();
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->SetupQuotes, nullptr);
  EXPECT_TRUE(window->ContentMenu->actions().contains(window->SetupQuotes));
  EXPECT_EQ(window->SetupQuotes->text(), QStringLiteral("Setup Quotes..."));
  // It stands right after the window's "Properties...".
  const QList<QAction*> items = window->ContentMenu->actions();
  EXPECT_EQ(items.indexOf(window->SetupQuotes), items.indexOf(window->StylesSetup) + 1);

  TProbeSettings settings(QString::fromStdString(fLogs.Path()));
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr)
      return;
    QWidget* current = Client(*dialog) != nullptr ? Client(*dialog)->currentWidget() : nullptr;
    seen = current != nullptr && current->objectName() == QStringLiteral("Quotes") &&
           window->PropertySheet() != nullptr && current->isAncestorOf(window->PropertySheet());
    Button(*dialog, "Cancel")->click();
  });
  window->SetupQuotes->trigger();
  EXPECT_TRUE(seen);
  EXPECT_EQ(window->PropertySheet(), nullptr);
}

// A table that holds the rows of two server views (each row marked with its view in
// "SYS_VIEWID"): the window shows only its own view's rows, and follows a switch of view.
TEST_F(QuotesSetupDialog, AWindowOnASharedTableShowsItsOwnViewOnly) {
  RegisterFixedVariantType();
  TRvsTable* book = fStore->Tables()->Add(QStringLiteral("SHARED_ORDERBOOK"));
  for (const char* name : {"SECBOARD", "SECCODE", "BUYSELL"})
    book->Columns()->Add(QString::fromLatin1(name), dtChars)->SetLength(12);
  book->Columns()->Add(QStringLiteral("PRICE"), dtFixed)->SetDecimals(4);
  book->Columns()->Add(QStringLiteral("QUANTITY"), dtInt64);
  book->Columns()->Add(QStringLiteral("SYS_VIEWID"), dtInt64);
  const auto quote = [&](const char* side, const char* price, int64_t quantity, int64_t view) {
    book->Insert({QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"), QString::fromLatin1(side),
                  TFixed::Parse(QString::fromLatin1(price)), Variant(quantity), Variant(view)});
  };
  quote("B", "92.40", 15, 7);
  quote("S", "92.60", 10, 7);
  quote("B", "92.35", 25, 8);
  quote("B", "92.30", 5, 8);
  quote("S", "92.65", 20, 8);

  auto* action = new TRvsBrowseAction(&fOwner);
  action->SetName(QStringLiteral("actShared"));
  action->SetCaption(QStringLiteral("Shared book"));
  action->SetStore(QStringLiteral("KQ"));
  action->SetTable(QStringLiteral("SHARED_ORDERBOOK"));
  action->SetOptions({boNoLoadTable});
  auto* window = dynamic_cast<TfrBrowseQuotes*>(
      fManager->AppendChild(&TfrBrowseQuotes::ClassInfo(), action->Prepare(), TXmlNode(), true));
  ASSERT_NE(window, nullptr);
  window->Display();
  const TQuotesTable& quotes = window->QuotesTable();
  ASSERT_NE(quotes.Quotes(), nullptr);
  EXPECT_EQ(quotes.TotalCountB() + quotes.TotalCountS(), 5);

  window->SetViewID(7);
  EXPECT_EQ(quotes.TotalCountB(), 1);
  EXPECT_EQ(quotes.TotalCountS(), 1);
  EXPECT_DOUBLE_EQ(quotes.BestPriceB(), 92.40);
  window->SetViewID(8);
  EXPECT_EQ(quotes.TotalCountB(), 2);
  EXPECT_EQ(quotes.TotalCountS(), 1);
  EXPECT_DOUBLE_EQ(quotes.BestPriceB(), 92.35);
  // A row arriving for the other view stays out.
  quote("B", "92.45", 1, 7);
  EXPECT_EQ(quotes.TotalCountB(), 2);
  EXPECT_DOUBLE_EQ(quotes.BestPriceB(), 92.35);
  // No view (disconnected): the filter stays as it was.
  window->SetViewID(0);
  EXPECT_EQ(quotes.TotalCountB(), 2);
}

} // namespace
