/*
 * Works through a table store in dependency order: a table before its columns, and a plain column
 * before the lookup column that names it. The helpers return what they find or create, so
 * AddMainWindowTables can go on with either. USERS is the exception, extended when present but not
 * created here.
 */
#include "Core/MainForm/zoBaseMainFormStore.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

namespace {

TRvsTable* TableOf(TRvsStore& store, const QString& name) {
  TRvsTable* table = store.FindTable(name);
  return table ? table : store.Tables()->Add(name);
}

// An existing column comes back unchanged, whatever type and length were asked for. A length of 0
// leaves a new column's length unset.
TRvsColumn* EnsureColumn(TRvsTable* table, const QString& name, TRvsDataType type, int length) {
  if (TRvsColumn* column = table->Columns()->FindColumn(name))
    return column;
  TRvsColumn* column = table->Columns()->Add(name, type);
  if (length > 0)
    column->SetLength(length);
  return column;
}

// Security codes and boards take the type and length of the securities table when the
// catalogue has it.
TRvsColumn* EnsureSecurityColumn(TRvsStore& store, TRvsTable* table, const QString& name,
                                 int defaultLength) {
  if (const TRvsTable* securities = store.FindTable(QStringLiteral("SECURITIES"))) {
    // Only a string type passes its length on; for other types the 0 keeps SetLength from being
    // called.
    if (const TRvsColumn* source = securities->Columns()->FindColumn(name))
      return EnsureColumn(table, name, source->DataType(),
                          IsStringType(source->DataType()) ? source->Length() : 0);
  }
  return EnsureColumn(table, name, dtChars, defaultLength);
}

} // namespace

void AddMainWindowTables(TRvsStore& store) {
  if (TRvsTable* users = store.FindTable(QStringLiteral("USERS"))) {
    // The outer test matters: EnsureColumn also returns an existing column, whose default value
    // would then be overwritten.
    if (!users->Columns()->FindColumn(QStringLiteral("LOGGEDON")))
      EnsureColumn(users, QStringLiteral("LOGGEDON"), dtChars, 1)
          ->SetDefaultValue(Variant(QStringLiteral("0")));
  }

  TRvsTable* send = TableOf(store, QStringLiteral("SYS_PKT_MESSAGE_SEND"));
  EnsureColumn(send, QStringLiteral("TOALL"), dtChars, 1);
  // TOALL.TEXT refers to ENUM_YESNO and TOALL, so it is added only when that table is present, and
  // after TOALL.
  if (store.FindTable(QStringLiteral("ENUM_YESNO")) &&
      !send->Columns()->FindColumn(QStringLiteral("TOALL.TEXT")))
    send->Columns()->Add(QStringLiteral("TOALL.TEXT"), QStringLiteral("ENUM_YESNO"),
                         QStringLiteral("TOALL"), QStringLiteral("ID"), QStringLiteral("TEXT"));

  TRvsTable* finder = TableOf(store, QStringLiteral("SYS_FINDER"));
  EnsureSecurityColumn(store, finder, QStringLiteral("SECCODE"), 12);

  TRvsTable* results = TableOf(store, QStringLiteral("SYS_SEARCHRESULTS"));
  EnsureSecurityColumn(store, results, QStringLiteral("SECBOARD"), 4);
  EnsureSecurityColumn(store, results, QStringLiteral("SECCODE"), 12);
  // "1" found in the local tables, "2" and "3" on the exchange's information service.
  EnsureColumn(results, QStringLiteral("LOCATION"), dtChars, 1);
  EnsureColumn(results, QStringLiteral("IS_TRADED"), dtBoolean, 0);
}
