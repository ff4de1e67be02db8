#include "libraries/TarvoDraw/Source/BufferCanvas.h"

#include "Platform/Rtl/Exception.h"

const char* const kBufferCanvasUnsupported = "Wait implemention for platform";

namespace {

[[noreturn]] void RaiseUnsupported() {
  throw EAssertionFailed(QString::fromLatin1(kBufferCanvasUnsupported));
}

} // namespace

// The base keeps the painter only to hand it on; a null one is never drawn through, since
// construction does not complete.
TBufferCanvas::TBufferCanvas(int32_t width, int32_t height)
    : TVYCanvasQt(nullptr, TRect{0, 0, width, height}, false), fWidth(width), fHeight(height) {
  RaiseUnsupported();
}

TBufferCanvas::~TBufferCanvas() = default;

TBufferKeeper::~TBufferKeeper() = default;

TBufferCanvas* TBufferKeeper::Acquire(int32_t width, int32_t height) {
  if (fBuffer && (fBuffer->Width() < width || fBuffer->Height() < height))
    fBuffer.reset();
  if (!fBuffer)
    fBuffer = std::make_unique<TBufferCanvas>(width, height);
  RaiseUnsupported();
}
