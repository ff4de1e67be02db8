#pragma once
// The core's language packs, compiled in under the resource folder ":/lng": the core's own
// texts, the libraries' and the report engine's, in English, Russian and Ukrainian (the report
// engine's in English and Russian).

#include <QString>
#include <QStringList>

// The resource folder holding the core's packs.
QString CoreLanguagePackFolder();
// The core's pack names in the order they are registered.
QStringList CoreLanguagePackNames();
// Registers the core's packs with the resource translator. Once per process, after the
// translator's class is chosen and before the translator is first used: a translator made
// earlier sees them only after Update().
void RegisterCoreLanguagePacks();
