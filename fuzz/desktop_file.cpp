// The stand-alone desktop file: a document read from its bytes (UTF-8 or windows-1251, by
// declaration or byte-order mark) and loaded with the backup and recovery into a desktop
// manager, its colour, bars, schemes, dialogs and security marks going through hooks. Nothing
// may escape the load; a desktop that is exported afterwards must load back.
//
// Input: one selector byte (bit 0: the security marks' reader fails on a "Securities" element
// with a "bad" attribute; bit 1: the backup's own load fails too, so the desktop is emptied),
// then the file.

#include "fuzz/FuzzSupport.h"

#include "Core/Desktop/zoMDIDesktopFile.h"
#include "Platform/Rtl/Xml.h"
#include "tests/Core/Desktop/MDIFixture.h"

namespace {

TBaseChildClass gBrowse = tt_test::FakeClass(QStringLiteral("Browse"));
TBaseChildClass gTicker = tt_test::FakeClass(QStringLiteral("Ticker"), {cbAlwaysOnTop});

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TInput input(data, size);
  static const bool registered = [] {
    tt_test::Bind(gBrowse);
    tt_test::Bind(gTicker);
    for (const TBaseChildClass* clazz : {&gBrowse, &gTicker})
      RegisterFactory(*clazz);
    SetSheetIconLoader({});
    return true;
  }();
  (void)registered;
  TXmlDocument document;
  try {
    document = TXmlDocument::LoadFromBytes(QByteArrayView(input.Data, qsizetype(input.Size)));
  } catch (const EXmlError&) {
    return 0;
  }
  tt_test::TFakeHost host;
  auto manager = tt_test::MakeManager(host);
  manager->Empty();
  TDesktopFile file(*manager);
  int loads = 0;
  bool failing = input.Selector & 1;
  file.Hooks.LoadSecurities = [&](const TXmlNode& element) {
    ++loads;
    const bool backupFails = (input.Selector & 2) && loads > 1;
    if ((failing && element.Child(QStringLiteral("Securities")).HasAttribute("bad")) || backupFails)
      throw Exception(QStringLiteral("damaged marks"));
  };
  file.Hooks.SaveSchemes = [](TXmlNode desktop) {
    desktop.AppendChild(QStringLiteral("Scheme")).SetAttribute(QStringLiteral("Name"), "Browse");
  };
  file.Hooks.LoadSchemes = [](const TXmlNode& desktop) {
    for (const TXmlNode& scheme : desktop.Children(QStringLiteral("Scheme")))
      (void)scheme.Attribute(QStringLiteral("Name"));
  };
  file.LoadLayoutDocument(document.DocumentElement());
  fuzz::Expect(manager->Status() == mdiRegular, "the desktop stays busy");
  fuzz::Expect(manager->ActiveBoard() && manager->ActiveBoard()->Count() >= 1,
               "no on-top sheet after a load");

  failing = false;
  TXmlDocument exported(QStringLiteral("Layout"));
  file.SaveDesktop(exported.DocumentElement());
  const TXmlDocument again = TXmlDocument::LoadFromBytes(exported.SaveToBytes());
  loads = 0;
  const size_t windows = manager->Frames().size();
  fuzz::Expect((input.Selector & 2) || file.LoadLayoutDocument(again.DocumentElement()),
               "an exported desktop does not load back");
  fuzz::Expect((input.Selector & 2) || manager->Frames().size() == windows,
               "an exported desktop loads back with other windows");
  return 0;
}
