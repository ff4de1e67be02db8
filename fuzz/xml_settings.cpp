// XML documents from outside: settings and layout files, stored filters and parameter
// lists, exported views. Loaded by the document class (libxml2 underneath), then read by
// every settings helper: values, integers, flags, markets, bounds, string lists, object
// properties, parameter lists, filters and style sets. What loads must save and load again.
//
// Input: one selector byte (bit 0: the bytes are read as text first, as ParamsFromXml and
// LoadFromString take them), then the document.

#include "fuzz/FuzzSupport.h"

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/StringList.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "libraries/TarvoLocale/Source/zoXmlUtils.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QStringList>

namespace {

// A settings object with a property of each kind the helpers read.
class TSettingsLike : public QObject {
  Q_OBJECT
 public:
  enum TSide { sdBuy, sdSell };
  Q_ENUM(TSide)
  enum TOption { opNone = 0, opConfirm = 1, opQuick = 2, opLog = 4 };
  Q_DECLARE_FLAGS(TOptions, TOption)
  Q_FLAG(TOptions)

 private:
  Q_PROPERTY(int Count MEMBER count)
  Q_PROPERTY(QString Title MEMBER title)
  Q_PROPERTY(bool Enabled MEMBER enabled)
  Q_PROPERTY(double Ratio MEMBER ratio)
  Q_PROPERTY(qlonglong Big MEMBER big)
  Q_PROPERTY(TSide Side MEMBER side)
  Q_PROPERTY(TOptions Options READ Options WRITE SetOptions)
  Q_PROPERTY(QDateTime Stamp MEMBER stamp)
  Q_PROPERTY(QDate Day MEMBER day)
  Q_PROPERTY(QObject* Child MEMBER child)
  Q_PROPERTY(QStringList Lines MEMBER lines)

 public:
  explicit TSettingsLike(QObject* parent = nullptr) : QObject(parent) {}
  TOptions Options() const { return options; }
  void SetOptions(TOptions value) { options = value; }

  int count = 0;
  QString title;
  bool enabled = false;
  double ratio = 0;
  qlonglong big = 0;
  TSide side = sdBuy;
  TOptions options;
  QDateTime stamp;
  QDate day;
  QObject* child = nullptr;
  QStringList lines;
};

template <class F> void Guarded(F&& read) {
  try {
    read();
  } catch (const Exception&) {
  }
}

void ReadElement(const TXmlNode& element, int depth) {
  (void)element.Name();
  (void)element.Text();
  for (const QString& name : element.AttributeNames()) {
    (void)element.Attribute(name);
    (void)element.IntAttribute(name, -1);
    (void)element.BoolAttribute(name, true);
  }
  Guarded([&] { (void)XmlReadValue(element, Variant()); });
  Guarded([&] { (void)XmlGetValue(element); });
  Guarded([&] { (void)XmlReadInteger(element, 0); });
  Guarded([&] { (void)XmlReadBoolean(element, false); });
  Guarded([&] { (void)XmlReadMarket(element, TRvsMarketType()); });
  Guarded([&] {
    TXmlRect rect, area{0, 0, 1920, 1080};
    XmlLoadBounds(element, rect, true, &area);
  });
  Guarded([&] {
    TXmlParam param;
    XmlLoadParam(element, param);
  });
  // The document class hands out every level; the helpers recurse only where a format
  // nests, so a deep document is walked only as deep as a settings file goes.
  if (depth < 64)
    for (const TXmlNode& child : element.Children())
      ReadElement(child, depth + 1);
}

void ReadSettings(const TXmlDocument& document) {
  const TXmlNode root = document.DocumentElement();
  if (!root)
    return;
  ReadElement(root, 0);
  Guarded([&] {
    TSettingsLike target;
    TSettingsLike child;
    target.child = &child;
    XmlLoadObject(root, &target);
  });
  Guarded([&] {
    TStringList strings;
    XmlLoadStrings(root, strings, QStringLiteral("Recent"), QStringLiteral("File"));
  });
  Guarded([&] {
    TXmlParams params;
    XmlLoadParams(root, QString(), params, true);
    // A list that loads saves, and its save loads back to as many parameters.
    TXmlDocument copy(QStringLiteral("Params"));
    XmlSaveParams(copy.DocumentElement(), QString(), params);
    TXmlParams again;
    XmlLoadParams(copy.DocumentElement(), QString(), again, true);
    size_t storable = 0;
    for (const TXmlParam& param : params.Items)
      storable += param.Storable ? 1 : 0;
    fuzz::Expect(again.Items.size() == storable, "a saved parameter list loads differently");
  });
  Guarded([&] {
    TXmlFilter filter;
    XmlLoadFilter(root, QStringLiteral("Filter"), filter, false);
  });
  Guarded([&] {
    TXmlDocument copy(QStringLiteral("Copy"));
    XmlCopyChildren(root, copy.DocumentElement());
  });
  Guarded([&] {
    // A style set with borrowed entries under the names a style file uses; what loads saves
    // and loads back to the same document.
    TTarvoSimpleStyles scheme;
    for (const char* name : {"Buy", "Sell", "Total"}) {
      TTarvoCustomColors& entry = scheme.Items().Add();
      entry.SetName(QString::fromLatin1(name));
      entry.SetAvailable(Bit(tcvBackColor) | Bit(tcvForeColor));
    }
    TTarvoSimpleStyles styles;
    styles.Items().Borrow(scheme.Items());
    XmlLoadStyles(root, styles);
    styles.Update(&scheme);
    TXmlDocument saved(QStringLiteral("Style"));
    XmlSaveStyles(saved.DocumentElement(), styles);
    TTarvoSimpleStyles again;
    again.Items().Borrow(scheme.Items());
    XmlLoadStyles(saved.DocumentElement(), again);
    TXmlDocument resaved(QStringLiteral("Style"));
    XmlSaveStyles(resaved.DocumentElement(), again);
    fuzz::Expect(saved.SaveToBytes() == resaved.SaveToBytes(), "saved styles load differently");
  });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    RegisterFixedVariantType();
    return true;
  }();
  (void)registered;
  const fuzz::TInput input(data, size);
  const bool asText = input.Selector & 1;
  try {
    const TXmlDocument document = asText ? TXmlDocument::LoadFromString(input.Utf8())
                                         : TXmlDocument::LoadFromBytes(input.Bytes());
    ReadSettings(document);
    const QByteArray saved = document.SaveToBytes();
    try {
      const TXmlDocument again = TXmlDocument::LoadFromBytes(saved);
      fuzz::Expect(bool(again.DocumentElement()) == bool(document.DocumentElement()),
                   "a saved document loads without its root");
    } catch (const Exception& e) {
      fuzz::Fail(qPrintable(QStringLiteral("a saved document does not load: ") + e.Message()));
    }
  } catch (const Exception&) {
  }
  if (asText) {
    TXmlParams params;
    ParamsFromXml(input.Utf8(), params);
  }
  return 0;
}

#include "xml_settings.moc"
