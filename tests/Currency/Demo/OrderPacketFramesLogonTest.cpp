// The edition's packet page through the terminal logged on to the local exchange: the order
// page of the real main window's packet window reads a file whose broker references carry
// the client codes, splits them into CLIENTCODE and BROKERREF, and the packet run enters the
// orders with the split values, which the exchange's orders table then shows.

#include "tests/Currency/Demo/PacketSteps.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/Packets/zoExecutePacketDialog.h"
#include "Core/Packets/zoOrderPacketDialog.h"
#include "Currency/fqOrderPacketFrame.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

QString Cell(TRvsRecord* row, const char* name) {
  return VarToStr(row->GetDataN(S(name))).trimmed();
}

// The exchange's orders of that client and reference.
int Orders(TfmMain& core, const char* client, const char* reference) {
  TRvsTable* orders = core.Store()->Tables()->FindTable(S("ORDERS"));
  int count = 0;
  for (int i = 0; orders && i < orders->Records()->Count(); ++i) {
    TRvsRecord* row = orders->Records()->Records(i);
    if (Cell(row, "CLIENTCODE") == S(client) && Cell(row, "BROKERREF") == S(reference))
      ++count;
  }
  return count;
}

} // namespace

TEST(OrderPacketFramesLogon, ClientCodesInBrokerReferencesReachTheExchangeSplit) {
  TDemoRun run;
  ScriptedTaskDialogs dialogs;
  ASSERT_TRUE(run.StartOnline(dialogs));
  TfmMain& core = run.Shell().Core();
  TfrmBaseOrderPacket* frame = OpenPacketPage(core, "ORDER");
  ASSERT_NE(frame, nullptr);
  TdlgOrderPacket* dialog = frame->ParentDialog();
  // Every kind of the edition's packet window is a page of the edition's own rules.
  for (int i = 0; i < dialog->Packets()->count(); ++i)
    if (dialog->Frame(i)->Rules().TransName() != u"MESSAGE_SEND" &&
        dialog->Frame(i)->Rules().TransName() != u"SET_LIMIT1")
      EXPECT_NE(dynamic_cast<TCurrencyOrderPacketRules*>(&dialog->Frame(i)->Rules()), nullptr)
          << dialog->Frame(i)->Rules().TransName().toStdString();
  TRvsTable* packet = frame->Rules().Table();
  ASSERT_NE(packet, nullptr);

  const QByteArray file =
      "SECBOARD\tSECCODE\tBUYSELL\tMKTLIMIT\tSPLITFLAG\tPRICEYIELDENTERTYPE\tPRICE\tQUANTITY\t"
      "BROKERREF\n"
      "CETS\tUSD000UTSTOM\tB\tL\tS\tP\t90.11\t1\tCLIENT01/SPLIT1\r\n"
      "CETS\tUSD000UTSTOM\tB\tL\tS\tP\t90.12\t1\tCLIENT02\r\n";
  std::vector<QString> errors;
  EXPECT_EQ(frame->Rules().LoadPacket(file, S("clients.txt"), 2, FormatSettings::fromLocale(),
                                      nullptr, mktAnything, nullptr, nullptr, &errors),
            irSuccess);
  for (const QString& error : errors)
    ADD_FAILURE() << error.toStdString();
  ASSERT_EQ(frame->RowCount(), 2);
  EXPECT_EQ(Cell(packet->Records()->Records(0), "CLIENTCODE"), S("CLIENT01"));
  EXPECT_EQ(Cell(packet->Records()->Records(0), "BROKERREF"), S("SPLIT1"));
  EXPECT_EQ(Cell(packet->Records()->Records(1), "CLIENTCODE"), S("CLIENT02"));
  EXPECT_TRUE(packet->Records()->Records(1)->GetIsNullN(S("BROKERREF")));
  const int before = Orders(core, "CLIENT01", "SPLIT1") + Orders(core, "CLIENT02", "");
  EXPECT_TRUE(RunWholePacket(
      dialog, [](TdlgExecutePacket& window) { EXPECT_EQ(window.Run().Entered(), 2); }));
  EXPECT_EQ(packet->Records()->Count(), 0);
  EXPECT_TRUE(core_test::PumpUntil(
      [&] {
        return Orders(core, "CLIENT01", "SPLIT1") + Orders(core, "CLIENT02", "") == before + 2;
      },
      30000))
      << Orders(core, "CLIENT01", "SPLIT1") << " " << Orders(core, "CLIENT02", "");
  dialog->close();
}
