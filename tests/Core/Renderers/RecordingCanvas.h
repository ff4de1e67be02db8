#pragma once
// Test doubles of the cell-renderer tests: a canvas that records what is drawn on it and a
// small image list of 16 x 16 images.

#include "Platform/Rtl/Canvas.h"

#include <QString>
#include <string>
#include <vector>

// Records every call as text: "image 6 2,0,18,16 1" (index, left, top, right, bottom,
// opacity), "fill ...", "line ...", "text ...". A text is 7 pixels a character wide and 14
// high.
class TRecordingCanvas : public ICanvas {
 public:
  std::vector<std::string> calls;

  static std::string RectText(const TRect& r) {
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) +
           "," + std::to_string(r.Bottom);
  }
  void FillRect(const TRect& rect, TArgbColor color) override {
    calls.push_back("fill " + RectText(rect) + " " + std::to_string(color));
  }
  void Line(TPoint from, TPoint to, TArgbColor color) override {
    calls.push_back("line " + std::to_string(from.X) + "," + std::to_string(from.Y) + " " +
                    std::to_string(to.X) + "," + std::to_string(to.Y) + " " +
                    std::to_string(color));
  }
  void TextOut(const TRect& rect, const QString& text, TTextAlignment) override {
    calls.push_back("text " + RectText(rect) + " " + text.toStdString());
  }
  TSize TextExtent(const QString& text) override { return {7 * int(text.size()), 14}; }
  void DrawImage(const IImageList&, int index, const TRect& rect, double opacity) override {
    calls.push_back("image " + std::to_string(index) + " " + RectText(rect) + " " +
                    std::to_string(int(opacity)));
  }
};

// Images of 16 x 16 pixels (or the size given); drawing goes through the canvas's
// DrawImage, which the recording canvas records.
class TFakeImageList : public IImageList {
 public:
  explicit TFakeImageList(int count = 30, TSize size = {16, 16}) : fCount(count), fSize(size) {}
  int Count() const override { return fCount; }
  TSize ImageSize() const override { return fCount > 0 ? fSize : TSize(); }
  void Draw(ICanvas&, int, const TRect&, double) const override {}

 private:
  int fCount;
  TSize fSize;
};

// Sets the shared image list for one test and takes it away afterwards.
class TSharedImages {
 public:
  explicit TSharedImages(const InterfacePtr<IImageList>& images) { SetSharedImageList(images); }
  ~TSharedImages() { SetSharedImageList(nullptr); }
  TSharedImages(const TSharedImages&) = delete;
  TSharedImages& operator=(const TSharedImages&) = delete;
};
