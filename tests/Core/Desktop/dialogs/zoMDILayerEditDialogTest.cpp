// The sheet edit dialog answered as a user would (offscreen), over a real board, the
// desktop's name rule and real image lists; the sheet icons read from files and from the
// resource tree; the dialog and the icons as the desktop manager uses them.

#include "Core/Desktop/zoMDILayerEditDialog.h"

#include "Core/Desktop/zoMDI.h"

#include "Platform/Ui/ExceptionReport.h"
#include "Platform/Ui/ImageList.h"
#include "libraries/TarvoControls/Source/MDIModel.h"
#include "tests/support/ErrorText.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

QIcon Solid(QColor color, int size = 16) {
  QPixmap pixmap(size, size);
  pixmap.fill(color);
  return QIcon(pixmap);
}

// Five sheet icons; the icon box lists them in reverse, so positions and icon numbers differ.
class TFakeHost : public ILayerEditHost {
 public:
  // Icons 0 to 4 belong to the host; an image loaded from a file gets number 5 or higher.
  static constexpr int kPages = 5;
  TFakeHost() {
    for (int i = 0; i < kPages; ++i)
      fImages.AddBitmap(Solid(QColor::fromHsv(i * 60, 255, 200)));
  }
  TImageList& GetSheetImages() override { return fImages; }
  int PageImagesCount() override { return kPages; }
  // Position 0 holds icon 4 and position 4 holds icon 0, so code that mixes up the two numbers
  // fails. Only icon 2 sits at its own number.
  int IndexToIcon(int index) override { return index < 0 ? -1 : kPages - 1 - index; }
  // Icons outside the five pages, such as a file's icon 5, have no position and give -1.
  int IconToIndex(int icon) override { return icon < 0 || icon >= kPages ? -1 : kPages - 1 - icon; }

  TImageList fImages;
};

// A board that refuses sheets beyond a limit and records the warning it was asked to show.
class TLimitedBoard : public TMDIBoard {
 public:
  // Warned stays set once a call with showWarning has met a full board. The default limit of 101
  // is far above what the tests add, so only a test that lowers it is refused.
  bool CanAdd(bool showWarning) override {
    Warned = Warned || (showWarning && Count() >= Limit);
    return Count() < Limit;
  }
  int Limit = 101;
  bool Warned = false;
};

class LayerEditDialog : public ::testing::Test {
 protected:
  // The board ends up with three sheets: the on-top sheet at 0, Orders with icon 2 at 1, and "My
  // Sheet" at 2. The two blanks inside that last name are deliberate input for the duplicate
  // check.
  void SetUp() override {
    fBoard.CreateEmpty(nullptr);
    fBoard.Item(0)->SetCaption(QStringLiteral("[ On top of all sheets ]"));
    fOrders = fBoard.Append(QStringLiteral("Orders"), 2);
    fBoard.Append(QStringLiteral("My  Sheet"), 1);
  }

  // Runs `user` once the dialog's modal loop has started.
  static void WhenShown(std::function<void()> user) {
    // Call this before Edit or MakeNew, since those block until the dialog closes. The callback
    // has to close the dialog itself, or the modal call never returns. It may capture locals by
    // reference as long as they live until the timer has fired.
    QTimer::singleShot(0, [user = std::move(user)] { user(); });
  }

  // Answers the open-file dialog with `path`.
  static void PickFile(TdlgLayerEdit& dialog, const QString& path) {
    // The file dialog is modal as well, so it is answered from a timer that fires inside its own
    // loop. Call this before clicking Browse.
    dialog.OpenDialog().OnShow = [path](QFileDialog& shown) {
      shown.setOption(QFileDialog::DontUseNativeDialog);
      QTimer::singleShot(0, &shown, [&shown, path] {
        shown.selectFile(path);
        QMetaObject::invokeMethod(&shown, "accept");
      });
    };
  }

  QString WritePng(const QString& name, int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(200, 50, 50));
    QString path = fFolder.filePath(name);
    // EXPECT is used here because gtest's ASSERT macros need a function that returns void.
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
  }

  TFakeHost fHost;
  TLimitedBoard fBoard;
  TMDILayer* fOrders = nullptr;
  QTemporaryDir fFolder;
};

TEST_F(LayerEditDialog, EditWithoutChangeAndCaseOnlyChange) {
  struct Case {
    const char* Typed;
    bool Changed;
    const char* Caption;
  };
  // A null Typed leaves the edit alone, unlike an empty string, which would clear it and disable
  // OK.
  const Case cases[] = {
      {nullptr, false, "Orders"},     // OK without touching anything
      {"  Orders ", false, "Orders"}, // only blanks around it
      {"ORDERS", true, "ORDERS"},     // letter case alone is a change
      {"Orders 2 ", true, "Orders 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed ? c.Typed : "(untouched)");
    // The board is shared by all cases, so the caption changed by the one before is put back.
    fOrders->SetCaption(QStringLiteral("Orders"));
    TdlgLayerEdit dialog(nullptr, fHost);
    WhenShown([&] {
      if (c.Typed)
        dialog.SheetName()->setText(QString::fromUtf8(c.Typed));
      EXPECT_TRUE(dialog.Ok()->isEnabled()) << "the sheet's own name is not a duplicate";
      dialog.Ok()->click();
    });
    // Edit tells whether the sheet changed, not whether OK was pressed: all four cases press OK
    // and two return false.
    EXPECT_EQ(dialog.Edit(fOrders), c.Changed);
    EXPECT_EQ(fOrders->Caption(), QString::fromUtf8(c.Caption));
    EXPECT_EQ(fOrders->Icon(), 2);
    EXPECT_TRUE(fOrders->FileName.isEmpty());
  }
}

TEST_F(LayerEditDialog, DuplicateNamesDisableOk) {
  TdlgLayerEdit dialog(nullptr, fHost);
  WhenShown([&] {
    EXPECT_EQ(dialog.focusWidget(), dialog.SheetName()) << "the name has the focus first";
    struct Step {
      QString Typed;
      bool Enabled;
      bool Hint;
    };
    // Names are compared with outer blanks cut, inner runs of blanks taken as one and letter case
    // ignored, so "  my   sheet " equals "My  Sheet". A no-break space counts as a blank too. The
    // on-top sheet's caption is taken as well. Empty and blank names disable OK without a hint, as
    // they duplicate nothing.
    const Step steps[] = {
        {QStringLiteral("  my   sheet "), false, true},
        {QStringLiteral("MY") + QChar(0xA0) + QStringLiteral("SHEET"), false, true},
        {QString(), false, false},
        {QStringLiteral("   "), false, false},
        {QStringLiteral("[ on top of all sheets ]"), false, true},
        {QStringLiteral("Quotes"), true, false},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.Typed.toStdString());
      dialog.SheetName()->setText(step.Typed);
      EXPECT_EQ(dialog.Ok()->isEnabled(), step.Enabled);
      EXPECT_EQ(dialog.NameHint()->text(),
                step.Hint ? QStringLiteral("Sheet with the name specified already exists")
                          : QString());
    }
    dialog.SheetName()->setText(QString(70, QLatin1Char('x')));
    EXPECT_EQ(dialog.SheetName()->text().size(), 64) << "at most 64 characters";
    dialog.Cancel()->click();
  });
  EXPECT_EQ(dialog.MakeNew(&fBoard, -1), nullptr) << "Cancel";
  EXPECT_EQ(fBoard.Count(), 3);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Sheet"));
}

TEST_F(LayerEditDialog, FileThenBoxIcon) {
  const QString png = WritePng(QStringLiteral("sheet.png"), 16, 16);
  TdlgLayerEdit dialog(nullptr, fHost);
  PickFile(dialog, png);
  WhenShown([&] {
    // Item 0 of the box means no icon, so each icon stands one further down: icon 2 has position 2
    // and is item 3.
    EXPECT_EQ(dialog.IconBox()->currentIndex(), fHost.IconToIndex(2) + 1);
    dialog.Browse()->click();
    EXPECT_TRUE(dialog.ExternalIcon());
    EXPECT_EQ(dialog.ExternalFileName(), png);
    EXPECT_EQ(dialog.IconBox()->currentIndex(), -1) << "no item stands for a file's icon";
    // The five host icons take 0 to 4, so the file's image becomes number 5.
    EXPECT_EQ(dialog.SelectedIcon(), TFakeHost::kPages) << "appended to the sheet images";
    EXPECT_TRUE(dialog.Modified());
    // Item 2 is position 1, which is icon 5 - 1 - 1 = 3. Choosing it drops the file's icon.
    dialog.IconBox()->setCurrentIndex(2);
    EXPECT_FALSE(dialog.ExternalIcon());
    EXPECT_EQ(dialog.SelectedIcon(), fHost.IndexToIcon(1));
    dialog.Ok()->click();
  });
  EXPECT_TRUE(dialog.Edit(fOrders));
  EXPECT_EQ(fOrders->Icon(), fHost.IndexToIcon(1));
  EXPECT_TRUE(fOrders->FileName.isEmpty()) << "the box's icon has no file";
  // The file's image stays in the list although the box's icon was chosen in the end, so the count
  // is six.
  EXPECT_EQ(fHost.fImages.Count(), TFakeHost::kPages + 1);
}

TEST_F(LayerEditDialog, SheetWithFileIconKeepsItAndNoIconIsItemZero) {
  const QString png = WritePng(QStringLiteral("kept.png"), 16, 16);
  const int loaded = IconFromFile(fHost, png);
  // Number and file name are set together, as a sheet with a file's icon carries both. This number
  // lies past the host's pages, so no item of the box matches it.
  fOrders->SetIcon(loaded);
  fOrders->FileName = png;
  {
    TdlgLayerEdit dialog(nullptr, fHost);
    WhenShown([&] {
      EXPECT_EQ(dialog.IconBox()->currentIndex(), -1);
      EXPECT_EQ(dialog.SelectedIcon(), loaded);
      EXPECT_FALSE(dialog.Modified());
      dialog.Ok()->click();
    });
    // Pressing OK on an untouched dialog must not lose the file's icon, even though the box has no
    // current item.
    EXPECT_FALSE(dialog.Edit(fOrders));
    EXPECT_EQ(fOrders->FileName, png);
  }
  TdlgLayerEdit dialog(nullptr, fHost);
  WhenShown([&] {
    // The box goes from -1 to 0 here. The two must stay distinct: -1 leaves the file's icon in
    // force, while 0 takes the icon away.
    dialog.IconBox()->setCurrentIndex(0);
    dialog.Ok()->click();
  });
  EXPECT_TRUE(dialog.Edit(fOrders));
  EXPECT_EQ(fOrders->Icon(), -1) << "item 0 is no icon";
  EXPECT_TRUE(fOrders->FileName.isEmpty());
}

TEST_F(LayerEditDialog, DamagedFileIsReportedAndChangesNothing) {
  const QString bad = fFolder.filePath(QStringLiteral("bad.png"));
  QFile file(bad);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The file starts with a proper PNG signature, so it is recognised as a PNG and fails only when
  // its contents are read.
  file.write("\x89PNG\r\n\x1a\nthis is not an image");
  file.close();
  std::vector<TExceptionReport> reports;
  // The hook is global and writes into a local vector, so the previous one has to be put back
  // before this test returns.
  const TExceptionReportHook previous =
      SetExceptionReportHook([&](const TExceptionReport& report) { reports.push_back(report); });
  TdlgLayerEdit dialog(nullptr, fHost);
  PickFile(dialog, bad);
  WhenShown([&] {
    // The error does not leave the click: it reaches the hook as a report, and the dialog stays
    // usable with the sheet's icon 2.
    dialog.Browse()->click();
    EXPECT_FALSE(dialog.ExternalIcon());
    EXPECT_EQ(dialog.SelectedIcon(), 2);
    dialog.Ok()->click();
  });
  EXPECT_FALSE(dialog.Edit(fOrders));
  SetExceptionReportHook(previous);
  ASSERT_EQ(reports.size(), 1U);
  EXPECT_EQ(reports[0].ClassName, QStringLiteral("EInvalidImage"));
  EXPECT_TRUE(reports[0].Message.contains(bad)) << reports[0].Message.toStdString();
  EXPECT_EQ(fHost.fImages.Count(), TFakeHost::kPages);
}

TEST_F(LayerEditDialog, MakeNewAppendsOrInsertsAndActivates) {
  const QString png = WritePng(QStringLiteral("new.png"), 16, 16);
  struct Case {
    int Index;
    int Expected;
    bool FromFile;
  };
  // Sheet 0 is the on-top sheet: 0 and indexes past the end append like -1.
  const Case cases[] = {{-1, 3, false}, {1, 1, true}, {0, 5, false}, {99, 6, false}};
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Index);
    TdlgLayerEdit dialog(nullptr, fHost);
    PickFile(dialog, png);
    // Each name is new, since a repeated one would leave OK disabled and the dialog open.
    const QString name = QStringLiteral("New %1").arg(++number);
    WhenShown([&] {
      EXPECT_FALSE(dialog.Ok()->isEnabled()) << "an empty name";
      EXPECT_EQ(dialog.IconBox()->currentIndex(), 0) << "no icon";
      dialog.SheetName()->setText(QStringLiteral(" ") + name + QStringLiteral("  "));
      if (c.FromFile)
        dialog.Browse()->click();
      else
        dialog.IconBox()->setCurrentIndex(1);
      dialog.Ok()->click();
    });
    TMDILayer* layer = dialog.MakeNew(&fBoard, c.Index);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->Index(), c.Expected);
    EXPECT_EQ(layer->Caption(), name);
    EXPECT_EQ(fBoard.ActiveLayer(), layer);
    EXPECT_TRUE(layer->AutoID());
    if (c.FromFile) {
      EXPECT_EQ(layer->FileName, png);
      // The file's image was appended last, so its number is the count less one. It is computed
      // because only the Browse case adds an image.
      EXPECT_EQ(layer->Icon(), fHost.fImages.Count() - 1);
    } else {
      EXPECT_TRUE(layer->FileName.isEmpty());
      // Item 1 of the box is position 0, which is icon 4.
      EXPECT_EQ(layer->Icon(), fHost.IndexToIcon(0));
    }
  }
}

TEST_F(LayerEditDialog, FullBoardRefusesWithoutShowing) {
  // With three sheets and a limit of three the board is full, as CanAdd asks for a count below the
  // limit.
  fBoard.Limit = fBoard.Count();
  TdlgLayerEdit dialog(nullptr, fHost);
  bool shown = false;
  WhenShown([&] { shown = dialog.isVisible(); });
  EXPECT_EQ(dialog.MakeNew(&fBoard, -1), nullptr);
  EXPECT_TRUE(fBoard.Warned) << "the sheet-limit message";
  // No modal loop ran, so the timer is still waiting. This lets it fire while `dialog` and `shown`
  // are alive; without it the next check would pass untested and the callback could run on dead
  // locals.
  QTest::qWait(10);
  EXPECT_FALSE(shown);
  EXPECT_EQ(fBoard.Count(), 3);
  // No callback is set here, so Edit has to return at once for a null sheet; an open dialog would
  // wait for an answer that never comes.
  EXPECT_FALSE(dialog.Edit(nullptr));
}

// The main window's part: the desktop's host and the dialog's.
class TDesktopHost : public IMDIManagerHost, public TFakeHost {
 public:
  TRvsContextAction* FindContextAction(const QString&) override { return nullptr; }
  bool ActionAccessible(TRvsContextAction*, TRvsMarketType) override { return true; }
  // The qualified calls are needed: a plain PageImagesCount() here would call itself without end.
  int PageImagesCount() override { return TFakeHost::PageImagesCount(); }
  int IndexToIcon(int index) override { return TFakeHost::IndexToIcon(index); }
  int IconToIndex(int icon) override { return TFakeHost::IconToIndex(icon); }
};

// This host does not implement ILayerEditHost, so it has no sheet images to offer.
class TBareDesktopHost : public IMDIManagerHost {
 public:
  TRvsContextAction* FindContextAction(const QString&) override { return nullptr; }
  bool ActionAccessible(TRvsContextAction*, TRvsMarketType) override { return true; }
};

TEST_F(LayerEditDialog, InstalledForTheDesktopManager) {
  InstallSheetEditDialog();
  TDesktopHost host;
  TMDIManager manager(&host);
  manager.Empty();
  TMDIBoard* board = manager.Board(0);
  const int before = board->Count();
  WhenShown([] {
    // The manager creates the dialog itself, so the test can reach it only as the active modal
    // window. The cast gives null if another kind of window is on top.
    auto* dialog = qobject_cast<TdlgLayerEdit*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->SheetName()->setText(QStringLiteral("Added"));
    dialog->Ok()->click();
  });
  TMDILayer* added = manager.AppendLayer(board, -1);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->Caption(), QStringLiteral("Added"));
  EXPECT_EQ(board->Count(), before + 1);

  const QString png = WritePng(QStringLiteral("loaded.png"), 16, 16);
  EXPECT_EQ(LoadSheetIcon(host, png), TFakeHost::kPages);
  // LoadSheetIcon answers -1 for a missing file, whereas IconFromFile raises EInvalidImage for
  // one.
  EXPECT_EQ(LoadSheetIcon(host, fFolder.filePath(QStringLiteral("none.png"))), -1)
      << "a missing icon file is no icon";
  TBareDesktopHost bare;
  EXPECT_EQ(LoadSheetIcon(bare, png), -1) << "a host without sheet images";
  // Both hooks live outside the fixture; empty ones are put back so that later tests do not meet
  // this dialog or loader.
  SetLayerEditor({});
  SetSheetIconLoader({});
}

// ---- IconFromFile ----------------------------------------------------------------------

class IconFromFileTest : public ::testing::Test {
 protected:
  QString Write(const QString& name, const QByteArray& bytes) {
    QString path = fFolder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // The file is flushed and closed as `file` goes out of scope, so the caller can read it at
    // once.
    return path;
  }
  QString WriteImage(const QString& name, int width, int height, const char* format) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(10, 120, 230));
    QString path = fFolder.filePath(name);
    EXPECT_TRUE(image.save(path, format));
    return path;
  }

  TImageList fImages;
  QTemporaryDir fFolder;
};

TEST_F(IconFromFileTest, ReadsFilesAndResources) {
  // An image already in the list makes the first result 1, so a function that returned 0 each time
  // would be caught.
  fImages.AddBitmap(Solid(Qt::red));
  const QString png = WriteImage(QStringLiteral("a.png"), 32, 32, "PNG");
  const QString bmp = WriteImage(QStringLiteral("b.bmp"), 16, 16, "BMP");
  // The prefixes are accepted in any letter case, and so are resource names. A resource may be
  // named alone or as module/name.
  const QString cases[] = {
      png,
      QStringLiteral("FILE://") + png,
      bmp,
      QStringLiteral("res://TestSheetIcon"),
      QStringLiteral("RES://testsheeticon"),
      QStringLiteral("res://testmodule/ICON"),
  };
  int expected = 1;
  for (const QString& name : cases) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(IconFromFile(fImages, name), expected);
    EXPECT_EQ(fImages.Count(), expected + 1);
    EXPECT_EQ(fImages.Pixmap(expected).size(), QSize(16, 16)) << "stretched to the list's size";
    ++expected;
  }
  // Index 4 is the first resource case, after the red image at 0 and three files at 1 to 3.
  const QImage green = fImages.Pixmap(4).toImage();
  EXPECT_EQ(green.pixelColor(8, 8), QColor(0, 160, 0)) << "the resource's own pixels";

  // A flat image keeps its aspect, centred, instead of shrinking to nothing.
  const int flat = IconFromFile(fImages, WriteImage(QStringLiteral("flat.png"), 1000, 250, "PNG"));
  const QImage icon = fImages.Pixmap(flat).toImage();
  ASSERT_EQ(icon.size(), QSize(16, 16));
  EXPECT_EQ(icon.pixelColor(8, 8).alpha(), 255);
  EXPECT_EQ(icon.pixelColor(8, 0).alpha(), 0);
}

TEST_F(IconFromFileTest, UnreadableImagesRaiseAndAddNothing) {
  QByteArray truncated;
  {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QBuffer buffer(&truncated);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Half of a valid PNG keeps a readable header, so the failure comes from the missing data.
    truncated.truncate(truncated.size() / 2);
  }
  // An empty Why is found in any text, so those cases check only the common start of the message.
  // The size limit holds for each side alone: 3000 x 1 and 1 x 2049 are both refused, the latter
  // by one pixel. /dev/zero exists but has no end, so it must be turned down by its kind. A ".."
  // in a resource name does not lead out of its module.
  const struct {
    QString Name;
    const char* Why;
  } cases[] = {
      {Write(QStringLiteral("garbage.png"), "not an image at all"), ""},
      {Write(QStringLiteral("half.png"), truncated), ""},
      {Write(QStringLiteral("empty.png"), QByteArray()), ""},
      {WriteImage(QStringLiteral("wide.png"), 3000, 1, "PNG"), "larger than 2048 x 2048"},
      {WriteImage(QStringLiteral("tall.bmp"), 1, 2049, "BMP"), "larger than 2048 x 2048"},
      {fFolder.filePath(QStringLiteral("missing.png")), "no such file"},
      {fFolder.path(), "not a file"},
      {QStringLiteral("/dev/zero"), "not a file"},
      {QStringLiteral("res://NoSuchIcon"), "no such resource"},
      {QStringLiteral("res://NoSuchModule/Icon"), "no such resource"},
      {QStringLiteral("res://TestModule/"), "no such resource"},
      {QStringLiteral("res://TestModule/../TestSheetIcon"), "no such resource"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    const std::string error =
        tt_test::ErrorText<EInvalidImage>([&] { IconFromFile(fImages, c.Name); });
    EXPECT_NE(error, tt_test::kNoError);
    EXPECT_NE(error.find("Cannot load the image \"" + c.Name.toStdString() + "\": "),
              std::string::npos)
        << error;
    EXPECT_NE(error.find(c.Why), std::string::npos) << error;
    EXPECT_EQ(fImages.Count(), 0);
  }
}

// A PNG whose header claims 60000 x 60000 pixels is refused before anything is decoded.
TEST_F(IconFromFileTest, HugeHeaderIsRefusedUnread) {
  // PNG stores integers with the highest byte first: 60000 is 0xEA60 and becomes 00 00 EA 60.
  const auto be32 = [](QByteArray& into, quint32 v) {
    for (int shift = 24; shift >= 0; shift -= 8)
      into.append(char((v >> shift) & 0xFF));
  };
  // A chunk: length, type and data, and the CRC-32 of type and data.
  const auto chunk = [&](QByteArray& into, const char* type, const QByteArray& data) {
    // The checksum covers type and data but not the length, and the length counts the data alone:
    // 13 for IHDR, not 17.
    const QByteArray typed = QByteArray(type, 4) + data;
    quint32 crc = 0xFFFFFFFFU;
    for (char byte : typed) {
      // The cast keeps bytes from 0x80 up from being sign-extended, which would flip the upper
      // bits of the checksum. In the loop below, 0U - (crc & 1U) is all ones when the low bit is
      // set and zero otherwise, so the polynomial is applied only when needed.
      crc ^= quint8(byte);
      for (int k = 0; k < 8; ++k)
        crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
    }
    be32(into, quint32(data.size()));
    into += typed;
    be32(into, crc ^ 0xFFFFFFFFU);
  };
  QByteArray header;
  be32(header, 60000);
  be32(header, 60000);
  // The explicit size is needed because the literal contains zero bytes, at which a plain append
  // would stop.
  header.append("\x08\x06\x00\x00\x00", 5);
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  chunk(png, "IHDR", header);
  // The chunks carry correct checksums, so the file is not refused as damaged. Decoded at four
  // bytes a pixel, the claimed size would take 14.4 billion bytes, though the file itself is tiny.
  chunk(png, "IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
  chunk(png, "IEND", QByteArray());
  const QString path = Write(QStringLiteral("huge.png"), png);
  const std::string error = tt_test::ErrorText<EInvalidImage>([&] { IconFromFile(fImages, path); });
  // The message has to name the size limit; a decoding error here would mean the header was not
  // checked first.
  EXPECT_NE(error.find("larger than 2048 x 2048"), std::string::npos) << error;
  EXPECT_EQ(fImages.Count(), 0);
}

} // namespace
