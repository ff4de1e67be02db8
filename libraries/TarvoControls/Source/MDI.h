#pragma once
// The widgets of the in-window desktop: the board and layer panels and the window, a
// caption panel that hosts one child's interior. The rules live in MDIModel; these classes
// are the panel and view the model drives.
//
// Ownership: the model owns panels and windows (std::unique_ptr). Their Qt parents only
// place them: a layer panel is a child of its board panel, a window a child of its layer's
// panel (or of the board panel on the always-on-top layer). A window never deletes its
// child's interior: it hands it back parentless when the child is detached.

#include "libraries/TarvoControls/Source/CaptionPanel.h"
#include "libraries/TarvoControls/Source/MDIModel.h"

#include <QPointer>
#include <QWidget>

class TMDIPanel : public QWidget, public IMDIPanel {
 public:
  explicit TMDIPanel(QWidget* parent = nullptr);
  // Tells its system when something else than its board destroys it.
  ~TMDIPanel() override;
  // A board panel that fills `screen` and follows its size.
  static std::unique_ptr<TMDIPanel> CreateOn(QWidget* screen);

  TRect WorkArea() const override;
  bool Visible() const override { return !isHidden(); }
  void SetVisible(bool visible) override { setVisible(visible); }
  TAlphaColor Color() const override { return fColor; }
  void SetColor(TAlphaColor color) override { fColor = color; }
  std::unique_ptr<IMDIPanel> CreateLayerPanel() override;
  std::unique_ptr<IMDIFrameView> CreateFrameView(TMDIFrame& frame) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  TAlphaColor fColor = 0;
};

// The window: a caption panel with close, maximise and minimise buttons whose bounds
// setter runs the model's adjust hook (snapping) before the base's OnAdjust.
class TMDIFrameWidget : public TCustomCaptionPanel, public IMDIFrameView {
 public:
  TMDIFrameWidget(TMDIFrame& frame, QWidget* parent);
  ~TMDIFrameWidget() override;

  TMDIFrame& Frame() const { return fFrame; }
  QWidget* Interior() const { return fInterior; }

  TRect Bounds() const override { return BoundsRect(); }
  void SetBounds(const TRect& bounds) override { SetBoundsRect(bounds); }
  bool Visible() const override { return !isHidden(); }
  void SetVisible(bool visible) override { setVisible(visible); }
  void SetPanel(IMDIPanel* panel) override;
  void SetInterior(QObject* interior) override;
  TWindowState Status() const override { return TCustomCaptionPanel::Status(); }
  THeaderPosition HeaderPosition() const override { return Header().Position(); }
  bool Resizing() const override { return TCustomCaptionPanel::Resizing(); }
  TActivity Activity() const override { return TCustomCaptionPanel::Activity(); }
  void SetCaption(const QString& caption) override { TCustomCaptionPanel::SetCaption(caption); }
  void SetHint(const QString& hint) override { setToolTip(hint); }
  bool CanFocus() const override;
  void Focus() override;

 protected:
  void DoAdjust(TRect& bounds) override;
  // Focus coming inside tells the model, which makes this window the active one.
  void ActivityChanged() override;
  // Frees the window through its layer once the current event is over.
  void Release() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PlaceInterior();

  TMDIFrame& fFrame;
  QPointer<QWidget> fInterior;
  QMetaObject::Connection fInteriorGone;
  bool fReleasing = false;
};
