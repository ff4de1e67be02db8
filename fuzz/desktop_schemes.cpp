// The main window's colour schemes in a desktop: the "Scheme" elements of a desktop's
// "Desktop" read into the schemes as the window describes them. Any document is read or
// refused by the XML reader; what is read, written back, reads back into fresh schemes
// without an error and writes one element per registered name at most.
//
// Input: one selector byte (bit 0: the schemes are reset before the load, as a desktop load
// does), then the layout's bytes (root "Layout" with its "Desktop").

#include "fuzz/FuzzSupport.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoMainColorSchemes.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/TarvoControls/Source/TarvoGridStyle.h"
#include "libraries/TarvoDraw/Source/TarvoStyle.h"

#include <QSet>

namespace {

std::vector<TMainFormScheme> Described() {
  TMainFormScheme entry;
  entry.Name = QStringLiteral("EntryScheme");
  entry.Kind = QStringLiteral("Simple");
  entry.Caption = QStringLiteral("Dialogs");
  entry.Styles = {{QStringLiteral("Buy"), QStringLiteral("Buy/Unsuspend"), 0xFFD3F1D3, 0},
                  {QStringLiteral("Sell"), QStringLiteral("Sell/Suspend"), 0xFFF9CCCC, 0},
                  {QStringLiteral("Info"), QStringLiteral("Information"), 0, 0xFFA9A9A9}};
  TMainFormScheme browse;
  browse.Name = QStringLiteral("BrowseScheme");
  browse.Kind = QStringLiteral("Grid");
  browse.Caption = QStringLiteral("Tables");
  browse.GridColor = 0xFFFFFFFF;
  browse.Styles = {{QStringLiteral("Header cell"), QString(), 0xFFD3D3D3, 0xFF000000},
                   {QStringLiteral("Fixed cell"), QString(), 0xFFD3D3D3, 0},
                   {QStringLiteral("Focused cell"), QString(), 0xFF0000CD, 0xFFFFFFFF},
                   {QStringLiteral("Current row"), QString(), 0xFFD3D3D3, 0xFF000000}};
  return {entry, browse};
}

void Register(TMainColorSchemes& schemes) {
  schemes.Register(QStringLiteral("Browse"), schemes.BrowseScheme());
  schemes.Register(QStringLiteral("Entry"), schemes.EntryScheme());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TInput input(data, size);
  TXmlDocument layout;
  try {
    layout = TXmlDocument::LoadFromBytes(QByteArrayView(input.Data, qsizetype(input.Size)));
  } catch (const Exception&) {
    return 0;
  }
  static const std::vector<TMainFormScheme> described = Described();
  TMainColorSchemes schemes(described);
  Register(schemes);
  if (input.Selector & 1)
    schemes.Reset();
  const TXmlNode root = layout.DocumentElement();
  schemes.Load(root ? root.Child(QStringLiteral("Desktop")) : TXmlNode());

  TXmlDocument written(QStringLiteral("Layout"));
  TXmlNode desktop = written.DocumentElement().AppendChild(QStringLiteral("Desktop"));
  schemes.Save(desktop);
  QSet<QString> names;
  for (const TXmlNode& element : desktop.Children(QStringLiteral("Scheme"))) {
    const QString name = element.Attribute(QStringLiteral("Name"));
    fuzz::Expect(name == u"Browse" || name == u"Entry", "a scheme of no registered name");
    fuzz::Expect(!names.contains(name), "a scheme written twice");
    names.insert(name);
  }

  const TXmlDocument again = TXmlDocument::LoadFromBytes(written.SaveToBytes());
  TMainColorSchemes fresh(described);
  Register(fresh);
  fresh.Load(again.DocumentElement().Child(QStringLiteral("Desktop")));
  return 0;
}
