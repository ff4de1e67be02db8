#pragma once
// The security search's result window: at most one per market, always on top, whose
// context parameter "SECCODE" carries the searched text; and the renderer of the result's
// location column. This part holds what needs no widgets: the per-market instance table
// (guarded, so a window that went is never handed out) and the renderer.

#include "Core/Renderers/zoRvsFormat.h"
#include "libraries/Rvs/Source/Data/RvsMarkets.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>

// The location cell of a search result shows nothing: its text is left out and nothing is
// drawn, as long as the record's table has the column "LOCATION".
class TQmvLocationRenderer : public TBaseRenderer {
 public:
  static constexpr int kWidth = 40;
  void Adjust(int& width) override;
  bool Render(ICanvas& canvas, TRvsColumn* column, TRvsRecord* row, TRect& bounds) override;
};

// "QmvLocation" and "SearchRowLocation", each a TQmvLocationRenderer. Called at start-up
// after the other renderers, so these two names are this unit's.
void RegisterFoundSecuritiesRenderers();

// The found-securities window of each market type. Registering an instance under a market
// replaces the one registered there; an instance that is destroyed leaves its entry empty.
class TFoundSecuritiesInstances {
 public:
  static TFoundSecuritiesInstances& Instance();

  QObject* Find(TRvsMarketType market) const;
  void Register(TRvsMarketType market, QObject* window);
  // Clears the entry only while it still names this window.
  void Unregister(TRvsMarketType market, const QObject* window);

  // The text the search put into the window's context as "SECCODE".
  static QString ContextParameter() { return QStringLiteral("SECCODE"); }

 private:
  std::array<QPointer<QObject>, kRvsMarketTypeNames.size()> fWindows;
};
