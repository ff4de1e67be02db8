#include "Currency/fqCatalogues.h"

#include "Core/Session/zoTarvoCatalogue.h"

#include <QString>
#include <QtGlobal>

// Q_INIT_RESOURCE declares a function in the global namespace: it cannot sit inside one.
static void InitCurrencyCatalogueResources() {
  Q_INIT_RESOURCE(CurrencyCatalogues);
}

void RegisterCurrencyCatalogues() {
  InitCurrencyCatalogueResources();
  RegisterConfigurationResource(QStringLiteral("KQConfiguration05"),
                                QStringLiteral(":/KQConfiguration05"));
  RegisterConfigurationResource(QStringLiteral("KQConfiguration10"),
                                QStringLiteral(":/KQConfiguration10"));
}
