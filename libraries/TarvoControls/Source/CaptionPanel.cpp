#include "libraries/TarvoControls/Source/CaptionPanel.h"

#include "Platform/Ui/ImageList.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int kPanelPadding = 8;
constexpr TAlphaColor kBorderColor = 0xFF808080;
constexpr TAlphaColor kCaptionTextColor = 0xFF000000;
constexpr int kRedFrameWidth = 2;

// The red frame lies over the panel and its children and lets every click through.
class TRedFrameRect : public QWidget {
 public:
  explicit TRedFrameRect(QWidget* panel) : QWidget(panel) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(panel->rect());
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setPen(QPen(AlphaToQColor(kRedFrameColor), kRedFrameWidth));
    painter.setBrush(Qt::NoBrush);
    const int half = kRedFrameWidth / 2;
    painter.drawRect(rect().adjusted(half, half, -half, -half));
  }
};

// Sets a flag for the life of the object.
class TFlagScope {
 public:
  explicit TFlagScope(bool& flag) : fFlag(flag) { fFlag = true; }
  ~TFlagScope() { fFlag = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& fFlag;
};

} // namespace

TButtonState TCaptionButton::State() const {
  if (!fPanel->isEnabled() || !fPanel->Header().Enabled())
    return bsDisabled;
  if (fPanel->fPressedButton == fStyle && fPanel->fHotButton == fStyle)
    return bsPressed;
  if (fPanel->fHotButton == fStyle)
    return bsHot;
  return bsNormal;
}

void TCaptionButton::Paint(QPainter& painter, const TRect& rect) const {
  const bool tiny = fPanel->Header().TinySize();
  const TButtonColors colors = CaptionButtonColors(fStyle, State(), fPanel->LooksActive(), tiny);
  const QRect area = ToQRect(rect);
  painter.fillRect(area, AlphaToQColor(colors.Background));
  painter.setPen(QPen(AlphaToQColor(colors.Foreground), 1));
  painter.setBrush(Qt::NoBrush);
  const double px = rect.Left + rect.Width() / 2.0;
  const double py = rect.Top + rect.Height() / 2.0;
  QPainterPath glyph;
  switch (fStyle) {
  case hbClose:
    if (tiny) {
      glyph.moveTo(px - 2, py - 2);
      glyph.lineTo(px + 3, py + 3);
      glyph.moveTo(px - 2, py + 2);
      glyph.lineTo(px + 3, py - 3);
    } else {
      const double d = rect.Height() / 4.0;
      glyph.moveTo(px - d, py - d);
      glyph.lineTo(px + d, py + d);
      glyph.moveTo(px - d, py + d);
      glyph.lineTo(px + d, py - d);
    }
    break;
  case hbMaximize: {
    const double d = std::max(1.0, rect.Height() / 4.0);
    if (fPanel->Status() == wsMaximized) {
      // The restore symbol: a second outline behind, up and to the right.
      const double o = std::max(1.0, d / 2);
      glyph.moveTo(px - d + o, py - d);
      glyph.lineTo(px - d + o, py - d - o);
      glyph.lineTo(px + d + o, py - d - o);
      glyph.lineTo(px + d + o, py + d - o);
      glyph.lineTo(px + d, py + d - o);
      glyph.addRect(QRectF(px - d, py - d + o, 2 * d - o, 2 * d - o));
    } else {
      glyph.addRect(QRectF(px - d, py - d, 2 * d, 2 * d));
    }
    break;
  }
  case hbMinimize: {
    const double d = std::max(1.0, rect.Height() / 4.0);
    glyph.moveTo(px - d, py + d);
    glyph.lineTo(px + d, py + d);
    break;
  }
  }
  painter.drawPath(glyph);
}

TCustomCaptionPanel::TCustomCaptionPanel(QWidget* parent)
    : TCustomActiveControl(parent), fButtons{TCaptionButton(*this, hbClose),
                                             TCaptionButton(*this, hbMaximize),
                                             TCaptionButton(*this, hbMinimize)} {
  setFocusPolicy(Qt::ClickFocus);
  SetBorderStyle(bsNone);
  fHeader.OnChange = [this] {
    LayoutHeader();
    HeaderChanged();
  };
  SetPadding({kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding});
  LayoutHeader();
}

TCustomCaptionPanel::~TCustomCaptionPanel() {
  fHeader.OnChange = nullptr;
  fFlashTimer.reset();
}

void TCustomCaptionPanel::SetAlignment(Qt::Alignment value) {
  if (value == fAlignment)
    return;
  fAlignment = value;
  update();
}

void TCustomCaptionPanel::SetCaption(const QString& value) {
  if (value == fCaption)
    return;
  fCaption = value;
  update();
}

void TCustomCaptionPanel::SetImages(const TImageList* value) {
  fImages = value;
  LayoutHeader();
}

void TCustomCaptionPanel::SetImageIndex(int value) {
  fImageIndex = value;
  LayoutHeader();
}

bool TCustomCaptionPanel::HasIcon() const {
  return fImages != nullptr && fImageIndex >= 0 && fImageIndex < fImages->Count();
}

void TCustomCaptionPanel::LayoutHeader() {
  // The icon keeps its own size but never outgrows a caption button.
  fIconSize = {10, 10};
  if (fImages != nullptr && !fImages->ImageSize().IsEmpty()) {
    const TSize size = fImages->ImageSize();
    fIconSize = {std::min(size.Width, fHeader.BtnSize()), std::min(size.Height, fHeader.BtnSize())};
  }
  fMinWinSize = ::MinWinSize(Padding(), fHeader, HasIcon(), fIconSize);
  update();
}

TCaptionLayout TCustomCaptionPanel::Layout() const {
  return LayoutCaption(FromQSize(size()), Padding(), fHeader, HasIcon(), fIconSize);
}

TRect TCustomCaptionPanel::GetClientRect() const {
  return CaptionClientRect(FromQSize(size()), Padding(), fHeader);
}

bool TCustomCaptionPanel::AllowDrag() const {
  return fStatus != wsMaximized && fOptions.Contains(poMoveable);
}

bool TCustomCaptionPanel::AllowResize() const {
  return fStatus == wsNormal && fOptions.Contains(poSizeable);
}

bool TCustomCaptionPanel::CanResize(int& newWidth, int& newHeight) {
  if (!TCustomActiveControl::CanResize(newWidth, newHeight))
    return false;
  const TSize limited = LimitSize({newWidth, newHeight}, fMinWinSize);
  newWidth = limited.Width;
  newHeight = limited.Height;
  return true;
}

void TCustomCaptionPanel::AdjustBounds(TRect& bounds) {
  DoAdjust(bounds);
}

void TCustomCaptionPanel::DoAdjust(TRect& bounds) {
  if (OnAdjust)
    OnAdjust(*this, bounds);
}

void TCustomCaptionPanel::DoClose(TCloseAction& action) {
  if (OnClose)
    OnClose(*this, action);
}

void TCustomCaptionPanel::Close() {
  TCloseAction action = caFree;
  DoClose(action);
  switch (action) {
  case caHide:
    hide();
    break;
  case caFree:
    Release();
    break;
  case caMinimize:
    Minimize();
    break;
  case caNone:
    break;
  }
}

void TCustomCaptionPanel::Release() {
  if (QWidget::mouseGrabber() == this)
    releaseMouse();
  deleteLater();
}

void TCustomCaptionPanel::Flash(bool enable) {
  fFlashTimer.reset();
  if (!enable) {
    if (fFlash.Stop())
      InvalidateFrame();
    return;
  }
  fFlash.Start(Activity() == acComplete);
  fFlashTimer = std::make_unique<QTimer>();
  fFlashTimer->setInterval(200);
  QObject::connect(fFlashTimer.get(), &QTimer::timeout, this, [this] { FlashTick(); });
  FlashTick();
  if (fFlash.Count() > 0)
    fFlashTimer->start();
}

void TCustomCaptionPanel::FlashTick() {
  // The timer is stopped here, not freed: this runs inside its own signal.
  if (!fFlash.Tick() && fFlashTimer != nullptr)
    fFlashTimer->stop();
  InvalidateFrame();
}

bool TCustomCaptionPanel::Flashing() const {
  return fFlashTimer != nullptr && fFlashTimer->isActive();
}

TRect TCustomCaptionPanel::NormalRect() const {
  const TPadding padding = Padding();
  const int frame =
      fHeader.Position() == hpTop ? padding.Top + padding.Bottom : padding.Left + padding.Right;
  return NormalBounds(fStatus, BoundsRect(), fNormalRect, fClientSize + frame, fHeader.Position());
}

TRect TCustomCaptionPanel::AvailableSpace() const {
  QWidget* parent = parentWidget();
  if (parent == nullptr || isWindow()) {
    QScreen* screen = this->screen();
    return screen != nullptr ? FromQRect(screen->availableGeometry()) : BoundsRect();
  }
  return FromQRect(parent->contentsRect());
}

void TCustomCaptionPanel::SetStatus(TWindowState value) {
  if (value == fStatus)
    return;
  {
    const TFlagScope resizing(fResizing);
    const TRect client = GetClientRect();
    const bool top = fHeader.Position() == hpTop;
    TStatusChange change;
    change.From = fStatus;
    change.To = value;
    change.Bounds = BoundsRect();
    change.Available = AvailableSpace();
    change.ClientExtent = top ? client.Height() : client.Width();
    change.BarExtent = HeaderExtent(fHeader);
    change.Position = fHeader.Position();
    change.MinSize = fMinWinSize;
    change.NormalRect = fNormalRect;
    change.ClientSize = fClientSize;
    const TStatusResult result = ChangeStatus(change);
    fNormalRect = result.NormalRect;
    fClientSize = result.ClientSize;
    fStatus = value;
    SetBoundsRect(result.Bounds);
  }
  InvalidateFrame();
  update();
}

void TCustomCaptionPanel::SetRedFrame(bool value) {
  if (value == fRedFrame)
    return;
  fRedFrame = value;
  if (value) {
    fRedFrameRect = new TRedFrameRect(this);
    fRedFrameRect->raise();
    fRedFrameRect->show();
  } else {
    delete fRedFrameRect.data();
  }
  InvalidateFrame();
}

TAlphaColor TCustomCaptionPanel::BackgroundColor() const {
  if (Color() != 0)
    return Color();
  for (QWidget* widget = parentWidget(); widget != nullptr; widget = widget->parentWidget()) {
    if (auto* panel = dynamic_cast<TBorderPanel*>(widget); panel != nullptr && panel->Color() != 0)
      return panel->Color();
    if (widget->isWindow())
      return widget->palette().color(QPalette::Window).rgba();
  }
  return 0;
}

void TCustomCaptionPanel::PaintHeader(QPainter& painter, const TRect& rect) {
  if (fHeader.Color() != TPanelHeader::kNoColor)
    painter.fillRect(ToQRect(rect), AlphaToQColor(fHeader.Color()));
}

void TCustomCaptionPanel::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), AlphaToQColor(LooksActive() ? kActivePanelColor : kInactivePanelColor));
  if (BorderStyle() == bsSingle) {
    painter.setPen(AlphaToQColor(kBorderColor));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  if (const TAlphaColor background = BackgroundColor(); background != 0)
    painter.fillRect(ToQRect(GetClientRect()), AlphaToQColor(background));
  if (!fHeader.Visible())
    return;

  const TPadding padding = Padding();
  const int length = BarLength(FromQSize(size()), padding, fHeader.Position());
  const TCaptionLayout bar = LayoutBar(length, fHeader, HasIcon(), fIconSize);
  painter.save();
  if (fHeader.Position() == hpTop) {
    painter.translate(padding.Left, padding.Top);
  } else {
    painter.translate(padding.Left, height() - padding.Bottom);
    painter.rotate(-90);
  }
  PaintHeader(painter, bar.Header);
  if (!bar.Text.IsEmpty()) {
    painter.setPen(AlphaToQColor(kCaptionTextColor));
    const QRect textRect = ToQRect(bar.Text);
    const QString text =
        painter.fontMetrics().elidedText(fCaption, Qt::ElideRight, textRect.width());
    painter.drawText(textRect, int(fAlignment | Qt::AlignVCenter), text);
  }
  for (const TCaptionButton& button : fButtons)
    if (!bar.Buttons[button.Style()].IsEmpty())
      button.Paint(painter, bar.Buttons[button.Style()]);
  painter.restore();

  // The icon stays upright on a left bar.
  if (HasIcon()) {
    const TRect icon = Layout().Icon;
    if (!icon.IsEmpty())
      painter.drawPixmap(ToQRect(icon), fImages->Pixmap(fImageIndex, devicePixelRatioF()));
  }
}

void TCustomCaptionPanel::resizeEvent(QResizeEvent* event) {
  TCustomActiveControl::resizeEvent(event);
  if (fRedFrameRect != nullptr)
    fRedFrameRect->setGeometry(rect());
}

int TCustomCaptionPanel::ButtonAt(QPoint local) const {
  const TCaptionLayout layout = Layout();
  for (THeaderButton button : kHeaderButtons)
    if (layout.Buttons[button].Contains(FromQPoint(local)))
      return button;
  return -1;
}

bool TCustomCaptionPanel::OnIcon(QPoint local) const {
  return Layout().Icon.Contains(FromQPoint(local));
}

void TCustomCaptionPanel::mousePressEvent(QMouseEvent* event) {
  const QPoint local = event->position().toPoint();
  fAfterDoubleClick = false;
  if (event->button() == Qt::LeftButton) {
    if (const int button = ButtonAt(local); button >= 0) {
      MouseActivate();
      fPressedButton = button;
      fHotButton = button;
      update();
      return;
    }
  }
  TCustomActiveControl::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) {
    fIconPressed = OnIcon(local);
    if (fIconPressed)
      CancelDrag();
  }
}

void TCustomCaptionPanel::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint local = event->position().toPoint();
  if (event->button() != Qt::LeftButton || ButtonAt(local) >= 0) {
    mousePressEvent(event);
    return;
  }
  MouseActivate();
  fAfterDoubleClick = true;
  fIconPressed = false;
  Perform(DoubleClickAction(OnIcon(local), fHeader, bool(OnIconClick), fStatus));
}

void TCustomCaptionPanel::mouseMoveEvent(QMouseEvent* event) {
  TCustomActiveControl::mouseMoveEvent(event);
  if (IsDragging() || IsResizing())
    return;
  const int hot = ButtonAt(event->position().toPoint());
  if (hot != fHotButton) {
    fHotButton = hot;
    update();
  }
}

void TCustomCaptionPanel::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint local = event->position().toPoint();
  if (event->button() == Qt::LeftButton && fPressedButton >= 0) {
    const int button = fPressedButton;
    fPressedButton = -1;
    update();
    if (ButtonAt(local) == button)
      ButtonClick(THeaderButton(button));
    return;
  }
  TCustomActiveControl::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton)
    return;
  const bool iconClick = fIconPressed && !fAfterDoubleClick;
  fIconPressed = false;
  fAfterDoubleClick = false;
  if (iconClick && fHeader.Visible() && fHeader.Enabled() && OnIconClick)
    OnIconClick(*this);
}

void TCustomCaptionPanel::leaveEvent(QEvent* event) {
  TCustomActiveControl::leaveEvent(event);
  if (fHotButton >= 0) {
    fHotButton = -1;
    update();
  }
}

void TCustomCaptionPanel::ButtonClick(THeaderButton button) {
  if (!hasFocus() && focusPolicy() != Qt::NoFocus && isEnabled() && isVisible())
    setFocus(Qt::MouseFocusReason);
  Perform(ButtonAction(button, fHeader.Enabled(), fStatus));
}

void TCustomCaptionPanel::Perform(THeaderAction action) {
  switch (action) {
  case haClose:
    Close();
    break;
  case haMaximize:
    Maximize();
    break;
  case haMinimize:
    Minimize();
    break;
  case haRestore:
    Restore();
    break;
  case haNone:
    break;
  }
}
