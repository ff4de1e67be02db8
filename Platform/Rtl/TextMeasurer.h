#pragma once
// ITextMeasurer: the size that a text takes in the interface font, for models that lay out
// columns, captions and hints without a widget.

#include "Platform/Rtl/Geometry.h"

#include <QString>
#include <memory>

class ITextMeasurer {
 public:
  ITextMeasurer() = default;
  virtual ~ITextMeasurer() = default;
  ITextMeasurer(const ITextMeasurer&) = delete;
  ITextMeasurer& operator=(const ITextMeasurer&) = delete;

  // The advance of one line of text in pixels (no line breaks expected).
  virtual int TextWidth(const QString& text) const = 0;
  // The distance from one line's top to the next one's.
  virtual int LineHeight() const = 0;

  // The widest line by the line height times the number of lines; "\n" separates lines and
  // an empty text is one line of width 0.
  TSize TextExtent(const QString& text) const;
};

// The installed service; EAssertionFailed when none is.
ITextMeasurer& TextMeasurer();
std::unique_ptr<ITextMeasurer> SetTextMeasurer(std::unique_ptr<ITextMeasurer> measurer);
