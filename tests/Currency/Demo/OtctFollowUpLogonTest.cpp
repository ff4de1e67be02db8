// The over-the-counter follow-up in the terminal logged on to the local exchange: a deal sent
// to the clearing house on OTCT is first answered "sent to the clearing house (123)"; the
// reply a dialog gets instead tells the deal's outcome once the clearing house answered it.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/Connection/zoTarvoJobs.h"
#include "Core/Session/zoUlso.h"
#include "Currency/fqOtctResponseManager.h"
#include "Platform/Rtl/Component.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// A trade dialog's reply handler: every reply goes to the follow-up first, as the edition's
// dialogs hand it.
class TDialogReplies : public TComponent {
 public:
  void Done(TTarvoJob* job) {
    if (OtctResponseManager().Handle(job)) {
      ++held;
      return;
    }
    auto* execute = dynamic_cast<TTarvoExecuteJob*>(job);
    success = job->Success();
    code = job->ErrorCode();
    text = execute && execute->HasReply() ? execute->Reply()->MsgText() : job->ErrorMsg();
    ++replies;
  }
  int held = 0;
  int replies = 0;
  bool success = false;
  int32_t code = 0;
  QString text;
};

void OtcDeal(TRvsParams& deal, int lots) {
  deal.Add(S("SECBOARD"), Variant(S("OTCT")));
  deal.Add(S("SECCODE"), Variant(S("USD000UTSTOM")));
  deal.Add(S("BUYSELL"), Variant(S("B")));
  deal.Add(S("PRICE"), Variant(S("92.5")));
  deal.Add(S("QUANTITY"), Variant(lots));
  deal.Add(S("CPFIRMID"), Variant(S("Vqe000100000")));
}

} // namespace

TEST(OtctFollowUpLogon, TheDealsOutcomeReplacesTheClearingHousesFirstAnswer) {
  TDemoRun run({"market-add " + ExchangeSim::DataDir() + "/otc.market"});
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  // The firm's deals, which the follow-up looks the deal up in.
  core.Ulso()->LoadTable(S("NEGDEALS"), nullptr, false, TTarvoJobDoneEvent(), tltLoad, 0);
  ASSERT_TRUE(core_test::PumpUntil(
      [&] { return core.Ulso()->FindRvsTable(S("NEGDEALS")) != nullptr; }, 20000));

  struct TCase {
    const char* Name;
    int Lots;
    bool Success;
    int32_t Code;
    const char* Pattern;
  };
  const TCase cases[] = {
      // The clearing house takes up to 100 lots.
      {"matched", 10, true, 0, R"(^\(124\) Deal #\d+ accepted \(10 matched\)$)"},
      {"refused", 500, false, -18, R"(^\(156\) Deal #\d+ is currently unmatched$)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDialogReplies replies;
    TRvsParams deal;
    OtcDeal(deal, c.Lots);
    core.ExecuteNoUI(S("NEGDEAL"), &deal, TTarvoJobDoneEvent(&replies, &TDialogReplies::Done));
    ASSERT_TRUE(core_test::PumpUntil([&] { return replies.replies > 0; }, 20000));
    EXPECT_EQ(replies.held, 1) << "the first answer is held back";
    EXPECT_EQ(replies.replies, 1);
    EXPECT_EQ(replies.success, c.Success) << replies.text.toStdString();
    EXPECT_EQ(replies.code, c.Code);
    EXPECT_TRUE(QRegularExpression(S(c.Pattern)).match(replies.text).hasMatch())
        << replies.text.toStdString();
    EXPECT_TRUE(OtctResponseManager().Idle());
  }

  // A deal of another board is answered as it comes.
  TDialogReplies plain;
  TRvsParams cngd;
  OtcDeal(cngd, 1);
  cngd.Put(S("SECBOARD"), Variant(S("CNGD")));
  cngd.Put(S("CPFIRMID"), Variant(S("MB0002")));
  core.ExecuteNoUI(S("NEGDEAL"), &cngd, TTarvoJobDoneEvent(&plain, &TDialogReplies::Done));
  ASSERT_TRUE(core_test::PumpUntil([&] { return plain.replies > 0; }, 20000));
  EXPECT_EQ(plain.held, 0);
  EXPECT_TRUE(plain.text.contains(S("(120)"))) << plain.text.toStdString();

  dialogs.Answer(mrYes, S("quit"));
  run.Shell().View().close();
  EXPECT_TRUE(
      core_test::PumpUntil([&] { return core.ConnectionState() == mcsDisconnected; }, 20000));
  run.Close();
}
