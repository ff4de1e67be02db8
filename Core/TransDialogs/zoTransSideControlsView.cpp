#include "Core/TransDialogs/zoTransSideControlsView.h"

#include "Core/TransDialogs/zoTransSideControls.h"
#include "libraries/TarvoControls/Source/TarvoTabControl.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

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
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && fLink)
      fLink->Click();
    QLabel::mouseReleaseEvent(event);
  }

 private:
  QPointer<TTransLink> fLink;
};

// The row of tabs with its links, and the page that the other children lie on.
QWidget* BuildTabControl(TTransTabControl& tabs, QWidget* parent,
                         const TBuildControlWidget& build) {
  auto* widget = new QWidget(parent);
  auto* column = new QVBoxLayout(widget);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  auto* bar = new TTarvoTabControl(widget);
  bar->setObjectName(tabs.Name() + QStringLiteral("Tabs"));
  bar->Bind(&tabs.Tabs());
  row->addWidget(bar, 0, Qt::AlignBottom);
  row->addStretch(1);
  auto* page = new QFrame(widget);
  page->setObjectName(tabs.Name() + QStringLiteral("Page"));
  page->setFrameShape(QFrame::StyledPanel);
  auto* content = new QVBoxLayout(page);
  content->setContentsMargins(1, 1, 1, 1);
  for (TTransControl* child : tabs.Controls()) {
    if (dynamic_cast<TTransLink*>(child))
      row->addWidget(build(child, widget), 0, Qt::AlignVCenter);
    else
      content->addWidget(build(child, page));
  }
  column->addLayout(row);
  column->addWidget(page, 1);
  return widget;
}

} // namespace

void SetFillColor(QWidget& widget, uint32_t color) {
  if (color == 0)
    return;
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(color));
  widget.setPalette(palette);
  widget.setAutoFillBackground(true);
}

bool IsSideControl(const TTransControl* control) {
  return dynamic_cast<const TTransTabControl*>(control) ||
         dynamic_cast<const TTransLink*>(control) || dynamic_cast<const TTransRectangle*>(control);
}

QWidget* BuildSideControl(TTransControl* control, QWidget* parent,
                          const TBuildControlWidget& build) {
  if (auto* tabs = dynamic_cast<TTransTabControl*>(control))
    return BuildTabControl(*tabs, parent, build);
  if (auto* link = dynamic_cast<TTransLink*>(control))
    return new TLinkLabel(*link, parent);
  if (auto* rectangle = dynamic_cast<TTransRectangle*>(control)) {
    auto* panel = new QWidget(parent);
    auto* content = new QVBoxLayout(panel);
    for (TTransControl* child : rectangle->Controls())
      content->addWidget(build(child, panel));
    content->addStretch(1);
    return panel;
  }
  return nullptr;
}

void SyncSideControl(TTransControl* control, QWidget* widget) {
  if (auto* link = dynamic_cast<TTransLink*>(control)) {
    auto* label = static_cast<QLabel*>(widget);
    label->setText(link->Caption());
    label->setToolTip(link->Hint);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(link->FontColor()));
    label->setPalette(palette);
  } else if (auto* rectangle = dynamic_cast<TTransRectangle*>(control)) {
    SetFillColor(*widget, rectangle->FillColor());
  }
}
