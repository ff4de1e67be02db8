#pragma once
// The edition's importers of order and negotiated-deal files in the JDQ-compatible text form:
// ";"-separated lines of values in a fixed column order, with no header (a first line that
// holds the column names is skipped). The security and board columns come as "SECCODE.TEXT"
// and "SECBOARD.TEXT" and go into SECCODE and SECBOARD of a table without text columns. Every
// record's security is checked against the trading system's, as the exchange's importer does.
// Registered by class name ("TRvsJdqOrdersImporter", "TRvsJdqNegdealsImporter").

#include "Core/Import/zoRvsImport.h"
#include "Platform/Rtl/ClassRegistry.h"

#include <QStringList>

#include <memory>

class TRvsJdqImporter : public TRvsUlsoImporter {
 public:
  TRvsJdqImporter(TRvsTable* table, IUlsoSecurities* market, QStringList columns);
  const QStringList& FileColumns() const { return fFileColumns; }

 protected:
  // The column list first, as the header the file does not have.
  bool ReadLine() override;
  void CheckHeader(TRvsImportOptions options) override;
  void LoadFinished(TRvsImportResult result) override;

 private:
  QStringList fFileColumns;
  bool fHeaderGiven = false;
};

// SECCODE.TEXT;SECBOARD.TEXT;ACCOUNT;BUYSELL;MKTLIMIT;SPLITFLAG;IMMCANCEL;PRICEYIELDENTERTYPE;
// PRICE;QUANTITY;HIDDEN;BROKERREF
class TRvsJdqOrdersImporter : public TRvsJdqImporter {
 public:
  TRvsJdqOrdersImporter(TRvsTable* table, IUlsoSecurities* market);
  static const QStringList& Columns();
};

// SECCODE.TEXT;SECBOARD.TEXT;ACCOUNT;CPFIRMID;BUYSELL;PRICE;QUANTITY;BROKERREF;MATCHREF
class TRvsJdqNegdealsImporter : public TRvsJdqImporter {
 public:
  TRvsJdqNegdealsImporter(TRvsTable* table, IUlsoSecurities* market);
  static const QStringList& Columns();
};

// An importer class in the class registry: makes the importer of a packet table.
class TRvsImporterClass : public TRegisteredClass {
 public:
  virtual std::unique_ptr<TRvsUlsoImporter> Create(TRvsTable* table,
                                                   IUlsoSecurities* market) const = 0;
};

// Registers both importers under their class names.
void RegisterCurrencyImporters();
