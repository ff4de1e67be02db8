#pragma once
// A window for benchmarks of the desktop: a child of a given class with the base's layout and
// nothing of its own.
#include "Core/Desktop/zoBaseChildFrame.h"

namespace bench_desk {

// A window of `clazz` and nothing else (`clazz` must outlive it).
class TLightChild : public TBaseChild {
 public:
  TLightChild(TMDIManager& manager, const TBaseChildClass& clazz)
      : TBaseChild(manager), fClass(clazz) {}
  const TBaseChildClass& Class() const override { return fClass; }

 private:
  const TBaseChildClass& fClass;
};

} // namespace bench_desk
