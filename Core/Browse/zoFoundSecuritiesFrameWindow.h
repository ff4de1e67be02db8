#pragma once
// TfrFoundSecsBrowse: the table window of a security search's result. One window per market
// type (the main window's market when it opened), always on top; a second search on the same
// market shows that window again with the new text as its context parameter "SECCODE". The
// window never asks the trading system to reload on a parameter change. A new window opens
// where the last one closed, as large as it was. GUI thread only.

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "libraries/Rvs/Source/Data/RvsMarkets.h"

#include <functional>

class TfrFoundSecsBrowse : public TfrBaseBrowse {
  Q_OBJECT

 public:
  // The class record: always on top, one instance per market (Singleton finds it).
  static const TBaseChildClass& ClassInfo();
  // The main window's present market; mktAnything until the main window installs it.
  using TMarketSource = std::function<TRvsMarketType()>;
  static void SetMarketSource(TMarketSource source);
  static TRvsMarketType PresentMarket();

  explicit TfrFoundSecsBrowse(TMDIManager& manager, QWidget* parent = nullptr);
  ~TfrFoundSecsBrowse() override;

  const TBaseChildClass& Class() const override { return ClassInfo(); }
  // The window belongs to no market's board.
  TRvsMarketType Market() const override { return mktAnything; }
  // The market the window was made for (its entry among the instances).
  TRvsMarketType MarketType() const { return fMarketType; }
  // Shows the result for `text`: the context parameter "SECCODE" becomes it.
  void UpdateContext(const QString& text);
  // Value sets do not apply to a search result: their commands are left out.
  bool CtxActionShown(const QString& actionName) const override;

  // The frame rectangle (location and size) of the last result window that closed; empty
  // until one closed. Forgetting it lets new windows open where the desktop puts them.
  static TRect RememberedFrame();
  static void ForgetFrame();

 protected:
  // Into its frame: the remembered rectangle, when there is one, places and sizes it.
  void FrameChanged() override;

 private:
  TRvsMarketType fMarketType;
};
