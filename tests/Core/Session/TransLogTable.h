/*
 * Builds a log table for tests from the core catalogue, so a test's columns follow the definition
 * instead of a hand-kept copy. The catalogue is registered, loaded into a document and
 * unregistered; the document then supplies the fields, added as columns in catalogue order.
 */
#pragma once
// The table "SYS_TRANSLOG" in a store, with the columns the core catalogue defines for it
// (names, field types and sizes read from the catalogue, column types as the model maps
// them).

#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoTarvoIface.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <stdexcept>

namespace tt_test {

// Clears the configuration resources on entry and again after loading, so a caller that needs its
// own catalogues must register them after this call.
inline TRvsTable* AddTransLogTable(TRvsStore& store) {
  ClearConfigurationResources();
  RegisterCoreConfiguration();
  const TXmlDocument catalogue = LoadConfiguration(QStringLiteral("KQConfiguration"),
                                                   QStringLiteral("KQ"), QStringLiteral("Name"));
  ClearConfigurationResources();
  const TXmlNode tables =
      catalogue.DocumentElement().Child(QStringLiteral("KQ")).Child(QStringLiteral("CreateTables"));
  const TXmlNode log = tables.ChildByAttribute(QStringLiteral("Table"), QStringLiteral("Name"),
                                               QStringLiteral("SYS_TRANSLOG"));
  // Checked before the store is touched, so a missing definition throws without leaving an empty
  // table behind.
  if (!log)
    throw std::runtime_error("the core catalogue defines no SYS_TRANSLOG");
  TRvsTable* table = store.Tables()->Add(QStringLiteral("SYS_TRANSLOG"));
  for (const TXmlNode& field : log.Children(QStringLiteral("Add"))) {
    const QString type = field.Attribute(QStringLiteral("Type"));
    const int size = field.IntAttribute(QStringLiteral("Size"), 0);
    // Any type other than "Integer" or "Time", even a missing one, is treated as characters.
    const TKQFieldType kind = type == QLatin1String("Integer") ? ftInteger
                              : type == QLatin1String("Time")  ? ftTime
                                                               : ftChar;
    const auto columnType = TRvsDataType(KQFieldColumnType(kind, size, 0));
    TRvsColumn* column = table->Columns()->Add(field.Attribute(QStringLiteral("Name")), columnType);
    // Only character columns take the catalogue's size: Size 12 gives length 12, no Size gives 0.
    if (columnType == dtChars || columnType == dtString)
      column->SetLength(size);
  }
  return table;
}

} // namespace tt_test
