#pragma once
// TdlgLayerEdit: asks for the name and icon of a new sheet, or edits those of an existing
// one. The icon is one of the host's sheet images, or an image read from a file or from the
// resource tree ("res://name", "res://module/name"), which is then appended to the host's
// sheet images.
//
// The name must not be empty and must differ from the names of the board's other sheets, as
// the desktop compares sheet names (IsSheetNameUnique, unless another check is handed in).
//
// InstallSheetEditDialog() makes the desktop manager use this dialog for new sheets and
// IconFromFile for the icons of the sheets it loads.

#include "Base/zoBaseOkCancelDialog.h"
#include "Core/Desktop/zoMDIDialogs.h"
#include "Core/Desktop/zoMDILayerEditHost.h"
#include "libraries/TarvoControls/Source/TarvoFileDialogs.h"

#include <QComboBox>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;
class TImageList;
class TMDIBoard;
class TMDILayer;
class TMDIManager;

// Whether `name` may be given to a sheet of `board` other than `except` (either may be null).
using TSheetNameCheck =
    std::function<bool(const TMDIBoard* board, const TMDILayer* except, const QString& name)>;

class TdlgLayerEdit : public TdlgBaseOkCancel {
  Q_OBJECT

 public:
  // The icon box: its items are icons only; with no item selected it shows the dialog's
  // current icon (one read from a file, or the icon the dialog started with).
  class TComboBox : public QComboBox {
   public:
    TComboBox(TdlgLayerEdit& dialog, QWidget* parent);

   protected:
    void paintEvent(QPaintEvent* event) override;

   private:
    TdlgLayerEdit& fDialog;
  };

  TdlgLayerEdit(QWidget* owner, ILayerEditHost& host, TSheetNameCheck isNameUnique = {});
  ~TdlgLayerEdit() override;

  // True when the sheet was changed (OK with another name or icon).
  bool Edit(TMDILayer* layer);
  // The new sheet, inserted at `index` (negative or out of range: after the last one) and
  // made active; null on Cancel or when the board takes no more sheets.
  TMDILayer* MakeNew(TMDIBoard* board, int index);

  // The trimmed name or the selected icon differs from what the dialog started with.
  bool Modified() const;
  // The icon chosen now: the box's, else the one read from a file, else the initial one.
  int SelectedIcon() const;
  const QString& ExternalFileName() const { return fExternalFileName; }
  bool ExternalIcon() const { return fExternalIcon; }

  // For tests and the screenshot: the dialog's controls.
  QLineEdit* SheetName() const { return fSheetName; }
  QLabel* NameHint() const { return fNameHint; }
  TComboBox* IconBox() const { return fIcon; }
  QToolButton* Browse() const { return fBrowse; }
  TTarvoOpenDialog& OpenDialog() { return fOpenDialog; }

 private:
  void Prepare(const QString& name, int icon, const QString& fileName, TMDILayer* layer);
  void FormCreate();
  void OKUpdate();
  void BrowseClick();
  void cbIconChange();

  ILayerEditHost& fHost;
  TSheetNameCheck fIsNameUnique;
  QString fInitialCaption;
  int fInitialIcon = -1;
  TMDIBoard* fBoard = nullptr;
  TMDILayer* fLayer = nullptr;
  bool fExternalIcon = false;
  int fExternalIndex = -1;
  QString fExternalFileName;
  bool fUpdating = false;

  QLabel* fSheetNameLabel;
  QLineEdit* fSheetName;
  QLabel* fNameHint;
  QLabel* fIconLabel;
  TComboBox* fIcon;
  QToolButton* fBrowse;
  TTarvoOpenDialog fOpenDialog;
};

// Reads the image at `fileName` (a file, "file://" and a path, or "res://" and a resource
// name, letter case ignored), appends it to `sheetImages` and returns its index. Raises
// EInvalidImage when the file or resource cannot be found or read, is not an image, or is
// larger than kMaxIconSide on either side; nothing is added then.
int IconFromFile(TImageList& sheetImages, const QString& fileName);
int IconFromFile(ILayerEditHost& host, const QString& fileName);

// The largest image side IconFromFile accepts, in pixels: bounds what a damaged or hostile
// file can make the decoder allocate.
inline constexpr int kMaxIconSide = 2048;
// The largest file IconFromFile reads, in bytes.
inline constexpr qint64 kMaxIconFileSize = 16 * 1024 * 1024;
