// The administrators' packets through the terminal logged on as the market's administrator.
// The administrator's message-packet command opens the packet window on the messages page,
// whose table has the message transaction's fields; four messages loaded from a file (to a
// firm, to a user, to all, to an unknown firm) are sent by the packet run, the exchange takes
// three and refuses the fourth with its own text, which stays in the packet marked "N".
// The money-limit page is offered by the administration's firm-limit command, which this
// terminal does not have yet: its packet rules over the session's limit transaction run in
// the packet run window against the exchange, the defaults of the limit flags included.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/Screenshot.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/Packets/zoExecutePacket.h"
#include "Core/Packets/zoExecutePacketDialog.h"
#include "Core/Packets/zoOrderPacketDialog.h"
#include "Core/Packets/zoOrderPacketFrame.h"
#include "Core/Packets/zoOrderPackets.h"
#include "Core/Packets/zoPacketTables.h"
#include "Core/Session/zoUlso.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

QString Cell(TRvsRecord* record, const char* column) {
  return record->Table()->Columns()->FindColumn(S(column))
             ? VarToStr(record->GetDataN(S(column))).trimmed()
             : QString();
}

QString AdminPasswordFile(const TDemoRun& run) {
  QString path = QString::fromStdString(run.Root()) + S("/admin-password");
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  file.write("admin1\n");
  return path;
}

int PageOf(TdlgOrderPacket* dialog, const char* transaction) {
  for (int i = 0; i < dialog->Packets()->count(); ++i)
    if (dialog->Frame(i)->Rules().TransName() == QLatin1String(transaction))
      return i;
  return -1;
}

// The answers of the local exchange to the transaction, by reply type, as its log has them.
int SimAnswers(TDemoRun& run, const QString& transaction, int type) {
  QFile file(QString::fromStdString(run.Sim().LogPath()));
  if (!file.open(QIODevice::ReadOnly))
    return 0;
  return int(QString::fromUtf8(file.readAll())
                 .count(S("transaction %1 -> %2\n").arg(transaction).arg(type)));
}

// Starts the window logged on as the administrator.
bool StartAsAdministrator(TDemoRun& run, ScriptedTaskDialogs& dialogs) {
  dialogs.Answer(mrCancel, S("logged on"));
  run.Start(QSize(1280, 800),
            {S("tradeterm"), S("-user"), S("MA0001"), S("-password"), u'@' + AdminPasswordFile(run),
             S("-nss"), S("-layout"), S(TT_LAYOUTS_FOLDER) + S("/Trader.xml")});
  return core_test::PumpUntil([&] { return run.Online(); }, 60000);
}

// Shows the run window and runs its entries without confirmations; the counters "Registered:"
// and "Errors:" at the end.
std::pair<QString, QString> RunWindow(TdlgExecutePacket& window) {
  std::pair<QString, QString> counters;
  QTimer::singleShot(0, [&] {
    window.findChild<QCheckBox*>(S("AskConfirmation"))->setChecked(false);
    QTest::mouseClick(window.StartStop(), Qt::LeftButton);
    EXPECT_TRUE(core_test::PumpUntil([&] { return window.Run().Finished(); }, 60000));
    counters = {window.findChild<QLabel*>(S("SuccessNum"))->text(),
                window.findChild<QLabel*>(S("ErrorsNum"))->text()};
    QTest::mouseClick(window.findChild<QPushButton*>(S("Close")), Qt::LeftButton);
  });
  window.ShowModal();
  return counters;
}

} // namespace

TEST(OrderPacketMessagesLogon, AnAdministratorSendsAPacketOfMessages) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(StartAsAdministrator(run, dialogs));
  TfmMain& core = run.Shell().Core();

  core.ActionCatalogue()->FindAction(S("AdminMsgPacket"))->Execute();
  ASSERT_TRUE(core_test::PumpUntil([] { return TdlgOrderPacket::Instance() != nullptr; }));
  TdlgOrderPacket* dialog = TdlgOrderPacket::Instance();
  const int page = PageOf(dialog, "MESSAGE_SEND");
  ASSERT_GE(page, 0);
  dialog->DisplayPage(page);
  TfrmBaseOrderPacket* frame = dialog->CurrentFrame();
  TRvsTable* packet = frame->Rules().Table();
  ASSERT_EQ(packet->Name(), S("SYS_PKT_MESSAGE_SEND"));
  for (const char* column : {"URGENCY", "USERIDTO", "FIRMIDTO", "EXCHANGE", "MESSAGE", "TOALL"})
    EXPECT_NE(packet->Columns()->FindColumn(S(column)), nullptr) << column;
  EXPECT_NE(packet->Columns()->FindColumn(kEntryStatusColumn), nullptr);

  std::vector<QString> loadErrors;
  ASSERT_EQ(frame->Rules().LoadPacket("FIRMIDTO\tUSERIDTO\tMESSAGE\n"
                                      "MB0002\t\tTo the second bank\r\n"
                                      "\tMU0004\tTo the third trader\r\n"
                                      "\t\tTo everyone\r\n"
                                      "MB7777\t\tTo nobody\r\n",
                                      S("messages.txt"), 2, FormatSettings::fromLocale(), nullptr,
                                      mktAnything, nullptr, nullptr, &loadErrors),
            irSuccess)
      << (loadErrors.empty() ? std::string() : loadErrors.front().toStdString());
  ASSERT_EQ(frame->RowCount(), 4);
  // Entries without a recipient go to all.
  std::vector<QString> toAll;
  toAll.reserve(4);
  for (int i = 0; i < packet->Records()->Count(); ++i)
    toAll.push_back(Cell(packet->Records()->Records(i), "TOALL"));
  EXPECT_EQ(toAll, (std::vector<QString>{S("N"), S("N"), S("Y"), S("N")}));
  dialog->UpdateActions();
  ASSERT_TRUE(dialog->ExecuteAllButton()->isEnabled());

  dialogs.Answer(mrOk, S("Recipient MB7777 is not known"));
  bool ran = false;
  QString success;
  QString errors;
  QTimer::singleShot(0, [&] {
    auto* window = qobject_cast<TdlgExecutePacket*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    window->findChild<QCheckBox*>(S("AskConfirmation"))->setChecked(false);
    QTest::mouseClick(window->StartStop(), Qt::LeftButton);
    ran = core_test::PumpUntil([&] { return window->Run().Finished(); }, 60000);
    success = window->findChild<QLabel*>(S("SuccessNum"))->text();
    errors = window->findChild<QLabel*>(S("ErrorsNum"))->text();
    QTest::mouseClick(window->findChild<QPushButton*>(S("Close")), Qt::LeftButton);
  });
  QTest::mouseClick(dialog->ExecuteAllButton(), Qt::LeftButton);
  EXPECT_TRUE(ran);
  EXPECT_EQ(success, S("3"));
  EXPECT_EQ(errors, S("1"));
  EXPECT_EQ(dialogs.Pending(), 0u);
  ASSERT_EQ(packet->Records()->Count(), 1);
  EXPECT_EQ(Cell(packet->Records()->Records(0), "FIRMIDTO"), S("MB7777"));
  EXPECT_EQ(Cell(packet->Records()->Records(0), kEntryStatusColumn.toLatin1().constData()), S("N"));
  EXPECT_EQ(SimAnswers(run, S("MESSAGE_SEND"), 0), 3);
  EXPECT_EQ(SimAnswers(run, S("MESSAGE_SEND"), 254), 1);
  dialog->close();
}

TEST(OrderPacketMessagesLogon, AnAdministratorSetsFirmLimitsByAPacket) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(StartAsAdministrator(run, dialogs));
  TfmMain& core = run.Shell().Core();
  TUlsoManager* ulso = core.Ulso();
  ASSERT_NE(ulso, nullptr);
  const QString name = S("SET_LIMIT1");
  TRvsTable* packet =
      EnsurePacketTable(*core.Store(), ulso->FindTransaction(name), PacketTableName(name), false);
  ASSERT_NE(packet, nullptr);
  std::unique_ptr<TOrderPacketFrameRules> rules =
      TOrderPacketFrameRules::Create(kSetLimit1PacketFrame, name, QString(), QString());
  rules->SetupGrid(packet);
  rules->SetupColumns(S("FIRMID,TAG,BANKACCID,CURRCODE,LIMIT1,LIMIT1SET,ALLOWBREACH").split(u','));
  // The firm plans 5000000.00 dollars: without leave to breach, -9000000 is refused.
  std::vector<QString> loadErrors;
  ASSERT_EQ(rules->LoadPacket("FIRMID\tTAG\tBANKACCID\tCURRCODE\tLIMIT1\tALLOWBREACH\n"
                              "MB0001\tTRAD\tMB0001BA0001\tRUB\t1000.50\t\r\n"
                              "MB0001\tTRAD\tMB0001BA0001\tUSD\t-9000000\tN\r\n",
                              S("limits.txt"), 2, FormatSettings::fromLocale(), nullptr,
                              mktAnything, nullptr, nullptr, &loadErrors),
            irSuccess)
      << (loadErrors.empty() ? std::string() : loadErrors.front().toStdString());
  ASSERT_EQ(packet->Records()->Count(), 2);
  TRvsRecord* rub = packet->Records()->Records(0);
  EXPECT_EQ(Cell(rub, "LIMIT1SET"), S("Y"));
  EXPECT_EQ(Cell(rub, "ALLOWBREACH"), S("Y"));
  std::vector<uint32_t> rows;
  rows.reserve(2);
  for (int i = 0; i < packet->Records()->Count(); ++i)
    rows.push_back(packet->Records()->Records(i)->RowID());

  dialogs.Answer(mrOk, S("breaks the limit"));
  TdlgExecutePacket window(nullptr, ulso, *rules, rows);
  const std::pair<QString, QString> counters = RunWindow(window);
  EXPECT_EQ(counters.first, S("1"));
  EXPECT_EQ(counters.second, S("1"));
  EXPECT_EQ(dialogs.Pending(), 0u);
  ASSERT_EQ(packet->Records()->Count(), 1);
  EXPECT_EQ(Cell(packet->Records()->Records(0), "CURRCODE"), S("USD"));
  EXPECT_EQ(SimAnswers(run, name, 0), 1);
  EXPECT_EQ(SimAnswers(run, name, 254), 1);
}
