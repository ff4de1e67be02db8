// The data grid's text for files and copies: the grid exporter writes the cells as shown in
// Windows-1251 bytes, and a copy of all rows steps its progress indicator once per record.

#include "Libs/Win1251.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTableStream.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "tests/support/FakeUiServices.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

QString U(const char16_t* text) {
  return QString::fromUtf16(text);
}

struct TCountingProgress : IProgressIndicator {
  void Start(const QString& text, int count, int mode) override {
    started = text;
    total = count;
    (void)mode;
  }
  void Step() override { ++steps; }
  void Finish() override { ++finished; }
  QString started;
  int total = -1;
  int steps = 0;
  int finished = 0;
};

struct GridTextFixture : ::testing::Test {
  tt_test::TFakeTextMeasurer measurer;
  TRvsTable table{QStringLiteral("CLIENTS")};
  TCustomRvsGrid grid;

  GridTextFixture() {
    table.Columns()->Add(QStringLiteral("ID"), dtInteger);
    table.Columns()->Add(QStringLiteral("NAME"), dtWideString)->SetLength(40);
    table.SetPrimaryKey(QStringLiteral("ID"));
    table.Insert({1, U(u"Иванов, И.")});
    table.Insert({2, U(u"Пётр €")});
    grid.SetTextMeasurer(&measurer);
    grid.SetView(table.Select(QStringLiteral("ID")));
    // The shown text differs from the stored one.
    grid.OnGetText = [](void* /*sender*/, TRvsGridColumn* column, TRvsRecord* /*row*/,
                        QString& text) {
      if (column->Mapping() == QLatin1String("ID"))
        text = QStringLiteral("#") + text;
    };
  }
  ~GridTextFixture() override { grid.SetView(nullptr); }
};

TEST_F(GridTextFixture, ExporterWritesTheShownTextsInWindows1251) {
  TStringList fields;
  fields.Add(QStringLiteral("ID"));
  fields.Add(QStringLiteral("NAME"));
  auto exporter = TRvsExporter::Create<TRvsGridTextExporter>(grid.View(), &fields);
  exporter->Grid = &grid;
  exporter->Delimiter = u'\t';
  QByteArray bytes;
  QBuffer buffer(&bytes);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
  exporter->SaveToStream(buffer);
  buffer.close();
  // One byte per Cyrillic letter; the euro sign, which the code page holds, too.
  EXPECT_TRUE(bytes.contains("\t"));
  EXPECT_TRUE(bytes.contains(QByteArray("\xC8\xE2\xE0\xED\xEE\xE2", 6)));
  const QString text = QString::fromStdU16String(
      Win1251::Decode(std::string_view(bytes.constData(), size_t(bytes.size()))));
  EXPECT_TRUE(text.contains(U(u"#1\t\"Иванов, И.\"\r\n")) ||
              text.contains(U(u"#1\tИванов, И.\r\n")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(U(u"#2\tПётр €\r\n"))) << text.toStdString();
}

TEST_F(GridTextFixture, CopyOfAllRowsStepsTheProgressOncePerRecord) {
  TCountingProgress progress;
  grid.ProgressIndicator = &progress;
  const QString text = grid.CopyText(false, true);
  EXPECT_TRUE(text.contains(U(u"#2\tПётр €\r\n"))) << text.toStdString();
  EXPECT_EQ(progress.total, 2);
  EXPECT_EQ(progress.steps, 2);
  EXPECT_EQ(progress.finished, 1);
  EXPECT_FALSE(progress.started.isEmpty());
  // A copy of one cell shows no progress.
  grid.MoveFocusTo({1, 0}, false, 0);
  EXPECT_EQ(grid.CopyText(false, false), U(u"Иванов, И."));
  EXPECT_EQ(progress.steps, 2);
}

} // namespace
