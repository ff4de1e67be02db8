// The text of an order's parameter list with its secret parameter masked, as the transaction
// log writes it: written directly beside the baseline of building the list's document,
// masking it and saving it, which gives the same text.

#include "libraries/TarvoLocale/Source/zoXmlUtils.h"

#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <benchmark/benchmark.h>

namespace {

bool IsSecret(const QString& name) {
  return name.endsWith(QLatin1String("PW"), Qt::CaseInsensitive);
}

void FillOrder(TRvsParams& params) {
  params.Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
  params.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  params.Add(QStringLiteral("BUYSELL"), Variant(QStringLiteral("B")));
  params.Add(QStringLiteral("PRICE"), Variant(92.5));
  params.Add(QStringLiteral("QUANTITY"), Variant(2));
  params.Add(QStringLiteral("TRADEPW"), Variant(QStringLiteral("secret")));
}

void BM_ParamsToXmlDirect(benchmark::State& state) {
  TRvsParams params;
  FillOrder(params);
  for (auto _ : state)
    benchmark::DoNotOptimize(ParamsToXml(params, IsSecret));
}
BENCHMARK(BM_ParamsToXmlDirect);

void BM_ParamsToXmlThroughDocument(benchmark::State& state) {
  TRvsParams params;
  FillOrder(params);
  for (auto _ : state) {
    TXmlDocument document(QStringLiteral("Params"));
    XmlSaveParams(document.DocumentElement(), QString(), params);
    for (TXmlNode node : document.DocumentElement().Children(QStringLiteral("Param"))) {
      const QString name = node.Attribute(QStringLiteral("Name"));
      if (!IsSecret(name))
        continue;
      node.RemoveAttributes();
      node.RemoveChildren();
      node.SetAttribute(QStringLiteral("Name"), name);
      XmlWriteValue(node, Variant(QStringLiteral("****")));
    }
    benchmark::DoNotOptimize(document.SaveToString());
  }
}
BENCHMARK(BM_ParamsToXmlThroughDocument);

} // namespace
