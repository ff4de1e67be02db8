// A table window's own element of a desktop, layout or template file loaded into a real
// table window on an offscreen desktop: its parameters (a Null one among them), filter,
// columns, options and order in each layout mode; then the window updates, names itself and
// writes its element again, which loads back. Nothing may escape but the loader's own errors.
//
// Input: one selector byte (bits 0-1: the layout mode: complete, template, last used), then
// the XML element.

#include "fuzz/FuzzSupport.h"
#include "fuzz/OffscreenDesk.h"

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// One desktop with one table window over a small securities table, for the whole run.
struct TDesk : fuzz::TOffscreenDesk {
  TfrBaseBrowse* Window = nullptr;

  TDesk() : TOffscreenDesk(S("FUZZSTORE")) {
    RegisterFactory(TfrBaseBrowse::ClassInfo());
    TRvsTable* securities = Store->Tables()->Add(S("SECURITIES"));
    for (const char* name : {"SECBOARD", "SECCODE", "SHORTNAME"})
      securities->Columns()->Add(S(name), dtChars)->SetLength(12);
    securities->Columns()->Add(S("LOTSIZE"), dtInteger);
    securities->SetPrimaryKey(S("SECBOARD,SECCODE"));
    securities->Insert({S("CETS"), S("USD000UTSTOM"), S("USDRUB_TOM"), 1000});
    securities->Insert({S("CETS"), S("EUR_RUB__TOM"), S("EURRUB_TOM"), 1000});
    securities->Insert({S("FUTS"), S("USD000000TOD"), S("USDRUB_TOD"), 1});
    TRvsBrowseAction* action = Action(S("actSecurities"), S("Securities"), S("SECURITIES"));
    action->SetOptions({boRowHilight});
    action->SetOrder(S("SECBOARD,SECCODE"));
    Window = dynamic_cast<TfrBaseBrowse*>(
        Manager->AppendChild(&TfrBaseBrowse::ClassInfo(), action->Prepare(), TXmlNode(), true));
    if (Window != nullptr) {
      Window->Display();
      Window->BrowseContext()->GetParams()->Add(S("SECBOARD"), S("CETS"));
      Window->BrowseContext()->GetParams()->Add(S("SECCODE"), Variant::Null());
    }
  }
};

TDesk* gDesk = nullptr;

} // namespace

// The application, the desktop and the window are made before the first input, and drawn
// once, so that what the window system and the fonts keep for the process is not counted as
// an input's leak.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::MakeOffscreenDesk(argc, argv, gDesk);
  if (gDesk->Window != nullptr) {
    gDesk->Window->RequestUpdate();
    gDesk->Screen.show();
    gDesk->Screen.grab();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (gDesk == nullptr || gDesk->Window == nullptr)
    return 0;
  TDesk& desk = *gDesk;
  const fuzz::TInput input(data, size);
  const TLayoutMode mode = TLayoutMode((input.Selector & 3) % 3);
  TXmlDocument document;
  try {
    document = TXmlDocument::LoadFromBytes(QByteArrayView(input.Data, qsizetype(input.Size)));
  } catch (const Exception&) {
    return 0;
  }
  TfrBaseBrowse& window = *desk.Window;
  try {
    window.LoadLayout(document.DocumentElement(), mode);
  } catch (const Exception&) {
    return 0;
  }
  window.RequestUpdate();
  fuzz::Expect(!window.Caption().contains(S("Could not convert")), "a caption that failed");
  TXmlDocument saved(S("Table"));
  window.SaveLayout(saved.DocumentElement(), mode);
  try {
    window.LoadLayout(saved.DocumentElement(), mode);
  } catch (const Exception&) {
    fuzz::Fail("the window's own element does not load back");
  }
  return 0;
}
