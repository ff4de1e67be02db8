// The desktop layout: a desktop element (from "layout.xml" or a stand-alone layout file)
// loaded into the desktop manager with its window classes, saved, and the saved element
// loaded again into a fresh desktop. Nothing may escape the load but out of memory, and the
// desktop's limits must hold after it.
//
// Input: one selector byte (bits 0-1: load mode 0 normal, 1 skip existing, 2 replace
// existing, 3 normal; bit 2: two markets; bit 3: the clearing board is hidden; bit 4: the
// sheet icons load), then the XML document.

#include "fuzz/FuzzSupport.h"

#include "tests/Core/Desktop/MDIFixture.h"

#include "Platform/Rtl/Xml.h"

namespace {

TBaseChildClass gBrowse = tt_test::FakeClass(QStringLiteral("Browse"));
TBaseChildClass gTicker = tt_test::FakeClass(QStringLiteral("Ticker"), {cbAlwaysOnTop});
TBaseChildClass gNeedy = tt_test::FakeClass(QStringLiteral("Needy"), {cbContextRequired});
TBaseChildClass gPlain = tt_test::FakeClass(QStringLiteral("Plain"));

void CheckLimits(const TMDIManager& manager) {
  fuzz::Expect(manager.Frames().size() <= size_t(kMaxOpenWindows), "more than 2000 windows");
  fuzz::Expect(manager.Status() == mdiRegular, "the desktop stays busy");
  for (int b = 0; b < manager.Count(); ++b) {
    const TMDIBoard* board = manager.Board(b);
    fuzz::Expect(board->Count() <= kMaxSheetsPerBoard, "more than 100 user sheets");
    for (int s = 0; s < board->Count(); ++s)
      fuzz::Expect(board->Item(s)->Count() <= kMaxWindowsPerSheet, "more than 200 windows");
  }
}

std::unique_ptr<TMDIManager> Desktop(tt_test::TFakeHost& host, uint8_t selector) {
  auto manager = tt_test::MakeManager(host);
  if (selector & 8)
    manager->OnGetBoardVisible = [](TRvsMarketType market, bool& visible) {
      visible = market != mktClearing;
    };
  manager->Empty();
  return manager;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TInput input(data, size);
  static const bool registered = [] {
    tt_test::Bind(gBrowse);
    tt_test::Bind(gTicker);
    tt_test::Bind(gNeedy);
    tt_test::Bind(gPlain, false);
    for (const TBaseChildClass* clazz : {&gBrowse, &gTicker, &gNeedy, &gPlain})
      RegisterFactory(*clazz);
    return true;
  }();
  (void)registered;
  TXmlDocument document;
  try {
    document = TXmlDocument::LoadFromBytes(QByteArrayView(input.Data, qsizetype(input.Size)));
  } catch (const EXmlError&) {
    return 0;
  }
  if (!document.DocumentElement())
    return 0;
  const TMDILoadMode modes[] = {mdiNormal, mdiSkipExisting, mdiReplaceExisting, mdiNormal};
  tt_test::TMarketsScope markets(input.Selector & 4
                                     ? MarketBit(mktCurrency) | MarketBit(mktClearing)
                                     : MarketBit(mktCurrency));
  if (input.Selector & 16)
    SetSheetIconLoader([](IMDIManagerHost&, const QString& name) -> int {
      if (name.contains(u'!'))
        throw Exception(QStringLiteral("damaged image"));
      return int(name.size() % 5) - 1;
    });
  else
    SetSheetIconLoader({});
  tt_test::TFakeHost host;
  TXmlDocument saved(QStringLiteral("Desktop"));
  {
    auto manager = Desktop(host, input.Selector);
    manager->Load(document.DocumentElement(), modes[input.Selector & 3]);
    CheckLimits(*manager);
    manager->Save(saved.DocumentElement());
  }
  auto again = Desktop(host, input.Selector);
  again->Clear();
  again->Load(saved.DocumentElement(), mdiNormal);
  CheckLimits(*again);
  return 0;
}
