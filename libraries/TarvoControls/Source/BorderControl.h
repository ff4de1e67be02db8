#pragma once
// Container controls that are moved by their body and resized by the strips of their padding
// (TWinControl), with a background colour and a frame style (TCustomBorderedControl,
// TBorderPanel). Every change of bounds, by a drag, a resize or code, goes through
// SetBoundsRect, which lets CanResize and AdjustBounds see the proposed rectangle first.

#include "libraries/TarvoControls/Source/BorderControlModel.h"

#include <QString>
#include <QWidget>

using TAlphaColor = uint32_t;

class TWinControl : public QWidget {
 public:
  explicit TWinControl(QWidget* parent = nullptr);

  // The frame strips; children are laid out inside them (the contents margins).
  TPadding Padding() const { return fPadding; }
  void SetPadding(const TPadding& padding);

  // The bounds in the parent's coordinates (in global ones for a window).
  TRect BoundsRect() const;
  void SetBoundsRect(const TRect& rect);
  // The local rectangle less the padding.
  virtual TRect GetClientRect() const;

  bool IsDragging() const { return fIsDragging; }
  bool IsResizing() const { return fIsResizing; }
  THitTestPressed HitTestPressed() const { return fHitTestPressed; }

 protected:
  virtual bool AllowDrag() const { return false; }
  virtual bool AllowResize() const { return false; }
  // May change the proposed size; false refuses the change.
  virtual bool CanResize(int& newWidth, int& newHeight);
  // Sees (and may change) proposed bounds, after CanResize, before they apply.
  virtual void AdjustBounds(TRect& bounds);
  // Every press of a mouse button on the control itself.
  virtual void MouseActivate() {}

  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

  // Starts a drag or resize for a left press at `local` (after MouseActivate).
  void BeginDrag(QPoint local, QPoint global);
  void CancelDrag() { fIsDragging = false; }

 private:
  // The zone under a hovering point, recorded for the next press, with its cursor shown.
  bool UpdateHitTest(TPoint point);
  void ApplyBounds(TRect rect, bool keepRight, bool keepBottom);

  TPadding fPadding;
  bool fIsDragging = false;
  bool fIsResizing = false;
  QPoint fPressedPos;       // global
  TRect fPressedBoundsRect; // global
  THitTestPressed fHitTestPressed = htpNone;
};

enum TBorderStyle : uint8_t { bsNone, bsSingle };

class TCustomBorderedControl : public TWinControl {
 public:
  explicit TCustomBorderedControl(QWidget* parent = nullptr);

  // ARGB; 0 draws no background of its own.
  TAlphaColor Color() const { return fColor; }
  void SetColor(TAlphaColor value);
  TBorderStyle BorderStyle() const { return fBorderStyle; }
  void SetBorderStyle(TBorderStyle value);
  // "PanelStyle" for a single frame, "backgroundstyle" without one.
  QString StyleLookup() const { return fStyleLookup; }

  bool Focused() const { return hasFocus(); }
  // Repaints the four frame strips (after their colour changed).
  void InvalidateFrame();

 protected:
  virtual void ApplyBorderStyle();
  virtual void ApplyColor();
  void SetStyleLookup(const QString& value) { fStyleLookup = value; }

  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  TAlphaColor fColor = 0;
  TBorderStyle fBorderStyle = bsSingle;
  QString fStyleLookup = QStringLiteral("PanelStyle");
};

// The bordered control as dialogs place it: a framed group.
class TBorderPanel : public TCustomBorderedControl {
 public:
  using TCustomBorderedControl::TCustomBorderedControl;
};

// The QColor of an ARGB value.
QColor AlphaToQColor(TAlphaColor color);
