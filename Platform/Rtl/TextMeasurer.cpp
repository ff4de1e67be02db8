/*
 * Keeps the one installed text measurer in a function-local static and builds a multi-line extent
 * from its single-line width and line height; SetTextMeasurer has to install a measurer before
 * TextMeasurer is called, which raises otherwise.
 */
#include "Platform/Rtl/TextMeasurer.h"

#include "Platform/Rtl/Exception.h"

#include <QList>
#include <QStringView>
#include <algorithm>

namespace {

std::unique_ptr<ITextMeasurer>& Installed() {
  static std::unique_ptr<ITextMeasurer> measurer;
  return measurer;
}

} // namespace

TSize ITextMeasurer::TextExtent(const QString& text) const {
  int width = 0;
  int lines = 0;
  for (const QStringView line : QStringView(text).split(u'\n')) {
    width = std::max(width, TextWidth(line.toString()));
    ++lines;
  }
  return {width, std::max(lines, 1) * LineHeight()};
}

ITextMeasurer& TextMeasurer() {
  ITextMeasurer* measurer = Installed().get();
  check(measurer != nullptr, "No text measurer is installed");
  return *measurer;
}

std::unique_ptr<ITextMeasurer> SetTextMeasurer(std::unique_ptr<ITextMeasurer> measurer) {
  // The caller receives the former measurer and can put it back later.
  std::unique_ptr<ITextMeasurer> previous = std::move(Installed());
  Installed() = std::move(measurer);
  return previous;
}
