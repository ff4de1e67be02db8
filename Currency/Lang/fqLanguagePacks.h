#pragma once
// The currency edition's language packs, compiled in under the resource folder ":/lng".

#include <QString>
#include <QStringList>

// The resource folder holding the edition's packs.
QString CurrencyLanguagePackFolder();
// The edition's pack names in the order they are registered: the edition's own texts, then
// the Repo module's, English before Russian in each.
QStringList CurrencyLanguagePackNames();
// Registers the edition's packs with the resource translator. Once per process, after the
// translator's class is chosen and before the translator is first used: a translator made
// earlier sees them only after Update().
void RegisterCurrencyLanguagePacks();
