#pragma once
// The window half of the shared small routines: the screen cursor, closing the open dialogs,
// enabling and filling controls, list selection and item height, fitting a form to a grid,
// text shortening and bitmap drawing, colour saturation, the select-all key and the
// clipboard. GUI thread only.

#include "Platform/Rtl/Cursors.h"
#include "Platform/Rtl/Geometry.h"
#include "Platform/Rtl/Input.h"
#include "libraries/TarvoDraw/Source/TarvoPaint.h"

#include <QMargins>
#include <QString>
#include <cstdint>

class QComboBox;
class QListWidget;
class QPainter;
class QPixmap;
class QWidget;
class TCustomRvsLookupCombo;
class TCustomVornGrid;
class TRvsParams;

// Shows `cursor` over every window through the cursor service and answers the cursor shown
// before. Without a service: EAssertionFailed "Undefined FCursorService".
TCursor ChangeCursor(TCursor cursor);

// Ends the application's open dialogs, the topmost first: task dialogs and message boxes are
// cancelled (whether or not they offer a cancel choice), other modal windows are asked to
// close. Answers how many of those other modal windows closed; the cancelled dialogs are not
// counted. A window that refuses to close stops the walk, as the windows under it cannot end
// before it does.
int CloseOpenForms();
// The same by flags: with `closeModal` the modal windows are ended as above; with
// `closeOthers` the windows shown without modality are ended too (task dialogs and message
// boxes cancelled, other dialogs asked to close; the main window and plain windows are left
// alone). Answers how many modal windows are still shown afterwards: those that refused to
// close, or all of them without `closeModal`. Without a windowed application: 0.
int CloseOpenForms(bool closeModal, bool closeOthers);

// Enabled of the control and of each of its descendants (windows it owns excepted).
void SetEnabledRecursive(QWidget* control, bool enabled);
// The text of a line edit, plain or rich text edit or label; other controls are left alone.
void SetControlText(QWidget* control, const QString& text);

// Selects the item whose text equals `text` (case-sensitive); no item when none has it.
void SelectItemByText(QListWidget& list, const QString& text);
// Every item, present and future, gets the height of the text "Tg" in the list's font.
void FitListItemHeight(QListWidget& list);

// The bounds of a form whose grid (of client size `gridClient`) grows or shrinks to show
// every row and column (`gridExtent`), kept inside `workArea`: the size is capped by the work
// area and the form is moved back into it. `frame` is what the window frame adds on each
// side.
TRect FitBoundsToGrid(const TRect& formBounds, TSize gridClient, TSize gridExtent,
                      const TRect& workArea, const QMargins& frame);
// Resizes and moves `form` so that `grid` shows every row and column, inside the work area of
// the form's screen.
void FitFormToGrid(QWidget& form, const TCustomVornGrid& grid);

// The text shortened to at most `width` pixels in the painter's font, ending with "..." when
// shortened; "..." alone when not even one character fits beside it. The empty text stays
// empty.
QString EllipsisText(const QPainter& canvas, const QString& text, int width);
// The bitmap stretched into the rectangle at full opacity.
void DrawBitmapInRect(QPainter& canvas, const QPixmap& bitmap, const TRect& rect);

// The colour with its saturation (HSV) multiplied by `factor`, capped at 1 (and at 0 for a
// negative factor), and alpha 255. Colours are 0xAARRGGBB.
TAlphaColor ScaleColorSaturation(TAlphaColor color, double factor);

// Ctrl with the key of the letter A (code 65).
inline bool IsSelectAllKey(uint16_t key, TShiftState shift) {
  return key == 65 && (shift & ssCtrl) != 0;
}

// Through the clipboard service; nothing happens without one. The reader answers whether the
// clipboard held text.
void SetClipboardText(const QString& text);
bool GetClipboardText(QString& text);

// Hooks for list and combo boxes that other platforms need; nothing to do here.
inline void PrepareListBox(QListWidget& list) {
  (void)list;
}
inline void PrepareFieldCombo(QComboBox& combo) {
  (void)combo;
}
inline void PrepareComboBox(QComboBox& combo) {
  (void)combo;
}

// A lookup combo's key and a named parameter. A key that is Null, Empty or an empty text
// counts as no key, and so does a missing parameter.
// The key := the parameter's value (no key when there is none).
void LoadLookupFromParam(const TRvsParams* params, const QString& name,
                         TCustomRvsLookupCombo& combo);
// The parameter := the key; no key deletes the parameter.
void SaveLookupToParam(TRvsParams* params, const QString& name, const TCustomRvsLookupCombo& combo);
// Whether the parameter's value and the key differ (two "no key"s do not).
bool LookupValueDiffers(const TRvsParams* params, const QString& name,
                        const TCustomRvsLookupCombo& combo);
// Takes the combo's view from it and frees the view; nothing without one. The view must not
// be its table's primary view (EAssertionFailed "FreeRvsLookup: primary view overreleased",
// the combo unchanged).
void FreeRvsLookup(TCustomRvsLookupCombo& combo);
