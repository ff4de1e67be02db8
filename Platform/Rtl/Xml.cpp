#include "Xml.h"

#include "Libs/Win1251.h"
#include "Win1251Text.h"

#include <QFile>
#include <QSaveFile>
#include <QVarLengthArray>

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <charconv>
#include <climits>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <mutex>

namespace {

// Windows-1251 bytes to UTF-8. Returns the bytes written, as libxml2 expects.
int Win1251ToUtf8(unsigned char* out, int* outLength, const unsigned char* in, int* inLength) {
  if (!in) {
    *outLength = *inLength = 0;
    return 0;
  }
  int read = 0, written = 0;
  while (read < *inLength) {
    const char16_t ch = Win1251::ToUnicode(in[read]);
    const int size = ch < 0x80 ? 1 : ch < 0x800 ? 2 : 3;
    if (written + size > *outLength)
      break;
    if (size == 1) {
      out[written] = static_cast<unsigned char>(ch);
    } else if (size == 2) {
      out[written] = static_cast<unsigned char>(0xC0 | ch >> 6);
      out[written + 1] = static_cast<unsigned char>(0x80 | (ch & 0x3F));
    } else {
      out[written] = static_cast<unsigned char>(0xE0 | ch >> 12);
      out[written + 1] = static_cast<unsigned char>(0x80 | (ch >> 6 & 0x3F));
      out[written + 2] = static_cast<unsigned char>(0x80 | (ch & 0x3F));
    }
    written += size;
    ++read;
  }
  *outLength = written;
  *inLength = read;
  return written;
}

// UTF-8 to Windows-1251. On a character the code page cannot hold it stops before it and
// returns -2; libxml2 then writes that character as a character reference and goes on.
// An incomplete sequence at the end of the input is left for the next call.
// U+0098 goes out as a reference too: our codec keeps it as byte 0x98 so that every byte
// round-trips, but the code page leaves 0x98 undefined and other readers refuse the file.
int Utf8ToWin1251(unsigned char* out, int* outLength, const unsigned char* in, int* inLength) {
  if (!in) {
    *outLength = *inLength = 0;
    return 0;
  }
  int read = 0, written = 0, result = 0;
  while (read < *inLength && written < *outLength) {
    const unsigned char lead = in[read];
    const int size = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (read + size > *inLength)
      break;
    char32_t ch = size == 1   ? lead
                  : size == 2 ? lead & 0x1F
                  : size == 3 ? lead & 0x0F
                              : lead & 0x07;
    for (int i = 1; i < size; ++i)
      ch = ch << 6 | (in[read + i] & 0x3F);
    const int byte = ch == 0x98 ? -1 : Win1251::FromUnicode(ch);
    if (byte < 0) {
      result = -2;
      break;
    }
    out[written++] = static_cast<unsigned char>(byte);
    read += size;
  }
  *outLength = written;
  *inLength = read;
  return result < 0 ? result : written;
}

void InitLibXml() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    // The terminal's own code page table, so that XML files and the trading system's
    // bytes agree on every character (libxml2 would otherwise use iconv's table).
    xmlNewCharEncodingHandler("WINDOWS-1251", Win1251ToUtf8, Utf8ToWin1251);
    xmlAddEncodingAlias("WINDOWS-1251", "CP1251");
  });
}

// libxml2 reports some faults (encoding conversions, output) through the thread's generic
// error function, which prints to stderr; the caller gets them as EXmlError instead.
class QuietErrors {
 public:
  QuietErrors() : fContext(xmlGenericErrorContext), fFunction(xmlGenericError) {
    xmlSetGenericErrorFunc(nullptr, Ignore);
  }
  ~QuietErrors() { xmlSetGenericErrorFunc(fContext, fFunction); }
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;

 private:
  static void Ignore(void*, const char*, ...) {}
  void* fContext;
  xmlGenericErrorFunc fFunction;
};

xmlNodePtr AsNode(void* node) {
  return static_cast<xmlNodePtr>(node);
}
xmlDocPtr AsDoc(void* doc) {
  return static_cast<xmlDocPtr>(doc);
}

// QString::fromUtf8 drops a byte-order mark at the start; in an XML name or text it is a
// character like any other, and dropping it would let a name pass as one the code page holds.
QString FromXmlChars(const xmlChar* text) {
  if (!text)
    return QString();
  const char* utf8 = reinterpret_cast<const char*>(text);
  if (text[0] != 0xEF)
    return QString::fromUtf8(utf8);
  QString marks;
  for (; std::strncmp(utf8, "\xEF\xBB\xBF", 3) == 0; utf8 += 3)
    marks += QChar(0xFEFF);
  return marks + QString::fromUtf8(utf8);
}

// Takes ownership of a string that libxml2 allocated.
QString TakeXmlChars(xmlChar* text) {
  QString result = FromXmlChars(text);
  xmlFree(text);
  return result;
}

QString QualifiedName(const xmlChar* name, const xmlNs* ns) {
  QString result = FromXmlChars(name);
  if (ns && ns->prefix)
    result.prepend(FromXmlChars(ns->prefix) + u':');
  return result;
}

// The UTF-8 form of a name or text handed to libxml2, NUL-terminated. Names and most values
// are short and ASCII: they are copied without a heap allocation.
class Utf8Buffer {
 public:
  const xmlChar* Data() const { return reinterpret_cast<const xmlChar*>(fBytes.constData()); }
  int Size() const { return int(fBytes.size() - 1); }

  // Returns false, leaving the buffer unfinished, at the first character outside ASCII.
  bool AssignAscii(const QString& text) {
    fBytes.resize(text.size() + 1);
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (units[i] >= 0x80)
        return false;
      fBytes[i] = char(units[i]);
    }
    fBytes[text.size()] = '\0';
    return true;
  }
  void Assign(const QString& text) {
    if (AssignAscii(text))
      return;
    const QByteArray utf8 = text.toUtf8();
    fBytes.resize(utf8.size() + 1);
    std::memcpy(fBytes.data(), utf8.constData(), size_t(utf8.size()) + 1);
  }

 private:
  QVarLengthArray<char, 256> fBytes;
};

// Whether the qualified name of an element or attribute (`prefix:local`) is `name`. A name
// of ASCII characters is compared in place; one with any other byte is compared as text, as
// FromXmlChars reads it (a leading byte-order mark is a character of the name).
bool SameName(const QString& name, const xmlChar* local, const xmlNs* ns) {
  const char16_t* units = reinterpret_cast<const char16_t*>(name.constData());
  const qsizetype size = name.size();
  qsizetype pos = 0;
  // 1 when `part` matches at `pos`, 0 when it does not, -1 at a byte outside ASCII. Up to
  // that byte each byte is one character of the text, so an earlier mismatch is final.
  const auto match = [&](const xmlChar* part) {
    for (; *part; ++part, ++pos) {
      if (*part >= 0x80)
        return -1;
      if (pos >= size || units[pos] != *part)
        return 0;
    }
    return 1;
  };
  int result = 1;
  if (ns && ns->prefix) {
    result = match(ns->prefix);
    if (result == 1)
      result = pos < size && units[pos] == u':' ? (++pos, 1) : 0;
  }
  if (result == 1)
    result = match(local);
  if (result < 0)
    return QualifiedName(local, ns) == name;
  return result == 1 && pos == size;
}

bool IsNamed(void* node, const QString& name) {
  return node && SameName(name, AsNode(node)->name, AsNode(node)->ns);
}

// The value of an attribute held in a single text node, as libxml2 builds most; null for
// any other form.
const xmlChar* SingleText(xmlAttrPtr attr) {
  const xmlNode* text = attr->children;
  return text && !text->next && text->type == XML_TEXT_NODE ? text->content : nullptr;
}

QString AttributeValue(xmlAttrPtr attr) {
  if (const xmlChar* text = SingleText(attr))
    return FromXmlChars(text);
  return TakeXmlChars(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attr)));
}

// libxml2 accepts any bytes as a name and would write a file no reader accepts.
void CheckedName(const QString& name, Utf8Buffer& utf8) {
  utf8.Assign(name);
  if (name.isEmpty() || xmlValidateName(utf8.Data(), 0) != 0)
    throw EXmlError(QStringLiteral("Invalid XML name \"%1\"").arg(name));
}

// XML 1.0 has no form, not even a character reference, for most control characters, for
// U+FFFE, U+FFFF and for unpaired surrogates: a file holding one could not be read back.
void CheckedText(const QString& text, Utf8Buffer& utf8) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t ch = text[i].unicode();
    bool allowed = ch >= 0x20 ? ch < 0xFFFE : ch == u'\t' || ch == u'\n' || ch == u'\r';
    if (QChar::isHighSurrogate(ch)) {
      allowed = i + 1 < text.size() && text[i + 1].isLowSurrogate();
      i += allowed ? 1 : 0;
    } else if (QChar::isLowSurrogate(ch)) {
      allowed = false;
    }
    if (!allowed)
      throw EXmlError(QStringLiteral("Character U+%1 at position %2 cannot be written in XML")
                          .arg(QString::number(ch, 16).toUpper().rightJustified(4, u'0'))
                          .arg(i + 1));
  }
  utf8.Assign(text);
}

// A name has no escaped form, so it must be representable in the output encoding: the
// names of elements and attributes, and the targets of processing instructions, which may
// stand beside the root element too.
bool IsAscii(const xmlChar* text) {
  for (; *text; ++text)
    if (*text >= 0x80)
      return false;
  return true;
}

void CheckNameEncodable(const xmlChar* name, const xmlNs* ns) {
  if (IsAscii(name) && (!ns || !ns->prefix || IsAscii(ns->prefix)))
    return;
  const QString text = QualifiedName(name, ns);
  QByteArray bytes;
  if (!TryStringToWin1251(text, bytes))
    throw EXmlError(QStringLiteral("XML name \"%1\" cannot be written in windows-1251").arg(text));
}

void CheckNamesEncodable(xmlNodePtr node) {
  for (; node; node = node->next) {
    if (node->type == XML_PI_NODE) {
      CheckNameEncodable(node->name, nullptr);
      continue;
    }
    if (node->type != XML_ELEMENT_NODE)
      continue;
    CheckNameEncodable(node->name, node->ns);
    for (xmlAttrPtr attr = node->properties; attr; attr = attr->next)
      CheckNameEncodable(attr->name, attr->ns);
    CheckNamesEncodable(node->children);
  }
}

xmlNodePtr Need(void* node) {
  if (!node)
    throw EXmlError(QStringLiteral("Operation on an empty XML node"));
  return AsNode(node);
}

xmlNodePtr FirstElement(xmlNodePtr node) {
  while (node && node->type != XML_ELEMENT_NODE)
    node = node->next;
  return node;
}

xmlAttrPtr FindAttribute(xmlNodePtr node, const QString& name) {
  if (!node || node->type != XML_ELEMENT_NODE)
    return nullptr;
  for (xmlAttrPtr attr = node->properties; attr; attr = attr->next)
    if (SameName(name, attr->name, attr->ns))
      return attr;
  return nullptr;
}

// A value set again moves its attribute to the end, as a new one goes.
void ReplaceAttribute(xmlNodePtr node, const QString& name, const xmlChar* utf8Name,
                      const xmlChar* utf8Value) {
  if (xmlAttrPtr old = FindAttribute(node, name))
    xmlRemoveProp(old);
  // xmlNewProp stores the value as a plain text node: no entity parsing.
  xmlNewProp(node, utf8Name, utf8Value);
}

void FreeChildren(xmlNodePtr node) {
  while (xmlNodePtr child = node->children) {
    xmlUnlinkNode(child);
    xmlFreeNode(child);
  }
}

xmlNodePtr CheckedChild(xmlNodePtr parent, void* child) {
  xmlNodePtr node = Need(child);
  if (node->parent != parent)
    throw EXmlError(
        QStringLiteral("XML node \"%1\" is not a child of \"%2\"")
            .arg(QualifiedName(node->name, node->ns), QualifiedName(parent->name, parent->ns)));
  return node;
}

xmlNodePtr CopyInto(xmlNodePtr parent, void* source) {
  xmlNodePtr copy = xmlDocCopyNode(Need(source), parent->doc, 1);
  if (!copy)
    throw EXmlError(QStringLiteral("Cannot copy XML node"));
  return copy;
}

// Parsing state reachable from the SAX callbacks through the context's private pointer.
struct ParseGuard {
  bool entityRefused = false;
};

// Entity declarations are where external content and exponential expansion come from;
// none of our files needs them, so the first one stops the parse.
void RefuseEntity(void* context) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
  static_cast<ParseGuard*>(ctxt->_private)->entityRefused = true;
  xmlStopParser(ctxt);
}

void OnEntityDecl(void* context, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
  RefuseEntity(context);
}

void OnUnparsedEntityDecl(void* context, const xmlChar*, const xmlChar*, const xmlChar*,
                          const xmlChar*) {
  RefuseEntity(context);
}

struct ParserContextDeleter {
  void operator()(xmlParserCtxtPtr ctxt) const { xmlFreeParserCtxt(ctxt); }
};

// `encoding` forces the input's encoding and makes the parser ignore the declared one.
xmlDocPtr Parse(QByteArrayView bytes, const char* encoding) {
  InitLibXml();
  if (bytes.size() > INT_MAX)
    throw EXmlError(QStringLiteral("XML document is too large"));
  std::unique_ptr<xmlParserCtxt, ParserContextDeleter> ctxt(xmlNewParserCtxt());
  if (!ctxt)
    throw EXmlError(QStringLiteral("Out of memory for the XML parser"));
  const QuietErrors quiet;
  ParseGuard guard;
  ctxt->_private = &guard;
  ctxt->sax->entityDecl = OnEntityDecl;
  ctxt->sax->unparsedEntityDecl = OnUnparsedEntityDecl;

  // No XML_PARSE_NOENT, XML_PARSE_DTDLOAD or XML_PARSE_DTDATTR: nothing outside the bytes
  // is read. Blank text between elements is dropped so that saving can indent afresh.
  int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA |
                XML_PARSE_NOBLANKS;
  if (encoding)
    options |= XML_PARSE_IGNORE_ENC;
  xmlDocPtr doc =
      xmlCtxtReadMemory(ctxt.get(), bytes.data(), int(bytes.size()), nullptr, encoding, options);
  if (guard.entityRefused) {
    const int line = ctxt->input ? ctxt->input->line : 0;
    xmlFreeDoc(doc);
    throw EXmlError(QStringLiteral("Entity declarations are not allowed"), line);
  }
  if (!doc || !ctxt->wellFormed) {
    xmlFreeDoc(doc);
    const xmlError* error = xmlCtxtGetLastError(ctxt.get());
    if (error && error->message)
      throw EXmlError(FromXmlChars(reinterpret_cast<const xmlChar*>(error->message)).trimmed(),
                      error->line);
    throw EXmlError(QStringLiteral("Malformed XML document"));
  }
  return doc;
}

int WriteToByteArray(void* context, const char* buffer, int length) {
  static_cast<QByteArray*>(context)->append(buffer, length);
  return length;
}

} // namespace

EXmlError::EXmlError(const QString& message, int line)
    : Exception(line > 0 ? QStringLiteral("%1 (line %2)").arg(message).arg(line) : message),
      fLine(line) {}

// ---- TXmlNode ------------------------------------------------------------------------

QString TXmlNode::Name() const {
  return fNode ? QualifiedName(AsNode(fNode)->name, AsNode(fNode)->ns) : QString();
}

QString TXmlNode::Text() const {
  return fNode ? TakeXmlChars(xmlNodeGetContent(AsNode(fNode))) : QString();
}

void TXmlNode::SetText(const QString& text) {
  xmlNodePtr node = Need(fNode);
  FreeChildren(node);
  if (text.isEmpty())
    return;
  // A text node keeps the characters as they are; xmlNodeSetContent would read "&..."
  // in them as entity references.
  Utf8Buffer utf8;
  CheckedText(text, utf8);
  xmlAddChild(node, xmlNewDocTextLen(node->doc, utf8.Data(), utf8.Size()));
}

bool TXmlNode::HasAttribute(const QString& name) const {
  return FindAttribute(AsNode(fNode), name) != nullptr;
}

QString TXmlNode::Attribute(const QString& name, const QString& defaultValue) const {
  xmlAttrPtr attr = FindAttribute(AsNode(fNode), name);
  if (!attr)
    return defaultValue;
  return AttributeValue(attr);
}

int TXmlNode::IntAttribute(const QString& name, int defaultValue) const {
  // Up to nine digits, with a minus sign or not, read in place; anything else (blanks, a
  // plus sign, more digits) goes through the text.
  if (xmlAttrPtr attr = FindAttribute(AsNode(fNode), name)) {
    if (const xmlChar* text = SingleText(attr)) {
      const xmlChar* digits = text + (text[0] == '-' ? 1 : 0);
      int value = 0, count = 0;
      for (; count < 9 && digits[count] >= '0' && digits[count] <= '9'; ++count)
        value = value * 10 + (digits[count] - '0');
      if (count > 0 && digits[count] == 0)
        return digits == text ? value : -value;
    }
  }
  bool ok = false;
  const int value = Attribute(name).trimmed().toInt(&ok);
  return ok ? value : defaultValue;
}

bool TXmlNode::BoolAttribute(const QString& name, bool defaultValue) const {
  // "0" and "1", as SetBoolAttribute writes them, are read in place.
  if (xmlAttrPtr attr = FindAttribute(AsNode(fNode), name)) {
    const xmlChar* text = SingleText(attr);
    if (text && (text[0] == '0' || text[0] == '1') && text[1] == 0)
      return text[0] == '1';
  }
  const QString text = Attribute(name).trimmed();
  if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
    return true;
  if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
    return false;
  bool ok = false;
  const qlonglong number = text.toLongLong(&ok);
  return ok ? number != 0 : defaultValue;
}

void TXmlNode::SetAttribute(const QString& name, const QString& value) {
  xmlNodePtr node = Need(fNode);
  Utf8Buffer utf8Name, utf8Value;
  CheckedName(name, utf8Name);
  CheckedText(value, utf8Value);
  ReplaceAttribute(node, name, utf8Name.Data(), utf8Value.Data());
}

void TXmlNode::SetIntAttribute(const QString& name, int value) {
  xmlNodePtr node = Need(fNode);
  Utf8Buffer utf8Name;
  CheckedName(name, utf8Name);
  // The text of QString::number: decimal, a minus sign for a negative number.
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof(digits) - 1, value).ptr;
  *end = '\0';
  ReplaceAttribute(node, name, utf8Name.Data(), reinterpret_cast<const xmlChar*>(digits));
}

void TXmlNode::SetBoolAttribute(const QString& name, bool value) {
  xmlNodePtr node = Need(fNode);
  Utf8Buffer utf8Name;
  CheckedName(name, utf8Name);
  ReplaceAttribute(node, name, utf8Name.Data(),
                   reinterpret_cast<const xmlChar*>(value ? "1" : "0"));
}

void TXmlNode::RemoveAttribute(const QString& name) {
  if (xmlAttrPtr attr = FindAttribute(AsNode(fNode), name))
    xmlRemoveProp(attr);
}

void TXmlNode::RemoveAttributes() {
  xmlNodePtr node = Need(fNode);
  while (node->properties)
    xmlRemoveProp(node->properties);
}

QStringList TXmlNode::AttributeNames() const {
  QStringList names;
  if (fNode)
    for (xmlAttrPtr attr = AsNode(fNode)->properties; attr; attr = attr->next)
      names.append(QualifiedName(attr->name, attr->ns));
  return names;
}

TXmlNode TXmlNode::FirstChild() const {
  return TXmlNode(fNode ? FirstElement(AsNode(fNode)->children) : nullptr);
}

TXmlNode TXmlNode::NextSibling() const {
  return TXmlNode(fNode ? FirstElement(AsNode(fNode)->next) : nullptr);
}

TXmlNode TXmlNode::Parent() const {
  xmlNodePtr parent = fNode ? AsNode(fNode)->parent : nullptr;
  return TXmlNode(parent && parent->type == XML_ELEMENT_NODE ? parent : nullptr);
}

int TXmlNode::ChildCount() const {
  int count = 0;
  for (TXmlNode child = FirstChild(); child; child = child.NextSibling())
    ++count;
  return count;
}

std::vector<TXmlNode> TXmlNode::Children() const {
  std::vector<TXmlNode> result;
  for (TXmlNode child = FirstChild(); child; child = child.NextSibling())
    result.push_back(child);
  return result;
}

TXmlNode TXmlNode::Child(const QString& name) const {
  for (TXmlNode child = FirstChild(); child; child = child.NextSibling())
    if (IsNamed(child.fNode, name))
      return child;
  return TXmlNode();
}

std::vector<TXmlNode> TXmlNode::Children(const QString& name) const {
  std::vector<TXmlNode> result;
  for (TXmlNode child = FirstChild(); child; child = child.NextSibling())
    if (IsNamed(child.fNode, name))
      result.push_back(child);
  return result;
}

TXmlNode TXmlNode::ChildByAttribute(const QString& name, const QString& attribute,
                                    const QString& value) const {
  for (TXmlNode child = FirstChild(); child; child = child.NextSibling())
    if (IsNamed(child.fNode, name) && child.HasAttribute(attribute) &&
        child.Attribute(attribute) == value)
      return child;
  return TXmlNode();
}

TXmlNode TXmlNode::NeedChild(const QString& name) {
  const TXmlNode child = Child(name);
  return child ? child : AppendChild(name);
}

TXmlNode TXmlNode::AppendChild(const QString& name) {
  return InsertChild(INT_MAX, name);
}

TXmlNode TXmlNode::InsertChild(int index, const QString& name) {
  xmlNodePtr node = Need(fNode);
  Utf8Buffer utf8;
  CheckedName(name, utf8);
  TXmlNode before = FirstChild();
  for (int i = 0; i < index && before; ++i)
    before = before.NextSibling();
  xmlNodePtr child = xmlNewDocNode(node->doc, nullptr, utf8.Data(), nullptr);
  if (!child)
    throw EXmlError(QStringLiteral("Cannot create XML element \"%1\"").arg(name));
  if (before)
    xmlAddPrevSibling(AsNode(before.fNode), child);
  else
    xmlAddChild(node, child);
  return TXmlNode(child);
}

TXmlNode TXmlNode::AppendCopy(const TXmlNode& source) {
  xmlNodePtr node = Need(fNode);
  xmlNodePtr copy = CopyInto(node, source.fNode);
  return TXmlNode(xmlAddChild(node, copy));
}

TXmlNode TXmlNode::ReplaceChild(const TXmlNode& oldChild, const TXmlNode& source) {
  xmlNodePtr node = Need(fNode);
  xmlNodePtr old = CheckedChild(node, oldChild.fNode);
  xmlNodePtr copy = CopyInto(node, source.fNode);
  xmlReplaceNode(old, copy);
  xmlFreeNode(old);
  return TXmlNode(copy);
}

void TXmlNode::RemoveChild(const TXmlNode& child) {
  xmlNodePtr node = CheckedChild(Need(fNode), child.fNode);
  xmlUnlinkNode(node);
  xmlFreeNode(node);
}

bool TXmlNode::RemoveChild(const QString& name) {
  const TXmlNode child = Child(name);
  if (!child)
    return false;
  RemoveChild(child);
  return true;
}

void TXmlNode::RemoveChildren() {
  FreeChildren(Need(fNode));
}

// ---- TXmlDocument --------------------------------------------------------------------

TXmlDocument::TXmlDocument() {
  InitLibXml();
  xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
  if (!doc)
    throw EXmlError(QStringLiteral("Out of memory for an XML document"));
  // Names are kept once in the document's dictionary, as a parsed document keeps them,
  // instead of a copy per element and attribute; the document frees it.
  doc->dict = xmlDictCreate();
  fDoc = doc;
}

TXmlDocument::TXmlDocument(const QString& rootName) : TXmlDocument() {
  SetDocumentElement(rootName);
}

TXmlDocument::~TXmlDocument() {
  if (fDoc)
    xmlFreeDoc(AsDoc(fDoc));
}

TXmlDocument::TXmlDocument(TXmlDocument&& other) noexcept : fDoc(other.fDoc) {
  other.fDoc = nullptr;
}

TXmlDocument& TXmlDocument::operator=(TXmlDocument&& other) noexcept {
  if (this != &other) {
    if (fDoc)
      xmlFreeDoc(AsDoc(fDoc));
    fDoc = other.fDoc;
    other.fDoc = nullptr;
  }
  return *this;
}

namespace {

// The encoding the declaration at the start names (either quote), or an empty text.
QByteArray DeclaredEncoding(QByteArrayView bytes) {
  if (!bytes.startsWith("<?xml"))
    return {};
  const qsizetype end = bytes.indexOf(QByteArrayView("?>"));
  const QByteArray declaration = bytes.first(end < 0 ? bytes.size() : end).toByteArray();
  const qsizetype key = declaration.indexOf("encoding");
  if (key < 0)
    return {};
  qsizetype i = key + 8;
  const auto blanks = [&] {
    while (i < declaration.size() && (declaration[i] == ' ' || declaration[i] == '\t' ||
                                      declaration[i] == '\r' || declaration[i] == '\n'))
      ++i;
  };
  blanks();
  if (i >= declaration.size() || declaration[i] != '=')
    return {};
  ++i;
  blanks();
  if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\''))
    return {};
  const char quote = declaration[i++];
  const qsizetype close = declaration.indexOf(quote, i);
  return close > i ? declaration.sliced(i, close - i) : QByteArray();
}

// An encoding in which the ASCII bytes of the declaration read as themselves, one byte per
// character or UTF-8, and which the parser knows.
bool IsAsciiCompatibleEncoding(const QByteArray& name) {
  const QByteArray lower = name.toLower();
  static const char* const kFamilies[] = {"windows-", "iso-8859-", "iso8859-", "koi8",
                                          "cp125",    "cp866",     "ibm866",   "us-ascii",
                                          "ascii",    "utf-8",     "latin"};
  bool family = false;
  for (const char* prefix : kFamilies)
    family = family || lower.startsWith(prefix);
  if (!family)
    return false;
  xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(lower.constData());
  if (!handler)
    return false;
  xmlCharEncCloseFunc(handler);
  return true;
}

} // namespace

TXmlDocument TXmlDocument::LoadFromBytes(QByteArrayView bytes) {
  const auto startsWith = [&](std::initializer_list<unsigned char> prefix) {
    return bytes.size() >= qsizetype(prefix.size()) &&
           std::memcmp(bytes.data(), prefix.begin(), prefix.size()) == 0;
  };
  if (startsWith({0xEF, 0xBB, 0xBF}))
    return TXmlDocument(Parse(bytes.sliced(3), "UTF-8"));
  if (startsWith({0xFF, 0xFE}) || startsWith({0xFE, 0xFF})) {
    const bool bigEndian = static_cast<unsigned char>(bytes[0]) == 0xFE;
    const qsizetype units = (bytes.size() - 2) / 2;
    QString text(units, Qt::Uninitialized);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data()) + 2;
    for (qsizetype i = 0; i < units; ++i) {
      const unsigned char first = data[2 * i], second = data[2 * i + 1];
      text[i] = QChar(bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first));
    }
    return TXmlDocument(Parse(text.toUtf8(), "UTF-8"));
  }
  // The parser converts a declared encoding in chunks and can misread a long name that spans
  // two of them. Our own files' code page is converted here whole, by the terminal's codec;
  // another byte encoding the parser knows is at least set from the first byte. Other
  // declarations go to the parser as they stand, which refuses what it cannot read.
  const QByteArray declared = DeclaredEncoding(bytes);
  if (declared.compare("windows-1251", Qt::CaseInsensitive) == 0)
    return TXmlDocument(Parse(Win1251ToString(bytes).toUtf8(), "UTF-8"));
  if (IsAsciiCompatibleEncoding(declared))
    return TXmlDocument(Parse(bytes, declared.constData()));
  return TXmlDocument(Parse(bytes, nullptr));
}

TXmlDocument TXmlDocument::LoadFromFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw EXmlError(QStringLiteral("Cannot open \"%1\": %2").arg(path, file.errorString()));
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    throw EXmlError(QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
  return LoadFromBytes(bytes);
}

TXmlDocument TXmlDocument::LoadFromString(const QString& text) {
  return TXmlDocument(Parse(text.toUtf8(), "UTF-8"));
}

TXmlNode TXmlDocument::DocumentElement() const {
  return TXmlNode(fDoc ? xmlDocGetRootElement(AsDoc(fDoc)) : nullptr);
}

TXmlNode TXmlDocument::SetDocumentElement(const QString& name) {
  if (!fDoc)
    throw EXmlError(QStringLiteral("Operation on an empty XML document"));
  Utf8Buffer utf8;
  CheckedName(name, utf8);
  xmlNodePtr root = xmlNewDocNode(AsDoc(fDoc), nullptr, utf8.Data(), nullptr);
  if (!root)
    throw EXmlError(QStringLiteral("Cannot create XML element \"%1\"").arg(name));
  if (xmlNodePtr old = xmlDocSetRootElement(AsDoc(fDoc), root))
    xmlFreeNode(old);
  return TXmlNode(root);
}

QByteArray TXmlDocument::SaveToBytes(const TXmlSaveOptions& options) const {
  if (!fDoc)
    throw EXmlError(QStringLiteral("Operation on an empty XML document"));
  const bool utf8 = options.Encoding == TXmlEncoding::Utf8;
  if (!utf8)
    CheckNamesEncodable(AsDoc(fDoc)->children);
  const QuietErrors quiet;
  QByteArray out;
  if (utf8 && options.Bom)
    out.append("\xEF\xBB\xBF");

  // The save context copies the thread's indent string when it is created.
  const int indent = qBound(0, options.Indent, 16);
  const QByteArray indentText(indent, ' ');
  const char* const savedIndent = xmlTreeIndentString;
  if (indent > 0)
    xmlTreeIndentString = indentText.constData();
  xmlSaveCtxtPtr save =
      xmlSaveToIO(WriteToByteArray, nullptr, &out, utf8 ? "UTF-8" : "windows-1251",
                  indent > 0 ? XML_SAVE_FORMAT : 0);
  xmlTreeIndentString = savedIndent;
  if (!save)
    throw EXmlError(QStringLiteral("Cannot start writing the XML document"));
  const long written = xmlSaveDoc(save, AsDoc(fDoc));
  if (xmlSaveClose(save) < 0 || written < 0)
    throw EXmlError(QStringLiteral("Cannot write the XML document"));
  return out;
}

void TXmlDocument::SaveToFile(const QString& path, const TXmlSaveOptions& options) const {
  const QByteArray bytes = SaveToBytes(options);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw EXmlError(QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
}

QString TXmlDocument::SaveToString(const TXmlSaveOptions& options) const {
  TXmlSaveOptions plain = options;
  plain.Bom = false;
  const QByteArray bytes = SaveToBytes(plain);
  return options.Encoding == TXmlEncoding::Utf8 ? QString::fromUtf8(bytes) : Win1251ToString(bytes);
}
