#pragma once
// The catalogue configuration of the interface model: field attributes, lookups, local
// tables and added columns, and the table store built from the configured model. The
// operations are members of the model's classes (zoTarvoIface.h); this header gives the
// helpers that the tests and the store code share.

#include "Core/Session/zoTarvoIface.h"

#include <QString>

// The column data type code of the data-table engine for a field type, size and decimals.
int RvsDataTypeOf(TKQFieldType type, int size, int decimals);
// The field type named by a catalogue's Type attribute ("Char", "Integer", ..., "IntPtr",
// "Price"); false for an unknown name.
bool FieldTypeOfName(const QString& name, TKQFieldType& type);
