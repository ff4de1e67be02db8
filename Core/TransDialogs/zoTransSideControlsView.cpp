/*
 * Builds the widgets for the side control models and keeps them in step with those models.
 * AddSideControlWidgets registers BuildSideControl, which picks a builder by the model's type; the
 * builders for tabs and rectangles call the dialog's Build for their children, so nested controls
 * take the same path. The link and the rectangle's panel listen to their model's Changed signal
 * and hold it through a QPointer, as a widget may outlive its model.
 */
#include "Core/TransDialogs/zoTransSideControlsView.h"

#include "Core/TransDialogs/zoTransDialogView.h"
#include "Core/TransDialogs/zoTransSideControls.h"
#include "libraries/TarvoControls/Source/TarvoTabControl.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPolygon>
#include <QVBoxLayout>

#include <vector>

namespace {

// Underlined text in the link's colour; a left click clicks the model.
class TLinkLabel : public QLabel {
 public:
  TLinkLabel(TTransLink& link, QWidget* parent) : QLabel(parent), fLink(&link) {
    setCursor(Qt::PointingHandCursor);
    setWordWrap(false);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    connect(&link, &TTransControl::Changed, this, [this] { Sync(); });
    // Changed reports later changes only, so the first caption, hint and colour are fetched here.
    Sync();
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A press that is dragged off the label and released outside it does not click. Once the model
    // is gone, fLink is null and the release does nothing here.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && fLink)
      fLink->Click();
    QLabel::mouseReleaseEvent(event);
  }

 private:
  void Sync() {
    if (!fLink)
      return;
    setText(fLink->Caption());
    setToolTip(fLink->Hint);
    QPalette colors = palette();
    // fromRgba keeps the top byte as alpha: the default 0xFF000080 gives alpha 255, red 0, green
    // 0, blue 128.
    colors.setColor(QPalette::WindowText, QColor::fromRgba(fLink->FontColor()));
    setPalette(colors);
  }

  QPointer<TTransLink> fLink;
};

// The pictures a side tab may carry: 0 none, 1 the mark of the chosen side, 2 the mark
// hollow.
std::vector<QIcon> SideTabImages() {
  std::vector<QIcon> images;
  // The position in the vector is the picture's number, so the empty picture for 0 must stay
  // first.
  for (int i = 0; i < 3; ++i) {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    if (i > 0) {
      QPainter painter(&picture);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.2));
      // A default QBrush has no fill, so picture 2 is only the outline of the triangle.
      painter.setBrush(i == 1 ? QBrush(QColor(0x20, 0x20, 0x20)) : QBrush());
      painter.drawPolygon(QPolygon({QPoint(5, 3), QPoint(12, 8), QPoint(5, 13)}));
    }
    images.emplace_back(picture);
  }
  return images;
}

// The row of tabs with its links, and the page that the other children lie on.
QWidget* BuildTabControl(TfmTransDialog& dialog, TTransTabControl& tabs, QWidget* parent) {
  auto* widget = new QWidget(parent);
  auto* column = new QVBoxLayout(widget);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  auto* bar = new TTarvoTabControl(widget);
  bar->setObjectName(tabs.Name() + QStringLiteral("Tabs"));
  bar->Bind(&tabs.Tabs());
  bar->SetImages(SideTabImages());
  row->addWidget(bar, 0, Qt::AlignBottom);
  row->addStretch(1);
  auto* page = new QFrame(widget);
  page->setObjectName(tabs.Name() + QStringLiteral("Page"));
  page->setFrameShape(QFrame::StyledPanel);
  auto* content = new QVBoxLayout(page);
  content->setContentsMargins(1, 1, 1, 1);
  for (TTransControl* child : tabs.Controls()) {
    // Links join the row after the stretch, which pushes them to the right end. The parent given
    // to Build matches the layout: `widget` for the row, `page` for the rest.
    if (dynamic_cast<TTransLink*>(child))
      row->addWidget(dialog.Build(child, widget), 0, Qt::AlignVCenter);
    else
      content->addWidget(dialog.Build(child, page));
  }
  column->addLayout(row);
  column->addWidget(page, 1);
  return widget;
}

// The rectangle's children one below the other on its colour.
QWidget* BuildRectangle(TfmTransDialog& dialog, TTransRectangle& rectangle, QWidget* parent) {
  auto* panel = new QWidget(parent);
  auto* content = new QVBoxLayout(panel);
  for (TTransControl* child : rectangle.Controls())
    content->addWidget(dialog.Build(child, panel));
  content->addStretch(1);
  const QPointer<TTransRectangle> model(&rectangle);
  // The panel is the connection's context, so the connection ends with the panel and the handler
  // does not touch a deleted widget.
  QObject::connect(&rectangle, &TTransControl::Changed, panel, [panel, model] {
    if (model)
      SetFillColor(*panel, model->FillColor());
  });
  SetFillColor(*panel, rectangle.FillColor());
  return panel;
}

QWidget* BuildSideControl(TfmTransDialog& dialog, TTransControl* control, QWidget* parent) {
  if (auto* tabs = dynamic_cast<TTransTabControl*>(control))
    return BuildTabControl(dialog, *tabs, parent);
  if (auto* link = dynamic_cast<TTransLink*>(control))
    return new TLinkLabel(*link, parent);
  if (auto* rectangle = dynamic_cast<TTransRectangle*>(control))
    return BuildRectangle(dialog, *rectangle, parent);
  // Null tells the caller that the control is none of the three side types.
  return nullptr;
}

} // namespace

void SetFillColor(QWidget& widget, uint32_t color) {
  if (color == 0)
    return;
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(color));
  widget.setPalette(palette);
  // A plain child widget does not paint its Window colour by itself; without this the palette
  // change would not show.
  widget.setAutoFillBackground(true);
}

void AddSideControlWidgets() {
  static bool added = false;
  if (added)
    return;
  added = true;
  AddTransWidgetFactory(BuildSideControl);
}
