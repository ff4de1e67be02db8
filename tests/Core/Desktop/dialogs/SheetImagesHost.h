#pragma once
// A fake desktop host that also serves the sheet icons, numbered as they stand in its list.

#include "Core/Desktop/zoMDILayerEditDialog.h"
#include "Platform/Ui/ImageList.h"
#include "tests/Core/Desktop/MDIFixture.h"

namespace tt_test {

class TSheetImagesHost : public TFakeHost, public ILayerEditHost {
 public:
  TImageList& GetSheetImages() override { return Images; }
  int PageImagesCount() override { return Images.Count(); }
  int IndexToIcon(int index) override { return index; }
  int IconToIndex(int icon) override { return icon; }
  TImageList Images;
};

} // namespace tt_test
