/*
 * Turns table cells into text, colours, images and bars for a trading grid, and builds the small
 * image list those renderers index into. Formatters produce the cell text and hints, while
 * renderers colour a cell, pick an image or draw a balance bar from the row's columns. What
 * depends on the application comes through the callbacks in KqRenderServices, which are tested
 * before use and have a fallback when unset. RegisterKqRenderers puts the renderers that need no
 * table into the registry by name. The balance renderer depends on a table's columns, so
 * CreateBalanceRenderer makes it from a table and a descriptor text.
 */
#include "Core/Renderers/kqRvsFormat.h"

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoDraw/Source/PainterCanvas.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"
#include "libraries/TarvoLocale/Source/zoXmlUtils.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <vector>

namespace {

constexpr int kBalanceExtraWidth = 24;
constexpr int kBalanceTextGap = 4;

// Null and empty are separate Variant states, and both count as no value here.
bool hasValue(const Variant& value) {
  return !value.IsNull() && !value.IsEmpty();
}

// The column's own formatter goes first, as its text can differ in width from the plain column
// format. The balance bar measures this text to keep its label clear of it.
QString cellText(TRvsColumn* column, TRvsRecord* row, const Variant& value) {
  if (const InterfacePtr<IRvsFormat>& formatter = column->Formatter())
    return formatter->FormatValue(column, row, value);
  return column->FormatValue(value, row);
}

// Looks the text up by key and takes the fallback when the lookup gives an empty string, so a hint
// has a label even without a registered constant.
QString uiText(const char* key, const char* fallback) {
  const QString text = ConstValue(QString::fromLatin1(key));
  return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

// Matches the fragments anywhere in the name and in any letter case, so both "NewPassword" and
// "userPwd" count. DescribeTransactionPlain leaves such parameters out.
bool isPasswordName(const QString& name) {
  const QString upper = name.toUpper();
  return upper.contains(u"PASSW") || upper.contains(u"PSW") || upper.contains(u"PWD");
}

// A cell value as a 64-bit integer; false for null and for values beyond the range.
bool int64Of(TRvsRecord* row, TRvsColumn* column, int64_t& number) {
  const Variant value = row->GetDataC(column);
  if (!hasValue(value))
    return false;
  try {
    number = value.AsInt64();
  } catch (const Exception&) {
    return false;
  }
  return true;
}

} // namespace

// One set of callbacks for the whole process, made on the first call and returned by reference, so
// an assignment through it takes effect for renderers that already exist.
TKqRenderServices& KqRenderServices() {
  static TKqRenderServices services;
  return services;
}

// Appends " name=value" for each visible parameter: "ORDER" with QTY 5 gives "ORDER QTY=5". A
// parameter that is invisible or has a password name is skipped whole, its name included.
QString DescribeTransactionPlain(const QString& transaction, const TRvsParams& params) {
  QString text = transaction;
  for (int i = 0; i < params.Count(); ++i) {
    const TRvsParam* param = params.Items(i);
    if (!param->Visible() || isPasswordName(param->Name()))
      continue;
    text += u' ' + param->Name() + u'=' + VarToStr(param->Value());
  }
  return text;
}

// ----- Formatters ----------------------------------------------------------------------------

QString TTranslogFormatter::FormatValue(TRvsColumn*, TRvsRecord* row, const Variant& value) {
  TRvsParams params;
  if (hasValue(value)) {
    // The logged text is outside input: a text that is no parameter XML describes nothing.
    try {
      const TXmlDocument document = TXmlDocument::LoadFromString(value.AsString());
      XmlLoadParams(document.DocumentElement(), QString(), params, true);
    } catch (const Exception&) {
      // Loading may have stopped halfway, so the parameters read before the failure are dropped
      // and the row shows its transaction name alone.
      params.Clear();
    }
  }
  // The name comes from another column of the same row. It stays empty without that column,
  // without a row or with a null cell, and the description is still built.
  QString name;
  if (fTransactionColumn && row) {
    const Variant transaction = row->GetDataC(fTransactionColumn);
    if (hasValue(transaction))
      name = transaction.AsString();
  }
  const auto& describe = KqRenderServices().DescribeTransaction;
  return FoldBlanks(describe ? describe(name, params) : DescribeTransactionPlain(name, params));
}

// The cell gets the text with its blanks folded, while GetHintText returns the same value
// unfolded, so the hint keeps the original line breaks.
QString TMultilineFormatter::FormatValue(TRvsColumn*, TRvsRecord*, const Variant& value) {
  return hasValue(value) ? FoldBlanks(value.AsString()) : QString();
}

QString TMultilineFormatter::GetHintText(TRvsColumn* column, TRvsRecord* row) {
  if (!column || !row)
    return {};
  const Variant value = row->GetDataC(column);
  return hasValue(value) ? value.AsString() : QString();
}

// The joined text is used only if long messages are allowed and the callback returns true. On
// false, whatever it left in the string is ignored and the hint is the cell's own text.
QString TBCMessageTextFormatter::GetHintText(TRvsColumn* column, TRvsRecord* row) {
  const auto& aggregate = KqRenderServices().AggregateMessage;
  QString joined;
  if (fAllowLongMessages && aggregate && row && aggregate(row, joined))
    return joined;
  return TMultilineFormatter::GetHintText(column, row);
}

// ----- Renderers -----------------------------------------------------------------------------

QChar TBuySellRenderer::GetEntryChar(TRvsColumn* column, TRvsRecord* row) {
  char16_t ch = 0;
  return CellFirstChar(row, column, ch) ? QChar(ch) : QChar();
}

// Returns true with the canvas untouched when there is no callback, no entry character or no
// colours for it. Returns false once both the brush and the font colour are set.
bool TBuySellRenderer::Format(ICanvas& canvas, TRvsColumn* column, TRvsRecord* row, const TRect&) {
  const auto& colors = KqRenderServices().EntryColors;
  if (!colors)
    return true;
  const QChar entry = GetEntryChar(CellKeyColumn(column), row);
  TArgbColor background = kNoColor;
  TArgbColor text = kNoColor;
  if (entry.isNull() || !colors(entry, background, text))
    return true;
  canvas.SetBrushColor(background);
  canvas.SetFontColor(text);
  return false;
}

// Only the first character of the key column's cell decides, and several codes share one image. An
// empty cell or an unlisted code gives -1, no image.
int TOrderStatusRenderer::GetImageIndex(TRvsColumn* column, TRvsRecord* row) {
  char16_t ch = 0;
  if (!CellFirstChar(row, CellKeyColumn(column), ch))
    return -1;
  switch (ch) {
  case u'O':
    return kOrderActiveImage;
  case u'M':
    return kOrderMatchedImage;
  case u'A':
  case u'B':
  case u'C':
  case u'D':
  case u'F':
  case u'L':
  case u'R':
  case u'W':
    return kOrderWithdrawnImage;
  case u'E':
  case u'T':
    return kOrderRefusedImage;
  case u'Q':
  case u'X':
    return kOrderQueuedImage;
  case u'S':
    return kOrderSuspendedImage;
  default:
    return -1;
  }
}

// Passing true makes GetHint return an empty text.
InterfacePtr<TQuantityRenderer> TQuantityRenderer::CreateHinted(bool hintSuppressed) {
  return InterfacePtr<TQuantityRenderer>(new TQuantityRenderer(hintSuppressed));
}

// The first line is the lot size and the second the cell's quantity in securities: a cell of 5 at
// a lot size of 10 gives 50. Without a lot size there is no hint at all; a null cell leaves just
// the first line.
QString TQuantityRenderer::GetHint(TRvsColumn* column, TRvsRecord* row) {
  const auto& lotSizeOf = KqRenderServices().LotSize;
  TFixed lotSize;
  if (fHintSuppressed || !row || !lotSizeOf || !lotSizeOf(row, lotSize))
    return {};
  QString first =
      QStringLiteral("%1: %2").arg(uiText("RendererLotSize", "Lot size"), lotSize.ToString());
  const Variant value = column ? row->GetDataC(column) : Variant();
  if (!hasValue(value))
    return first;
  // A product beyond the decimal's range leaves the hint at its first line.
  try {
    const TFixed securities = TFixed(value) * lotSize;
    // All three values go in one arg call, which substitutes them in a single pass, so a percent
    // sign in the first line is not taken for a place marker.
    return QStringLiteral("%1\r\n%2: %3")
        .arg(first, uiText("RendererPreciseQty", "Securities"), securities.ToString());
  } catch (const Exception&) {
    return first;
  }
}

// The columns are resolved once, here, which ties the renderer to the rows of this one table. A
// table without a HIDDEN column is fine: Render then uses the quantity alone.
TBalanceRenderer::TBalanceRenderer(TRvsTable* table, TRvsColumn* quantityColumn,
                                   bool hintSuppressed)
    : TQuantityRenderer(hintSuppressed), fQuantityColumn(quantityColumn) {
  if (table)
    fHiddenColumn = table->Columns()->FindColumn(QStringLiteral("HIDDEN"));
}

void TBalanceRenderer::Adjust(int& width) {
  width += kBalanceExtraWidth;
}

// Draws the balance as a share of the quantity plus any hidden part: quantity 60, hidden 40 and
// balance 25 fill a quarter of the cell, labelled "25%". A null or unreadable quantity or balance
// draws nothing, whereas a null hidden value just adds nothing.
bool TBalanceRenderer::Render(ICanvas& canvas, TRvsColumn* column, TRvsRecord* row, TRect& bounds) {
  if (!column || !fQuantityColumn || !row)
    return false;
  int64_t total = 0;
  int64_t balance = 0;
  if (!int64Of(row, fQuantityColumn, total) || !int64Of(row, column, balance))
    return false;
  int64_t hidden = 0;
  // Totals beyond the 64-bit range draw no bar: the grid still shows the balance text.
  if (fHiddenColumn && int64Of(row, fHiddenColumn, hidden) &&
      __builtin_add_overflow(total, hidden, &total))
    return false;
  // Keeps zero out of the divisions below and the bar inside the cell, as the share is then above
  // 0 and at most 1.
  if (total <= 0 || balance <= 0 || balance > total)
    return false;

  TRect bar = bounds;
  // The products can pass 64 bits for large quantities, hence the 128-bit steps. The width is cut
  // down and the percentage rounded: 2 of 3 in a 100-pixel cell gives 66 pixels, but (200 + 1) / 3
  // = 67%.
  bar.Right = bar.Left + int(__int128(bounds.Right - bounds.Left) * balance / total);
  const int percent = int((__int128(balance) * 100 + total / 2) / total);
  const Variant value = row->GetDataC(column);
  const int limit = bounds.Right - canvas.TextWidth(cellText(column, row, value)) - kBalanceTextGap;

  TArgbColor fill = kNoColor;
  TArgbColor text = kNoColor;
  ColorShades(canvas.BrushColor(), fill, text);
  canvas.FillRect(bar, fill);

  const QString label = QStringLiteral("%1%").arg(percent);
  const TSize size = canvas.TextExtent(label);
  // The bar is already painted in full, so this narrows only the room for the label. In a cell
  // from 0 to 100 with a 30-pixel balance text the limit is 66, and a bar reaching 90 leaves the
  // label 65 pixels after the one-pixel indent. A label that doesn't fit is left out.
  if (limit < bar.Right)
    bar.Right = limit;
  bar.Left += 1;
  if (size.Width <= bar.Right - bar.Left) {
    const TArgbColor fontColor = canvas.FontColor();
    canvas.SetFontColor(text);
    canvas.TextOut(bar, label, taLeftJustify);
    // The font colour goes back to what it was, so text drawn later on this canvas doesn't take
    // the label's shade.
    canvas.SetFontColor(fontColor);
  }
  return false;
}

void TUrgencyRenderer::Adjust(int& width) {
  width += RendererImageSize().Width + 2;
}

bool TUrgencyRenderer::Render(ICanvas& canvas, TRvsColumn* column, TRvsRecord* row, TRect& bounds) {
  char16_t ch = 0;
  if (CellFirstChar(row, CellKeyColumn(column), ch) && ch == u'U') {
    // The image is placed in a copy, so the caller's bounds stay as they were.
    TRect cell = bounds;
    DrawCellImage(canvas, kUrgencyImage, cell, false);
  }
  return true;
}

// Calls after the first do nothing. The two constants set here are the ones GetHint looks up,
// under the same keys.
void RegisterKqRenderers() {
  static int registrations = 0;
  if (registrations++ > 0)
    return;
  TConsts::Instance().SetValue(QStringLiteral("RendererLotSize"), QStringLiteral("Lot size"));
  TConsts::Instance().SetValue(QStringLiteral("RendererPreciseQty"), QStringLiteral("Securities"));
  // The trading engine's set is the built-in one and its own renderers.
  RegisterBuiltInRenderers();
  RegisterRenderer(QStringLiteral("BuySell"), MakeInterface<TBuySellRenderer>());
  RegisterRenderer(QStringLiteral("SecTransferBuySell"), MakeInterface<TBuySellRenderer>());
  RegisterRenderer(QStringLiteral("OrderStatus"), MakeInterface<TOrderStatusRenderer>());
  RegisterRenderer(QStringLiteral("Urgency"), MakeInterface<TUrgencyRenderer>());
  RegisterRenderer(QStringLiteral("AlertMark"), MakeInterface<TAlertMarkRenderer>());
  RegisterRenderer(QStringLiteral("Quantity"), TQuantityRenderer::CreateHinted(false));
}

// ----- Render image list ---------------------------------------------------------------------

namespace {

constexpr int kRenderImageCount = 27;
constexpr int kRenderImageSide = 8;

// Paints one 8 by 8 picture on a transparent ground. An index without a case stays fully
// transparent, which keeps the later images at their positions in the list.
QImage RenderPicture(int index) {
  QImage image(kRenderImageSide, kRenderImageSide, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  const auto dot = [&](QColor color) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRect(1, 1, 6, 6));
  };
  const auto cross = [&](QColor color) {
    painter.setPen(QPen(color, 2));
    painter.drawLine(1, 1, 6, 6);
    painter.drawLine(6, 1, 1, 6);
  };
  switch (index) {
  // The fall and rise arrows have the same red and green as kFallColor and kRiseColor of
  // TfrSecInfo.
  case 0: // down
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xDF, 0x00, 0x29));
    painter.drawPolygon(QPolygon({QPoint(0, 2), QPoint(7, 2), QPoint(4, 7), QPoint(3, 7)}));
    break;
  case 1: // up
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x00, 0x66, 0x00));
    painter.drawPolygon(QPolygon({QPoint(3, 0), QPoint(4, 0), QPoint(7, 5), QPoint(0, 5)}));
    break;
  case kOrderActiveImage:
    dot(QColor(0x00, 0xA0, 0x00));
    break;
  case kOrderMatchedImage:
    painter.setPen(QPen(QColor(0x00, 0x40, 0xC0), 2));
    painter.drawLine(1, 4, 3, 6);
    painter.drawLine(3, 6, 7, 1);
    break;
  case kOrderWithdrawnImage:
    cross(QColor(0x80, 0x80, 0x80));
    break;
  case kOrderRefusedImage:
    cross(QColor(0xD0, 0x00, 0x00));
    break;
  case kUrgencyImage:
    painter.fillRect(QRect(3, 0, 2, 5), QColor(0xD0, 0x00, 0x00));
    painter.fillRect(QRect(3, 6, 2, 2), QColor(0xD0, 0x00, 0x00));
    break;
  case 20:
    dot(QColor(0x00, 0x80, 0xFF));
    break;
  case kOrderQueuedImage:
    dot(QColor(0xE0, 0xC0, 0x00));
    break;
  case kOrderSuspendedImage:
    painter.fillRect(QRect(1, 1, 2, 6), QColor(0xE0, 0x70, 0x00));
    painter.fillRect(QRect(5, 1, 2, 6), QColor(0xE0, 0x70, 0x00));
    break;
  default:
    // Hues run from 0 for index 6 to (14 - 6) * 40 = 320 for index 14, within the 0 to 359 that
    // fromHsv accepts.
    if (index >= 6 && index <= 14) { // check marks "A".."I": a hue each
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor::fromHsv((index - 6) * 40, 200, 220));
      painter.drawRect(QRect(1, 1, 6, 6));
    }
    break;
  }
  return image;
}

// Paints its pictures once, on construction, and afterwards only copies them out. An image index
// is the position in this vector, so the image constants used by the renderers must stay below
// kRenderImageCount.
class TRenderImageList : public IImageList {
 public:
  TRenderImageList() {
    for (int i = 0; i < kRenderImageCount; ++i)
      fImages.push_back(RenderPicture(i));
  }
  int Count() const override { return int(fImages.size()); }
  TSize ImageSize() const override { return {kRenderImageSide, kRenderImageSide}; }
  void Draw(ICanvas& canvas, int index, const TRect& rect, double opacity) const override {
    // Drawing needs the QPainter behind the canvas, so another kind of canvas, like an index out
    // of range, draws nothing. The picture is scaled to the rectangle given.
    auto* painterCanvas = dynamic_cast<TPainterCanvas*>(&canvas);
    if (!painterCanvas || index < 0 || index >= Count())
      return;
    QPainter* painter = painterCanvas->Painter();
    // The painter belongs to the canvas and is used after this call, so its opacity is put back
    // once the image is drawn.
    const double old = painter->opacity();
    painter->setOpacity(opacity);
    painter->drawImage(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()),
                       fImages[size_t(index)]);
    painter->setOpacity(old);
  }

 private:
  std::vector<QImage> fImages;
};

} // namespace

InterfacePtr<IImageList> CreateRenderImageList() {
  return InterfacePtr<IImageList>(new TRenderImageList());
}

// Reads a descriptor such as "Balance(QTY, True)": the quantity column, then whether the hint is
// suppressed. Plain "Balance" means column QUANTITY with the hint on. Returns an empty pointer for
// a null table, another name or a column the table lacks.
InterfacePtr<TBalanceRenderer> CreateBalanceRenderer(TRvsTable* table, const QString& text) {
  const QString name = text.section(u'(', 0, 0).trimmed();
  if (!table || name.compare(u"Balance", Qt::CaseInsensitive) != 0)
    return {};
  QStringList arguments;
  const qsizetype open = text.indexOf(u'(');
  const qsizetype close = text.lastIndexOf(u')');
  // Without a closing bracket after the opening one the list stays empty. value() then yields
  // empty strings instead of failing, so both arguments take their defaults; "Balance(,True)"
  // likewise falls back to QUANTITY but still suppresses the hint.
  if (open >= 0 && close > open)
    arguments = text.mid(open + 1, close - open - 1).split(u',');
  QString quantity = arguments.value(0).trimmed();
  if (quantity.isEmpty())
    quantity = QStringLiteral("QUANTITY");
  TRvsColumn* column = table->Columns()->FindColumn(quantity);
  if (!column)
    return {};
  const bool suppressed = arguments.value(1).trimmed().compare(u"True", Qt::CaseInsensitive) == 0;
  return MakeInterface<TBalanceRenderer>(table, column, suppressed);
}
