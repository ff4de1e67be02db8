#pragma once
// The table stream: a table's records, and optionally a description of its structure, as
// bytes that a table of the same structure reads back. The session's caches hold tables in
// this form.
//
// Layout (numbers little-endian): int version 16; int flags (bit 0: structure follows);
// [str name, int tag, byte options & 13, int record size, int column count, per column int
// type, str name, int data size, int length]; int record count; per record int decimals,
// byte flags (never rfSwapped), [int stored length L under mtoStripNulls], L bytes of the
// record buffer, then the memo, virtual-key and custom-data sections. An "int" is a tag byte
// (2, 3 or 4) and a signed 8, 16 or 32-bit value, the smallest that holds it; a "str" is tag
// 20, a 32-bit byte count and UTF-8, or tag 18, a 32-bit unit count and UTF-16LE.
//
// Memo strings are the pooled-string columns: their cells hold references, so the buffer
// bytes carry zeros there and the memo section the text (a raw 32-bit length and the bytes).
// Reference, pointer and custom slots are never taken from a stream: they are zeroed when
// written and when read, and rebuilt from the memo, virtual-key and custom sections. The
// reader checks every length and every string's character count against the table's layout
// and the bytes that remain; under mtoStripNulls the columns beyond a record's stored length
// are null.

#include "Platform/Rtl/Variant.h"

#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;
class TRvsRecord;
class TRvsTable;

// Shows progress: started with a text, a total count and a mode (the engine passes 2),
// stepped by one, finished.
class IProgressIndicator {
 public:
  virtual ~IProgressIndicator() = default;
  virtual void Start(const QString& text, int total, int mode) = 0;
  virtual void Step() = 0;
  virtual void Finish() = 0;
};

// The stream form of a dtCustom column's values: what its custom data does to save a value
// and read one back. LoadValue reads from `data` at `position`, advances it, and raises
// StreamReadError when the bytes do not hold a value.
class IRvsCustomDataStream : public virtual IInterface {
 public:
  virtual void SaveValue(IInterface* value, QByteArray& out) = 0;
  virtual InterfacePtr<IInterface> LoadValue(const QByteArray& data, int& position) = 0;
};

using TRvsFilterRecordEvent = std::function<void(TRvsTable* sender, TRvsRecord* row, bool& accept)>;

// With `filter`, only the records it accepts are written (it is asked once per record).
void SaveTableToStream(TRvsTable* table, QIODevice& stream, bool saveStructure,
                       IProgressIndicator* progress, const TRvsFilterRecordEvent& filter = nullptr);
void LoadTableFromStream(TRvsTable* table, QIODevice& stream, const TRvsFilterRecordEvent& filter,
                         IProgressIndicator* progress);
