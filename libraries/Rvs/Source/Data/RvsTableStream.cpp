#include "libraries/Rvs/Source/Data/RvsTableStream.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsErrors.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QFile>
#include <QIODevice>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kVersion = 16;
constexpr int kBufferSize = 65536;
constexpr uint8_t kStoredOptions = 13; // mtoSkipPKCheck, mtoStaticData, mtoStripNulls
constexpr uint8_t kTagInt8 = 2;
constexpr uint8_t kTagInt16 = 3;
constexpr uint8_t kTagInt32 = 4;
constexpr uint8_t kTagUtf16 = 18;
constexpr uint8_t kTagUtf8 = 20;

[[noreturn]] void ReadError() {
  RvsError("StreamReadError");
}

class TWriter {
 public:
  explicit TWriter(QIODevice& stream) : fStream(stream) { fBuffer.reserve(kBufferSize); }

  void Bytes(const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    if (fBuffer.size() + size > size_t(kBufferSize))
      Flush();
    if (size >= size_t(kBufferSize)) {
      Put(bytes, size);
      return;
    }
    fBuffer.insert(fBuffer.end(), bytes, bytes + size);
  }
  void Byte(uint8_t value) { Bytes(&value, 1); }
  void U32(uint32_t value) {
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    Bytes(bytes, 4);
  }
  void Int(int32_t value) {
    if (value >= -128 && value <= 127) {
      const uint8_t bytes[2] = {kTagInt8, uint8_t(int8_t(value))};
      Bytes(bytes, 2);
    } else if (value >= -32768 && value <= 32767) {
      const uint16_t v = uint16_t(int16_t(value));
      const uint8_t bytes[3] = {kTagInt16, uint8_t(v), uint8_t(v >> 8)};
      Bytes(bytes, 3);
    } else {
      Byte(kTagInt32);
      U32(uint32_t(value));
    }
  }
  void Str(const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    Byte(kTagUtf8);
    U32(uint32_t(utf8.size()));
    Bytes(utf8.constData(), size_t(utf8.size()));
  }
  void Flush() {
    if (!fBuffer.empty())
      Put(fBuffer.data(), fBuffer.size());
    fBuffer.clear();
  }

 private:
  void Put(const char* data, size_t size) {
    if (fStream.write(data, qint64(size)) != qint64(size))
      RvsError("Cannot write data to stream");
  }
  QIODevice& fStream;
  std::vector<char> fBuffer;
};

// Reads through a 64 KB buffer; running out of bytes is a stream read error.
class TReader {
 public:
  explicit TReader(QIODevice& stream) : fStream(stream), fBuffer(kBufferSize) {}

  void Bytes(void* data, size_t size) {
    auto* out = static_cast<char*>(data);
    while (size > 0) {
      if (fPosition == fLength)
        Fill();
      const size_t chunk = std::min(size, fLength - fPosition);
      std::memcpy(out, fBuffer.data() + fPosition, chunk);
      fPosition += chunk;
      out += chunk;
      size -= chunk;
    }
  }
  // A block of `size` bytes, read in steps so that a damaged length cannot make it allocate
  // more than the stream holds.
  QByteArray Block(uint32_t size) {
    QByteArray result;
    while (uint32_t(result.size()) < size) {
      const qsizetype chunk =
          qsizetype(std::min<uint32_t>(size - uint32_t(result.size()), kBufferSize));
      const qsizetype at = result.size();
      result.resize(at + chunk);
      Bytes(result.data() + at, size_t(chunk));
    }
    return result;
  }
  uint8_t Byte() {
    uint8_t value;
    Bytes(&value, 1);
    return value;
  }
  uint32_t U32() {
    uint8_t b[4];
    Bytes(b, 4);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  }
  int32_t Int() {
    switch (Byte()) {
    case kTagInt8:
      return int8_t(Byte());
    case kTagInt16: {
      uint8_t b[2];
      Bytes(b, 2);
      return int16_t(uint16_t(b[0] | b[1] << 8));
    }
    case kTagInt32:
      return int32_t(U32());
    default:
      ReadError();
    }
  }
  QString Str() {
    switch (Byte()) {
    case kTagUtf8: {
      const QByteArray bytes = Block(U32());
      return QString::fromUtf8(bytes);
    }
    case kTagUtf16: {
      const uint32_t units = U32();
      if (units > 0x7FFFFFFFu / 2)
        ReadError();
      const QByteArray bytes = Block(units * 2);
      QString text(qsizetype(units), Qt::Uninitialized);
      std::memcpy(text.data(), bytes.constData(), size_t(bytes.size()));
      return text;
    }
    default:
      ReadError();
    }
  }

 private:
  void Fill() {
    const qint64 got = fStream.read(fBuffer.data(), qint64(fBuffer.size()));
    if (got <= 0)
      ReadError();
    fLength = size_t(got);
    fPosition = 0;
  }
  QIODevice& fStream;
  std::vector<char> fBuffer;
  size_t fLength = 0;
  size_t fPosition = 0;
};

bool IsMemo(const TRvsColumn* column) {
  return column->DataType() == dtPooledString;
}
bool IsVirtualKey(const TRvsColumn* column) {
  return column->Occurences().Contains(coVirtualKey);
}
bool IsLink(const TRvsColumn* column) {
  return column->IsReference() || IsVirtualKey(column);
}
bool Stored(const TRvsColumn* column) {
  return column->ActualSize() > 0 && column->DataOffset() >= 0;
}

IRvsCustomDataStream* StreamHandler(const TRvsColumn* column) {
  if (column->DataType() != dtCustom || !column->CustomData())
    return nullptr;
  return dynamic_cast<IRvsCustomDataStream*>(column->CustomData().get());
}

// The columns of each section, in column order (which is the order of their offsets).
struct TSections {
  std::vector<TRvsColumn*> stored;  // every column with a cell
  std::vector<TRvsColumn*> cells;   // cells that hold references or links
  std::vector<TRvsColumn*> counted; // inline strings: a 2-byte character count, then the text
  std::vector<TRvsColumn*> memos;
  std::vector<TRvsColumn*> keys;
  std::vector<TRvsColumn*> customs;
  bool hasMemo = false;
  bool hasCustom = false;

  explicit TSections(TRvsTable* table) {
    const TRvsTableColumnList* columns = table->Columns();
    for (int i = 0; i < columns->Count(); ++i) {
      TRvsColumn* column = columns->Items(i);
      if (!Stored(column))
        continue;
      stored.push_back(column);
      if (IsReferenceType(column->DataType()) || IsLink(column))
        cells.push_back(column);
      else if (column->DataType() == dtString || column->DataType() == dtWideString)
        counted.push_back(column);
      if (IsMemo(column)) {
        hasMemo = true;
        if (!IsLink(column))
          memos.push_back(column);
      }
      if (IsVirtualKey(column))
        keys.push_back(column);
      if (column->DataType() == dtCustom && column->CustomData()) {
        hasCustom = true;
        customs.push_back(column);
      }
    }
  }
};

int StoredLength(TRvsTable* table, const uint8_t* buffer) {
  const TRvsTableColumnList* columns = table->Columns();
  int length = columns->RecordSize();
  if (!table->Options().Contains(mtoStripNulls))
    return length;
  for (int i = columns->Count() - 1; i >= 0; --i) {
    const TRvsColumn* column = columns->Items(i);
    if (!Stored(column))
      continue;
    if (!column->AllowNull() || column->DelayedCalc() || CellHasValue(buffer, column))
      break;
    length = column->DataOffset();
  }
  return length;
}

void ZeroSlots(uint8_t* buffer, int length, const TSections& sections, bool clearFlags) {
  for (TRvsColumn* column : sections.cells) {
    if (column->DataOffset() >= length)
      break;
    std::memset(buffer + column->DataOffset(), 0,
                size_t(std::min(column->ActualSize(), length - column->DataOffset())));
    if (clearFlags)
      SetCellHasValue(buffer, column, false);
  }
}

// The first `length` bytes of a record image as read from a stream, made safe to become a
// record buffer: no cell of a reference or a link keeps a byte of the stream (their values
// come from the sections after the buffer, and `restore` receives the cells the stream marks
// as holding one), a column that starts at `length` or beyond is null, and every inline
// string's count lies within its column. Bytes beyond `length` are not looked at: the
// record's buffer is zero there.
void CheckImage(uint8_t* image, int length, const TSections& sections,
                std::vector<TRvsColumn*>& restore) {
  restore.clear();
  for (TRvsColumn* column : sections.cells) {
    if (column->DataOffset() >= length)
      break;
    if (CellHasValue(image, column))
      restore.push_back(column);
  }
  ZeroSlots(image, length, sections, true);
  for (auto column = sections.stored.rbegin();
       column != sections.stored.rend() && (*column)->DataOffset() >= length; ++column)
    SetCellHasValue(image, *column, false);
  for (TRvsColumn* column : sections.counted) {
    const int offset = column->DataOffset();
    if (offset >= length)
      break;
    // A count that the stored length cuts short has a zero high byte.
    uint16_t count = image[offset];
    if (length - offset >= 2)
      count = LoadCell<uint16_t>(image, size_t(offset));
    if (count > column->Length())
      ReadError();
  }
}

// The 32-bit length of a memo text or of the custom-data part; one that a record value
// cannot hold is refused before anything is read for it.
uint32_t SectionLength(TReader& in) {
  const uint32_t length = in.U32();
  if (length > uint32_t(INT32_MAX))
    ReadError();
  return length;
}

} // namespace

void SaveTableToStream(TRvsTable* table, QIODevice& stream, bool saveStructure,
                       IProgressIndicator* progress, const TRvsFilterRecordEvent& filter) {
  TWriter out(stream);
  const TRvsTableColumnList* columns = table->Columns();
  out.Int(kVersion);
  out.Int(saveStructure ? 1 : 0);
  if (saveStructure) {
    out.Str(table->Name());
    out.Int(table->Tag());
    out.Byte(table->Options().ToBits() & kStoredOptions);
    out.Int(columns->RecordSize());
    out.Int(columns->Count());
    for (int i = 0; i < columns->Count(); ++i) {
      const TRvsColumn* column = columns->Items(i);
      out.Int(column->DataType());
      out.Str(column->Name());
      out.Int(column->DataSize());
      out.Int(column->Length());
    }
  }
  const TSections sections(table);
  TRvsTableRecordList* records = table->Records();
  // The filter's answers, taken before the count is written.
  std::vector<TRvsRecord*> accepted;
  if (filter) {
    auto all = records->GetRecordEnumerator(ledForward);
    while (all->MoveNext()) {
      auto* row = static_cast<TRvsRecord*>(all->Current());
      bool accept = true;
      filter(table, row, accept);
      if (accept)
        accepted.push_back(row);
    }
  }
  const int count = filter ? int(accepted.size()) : records->Count();
  out.Int(count);
  if (progress)
    progress->Start(table->Caption().isEmpty() ? table->Name() : table->Caption(), count, 2);
  const int recordSize = columns->RecordSize();
  // One scratch image of a record, allocated once per save.
  std::vector<uint8_t> image(size_t(std::max(recordSize, 1)));
  const std::vector<uint8_t> empty(image.size(), 0);
  auto rows = records->GetRecordEnumerator(ledForward);
  size_t next = 0;
  while (filter ? next < accepted.size() : rows->MoveNext()) {
    auto* row = filter ? accepted[next++] : static_cast<TRvsRecord*>(rows->Current());
    // A record being edited is saved with its committed values; a record without a buffer
    // has every column null.
    const uint8_t* buffer = row->Original() ? row->Original() : empty.data();
    out.Int(row->Decimals());
    TRvsRecordFlags flags = row->RowFlags();
    flags.Exclude(rfSwapped);
    out.Byte(flags.ToBits());
    const int length = StoredLength(table, buffer);
    if (table->Options().Contains(mtoStripNulls))
      out.Int(length);
    std::memcpy(image.data(), buffer, size_t(length));
    ZeroSlots(image.data(), length, sections, false);
    // A virtual key whose link is broken yields no value: it is stored as null, so that the
    // reader expects no entry for it.
    for (TRvsColumn* column : sections.keys) {
      if (column->DataOffset() >= length)
        break;
      const void* data;
      int size;
      if (CellHasValue(image.data(), column) && !row->GetDataP(column, data, size))
        SetCellHasValue(image.data(), column, false);
    }
    out.Bytes(image.data(), size_t(length));
    if (sections.hasMemo) {
      for (TRvsColumn* column : sections.memos) {
        if (column->DataOffset() >= length)
          break;
        const void* data;
        int size;
        if (row->GetDataP(column, data, size)) {
          out.U32(uint32_t(size));
          out.Bytes(data, size_t(size));
        } else {
          out.U32(0);
        }
      }
    }
    for (TRvsColumn* column : sections.keys) {
      if (column->DataOffset() >= length)
        break;
      const void* data;
      int size;
      if (!row->GetDataP(column, data, size))
        continue;
      if (IsMemo(column)) {
        out.U32(uint32_t(size));
        out.Bytes(data, size_t(size));
      } else {
        std::vector<uint8_t> value(size_t(column->DataSize()), 0);
        const size_t bytes =
            size_t(std::max(size, 0)) * (column->DataType() == dtWideString ? 2 : 1);
        std::memcpy(value.data(), data, std::min(value.size(), bytes));
        out.Bytes(value.data(), value.size());
      }
    }
    if (sections.hasCustom) {
      QByteArray custom;
      for (TRvsColumn* column : sections.customs) {
        if (column->DataOffset() >= length)
          break;
        IRvsCustomDataStream* handler = StreamHandler(column);
        const void* data;
        int size;
        if (!handler || !row->GetDataP(column, data, size))
          continue;
        handler->SaveValue(LoadCell<IInterface*>(data), custom);
      }
      out.U32(uint32_t(custom.size()));
      out.Bytes(custom.constData(), size_t(custom.size()));
    }
    if (progress)
      progress->Step();
  }
  out.Flush();
  if (progress)
    progress->Finish();
}

namespace {
void ReadRecords(TRvsTable* table, TReader& in, const TSections& sections,
                 const TRvsFilterRecordEvent& filter, IProgressIndicator* progress);
} // namespace

void LoadTableFromStream(TRvsTable* table, QIODevice& stream, const TRvsFilterRecordEvent& filter,
                         IProgressIndicator* progress) {
  TReader in(stream);
  const TRvsTableColumnList* columns = table->Columns();
  if (in.Int() != kVersion)
    ReadError();
  const int32_t flags = in.Int();
  if (flags & 1) {
    if (in.Str() != table->Name() || in.Int() != table->Tag() ||
        in.Byte() != (table->Options().ToBits() & kStoredOptions) ||
        in.Int() != columns->RecordSize() || in.Int() != columns->Count())
      ReadError();
    for (int i = 0; i < columns->Count(); ++i) {
      const TRvsColumn* column = columns->Items(i);
      if (in.Int() != column->DataType() || in.Str() != column->Name() ||
          in.Int() != column->DataSize() || in.Int() != column->Length())
        ReadError();
    }
  }
  const TSections sections(table);
  // The previous status comes back on every way out; ending the mass load rebuilds the
  // views, which can refuse what was read (duplicate keys) and raise.
  table->EnterStatus(mtsMassive);
  try {
    ReadRecords(table, in, sections, filter, progress);
  } catch (...) {
    try {
      table->LeaveStatus();
    } catch (...) {
    }
    throw;
  }
  table->LeaveStatus();
}

namespace {

void ReadRecords(TRvsTable* table, TReader& in, const TSections& sections,
                 const TRvsFilterRecordEvent& filter, IProgressIndicator* progress) {
  const TRvsTableColumnList* columns = table->Columns();
  const int recordSize = columns->RecordSize();
  const bool strip = table->Options().Contains(mtoStripNulls);
  const int32_t count = in.Int();
  if (count < 0)
    ReadError();
  if (progress)
    progress->Start(table->Caption().isEmpty() ? table->Name() : table->Caption(), count, 2);
  // Each record is read into this image first: the record made from it never holds a byte of
  // the stream where it keeps a pointer, even when the stream ends or is refused midway.
  std::vector<uint8_t> image(size_t(std::max(recordSize, 1)));
  std::vector<TRvsColumn*> restore;
  auto hadValue = [&](TRvsColumn* column) {
    return std::find(restore.begin(), restore.end(), column) != restore.end();
  };
  for (int32_t r = 0; r < count; ++r) {
    const int32_t decimals = in.Int();
    if (decimals < -128 || decimals > 127)
      ReadError();
    const uint8_t rowFlags = in.Byte();
    const int32_t length = strip ? in.Int() : recordSize;
    if (length < columns->NullBytes() || length > recordSize)
      ReadError();
    in.Bytes(image.data(), size_t(length));
    CheckImage(image.data(), length, sections, restore);
    std::unique_ptr<TRvsRecord> row = table->NewRow(false);
    // A fresh record's buffer is zero-filled: the tail beyond the stored length reads null.
    uint8_t* buffer = row->Original();
    if (!buffer)
      ReadError();
    std::memcpy(buffer, image.data(), size_t(length));
    if (sections.hasMemo) {
      for (TRvsColumn* column : sections.memos) {
        if (column->DataOffset() >= length)
          break;
        const QByteArray text = in.Block(SectionLength(in));
        if (hadValue(column))
          row->SetDataP(column, text.constData(), int(text.size()));
      }
    }
    for (TRvsColumn* column : sections.keys) {
      if (column->DataOffset() >= length)
        break;
      if (!hadValue(column))
        continue;
      if (IsMemo(column)) {
        const QByteArray text = in.Block(SectionLength(in));
        row->SetDataP(column, text.constData(), int(text.size()));
        continue;
      }
      const QByteArray value = in.Block(uint32_t(column->DataSize()));
      // A key's value is looked up in its master table as a variant; the stored bytes of a
      // custom column would make a pointer, so such a key stays null.
      if (column->DataType() == dtCustom)
        continue;
      int size = int(value.size());
      if (IsStringType(column->DataType())) {
        // The characters of a key stand zero-padded in the stored area.
        const int offset = 0;
        const int unit = column->DataType() == dtWideString ? 2 : 1;
        size = 0;
        while (size < column->Length() && offset + (size + 1) * unit <= value.size() &&
               (value[offset + size * unit] != 0 ||
                (unit == 2 && value[offset + size * unit + 1] != 0)))
          ++size;
        row->SetDataP(column, value.constData() + offset, size);
        continue;
      }
      row->SetDataP(column, value.constData(), size);
    }
    if (sections.hasCustom) {
      const QByteArray custom = in.Block(SectionLength(in));
      int position = 0;
      for (TRvsColumn* column : sections.customs) {
        if (column->DataOffset() >= length)
          break;
        IRvsCustomDataStream* handler = StreamHandler(column);
        if (!handler || !hadValue(column))
          continue;
        InterfacePtr<IInterface> value = handler->LoadValue(custom, position);
        if (position < 0 || position > custom.size())
          ReadError();
        IInterface* object = value.get();
        // the cell holds the interface pointer itself
        row->SetDataP(column, &object, int(sizeof(object))); // NOLINT(bugprone-sizeof-expression)
      }
      if (position != custom.size())
        ReadError();
    }
    row->SetDecimals(int8_t(decimals));
    // Only the highlight flag is ever stored.
    TRvsRecordFlags recordFlags;
    recordFlags.Set(rfHighlight, TRvsRecordFlags::FromBits(rowFlags).Contains(rfHighlight));
    row->SetRowFlags(recordFlags);
    bool accept = true;
    if (filter)
      filter(table, row.get(), accept);
    if (accept) {
      table->Records()->Add(row.get());
      static_cast<void>(row.release()); // the record list owns it now
    }
    if (progress)
      progress->Step();
  }
  if (progress)
    progress->Finish();
}

} // namespace

// ----- TRvsTable's stream operations --------------------------------------------------------

void TRvsTable::SaveToStream(QIODevice& stream, bool saveStructure, IProgressIndicator* progress) {
  SaveTableToStream(this, stream, saveStructure, progress);
}

void TRvsTable::LoadFromStream(QIODevice& stream, const TRvsFilterRecordEvent& filter,
                               IProgressIndicator* progress) {
  LoadTableFromStream(this, stream, filter, progress);
}

void TRvsTable::SaveToFile(const QString& fileName, bool saveStructure) {
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    RvsError("Cannot write data to stream");
  SaveToStream(file, saveStructure);
}

void TRvsTable::LoadFromFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    RvsError("StreamReadError");
  LoadFromStream(file);
}
