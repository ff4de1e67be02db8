// The negotiated-deal book of a trader logged on to the local exchange: opened from the
// securities window it lists the security's deals; once the query on its setup page names a
// settlement code it lists only the deals of that code; switched off, the query leaves the
// request and the book lists every deal again.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/Quotes/zoNegdealbookSetupFrame.h"
#include "Currency/fqBrowseNegdealbookFrame.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Grid/RvsLookup.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

#include <functional>
#include <set>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

QString Cell(TRvsRecord* row, const char* name) {
  return VarToStr(row->GetDataN(S(name))).trimmed();
}

bool FocusRow(TfmMain& core, TfrBaseBrowse* window,
              const std::function<bool(TRvsRecord*)>& wanted) {
  if (!window || !window->Grid)
    return false;
  TMDIManager* manager = core.MDIManager();
  if (TZOFrame* frame = manager->FindFrame(window))
    manager->SelectFrame(frame);
  auto& grid = window->Grid->DataGrid();
  for (int row = 0; row < grid.RowCount(); ++row) {
    grid.MoveFocusTo(TPoint{0, row}, true, 0);
    if (TRvsRecord* current = window->GetCurrent(); current && wanted(current))
      return true;
  }
  return false;
}

// The settlement codes of the deals the book's source rows hold.
std::multiset<QString> SourceCodes(TfrBrowseNegdealbookGV* book) {
  std::multiset<QString> codes;
  TRvsView* source = book ? book->GetDataSet() : nullptr;
  for (int i = 0; source && i < source->Count(); ++i)
    codes.insert(Cell((*source->Records())[i], "SETTLECODE"));
  return codes;
}

TEST(NegdealbookLogon, TheSettleCodeQueryListsOnlyItsDeals) {
  TDemoRun run({"market-add " + ExchangeSim::DataDir() + "/negdealbook.market"});
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  TfrBaseBrowse* securities = nullptr;
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        securities = BrowseWindow(core, S("Secs"));
        return securities && !WindowRows(securities).isEmpty();
      },
      30000));
  ASSERT_TRUE(FocusRow(core, securities, [](TRvsRecord* row) {
    return Cell(row, "SECBOARD") == u"CNGD" && Cell(row, "SECCODE") == u"USD000UTSTOM";
  }));
  TCustomAction* command = core.ActionCatalogue()->FindAction(S("Negdealbook"));
  ASSERT_NE(command, nullptr);
  command->Update();
  ASSERT_TRUE(command->Enabled()) << command->Hint().toStdString();
  command->Execute();
  TfrBrowseNegdealbookGV* book = nullptr;
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        book = dynamic_cast<TfrBrowseNegdealbookGV*>(BrowseWindow(core, S("Negdealbook")));
        return book && SourceCodes(book).size() == 4;
      },
      30000));
  EXPECT_FALSE(book->IsSwap());
  EXPECT_FALSE(book->Caption().contains(u'{')) << book->Caption().toStdString();

  // On the page the query is off; turned on with the code T1, the request carries it.
  const auto onPage = [&](const std::function<void(QDialog&, TfrSetupNegdealbook&)>& step) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      auto* page = dynamic_cast<TfrSetupNegdealbook*>(book->PropertySheet());
      if (!dialog || !page)
        return;
      seen = true;
      step(*dialog, *page);
      if (auto* ok = dialog->findChild<QPushButton*>(S("OK")))
        ok->click();
      else
        dialog->reject();
    });
    book->SetupQuotes->trigger();
    return seen;
  };
  bool offAtFirst = false;
  bool listed = false;
  EXPECT_TRUE(onPage([&](QDialog& dialog, TfrSetupNegdealbook& page) {
    offAtFirst = !page.ExtraParams->isChecked() && !page.lcSettleCode->isEnabled();
    page.ExtraParams->click();
    // The security's codes come through the settle-code service.
    listed = core_test::PumpUntil(
        [&] {
          return page.lcSettleCode->ListSource() && page.lcSettleCode->ListSource()->Count() >= 2;
        },
        20000);
    page.lcSettleCode->SetKeyValue(Variant(S("T1")));
    Screenshot(dialog, S("negdealbook-setup-page"));
  }));
  EXPECT_TRUE(offAtFirst);
  EXPECT_TRUE(listed);
  ASSERT_TRUE(core_test::PumpUntil([&] { return SourceCodes(book).size() == 2; }, 30000))
      << SourceCodes(book).size();
  EXPECT_EQ(SourceCodes(book), (std::multiset<QString>{S("T1"), S("T1")}));
  const TRvsParams* params = book->BrowseContext()->GetParams();
  ASSERT_NE(params->Find(S("SETTLECODE")), nullptr);
  EXPECT_EQ(VarToStr(params->Get(S("SETTLECODE"))).trimmed(), S("T1"));
  EXPECT_EQ(params->Find(S("FIRMID")), nullptr);
  EXPECT_TRUE(core_test::PumpUntil([&] { return book->Caption().contains(u'{'); }, 5000))
      << book->Caption().toStdString();
  Screenshot(*book, S("negdealbook-window"));

  // Switched off again, the query leaves the request; the page offers T1 again.
  QString offered;
  EXPECT_TRUE(onPage([&](QDialog&, TfrSetupNegdealbook& page) {
    EXPECT_TRUE(page.ExtraParams->isChecked());
    page.ExtraParams->click();
  }));
  ASSERT_TRUE(core_test::PumpUntil(
      [&] { return book->BrowseContext()->GetParams()->Find(S("SETTLECODE")) == nullptr; }, 30000));
  // Every deal again, although none of them changed meanwhile.
  EXPECT_TRUE(core_test::PumpUntil([&] { return SourceCodes(book).size() == 4; }, 5000))
      << SourceCodes(book).size();
  Screenshot(*book, S("negdealbook-window-all"));
  EXPECT_FALSE(book->Caption().contains(u'{')) << book->Caption().toStdString();
  EXPECT_TRUE(onPage([&](QDialog&, TfrSetupNegdealbook& page) {
    offered = VarToStr(page.lcSettleCode->KeyValue());
  }));
  EXPECT_EQ(offered, S("T1"));
  run.Quit(dialogs);
}

} // namespace
