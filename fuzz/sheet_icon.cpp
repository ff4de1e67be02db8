// Sheet icons read by IconFromFile: an image file named in a desktop layout or chosen in the
// sheet edit dialog. Selector bit 1 set: the payload is a resource name after "res://";
// otherwise the payload is the file's bytes, named by its path (bit 0 set: as a "file://"
// name). An image that is read must be the list's one new image; a failure adds nothing.

#include "Core/Desktop/zoMDILayerEditDialog.h"
#include "Platform/Ui/ImageList.h"
#include "fuzz/FuzzSupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

// The image list draws its cuts as pixmaps, which need the GUI application.
void EnsureApplication() {
  static int argc = 1;
  static char name[] = "fuzz_sheet_icon";
  static char* argv[] = {name, nullptr};
  if (!QGuiApplication::instance()) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnsureApplication();
  const fuzz::TInput input(data, size);
  static QTemporaryDir folder;
  QString name;
  if (input.Selector & 2) {
    name = QStringLiteral("res://") + input.Utf8();
  } else {
    const QString path = folder.filePath(QStringLiteral("icon"));
    QFile file(path);
    fuzz::Expect(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "temporary file");
    file.write(input.Data, qint64(input.Size));
    file.close();
    name = (input.Selector & 1) ? QStringLiteral("file://") + path : path;
  }
  TImageList images;
  try {
    const int index = IconFromFile(images, name);
    fuzz::Expect(index == 0 && images.Count() == 1, "an icon read is the list's one image");
    fuzz::Expect(images.Pixmap(0).size() == QSize(16, 16), "an icon has the list's size");
  } catch (const EInvalidImage&) {
    fuzz::Expect(images.Count() == 0, "a failed read adds nothing");
  }
  return 0;
}
