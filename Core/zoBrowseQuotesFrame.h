#pragma once
// TfrBrowseQuotes: the quotes window, a table window over one of the trading system's
// order-book tables. The browse frame keeps the server rows in its source view; the window
// shows instead the quotes table built from them (one of three layouts) and rebuilds it at
// the end of every change of the source view. The record under the current cell is the
// source row of the quote shown there, so a transaction started from it takes the exact price
// and side the server sent. GUI thread only.

#include "Core/zoBaseBrowseFrame.h"
#include "Core/zoQuotesTable.h"

#include <QStringList>

#include <memory>

class ICanvas;
class IImageList;
class TRvsViewHandler;

class TfrBrowseQuotes : public TfrBaseBrowse {
  Q_OBJECT

 public:
  explicit TfrBrowseQuotes(TMDIManager& manager, QWidget* parent = nullptr);
  ~TfrBrowseQuotes() override;

  // The class record of the quotes window (the browse window's behaviour).
  static const TBaseChildClass& ClassInfo();
  const TBaseChildClass& Class() const override { return ClassInfo(); }

  void Display() override;
  TRvsRecord* GetCurrent() const override;

  TQuotesTable& QuotesTable() { return fQuotes; }
  const TQuotesTable& QuotesTable() const { return fQuotes; }
  TQuotesMode ModeIndex() const { return fQuotes.ModeIndex(); }
  bool QuotesReady() const { return fQuotes.QuotesReady(); }
  // Rebuilds when `force` or the quotes table does not reflect the source rows.
  void UpdateQuotes(bool force);
  // The quotes table is rebuilt from the source rows; without one it is marked not ready.
  void RefreshQuotes();
  // The default mode of a table name: "ORDERBOOK" classic, "REPO" simple, else alternative.
  static TQuotesMode DefaultModeOfTable(const QString& tableName);

 protected:
  // Only the source and status changes of the source view arrive here; any other reason
  // while a quotes table exists raises.
  virtual void ViewChange(TRvsView* view, int reason);
  // Finds the book's security row from the window's "SECBOARD" and "SECCODE".
  virtual void UpdateSecurityInfo(bool force);
  // The layout's columns name the quotes table's columns: kept for the quotes grid.
  void LoadTemplate(const TXmlNode& node) override;

 private:
  void StartQuotes();
  void StopQuotes();
  void BuildQuoteColumns();
  void InstallCellEvents();
  void RenderQuoteCell(ICanvas& canvas, const TRect& rect, TPoint cell);
  // The line between the sides, over the grid's own lines (painted after them).
  void PaintSeparators(ICanvas& canvas, const TRect& damage);
  friend class TQuotesGridPainter;
  const TRvsColumn* QuotesColumnOf(int col) const;

  TQuotesTable fQuotes;
  std::unique_ptr<TRvsViewHandler> fSourceLink;
  TRvsView* fQuotesView = nullptr;
  InterfacePtr<IImageList> fArrows;
  // The quotes table's columns the layout shows, in order; empty: every visible column.
  QStringList fLayoutColumns;
};
