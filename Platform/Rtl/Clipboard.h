#pragma once
// IClipboard: the system clipboard's text, for models that copy and paste without a widget.

#include <QString>
#include <memory>

class IClipboard {
 public:
  IClipboard() = default;
  virtual ~IClipboard() = default;
  IClipboard(const IClipboard&) = delete;
  IClipboard& operator=(const IClipboard&) = delete;

  // The clipboard's plain text; empty when it holds none.
  virtual QString Text() const = 0;
  virtual void SetText(const QString& text) = 0;
  bool HasText() const { return !Text().isEmpty(); }
};

// The installed service; EAssertionFailed when none is.
IClipboard& Clipboard();
std::unique_ptr<IClipboard> SetClipboard(std::unique_ptr<IClipboard> clipboard);
