#pragma once
// TCustomCaptionPanel: an active bordered container with a caption bar (icon, caption text,
// close, maximise and minimise buttons) along its top or up its left edge. It is moved by its
// body and resized by its 8-pixel frame, maximised to fill its parent, minimised to its bar,
// restored, closed with a close action and made to flash; its look shows whether the focus of
// the active window is inside it.
//
// The bar is painted by the panel itself, with its own hit testing, so that the left bar is
// the top one turned; TCaptionButton is one painted button of it.

#include "libraries/TarvoControls/Source/ActiveControl.h"
#include "libraries/TarvoControls/Source/CaptionPanelModel.h"

#include <QPointer>
#include <array>
#include <functional>
#include <memory>

class QPainter;
class QTimer;
class TImageList;
class TCustomCaptionPanel;

class TCaptionButton {
 public:
  TCaptionButton(TCustomCaptionPanel& panel, THeaderButton style) : fPanel(&panel), fStyle(style) {}

  THeaderButton Style() const { return fStyle; }
  // "x", "\u25A2" or "_".
  QString Text() const { return CaptionButtonText(fStyle); }
  TButtonState State() const;
  // Paints the button into `rect` (bar coordinates).
  void Paint(QPainter& painter, const TRect& rect) const;

 private:
  TCustomCaptionPanel* fPanel;
  THeaderButton fStyle;
};

class TCustomCaptionPanel : public TCustomActiveControl {
 public:
  using TAdjustEvent = std::function<void(TCustomCaptionPanel& sender, TRect& bounds)>;
  using TCloseEvent = std::function<void(TCustomCaptionPanel& sender, TCloseAction& action)>;
  using TNotifyEvent = std::function<void(TCustomCaptionPanel& sender)>;

  explicit TCustomCaptionPanel(QWidget* parent = nullptr);
  ~TCustomCaptionPanel() override;

  Qt::Alignment Alignment() const { return fAlignment; }
  void SetAlignment(Qt::Alignment value);
  QString Caption() const { return fCaption; }
  void SetCaption(const QString& value);
  // Changes of the header re-lay the bar.
  TPanelHeader& Header() { return fHeader; }
  const TPanelHeader& Header() const { return fHeader; }
  // Not owned; the icon shows while the list is set, the index is 0 or more and the bar is
  // not tiny.
  const TImageList* Images() const { return fImages; }
  void SetImages(const TImageList* value);
  int ImageIndex() const { return fImageIndex; }
  void SetImageIndex(int value);
  TPanelOptions Options() const { return fOptions; }
  void SetOptions(TPanelOptions value) { fOptions = value; }
  bool RedFrame() const { return fRedFrame; }
  void SetRedFrame(bool value);
  TWindowState Status() const { return fStatus; }
  void SetStatus(TWindowState value);
  // True while a change of status sets the bounds.
  bool Resizing() const { return fResizing; }
  TSize MinWinSize() const { return fMinWinSize; }

  void Maximize() { SetStatus(wsMaximized); }
  void Minimize() { SetStatus(wsMinimized); }
  void Restore() { SetStatus(wsNormal); }
  // Asks OnClose (caFree unless it says otherwise), then hides, frees (later), minimises or
  // keeps the panel.
  void Close();
  // Starts (or with false ends) a flash of 200 ms ticks, the first at once.
  void Flash(bool enable);
  // One tick of the flash timer.
  void FlashTick();
  int FlashCount() const { return fFlash.Count(); }
  bool Flashing() const;
  // Whether the panel is painted as active (flashing alternates it).
  bool LooksActive() const { return fFlash.LooksActive(Activity() == acComplete); }

  // The bounds the panel has (or would have again) in the normal state.
  TRect NormalRect() const;
  TRect GetClientRect() const override;
  TCaptionLayout Layout() const;
  // The fill of the client area: Color, or with Color 0 the nearest ancestor's (a window's
  // background or a TBorderPanel's own colour); 0 when there is none.
  TAlphaColor BackgroundColor() const;
  // The button under the mouse and the one held down (or -1).
  int HotButton() const { return fHotButton; }
  int PressedButton() const { return fPressedButton; }

  TAdjustEvent OnAdjust;
  TCloseEvent OnClose;
  TNotifyEvent OnIconClick;

 protected:
  // The proposed bounds (parent coordinates) of every change, before it applies.
  virtual void DoAdjust(TRect& bounds);
  virtual void DoClose(TCloseAction& action);
  // Fills the bar (`rect` in bar coordinates) with Header.Color unless that is kNoColor.
  virtual void PaintHeader(QPainter& painter, const TRect& rect);
  virtual void HeaderChanged() {}
  // Frees the panel after the current event.
  virtual void Release();

  bool AllowDrag() const override;
  bool AllowResize() const override;
  bool CanResize(int& newWidth, int& newHeight) override;
  void AdjustBounds(TRect& bounds) final;

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  friend class TCaptionButton;

  void LayoutHeader();
  bool HasIcon() const;
  int ButtonAt(QPoint local) const;
  bool OnIcon(QPoint local) const;
  void ButtonClick(THeaderButton button);
  void Perform(THeaderAction action);
  TRect AvailableSpace() const;

  Qt::Alignment fAlignment = Qt::AlignHCenter;
  std::array<TCaptionButton, 3> fButtons;
  QString fCaption;
  TPanelHeader fHeader;
  TSize fIconSize{10, 10};
  TFlashCounter fFlash;
  TPanelOptions fOptions{poMoveable, poSizeable};
  TWindowState fStatus = wsNormal;
  TRect fNormalRect;
  int fClientSize = 0;
  bool fResizing = false;
  bool fRedFrame = false;
  const TImageList* fImages = nullptr;
  int fImageIndex = -1;
  QPointer<QWidget> fRedFrameRect;
  std::unique_ptr<QTimer> fFlashTimer;
  TSize fMinWinSize;
  int fHotButton = -1;
  int fPressedButton = -1;
  bool fIconPressed = false;
  bool fAfterDoubleClick = false;
};

// The caption panel as dialogs place it.
class TCaptionPanel : public TCustomCaptionPanel {
 public:
  using TCustomCaptionPanel::TCustomCaptionPanel;
};
