#pragma once
// TdlgBaseKQBuySell: the base of the order, negotiated-deal, transfer and algorithmic-order
// dialogs. The order's side is a tab control with a Buy and a Sell tab; the element frames
// lie on one coloured panel that shows under the chosen tab in the main window's colour for
// that side. Ctrl+Tab switches the side in enter and packet modes (and only there may the user
// change tab); the side travels as "BUYSELL". In the other modes only the order's own side
// is left once its parameters are shown. "Repeat Last" becomes a link at the tab row's right.
//
// TBuySellTab is the object each side's tab holds; the dialog owns them, and freeing one
// removes its tab.

#include "Core/TransDialogs/zoBaseKQRepeatDialog.h"
#include "Core/TransDialogs/zoTransSideControls.h"

#include <QChar>
#include <QObject>

#include <memory>
#include <vector>

class TTabControlModel;

class TBuySellTab : public QObject {
  Q_OBJECT

 public:
  TBuySellTab(TTabControlModel* owner, QChar buySellCode, QChar colorCode);
  // Removes the tab that holds this object; unless the tab control is going too, the next
  // tab is chosen first.
  ~TBuySellTab() override;
  TBuySellTab(const TBuySellTab&) = delete;
  TBuySellTab& operator=(const TBuySellTab&) = delete;

  // "B" or "S".
  QChar BuySellCode() const { return fBuySellCode; }
  // The key of the main window's entry colour for the tab.
  QChar ColorCode() const { return fColorCode; }

 private:
  TTabControlModel* fOwner;
  QChar fBuySellCode;
  QChar fColorCode;
};

// The side that parameters ask for: "S" when BUYSELL is exactly "S", "B" for any other
// BUYSELL, `firstTabCode` without one.
QChar WantedBuySellCode(const TRvsParams* params, QChar firstTabCode);

class TdlgBaseKQBuySell : public TdlgBaseKQRepeat {
  Q_OBJECT

 public:
  TdlgBaseKQBuySell(const TTransDialogMeta& meta, QObject* owner, TRvsStore* store,
                    TDialogMode mode, TRvsMarketType market, IUlsoManager* manager,
                    TValueSets* valueSets);
  // Frees the tabs' objects from the last to the first.
  ~TdlgBaseKQBuySell() override;

  // The side tabs and the panel the element frames lie on.
  TTransTabControl* BuySell() const { return fBuySell.Tabs; }
  TTransRectangle* BuySellPanel() const { return fBuySell.Panel; }
  // The hyperlink form of Again, shown in its place in enter and packet modes.
  TTransLink* RepeatLink() const { return fRepeatLink; }

  // Texts of the OK button for an iceberg order.
  QString IcebergOrder;
  QString IcebergPacket;

  // The chosen tab's side (its colour key); the null character without a chosen side tab.
  QChar GetDirection() const;
  QChar GetDirectionColorCode() const;
  // The object of the tab at `index`; null when the index names no side tab.
  TBuySellTab* GetBuySellTab(int index) const;

  // More than one tab.
  bool HasBuySell() const override;
  // Enter and packet modes only, on a side tab, with both sides left.
  bool CanToggleBuySell() const override;
  // The direction element's toggle, then the other tab, its colour, and frame action 25.
  void ToggleBuySell() override;
  // Ctrl+Tab toggles the side when it may.
  bool DispatchDialogKey(const KeyInput& key) override;

  // Colours the panel for the chosen side; edition dialogs add to it.
  virtual void IndicateBuySell();
  // The order being entered is an iceberg order: it decides the OK caption.
  virtual bool IsIcebergOrder() const { return false; }

  void UpdateActions() override;
  void SettingsChanged() override;
  // The inherited caption, " - " and the chosen side tab's text.
  QString WindowMenuCaption() const override;
  // Chooses the tab of BUYSELL; outside enter and packet modes drops the other side.
  void DisplayParams(TRvsParams* params) override;
  // BUYSELL, then the frames.
  void GatherParams(TRvsParams* params) override;
  void Localize();

 protected:
  // The tab control with its panel and the link; descendants place their frames on
  // BuySellPanel() after calling it.
  void BuildForm() override;
  // The OK caption as designed ("Enter Order", or the packet's) is kept for UpdateActions.
  void FormCreate() override;
  // A dialog of its own OK caption: kept for UpdateActions in place of the designed one.
  void SetDesignedOkCaption(const QString& caption);
  // Frees the side tab at `index` with its object (a dialog that enters one side only).
  void FreeBuySellTab(int index);

 private:
  // The tab control's change handler.
  void BuySellChange();

  TSideTabs fBuySell;
  TTransLink* fRepeatLink = nullptr;
  QString fOrigOkCaption;
  // The side tabs' objects, owned (the tab control, a child control, outlives them).
  std::vector<std::unique_ptr<TBuySellTab>> fTabs;
};
