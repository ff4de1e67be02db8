/*
 * Lays an XML catalogue over the model of a server interface and then builds the tables and
 * columns of a record store from the result. ApplyCatalogue adds enumerations and tables first and
 * then configures the messages, because field attributes refer to enumerations and tables by name.
 * CreateRvsStore follows with the columns, in passes, since links between tables need the tables
 * they point at. The fields are the shared state: configuring fills their flags, types and names,
 * and building reads these and writes the column it made back into the field. Catalogue mistakes
 * throw EJxtError, though many elements marked optional are skipped instead.
 */
#include "Core/Session/zoTarvoConfig.h"

#include "Core/Connection/zoJxtTables.h"
#include "Core/Renderers/kqRvsFormat.h"
#include "Core/Renderers/zoRvsFormat.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/SameText.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <algorithm>

namespace {

const QString kFieldSource = QStringLiteral("TTarvoField.Configure");
const QString kLookupSource = QStringLiteral("TTarvoLookups.Add");
const QString kStoreSource = QStringLiteral("TTarvoIface.CreateRvsStore");
const QString kExpressionSource = QStringLiteral("TTarvoMessage.CreateRvsExpressions");

// An element marked this way is dropped quietly where something it names is missing or its own
// name is taken. A malformed attribute value in it still throws.
bool IsOptional(const TXmlNode& node) {
  return SameIdentifier(node.Attribute(QStringLiteral("Use")).trimmed(), "optional");
}

QString MessageName(const TTarvoField& field) {
  const TTarvoMessage* message = field.Message();
  return message ? message->Name() : QString();
}

// Declared noreturn because callers go on to use what they have just tested: SetEnumeration
// dereferences iface after a null type was refused here, with no return of its own.
[[noreturn]] void FieldError(const QString& text, const QString& source = kFieldSource) {
  throw EJxtError(text, source);
}

// "Invalid value" for anything but the listed words.
TStorableTableType StorableOf(const TXmlNode& node, const QString& table) {
  const QString value = node.Attribute(QStringLiteral("Storable"), QStringLiteral("none"));
  // The position of a word is its TStorableTableType value, so this list and the enumeration must
  // keep the same order: "local" is found at 2 and returned as TStorableTableType(2). A missing
  // attribute reads as "none", position 0.
  static const char* const kNames[] = {"none", "session", "local", "global"};
  for (int i = 0; i < 4; ++i)
    if (SameIdentifier(value.trimmed(), kNames[i]))
      return TStorableTableType(i);
  throw EJxtError(
      QStringLiteral("Invalid value \"%1\" specified for %2.Storable attribute").arg(value, table),
      QStringLiteral("TTarvoIface.CreateTable"));
}

// Three outcomes: a true attribute sets the option, a false one clears it, and a missing one
// leaves it as it was. The last matters for a field that already has options from the server's
// structure or from an earlier pass.
void SetOption(TTarvoField& field, const TXmlNode& node, const char* attribute,
               TTarvoFieldOption option) {
  const QString name = QString::fromLatin1(attribute);
  if (!node.HasAttribute(name))
    return;
  if (node.BoolAttribute(name))
    field.Options.Include(option);
  else
    field.Options.Exclude(option);
}

// A field's Visible value; `allowed` lists the words the element accepts besides "true".
void ApplyVisible(TTarvoField& field, const QString& value) {
  // Besides setting flags, each accepted word except "true" is recorded in VisibleAs. Membership
  // in a transaction's input decides which words are allowed: "disabled" needs an input and
  // "secuniq" refuses one. A field that belongs to no list counts as not being an input.
  const QString word = value.trimmed();
  const TTarvoFields* list = field.Fields();
  const bool input = list && list->IsInput();
  const QString where = MessageName(field) + QLatin1Char('.') + field.Name();
  auto notAllowed = [&]() {
    FieldError(
        QStringLiteral("Value \"%1\" is not allowed for field %2.Visible").arg(value, where));
  };
  if (SameIdentifier(word, "true")) {
    // Taking tffAdminVisible away lets "true" undo an earlier "admin", which had set both flags.
    field.IncludeFlag(tffVisible);
    field.ExcludeFlag(tffAdminVisible);
  } else if (SameIdentifier(word, "false")) {
    field.ExcludeFlag(tffVisible);
    field.VisibleAs.Include(tfvFalse);
  } else if (SameIdentifier(word, "admin")) {
    // Both flags are needed: tffAdminVisible narrows the visibility of a field that is visible, it
    // does not replace tffVisible.
    field.IncludeFlag(tffVisible);
    field.IncludeFlag(tffAdminVisible);
    field.VisibleAs.Include(tfvAdmin);
  } else if (SameIdentifier(word, "disabled")) {
    // Only a transaction's input can be switched off.
    if (!input)
      notAllowed();
    field.IncludeFlag(tffDisabled);
    field.VisibleAs.Include(tfvDisabled);
  } else if (SameIdentifier(word, "secuniq")) {
    if (input)
      notAllowed();
    // The sharp flag and "secuniq" exclude each other. This stops the combination for the whole
    // list at once; InitSpecialFields checks it again field by field when the flags are complete.
    if (list && list->Flags.Has(tlfSharp))
      FieldError(QStringLiteral("Field %1 can't be marked as \"secuniq\" cos some fields have "
                                "tffSharp flag")
                     .arg(where));
    field.IncludeFlag(tffSecUniq);
    field.VisibleAs.Include(tfvSecUniq);
  } else if (SameIdentifier(word, "russian")) {
    // Recorded in VisibleAs alone; the visible flags of the field stay as they were.
    field.VisibleAs.Include(tfvRussian);
  } else {
    FieldError(QStringLiteral("Invalid value \"%1\" for field %2.Visible").arg(value, where));
  }
}

// The type modifier of a loaded field: the column type it gets, or the field type it is read
// as where the text itself changes meaning.
void ApplyTypeModifier(TTarvoField& field, const QString& modifier) {
  const QString where = MessageName(field) + QLatin1Char('.') + field.Name();
  struct TModifier {
    const char* name;
    std::initializer_list<TKQFieldType> types; // the field types that accept it
    TRvsDataType column;                       // 0: the field type changes instead
    TKQFieldType readAs;
  };
  // A row with a column type changes ColumnType and leaves the field's DataType alone, so the
  // server's text is still read the old way: "Cardinal" on an ftInteger field gives a dtCardinal
  // column over an ftInteger field. The two rows with 0 do the reverse: "Boolean" on an ftChar
  // field makes the field itself ftBoolean. In the other rows readAs is a filler that is not used.
  static const TModifier kModifiers[] = {
      {"FloatPoint", {ftFixed, ftFloat}, dtDouble, ftChar},
      {"Fixed", {ftFixed, ftFloat, ftFloatPoint}, dtFixed, ftChar},
      {"Integer", {ftInteger, ftBitStr}, dtInteger, ftChar},
      {"Cardinal", {ftInteger, ftBitStr}, dtCardinal, ftChar},
      {"Smallint", {ftInteger}, dtSmallInt, ftChar},
      {"Memo", {ftChar}, dtString, ftChar},
      {"BitStr", {ftChar}, 0, ftBitStr},
      {"Boolean", {ftChar}, 0, ftBoolean},
  };
  for (const TModifier& m : kModifiers) {
    if (!SameIdentifier(modifier.trimmed(), m.name))
      continue;
    // The test is against the field's present DataType, so a modifier that changed it earlier
    // counts here. "Memo" on an ftInteger field, for example, is refused because its row lists
    // ftChar alone.
    if (std::find(m.types.begin(), m.types.end(), field.DataType) == m.types.end())
      FieldError(QStringLiteral("Not allowed field type modifier %1 for %2").arg(modifier, where));
    if (m.column != 0)
      field.ColumnType = m.column;
    else
      field.DataType = m.readAs;
    return;
  }
  FieldError(QStringLiteral("Unknown field type modifier %1 for %2").arg(modifier, where));
}

// The renderer name of a field's "Renderer" text: "Name" or "Name(arguments)".
QString RendererNameOf(const QString& text) {
  // "Balance(QTY)" gives "Balance", and a text without a parenthesis is returned whole, trimmed.
  return text.section(QLatin1Char('('), 0, 0).trimmed();
}

// "Balance" is made for each column from its arguments, not found in the registry.
bool IsBalanceRenderer(const QString& text) {
  return RendererNameOf(text).compare(QLatin1String("Balance"), Qt::CaseInsensitive) == 0;
}

void SetRenderer(TTarvoField& field, const QString& value) {
  // The registry knows renderers by name alone.
  const QString name = RendererNameOf(value);
  // Checked while the catalogue is read, so that a misspelled renderer is reported long before a
  // column exists. Balance passes without a lookup because it is created per column later.
  if (!IsBalanceRenderer(name) && !FindRenderer(name))
    FieldError(QStringLiteral("RvsRenderer '%1' not found").arg(name),
               QStringLiteral("GetRendererByName"));
  // The whole text is kept, arguments included. SetupColumn cuts the name out of it again, while
  // AttachBalanceRenderers hands the full text to the factory.
  field.RendererName = value.trimmed();
}

// Links a field to an enumeration that the model already knows. ApplyCatalogue therefore adds the
// catalogue's enumerations before it creates or configures tables. A field without a message or
// market ends in the same error, with those names left empty.
void SetEnumeration(TTarvoField& field, const QString& name) {
  TTarvoMessage* message = field.Message();
  TTarvoIface* iface = message ? message->Market : nullptr;
  TTarvoEnumType* type = iface ? iface->Types.FindType(name) : nullptr;
  if (!type)
    FieldError(QStringLiteral("Error loading market \"%1\" structure: enum \"%2\" for %3.%4 "
                              "not defined.")
                   .arg(iface ? iface->Name() : QString(), name, MessageName(field), field.Name()),
               QStringLiteral("TTarvoField.SetEnumeration"));
  field.Enumeration = type;
  // UsedEnums is the list CreateEnumTables works from: an enumeration gets its table in the store
  // because a field registered it here. The search keeps a type shared by several fields from
  // being listed twice.
  if (std::find(iface->UsedEnums.begin(), iface->UsedEnums.end(), type) == iface->UsedEnums.end())
    iface->UsedEnums.push_back(type);
}

// The attributes that a loaded field and an added column share.
void ApplyPresentation(TTarvoField& field, const TXmlNode& node) {
  if (node.HasAttribute(QStringLiteral("Caption"))) {
    // The description is saved and put back around SetCaption, so that a Caption attribute changes
    // the caption alone. A description given by the catalogue is applied below, after this.
    const QString description = field.Description;
    field.SetCaption(CatalogueText(node.Attribute(QStringLiteral("Caption"))));
    field.Description = description;
  }
  // Both spellings are accepted. When an element has both, "Descrip" is read second and wins.
  for (const char* name : {"Description", "Descrip"})
    if (node.HasAttribute(QString::fromLatin1(name)))
      field.Description = CatalogueText(node.Attribute(QString::fromLatin1(name)));
  if (node.HasAttribute(QStringLiteral("Visible")))
    ApplyVisible(field, node.Attribute(QStringLiteral("Visible")));
  SetOption(field, node, "ZeroEmpty", tfoZeroEmpty);
  SetOption(field, node, "ZeroNull", tfoZeroNull);
  SetOption(field, node, "ShowSign", tfoShowSign);
  SetOption(field, node, "AlwaysRender", tfoAlwaysRender);
  SetOption(field, node, "RowDecimals", tfoRowDecimals);
  SetOption(field, node, "WantNulls", tfoWantNulls);
  SetOption(field, node, "DontTrim", tfoDontTrimSpecials);
  if (node.HasAttribute(QStringLiteral("Renderer")))
    SetRenderer(field, node.Attribute(QStringLiteral("Renderer")));
  if (node.HasAttribute(QStringLiteral("DisplayMask")))
    field.DisplayMask = node.Attribute(QStringLiteral("DisplayMask"));
  if (node.HasAttribute(QStringLiteral("Enum")))
    SetEnumeration(field, node.Attribute(QStringLiteral("Enum")));
  if (node.HasAttribute(QStringLiteral("Dictionary")))
    field.Dictionary = node.Attribute(QStringLiteral("Dictionary"));
  // The pair is used when the store is built: an output field gets a foreign key to MasterTable,
  // and an added column without an expression is created from the master's field.
  if (node.HasAttribute(QStringLiteral("MasterTable"))) {
    field.MasterTable = node.Attribute(QStringLiteral("MasterTable"));
    field.MasterField = node.Attribute(QStringLiteral("MasterField"));
    field.IncludeFlag(tffForeignKey);
  }
  if (node.HasAttribute(QStringLiteral("ValueSet")))
    field.ValueSetName = node.Attribute(QStringLiteral("ValueSet"));
}

// A field of a table's own output or added lists, or of a transaction's input.
TTarvoField* TableField(const TTarvoMessage& message, const QString& name) {
  // For a transaction only the input list is searched. A table's own output comes before its added
  // columns, so an output field is the one found should both lists hold the name.
  if (!message.IsTable())
    return message.Input.FindField(name);
  if (TTarvoField* field = message.Output.FindField(name))
    return field;
  return message.Added.FindField(name);
}

// The first item of a Requires list ("FIELD" of the element's own table, or "TABLE.FIELD")
// that names no known field, or an empty text when every item is known. Tables named are
// those of the interface; their added columns count once their own table is configured.
QString MissingRequirement(const TTarvoMessage& message, const QString& needs) {
  for (const QString& written : needs.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    QString item = written.trimmed();
    if (item.isEmpty())
      continue;
    // "PRICE, BOARDS.NAME" is checked as PRICE in the element's own table and as NAME in the table
    // BOARDS. The split is at the first point, so anything after it belongs to the field name.
    const qsizetype point = item.indexOf(QLatin1Char('.'));
    const TTarvoMessage* table = &message;
    QString field = item;
    if (point >= 0) {
      table =
          message.Market ? message.Market->Tables.FindMessage(item.left(point).trimmed()) : nullptr;
      field = item.mid(point + 1).trimmed();
    }
    // An unknown table, a message without a market, and an item such as "BOARDS." with nothing
    // after the point are treated like an unknown field: the item is returned and the caller
    // decides whether that is an error.
    if (!table || field.isEmpty() || !TableField(*table, field))
      return item;
  }
  return {};
}

} // namespace

int RvsDataTypeOf(TKQFieldType type, int size, int decimals) {
  return KQFieldColumnType(type, size, decimals);
}

bool FieldTypeOfName(const QString& name, TKQFieldType& type) {
  // Several names may share one type: "IntPtr" is read as ftInteger and "Price" as ftFloat. An
  // unknown name returns false and leaves `type` untouched, so the caller's starting value
  // survives and the result must be tested.
  static const std::pair<const char*, TKQFieldType> kTypes[] = {
      {"Char", ftChar},
      {"Integer", ftInteger},
      {"Fixed", ftFixed},
      {"Float", ftFloat},
      {"Date", ftDate},
      {"Time", ftTime},
      {"FloatPoint", ftFloatPoint},
      {"BitStr", ftBitStr},
      {"Boolean", ftBoolean},
      {"DateTime", ftDateTime},
      {"IntPtr", ftInteger},
      {"Price", ftFloat},
  };
  for (const auto& [text, value] : kTypes)
    if (SameIdentifier(name.trimmed(), text)) {
      type = value;
      return true;
    }
  return false;
}

// TTarvoField

void TTarvoField::CopyFrom(const TTarvoField& source, const QString& newName) {
  // Copies the definition of a field into one that belongs to another list. An empty newName keeps
  // the source's name. MasterTable, ChangeIndex, ValueSetName and RendererName are not carried
  // over, so the copy does not inherit a foreign key or a change column.
  SetName(newName.isEmpty() ? source.Name() : newName);
  Alias = source.Alias;
  SetCaption(source.Caption());
  // Set after SetCaption, so that the source's own description is what remains in the copy.
  Description = source.Description;
  Size = source.Size;
  // The offset and RvsColumn belong to the source's list and table. CreateTableBasedOn clears the
  // column in its copy, and AddField then assigns a new offset.
  Offset = source.Offset;
  DataType = source.DataType;
  ColumnType = source.ColumnType;
  DefaultValue = source.DefaultValue;
  Enumeration = source.Enumeration;
  // The flags include tffKey, but membership in KeyFields belongs to the list and is not copied;
  // whoever adds the copy to a list has to enter it there.
  fFlags = source.fFlags;
  RvsColumn = source.RvsColumn;
  Decimals = source.Decimals;
  PrecisionValue = source.PrecisionValue;
  LatName = source.LatName;
  DisplayMask = source.DisplayMask;
  Options = source.Options;
  Dictionary = source.Dictionary;
}

// Applies one Field element to a field that already exists. The field should be in its list
// beforehand, because keys, LatName and the rename check work through Fields(). `typeModifier` is
// false for a created table, whose Type attribute has already been used as the field's own type.
void TTarvoField::Configure(const TXmlNode& node, bool typeModifier) {
  const QString where = MessageName(*this) + QLatin1Char('.') + Name();
  ApplyPresentation(*this, node);
  const bool quantity = node.BoolAttribute(QStringLiteral("Qty"));
  const bool rate = node.BoolAttribute(QStringLiteral("Rate"));
  // Quantity and rate are settled before the Type check below, so that Qty or Rate in the same
  // element already forbids a type override. Both can be switched on here but not off: a false
  // attribute keeps an earlier setting.
  if (quantity)
    IncludeFlag(tffQuantity);
  Rate = Rate || rate;
  if (typeModifier && node.HasAttribute(QStringLiteral("Type"))) {
    if (fFlags.Has(tffQuantity) || Rate)
      FieldError(
          QStringLiteral("Type override not allowed for Quantity/Rate fields: %1").arg(where));
    ApplyTypeModifier(*this, node.Attribute(QStringLiteral("Type")));
  }
  if (node.HasAttribute(QStringLiteral("Decimals"))) {
    // Fixed fields carry their decimals in the server's structure; only the others may
    // be given decimals to show.
    if (DataType != ftFloat && DataType != ftFloatPoint)
      FieldError(QStringLiteral("%1: Decimals attribute not allowed for this field type in "
                                "ConfigureXML")
                     .arg(where));
    Decimals = node.IntAttribute(QStringLiteral("Decimals"));
  }
  // Unlike Decimals, Precision is also open to ftFixed fields. It goes into a separate value, so
  // the decimals from the server's structure remain in Decimals.
  if (node.HasAttribute(QStringLiteral("Precision"))) {
    if (DataType != ftFixed && DataType != ftFloat && DataType != ftFloatPoint)
      FieldError(QStringLiteral("%1: Precision attribute not allowed for this field type in "
                                "ConfigureXML")
                     .arg(where));
    PrecisionValue = node.IntAttribute(QStringLiteral("Precision"), -1);
  }
  if (node.BoolAttribute(QStringLiteral("NoCase")))
    IncludeFlag(tffNoCase);
  TTarvoFields* list = Fields();
  // A field that already is a key is passed over, which keeps it from entering KeyFields twice
  // when an element repeats what the server's structure said.
  if (node.BoolAttribute(QStringLiteral("Key")) && !fFlags.Has(tffKey)) {
    IncludeFlag(tffKey);
    if (list) {
      // Key fields stay in row order: the decoder builds a row's key in that order.
      list->KeyFields.push_back(this);
      // Key attributes can arrive in the catalogue's order: a field at index 2 marked before one
      // at index 0 leaves KeyFields as 2, 0, and the sort restores 0, 2. Positions are found by
      // name, which is one reason the rename comes at the end of this method.
      std::sort(list->KeyFields.begin(), list->KeyFields.end(),
                [list](const TTarvoField* a, const TTarvoField* b) {
                  return list->FieldIndex(a->Name()) < list->FieldIndex(b->Name());
                });
      list->Flags.Include(tlfKey);
    }
  }
  if (node.BoolAttribute(QStringLiteral("SecCode")))
    IncludeFlag(tffSecCode);
  if (node.BoolAttribute(QStringLiteral("SecBoard")))
    IncludeFlag(tffSecBoard);
  if (node.HasAttribute(QStringLiteral("ChangeIndex")))
    ChangeIndex = node.IntAttribute(QStringLiteral("ChangeIndex"), -1);
  if (node.HasAttribute(QStringLiteral("LatName"))) {
    const QString latName = node.Attribute(QStringLiteral("LatName"));
    // The named field must be in the same list at this moment. While a created table is being
    // filled, that means a field added before this one.
    if (!list || !list->FindField(latName))
      FieldError(
          QStringLiteral("Unknown field %1 specified as latname for field %2").arg(latName, where));
    LatName = latName;
  }
  const QString alias = node.Attribute(QStringLiteral("Alias"));
  // Renaming comes last, so the steps above and their messages work with the name the catalogue
  // element used.
  if (node.BoolAttribute(QStringLiteral("Rename"))) {
    if (alias.isEmpty())
      FieldError(QStringLiteral("Rename requires \"Alias\" attribute for %1").arg(where));
    if (list)
      for (int i = 0; i < list->Count(); ++i) {
        // The new name is compared without case with both the name and the alias of the other
        // fields, because either would make a search by name ambiguous.
        const TTarvoField* other = list->GetField(i);
        if (other != this && (other->Name().compare(alias, Qt::CaseInsensitive) == 0 ||
                              other->Alias.compare(alias, Qt::CaseInsensitive) == 0))
          FieldError(
              QStringLiteral("Cannot rename object %1 to %2: duplicate name").arg(where, alias),
              QStringLiteral("TTarvoList.CheckRename"));
      }
    // With Rename the text becomes the field's name and Alias stays as it was. Without Rename the
    // name is kept and the text is stored as the alias.
    SetName(alias);
  } else if (!alias.isEmpty()) {
    Alias = alias;
  }
}

// TTarvoFields

TTarvoField* TTarvoFields::AddField(std::unique_ptr<TTarvoField> field) {
  // Takes the field over and gives it the next free place in the row. Fields of sizes 10, 4 and 12
  // get offsets 0, 10 and 14 and leave Length at 26. The raw pointer is taken first because the
  // owner is moved into the list; it stays valid while the list holds the field.
  TTarvoField* result = field.get();
  if (fInput)
    result->IncludeFlag(tffInput);
  // Laid out after the fields before it, so that a row of the list covers every field.
  if (int64_t(Length) + result->Size > INT32_MAX)
    throw EJxtError(
        QStringLiteral("Fields of %1 are too wide").arg(Message() ? Message()->Name() : QString()),
        QStringLiteral("TTarvoFields.AddField"));
  // Length advances after Add, so that an Add that throws leaves the row layout unchanged.
  Add(std::move(field));
  result->Offset = Length;
  Length += result->Size;
  return result;
}

// Finds the fields with a special part in the list and records them as pointers, flags of the
// fields and flags of the list. It may run more than once: a created table passes through it at
// creation and again in Configure. Most pointers are kept once set, and including a flag twice
// changes nothing.
void TTarvoFields::InitSpecialFields() {
  TTarvoMessage* message = Message();
  auto named = [](const TTarvoField* f, const char* name) {
    return SameIdentifier(f->Name(), name);
  };
  // A pass of its own, because it may mark the field before the current one as the board. The next
  // loop picks the first field with tffSecBoard and must see those marks complete.
  for (int i = 0; i < Count(); ++i) {
    TTarvoField* field = GetField(i);
    if (field->Flags().Has(tffSecCode)) {
      if (!SecCode)
        SecCode = field;
      Flags.Include(tlfSecCode);
      // A board field is recognised by standing directly before the security code. For the first
      // field there is no predecessor, hence the test of i.
      if (i > 0 && (named(GetField(i - 1), "SECBOARD") || named(GetField(i - 1), "INDEXBOARD")))
        GetField(i - 1)->IncludeFlag(tffSecBoard);
    }
    if (named(field, "SECBOARD"))
      field->IncludeFlag(tffSecBoard);
  }
  // In an input without a security code, BOARDID is taken as the board. With a code present it is
  // not marked here, since the neighbour rule above applies.
  if (fInput && !SecCode)
    if (TTarvoField* board = FindField(QStringLiteral("BOARDID")))
      board->IncludeFlag(tffSecBoard);
  TTarvoField* marketCode = nullptr;
  for (int i = 0; i < Count(); ++i) {
    TTarvoField* field = GetField(i);
    // The first marked field becomes SecBoard; later ones still set the list flag. For output
    // fields the message itself also becomes sensitive to the security, while an input leaves the
    // message flags alone.
    if (field->Flags().Has(tffSecBoard)) {
      if (!SecBoard)
        SecBoard = field;
      Flags.Include(tlfSecBoard);
      if (!fInput && message)
        message->Flags.Include(tmfSecSensitive);
    }
    if (named(field, "DECIMALS")) {
      field->IncludeFlag(tffDecimals);
      Flags.Include(tlfDecimals);
      if (!DecimalsField)
        DecimalsField = field;
    } else if (named(field, "LOTDIVIDER")) {
      field->IncludeFlag(tffLotDivider);
      Flags.Include(tlfLotDivider);
      if (!LotDivider)
        LotDivider = field;
    } else if (named(field, "MINSTEP")) {
      field->IncludeFlag(tffMinStep);
      Flags.Include(tlfMinStep);
      if (!MinStep)
        MinStep = field;
    } else if (named(field, "MARKETID")) {
      MarketIdField = field;
    } else if (named(field, "MARKETCODE") && !marketCode) {
      marketCode = field;
    } else if (named(field, "FOSECTYPEID")) {
      FoSecType = field;
    }
  }
  // MARKETCODE stands in for MARKETID when the list has no such field. It is held back until the
  // loop is over because MARKETID may come after it.
  if (!MarketIdField)
    MarketIdField = marketCode;
  if (MarketIdField) {
    MarketIdField->IncludeFlag(tffMarketId);
    Flags.Include(tlfMarketId);
  }
  // Judged after both loops, when it is certain that the output has a code and no field was marked
  // as its board.
  if (!fInput && message && SecCode && !SecBoard)
    message->Flags.Include(tmfSecWithoutBoard);
  // Comes last because the loops above may have just added tffDecimals or tffLotDivider to a sharp
  // field. Such a combination stops the configuration.
  for (int i = 0; i < Count(); ++i) {
    const TTarvoField* field = GetField(i);
    const TTarvoSet<TTarvoFieldFlag> flags = field->Flags();
    if (flags.Has(tffSharp) &&
        (flags.Has(tffDecimals) || flags.Has(tffLotDivider) || flags.Has(tffSecUniq)))
      throw EJxtError(QStringLiteral("Field %1.%2 marked with tffSharp flag can't have other flags")
                          .arg(message ? message->Name() : QString(), field->Name()),
                      QStringLiteral("InitSpecialFields"));
  }
}

// Lookups

bool TTarvoLookup::ExternalLookup() const {
  // True when the lookup table belongs to another market than the table holding the lookup. A
  // lookup without an owner, a holder or a table counts as internal. CreateRvsStore makes no
  // column for an external lookup.
  const TTarvoMessage* holder = Owner ? Owner->Message() : nullptr;
  return LookupTable && holder && LookupTable->Market != holder->Market;
}

TTarvoLookup* TTarvoLookups::Find(const QString& sourceField) const {
  for (const auto& lookup : fItems)
    if (lookup->SourceField.compare(sourceField, Qt::CaseInsensitive) == 0)
      return lookup.get();
  return nullptr;
}

// Tables are compared by pointer, and external lookups are left out because their tables come from
// another market. A table without lookups therefore gives true.
bool TTarvoLookups::AllLookupTablesLoaded(const std::vector<TTarvoMessage*>& tables) const {
  for (const auto& lookup : fItems)
    if (!lookup->ExternalLookup() &&
        std::find(tables.begin(), tables.end(), lookup->LookupTable) == tables.end())
      return false;
  return true;
}

// Reads one Lookup element, checks what it names and ties it to its source field. The model is
// changed at the end, after the checks, so a refused element leaves no flag, pointer or count
// behind. The result is null when an optional element was skipped.
TTarvoLookup* TTarvoLookups::Add(const TXmlNode& node, bool noSource) {
  TTarvoMessage* message = fMessage;
  TTarvoIface* iface = message->Market;
  const bool optional = IsOptional(node);
  // Failed references go through here, and an optional element turns them into a null result.
  // Invalid Visible or ShowSource values and a second lookup on one field throw directly, optional
  // or not.
  auto error = [&](const char* format, const QString& what) -> TTarvoLookup* {
    if (optional)
      return nullptr;
    throw EJxtError(QString::fromLatin1(format).arg(message->Name(),
                                                    node.Attribute(QStringLiteral("Name")), what),
                    kLookupSource);
  };
  const QString tableName = node.Attribute(QStringLiteral("LookupTable"));
  TTarvoMessage* table = iface ? iface->Tables.FindMessage(tableName) : nullptr;
  if (!table)
    return error("Field %1.%2 references lookup table %3 that does not exist", tableName);
  // A table derived from this one cannot serve as its lookup table. The test covers the direct
  // base; it does not walk further up.
  if (table->BaseTable == message)
    return error("Field %1.%2 references lookup table %3 that based on it, causing circular "
                 "reference",
                 tableName);
  // Index 0 fits any connection: 0 and 2 go together, while 1 and 2 are refused.
  if (table->SystemIndexValue != 0 && message->SystemIndexValue != 0 &&
      table->SystemIndexValue != message->SystemIndexValue)
    return error("Field %1.%2 references lookup table %3 from another connection", tableName);
  const QString sourceName = node.Attribute(QStringLiteral("SourceField"));
  TTarvoField* source = nullptr;
  // With noSource the source name is stored unchecked and no field is marked; the store later
  // makes no column for such a lookup.
  if (!noSource) {
    TTarvoFields& fields = message->IsTable() ? message->Output : message->Input;
    source = fields.FindField(sourceName);
    // Added columns can be sources too. They are found when their Add element was read before this
    // Lookup, so the order of the elements matters.
    if (!source)
      source = message->Added.FindField(sourceName);
    if (!source)
      return error("Field %1.%2 references source field %3 that does not exist", sourceName);
  }
  const QString missing = MissingRequirement(*message, node.Attribute(QStringLiteral("Requires")));
  if (!missing.isEmpty())
    return error("Field %1.%2 requires %3 that does not exist (Requires)", missing);
  auto lookup = std::make_unique<TTarvoLookup>();
  lookup->Owner = this;
  lookup->LookupTable = table;
  lookup->Name = node.Attribute(QStringLiteral("Name"));
  lookup->SourceField = sourceName;
  lookup->LookupTableName = table->Name();
  lookup->LookupField = node.Attribute(QStringLiteral("LookupField"));
  lookup->ResultField = node.Attribute(QStringLiteral("ResultField"));
  lookup->NoSource = noSource;
  const QString visible = node.Attribute(QStringLiteral("Visible"), QStringLiteral("true"));
  // Visible is kept as a code: 0 hidden, 1 shown, 2 admin. CreateRvsStore translates it into
  // viNothing, viRegular and viSpecial. The words and the digits are equivalent, and a missing
  // attribute means 1.
  if (SameIdentifier(visible.trimmed(), "true") || visible.trimmed() == QLatin1String("1"))
    lookup->Visible = 1;
  else if (SameIdentifier(visible.trimmed(), "false") || visible.trimmed() == QLatin1String("0"))
    lookup->Visible = 0;
  else if (SameIdentifier(visible.trimmed(), "admin") || visible.trimmed() == QLatin1String("2"))
    lookup->Visible = 2;
  else
    throw EJxtError(QStringLiteral("Invalid value \"%1\" for field %2.%3.Visible")
                        .arg(visible, message->Name(), lookup->Name),
                    kLookupSource);
  const QString showSource = node.Attribute(QStringLiteral("ShowSource"), QStringLiteral("0"));
  if (SameIdentifier(showSource.trimmed(), "true") || showSource.trimmed() == QLatin1String("1"))
    lookup->ShowSource = 1;
  else if (SameIdentifier(showSource.trimmed(), "admin") ||
           showSource.trimmed() == QLatin1String("2"))
    lookup->ShowSource = 2;
  else if (SameIdentifier(showSource.trimmed(), "false") ||
           showSource.trimmed() == QLatin1String("0"))
    lookup->ShowSource = 0;
  else
    throw EJxtError(QStringLiteral("Invalid value \"%1\" for field %2.%3.ShowSource")
                        .arg(showSource, message->Name(), lookup->Name),
                    kLookupSource);
  // An admin lookup must not open its source field to everyone: ShowSource 1 becomes 2 here, 2
  // stays, and 0 remains 0.
  if (lookup->Visible == 2)
    lookup->ShowSource = lookup->ShowSource == 1 || lookup->ShowSource == 2 ? 2 : 0;
  lookup->Renderer = node.Attribute(QStringLiteral("Renderer"));
  lookup->VirtualKey = node.BoolAttribute(QStringLiteral("VirtualKey"), true);
  lookup->Caption = CatalogueText(node.Attribute(QStringLiteral("Caption")));
  lookup->Description = CatalogueText(node.Attribute(QStringLiteral("Description")));
  lookup->LookupFilter = node.Attribute(QStringLiteral("LookupFilter"));
  lookup->SourceCaption = CatalogueText(node.Attribute(QStringLiteral("SourceCaption")));
  lookup->SourceDescription = CatalogueText(node.Attribute(QStringLiteral("SourceDescription")));
  // A field has room for one Lookup pointer, so a second lookup would replace the first. The check
  // stands before the changes below.
  if (source && Find(sourceName))
    throw EJxtError(QStringLiteral("Field %1.%2 has a second lookup %3")
                        .arg(message->Name(), sourceName, lookup->Name),
                    kLookupSource);
  // The field keeps a plain pointer while fItems owns the lookup. Moving the owner into the list
  // does not move the object, so the pointer remains good. SecCode and SecBoard flags set here are
  // picked up by InitSpecialFields, which runs after the lookups have been read.
  if (source) {
    source->Lookup = lookup.get();
    source->IncludeFlag(tffLookup);
    if (node.BoolAttribute(QStringLiteral("SecCode")))
      source->IncludeFlag(tffSecCode);
    if (node.BoolAttribute(QStringLiteral("SecBoard")))
      source->IncludeFlag(tffSecBoard);
    if (node.HasAttribute(QStringLiteral("ValueSet")))
      source->ValueSetName = node.Attribute(QStringLiteral("ValueSet"));
    message->Flags.Include(tmfLookup);
  }
  table->UsedByLookup = true;
  ++table->LookupRefCount;
  fItems.push_back(std::move(lookup));
  return fItems.back().get();
}

// Messages

QString TTarvoMessage::AffectedTables() const {
  QStringList names;
  if (fAffected)
    for (const TTarvoMessage* table : *fAffected)
      names << table->Name();
  return names.join(QLatin1Char(','));
}

bool TTarvoMessage::AffectsTable(const TTarvoMessage* table) const {
  return fAffected && std::find(fAffected->begin(), fAffected->end(), table) != fAffected->end();
}

// Null is accepted and ignored, which is how unknown names in an AffectedTables attribute
// disappear. The list is created with the first real table, and a table already in it is not added
// again.
void TTarvoMessage::AffectTable(TTarvoMessage* table) {
  if (!table)
    return;
  if (!fAffected)
    fAffected = std::make_unique<std::vector<TTarvoMessage*>>();
  if (!AffectsTable(table))
    fAffected->push_back(table);
}

namespace {

// One Add element: a column the catalogue adds to the table.
void AddColumn(TTarvoMessage& message, const TXmlNode& node) {
  const QString name = node.Attribute(QStringLiteral("Name"));
  // RequestId has stricter rules than other columns: a second one throws even when the element is
  // optional, and its type must be Integer.
  const bool requestId = SameIdentifier(name, "RequestId");
  if (message.Output.FindField(name) || message.Added.FindField(name)) {
    if (requestId)
      throw EJxtError(
          QStringLiteral("RequestID column already exists in %1 table").arg(message.Name()),
          kExpressionSource);
    if (IsOptional(node))
      return;
    throw EJxtError(QStringLiteral("Attempt to add duplicate object named '%1' to %2 collection")
                        .arg(name, message.Name()),
                    QStringLiteral("TTarvoList.Add"));
  }
  // Added columns take their decimals from Precision, so a Decimals attribute is refused rather
  // than silently ignored.
  if (node.HasAttribute(QStringLiteral("Decimals")))
    throw EJxtError(QStringLiteral("Decimals attribute not allowed in Add Field"),
                    kExpressionSource);
  TKQFieldType type = ftChar;
  const QString typeName = node.Attribute(QStringLiteral("Type"), QStringLiteral("Char"));
  if (!FieldTypeOfName(typeName, type))
    throw EJxtError(QStringLiteral("Invalid type %1 specified for %2.%3 field")
                        .arg(typeName, message.Name(), name),
                    kExpressionSource);
  if (requestId && type != ftInteger)
    throw EJxtError(QStringLiteral("RequestID column in %1 table should be of type Integer")
                        .arg(message.Name()),
                    kExpressionSource);
  // What the column reads must exist: an optional column whose source is missing is left out.
  const QString needs = node.Attribute(QStringLiteral("Requires"));
  const QString missing = MissingRequirement(message, needs);
  if (!missing.isEmpty()) {
    if (IsOptional(node))
      return;
    throw EJxtError(QStringLiteral("Field %1.%2 requires %3 that does not exist (Requires)")
                        .arg(message.Name(), name, missing),
                    kExpressionSource);
  }
  // Origin: the field of the same table whose value a column without an expression carries.
  const QString origin = node.Attribute(QStringLiteral("Origin")).trimmed();
  if (!origin.isEmpty() && !TableField(message, origin)) {
    if (IsOptional(node))
      return;
    throw EJxtError(QStringLiteral("Unknown field %1 specified as origin for field %2.%3")
                        .arg(origin, message.Name(), name),
                    kExpressionSource);
  }
  auto owned = std::make_unique<TTarvoField>();
  TTarvoField* field = owned.get();
  field->SetName(name);
  field->DataType = type;
  // The default size is 10 for an Integer column and 1 for other types; a negative size is raised
  // to 0.
  field->Size = qMax(node.IntAttribute(QStringLiteral("Size"), type == ftInteger ? 10 : 1), 0);
  if (node.HasAttribute(QStringLiteral("Precision"))) {
    // Precision="4" on a Fixed column sets both PrecisionValue and Decimals to 4. A value of -1
    // leaves Decimals at 0, while PrecisionValue stays -1 and tells SetupColumn that no precision
    // was given.
    field->PrecisionValue = node.IntAttribute(QStringLiteral("Precision"), -1);
    if (type == ftFixed || type == ftFloat || type == ftFloatPoint)
      field->Decimals = qMax(field->PrecisionValue, 0);
  }
  // Visible is the starting state and has to be set before ApplyPresentation, where
  // Visible="false" can take it away again.
  field->IncludeFlag(tffVisible);
  // The field joins the list before its attributes are applied, because enumerations and error
  // texts are reached through its message. Add is used instead of AddField: the column is no part
  // of the server's row and takes no offset.
  message.Added.Add(std::move(owned)); // the duplicate check of the list
  ApplyPresentation(*field, node);
  field->Expression = node.Attribute(QStringLiteral("Expression"));
  // A column with an origin and no expression simply carries that field's value: Origin="PRICE"
  // becomes the expression PRICE and is compiled like any other.
  if (field->Expression.trimmed().isEmpty() && !origin.isEmpty())
    field->Expression = origin;
  field->Requires = needs;
  field->DontStore = node.BoolAttribute(QStringLiteral("DontStore"));
}

// A field of a table's Field element; the output list of a table is searched first.
TTarvoField* ConfiguredField(TTarvoMessage& message, const QString& name) {
  if (message.IsTable())
    if (TTarvoField* field = message.Output.FindField(name))
      return field;
  return message.Input.FindField(name);
}

} // namespace

// Applies a ModifyTables or ModifyTransactions element to the message. An empty node is a normal
// case: a message the catalogue does not mention skips the attributes and still gets its special
// fields at the end.
void TTarvoMessage::Configure(const TXmlNode& node) {
  if (node) {
    if (node.HasAttribute(QStringLiteral("Caption")))
      SetCaption(CatalogueText(node.Attribute(QStringLiteral("Caption"))));
    if (node.HasAttribute(QStringLiteral("RefreshTime")))
      DefaultRefreshInterval = node.IntAttribute(QStringLiteral("RefreshTime"));
    if (node.HasAttribute(QStringLiteral("Priority")))
      DefaultPriority = node.IntAttribute(QStringLiteral("Priority"), 1);
    // Like SetOption, this leaves a flag alone when its attribute is missing, so settings from the
    // server's structure survive.
    auto flag = [&](const char* attribute, TTarvoMessageFlag value) {
      const QString name = QString::fromLatin1(attribute);
      if (!node.HasAttribute(name))
        return;
      if (node.BoolAttribute(name))
        Flags.Include(value);
      else
        Flags.Exclude(value);
    };
    flag("StaticData", tmfStaticData);
    flag("SecSensitive", tmfSecSensitive);
    flag("Complete", tmfCompleteOpen);
    flag("CompleteLoad", tmfCompleteLoad);
    flag("InfoRequest", tmfInfoRequest);
    flag("Updateable", tmfUpdateable);
    flag("ClearOnUpdate", tmfClearOnUpdate);
    if (node.HasAttribute(QStringLiteral("Storable")))
      StorableType = StorableOf(node, Name());
    // Set before the children are read, because Lookups.Add compares this index with that of the
    // lookup table.
    if (node.HasAttribute(QStringLiteral("SystemIndex")))
      SystemIndexValue = node.IntAttribute(QStringLiteral("SystemIndex"));
    if (node.HasAttribute(QStringLiteral("IfaceName")))
      fIfaceName = node.Attribute(QStringLiteral("IfaceName"));
    if (!IsTable() && node.HasAttribute(QStringLiteral("Type"))) {
      // The replies a transaction gets: one, or several (a summary counts as one more).
      const QString type = node.Attribute(QStringLiteral("Type")).trimmed();
      if (SameIdentifier(type, "SingleReply"))
        TransactionTypeValue = ttSingleReply;
      else if (SameIdentifier(type, "MultiReply") || SameIdentifier(type, "MultiReplyWithSummary"))
        TransactionTypeValue = ttMultiReply;
      else
        throw EJxtError(QStringLiteral("Invalid value \"%1\" specified for %2.Type attribute")
                            .arg(type, Name()),
                        QStringLiteral("TTarvoMessage.Configure"));
    }
    // Makes unknown Field children of the whole element skippable, as if each were marked
    // optional. It does not extend to Lookup or Add children.
    const bool optionalFields = node.BoolAttribute(QStringLiteral("OptionalFields"));
    // Names without a table are passed over here, since AffectTable ignores null. TableName below
    // is stricter and throws.
    if (node.HasAttribute(QStringLiteral("AffectedTables")) && Market)
      for (const QString& item : node.Attribute(QStringLiteral("AffectedTables"))
                                     .split(QLatin1Char(','), Qt::SkipEmptyParts))
        AffectTable(Market->Tables.FindMessage(item.trimmed()));
    // The table a transaction's replies fill: it must be known, and it is affected by it.
    if (!IsTable() && node.HasAttribute(QStringLiteral("TableName"))) {
      const QString tableName = node.Attribute(QStringLiteral("TableName")).trimmed();
      TTarvoMessage* table = Market ? Market->Tables.FindMessage(tableName) : nullptr;
      if (!table)
        throw EJxtError(QStringLiteral("Table %1 specified as %2.TableName attribute not found")
                            .arg(tableName, Name()),
                        QStringLiteral("TTarvoMessage.Configure"));
      AffectTable(table);
    }
    // Children take effect in document order: a Lookup or a Requires can use a column from an Add
    // element above it, not from one below. Elements of other names are ignored.
    for (const TXmlNode& child : node.Children()) {
      const QString kind = child.Name();
      if (kind == QLatin1String("Field")) {
        const QString name = child.Attribute(QStringLiteral("Name"));
        TTarvoField* field = ConfiguredField(*this, name);
        if (!field) {
          if (optionalFields || IsOptional(child))
            continue;
          throw EJxtError(QStringLiteral("Field %1.%2 not found").arg(Name(), name), kFieldSource);
        }
        field->Configure(child);
      } else if (kind == QLatin1String("Lookup")) {
        Lookups.Add(child);
      } else if (kind == QLatin1String("Add")) {
        AddColumn(*this, child);
      }
    }
  }
  // Runs after the children because Field and Lookup elements may set the key, code and board
  // flags it evaluates.
  Input.InitSpecialFields();
  Output.InitSpecialFields();
}

// Created tables

TTarvoMessage* TTarvoIface::CreateTable(const TXmlNode& node) {
  // Creates a table that the server does not have, from a CreateTables element. A name already
  // taken throws, or gives null when the element is optional. An element with BasedOn is handed to
  // CreateTableBasedOn before anything is created.
  const QString name = node.Attribute(QStringLiteral("Name"));
  if (Tables.Find(name)) {
    if (IsOptional(node))
      return nullptr;
    throw EJxtError(QStringLiteral("Table %1 is already exists").arg(name),
                    QStringLiteral("TTarvoIface.CreateTable"));
  }
  const QString baseName = node.Attribute(QStringLiteral("BasedOn"));
  if (!baseName.isEmpty())
    return CreateTableBasedOn(node, name, baseName);
  auto owned = std::make_unique<TTarvoMessage>(true);
  TTarvoMessage* message = owned.get();
  message->SetName(name);
  message->SetCaption(CatalogueText(node.Attribute(QStringLiteral("Caption"))));
  message->NotKQTable = true;
  message->StorableType = StorableOf(node, name);
  message->VirtualKeys = node.BoolAttribute(QStringLiteral("VirtualKeys"), true);
  if (node.BoolAttribute(QStringLiteral("StaticData")))
    message->Flags.Include(tmfStaticData);
  // The message enters the model before its contents are read, because enumerations, lookups and
  // Requires items are looked up through its market, and a Requires item may name this very table.
  Tables.Add(std::move(owned));
  for (const TXmlNode& child : node.Children(QStringLiteral("Field"))) {
    const QString fieldName = child.Attribute(QStringLiteral("Name"));
    TKQFieldType type = ftChar;
    const QString typeName = child.Attribute(QStringLiteral("Type"), QStringLiteral("Char"));
    if (!FieldTypeOfName(typeName, type))
      throw EJxtError(QStringLiteral("Invalid type %1 specified for %2.%3 field")
                          .arg(typeName, name, fieldName),
                      QStringLiteral("TTarvoIface.CreateTable"));
    auto field = std::make_unique<TTarvoField>();
    field->SetName(fieldName);
    field->DataType = type;
    field->Size = qMax(child.IntAttribute(QStringLiteral("Size"), type == ftInteger ? 10 : 1), 0);
    field->IncludeFlag(tffVisible);
    // Added first, configured second: Configure needs the list to record a key field or check
    // LatName. A LatName can thus refer to a field above this one, not to one below.
    TTarvoField* added = message->Output.AddField(std::move(field));
    // The type is the element's own, not a modifier of a server field.
    added->Configure(child, false);
    if (SameIdentifier(fieldName, "SECUNIQ"))
      added->IncludeFlag(tffSecUniq);
  }
  // Here the lookups are read before the added columns, whatever their order in the document,
  // unlike in Configure. An added column of this table is therefore not yet available as a
  // lookup's source.
  for (const TXmlNode& child : node.Children(QStringLiteral("Lookup")))
    message->Lookups.Add(child);
  for (const TXmlNode& child : node.Children(QStringLiteral("Add")))
    AddColumn(*message, child);
  message->Output.InitSpecialFields();
  message->InitTableRole();
  return message;
}

TTarvoMessage* TTarvoIface::CreateTableBasedOn(const TXmlNode& node, const QString& name,
                                               const QString& baseName) {
  const QString source = QStringLiteral("TTarvoIface.CreateTableBasedOn");
  // The base must already exist, either from the server or from an earlier CreateTables element,
  // since these are worked through in order.
  TTarvoMessage* base = Tables.FindMessage(baseName);
  if (!base && IsOptional(node))
    return nullptr;
  if (!base)
    throw EJxtError(QStringLiteral("Base table %1 for %2 not found").arg(baseName, name), source);
  auto owned = std::make_unique<TTarvoMessage>(true);
  TTarvoMessage* message = owned.get();
  message->SetName(name);
  message->SetCaption(node.HasAttribute(QStringLiteral("Caption"))
                          ? CatalogueText(node.Attribute(QStringLiteral("Caption")))
                          : base->Caption());
  message->NotKQTable = true;
  message->BaseTable = base;
  message->StorableType = StorableOf(node, name);
  message->VirtualKeys = node.BoolAttribute(QStringLiteral("VirtualKeys"), true);
  // Taken from the base rather than the catalogue, so that the connection check in Lookups.Add
  // treats the derived table like its base.
  message->SystemIndexValue = base->SystemIndexValue;
  if (node.BoolAttribute(QStringLiteral("StaticData")))
    message->Flags.Include(tmfStaticData);
  Tables.Add(std::move(owned));
  std::vector<TXmlNode> fields = node.Children(QStringLiteral("Field"));
  // Copies one base field into the new table and links it back through BaseField. The column
  // pointer is cleared because it would belong to the base's table. AddField lays the row out
  // afresh: from a base with A of size 10 and C of size 12, the elements C, A give offsets 0 and
  // 12.
  auto copyField = [&](const TTarvoField& baseField) {
    auto field = std::make_unique<TTarvoField>();
    field->CopyFrom(baseField);
    field->RvsColumn = nullptr;
    field->BaseField = const_cast<TTarvoField*>(&baseField);
    TTarvoField* added = message->Output.AddField(std::move(field));
    // CopyFrom brought the key flag along, but the new list has its own KeyFields. Entering fields
    // as they are added keeps the key in the row order of this table.
    if (added->Flags().Has(tffKey)) {
      message->Output.KeyFields.push_back(added);
      message->Output.Flags.Include(tlfKey);
    }
    return added;
  };
  // Without Field elements the whole output of the base is taken over; with them, just the named
  // fields in the order given.
  if (fields.empty())
    for (int i = 0; i < base->Output.Count(); ++i)
      copyField(*base->Output.GetField(i));
  for (const TXmlNode& child : fields) {
    const QString fieldName = child.Attribute(QStringLiteral("Name"));
    const TTarvoField* baseField = base->Output.FindField(fieldName);
    // An unknown field throws even when the Table element is optional; that mark covers a missing
    // base or a taken name.
    if (!baseField)
      throw EJxtError(QStringLiteral("Field %1 is not found in base table %2 for %3")
                          .arg(fieldName, baseName, name),
                      source);
    TTarvoField* added = copyField(*baseField);
    // LatName and Visible are the attributes of a Field element that are applied to a copied field
    // here. The other definitions come from the base.
    if (child.HasAttribute(QStringLiteral("LatName")))
      added->LatName = child.Attribute(QStringLiteral("LatName"));
    if (child.HasAttribute(QStringLiteral("Visible")))
      ApplyVisible(*added, child.Attribute(QStringLiteral("Visible")));
  }
  for (const TXmlNode& child : node.Children(QStringLiteral("Lookup")))
    message->Lookups.Add(child);
  for (const TXmlNode& child : node.Children(QStringLiteral("Add")))
    AddColumn(*message, child);
  message->Output.InitSpecialFields();
  message->InitTableRole();
  return message;
}

// The overlay pass and the store

void TTarvoIface::ApplyCatalogue(const QString& rootName, bool mainStore) {
  // Brings the catalogue section `rootName` into the model. The order is fixed by references:
  // enumerations, then created tables, then the special tables, then the changes to tables and
  // transactions. A catalogue without this section ends the method at once, before the main store
  // checks.
  const TXmlDocument doc =
      LoadConfiguration(QStringLiteral("KQConfiguration"), rootName, QStringLiteral("Name"));
  const TXmlNode top = doc.DocumentElement();
  const TXmlNode root = top ? top.Child(rootName) : TXmlNode();
  if (!root)
    return;
  ApplyCatalogueEnums(root, *this, Dictionaries);
  for (const TXmlNode& node :
       root.Child(QStringLiteral("CreateTables")).Children(QStringLiteral("Table")))
    CreateTable(node);
  // Searched after the created tables are in, so that one of them can serve as a special table.
  // The three required tables are demanded of the main store alone.
  FindSpecialTables();
  if (mainStore) {
    if (!SecTable)
      throw EJxtError(QStringLiteral("Securities table not found"), kStoreSource);
    if (!BoardTable)
      throw EJxtError(QStringLiteral("Boards table not found"), kStoreSource);
    if (!SecUniqTable)
      throw EJxtError(QStringLiteral("SecUniq table is not found"), kStoreSource);
  }
  auto configure = [&](const char* section, const char* element, TTarvoMessages& list) {
    const TXmlNode part = root.Child(QString::fromLatin1(section));
    if (!part)
      return;
    const std::vector<TXmlNode> nodes = part.Children(QString::fromLatin1(element));
    // The loop goes over the model's messages, not over the elements. A message without an element
    // is still configured, with an empty node, and an element naming an unknown message has no
    // effect. The first element with the name is used. When the whole section is missing, nothing
    // in the list is configured.
    for (int i = 0; i < list.Count(); ++i) {
      TTarvoMessage* message = list.GetMessage(i);
      TXmlNode match;
      for (const TXmlNode& node : nodes)
        if (node.Attribute(QStringLiteral("Name")).compare(message->Name(), Qt::CaseInsensitive) ==
            0) {
          match = node;
          break;
        }
      message->Configure(match);
    }
  };
  // Tables come before transactions, whose Requires items can then find the columns that tables
  // gained in this step.
  configure("ModifyTables", "Table", Tables);
  configure("ModifyTransactions", "Transaction", Transactions);
}

// The store's name selects the catalogue section. Passing the same store twice marks it as the
// main one, which must have the securities, boards and SecUniq tables.
void TTarvoIface::CreateRvsStore(TRvsStore* store, TRvsStore* mainStore) {
  ApplyCatalogue(store->Name(), store == mainStore);
  CreateRvsStore(store);
}

namespace {

// The enumeration's table: ID, TEXT, DESCRIPTION, a hidden INFORMATION (and INDEX), one row
// per constant.
void CreateEnumTable(TRvsStore* store, const TTarvoEnumType* type) {
  const QString name = type->RvsName();
  // Makes repeated calls harmless: EnsureEnumTable may ask for a table that CreateEnumTables has
  // already built.
  if (store->FindTable(name))
    return;
  TRvsTable* table = store->Tables()->Add(name);
  table->SetCaption(type->Caption());
  TRvsColumn* id = table->Columns()->Add(QStringLiteral("ID"), dtChars);
  id->SetLength(qMax(type->Size, 1));
  int captionLength = type->MaxCaptionLength;
  int descriptionLength = type->MaxDescriptionLength;
  // The declared maximum is a lower bound that longer texts widen: with a CaptionLength of 8 and
  // captions of 5 and 12 characters the column gets 12. Below, TEXT is at least 1 and DESCRIPTION
  // at least 16 wide.
  for (int i = 0; i < type->ConstCount(); ++i) {
    captionLength = qMax(captionLength, int(type->GetConst(i).Caption.size()));
    descriptionLength = qMax(descriptionLength, int(type->GetConst(i).Description.size()));
  }
  table->Columns()->Add(QStringLiteral("TEXT"), dtString)->SetLength(qMax(captionLength, 1));
  table->Columns()
      ->Add(QStringLiteral("DESCRIPTION"), dtString)
      ->SetLength(qMax(descriptionLength, 16));
  // The text a value list shows for a constant: its description, which an edition may
  // widen and extend (with the column made visible). Hidden while it only repeats the
  // description.
  TRvsColumn* information = table->Columns()->Add(QStringLiteral("INFORMATION"), dtString);
  information->SetLength(qMax(descriptionLength, 16));
  information->SetVisibility(viNothing);
  if (type->Indexed)
    table->Columns()->Add(QStringLiteral("INDEX"), dtInteger);
  table->SetPrimaryKey(QStringLiteral("ID"));
  for (int i = 0; i < type->ConstCount(); ++i) {
    const TTarvoEnumConst& c = type->GetConst(i);
    // The values follow the order in which the columns were added; the second description fills
    // INFORMATION. INDEX, when present, is last in both places, and a constant without an index
    // (-1) stores null.
    std::vector<Variant> values = {Variant(c.Id), Variant(c.Caption), Variant(c.Description),
                                   Variant(c.Description)};
    if (type->Indexed)
      values.emplace_back(c.Index < 0 ? Variant::Null() : Variant(c.Index));
    table->Upsert(values);
  }
}

} // namespace

void TTarvoIface::CreateEnumTables(TRvsStore* store) {
  for (const TTarvoEnumType* type : UsedEnums)
    CreateEnumTable(store, type);
}

// Builds the table of an enumeration that may have no field using it and so was left out by
// CreateEnumTables. An unknown type or a null store gives null.
TRvsTable* TTarvoIface::EnsureEnumTable(TRvsStore* store, const QString& typeName) {
  const TTarvoEnumType* type = Types.FindType(typeName);
  if (!store || !type)
    return nullptr;
  CreateEnumTable(store, type);
  return store->FindTable(type->RvsName());
}

namespace {

// The presentation of a configured field carried onto its column; `added` for a column the
// catalogue adds, whose decimals are those of its Precision attribute when it has one.
void SetupColumn(TTarvoIface& iface, const TTarvoField& field, TRvsColumn* column,
                 bool added = false) {
  const TRvsDataType type = column->DataType();
  if (type == dtChars || type == dtString)
    column->SetLength(qMax(field.Size, 1));
  // A number's length is the digits the interface gives it, which is what its column's
  // display width counts (without it a price would open as wide as twenty digits).
  if ((IsIntegerType(type) || type == dtCurrency || type == dtFixed || type == dtDouble) &&
      field.Size > 0)
    column->SetLength(field.Size);
  if (type == dtFixed && field.Precision() >= 0)
    column->SetPrecision(field.Precision());
  if (type == dtDouble && field.Precision() >= 0)
    column->SetDecimals(field.Precision());
  // A fixed field of few decimals is held as a currency column, whose type shows the locale's
  // currency decimals: a price of four decimals would read rounded to two. Such a column shows
  // the field's own decimals; the stored value stays exact either way.
  const bool numeric =
      field.DataType == ftFixed || field.DataType == ftFloat || field.DataType == ftFloatPoint;
  // An added column needs an explicit precision for this: Precision="4" shows four decimals, while
  // without the attribute the column keeps the decimals of its type. An output field has its
  // precision from the server's structure.
  if (type == dtCurrency && numeric && field.Precision() >= 0 &&
      (!added || field.PrecisionValue >= 0))
    column->SetDecimals(field.Precision());
  if (!field.Caption().isEmpty())
    column->SetDisplayLabel(field.Caption());
  if (!field.Description.isEmpty())
    column->SetDescription(field.Description);
  if (!field.DisplayMask.isEmpty())
    column->SetDisplayMask(field.DisplayMask);
  if (!field.Dictionary.isEmpty()) {
    // The attribute may name an entry of the catalogue's Dictionaries, whose value is then used. A
    // text without an entry is passed on as it stands.
    const auto entry = iface.Dictionaries.find(field.Dictionary);
    column->SetDictionary(entry != iface.Dictionaries.end() ? entry->second : field.Dictionary);
  }
  // The present attributes are read, changed and written back, so that those not named here keep
  // their state. The four options are copied in both directions, while caCaseless is only ever
  // added.
  TRvsAttributes attributes = column->Attributes();
  attributes.Set(caZeroEmpty, field.Options.Has(tfoZeroEmpty));
  attributes.Set(caShowSign, field.Options.Has(tfoShowSign));
  attributes.Set(caAlwaysRender, field.Options.Has(tfoAlwaysRender));
  attributes.Set(caRowDecimals, field.Options.Has(tfoRowDecimals));
  if (field.Flags().Has(tffNoCase))
    attributes.Include(caCaseless);
  column->SetAttributes(attributes);
  column->SetVisibility(field.Visibility());
  // FindRenderer is given the name without arguments, as in SetRenderer. Balance columns are left
  // to AttachBalanceRenderers.
  if (!field.RendererName.isEmpty() && !IsBalanceRenderer(field.RendererName))
    column->SetRenderer(FindRenderer(RendererNameOf(field.RendererName)));
}

// Balance renderers read other columns of their table (the quantity, "HIDDEN"), so they are
// made once every column exists. A table without the named quantity column leaves the
// column without a renderer: it shows its value as plain text.
void AttachBalanceRenderers(TTarvoMessage* message, TRvsTable* table) {
  for (TTarvoFields* list : {&message->Output, &message->Added})
    for (int f = 0; f < list->Count(); ++f) {
      const TTarvoField* field = list->GetField(f);
      if (field->RvsColumn && IsBalanceRenderer(field->RendererName))
        field->RvsColumn->SetRenderer(CreateBalanceRenderer(table, field->RendererName));
    }
}

} // namespace

void TTarvoIface::CreateTableColumns(TTarvoMessage* message, TRvsTable* table) {
  QStringList key;
  for (int f = 0; f < message->Output.Count(); ++f) {
    TTarvoField* field = message->Output.GetField(f);
    const auto type = TRvsDataType(field->RvsDataType());
    TRvsColumn* column = table->Columns()->Add(field->Name(), type);
    SetupColumn(*this, *field, column);
    // The link from field to column is what the later passes work with: foreign keys, Balance
    // renderers and enumeration texts skip a field without it.
    field->RvsColumn = column;
  }
  // The key columns are named in KeyFields order, which is the row order: code and board fields
  // may become "SECBOARD,SECCODE". A table without key fields gets no primary key.
  for (const TTarvoField* field : message->Output.KeyFields)
    key << field->Name();
  if (!key.isEmpty())
    table->SetPrimaryKey(key.join(QLatin1Char(',')));
}

void TTarvoIface::CreateAddedColumns(TTarvoMessage* message, TRvsTable* table) {
  for (int f = 0; f < message->Added.Count(); ++f) {
    TTarvoField* field = message->Added.GetField(f);
    TRvsColumn* column = nullptr;
    try {
      // An expression takes precedence over a master table. Without one, the column is created
      // from the master's field and takes its type from there instead of from the field.
      if (!field->MasterTable.isEmpty() && field->Expression.isEmpty()) {
        column = table->Columns()->Add(field->Name(), field->MasterTable, field->MasterField);
      } else {
        column = table->Columns()->Add(field->Name(), TRvsDataType(field->RvsDataType()));
      }
      SetupColumn(*this, *field, column, true);
      if (!field->Expression.isEmpty()) {
        // The attribute is added to those SetupColumn has just written; setting it earlier would
        // rely on that call preserving it.
        if (field->DontStore)
          column->SetAttributes(TRvsAttributes(column->Attributes()).Include(caDontStore));
        column->SetExpression(field->Expression);
        // Compiled now, so that a bad expression stops the build with its text.
        column->Evaluator();
      }
    } catch (const EJxtError&) {
      throw;
    } catch (const Exception& e) {
      // Once the column exists, a failure on a field with an expression is reported as an invalid
      // expression, naming table and field. Other failures keep their text and get the store as
      // their source. An EJxtError has passed unchanged above, with its own source.
      if (column && !field->Expression.isEmpty())
        throw EJxtError(QStringLiteral("Invalid expression for %1.%2 field: %3")
                            .arg(message->Name(), field->Name(), e.Message()),
                        kExpressionSource);
      throw EJxtError(e.Message(), kStoreSource);
    }
    field->RvsColumn = column;
  }
}

namespace {

// The change column of a field: an exact decimal for a fixed field, a floating-point number
// for a float field, at the given index of the table's columns.
void BindChangeColumn(TTarvoMessage* message, TTarvoField* field, TRvsTable* table) {
  const QString source = QStringLiteral("TTarvoMessage.ParseData");
  // The index counts the table's columns at this moment, when output and added columns exist but
  // enumeration texts and lookups do not. With 12 output and 2 added columns, 13 is the last valid
  // index.
  if (field->ChangeIndex < 0 || field->ChangeIndex >= table->Columns()->Count())
    throw EJxtError(QStringLiteral("ChangeColumn %1 of %2.%3 not found")
                        .arg(field->ChangeIndex)
                        .arg(message->Name(), field->Name()),
                    source);
  auto* column = static_cast<TRvsColumn*>(table->Columns()->GetItem(field->ChangeIndex));
  if (field->DataType == ftFixed) {
    if (column->DataType() != dtFixed)
      throw EJxtError(QStringLiteral("ChangeColumn %1.%2 should have dtFixed type")
                          .arg(message->Name(), column->Name()),
                      source);
  } else if (field->DataType == ftFloat) {
    if (column->DataType() != dtDouble)
      throw EJxtError(QStringLiteral("ChangeColumn %1.%2 should have dtDouble type")
                          .arg(message->Name(), column->Name()),
                      source);
  } else {
    throw EJxtError(QStringLiteral("Field %1.%2 cannot drive a change column")
                        .arg(message->Name(), field->Name()),
                    source);
  }
  field->ChangeColumn = column;
}

} // namespace

// Builds the store from the configured model. Enumeration tables and plain columns come first;
// then, table by table, foreign keys, added columns, Balance renderers and change columns; then
// enumeration texts and finally lookups. A step placed earlier could refer to a table or column
// that does not exist yet.
void TTarvoIface::CreateRvsStore(TRvsStore* store) {
  Store = store;
  CreateEnumTables(store);
  // Holds the tables made in this call. The later passes work from it, so a table that was in the
  // store before is not given its columns a second time.
  std::vector<std::pair<TTarvoMessage*, TRvsTable*>> created;
  for (int t = 0; t < Tables.Count(); ++t) {
    TTarvoMessage* message = Tables.GetMessage(t);
    if (store->FindTable(message->Name()))
      continue; // a second table of a name already stored is left unbound
    TRvsTable* table = store->Tables()->Add(message->Name());
    table->SetCaption(message->Caption());
    CreateTableColumns(message, table);
    message->RvsTable = table;
    created.emplace_back(message, table);
  }
  // Foreign keys, calculated and lookup columns once every table of the store exists.
  for (auto& [message, table] : created) {
    for (int f = 0; f < message->Output.Count(); ++f) {
      TTarvoField* field = message->Output.GetField(f);
      if (!field->MasterTable.isEmpty() && field->RvsColumn) {
        try {
          field->RvsColumn->ForeignKey(field->MasterTable, field->MasterField);
        } catch (const Exception& e) {
          throw EJxtError(e.Message(), kStoreSource);
        }
      }
    }
    CreateAddedColumns(message, table);
    AttachBalanceRenderers(message, table);
    // Change columns are bound after the added columns because ChangeIndex may point at one of
    // them.
    for (int f = 0; f < message->Output.Count(); ++f)
      if (message->Output.GetField(f)->ChangeIndex >= 0)
        BindChangeColumn(message, message->Output.GetField(f), table);
  }
  // An enumerated field shows its constant's text in the column "<field>.TEXT".
  for (auto& [message, table] : created)
    for (TTarvoFields* list : {&message->Output, &message->Added})
      for (int f = 0; f < list->Count(); ++f) {
        const TTarvoField* field = list->GetField(f);
        // The text is looked up through the enumeration's ID, a character column, so only fields
        // held as text can have one.
        if (!field->Enumeration || !field->RvsColumn ||
            !IsAnsiStringType(field->RvsColumn->DataType()))
          continue;
        const QString name = field->Name() + QStringLiteral(".TEXT");
        const QString enumTable = field->Enumeration->RvsName();
        // An existing column of that name is respected, and a missing enumeration table simply
        // means no text column.
        if (table->Columns()->FindColumn(name) || !store->FindTable(enumTable))
          continue;
        try {
          // For a field STATUS this adds "STATUS.TEXT": the value of STATUS is searched in ID and
          // the row's TEXT is shown.
          TRvsColumn* column = table->Columns()->Add(name, enumTable, field->Name(),
                                                     QStringLiteral("ID"), QStringLiteral("TEXT"));
          // A window shows it in place of the code (a layout naming either finds it), under
          // the field's own caption: it is the same value, in words.
          column->SetDisplayLabel(field->RvsColumn->DisplayLabel());
        } catch (const Exception& e) {
          throw EJxtError(QStringLiteral("Enumeration %1 of %2.%3: %4")
                              .arg(enumTable, message->Name(), field->Name(), e.Message()),
                          kStoreSource);
        }
      }
  // Comes after the other passes so that a lookup's source, whether an output field or an added
  // column, already has its column.
  for (auto& [message, table] : created)
    for (int l = 0; l < message->Lookups.Count(); ++l) {
      TTarvoLookup* lookup = message->Lookups.GetLookup(l);
      // Lookups into another market, those without a source and those whose table is not in this
      // store stay in the model without a column.
      if (lookup->ExternalLookup() || lookup->NoSource ||
          !store->FindTable(lookup->LookupTableName))
        continue;
      try {
        TRvsColumn* column =
            table->Columns()->Add(lookup->Name, lookup->LookupTableName, lookup->SourceField,
                                  lookup->LookupField, lookup->ResultField);
        // Without a caption of its own a lookup shows under its source field's caption (the
        // security's name under "Security"), never under its internal name.
        if (!lookup->Caption.isEmpty())
          column->SetDisplayLabel(lookup->Caption);
        else if (const TRvsColumn* source = table->Columns()->FindColumn(lookup->SourceField))
          column->SetDisplayLabel(source->DisplayLabel());
        if (!lookup->Description.isEmpty())
          column->SetDescription(lookup->Description);
        if (!lookup->LookupFilter.isEmpty())
          column->SetLookupFilter(lookup->LookupFilter);
        column->SetVisibility(lookup->Visible == 0   ? viNothing
                              : lookup->Visible == 2 ? viSpecial
                                                     : viRegular);
        // Set after the column is fully set up, so a lookup whose RvsColumn was filled here has a
        // finished column.
        lookup->RvsColumn = column;
      } catch (const Exception& e) {
        throw EJxtError(
            QStringLiteral("Lookup %1 of %2: %3").arg(lookup->Name, message->Name(), e.Message()),
            kLookupSource);
      }
    }
  // The firm and user tables through their typed helpers.
  try {
    // A store without the table gets a null helper, so users of either pointer must test it. A new
    // call replaces the helpers of the previous store.
    FirmsTable =
        store->FindTable(QStringLiteral("FIRMS")) ? std::make_unique<TFirmsTable>(store) : nullptr;
    UsersTable =
        store->FindTable(QStringLiteral("USERS")) ? std::make_unique<TUsersTable>(store) : nullptr;
  } catch (const EJxtError&) {
    throw;
  } catch (const Exception& e) {
    throw EJxtError(e.Message(), kStoreSource);
  }
}
