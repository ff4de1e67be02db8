// The message packet through the terminal logged on as the market's administrator: the
// administrator's message-packet command opens the packet window on the messages page, whose
// table has the message transaction's fields; four messages loaded from a file (to a firm, to
// a user, to all, to an unknown firm) are sent by the packet run, the exchange takes three and
// refuses the fourth with its own text, which stays in the packet marked "N".

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/Screenshot.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/Packets/zoExecutePacket.h"
#include "Core/Packets/zoExecutePacketDialog.h"
#include "Core/Packets/zoOrderPacketDialog.h"
#include "Core/Packets/zoOrderPacketFrame.h"
#include "Core/Packets/zoPacketTables.h"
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

} // namespace

TEST(OrderPacketMessagesLogon, AnAdministratorSendsAPacketOfMessages) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, S("logged on"));
  TCurrencyShell& shell =
      run.Start(QSize(1280, 800), {S("tradeterm"), S("-user"), S("MA0001"), S("-password"),
                                   u'@' + AdminPasswordFile(run), S("-nss"), S("-layout"),
                                   S(TT_LAYOUTS_FOLDER) + S("/Trader.xml")});
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, 60000));
  TfmMain& core = shell.Core();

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
