#include "Base/zoWindowUtils.h"

#include "Base/TaskDialogForm.h"
#include "Platform/Rtl/Clipboard.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Evaluator/VarUtils.h"
#include "libraries/Rvs/Source/Grid/RvsLookup.h"
#include "libraries/TarvoControls/Source/TarvoGrid.h"

#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace {

// Cancels a task dialog or a message box; false for any other window.
bool CancelDialog(QWidget* window) {
  if (auto* task = qobject_cast<TTaskDialog*>(window)) {
    task->Finish(mrCancel);
    return true;
  }
  if (auto* box = qobject_cast<QMessageBox*>(window)) {
    // No button is clicked: the box answers its cancel choice.
    box->reject();
    return true;
  }
  return false;
}

// The list's items at one height, whatever the items say.
class TItemHeightDelegate : public QStyledItemDelegate {
 public:
  TItemHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), fHeight(height) {}
  void SetHeight(int height) { fHeight = height; }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(fHeight);
    return size;
  }

 private:
  int fHeight;
};

// Moves the span [start, start + length) into [low, high), the length capped first.
void KeepInside(int& start, int& length, int low, int high) {
  length = std::min(length, high - low);
  start = std::clamp(start, low, high - length);
}

// Ends the modal windows, the topmost first (a window that refuses to close stops the walk).
// How many closed, task dialogs and message boxes not counted.
int EndModalForms() {
  int closed = 0;
  // The modal windows stack up; each ended one uncovers the one it was opened over.
  std::vector<const QWidget*> tried;
  while (QWidget* window = QApplication::activeModalWidget()) {
    if (std::find(tried.begin(), tried.end(), window) != tried.end())
      break;
    tried.push_back(window);
    if (CancelDialog(window))
      continue;
    if (!window->close())
      break;
    ++closed;
  }
  return closed;
}

} // namespace

TCursor ChangeCursor(TCursor cursor) {
  ICursorService* service = nullptr;
  try {
    service = &CursorService();
  } catch (const EAssertionFailed&) {
    throw EAssertionFailed(QStringLiteral("Undefined FCursorService"));
  }
  const TCursor previous = service->ScreenCursor();
  service->SetScreenCursor(cursor);
  return previous;
}

int CloseOpenForms(bool closeModal, bool closeOthers) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    return 0;
  if (closeModal)
    EndModalForms();
  if (closeOthers) {
    // Closing may free a window (delete on close): each is looked at through a guard.
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
      windows.emplace_back(window);
    for (const QPointer<QWidget>& window : windows) {
      if (!window || !window->isVisible() || window->isModal())
        continue;
      if (!CancelDialog(window) && qobject_cast<QDialog*>(window.data()))
        window->close();
    }
  }
  int open = 0;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && window->isModal())
      ++open;
  return open;
}

int CloseOpenForms() {
  const int closed = EndModalForms();
  // Task dialogs and message boxes shown without modality.
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible())
      CancelDialog(window);
  return closed;
}

void SetEnabledRecursive(QWidget* control, bool enabled) {
  if (control == nullptr)
    return;
  control->setEnabled(enabled);
  // Windows owned by the control (dialogs, popups) are not part of it.
  for (QWidget* child : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!child->isWindow())
      SetEnabledRecursive(child, enabled);
}

void SetControlText(QWidget* control, const QString& text) {
  if (auto* edit = qobject_cast<QLineEdit*>(control))
    edit->setText(text);
  else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
    plain->setPlainText(text);
  else if (auto* rich = qobject_cast<QTextEdit*>(control))
    rich->setPlainText(text);
  else if (auto* label = qobject_cast<QLabel*>(control))
    label->setText(text);
}

void SelectItemByText(QListWidget& list, const QString& text) {
  int found = -1;
  for (int i = 0; i < list.count() && found < 0; ++i)
    if (list.item(i)->text() == text)
      found = i;
  list.setCurrentRow(found);
  if (found < 0)
    list.clearSelection();
}

void FitListItemHeight(QListWidget& list) {
  const int height =
      QFontMetrics(list.font()).size(Qt::TextSingleLine, QStringLiteral("Tg")).height();
  // A delegate set by someone else is left to its owner, as other views may share it.
  if (auto* fitted = dynamic_cast<TItemHeightDelegate*>(list.itemDelegate()))
    fitted->SetHeight(height);
  else
    list.setItemDelegate(new TItemHeightDelegate(height, &list));
  list.doItemsLayout();
}

TRect FitBoundsToGrid(const TRect& formBounds, TSize gridClient, TSize gridExtent,
                      const TRect& workArea, const QMargins& frame) {
  int left = formBounds.Left;
  int top = formBounds.Top;
  int width = std::max(0, formBounds.Right - formBounds.Left + gridExtent.Width - gridClient.Width);
  int height =
      std::max(0, formBounds.Bottom - formBounds.Top + gridExtent.Height - gridClient.Height);
  // The frame is kept inside too, so the work area given to the client is smaller.
  KeepInside(left, width, workArea.Left + frame.left(), workArea.Right - frame.right());
  KeepInside(top, height, workArea.Top + frame.top(), workArea.Bottom - frame.bottom());
  return {left, top, left + std::max(0, width), top + std::max(0, height)};
}

void FitFormToGrid(QWidget& form, const TCustomVornGrid& grid) {
  const QRect client = form.geometry();
  const QRect outer = form.frameGeometry();
  const QMargins frame(client.left() - outer.left(), client.top() - outer.top(),
                       outer.right() - client.right(), outer.bottom() - client.bottom());
  const QScreen* screen =
      form.screen() != nullptr ? form.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr)
    return;
  const QRect area = screen->availableGeometry();
  const TRect bounds = FitBoundsToGrid(
      TRect(client.left(), client.top(), client.left() + client.width(),
            client.top() + client.height()),
      grid.ClientSize(), TSize(grid.ColumnAxis().Extent, grid.RowAxis().Extent),
      TRect(area.left(), area.top(), area.left() + area.width(), area.top() + area.height()),
      frame);
  form.setGeometry(bounds.Left, bounds.Top, bounds.Right - bounds.Left, bounds.Bottom - bounds.Top);
}

QString EllipsisText(const QPainter& canvas, const QString& text, int width) {
  const QFontMetrics metrics = canvas.fontMetrics();
  if (text.isEmpty() || metrics.horizontalAdvance(text) <= width)
    return text;
  const QString ellipsis = QStringLiteral("...");
  // The longest prefix that fits beside the ellipsis; widths grow with the prefix.
  qsizetype low = 0;
  qsizetype high = text.size();
  while (low < high) {
    const qsizetype middle = (low + high + 1) / 2;
    if (metrics.horizontalAdvance(text.left(middle) + ellipsis) <= width)
      low = middle;
    else
      high = middle - 1;
  }
  // Never split a surrogate pair.
  if (low > 0 && text.at(low - 1).isHighSurrogate())
    --low;
  return text.left(low) + ellipsis;
}

void DrawBitmapInRect(QPainter& canvas, const QPixmap& bitmap, const TRect& rect) {
  canvas.save();
  canvas.setOpacity(1.0);
  canvas.drawPixmap(QRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top),
                    bitmap);
  canvas.restore();
}

TAlphaColor ScaleColorSaturation(TAlphaColor color, double factor) {
  const QColor hsv = QColor::fromRgba(color).toHsv();
  const double saturation = std::clamp(hsv.hsvSaturationF() * factor, 0.0, 1.0);
  // An achromatic colour has no hue (-1) and saturation 0, which no factor changes.
  const double hue = std::max(0.0, static_cast<double>(hsv.hsvHueF()));
  const QColor result =
      QColor::fromHsvF(static_cast<float>(hue), static_cast<float>(saturation), hsv.valueF(), 1.0F);
  return result.rgba();
}

namespace {

// The installed clipboard service, nullptr when there is none.
IClipboard* InstalledClipboard() {
  try {
    return &Clipboard();
  } catch (const EAssertionFailed&) {
    return nullptr;
  }
}

} // namespace

void SetClipboardText(const QString& text) {
  if (IClipboard* clipboard = InstalledClipboard())
    clipboard->SetText(text);
}

bool GetClipboardText(QString& text) {
  IClipboard* clipboard = InstalledClipboard();
  if (clipboard == nullptr)
    return false;
  text = clipboard->Text();
  return !text.isEmpty();
}

namespace {

bool IsNoLookupKey(const Variant& value) {
  return value.IsNull() || value.IsEmpty() || (VarIsStr(value) && VarToStr(value).isEmpty());
}

} // namespace

void LoadLookupFromParam(const TRvsParams* params, const QString& name,
                         TCustomRvsLookupCombo& combo) {
  const Variant value = params != nullptr ? params->Get(name) : Variant();
  combo.SetKeyValue(IsNoLookupKey(value) ? Variant::Null() : value);
}

void SaveLookupToParam(TRvsParams* params, const QString& name,
                       const TCustomRvsLookupCombo& combo) {
  if (params == nullptr)
    return;
  const Variant key = combo.KeyValue();
  if (IsNoLookupKey(key))
    params->Delete(name);
  else
    params->Put(name, key);
}

bool LookupValueDiffers(const TRvsParams* params, const QString& name,
                        const TCustomRvsLookupCombo& combo) {
  const Variant value = params != nullptr ? params->Get(name) : Variant();
  const Variant key = combo.KeyValue();
  if (IsNoLookupKey(value) || IsNoLookupKey(key))
    return IsNoLookupKey(value) != IsNoLookupKey(key);
  return !VarEquals(value, key);
}

void FreeRvsLookup(TCustomRvsLookupCombo& combo) {
  TRvsView* view = combo.ListSource();
  if (view == nullptr)
    return;
  TRvsTable* table = view->ViewTable();
  check(table == nullptr || view != table->PrimaryView(),
        "FreeRvsLookup: primary view overreleased");
  combo.SetListSource(nullptr);
  delete view;
}
