/*
 * Reads semicolon-separated order and deal files whose columns are known in advance. The importer
 * first hands the base class a line made of the expected column names, then the file's real lines,
 * so the base's header handling works as for a file with a header. Two subclasses supply only
 * their column lists, and a small template makes each of them available in the class registry.
 */
#include "Currency/fqImporters.h"

#include "Platform/Rtl/Win1251Text.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <functional>

namespace {

constexpr char16_t kSeparator = u';';
const QString kTextSuffix = QStringLiteral(".TEXT");

// The file's logical line as column names: the values trimmed, without quotes.
QStringList LineNames(const QByteArray& line) {
  QStringList names;
  for (const QByteArray& part : line.split(char(kSeparator)))
    names << Win1251ToString(part).trimmed().remove(u'"');
  return names;
}

// T must be constructible from a table and a securities interface. Each Create returns a new
// importer that the caller owns.
template <class T> class TImporterClass : public TRvsImporterClass {
 public:
  explicit TImporterClass(QString name) : fName(std::move(name)) {}
  QString ClassName() const override { return fName; }
  std::unique_ptr<TRvsUlsoImporter> Create(TRvsTable* table,
                                           IUlsoSecurities* market) const override {
    return std::make_unique<T>(table, market);
  }

 private:
  QString fName;
};

} // namespace

TRvsJdqImporter::TRvsJdqImporter(TRvsTable* table, IUlsoSecurities* market, QStringList columns)
    : TRvsUlsoImporter(table, market), fFileColumns(std::move(columns)) {
  fDelimiter = kSeparator;
}

// The first call reads nothing from the file: it returns the column list, encoded as Windows-1251
// like the file's own lines. Later calls go to the base class.
bool TRvsJdqImporter::ReadLine() {
  if (!fHeaderGiven) {
    fHeaderGiven = true;
    fRecord = StringToWin1251Lossy(fFileColumns.join(QChar(kSeparator)));
    fStart = 0;
    return true;
  }
  if (!TRvsUlsoImporter::ReadLine())
    return false;
  // A file that begins with the column names: they are no record.
  if (fCurrentLine >= 0 && fLineNumber == 1 &&
      LineNames(fRecord)
              .join(QChar(kSeparator))
              .compare(fFileColumns.join(QChar(kSeparator)), Qt::CaseInsensitive) == 0)
    return TRvsUlsoImporter::ReadLine();
  return true;
}

// The names are shortened before the base class checks them: where the table has no
// "SECCODE.TEXT", the entry becomes "SECCODE".
void TRvsJdqImporter::CheckHeader(TRvsImportOptions options) {
  // A text column the table lacks is read into its value column.
  for (THeaderColumn& entry : fColumns)
    if (entry.Name.endsWith(kTextSuffix, Qt::CaseInsensitive) &&
        !fTable->Columns()->FindColumn(entry.Name))
      entry.Name.chop(kTextSuffix.size());
  TRvsUlsoImporter::CheckHeader(options);
}

void TRvsJdqImporter::LoadFinished(TRvsImportResult result) {
  // Without this reset, a second load by the same importer would get no column list ahead of its
  // first line.
  fHeaderGiven = false;
  TRvsUlsoImporter::LoadFinished(result);
}

TRvsJdqOrdersImporter::TRvsJdqOrdersImporter(TRvsTable* table, IUlsoSecurities* market)
    : TRvsJdqImporter(table, market, Columns()) {}

// The order of names is the order of values in a line, 12 per order; moving a name would put
// values into the wrong columns.
const QStringList& TRvsJdqOrdersImporter::Columns() {
  static const QStringList kColumns =
      QStringLiteral("SECCODE.TEXT;SECBOARD.TEXT;ACCOUNT;BUYSELL;MKTLIMIT;SPLITFLAG;IMMCANCEL;"
                     "PRICEYIELDENTERTYPE;PRICE;QUANTITY;HIDDEN;BROKERREF")
          .split(u';');
  return kColumns;
}

TRvsJdqNegdealsImporter::TRvsJdqNegdealsImporter(TRvsTable* table, IUlsoSecurities* market)
    : TRvsJdqImporter(table, market, Columns()) {}

// Nine values per deal, again matched by position.
const QStringList& TRvsJdqNegdealsImporter::Columns() {
  static const QStringList kColumns =
      QStringLiteral(
          "SECCODE.TEXT;SECBOARD.TEXT;ACCOUNT;CPFIRMID;BUYSELL;PRICE;QUANTITY;BROKERREF;MATCHREF")
          .split(u';');
  return kColumns;
}

void RegisterCurrencyImporters() {
  RegisterClass(std::make_shared<TImporterClass<TRvsJdqOrdersImporter>>(
      QStringLiteral("TRvsJdqOrdersImporter")));
  RegisterClass(std::make_shared<TImporterClass<TRvsJdqNegdealsImporter>>(
      QStringLiteral("TRvsJdqNegdealsImporter")));
}
