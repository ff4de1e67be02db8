#pragma once
// The market makers' statistics on the local exchange: the exchange administrator logged on
// (the statistics are not a trader's), the statistics window opened from its menu entry. In
// the default layout the market maker MB0002's USD/RUB row breaches and keeps its obligations
// in turns of five seconds; in the breach-time layout the exchange flags its breach.

#include "tests/Currency/Demo/DemoMenus.h"
#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Core/Signals/zoSignals.h"
#include "Currency/zoMMStatsModule.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QAction>
#include <QFile>

#include <gtest/gtest.h>

namespace tt_test {

class TMMStatsDemo {
 public:
  // `layout` names the interface and market files of the data folder ("mmstats", or
  // "mmstats-classic" for the breach-time layout); `rows` is how many rows its market holds.
  explicit TMMStatsDemo(const std::string& layout = "mmstats", int rows = 3)
      : fRun({"interface-add " + ExchangeSim::DataDir() + "/" + layout + ".iface",
              "market-add " + ExchangeSim::DataDir() + "/" + layout + ".market"}),
        fRows(rows) {}

  // Logs on as the administrator with the trader's desktop and opens the statistics window.
  ::testing::AssertionResult Start(ScriptedTaskDialogs& dialogs, QSize size = QSize(1280, 800)) {
    dialogs.Answer(mrCancel, QStringLiteral("logged on"));
    fRun.Start(size,
               {QStringLiteral("tradeterm"), QStringLiteral("-user"), QStringLiteral("MA0001"),
                QStringLiteral("-password"), u'@' + AdminPasswordFile(), QStringLiteral("-nss"),
                QStringLiteral("-layout"), QStringLiteral(TT_LAYOUTS_FOLDER "/Trader.xml")});
    if (!core_test::PumpUntil([&] { return fRun.Online(); }, TDemoRun::kLogonMs))
      return ::testing::AssertionFailure() << "not online";
    QAction* entry = CatalogueMenuEntry(fRun.Shell().View(), QStringLiteral("MMStats"));
    if (!entry)
      return ::testing::AssertionFailure() << "no menu entry of the statistics";
    entry->trigger();
    if (!core_test::PumpUntil([&] { return Window() && Rows() == fRows; }, 20000))
      return ::testing::AssertionFailure() << "the statistics window shows no rows";
    return ::testing::AssertionSuccess();
  }

  TfmMain& Core() { return fRun.Shell().Core(); }
  TmdlMMStats* Module() { return Core().MMStatsModule(); }
  TfrBaseBrowse* Window() { return BrowseWindow(Core(), QStringLiteral("MMStats")); }
  // The desktop frame of the statistics window.
  TZOFrame* Frame() {
    TMDIBoard* board = Core().MDIManager()->ActiveBoard();
    for (int i = 0; board && i < board->Count(); ++i)
      for (int j = 0; j < board->Item(i)->Count(); ++j)
        if (auto* frame = dynamic_cast<TZOFrame*>(board->Item(i)->Item(j));
            frame && frame->Window() == Window())
          return frame;
    return nullptr;
  }
  TRvsTable* Table() { return Core().MainStore()->FindTable(QStringLiteral("MM_STATS")); }
  int Rows() {
    TRvsTable* table = Table();
    return table ? table->Records()->Count() : 0;
  }
  // The market maker's USD/RUB row.
  TRvsRecord* QuotedRow() {
    TRvsTable* table = Table();
    for (int i = 0; table && i < table->Records()->Count(); ++i) {
      TRvsRecord* row = table->Records()->Records(i);
      if (row->Format(QStringLiteral("SECCODE")) == u"USD000UTSTOM")
        return row;
    }
    return nullptr;
  }
  bool Breached() {
    TRvsRecord* row = QuotedRow();
    const Variant value = row ? row->GetDataN(QStringLiteral("SECBREACHED")) : Variant();
    return !value.IsNull() && !value.IsEmpty() && value.AsBoolean();
  }
  // The rows the statistics' signal counts now.
  int Signalled() {
    TSignalManager* manager = Core().SignalManager();
    TSignalItem* item = manager ? manager->Item(Module()->MMStats()) : nullptr;
    return item ? item->CurrentActive.Count() : -1;
  }

  TDemoRun& Run() { return fRun; }

 private:
  QString AdminPasswordFile() {
    QString path = QString::fromStdString(fRun.Root()) + QStringLiteral("/admin-password");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
      file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
      file.write("admin1\n");
    }
    return path;
  }

  TDemoRun fRun;
  int fRows;
};

} // namespace tt_test
