/*
 * Splits a typed broker reference into client code and reference in place within a transaction's
 * parameters, and builds the fixed-width text that shows the two joined.
 */
#include "Core/MainForm/zoBrokerRefs.h"

#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

namespace {

void splitPair(TRvsParams& params, const QString& referenceName, const QString& clientName) {
  const TRvsParam* reference = params.Find(referenceName);
  if (!reference)
    return;
  QString text = VarToStr(reference->Value());
  if (text.startsWith(QStringLiteral("//")))
    text.remove(0, 1);
  const TRvsParam* clientParam = params.Find(clientName);
  QString client = clientParam ? VarToStr(clientParam->Value()) : QString();
  // With no client given, "AB/123" becomes client "AB" and reference "123"; "//A/1", by now
  // "/A/1", leaves the client empty and gives "A/1".
  const qsizetype slash = text.indexOf(u'/');
  if (slash < 0) {
    text.truncate(kBrokerRefLength);
  } else if (client.isEmpty()) {
    client = text.left(qMin<qsizetype>(slash, kBrokerRefClientLength));
    text = text.mid(slash + 1, kBrokerRefLength);
  }
  params.Put(referenceName, text);
  params.Put(clientName, client);
}

} // namespace

void SplitBrokerRefs(TRvsParams& params) {
  splitPair(params, QStringLiteral("BROKERREF"), QStringLiteral("CLIENTCODE"));
  splitPair(params, QStringLiteral("CPBROKERREF"), QStringLiteral("CPCLIENTCODE"));
}

QString BrokerRefDisplay(const QString& client, const QString& reference, int width) {
  QString text = client + u'/' + reference;
  if (text == QStringLiteral("/"))
    text.clear();
  if (width < 0)
    width = 0;
  // Client "AB" and reference "12" give "AB/12" and three blanks at width 8, and "AB/" at width 3.
  if (text.size() > width)
    text.truncate(width);
  else
    text = text.leftJustified(width, u' ');
  return text;
}
