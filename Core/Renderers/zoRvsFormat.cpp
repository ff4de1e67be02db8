/*
 * Paints table cells through small renderer objects and turns numbers and texts into their
 * displayed form. Renderers that go by a letter read it through the cell's key column, map it to
 * an image or to colours, and let DrawCellImage narrow the rectangle beside a picture; the answer
 * of Render tells whether the text is still drawn. Renderers are found by name in one process-wide
 * sorted list, which must be filled before it is searched.
 */
#include "Core/Renderers/zoRvsFormat.h"

#include "Base/DecimalRounding.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/SameText.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kImageGap = 4;       // pixels between an image and the cell text
constexpr int kCheckMarkImage = 6; // image of check mark "A"; "B".."I" follow
constexpr TSize kDefaultImageSize{8, 8};

// The system's Round: halves go to the even neighbour.
int roundEven(double value) {
  return int(std::nearbyint(value));
}

// The check-mark image of a character "A".."I", or -1.
int checkMarkImage(char16_t ch) {
  return ch >= u'A' && ch <= u'I' ? int(ch - u'A') + kCheckMarkImage : -1;
}

// A cell's text as the grid shows it: through the column's formatter when it has one.
QString cellText(TRvsColumn* column, TRvsRecord* row, const Variant& value) {
  if (const InterfacePtr<IRvsFormat>& formatter = column->Formatter())
    return formatter->FormatValue(column, row, value);
  return column->FormatValue(value, row);
}

bool hasValue(const Variant& value) {
  return !value.IsNull() && !value.IsEmpty();
}

// A cell value read as a number; false for null, for text that is no number and for NaN, so
// that painting such a cell leaves it as it is instead of failing.
bool numberOf(const Variant& value, double& number) {
  if (!hasValue(value))
    return false;
  try {
    number = value.AsDouble();
  } catch (const EVariantError&) {
    return false;
  } catch (const EConvertError&) {
    return false;
  }
  return !std::isnan(number);
}

// Image `index` of the shared list at full opacity, when the list has it.
void drawSharedImage(ICanvas& canvas, int index, const TRect& rect) {
  const InterfacePtr<IImageList>& images = SharedImageList();
  if (images && index >= 0 && index < images->Count())
    canvas.DrawImage(*images, index, rect, 1.0);
}

} // namespace

// ----- Base classes --------------------------------------------------------------------------

QString TBaseFormatter::FormatValue(TRvsColumn* column, TRvsRecord* row, const Variant& value) {
  return column->FormatValue(value, row);
}

bool TBaseRenderer::Render(ICanvas&, TRvsColumn*, TRvsRecord*, TRect&) {
  return false;
}

void TBaseRenderer::Adjust(int&) {}

bool TBaseRenderer::Format(ICanvas&, TRvsColumn*, TRvsRecord*, const TRect&) {
  return true;
}

// ----- Shared drawing steps ------------------------------------------------------------------

TRvsColumn* CellKeyColumn(TRvsColumn* column) {
  if (!column)
    return nullptr;
  if (column->IsReference() && column->SourceField())
    return column->SourceField();
  TRvsCustomTable* table = column->Table();
  return table ? table->Columns()->FindColumn(QStringLiteral("ID")) : nullptr;
}

TSize RendererImageSize() {
  const InterfacePtr<IImageList>& images = SharedImageList();
  if (!images || images->Count() == 0)
    return kDefaultImageSize;
  return images->ImageSize();
}

void DrawCellImage(ICanvas& canvas, int index, TRect& bounds, bool rightAlign) {
  const TSize size = RendererImageSize();
  const int top = bounds.Top + (bounds.Height() - size.Height) / 2;
  TRect image = rightAlign ? TRect(bounds.Right - size.Width, top, bounds.Right, top + size.Height)
                           : TRect(TPoint(bounds.Left, top), size);
  if (image.Right == bounds.Right + 1)
    image.Offset(-1, 0);
  else if (image.Left == bounds.Left - 1)
    image.Offset(1, 0);
  if (image.Left < bounds.Left || image.Right > bounds.Right)
    return;
  drawSharedImage(canvas, index, image);
  // Runs for index -1 too, so that texts line up in rows with and without an image. In a cell from
  // 0 to 100 with an 8-pixel image the text gets 12 to 100, or 0 to 88 when the image is on the
  // right.
  if (rightAlign)
    bounds.Right = image.Left - kImageGap;
  else
    bounds.Left = image.Right + kImageGap;
}

// ----- Renderers -----------------------------------------------------------------------------

bool TPlusMinusRenderer::Format(ICanvas& canvas, TRvsColumn* column, TRvsRecord* row,
                                const TRect&) {
  double number = 0;
  if (!numberOf(row->GetDataC(column), number) || number == 0)
    return true;
  // The contrast is measured against the brush colour the canvas holds now, so the cell's
  // background must be set before this call.
  canvas.SetFontColor(ContrastColor(number > 0 ? kPlusColor : kMinusColor, canvas.BrushColor()));
  return true;
}

bool TPriceUpDownRenderer::Render(ICanvas& canvas, TRvsColumn* column, TRvsRecord* row,
                                  TRect& bounds) {
  if (!fDeltaColumn)
    return false;
  const Variant value = row->GetDataC(column);
  if (!hasValue(value))
    return false;
  double delta = 0;
  if (!numberOf(row->GetDataC(fDeltaColumn), delta) || delta == 0)
    return false;
  const TSize size = RendererImageSize();
  // The text is measured as the column's formatter writes it and in the canvas's current font,
  // because the arrow stands against its left end. With a right edge of 100 and a text 40 wide,
  // right is 100 - 40 - 4 = 56 and an 8-pixel arrow covers 48 to 56.
  const int right = bounds.Right - canvas.TextWidth(cellText(column, row, value)) - kImageGap;
  const int top = bounds.Top + (bounds.Height() - size.Height) / 2;
  const TRect image(right - size.Width, top, right, top + size.Height);
  if (image.Left < bounds.Left)
    return false;
  drawSharedImage(canvas, delta > 0 ? 1 : 0, image);
  bounds.Left = right;
  return false;
}

void TPriceUpDownRenderer::Adjust(int& width) {
  width += RendererImageSize().Width;
}

bool TImageRenderer::Render(ICanvas& canvas, TRvsColumn* column, TRvsRecord* row, TRect& bounds) {
  DrawCellImage(canvas, GetImageIndex(column, row), bounds, fRightAlign);
  return false;
}

void TImageRenderer::Adjust(int& width) {
  width += RendererImageSize().Width + 2;
}

// Every code starts without an image, so that only the given characters have one.
TCharMapImageRenderer::TCharMapImageRenderer(const QString& characters, int offset)
    : fIndice(size_t(kCodeCount), -1), fOffset(offset) {
  // The table has an entry for each 16-bit code, so a lookup needs no range check. A character
  // given twice keeps its last position: in "ABA" the entry of "A" is 2.
  for (qsizetype i = 0; i < characters.size(); ++i)
    fIndice[characters.at(i).unicode()] = int(i);
}

int TCharMapImageRenderer::GetImageIndex(TRvsColumn* column, TRvsRecord* row) {
  char16_t ch = 0;
  if (!CellFirstChar(row, CellKeyColumn(column), ch))
    return -1;
  const int entry = fIndice[ch];
  // The test comes before the addition: with offset 20, an entry of -1 would otherwise turn into
  // image 19.
  return entry < 0 ? -1 : entry + fOffset;
}

bool TCheckMarkRenderer::Render(ICanvas& canvas, TRvsColumn* column, TRvsRecord* row,
                                TRect& bounds) {
  char16_t ch = 0;
  if (CellFirstChar(row, CellKeyColumn(column), ch)) {
    const int index = checkMarkImage(ch);
    if (index >= 0)
      DrawCellImage(canvas, index, bounds, false);
  }
  // True also without a mark, so the letter never appears as text.
  return true;
}

void TCheckMarkRenderer::Adjust(int& width) {
  width = kWidth;
}

bool TEntryStatusRenderer::Format(ICanvas& canvas, TRvsColumn* column, TRvsRecord* row,
                                  const TRect&) {
  char16_t ch = 0;
  if (!CellFirstChar(row, CellKeyColumn(column), ch))
    return true;
  if (ch == u'N') {
    canvas.SetBrushColor(kRefusedBackground);
    canvas.SetFontColor(kRefusedText);
  } else if (ch == u'Y') {
    canvas.SetBrushColor(kAcceptedBackground);
    canvas.SetFontColor(kAcceptedText);
  }
  // Reached for any status character; one other than "N" and "Y" leaves the colours as they were
  // but still answers false.
  return false;
}

QString TEntryStatusRenderer::GetHint(TRvsColumn* column, TRvsRecord* row) {
  if (!column || !row || !column->IsReference())
    return QString();
  TRvsRecord* master = column->ResolveReference(row);
  if (!master)
    return QString();
  TRvsColumn* description = master->Table()->Columns()->FindColumn(QStringLiteral("DESCRIPTION"));
  if (!description)
    return QString();
  const Variant value = master->GetDataC(description);
  return hasValue(value) ? value.AsString() : QString();
}

// Told when the securities table goes, so that the renderer never reads a freed table.
class TSecCodeRenderer::TWatch : public IRvsSexton {
 public:
  explicit TWatch(TSecCodeRenderer* owner) : fOwner(owner) {}
  void TableDestroying(TRvsTable* table) override {
    if (fOwner && fOwner->fSecurities == table) {
      // Cleared directly and not through SetSecurities, which would call RemoveSexton on the table
      // while it is being destroyed.
      fOwner->fSecurities = nullptr;
      // Asked again on the next painted cell.
      if (fOwner->fRendererMode != rmDisabled)
        fOwner->fRendererMode = rmUninitialized;
    }
  }
  void Forget() { fOwner = nullptr; }

 private:
  TSecCodeRenderer* fOwner;
};

TSecCodeRenderer::TSecCodeRenderer(TRvsTable* aTable, TRvsColumn* aSecBoard, TRvsColumn* aSecCode,
                                   TRvsTable* aSecurities)
    : fTable(aTable), fSecBoard(aSecBoard), fSecCode(aSecCode),
      fWatch(InterfacePtr<TWatch>(new TWatch(this))) {
  SetSecurities(aSecurities);
  if (!fSecCode)
    fRendererMode = rmDisabled;
}

TSecCodeRenderer::~TSecCodeRenderer() {
  SetSecurities(nullptr);
  fWatch->Forget();
}

void TSecCodeRenderer::SetSecurities(TRvsTable* securities) {
  // Keeps the watch from being registered twice with the same table.
  if (securities == fSecurities)
    return;
  if (fSecurities)
    fSecurities->RemoveSexton(fWatch);
  fSecurities = securities;
  if (fSecurities)
    fSecurities->AppendSexton(fWatch);
}

// Moves the renderer from rmUninitialized to one of the other modes when a row is painted. A table
// given to the constructor goes before the callback. Callbacks set after this are not asked until
// the securities table is destroyed and the mode starts over; once the mode is rmDisabled, it
// stays so.
void TSecCodeRenderer::Settle() {
  if (!fSecurities && fOnGetSecurities) {
    TRvsTable* securities = nullptr;
    fOnGetSecurities(securities);
    SetSecurities(securities);
  }
  if (!fSecurities) {
    fRendererMode = rmDisabled;
    return;
  }
  bool singleBoard = false;
  Variant boardID;
  if (fOnGetBoardMarketType)
    fOnGetBoardMarketType(singleBoard, boardID);
  // One fixed board stands for all rows, so the board column is not needed. Otherwise each row
  // must name its own board, and a table without that column leaves the renderer disabled.
  if (singleBoard) {
    fRendererMode = rmEnabledWithSingleBoard;
    fBoard = boardID;
  } else {
    fRendererMode = fSecBoard ? rmEnabled : rmDisabled;
  }
}

// Returns null in a disabled mode as well as for an unknown security, so Render needs one test
// after Settle. With a board column the row itself is matched in the primary view; with a single
// board the key is built from the stored board and the row's code.
TRvsRecord* TSecCodeRenderer::FindSecurity(TRvsRecord* row) {
  if (!fSecurities)
    return nullptr;
  if (fRendererMode == rmEnabled) {
    TRvsView* view = fSecurities->PrimaryView();
    if (!view)
      return nullptr;
    const int index = view->FindRow(row, {fSecBoard, fSecCode});
    return index >= 0 ? view->Records()->GetItem(index) : nullptr;
  }
  if (fRendererMode == rmEnabledWithSingleBoard && fSecurities->HasPrimaryKey())
    return fSecurities->Records()->Find({fBoard, row->GetDataC(fSecCode)});
  return nullptr;
}

bool TSecCodeRenderer::Render(ICanvas& canvas, TRvsColumn*, TRvsRecord* row, TRect& bounds) {
  if (fRendererMode == rmDisabled || !row)
    return false;
  // The lookup columns are meant for rows of fTable, so a row of another table cannot be looked up
  // by them. This switches the renderer off for good: neither Settle nor the watch brings it back
  // from rmDisabled.
  if (row->Table() != fTable) {
    fRendererMode = rmDisabled;
    return false;
  }
  if (fRendererMode == rmUninitialized)
    Settle();
  TRvsRecord* security = FindSecurity(row);
  if (!security)
    return false;
  char16_t ch = 0;
  TRvsColumn* checkMark = fSecurities->Columns()->FindColumn(QStringLiteral("SYS_CHECKMARK"));
  if (CellFirstChar(security, checkMark, ch)) {
    const int index = checkMarkImage(ch);
    if (index >= 0)
      DrawCellImage(canvas, index, bounds, true);
  }
  return false;
}

void TSecCodeRenderer::Adjust(int& width) {
  width += RendererImageSize().Width + 2;
}

// ----- Registry ------------------------------------------------------------------------------

namespace {
// The first entry whose name does not order before `name`.
template <class Items> auto findName(Items& items, const QString& name) {
  // The binary search relies on the order that Register keeps, so both must compare names with
  // CompareIdentifiers.
  return std::lower_bound(
      items.begin(), items.end(), name,
      [](const auto& item, const QString& key) { return CompareIdentifiers(item.first, key) < 0; });
}
} // namespace

void TIfaceList::Register(const QString& name, const InterfacePtr<IInterface>& item) {
  const auto at = findName(fItems, name);
  // lower_bound also stops at the next greater name, hence the second comparison. A replaced entry
  // keeps its first spelling: "plusminus" registered after "PlusMinus" is still listed as
  // "PlusMinus".
  if (at != fItems.end() && CompareIdentifiers(at->first, name) == 0) {
    // The old interface is released before the new one takes its place.
    at->second = nullptr;
    at->second = item;
    return;
  }
  fItems.insert(at, {name, item});
}

InterfacePtr<IInterface> TIfaceList::Find(const QString& name) const {
  const auto at = findName(fItems, name);
  if (at != fItems.end() && CompareIdentifiers(at->first, name) == 0)
    return at->second;
  return nullptr;
}

void TIfaceList::Clear() {
  for (auto& item : fItems)
    item.second = nullptr;
  fItems.clear();
}

TIfaceList& RendererRegistry() {
  static TIfaceList registry;
  return registry;
}

void RegisterRenderer(const QString& name, const InterfacePtr<IInterface>& renderer) {
  RendererRegistry().Register(name, renderer);
}

InterfacePtr<IInterface> FindRenderer(const QString& name) {
  return RendererRegistry().Find(name);
}

void ClearRenderers() {
  RendererRegistry().Clear();
}

// One instance of each renderer serves all columns that find it by name, so these classes must
// keep no data of a single cell. A second call puts new instances in place of the old.
void RegisterBuiltInRenderers() {
  RegisterRenderer(QStringLiteral("PlusMinus"), MakeInterface<TPlusMinusRenderer>());
  RegisterRenderer(QStringLiteral("CheckMark"), MakeInterface<TCheckMarkRenderer>());
  RegisterRenderer(QStringLiteral("EntryStatus"), MakeInterface<TEntryStatusRenderer>());
  RegisterRenderer(QStringLiteral("RtdeStatus"),
                   MakeInterface<TCharMapImageRenderer>(QStringLiteral("ACF"), 20));
}

// ----- Colour maths --------------------------------------------------------------------------

namespace {
constexpr double kRedWeight = 0.3;
constexpr double kGreenWeight = 0.59;
constexpr double kBlueWeight = 0.11;
constexpr int kContrastStep = 30;
constexpr int kDarkBackground = 128;

int saturate(int channel) {
  // No lower limit is applied, so BrightenColor must be given a factor that is not negative.
  return std::min(channel, 255);
}
} // namespace

int ColorBrightness(TArgbColor color) {
  return roundEven(kRedWeight * ArgbRed(color) + kGreenWeight * ArgbGreen(color) +
                   kBlueWeight * ArgbBlue(color));
}

TArgbColor BrightenColor(TArgbColor color, double factor) {
  // For 0x006600 and factor 3.0 the brightness 60 becomes 180, so the channels gain 54, 106 and 20
  // and the result is 0xFF36D014.
  const double brightness = factor * ColorBrightness(color);
  return MakeArgb(255, saturate(ArgbRed(color) + roundEven(kRedWeight * brightness)),
                  saturate(ArgbGreen(color) + roundEven(kGreenWeight * brightness)),
                  saturate(ArgbBlue(color) + roundEven(kBlueWeight * brightness)));
}

TArgbColor ContrastColor(TArgbColor text, TArgbColor background) {
  const int backgroundBrightness = ColorBrightness(background);
  const int textBrightness = ColorBrightness(text);
  // A background of exactly 128 counts as dark. On one of 50, text of 60 misses the required 80
  // and is brightened by 3.0; text of 90 stays.
  if (backgroundBrightness > kDarkBackground) {
    if (textBrightness <= backgroundBrightness - kContrastStep)
      return text | 0xFF000000u;
    return BrightenColor(text, 0.3);
  }
  if (textBrightness >= backgroundBrightness + kContrastStep)
    return text | 0xFF000000u;
  return BrightenColor(text, 3.0);
}

void ColorShades(TArgbColor color, TArgbColor& first, TArgbColor& second) {
  const int red = ArgbRed(color);
  const int green = ArgbGreen(color);
  const int blue = ArgbBlue(color);
  const TArgbColor light = MakeArgb(255, (red + 255) / 2, (green + 255) / 2, (blue + 255) / 2);
  // Multiplying before dividing matters in integers, where 4 / 5 alone is 0. For 0xC80000 the
  // light shade is 227, 127, 127 and the dark one 160, 0, 0; red is above 192, so the dark one
  // comes first.
  const TArgbColor dark = MakeArgb(255, red * 4 / 5, green * 4 / 5, blue * 4 / 5);
  const bool bright = red > 192 || green > 192 || blue >= 192;
  first = bright ? dark : light;
  second = bright ? light : dark;
}

// ----- Number texts --------------------------------------------------------------------------

QString NumberToText(double value, int digits, const FormatSettings& settings) {
  // Rounding comes first so that halves go away from zero whatever FloatToStrF would do: 2.5 with
  // no decimals becomes 3, and -2.5 becomes -3.
  const double rounded = double(DecimalRoundDouble(value, digits, drcHalfAwayFromZero));
  QString text = FloatToStrF(rounded, ffNumber, 16, digits, settings);
  if (text.size() > 16 && text.contains(u'E'))
    return FloatToStrF(rounded, ffExponent, 12, 2, settings);
  return text;
}

QString CurrencyToText(int64_t scaled, int digits, const FormatSettings& settings) {
  digits = std::clamp(digits, 0, 18);
  // Exact on the count of ten-thousandths, so every amount fits the plain form and none
  // takes the exponent form: rounding half away from zero to `digits` decimals, in unsigned
  // arithmetic so that the most negative count is no exception.
  const bool negative = scaled < 0;
  uint64_t magnitude = negative ? uint64_t(0) - uint64_t(scaled) : uint64_t(scaled);
  const int kept = std::min(digits, 4);
  uint64_t step = 1;
  for (int i = kept; i < 4; ++i)
    step *= 10;
  // Two decimals give step 100: 12345 is 123 steps with 45 left, so 12300 (1.23), while 12350 goes
  // up to 12400 (1.24). Step 1 must be left out, because step / 2 is then 0 and the rounding would
  // add one to each amount.
  if (step > 1)
    magnitude = (magnitude / step + (magnitude % step >= step / 2 ? 1 : 0)) * step;
  const uint64_t whole = magnitude / 10000;
  const uint64_t fraction = magnitude % 10000;
  QString digitsText = QString::number(whole);
  QString text;
  const qsizetype count = digitsText.size();
  for (qsizetype i = 0; i < count; ++i) {
    // Goes by the digits still to come: 1234567 gets separators before the 2 and the 5. The test
    // for i > 0 keeps 123 from starting with one, and a null separator turns grouping off.
    if (i > 0 && (count - i) % 3 == 0 && !settings.ThousandSeparator.isNull())
      text += settings.ThousandSeparator;
    text += digitsText.at(i);
  }
  if (digits > 0) {
    text += settings.DecimalSeparator;
    // Leading zeros matter here: a fraction of 500 is "0500", which gives .05 with two decimals.
    // The digits cut off below are zeros after the rounding above.
    const QString fractionText = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
    text += fractionText.left(kept);
    text += QString(digits - kept, u'0');
  }
  // Tested after rounding, so -40 with two decimals reads 0.00 and not -0.00.
  if (negative && magnitude != 0)
    text.prepend(u'-');
  return text;
}

QString ColumnNumberToText(double value, const TRvsColumn* column, const FormatSettings& settings) {
  return NumberToText(value, column ? std::max(column->Decimals(), 0) : 0, settings);
}

QString FoldBlanks(const QString& text) {
  QString result;
  result.reserve(text.size());
  bool inBlanks = false;
  for (const QChar ch : text) {
    const char16_t code = ch.unicode();
    // Code 0 is no blank: it is copied and ends a run. Blanks at either end of the text are
    // folded, not removed, so a text that starts with a line break starts with one blank.
    if (code >= 1 && code <= 32) {
      if (!inBlanks)
        result += u' ';
      inBlanks = true;
    } else {
      result += ch;
      inBlanks = false;
    }
  }
  return result;
}
