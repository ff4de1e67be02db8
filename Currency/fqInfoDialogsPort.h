#pragma once
// What the information dialogs of the edition (price limits, order information) ask of the
// main window: its store and session, price texts, enumeration texts of the interface model
// and the colours of an order's side. The main window's own answers come from
// TMainInfoDialogsPort; tests hand in their own. GUI thread only.

#include <QChar>
#include <QString>

#include <cstdint>

class IUlsoManager;
class TRvsRecord;
class TRvsStore;

class IInfoDialogsPort {
 public:
  virtual ~IInfoDialogsPort() = default;
  virtual TRvsStore* Store() = 0;
  virtual IUlsoManager* Session() = 0;
  // The price as the security of board and code shows it.
  virtual QString FormatPrice(double price, const QString& secBoard, const QString& secCode) = 0;
  // The description of the constant `code` of the enumeration `typeName` of the master
  // session's interface model; empty when either is unknown.
  virtual QString EnumText(const QString& typeName, const QString& code) = 0;
  // The back colour (ARGB) configured for an order side, else `defaultColor`.
  virtual uint32_t EntryColor(QChar side, uint32_t defaultColor) = 0;
};

// The main window's store, session, interface model and dialog colours, taken at each call;
// without a main window nothing is found.
class TMainInfoDialogsPort : public IInfoDialogsPort {
 public:
  TRvsStore* Store() override;
  IUlsoManager* Session() override;
  QString FormatPrice(double price, const QString& secBoard, const QString& secCode) override;
  QString EnumText(const QString& typeName, const QString& code) override;
  uint32_t EntryColor(QChar side, uint32_t defaultColor) override;
};

// The row of `table` in the store whose key column `keyColumn` holds `key`; null when the table,
// the column or the row is missing.
TRvsRecord* InfoLookupRow(TRvsStore* store, const QString& table, const QString& keyColumn,
                          const QString& key);
// The SECURITIES row of board and security; null when there is none.
TRvsRecord* InfoSecurityRow(TRvsStore* store, const QString& secBoard, const QString& secCode);
// A cell's text; empty for a missing column or a null cell.
QString InfoCellText(TRvsRecord* row, const QString& column);

// Makes the price-limit and order-information dialogs the classes that the commands open by
// name ("TdlgPriceLimit", "TdlgOrderInfo"), over the main window.
void RegisterInfoDialogs();
