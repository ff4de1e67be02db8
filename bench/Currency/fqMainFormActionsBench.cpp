// Start-up of the edition's main window: loading its form catalogue (the base window's form
// with the edition's merged over it, read into actions, groups, menus and tool bars) and
// merging the three interface catalogues, beside parsing the same five XML documents alone
// with the XML layer (the floor every reader pays).

#include "Currency/fqCatalogues.h"
#include "Currency/fqMainFormActions.h"

#include "Core/Session/zoTarvoCatalogue.h"
#include "Platform/Rtl/Xml.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

QByteArray Resource(const char* path) {
  QFile file(QString::fromLatin1(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct TDocuments {
  std::vector<QByteArray> Texts;

  TDocuments() {
    ClearConfigurationResources();
    RegisterCoreConfiguration();
    RegisterCurrencyCatalogues();
    Texts = {BaseMainFormXml(), CurrencyMainFormXml(), Resource(":/KQConfiguration00"),
             Resource(":/KQConfiguration05"), Resource(":/KQConfiguration10")};
  }
};

const TDocuments& Documents() {
  static const TDocuments kDocuments;
  return kDocuments;
}

void BM_LoadFormAndMergeCatalogues(benchmark::State& state) {
  const TDocuments& documents = Documents();
  (void)documents;
  for (auto _ : state) {
    TCurrencyMainFormActions catalogue;
    benchmark::DoNotOptimize(catalogue.Actions());
    TXmlDocument merged = LoadConfiguration(QStringLiteral("KQConfiguration"), QStringLiteral("KQ"),
                                            QStringLiteral("Name"));
    benchmark::DoNotOptimize(merged.DocumentElement());
  }
}
BENCHMARK(BM_LoadFormAndMergeCatalogues)->Unit(benchmark::kMillisecond);

// The floor: the same documents parsed, nothing read from them.
void BM_ParseTheSameXmlAlone(benchmark::State& state) {
  const TDocuments& documents = Documents();
  for (auto _ : state)
    for (const QByteArray& text : documents.Texts) {
      TXmlDocument document = TXmlDocument::LoadFromBytes(text);
      benchmark::DoNotOptimize(document.DocumentElement());
    }
}
BENCHMARK(BM_ParseTheSameXmlAlone)->Unit(benchmark::kMillisecond);

} // namespace
