/*
 * Turns a row style and a look into rectangles and pixels, and wraps one such row as a widget.
 * Layout depends only on the style, the bounds and three flags, and painting computes it anew, so
 * no rectangles are stored. In the widget, the item writes its state into fStyle, Look gathers it
 * from there and from the item, and both painting and hit-testing start from that look. A press
 * goes the other way, through the handlers the item has bound to the style's parts.
 */
#include "libraries/TarvoControls/Source/VornTreeViewItemControl.h"

#include "Platform/Ui/ImageList.h"
#include "libraries/TarvoDraw/Source/PainterCanvas.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPartRoom = 4; // around the style's indicators

const QStyle* StyleOf(const QWidget* widget) {
  return widget != nullptr ? widget->style() : QApplication::style();
}

// Centres on both axes: a side of 13 in a part 17 wide starting at 0, in a row 19 high from 0,
// gives a square at (2, 3).
QRectF CentredSquare(double left, double width, const QRectF& bounds, double side) {
  return {left + (width - side) / 2, bounds.top() + (bounds.height() - side) / 2, side, side};
}

} // namespace

TTreeItemStyle TreeViewItemStyle(const QWidget* widget) {
  const QStyle* style = StyleOf(widget);
  TTreeItemStyle result;
  TTreeItemPart button;
  button.Width =
      std::max(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget), 9) + kPartRoom;
  result.Button = button;
  TTreeItemPart check;
  check.Width = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget) + kPartRoom;
  result.Check = check;
  // The glyph part has to exist, though empty, for a row to put its image list and index into it.
  result.Glyph = TTreeItemGlyph{};
  return result;
}

TTreeItemPartRects LayOutTreeItemParts(const TTreeItemStyle& style, const QRectF& bounds,
                                       bool buttonVisible, bool checkVisible, bool glyphShown) {
  TTreeItemPartRects rects;
  double left = bounds.left();
  if (style.Button && buttonVisible) {
    const double width = style.Button->Width;
    rects.Button = QRectF(left, bounds.top(), width, bounds.height());
    left += width;
  }
  if (style.Check && checkVisible) {
    const double width = style.Check->Width;
    rects.Check = QRectF(left, bounds.top(), width, bounds.height());
    left += width;
  }
  if (style.Glyph && glyphShown) {
    rects.Glyph =
        CentredSquare(left + kTreeItemGlyphGap, kTreeItemGlyphSize, bounds, kTreeItemGlyphSize);
    // With bounds 100 wide from 0 and a button and check box of 17 each, the glyph starts at 36,
    // left moves to 54 and the text gets 56 to 100.
    left += kTreeItemGlyphSize + 2 * kTreeItemGlyphGap;
  }
  // A row too narrow for its parts gets a text width of 0, not a negative one, and the painting
  // then skips the text.
  rects.Text = QRectF(left + kTreeItemGlyphGap, bounds.top(),
                      std::max(bounds.right() - left - kTreeItemGlyphGap, 0.0), bounds.height());
  return rects;
}

void PaintTreeItem(QPainter& painter, const QWidget* widget, const TTreeItemStyle& style,
                   const QRectF& bounds, const TTreeItemLook& look) {
  const QStyle* qstyle = StyleOf(widget);
  const bool glyph =
      look.Images != nullptr && look.ImageIndex >= 0 && look.ImageIndex < look.Images->Count();
  const TTreeItemPartRects rects =
      LayOutTreeItemParts(style, bounds, look.ButtonVisible, look.CheckVisible, glyph);
  const QStyle::State enabled = look.Enabled ? QStyle::State_Enabled : QStyle::State_None;
  if (!rects.Button.isNull()) {
    QStyleOption option;
    const double side = std::min(rects.Button.width(), rects.Button.height());
    option.rect =
        CentredSquare(rects.Button.left(), rects.Button.width(), bounds, side).toAlignedRect();
    option.state = enabled | QStyle::State_Children | QStyle::State_Item;
    if (look.Expanded)
      option.state |= QStyle::State_Open;
    qstyle->drawPrimitive(QStyle::PE_IndicatorBranch, &option, &painter, widget);
  }
  if (!rects.Check.isNull()) {
    QStyleOptionButton option;
    // Takes off the room that TreeViewItemStyle added, so the box is drawn at the style's own
    // indicator size.
    const double side = rects.Check.width() - kPartRoom;
    option.rect =
        CentredSquare(rects.Check.left(), rects.Check.width(), bounds, side).toAlignedRect();
    option.state = enabled;
    switch (look.Check) {
    case Qt::Checked:
      option.state |= QStyle::State_On;
      break;
    case Qt::PartiallyChecked:
      option.state |= QStyle::State_NoChange;
      break;
    case Qt::Unchecked:
      option.state |= QStyle::State_Off;
      break;
    }
    qstyle->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, widget);
  }
  if (glyph) {
    TPainterCanvas canvas(&painter);
    // QRect::right() is the last pixel inside, so a glyph at 36 that is 16 wide has right() = 51;
    // adding 1 gives the outer edge 52.
    const QRect at = rects.Glyph.toAlignedRect();
    look.Images->Draw(canvas, look.ImageIndex,
                      TRect(at.left(), at.top(), at.right() + 1, at.bottom() + 1), 1.0);
  }
  if (!look.Text.isEmpty() && rects.Text.width() > 0) {
    painter.save();
    painter.setPen(look.TextColor);
    if (look.Font)
      painter.setFont(*look.Font);
    // Measured after the font is set, and rounded down so that the elided text fits its rectangle:
    // a width of 44.7 leaves 44.
    const QString text = painter.fontMetrics().elidedText(look.Text, Qt::ElideRight,
                                                          int(std::floor(rects.Text.width())));
    painter.drawText(rects.Text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter.restore();
  }
}

// --- TVornTreeViewItemControl ---

TVornTreeViewItemControl::TVornTreeViewItemControl(QWidget* parent)
    : QWidget(parent), fStyle(TreeViewItemStyle(this)) {
  // A new item has no children, so this hides the button until a visible child is added.
  fItem.ApplyStyle(&fStyle);
  fItem.SetTextMeasurer([this](const QString& text) {
    return QSizeF(fontMetrics().horizontalAdvance(text), fontMetrics().height());
  });
}

TVornTreeViewItemControl::~TVornTreeViewItemControl() {
  fItem.FreeStyle();
}

TTreeItemLook TVornTreeViewItemControl::Look() const {
  TTreeItemLook look;
  look.ButtonVisible = fStyle.Button && fStyle.Button->Visible;
  look.Expanded = fStyle.Button && fStyle.Button->Expanded;
  look.CheckVisible = fStyle.Check && fStyle.Check->Visible;
  look.Check = fStyle.Check && fStyle.Check->Checked ? Qt::Checked : Qt::Unchecked;
  look.Images = fItem.Images();
  look.ImageIndex = fItem.IsGlyphShown() ? fItem.ImageIndex() : -1;
  look.Text = fItem.Text();
  look.TextColor = palette().color(fItem.IsSelected() ? QPalette::HighlightedText : QPalette::Text);
  look.Enabled = isEnabled();
  return look;
}

TTreeItemPartRects TVornTreeViewItemControl::PartRects() const {
  const TTreeItemLook look = Look();
  const bool glyph = look.Images != nullptr && look.ImageIndex >= 0;
  return LayOutTreeItemParts(fStyle, QRectF(rect()), look.ButtonVisible, look.CheckVisible, glyph);
}

QSize TVornTreeViewItemControl::sizeHint() const {
  // MinItemSize may fill the item's cache, hence the cast in this const method.
  const QSizeF text = const_cast<TVornTreeViewItem&>(fItem).MinItemSize();
  double width = text.width() + 2 * kTreeItemGlyphGap;
  // Button and check box count even while hidden, so the hint does not jump when the first child
  // arrives.
  if (fStyle.Button)
    width += fStyle.Button->Width;
  if (fStyle.Check)
    width += fStyle.Check->Width;
  if (fItem.IsGlyphShown())
    width += kTreeItemGlyphSize + 2 * kTreeItemGlyphGap;
  return {int(std::ceil(width)), int(std::ceil(std::max(text.height(), fItem.Height())))};
}

void TVornTreeViewItemControl::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  if (fItem.IsSelected())
    painter.fillRect(rect(), palette().color(QPalette::Highlight));
  PaintTreeItem(painter, this, fStyle, QRectF(rect()), Look());
}

void TVornTreeViewItemControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  const TTreeItemPartRects rects = PartRects();
  const QPointF at = event->position();
  // A hidden part has a null rectangle, which contains no point, so it cannot be pressed.
  if (rects.Button.contains(at) && fStyle.Button && fStyle.Button->OnClick) {
    fStyle.Button->OnClick();
  } else if (rects.Check.contains(at) && fStyle.Check) {
    // The part is flipped first because the item's OnChange handler takes the new state from it.
    fStyle.Check->Checked = !fStyle.Check->Checked;
    if (fStyle.Check->OnChange)
      fStyle.Check->OnChange();
  } else {
    QWidget::mousePressEvent(event);
    return;
  }
  // The item knows nothing of this widget, so the repaint is requested here.
  update();
}
