#pragma once
// The sheet icons the sheets take their images from: the standard icons first; when there
// are additional page images, the list is padded to 100 with the window's image 131 and the
// additional images follow, so that they always start at index 100 (the numbering of
// TSheetImageMap, zoBaseMainFormPolicy.h). Images that sheets add during a session go again
// when it closes.

class TImageList;

// Pads and appends as above; returns the resulting count of `sheetIcons`. EAssertionFailed
// when `sheetIcons` holds more than 100 images; EInvalidImage when padding is needed and
// `images` has no image 131.
int AppendPageImages(TImageList& sheetIcons, const TImageList& images,
                     const TImageList& additional);
// Deletes images from the end of `sheetIcons` while it holds more than `total`.
void TrimPageImages(TImageList& sheetIcons, int total);
