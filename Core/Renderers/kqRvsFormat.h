#pragma once
// The trading engine's cell renderers and value formatters: buy and sell colours,
// order-status pictures, urgency marks, an order's remaining balance as a bar with a
// percentage, lot-size hints on quantities, one-line views of multi-line texts and a
// readable description of a logged transaction's parameters.
//
// What the renderers need of the main window (entry colours, the transaction describer, the
// multi-part message aggregator, the securities' lot sizes) comes through TKqRenderServices,
// set at start-up; each has a fallback, so that the renderers work before the main window
// and in headless programs. GUI thread only.

#include "Core/Renderers/zoRvsFormat.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QString>
#include <functional>

class TRvsParams;

struct TKqRenderServices {
  // The colours of an entry code ("B" buy, "S" sell); false for a code without colours.
  std::function<bool(QChar entry, TArgbColor& background, TArgbColor& text)> EntryColors;
  // The one-line description of a transaction with its parameters. Without it the name is
  // followed by "NAME=value" of each visible parameter, never a password.
  std::function<QString(const QString& transaction, const TRvsParams& params)> DescribeTransaction;
  // The full text of a multi-part exchange message that the record is one part of; false
  // when the record is no such part or not every part has arrived.
  std::function<bool(TRvsRecord* row, QString& text)> AggregateMessage;
  // The lot size of the security a record refers to; false when the security is unknown.
  std::function<bool(TRvsRecord* row, TFixed& lotSize)> LotSize;
};

// The services the renderers use; empty members fall back as described above.
TKqRenderServices& KqRenderServices();

// The description that stands in for the confirmation dialog's.
QString DescribeTransactionPlain(const QString& transaction, const TRvsParams& params);

// The description of a transaction-log row: the record's transaction name with the
// parameters its value holds as parameter XML.
class TTranslogFormatter : public TBaseFormatter {
 public:
  explicit TTranslogFormatter(TRvsColumn* transactionColumn)
      : fTransactionColumn(transactionColumn) {}
  QString FormatValue(TRvsColumn* column, TRvsRecord* row, const Variant& value) override;

 private:
  TRvsColumn* fTransactionColumn;
};

// A multi-line text on one line; its hint is the full text.
class TMultilineFormatter : public TBaseFormatter, public IHintProvider {
 public:
  QString FormatValue(TRvsColumn* column, TRvsRecord* row, const Variant& value) override;
  QString GetHint(TRvsColumn* column, TRvsRecord* row) override { return GetHintText(column, row); }
  virtual QString GetHintText(TRvsColumn* column, TRvsRecord* row);
};

// An exchange message whose hint joins the parts of a message sent in several parts.
class TBCMessageTextFormatter : public TMultilineFormatter {
 public:
  // Whether long messages are joined (the main window's interface behaviour).
  explicit TBCMessageTextFormatter(bool allowLongMessages = true)
      : fAllowLongMessages(allowLongMessages) {}
  QString GetHintText(TRvsColumn* column, TRvsRecord* row) override;

 private:
  bool fAllowLongMessages;
};

// Buy and sell cells in the entry colours of the current scheme.
class TBuySellRenderer : public TBaseRenderer {
 public:
  // The character value of the column in the record; 0 for none.
  virtual QChar GetEntryChar(TRvsColumn* column, TRvsRecord* row);
  // False when it applied colours.
  bool Format(ICanvas& canvas, TRvsColumn* column, TRvsRecord* row, const TRect& bounds) override;
};

// The order status letter as a picture before the text.
class TOrderStatusRenderer : public TImageRenderer {
 public:
  int GetImageIndex(TRvsColumn* column, TRvsRecord* row) override;
};

// Quantities in lots, with the lot size and the number of securities as hint.
class TQuantityRenderer : public TBaseRenderer, public IHintProvider {
 public:
  TQuantityRenderer() = default;
  static InterfacePtr<TQuantityRenderer> CreateHinted(bool hintSuppressed);
  bool HintSuppressed() const { return fHintSuppressed; }
  QString GetHint(TRvsColumn* column, TRvsRecord* row) override;

 protected:
  explicit TQuantityRenderer(bool hintSuppressed) : fHintSuppressed(hintSuppressed) {}

 private:
  bool fHintSuppressed = false;
};

// An order's remaining balance as a bar under its text, with the percentage in the bar.
class TBalanceRenderer : public TQuantityRenderer {
 public:
  // The table's column "HIDDEN" (when it has one) adds to the total.
  TBalanceRenderer(TRvsTable* table, TRvsColumn* quantityColumn, bool hintSuppressed);
  TRvsColumn* QuantityColumn() const { return fQuantityColumn; }
  TRvsColumn* HiddenColumn() const { return fHiddenColumn; }
  void Adjust(int& width) override;
  bool Render(ICanvas& canvas, TRvsColumn* column, TRvsRecord* row, TRect& bounds) override;

 private:
  TRvsColumn* fQuantityColumn;
  TRvsColumn* fHiddenColumn = nullptr;
};

// Urgent entries ("U") marked by a picture; the cell never shows text.
class TUrgencyRenderer : public TBaseRenderer {
 public:
  void Adjust(int& width) override;
  bool Render(ICanvas& canvas, TRvsColumn* column, TRvsRecord* row, TRect& bounds) override;
};

// A plain text column under a renderer name that the catalogues use.
class TAlertMarkRenderer : public TBaseRenderer {};

// The pictures of the render image list that these renderers use.
inline constexpr int kOrderActiveImage = 2;
inline constexpr int kOrderMatchedImage = 3;
inline constexpr int kOrderWithdrawnImage = 4;
inline constexpr int kOrderRefusedImage = 5;
inline constexpr int kUrgencyImage = 15;
inline constexpr int kOrderQueuedImage = 21;
inline constexpr int kOrderSuspendedImage = 22;

// Registers "BuySell", "SecTransferBuySell", "PlusMinus", "OrderStatus", "CheckMark",
// "Urgency", "AlertMark", "EntryStatus", "RtdeStatus" and "Quantity", in that order, and
// the texts of the quantity hint. Later calls do nothing.
void RegisterKqRenderers();

// The render image list: 27 pictures of 8 x 8 pixels, drawn on painter canvases. Indexes:
// 0 and 1 price down and up, 2 to 5 order states (active, matched, withdrawn, refused),
// 6 to 14 check marks "A" to "I", 15 urgency, 20 to 22 the statuses "A", "C", "F" of
// real-time entries (21 and 22 are also queued and suspended orders); the rest are blank.
InterfacePtr<IImageList> CreateRenderImageList();

// The renderer of a catalogue's "Balance" entry for a column of `table`: "Balance",
// "Balance(QTY)" or "Balance(QTY,True)" name the quantity column (default "QUANTITY") and
// whether the hint is suppressed. Null for any other name or a table without that column.
InterfacePtr<TBalanceRenderer> CreateBalanceRenderer(TRvsTable* table, const QString& text);
