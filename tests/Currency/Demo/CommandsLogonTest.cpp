// The main window's commands in the terminal's run against the local exchange: a security
// the market changes flashes for the profile's highlight time, and the edition's own
// preparations of "Send Message" and of the trading-time confirmation are the ones its
// actions run.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Base/zoSettings.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoShader.h"
#include "Core/Session/zoTarvoIface.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// The first security of the market that is marked as changed, or null.
TRvsRecord* FlashingSecurity(TfmMain& core) {
  TRvsTable* table = core.Store()->Tables()->FindTable(QStringLiteral("SECURITIES"));
  for (int i = 0; table && i < table->Records()->Count(); ++i)
    if (TRvsRecord* row = table->Records()->Records(i); row->RowFlags().Contains(rfHighlight))
      return row;
  return nullptr;
}

TRvsContextAction* ContextAction(TfmMain& core, const char* name) {
  return dynamic_cast<TRvsContextAction*>(
      core.ActionCatalogue()->FindAction(QString::fromLatin1(name)));
}

} // namespace

TEST(CommandsLogon, ChangedSecuritiesFlashAndTheEditionsPreparationsRun) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TCurrencyShell& shell = run.Shell();
  TfmMain& core = shell.Core();
  ASSERT_TRUE(
      core_test::PumpUntil([&] { return BrowseWindow(core, QStringLiteral("Secs")); }, 20000));

  // The other traders' deals change the securities: each change marks its row for the
  // profile's time, and the mark is the shader's.
  TTarvoIface* market = core.Ulso()->Principal()->Market();
  ASSERT_NE(market, nullptr);
  ASSERT_NE(market->SecTable, nullptr);
  EXPECT_GE(market->SecTable->ObserverCount(), 1);
  TRvsRecord* flashing = nullptr;
  ASSERT_TRUE(core_test::PumpUntil([&] { return (flashing = FlashingSecurity(core)); }, 60000));
  TShaderManager* shader = core.ShaderManager();
  ASSERT_NE(shader, nullptr);
  TTarvoSettingsManager* settings = InstalledSettingsManager();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(shader->LifeTime(), settings->Profile()->Shaders().LifeTime);
  EXPECT_TRUE(shader->Contains(flashing));
  EXPECT_LE(shader->Remaining(flashing), shader->LifeTime());

  // "Send Message" takes an addressee only from a window whose rows name one: from the
  // desktop's market windows it starts empty.
  TRvsContextAction* sendMsg = ContextAction(core, "SendMsg");
  ASSERT_NE(sendMsg, nullptr);
  ASSERT_TRUE(sendMsg->OnPrepare);
  InterfacePtr<IRvsContext> message = sendMsg->Prepare();
  ASSERT_TRUE(message && message->GetParams());
  message->GetParams()->Put(QStringLiteral("TOUSER"), Variant(QStringLiteral("MU0002")));
  sendMsg->OnPrepare(sendMsg, message);
  EXPECT_EQ(message->GetParams()->Count(), 0);

  // Confirming the discrete auction's start event keeps the schedule's time out of reach;
  // any other event's time stays the operator's to see.
  TRvsContextAction* confirm = ContextAction(core, "AdminTimeConfirm");
  ASSERT_NE(confirm, nullptr);
  ASSERT_TRUE(confirm->OnPrepare);
  struct TCase {
    const char* Type;
    bool TimeVisible;
  };
  for (const TCase& c : {TCase{"Y", false}, TCase{"X", true}}) {
    SCOPED_TRACE(c.Type);
    InterfacePtr<IRvsContext> context = confirm->Prepare();
    ASSERT_TRUE(context && context->GetParams());
    TRvsParams* params = context->GetParams();
    params->Put(QStringLiteral("TIME"), Variant(QStringLiteral("103000")));
    params->Put(QStringLiteral("TYPE"), Variant(QString::fromLatin1(c.Type)));
    confirm->OnPrepare(confirm, context);
    TRvsParam* time = params->Find(QStringLiteral("TIME"));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->Visible(), c.TimeVisible);
  }

  dialogs.Answer(mrYes, QStringLiteral("quit"));
  shell.View().close();
  EXPECT_TRUE(
      core_test::PumpUntil([&] { return core.ConnectionState() == mcsDisconnected; }, 20000));
  run.Close();
}
