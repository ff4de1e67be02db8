#pragma once
// Interface catalogues: XML documents carried in the program that add enumerations, local
// tables and columns to the server's structure. Catalogues are registered at start-up; the
// merged catalogue for one store is built anew on every store build.

#include "Platform/Rtl/Xml.h"

#include <QByteArray>
#include <QString>

#include <map>

class TTarvoIface;

// Registers a catalogue under `name`, read from the Qt resource `path` by the first merge that
// needs it and kept. No duplicate test is made and nothing is removed.
void RegisterConfigurationResource(const QString& name, const QString& path);
// Registers a catalogue whose XML text is held in memory.
void RegisterConfigurationBytes(const QString& name, const QByteArray& xml);
// Forgets every registration; for the start-up code of a test.
void ClearConfigurationResources();
// Registers the core catalogue "KQConfiguration00" compiled into this library.
void RegisterCoreConfiguration();

// The merged catalogue of every registration whose name begins with `name` (without case),
// in the order of their names; a later catalogue's element under a section of the root
// `rootName` replaces the earlier one of the same element name and `keyAttribute` whole.
// Raises EJxtError "%s resource not found" when none is registered.
TXmlDocument LoadConfiguration(const QString& name, const QString& rootName,
                               const QString& keyAttribute);

// An attribute value of a catalogue: a leading "$" makes the rest a key looked up in the
// section "config.xml" of the translator, with the key as its default.
QString CatalogueText(const QString& value);

// The dictionaries and enumerations of the catalogue section `root` applied to the model:
// `dictionaries` is replaced by the Dictionaries entries, then each EnumType of CreateEnums
// is added to the model's enumerations (one with Use "optional" is skipped when the name is
// known already).
void ApplyCatalogueEnums(const TXmlNode& root, TTarvoIface& iface,
                         std::map<QString, QString>& dictionaries);
