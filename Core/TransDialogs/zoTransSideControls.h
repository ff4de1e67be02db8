#pragma once
// The control models of the dialogs whose frames lie under a row of tabs that choose a side
// (buy or sell, suspend or resume): the tab control, whose children (one panel, as a rule)
// show under whichever tab is chosen; the borderless rectangle whose fill colour tells the
// user which tab that is; and the link that stands in for a button beside the tabs.
//
// The tab control's tabs and choice are a TTabControlModel: the view shows its tabs and asks
// it before the user changes tab, so a dialog can hold the user to one tab. A link among the
// tab control's children sits at the right end of the row of tabs.

#include "Core/TransDialogs/zoTransControls.h"
#include "libraries/TarvoControls/Source/TarvoTabControlModel.h"

#include <cstdint>

class TTransTabControl : public TTransControl {
  Q_OBJECT

 public:
  explicit TTransTabControl(TTransControl* parent = nullptr, const QString& name = {});

  TTabControlModel& Tabs() { return fTabs; }
  const TTabControlModel& Tabs() const { return fTabs; }
  int TabIndex() const { return fTabs.TabIndex(); }
  // The text of the chosen tab, empty when none is chosen.
  QString ChosenTabText() const;

 private:
  TTabControlModel fTabs;
};

// A rectangle without a stroke, filled with its colour.
class TTransRectangle : public TTransPanel {
  Q_OBJECT

 public:
  using TTransPanel::TTransPanel;
  // 32-bit ARGB; 0: the style's window colour.
  uint32_t FillColor() const { return fFillColor; }
  void SetFillColor(uint32_t value);

 private:
  uint32_t fFillColor = 0;
};

// A button shown as a hyperlink: its caption in its font colour, underlined.
class TTransLink : public TTransButton {
  Q_OBJECT

 public:
  using TTransButton::TTransButton;
  // 32-bit ARGB of the text.
  uint32_t FontColor() const { return fFontColor; }
  void SetFontColor(uint32_t value);

 private:
  uint32_t fFontColor = 0xFF000080;
};

// The side choice of a dialog: its tab control of two tabs and the panel under them that holds
// the dialog's frames. The dialog makes the tab control (it places it) and hands it over.
struct TSideTabs {
  TTransTabControl* Tabs = nullptr;
  TTransRectangle* Panel = nullptr;

  // Two tabs captioned `first` and `second`, and the panel `panelName` among the children.
  void Build(TTransTabControl* tabs, const QString& first, const QString& second,
             const QString& panelName);
  // The tab handlers go before the dialog they call does.
  void Release();
  // -1 without tabs or a chosen tab.
  int TabIndex() const { return Tabs ? Tabs->TabIndex() : -1; }
  // The other side's tab chosen inside an update: the change handler colours the panel but
  // tells the frames nothing, so that the caller tells them of the side once.
  void Flip();
};
