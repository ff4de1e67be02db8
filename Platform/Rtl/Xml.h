#pragma once
// XML documents of the settings, catalogue, layout and export files.
//
// A TXmlDocument owns its tree; a TXmlNode is a small handle into it that stays valid until
// the node is removed or its document is destroyed. Reading never touches the network,
// never loads a DTD and refuses entity declarations, so a file cannot pull in outside
// content or blow up in memory. All text through this interface is QString.

#include "Exception.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <vector>

// A document that cannot be read or written; Line() is the line of the input where the
// parser stopped, 0 when there is none.
class EXmlError : public Exception {
 public:
  explicit EXmlError(const QString& message, int line = 0);
  int Line() const { return fLine; }

 private:
  int fLine;
};

enum class TXmlEncoding { Windows1251, Utf8 };

struct TXmlSaveOptions {
  TXmlEncoding Encoding = TXmlEncoding::Windows1251;
  // A byte-order mark before the declaration; only for UTF-8.
  bool Bom = false;
  // Spaces per nesting level; 0 writes the tree without line breaks between elements.
  int Indent = 2;
};

class TXmlNode {
 public:
  TXmlNode() = default;

  bool IsNull() const { return fNode == nullptr; }
  explicit operator bool() const { return fNode != nullptr; }
  friend bool operator==(const TXmlNode&, const TXmlNode&) = default;

  // The element's name, with its namespace prefix when it has one.
  QString Name() const;

  // The concatenated text of the element and everything below it.
  QString Text() const;
  // Replaces every child node with one text node.
  void SetText(const QString& text);

  bool HasAttribute(const QString& name) const;
  QString Attribute(const QString& name, const QString& defaultValue = QString()) const;
  // Decimal text; `defaultValue` when missing or not a number.
  int IntAttribute(const QString& name, int defaultValue = 0) const;
  // "1"/"0" or "true"/"false" in any case (any other integer is true); `defaultValue`
  // when missing or neither.
  bool BoolAttribute(const QString& name, bool defaultValue = false) const;
  void SetAttribute(const QString& name, const QString& value);
  void SetIntAttribute(const QString& name, int value);
  // Written as "1" or "0".
  void SetBoolAttribute(const QString& name, bool value);
  void RemoveAttribute(const QString& name);
  void RemoveAttributes();
  QStringList AttributeNames() const;

  // Element children only; text and comments are reached through Text().
  TXmlNode FirstChild() const;
  TXmlNode NextSibling() const;
  TXmlNode Parent() const;
  int ChildCount() const;
  std::vector<TXmlNode> Children() const;

  // Lookup by name is case-sensitive, as XML names are.
  TXmlNode Child(const QString& name) const;
  std::vector<TXmlNode> Children(const QString& name) const;
  // The first child `name` whose attribute `attribute` equals `value`.
  TXmlNode ChildByAttribute(const QString& name, const QString& attribute,
                            const QString& value) const;
  // The first child `name`, appended when there is none.
  TXmlNode NeedChild(const QString& name);

  TXmlNode AppendChild(const QString& name);
  // Inserts before the element child at `index`; an index at or past the end appends.
  TXmlNode InsertChild(int index, const QString& name);
  // Appends a deep copy of `source`, which may belong to another document.
  TXmlNode AppendCopy(const TXmlNode& source);
  // Puts a deep copy of `source` in the place of the child `oldChild`, which is freed.
  TXmlNode ReplaceChild(const TXmlNode& oldChild, const TXmlNode& source);
  // Frees `child` and everything below it; handles to them become invalid.
  void RemoveChild(const TXmlNode& child);
  // Removes the first child element `name`; false when there is none.
  bool RemoveChild(const QString& name);
  // Removes every child node: elements, text and comments.
  void RemoveChildren();

 private:
  friend class TXmlDocument;
  explicit TXmlNode(void* node) : fNode(node) {}
  void* fNode = nullptr; // the tree's node; owned by its document
};

class TXmlDocument {
 public:
  // An empty document, without a document element.
  TXmlDocument();
  // A new document whose document element is `rootName`.
  explicit TXmlDocument(const QString& rootName);
  ~TXmlDocument();
  TXmlDocument(TXmlDocument&& other) noexcept;
  TXmlDocument& operator=(TXmlDocument&& other) noexcept;
  TXmlDocument(const TXmlDocument&) = delete;
  TXmlDocument& operator=(const TXmlDocument&) = delete;

  // A byte-order mark (UTF-8, UTF-16 LE or BE) decides the encoding; without one the
  // declared encoding does, UTF-8 when none is declared. Text between elements that is
  // only blanks is dropped, so that saving indents afresh; a blank leaf keeps its text.
  static TXmlDocument LoadFromBytes(QByteArrayView bytes);
  static TXmlDocument LoadFromFile(const QString& path);
  // The text is already decoded: a declared encoding is ignored.
  static TXmlDocument LoadFromString(const QString& text);

  TXmlNode DocumentElement() const;
  // Replaces the document element (and the whole tree) with a new empty element.
  TXmlNode SetDocumentElement(const QString& name);

  // The declaration names the chosen encoding. In windows-1251 a character the code page
  // cannot hold is written as a character reference (&#NNNN;).
  QByteArray SaveToBytes(const TXmlSaveOptions& options = {}) const;
  // Written in full to a temporary file that then replaces `path`.
  void SaveToFile(const QString& path, const TXmlSaveOptions& options = {}) const;
  // The XML text; the declaration names the options' encoding and, for windows-1251,
  // characters outside the code page are character references.
  QString SaveToString(const TXmlSaveOptions& options = {}) const;

 private:
  explicit TXmlDocument(void* doc) : fDoc(doc) {}
  void* fDoc = nullptr; // owned
};
