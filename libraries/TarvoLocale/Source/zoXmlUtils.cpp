/*
 * Stores variants, object properties, window rectangles, string lists, parameter lists, filters,
 * colours and styles in XML elements, and loads them back. XmlWriteValue and XmlReadValue fix how
 * a single value looks in an element, and the larger savers and loaders build on them. Parameter
 * lists also have a text form: a direct writer produces it, and a document is built when that
 * writer gives up, so both must yield the same text. Lists of the data-table engine pass through
 * TXmlParams on loading and share its element layout. Loaders mostly keep current values where the
 * document holds nothing.
 */
#include "zoXmlUtils.h"

#include "Libs/Win1251.h"
#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/SameText.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Evaluator/VarUtils.h"

#include <QDateTime>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QObject>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string_view>
#include <utility>

namespace {

// Attribute names that tell what kind of value an element holds. kNull also serves as the content
// of the "type" attribute that XmlReadValue accepts.
const QString kNull = QStringLiteral("null");
const QString kText = QStringLiteral("text");
const QString kValue = QStringLiteral("value");

bool IsStringVariant(const Variant& value) {
  const TVarType type = value.VarType();
  return type == varUString || type == varString || type == varOleStr;
}

// The text directly inside an element. An element with child elements holds them, not a
// value: its blanks between children are not a text, and the texts of its children
// belong to them.
QString OwnText(const TXmlNode& element) {
  return element.ChildCount() == 0 ? element.Text() : QString();
}

// --- Properties as variants ---------------------------------------------------------------

bool IsObjectProperty(const QMetaProperty& property) {
  // Matches pointers to QObject and to classes derived from it; such properties are stored as
  // nested elements, not as values.
  return (property.metaType().flags() & QMetaType::PointerToQObject) != 0;
}

// The property's value as a variant; false for kinds that have no text form.
bool ReadPropertyValue(const QObject* object, const QMetaProperty& property, Variant& result) {
  const QVariant value = property.read(object);
  // Enumerations are handled before the switch, which lists built-in types and would reject the
  // type of an enumeration.
  if (property.isEnumType()) {
    const QMetaEnum enumerator = property.enumerator();
    const int number = value.toInt();
    const QByteArray name = enumerator.isFlag() ? enumerator.valueToKeys(number)
                                                : QByteArray(enumerator.valueToKey(number));
    // A number without a name in the enumeration has no key and is stored as the number, which
    // keeps it from being lost.
    result = name.isNull() ? Variant(number) : Variant(QString::fromLatin1(name));
    return true;
  }
  switch (property.metaType().id()) {
  case QMetaType::Bool:
    result = value.toBool();
    return true;
  case QMetaType::Char:
  case QMetaType::SChar:
  case QMetaType::Short:
  case QMetaType::Int:
    result = value.toInt();
    return true;
  case QMetaType::UChar:
  case QMetaType::UShort:
  case QMetaType::UInt:
    result = value.toUInt();
    return true;
  case QMetaType::Long:
  case QMetaType::LongLong:
    result = static_cast<long long>(value.toLongLong());
    return true;
  case QMetaType::ULong:
  case QMetaType::ULongLong:
    result = static_cast<unsigned long long>(value.toULongLong());
    return true;
  case QMetaType::Float:
    result = value.toFloat();
    return true;
  case QMetaType::Double:
    result = value.toDouble();
    return true;
  case QMetaType::QString:
  case QMetaType::QChar:
    result = value.toString();
    return true;
  case QMetaType::QDateTime:
    result = QDateTimeToDateTime(value.toDateTime());
    return true;
  case QMetaType::QDate: {
    const QDate date = value.toDate();
    // An invalid date or time has no parts to encode, so the zero TDateTime stands for it.
    result = date.isValid() ? EncodeDate(date.year(), date.month(), date.day()) : TDateTime{};
    return true;
  }
  case QMetaType::QTime: {
    const QTime time = value.toTime();
    result = time.isValid() ? EncodeTime(time.hour(), time.minute(), time.second(), time.msec())
                            : TDateTime{};
    return true;
  }
  default:
    return false;
  }
}

[[noreturn]] void RaiseBadValue(const QMetaProperty& property, const Variant& value) {
  throw EConvertError(QStringLiteral("Invalid value \"%1\" for property %2")
                          .arg(value.AsString(), QString::fromLatin1(property.name())));
}

// The reverse of ReadPropertyValue, and its switch lists the same types: a type added to one needs
// adding to the other. The variant is first brought to a close QVariant kind and then converted to
// the property's exact type.
void WritePropertyValue(QObject* object, const QMetaProperty& property, const Variant& value) {
  QVariant converted;
  if (property.isEnumType()) {
    const QMetaEnum enumerator = property.enumerator();
    bool ok = false;
    int number = 0;
    if (IsStringVariant(value)) {
      const QByteArray key = value.AsString().trimmed().toLatin1();
      number = enumerator.isFlag() ? enumerator.keysToValue(key.constData(), &ok)
                                   : enumerator.keyToValue(key.constData(), &ok);
    } else {
      number = value.AsInteger();
      // A number for a flag property may combine several flags and is taken as it is; a number for
      // a plain enumeration must belong to one of its names.
      ok = enumerator.isFlag() || enumerator.valueToKey(number) != nullptr;
    }
    if (!ok)
      RaiseBadValue(property, value);
    converted = number;
  } else {
    try {
      switch (property.metaType().id()) {
      case QMetaType::Bool:
        converted = value.AsBoolean();
        break;
      case QMetaType::Char:
      case QMetaType::SChar:
      case QMetaType::Short:
      case QMetaType::Int:
      case QMetaType::UChar:
      case QMetaType::UShort:
        converted = value.AsInteger();
        break;
      // A 32-bit unsigned value can exceed the largest int, 2147483647, so it is read as 64-bit
      // before the conversion to the property's type.
      case QMetaType::UInt:
      case QMetaType::Long:
      case QMetaType::LongLong:
        converted = qlonglong(value.AsInt64());
        break;
      case QMetaType::ULong:
      case QMetaType::ULongLong:
        converted = qulonglong(value.AsUInt64());
        break;
      case QMetaType::Float:
      case QMetaType::Double:
        converted = value.AsDouble();
        break;
      case QMetaType::QString:
      case QMetaType::QChar:
        converted = value.AsString();
        break;
      case QMetaType::QDateTime:
        converted = DateTimeToQDateTime(value.AsDateTime());
        break;
      case QMetaType::QDate:
        converted = DateTimeToQDateTime(value.AsDateTime()).date();
        break;
      case QMetaType::QTime:
        converted = DateTimeToQDateTime(value.AsDateTime()).time();
        break;
      default:
        return;
      }
    } catch (const EConvertError&) {
      // A conversion error passes on unchanged. Other exceptions of the runtime are replaced by
      // one that names the property and the value.
      throw;
    } catch (const Exception&) {
      RaiseBadValue(property, value);
    }
    // Narrows to the exact type, such as int to short or double to float, so that the write gets
    // the type the property declares.
    if (!converted.convert(property.metaType()))
      RaiseBadValue(property, value);
  }
  property.write(object, converted);
}

// The properties named in `propNames` (comma-separated, blanks around names ignored), or
// all but the object name when it is empty; unknown names are skipped.
std::vector<QMetaProperty> SelectProperties(const QMetaObject* meta, const QString& propNames) {
  // Without names the properties come in the order of the meta object, inherited ones included;
  // with names they come in the order given. The object name is left out even when it is asked
  // for.
  std::vector<QMetaProperty> selected;
  if (propNames.trimmed().isEmpty()) {
    for (int i = 0; i < meta->propertyCount(); ++i) {
      const QMetaProperty property = meta->property(i);
      if (qstrcmp(property.name(), "objectName") != 0)
        selected.push_back(property);
    }
    return selected;
  }
  for (const QString& name : propNames.split(u',', Qt::SkipEmptyParts)) {
    const QByteArray key = name.trimmed().toLatin1();
    if (key == "objectName")
      continue;
    const int index = meta->indexOfProperty(key.constData());
    if (index >= 0)
      selected.push_back(meta->property(index));
  }
  return selected;
}

// The objects whose properties are being written, outermost first: an object that holds
// one of them (directly or further down) is written as an empty element instead of again,
// so a cycle of object properties cannot recurse forever.
using TObjectChain = std::vector<const QObject*>;

// Declared ahead because SaveObject and SaveProperty call each other for nested objects.
void SaveObject(TXmlNode element, const QObject* object, const QString& propNames,
                TObjectChain& chain);

void SaveProperty(TXmlNode element, const QObject* object, const QMetaProperty& property,
                  TObjectChain& chain) {
  if (!property.isReadable())
    return;
  const QString name = QString::fromLatin1(property.name());
  if (IsObjectProperty(property)) {
    TXmlNode child = element.AppendChild(name);
    const QObject* sub = property.read(object).value<QObject*>();
    // The element is already there, so a null object and one found in the chain both leave it
    // empty. The chain is the current path only: an object reached through two separate properties
    // is written in full under both, whereas a child pointing back to its parent is cut.
    if (sub && std::find(chain.begin(), chain.end(), sub) == chain.end())
      SaveObject(child, sub, QString(), chain);
    return;
  }
  Variant value;
  if (ReadPropertyValue(object, property, value))
    XmlWriteValue(element.AppendChild(name), value);
}

// Loads into what exists: a nested object is filled only when the property already points to one,
// and none is created. The recursion follows the elements of the document and ends with their
// nesting, so cycles of objects need no chain here.
void LoadProperty(const TXmlNode& element, QObject* object, const QMetaProperty& property) {
  const TXmlNode child = element.Child(QString::fromLatin1(property.name()));
  if (!child || !property.isReadable())
    return;
  if (IsObjectProperty(property)) {
    if (QObject* sub = property.read(object).value<QObject*>())
      XmlLoadObject(child, sub);
    return;
  }
  Variant current;
  // A read-only property may have been saved, but it is not loaded.
  if (!property.isWritable() || !ReadPropertyValue(object, property, current))
    return;
  // The current value is the default, so an element that states no value leaves the property with
  // what it had.
  const Variant value = XmlReadValue(child, current);
  if (!value.IsEmpty())
    WritePropertyValue(object, property, value);
}

void SaveObject(TXmlNode element, const QObject* object, const QString& propNames,
                TObjectChain& chain) {
  // Old children and attributes go first, so saving twice into one element does not pile up. This
  // also happens for a null object, whose element ends up empty.
  XmlClearNode(element);
  if (!object)
    return;
  // The object stays in the chain exactly while its properties are written; the pop lets a sibling
  // property refer to the same object and have it written again.
  chain.push_back(object);
  for (const QMetaProperty& property : SelectProperties(object->metaObject(), propNames))
    SaveProperty(element, object, property, chain);
  chain.pop_back();
}

// --- Parameters ---------------------------------------------------------------------------

constexpr int kRelationCodes[] = {0, 1, 2, 3, 4, 5, 6, 11, 7, 8, 9, 10};

void SetFlag(TXmlNode element, const QString& name, bool value) {
  element.SetBoolAttribute(name, value);
}

} // namespace

// --- Nodes --------------------------------------------------------------------------------

void XmlClearNode(TXmlNode element) {
  if (!element)
    return;
  element.RemoveChildren();
  element.RemoveAttributes();
}

void XmlDeleteChild(TXmlNode element, const QString& name) {
  if (element)
    element.RemoveChild(name);
}

// Returns the copy inside `target`, or an empty node when either side is missing.
TXmlNode XmlCopyNode(TXmlNode target, const TXmlNode& node) {
  if (!target || !node)
    return {};
  return target.AppendCopy(node);
}

// Adds to the target and replaces nothing. A source with children gives copies of those children;
// one without gives its text, appended to the target's text, so "ab" in the target and "cd" in the
// source make "abcd".
void XmlCopyChildren(const TXmlNode& source, TXmlNode target) {
  if (!source || !target)
    return;
  if (source.ChildCount() == 0) {
    const QString text = source.Text();
    // An element with children is not a value, so text is not mixed into a target that has some.
    if (!text.isEmpty() && target.ChildCount() == 0)
      target.SetText(target.Text() + text);
    return;
  }
  for (const TXmlNode& child : source.Children())
    target.AppendCopy(child);
}

// --- Values -------------------------------------------------------------------------------

void XmlWriteValue(TXmlNode element, const Variant& value) {
  if (!element || value.IsEmpty())
    return;
  if (value.IsNull())
    element.SetBoolAttribute(kNull, true);
  else if (IsStringVariant(value))
    element.SetAttribute(kText, value.AsString());
  else
    element.SetAttribute(kValue, VarToIsoStr(value));
}

// The first form found wins: a true "null", then "text", then "value". After these come
// type="null" and the element's own text. An empty "text" attribute is a real empty string, while
// an empty element text means that there is no value.
Variant XmlReadValue(const TXmlNode& element, const Variant& defaultValue) {
  if (!element)
    return defaultValue;
  const bool hasNull = element.HasAttribute(kNull);
  if (hasNull && element.BoolAttribute(kNull))
    return Variant::Null();
  if (element.HasAttribute(kText))
    return Variant(element.Attribute(kText));
  if (element.HasAttribute(kValue))
    return IsoStrToVar(element.Attribute(kValue));
  // A "null" attribute that is false and has no value beside it gives the default; the remaining
  // forms are not tried.
  if (hasNull)
    return defaultValue;
  if (element.Attribute(QStringLiteral("type")) == kNull)
    return Variant::Null();
  const QString text = OwnText(element);
  return text.isEmpty() ? defaultValue : IsoStrToVar(text);
}

// With an empty variant as the default, the caller can tell a missing value from a stored null.
Variant XmlGetValue(const TXmlNode& element) {
  return XmlReadValue(element, Variant());
}

// A value that does not convert counts as a missing one: the default is returned instead of the
// exception.
int XmlReadInteger(const TXmlNode& element, int defaultValue) {
  try {
    return XmlReadValue(element, defaultValue).AsInteger();
  } catch (const Exception&) {
    return defaultValue;
  }
}

TRvsMarketType XmlReadMarket(const TXmlNode& element, TRvsMarketType defaultValue) {
  if (!element || !element.HasAttribute("Market"))
    return defaultValue;
  // The attribute holds the name without its "mkt" prefix, which is put back before the
  // comparison. The position in the table is the enumeration value, so table and enumeration must
  // keep the same order. An unknown name gives the default.
  const QString name = "mkt" + element.Attribute("Market");
  for (std::size_t i = 0; i < kRvsMarketTypeNames.size(); ++i) {
    const std::string_view known = kRvsMarketTypeNames[i];
    if (name.compare(QLatin1String(known.data(), qsizetype(known.size())), Qt::CaseInsensitive) ==
        0)
      return static_cast<TRvsMarketType>(i);
  }
  return defaultValue;
}

void XmlWriteMarket(TXmlNode element, TRvsMarketType market) {
  // Drops the three characters of the prefix that XmlReadMarket adds again. A market beyond the
  // table makes at() throw.
  const std::string_view name = kRvsMarketTypeNames.at(std::size_t(market)).substr(3);
  element.SetAttribute("Market", QString::fromLatin1(name.data(), qsizetype(name.size())));
}

bool XmlReadBoolean(const TXmlNode& element, bool defaultValue) {
  try {
    return XmlReadValue(element, defaultValue).AsBoolean();
  } catch (const Exception&) {
    return defaultValue;
  }
}

// --- Window rectangles --------------------------------------------------------------------

void XmlLoadBounds(const TXmlNode& element, TXmlRect& rect, bool withPosition,
                   const TXmlRect* snapArea) {
  if (!element)
    return;
  // The sizes are read before Left and Top change, because the defaults Width() and Height()
  // depend on the old corner. Attributes that are missing keep the rectangle's own values.
  int width = element.IntAttribute(QStringLiteral("w"), rect.Width());
  int height = element.IntAttribute(QStringLiteral("h"), rect.Height());
  if (withPosition) {
    rect.Left = element.IntAttribute(QStringLiteral("x"), rect.Left);
    rect.Top = element.IntAttribute(QStringLiteral("y"), rect.Top);
  }
  if (snapArea) {
    // Computed in 64 bits, since the difference of two int coordinates can exceed int.
    const int64_t roomRight = int64_t(snapArea->Right) - rect.Left;
    const int64_t roomBelow = int64_t(snapArea->Bottom) - rect.Top;
    // A snapped window is stretched or shrunk to the edge of the area, but only if more than a
    // quarter of its stored width is left there. With the edge at 1920 and a width of 800, Left
    // 1500 leaves 420 and the width becomes 420; Left 1800 leaves 120, not above 200, and the
    // width stays 800.
    if (element.BoolAttribute(QStringLiteral("snapright")) && roomRight > width / 4 &&
        roomRight <= std::numeric_limits<int>::max())
      width = int(roomRight);
    if (element.BoolAttribute(QStringLiteral("snapbottom")) && roomBelow > height / 4 &&
        roomBelow <= std::numeric_limits<int>::max())
      height = int(roomBelow);
  }
  // A file's corner and size may add up beyond the range of a coordinate: the far edges stop
  // at its end instead of wrapping around.
  auto edge = [](int start, int length) {
    const int64_t sum = int64_t(start) + length;
    return int(
        std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  };
  // Set last, from the final corner and size, so a move without a stored size keeps the size.
  rect.Right = edge(rect.Left, width);
  rect.Bottom = edge(rect.Top, height);
}

void XmlSaveBounds(TXmlNode element, const TXmlRect& rect, bool withPosition) {
  if (!element)
    return;
  if (withPosition) {
    element.SetIntAttribute(QStringLiteral("x"), rect.Left);
    element.SetIntAttribute(QStringLiteral("y"), rect.Top);
  }
  element.SetIntAttribute(QStringLiteral("w"), rect.Width());
  element.SetIntAttribute(QStringLiteral("h"), rect.Height());
}

// --- Objects ------------------------------------------------------------------------------

void XmlSaveObject(TXmlNode element, const QObject* object, const QString& propNames) {
  if (!element)
    return;
  TObjectChain chain;
  SaveObject(element, object, propNames, chain);
}

void XmlLoadObject(const TXmlNode& element, QObject* object, const QString& propNames) {
  if (!element || !object)
    return;
  for (const QMetaProperty& property : SelectProperties(object->metaObject(), propNames))
    LoadProperty(element, object, property);
}

void XmlSaveProperty(TXmlNode element, const QObject* object, const QString& property) {
  if (!element || !object)
    return;
  const QMetaObject* meta = object->metaObject();
  const int index = meta->indexOfProperty(property.toLatin1().constData());
  // The chain starts with the object itself, so a property that leads back to it gives an empty
  // element. The element is not cleared here, and its other content stays.
  TObjectChain chain{object};
  if (index >= 0)
    SaveProperty(element, object, meta->property(index), chain);
}

void XmlLoadProperty(const TXmlNode& element, QObject* object, const QString& property) {
  if (!element || !object)
    return;
  const QMetaObject* meta = object->metaObject();
  const int index = meta->indexOfProperty(property.toLatin1().constData());
  if (index >= 0)
    LoadProperty(element, object, meta->property(index));
}

// --- String lists -------------------------------------------------------------------------

void XmlSaveStrings(TXmlNode parent, const TStringList* strings, const QString& listName,
                    const QString& itemName) {
  if (!parent)
    return;
  // An empty list is stored as no element at all, which XmlLoadStrings reads back as an empty
  // list.
  if (!strings || strings->IsEmpty()) {
    parent.RemoveChild(listName);
    return;
  }
  // The string list has no properties of its own to store: the element holds its lines.
  TXmlNode list = parent.NeedChild(listName);
  // NeedChild may return an element from an earlier save; without clearing, the new lines would
  // follow the old ones.
  XmlClearNode(list);
  for (int i = 0; i < strings->Count(); ++i)
    list.AppendChild(itemName).SetText((*strings)[i]);
}

void XmlLoadStrings(const TXmlNode& parent, TStringList& strings, const QString& listName,
                    const QString& itemName) {
  // Cleared before the checks, so a missing parent or list gives an empty list and not the
  // previous lines.
  strings.Clear();
  if (!parent)
    return;
  const TXmlNode list = parent.Child(listName);
  if (!list)
    return;
  for (const TXmlNode& item : list.Children(itemName))
    strings.Add(item.Text());
}

// --- Parameters ---------------------------------------------------------------------------

TXmlParam* TXmlParams::Find(const QString& name) {
  for (TXmlParam& param : Items)
    if (CompareIdentifiers(param.Name, name) == 0)
      return &param;
  return nullptr;
}

// Finds the parameter or appends one with default fields and this name. Appending can move the
// vector, so references obtained earlier must not be used after a call that adds.
TXmlParam& TXmlParams::Need(const QString& name) {
  if (TXmlParam* param = Find(name))
    return *param;
  Items.push_back(TXmlParam{});
  Items.back().Name = name;
  return Items.back();
}

int XmlRelationCode(int relation) {
  // The range is checked before the relation is used as an index into the table.
  check(relation >= xrEQ && relation <= xrBW, "Invalid parameter relation");
  return kRelationCodes[relation];
}

// Searches the same table in reverse. A code that is not in it gives xrNN.
int XmlRelationFromCode(int code) {
  for (int relation = xrEQ; relation <= xrBW; ++relation)
    if (kRelationCodes[relation] == code)
      return relation;
  return xrNN;
}

// Writes departures from the defaults only, so a plain enabled parameter is a name and a value.
// TParamsXmlWriter::WriteParamAsIs writes the same layout by hand; a change here has to be made
// there too, in the same order.
void XmlSaveParam(TXmlNode element, const TXmlParam& param) {
  if (!element)
    return;
  element.SetAttribute(QStringLiteral("Name"), param.Name);
  if (param.GetAlias() != param.Name)
    element.AppendChild(QStringLiteral("Alias")).SetText(param.GetAlias());
  if (param.Relation != xrEQ)
    XmlWriteValue(element.AppendChild(QStringLiteral("Relate")), XmlRelationCode(param.Relation));
  // A list of values and a single value exclude each other: with a list, neither Value nor Addon
  // is stored. Addon is stored for xrBW alone.
  if (param.Values.empty()) {
    XmlWriteValue(element, param.Value);
    if (param.Relation == xrBW)
      XmlWriteValue(element.AppendChild(QStringLiteral("Addon")), param.Addon);
  } else {
    TXmlNode items = element.AppendChild(QStringLiteral("Items"));
    for (const TXmlParamValue& value : param.Values) {
      // The item is created even when its value is empty, so the values keep their number and
      // positions.
      TXmlNode item = items.AppendChild(QStringLiteral("Item"));
      XmlWriteValue(item, value.Value);
      if (!value.Visible)
        SetFlag(item, QStringLiteral("visible"), false);
    }
  }
  if (!param.Enabled)
    SetFlag(element, QStringLiteral("Enabled"), false);
  if (!param.Visible)
    SetFlag(element, QStringLiteral("Visible"), false);
  if (param.NoLookup)
    SetFlag(element, QStringLiteral("NoLookup"), true);
  if (param.FirmId)
    SetFlag(element, QStringLiteral("FirmId"), true);
  if (param.Partial)
    SetFlag(element, QStringLiteral("Partial"), true);
  if (param.Auxiliary)
    SetFlag(element, QStringLiteral("Auxiliary"), true);
}

// Fills a parameter whose Name the caller has set; the name is not read here. Alias, relation,
// values and the option flags are replaced, whatever the parameter held before.
void XmlLoadParam(const TXmlNode& element, TXmlParam& param) {
  if (!element)
    return;
  const TXmlNode alias = element.Child(QStringLiteral("Alias"));
  param.Alias = alias ? alias.Text() : QString();
  // An alias equal to the name is held as an empty one, so the two spellings of "no alias" become
  // one.
  if (param.Alias == param.Name)
    param.Alias.clear();
  const TXmlNode relate = element.Child(QStringLiteral("Relate"));
  // No "Relate" element means xrEQ, the relation the saver leaves out. One that cannot be read as
  // a number becomes -1, which is in no table entry, and so gives xrNN.
  param.Relation = relate ? XmlRelationFromCode(XmlReadInteger(relate, -1)) : xrEQ;

  param.Values.clear();
  if (const TXmlNode items = element.Child(QStringLiteral("Items"))) {
    for (const TXmlNode& item : items.Children(QStringLiteral("Item")))
      param.Values.push_back(
          {XmlGetValue(item), item.BoolAttribute(QStringLiteral("visible"), true)});
  }
  // The value may stand in a "Value" child; otherwise it is read from the parameter's own
  // attributes.
  const TXmlNode older = element.Child(QStringLiteral("Value"));
  param.Value = XmlGetValue(older ? older : element);
  param.Addon = XmlGetValue(element.Child(QStringLiteral("Addon")));

  // Without their attributes, Enabled and Visible keep what the parameter already holds, while the
  // four flags below fall back to false.
  param.Enabled = element.BoolAttribute(QStringLiteral("Enabled"), param.Enabled);
  param.Visible = element.BoolAttribute(QStringLiteral("Visible"), param.Visible);
  param.NoLookup = element.BoolAttribute(QStringLiteral("NoLookup"), false);
  param.FirmId = element.BoolAttribute(QStringLiteral("FirmId"), false);
  param.Partial = element.BoolAttribute(QStringLiteral("Partial"), false);
  param.Auxiliary = element.BoolAttribute(QStringLiteral("Auxiliary"), false);
}

void XmlSaveParams(TXmlNode parent, const QString& listName, const TXmlParams& params) {
  // An empty list touches nothing, so a list element from an earlier save stays as it was.
  if (!parent || params.Items.empty())
    return;
  TXmlNode list = parent;
  if (!listName.isEmpty()) {
    list = parent.NeedChild(listName);
    XmlClearNode(list);
  } else {
    // With an empty list name the parent itself is the list. Only its children are replaced,
    // because its attributes may belong to the caller: XmlSaveFilter sets "Active" there just
    // before.
    list.RemoveChildren();
  }
  if (!params.Enabled)
    SetFlag(list, QStringLiteral("Enabled"), false);
  else
    list.RemoveAttribute(QStringLiteral("Enabled")); // a kept element may hold an old flag
  for (const TXmlParam& param : params.Items)
    if (param.Storable)
      XmlSaveParam(list.AppendChild(QStringLiteral("Param")), param);
}

// Merges the stored list into `params`: parameters the document does not mention stay, and new
// ones are added only with loadAll. A missing list changes nothing, the Enabled flag included.
void XmlLoadParams(const TXmlNode& parent, const QString& listName, TXmlParams& params,
                   bool loadAll, const TXmlParamEvent& onParam) {
  if (!parent)
    return;
  const TXmlNode list = listName.isEmpty() ? parent : parent.Child(listName);
  if (!list)
    return;
  for (const TXmlNode& element : list.Children(QStringLiteral("Param"))) {
    const QString name = element.Attribute(QStringLiteral("Name"));
    if (name.isEmpty())
      continue;
    // Tested before Need, which would add the unknown parameter.
    if (!loadAll && !params.Find(name))
      continue;
    TXmlParam& param = params.Need(name);
    // A parameter marked as not storable keeps its current state even if the document has an
    // element for it, and onParam is not called for it.
    if (!param.Storable)
      continue;
    XmlLoadParam(element, param);
    // The reference given to the callback is good during the call only, since the next Need may
    // move the items.
    if (onParam)
      onParam(param);
  }
  params.Enabled = list.BoolAttribute(QStringLiteral("Enabled"), true);
}

namespace {

// ParamsToXml written straight into one text, without a document: the bytes the document
// would save in windows-1251 with an indent of 2, read back as text. The writer takes only
// what it writes exactly as the document does: a control character, a character the code
// page cannot hold (the document writes a character reference) or a value without a text
// form makes it give up, and the caller builds the document instead.
//
// The text grows in place in a QString of its own through inlined appends, and is handed over
// at the end without a copy. Both list forms are written from their own parameters through the
// small views below, so an engine list is never copied into its stored form first.

// The stored form's parameter.
struct TXmlParamView {
  // A reference, not a copy: the view must not outlive the parameter. Both views offer the same
  // members, which is what lets the writer's templates take either one.
  const TXmlParam& P;
  const QString& Name() const { return P.Name; }
  const QString& Alias() const { return P.GetAlias(); }
  int Relation() const { return P.Relation; }
  const Variant& Value() const { return P.Value; }
  const Variant& Addon() const { return P.Addon; }
  int ValueCount() const { return int(P.Values.size()); }
  const Variant& ItemValue(int index) const { return P.Values[size_t(index)].Value; }
  bool ItemVisible(int index) const { return P.Values[size_t(index)].Visible; }
  bool Enabled() const { return P.Enabled; }
  bool Visible() const { return P.Visible; }
  bool Storable() const { return P.Storable; }
  bool NoLookup() const { return P.NoLookup; }
  bool FirmId() const { return P.FirmId; }
  bool Partial() const { return P.Partial; }
  bool Auxiliary() const { return P.Auxiliary; }
};

// An engine parameter as ToXmlParam would store it: its alias is its own name unless it has
// another one.
struct TRvsParamView {
  const TRvsParam& P;
  const QString& Name() const { return P.Name(); }
  const QString& Alias() const { return P.Alias(); }
  int Relation() const { return int(P.Relation()); }
  const Variant& Value() const { return P.Value(); }
  const Variant& Addon() const { return P.Addon(); }
  int ValueCount() const { return P.Items()->Count(); }
  const Variant& ItemValue(int index) const { return P.Items()->Items(index)->Value(); }
  bool ItemVisible(int index) const { return P.Items()->Items(index)->Visible(); }
  bool Enabled() const { return P.Enabled(); }
  bool Visible() const { return P.Visible(); }
  bool Storable() const { return P.Options().Contains(poStorable); }
  bool NoLookup() const { return P.Options().Contains(poNoLookup); }
  bool FirmId() const { return P.Options().Contains(poFirmId); }
  bool Partial() const { return P.Options().Contains(poPartial); }
  bool Auxiliary() const { return P.Options().Contains(poAuxiliary); }
};

// A text of UTF-16 units grown in place inside a QString of its own: appends are a bounds
// check and a copy, inlined, and the text is handed over at the end without copying.
class TUnits {
 public:
  void reserve(size_t size) {
    if (size > fCapacity)
      Grow(size - fSize);
  }
  // `units` must not point into this same text, because Grow can move the buffer before the copy
  // is made.
  void append(const char16_t* units, size_t count) {
    if (count > fCapacity - fSize)
      Grow(count);
    // An empty view may carry a null pointer, which memcpy must not receive even for zero bytes.
    if (count > 0)
      std::memcpy(fUnits + fSize, units, count * sizeof(char16_t));
    fSize += count;
  }
  TUnits& operator+=(std::u16string_view text) {
    append(text.data(), text.size());
    return *this;
  }
  TUnits& operator+=(char16_t unit) {
    append(&unit, 1);
    return *this;
  }
  TUnits& operator+=(const TUnits& other) {
    append(other.fUnits, other.fSize);
    return *this;
  }
  size_t size() const { return fSize; }
  bool empty() const { return fSize == 0; }
  // Keeps the buffer, so a text that is cleared and filled repeatedly seldom allocates again.
  void clear() { fSize = 0; }
  // Only ever shortens.
  void resize(size_t size) { fSize = qMin(size, fSize); }
  QString Take() {
    // Cuts the string from its capacity to the units used. The other fields are reset with it,
    // since the buffer leaves with the string.
    fText.resize(qsizetype(fSize));
    fUnits = nullptr;
    fSize = fCapacity = 0;
    return std::exchange(fText, QString());
  }

 private:
  void Grow(size_t count) {
    // At least doubles, so many small appends cost few reallocations. From empty, a first append
    // of 10 units gives 64, and the next growth by one unit gives 192.
    fCapacity = qMax(fSize + count, 2 * fCapacity + 64);
    fText.resize(qsizetype(fCapacity));
    // Fetched again after every resize, because the string may have moved its data.
    fUnits = reinterpret_cast<char16_t*>(fText.data());
  }

  // fText is kept at fCapacity units, of which the first fSize are in use, and fUnits points to
  // its data. Code that changes the string must restore all three.
  QString fText;
  char16_t* fUnits = nullptr;
  size_t fSize = 0;
  size_t fCapacity = 0;
};
using std::string_view_literals::operator""sv;

// The decimal digits of `value`, as QString::number writes them.
void AppendInteger(TUnits& out, int64_t value) {
  // The digits are filled from the end backwards. The longest result, the smallest int64_t, takes
  // 20 units: 19 digits and the sign.
  char16_t digits[24];
  char16_t* end = digits + std::size(digits);
  char16_t* first = end;
  // Negated as an unsigned number, because the smallest int64_t has no positive counterpart.
  uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
  do {
    *--first = char16_t(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0)
    *--first = u'-';
  out.append(first, size_t(end - first));
}

// A double that is exactly an integer of at most 15 digits over 10^k for k up to 4, in the
// text FloatToStrF(ffGeneral, 16) gives it: fewer than 16 significant digits need no rounding,
// the point stays within the fixed form's range (1E-4 up to below 1E15), and trailing zeros
// are dropped. False, writing nothing, for any other value (zero included).
bool AppendExactDecimal(TUnits& out, double value) {
  const double magnitude = std::fabs(value);
  // Written as a negated condition so that NaN, which fails both comparisons, is rejected too.
  if (!(magnitude >= 1e-4 && magnitude < 1e15))
    return false;
  static constexpr double kScales[] = {1, 10, 100, 1000, 10000};
  for (int decimals = 0; decimals < int(std::size(kScales)); ++decimals) {
    const double scale = kScales[decimals];
    const double scaled = magnitude * scale;
    if (scaled >= 1e15)
      return false;
    // The product is exact only when rounding it lost nothing.
    if (scaled != std::trunc(scaled) || std::fma(magnitude, scale, -scaled) != 0)
      continue;
    const auto units = uint64_t(scaled);
    const auto divisor = uint64_t(scale);
    // Nothing is written before this point, which keeps the promise that a false result leaves
    // `out` untouched.
    if (value < 0)
      out += u'-';
    AppendInteger(out, int64_t(units / divisor));
    if (decimals > 0) {
      // The smallest scale that gives an integer leaves no trailing zero.
      char16_t digits[4];
      uint64_t fraction = units % divisor;
      // Fills exactly `decimals` places, so zeros after the point are kept: 1.0625 is 10625 over
      // 10000, the remainder 625 becomes "0625", and the text is "1.0625".
      for (int i = decimals - 1; i >= 0; --i) {
        digits[i] = char16_t(u'0' + fraction % 10);
        fraction /= 10;
      }
      out += u'.';
      out.append(digits, size_t(decimals));
    }
    return true;
  }
  return false;
}

// Writes one list into one text. Write returns false when the document has to be used instead; the
// text is then incomplete and the writer is to be dropped. After a true result, Text hands the
// text over once.
class TParamsXmlWriter {
 public:
  // The mask is kept by reference and must live as long as the writer.
  explicit TParamsXmlWriter(const TXmlParamMask& secret) : fSecret(secret) {}

  bool Write(const TXmlParams& params) {
    return WriteList(params.Enabled, int(params.Items.size()),
                     [&](int index) { return TXmlParamView{params.Items[size_t(index)]}; });
  }
  bool Write(const TRvsParams& params) {
    return WriteList(params.Enabled(), params.Count(),
                     [&](int index) { return TRvsParamView{*params.Items(index)}; });
  }
  QString Text() { return fOut.Take(); }

 private:
  template <typename ParamAt> bool WriteList(bool enabled, int count, const ParamAt& paramAt) {
    // The declaration and the list's element, and about one line per parameter.
    fOut.reserve(72 + 48 * size_t(count));
    fOut += u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<Params"sv;
    // An empty list gets no Enabled flag even when disabled, because XmlSaveParams returns before
    // setting it for such a list.
    const bool written = count > 0;
    if (written && !enabled)
      fOut += u" Enabled=\"0\""sv;
    bool anyParam = false;
    for (int index = 0; index < count; ++index) {
      const auto param = paramAt(index);
      if (!param.Storable())
        continue;
      // The list's start tag is left open until the first storable parameter appears. If none
      // does, it is closed as an empty element below.
      fOut += anyParam ? u"\n  <Param"sv : u">\n  <Param"sv;
      anyParam = true;
      if (!WriteParam(param))
        return false;
    }
    fOut += anyParam ? u"\n</Params>\n"sv : u"/>\n"sv;
    return true;
  }

  // A parameter's element from after its name to its end, without the final line break.
  template <typename Param> bool WriteParam(const Param& param) {
    const size_t start = fOut.size();
    if (!WriteParamAsIs(param))
      return false;
    // The whole element is written first, so that a secret parameter's value the document
    // could not hold fails as it would there.
    if (fSecret && fSecret(param.Name())) {
      // Goes back to just behind "<Param", which drops the attributes and children written so far.
      // The name is written again and the mask text takes the place of the value.
      fOut.resize(start);
      if (!AttributeTo(fOut, u"Name"sv, param.Name()))
        return false;
      fOut += u" text=\"****\"/>"sv;
    }
    return true;
  }

  template <typename Param> bool WriteParamAsIs(const Param& param) {
    if (!AttributeTo(fOut, u"Name"sv, param.Name()))
      return false;
    // Attributes have to come before children in the text, but the two are produced in turns.
    // Children are therefore collected here and appended after the last attribute.
    fChildren.clear();
    const QString& alias = param.Alias();
    if (alias != param.Name()) {
      fChildren += u"\n    <Alias>"sv;
      if (!Escaped(fChildren, alias, false))
        return false;
      fChildren += u"</Alias>"sv;
    }
    const int relation = param.Relation();
    // XmlRelationCode raises an exception for a relation outside the table; ParamsToXml catches it
    // and goes on to the document.
    if (relation != xrEQ && !Child(fChildren, u"Relate"sv, Variant(XmlRelationCode(relation))))
      return false;
    const int values = param.ValueCount();
    if (values == 0) {
      if (!ValueAttribute(fOut, param.Value()))
        return false;
      if (relation == xrBW && !Child(fChildren, u"Addon"sv, param.Addon()))
        return false;
    } else {
      fChildren += u"\n    <Items>"sv;
      for (int index = 0; index < values; ++index) {
        fChildren += u"\n      <Item"sv;
        if (!ValueAttribute(fChildren, param.ItemValue(index)))
          return false;
        if (!param.ItemVisible(index))
          fChildren += u" visible=\"0\""sv;
        fChildren += u"/>"sv;
      }
      fChildren += u"\n    </Items>"sv;
    }
    if (!param.Enabled())
      fOut += u" Enabled=\"0\""sv;
    if (!param.Visible())
      fOut += u" Visible=\"0\""sv;
    if (param.NoLookup())
      fOut += u" NoLookup=\"1\""sv;
    if (param.FirmId())
      fOut += u" FirmId=\"1\""sv;
    if (param.Partial())
      fOut += u" Partial=\"1\""sv;
    if (param.Auxiliary())
      fOut += u" Auxiliary=\"1\""sv;
    // Without children the element closes itself, as the document would write it.
    if (fChildren.empty()) {
      fOut += u"/>"sv;
      return true;
    }
    fOut += u'>';
    fOut += fChildren;
    fOut += u"\n  </Param>"sv;
    return true;
  }

  // An element at the parameter's children's depth holding only a value.
  static bool Child(TUnits& out, std::u16string_view name, const Variant& value) {
    out += u"\n    <"sv;
    out += name;
    if (!ValueAttribute(out, value))
      return false;
    out += u"/>"sv;
    return true;
  }

  static bool AttributeTo(TUnits& out, std::u16string_view name, const QString& value) {
    out += u' ';
    out += name;
    out += u"=\""sv;
    if (!Escaped(out, value, true))
      return false;
    out += u'"';
    return true;
  }

  // What XmlWriteValue sets.
  static bool ValueAttribute(TUnits& out, const Variant& value) {
    // An empty value writes no attribute and still counts as success.
    if (value.IsEmpty())
      return true;
    if (value.IsNull()) {
      out += u" null=\"1\""sv;
      return true;
    }
    if (IsStringVariant(value))
      return AttributeTo(out, u"text"sv, value.AsString());
    // Integers as VarToIsoStr writes them, digits needing no escapes.
    if (value.VarType() == varInteger || value.VarType() == varInt64) {
      out += u" value=\""sv;
      AppendInteger(out, value.AsInt64());
      out += u'"';
      return true;
    }
    // Prices and amounts with a few decimals, without the general digit conversion.
    if (value.VarType() == varDouble) {
      const size_t start = out.size();
      out += u" value=\""sv;
      if (AppendExactDecimal(out, value.AsDouble())) {
        out += u'"';
        return true;
      }
      // Takes back the opening of the attribute, since the general form below writes the whole of
      // it again.
      out.resize(start);
    }
    return AttributeTo(out, u"value"sv, VarToIsoStr(value));
  }

  // Runs of characters that stand as they are go on in one piece.
  static bool Escaped(TUnits& out, const QString& text, bool attribute) {
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    // `run` marks the first unit not yet copied. For a<b the loop copies "a", adds the entity and
    // sets run to 2, and the final append copies "b". Quotes are escaped in attributes alone.
    qsizetype run = 0;
    for (qsizetype i = 0; i < size; ++i) {
      const char16_t unit = units[i];
      std::u16string_view entity;
      if (unit == u'<')
        entity = u"&lt;"sv;
      else if (unit == u'>')
        entity = u"&gt;"sv;
      else if (unit == u'&')
        entity = u"&amp;"sv;
      else if (unit == u'"' && attribute)
        entity = u"&quot;"sv;
      else if (unit < 0x20 || (unit >= 0x7F && !IsCodePageChar(unit)))
        return false; // a control character, or one the document writes as a reference
      else
        continue;
      out.append(units + run, size_t(i - run));
      out += entity;
      run = i + 1;
    }
    out.append(units + run, size_t(size - run));
    return true;
  }

  // A character that windows-1251 holds and that reads back as itself. U+0098 is written as
  // a reference by the document (the code page leaves its byte undefined).
  static bool IsCodePageChar(char16_t unit) {
    if (unit == 0x98)
      return false;
    const int byte = Win1251::FromUnicode(unit);
    // The way back is compared too, so a character the code page merely maps to a similar one is
    // refused.
    return byte >= 0 && Win1251::ToUnicode(static_cast<unsigned char>(byte)) == unit;
  }

  const TXmlParamMask& fSecret;
  TUnits fOut;
  // Reused from one parameter to the next, which keeps its buffer.
  TUnits fChildren;
};

// The slower route, for what the direct writer does not take. Its output defines what the direct
// writer has to reproduce.
QString ParamsToXmlByDocument(const TXmlParams& params, const TXmlParamMask& secret) {
  TXmlDocument document(QStringLiteral("Params"));
  XmlSaveParams(document.DocumentElement(), QString(), params);
  // A secret parameter's element keeps its name alone: whatever form its value took
  // (attributes, a list of items, a second bound), none of it stays.
  if (secret)
    for (TXmlNode node : document.DocumentElement().Children(QStringLiteral("Param"))) {
      // Copied before the attributes are removed, since the name is itself one of them.
      const QString name = node.Attribute(QStringLiteral("Name"));
      if (!secret(name))
        continue;
      node.RemoveAttributes();
      node.RemoveChildren();
      node.SetAttribute(QStringLiteral("Name"), name);
      XmlWriteValue(node, Variant(QStringLiteral("****")));
    }
  return document.SaveToString();
}

} // namespace

QString ParamsToXml(const TXmlParams& params, const TXmlParamMask& secret) {
  try {
    // A refused list leaves a partly filled writer, which is discarded here; the document then
    // starts from the parameters again.
    TParamsXmlWriter writer(secret);
    if (writer.Write(params))
      return writer.Text();
  } catch (const Exception&) {
    // the document raises the same fault in its own words
  }
  return ParamsToXmlByDocument(params, secret);
}

// Replaces the whole list. Text that cannot be loaded gives an empty, enabled list, and parameters
// read before the failure are dropped as well. Exceptions of other types pass through.
void ParamsFromXml(const QString& text, TXmlParams& params) {
  params.Clear();
  params.Enabled = true;
  try {
    const TXmlDocument document = TXmlDocument::LoadFromString(text);
    XmlLoadParams(document.DocumentElement(), QString(), params, true);
  } catch (const Exception&) {
    params.Clear();
    params.Enabled = true;
  }
}

// --- Filters ------------------------------------------------------------------------------

void XmlSaveFilter(TXmlNode parent, const QString& name, const TXmlFilter& filter,
                   bool saveActive) {
  if (!parent || filter.Params.Items.empty())
    return;
  TXmlNode element = parent;
  if (!name.isEmpty()) {
    element = parent.NeedChild(name);
    XmlClearNode(element);
  } else {
    element.RemoveChildren();
  }
  // Without this flag a named element has no "Active" attribute, and XmlLoadFilter then takes the
  // filter as active.
  if (saveActive)
    element.SetBoolAttribute(QStringLiteral("Active"), filter.Active);
  XmlSaveParams(element, QString(), filter.Params);
}

void XmlLoadFilter(const TXmlNode& parent, const QString& name, TXmlFilter& filter,
                   bool forceActive) {
  if (!parent)
    return;
  const TXmlNode element = name.isEmpty() ? parent : parent.Child(name);
  if (!element)
    return;
  // Cleared only once the element is known to exist: a missing element leaves the filter
  // unchanged, while a found one replaces its parameters instead of merging.
  filter.Params.Clear();
  XmlLoadParams(element, QString(), filter.Params, true);
  filter.Active = forceActive || element.BoolAttribute(QStringLiteral("Active"), true);
}

// --- Parameter lists of the data-table engine ---------------------------------------------

namespace {

TXmlParam ToXmlParam(const TRvsParam& source) {
  TXmlParam param;
  param.Name = source.Name();
  // The alias is copied only when the parameter has one of its own; otherwise it stays empty in
  // the stored form.
  if (source.StoredAlias())
    param.Alias = source.Alias();
  param.Relation = source.Relation();
  param.Value = source.Value();
  param.Addon = source.Addon();
  const TRvsValues* items = source.Items();
  for (int i = 0; i < items->Count(); ++i)
    param.Values.push_back({items->Items(i)->Value(), items->Items(i)->Visible()});
  param.Enabled = source.Enabled();
  param.Visible = source.Visible();
  const TRvsParamOptions options = source.Options();
  param.Storable = options.Contains(poStorable);
  param.NoLookup = options.Contains(poNoLookup);
  param.FirmId = options.Contains(poFirmId);
  param.Partial = options.Contains(poPartial);
  param.Auxiliary = options.Contains(poAuxiliary);
  return param;
}

void FromXmlParam(const TXmlParam& source, TRvsParam& target) {
  // Lives until the function returns, so it spans all the setters below.
  const TRvsParamFreeze freeze(&target);
  target.SetAlias(source.Alias);
  // The cast relies on both relation enumerations having the same numbers, as does the opposite
  // assignment in ToXmlParam.
  target.SetRelation(static_cast<TRvsRelation>(source.Relation));
  target.SetValue(source.Value); // a plain value also empties the list
  target.SetAddon(source.Addon);
  // Set after the plain value, which would otherwise empty the list again.
  if (!source.Values.empty()) {
    TRvsValues values(nullptr);
    for (const TXmlParamValue& value : source.Values) {
      TRvsValue* item = values.Add();
      item->SetValue(value.Value);
      item->SetVisible(value.Visible);
    }
    target.SetItems(values);
  }
  target.SetEnabled(source.Enabled);
  target.SetVisible(source.Visible);
  // Starts from the current options so that those not listed here, poStorable among them, keep
  // their state.
  TRvsParamOptions options = target.Options();
  options.Set(poNoLookup, source.NoLookup);
  options.Set(poFirmId, source.FirmId);
  options.Set(poPartial, source.Partial);
  options.Set(poAuxiliary, source.Auxiliary);
  target.SetOptions(options);
}

// Copies every parameter, storable or not; XmlSaveParams leaves out those that are not storable
// when it writes.
TXmlParams StoredParams(const TRvsParams& params) {
  TXmlParams stored;
  stored.Enabled = params.Enabled();
  stored.Items.reserve(size_t(params.Count()));
  for (int i = 0; i < params.Count(); ++i)
    stored.Items.push_back(ToXmlParam(*params.Items(i)));
  return stored;
}

} // namespace

void XmlSaveParams(TXmlNode parent, const QString& listName, const TRvsParams& params) {
  XmlSaveParams(parent, listName, StoredParams(params));
}

QString ParamsToXml(const TRvsParams& params, const TXmlParamMask& secret) {
  try {
    TParamsXmlWriter writer(secret);
    if (writer.Write(params))
      return writer.Text();
  } catch (const Exception&) {
    // the document raises the same fault in its own words
  }
  // The stored copy is made only here, when the direct writer did not take the list.
  return ParamsToXmlByDocument(StoredParams(params), secret);
}

// Loads into a stored copy of the engine's list and carries each loaded parameter over in the
// callback. Parameters the document does not mention are therefore not touched in the engine.
void XmlLoadParams(const TXmlNode& parent, const QString& listName, TRvsParams& params,
                   bool loadAll) {
  TXmlParams stored;
  for (int i = 0; i < params.Count(); ++i)
    stored.Items.push_back(ToXmlParam(*params.Items(i)));
  // The first `known` stored items match the engine's parameters by position, so an index below
  // this is an existing parameter and one from it on is new.
  const std::size_t known = stored.Items.size();
  std::vector<bool> loaded(known, false);
  params.BeginUpdate();
  try {
    XmlLoadParams(parent, listName, stored, loadAll, [&](TXmlParam& param) {
      // The position follows from the address of the item. data() has to be read at this moment,
      // because adding items may have moved the vector since the last call.
      const auto index = std::size_t(&param - stored.Items.data());
      if (index < known) {
        FromXmlParam(param, *params.Items(int(index)));
      } else {
        TRvsParam* added = params.Add();
        added->SetName(param.Name);
        FromXmlParam(param, *added);
      }
    });
  } catch (...) {
    // The update is closed on the failure path as well, so that BeginUpdate does not stay open;
    // the exception then goes on to the caller.
    params.EndUpdate();
    throw;
  }
  params.EndUpdate();
}

// --- Colours and styles -------------------------------------------------------------------

namespace {

// The byte order of Color depends on the table: entries of kAlphaColorNames are used as they are,
// those of kDesktopColorNames go through DesktopToAlpha.
struct TNamedColor {
  const char* Name;
  TAlphaColor Color;
};

// Standard colour names, ARGB.
constexpr TNamedColor kAlphaColorNames[] = {
    {"Null", 0x00000000},      {"Black", 0xFF000000},    {"White", 0xFFFFFFFF},
    {"Red", 0xFFFF0000},       {"Lime", 0xFF00FF00},     {"Blue", 0xFF0000FF},
    {"Yellow", 0xFFFFFF00},    {"Aqua", 0xFF00FFFF},     {"Cyan", 0xFF00FFFF},
    {"Fuchsia", 0xFFFF00FF},   {"Magenta", 0xFFFF00FF},  {"Green", 0xFF008000},
    {"Maroon", 0xFF800000},    {"Navy", 0xFF000080},     {"Olive", 0xFF808000},
    {"Purple", 0xFF800080},    {"Teal", 0xFF008080},     {"Gray", 0xFF808080},
    {"Silver", 0xFFC0C0C0},    {"Orange", 0xFFFFA500},   {"SteelBlue", 0xFF4682B4},
    {"LightGray", 0xFFD3D3D3}, {"DarkGray", 0xFFA9A9A9},
};

// Desktop colour names with their stored values: blue in the high byte, red in the low one.
constexpr TNamedColor kDesktopColorNames[] = {
    {"clBlack", 0x000000}, {"clMaroon", 0x000080},     {"clGreen", 0x008000},
    {"clOlive", 0x008080}, {"clNavy", 0x800000},       {"clPurple", 0x800080},
    {"clTeal", 0x808000},  {"clGray", 0x808080},       {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},   {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},  {"clFuchsia", 0xFF00FF},    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF}, {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
};

// Swaps the red and blue bytes, keeps green and sets full opacity; the input's top byte is
// dropped. clSkyBlue, 0xF0CAA6, becomes 0xFFA6CAF0.
TAlphaColor DesktopToAlpha(uint32_t bgr) {
  return 0xFF000000u | ((bgr & 0xFFu) << 16) | (bgr & 0xFF00u) | ((bgr >> 16) & 0xFFu);
}

void SaveColors(TXmlNode element, const TTarvoCustomColors& colors) {
  // Zero stands for a colour that is not set and gets no element, which LoadColors turns back into
  // zero.
  if (const TAlphaColor back = colors.GetValue(tcvBackColor))
    element.AppendChild(QStringLiteral("BackColor")).SetText(AlphaColorToText(back));
  if (const TAlphaColor fore = colors.GetValue(tcvForeColor))
    element.AppendChild(QStringLiteral("ForeColor")).SetText(AlphaColorToText(fore));
}

void LoadColors(const TXmlNode& element, TTarvoCustomColors& colors) {
  const std::pair<TTarvoColorValue, QString> values[] = {
      {tcvBackColor, QStringLiteral("BackColor")}, {tcvForeColor, QStringLiteral("ForeColor")}};
  for (const auto& [value, name] : values) {
    const TXmlNode child = element.Child(name);
    if (!child) {
      colors.SetValue(value, 0);
      continue;
    }
    TAlphaColor color = 0;
    // Text that is not a colour leaves the present colour, unlike a missing element, which resets
    // it to zero.
    if (TextToAlphaColor(child.Text().trimmed(), color))
      colors.SetValue(value, color);
  }
}

} // namespace

QString AlphaColorToText(TAlphaColor color) {
  // Padded to eight digits, because TextToAlphaColor accepts the numeric form only with exactly
  // eight: 0x000000FF gives "#000000FF".
  return QStringLiteral("#%1").arg(color, 8, 16, QLatin1Char('0')).toUpper();
}

bool TextToAlphaColor(const QString& text, TAlphaColor& color) {
  // A sign and eight hexadecimal digits make nine characters. Shorter forms such as "#FFF" fall
  // through to the names, where they match nothing. On failure `color` is left as it was.
  if ((text.startsWith(u'#') || text.startsWith(u'$')) && text.size() == 9) {
    bool ok = false;
    const uint value = text.mid(1).toUInt(&ok, 16);
    if (ok)
      color = value;
    return ok;
  }
  // The desktop names have to be tried before the "cla" prefix is cut. "clAqua" also starts with
  // "cla" when case is ignored and would be reduced to "qua".
  for (const TNamedColor& named : kDesktopColorNames)
    if (text.compare(QLatin1String(named.Name), Qt::CaseInsensitive) == 0) {
      color = DesktopToAlpha(named.Color);
      return true;
    }
  const QString bare =
      text.startsWith(QLatin1String("cla"), Qt::CaseInsensitive) ? text.mid(3) : text;
  // Reached with or without the prefix, so "claRed" and "Red" both give 0xFFFF0000.
  for (const TNamedColor& named : kAlphaColorNames)
    if (bare.compare(QLatin1String(named.Name), Qt::CaseInsensitive) == 0) {
      color = named.Color;
      return true;
    }
  return false;
}

// Appends to the element without clearing it, so the caller provides an empty one. Named colour
// sets go under "Extent" and the list's entries under "Items", in both cases only those that were
// customized.
void XmlSaveStyles(TXmlNode element, TTarvoCustomStyles& styles) {
  if (styles.HasColor())
    element.AppendChild(QStringLiteral("Color")).SetText(AlphaColorToText(styles.Color()));
  element.AppendChild(QStringLiteral("Font"));
  TXmlNode extent = element.AppendChild(QStringLiteral("Extent"));
  for (const auto& [name, colors] : styles.ColorSets())
    if (colors != nullptr && colors->Customized()) {
      TXmlNode item = extent.AppendChild(QStringLiteral("Item"));
      item.SetAttribute(QStringLiteral("Name"), name);
      SaveColors(item, *colors);
    }
  TXmlNode items = element.AppendChild(QStringLiteral("Items"));
  for (int i = 0; i < styles.Items().Count(); ++i) {
    const TTarvoCustomColors& entry = styles.Items().Items(i);
    if (!entry.Customized())
      continue;
    TXmlNode item = items.AppendChild(QStringLiteral("Item"));
    item.SetAttribute(QStringLiteral("Name"), entry.Name());
    SaveColors(item, entry);
  }
}

// Changes only what the element names: sets and entries without an "Item" keep their colours, and
// items with an unknown name are skipped. Within a found item, a colour that is missing is reset
// by LoadColors.
void XmlLoadStyles(const TXmlNode& element, TTarvoCustomStyles& styles) {
  if (!element)
    return;
  styles.BeginChanges();
  try {
    if (const TXmlNode color = element.Child(QStringLiteral("Color"))) {
      TAlphaColor value = 0;
      if (TextToAlphaColor(color.Text().trimmed(), value))
        styles.SetColor(value);
    }
    if (const TXmlNode extent = element.Child(QStringLiteral("Extent"))) {
      // Taken once, before the loop, and searched for each item. Set names are compared exactly,
      // case included.
      const auto sets = styles.ColorSets();
      for (const TXmlNode& item : extent.Children(QStringLiteral("Item"))) {
        const QString name = item.Attribute(QStringLiteral("Name"));
        for (const auto& [setName, colors] : sets)
          if (colors != nullptr && setName == name)
            LoadColors(item, *colors);
      }
    }
    if (const TXmlNode items = element.Child(QStringLiteral("Items")))
      for (const TXmlNode& item : items.Children(QStringLiteral("Item")))
        if (TTarvoCustomColors* entry = styles.Items().Find(item.Attribute(QStringLiteral("Name"))))
          LoadColors(item, *entry);
  } catch (...) {
    // Balances BeginChanges on the failure path too. Colours loaded up to then stay in the styles.
    styles.LeaveChanges();
    throw;
  }
  styles.LeaveChanges();
}
