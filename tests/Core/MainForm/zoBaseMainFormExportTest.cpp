// The export of a table window to a file, end to end: the catalogue's save dialog, the real
// exporters writing into a temporary folder, and the files read back (the text importer for
// delimited text, the dBase header's field descriptors, the layout file of the older
// terminal's formats).

#include "Core/MainForm/zoBaseMainFormExport.h"

#include "Base/JdqExport.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsImport.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Evaluator/ExpressionLibraries.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Both tables share one field list, and "Trades" has no entry, so the fixture's default action
// code finds no layout. TWICE is a formula rather than a column: quantities 5 and 7 give 10 and
// 14.
const char kLayouts[] = R"xml(<?xml version="1.0" encoding="windows-1251"?>
<Compatibility>
  <Types><Type Version="1.0" Name="N" Length="10" Decimals="0"/></Types>
  <Tables>
    <Table Name="Orders" Version="1.0" Count="2" Fields="OrderFields"/>
    <Table Name="OrderBook" Version="1.0" Count="2" Fields="OrderFields"/>
  </Tables>
  <Fields Name="OrderFields">
    <Field Name="ORDER_NO" Type="N" Expression="ORDERNO" Length="8"/>
    <Field Name="TWICE" Type="N" Expression="QTY * 2" Length="8"/>
  </Fields>
</Compatibility>
)xml";

// The save dialog: records the filter it was shown and answers from the test.
struct TSaveDialog : ITableExportHost {
  // The file name and the index are both input and output: the proposals are recorded before
  // anything is overwritten, so a cancelled dialog leaves its trace in the lists and the caller's
  // values as they were.
  bool RunSaveDialog(const QString& title, const QString& filter, QString& fileName,
                     int& filterIndex) override {
    Titles << title;
    Filters << filter;
    ShownIndexes.push_back(filterIndex);
    ProposedNames << fileName;
    if (!Accept)
      return false;
    fileName = Folder + u'/' + Name;
    filterIndex = Index;
    return true;
  }
  bool Accept = true;
  QString Folder;
  QString Name = QStringLiteral("out.dat");
  int Index = efCsv;
  QStringList Titles, Filters, ProposedNames;
  std::vector<int> ShownIndexes;
};

// A file that is missing or cannot be opened reads as empty, so the caller's check on the content
// fails instead of the read.
QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The field names of a dBase III file's descriptors.
std::vector<std::string> DbfFieldNames(const QByteArray& bytes) {
  std::vector<std::string> names;
  // Anything shorter than the fixed 32-byte start of the header yields no names, which keeps the
  // reads of bytes 8 and 9 inside the data.
  if (bytes.size() < 32)
    return names;
  // The header size is stored low byte first. The casts prevent sign extension: four fields make
  // 32 + 4 * 32 + 1 = 161 bytes, and 161 held in a signed char would read as -95.
  const int headerSize = uint8_t(bytes[8]) | (uint8_t(bytes[9]) << 8);
  // Descriptors are 32 bytes each and end at a carriage return. With a 161-byte header the loop
  // stops at 32, 64, 96 and 128, and 160 fails the bound. A name is padded with zeros to 11 bytes,
  // hence the bounded length.
  for (int at = 32; at + 32 <= headerSize && bytes[at] != '\r'; at += 32)
    names.emplace_back(bytes.constData() + at, strnlen(bytes.constData() + at, 11));
  return names;
}

class BaseMainFormExportTest : public ::testing::Test {
 protected:
  // Writes the layouts to disk and points the exporter's settings at them, then builds a table of
  // two rows and a source describing its window. A failed assertion here ends the set-up, and the
  // test body does not run.
  void SetUp() override {
    RegisterStandardExpressionLibraries();
    ASSERT_TRUE(fDir.isValid());
    const QString path = fDir.filePath(QStringLiteral("compatibility.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kLayouts);
    // Closing flushes the buffered text, so whoever opens the path next finds the whole document.
    file.close();
    SetCompatibilityFileName(path);
    fDialog.Folder = fDir.path();

    fTable.Columns()->Add(QStringLiteral("ORDERNO"), dtInteger);
    fTable.Columns()->Add(QStringLiteral("FIRMID"), dtString)->SetLength(12);
    fTable.Columns()->Add(QStringLiteral("FIRMNAME"), dtString)->SetLength(20);
    fTable.Columns()->Add(QStringLiteral("QTY"), dtInteger);
    // Values follow the order in which the columns were added.
    fTable.Insert({101, QStringLiteral("MC0001"), QStringLiteral("First firm"), 5});
    fTable.Insert({102, QStringLiteral("MC0002"), QStringLiteral("Second firm"), 7});

    fSource.View = fTable.DefaultView();
    fSource.ActionCode = QStringLiteral("Trades");
    // The colon and the slash are there to be replaced: the proposed file name must come out as
    // "Orders- today-all".
    fSource.Caption = QStringLiteral("Orders: today/all");
    // The firm column of the window is a reference: FIRMID is its key, FIRMNAME its text.
    fSource.WindowColumns = {{QStringLiteral("ORDERNO"), {}},
                             {QStringLiteral("FIRMNAME"), QStringLiteral("FIRMID")},
                             {QStringLiteral("QTY"), {}}};
    // Has to equal the Version of the tables in the layout file.
    fSettings.JdqCompatibility = QStringLiteral("1.0");
    fSettings.ListSeparator = u',';
  }
  // The layout path is set through a free function and outlives the fixture, while the folder it
  // points into is removed with fDir; clearing it keeps the next test from inheriting a dead path.
  void TearDown() override { SetCompatibilityFileName(QString()); }

  // Every export within a test goes to this one path unless the name is changed, so a result has
  // to be read before the next export replaces it.
  QString OutPath() const { return fDir.filePath(fDialog.Name); }

  // Must stay declared before fCursorScope, whose initializer assigns it. Declared after, its own
  // nullptr initializer would run later and wipe the pointer.
  tt_test::TFakeCursorService* fCursors = nullptr;
  tt_test::ServiceScope<ICursorService> fCursorScope{SetCursorService,
                                                     fCursors = new tt_test::TFakeCursorService};
  QTemporaryDir fDir;
  TSaveDialog fDialog;
  TBaseMainFormActions fCatalogue;
  TRvsTable fTable{QStringLiteral("ORDERS")};
  TExportSource fSource;
  TExportSettings fSettings;
};

} // namespace

TEST_F(BaseMainFormExportTest, OlderTerminalFormatsNeedALayout) {
  const TMainFormSaveDialog* dialog = fCatalogue.FindSaveDialog(QStringLiteral("ExportDialog"));
  ASSERT_NE(dialog, nullptr);
  TTableExport exporter(fDialog, *dialog);
  const QString full = exporter.Filter();
  // Each entry is a description and a mask joined by a bar, with another bar between entries:
  // seven entries give 7 + 6 = 13.
  EXPECT_EQ(full.count(u'|'), 13);

  // No layout for "Trades": five formats, and the file name is safe for a file system.
  exporter.SetFilterIndex(7);
  fDialog.Accept = false;
  EXPECT_FALSE(exporter.Execute(fSource, fSettings));
  ASSERT_EQ(fDialog.Filters.size(), 1);
  // Five entries: 5 + 4 = 9 bars.
  EXPECT_EQ(fDialog.Filters[0].count(u'|'), 9);
  EXPECT_TRUE(fDialog.Filters[0].endsWith(QStringLiteral("(*.xls)|*.xls")));
  EXPECT_EQ(fDialog.ProposedNames[0], QStringLiteral("Orders- today-all"));
  EXPECT_EQ(fDialog.Titles[0], QStringLiteral("Save"));
  // After a cancel the dialog again lists seven, at the index it had.
  EXPECT_EQ(exporter.Filter(), full);
  EXPECT_EQ(exporter.FilterIndex(), 7);

  // With a layout: all seven.
  fSource.ActionCode = QStringLiteral("Orders");
  // Accept is still false, so this false result means a cancel, not a refused format; what matters
  // is the filter that was recorded.
  EXPECT_FALSE(exporter.Execute(fSource, fSettings));
  EXPECT_EQ(fDialog.Filters[1], full);
  EXPECT_EQ(fDialog.ShownIndexes[1], 7);
}

TEST_F(BaseMainFormExportTest, CsvTakesTheListSeparatorAndTheWindowsColumns) {
  const TMainFormSaveDialog* dialog = fCatalogue.FindSaveDialog(QStringLiteral("ExportDialog"));
  TTableExport exporter(fDialog, *dialog);
  fSettings.ListSeparator = u';';
  fSettings.FieldsFromWindow = true;
  // Both mode puts the key field directly before the text field, at the place of the single window
  // column.
  fSettings.ReferenceKeyMode = kmBoth;
  fDialog.Index = efCsv;
  ASSERT_TRUE(exporter.Execute(fSource, fSettings));
  const QByteArray text = ReadFile(OutPath());
  EXPECT_TRUE(text.startsWith("ORDERNO;FIRMID;FIRMNAME;QTY\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("101;MC0001;First firm;5")) << text.toStdString();
  // An accepted dialog's choice is kept as the exporter's index.
  EXPECT_EQ(exporter.FilterIndex(), efCsv);
  // The hourglass while writing, then the cursor of before.
  EXPECT_EQ(fCursors->History().front(), crHourGlass);
  EXPECT_EQ(fCursors->ScreenCursor(), crDefault);

  // Tab-separated text reads back through the engine's importer into the same columns.
  fDialog.Index = efText;
  ASSERT_TRUE(exporter.Execute(fSource, fSettings));
  TRvsTable target(QStringLiteral("ORDERS"));
  target.Columns()->Add(QStringLiteral("ORDERNO"), dtInteger);
  target.Columns()->Add(QStringLiteral("FIRMID"), dtString)->SetLength(12);
  target.Columns()->Add(QStringLiteral("FIRMNAME"), dtString)->SetLength(20);
  target.Columns()->Add(QStringLiteral("QTY"), dtInteger);
  TRvsTextImporter importer(&target);
  importer.FormatSettings.ListSeparator = fSettings.ListSeparator;
  EXPECT_EQ(importer.LoadFromFile(OutPath()), irSuccess);
  // Two and not three: the header line must not turn into a record. Stopping here also protects
  // the access to item 1 below.
  ASSERT_EQ(target.Records()->Count(), 2);
  auto* second = static_cast<TRvsRecord*>(target.Records()->GetItem(1));
  EXPECT_EQ(VarToStr(second->GetDataN(QStringLiteral("FIRMID"))), QStringLiteral("MC0002"));
  EXPECT_EQ(VarToStr(second->GetDataN(QStringLiteral("FIRMNAME"))), QStringLiteral("Second firm"));
  EXPECT_EQ(VarToStr(second->GetDataN(QStringLiteral("QTY"))), QStringLiteral("7"));

  // Name mode: the reference gives its own field only.
  fSettings.ReferenceKeyMode = kmName;
  fDialog.Index = efText;
  ASSERT_TRUE(exporter.Execute(fSource, fSettings));
  EXPECT_TRUE(ReadFile(OutPath()).startsWith("ORDERNO\tFIRMNAME\tQTY\n"));
}

TEST_F(BaseMainFormExportTest, DbfExportsTheKeyFieldOnly) {
  const TMainFormSaveDialog* dialog = fCatalogue.FindSaveDialog(QStringLiteral("ExportDialog"));
  TTableExport exporter(fDialog, *dialog);
  fSettings.FieldsFromWindow = true;
  fSettings.ReferenceKeyMode = kmBoth;
  fDialog.Index = efDbf;
  ASSERT_TRUE(exporter.Execute(fSource, fSettings));
  // Both mode was asked for, yet FIRMNAME is absent: for dBase a reference column is reduced to
  // its key.
  EXPECT_EQ(DbfFieldNames(ReadFile(OutPath())),
            (std::vector<std::string>{"ORDERNO", "FIRMID", "QTY"}));
  // Without the window's columns every column of the table goes.
  fSettings.FieldsFromWindow = false;
  ASSERT_TRUE(exporter.Execute(fSource, fSettings));
  EXPECT_EQ(DbfFieldNames(ReadFile(OutPath())),
            (std::vector<std::string>{"ORDERNO", "FIRMID", "FIRMNAME", "QTY"}));
}

TEST_F(BaseMainFormExportTest, XmlAndExcelFiles) {
  const TMainFormSaveDialog* dialog = fCatalogue.FindSaveDialog(QStringLiteral("ExportDialog"));
  TTableExport exporter(fDialog, *dialog);
  fDialog.Index = efXml;
  ASSERT_TRUE(exporter.Execute(fSource, fSettings));
  const QByteArray xml = ReadFile(OutPath());
  EXPECT_TRUE(xml.contains("<FIRMNAME>Second firm</FIRMNAME>")) << xml.toStdString();
  fDialog.Index = efExcel;
  ASSERT_TRUE(exporter.Execute(fSource, fSettings));
  const QByteArray xls = ReadFile(OutPath());
  // A BIFF stream opens with its BOF record.
  ASSERT_GE(xls.size(), 4);
  // The identifier is stored low byte first, so the file starts with 09 08. A stream wrapped in a
  // compound document would start with D0 CF instead.
  EXPECT_EQ(uint8_t(xls[0]) | (uint8_t(xls[1]) << 8), 0x0809);
}

TEST_F(BaseMainFormExportTest, OrderBookOutsideZModeRefusesTheOlderFormats) {
  const TMainFormSaveDialog* dialog = fCatalogue.FindSaveDialog(QStringLiteral("ExportDialog"));
  TTableExport exporter(fDialog, *dialog);
  fSource.ActionCode = QStringLiteral("OrderBook");
  fSource.OrderBookZMode = false;
  fDialog.Index = efJdqText;
  {
    tt_test::ScriptedTaskDialogs dialogs;
    dialogs.Answer(mrClose, QStringLiteral("switch table to \"classic\" display mode"));
    EXPECT_FALSE(exporter.Execute(fSource, fSettings));
    // The refusal has to come before the output file is created, not merely before it is filled.
    EXPECT_FALSE(QFile::exists(OutPath()));
  }
  // In Z-Mode the layout's fields are written, a formula among them.
  fSource.OrderBookZMode = true;
  ASSERT_TRUE(exporter.Execute(fSource, fSettings));
  const QByteArray text = ReadFile(OutPath());
  EXPECT_TRUE(text.contains("101")) << text.toStdString();
  // Only the formula can produce this: 7 * 2 for the second row, as no column holds 14.
  EXPECT_TRUE(text.contains("14")) << text.toStdString();
  EXPECT_FALSE(text.contains("First firm"));
  fDialog.Index = efJdqDbf;
  ASSERT_TRUE(exporter.Execute(fSource, fSettings));
  // The names come from the layout, so ORDER_NO stands where the table's column is ORDERNO.
  EXPECT_EQ(DbfFieldNames(ReadFile(OutPath())), (std::vector<std::string>{"ORDER_NO", "TWICE"}));
}

TEST_F(BaseMainFormExportTest, AnOlderFormatWithoutALayoutIsRefused) {
  const TMainFormSaveDialog* dialog = fCatalogue.FindSaveDialog(QStringLiteral("ExportDialog"));
  TTableExport exporter(fDialog, *dialog);
  // A dialog that answers an entry beyond the five it was shown.
  fDialog.Index = efJdqDbf;
  tt_test::ScriptedTaskDialogs dialogs;
  // The message names the table, "ORDERS", and not the action code "Trades" whose layout was
  // looked for.
  dialogs.Answer(mrClose,
                 QStringLiteral("No Jdq-compatible export definition found for \"ORDERS\"."));
  EXPECT_FALSE(exporter.Execute(fSource, fSettings));
  EXPECT_FALSE(QFile::exists(OutPath()));
}
