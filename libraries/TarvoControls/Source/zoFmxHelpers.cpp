/*
 * Thin adapters give Qt widgets, painters and image lists one uniform set of calls, and a few
 * routines carry the real logic. Coordinate conversions meet in OffsetPoint, so they share one
 * rounding rule, with ScreenOrigin supplying the shift. SelectFirst and SelectNext both go through
 * FindNextControl, which picks from the list that FocusStops gathers. The drawing routines save
 * and restore the painter around their changes, while SetBrush and SetPen change it for good.
 */
#include "libraries/TarvoControls/Source/zoFmxHelpers.h"

#include "Platform/Rtl/Messages.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QWidget>
#include <vector>

// --- text controls -----------------------------------------------------------------------

QString Caption(const QLabel& label) {
  return label.text();
}
void SetCaption(QLabel& label, const QString& value) {
  label.setText(value);
}
QString Caption(const QAbstractButton& button) {
  return button.text();
}
void SetCaption(QAbstractButton& button, const QString& value) {
  button.setText(value);
}
QString Caption(const QLineEdit& edit) {
  return edit.text();
}
void SetCaption(QLineEdit& edit, const QString& value) {
  edit.setText(value);
}
QString EmptyText(const QLineEdit& edit) {
  return edit.placeholderText();
}
void SetEmptyText(QLineEdit& edit, const QString& value) {
  edit.setPlaceholderText(value);
}

// --- geometry ----------------------------------------------------------------------------

TRect ClientRect(const TRectF& local, const QMarginsF& padding) {
  // Both margins of an axis come off the far edge, so the result has the size of the content area
  // but not its position. With Left 10, Right 110 and margins 3 and 5, the result runs from 10 to
  // 102.
  if (padding.isNull())
    return local.Round(prHalfEven);
  return TRectF(local.Left, local.Top, local.Right - (padding.left() + padding.right()),
                local.Bottom - (padding.top() + padding.bottom()))
      .Round(prHalfEven);
}

TPoint OffsetPoint(QPointF origin, QPointF point) {
  // The sum is rounded, not its parts: origin 11 and point 0.5 give 11.5, hence 12, where rounding
  // the point first would give 11.
  return TPoint(RoundHalfEven(origin.x() + point.x()), RoundHalfEven(origin.y() + point.y()));
}

TRect OffsetRect(QPointF origin, const TRectF& rect) {
  // Rounding each corner by itself can change the size. A span from 0.5 to 1.5 becomes 0 to 2 at
  // origin 0, and 2 to 2 at origin 1.
  const TPoint topLeft = OffsetPoint(origin, QPointF(rect.Left, rect.Top));
  const TPoint bottomRight = OffsetPoint(origin, QPointF(rect.Right, rect.Bottom));
  return TRect(topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y);
}

namespace {

QPointF ScreenOrigin(const QWidget& control) {
  // Both directions of conversion shift by this point; ScreenToClient uses it negated.
  return QPointF(control.mapToGlobal(QPoint(0, 0)));
}

} // namespace

void Invalidate(QWidget& control) {
  // This only schedules a repaint; Qt merges repeated requests and paints from the event loop.
  control.update();
}

TPoint ClientToScreen(const QWidget& control, QPointF point) {
  return OffsetPoint(ScreenOrigin(control), point);
}
TPoint ClientToScreen(const QWidget& control, TPoint point) {
  return ClientToScreen(control, QPointF(point.X, point.Y));
}
TRect ClientToScreen(const QWidget& control, const TRectF& rect) {
  return OffsetRect(ScreenOrigin(control), rect);
}
TRect ClientToScreen(const QWidget& control, const TRect& rect) {
  return ClientToScreen(control, TRectF(rect));
}
TPoint ScreenToClient(const QWidget& control, QPointF point) {
  // With the control at x = 100 on the screen, screen x 103 becomes -100 + 103 = 3.
  return OffsetPoint(-ScreenOrigin(control), point);
}
TPoint ScreenToClient(const QWidget& control, TPoint point) {
  return ScreenToClient(control, QPointF(point.X, point.Y));
}
TRect ScreenToClient(const QWidget& control, const TRectF& rect) {
  return OffsetRect(-ScreenOrigin(control), rect);
}
TRect ScreenToClient(const QWidget& control, const TRect& rect) {
  return ScreenToClient(control, TRectF(rect));
}

void Hide(QWidget& control) {
  control.setVisible(false);
}

void DisableAlign(QWidget& control) {
  // A control without a layout has nothing to suspend. The state is a flag, not a counter, so one
  // EnableAlign ends any number of DisableAlign calls.
  if (QLayout* layout = control.layout())
    layout->setEnabled(false);
}

void EnableAlign(QWidget& control) {
  if (QLayout* layout = control.layout()) {
    // The order matters: activate() does nothing on a disabled layout. Calling it here applies the
    // pending layout changes at once instead of at a later event.
    layout->setEnabled(true);
    layout->activate();
  }
}

int Left(const QWidget& control) {
  return control.x();
}
void SetLeft(QWidget& control, int value) {
  control.move(value, control.y());
}
int Top(const QWidget& control) {
  return control.y();
}
void SetTop(QWidget& control, int value) {
  control.move(control.x(), value);
}

TRect ClientRect(const QWidget& control) {
  // A control 200 wide with margins 4 and 6 has a client rectangle from 0 to 190.
  return ClientRect(TRectF(0, 0, control.width(), control.height()),
                    QMarginsF(control.contentsMargins()));
}
int ClientWidth(const QWidget& control) {
  return ClientRect(control).Width();
}
int ClientHeight(const QWidget& control) {
  return ClientRect(control).Height();
}
void SetClientWidth(QWidget& control, int value) {
  const QMargins padding = control.contentsMargins();
  // The inverse of ClientWidth: for 190 with margins 4 and 6 the control becomes 200 wide. Qt
  // still holds the result within the control's minimum and maximum size.
  control.resize(value + padding.left() + padding.right(), control.height());
}
void SetClientHeight(QWidget& control, int value) {
  const QMargins padding = control.contentsMargins();
  control.resize(control.width(), value + padding.top() + padding.bottom());
}
TPoint ClientOrigin(const QWidget& control) {
  // Margins do not shift this point, since ClientRect leaves the top-left corner at (0, 0).
  return ClientToScreen(control, TPoint(0, 0));
}
int ControlCount(const QWidget& control) {
  // Grandchildren are left out, but hidden children count too, as do dialogs parented directly to
  // the control.
  return int(control.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size());
}
bool Focused(const QWidget& control) {
  // Focus in a child does not count, unless that child is the control's focus proxy.
  return control.hasFocus();
}

// --- objects -----------------------------------------------------------------------------

int64_t Perform(QObject* object, uint32_t msg, uint64_t wParam, int64_t lParam) {
  if (object == nullptr)
    return 0;
  TMessage message;
  message.Msg = msg;
  message.WParam = uintptr_t(wParam);
  message.LParam = intptr_t(lParam);
  // Nothing to release: the caller keeps what the parameters point to.
  TMessageEvent event(message, nullptr);
  // sendEvent returns only after the handler has run, so the event can live on the stack and its
  // result is ready on the next line.
  QCoreApplication::sendEvent(object, &event);
  return event.Message().Result;
}

namespace {

// A stop must accept the Tab key and be enabled. Visibility is judged relative to the container,
// so the search also works before the container is shown. A widget with a focus proxy is skipped
// because it would only hand the focus on.
bool IsFocusStop(const QWidget& container, const QWidget* widget) {
  return widget != &container && container.isAncestorOf(widget) &&
         (widget->focusPolicy() & Qt::TabFocus) != 0 && widget->isEnabled() &&
         widget->isVisibleTo(&container) && widget->focusProxy() == nullptr;
}

// The focus stops inside the container in focus-chain order.
std::vector<QWidget*> FocusStops(const QWidget& container) {
  std::vector<QWidget*> stops;
  auto* start = const_cast<QWidget*>(&container);
  // The chain is a ring through the whole window, so the walk ends on returning to the container,
  // and widgets outside it are filtered out on the way.
  for (QWidget* w = start->nextInFocusChain(); w != nullptr && w != start;
       w = w->nextInFocusChain()) {
    if (IsFocusStop(container, w))
      stops.push_back(w);
  }
  return stops;
}

} // namespace

QWidget* FindNextControl(const QWidget& container, const QWidget* current, bool goForward,
                         bool checkTabStop, bool checkParent) {
  (void)checkTabStop;
  (void)checkParent;
  const std::vector<QWidget*> stops = FocusStops(container);
  if (stops.empty())
    return nullptr;
  const auto n = stops.size();
  // The value n means "not found", as valid positions end at n - 1.
  size_t at = n;
  // A current widget nested inside a stop counts as that stop, as when an inner editor holds the
  // focus of a compound control.
  for (size_t i = 0; i < n; ++i)
    if (stops[i] == current || (current != nullptr && stops[i]->isAncestorOf(current)))
      at = i;
  // A null or unknown current starts from the end that suits the direction.
  if (at == n)
    return goForward ? stops.front() : stops.back();
  // With three stops, forward from 2 gives 3 % 3 = 0, and backward from 0 gives (0 + 3 - 1) % 3 =
  // 2. Adding n before subtracting keeps the unsigned value from going below zero.
  QWidget* next = stops[goForward ? (at + 1) % n : (at + n - 1) % n];
  // A sole stop that is already current yields no next control.
  return next == current ? nullptr : next;
}

void SelectFirst(QWidget& container) {
  if (container.window() == nullptr)
    return;
  // The null current makes the search return the first stop; with no stops the focus stays where
  // it is.
  if (QWidget* first = FindNextControl(container, nullptr, true, true, false))
    first->setFocus(Qt::TabFocusReason);
}

void SelectNext(QWidget& container, const QWidget* current, bool goForward, bool checkTabStop) {
  // The focus reason tells the widget how it was reached; a line edit, for one, selects its text
  // when entered by Tab or Backtab.
  if (QWidget* next = FindNextControl(container, current, goForward, checkTabStop, !checkTabStop))
    next->setFocus(goForward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

// --- menu items, check boxes, radio buttons, buttons -------------------------------------

bool Checked(const QAction& item) {
  return item.isChecked();
}
void SetChecked(QAction& item, bool value) {
  item.setChecked(value);
}
bool Checked(const QAbstractButton& button) {
  return button.isChecked();
}
void SetChecked(QAbstractButton& button, bool value) {
  // Emits toggled() on a change but not clicked(), unlike Click. A button that is not checkable
  // stays as it is.
  button.setChecked(value);
}
void Toggle(QCheckBox& box) {
  // A partially checked box counts as checked, so it becomes unchecked.
  box.setChecked(!box.isChecked());
}
void Click(QAbstractButton& button) {
  // A disabled button ignores the call.
  button.click();
}

// --- forms -------------------------------------------------------------------------------

TRect BoundsRect(const QWidget& form) {
  // geometry() excludes a window's frame, whereas Left and Top include it, so the two can differ
  // for a top-level form.
  return FromQRect(form.geometry());
}
void SetBoundsRect(QWidget& form, const TRect& value) {
  form.setGeometry(ToQRect(value));
}
bool Showing(const QWidget& form) {
  return form.isVisible();
}
void Release(QWidget& form) {
  form.deleteLater();
}

QWidget* FindParentForm(const QWidget* control, bool topForm) {
  QWidget* found = nullptr;
  // The walk goes on through parents of windows too. For a button in a dialog parented to a main
  // form, the default result is the dialog, and topForm gives the main form.
  for (auto* w = const_cast<QWidget*>(control); w != nullptr; w = w->parentWidget()) {
    if (w->isWindow()) {
      found = w;
      if (!topForm)
        break;
    }
  }
  return found;
}

QWidget* GetParentForm(const QWidget* control, bool topForm) {
  return FindParentForm(control, topForm);
}

// --- fonts -------------------------------------------------------------------------------

QString FontName(const QFont& font) {
  return font.family();
}
void SetFontName(QFont& font, const QString& value) {
  font.setFamily(value);
}

// --- list boxes --------------------------------------------------------------------------

void AddItem(QListWidget& list, const QString& item, QObject* object) {
  // Constructing the row with the list as parent appends it and gives the list ownership.
  auto* row = new QListWidgetItem(item, &list);
  // Stored as a plain pointer under the role that ItemObject reads; it is not cleared when the
  // object is destroyed.
  row->setData(Qt::UserRole, QVariant::fromValue(object));
}

QObject* ItemObject(const QListWidget& list, int index) {
  // item() returns null for an index out of range, which then reads as no object.
  const QListWidgetItem* row = list.item(index);
  return row != nullptr ? row->data(Qt::UserRole).value<QObject*>() : nullptr;
}

int SelCount(const QListWidget& list) {
  int count = 0;
  for (int i = 0; i < list.count(); ++i)
    count += list.item(i)->isSelected();
  return count;
}

bool GetSelected(const QListWidget& list, int index) {
  const QListWidgetItem* row = list.item(index);
  return row != nullptr && row->isSelected();
}

void SetSelected(QListWidget& list, int index, bool value) {
  // An index out of range is ignored.
  if (QListWidgetItem* row = list.item(index))
    row->setSelected(value);
}

// --- image lists -------------------------------------------------------------------------

TSize GetImageListSize(const TImageList& list) {
  // Width and height are both taken from here, so the fallback for an empty list holds for them
  // too.
  return list.Count() == 0 ? TSize(16, 16) : list.ImageSize();
}
int ImageListWidth(const TImageList& list) {
  return GetImageListSize(list).Width;
}
int ImageListHeight(const TImageList& list) {
  return GetImageListSize(list).Height;
}
int AddImage(TImageList& list, const TImageList& source, int index) {
  return list.AddCopy(source, index);
}
void AddImages(TImageList& list, const TImageList& source) {
  // Counted first: the list may be its own source.
  const int count = source.Count();
  // A list of three added to itself stops after i = 2 with six images; a live count would grow
  // with every append and the loop would not end.
  for (int i = 0; i < count; ++i)
    list.AddCopy(source, i);
}
int Add(TImageList& list, const QIcon& image) {
  return list.AddBitmap(image);
}
void Delete(TImageList& list, int index) {
  list.Delete(index);
}

// --- canvases ----------------------------------------------------------------------------

void DrawText(QPainter& canvas, const TRect& rect, const QString& text, const QColor& color,
              bool wordWrap, Qt::Alignment horizontal, Qt::Alignment vertical) {
  canvas.save();
  // Overrides only the painter's own opacity; alpha in the colour still applies.
  canvas.setOpacity(1.0);
  canvas.setPen(color);
  // Each argument supplies only its own axis: Qt::AlignCenter passed as horizontal adds no
  // vertical centring.
  const int flags =
      int((horizontal & Qt::AlignHorizontal_Mask) | (vertical & Qt::AlignVertical_Mask)) |
      (wordWrap ? int(Qt::TextWordWrap) : 0);
  canvas.drawText(ToQRect(rect), flags, text);
  canvas.restore();
}

void FillRect(QPainter& canvas, const TRect& rect) {
  canvas.save();
  canvas.setOpacity(1.0);
  canvas.fillRect(ToQRect(rect), canvas.brush());
  canvas.restore();
}

const QBrush& Brush(const QPainter& canvas) {
  // The reference is to the painter's current brush, so take a copy if the brush must be put back
  // after a change.
  return canvas.brush();
}

void SetBrush(QPainter& canvas, const QBrush& brush) {
  canvas.setBrush(brush);
}

QBrush Pen(const QPainter& canvas) {
  return canvas.pen().brush();
}

void SetPen(QPainter& canvas, const QBrush& brush) {
  // Working on a copy of the current pen keeps its other attributes; a pen of style Qt::NoPen
  // still strokes nothing afterwards.
  QPen pen = canvas.pen();
  pen.setBrush(brush);
  canvas.setPen(pen);
}

// --- group boxes -------------------------------------------------------------------------

namespace {

// ItemIndex and SetItemIndex both number the buttons by this list, so their positions agree. With
// a radio button, a label and a second radio button, the second button has position 1.
QList<QRadioButton*> RadioChildren(const QGroupBox& box) {
  return box.findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

int ItemIndex(const QGroupBox& box) {
  const QList<QRadioButton*> radios = RadioChildren(box);
  for (int i = 0; i < radios.size(); ++i)
    if (radios[i]->isChecked())
      return i;
  return -1;
}

void SetItemIndex(QGroupBox& box, int value) {
  // No button is unchecked here, so -1 read from ItemIndex cannot be used to restore an empty
  // selection.
  if (value < 0)
    return;
  const QList<QRadioButton*> radios = RadioChildren(box);
  // A position past the last button is ignored as well.
  if (value < radios.size())
    radios[value]->setChecked(true);
}

std::optional<TRect> CaptionPosition(const QGroupBox& box) {
  if (box.title().isEmpty())
    return std::nullopt;
  // QGroupBox keeps its own option setup protected, so the fields the style reads are filled in
  // here.
  QStyleOptionGroupBox option;
  option.initFrom(&box);
  option.text = box.title();
  option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  // The check box takes up room beside the caption, so the style has to know of it to place the
  // label.
  if (box.isCheckable())
    option.subControls |= QStyle::SC_GroupBoxCheckBox;
  option.textAlignment = box.alignment();
  const QRect label =
      box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
  // Built from position and size because QRect's right() and bottom() lie one pixel inside the
  // true edge.
  return TRect::Bounds(label.x(), label.y(), label.width(), label.height());
}
