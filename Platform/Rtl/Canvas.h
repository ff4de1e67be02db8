#pragma once
// ICanvas: what cell renderers and window models draw through, in the geometry of
// Geometry.h; IImageList: a list of equally sized images drawn onto a canvas. Both are
// declared on QtCore so that the code that decides what to draw runs and is tested headless;
// the QPainter implementation lives with the cell renderers, and image lists with the
// window layers.

#include "Platform/Rtl/Geometry.h"
#include "Platform/Rtl/Variant.h"

#include <QString>
#include <cstdint>

// A colour as 0xAARRGGBB. 0 (transparent black) means "not set": a cell whose colour is
// unset takes the grid's own.
using TArgbColor = uint32_t;
inline constexpr TArgbColor kNoColor = 0;

constexpr int ArgbAlpha(TArgbColor color) {
  return int(color >> 24);
}
constexpr int ArgbRed(TArgbColor color) {
  return int((color >> 16) & 0xFF);
}
constexpr int ArgbGreen(TArgbColor color) {
  return int((color >> 8) & 0xFF);
}
constexpr int ArgbBlue(TArgbColor color) {
  return int(color & 0xFF);
}
// Channels are taken modulo 256.
constexpr TArgbColor MakeArgb(int alpha, int red, int green, int blue) {
  return (TArgbColor(alpha & 0xFF) << 24) | (TArgbColor(red & 0xFF) << 16) |
         (TArgbColor(green & 0xFF) << 8) | TArgbColor(blue & 0xFF);
}

enum TTextAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

class IImageList;

class ICanvas {
 public:
  ICanvas() = default;
  virtual ~ICanvas() = default;
  ICanvas(const ICanvas&) = delete;
  ICanvas& operator=(const ICanvas&) = delete;

  // The background and text colours of what is being drawn. The grid sets them before it
  // asks a renderer, a renderer may change them, and the grid paints the cell with what
  // they hold afterwards.
  TArgbColor BrushColor() const { return fBrushColor; }
  void SetBrushColor(TArgbColor color) { fBrushColor = color; }
  TArgbColor FontColor() const { return fFontColor; }
  void SetFontColor(TArgbColor color) { fFontColor = color; }
  // Text in a bold face of the current font; the grid clears it for every cell, as it sets
  // the colours.
  bool FontBold() const { return fFontBold; }
  void SetFontBold(bool bold) { fFontBold = bold; }
  // Text in the current font made this many points larger (smaller when negative); the
  // grid clears it for every cell, as it clears the bold face.
  int FontGrowth() const { return fFontGrowth; }
  void SetFontGrowth(int points) { fFontGrowth = points; }

  // Fills the rectangle with `color`, or with the brush colour when it is kNoColor;
  // nothing when both are unset.
  virtual void FillRect(const TRect& rect, TArgbColor color = kNoColor) = 0;
  // A one-pixel line with both end points drawn, in `color` or else the font colour.
  virtual void Line(TPoint from, TPoint to, TArgbColor color = kNoColor) = 0;
  // One line of text in the font colour, vertically centred in `rect` and clipped to it.
  virtual void TextOut(const TRect& rect, const QString& text,
                       TTextAlignment alignment = taLeftJustify) = 0;
  // The width and height in pixels that TextOut takes for the text.
  virtual TSize TextExtent(const QString& text) = 0;
  int TextWidth(const QString& text) { return TextExtent(text).Width; }
  // Image `index` of the list into `rect` at an opacity from 0 to 1. The list draws it
  // (IImageList::Draw); a canvas that records or redirects drawing overrides this.
  virtual void DrawImage(const IImageList& images, int index, const TRect& rect,
                         double opacity = 1.0);

 private:
  TArgbColor fBrushColor = kNoColor;
  TArgbColor fFontColor = kNoColor;
  bool fFontBold = false;
  int fFontGrowth = 0;
};

class IImageList : public virtual IInterface {
 public:
  virtual int Count() const = 0;
  // The size of the first image; {0, 0} when the list is empty.
  virtual TSize ImageSize() const = 0;
  // Draws image `index` into `rect` of the canvas at an opacity from 0 to 1; an index out
  // of range, or a canvas the list cannot draw on, draws nothing.
  virtual void Draw(ICanvas& canvas, int index, const TRect& rect, double opacity) const = 0;
};

// The application's shared image list, set once at start-up (null until then, and in
// headless runs that draw no images). The application sets it back to null before its
// application object goes, since the list's images belong to the window layers.
const InterfacePtr<IImageList>& SharedImageList();
void SetSharedImageList(const InterfacePtr<IImageList>& images);
