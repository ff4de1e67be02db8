/*
 * Paints a reduced picture of a sheet window by window, from the back of the usage order to the
 * front. The image overload supplies a painter and the outline pen, then hands over to the painter
 * overload. That one asks ChildPreview whether a window paints itself, draws a plain box
 * otherwise, and looks at the clock after each window.
 */
#include "Core/Desktop/zoMDIPreview.h"

#include "Core/Desktop/zoMDIRearrangeGeometry.h"
#include "libraries/TarvoControls/Source/MDIModel.h"

#include <QImage>
#include <QObject>
#include <QPainter>
#include <chrono>

uint32_t PreviewTickCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  const auto tick = uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  return tick == 0 ? 1 : tick;
}

uint32_t PreviewTicksSince(uint32_t start) {
  // Unsigned subtraction counts across the wrap of the 32-bit tick.
  return PreviewTickCount() - start;
}

// The unwrapped child is asked before its interior, so its own preview wins when both have one.
IMDIChildPreview* ChildPreview(const TMDIFrame* frame) {
  IMDIChild* child = frame ? UnwrapChild(frame->Child()) : nullptr;
  if (!child)
    return nullptr;
  if (auto* preview = dynamic_cast<IMDIChildPreview*>(child))
    return preview;
  return dynamic_cast<IMDIChildPreview*>(child->Interior());
}

bool DrawLayerPreview(const TMDILayer& layer, QPainter& canvas, bool highlightTop,
                      uint32_t startTick, double scale) {
  canvas.setOpacity(1.0);
  for (int i = layer.Count() - 1; i >= 0; --i) {
    const TMDIFrame* frame = layer.MRU(i);
    if (i == 0 && highlightTop)
      canvas.setPen(QColor::fromRgba(kPreviewActiveOutline));
    const TRect bounds = frame->Bounds();
    // Edges are rounded rather than sizes, so windows that touch still touch in the picture: at
    // scale 0.25 an edge at 102 becomes 26 for both neighbours.
    const TRect rect(NearInt(bounds.Left * scale), NearInt(bounds.Top * scale),
                     NearInt(bounds.Right * scale), NearInt(bounds.Bottom * scale));
    if (IMDIChildPreview* own = ChildPreview(frame)) {
      // Whatever pen or transform the child sets must not reach the boxes drawn after it.
      canvas.save();
      own->DrawPreview(canvas, rect, bounds.Size());
      canvas.restore();
    } else if (!rect.IsEmpty()) {
      const QRect area(rect.Left, rect.Top, rect.Width(), rect.Height());
      canvas.fillRect(area, QColor::fromRgba(kPreviewWindow));
      // A one-pixel pen outlines the rectangle's last row and column inside it.
      canvas.drawRect(area.adjusted(0, 0, -1, -1));
    }
    if (startTick != 0 && PreviewTicksSince(startTick) > kPreviewTimeLimitMs)
      return false;
  }
  return true;
}

bool DrawLayerPreview(const TMDILayer& layer, QImage& bitmap, bool highlightTop, uint32_t startTick,
                      double scale) {
  if (bitmap.isNull())
    return true;
  QPainter canvas(&bitmap);
  canvas.setPen(QColor::fromRgba(kPreviewOutline));
  return DrawLayerPreview(layer, canvas, highlightTop, startTick, scale);
}
