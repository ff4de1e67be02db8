#pragma once
// Scaled pictures of a sheet's windows, as the sheet dialogs show them. The windows are drawn
// from the least recently used to the most recent one, so that the active window ends on top.
// A window whose child draws its own picture (IMDIChildPreview) gets that picture, any other
// one a white rectangle with an outline. Drawing can be cut off after a second of the
// monotonic clock, for sheets whose windows draw slowly.

#include <QRgb>
#include <cstdint>

class IMDIChildPreview;
class QImage;
class QPainter;
class TMDIFrame;
class TMDILayer;

inline constexpr QRgb kPreviewOutline = 0xFFADD8E6;       // light blue
inline constexpr QRgb kPreviewActiveOutline = 0xFF87CEFA; // light sky blue
inline constexpr QRgb kPreviewWindow = 0xFFFFFFFF;
// A preview started this long ago stops after the window it is drawing.
inline constexpr uint32_t kPreviewTimeLimitMs = 1000;

// Milliseconds of the monotonic clock, wrapping after about 49 days; never 0, which asks a
// preview for no time limit.
uint32_t PreviewTickCount();
// Milliseconds from `start` to now on that clock, also across a wrap.
uint32_t PreviewTicksSince(uint32_t start);

// The picture the window's child draws of itself; null when it draws none or has gone.
IMDIChildPreview* ChildPreview(const TMDIFrame* frame);

// Draws the windows of `layer` with the painter's pen as the outline: every window's bounds
// multiplied by `scale` (preview units per desktop unit) and rounded. With `highlightTop` the
// most recent window is outlined in kPreviewActiveOutline (and the pen keeps that colour).
// With `startTick` other than 0 the drawing stops after the first window that ends more than
// kPreviewTimeLimitMs after it, and the answer is false; true when every window was drawn.
bool DrawLayerPreview(const TMDILayer& layer, QPainter& canvas, bool highlightTop,
                      uint32_t startTick, double scale);
// The same into an image, the outline in kPreviewOutline.
bool DrawLayerPreview(const TMDILayer& layer, QImage& bitmap, bool highlightTop, uint32_t startTick,
                      double scale);
