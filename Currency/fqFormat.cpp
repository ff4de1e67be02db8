/*
 * Turns a swap's single side letter into the text of its two legs, and labels an order book's
 * columns to match. The formatter reads the letter from the side column, decides whether the row
 * is a swap, and fills a keyed template with the words of both sides. ApplyBookSideFormats sets
 * the captions of a book and installs that formatter on its side text. Both register the default
 * texts first, so the later lookups have them.
 */
#include "Currency/fqFormat.h"

#include "Core/Quotes/zoQuotesTable.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

// The work sits in the initialiser of a static, so it runs on the first call only. A text that
// already has a default is left untouched.
void RegisterBuySellFormatTexts() {
  static const bool kRegistered = [] {
    TConsts& consts = TConsts::Instance();
    if (consts.Default(u"Swap").isEmpty())
      consts.SetValue(QStringLiteral("Swap"), QStringLiteral("Swap: near leg / far leg"));
    if (consts.Default(u"SwapOperation").isEmpty())
      consts.SetValue(QStringLiteral("SwapOperation"), QStringLiteral("%s/%s"));
    // A swap book's side captions: the swap bought sells first.
    if (consts.Default(u"SwapBuyShortFormat").isEmpty())
      consts.SetValue(QStringLiteral("SwapBuyShortFormat"), QStringLiteral("(S/B) %s"));
    if (consts.Default(u"SwapSellShortFormat").isEmpty())
      consts.SetValue(QStringLiteral("SwapSellShortFormat"), QStringLiteral("(B/S) %s"));
    return true;
  }();
  (void)kRegistered;
}

TBuySellFormatter::TBuySellFormatter(TRvsColumn* buySell, bool isSwap)
    : fBuySell(buySell), fFixedSwap(isSwap) {
  RegisterBuySellFormatTexts();
}

TBuySellFormatter::TBuySellFormatter(TRvsColumn* buySell, const QString& instrType)
    : fBuySell(buySell), fByRow(true), fInstrTypeName(instrType) {
  RegisterBuySellFormatTexts();
}

// By row, the type column is looked up in the row's own table each time; a missing row, column or
// value means no swap. Only "W", after trimming, counts.
bool TBuySellFormatter::IsSwapRow(TRvsRecord* row) const {
  if (!fByRow)
    return fFixedSwap;
  if (row == nullptr || row->Table() == nullptr)
    return false;
  TRvsColumn* type = row->Table()->Columns()->FindColumn(fInstrTypeName);
  if (type == nullptr || row->GetIsNullC(type))
    return false;
  return VarToStr(row->GetDataC(type)).trimmed() == u"W";
}

// A row of another table gives 0, since the side column can only be read from rows of its own
// table. Text longer than one letter gives 0 too.
char TBuySellFormatter::SideOf(TRvsRecord* row) const {
  if (row == nullptr || fBuySell == nullptr || row->Table() != fBuySell->Table() ||
      row->GetIsNullC(fBuySell))
    return 0;
  const QString side = VarToStr(row->GetDataC(fBuySell)).trimmed();
  return side.size() == 1 ? side.front().toLatin1() : char(0);
}

QString TBuySellFormatter::SideWord(char side) const {
  const Variant letter{QString(QLatin1Char(side))};
  // A lookup that finds nothing or only blanks falls through to the bare letter, so the result is
  // not empty for 'B' or 'S'.
  if (fBuySell != nullptr && fBuySell->IsLookupKey()) {
    const Variant word = fBuySell->LookupValue(letter);
    if (!word.IsNull() && !word.IsEmpty() && !VarToStr(word).trimmed().isEmpty())
      return VarToStr(word).trimmed();
  }
  return QString(QLatin1Char(side));
}

// With the template "%s/%s", side 'B' and the words "Sell" and "Buy", the first mark at 0 becomes
// "Sell", the search resumes at 4, and the second mark at 5 becomes "Buy": "Sell/Buy". Side 'S'
// gives "Buy/Sell".
QString TBuySellFormatter::FormatValue(TRvsColumn* column, TRvsRecord* row, const Variant& value) {
  const char side = SideOf(row);
  if ((side != 'B' && side != 'S') || !IsSwapRow(row))
    return TBaseFormatter::FormatValue(column, row, value);
  // The near leg goes the other way than the swap's side, the far leg its way.
  const char near = side == 'B' ? 'S' : 'B';
  QString text = ConstValue(u"SwapOperation");
  const qsizetype first = text.indexOf(QLatin1String("%s"));
  if (first < 0)
    return text;
  text.replace(first, 2, SideWord(near));
  // Resuming behind the inserted word keeps a "%s" inside that word from being taken for the
  // second mark.
  const qsizetype second = text.indexOf(QLatin1String("%s"), first + SideWord(near).size());
  if (second >= 0)
    text.replace(second, 2, SideWord(side));
  return text;
}

QString TBuySellFormatter::GetHint(TRvsColumn*, TRvsRecord* row) {
  const char side = SideOf(row);
  return (side == 'B' || side == 'S') && IsSwapRow(row) ? ConstValue(u"Swap") : QString();
}

namespace {

// Fills the first "%s" only; a format without one is returned unchanged and the caption is
// dropped.
QString FillFormat(const QString& format, const QString& caption) {
  QString text = format;
  const qsizetype at = text.indexOf(QLatin1String("%s"));
  if (at >= 0)
    text.replace(at, 2, caption);
  return text;
}

} // namespace

void ApplyBookSideFormats(TQuotesTable& quotes, bool isSwap) {
  RegisterBuySellFormatTexts();
  const QString buyFormat = ConstValue(isSwap ? u"SwapBuyShortFormat" : u"BuyShortFormat");
  const QString sellFormat = ConstValue(isSwap ? u"SwapSellShortFormat" : u"SellShortFormat");
  // Handed over before the null test, so the formats are kept for the next build even when there
  // is no table yet.
  quotes.SetSideFormats(buyFormat, sellFormat);
  TRvsTable* table = quotes.Quotes();
  if (table == nullptr)
    return;
  // Captions are made from the source columns' labels, not from the targets' own, so a repeated
  // call does not nest them: "Price" becomes "(S/B) Price" each time. Pairing is by position and
  // stops at the shorter list.
  const auto caption = [](const std::vector<TRvsColumn*>& sources,
                          const std::vector<TRvsColumn*>& targets, const QString& format) {
    for (size_t i = 0; i < sources.size() && i < targets.size(); ++i)
      targets[i]->SetDisplayLabel(FillFormat(format, sources[i]->DisplayLabel()));
  };
  caption(quotes.SourceB(), quotes.QuotesB(), buyFormat);
  caption(quotes.SourceS(), quotes.QuotesS(), sellFormat);
  if (TRvsColumn* text = table->Columns()->FindColumn(QStringLiteral("BUYSELL.TEXT")))
    text->SetFormatter(MakeInterface<TBuySellFormatter>(
        table->Columns()->FindColumn(QStringLiteral("BUYSELL")), isSwap));
}
