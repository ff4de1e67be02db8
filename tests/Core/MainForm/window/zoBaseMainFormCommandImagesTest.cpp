// The main window's look as its table windows and desktops see it (offscreen, the real window
// over its core): the window's image list pictures the commands of a real table window's
// content menu and is no table window's once the main window has gone; the fill of the
// desktop area follows a loaded desktop's colour and goes back to white smoke on a reset.
#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Desktop/zoBaseChildFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/Desktop/zoMDIDesktopFile.h"
#include "Platform/Rtl/Xml.h"
#include "Platform/Ui/ImageList.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoLocale/Source/zoXmlUtils.h"
#include "tests/Core/MainForm/window/MainWindowFixture.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <gtest/gtest.h>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

QImage ImageOf(const QIcon& icon) {
  return icon.isNull() ? QImage() : icon.pixmap(16, 16).toImage();
}

QRgb DesktopFill(const TfmBaseMainView& view) {
  return view.Desktop()->palette().color(QPalette::Window).rgba();
}

} // namespace

// A table window opened on the main window's desktop shows its context commands with their
// pictures (none for an item that wants none, none for a command without one) and its fixed
// commands with theirs, all from the main window's image list, images added after the window
// was attached included. Once the main window has gone no window reaches its list.
TEST(MainWindowCommandImages, TableWindowsPictureTheirCommandsFromTheMainWindowsImages) {
  RegisterFactory(TfrBaseBrowse::ClassInfo());
  auto* store = new TRvsStore(S("PICTURESTORE"));
  RvsStores()->Add(store);
  TRvsTable* table = store->Tables()->Add(S("SECURITIES"));
  table->Columns()->Add(S("SECCODE"), dtChars)->SetLength(12);
  table->Columns()->Add(S("SYS_CHECKMARK"), dtChars)->SetLength(1);
  table->SetPrimaryKey(S("SECCODE"));
  table->Insert({S("SBER"), S(" ")});
  TComponent owner;
  {
    TMainWindow window;
    // Fourteen pictures of distinct colours, added once the window is up.
    TImageList& images = window.View->Images();
    for (int i = 0; i < 14; ++i) {
      QPixmap picture(16, 16);
      picture.fill(QColor::fromHsv(i * 25, 255, 255));
      images.AddBitmap(QIcon(picture));
    }
    ASSERT_EQ(TfrBaseDisplay::ActionImages().get(), &images);

    const auto command = [&owner](const char* name, const char* caption, int image) {
      auto* action = new TCustomAction(&owner);
      action->SetName(S(name));
      action->SetCaption(S(caption));
      action->SetImageIndex(image);
      return action;
    };
    TCustomAction* buy = command("actBuy", "Buy", 3);
    TCustomAction* info = command("actInfo", "Information", -1);
    TCustomAction* plain = command("actPlain", "Plain", 5);
    auto* group = new TRvsActionGroup(&owner);
    group->Items()->Add(buy, TRvsActionOptions{aoDefault});
    group->Items()->Add(info);
    group->Items()->Add(plain, TRvsActionOptions{aoNoImage});
    auto* browse = new TRvsBrowseAction(&owner);
    browse->SetName(S("actPictureSecurities"));
    browse->SetCaption(S("Securities"));
    browse->SetStore(S("PICTURESTORE"));
    browse->SetTable(S("SECURITIES"));
    browse->SetOrder(S("SECCODE"));
    browse->SetActions(group);
    auto* frame = dynamic_cast<TfrBaseBrowse*>(window.Manager().AppendChild(
        &TfrBaseBrowse::ClassInfo(), browse->Prepare(), TXmlNode(), true));
    ASSERT_NE(frame, nullptr);
    frame->Display();

    frame->ContentMenu->popup(QPoint(0, 0));
    const QList<QAction*> items = frame->ContentMenu->actions();
    ASSERT_GE(items.size(), 3);
    EXPECT_EQ(items[0]->text(), u"Buy");
    EXPECT_EQ(ImageOf(items[0]->icon()), ImageOf(images.Icon(3)));
    EXPECT_EQ(items[1]->text(), u"Information");
    EXPECT_TRUE(items[1]->icon().isNull());
    EXPECT_EQ(items[2]->text(), u"Plain");
    EXPECT_TRUE(items[2]->icon().isNull()) << "the item wants no picture";
    struct Fixed {
      const char* what;
      QAction* item;
      int picture;
    };
    const Fixed fixed[] = {
        {"Copy", frame->miCopy, 9},
        {"Mark With", frame->CheckMarkMenu->menuAction(), 13},
        {"Filter", frame->FilterBuilder, 8},
        {"Column Filter", frame->FilterColumn, 12},
        {"Filters, Save", frame->FilterSave, 7},
        {"Templates, Save", frame->TemplatesSave, 7},
    };
    for (const Fixed& f : fixed) {
      SCOPED_TRACE(f.what);
      ASSERT_NE(f.item, nullptr);
      EXPECT_EQ(ImageOf(f.item->icon()), ImageOf(images.Icon(f.picture)));
    }
    frame->ContentMenu->hide();
  }
  EXPECT_EQ(TfrBaseDisplay::ActionImages(), nullptr);
  delete store;
  ClearChildFactories();
}

// The fill of the desktop area: white smoke at first, a loaded desktop's own colour, white
// smoke again for the empty desktop and for a desktop without "Desktop".
TEST(MainWindowCommandImages, TheDesktopFillFollowsTheLoadedDesktop) {
  TMainWindow window;
  TfmBaseMainView& view = *window.View;
  EXPECT_EQ(DesktopFill(view), kResetDesktopColor);
  window.Manager().Empty();
  window.Manager().SetColor(0xFF336699);
  TXmlDocument saved(QStringLiteral("Layout"));
  window.Core->SaveDesktop(saved.DocumentElement());

  window.Core->LoadDesktop(TXmlNode());
  EXPECT_EQ(DesktopFill(view), kResetDesktopColor);
  window.Core->LoadDesktop(saved.DocumentElement());
  EXPECT_EQ(DesktopFill(view), 0xFF336699u);
  EXPECT_EQ(window.Manager().Color(), 0xFF336699u);

  const TXmlDocument bare =
      TXmlDocument::LoadFromString(QStringLiteral("<Layout><Board/></Layout>"));
  window.Core->LoadDesktop(bare.DocumentElement());
  EXPECT_EQ(DesktopFill(view), kResetDesktopColor);
  EXPECT_EQ(window.Manager().Color(), kResetDesktopColor);

  // A desktop's colour at or below the lowest one taken leaves the reset fill.
  window.Core->LoadDesktop(saved.DocumentElement());
  TXmlDocument dark = TXmlDocument::LoadFromString(saved.SaveToString());
  XmlWriteValue(
      dark.DocumentElement().Child(QStringLiteral("Desktop")).Child(QStringLiteral("DesktopColor")),
      Variant(int32_t(kLowestDesktopColor)));
  window.Core->LoadDesktop(dark.DocumentElement());
  EXPECT_EQ(DesktopFill(view), kResetDesktopColor);
}
