#pragma once
// The main window's registry of its toolbars: for each toolbar the caption under which it
// is offered to the user and whether it may be customised and is visible by default. The
// registry keeps no toolbar state of its own: loading, saving, customising and resetting
// leave the toolbars as the window's stored form has them.

#include "Platform/Rtl/Component.h"

#include <QHash>
#include <QString>

class TXmlNode;

// A toolbar as the registry sees it.
class IToolbar {
 public:
  // The toolbar's own caption, e.g. "Standard".
  virtual QString ToolbarCaption() const = 0;
  // The toolbar's component name.
  virtual QString ToolbarName() const = 0;

 protected:
  ~IToolbar() = default;
};

struct TToolbarProperties {
  QString Caption;
  bool Customizable = false;
  bool Visible = false;
};

class TToolbarManager : public TComponent {
 public:
  explicit TToolbarManager(TComponent* owner = nullptr) : TComponent(owner) {}

  // A toolbar registered a second time raises EListError "Duplicates not allowed".
  void Register(const IToolbar* toolbar, const QString& caption, bool customizable, bool visible);
  // The registered caption; for a toolbar never registered its component name.
  QString ToolbarCaption(const IToolbar* toolbar) const;
  // The registered properties, or null.
  const TToolbarProperties* Properties(const IToolbar* toolbar) const;
  int Count() const { return int(fToolbars.size()); }

  // The stored toolbar layout of the "Bars" element is neither read nor written.
  void Load(const TXmlNode& bars) const;
  void Save(const TXmlNode& bars) const;
  void ResetVisible() {}
  void Customize() {}
  void ResetToDefault() {}
  void UpdateDefaults() {}

 private:
  QHash<const IToolbar*, TToolbarProperties> fToolbars;
};
