#pragma once
// The small properties and methods that forms and frames call on controls as if the toolkit
// had them: captions, checked states, client geometry, focus navigation inside a container,
// form bounds, list and group-box selection, canvas text and synchronous messages. Free
// functions, grouped by the Qt class they serve; none keeps state.
//
// Geometry: a control's padding is its contents margins. Wherever an integer point or
// rectangle comes out of fractional coordinates, each coordinate is rounded to the nearest
// integer, halves to even.

#include "Platform/Rtl/Geometry.h"
#include "Platform/Ui/ImageList.h"

#include <QColor>
#include <QMargins>
#include <QPointF>
#include <QString>
#include <cstdint>
#include <optional>

class QAbstractButton;
class QAction;
class QCheckBox;
class QFont;
class QBrush;
class QGroupBox;
class QIcon;
class QLabel;
class QLineEdit;
class QListWidget;
class QObject;
class QPainter;
class QWidget;

// --- text controls -----------------------------------------------------------------------
QString Caption(const QLabel& label);
void SetCaption(QLabel& label, const QString& value);
QString Caption(const QAbstractButton& button);
void SetCaption(QAbstractButton& button, const QString& value);
QString Caption(const QLineEdit& edit);
void SetCaption(QLineEdit& edit, const QString& value);
// The prompt an empty edit shows.
QString EmptyText(const QLineEdit& edit);
void SetEmptyText(QLineEdit& edit, const QString& value);

// --- geometry, pure ----------------------------------------------------------------------
// The local rectangle, its bottom-right corner moved in by the padding when there is any
// (the top-left corner stays), rounded: 100.6 x 20.5 is (0, 0, 101, 20); with padding 2 on
// every side (0, 0, 97, 16).
TRect ClientRect(const TRectF& local, const QMarginsF& padding);
// A local point or rectangle moved by `origin` (the local origin's screen position), rounded;
// a rectangle's corners are converted separately.
TPoint OffsetPoint(QPointF origin, QPointF point);
TRect OffsetRect(QPointF origin, const TRectF& rect);

// --- controls ----------------------------------------------------------------------------
void Invalidate(QWidget& control);
TPoint ClientToScreen(const QWidget& control, QPointF point);
TPoint ClientToScreen(const QWidget& control, TPoint point);
TRect ClientToScreen(const QWidget& control, const TRectF& rect);
TRect ClientToScreen(const QWidget& control, const TRect& rect);
TPoint ScreenToClient(const QWidget& control, QPointF point);
TPoint ScreenToClient(const QWidget& control, TPoint point);
TRect ScreenToClient(const QWidget& control, const TRectF& rect);
TRect ScreenToClient(const QWidget& control, const TRect& rect);
void Hide(QWidget& control);
// Qt creates native windows when it needs them.
inline void HandleNeeded(QWidget& control) {
  (void)control;
}
// Suspend and resume the layout of the control's children.
void DisableAlign(QWidget& control);
void EnableAlign(QWidget& control);
int Left(const QWidget& control);
void SetLeft(QWidget& control, int value);
int Top(const QWidget& control);
void SetTop(QWidget& control, int value);
TRect ClientRect(const QWidget& control);
int ClientWidth(const QWidget& control);
int ClientHeight(const QWidget& control);
// The control's size such that its client area has the given width or height.
void SetClientWidth(QWidget& control, int value);
void SetClientHeight(QWidget& control, int value);
// The client area's origin on the screen.
TPoint ClientOrigin(const QWidget& control);
// The number of child widgets.
int ControlCount(const QWidget& control);
bool Focused(const QWidget& control);

// --- objects -----------------------------------------------------------------------------
// The message delivered at once to the object's window-message handler; its result, 0 when
// no handler took it or there is no object.
int64_t Perform(QObject* object, uint32_t msg, uint64_t wParam, int64_t lParam);
inline double ScaleValue(double value) {
  return value;
}
// The next control after `current` (the first when none) in the focus chain, among the focus
// stops inside `container` only, forward or backward, wrapping round inside the container;
// nullptr when there is none. The check flags do not change the search.
QWidget* FindNextControl(const QWidget& container, const QWidget* current, bool goForward,
                         bool checkTabStop, bool checkParent);
// The first control of the container takes the focus.
void SelectFirst(QWidget& container);
// The control after `current` inside the container takes the focus.
void SelectNext(QWidget& container, const QWidget* current, bool goForward, bool checkTabStop);

// --- menu items, check boxes, radio buttons, buttons -------------------------------------
bool Checked(const QAction& item);
void SetChecked(QAction& item, bool value);
bool Checked(const QAbstractButton& button);
void SetChecked(QAbstractButton& button, bool value);
// Inverts the box's checked state.
void Toggle(QCheckBox& box);
// The button's click with its handlers and action.
void Click(QAbstractButton& button);

// --- forms -------------------------------------------------------------------------------
TRect BoundsRect(const QWidget& form);
void SetBoundsRect(QWidget& form, const TRect& value);
bool Showing(const QWidget& form);
// The form is freed once the events under way are done.
void Release(QWidget& form);
// The first window from the control up (the control itself included), or with topForm the
// outermost one; nullptr for no control.
QWidget* FindParentForm(const QWidget* control, bool topForm = false);
QWidget* GetParentForm(const QWidget* control, bool topForm = false);

// --- fonts -------------------------------------------------------------------------------
QString FontName(const QFont& font);
void SetFontName(QFont& font, const QString& value);

// --- list boxes --------------------------------------------------------------------------
// Appends the item with its associated object (not owned).
void AddItem(QListWidget& list, const QString& item, QObject* object);
QObject* ItemObject(const QListWidget& list, int index);
int SelCount(const QListWidget& list);
bool GetSelected(const QListWidget& list, int index);
void SetSelected(QListWidget& list, int index, bool value);

// --- image lists -------------------------------------------------------------------------
// The size of the list's images; 16 for a list without images.
TSize GetImageListSize(const TImageList& list);
int ImageListWidth(const TImageList& list);
int ImageListHeight(const TImageList& list);
// Appends a copy of image `index` of `source` (which may be `list`); returns its index.
// EInvalidImage for an index out of range.
int AddImage(TImageList& list, const TImageList& source, int index);
// Appends copies of every image of `source`, in order; a list added to itself doubles once.
void AddImages(TImageList& list, const TImageList& source);
// Appends the bitmap (one or more resolutions) stretched to the list's image size; returns
// its index. EInvalidImage for a null bitmap.
int Add(TImageList& list, const QIcon& image);
// Removes image `index`. EInvalidImage for an index out of range.
void Delete(TImageList& list, int index);

// --- canvases ----------------------------------------------------------------------------
// The text laid out in the rectangle with the painter's font, in `color`, wrapped or not,
// aligned as given, at full opacity, not trimmed.
void DrawText(QPainter& canvas, const TRect& rect, const QString& text, const QColor& color,
              bool wordWrap, Qt::Alignment horizontal, Qt::Alignment vertical);
// The rectangle filled with the painter's brush at full opacity.
void FillRect(QPainter& canvas, const TRect& rect);
// The fill brush and the stroke brush (the pen's, whose width and style a new brush keeps).
const QBrush& Brush(const QPainter& canvas);
void SetBrush(QPainter& canvas, const QBrush& brush);
QBrush Pen(const QPainter& canvas);
void SetPen(QPainter& canvas, const QBrush& brush);

// --- group boxes -------------------------------------------------------------------------
// Among the box's radio-button children (others skipped), the position of the first checked
// one; -1 when none is.
int ItemIndex(const QGroupBox& box);
// Checks the radio-button child at that position; a negative value does nothing.
void SetItemIndex(QGroupBox& box, int value);
// Where the box's caption is drawn, in the box's pixels; none for a box without a caption.
std::optional<TRect> CaptionPosition(const QGroupBox& box);
