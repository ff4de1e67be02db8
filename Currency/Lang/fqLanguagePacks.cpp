#include "Currency/Lang/fqLanguagePacks.h"

#include "libraries/TarvoLocale/Source/Translate.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares a function in the global namespace: it cannot sit inside one.
static void InitCurrencyLanguagePackResources() {
  Q_INIT_RESOURCE(CurrencyLanguagePacks);
}

QString CurrencyLanguagePackFolder() {
  return QStringLiteral(":/lng");
}

QStringList CurrencyLanguagePackNames() {
  return {QStringLiteral("English_zoCurrency_lng"), QStringLiteral("Russian_zoCurrency_lng"),
          QStringLiteral("English_Repo_lng"), QStringLiteral("Russian_Repo_lng")};
}

void RegisterCurrencyLanguagePacks() {
  // A static library's resources are linked in only when something names them.
  InitCurrencyLanguagePackResources();
  const QString folder = CurrencyLanguagePackFolder();
  for (const QString& name : CurrencyLanguagePackNames())
    TTarvoResourceTranslator::AddResource(folder, name);
}
