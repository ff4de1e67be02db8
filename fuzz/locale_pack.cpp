// Language packs: "<Language>.<Module>.lng" files that users and translators edit, in UTF-8
// (with or without a byte order mark) or UTF-16. The translator loads the pack beside a
// small pack of its own, serves every entry (escapes, ${variables}), localises a component
// tree along property paths, and the served texts go through the plural and gender groups
// and Format as the program's messages do.
//
// Input: one selector byte (bit 0: the fuzzed pack loads after the fixed one, so that it
// overrides it; otherwise alone), then the pack's bytes.

#include "fuzz/FuzzSupport.h"

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "libraries/TarvoLocale/Source/Translate.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QBuffer>
#include <QStringList>

#include <memory>

namespace {

class TItem : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Title MEMBER title)
  Q_PROPERTY(QString DisplayName MEMBER displayName)
 public:
  TItem(QObject* parent, const QString& name) : QObject(parent), displayName(name) {}
  QString title;
  QString displayName;
};

class TFontLike : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Family MEMBER family)
  Q_PROPERTY(int Size MEMBER size)
 public:
  using QObject::QObject;
  QString family = QStringLiteral("Sans");
  int size = 9;
};

// A window as the packs see one: texts, a string list, a collection, an object property
// and a named child.
class TfmOrdersView : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Caption MEMBER caption)
  Q_PROPERTY(QString Hint MEMBER hint)
  Q_PROPERTY(int Width MEMBER width)
  Q_PROPERTY(QStringList Lines MEMBER lines)
  Q_PROPERTY(TTarvoCollection* Columns READ Columns)
  Q_PROPERTY(TFontLike* Font READ Font)
 public:
  TfmOrdersView() {
    setObjectName(QStringLiteral("fmOrders"));
    columns_ = new TTarvoCollection(this);
    for (const char* name : {"Price", "Qty", "Sum (RUB)"})
      new TItem(columns_, QString::fromLatin1(name));
    font_ = new TFontLike(this);
    auto* label = new TFontLike(this);
    label->setObjectName(QStringLiteral("Label1"));
  }
  TTarvoCollection* Columns() const { return columns_; }
  TFontLike* Font() const { return font_; }

  QString caption, hint;
  int width = 100;
  QStringList lines;

 private:
  TTarvoCollection* columns_;
  TFontLike* font_;
};

const char kFixedPack[] = "[Variables]\r\nfirm=MB0001\r\ncur=RUB\r\n"
                          "[OrdersView]\r\nCaption=Orders of ${Firm}\r\n"
                          "[Consts]\r\nRows=%d %[row;rows;rows] of %s\r\n";

// Packs held in memory, in the order given.
class TMemoryTranslator : public TTarvoTranslator {
 public:
  explicit TMemoryTranslator(std::vector<QByteArray> packs) : packs_(std::move(packs)) {
    FillSources();
  }

 protected:
  std::unique_ptr<QIODevice> OpenSource(const QString&, const QString& tag) override {
    auto device = std::make_unique<QBuffer>();
    device->setData(packs_.at(size_t(tag.toInt())));
    device->open(QIODevice::ReadOnly);
    return device;
  }
  void GetSourceNames(TSourceList& list) override {
    for (size_t i = 0; i < packs_.size(); ++i)
      list.push_back({QStringLiteral("English.Pack%1.lng").arg(i), QString::number(i)});
  }
  bool SplitSourceName(const QString& name, QString& language, QString& module) const override {
    const QStringList parts = name.split(u'.');
    if (parts.size() != 3)
      return false;
    language = parts[0];
    module = parts[1];
    return true;
  }

 private:
  std::vector<QByteArray> packs_;
};

// A served text as the program uses a message: plural and gender groups, then Format.
void UseAsMessage(const QString& text) {
  try {
    const QString plural = FormatPlurals(text, {1, 5});
    const QString gendered = Genderize(plural, wgFemale);
    (void)Format(gendered, 3, QStringLiteral("EUR"));
  } catch (const Exception&) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool configured = [] {
    TTarvoTranslator::Prefixes() = QStringList{QStringLiteral("Tfm")};
    return true;
  }();
  (void)configured;
  const fuzz::TInput input(data, size);
  std::vector<QByteArray> packs;
  if (input.Selector & 1)
    packs.push_back(QByteArray(kFixedPack));
  packs.push_back(input.Bytes());
  TMemoryTranslator translator(std::move(packs));
  translator.SetLanguage(QStringLiteral("English"));

  const TTarvoTranslateSections& sections = translator.Sections();
  for (int s = 0; s < sections.Count(); ++s) {
    const TTarvoTranslateSection& section = sections.Section(s);
    for (int e = 0; e < section.Count(); ++e) {
      try {
        UseAsMessage(translator.Translate(section.Name(), section.GetName(e)));
      } catch (const Exception&) {
      }
    }
  }
  TfmOrdersView view;
  translator.Localize(&view);
  try {
    translator.ExpandClassVars(&view);
  } catch (const Exception&) {
  }
  return 0;
}

#include "locale_pack.moc"
