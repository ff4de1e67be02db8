#include "Core/MainForm/Lang/zoCoreLanguagePacks.h"

#include "libraries/TarvoLocale/Source/Translate.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares a function in the global namespace: it cannot sit inside one.
static void InitCoreLanguagePackResources() {
  Q_INIT_RESOURCE(CoreLanguagePacks);
}

QString CoreLanguagePackFolder() {
  return QStringLiteral(":/lng");
}

QStringList CoreLanguagePackNames() {
  return {QStringLiteral("English_Core_lng"),       QStringLiteral("Russian_Core_lng"),
          QStringLiteral("Ukrainian_Core_lng"),     QStringLiteral("English_Libs_lng"),
          QStringLiteral("Russian_Libs_lng"),       QStringLiteral("Ukrainian_Libs_lng"),
          QStringLiteral("English_FastReport_lng"), QStringLiteral("Russian_FastReport_lng")};
}

void RegisterCoreLanguagePacks() {
  // A static library's resources are linked in only when something names them.
  InitCoreLanguagePackResources();
  const QString folder = CoreLanguagePackFolder();
  for (const QString& name : CoreLanguagePackNames())
    TTarvoResourceTranslator::AddResource(folder, name);
}
