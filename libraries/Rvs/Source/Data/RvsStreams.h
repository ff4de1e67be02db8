#pragma once
// TFastMemoryStream: a memory stream whose capacity grows in large steps, for the table
// stream and other bulk writers of the engine.

#include <cstdint>
#include <memory>

class TFastMemoryStream {
 public:
  TFastMemoryStream() = default;
  TFastMemoryStream(const TFastMemoryStream&) = delete;
  TFastMemoryStream& operator=(const TFastMemoryStream&) = delete;

  enum TSeekOrigin { soBeginning, soCurrent, soEnd };

  // Bytes copied, fewer at the end of the data.
  int64_t Read(void* buffer, int64_t count);
  // Writes at the position, growing the size as needed; returns `count`.
  int64_t Write(const void* buffer, int64_t count);
  // The new position; a position before the start is refused (the position stays).
  int64_t Seek(int64_t offset, TSeekOrigin origin);

  int64_t Position() const { return fPosition; }
  void SetPosition(int64_t value) { Seek(value, soBeginning); }
  int64_t Size() const { return fSize; }
  // Keeps the position unless it lies beyond the new size.
  void SetSize(int64_t value);
  int64_t Capacity() const { return fCapacity; }
  // Rounded up to the growth granularity; 0 frees the memory.
  void SetCapacity(int64_t value);
  const uint8_t* Memory() const { return fMemory.get(); }
  uint8_t* Memory() { return fMemory.get(); }
  void Clear();

  // How many times the memory was allocated again.
  int Reallocations() const { return fReallocations; }

  // The step capacities are rounded up to for a stream now holding `capacity` bytes:
  // 2^(15 + the halvings of capacity / 2^18 down to zero), at most 2^20.
  static int64_t Granularity(int64_t capacity);

 private:
  std::unique_ptr<uint8_t[]> fMemory;
  int64_t fSize = 0;
  int64_t fPosition = 0;
  int64_t fCapacity = 0;
  int fReallocations = 0;
};
