#pragma once
// The main window's colour schemes: the shared colours the table windows ("BrowseScheme", a
// grid scheme) and the order dialogs ("EntryScheme", a simple one) take their look from. The
// catalogue of the window describes them; each keeps its described colours as its backup,
// which a desktop load recalls before it reads the user's customisations.
//
// A desktop keeps one "Scheme" element per scheme the user changed, under its "Desktop":
//   <Scheme Name="Browse"><Color>..</Color><Font/><Extent>..</Extent><Items>..</Items></Scheme>
// "Name" is the name the scheme is registered under ("Browse", "Entry" and those an edition
// registers), the content is that of XmlSaveStyles. On load the first element of a registered
// name is read into its scheme; elements of other names are ignored, and a scheme without an
// element keeps the colours the reset gave it.

#include "Platform/Rtl/Xml.h"

#include <QString>
#include <memory>
#include <utility>
#include <vector>

struct TMainFormScheme;
class TTarvoCustomScheme;
class TTarvoGridScheme;
class TTarvoSimpleScheme;

class TMainColorSchemes {
 public:
  // The schemes as described: kind "Grid" a grid scheme whose styles "Header cell", "Fixed
  // cell", "Focused cell" and "Current row" are its title, fixed, focus and current pairs,
  // any other kind a simple scheme with one entry per style. None is registered yet.
  explicit TMainColorSchemes(const std::vector<TMainFormScheme>& described);
  ~TMainColorSchemes();
  TMainColorSchemes(const TMainColorSchemes&) = delete;
  TMainColorSchemes& operator=(const TMainColorSchemes&) = delete;

  // The scheme of that component name ("BrowseScheme"); null when none.
  TTarvoCustomScheme* Scheme(const QString& componentName) const;
  TTarvoGridScheme* BrowseScheme() const;
  TTarvoSimpleScheme* EntryScheme() const;

  // Registers `scheme` under `name` for the desktops; a name registered before is taken
  // over. Null schemes are not registered.
  void Register(const QString& name, TTarvoCustomScheme* scheme);
  const std::vector<std::pair<QString, TTarvoCustomScheme*>>& Registered() const {
    return fRegistered;
  }

  // Every scheme back to its described colours, none modified.
  void Reset();
  // One "Scheme" child of `desktop` per modified registered scheme, in registration order.
  void Save(TXmlNode desktop) const;
  // The first "Scheme" child of each registered name read into its scheme.
  void Load(const TXmlNode& desktop);

 private:
  std::vector<std::unique_ptr<TTarvoCustomScheme>> fSchemes;
  std::vector<std::pair<QString, TTarvoCustomScheme*>> fRegistered;
};
