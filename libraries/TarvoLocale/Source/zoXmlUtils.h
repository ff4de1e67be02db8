#pragma once
// Element-level helpers through which settings, layout and parameter files store values,
// window rectangles, objects, string lists and parameter lists as XML.
//
// Value encoding on an element (one value per element):
//   null="1"   the value is Null;
//   text="..." the value is a string;
//   value="..." any other value, in the locale-independent text form of VarToIsoStr.
// An Empty value writes nothing. Reading also accepts the older form of files written
// before these attributes: type="null" for Null, else the element's own text.

#include "Platform/Rtl/StringList.h"
#include "Platform/Rtl/Variant.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Data/RvsMarkets.h"
#include "libraries/TarvoDraw/Source/TarvoStyle.h"

#include <QString>
#include <functional>
#include <vector>

class QObject;

// --- Nodes --------------------------------------------------------------------------------

// Removes all child nodes and all attributes.
void XmlClearNode(TXmlNode element);
// Removes the child element `name` when there is one.
void XmlDeleteChild(TXmlNode element, const QString& name);
// Appends a copy of `node` (its attributes and, recursively, its children, or its text when
// it has no child elements) to `target` and returns the copy.
TXmlNode XmlCopyNode(TXmlNode target, const TXmlNode& node);
// Appends copies of the children of `source` to `target`, in order; nothing when either is
// missing. A source without child elements passes on its text.
void XmlCopyChildren(const TXmlNode& source, TXmlNode target);

// --- Values -------------------------------------------------------------------------------

void XmlWriteValue(TXmlNode element, const Variant& value);
// The value stored on `element`; `defaultValue` when the element is missing or holds none.
Variant XmlReadValue(const TXmlNode& element, const Variant& defaultValue);
// XmlReadValue with an Empty default.
Variant XmlGetValue(const TXmlNode& element);
// XmlReadValue converted; `defaultValue` when missing or when the conversion fails.
int XmlReadInteger(const TXmlNode& element, int defaultValue);
bool XmlReadBoolean(const TXmlNode& element, bool defaultValue);

// --- Markets ------------------------------------------------------------------------------

// The market named by the attribute "Market" (the type's name without its "mkt" prefix, any
// case); `defaultValue` when the attribute is missing or names no market.
TRvsMarketType XmlReadMarket(const TXmlNode& element, TRvsMarketType defaultValue);
// Sets the attribute "Market" to the market's name without its "mkt" prefix.
void XmlWriteMarket(TXmlNode element, TRvsMarketType market);

// --- Window rectangles --------------------------------------------------------------------

// A rectangle whose right and bottom edges lie just outside it: Width = Right - Left.
struct TXmlRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  friend bool operator==(const TXmlRect&, const TXmlRect&) = default;
};

// Reads "w" and "h" (and with `withPosition` "x" and "y"); a missing attribute keeps the
// rectangle's current value. With a snap area, "snapright" makes the rectangle reach the
// area's right edge when that leaves it more than a quarter of its width (and likewise
// "snapbottom" with the bottom edge and the height).
void XmlLoadBounds(const TXmlNode& element, TXmlRect& rect, bool withPosition,
                   const TXmlRect* snapArea = nullptr);
// Writes "w" and "h", and with `withPosition` "x" and "y".
void XmlSaveBounds(TXmlNode element, const TXmlRect& rect, bool withPosition);

// --- Objects through their properties -----------------------------------------------------

// Clears `element`, then writes the properties named in the comma-separated `propNames`
// (all when empty) as child elements named after them: a property holding an object as a
// nested element of that object's properties, any other property in the value encoding
// (enumerations and flags by their names). The object name and properties of kinds that
// have no text form are left out.
void XmlSaveObject(TXmlNode element, const QObject* object, const QString& propNames = {});
// Reads back what XmlSaveObject writes; a property without its child element keeps its
// value. A stored value the property cannot take raises EConvertError.
void XmlLoadObject(const TXmlNode& element, QObject* object, const QString& propNames = {});
void XmlSaveProperty(TXmlNode element, const QObject* object, const QString& property);
void XmlLoadProperty(const TXmlNode& element, QObject* object, const QString& property);

// --- String lists -------------------------------------------------------------------------

// The lines of `strings` as children `itemName` of the child `listName` of `parent` (which
// is created when missing and cleared first); an empty or missing list removes the child.
void XmlSaveStrings(TXmlNode parent, const TStringList* strings, const QString& listName,
                    const QString& itemName);
// Clears `strings` and adds the text of each child `itemName` of `parent`'s child
// `listName`, in order.
void XmlLoadStrings(const TXmlNode& parent, TStringList& strings, const QString& listName,
                    const QString& itemName);

// --- Parameter lists ----------------------------------------------------------------------
//
// The stored form of a parameter list: a list element with "Enabled"="0" when the list is
// disabled and one "Param" element per storable parameter. The relation of a parameter is
// its position in the order EQ, NE, GT, GE, LT, LE, CS, NS, EN, NN, EE, BW; the stored
// relation codes follow a numbering of their own (see XmlRelationCode).

enum : int { xrEQ, xrNE, xrGT, xrGE, xrLT, xrLE, xrCS, xrNS, xrEN, xrNN, xrEE, xrBW };

struct TXmlParamValue {
  Variant Value;
  bool Visible = true;
};

struct TXmlParam {
  QString Name;
  // Empty: the parameter has no alias of its own and goes by its name.
  QString Alias;
  int Relation = xrEQ;
  Variant Value;
  // The second bound of a between relation.
  Variant Addon;
  // A parameter with a value list stores the list instead of Value and Addon.
  std::vector<TXmlParamValue> Values;
  bool Enabled = true;
  bool Visible = true;
  // Only storable parameters are written and loaded.
  bool Storable = true;
  bool NoLookup = false;
  bool FirmId = false;
  bool Partial = false;
  bool Auxiliary = false;

  const QString& GetAlias() const { return Alias.isEmpty() ? Name : Alias; }
};

struct TXmlParams {
  bool Enabled = true;
  std::vector<TXmlParam> Items;

  // Names compare ignoring ASCII case.
  TXmlParam* Find(const QString& name);
  // The parameter `name`, appended when missing.
  TXmlParam& Need(const QString& name);
  void Clear() { Items.clear(); }
};

struct TXmlFilter {
  bool Active = false;
  TXmlParams Params;
};

// Stored code of a relation: EQ 0, NE 1, GT 2, GE 3, LT 4, LE 5, CS 6, NS 11, EN 7, NN 8,
// EE 9, BW 10. The inverse gives NN for a code outside the table.
int XmlRelationCode(int relation);
int XmlRelationFromCode(int code);

void XmlSaveParam(TXmlNode element, const TXmlParam& param);
// Reads what XmlSaveParam writes into `param`; "Enabled" and "Visible" default to the
// parameter's current flags. The value may also come from a child "Value" (older files).
void XmlLoadParam(const TXmlNode& element, TXmlParam& param);

// Nothing for an empty list. The list element is `parent`'s child `listName` (created when
// missing, then cleared) or, without a name, `parent` itself with its children removed.
void XmlSaveParams(TXmlNode parent, const QString& listName, const TXmlParams& params);
using TXmlParamEvent = std::function<void(TXmlParam&)>;
// Loads every stored parameter when `loadAll`, else only those `params` already holds; each
// loaded parameter is then passed to `onParam`. The list's "Enabled" is read last.
void XmlLoadParams(const TXmlNode& parent, const QString& listName, TXmlParams& params,
                   bool loadAll, const TXmlParamEvent& onParam = {});
// Whether a parameter of this name is secret.
using TXmlParamMask = std::function<bool(const QString&)>;
// A document "Params" holding the list, as windows-1251 XML text (indented by 2). With
// `secret`, the element of each parameter it names keeps the name alone, with the text
// "****".
QString ParamsToXml(const TXmlParams& params, const TXmlParamMask& secret = {});
// Clears `params` and loads every parameter of the document in `text`; a text that cannot
// be read leaves `params` empty.
void ParamsFromXml(const QString& text, TXmlParams& params);

// Nothing when the filter has no parameters. The element is `parent`'s child `name`
// (created when missing, then cleared) or, without a name, `parent` with its children
// removed; with `saveActive` it gets the attribute "Active".
void XmlSaveFilter(TXmlNode parent, const QString& name, const TXmlFilter& filter, bool saveActive);
// Nothing when the element is missing. Replaces the filter's parameters with the stored
// ones; Active becomes true with `forceActive`, else the stored "Active" (true when absent).
void XmlLoadFilter(const TXmlNode& parent, const QString& name, TXmlFilter& filter,
                   bool forceActive);

// --- Parameter lists of the data-table engine ---------------------------------------------
//
// The stored form above, for TRvsParams: the two forms write the same XML and read each
// other's files. Options map to the flags of TXmlParam (poStorable, poNoLookup, poFirmId,
// poPartial, poAuxiliary); only storable parameters are written and loaded.

class TRvsParams;

void XmlSaveParams(TXmlNode parent, const QString& listName, const TRvsParams& params);
// Loads every stored parameter when `loadAll` (appending those the list lacks), else only
// those the list already holds.
void XmlLoadParams(const TXmlNode& parent, const QString& listName, TRvsParams& params,
                   bool loadAll);
// ParamsToXml of the stored form of `params`.
QString ParamsToXml(const TRvsParams& params, const TXmlParamMask& secret = {});

// --- Colours and styles -------------------------------------------------------------------
//
// A style element: "Color" (the set's own colour; only when it has one), "Font" (empty: font
// settings are not stored), "Extent" with an "Item" per customised colour set of the style
// kind and "Items" with an "Item" per customised entry, each with its "Name" attribute and
// the children "BackColor" and "ForeColor" for the colours that differ from the entry's
// origin.

// "#AARRGGBB".
QString AlphaColorToText(TAlphaColor color);
// "#AARRGGBB" (or "$AARRGGBB"), a standard colour name ("Red", "claRed", any case) or a
// desktop colour name ("clRed": its stored blue-green-red value with red and blue swapped
// and alpha 255). False for anything else.
bool TextToAlphaColor(const QString& text, TAlphaColor& color);
void XmlSaveStyles(TXmlNode element, TTarvoCustomStyles& styles);
// Reads what XmlSaveStyles writes, as one change of the set. Entries and colour sets that the
// set does not have, and colours that do not read, are skipped; a colour an entry's element
// lacks is unspecified (the entry inherits it again).
void XmlLoadStyles(const TXmlNode& element, TTarvoCustomStyles& styles);
