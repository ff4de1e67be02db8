/*
 * Dims a target widget in one of two ways. TShadowForm paints a window of its own and is placed
 * over the target when UpdateShadow is called. TShadowPanel is a child of the target, watches its
 * resizes through an event filter and leaves the painting to an inner rectangle widget, which
 * UpdateShadow keeps as large as the panel.
 */
#include "Core/MainForm/zoShadows.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

namespace {

// Fills its parent with one colour and lets every input through.
class TShadowRectangle : public QWidget {
 public:
  TShadowRectangle(QWidget* parent, QColor fill) : QWidget(parent), fFill(fill) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(rect(), fFill);
  }

 private:
  QColor fFill;
};

} // namespace

TShadowForm::TShadowForm(QWidget* owner, QWidget* target, uint32_t color)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                         Qt::WindowDoesNotAcceptFocus),
      fTarget(target), fColor(color) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
}

// The form does not watch its target, so a move or resize is followed only when this is called
// again. Once the target is destroyed the QPointer is null and nothing happens.
void TShadowForm::UpdateShadow() {
  if (!fTarget)
    return;
  const QRect client = fTarget->rect();
  setGeometry(QRect(fTarget->mapToGlobal(client.topLeft()), client.size()));
  if (isVisible())
    update();
}

void TShadowForm::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // Source mode replaces the pixels, alpha included, so repeated paints do not add up to a denser
  // shade.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(rect(), QColor::fromRgba(fColor));
}

TShadowPanel::TShadowPanel(QObject* owner, QWidget* target, uint8_t opacity, uint32_t color)
    : QWidget(target), fTarget(target), fColor(color), fOpacity(opacity / 255.0) {
  // A target that is also the owner frees the panel as its child, so no connection is needed then.
  if (owner && owner != target)
    connect(owner, &QObject::destroyed, this, [this] { delete this; });
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  UpdateShadow();
  fRectangle = new TShadowRectangle(this, FillColor());
  fRectangle->setGeometry(rect());
  if (fTarget)
    fTarget->installEventFilter(this);
}

// For example, alpha 0x80 with opacity 128 gives 0.502 * 0.502, an alpha of about 0.25.
QColor TShadowPanel::FillColor() const {
  QColor fill = QColor::fromRgba(fColor);
  fill.setAlphaF(float(fill.alphaF() * fOpacity));
  return fill;
}

void TShadowPanel::UpdateShadow() {
  if (!fTarget || fAlignDisabled > 0)
    return;
  setGeometry(fTarget->rect());
  if (fRectangle)
    fRectangle->setGeometry(rect());
}

// After two DisableAlign calls the first call here only lowers the count to 1; the second reaches
// 0 and realigns. A surplus call does nothing.
void TShadowPanel::EnableAlign() {
  if (fAlignDisabled > 0 && --fAlignDisabled == 0)
    UpdateShadow();
}

QRect TShadowPanel::ClientToScreen(const QRect& rect) const {
  return {mapToGlobal(rect.topLeft()), rect.size()};
}

QRectF TShadowPanel::ClientToScreen(const QRectF& rect) const {
  return {mapToGlobal(rect.topLeft()), rect.size()};
}

QRect TShadowPanel::ScreenToClient(const QRect& rect) const {
  return {mapFromGlobal(rect.topLeft()), rect.size()};
}

QRectF TShadowPanel::ScreenToClient(const QRectF& rect) const {
  return {mapFromGlobal(rect.topLeft()), rect.size()};
}

// The resize is only observed: it still goes on to the target.
bool TShadowPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == fTarget && event->type() == QEvent::Resize)
    UpdateShadow();
  return QWidget::eventFilter(watched, event);
}
