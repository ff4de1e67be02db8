/*
 * Lengthens the sheets' icon list when there are additional images and cuts it back to a given
 * count; the count returned by the first step can serve as the limit for the second.
 */
#include "Core/MainForm/zoBaseMainFormPageImages.h"

#include "Core/MainForm/zoBaseMainFormPolicy.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Ui/ImageList.h"

namespace {

// The window's image that fills the places between the standard icons and the additional
// ones.
constexpr int kPaddingImage = 131;

} // namespace

int AppendPageImages(TImageList& sheetIcons, const TImageList& images,
                     const TImageList& additional) {
  check(sheetIcons.Count() <= TSheetImageMap::kPaddedImages,
        "The common image module holds more than 100 images");
  if (additional.Count() > 0) {
    while (sheetIcons.Count() < TSheetImageMap::kPaddedImages)
      sheetIcons.AddCopy(images, kPaddingImage);
    for (int i = 0; i < additional.Count(); ++i)
      sheetIcons.AddCopy(additional, i);
  }
  return sheetIcons.Count();
}

void TrimPageImages(TImageList& sheetIcons, int total) {
  // A negative total empties the list: the second condition stops the loop before index -1 would
  // be deleted.
  while (sheetIcons.Count() > total && sheetIcons.Count() > 0)
    sheetIcons.Delete(sheetIcons.Count() - 1);
}
