#pragma once
// An off-screen drawing surface and the keeper that reuses one. This platform has no such
// surface: every attempt to make or reuse one raises EAssertionFailed "Wait implemention for
// platform", which callers catch and go on without it. The classes exist so that drawing
// code can name them.

#include "libraries/TarvoDraw/Source/vyCanvasQt.h"

#include <cstdint>
#include <memory>

// The message every attempt to make or reuse a buffer raises.
extern const char* const kBufferCanvasUnsupported;

class TBufferCanvas : public TVYCanvasQt {
 public:
  // Stores the size, then raises: no canvas is ever constructed.
  TBufferCanvas(int32_t width, int32_t height);
  // Never raises: an exception leaving a destructor would end the program, and since the
  // constructor always raises, no constructed canvas can exist to be destroyed anyway.
  ~TBufferCanvas() override;

  int32_t Width() const { return fWidth; }
  int32_t Height() const { return fHeight; }

 private:
  int32_t fWidth;
  int32_t fHeight;
};

class TBufferKeeper {
 public:
  TBufferKeeper() = default;
  ~TBufferKeeper();
  TBufferKeeper(const TBufferKeeper&) = delete;
  TBufferKeeper& operator=(const TBufferKeeper&) = delete;

  // A buffer of at least this size: a smaller one is freed, a missing one is made (which
  // raises), and reusing a large enough one raises as well.
  TBufferCanvas* Acquire(int32_t width, int32_t height);
  TBufferCanvas* Buffer() const { return fBuffer.get(); }

 private:
  std::unique_ptr<TBufferCanvas> fBuffer;
};
