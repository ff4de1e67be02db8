#pragma once
// TfrBrowseQuotes: the quotes window, a table window over one of the trading system's
// order-book tables. The browse frame keeps the server rows in its source view; the window
// shows instead the quotes table built from them (one of three layouts) and rebuilds it at
// the end of every change of the source view. The record under the current cell is the
// source row of the quote shown there, so a transaction started from it takes the exact price
// and side the server sent. GUI thread only.

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Quotes/zoAuctStats.h"
#include "Core/Quotes/zoQuotesTable.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <QPointer>
#include <QStringList>
#include <map>
#include <string>
#include <unordered_set>

#include <memory>
#include <optional>

class ICanvas;
class ITarvoPropertySheets;
class QAction;
class IImageList;
class QActionGroup;
class QMenu;
class QWidget;
class TfrSetupQuotes;
class TTarvoColorsCollection;
class TRvsViewHandler;

class TfrBrowseQuotes : public TfrBaseBrowse, public IQuoteBrowser {
  Q_OBJECT

 public:
  explicit TfrBrowseQuotes(TMDIManager& manager, QWidget* parent = nullptr);
  ~TfrBrowseQuotes() override;

  // The class record of the quotes window (the browse window's behaviour).
  static const TBaseChildClass& ClassInfo();
  const TBaseChildClass& Class() const override { return ClassInfo(); }

  void Display() override;
  // The browse window's update, then the security looked up if it is not known yet.
  void RequestUpdate() override;
  TRvsRecord* GetCurrent() const override;
  // Switches to the server view `value`; then the security is looked up again.
  void SetViewID(int64_t value) override;
  // The depth of the book the quotes are filled up to; -1 here: the server's.
  virtual int GetDepth() const { return -1; }

  // Asks the session for the window's table with `params` (from the input field `key` on):
  // only while connected; with `windowClass` null by reloading this window's view, else as
  // the quotes of the table to load, moving every other window of that class with the same
  // code whose visible parameters all stand in `params` with equal values. A failure shows
  // "Error setting quotes input parameters" and keeps the views. True on success.
  bool ChangeQuotesParams(const TBaseChildClass* windowClass, const TRvsParams* params,
                          const QString& key);
  // The opened table's current input value `name` into the context parameters (with
  // `visible` and `options`), or the parameter removed when the session has no value.
  void SetContextParam(const QString& name, bool visible,
                       TRvsParamOptions options = TRvsParamOptions{poStorable});
  // The number of additional sort keys the context asks for ("$SortAdds", 0 when absent);
  // a value outside 0..4 raises "Wrong $SordAdds value!".
  static int SortAddsOf(const TRvsParams* params);

  TQuotesTable& QuotesTable() { return fQuotes; }
  const TQuotesTable& QuotesTable() const { return fQuotes; }
  TQuotesMode ModeIndex() const { return fQuotes.ModeIndex(); }
  bool QuotesReady() const { return fQuotes.QuotesReady(); }
  // Rebuilds when `force` or the quotes table does not reflect the source rows.
  void UpdateQuotes(bool force);
  // The quotes table is rebuilt from the source rows; without one it is marked not ready.
  // The auction price provider calls it when the auction data may have changed.
  void RefreshQuotes() override;
  // The provider of the book's auction price, over the store's securities; null before the
  // window has a store with securities.
  TAuctionPriceProvider* AuctionProvider() const { return fAuctProvider.get(); }
  // The default mode of a table name: "ORDERBOOK" classic, "REPO" simple, else alternative.
  static TQuotesMode DefaultModeOfTable(const QString& tableName);
  // The layout's text of a mode: "Z-Mode", "H-Mode", empty for simple.
  static QString ModeText(TQuotesMode mode);
  // Chooses the layout of the book; a shown book is laid out again at once.
  void SetDisplayMode(TQuotesMode mode);

  // The book's options, stored in the layout only where they differ from the defaults.
  // Sell orders on top ("Reverse", default off).
  bool Reverse() const { return fQuotes.Reverse(); }
  void SetReverse(bool value) { fQuotes.SetReverse(value); }
  // The best quotes kept in view ("InView", default on).
  bool BestInView() const { return fBestInView; }
  void SetBestInView(bool value) { fBestInView = value; }
  // Buy and sell areas coloured ("Hilight", default on).
  bool AreaHilight() const { return fAreaHilight; }
  void SetAreaHilight(bool value) { fAreaHilight = value; }
  // Each side filled up to the depth ("KeepDepth", default off).
  bool KeepDepth() const { return fQuotes.KeepDepth(); }
  void SetKeepDepth(bool value) { fQuotes.SetKeepDepth(value); }

  // The window's page of its setup dialog ("Quotes"): made, filled from the window, read back
  // into it (options, mode, then a rebuild).
  virtual std::unique_ptr<TfrSetupQuotes> CreatePropertySheet(QWidget* parent) const;
  virtual void InitPropertySheet(TfrSetupQuotes& page);
  virtual void SavePropertySheet(const TfrSetupQuotes& page);
  // The dialog may leave the page only while the page's mode is the window's.
  bool CanSwitchFromSheet(const TfrSetupQuotes& page) const;
  // The setup dialog's hooks: the "Quotes" page (captioned with the context's caption) made
  // after the display frame's pages, filled, read back, and freed when the dialog closes.
  void MakePropertySheets(ITarvoPropertySheets& sheets) override;
  void DropPropertySheets() override;
  void InitPropertySheets() override;
  void SavePropertySheets() override;
  // The quotes page may be left only while its mode is the window's (CanSwitchFromSheet);
  // other pages as the display frame decides.
  bool CanSwitchFromPage(const QWidget* page) const override;
  // The "Quotes" page while the setup dialog has it; null otherwise.
  TfrSetupQuotes* PropertySheet() const;
  // The content menu's "Setup Quotes...": the setup dialog on the "Quotes" page.
  QAction* SetupQuotes = nullptr;
  // Additional sort key number `index` of the quotes ("$SortAdds" of them are asked for);
  // none here.
  virtual TQuoteSortKey GetExtraHandler(int index) const {
    (void)index;
    return {};
  }
  // Whether the window may fill each side up to the depth.
  virtual bool CanKeepDepth() const { return true; }
  // The colour style of a side's quotes: "BuyOrders" for 'B', "SellOrders" for 'S', none for
  // any other side.
  virtual QString SideSignalName(QChar side) const;
  // The book's default action is the one its context names; a layout cannot change it.
  bool DefaultActionCustomizable() const override { return false; }

  // The content menu's "Display &Mode" submenu (hidden unless a customisation shows it).
  QMenu* DisplayModeMenu() const { return fModeMenu; }

 protected:
  // Only the source and status changes of the source view arrive here; any other reason
  // while a quotes table exists raises.
  virtual void ViewChange(TRvsView* view, int reason);
  // Finds the book's security row (when none is known yet, or with `force`): the window's
  // parameters named like the board and security-code input fields of the table's interface
  // description, looked up in the market's securities; a table the session does not describe
  // is looked up by "SECBOARD" and "SECCODE" in the store's "SECURITIES". Nothing found keeps
  // the row known before.
  virtual void UpdateSecurityInfo(bool force);
  void LoadCustomOptions(const TXmlNode& node) override;
  void SaveCustomOptions(TXmlNode node) override;
  // Enter does nothing in the book; a resized or shown grid brings the best quotes back.
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The layout's columns name the quotes table's columns: kept for the quotes grid.
  void LoadTemplate(const TXmlNode& node) override;
  // The book's table goes: the quotes built on its view go with it.
  void SourceViewGone() override;
  // The colour styles the cell's quote takes (QuoteCellStyles), applied over the grid's own
  // colours in their order.
  virtual void FormatQuoteCell(ICanvas& canvas, TPoint cell);
  // The colour styles of the window: its styler's set when the browse action made one, else
  // the action's own colours; null without either.
  const TTarvoColorsCollection* QuoteColors() const;
  // The quotes column a grid column shows; null outside the quotes table.
  const TRvsColumn* QuotesColumnOf(int col) const;

 private:
  void StartQuotes();
  // Makes the auction price provider over `securities` unless it has one over that table.
  void UseAuctionProvider(TRvsTable* securities, TRvsStore* store);
  void StopQuotes();
  void BuildQuoteColumns();
  // The quotes columns the command's field list names, in its order; empty without a list
  // or when it names none of them.
  QStringList FieldColumnNames() const;
  // The quotes columns shown, in order: the layout's when it names any, else the command's
  // fields, else every visible one; regrouped by side in the classic and alternative layouts.
  QStringList QuoteColumnNames() const;
  // Widens the quote columns to what the rows of the last rebuild show; true when one grew.
  bool MeasureQuoteColumns();
  void InstallCellEvents();
  // After a column was dragged: the visible quote columns put back into their groups (buys,
  // the common ones, sells), keeping their order within a group.
  void KeepColumnsGrouped();
  void BuildModeMenu();
  // After the browse frame has prepared the content menu: the buy and sell actions whose
  // side differs from the quote's under the current cell stand out in bold, the others
  // are drawn as they were.
  void EmphasiseBuySellItems();
  // After a rebuild shown in the grid: the columns widened to the texts, the best quotes
  // brought into view, the caption's row count.
  void QuotesShown();
  // With BestInView, scrolls the row BestIndex to the middle of the grid.
  void CentreBest();
  // The mode the layout chose, else the table's default.
  TQuotesMode ChosenMode() const;
  // The default mode of the context's table.
  TQuotesMode TableMode() const;
  // The arrow beside a best price that just moved, unless the grid skips rendering; the
  // text's rectangle then starts past it.
  void RenderQuoteCell(ICanvas& canvas, TRect& rect, TPoint cell);
  // The line between the sides, over the grid's own lines (painted after them).
  void PaintSeparators(ICanvas& canvas, const TRect& damage);
  friend class TQuotesGridPainter;

  TQuotesTable fQuotes;
  std::unique_ptr<TAuctionPriceProvider> fAuctProvider;
  // The table the provider was made over (compared only, never read).
  const TRvsTable* fAuctSecurities = nullptr;
  std::unique_ptr<TRvsViewHandler> fSourceLink;
  TRvsView* fQuotesView = nullptr;
  InterfacePtr<IImageList> fArrows;
  // The automatic width of each quote column by its mapping: its caption's, widened to the
  // widest text shown so far (never narrowed while the mode lasts, so the book keeps still),
  // and the length in characters of the longest text measured.
  struct TContentWidth {
    int Width = 0;
    int Chars = 0;
    // The cells (raw value and decimals) whose texts were already measured, for a column
    // whose text follows its cell alone: a rebuild formats only values not seen before.
    std::unordered_set<std::string> Measured;
  };
  std::map<QString, TContentWidth> fContentWidths;
  std::optional<TQuotesMode> fLayoutMode;
  bool fBestInView = true;
  bool fAreaHilight = true;
  QMenu* fModeMenu = nullptr;
  QActionGroup* fModeItems = nullptr;
  // The layout's "Columns" element, read against the quotes table's columns whenever they
  // are made; null: every visible column.
  std::unique_ptr<TXmlDocument> fLayoutColumns;
  // The setup page while the dialog shows it; the dialog's tab owns the widget, so a
  // dialog that goes first leaves this null.
  QPointer<TfrSetupQuotes> fPage;
};
