/*
 * Turns a message kind into a picture on a label. The kind is mapped to an icon name, the name
 * picks an icon from one static set, and the label gets the pixmap that fits its own device pixel
 * ratio. The set is filled once, in its constructor, from resources compiled into the library.
 */
#include "Base/TaskDialogImages.h"

#include "Base/TaskDialogLayout.h"

#include <QLabel>

namespace {

// Adds every scale of one picture: "<base><size>" for each size of its set.
QIcon LoadSet(const QString& base, std::initializer_list<int> sizes) {
  QIcon icon;
  for (int size : sizes)
    icon.addFile(QStringLiteral(":/taskdialog/%1%2").arg(base).arg(size), QSize(size, size));
  return icon;
}

} // namespace

TTaskDialogIconName TaskDialogIconFor(TMsgDlgTypeEx kind) {
  switch (kind) {
  case zoWarning:
  case zoDoubleConfirm:
    return TTaskDialogIconName::Warning;
  case zoError:
    return TTaskDialogIconName::Error;
  case zoInformation:
    return TTaskDialogIconName::Information;
  case zoConfirmation:
    return TTaskDialogIconName::Confirmation;
  default:
    return TTaskDialogIconName::None;
  }
}

TTaskDialogImages::TTaskDialogImages() {
  // A static library's resources are registered by hand.
  Q_INIT_RESOURCE(TaskDialogImages);
  const char* const names[] = {"information", "confirmation", "warning", "error"};
  // The order of the names must follow TTaskDialogIconName without its None, because Icon
  // subtracts 1 from the enum value. Warning is 3 there, so it reads fIcons[2], which has to hold
  // the "warning" pictures.
  for (int i = 0; i < 4; ++i)
    fIcons[i] = LoadSet(QString::fromLatin1(names[i]), {32, 48, 64});
  fFootnote = LoadSet(QStringLiteral("footnote"), {16, 24, 32});
  fShow = LoadSet(QStringLiteral("show"), {16, 24, 32});
  fHide = LoadSet(QStringLiteral("hide"), {16, 24, 32});
}

TTaskDialogImages& TTaskDialogImages::Instance() {
  static TTaskDialogImages images;
  return images;
}

QIcon TTaskDialogImages::Icon(TTaskDialogIconName name) const {
  if (name == TTaskDialogIconName::None)
    return {};
  return fIcons[int(name) - 1];
}

void AssignTaskDialogIcon(QLabel& image, TTaskDialogIconName name) {
  const int size = int(TaskDialogDesign::kIconSize);
  const QIcon icon = TTaskDialogImages::Instance().Icon(name);
  if (icon.isNull())
    image.clear();
  else
    image.setPixmap(icon.pixmap(QSize(size, size), image.devicePixelRatioF()));
}
