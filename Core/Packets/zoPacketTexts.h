#pragma once
// The keyed texts of the packets (section "Consts"), with their English defaults; they are
// registered on first use.

#include <QString>

// The text of `key`, translated when the language pack has it.
QString PacketText(const char* key);
