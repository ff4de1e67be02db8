/*
 * Builds the model of a trading interface from a server's binary description, then answers
 * questions about it from the rows of its tables. Enumerations are read before tables and
 * transactions, since a field looks its enumeration up by name while it is being read. Fields and
 * messages join their owner's list before their own data is read, so that they can reach the
 * message and the interface above them. Decoded rows enter through RowDecoded, which keeps the
 * security attributes current. The last part converts between price, quantity and value in decimal
 * arithmetic, with QuantityToValue as the reference for both inverse calculations.
 */
#include "Core/Session/zoTarvoIface.h"

#include "Base/zoAccessManager.h"
#include "Core/Connection/zoJxtConsts.h"
#include "Core/Connection/zoJxtTables.h"
#include "Core/Session/zoTarvoBuffer.h"
#include "Core/Session/zoTarvoRowLimits.h"
#include "Core/ValueSets/zoSecurityProperties.h"
#include "Core/ValueSets/zoValueSets.h"
#include "Libs/Win1251.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Upper bounds that keep a corrupted buffer from asking for absurd allocations; far above
// anything a real interface describes.
constexpr int32_t kMaxFieldSize = 1 << 20;

QString FromAnsi(const QByteArray& bytes) {
  return QString::fromStdU16String(
      Win1251::Decode(std::string_view(bytes.data(), size_t(bytes.size()))));
}

// The low byte of the format holds the version and bit 8 marks localized texts: 0x102 is version 2
// with language lists, 0x002 is version 2 with plain strings.
bool IsVersion2(uint32_t format) {
  return (format & 0xFF) >= 2;
}
bool IsLocalized(uint32_t format) {
  return (format & 0x100) != 0;
}

// The entries of a list each take at least `minimum` bytes: a count above what is left is
// refused before anything is allocated for it.
int32_t ReadListCount(TJxtBufferCursor& cursor, const char* what, int minimum) {
  // The 4 bytes taken off are the count itself, not yet read at this point: with 44 bytes left and
  // entries of at least 4 bytes, a count up to 10 is accepted.
  return cursor.ReadCount(what, (cursor.Remaining() - 4) / minimum);
}

// A localized text is a counted list with one entry per language, and the first entry supplies the
// result: "enuPrice" gives "Price". Later entries must still be read to move the cursor past them,
// and an empty one among them blanks the result.
QString ReadLStr(TJxtBufferCursor& cursor, uint32_t format, const char* what) {
  if (!IsLocalized(format))
    return FromAnsi(cursor.ReadStr(what));
  const int32_t count = ReadListCount(cursor, what, 4);
  QString text;
  for (int32_t i = 0; i < count; ++i) {
    const QByteArray entry = cursor.ReadStr(what);
    if (i == 0)
      text = FromAnsi(entry.mid(3)); // the 3-character language code is dropped
    else if (entry.isEmpty())
      text.clear();
  }
  return text;
}

QString CollectionName(const TTarvoObject* list) {
  const TTarvoObject* owner = list->Owner();
  return owner ? owner->Name() : list->Name();
}

} // namespace

// Picks the narrowest column type that holds every value of the given width. Four digits fit in 16
// bits and nine in 32, so an integer of size 4 becomes dtSmallInt, size 9 dtInteger and size 10
// dtInt64.
int KQFieldColumnType(TKQFieldType type, int size, int decimals) {
  switch (type) {
  case ftChar:
    return size > 32 ? dtString : dtChars;
  case ftInteger:
    return size >= 10 ? dtInt64 : size < 5 ? dtSmallInt : dtInteger;
  case ftFixed:
    // Currency keeps four decimals, so five or more need dtFixed, and so do 15 or more whole
    // digits. Size 16 with 2 decimals leaves 14 and is currency; size 17 with 2 decimals leaves 15
    // and is fixed.
    return decimals >= 0 && decimals < 5 && size - decimals < 15 ? dtCurrency : dtFixed;
  case ftFloat:
    return dtDouble;
  case ftDate:
    return dtDate;
  case ftTime:
    return dtTime;
  case ftFloatPoint:
    return dtFixed;
  case ftBitStr:
    // The size counts bits here: 8 gives a byte, 9 to 16 a word, 17 to 32 a cardinal, and more a
    // 64-bit number.
    return size > 32 ? dtUInt64 : size >= 17 ? dtCardinal : size < 9 ? dtByte : dtWord;
  case ftBoolean:
    return dtBoolean;
  case ftDateTime:
    return dtDateTime;
  }
  // Reached by type codes outside the enumeration, which can occur because
  // TTarvoField::LoadFromBuf casts a raw byte to the type. Such a field is held as text.
  return dtString;
}

namespace {

// Ties the names that select a table role to the starting limits that InitTableRole copies into
// the message.
struct TTableRole {
  TTarvoTableType type;
  std::initializer_list<const char*> names;
  int32_t rowStep;
  int32_t memoryLoad;
};

const TTableRole kTableRoles[] = {
    {tttOrderbook, {"Orderbook", "QUOTEBOOK", "EXT_ORDERBOOK"}, 10000, 92},
    {tttPositions, {"Positions"}, 5000, 92},
    {tttPosnDetls, {"Position_Details"}, 10000, 92},
    {tttBCMessages, {"BCMessages"}, 1000, 92},
    {tttOrders, {"Orders", "EXT_ORDERS"}, 50000, 90},
    {tttTrades, {"Trades"}, 25000, 90},
    {tttAllTrades, {"All_Trades", "ALLTRADES"}, 25000, 90},
    {tttSecs, {"SECURITIES", "SECS"}, 10000, 92},
    {tttSysTime, {"KQSYSTIME", "SYSTIME", "RESYSTIME"}, 1000, 92},
    {tttIndexes, {"INDEXES"}, 1000, 92},
    {tttSecUniq, {"SECUNIQ"}, 1000, 92},
    {tttBoards, {"BOARDS"}, 1000, 92},
    {tttUsers, {"USERS"}, 5000, 92},
    {tttHoldings, {"FIRM_HOLDING_TOTAL"}, 5000, 92},
    {tttExchanges, {"EXCHANGES"}, 1000, 92},
    {tttValidation, {"SYS_VALIDATION"}, 1000, 92},
    {tttTransactions, {"SYS_TRANSACTIONS"}, 1000, 92},
    {tttTransLog, {"SYS_TRANSLOG"}, 1000, 92},
    {tttMarkets, {"MARKETS"}, 1000, 92},
    {tttNegdeals, {"NEGDEALS"}, 10000, 92},
    {tttUsTrades, {"USTRADES"}, 10000, 92},
    {tttReports, {"REPORTS"}, 10000, 92},
    {tttFirms, {"FIRMS"}, 5000, 92},
    {tttLotSizeHist, {"SYS_LOTSIZEHIST"}, 1000, 92},
    {tttStats, {"STATS"}, 1000, 92},
};

// The comparison ignores case and the first matching row wins, so a name should stand in one row
// only. A null result makes InitTableRole use its defaults of 1000 rows and 92.
const TTableRole* RoleOfName(const QString& name) {
  for (const TTableRole& role : kTableRoles)
    for (const char* roleName : role.names)
      if (name.compare(QLatin1String(roleName), Qt::CaseInsensitive) == 0)
        return &role;
  return nullptr;
}

} // namespace

// The first occurrence of the switch decides, with "-" or "/" and in either case: "/MAXORDERS
// 5000" gives 5000 for "maxorders". A missing switch and a value that is not a number both give 0,
// so a caller cannot tell them from an explicit 0.
int FindCmdLineSwitchValue(const QStringList& arguments, const QString& name) {
  // The last argument is never a switch: it would have no value.
  for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument.size() < 2 || (argument[0] != u'-' && argument[0] != u'/'))
      continue;
    if (argument.mid(1).compare(name, Qt::CaseInsensitive) != 0)
      continue;
    bool ok = false;
    const int value = arguments[i + 1].trimmed().toInt(&ok);
    return ok ? value : 0;
  }
  return 0;
}

// Unlike the search for a value, this one also accepts the last argument, because a plain switch
// needs nothing after it.
bool FindCmdLineSwitch(const QStringList& arguments, const QString& name) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument.size() >= 2 && (argument[0] == u'-' || argument[0] == u'/') &&
        argument.mid(1).compare(name, Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

TTarvoTableType TableTypeOfName(const QString& name) {
  const TTableRole* role = RoleOfName(name);
  return role ? role->type : tttNone;
}

// TTarvoObject

void TTarvoObject::SetCaption(const QString& text) {
  // Setting the same caption again leaves the description as it is, while any other text replaces
  // both. "Price", a zero character and "Limit price" give the caption "Price" and the description
  // "Limit price"; without the zero the description is emptied.
  if (text == fCaption)
    return;
  const qsizetype zero = text.indexOf(QChar(0));
  if (zero < 0) {
    fCaption = text;
    Description.clear();
  } else {
    fCaption = text.left(zero);
    Description = text.mid(zero + 1);
  }
}

QString TTarvoObject::DisplayName() const {
  if (!fCaption.isEmpty())
    return fCaption;
  if (!fName.isEmpty())
    return fName;
  return ClassName();
}

// Version 2 sends the caption and the description as two strings. Version 1 packs both into one
// string, which SetCaption splits at the zero character.
void TTarvoObject::LoadHeader(TJxtBufferCursor& cursor, uint32_t format) {
  SetName(FromAnsi(cursor.ReadStr("name")));
  if (IsVersion2(format)) {
    fCaption = ReadLStr(cursor, format, "caption");
    Description = ReadLStr(cursor, format, "description");
  } else {
    // Emptied first because SetCaption returns at once on an unchanged text; otherwise reading the
    // same non-empty caption again would keep the old description.
    fCaption.clear();
    SetCaption(FromAnsi(cursor.ReadStr("caption")));
  }
}

// TTarvoList

TTarvoObject* TTarvoList::Find(const QString& name) const {
  int index = -1;
  return Find(name, index) ? Item(index) : nullptr;
}

// Searches in list order by name or alias, ignoring case, so the first item that matches either
// way wins, even if a later one matches by name. On a miss the index is -1.
bool TTarvoList::Find(const QString& name, int& index) const {
  for (size_t i = 0; i < fItems.size(); ++i) {
    const TTarvoObject* item = fItems[i].get();
    if (item->Name().compare(name, Qt::CaseInsensitive) == 0 ||
        (!item->Alias.isEmpty() && item->Alias.compare(name, Qt::CaseInsensitive) == 0)) {
      index = int(i);
      return true;
    }
  }
  index = -1;
  return false;
}

// The new name is checked against the aliases of existing objects as well as their names. Fields
// and messages are loaded through Append and skip this check; if two share a name there, Find
// returns the earlier one.
void TTarvoList::Add(std::unique_ptr<TTarvoObject> object) {
  if (Find(object->Name()))
    throw EJxtError(QStringLiteral("Attempt to add duplicate object named '%1' to %2 collection")
                        .arg(object->Name(), CollectionName(this)),
                    QStringLiteral("TTarvoList.Add"));
  Append(std::move(object));
}

void TTarvoList::Append(std::unique_ptr<TTarvoObject> object) {
  object->SetOwner(this);
  fItems.push_back(std::move(object));
}

// Enumerations

QString TTarvoEnumType::RvsName() const {
  // A leading T is dropped only before a capital Latin letter: "TBuySell" becomes "ENUM_BUYSELL",
  // while "Trade" keeps its T and becomes "ENUM_TRADE".
  QString simple = Name();
  if (simple.size() >= 2 && simple[0] == QLatin1Char('T') && simple[1] >= QLatin1Char('A') &&
      simple[1] <= QLatin1Char('Z'))
    simple = simple.mid(1);
  return QStringLiteral("ENUM_") + simple.toUpper();
}

const TTarvoEnumConst* TTarvoEnumType::Find(const QString& key) const {
  // An empty key is looked up as Size blanks, so with Size 1 it finds the constant that AddConst
  // stored under a single blank. Any other key must equal the stored Id exactly, including case.
  const QString wanted = key.isEmpty() ? QString(qMax(Size, 0), QLatin1Char(' ')) : key;
  for (const TTarvoEnumConst& c : fConsts)
    if (c.Id == wanted)
      return &c;
  return nullptr;
}

// Splits a key of Size characters, one separator, and up to three texts parted by zero characters:
// description, caption and index. With Size 2, "B =Buy", zero, "Purchase", zero, "3" gives the Id
// "B", the description "Buy", the caption "Purchase" and the index 3.
void TTarvoEnumType::AddConst(const QString& text) {
  TTarvoEnumConst c;
  // Blanks and control characters are trimmed at both ends of the key.
  QString id = text.left(Size);
  qsizetype start = 0, end = id.size();
  while (start < end && id[start].unicode() <= ' ')
    ++start;
  while (end > start && id[end - 1].unicode() <= ' ')
    --end;
  id = id.mid(start, end - start);
  c.Id = id.isEmpty() ? QStringLiteral(" ") : id;
  const QString texts = text.mid(Size + 1);
  const qsizetype zero = texts.indexOf(QChar(0));
  if (zero < 0) {
    // With one text only, it serves as both caption and description, and Index keeps its initial
    // value.
    c.Description = c.Caption = texts;
  } else {
    c.Description = texts.left(zero);
    c.Caption = texts.mid(zero + 1);
    const qsizetype second = c.Caption.indexOf(QChar(0));
    if (second >= 0) {
      bool ok = false;
      const int index = c.Caption.mid(second + 1).toInt(&ok);
      c.Index = ok ? index : -1;
      c.Caption.truncate(second);
    }
  }
  MaxCaptionLength = qMax(MaxCaptionLength, int32_t(c.Caption.size()));
  MaxDescriptionLength = qMax(MaxDescriptionLength, int32_t(c.Description.size()));
  fConsts.push_back(std::move(c));
}

void TTarvoEnumType::LoadFromBuf(TJxtBufferCursor& cursor, uint32_t format) {
  LoadHeader(cursor, format);
  Size = cursor.ReadCount("enumeration size", kMaxFieldSize);
  Kind = uint8_t(cursor.ReadInt("enumeration kind"));
  const int32_t count = ReadListCount(cursor, "enumeration constant count", 4);
  fConsts.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    if (!IsVersion2(format)) {
      AddConst(FromAnsi(cursor.ReadStr("enumeration constant")));
      continue;
    }
    QString key = FromAnsi(cursor.ReadStr("enumeration key"));
    const QString first = ReadLStr(cursor, format, "enumeration text");
    const QString second = ReadLStr(cursor, format, "enumeration text");
    // AddConst cuts the key by position, so a short key must be padded before the separator is
    // added. With Size 2, the key "B" and the text "Buy" must become "B =Buy"; unpadded, the cut
    // would take "B=" as the key.
    if (key.size() < Size)
      key = key.leftJustified(Size, QLatin1Char(' '));
    QString joined = key + QLatin1Char('=') + first;
    if (!second.isEmpty())
      joined += QChar(0) + second;
    AddConst(joined);
  }
}

void TTarvoEnumTypes::LoadFromBuf(TJxtBufferCursor& cursor, uint32_t format) {
  const int32_t count = ReadListCount(cursor, "enumeration count", 16);
  for (int32_t i = 0; i < count; ++i) {
    auto type = std::make_unique<TTarvoEnumType>();
    // Read before it is added, because Add needs the name to refuse a duplicate. An enumeration
    // can be read without an owner, whereas fields and messages cannot.
    type->LoadFromBuf(cursor, format);
    Add(std::move(type));
  }
}

// Fields

TTarvoFields* TTarvoField::Fields() const {
  return static_cast<TTarvoFields*>(Owner());
}

TTarvoMessage* TTarvoField::Message() const {
  return Fields() ? Fields()->Message() : nullptr;
}

void TTarvoField::SetFlags(TTarvoSet<TTarvoFieldFlag> flags) {
  if (flags == fFlags)
    return;
  // Copies the current flags and takes over only the state of tffDisabled. If the copy then equals
  // the requested set, no other flag was asked to change, and that is accepted for fields of an
  // input list only. Loading changes fFlags directly and does not pass through this check.
  TTarvoSet<TTarvoFieldFlag> switched = fFlags;
  if (flags.Has(tffDisabled))
    switched.Include(tffDisabled);
  else
    switched.Exclude(tffDisabled);
  const TTarvoMessage* message = Message();
  if (switched == flags && Fields() && Fields()->IsInput()) {
    fFlags = flags;
    return;
  }
  throw EJxtError(QStringLiteral("Unable to modify %1.%2 field flags")
                      .arg(message ? message->Name() : QString(), Name()),
                  QStringLiteral("TTarvoField.SetFlags"));
}

int TTarvoField::RvsDataType(int size) const {
  // A column type set on the field overrides the one derived from its data type. A size argument
  // of 0 stands for the field's own size.
  if (ColumnType != 0)
    return ColumnType;
  return KQFieldColumnType(DataType, size == 0 ? Size : size, Decimals);
}

// A fixed field without a precision of its own, shown by a negative PrecisionValue, falls back to
// its Decimals unless its column type is explicitly dtFixed. Other fractional types return
// PrecisionValue as it is, even when negative; the remaining types give 0.
int TTarvoField::Precision() const {
  if (DataType == ftFixed && ColumnType != dtFixed && PrecisionValue < 0)
    return Decimals;
  if (DataType == ftFixed || DataType == ftFloat || DataType == ftFloatPoint)
    return PrecisionValue;
  return 0;
}

// Checks a value against the list that the field's value set holds for the board in the SECBOARD
// parameter. The check refuses only what it can judge: an empty value, switched-off value sets, an
// unknown set or a board without a list all let the value pass.
void TTarvoField::CheckIfAllowedByDataSet(const TRvsParams* params, const Variant& value) const {
  if (ValueSetName.isEmpty() || !params || !Fields() || !Fields()->Flags.Has(tlfSecBoard))
    return;
  const TTarvoMessage* message = Message();
  const TTarvoIface* iface = message ? message->Market : nullptr;
  if (!iface || !iface->ValueSets || !iface->UseValueSets)
    return;
  const QString text = VarIsEmptyOrNull(value) ? QString() : value.AsString();
  if (text.isEmpty())
    return;
  const TValueSet* set = iface->ValueSets->Find(ValueSetName);
  if (!set)
    return;
  const Variant board = params->GetValue(QStringLiteral("SECBOARD"));
  const TValueList* list = set->GetList(VarIsEmptyOrNull(board) ? QString() : board.AsString());
  if (list && !list->Contains(text))
    throw EJxtError(
        Format(ConstValue(u"ValueSetCheckFailed"), LookupValue(value, Decimals), DisplayName()),
        QStringLiteral("TTarvoField.Check"));
}

// The reads follow the order of the buffer: header, size, type, decimals in version 2, attributes,
// enumeration name and, for input fields, the default value. Each must be made even if its result
// is not used, or everything after it is read from the wrong place.
void TTarvoField::LoadFromBuf(TJxtBufferCursor& cursor, uint32_t format) {
  LoadHeader(cursor, format);
  Size = cursor.ReadCount("field size", kMaxFieldSize);
  const int32_t type = cursor.ReadInt("field type");
  DataType = TKQFieldType(uint8_t(type));
  int32_t decimals = 0;
  if (IsVersion2(format))
    decimals = cursor.ReadInt("field decimals");
  const uint32_t attributes = uint32_t(cursor.ReadInt("field attributes"));
  if (DataType == ftFixed) {
    if (IsVersion2(format)) {
      if (decimals < 0 || decimals > 18)
        throw EJxtError(QStringLiteral("Malformed server data: field %1 has %2 decimals")
                            .arg(Name())
                            .arg(decimals),
                        QStringLiteral("TTarvoField.LoadFromBuf"));
      Decimals = decimals;
    } else {
      static constexpr int32_t kV1Decimals[4] = {2, 1, 3, 4};
      // Version 1 sends no number of decimals; bits 4 and 5 of the attributes choose it. 0x00
      // gives 2, 0x10 gives 1, 0x20 gives 3 and 0x30 gives 4.
      Decimals = kV1Decimals[(attributes >> 4) & 3];
    }
  }
  TTarvoFields* list = Fields();
  TTarvoMessage* message = Message();
  // Only output fields of a table can form its key, and an order book gets none. KeyFields holds
  // plain pointers to fields owned by the list, in the order of arrival, which FindByBoardAndCode
  // follows when it builds its key values.
  if ((attributes & 1) && message && message->IsTable() && !list->IsInput() &&
      !message->Flags.Has(tmfOrderBook)) {
    fFlags.Include(tffKey);
    list->KeyFields.push_back(this);
    list->Flags.Include(tlfKey);
  }
  if (attributes & 2)
    fFlags.Include(tffSecCode);
  if (attributes & 8) {
    fFlags.Include(tffVarBlock);
    if (message)
      message->Flags.Include(tmfVarBlock);
  }
  if (attributes & 0x80) {
    fFlags.Include(tffSharp);
    list->Flags.Include(tlfSharp);
  }
  if (DataType == ftChar && Size == 1)
    Options.Include(tfoSingleChar);
  const QString enumName = FromAnsi(cursor.ReadStr("field enumeration"));
  if (!enumName.isEmpty()) {
    TTarvoIface* iface = message ? message->Market : nullptr;
    // The enumeration must already be in Types, which is why the interface reads them first. An
    // unknown name stops the whole load, so a loaded field never has an enumeration name without
    // its type.
    TTarvoEnumType* type = iface ? iface->Types.FindType(enumName) : nullptr;
    if (!type)
      throw EJxtError(
          QStringLiteral(
              "Error loading market \"%1\" structure: enum \"%2\" for %3.%4 not defined.")
              .arg(iface ? iface->Name() : QString(), enumName,
                   message ? message->Name() : QString(), Name()),
          QStringLiteral("TTarvoField.LoadFromBuf"));
    Enumeration = type;
    // Several fields may share one enumeration; the search keeps it in UsedEnums once.
    if (std::find(iface->UsedEnums.begin(), iface->UsedEnums.end(), type) == iface->UsedEnums.end())
      iface->UsedEnums.push_back(type);
  }
  if (list->IsInput()) {
    const QByteArray text = cursor.ReadStr("field default value");
    // An empty text becomes an empty variant instead of an empty string, which keeps a field
    // without a default distinct from one that has a value.
    DefaultValue = text.isEmpty() ? Variant() : Variant(FromAnsi(text));
  }
}

TTarvoMessage* TTarvoFields::Message() const {
  return static_cast<TTarvoMessage*>(Owner());
}

int TTarvoFields::FieldIndex(const QString& name) const {
  int index = -1;
  Find(name, index);
  return index;
}

void TTarvoFields::LoadFromBuf(TJxtBufferCursor& cursor, uint32_t format) {
  const int32_t count = ReadListCount(cursor, "field count", 24);
  // Summed in 64 bits so that the test below sees an overflow before the narrowing. Fields of the
  // largest permitted size, 1,048,576, pass INT32_MAX at the 2048th.
  int64_t offset = 0;
  for (int32_t i = 0; i < count; ++i) {
    auto owned = std::make_unique<TTarvoField>();
    TTarvoField* field = owned.get();
    if (fInput)
      field->IncludeFlag(tffInput);
    // A field of the server's structure is shown unless a catalogue hides it.
    field->IncludeFlag(tffVisible);
    // Owned by the list before reading, so the field finds its message and interface.
    Append(std::move(owned));
    field->LoadFromBuf(cursor, format);
    // Offsets are running sums of the sizes before the field: sizes 4, 12 and 8 give offsets 0, 4
    // and 16, and a Length of 24.
    field->Offset = int32_t(offset);
    offset += field->Size;
    if (offset > INT32_MAX)
      throw EJxtError(QStringLiteral("Malformed server data: fields of %1 are too wide")
                          .arg(Message() ? Message()->Name() : QString()),
                      QStringLiteral("TTarvoFields.LoadFromBuf"));
  }
  Length = int32_t(offset);
  InitSpecialFields();
}

// Messages

TTarvoMessage::TTarvoMessage(bool table) {
  if (table)
    Flags.Include(tmfTable);
  // The three lists are members of the message and point back to it. TTarvoFields::Message casts
  // that owner to a message, so a list must not be given an owner of another class.
  Input.SetOwner(this);
  Output.SetOwner(this);
  Added.SetOwner(this);
}

void TTarvoMessage::SetName(const QString& name) {
  TTarvoObject::SetName(name);
  // Renaming resets fIfaceName too, so a different interface name has to be set after the name.
  fIfaceName = name;
}

void TTarvoMessage::AppendObserver(const std::shared_ptr<ITarvoMessageObserver>& observer) {
  if (!IsTable())
    throw EAssertionFailed(QStringLiteral("Observers are for tables only (%1)").arg(Name()));
  // A null or already registered observer is passed over, so NotifyObservers tells each observer
  // once per row.
  if (observer && std::find(fObservers.begin(), fObservers.end(), observer) == fObservers.end())
    fObservers.push_back(observer);
}

void TTarvoMessage::RemoveObserver(const std::shared_ptr<ITarvoMessageObserver>& observer) {
  if (!IsTable())
    throw EAssertionFailed(QStringLiteral("Observers are for tables only (%1)").arg(Name()));
  fObservers.erase(std::remove(fObservers.begin(), fObservers.end(), observer), fObservers.end());
}

void TTarvoMessage::NotifyObservers(TRvsRecord* record, bool update) {
  // An observer may remove itself (or another) while it is told.
  const std::vector<std::shared_ptr<ITarvoMessageObserver>> observers = fObservers;
  // The copied pointers keep every observer alive for the round. One that is removed during it is
  // still told about this row, and one that is added hears of the next.
  for (const auto& observer : observers)
    observer->RowChanged(this, record, update);
}

void TTarvoMessage::Reset() {
  fObservers.clear();
  RvsTable = nullptr;
}

// Needs the name and, for the switches and the memory size, Market. TTarvoMessages::Add sets
// Market before the message is read, and LoadFromBuf calls this after the header.
void TTarvoMessage::InitTableRole() {
  const TTableRole* role = RoleOfName(Name());
  TableType = role ? role->type : tttNone;
  RowStep = role ? role->rowStep : 1000;
  MemoryLoadLimit = role ? role->memoryLoad : 92;
  MaxRows = 0;
  const QStringList arguments = Market ? Market->Arguments : QStringList();
  if (TableType == tttOrders) {
    // An absent, zero or unreadable switch gives 0, and the limit is then taken from the memory
    // size. Without a Market it stays 0.
    MaxRows = FindCmdLineSwitchValue(arguments, QStringLiteral("maxorders"));
    if (MaxRows == 0 && Market) {
      // 2,000,000 orders per gigabyte of physical memory, rounded up.
      uint64_t size = Market->MemoryStatusValue(2) / 1024;
      // Each division rounds up: 8,300,000,000 bytes become 8,105,468 KB, then 7,916 MB, then 8
      // GB, which allows 16,000,000 orders. The product is held at INT32_MAX, reached from 1,074
      // GB.
      size = (size + 1023) / 1024;
      size = (size + 1023) / 1024;
      MaxRows = int32_t(qMin<uint64_t>(size * 2000000, INT32_MAX));
    }
  }
  RowThreshold = RowStep;
  LogReused = FindCmdLineSwitch(arguments, QStringLiteral("logreused"));
}

void TTarvoMessage::LoadFromBuf(TJxtBufferCursor& cursor, uint32_t format) {
  LoadHeader(cursor, format);
  if (IsVersion2(format))
    SystemIndexValue = cursor.ReadInt("system index");
  if (IsTable()) {
    const uint32_t attributes = uint32_t(cursor.ReadInt("table attributes"));
    if (attributes & 1)
      Flags.Include(tmfUpdateable);
    if (attributes & 2)
      Flags.Include(tmfClearOnUpdate);
    // This flag has to be set before the field lists are read, because TTarvoField::LoadFromBuf
    // tests it to decide whether a field may belong to the key.
    if (attributes & 4)
      Flags.Include(tmfOrderBook);
    InitTableRole();
  }
  Input.LoadFromBuf(cursor, format);
  // Only tables carry an output list in the buffer. For a transaction Output stays empty, so the
  // loop below leaves fHasFloat unchanged.
  if (IsTable())
    Output.LoadFromBuf(cursor, format);
  for (int i = 0; i < Output.Count(); ++i)
    fHasFloat = fHasFloat || Output.GetField(i)->DataType == ftFloat;
}

QByteArray TTarvoMessage::BuildParamString(const TRvsParams* params, bool /*infoRequest*/) const {
  // Formatters receive the message as their sender; building the string changes nothing.
  return const_cast<TTarvoMessage*>(this)->ConstructParamString(params, false);
}

// Returns the first table of that role in load order. Several names can map to one role, for
// example "Orders" and "EXT_ORDERS", so the result depends on which the server sent first.
TTarvoMessage* TTarvoMessages::FindByType(TTarvoTableType type) const {
  for (int i = 0; i < Count(); ++i)
    if (GetMessage(i)->TableType == type)
      return GetMessage(i);
  return nullptr;
}

// Market is set before the message joins the list and is read, because its fields resolve their
// enumerations through it. The object must be a TTarvoMessage and the owner a TTarvoIface, as the
// casts check neither. Duplicate names are not refused here.
void TTarvoMessages::Add(std::unique_ptr<TTarvoObject> object) {
  auto* message = static_cast<TTarvoMessage*>(object.get());
  message->Market = static_cast<TTarvoIface*>(Owner());
  Append(std::move(object));
}

void TTarvoMessages::LoadFromBuf(TJxtBufferCursor& cursor, uint32_t format) {
  const int32_t count = ReadListCount(cursor, "message count", 12);
  for (int32_t i = 0; i < count; ++i) {
    // fTables decides the tmfTable flag of the new message, and with it which parts LoadFromBuf
    // expects in the buffer. A list with the wrong setting would misread everything that follows.
    auto owned = std::make_unique<TTarvoMessage>(fTables);
    TTarvoMessage* message = owned.get();
    Add(std::move(owned));
    message->LoadFromBuf(cursor, format);
  }
}

// Interface

TTarvoIface::TTarvoIface() {
  // Fixed-point fields travel as decimal variants.
  RegisterFixedVariantType();
  Types.SetOwner(this);
  Tables.SetOwner(this);
  Transactions.SetOwner(this);
  // Without an application object the arguments stay empty and the switches read by InitTableRole
  // count as absent. They must be in place before loading, when the roles are set.
  if (QCoreApplication::instance())
    Arguments = QCoreApplication::arguments();
}

TTarvoIface::~TTarvoIface() = default;

void TTarvoIface::LoadFromBuf(const QByteArray& buffer, uint32_t format) {
  TJxtBufferCursor cursor(buffer.constData(), buffer.size(), "TTarvoIface.LoadFromBuf");
  LoadFromBuf(cursor, format);
}

void TTarvoIface::LoadFromBuf(TJxtBufferCursor& cursor, uint32_t format) {
  LoadHeader(cursor, format);
  Types.LoadFromBuf(cursor, format);
  Tables.LoadFromBuf(cursor, format);
  Transactions.LoadFromBuf(cursor, format);
  // Both steps look messages up by name or role, so they run when the lists are complete.
  FindSpecialTables();
  SetMarketOptions();
}

// The order of the names is a preference, not the load order: SECS is taken before SECURITIES even
// if it arrived later. A table that the server does not describe leaves its pointer null, so code
// using these pointers has to test them.
void TTarvoIface::FindSpecialTables() {
  auto first = [this](std::initializer_list<const char*> names) -> TTarvoMessage* {
    for (const char* name : names)
      if (TTarvoMessage* m = Tables.FindMessage(QString::fromLatin1(name)))
        return m;
    return nullptr;
  };
  SecTable = first({"SECS", "SECURITIES"});
  BoardTable = first({"BOARDS"});
  InstrTable = first({"INSTRUMENTS", "INSTRS"});
  IndexesTable = first({"INDEXES"});
  OrdersTable = Tables.FindByType(tttOrders);
  OrderBookTable = first({"EXT_ORDERBOOK", "ORDERBOOK"});
  SecUniqTable = Tables.FindByType(tttSecUniq);
}

// Derives options from the shape of the ORDER and NEGDEAL inputs: a PRICE of size 10 turns
// tmoBigPrice on and one of size 9 does not. Options are only added here, never taken away.
void TTarvoIface::SetMarketOptions() {
  if (TTarvoMessage* order = Transactions.FindMessage(QStringLiteral("ORDER"))) {
    if (order->Input.FindField(QStringLiteral("CLIENTCODE")))
      Options.Include(tmoClientCode);
    if (TTarvoField* f = order->Input.FindField(QStringLiteral("QUANTITY")); f && f->Size >= 11)
      Options.Include(tmoBigQuantity);
    if (TTarvoField* f = order->Input.FindField(QStringLiteral("PRICE")); f && f->Size >= 10)
      Options.Include(tmoBigPrice);
  }
  if (TTarvoMessage* deal = Transactions.FindMessage(QStringLiteral("NEGDEAL")))
    if (deal->Input.FindField(QStringLiteral("SETTLECODE")))
      Options.Include(tmoSettleCode);
}

TRvsRecord* TTarvoIface::FindSecurity(const QString& board, const QString& code) {
  return FindByBoardAndCode(SecTable, board, code);
}

TRvsRecord* TTarvoIface::FindByBoardAndCode(TTarvoMessage* table, const QString& board,
                                            const QString& code) {
  if (!table || !table->RvsTable || !table->RvsTable->HasPrimaryKey())
    return nullptr;
  const TTarvoFields& out = table->Output;
  // The search works only for a key of exactly two fields. Values are placed in the order of
  // KeyFields, so a table keyed by code and board is served as well as one keyed by board and
  // code.
  if (out.KeyFields.size() != 2 || !out.SecBoard || !out.SecCode)
    return nullptr;
  std::vector<Variant> values;
  for (const TTarvoField* field : out.KeyFields)
    values.emplace_back(field == out.SecBoard ? board : code);
  return table->RvsTable->Find(values);
}

// Returns -1 when the number is unknown, whether the column is missing or the cell is null,
// because 0 is a valid number of decimals. SecurityDecoded relies on this to keep what it already
// has.
int TTarvoIface::SecurityDecimals(TRvsRecord* security) const {
  if (!security || !SecTable || !SecTable->Output.DecimalsField ||
      !SecTable->Output.DecimalsField->RvsColumn)
    return -1;
  const Variant decimals = security->GetDataC(SecTable->Output.DecimalsField->RvsColumn);
  return decimals.IsNull() || decimals.IsEmpty() ? -1 : int(decimals.AsInt64());
}

TRvsMarketType TTarvoIface::BoardMarket(const QString& board) {
  if (!BoardTable || !BoardTable->RvsTable || !BoardTable->RvsTable->HasPrimaryKey() ||
      BoardTable->Output.KeyFields.size() != 1)
    return mktNone;
  // The board row is used only to prove that the board exists; the market returned is the
  // interface's own.
  return BoardTable->RvsTable->Find({Variant(board)}) ? MarketType : mktNone;
}

// Security attributes

namespace {

// Binary search over `count` bytes of the keys from `start`; equal keys lead to the first.
bool FindKey(const std::vector<std::shared_ptr<TSecurityAttributeList::TRecord>>& list,
             const char* key, size_t start, size_t count, int& index) {
  // On a miss the index is the place where the key belongs, which lets Add insert there and keep
  // the list sorted. Among keys A and C, a search for B gives false and index 1. Bytes are
  // compared unsigned, as memcmp does.
  size_t low = 0, high = list.size();
  while (low < high) {
    const size_t middle = (low + high) / 2;
    if (std::memcmp(list[middle]->Key + start, key + start, count) < 0)
      low = middle + 1;
    else
      high = middle;
  }
  index = int(low);
  return low < list.size() && std::memcmp(list[low]->Key + start, key + start, count) == 0;
}

} // namespace

// Compares the 4 bytes of the board and the 12 of the code; the rest of the 20-byte key stays out
// of the comparison.
bool TSecurityAttributeList::Find(const char* key, int& index) const {
  return FindKey(fMain, key, 0, 16, index);
}

// Skips the 4 board bytes and compares the code alone. This works only because fSecUniq is sorted
// by the code part, so records may enter it only at the position this search gives.
bool TSecurityAttributeList::FindSecUniq(const char* key, int& index) const {
  return FindKey(fSecUniq, key, 4, 12, index);
}

// Returns the existing record unchanged if the key is known, ignoring the attributes passed. A new
// record without attributes starts with 0, 1 and 0. The key must be a full buffer as MakeKey fills
// it, since the whole Key array is copied.
TSecurityAttributeList::TRecord* TSecurityAttributeList::Add(const char* key,
                                                             const int32_t* attributes) {
  int index = 0;
  if (Find(key, index))
    return fMain[size_t(index)].get();
  auto record = std::make_shared<TRecord>();
  std::memcpy(record->Key, key, sizeof(record->Key));
  record->Attributes[0] = attributes ? attributes[0] : 0;
  record->Attributes[1] = attributes ? attributes[1] : 1;
  record->Attributes[2] = attributes ? attributes[2] : 0;
  fMain.insert(fMain.begin() + index, record);
  int uniqIndex = 0;
  // Both lists share the same record, so a change made through one shows in the other. fSecUniq
  // keeps only the first security added for each code: code X1 on boards AAAA and BBBB gives two
  // entries in fMain and one here, that of AAAA if it came first.
  if (!FindSecUniq(key, uniqIndex))
    fSecUniq.insert(fSecUniq.begin() + uniqIndex, record);
  return record.get();
}

void TSecurityAttributeList::Clear() {
  fMain.clear();
  fSecUniq.clear();
}

// Fills 20 bytes without a terminator: 4 for the board, 12 for the code and 4 blanks. Board "TQ"
// and code "ABC" give "TQ", 2 blanks, "ABC" and 13 blanks. Longer texts are cut, so codes that
// agree in their first 12 characters share a key.
void TSecurityAttributeList::MakeKey(const QString& board, const QString& code, char* key) {
  std::memset(key, ' ', 20);
  const QByteArray boardBytes = board.left(4).toLatin1();
  const QByteArray codeBytes = code.left(12).toLatin1();
  std::memcpy(key, boardBytes.constData(), size_t(boardBytes.size()));
  std::memcpy(key + 4, codeBytes.constData(), size_t(codeBytes.size()));
}

TSecurityAttributeList::TRecord* TTarvoIface::GetSecurityAttributes(const QString& board,
                                                                    const QString& code) {
  char key[20];
  TSecurityAttributeList::MakeKey(board, code, key);
  int index = 0;
  return SecAttributes.Find(key, index)
             ? const_cast<TSecurityAttributeList::TRecord*>(&SecAttributes.Item(index))
             : nullptr;
}

TSecurityAttributeList::TRecord* TTarvoIface::GetSecUniqAttributes(const QString& code) {
  char key[20];
  // The board can be left blank because FindSecUniq does not look at the first 4 bytes.
  TSecurityAttributeList::MakeKey(QString(), code, key);
  int index = 0;
  return SecAttributes.FindSecUniq(key, index)
             ? const_cast<TSecurityAttributeList::TRecord*>(&SecAttributes.SecUniqItem(index))
             : nullptr;
}

// Order methods of boards

TTarvoField* TTarvoFields::OrderMethods(int index) const {
  // The first set of methods has no number in its column name: index 0 reads ORDERMETHODS, index 2
  // reads ORDERMETHODS2.
  const QString name =
      index == 0 ? QStringLiteral("ORDERMETHODS") : QStringLiteral("ORDERMETHODS%1").arg(index);
  return FindField(name);
}

uint32_t TTarvoIface::BoardRecordOrderMethods(TRvsRecord* board, int index) const {
  if (!board || !BoardTable)
    return 0;
  const TTarvoField* field = BoardTable->Output.OrderMethods(index);
  TRvsColumn* status =
      BoardTable->RvsTable
          ? BoardTable->RvsTable->Columns()->FindColumn(QStringLiteral("SYS_USERSTATUS"))
          : nullptr;
  if (!field || !field->RvsColumn || !status)
    return 0;
  // A board whose SYS_USERSTATUS is null or false offers no order methods, whatever its row says.
  // The result 0 therefore covers an unchosen board, a missing column and an empty set of methods
  // alike.
  const Variant chosen = board->GetDataC(status);
  if (chosen.IsNull() || chosen.IsEmpty() || !chosen.AsBoolean())
    return 0;
  const Variant bits = board->GetDataC(field->RvsColumn);
  return bits.IsNull() || bits.IsEmpty() ? 0 : uint32_t(bits.AsInt64());
}

// Tells whether SYS_USERSTATUS marks the board as chosen. A null cell or a table without the
// column counts as not chosen.
bool TTarvoIface::BoardCounts(TRvsRecord* board) {
  TRvsColumn* status =
      board ? board->Table()->Columns()->FindColumn(QStringLiteral("SYS_USERSTATUS")) : nullptr;
  if (!status)
    return false;
  const Variant chosen = board->GetDataC(status);
  return !chosen.IsNull() && !chosen.IsEmpty() && chosen.AsBoolean();
}

TRvsRecord* TTarvoIface::BoardRecordOf(const QString& board) const {
  if (!BoardTable || !BoardTable->RvsTable || !BoardTable->RvsTable->HasPrimaryKey())
    return nullptr;
  return BoardTable->RvsTable->Find({Variant(board)});
}

// Tries the cheapest way first: the record may itself be a board, then its SECBOARD column may
// link straight to one, and only then is the code searched by key.
TRvsRecord* TTarvoIface::BoardRecordOf(TRvsRecord* record) const {
  if (!record || !BoardTable || !BoardTable->RvsTable)
    return nullptr;
  if (record->Table() == BoardTable->RvsTable)
    return record;
  TRvsColumn* board = record->Table()->Columns()->FindColumn(QStringLiteral("SECBOARD"));
  if (!board)
    return nullptr;
  // The lookup may lead to a table other than the boards, so the target's table is compared before
  // the row is accepted. An unresolved link falls through to the search by code.
  if (board->IsLookupKey() && board->TargetField())
    if (TRvsRecord* target = record->GetAsRowC(board);
        target && target->Table() == BoardTable->RvsTable)
      return target;
  return BoardRecordOf(VarToStr(record->GetDataC(board)).trimmed());
}

QString TTarvoIface::GetBoardMarketID(TRvsRecord* record) {
  const TTarvoField* field = BoardTable ? BoardTable->Output.MarketIdField : nullptr;
  TRvsRecord* board = field && field->RvsColumn ? BoardRecordOf(record) : nullptr;
  // A board that does not count gives an empty market, the same answer as for an unknown board or
  // a missing market column.
  if (!board || !BoardCounts(board))
    return {};
  return VarToStr(board->GetDataC(field->RvsColumn)).trimmed();
}

QString TTarvoIface::GetBoardMarketID(const QString& board) {
  const TTarvoField* field = BoardTable ? BoardTable->Output.MarketIdField : nullptr;
  TRvsRecord* record = field && field->RvsColumn ? BoardRecordOf(board) : nullptr;
  if (!record || !BoardCounts(record))
    return {};
  return VarToStr(record->GetDataC(field->RvsColumn)).trimmed();
}

bool TTarvoIface::IsPrimarySec(TRvsRecord* security) {
  TRvsColumn* primary =
      security ? security->Table()->Columns()->FindColumn(QStringLiteral("PRIMARYDIST")) : nullptr;
  if (!primary || security->GetIsNullC(primary))
    return false;
  return VarToStr(security->GetDataC(primary)).trimmed() == u"Y";
}

void TTarvoIface::SetMarketType(TRvsMarketTypes markets) {
  // The lowest bit set decides MarketType: bits 2 and 5 together give market 2. An empty set
  // leaves the previous market in place.
  for (unsigned m = 0; m < 16; ++m)
    if (markets & (1U << m)) {
      MarketType = TRvsMarketType(m);
      break;
    }
  const TRvsMarketTypes clearing = MarketBit(mktClearing);
  // Clearing together with any other market needs two systems, and one kind alone needs one. The
  // indexes in the messages can raise this: a largest SystemIndexValue of 2 gives 3. Messages have
  // to be loaded by then for their indexes to count.
  int32_t count = (markets & clearing) != 0 && (markets & ~clearing) != 0 ? 2 : 1;
  for (const TTarvoMessages* list : {&Tables, &Transactions})
    for (int i = 0; i < list->Count(); ++i)
      count = std::max(count, list->GetMessage(i)->SystemIndexValue + 1);
  // The terminal may narrow the markets it works with; the systems stay the trading system's.
  SystemCount = std::max(SystemCount, count);
}

void TTarvoIface::LockTable(TTarvoMessage* message) {
  if (!message || !message->RvsTable || message->Flags.Has(tmfOrderBook))
    return;
  TRvsTable* table = message->RvsTable;
  // A table is frozen once per batch however often it is passed in, so that the single
  // UnlockControls in UnlockTables balances it. Order books are never frozen here.
  if (std::find(fLockedTables.begin(), fLockedTables.end(), table) != fLockedTables.end())
    return;
  table->FreezeControls();
  fLockedTables.push_back(table);
}

void TTarvoIface::UnlockTables() {
  // Taken first: an observer woken by an unlock may start the next batch.
  std::vector<TRvsTable*> locked = std::move(fLockedTables);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly before an observer
  // can add to it.
  fLockedTables.clear();
  for (auto table = locked.rbegin(); table != locked.rend(); ++table)
    (*table)->UnlockControls();
}

void TTarvoIface::Reset() {
  // Comes first because fLockedTables holds plain table pointers, and the frozen tables must be
  // released before the messages let go of theirs. The loaded structure and the security
  // attributes survive a reset.
  UnlockTables();
  for (int i = 0; i < Tables.Count(); ++i)
    Tables.GetMessage(i)->Reset();
  SingleBoardId.clear();
  Options.Exclude(tmoSingleBoard);
}

uint32_t TTarvoIface::GetBoardOrderMethods(const QString& board, int index) {
  if (!BoardTable || !BoardTable->RvsTable || !BoardTable->RvsTable->HasPrimaryKey())
    return 0;
  return BoardRecordOrderMethods(BoardTable->RvsTable->Find({Variant(board)}), index);
}

uint32_t TTarvoIface::GetBoardOrderMethods(TRvsRecord* record, int index) {
  if (!record || !BoardTable || !BoardTable->RvsTable)
    return 0;
  if (record->Table() == BoardTable->RvsTable)
    return BoardRecordOrderMethods(record, index);
  TRvsColumn* board = record->Table()->Columns()->FindColumn(QStringLiteral("SECBOARD"));
  if (!board)
    return 0;
  return GetBoardOrderMethods(VarToStr(record->GetDataC(board)).trimmed(), index);
}

// Side effects of decoded rows

void TTarvoIface::RowDecoded(TTarvoMessage* message, TRvsRecord* record) {
  // The handlers run in a fixed order: the general one, the value set flag, the security one, and
  // last the attributes. OnSecurityRowDecoded therefore still finds the attributes from before
  // this row.
  if (OnRowDecoded)
    OnRowDecoded(message, record);
  // Rows received after the value sets were applied are flagged as they come.
  if (ValueSets)
    UpdateRowValueSetFlag(*ValueSets, record, message == SecTable);
  if (OnSecurityRowDecoded && message == SecTable)
    OnSecurityRowDecoded(record);
  if (message->TableType == tttSysTime) {
    if (OnSysTimeRow)
      OnSysTimeRow(message, record);
    // System time rows end here, since none of the security bookkeeping applies to them.
    return;
  }
  SecurityDecoded(message, record);
}

void TTarvoIface::SecurityDecoded(TTarvoMessage* message, TRvsRecord* record) {
  if (message != SecTable || !message->Output.SecBoard || !message->Output.SecCode ||
      !message->Output.SecBoard->RvsColumn || !message->Output.SecCode->RvsColumn)
    return;
  char key[20];
  TSecurityAttributeList::MakeKey(VarToStr(record->GetDataC(message->Output.SecBoard->RvsColumn)),
                                  VarToStr(record->GetDataC(message->Output.SecCode->RvsColumn)),
                                  key);
  TSecurityAttributeList::TRecord* attributes = SecAttributes.Add(key);
  const int decimals = SecurityDecimals(record);
  // An unknown number of decimals, -1, must not overwrite one stored from an earlier row of the
  // same security.
  if (decimals >= 0)
    attributes->Attributes[2] = decimals;
  // A unique-securities table of our own, copied from this one, follows it: one row per
  // code, holding the latest security of that code.
  TTarvoMessage* uniq = SecUniqTable;
  if (!uniq || !uniq->NotKQTable || uniq->BaseTable != message || !uniq->RvsTable ||
      !uniq->RvsTable->HasPrimaryKey())
    return;
  // One variant per column of the target table, placed by column index and not by field position,
  // as the two can differ. Columns without a base field are passed to Upsert as empty variants.
  std::vector<Variant> values(size_t(uniq->RvsTable->Columns()->Count()));
  for (int f = 0; f < uniq->Output.Count(); ++f) {
    const TTarvoField* field = uniq->Output.GetField(f);
    if (field->RvsColumn && field->BaseField && field->BaseField->RvsColumn)
      values[size_t(field->RvsColumn->Index())] = record->GetDataC(field->BaseField->RvsColumn);
  }
  uniq->RvsTable->Upsert(values);
}

// Follow-ups of loaded tables

void TTarvoIface::CachedSecsLoaded() {
  // Rows that were in the table without passing through RowDecoded have no attributes yet. Their
  // bookkeeping is done here, without calling the row handlers.
  if (!SecTable || !SecTable->RvsTable)
    return;
  TRvsTableRecordList* rows = SecTable->RvsTable->Records();
  for (int i = 0; i < rows->Count(); ++i)
    SecurityDecoded(SecTable, rows->Records(i));
}

void TTarvoIface::FindOutSingleBoardMarket() {
  // Cleared at the start so that each early return below leaves the market marked as not having a
  // single board.
  SingleBoardId.clear();
  Options.Exclude(tmoSingleBoard);
  TRvsTable* boards = BoardTable ? BoardTable->RvsTable : nullptr;
  if (!boards)
    return;
  TRvsColumn* id = boards->Columns()->FindColumn(QStringLiteral("BOARDID"));
  TRvsColumn* status = boards->Columns()->FindColumn(QStringLiteral("SYS_USERSTATUS"));
  if (!id)
    return;
  TRvsRecord* single = nullptr;
  TRvsTableRecordList* rows = boards->Records();
  for (int i = 0; i < rows->Count(); ++i) {
    TRvsRecord* board = rows->Records(i);
    // If the table has no status column, every board counts; otherwise only boards with a true
    // status do. Two boards with one chosen make a single-board market, two without the column do
    // not.
    if (status) {
      const Variant counts = board->GetDataC(status);
      if (counts.IsNull() || counts.IsEmpty() || !counts.AsBoolean())
        continue;
    }
    if (single)
      return; // a second board
    single = board;
  }
  if (!single)
    return;
  SingleBoardId = VarToStr(single->GetDataC(id)).trimmed();
  Options.Include(tmoSingleBoard);
}

void TTarvoIface::HideNotAdminRenderers() {
  for (int t = 0; t < Tables.Count(); ++t) {
    TTarvoMessage* message = Tables.GetMessage(t);
    for (TTarvoFields* list : {&message->Output, &message->Added}) {
      for (int f = 0; f < list->Count(); ++f) {
        TTarvoField* field = list->GetField(f);
        if (!field->Flags().Has(tffAdminVisible) || field->RendererName.isEmpty())
          continue;
        // The renderer is removed from the model and, if the column already exists, from the
        // column too, so the call takes effect both before and after the tables are built.
        field->RendererName.clear();
        if (field->RvsColumn)
          field->RvsColumn->SetRenderer({});
      }
    }
    for (int l = 0; l < message->Lookups.Count(); ++l) {
      TTarvoLookup* lookup = message->Lookups.GetLookup(l);
      if (lookup->ShowSource == 2)
        lookup->ShowSource = 0;
      if (lookup->Visible != 2 || lookup->Renderer.isEmpty())
        continue;
      lookup->Renderer.clear();
      if (lookup->RvsColumn)
        lookup->RvsColumn->SetRenderer({});
    }
  }
}

// ---- the value of an order ------------------------------------------------------------------

namespace {

// A number column of the security's row; `fallback` when the table lacks it or the cell is null.
TFixed SecurityNumber(TRvsRecord* secRow, const char* name, const TFixed& fallback) {
  TRvsColumn* column = secRow->Table()->Columns()->FindColumn(QString::fromLatin1(name));
  return column && !secRow->GetIsNullC(column) ? VarToFixed(secRow->GetDataC(column)) : fallback;
}

QString QuoteBasis(TRvsRecord* secRow) {
  TRvsColumn* column = secRow->Table()->Columns()->FindColumn(QStringLiteral("QUOTEBASIS"));
  return column ? VarToStr(secRow->GetDataC(column)).trimmed() : QString();
}

// The price per unit of `price` (already 1 under vcrExcludePrice).
TFixed PricePerUnit(const QString& basis, const TFixed& face, const TFixed& price,
                    TValueCalculationRule rule) {
  // Turns a quoted price into money per unit. Basis A divides by the face value, so 50 with face
  // 1000 gives 0.05; a zero face returns the price itself to avoid the division. Basis F is a
  // percentage of the face, so 98.5 of 1000 gives 985. Any other basis takes the price as it
  // stands, or the face value when the price is excluded.
  if (basis == QLatin1String("A"))
    return FixedIsZero(face) ? price : DivideFixed(price, face, 18, rmHalfUp);
  if (basis == QLatin1String("F"))
    return DivideFixed(face * price, TFixed(100), 18, rmHalfUp);
  return rule == vcrExcludePrice ? face : price;
}

TFixed LotUnits(TRvsRecord* secRow) {
  return TSecuritiesTable(nullptr, static_cast<TRvsTable*>(secRow->Table()), true).LotSize(secRow);
}

// Half of the smallest step of a value with 2 decimals: an excess of 0.01 over the wanted value is
// refused, while a difference below that step is let through.
const TFixed kValueTolerance(5, 3); // 0.005

} // namespace

std::pair<TFixed, TFixed> TTarvoIface::GetFaceValueAndAccruedInt(TRvsRecord* secRow,
                                                                 bool /*convertCurrency*/,
                                                                 const TFixed& units,
                                                                 TDateTime /*settleDate*/,
                                                                 const QString& /*settleCode*/) {
  if (!secRow)
    return {TFixed(1), TFixed()};
  const TFixed face = SecurityNumber(secRow, "FACEVALUE", TFixed(1));
  const TFixed perUnit = SecurityNumber(secRow, "ACCRUEDINT", TFixed());
  // The second number changes its meaning with units. Above zero it is the total accrued interest
  // rounded to 2 decimals: 3 units at 1.235 give 3.71. Otherwise it is the unrounded interest of
  // one unit, which ValueToQuantity needs because the quantity is still unknown.
  if (units > TFixed())
    return {face, RescaleFixed(units * perUnit, 2, rmHalfUp)};
  return {face, perUnit};
}

TFixed TTarvoIface::QuantityToValue(TRvsRecord* secRow, int64_t lots, const TFixed& price,
                                    TDateTime settleDate, const QString& settleCode,
                                    TValueCalculationRule rule) {
  if (!secRow)
    return TFixed();
  // With 2 lots of 10, basis F, face 1000, price 98.5 and interest of 1.5 per unit: 20 units at
  // 985 make 19,700.00, plus 30.00 of interest is 19,730.00. The two parts are rounded separately,
  // so the inverse calculations compare against this method instead of repeating its formula.
  const TFixed units = TFixed(lots) * LotUnits(secRow);
  const auto [face, accrued] =
      GetFaceValueAndAccruedInt(secRow, false, units, settleDate, settleCode);
  const TFixed quoted = rule == vcrExcludePrice ? TFixed(1) : price;
  const TFixed perUnit = PricePerUnit(QuoteBasis(secRow), face, quoted, rule);
  const TFixed value = RescaleFixed(units * perUnit, 2, rmHalfUp);
  // Without units there is no accrued interest (GetFaceValueAndAccruedInt gives one unit's).
  return units > TFixed() ? value + accrued : value;
}

TFixed TTarvoIface::ValueToPrice(TRvsRecord* secRow, const TFixed& value, int64_t lots,
                                 TDateTime settleDate, const QString& settleCode,
                                 TValueCalculationRule rule) {
  if (!secRow || lots <= 0 || rule == vcrExcludePrice)
    return TFixed();
  // Continuing the example of 2 lots and a value of 19,730: interest takes 30, a price of 1 is
  // worth 200, and 19,700 / 200 estimates 98.5. With a step of 0.01 the search starts at 98.51,
  // worth 19,732, and settles at 98.50.
  const TFixed units = TFixed(lots) * LotUnits(secRow);
  const auto [face, accrued] =
      GetFaceValueAndAccruedInt(secRow, false, units, settleDate, settleCode);
  // The value of a price of 1 per unit: the estimate is linear in it.
  const TFixed perPrice = units * PricePerUnit(QuoteBasis(secRow), face, TFixed(1), rule);
  // Also keeps the division below from a zero divisor, which a zero face value or lot size would
  // produce.
  if (perPrice <= TFixed())
    return TFixed();
  const TSecuritiesTable securities(nullptr, static_cast<TRvsTable*>(secRow->Table()), true);
  const int decimals = std::clamp(securities.Decimals(secRow), 0, 15);
  // Four spare decimals keep this rounding from shifting the choice of the nearest step.
  const TFixed estimate = DivideFixed(value - accrued, perPrice, int16_t(decimals + 4), rmHalfUp);
  const TFixed step = securities.MinStepFixed(secRow, true);
  // A step that vanishes at the security's decimals cannot be divided by or counted down with, so
  // the estimate is only rounded.
  if (RescaleFixed(step, int16_t(decimals), rmHalfEven).Value <= 0)
    return RescaleFixed(estimate, int16_t(decimals), rmHalfUp);
  const int64_t steps = FixedRound(DivideFixed(estimate, step, 0, rmHalfUp));
  // Starts one step above the nearest, because the loop can only lower the price and the estimate
  // may have been rounded down. The test against one step ends the loop even if no price fits.
  TFixed price = TFixed(steps + 1) * step;
  while (price > step &&
         QuantityToValue(secRow, lots, price, settleDate, settleCode, rule) - value >
             kValueTolerance)
    price = price - step;
  // The result is at least one step, so a value smaller than the accrued interest still gives a
  // positive price.
  return price < step ? step : price;
}

int64_t TTarvoIface::ValueToQuantity(TRvsRecord* secRow, const TFixed& value, const TFixed& price,
                                     TDateTime settleDate, const QString& settleCode,
                                     TValueCalculationRule rule) {
  if (!secRow)
    return 0;
  const TFixed lot = LotUnits(secRow);
  // Zero units ask for the interest of a single unit, which is then scaled by the lot size
  // together with the price.
  const auto [face, accruedPerUnit] =
      GetFaceValueAndAccruedInt(secRow, false, TFixed(), settleDate, settleCode);
  const TFixed quoted = rule == vcrExcludePrice ? TFixed(1) : price;
  const TFixed perLot =
      (PricePerUnit(QuoteBasis(secRow), face, quoted, rule) + accruedPerUnit) * lot;
  if (perLot <= TFixed())
    return 0;
  // With 10 units a lot, 985 plus 1.5 per unit and a value of 50,000: a lot costs 9,865, the
  // quotient rounds to 5 and the search starts at 6. Six lots cost 59,190, which is too much; five
  // cost 49,325 and are returned.
  int64_t lots = FixedRound(DivideFixed(value, perLot, 0, rmHalfUp)) + 1;
  while (lots > 0 && QuantityToValue(secRow, lots, price, settleDate, settleCode, rule) - value >
                         kValueTolerance)
    --lots;
  // A negative value can start the search below zero; the caller then gets 0, the same as when not
  // even one lot is affordable.
  return std::max<int64_t>(lots, 0);
}
