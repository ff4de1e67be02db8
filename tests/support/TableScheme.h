#pragma once
// The main window's table scheme as a catalogue describes it, for the tests of the windows
// that edit or show its colours: "Tables" (white grid lines) with the header cells light grey
// on black and the fixed cells light grey.

#include "Core/MainForm/zoBaseMainFormActions.h"

#include <vector>

namespace tt_test {

inline std::vector<TMainFormScheme> DescribedTableScheme() {
  TMainFormScheme browse;
  browse.Name = QStringLiteral("BrowseScheme");
  browse.Kind = QStringLiteral("Grid");
  browse.Caption = QStringLiteral("Tables");
  browse.GridColor = 0xFFFFFFFF;
  browse.Styles = {{QStringLiteral("Header cell"), QString(), 0xFFD3D3D3, 0xFF000000},
                   {QStringLiteral("Fixed cell"), QString(), 0xFFD3D3D3, 0}};
  return {browse};
}

} // namespace tt_test
