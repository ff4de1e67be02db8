#include "libraries/Rvs/Source/Data/RvsStreams.h"

#include <algorithm>
#include <cstring>

int64_t TFastMemoryStream::Granularity(int64_t capacity) {
  int k = 15;
  for (int64_t rest = capacity >> 18; rest > 0 && k < 20; rest >>= 1)
    ++k;
  return int64_t(1) << k;
}

void TFastMemoryStream::SetCapacity(int64_t value) {
  if (value <= 0) {
    memory_.reset();
    capacity_ = 0;
    size_ = 0;
    position_ = 0;
    return;
  }
  const int64_t step = Granularity(capacity_);
  const int64_t rounded = (value + step - 1) / step * step;
  if (rounded == capacity_)
    return;
  auto memory = std::make_unique<uint8_t[]>(size_t(rounded));
  const int64_t kept = std::min(size_, rounded);
  if (kept > 0)
    std::memcpy(memory.get(), memory_.get(), size_t(kept));
  memory_ = std::move(memory);
  capacity_ = rounded;
  size_ = kept;
  ++reallocations_;
}

void TFastMemoryStream::SetSize(int64_t value) {
  value = std::max<int64_t>(value, 0);
  if (value > capacity_)
    SetCapacity(value);
  size_ = value;
  position_ = std::min(position_, size_);
}

void TFastMemoryStream::Clear() {
  SetCapacity(0);
}

int64_t TFastMemoryStream::Read(void* buffer, int64_t count) {
  const int64_t available = std::clamp<int64_t>(size_ - position_, 0, std::max<int64_t>(count, 0));
  if (available > 0)
    std::memcpy(buffer, memory_.get() + position_, size_t(available));
  position_ += available;
  return available;
}

int64_t TFastMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0)
    return 0;
  const int64_t end = position_ + count;
  if (end > capacity_)
    SetCapacity(end);
  std::memcpy(memory_.get() + position_, buffer, size_t(count));
  position_ = end;
  size_ = std::max(size_, end);
  return count;
}

int64_t TFastMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? position_ : size_;
  const int64_t target = base + offset;
  if (target >= 0)
    position_ = target;
  return position_;
}
