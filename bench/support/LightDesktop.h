#pragma once
// A main window's desktop for benchmarks: the core's catalogue for the currency market, an
// environment whose folders are one temporary folder, and sheets filled with light windows
// (children that draw and hold nothing).
//
//   bench_desk::UseCurrencyCatalogue();
//   main = std::make_unique<TfmBaseMain>(ui, TMainEditionConfig(),
//                                        bench_desk::FolderEnvironment(folder.path()),
//                                        bench_desk::LibraryFolder());
//   bench_desk::FillWithLightWindows(*main->MDIManager(), gLight, 20, 100);
//
// LibraryFolder needs JXTSRL_LIBRARY, the client library's path, defined by the benchmark.

#include "Base/zoAccessManager.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainFormParams.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "bench/support/LightChild.h"

#include <QFileInfo>
#include <QString>

#include <memory>

namespace bench_desk {

// The core's catalogue alone, for the currency market.
inline void UseCurrencyCatalogue() {
  ClearConfigurationResources();
  RegisterCoreConfiguration();
  SetSupportedMarkets(TRvsMarketTypes(MarketBit(mktCurrency)));
}

// The currency market's environment with its data, log and program folders all `folder`.
inline TConnectEnvironment FolderEnvironment(const QString& folder) {
  TConnectEnvironment environment;
  environment.Market = mktCurrency;
  environment.AppDataFolder = folder + u'/';
  environment.UserLogFolder = folder + u'/';
  environment.ExeFolder = folder;
  return environment;
}

#ifdef JXTSRL_LIBRARY
// The folder of the client library the benchmark is built beside.
inline QString LibraryFolder() {
  return QFileInfo(QStringLiteral(JXTSRL_LIBRARY)).absolutePath();
}
#endif

// Empties the desktop, then appends `sheets` sheets to its first board, each with `perSheet`
// shown windows of `clazz` (made light windows; `clazz` must outlive them).
inline void FillWithLightWindows(TMDIManager& manager, TBaseChildClass& clazz, int sheets,
                                 int perSheet) {
  clazz.Create = [&clazz](TMDIManager& m) -> std::unique_ptr<TBaseChild> {
    return std::make_unique<TLightChild>(m, clazz);
  };
  manager.Empty();
  TZOBoard* board = manager.Board(0);
  for (int s = 0; s < sheets; ++s) {
    board->SetActive(board->Append(QStringLiteral("Sheet %1").arg(s), 0)->Index());
    for (int w = 0; w < perSheet; ++w)
      manager.AppendChild(&clazz, {}, {}, true)->Display();
  }
}

} // namespace bench_desk
