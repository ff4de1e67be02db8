/*
 * Keeps the stream in one heap block and tracks size and position apart from capacity. Write and
 * SetSize grow the block through SetCapacity, which copies the old contents into a new allocation.
 * Larger blocks grow in larger steps, so bulk writing reallocates less often.
 */
#include "libraries/Rvs/Source/Data/RvsStreams.h"

#include <algorithm>
#include <cstring>

// Below 2^18 the step is 2^15; a capacity of 2^18 makes one pass and gives 2^16.
int64_t TFastMemoryStream::Granularity(int64_t capacity) {
  int k = 15;
  for (int64_t rest = capacity >> 18; rest > 0 && k < 20; rest >>= 1)
    ++k;
  return int64_t(1) << k;
}

void TFastMemoryStream::SetCapacity(int64_t value) {
  if (value <= 0) {
    fMemory.reset();
    fCapacity = 0;
    fSize = 0;
    fPosition = 0;
    return;
  }
  // The step follows the current capacity, not the requested one: an empty stream asked for 40000
  // bytes gets 65536.
  const int64_t step = Granularity(fCapacity);
  const int64_t rounded = (value + step - 1) / step * step;
  if (rounded == fCapacity)
    return;
  auto memory = std::make_unique<uint8_t[]>(size_t(rounded));
  const int64_t kept = std::min(fSize, rounded);
  if (kept > 0)
    std::memcpy(memory.get(), fMemory.get(), size_t(kept));
  fMemory = std::move(memory);
  fCapacity = rounded;
  fSize = kept;
  ++fReallocations;
}

void TFastMemoryStream::SetSize(int64_t value) {
  value = std::max<int64_t>(value, 0);
  if (value > fCapacity)
    SetCapacity(value);
  fSize = value;
  fPosition = std::min(fPosition, fSize);
}

void TFastMemoryStream::Clear() {
  SetCapacity(0);
}

int64_t TFastMemoryStream::Read(void* buffer, int64_t count) {
  // Seek may leave the position past the end; the clamp then yields 0 bytes.
  const int64_t available = std::clamp<int64_t>(fSize - fPosition, 0, std::max<int64_t>(count, 0));
  if (available > 0)
    std::memcpy(buffer, fMemory.get() + fPosition, size_t(available));
  fPosition += available;
  return available;
}

int64_t TFastMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0)
    return 0;
  const int64_t end = fPosition + count;
  if (end > fCapacity)
    SetCapacity(end);
  std::memcpy(fMemory.get() + fPosition, buffer, size_t(count));
  fPosition = end;
  fSize = std::max(fSize, end);
  return count;
}

int64_t TFastMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? fPosition : fSize;
  const int64_t target = base + offset;
  if (target >= 0)
    fPosition = target;
  return fPosition;
}
