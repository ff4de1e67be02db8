/*
 * Edits a sheet's name and icon, makes new sheets, and turns image files into entries of the
 * host's sheet image list. Edit and MakeNew fill the controls through Prepare, run the dialog
 * modally and touch the board or sheet only after OK. The chosen icon is either a row of the icon
 * box or, with fExternalIcon set and no row selected, an image loaded from a file; SelectedIcon
 * resolves the two. InstallSheetEditDialog hands the dialog and the image loader to the desktop
 * manager as callbacks.
 */
#include "Core/Desktop/zoMDILayerEditDialog.h"

#include "Core/Connection/zoResourceFiles.h"
#include "Core/Desktop/zoMDI.h"
#include "Platform/Ui/ExceptionReport.h"
#include "Platform/Ui/ImageList.h"
#include "libraries/TarvoControls/Source/MDIModel.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int kMaxNameLength = 64;
constexpr int kIconSize = 16;

bool StartsWithNoCase(const QString& text, QLatin1StringView prefix) {
  return text.startsWith(prefix, Qt::CaseInsensitive);
}

[[noreturn]] void CannotLoad(const QString& fileName, const QString& why) {
  // Never returns, so the checks that call it need no return of their own.
  throw EInvalidImage(QStringLiteral("Cannot load the image \"%1\": %2").arg(fileName, why));
}

// The bytes of the file or resource that `fileName` names.
QByteArray ReadImageBytes(const QString& fileName) {
  QString path;
  if (StartsWithNoCase(fileName, QLatin1StringView("res://"))) {
    path = FindResourceFile(fileName.mid(6));
    if (path.isEmpty())
      CannotLoad(fileName, QStringLiteral("no such resource"));
  } else {
    path = StartsWithNoCase(fileName, QLatin1StringView("file://")) ? fileName.mid(7) : fileName;
    // Only a regular file: a device or a pipe named in a layout could block or never end.
    const QFileInfo info(path);
    if (!info.exists())
      CannotLoad(fileName, QStringLiteral("no such file"));
    if (!info.isFile())
      CannotLoad(fileName, QStringLiteral("not a file"));
  }
  QFile file(path);
  if (file.size() > kMaxIconFileSize)
    CannotLoad(fileName, QStringLiteral("the file is too large"));
  if (!file.open(QIODevice::ReadOnly))
    CannotLoad(fileName, file.errorString());
  // One byte more than the limit is asked for, so a file that grew after the size check is
  // noticed. A file of exactly the limit passes.
  QByteArray bytes = file.read(kMaxIconFileSize + 1);
  if (bytes.size() > kMaxIconFileSize)
    CannotLoad(fileName, QStringLiteral("the file is too large"));
  return bytes;
}

} // namespace

// Raises EInvalidImage when the file cannot be used; the list is touched only in the last step, so
// a failure adds nothing to it. There is no check whether the same file was added before.
int IconFromFile(TImageList& sheetImages, const QString& fileName) {
  QByteArray bytes = ReadImageBytes(fileName);
  // The buffer works on this array and the reader on the buffer, so they must be declared in this
  // order and outlive the reading.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // The header's size first: the decoder allocates for what the file claims.
  const QSize claimed = reader.size();
  // Some formats cannot tell their size before decoding; the size is then invalid and the check
  // after reading decides.
  if (claimed.isValid() && (claimed.width() > kMaxIconSide || claimed.height() > kMaxIconSide))
    CannotLoad(fileName, QStringLiteral("the image is larger than %1 x %1").arg(kMaxIconSide));
  const QImage image = reader.read();
  if (image.isNull())
    CannotLoad(fileName, reader.errorString());
  if (image.width() > kMaxIconSide || image.height() > kMaxIconSide)
    CannotLoad(fileName, QStringLiteral("the image is larger than %1 x %1").arg(kMaxIconSide));
  // On a square canvas, centred: the list shrinks what it is given keeping the aspect
  // ratio, and a very flat or narrow image would leave no pixels at all.
  const int side = std::max(image.width(), image.height());
  QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
  square.fill(Qt::transparent);
  {
    // The block ends the painter before the canvas is converted to a pixmap. An image of 64 x 16
    // gets a side of 64 and is drawn at x 0, y 24.
    QPainter painter(&square);
    painter.drawImage((side - image.width()) / 2, (side - image.height()) / 2, image);
  }
  QIcon bitmap;
  bitmap.addPixmap(QPixmap::fromImage(square));
  return sheetImages.AddBitmap(bitmap);
}

int IconFromFile(ILayerEditHost& host, const QString& fileName) {
  return IconFromFile(host.GetSheetImages(), fileName);
}

// ---- The icon box ------------------------------------------------------------------------

TdlgLayerEdit::TComboBox::TComboBox(TdlgLayerEdit& dialog, QWidget* parent)
    : QComboBox(parent), fDialog(dialog) {}

void TdlgLayerEdit::TComboBox::paintEvent(QPaintEvent* event) {
  // No current row means the icon is not one of the list's, so the box draws it itself below. With
  // a row selected or the list open, the ordinary painting is enough.
  if (currentIndex() >= 0 || view()->isVisible()) {
    QComboBox::paintEvent(event);
    return;
  }
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  // Without an external file this is the icon the sheet came with, the same fallback as in
  // SelectedIcon.
  const int icon = fDialog.fExternalIcon ? fDialog.fExternalIndex : fDialog.fInitialIcon;
  const QPixmap pixmap = fDialog.fHost.GetSheetImages().Pixmap(icon, devicePixelRatioF());
  if (pixmap.isNull())
    return;
  const QRect field =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  // Centres the icon vertically: a field 24 high puts it 4 below the top.
  const QRect target(field.left() + 2, field.top() + (field.height() - kIconSize) / 2, kIconSize,
                     kIconSize);
  painter.setOpacity(1.0);
  painter.drawPixmap(target, pixmap);
}

// ---- The dialog --------------------------------------------------------------------------

TdlgLayerEdit::TdlgLayerEdit(QWidget* owner, ILayerEditHost& host, TSheetNameCheck isNameUnique)
    : TdlgBaseOkCancel(owner), fHost(host),
      fIsNameUnique(isNameUnique ? std::move(isNameUnique) : TSheetNameCheck(IsSheetNameUnique)),
      fSheetNameLabel(new QLabel(QStringLiteral("Sheet name:"), this)),
      fSheetName(new QLineEdit(this)), fNameHint(new QLabel(SheetNameExistsText(), this)),
      fIconLabel(new QLabel(QStringLiteral("Sheet icon:"), this)),
      fIcon(new TComboBox(*this, this)), fBrowse(new QToolButton(this)) {
  setObjectName(QStringLiteral("dlgLayerEdit"));
  setWindowTitle(QStringLiteral("Edit Sheet"));
  resize(420, 112);
  fSheetNameLabel->setObjectName(QStringLiteral("lbSheetName"));
  fSheetNameLabel->setGeometry(8, 8, 200, 16);
  fSheetName->setObjectName(QStringLiteral("leSheetName"));
  fSheetName->setMaxLength(kMaxNameLength);
  fSheetName->setGeometry(8, 26, 404, 22);
  fNameHint->setObjectName(QStringLiteral("NameHint"));
  fNameHint->setGeometry(8, 50, 404, 16);
  fIconLabel->setObjectName(QStringLiteral("lIcon"));
  fIconLabel->setGeometry(8, 80, 72, 16);
  fIcon->setObjectName(QStringLiteral("cbIcon"));
  fIcon->setMaxVisibleItems(20);
  fIcon->setIconSize(QSize(kIconSize, kIconSize));
  fIcon->setGeometry(82, 76, 60, 25);
  fBrowse->setObjectName(QStringLiteral("Browse"));
  fBrowse->setText(QStringLiteral("..."));
  fBrowse->setToolTip(QStringLiteral("Load image from file..."));
  fBrowse->setGeometry(146, 76, 25, 25);
  fOpenDialog.DefaultExt = QStringLiteral("png");
  fOpenDialog.Filter = QStringLiteral("Images|*.bmp");
  fOpenDialog.Title = QStringLiteral("Load Sheet Image");
  setTabOrder(fSheetName, fIcon);
  setTabOrder(fIcon, fBrowse);
  setTabOrder(fBrowse, Ok());
  setTabOrder(Ok(), Cancel());
  fSheetName->setFocus();

  // Each change of the text decides again whether OK is enabled.
  connect(fSheetName, &QLineEdit::textChanged, this, [this] { OKUpdate(); });
  connect(fIcon, &QComboBox::currentIndexChanged, this, [this] { cbIconChange(); });
  // Qt does not support exceptions leaving a slot, so a bad image file is reported here and the
  // dialog stays open.
  connect(fBrowse, &QToolButton::clicked, this, [this] {
    try {
      BrowseClick();
    } catch (...) {
      ReportCurrentException(this, QStringLiteral("TdlgLayerEdit.BrowseClick"));
    }
  });
  FormCreate();
}

TdlgLayerEdit::~TdlgLayerEdit() = default;

void TdlgLayerEdit::FormCreate() {
  QFont font = fNameHint->font();
  font.setPointSizeF(font.pointSizeF() - 1);
  fNameHint->setFont(font);
  QPalette palette = fNameHint->palette();
  palette.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x00));
  fNameHint->setPalette(palette);
}

// Without a layer the board is not set here, so the caller must have set fBoard first, as MakeNew
// does.
void TdlgLayerEdit::Prepare(const QString& name, int icon, const QString& fileName,
                            TMDILayer* layer) {
  if (layer)
    fBoard = layer->Owner();
  // A changed text runs OKUpdate at once, which already needs fBoard and fLayer. An unchanged text
  // sends no signal, hence the explicit call at the end.
  fSheetName->setText(name);
  fInitialCaption = name.trimmed();
  // Filling the box and selecting a row send change signals; the flag keeps cbIconChange from
  // taking them for the user's choice.
  fUpdating = true;
  fIcon->clear();
  const TImageList& images = fHost.GetSheetImages();
  // Row 0 is the empty entry, so list position 0 is in row 1 and position 3 in row 4. A position
  // of -1 selects the empty row.
  fIcon->addItem(QIcon(), QString());
  for (int i = 0; i < fHost.PageImagesCount(); ++i)
    fIcon->addItem(images.Icon(fHost.IndexToIcon(i)), QString());
  fInitialIcon = icon;
  if (!fileName.isEmpty()) {
    // A sheet with a file name already holds its image's index in the sheet images, so the file is
    // not read again.
    fExternalIcon = true;
    fExternalIndex = icon;
    fExternalFileName = fileName;
    fIcon->setCurrentIndex(-1);
  } else {
    fExternalIcon = false;
    fExternalIndex = -1;
    fExternalFileName.clear();
    fIcon->setCurrentIndex(fHost.IconToIndex(icon) + 1);
  }
  fUpdating = false;
  OKUpdate();
}

int TdlgLayerEdit::SelectedIcon() const {
  // Undoes the shift by one: row 4 gives position 3. The empty row asks the host for position -1,
  // which its mapping has to accept.
  if (fIcon->currentIndex() >= 0)
    return fHost.IndexToIcon(fIcon->currentIndex() - 1);
  return fExternalIcon ? fExternalIndex : fInitialIcon;
}

// An empty name disables OK without a hint; a name in use disables it and returns early, so that
// the hint stays visible. The edited sheet is passed as the exception, so its own name does not
// count as taken.
void TdlgLayerEdit::OKUpdate() {
  const QString name = fSheetName->text().trimmed();
  if (name.isEmpty()) {
    Ok()->setEnabled(false);
  } else if (!fIsNameUnique(fBoard, fLayer, name)) {
    Ok()->setEnabled(false);
    fNameHint->setText(SheetNameExistsText());
    return;
  } else {
    Ok()->setEnabled(true);
  }
  fNameHint->clear();
}

void TdlgLayerEdit::cbIconChange() {
  if (fUpdating)
    return;
  // Choosing a row gives up the loaded file. Its name may remain in fExternalFileName, but Edit
  // and MakeNew use that only while this flag is set.
  fExternalIcon = false;
  OKUpdate();
}

void TdlgLayerEdit::BrowseClick() {
  // Keeps the filter's description and replaces its patterns: "Images|*.bmp" keeps "Images|".
  // Doing it again on the next click gives the same text.
  const qsizetype bar = fOpenDialog.Filter.indexOf(QLatin1Char('|'));
  if (bar >= 0)
    fOpenDialog.Filter =
        fOpenDialog.Filter.left(bar + 1) + QStringLiteral("*.png;*.gif;*.jpeg;*.jpg;*.bmp");
  if (!fOpenDialog.Execute(this))
    return;
  const QString fileName = fOpenDialog.FileName;
  // This may throw, so it comes before the fields change; after a bad file the earlier choice
  // still stands.
  const int index = IconFromFile(fHost, fileName);
  fUpdating = true;
  fExternalIndex = index;
  fExternalFileName = fileName;
  fExternalIcon = true;
  fIcon->setCurrentIndex(-1);
  fUpdating = false;
  // When one loaded file replaces another the row is already -1 and selecting it changes nothing,
  // so the repaint is asked for here.
  fIcon->update();
  OKUpdate();
}

bool TdlgLayerEdit::Modified() const {
  // The initial caption was trimmed too, so outer spaces alone are no change.
  return fSheetName->text().trimmed() != fInitialCaption || SelectedIcon() != fInitialIcon;
}

// False covers a null layer, a cancelled dialog and an OK that changed nothing; the sheet is then
// untouched.
bool TdlgLayerEdit::Edit(TMDILayer* layer) {
  fLayer = layer;
  if (!layer)
    return false;
  Prepare(layer->Caption(), layer->Icon(), layer->FileName, layer);
  if (ShowModal() != mrOk || !Modified())
    return false;
  layer->SetCaption(fSheetName->text().trimmed());
  layer->SetIcon(SelectedIcon());
  // An icon from the list clears the file name, otherwise the next Prepare would take the sheet's
  // icon for an external one.
  layer->FileName = fExternalIcon ? fExternalFileName : QString();
  return true;
}

TMDILayer* TdlgLayerEdit::MakeNew(TMDIBoard* board, int index) {
  setWindowTitle(TranslateMDIConst(QStringLiteral("AddSheet"), QStringLiteral("Add Sheet")));
  fBoard = board;
  fLayer = nullptr;
  // The sheet limit is told before the dialog opens, so the user does not fill it in for nothing.
  if (!board || !board->CanAdd(true))
    return nullptr;
  Prepare(QString(), -1, QString(), nullptr);
  if (ShowModal() != mrOk)
    return nullptr;
  // Sheet 0 is the on-top sheet: a new sheet never goes before it.
  if (index < 1 || index > board->Count())
    index = board->Count();
  TMDILayer* layer = board->Insert(index, fSheetName->text().trimmed(), SelectedIcon());
  if (fExternalIcon)
    layer->FileName = fExternalFileName;
  board->SetActive(layer->Index());
  return layer;
}

// ---- Installation ------------------------------------------------------------------------

ILayerEditHost* FindLayerEditHost(IMDIManagerHost& host) {
  // The host object itself is tried first, then its window. A null window gives a null result,
  // which LayerEditHostOf turns into an exception.
  if (auto* editHost = dynamic_cast<ILayerEditHost*>(&host))
    return editHost;
  return dynamic_cast<ILayerEditHost*>(host.HostWindow());
}

namespace {

ILayerEditHost& LayerEditHostOf(IMDIManagerHost& host) {
  ILayerEditHost* editHost = FindLayerEditHost(host);
  if (!editHost)
    throw Exception(QStringLiteral("The desktop's owner MUST implement ILayerEditHost"));
  return *editHost;
}

} // namespace

void InstallSheetEditDialog() {
  SetSheetIconLoader([](IMDIManagerHost& host, const QString& fileName) {
    return IconFromFile(LayerEditHostOf(host), fileName);
  });
  SetLayerEditor([](TMDIManager& manager, TMDIBoard* board, int index) {
    ILayerEditHost& host = LayerEditHostOf(manager.Host());
    // A new dialog is made for each call. Without a host window, or with one that is no widget, it
    // has no parent.
    TdlgLayerEdit dialog(qobject_cast<QWidget*>(manager.Host().HostWindow()), host);
    return dialog.MakeNew(board, index);
  });
}
