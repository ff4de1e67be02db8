/*
 * Loads tab-separated text into in-memory tables and checks what comes of it: the result code, the
 * read and loaded counts, the error texts and the stored records. The text is either spelled out
 * in a test or written by the exporter from a sample table, and in the round trips importer and
 * exporter get the same pinned format settings, so a difference in values comes from the
 * conversion and not from the locale. Failures are looked at from two sides, as collected errors
 * with a result code and, with ioRaiseErrors, as exceptions. The remaining tests cover a loader
 * object that is called during the load, lookup columns whose keys live in another table, and
 * unusual date patterns.
 */
#include "ExportFixture.h"

#include "libraries/Rvs/Source/Data/RvsExport.h"
#include "libraries/Rvs/Source/Data/RvsImport.h"
#include "libraries/Rvs/Source/Data/RvsLookups.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTableStream.h"
#include "tests/support/ErrorText.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace export_test;
using tt_test::ErrorText;

namespace {

// The values of every record, one line each, "|" between columns, "~" for null.
std::string Dump(TRvsTable* table) {
  std::string text;
  for (int i = 0; i < table->Records()->Count(); ++i) {
    auto* row = static_cast<TRvsRecord*>(table->Records()->GetItem(i));
    for (int c = 0; c < table->Columns()->Count(); ++c) {
      const Variant value = row->GetDataI(c);
      // Null gets its own mark because an empty string prints as nothing: a record with ID 1 and a
      // null second column gives "1|~", with an empty text there "1|". Values are read by column
      // index, so lookup columns show up in the dump too.
      text += (c ? "|" : "") + (value.IsNull() ? std::string("~") : VarToStr(value).toStdString());
    }
    text += "\n";
  }
  return text;
}

// Numbers and dates in the pinned settings of the fixture.
QByteArray ExportText(TRvsTable* table) {
  // The delimiter has to be a tab, since the importers in these tests are given no delimiter and
  // split their lines at tabs.
  auto exporter = TRvsExporter::Create<TRvsTextExporter>(table->DefaultView());
  PinSettings(exporter->FormatSettings);
  exporter->Delimiter = u'\t';
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  exporter->SaveToStream(buffer);
  return buffer.data();
}

// ID integer, NAME string(6), PRICE double(2 decimals, 6 digits), OK boolean.
std::unique_ptr<TRvsTable> SmallTable() {
  // The limits are small on purpose, so that short texts in the tests can break them: seven
  // letters for NAME, three decimals or five integer digits for PRICE.
  auto table = std::make_unique<TRvsTable>(QStringLiteral("SMALL"));
  table->Columns()->Add(QStringLiteral("ID"), dtInteger);
  table->Columns()->Add(QStringLiteral("NAME"), dtString)->SetLength(6);
  TRvsColumn* price = table->Columns()->Add(QStringLiteral("PRICE"), dtDouble);
  price->SetDecimals(2);
  // Six digits less two decimals leave four for the integer part. So 12345.5 is refused although
  // it has only six digits in total, while -1234.5 passes, the sign not being counted.
  price->SetPrecision(6);
  table->Columns()->Add(QStringLiteral("OK"), dtBoolean);
  return table;
}

// Writes down the calls of a load in the order they come, and steps in on values: NAME is changed,
// OK is turned down. The test compares the whole list, so an additional or missing call shows as
// well.
class TLoaderLog : public IRvsTextImporter, public IRvsTextImporterEx {
 public:
  std::vector<std::string> calls;
  void LoadStarted(TRvsTable* table) override {
    calls.push_back("start " + table->Name().toStdString());
  }
  void RecordLoaded(TRvsRecord* row) override {
    // Reads ID from the record itself, which works only because the importer reports a record
    // after its values have been set.
    calls.push_back("record " + VarToStr(row->GetDataN("ID")).toStdString());
  }
  bool AcceptValue(TRvsColumn* column, Variant& value) override {
    // The value is passed by reference, so what is assigned here is what gets stored: "ab" in the
    // file ends up as "AB" in the record.
    if (column->Name() == QStringLiteral("NAME"))
      value = Variant::FromAnsi(value.AsAnsiString().toUpper());
    // Refusing a value is not an error. The record is still loaded and its OK column stays null,
    // even though the file says Y.
    return column->Name() != QStringLiteral("OK");
  }
  bool AllowNullReference(TRvsColumn*) override { return false; }
  void LoadFinished(TRvsImportMode mode, bool raise, TRvsImportResult result, int read,
                    int loaded) override {
    // Enums and the flag are logged as numbers. "finished 1 0 1 2 1" reads as mode imVerboose, no
    // raising, result irPartial, two records read and one loaded.
    calls.push_back("finished " + std::to_string(mode) + " " + std::to_string(raise) + " " +
                    std::to_string(result) + " " + std::to_string(read) + " " +
                    std::to_string(loaded));
  }
};

} // namespace

TEST(RvsImportTest, ExportedTextReadsBackAsTheSameRecords) {
  auto source = MakeSampleTable();
  // The importer joins a quoted value's lines with CR LF, as the exporter's CR-free text
  // is read back; a value that had CR LF round-trips exactly.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("trades.txt"));
  {
    // The file lives in its own block so that it is closed, and its buffer written out, before the
    // importer opens the same path.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ExportText(source.get()));
  }
  // Source and target come from the same fixture function, so column index c means the same column
  // in both and the records can be compared cell by cell.
  auto target = MakeSampleTable(false);
  TRvsTextImporter importer(target.get());
  // Must match the settings pinned in ExportText; with other separators or date patterns the
  // numbers and dates would be read differently from how they were written.
  PinSettings(importer.FormatSettings);
  EXPECT_EQ(importer.LoadFromFile(path), irSuccess);
  // The header line is not counted as a record.
  EXPECT_EQ(importer.ReadCount(), 3);
  EXPECT_EQ(importer.LoadCount(), 3);
  // An assertion and not an expectation, because the loops below index the target by the source's
  // row numbers.
  ASSERT_EQ(target->Records()->Count(), source->Records()->Count());
  for (int i = 0; i < source->Records()->Count(); ++i)
    for (int c = 0; c < source->Columns()->Count(); ++c) {
      SCOPED_TRACE(source->Columns()->Items(c)->Name().toStdString() + " of row " +
                   std::to_string(i));
      const Variant expected = static_cast<TRvsRecord*>(source->Records()->GetItem(i))->GetDataI(c);
      const Variant actual = static_cast<TRvsRecord*>(target->Records()->GetItem(i))->GetDataI(c);
      EXPECT_TRUE(VarSameValue(actual, expected))
          << VarToStr(actual).toStdString() << " against " << VarToStr(expected).toStdString();
    }
}

// A table of small files, each loaded into a fresh SmallTable. Columns that the header does not
// name stay null, which is why most expected dumps contain "~".
TEST(RvsImportTest, LinesHeadersAndFailingValues) {
  struct Case {
    const char* name;
    QByteArray text;
    TRvsImportOptions options;
    TRvsImportResult result;
    // -1 means that the load ended before a usable header was found. A file with a good header and
    // nothing below it gives 0 and counts as a success.
    int read;
    int loaded;
    // In the format of Dump, with the columns ID, NAME, PRICE and OK.
    const char* records;
    // nullptr stands for a load without errors; otherwise exactly one error with this text is
    // expected.
    const char* error;
  };
  const Case cases[] = {
      {"leading and inner empty lines, CR and LF ends",
       "\r\n\n\rID\tNAME\n1\ta\r\r\n\n2\tb\r",
       {},
       irSuccess,
       2,
       2,
       "1|a|~|~\n2|b|~|~\n",
       nullptr},
      {"quoted multi-line value",
       "ID\tNAME\tOK\n7\t\"x\"\"\ny\"\tY\r\n",
       {},
       irSuccess,
       1,
       1,
       "7|x\"\r\ny|~|True\n",
       nullptr},
      {"only empty lines",
       "\r\n\r\n\n",
       {},
       irFailed,
       -1,
       0,
       "",
       "No column headers in input file"},
      {"empty file", "", {}, irFailed, -1, 0, "", "No column headers in input file"},
      {"header only", "ID\tNAME\n", {}, irSuccess, 0, 0, "", nullptr},
      {"unknown header column",
       "ID\tWHAT\n1\tz\n",
       {},
       irFailed,
       -1,
       0,
       "",
       "Item named \"WHAT\" not found"},
      {"unknown header column ignored",
       "ID\tWHAT\tNAME\n1\tz\tq\n",
       {ioIgnoreWrongColumns},
       irSuccess,
       1,
       1,
       "1|q|~|~\n",
       nullptr},
      {"booleans other than Y are false",
       "ID\tOK\n1\tN\n2\tyes\n3\tY\n",
       {},
       irSuccess,
       3,
       3,
       "1|~|~|False\n2|~|~|False\n3|~|~|True\n",
       nullptr},
      {"bad integer",
       "ID\tNAME\n1\ta\n\nx\tb\n3\tc\n",
       {},
       irPartial,
       3,
       2,
       "1|a|~|~\n3|c|~|~\n",
       "Error in line #4, column \"ID\":\r\ninvalid value."},
      {"too long",
       "ID\tNAME\n1\tabcdefg\n",
       {},
       irPartial,
       1,
       0,
       "",
       "Error in line #2, column \"NAME\":\r\nallowed length exceeded."},
      {"too many decimals",
       "ID\tPRICE\n1\t1.234\n2\t1.230\n",
       {},
       irPartial,
       2,
       1,
       "2|~|1.23|~\n",
       "Error in line #2, column \"PRICE\":\r\ntoo many digits after decimal separator."},
      {"too many integer digits",
       "ID\tPRICE\n1\t12345.5\n2\t-1234.5\n",
       {},
       irPartial,
       2,
       1,
       "2|~|-1234.5|~\n",
       "Error in line #2, column \"PRICE\":\r\ntoo many digits in integer part of a number."},
      {"wrong tab hint",
       "ID\n\"q\"\n",
       {ioWrongTab},
       irPartial,
       1,
       0,
       "",
       "Error in line #2, column \"ID\":\r\ninvalid value.. Perhaps, the selected tab does not "
       "correspond to the file being loaded."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Table and importer are new for each case, so neither records nor errors of one case can be
    // taken for those of another.
    auto table = SmallTable();
    TRvsTextImporter importer(table.get());
    PinSettings(importer.FormatSettings);
    EXPECT_EQ(importer.LoadFromBytes(c.text, QStringLiteral("f.txt"), {}, imNormal, c.options),
              c.result);
    EXPECT_EQ(importer.ReadCount(), c.read);
    EXPECT_EQ(importer.LoadCount(), c.loaded);
    EXPECT_EQ(Dump(table.get()), c.records);
    if (c.error) {
      // Stops the test if there is no error, since the next line reads the first one.
      ASSERT_EQ(importer.Errors().size(), 1u);
      EXPECT_EQ(importer.Errors()[0].toStdString(), c.error);
    } else {
      // The message part is evaluated only when the check fails, that is, when there is an error
      // to read, so the index is valid there.
      EXPECT_TRUE(importer.Errors().empty()) << importer.Errors()[0].toStdString();
    }
  }
}

// A text holding a NUL before its line break is quoted as a whole: read back it is one record
// with the same bytes, not two.
TEST(RvsImportTest, ATextWithANulAndALineBreakReadsBackAsOneRecord) {
  // Source and target need the same columns; TEXT is wide enough that the length check does not
  // get in the way.
  auto make = [] {
    auto table = std::make_unique<TRvsTable>(QStringLiteral("T"));
    table->Columns()->Add(QStringLiteral("ID"), dtInteger);
    table->Columns()->Add(QStringLiteral("TEXT"), dtString)->SetLength(40);
    return table;
  };
  auto source = make();
  // The length is passed explicitly because the constructor would otherwise stop at the first NUL
  // and keep only "H".
  const QByteArray value("H\0ello\r\nall", 12);
  source->Insert({Variant(1), Variant::FromAnsi(value)});
  const QByteArray text = ExportText(source.get());
  auto target = make();
  TRvsTextImporter importer(target.get());
  PinSettings(importer.FormatSettings);
  // The text is shown in hex on failure, as a NUL or a line break would be hard to see in the test
  // output.
  EXPECT_EQ(importer.LoadFromBytes(text, QStringLiteral("f.txt")), irSuccess)
      << text.toHex().toStdString();
  ASSERT_EQ(target->Records()->Count(), 1) << text.toHex().toStdString();
  // Compares byte arrays, which takes in the NUL and what follows it; a C string comparison would
  // end at "H".
  EXPECT_EQ(VariantToAnsi(static_cast<TRvsRecord*>(target->Records()->GetItem(0))->GetDataI(1)),
            value);
}

// Integer cells are read as the general conversion of the trimmed text reads them: the same
// value, and an error where that conversion refuses the text (out of range, not a number).
TEST(RvsImportTest, IntegerTextsReadAsTheGeneralConversionReadsThem) {
  // Signed and unsigned types of several widths, so that a text can be in range for one and out of
  // range for the next: "-1" suits the signed types only.
  const TRvsDataType types[] = {dtShortInt, dtSmallInt, dtInteger,  dtInt64,
                                dtByte,     dtWord,     dtCardinal, dtUInt64};
  // Mostly values on both sides of a type's limit, such as 255 and 256 or 2147483647 and
  // 2147483648, together with signs, leading zeros, blanks and texts that are not plain decimal
  // numbers. Which of them are valid is not written here; the general conversion decides that for
  // each type.
  const char* texts[] = {"0",
                         "42",
                         " 42 ",
                         "-7",
                         "+5",
                         "007",
                         "-0",
                         "127",
                         "128",
                         "-129",
                         "255",
                         "256",
                         "65535",
                         "65536",
                         "-1",
                         "1e3",
                         "12a",
                         "2147483647",
                         "2147483648",
                         "4294967295",
                         "4294967296",
                         "-2147483649",
                         "999999999999999999",
                         "9223372036854775807",
                         "9223372036854775808",
                         "$1F"};
  for (const TRvsDataType type : types)
    for (const char* text : texts) {
      SCOPED_TRACE(std::to_string(int(type)) + " \"" + text + "\"");
      TRvsTable general(QStringLiteral("G"));
      TRvsColumn* column = general.Columns()->Add(QStringLiteral("N"), type);
      general.FreezeControls();
      // The row is only a place to convert in and is not inserted into the table. Declared after
      // the table, it is also destroyed before it.
      std::unique_ptr<TRvsRecord> row = general.NewRow();
      bool refused = false;
      try {
        // Setting the text on a column of the tested type runs the general conversion. The text is
        // trimmed first, so " 42 " is expected to load as 42.
        row->SetDataC(column, Variant(QString::fromLatin1(text).trimmed()));
      } catch (const std::exception&) {
        refused = true;
      }
      // Read back from the row, so the expected value is the converted one and not the text that
      // went in.
      const Variant expected = refused ? Variant() : row->GetDataC(column);
      general.UnlockControls();

      TRvsTable imported(QStringLiteral("I"));
      imported.Columns()->Add(QStringLiteral("N"), type);
      TRvsTextImporter importer(&imported);
      PinSettings(importer.FormatSettings);
      importer.LoadFromBytes(QByteArray("N\n") + text + "\n", QStringLiteral("f.txt"));
      // One record or none tells acceptance from refusal, so the result code of the load is not
      // looked at.
      EXPECT_EQ(importer.LoadCount(), refused ? 0 : 1);
      // The count check above does not end the test, so the record is read only if it is really
      // there.
      if (!refused && imported.Records()->Count() == 1)
        EXPECT_EQ(VarToStr(static_cast<TRvsRecord*>(imported.Records()->GetItem(0))->GetDataI(0))
                      .toStdString(),
                  VarToStr(expected).toStdString());
    }
}

// One importer and one table serve several loads in a row, which also shows that a failed load
// leaves the importer usable.
TEST(RvsImportTest, RaisedErrorsKeepTheirClassAndCountsStay) {
  auto table = SmallTable();
  TRvsTextImporter importer(table.get());
  EXPECT_EQ(ErrorText<EImportFileError>([&] {
              importer.LoadFromBytes("\n\n", QStringLiteral("f"), {}, imNormal, {ioRaiseErrors});
            }),
            "No column headers in input file");
  // With ioRaiseErrors the first bad cell ends the load: "1" is loaded, "z" raises, and "3" is not
  // reached.
  EXPECT_EQ(ErrorText<EImportColumnError>([&] {
              importer.LoadFromBytes("ID\n1\nz\n3\n", QStringLiteral("f"), {}, imNormal,
                                     {ioRaiseErrors});
            }),
            "Error in line #3, column \"ID\":\r\ninvalid value.");
  // The failing record counts as read but not as loaded, and both counts can still be asked for
  // after the exception.
  EXPECT_EQ(importer.ReadCount(), 2);
  EXPECT_EQ(importer.LoadCount(), 1);
  // Only the class of the exception matters for a file that cannot be opened; its text is left
  // open.
  EXPECT_NE(ErrorText<EImportFileError>([&] {
              importer.LoadFromFile(QStringLiteral("/nonexistent/x.txt"), {}, imNormal,
                                    {ioRaiseErrors});
            }),
            tt_test::kNoError);
  EXPECT_EQ(importer.LoadFromFile(QStringLiteral("/nonexistent/x.txt")), irFailed);
  // An earlier load with this importer had read two records and loaded one. The zeros show that
  // the counts belong to the last load.
  EXPECT_EQ(importer.Summary(irFailed).toStdString(),
            "Error loading /nonexistent/x.txt\r\n0 records read, 0 records loaded.");
}

TEST(RvsImportTest, LoaderHearsTheLoadAndDecidesOnValues) {
  auto table = SmallTable();
  TRvsTextImporter importer(table.get());
  // The plain pointer is kept for reading the calls afterwards and is good for as long as loader
  // holds the object.
  auto* log = new TLoaderLog;
  const InterfacePtr<IRvsTextImporter> loader(log);
  // The second record fails on "q" in an integer column, so the load is partial: two records read,
  // one loaded.
  EXPECT_EQ(importer.LoadFromBytes("ID\tNAME\tOK\n1\tab\tY\nq\tcd\tY\n", QStringLiteral("f"), {},
                                   imVerboose, {}, loader),
            irPartial);
  EXPECT_EQ(Dump(table.get()), "1|AB|~|~\n");
  // The refused record leaves no "record" call; the loader hears only of records that were stored.
  EXPECT_EQ(log->calls,
            (std::vector<std::string>{"start SMALL", "record 1", "finished 1 0 1 2 1"}));
  EXPECT_EQ(importer.Summary(irPartial).toStdString(),
            "Error loading f\r\n2 records read, 1 record loaded.");
}

TEST(RvsImportTest, LookupKeysAndReferencesAreFoundInTheMaster) {
  TRvsStore store(QStringLiteral("M"));
  TRvsTable* boards = store.Tables()->Add(QStringLiteral("BOARDS"));
  boards->Columns()->Add(QStringLiteral("BOARDID"), dtChars)->SetLength(4);
  boards->Columns()->Add(QStringLiteral("BOARDNAME"), dtString)->SetLength(20);
  // The key that the orders refer to; an imported BOARD value has to be one of the BOARDID values.
  boards->SetPrimaryKey(QStringLiteral("BOARDID"));
  boards->Insert({QStringLiteral("CETS"), QStringLiteral("Main")});
  boards->Insert({QStringLiteral("TOM"), QStringLiteral("Auction")});
  TRvsTable* orders = store.Tables()->Add(QStringLiteral("ORDERS"));
  orders->Columns()->Add(QStringLiteral("N"), dtInteger);
  orders->Columns()->Add(QStringLiteral("BOARD"), dtString)->SetLength(4);
  // BOARD.Text shows the BOARDNAME of the board whose BOARDID equals the order's BOARD, so an
  // order with CETS displays "Main".
  AddLookupColumn(orders, QStringLiteral("BOARD.Text"), QStringLiteral("BOARDS"),
                  QStringLiteral("BOARD"), QStringLiteral("BOARDID"), QStringLiteral("BOARDNAME"));
  {
    TRvsTextImporter importer(orders);
    // XXX is no key of BOARDS, so that record is refused. The empty cell of the third record
    // becomes null, which refers to nothing and is accepted.
    EXPECT_EQ(importer.LoadFromBytes("N\tBOARD\n1\tCETS\n2\tXXX\n3\t\n", QStringLiteral("f")),
              irPartial);
    ASSERT_EQ(importer.Errors().size(), 1u);
    EXPECT_EQ(importer.Errors()[0].toStdString(),
              "Error in line #3, column \"BOARD\":\r\ninvalid identifier.");
    EXPECT_EQ(Dump(orders), "1|CETS|Main\n3|~|~\n");
  }
  // Removes the records of the first load so that the dump below holds those of the second alone.
  orders->Clear();
  {
    TRvsTextImporter importer(orders);
    // Now the file gives the displayed text and the importer has to search backwards: "Auction" is
    // found as a board name and its key TOM is stored in BOARD. "None" has no board and is
    // reported as an invalid value, not as an invalid identifier.
    EXPECT_EQ(importer.LoadFromBytes("N\tBOARD.Text\n1\tAuction\n2\tNone\n", QStringLiteral("f")),
              irPartial);
    ASSERT_EQ(importer.Errors().size(), 1u);
    EXPECT_EQ(importer.Errors()[0].toStdString(),
              "Error in line #3, column \"BOARD.Text\":\r\ninvalid value.");
    EXPECT_EQ(Dump(orders), "1|TOM|Auction\n");
  }
}

TEST(RvsImportTest, DatesReadBackInTheExportersPatterns) {
  // Patterns the settings' date parsers do not read (month names, am/pm, literals): the
  // importer reads what the exporter wrote with them.
  struct Case {
    const char* date;
    const char* time;
  };
  const Case cases[] = {{"d mmm yyyy", "hh:nn:ss"},
                        {"dd mmmm yyyy", "h:nn:ss am/pm"},
                        {"ddd, d/m/yyyy", "hh:nn:ss ampm"},
                        {"yyyy'y' mm/dd", "hh'h' nn"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    auto source = MakeSampleTable();
    // Built here and not through ExportText, because the patterns have to be replaced after
    // pinning and before the text is written.
    auto exporter = TRvsExporter::Create<TRvsTextExporter>(source->DefaultView());
    PinSettings(exporter->FormatSettings);
    exporter->Delimiter = u'\t';
    exporter->FormatSettings.ShortDateFormat = QString::fromLatin1(c.date);
    exporter->FormatSettings.LongTimeFormat = QString::fromLatin1(c.time);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    exporter->SaveToStream(buffer);
    auto target = MakeSampleTable(false);
    TRvsTextImporter importer(target.get());
    PinSettings(importer.FormatSettings);
    // The importer gets the very patterns the exporter wrote with; nothing in the file says how
    // its dates are laid out.
    importer.FormatSettings.ShortDateFormat = QString::fromLatin1(c.date);
    importer.FormatSettings.LongTimeFormat = QString::fromLatin1(c.time);
    EXPECT_EQ(importer.LoadFromBytes(buffer.data(), QStringLiteral("f")), irSuccess)
        << (importer.Errors().empty() ? std::string() : importer.Errors()[0].toStdString());
    ASSERT_EQ(target->Records()->Count(), 3);
    // A pattern without seconds cannot give them back, so they are lost in the file. Of the cases
    // here this holds for "hh'h' nn".
    const bool minutesOnly = std::string(c.time).find('s') == std::string::npos;
    for (const char* name : {"WHEN", "DAY", "AT"})
      for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(std::string(name) + " " + std::to_string(i));
        const TDateTime expected =
            static_cast<TRvsRecord*>(source->Records()->GetItem(i))->GetDataN(name).AsDateTime();
        const TDateTime actual =
            static_cast<TRvsRecord*>(target->Records()->GetItem(i))->GetDataN(name).AsDateTime();
        // Date values count in days, so 60/86400 is one minute, the most that dropping the seconds
        // can cost. With seconds in the pattern, 1e-9 of a day, less than a tenth of a
        // millisecond, leaves room for rounding only.
        EXPECT_NEAR(actual.Value, expected.Value, minutesOnly ? 60.0 / 86400 : 1e-9);
      }
  }
}
