#pragma once
// A tree row on the screen: the parts of a TVornTreeViewItem (expand button, check box, glyph
// and text, left to right) laid out in a rectangle, drawn with the widget style's own
// primitives, and hit-tested. A part that is hidden takes no room, so the parts after it move
// left. TVornTreeViewItemControl is one such row as a small widget of its own; grids that draw
// many rows use the layout and painting functions directly.

#include "Platform/Rtl/Canvas.h"
#include "libraries/TarvoControls/Source/VornTreeViewItem.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QWidget>

#include <optional>

class QPainter;

// The rectangles of a row's parts; a null rectangle for a part that is not shown.
struct TTreeItemPartRects {
  QRectF Button;
  QRectF Check;
  QRectF Glyph;
  QRectF Text;
};

// The row style "TreeViewItemStyle" of a widget's style: a button as wide as the style's
// branch indicator, a check box as wide as its check indicator (each with a little room), a
// 16 x 16 glyph; no expander. Every part starts visible.
TTreeItemStyle TreeViewItemStyle(const QWidget* widget);

// The glyph's size and the gaps around it.
inline constexpr double kTreeItemGlyphSize = 16;
inline constexpr double kTreeItemGlyphGap = 2;

// Lays out the parts in `bounds` from the left; the parts are vertically centred.
TTreeItemPartRects LayOutTreeItemParts(const TTreeItemStyle& style, const QRectF& bounds,
                                       bool buttonVisible, bool checkVisible, bool glyphShown);

struct TTreeItemLook {
  bool ButtonVisible = false;
  bool Expanded = false;
  bool CheckVisible = false;
  Qt::CheckState Check = Qt::Unchecked;
  const IImageList* Images = nullptr; // not owned
  int ImageIndex = -1;
  QString Text;
  QColor TextColor = Qt::black;
  std::optional<QFont> Font; // the painter's font when unset
  bool Enabled = true;
};

// Draws a row's parts into `bounds` with the widget's style (the application's without one).
void PaintTreeItem(QPainter& painter, const QWidget* widget, const TTreeItemStyle& style,
                   const QRectF& bounds, const TTreeItemLook& look);

// One row as a widget: it owns its item and the item's style; a press on the button expands
// or collapses the item, a press on the check box flips its check.
class TVornTreeViewItemControl : public QWidget {
 public:
  explicit TVornTreeViewItemControl(QWidget* parent = nullptr);
  ~TVornTreeViewItemControl() override;

  TVornTreeViewItem& Item() { return fItem; }
  TTreeItemStyle& ItemStyle() { return fStyle; }
  // The parts as the row shows them now, in the widget's coordinates.
  TTreeItemPartRects PartRects() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  TTreeItemLook Look() const;

  TTreeItemStyle fStyle;
  TVornTreeViewItem fItem;
};
