/*
 * Connects the radio buttons, number edits and preview to a TWindowsRearrange that Prepare creates
 * anew for each sheet. Button toggles, typed numbers and closed windows all end in UpdateControls,
 * which passes the chosen kind to the model, sets the enabled states and drops the cached picture.
 * The next paint asks the model for rectangles and redraws the picture if needed. Until Prepare
 * has run there is no model, and the handlers return without doing anything.
 */
#include "Core/Desktop/zoMDIWindowsRearrangeDialog.h"

#include "Core/Desktop/zoMDI.h"
#include "Core/Desktop/zoMDIPreview.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

namespace {

// With its offset of 4 and 5 pixels, this size leaves the border of the 170 by 123 frame widget
// visible around the preview.
constexpr int kPreviewWidth = 161;
constexpr int kPreviewHeight = 113;

// Takes at most two digits, so values run from 0 to 99, and it may be empty. The validator belongs
// to the edit and is freed with it.
QLineEdit* NumberEdit(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setMaxLength(2);
  edit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), edit));
  edit->setEnabled(false);
  return edit;
}

// Empty text fails the conversion and gives no number, which is different from a typed 0.
std::optional<int> NumberOf(const QLineEdit* edit) {
  bool ok = false;
  const int value = edit->text().toInt(&ok);
  return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

class TdlgWindowsRearrange::TPreview : public QWidget {
 public:
  TPreview(TdlgWindowsRearrange& dialog, QWidget* parent) : QWidget(parent), fDialog(dialog) {}

 protected:
  void paintEvent(QPaintEvent*) override { fDialog.PaintPreview(*this); }

 private:
  TdlgWindowsRearrange& fDialog;
};

// fStyle has to stay declared before the buttons and edits in the class, since members are
// initialised in that order and these take it as their parent.
TdlgWindowsRearrange::TdlgWindowsRearrange(QWidget* popupParent)
    : TdlgBaseOkCancel(popupParent), fStyle(new QGroupBox(tr(" Manner "), this)),
      fGroup(new QButtonGroup(this)),
      fVertical(new QRadioButton(tr("Top to bottom, columns:"), fStyle)),
      fHorizontal(new QRadioButton(tr("Left to right, lines:"), fStyle)),
      fTile(new QRadioButton(tr("Tile"), fStyle)),
      fCascade(new QRadioButton(tr("Cascade"), fStyle)), fColumns(NumberEdit(fStyle)),
      fLines(NumberEdit(fStyle)), fPreview(new TPreview(*this, this)) {
  setWindowTitle(tr("Rearrange Windows"));
  resize(446, 232);
  fStyle->setGeometry(8, 8, 244, 170);
  fTile->setGeometry(12, 24, 220, 22);
  fCascade->setGeometry(12, 56, 220, 22);
  fVertical->setGeometry(12, 88, 170, 22);
  fColumns->setGeometry(188, 88, 40, 22);
  fHorizontal->setGeometry(12, 120, 170, 22);
  fLines->setGeometry(188, 120, 40, 22);
  fVertical->setEnabled(false);
  fHorizontal->setEnabled(false);
  auto* frame = new QWidget(this);
  frame->setGeometry(264, 12, 170, 123);
  frame->setStyleSheet(QStringLiteral("border: 1px solid lightgrey;"));
  fPreview->setGeometry(268, 17, kPreviewWidth, kPreviewHeight);
  // The frame widget was created after the preview and would otherwise cover it.
  fPreview->raise();
  for (QRadioButton* button : {fTile, fCascade, fVertical, fHorizontal}) {
    fGroup->addButton(button);
    // One click emits toggled twice, for the button going off and the one going on. UpdateControls
    // derives everything from the current state, so running it again does no harm.
    connect(button, &QRadioButton::toggled, this, [this] { UpdateControls(); });
  }
  // textEdited fires only for the user's typing, so the setText calls in this class do not
  // re-enter NumberChanged.
  connect(fColumns, &QLineEdit::textEdited, this,
          [this] { NumberChanged(TRearrangeAxis::Columns, fColumns); });
  connect(fLines, &QLineEdit::textEdited, this,
          [this] { NumberChanged(TRearrangeAxis::Lines, fLines); });
  connect(Ok(), &QPushButton::clicked, this, [this] { OkClick(); });
  Ok()->setEnabled(false);
}

TdlgWindowsRearrange::~TdlgWindowsRearrange() = default;

void TdlgWindowsRearrange::Prepare(TMDILayer& layer) {
  // Replacing the model destroys the previous one, whose destructor stops observing the earlier
  // sheet.
  fChoices = std::make_unique<TWindowsRearrange>(layer);
  fChoices->Observe();
  fChoices->OnWindowClosed = [this] { UpdateControls(); };
  const auto* manager =
      dynamic_cast<const TMDIManager*>(layer.Owner() ? layer.Owner()->Owner() : nullptr);
  const TMDIFrame* active = manager ? manager->ActiveFrame() : nullptr;
  fHasActiveFrame = active && active->Layer() == &layer;
  fChoices->SetNaturalCounts();
  // Checking a button emits toggled at once. The flag holds UpdateControls back until all controls
  // are set, and then it runs once.
  fUpdating = true;
  fColumns->setText(QString::number(*fChoices->Count(TRearrangeAxis::Columns)));
  fLines->setText(QString::number(*fChoices->Count(TRearrangeAxis::Lines)));
  for (QRadioButton* button : {fTile, fVertical, fHorizontal, fCascade})
    button->setEnabled(true);
  // An earlier choice survives a new Prepare. Tile is the default on first use and after
  // UpdateControls has cleared all buttons because no window was left.
  if (!fTile->isChecked() && !fCascade->isChecked() && !fVertical->isChecked() &&
      !fHorizontal->isChecked())
    fTile->setChecked(true);
  fUpdating = false;
  UpdateControls();
}

int TdlgWindowsRearrange::Display(TMDILayer& layer) {
  Prepare(layer);
  return ShowModal();
}

// Needs no observer, because the model lives only for this call. The result is false for a sheet
// without windows.
bool TdlgWindowsRearrange::ArrangeWithoutDialog(TMDILayer& layer, bool tile) {
  TWindowsRearrange choices(layer);
  choices.SetKind(tile ? TRearrangeKind::Tile : TRearrangeKind::Cascade);
  return choices.Arrange();
}

// The edit is rewritten whenever its text differs from the stored number, so "07" becomes "7" at
// the latest here. A cleared edit stays empty, and OK is then disabled for that kind.
void TdlgWindowsRearrange::NumberChanged(TRearrangeAxis axis, QLineEdit* edit) {
  if (!fChoices)
    return;
  const std::optional<int> value = fChoices->SetCount(axis, NumberOf(edit));
  if (value && edit->text() != QString::number(*value))
    edit->setText(QString::number(*value));
  UpdateControls();
}

void TdlgWindowsRearrange::UpdateControls() {
  if (fUpdating || !fChoices)
    return;
  if (!fChoices->HasWindows()) {
    // Every window of the sheet has gone: there is nothing to arrange.
    const QSignalBlocker blocker(fGroup);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while all four are cleared. The blockers stop the toggles from calling back into this
    // method.
    fGroup->setExclusive(false);
    for (QRadioButton* button : {fTile, fVertical, fHorizontal, fCascade}) {
      const QSignalBlocker buttonBlocker(button);
      button->setChecked(false);
      button->setEnabled(false);
    }
    fGroup->setExclusive(true);
  } else {
    // The numbers may have been moved into narrower limits.
    for (auto [axis, edit] :
         {std::pair{TRearrangeAxis::Columns, fColumns}, std::pair{TRearrangeAxis::Lines, fLines}}) {
      // An edit without a number is left alone, so the user can clear it and type a new one.
      const std::optional<int> count = fChoices->Count(axis);
      if (count && edit->text() != QString::number(*count))
        edit->setText(QString::number(*count));
    }
  }
  // Remains Tile when no button is checked; anyChecked below then keeps OK disabled.
  TRearrangeKind kind = TRearrangeKind::Tile;
  if (fCascade->isChecked())
    kind = TRearrangeKind::Cascade;
  else if (fVertical->isChecked())
    kind = TRearrangeKind::Columns;
  else if (fHorizontal->isChecked())
    kind = TRearrangeKind::Lines;
  // Has to come before CanArrange, which judges the kind stored in the model.
  fChoices->SetKind(kind);
  const bool anyChecked = fTile->isChecked() || fCascade->isChecked() || fVertical->isChecked() ||
                          fHorizontal->isChecked();
  Ok()->setEnabled(anyChecked && fChoices->CanArrange());
  fColumns->setEnabled(fVertical->isChecked());
  fLines->setEnabled(fHorizontal->isChecked());
  // The picture is drawn again on the next paint.
  fPicture = QImage();
  // PaintPreview compares only the picture's size, so without the reset above a new arrangement of
  // equal size would show the old image.
  fPreview->update();
}

void TdlgWindowsRearrange::OkClick() {
  if (fChoices && Ok()->isEnabled())
    fChoices->Arrange();
}

// The rectangles are worked out on every paint, while the picture is redrawn only when it is
// missing or its size has changed.
void TdlgWindowsRearrange::PaintPreview(QWidget& box) {
  QPainter painter(&box);
  if (!fChoices)
    return;
  const TWindowsRearrange::TPreview preview = fChoices->Preview(box.width(), box.height());
  const QRect area = preview.Geometry.Area.translated(preview.Geometry.Pos);
  if (area.isEmpty())
    return;
  if (fPicture.isNull() || fPicture.size() != area.size())
    fPicture = DrawPicture(preview);
  painter.drawImage(area.topLeft(), fPicture);
}

// Paints in coordinates that start at the picture's own corner; PaintPreview places the result
// inside the box.
QImage TdlgWindowsRearrange::DrawPicture(const TWindowsRearrange::TPreview& preview) const {
  const QSize size = preview.Geometry.Area.size();
  QImage picture(size, QImage::Format_ARGB32_Premultiplied);
  const TMDILayer& layer = fChoices->Layer();
  const TMDIBoard* board = layer.Owner();
  picture.fill(QColor::fromRgba(board ? board->Color() : kPreviewWindow));
  QPainter canvas(&picture);
  canvas.setPen(QColor::fromRgba(kPreviewOutline));
  const double scale = preview.Geometry.Scale;
  const std::vector<TMDIFrame*>& windows = fChoices->Windows();
  // The least recently used first, so that the most recent one ends on top.
  for (int i = int(preview.Rects.size()) - 1; i >= 0; --i) {
    const QRect& cell = preview.Rects[size_t(i)];
    // Index 0 is the most recently used window and is drawn last, so the highlight pen affects no
    // other arranged window.
    if (i == 0 && fHasActiveFrame)
      canvas.setPen(QColor::fromRgba(kPreviewActiveOutline));
    // Rects and windows share their order, so one index serves both. A window without a preview of
    // its own gets a plain box.
    IMDIChildPreview* own = size_t(i) < windows.size() ? ChildPreview(windows[size_t(i)]) : nullptr;
    // Dividing by the scale restores the real size: a cell 40 wide at 0.1 stands for 400, less 8
    // is 392. The test on scale also guards that division.
    if (own && scale > 0) {
      // The window's own size at this arrangement, less its borders.
      const TSize windowSize(NearInt(cell.width() / scale) - 8, NearInt(cell.height() / scale) - 8);
      // Keeps pen, clip or transform changes made by the window's own drawing away from the
      // windows that follow.
      canvas.save();
      own->DrawPreview(canvas, TRect::Bounds(cell.x(), cell.y(), cell.width(), cell.height()),
                       windowSize);
      canvas.restore();
    } else {
      canvas.fillRect(cell, QColor::fromRgba(kPreviewWindow));
      // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so both are
      // reduced to stay inside the cell.
      canvas.drawRect(cell.adjusted(0, 0, -1, -1));
    }
  }
  // The windows of the on-top sheet stay where they are, over the arranged ones; the active
  // one is highlighted there when the arranged sheet has none.
  if (board && board->Count() > 0 && board->Item(0) != &layer && scale > 0) {
    const TRect work = layer.Panel() ? layer.Panel()->WorkArea() : TRect();
    canvas.setPen(QColor::fromRgba(kPreviewOutline));
    // Moves the work area's scaled origin to the picture's corner: a left edge of 200 at a scale
    // of 0.1 shifts the canvas by -20.
    canvas.translate(-NearInt(work.Left * scale), -NearInt(work.Top * scale));
    DrawLayerPreview(*board->Item(0), canvas, !fHasActiveFrame, 0, scale);
  }
  return picture;
}
