/*
 * Runs the text, XML, dBase and Excel exporters over small tables, compares the exact bytes and
 * has outside programs read the files back. Most tests take one path: a table is filled, Pinned
 * creates an exporter on its default view, and Save collects the output in memory. The exporter is
 * declared after its table and so is destroyed before it. Later tests replace the expected bytes
 * with the results of FormatDateTime and FloatToStrF, or swap the memory buffer for a device that
 * refuses writes.
 */
#include "ExportFixture.h"

#include "Platform/Rtl/Format.h"
#include "libraries/Rvs/Source/Data/RvsExport.h"
#include "libraries/Rvs/Source/Data/RvsTableStream.h"
#include "tests/support/ErrorText.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace export_test;
using tt_test::ErrorText;

namespace {

// Fixes the settings only when T is exactly the text or Excel exporter; a class derived from one
// does not match, so a test that uses one sets what it needs itself. The branches are constexpr,
// so the other exporters need not have these members.
template <class T> std::unique_ptr<T> Pinned(TRvsView* view, const TStringList* fields = nullptr) {
  auto exporter = TRvsExporter::Create<T>(view, fields);
  if constexpr (std::is_same_v<T, TRvsTextExporter> || std::is_same_v<T, TRvsExcelExporter>)
    PinSettings(exporter->FormatSettings);
  if constexpr (std::is_same_v<T, TRvsTextExporter>)
    exporter->Delimiter = u'\t';
  return exporter;
}

// Passes the row range straight through; -1 for both bounds gives the whole view. The returned
// array keeps the bytes alive after the buffer is gone.
QByteArray Save(TRvsExporter& exporter, int first = -1, int last = -1) {
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  exporter.SaveToStream(buffer, first, last);
  return buffer.data();
}

QByteArray Cp1251(const char* utf8) {
  return StringToWin1251(QString::fromUtf8(utf8));
}

// A custom value whose text has markup and a control byte in it.
class TCustomValue : public IInterface {};
class TCustomText : public IRvsCustomData {
 public:
  // The value is ignored, so each cell gives the same text. The hex escape stops at the quote
  // mark, which leaves one byte of value 1 between the tag-like part and "z".
  QString FormatValue(IInterface*) override { return QStringLiteral("<a&b>\x01\"z\""); }
};

// Keeps the calls as one flat list of strings, so a single comparison checks their order, number
// and arguments.
class TProgressLog : public IProgressIndicator {
 public:
  std::vector<std::string> calls;
  void Start(const QString& text, int total, int mode) override {
    calls.push_back("start " + text.toStdString() + " " + std::to_string(total) + " " +
                    std::to_string(mode));
  }
  void Step() override { calls.emplace_back("step"); }
  void Finish() override { calls.emplace_back("finish"); }
};

} // namespace

TEST(RvsExportTest, TextBytesHeaderLfRecordsCrLfQuotedValues) {
  auto table = MakeSampleTable();
  auto exporter = Pinned<TRvsTextExporter>(table->DefaultView());
  EXPECT_EQ(exporter->Columns().Count(), 10);
  // The quote marks inside a value are doubled and the value is enclosed. The CR LF inside the
  // third row's NAME comes out as a lone LF, so counting CR LF in the output counts records.
  const QByteArray expected =
      "ID\tNAME\tFLAG\tQTY\tPRICE\tAMOUNT\tEXACT\tWHEN\tDAY\tAT\n"
      "1\tPlain\tY\t9223372036854775807\t1.50\t12.34\t1.2345\t31.01.2024 12:30:15\t29.02.2024"
      "\t09:05:00\r\n" +
      Cp1251(
          "2\t\"Кириллица \"\"q\"\"\"\tN\t-9223372036854775808\t-0.25\t-0.01\t-0.5000\t31.12.2024"
          "\t01.01.1999\t23:59:59\r\n") +
      "3\t\"a\tb\nc\"\t\t\t\t\t\t\t\t\r\n";
  const QByteArray text = Save(*exporter);
  EXPECT_EQ(text, expected) << text.toHex().constData() << "\n" << expected.toHex().constData();

  // A sub-range, and a first row past the end, which becomes the last row.
  EXPECT_EQ(Save(*exporter, 0, 0).count("\r\n"), 1);
  // Ten cells need nine delimiters: one follows the ID and the other eight follow NAME, as the
  // last eight cells are null. Only the third row ends like this.
  EXPECT_TRUE(Save(*exporter, 7, -1).endsWith("\t\t\t\t\t\t\t\t\r\n"));
  EXPECT_EQ(Save(*exporter, 7, -1).count("\r\n"), 1);

  // No header without eoColumnNames; an empty view writes only the header.
  exporter->Options = {};
  EXPECT_TRUE(Save(*exporter).startsWith("1\tPlain"));
  auto empty = MakeSampleTable(false);
  EXPECT_EQ(Save(*Pinned<TRvsTextExporter>(empty->DefaultView())),
            "ID\tNAME\tFLAG\tQTY\tPRICE\tAMOUNT\tEXACT\tWHEN\tDAY\tAT\n");
}

TEST(RvsExportTest, ColumnChoiceCaptionsAndSuffix) {
  auto table = MakeSampleTable();
  TRvsView* view = table->DefaultView();
  TStringList fields;
  // One entry for each rule of the list: spaces around a name are trimmed, a blank line is
  // skipped, a line that starts with a semicolon is ignored, case does not matter and a repeated
  // name counts once. That leaves PRICE and NAME, in the order of the list and not of the table.
  fields.SetText(QStringLiteral("  PRICE \n\n;ID\nname\nPRICE\n"));
  auto chosen = Pinned<TRvsTextExporter>(view, &fields);
  ASSERT_EQ(chosen->Columns().Count(), 2);
  EXPECT_EQ(chosen->Columns()[0]->Name(), QStringLiteral("PRICE"));
  EXPECT_EQ(chosen->Columns()[1]->Name(), QStringLiteral("NAME"));

  fields.Add(QStringLiteral("MISSING"));
  // A name that matches no column raises while the exporter is being created, before a byte is
  // written.
  EXPECT_EQ(ErrorText([&] { Pinned<TRvsTextExporter>(view, &fields); }),
            "Hey, developer, no MISSING column found");

  // Invisible and excluded columns stay out; the rest keep their table order.
  table->Columns()->GetName(QStringLiteral("QTY"))->SetVisibility(viNothing);
  TStringList exclude;
  exclude.Add(QStringLiteral("price"));
  TStringList captions;
  captions.Add(QStringLiteral("ID=Number"));
  auto mapped = TRvsExporter::Create<TRvsTextExporter>(view, nullptr, &exclude, &captions);
  mapped->Delimiter = u';';
  // Ten columns less the invisible QTY and the excluded PRICE, which was given in lower case.
  ASSERT_EQ(mapped->Columns().Count(), 8);
  mapped->SetPrettyNames(true);
  // Set after the exporter exists and still found in the header, so labels are read when saving.
  // The label holds the delimiter chosen above and is therefore quoted, while the caption mapping
  // wins for ID.
  table->Columns()->GetName(QStringLiteral("NAME"))->SetDisplayLabel(QStringLiteral("Name; full"));
  const QByteArray header = Save(*mapped).split('\n').first();
  EXPECT_EQ(header, "Number;\"Name; full\";FLAG;AMOUNT;EXACT;WHEN;DAY;AT");
}

TEST(RvsExportTest, ProgressAndAcceptRecord) {
  class TOddRows : public TRvsTextExporter {
   public:
    TOddRows(TRvsView* view, const TStringList* captions) : TRvsTextExporter(view, captions) {}
    // The remainder turns into a bool: IDs 1 and 3 give 1 and are kept, ID 2 gives 0 and is left
    // out.
    bool AcceptRecord(TRvsRecord* row) override { return row->GetDataN("ID").AsInteger() % 2; }
  };
  auto table = MakeSampleTable();
  auto exporter = TRvsExporter::Create<TOddRows>(table->DefaultView());
  // Without options there is no header, so the text starts with the first record. The delimiter is
  // set by hand because this exporter does not go through Pinned.
  exporter->Options = {};
  exporter->Delimiter = u'\t';
  TProgressLog progress;
  exporter->SetIndicator(&progress);
  const QByteArray text = Save(*exporter);
  EXPECT_EQ(text.count("\r\n"), 2);
  EXPECT_TRUE(text.startsWith("1\t"));
  // Three steps for two written records: a row that AcceptRecord turns down still counts as
  // progress, which keeps the steps equal to the total given to Start.
  EXPECT_EQ(progress.calls, (std::vector<std::string>{"start Saving \"Trades\" table... 3 2",
                                                      "step", "step", "step", "finish"}));
}

TEST(RvsExportTest, XmlIsEscapedWellFormedAndReadBack) {
  auto table = MakeSampleTable(false);
  TRvsColumn* custom = table->Columns()->Add(QStringLiteral("NOTE"), dtCustom);
  custom->SetCustomData(InterfacePtr<IRvsCustomData>(new TCustomText));
  TRvsColumn* zero = table->Columns()->Add(QStringLiteral("ZERO"), dtInteger);
  // With this attribute a zero counts as empty: the first row's 0 gets no ZERO element, the second
  // row's 7 does. AMOUNT lacks it and writes its zero as 0.00.
  zero->SetAttributes(zero->Attributes().Include(caZeroEmpty));
  // NAME carries the markup characters and two control bytes. XML 1.0 does not allow those bytes
  // even in escaped form, so the export has to drop them.
  table->Insert({1, QStringLiteral("a<b>&\"c\"\x01\x1f"), true, 5, 0.125, Currency::FromScaled(0),
                 Variant::Null(), EncodeDateTime(2024, 1, 31, 12, 30, 15, 0),
                 EncodeDate(2024, 2, 29), EncodeTime(9, 5, 0, 0),
                 InterfacePtr<IInterface>(new TCustomValue), 0});
  table->Insert({2, QString::fromUtf8("Ёж"), Variant::Null(), Variant::Null(), Variant::Null(),
                 Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null(),
                 Variant::Null(), Variant::Null(), 7});
  auto exporter = Pinned<TRvsXmlExporter>(table->DefaultView());
  const QByteArray xml = Save(*exporter);
  // A null cell gets no element at all, which is why the second record has only ID, NAME and ZERO.
  // PRICE 0.125 is rounded to its two decimals as 0.13. Dates are written year first, with no
  // settings pinned for this exporter.
  const QByteArray expected =
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<records>\n"
      "  <record>\n    <ID>1</ID><NAME>a&lt;b&gt;&amp;&quot;c&quot;</NAME><FLAG>Y</FLAG>"
      "<QTY>5</QTY><PRICE>0.13</PRICE><AMOUNT>0.00</AMOUNT><WHEN>2024-01-31 12:30:15</WHEN>"
      "<DAY>2024-02-29</DAY><AT>09:05:00</AT><NOTE>&lt;a&amp;b&gt;&quot;z&quot;</NOTE>\n"
      "  </record>\n"
      "  <record>\n    <ID>2</ID><NAME>" +
      Cp1251("Ёж") + "</NAME><ZERO>7</ZERO>\n  </record>\n</records>\n";
  EXPECT_EQ(xml, expected);

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("t.xml"));
  exporter->SaveToFile(path);
  const auto lint = tt_test::RunCommand({"/usr/bin/xmllint", "--noout", path.toStdString()});
  EXPECT_EQ(lint.exitCode, 0) << lint.output;
  // The parser decodes the declared windows-1251 encoding and the entities, so the printed values
  // should equal the table's texts less the control bytes.
  const auto read = Python("import sys,xml.etree.ElementTree as E\n"
                           "for r in E.parse(sys.argv[1]).getroot():\n"
                           "  print('|'.join(f'{c.tag}={c.text}' for c in r))\n",
                           path.toStdString());
  EXPECT_EQ(read.exitCode, 0) << read.output;
  EXPECT_EQ(
      QString::fromUtf8(read.output.c_str()),
      QString::fromUtf8("ID=1|NAME=a<b>&\"c\"|FLAG=Y|QTY=5|PRICE=0.13|AMOUNT=0.00|"
                        "WHEN=2024-01-31 12:30:15|DAY=2024-02-29|AT=09:05:00|NOTE=<a&b>\"z\"\n"
                        "ID=2|NAME=Ёж|ZERO=7\n"));

  // With no rows the root element is still opened and closed, so the result remains a well-formed
  // document.
  auto empty = MakeSampleTable(false);
  EXPECT_EQ(Save(*Pinned<TRvsXmlExporter>(empty->DefaultView())),
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<records>\n</records>\n");
}

namespace {

// Reads a dBase image by fixed byte offsets and checks no bounds itself, so the bytes must hold at
// least the 32-byte file header before the numbers are read. The field descriptors follow that
// header, 32 bytes each: Field(1) starts at byte 64.
struct TDbf {
  QByteArray bytes;
  uint32_t Count() const { return LoadCell<uint32_t>(bytes.constData(), 4); }
  int HeaderLength() const { return LoadCell<uint16_t>(bytes.constData(), 8); }
  int RecordLength() const { return LoadCell<uint16_t>(bytes.constData(), 10); }
  QByteArray Field(int i) const { return bytes.mid(32 + 32 * i, 32); }
  // Records follow the header without gaps, each starting with its one-byte deletion flag. For the
  // sample table the header is 353 bytes and a record 146, so Record(1) starts at byte 499.
  QByteArray Record(int i) const {
    return bytes.mid(HeaderLength() + RecordLength() * i, RecordLength());
  }
};

} // namespace

TEST(RvsExportTest, DBaseLayoutBytes) {
  auto table = MakeSampleTable();
  auto exporter = Pinned<TRvsDBaseExporter>(table->DefaultView());
  const TDbf dbf{Save(*exporter)};
  ASSERT_GE(dbf.bytes.size(), 32);
  EXPECT_EQ(uint8_t(dbf.bytes[0]), 3);
  EXPECT_EQ(uint8_t(dbf.bytes[29]), 0x26);
  EXPECT_EQ(dbf.Count(), 3u);
  // 32 bytes of file header, 32 for each of ten fields and one closing CR: 353.
  EXPECT_EQ(dbf.HeaderLength(), 33 + 32 * 10);
  // ID N11, NAME C20, FLAG L1, QTY N21, PRICE N17.2, AMOUNT N20.2, EXACT N20.4, WHEN C19,
  // DAY D8, AT C8.
  struct Field {
    const char* name;
    char type;
    int length;
    int decimals;
  };
  const Field fields[] = {{"ID", 'N', 11, 0},    {"NAME", 'C', 20, 0},  {"FLAG", 'L', 1, 0},
                          {"QTY", 'N', 21, 0},   {"PRICE", 'N', 17, 2}, {"AMOUNT", 'N', 20, 2},
                          {"EXACT", 'N', 20, 4}, {"WHEN", 'C', 19, 0},  {"DAY", 'D', 8, 0},
                          {"AT", 'C', 8, 0}};
  // Starts at one for the deletion flag, which belongs to the record length but to no field.
  int recordLength = 1;
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(fields[i].name);
    const QByteArray d = dbf.Field(i);
    // A name fills 11 bytes, padded with zeros, so ten characters are the most that fit with a
    // closing zero.
    EXPECT_EQ(d.left(11), QByteArray(fields[i].name).leftJustified(11, '\0'));
    EXPECT_EQ(d[11], fields[i].type);
    EXPECT_EQ(uint8_t(d[16]), fields[i].length);
    EXPECT_EQ(uint8_t(d[17]), fields[i].decimals);
    recordLength += fields[i].length;
  }
  EXPECT_EQ(dbf.RecordLength(), recordLength);
  EXPECT_EQ(dbf.bytes[32 + 32 * 10], '\r');
  // 353 bytes of header, three records of 146 and the end mark make 792.
  EXPECT_EQ(dbf.bytes.size(), dbf.HeaderLength() + 3 * recordLength + 1);
  EXPECT_EQ(dbf.bytes.back(), '\x1A');
  const QByteArray first = dbf.Record(0);
  // The leading blank is the deletion flag of a live record. Numbers are set to the right of their
  // field and text to the left.
  EXPECT_EQ(first.left(1 + 11 + 20 + 1), " " + QByteArray("1").rightJustified(11, ' ') +
                                             QByteArray("Plain").leftJustified(20, ' ') + "Y");
  // The fields have no separators: WHEN fills its 19 bytes, so DAY and AT follow directly.
  EXPECT_TRUE(first.contains("2024.01.31 12:30:1520240229"
                             "09:05:00"));
  // Code page 866 in character fields: "К" is 0x8A there.
  const QByteArray second = dbf.Record(1);
  // NAME starts at 12, after the flag and the 11 bytes of ID.
  EXPECT_EQ(second.mid(12, 4), QByteArray("\x8A\xA8\xE0\xA8", 4));
  // Nulls stay blank.
  EXPECT_EQ(dbf.Record(2).mid(1 + 11 + 20), QByteArray(recordLength - 32, ' '));

  // Read back by an independent reader, code page 866 decoded.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("t.dbf"));
  exporter->SaveToFile(path);
  const auto dump = tt_test::RunCommand({"/usr/bin/dbfdump", path.toStdString()});
  EXPECT_EQ(dump.exitCode, 0) << dump.output;
  EXPECT_NE(dump.output.find("Plain"), std::string::npos) << dump.output;
  EXPECT_NE(dump.output.find("-0.25"), std::string::npos) << dump.output;
  // The script takes the lengths from the file itself. Offset h+r is the start of the second
  // record, and bytes 12 to 32 of that record are NAME.
  const auto read =
      Python("import sys\nb=open(sys.argv[1],'rb').read()\nn=int.from_bytes(b[4:8],'little')\n"
             "h=int.from_bytes(b[8:10],'little');r=int.from_bytes(b[10:12],'little')\n"
             "print(n, b[h+r+12:h+r+32].decode('cp866').rstrip())\n",
             path.toStdString());
  EXPECT_EQ(QString::fromUtf8(read.output.c_str()), QString::fromUtf8("3 Кириллица \"q\"\n"));
}

TEST(RvsExportTest, DBaseCountsWrittenRecordsAndAlwaysHasItsHeader) {
  class TFirstRowOnly : public TRvsDBaseExporter {
   public:
    TFirstRowOnly(TRvsView* view, const TStringList* captions)
        : TRvsDBaseExporter(view, captions) {}
    // Accepts one of the three sample rows, so the number of rows in the view and the number
    // written differ.
    bool AcceptRecord(TRvsRecord* row) override { return row->GetDataN("ID").AsInteger() == 1; }
  };
  auto table = MakeSampleTable();
  auto exporter = TRvsExporter::Create<TFirstRowOnly>(table->DefaultView());
  exporter->Options = {};
  const TDbf dbf{Save(*exporter)};
  // The count stands in the header, ahead of the records, yet it must give the rows that
  // AcceptRecord let through and not the three in the view.
  EXPECT_EQ(dbf.Count(), 1u);
  EXPECT_EQ(dbf.bytes.size(), dbf.HeaderLength() + dbf.RecordLength() + 1);
  EXPECT_EQ(dbf.bytes[dbf.HeaderLength() - 1], '\r');
  // A range that leaves rows out counts what it wrote too; a stream that cannot seek gets
  // the same bytes.
  EXPECT_EQ(TDbf{Save(*exporter, 1, 2)}.Count(), 0u);

  auto all = Pinned<TRvsDBaseExporter>(table->DefaultView());
  const QByteArray seekable = Save(*all, 1, 2);
  EXPECT_EQ(TDbf{seekable}.Count(), 2u);
  class TSequential : public QBuffer {
   public:
    // Makes the buffer report itself as a pipe would, which tells the exporter that it cannot go
    // back to the header once the records are written. The count has to come out right without
    // that.
    bool isSequential() const override { return true; }
  } sequential;
  sequential.open(QIODevice::WriteOnly);
  all->SaveToStream(sequential, 1, 2);
  EXPECT_EQ(sequential.data(), seekable);

  auto empty = MakeSampleTable(false);
  const TDbf none{Save(*Pinned<TRvsDBaseExporter>(empty->DefaultView()))};
  EXPECT_EQ(none.Count(), 0u);
  // An empty table still yields the complete header and the end mark.
  EXPECT_EQ(none.bytes.size(), none.HeaderLength() + 1);
}

TEST(RvsExportTest, DBaseNamesMadeUniqueAndWideNumbersMarked) {
  RegisterStandardExpressionLibraries();
  TRvsTable table(QStringLiteral("LONG"));
  // The three names share their first ten characters, so cutting them to the field limit would
  // make them equal. The later ones give up their tenth character for a number: ABCDEFGHI2,
  // ABCDEFGHI3.
  table.Columns()->Add(QStringLiteral("ABCDEFGHIJ_ONE"), dtInteger)->SetLength(3);
  table.Columns()->Add(QStringLiteral("ABCDEFGHIJ_TWO"), dtInteger);
  table.Columns()->Add(QStringLiteral("ABCDEFGHIJ_THREE"), dtInteger);
  table.Insert({12345, 1, 2});
  auto exporter = Pinned<TRvsDBaseExporter>(table.DefaultView());
  const TDbf dbf{Save(*exporter)};
  // The length is given because the closing zero is part of the comparison.
  EXPECT_EQ(dbf.Field(0).left(11), QByteArray("ABCDEFGHIJ\0", 11));
  EXPECT_EQ(dbf.Field(1).left(11), QByteArray("ABCDEFGHI2\0", 11));
  EXPECT_EQ(dbf.Field(2).left(11), QByteArray("ABCDEFGHI3\0", 11));
  // 12345 does not fit a field of 3: it never runs into the next field.
  EXPECT_EQ(dbf.Record(0).mid(1, 3), "***");
  // The second field starts at 4, after the flag and three bytes, and has the default integer
  // width of 11.
  EXPECT_EQ(dbf.Record(0).mid(4, 11), QByteArray("1").rightJustified(11, ' '));
}

TEST(RvsExportTest, ExcelRecordsAndReaders) {
  auto table = MakeSampleTable();
  auto exporter = Pinned<TRvsExcelExporter>(table->DefaultView());
  const QByteArray xls = Save(*exporter);
  // Loads a 16-bit number at a byte offset. Each Excel record opens with two of them, its type and
  // the length of its body.
  auto word = [&xls](int at) { return int(LoadCell<uint16_t>(xls.constData(), size_t(at))); };
  // BOF, then the header LABEL of column 0.
  EXPECT_EQ(xls.left(12), QByteArray("\x09\x08\x08\x00\x00\x00\x10\x00\x00\x00\x00\x00", 12));
  EXPECT_EQ(word(12), 0x0204);
  // The body of a label is row, column, format and text length, two bytes each, and then the text:
  // 8 plus the two letters of "ID".
  EXPECT_EQ(word(14), 8 + 2);
  EXPECT_EQ(xls.mid(16, 8 + 2), QByteArray("\0\0\0\0\0\0\x02\0ID", 10));
  EXPECT_TRUE(xls.endsWith(QByteArray("\x0A\x00\x00\x00", 4)));
  // ID 1 as an RK cell in row 1, column 0: 1*4+2.
  EXPECT_TRUE(xls.contains(QByteArray("\x7E\x02\x0A\x00\x01\x00\x00\x00\x00\x00\x06\0\0\0", 14)));
  // QTY beyond 2^29 as a NUMBER cell.
  double big = double(INT64_MAX);
  // Type, length 14, row 1, column 3 and format, followed by the eight raw bytes of the double.
  QByteArray number("\x03\x02\x0E\x00\x01\x00\x03\x00\x00\x00", 10);
  number.append(reinterpret_cast<const char*>(&big), 8);
  EXPECT_TRUE(xls.contains(number));

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("t.xls"));
  exporter->SaveToFile(path);
  // The override tells xlrd how to decode the labels. It returns numeric cells as floats, so ID
  // prints as 1.0, while the dates appear in the pinned format because they are stored as text.
  const auto read = Python(
      "import "
      "sys,xlrd\ns=xlrd.open_workbook(sys.argv[1],encoding_override='cp1251').sheet_by_index(0)\n"
      "for r in range(s.nrows):\n  print('|'.join(str(s.cell_value(r,c)) for c in "
      "range(s.ncols)))\n",
      path.toStdString());
  ASSERT_EQ(read.exitCode, 0) << read.output;
  EXPECT_EQ(QString::fromUtf8(read.output.c_str()),
            QString::fromUtf8(
                "ID|NAME|FLAG|QTY|PRICE|AMOUNT|EXACT|WHEN|DAY|AT\n"
                "1.0|Plain|Y|9.223372036854776e+18|1.5|12.34|1.2345|31.01.2024 12:30:15|29.02.2024|"
                "09:05:00\n"
                "2.0|Кириллица \"q\"|N|-9.223372036854776e+18|-0.25|-0.01|-0.5|31.12.2024|"
                "01.01.1999|23:59:59\n"
                "3.0|a\tb\nc||||||||\n"));
}

TEST(RvsExportTest, ExcelStopsAtTheRowLimitAndWarnsOnce) {
  TRvsTable table(QStringLiteral("BIG"));
  table.Columns()->Add(QStringLiteral("N"), dtInteger);
  table.Columns()->Add(QStringLiteral("M"), dtInteger);
  table.FreezeControls();
  // With the header this makes 65537 rows, more than a sheet can hold. Every value is below 2^29,
  // so each cell is an RK record of the same size and the file length can be worked out.
  for (int i = 0; i < 65536; ++i)
    table.Insert({i, i});
  table.UnlockControls();
  auto exporter = Pinned<TRvsExcelExporter>(table.DefaultView());
  std::vector<QString> messages;
  // The limit is reported through this callback and Save still returns a file, so the test can
  // look at both.
  exporter->OnMessage = [&messages](const QString& text) { messages.push_back(text); };
  const QByteArray xls = Save(*exporter);
  // Several rows are left out, but the message must come once and not once for each of them.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].startsWith(
      QStringLiteral("Excel document cannot contain more than 65536 rows.\r")));
  // BOF, two header labels (13 bytes each), 65534 rows of two RK cells, EOF.
  EXPECT_EQ(xls.size(), 12 + 2 * 13 + 65534 * 2 * 14 + 4);
}

// A spreadsheet program (LibreOffice, headless; installed by scripts/setup) opens the file
// and writes its cells out again as text.
TEST(RvsExportTest, ExcelReadByLibreOffice) {
  ASSERT_TRUE(QFile::exists(QStringLiteral("/usr/bin/soffice")))
      << "LibreOffice (soffice) is missing: run scripts/setup";
  auto table = MakeSampleTable();
  auto exporter = Pinned<TRvsExcelExporter>(table->DefaultView());
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("t.xls"));
  exporter->SaveToFile(path);
  // Semicolons (59), double quotes (34), UTF-8 (76). The file names no code page: the
  // program reads its texts in the one of a Russian locale, as a trader's would.
  const auto run =
      tt_test::RunCommand({"/usr/bin/env", "LC_ALL=ru_RU.CP1251", "/usr/bin/soffice",
                           "-env:UserInstallation=file://" + dir.filePath("profile").toStdString(),
                           "--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):59,34,76",
                           "--outdir", dir.path().toStdString(), path.toStdString()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const QByteArray csv = ReadAll(dir.filePath(QStringLiteral("t.csv")));
  // The Russian locale writes a decimal comma, which does not clash with the semicolon between
  // cells. The numeric cells come out as numbers; dates and times come through as the text that
  // was stored.
  EXPECT_EQ(QString::fromUtf8(csv),
            QString::fromUtf8(
                "ID;NAME;FLAG;QTY;PRICE;AMOUNT;EXACT;WHEN;DAY;AT\n"
                "1;Plain;Y;9,22337203685478E+018;1,5;12,34;1,2345;31.01.2024 12:30:15;29.02.2024;"
                "09:05:00\n"
                "2;\"Кириллица \"\"q\"\"\";N;-9,22337203685478E+018;-0,25;-0,01;-0,5;31.12.2024;"
                "01.01.1999;23:59:59\n"
                "3;\"a\tb\nc\";;;;;;;;\n"))
      << run.output;
}

namespace {

// A device that refuses bytes with a given errno a number of times, then takes them.
class TStubbornDevice : public QIODevice {
 public:
  // A positive count of refusals runs down to zero and a negative one never ends. The device opens
  // itself, so it can be written to at once.
  TStubbornDevice(int error, int refusals) : fError(error), fRefusals(refusals) {
    open(QIODevice::WriteOnly);
  }
  int calls = 0;
  QByteArray written;

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    // Counts refused attempts too, which lets a test tell one try from many.
    ++calls;
    if (fRefusals != 0) {
      if (fRefusals > 0)
        --fRefusals;
      // Set just before returning, so that the caller finds this value and not one left by an
      // earlier call.
      errno = fError;
      return -1;
    }
    written.append(data, size);
    return size;
  }

 private:
  int fError;
  int fRefusals;
};

} // namespace

TEST(RvsExportTest, WritesWaitOutAFullPipeButFailAtOnceOnAFullDisk) {
  auto table = MakeSampleTable();
  auto exporter = Pinned<TRvsTextExporter>(table->DefaultView());
  const QByteArray expected = Save(*exporter);

  // Two refusals, then the bytes are taken. Equality with the in-memory result shows that the
  // retries neither lost nor repeated anything.
  TStubbornDevice busy(EAGAIN, 2);
  exporter->SaveToStream(busy);
  EXPECT_EQ(busy.written, expected);

  TStubbornDevice full(ENOSPC, -1);
  EXPECT_NE(ErrorText<EStreamWriteError>([&] { exporter->SaveToStream(full); }), tt_test::kNoError);
  // A second call would mean that the exporter tried again on an error that waiting does not cure.
  EXPECT_EQ(full.calls, 1);

  // A full disk through the file path: the buffered bytes fail when flushed.
  EXPECT_NE(ErrorText<EStreamWriteError>([&] { exporter->SaveToFile("/dev/full"); }),
            tt_test::kNoError);
}

TEST(RvsExportTest, DatesWrittenAsFormatDateTimeWritesThem) {
  TRvsTable table(QStringLiteral("DATES"));
  table.Columns()->Add(QStringLiteral("WHEN"), dtDateTime);
  // The first value has one-digit parts for the padding, the second a three-digit year. The third
  // lies 0.4 ms past the last whole millisecond of 2023, so careless rounding could carry it into
  // the next year. All have a time part; without one the export would write the date alone.
  const TDateTime values[] = {
      EncodeDateTime(2024, 3, 5, 7, 8, 9, 0), EncodeDateTime(999, 12, 31, 23, 59, 59, 999),
      TDateTime(EncodeDateTime(2023, 12, 31, 23, 59, 59, 999).Value + 0.0004 / 86400)};
  for (const TDateTime value : values)
    table.Insert({value});
  const char* patterns[] = {
      "dd/mm/yyyy", "d/m/yy",     "yyyy/mm/dd hh:nn:ss", "hh:mm:ss", "h:n:s", "yyyymmdd",
      "d mmm yyyy", "DD.MM.YYYY", "hh:mm am/pm",         "c",        "y-yyy", "'at' hh"};
  auto exporter = Pinned<TRvsTextExporter>(table.DefaultView());
  exporter->Options = {};
  for (const char* pattern : patterns) {
    SCOPED_TRACE(pattern);
    // Both halves of the cell get the same pattern, so the expected line is that text twice with a
    // space between.
    exporter->FormatSettings.ShortDateFormat = QString::fromLatin1(pattern);
    exporter->FormatSettings.LongTimeFormat = QString::fromLatin1(pattern);
    QByteArray expected;
    for (const TDateTime value : values) {
      const QString text =
          FormatDateTime(exporter->FormatSettings.ShortDateFormat, value, exporter->FormatSettings);
      expected += StringToWin1251(text + u' ' + text) + "\r\n";
    }
    EXPECT_EQ(Save(*exporter), expected);
  }
}

TEST(RvsExportTest, FixedDoublesWrittenAsFloatToStrFWritesThem) {
  // The fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937_64 random(20240131);
  // Cases where formatters tend to differ: halves that binary holds exactly, such as 0.125, and
  // ones it does not, such as 1.005 and 2.675; small negatives and -0.0, where the sign of a zero
  // matters; and magnitudes around the 15 digits a double can hold.
  std::vector<double> values = {0.0,
                                -0.0,
                                0.125,
                                -0.125,
                                2.5,
                                0.005,
                                1e15,
                                -1e15,
                                1e16,
                                9.995,
                                0.1,
                                1e-7,
                                123456789012345.6,
                                99.5,
                                1.0 / 3,
                                -2.0 / 3,
                                1.005,
                                -0.001,
                                0.0049999,
                                0.375,
                                2.675,
                                1e14 / 3,
                                12345.0 / 7};
  std::uniform_int_distribution<int64_t> cents(-100000000, 100000000);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  std::uniform_int_distribution<int> exponent(-12, 20);
  // Each pass adds a whole number of cents, a value of widely varying magnitude and one with
  // endless decimals, 1200 values on top of the 23 listed.
  for (int i = 0; i < 400; ++i) {
    values.push_back(double(cents(random)) / 100);
    values.push_back(mantissa(random) * std::pow(10.0, exponent(random)));
    values.push_back(double(cents(random)) / 3);
  }
  // Fifteen combinations, from a precision that cuts off digits to one beyond what a double holds,
  // each with its own table because the settings belong to the column.
  for (const int precision : {6, 15, 18})
    for (const int decimals : {0, 1, 2, 4, 8}) {
      SCOPED_TRACE(std::to_string(precision) + "/" + std::to_string(decimals));
      TRvsTable table(QStringLiteral("D"));
      TRvsColumn* column = table.Columns()->Add(QStringLiteral("V"), dtDouble);
      column->SetPrecision(precision);
      column->SetDecimals(decimals);
      table.FreezeControls();
      for (const double value : values)
        table.Insert({value});
      table.UnlockControls();
      auto exporter = Pinned<TRvsTextExporter>(table.DefaultView());
      exporter->Options = {};
      // Replaces the pinned point, so a separator fixed in the exporter would show. The delimiter
      // is a tab, so the comma causes no quoting.
      exporter->FormatSettings.DecimalSeparator = u',';
      QByteArray expected;
      for (const double value : values)
        expected +=
            FloatToStrF(value, ffFixed, precision, decimals, exporter->FormatSettings).toLatin1() +
            "\r\n";
      EXPECT_EQ(Save(*exporter), expected);
    }
}
