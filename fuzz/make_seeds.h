#pragma once
// The seed generator's writer, shared by its two units: the client library's headers and
// the terminal's cannot meet in one unit (both name date-time codes dtDate and dtTime).

#include <QByteArray>

#include <cstdint>
#include <string>

// Writes the selector byte and `bytes` as fuzz/corpus/<target>/<name>.
void Seed(const char* target, const char* name, uint8_t selector, const QByteArray& bytes);
void Seed(const char* target, const char* name, uint8_t selector, const std::string& bytes);

// The library's own forms: its snapshot blob, and `body` through its raw-deflate stream.
void SnapshotSeeds();
std::string LibraryRawDeflate(const std::string& body);

// The table cache's files (make_seeds_table_cache.cpp).
void TableCacheSeeds();
