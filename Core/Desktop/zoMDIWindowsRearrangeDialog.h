#pragma once
// TdlgWindowsRearrange: "Rearrange Windows" for one sheet: tile, cascade, a number of columns
// (windows top to bottom, column after column) or of lines (left to right, line after line),
// with a scaled preview of the chosen arrangement. The choices live in a TWindowsRearrange;
// the number edits take at most two digits and move what is typed into the sheet's limits at
// once.

#include "Base/zoBaseOkCancelDialog.h"
#include "Core/Desktop/zoMDIWindowsRearrange.h"

#include <QImage>
#include <memory>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QRadioButton;

class TdlgWindowsRearrange : public TdlgBaseOkCancel {
  Q_OBJECT

 public:
  explicit TdlgWindowsRearrange(QWidget* popupParent = nullptr);
  ~TdlgWindowsRearrange() override;

  // Prepares for `layer` (which holds at least one window), follows windows closing on it
  // and shows the dialog modally; OK arranges. The modal result.
  int Display(TMDILayer& layer);
  // Tiles (or cascades) the sheet's windows without showing anything.
  static bool ArrangeWithoutDialog(TMDILayer& layer, bool tile);

  // Display without the modal loop (for tests and the screenshot).
  void Prepare(TMDILayer& layer);
  const TWindowsRearrange* Choices() const { return fChoices.get(); }

  QRadioButton* rbTile() const { return fTile; }
  QRadioButton* rbCascade() const { return fCascade; }
  QRadioButton* rbVertical() const { return fVertical; }
  QRadioButton* rbHorizontal() const { return fHorizontal; }
  QLineEdit* neVertical() const { return fColumns; }
  QLineEdit* neHorizontal() const { return fLines; }
  QWidget* PreviewBox() const { return fPreview; }
  // The picture the preview shows: drawn on the first paint after each change of the choices
  // (and of the sheet's windows), null until then.
  const QImage& PreviewPicture() const { return fPicture; }

 private:
  class TPreview;
  friend class TPreview;

  void UpdateControls();
  void NumberChanged(TRearrangeAxis axis, QLineEdit* edit);
  void OkClick();
  void PaintPreview(QWidget& box);
  QImage DrawPicture(const TWindowsRearrange::TPreview& preview) const;

  std::unique_ptr<TWindowsRearrange> fChoices;
  bool fHasActiveFrame = false;
  bool fUpdating = false;
  QGroupBox* fStyle;
  QButtonGroup* fGroup;
  QRadioButton* fVertical;
  QRadioButton* fHorizontal;
  QRadioButton* fTile;
  QRadioButton* fCascade;
  QLineEdit* fColumns;
  QLineEdit* fLines;
  QWidget* fPreview;
  QImage fPicture;
};
