#pragma once
// Translucent overlays that dim a control: TShadowForm, a borderless top-level window laid
// over the target on the screen, and TShadowPanel, a child of the target laid over its
// client area. Neither takes mouse or keyboard input, so clicks reach what lies below.
// Colours are 32-bit ARGB (0xAARRGGBB). GUI thread only.

#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QWidget>
#include <cstdint>

class TShadowForm : public QWidget {
 public:
  // Not shown; the owner (may be null) owns the window, the target is only followed.
  TShadowForm(QWidget* owner, QWidget* target, uint32_t color);

  QWidget* Target() const { return fTarget; }
  uint32_t Color() const { return fColor; }
  // Covers the target's client rectangle in screen coordinates; repaints when showing.
  void UpdateShadow();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<QWidget> fTarget;
  uint32_t fColor;
};

class TShadowPanel : public QWidget {
 public:
  // A child of `target` that covers its client area with `color` at `opacity` / 255 and
  // follows the target's size. The owner, when not the target, frees the panel.
  TShadowPanel(QObject* owner, QWidget* target, uint8_t opacity, uint32_t color);

  QWidget* Target() const { return fTarget; }
  uint32_t Color() const { return fColor; }
  // The fraction of the colour's own alpha that the fill keeps (0 to 1).
  double Opacity() const { return fOpacity; }
  // The colour the area is filled with: the colour's alpha scaled by the opacity.
  QColor FillColor() const;
  QWidget* Rectangle() const { return fRectangle; }

  // The panel's bounds become the target's client rectangle (unless alignment is disabled).
  void UpdateShadow();

  // The control operations that code written against forms calls.
  void Invalidate() { update(); }
  void HandleNeeded() { ensurePolished(); }
  // While disabled (the calls nest), the target's resizes are not followed; enabling
  // again catches up at once.
  void DisableAlign() { ++fAlignDisabled; }
  void EnableAlign();
  QPoint ClientToScreen(const QPoint& point) const { return mapToGlobal(point); }
  QPointF ClientToScreen(const QPointF& point) const { return mapToGlobal(point); }
  QRect ClientToScreen(const QRect& rect) const;
  QRectF ClientToScreen(const QRectF& rect) const;
  QPoint ScreenToClient(const QPoint& point) const { return mapFromGlobal(point); }
  QPointF ScreenToClient(const QPointF& point) const { return mapFromGlobal(point); }
  QRect ScreenToClient(const QRect& rect) const;
  QRectF ScreenToClient(const QRectF& rect) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> fTarget;
  uint32_t fColor;
  double fOpacity;
  QWidget* fRectangle = nullptr;
  int fAlignDisabled = 0;
};
