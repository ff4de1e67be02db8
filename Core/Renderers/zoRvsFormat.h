#pragma once
// Cell renderers and formatters of table columns, their process-wide registry, the colour
// maths they share and the number-text helpers of dialogs and exporters.
//
// A column holds its renderer as an interface (TRvsColumn::Renderer) and its formatter as an
// IRvsFormat; the grid calls them for each painted cell with the cell rectangle, which a
// renderer may narrow to leave less room for the cell's text. Column definitions name
// renderers, which the registry finds by name (ignoring ASCII case). Renderers draw images
// of the application's shared image list (SharedImageList); without one, images are taken
// as 8 x 8 and nothing is drawn.

#include "Platform/Rtl/Canvas.h"
#include "Platform/Rtl/FormatSettings.h"
#include "Platform/Rtl/Geometry.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class TRvsRecord;
class TRvsTable;

// What the grid calls for a cell that has a renderer: the data grid's own renderer
// interface, so that every renderer here can be a column's renderer in a grid. Format sets
// the cell's colours; Render draws into the cell and may narrow the rectangle, leaving the
// rest to the cell's text unless it answers true (no text); Adjust widens the column.
using ITarvoCellRenderer = IRvsRender;

// Formats a cell as the column itself does.
class TBaseFormatter : public IRvsFormat {
 public:
  QString FormatValue(TRvsColumn* column, TRvsRecord* row, const Variant& value) override;
};

// Draws nothing and leaves the width and the colours: Format answers true (go on drawing),
// Render false (the grid draws the text).
class TBaseRenderer : public ITarvoCellRenderer {
 public:
  bool Render(ICanvas& canvas, TRvsColumn* column, TRvsRecord* row, TRect& bounds) override;
  void Adjust(int& width) override;
  bool Format(ICanvas& canvas, TRvsColumn* column, TRvsRecord* row, const TRect& bounds) override;
};

// Positive numbers in green and negative ones in red, kept readable on the background: the
// text colour is set before the cell is drawn, and the grid draws the number as usual.
class TPlusMinusRenderer : public TBaseRenderer {
 public:
  static constexpr TArgbColor kPlusColor = 0xFF006600;
  static constexpr TArgbColor kMinusColor = 0xFFDF0029;
  bool Format(ICanvas& canvas, TRvsColumn* column, TRvsRecord* row, const TRect& bounds) override;
};

// An up or down arrow (images 1 and 0) just left of the right-aligned text of a price, by
// the sign of a delta column of the same record.
class TPriceUpDownRenderer : public TBaseRenderer {
 public:
  explicit TPriceUpDownRenderer(TRvsColumn* aDeltaColumn) : fDeltaColumn(aDeltaColumn) {}
  TRvsColumn* DeltaColumn() const { return fDeltaColumn; }
  bool Render(ICanvas& canvas, TRvsColumn* column, TRvsRecord* row, TRect& bounds) override;
  void Adjust(int& width) override;

 private:
  TRvsColumn* fDeltaColumn;
};

// One image per cell, chosen from the value of the cell's key column.
class TImageRenderer : public TBaseRenderer {
 public:
  bool RightAlign() const { return fRightAlign; }
  void SetRightAlign(bool value) { fRightAlign = value; }
  // The image of the cell, -1 for none.
  virtual int GetImageIndex(TRvsColumn* column, TRvsRecord* row) = 0;
  bool Render(ICanvas& canvas, TRvsColumn* column, TRvsRecord* row, TRect& bounds) override;
  void Adjust(int& width) override;

 private:
  bool fRightAlign = false;
};

// The i-th of the given characters shows image Offset + i; every other character none.
class TCharMapImageRenderer : public TImageRenderer {
 public:
  static constexpr int kCodeCount = 65536;
  TCharMapImageRenderer(const QString& characters, int offset);
  // The entry of a character code: its position among the characters, or -1.
  int Indice(char16_t code) const { return fIndice[code]; }
  int Offset() const { return fOffset; }
  int GetImageIndex(TRvsColumn* column, TRvsRecord* row) override;

 private:
  std::vector<int> fIndice; // kCodeCount entries
  int fOffset;
};

// Check marks "A" to "I" of the key column as images 6 to 14, at the left of the cell.
class TCheckMarkRenderer : public TBaseRenderer {
 public:
  static constexpr int kWidth = 50;
  bool Render(ICanvas& canvas, TRvsColumn* column, TRvsRecord* row, TRect& bounds) override;
  void Adjust(int& width) override;
};

// Entry status "N" (not accepted) and "Y" (accepted) as cell colours; the hint is the
// status's description in the master table the column refers to.
class TEntryStatusRenderer : public TBaseRenderer, public IHintProvider {
 public:
  static constexpr TArgbColor kRefusedBackground = 0xFFFF2B05;
  static constexpr TArgbColor kRefusedText = 0xFFFFFFFF;
  static constexpr TArgbColor kAcceptedBackground = 0xFF00FB9E;
  static constexpr TArgbColor kAcceptedText = 0xFF000000;
  bool Format(ICanvas& canvas, TRvsColumn* column, TRvsRecord* row, const TRect& bounds) override;
  QString GetHint(TRvsColumn* column, TRvsRecord* row) override;
};

enum TRendererMode : uint8_t {
  rmUninitialized,
  rmDisabled,
  rmEnabled,
  rmEnabledWithSingleBoard,
};

using TGetSecuritiesEvent = std::function<void(TRvsTable*& securities)>;
using TGetBoardMarketTypeEvent =
    std::function<void(bool& singleBoardMarket, Variant& singleBoardID)>;

// The check mark of a security ("SYS_CHECKMARK" of its securities row) at the right of a
// security-code cell. The mode is settled on the first painted cell and kept.
class TSecCodeRenderer : public TBaseRenderer {
 public:
  // Without a code column the renderer stays disabled. The tables are not owned; the
  // renderer lets go of the securities table when that is destroyed.
  TSecCodeRenderer(TRvsTable* aTable, TRvsColumn* aSecBoard, TRvsColumn* aSecCode,
                   TRvsTable* aSecurities = nullptr);
  ~TSecCodeRenderer() override;

  TRendererMode RendererMode() const { return fRendererMode; }
  const Variant& Board() const { return fBoard; }
  TRvsTable* Securities() const { return fSecurities; }
  void SetOnGetSecurities(TGetSecuritiesEvent value) { fOnGetSecurities = std::move(value); }
  void SetOnGetBoardMarketType(TGetBoardMarketTypeEvent value) {
    fOnGetBoardMarketType = std::move(value);
  }

  bool Render(ICanvas& canvas, TRvsColumn* column, TRvsRecord* row, TRect& bounds) override;
  void Adjust(int& width) override;

 private:
  class TWatch;
  void Settle();
  void SetSecurities(TRvsTable* securities);
  TRvsRecord* FindSecurity(TRvsRecord* row);

  TRvsTable* fTable;
  TRvsTable* fSecurities = nullptr;
  TRvsColumn* fSecBoard;
  TRvsColumn* fSecCode;
  Variant fBoard;
  TRendererMode fRendererMode = rmUninitialized;
  InterfacePtr<TWatch> fWatch;
  TGetSecuritiesEvent fOnGetSecurities;
  TGetBoardMarketTypeEvent fOnGetBoardMarketType;
};

// Names, each with an interface reference, kept in name order (ASCII case ignored).
class TIfaceList {
 public:
  TIfaceList() = default;
  ~TIfaceList() { Clear(); }
  TIfaceList(const TIfaceList&) = delete;
  TIfaceList& operator=(const TIfaceList&) = delete;

  // Adds the name, or releases the interface held under it and keeps the new one instead.
  void Register(const QString& name, const InterfacePtr<IInterface>& item);
  // The interface under the name, or null.
  InterfacePtr<IInterface> Find(const QString& name) const;
  int Count() const { return int(fItems.size()); }
  const QString& Names(int index) const { return fItems[size_t(index)].first; }
  // Releases every interface, then forgets the names.
  void Clear();

 private:
  std::vector<std::pair<QString, InterfacePtr<IInterface>>> fItems;
};

// The process-wide renderer registry, created on first use.
TIfaceList& RendererRegistry();
void RegisterRenderer(const QString& name, const InterfacePtr<IInterface>& renderer);
InterfacePtr<IInterface> FindRenderer(const QString& name);
void ClearRenderers();
// The renderers of this unit under their names: "PlusMinus", "CheckMark", "EntryStatus"
// and "RtdeStatus" (a character map of "A", "C", "F" from image 20). Called at start-up.
void RegisterBuiltInRenderers();

// ----- Shared drawing steps ------------------------------------------------------------------

// The column whose value picks a cell's image or status: a reference column's key column
// in the same record, else the table's column "ID" (null when there is none).
TRvsColumn* CellKeyColumn(TRvsColumn* column);
// The size of the shared list's first image; 8 x 8 without a list or images.
TSize RendererImageSize();
// Draws image `index` (none when negative) vertically centred at the left (or right) edge
// of `bounds` and, when it fits across, narrows `bounds` to the room beside it, 4 pixels
// apart.
void DrawCellImage(ICanvas& canvas, int index, TRect& bounds, bool rightAlign);

// ----- Colour maths --------------------------------------------------------------------------
// Rounding is the system's Round: to the nearest integer, halves to the even one.

// 0.3 R + 0.59 G + 0.11 B, rounded.
int ColorBrightness(TArgbColor color);
// Each channel raised by its weight times factor times the brightness, up to 255; opaque.
TArgbColor BrightenColor(TArgbColor color, double factor);
// The text colour kept when it stands 30 or more darker (on a light background, above 128)
// or brighter (on a dark one) than the background, else brightened by 0.3 or 3.0; opaque.
TArgbColor ContrastColor(TArgbColor text, TArgbColor background);
// The light ((c + 255) / 2) and dark (c * 4 / 5) shades of a colour, both opaque. For a
// bright colour (red or green above 192, or blue 192 or more) `first` is the dark shade and
// `second` the light one, otherwise the other way round.
void ColorShades(TArgbColor color, TArgbColor& first, TArgbColor& second);

// ----- Number texts --------------------------------------------------------------------------

// The value rounded half away from zero to `digits` decimals, with thousand separators and
// exactly `digits` decimals (16 significant digits); a value too large for that is written
// as d.ddddddddddddE+xx.
QString NumberToText(double value, int digits,
                     const FormatSettings& settings = FormatSettings::Invariant());
// The same for a currency amount (a count of 1/10000), exact: rounded half away from zero
// to `digits` decimals (up to 4; further decimals are written as zeros).
QString CurrencyToText(int64_t scaled, int digits,
                       const FormatSettings& settings = FormatSettings::Invariant());
// NumberToText with the column's decimals (none when it sets none).
QString ColumnNumberToText(double value, const TRvsColumn* column,
                           const FormatSettings& settings = FormatSettings::Invariant());
// Every run of characters with codes 1 to 32 becomes one blank.
QString FoldBlanks(const QString& text);
