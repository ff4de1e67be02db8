#include "Core/Session/zoTarvoCatalogue.h"

#include "Core/Session/zoTarvoError.h"
#include "Core/Session/zoTarvoFunctions.h"
#include "Core/Session/zoTarvoIface.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QFile>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace {

struct TCatalogueEntry {
  QString Name;
  QString Path; // a Qt resource; empty when the text is held in Bytes
  // The text; for a resource, filled by its first read (a resource never changes while the
  // program runs, and reading one unpacks it).
  QByteArray Bytes;
};

std::vector<TCatalogueEntry>& Registry() {
  static std::vector<TCatalogueEntry> registry;
  return registry;
}

// Guards the registry: a store may be built off the GUI thread while another reads it.
std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}

// Reads a resource's text into its entry the first time; a missing resource stays unread.
void Fill(TCatalogueEntry& entry) {
  if (entry.Path.isEmpty() || !entry.Bytes.isNull())
    return;
  QFile file(entry.Path);
  if (!file.open(QIODevice::ReadOnly))
    return;
  entry.Bytes = file.readAll();
  // An empty resource counts as read: its text is empty, not null.
  if (entry.Bytes.isNull())
    entry.Bytes = QByteArray("");
}

// A catalogue that cannot be read fails the store build like every other error of it.
TXmlDocument LoadEntry(const TCatalogueEntry& entry) {
  if (entry.Bytes.isNull() && !entry.Path.isEmpty())
    throw EJxtError(QStringLiteral("%1 resource not found").arg(entry.Name),
                    QStringLiteral("LoadConfiguration"));
  try {
    return TXmlDocument::LoadFromBytes(entry.Bytes);
  } catch (const EXmlError& e) {
    throw EJxtError(QStringLiteral("Error reading %1: %2").arg(entry.Name, e.Message()),
                    QStringLiteral("LoadConfiguration"));
  }
}

// The first child of the document element named `rootName`.
TXmlNode RootOf(const TXmlDocument& doc, const QString& rootName) {
  const TXmlNode top = doc.DocumentElement();
  return top ? top.Child(rootName) : TXmlNode();
}

void MergeRoot(TXmlNode target, const TXmlNode& source, const QString& keyAttribute) {
  for (const TXmlNode& section : source.Children()) {
    TXmlNode into = target.NeedChild(section.Name());
    for (const TXmlNode& element : section.Children()) {
      const TXmlNode match =
          into.ChildByAttribute(element.Name(), keyAttribute, element.Attribute(keyAttribute));
      if (match && element.HasAttribute(keyAttribute) == match.HasAttribute(keyAttribute))
        into.ReplaceChild(match, element);
      else
        into.AppendCopy(element);
    }
  }
}

} // namespace

void RegisterConfigurationResource(const QString& name, const QString& path) {
  const std::lock_guard lock(RegistryMutex());
  Registry().push_back({name, path, {}});
}

void RegisterConfigurationBytes(const QString& name, const QByteArray& xml) {
  const std::lock_guard lock(RegistryMutex());
  Registry().push_back({name, {}, xml});
}

void ClearConfigurationResources() {
  const std::lock_guard lock(RegistryMutex());
  Registry().clear();
}

void RegisterCoreConfiguration() {
  Q_INIT_RESOURCE(Catalogues);
  // The functions the catalogues' calculated columns are written with.
  RegisterTarvoFunctions();
  RegisterConfigurationResource(QStringLiteral("KQConfiguration00"),
                                QStringLiteral(":/KQConfiguration00"));
}

TXmlDocument LoadConfiguration(const QString& name, const QString& rootName,
                               const QString& keyAttribute) {
  // Copies share the texts; they are parsed outside the lock.
  std::vector<TCatalogueEntry> candidates;
  {
    const std::lock_guard lock(RegistryMutex());
    for (TCatalogueEntry& entry : Registry())
      if (entry.Name.startsWith(name, Qt::CaseInsensitive)) {
        Fill(entry);
        candidates.push_back(entry);
      }
  }
  if (candidates.empty())
    throw EJxtError(QStringLiteral("%1 resource not found").arg(name),
                    QStringLiteral("LoadConfiguration"));
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const TCatalogueEntry& a, const TCatalogueEntry& b) {
                     return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
                   });
  TXmlDocument result = LoadEntry(candidates.front());
  if (candidates.size() < 2)
    return result;
  TXmlNode top = result.DocumentElement();
  if (!top)
    top = result.SetDocumentElement(QStringLiteral("Catalogue"));
  TXmlNode root = top.NeedChild(rootName);
  for (size_t i = 1; i < candidates.size(); ++i) {
    const TXmlDocument source = LoadEntry(candidates[i]);
    const TXmlNode sourceRoot = RootOf(source, rootName);
    if (sourceRoot)
      MergeRoot(root, sourceRoot, keyAttribute);
  }
  return result;
}

QString CatalogueText(const QString& value) {
  if (!value.startsWith(u'$'))
    return value;
  const QString key = value.mid(1);
  return Translator().Translate(u"config.xml", key, key);
}

void ApplyCatalogueEnums(const TXmlNode& root, TTarvoIface& iface,
                         std::map<QString, QString>& dictionaries) {
  dictionaries.clear();
  if (!root)
    return;
  for (const TXmlNode& entry : root.Child(QStringLiteral("Dictionaries")).Children())
    dictionaries[entry.Attribute(QStringLiteral("Name"))] =
        entry.Attribute(QStringLiteral("Value"));
  for (const TXmlNode& node : root.Child(QStringLiteral("CreateEnums")).Children()) {
    const QString name = node.Attribute(QStringLiteral("Name"));
    if (iface.Types.FindType(name) != nullptr &&
        node.Attribute(QStringLiteral("Use")).compare(u"optional", Qt::CaseInsensitive) == 0)
      continue;
    auto type = std::make_unique<TTarvoEnumType>();
    type->SetName(name);
    type->SetCaption(CatalogueText(node.Attribute(QStringLiteral("Caption"))));
    type->Size = node.IntAttribute(QStringLiteral("Size"), 1);
    type->Indexed = node.BoolAttribute(QStringLiteral("Indexed"));
    type->MaxCaptionLength = node.IntAttribute(QStringLiteral("CaptionLength"));
    type->MaxDescriptionLength = node.IntAttribute(QStringLiteral("DescriptionLength"));
    for (const TXmlNode& item : node.Children(QStringLiteral("Enum"))) {
      TTarvoEnumConst value;
      value.Id = item.Attribute(QStringLiteral("Const"));
      value.Caption = CatalogueText(item.Attribute(QStringLiteral("ShortName")));
      value.Description = CatalogueText(item.Attribute(QStringLiteral("LongName")));
      value.Index = item.IntAttribute(QStringLiteral("Index"), -1);
      type->AddConst(value);
    }
    iface.Types.Add(std::move(type));
  }
}
