// The transfer information dialog of a transfer row: the row's TRANINFO, or the line that
// says there is none, read-only; Escape in the text closes it.

#include "Currency/zoTransferInfoDialog.h"

#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/support/FixtureTables.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

TEST(TransferInfo, TheRowsTextOrTheEmptyLine) {
  TRvsStore store{S("IFACE")};
  TFixtureTable transfers{store, "SECTRANSFERS"};
  transfers.Column("ORDERNO", dtInteger).Chars("TRANINFO", 200).Key("ORDERNO");
  transfers.Row({int32_t(1), ""}).Row({int32_t(2), "Moved to cover the margin call"});
  TRvsTable* table = store.Tables()->FindTable(S("SECTRANSFERS"));
  ASSERT_NE(table, nullptr);
  const struct {
    int row;
    const char* shown;
  } cases[] = {{0, "< No additional information specified >"},
               {1, "Moved to cover the margin call"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    QString shown;
    bool readOnly = false;
    // The shown dialog closes by Escape in the memo, with the cancel result.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<TdlgTransferInfo*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle(), S("Transfer Information"));
      shown = dialog->Info->toPlainText();
      readOnly = dialog->Info->isReadOnly();
      dialog->Info->setFocus();
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(dialog->Info, &escape);
    });
    ShowTransferInfo(nullptr, table->Records()->Records(c.row));
    EXPECT_EQ(shown, S(c.shown));
    EXPECT_TRUE(readOnly);
  }
}

} // namespace
