// A received negotiated deal accepted through the deal dialog: the accept command on the
// received deals window opens the negotiated-deal dialog in the accept mode on the deal's
// terms; the deal it enters names the accepted deal and the exchange matches the two.

#include "tests/Currency/Demo/NegdealDemo.h"
#include "tests/support/ConfirmDialogDriver.h"
#include "tests/support/DemoTransDialogs.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/TransDialogs/zoTransConfirmDialog.h"
#include "Currency/fqNegdealDialog.h"
#include "Currency/fqTransElemPriceFrame.h"
#include "Platform/Ui/Actions.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/TarvoControls/Source/TarvoTabControlModel.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

} // namespace

TEST(NegdealAcceptLogon, AReceivedDealAcceptedInTheDialogIsMatched) {
  TDemoRun run({"market-add " + ExchangeSim::DataDir() + "/negdeals.market"});
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();

  core.ActionCatalogue()->FindAction(S("ReceivedNegdeals"))->Execute();
  ASSERT_TRUE(core_test::PumpUntil([&] { return BrowseWindow(core, S("ReceivedNegdeals")); }));
  TfrBaseBrowse* received = BrowseWindow(core, S("ReceivedNegdeals"));
  ASSERT_TRUE(core_test::PumpUntil([&] { return received->Grid->View()->Count() == 2; }, 30000));
  TCustomRvsGrid& grid = received->Grid->DataGrid();
  core.MDIManager()->SelectFrame(received->Frame());
  grid.MoveFocusTo(TPoint{std::max(grid.Current().X, 0), 0}, true, {});
  ASSERT_TRUE(core_test::PumpUntil([&] { return core.GetActiveBrowser() != nullptr; }));
  TDialogMode mode = dmEnter;
  QStringList tabs;
  QString shownPrice;
  QString accepted;
  OnModalWindow(S("TdlgTransNegdeal"), [&](QWidget& window) {
    TdlgTransNegdeal* dialog = LastOpenDialog<TdlgTransNegdeal>();
    ASSERT_NE(dialog, nullptr);
    mode = dialog->Mode();
    TTabControlModel& model = dialog->BuySell()->Tabs();
    for (int i = 0; i < model.Count(); ++i)
      tabs << model.TabText(i);
    shownPrice = dialog->frmPrice()->EdPrice()->Text();
    accepted = VarToStr(dialog->OrdinalNumber);
    ASSERT_NE(dialog->frmTrdAcc(), nullptr);
    dialog->frmTrdAcc()->lcTrdAcc()->SetKeyValue(Variant(S("MB0001TA0001")));
    auto* ok = window.findChild<QPushButton*>(S("Ok"));
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(IdleUntil([&] { return ok->isEnabled(); }));
    OnConfirmation([](TdlgTransConfirmation& confirmation) {
      QTest::mouseClick(confirmation.Ok(), Qt::LeftButton);
    });
    dialogs.Answer(mrOk, S("is registered"));
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  TCustomAction* accept = core.ActionCatalogue()->FindAction(S("NegdealAccept"));
  ASSERT_NE(accept, nullptr);
  accept->Update();
  ASSERT_TRUE(accept->Enabled());
  accept->Execute();
  EXPECT_EQ(mode, dmAccept);
  // Only the deal's own side is left: the buy against the offer.
  EXPECT_EQ(tabs, QStringList{S("Buy")});
  // The deal shown is the one accepted, on its terms.
  EXPECT_FALSE(accepted.isEmpty());
  // The offer is matched, and so is the deal that accepted it at the offer's price.
  core.Ulso()->LoadTableAndRefresh(S("NEGDEALS"), nullptr, false, nullptr);
  const QStringList fields{S("DEALNO"), S("USERID"), S("BUYSELL"), S("PRICE"), S("STATUS")};
  const double price = shownPrice.toDouble();
  const auto matched = [&](const QString& line) {
    const QStringList f = line.split(u' ');
    return f.size() == 5 && f[4] == u"M" && f[3].toDouble() == price;
  };
  ASSERT_TRUE(core_test::PumpUntil(
      [&] {
        const QStringList deals = NegdealLines(core, fields);
        bool offer = false;
        bool acceptance = false;
        for (const QString& line : deals) {
          offer = offer || (matched(line) && line.startsWith(accepted + S(" MU0002 S ")));
          acceptance = acceptance || (matched(line) && line.contains(S(" MU0001 B ")));
        }
        return offer && acceptance;
      },
      20000))
      << NegdealLines(core, fields).join(u',').toStdString() << " accepted "
      << accepted.toStdString() << SimLogTail(run);
  EXPECT_EQ(dialogs.Pending(), 0u);
}
