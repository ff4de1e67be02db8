#include "Core/Browse/zoBrowseSetupPreview.h"

#include "libraries/TarvoControls/Source/CaptionPanel.h"

#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace {

class TPreviewPanel : public TCaptionPanel {
 public:
  TPreviewPanel(QWidget* parent, QWidget* client) : TCaptionPanel(parent) {
    setObjectName(QStringLiteral("PreviewPane"));
    Header().SetButtons({});
    SetOptions({});
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    if (client != nullptr)
      layout->addWidget(client);
    PlaceClient();
  }

 protected:
  void HeaderChanged() override { PlaceClient(); }
  void resizeEvent(QResizeEvent* event) override {
    TCaptionPanel::resizeEvent(event);
    PlaceClient();
  }

 private:
  // The layout's margins follow the bar: above the client area for a top bar, beside it for
  // a left one, only the padding while the bar is hidden.
  void PlaceClient() {
    // The layout lies inside the widget's contents margins (the panel's padding).
    const TRect client = GetClientRect();
    const QRect inner = contentsRect();
    QLayout* own = layout();
    if (own == nullptr)
      return;
    own->setContentsMargins(std::max(0, client.Left - inner.left()),
                            std::max(0, client.Top - inner.top()),
                            std::max(0, inner.right() + 1 - client.Right),
                            std::max(0, inner.bottom() + 1 - client.Bottom));
    // The client widget follows at once, not at the next turn of the event loop.
    own->activate();
  }
};

const TPreviewPanel* PanelOf(const QWidget* pane) {
  return dynamic_cast<const TPreviewPanel*>(pane);
}

TPreviewPanel* PanelOf(QWidget* pane) {
  return dynamic_cast<TPreviewPanel*>(pane);
}

} // namespace

QWidget* TSetupPreviewPane::Create(QWidget* parent, QWidget* client) {
  return new TPreviewPanel(parent, client);
}

QString TSetupPreviewPane::Caption(const QWidget* pane) {
  const TPreviewPanel* panel = PanelOf(pane);
  return panel != nullptr ? panel->Caption() : QString();
}

void TSetupPreviewPane::SetCaption(QWidget* pane, const QString& caption) {
  if (TPreviewPanel* panel = PanelOf(pane))
    panel->SetCaption(caption);
}

TPreviewTitle TSetupPreviewPane::Title(const QWidget* pane) {
  TPreviewTitle title;
  if (const TPreviewPanel* panel = PanelOf(pane)) {
    title.Visible = panel->Header().Visible();
    title.Left = panel->Header().Position() == hpLeft;
    title.Tiny = panel->Header().TinySize();
  }
  return title;
}

void TSetupPreviewPane::SetTitle(QWidget* pane, const TPreviewTitle& title) {
  TPreviewPanel* panel = PanelOf(pane);
  if (panel == nullptr)
    return;
  TPanelHeader& header = panel->Header();
  header.BeginUpdate();
  header.SetVisible(title.Visible);
  header.SetPosition(title.Left ? hpLeft : hpTop);
  header.SetTinySize(title.Tiny);
  header.EndUpdate();
}

QRect TSetupPreviewPane::ClientRect(const QWidget* pane) {
  const TPreviewPanel* panel = PanelOf(pane);
  return panel != nullptr ? ToQRect(panel->GetClientRect()) : QRect();
}
