/*
 * Forwards image drawing from a canvas to the image list itself and keeps the shared list in a
 * function-local static created on first use.
 */
#include "Platform/Rtl/Canvas.h"

namespace {
InterfacePtr<IImageList>& sharedImages() {
  static InterfacePtr<IImageList> images;
  return images;
}
} // namespace

void ICanvas::DrawImage(const IImageList& images, int index, const TRect& rect, double opacity) {
  images.Draw(*this, index, rect, opacity);
}

const InterfacePtr<IImageList>& SharedImageList() {
  return sharedImages();
}

void SetSharedImageList(const InterfacePtr<IImageList>& images) {
  sharedImages() = images;
}
