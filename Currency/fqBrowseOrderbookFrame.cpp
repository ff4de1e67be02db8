/*
 * Extends the base order book with a quick order panel, swap-aware side captions and bold best
 * prices. The constructor creates the panel hidden and hooks it to the book's quotes.
 * UpdateSecurityInfo hands it the security and settles whether the book shows a swap. Layout
 * options and the settings page both drive the panel's visibility and the best-price mark.
 * Whatever changes the visibility is followed by ApplyTurboStyle, since the header colour depends
 * on it.
 */
#include "Currency/fqBrowseOrderbookFrame.h"

#include "Core/Quotes/zoQuotesCells.h"
#include "Currency/fqFormat.h"
#include "Currency/fqOrderbookSetupFrame.h"
#include "Currency/fqSettings.h"
#include "Currency/fqTurboOrderFrame.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoControls/Source/CaptionPanel.h"
#include "libraries/TarvoDraw/Source/TarvoStyle.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {

constexpr int kRowHeight = 18;
const QString kBuySellButtons = QStringLiteral("BuySellButtons");
const QString kMarkBestQuotes = QStringLiteral("MarkBestQuotes");

std::unique_ptr<TBaseChild> CreateOrderbookGV(TMDIManager& manager) {
  return std::make_unique<TfrBrowseOrderbookGV>(manager);
}

// Gives an empty string for a null row, a row without a table, an unknown column or a null value,
// so callers can compare the result directly.
QString Trimmed(TRvsRecord* row, const char* name) {
  TRvsColumn* column = row != nullptr && row->Table() != nullptr
                           ? row->Table()->Columns()->FindColumn(QLatin1String(name))
                           : nullptr;
  return column == nullptr || row->GetIsNullC(column) ? QString()
                                                      : VarToStr(row->GetDataC(column)).trimmed();
}

} // namespace

const TBaseChildClass& TfrBrowseOrderbookGV::ClassInfo() {
  static const TBaseChildClass kInfo = [] {
    TBaseChildClass c = TfrBrowseOrderbook::ClassInfo();
    c.Parent = &TfrBrowseOrderbook::ClassInfo();
    c.Create = CreateOrderbookGV;
    return c;
  }();
  return kInfo;
}

TfrBrowseOrderbookGV::TfrBrowseOrderbookGV(TMDIManager& manager, QWidget* parent)
    : TfrBrowseOrderbook(manager, parent) {
  TConsts& consts = TConsts::Instance();
  consts.SetValue(QStringLiteral("SwapBuyShortFormat"), QStringLiteral("(S/B) %s"));
  consts.SetValue(QStringLiteral("SwapSellShortFormat"), QStringLiteral("(B/S) %s"));
  TCustomRvsGrid& grid = Grid->DataGrid();
  // The earlier handler is kept by value and still runs, but the height it sets is overwritten:
  // the default row height ends up as 18 in every case.
  grid.OnDefaultRowHeight = [previous = grid.OnDefaultRowHeight](TCustomVornGrid& sender,
                                                                 int& rowHeight) {
    if (previous)
      previous(sender, rowHeight);
    rowHeight = kRowHeight;
  };
  frmTurboOrder = new TfrTurboOrder(this, nullptr, this);
  // The context is looked up at each call instead of being captured here, so the panel gets the
  // parameters current at that moment, or null without a context.
  frmTurboOrder->ContextParams = [this]() -> const TRvsParams* {
    IRvsBrowseContext* context = BrowseContext();
    return context != nullptr ? context->GetParams() : nullptr;
  };
  frmTurboOrder->Colors = [this] { return QuoteColors(); };
  // At the very top, above the security information strip.
  if (auto* column = qobject_cast<QVBoxLayout*>(layout()))
    column->insertWidget(0, frmTurboOrder);
  // The panel stays hidden until a layout or the settings page shows it. The event filter is
  // installed after this hide, so the call does not reach eventFilter.
  frmTurboOrder->hide();
  frmTurboOrder->installEventFilter(this);
  QuotesTable().OnQuotesChanged = [this](const std::vector<TQuoteItem>& items) {
    // A book opened before the securities arrived finds its security with its quotes.
    if (QuotesTable().Security() == nullptr)
      UpdateSecurityInfo(false);
    frmTurboOrder->UpdateQuotes(items);
  };
  QFont font = Grid->font();
  font.setPointSizeF(font.pointSizeF() + 2);
  frmTurboOrder->SetButtonFont(font);
}

TfrBrowseOrderbookGV::~TfrBrowseOrderbookGV() {
  // The callback captures this window and uses its panel. It is cleared here because the base part
  // of the window is destroyed later and must not call into members that are already gone.
  QuotesTable().OnQuotesChanged = nullptr;
}

bool TfrBrowseOrderbookGV::LayoutTrue(const QString& text) {
  // The text is compared as it stands, so callers trim it first. An empty text reads false.
  return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
         text.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0 || text == u"1";
}

bool TfrBrowseOrderbookGV::TurboPanelAllowed() const {
  TRvsRecord* security = QuotesTable().Security();
  if (security == nullptr)
    return true;
  // A security without a SECBOARD value gives an empty board, which matches neither name, so the
  // panel is allowed.
  const QString board = Trimmed(security, "SECBOARD");
  return board.compare(QLatin1String("FIXS"), Qt::CaseInsensitive) != 0 &&
         board.compare(QLatin1String("WAPS"), Qt::CaseInsensitive) != 0;
}

void TfrBrowseOrderbookGV::Display() {
  TfrBrowseOrderbook::Display();
  ApplyTurboStyle();
}

void TfrBrowseOrderbookGV::UpdateSecurityInfo(bool force) {
  // Remembered before the base call, which may find the security. The block below then runs on the
  // first find or when forced, not on each repeat.
  const bool known = QuotesTable().Security() != nullptr;
  TfrBrowseOrderbook::UpdateSecurityInfo(force);
  if ((!known || force) && QuotesTable().Security() != nullptr) {
    TRvsRecord* security = QuotesTable().Security();
    frmTurboOrder->SetSecurity(security);
    // The panel must have received the security before its model is asked. Either source is enough
    // to make the book a swap.
    fIsSwap = QuotesTable().InstrType() == QLatin1Char('W') || frmTurboOrder->Model().IsSwap();
    ApplySideFormats();
  }
  // Checked on every call, also when the security was known before. A layout may have shown the
  // panel while no security was known, and it disappears here once the board turns out to be FIXS.
  // This step only hides; it never brings the panel back.
  if (!TurboPanelAllowed())
    frmTurboOrder->hide();
}

void TfrBrowseOrderbookGV::ApplySideFormats() {
  ApplyBookSideFormats(QuotesTable(), fIsSwap);
  TRvsGridColumns& columns = Grid->DataGrid().Columns();
  for (int i = 0; i < columns.Count(); ++i)
    columns.Items(i)->UpdateDefaults();
}

void TfrBrowseOrderbookGV::LoadCustomOptions(const TXmlNode& node) {
  TfrBrowseOrderbook::LoadCustomOptions(node);
  // The attribute alone is not enough: on a board without the panel it stays hidden even if the
  // layout says True. The style is applied after the visibility is settled.
  frmTurboOrder->setVisible(TurboPanelAllowed() &&
                            LayoutTrue(node.Attribute(kBuySellButtons).trimmed()));
  fMarkBestQuotes = LayoutTrue(node.Attribute(kMarkBestQuotes).trimmed());
  ApplyTurboStyle();
}

void TfrBrowseOrderbookGV::SaveCustomOptions(TXmlNode node) {
  TfrBrowseOrderbook::SaveCustomOptions(node);
  // isHidden tells whether the panel itself was hidden. isVisible would also be false while the
  // surrounding window is not shown, and the setting would be lost. Switched-off options have
  // their attribute removed, so an old True does not survive in the node.
  if (TurboPanelAllowed() && !frmTurboOrder->isHidden())
    node.SetAttribute(kBuySellButtons, QStringLiteral("True"));
  else
    node.RemoveAttribute(kBuySellButtons);
  if (fMarkBestQuotes)
    node.SetAttribute(kMarkBestQuotes, QStringLiteral("True"));
  else
    node.RemoveAttribute(kMarkBestQuotes);
}

void TfrBrowseOrderbookGV::ApplyTurboStyle() {
  const TTarvoColorsCollection* colors = QuoteColors();
  const TTarvoCustomColors* turbo =
      colors != nullptr ? colors->Find(QStringLiteral("TurboMode")) : nullptr;
  // Grey is the fallback. With a TurboMode back colour the panel takes it even while hidden, but
  // the header only while the panel is not hidden. Without that colour the panel keeps the one it
  // has.
  uint32_t header = kHeaderColor;
  if (turbo != nullptr && turbo->HasBackColor()) {
    frmTurboOrder->SetPanelColor(turbo->BackColor());
    if (!frmTurboOrder->isHidden())
      header = turbo->BackColor();
  }
  if (TCustomCaptionPanel* caption = frmTurboOrder->CaptionPanel())
    caption->Header().SetColor(header);
}

void TfrBrowseOrderbookGV::FormatQuoteCell(ICanvas& canvas, TPoint cell) {
  TfrBrowseOrderbook::FormatQuoteCell(canvas, cell);
  // The base has already formatted the cell, so each early return leaves it with the common look.
  // Negative coordinates do not denote a quote cell and are turned away before the column look-up.
  if (!fMarkBestQuotes || cell.X < 0 || cell.Y < 0 ||
      (Grid->DataGrid().OptionsEx() & RvsGridOptionBit(egoSkipRendering)) != 0)
    return;
  const TQuotesTable& quotes = QuotesTable();
  const TRvsColumn* column = QuotesColumnOf(cell.X);
  if (column == nullptr || (column != quotes.QuotesPrice() && column != quotes.QuotesPrice2()))
    return;
  const int index = CellQuoteIndex(quotes, column, cell.Y);
  if (index < 0)
    return;
  // Side and index must both match. With the best bid at 4 and the best offer at 5, row 4 is
  // marked only if its side is B, and row 5 only if its side is S.
  const char side = RowBuySell(quotes, index);
  if ((side == 'B' && index == quotes.BestRecNoB()) ||
      (side == 'S' && index == quotes.BestRecNoS())) {
    canvas.SetFontBold(true);
    canvas.SetFontGrowth(1);
  }
}

std::unique_ptr<TfrSetupQuotes> TfrBrowseOrderbookGV::CreatePropertySheet(QWidget* parent) const {
  return std::make_unique<TfrSetupOrderbookGV>(parent);
}

void TfrBrowseOrderbookGV::InitPropertySheet(TfrSetupQuotes& page) {
  TfrBrowseOrderbook::InitPropertySheet(page);
  // A page of another kind gets the base handling alone.
  auto* book = dynamic_cast<TfrSetupOrderbookGV*>(&page);
  if (book == nullptr)
    return;
  const bool allowed = TurboPanelAllowed();
  book->BuySellButtons->setEnabled(allowed);
  book->BuySellButtons->setChecked(allowed && !frmTurboOrder->isHidden());
  book->MarkBestQuotes->setChecked(fMarkBestQuotes);
  IRvsBrowseContext* context = BrowseContext();
  const TGVProfile* profile = GVProfile();
  // Index 0 is shown when the profile, the browse context or its parameters are missing. Otherwise
  // the override is looked up under a key made from the book's parameters, the same key
  // SavePropertySheet writes to.
  int confirmation = 0;
  if (profile != nullptr && context != nullptr && context->GetParams() != nullptr)
    confirmation = profile->ConfirmOverride(TGVProfile::ConfirmOverrideKey(*context->GetParams()));
  book->SetConfirmationIndex(confirmation);
}

void TfrBrowseOrderbookGV::SavePropertySheet(const TfrSetupQuotes& page) {
  TfrBrowseOrderbook::SavePropertySheet(page);
  const auto* book = dynamic_cast<const TfrSetupOrderbookGV*>(&page);
  if (book == nullptr)
    return;
  // InitPropertySheet disables this box where the panel is not allowed. Its state is then no
  // choice of the user, so the panel is left as it is.
  if (book->BuySellButtons->isEnabled())
    frmTurboOrder->setVisible(book->BuySellButtons->isChecked());
  fMarkBestQuotes = book->MarkBestQuotes->isChecked();
  IRvsBrowseContext* context = BrowseContext();
  if (TGVProfile* profile = GVProfile();
      profile != nullptr && context != nullptr && context->GetParams() != nullptr)
    profile->SetConfirmOverride(TGVProfile::ConfirmOverrideKey(*context->GetParams()),
                                book->ConfirmationIndex());
  // Called directly because setVisible sends no show or hide event while the window itself is not
  // shown, so eventFilter alone would miss the change. The grid is repainted for a changed
  // best-price mark.
  ApplyTurboStyle();
  Grid->DataGrid().Invalidate();
}

void TfrBrowseOrderbookGV::SettingsChanged() {
  TfrBrowseOrderbook::SettingsChanged();
  frmTurboOrder->SettingsChanged();
}

void TfrBrowseOrderbookGV::DoGridFontChanged(QObject* sender) {
  TfrBrowseOrderbook::DoGridFontChanged(sender);
  // Keeps the button text two points above the grid font, as in the constructor: a 9 point grid
  // gives 11 point buttons.
  QFont font = Grid->font();
  font.setPointSizeF(font.pointSizeF() + 2);
  frmTurboOrder->SetButtonFont(font);
}

bool TfrBrowseOrderbookGV::eventFilter(QObject* watched, QEvent* event) {
  // The header's colour follows the panel's showing.
  if (watched == frmTurboOrder && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
    ApplyTurboStyle();
  return TfrBrowseOrderbook::eventFilter(watched, event);
}
