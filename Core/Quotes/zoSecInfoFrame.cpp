/*
 * Paints a strip showing one chosen figure of a security, either a price with its change or the
 * two sides of the depth. TInfoManager holds the lists of figures and their menus, shared by the
 * living strips and built once from the columns the securities table has. TfrSecInfo keeps its own
 * list type, index and lot size; a new type or index goes through UpdateSubscription, which
 * corrects the index and asks for a repaint. Compose then turns the row's cells into a
 * TSecInfoPicture of texts, positions and colours, and PaintBoxPaint draws it.
 */
#include "Core/Quotes/zoSecInfoFrame.h"

#include "Core/Connection/zoJxtTables.h"
#include "Core/Renderers/kqRvsFormat.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoDraw/Source/PainterCanvas.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kAsterisks = QStringLiteral("***************");
// Between the two sides of a depth item.
const QString kDepthSeparator = QStringLiteral("  ");
// Menu entries carry their item's index, counted from 0, as data, so a negative tag cannot clash
// with an item.
constexpr int kHideTag = -1;

// The strip's texts, which language packs may translate. "SecInfoDepthQty" and
// "SecInfoQuantity" have no registered default: the packs give them, and without a pack the
// strip names the item in English (KeyOr).
void RegisterSecInfoTexts() {
  // The static's initializer runs once per process, so further strips do not set the texts again.
  static const bool kRegistered = [] {
    TConsts& consts = TConsts::Instance();
    const std::pair<const char*, const char*> texts[] = {
        {"SecInfoLast", "Last"},
        {"SecInfoChange", "To close"},
        {"SecInfoChangePercent", "To close,%"},
        {"SecInfoToPrevWA", "To prev.WA"},
        {"SecInfoToPrevWAPct", "To prev.WA,%"},
        {"SecInfoToPrevStl", "To settl."},
        {"SecInfoWaPrice", "WA price"},
        {"SecInfoLCurPrice", "Cur.price"},
        {"SecInfoDepthT", "Total buy/sell value"},
        {"SecInfoVolume", "Total"},
        {"SecInfoNumOrders", "Number of buy/sell orders"},
        {"SecInfoOrders", "Orders"},
        {"SecInfoHide", "Hide"},
    };
    for (const auto& [key, text] : texts)
      consts.SetValue(QString::fromLatin1(key), QString::fromLatin1(text));
    return true;
  }();
  (void)kRegistered;
}

QString Key(const char* key) {
  return ConstValue(QString::fromLatin1(key));
}

// A text that only the language packs give: `fallback` where no pack has the key, so that no
// menu entry or list item stands blank.
QString KeyOr(const char* key, const char* fallback) {
  const QString text = Key(key);
  return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

QColor ColorOf(TArgbColor color) {
  return QColor::fromRgba(color);
}

// The process's manager while some strip holds it.
std::weak_ptr<TInfoManager>& SharedManager() {
  // Held weakly, so the manager and its menus go with the last strip and not at process exit.
  static std::weak_ptr<TInfoManager> manager;
  return manager;
}

} // namespace

// ----- TInfo --------------------------------------------------------------------------------

TInfo::TInfo() = default;
TInfo::~TInfo() = default;

// The order of the calls matters: an item's position is its index in SetInfoIndex and its tag in
// the menu. With inPieces the cells are multiplied by the lot size before they are formatted.
void TInfo::Add(const QString& caption, const QString& text, const QString& valueColumn,
                const QString& secondColumn, bool inPieces) {
  fItems.push_back(TSecInfoItem{caption, text, valueColumn, secondColumn, inPieces});
}

// The menu and its signal connection are made once; a second call only refills the entries, so a
// click is not handled twice. The choice goes to fOwner, the strip that opened the menu last.
void TInfo::PopulateMenu() {
  if (!fMenu) {
    fMenu = std::make_unique<QMenu>();
    QObject::connect(fMenu.get(), &QMenu::triggered, fMenu.get(), [this](QAction* action) {
      if (fOwner)
        fOwner->MenuItemClick(action->data().toInt());
    });
  }
  fMenu->clear();
  for (int i = 0; i < Count(); ++i) {
    QAction* item = fMenu->addAction(fItems[size_t(i)].Caption);
    item->setData(i);
    item->setCheckable(true);
  }
  fMenu->addSeparator();
  // Left uncheckable, so PopupFor passes over it when it sets the check marks.
  fMenu->addAction(ConstValue(u"SecInfoHide"))->setData(kHideTag);
}

// Strips share this menu, so the check marks are set anew for the strip that opens it.
// QMenu::popup returns at once and the choice comes later through the signal, which is why the
// owner is stored first.
void TInfo::PopupFor(TfrSecInfo* owner, const QPoint& at) {
  if (!fMenu)
    PopulateMenu();
  fOwner = owner;
  for (QAction* item : fMenu->actions())
    if (item->isCheckable())
      item->setChecked(item->data().toInt() == owner->InfoIndex());
  fMenu->popup(at);
}

// ----- TInfoManager -------------------------------------------------------------------------

void TInfoManager::Build(const TRvsTable* securities) {
  // A null table leaves the manager unbuilt, so a later call can try again once the table is
  // known.
  if (fBuilt || securities == nullptr)
    return;
  // From here on the lists are fixed: columns the table gains later add no items, and the captions
  // and texts stay as they are read now.
  fBuilt = true;
  const TRvsTableColumnList* columns = securities->Columns();
  const auto has = [columns](const char* name) {
    return columns->FindColumn(QString::fromLatin1(name)) != nullptr;
  };
  const auto name = [](const char* text) { return QString::fromLatin1(text); };
  // Looks the column up without a null check, so call it only after `has` has found the column.
  const auto label = [columns](const char* column) {
    return columns->FindColumn(QString::fromLatin1(column))->DisplayLabel();
  };
  // The item named by a column, with its value and second column when they exist.
  struct TPriceItem {
    // Column decides whether the item exists and gives its caption. A null Value means that the
    // second column is itself the figure shown; otherwise the second column only gives the
    // direction of the arrow. SecondElse stands in when Second is absent.
    const char* Column;
    const char* TextKey;
    const char* Value;
    const char* Second;
    const char* SecondElse;
  };
  const TPriceItem priceItems[] = {
      {"LAST", "SecInfoLast", "LAST", "CHANGE", "LASTTOPREVSTLPRC"},
      {"CHANGE", "SecInfoChange", nullptr, "CHANGE", nullptr},
      {"LASTTOPREVPRICE", "SecInfoChangePercent", nullptr, "LASTTOPREVPRICE", nullptr},
      {"PRICEMINUSPREVWAPRICE", "SecInfoToPrevWA", nullptr, "PRICEMINUSPREVWAPRICE", nullptr},
      {"LASTTOPREVWAPRICE", "SecInfoToPrevWAPct", nullptr, "LASTTOPREVWAPRICE", nullptr},
      {"LASTTOPREVSTLPRC", "SecInfoToPrevStl", nullptr, "LASTTOPREVSTLPRC", nullptr},
      {"WAPRICE", "SecInfoWaPrice", "WAPRICE", "WAPRICECHANGE", nullptr},
      {"LCURRENTPRICE", "SecInfoLCurPrice", "LCURRENTPRICE", "LCURTOLCLOSE", nullptr},
  };
  // Example: a table with LAST and LASTTOPREVSTLPRC but no CHANGE gets a "LAST" item whose arrow
  // follows LASTTOPREVSTLPRC. With neither column, `second` stays empty and the item has no arrow.
  for (const TPriceItem& item : priceItems) {
    if (!has(item.Column))
      continue;
    QString second;
    if (has(item.Second))
      second = name(item.Second);
    else if (item.SecondElse != nullptr && has(item.SecondElse))
      second = name(item.SecondElse);
    fPrice.Add(label(item.Column), Key(item.TextKey), item.Value ? name(item.Value) : QString(),
               second, false);
  }
  struct TDepthItem {
    const char* Bid;
    const char* Offer;
    const char* CaptionKey;
    const char* TextKey;
    bool InPieces;
    // The English texts of keys without a registered default.
    const char* CaptionElse;
    const char* TextElse;
  };
  // The first and last entries read the same two columns: once as stored, once multiplied by the
  // lot size.
  const TDepthItem depthItems[] = {
      {"BIDDEPTHT", "OFFERDEPTHT", "SecInfoDepthT", "SecInfoVolume", false, "", ""},
      {"NUMBIDS", "NUMOFFERS", "SecInfoNumOrders", "SecInfoOrders", false, "", ""},
      {"BIDDEPTHT", "OFFERDEPTHT", "SecInfoDepthQty", "SecInfoQuantity", true,
       "Total buy/sell quantity", "Quantity"},
  };
  // Both sides must exist; a table with one of the two columns gets no item.
  for (const TDepthItem& item : depthItems)
    if (has(item.Bid) && has(item.Offer))
      fDepth.Add(KeyOr(item.CaptionKey, item.CaptionElse), KeyOr(item.TextKey, item.TextElse),
                 name(item.Bid), name(item.Offer), item.InPieces);
  fPrice.PopulateMenu();
  fDepth.PopulateMenu();
}

// The caller has to keep the returned pointer, since nothing here does. Once the last holder lets
// go, the next call makes a new manager, which must be built again.
std::shared_ptr<TInfoManager> TInfoManager::Shared() {
  std::shared_ptr<TInfoManager> manager = SharedManager().lock();
  if (!manager) {
    manager = std::make_shared<TInfoManager>();
    SharedManager() = manager;
  }
  return manager;
}

// ----- TfrSecInfo ---------------------------------------------------------------------------

namespace {

// The strip's whole area: paints through the strip and hands it double clicks and the
// context menu.
class TSecInfoPaintBox : public QWidget {
 public:
  explicit TSecInfoPaintBox(TfrSecInfo* strip) : QWidget(strip), fStrip(strip) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    fStrip->PaintBoxPaint(painter);
  }
  void mouseDoubleClickEvent(QMouseEvent*) override { fStrip->PaintBoxDblClick(); }
  // With an empty list the menu would offer nothing but the hide entry, so it is not opened.
  void contextMenuEvent(QContextMenuEvent* event) override {
    if (fStrip->Active())
      fStrip->PopupMenu(event->globalPos());
  }

 private:
  TfrSecInfo* fStrip;
};

} // namespace

TfrSecInfo::TfrSecInfo(QWidget* parent) : TfrBaseBrowseInfo(parent) {
  // Comes before anything can call Manager(), because Build copies the registered texts into the
  // items.
  RegisterSecInfoTexts();
  setFixedHeight(kHeight);
  setFrameShape(QFrame::NoFrame);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  fPaintBox = new TSecInfoPaintBox(this);
  layout->addWidget(fPaintBox);
  fManager = TInfoManager::Shared();
}

TfrSecInfo::~TfrSecInfo() {
  // The base leaves the table before the manager goes.
  SetSecurity(nullptr);
}

// Builds the lists on first use and tries again on each call until a table is found. The table of
// the strip's own security comes first, then the session's table by name.
TInfoManager& TfrSecInfo::Manager() {
  if (!fManager->Built()) {
    // The market's table as the session knows it now; the base's own look-up is kept for
    // the table it watches, so that it is not made before the session has the table.
    const TRvsCustomTable* table = Security() != nullptr ? Security()->Table() : nullptr;
    if (table == nullptr)
      if (TUlsoManager* ulso = TUlsoManager::Instance())
        table = ulso->FindRvsTable(QStringLiteral("SECURITIES"));
    // A table of another class casts to null, which Build ignores, so the manager stays unbuilt.
    fManager->Build(dynamic_cast<const TRvsTable*>(table));
  }
  return *fManager;
}

void TfrSecInfo::SetInfoType(TSecInfoType value) {
  if (value == fInfoType)
    return;
  fInfoType = value;
  // The old index belongs to the other list, so it starts again at the first item.
  fInfoIndex = 0;
  fInfoIndexChanged = true;
  UpdateSubscription();
}

// Takes any number. One outside the list is put back to 0 by UpdateSubscription while the strip is
// visible; until then Compose returns an empty picture for it.
void TfrSecInfo::SetInfoIndex(int value) {
  if (value == fInfoIndex)
    return;
  fInfoIndex = value;
  fInfoIndexChanged = true;
  UpdateSubscription();
}

bool TfrSecInfo::Active() {
  return Manager().Count(fInfoType) > 0;
}

QString TfrSecInfo::InfoTypeStr() const {
  return fInfoType == sitPrice ? QStringLiteral("Price") : QStringLiteral("Depth");
}

// The captions stand in index order, so a position in this list can be passed to SetInfoIndex.
QStringList TfrSecInfo::GetInfoItems() {
  QStringList captions;
  TInfoManager& manager = Manager();
  for (int i = 0; i < manager.Count(fInfoType); ++i)
    captions << manager.Item(fInfoType, i).Caption;
  return captions;
}

// The default is a hidden strip on item 0. isHidden tells whether the strip itself was hidden, so
// a strip inside a hidden parent still counts as modified.
bool TfrSecInfo::DefaultsModified() const {
  return !isHidden() || fInfoIndex > 0;
}

void TfrSecInfo::ResetDefaults() {
  SetInfoIndex(0);
  hide();
}

// While the strip is hidden the changed flag stays set, so the index check and the tool tip wait
// for a call made when it is visible.
void TfrSecInfo::UpdateSubscription() {
  TInfoManager& manager = Manager();
  const int count = manager.Count(fInfoType);
  // An item the list has not is the first one once the strip shows.
  if (isVisible() && fInfoIndexChanged) {
    fInfoIndexChanged = false;
    if (fInfoIndex < 0 || fInfoIndex >= count)
      fInfoIndex = 0;
    fPaintBox->setToolTip(count > 0 ? manager.Item(fInfoType, fInfoIndex).Caption : QString());
  }
  TfrBaseBrowseInfo::UpdateSubscription();
  // One is the neutral factor: without a security, or when the look-up throws before the
  // assignment, quantities in pieces equal the stored lots.
  fLotSize = TFixed(1);
  if (TRvsRecord* security = Security()) {
    try {
      if (auto* table = dynamic_cast<TRvsTable*>(security->Table()))
        fLotSize = TSecuritiesTable(nullptr, table, true).LotSize(security);
    } catch (const Exception&) {
      // A table without the key columns: no lot to multiply by.
    }
  }
  fPaintBox->update();
}

void TfrSecInfo::SecurityChanged(TRvsTable* table, const TNotification& event) {
  (void)table;
  TRvsRecord* security = Security();
  if (security == nullptr)
    return;
  // The notifications concern the whole table; those of other rows are ignored.
  const bool ours = event.Sender == security || event.Target == security;
  if (!ours)
    return;
  // A row about to go is dropped before the strip would paint from it.
  if (event.Action == acPrepareDelete || event.Action == acConfirmDelete ||
      event.Action == acObjectDestroy) {
    SetSecurity(nullptr);
    return;
  }
  if (event.Action == acConfirmUpdate)
    fPaintBox->update();
}

void TfrSecInfo::MenuItemClick(int tag) {
  if (tag == kHideTag)
    hide();
  else
    SetInfoIndex(tag);
}

// Steps past the end on purpose: with three items the index goes 0, 1, 2, then 3, which
// UpdateSubscription turns into 0.
void TfrSecInfo::PaintBoxDblClick() {
  SetInfoIndex(fInfoIndex + 1);
}

void TfrSecInfo::PopupMenu(const QPoint& at) {
  Manager().Popup(fInfoType).PopupFor(this, at);
}

// Gives an empty text for an empty name, no security, an absent column or a null cell, so a
// missing figure does not show as zero.
QString TfrSecInfo::Formatted(const QString& name, bool inPieces) const {
  TRvsRecord* security = Security();
  TRvsColumn* column = name.isEmpty() || security == nullptr
                           ? nullptr
                           : security->Table()->Columns()->FindColumn(name);
  if (column == nullptr || security->GetIsNullC(column))
    return QString();
  Variant value = security->GetDataC(column);
  // Multiplied before formatting, so the column's own format applies to the product: 12 lots of 10
  // show as 120.
  if (inPieces)
    value = Variant(VarToFixed(value) * fLotSize);
  return column->FormatValue(value, security);
}

// An empty picture has no text, and PaintBoxPaint then leaves just the background.
TSecInfoPicture TfrSecInfo::Compose(const QFontMetrics& metrics, int width) {
  TInfoManager& manager = Manager();
  if (Security() == nullptr || fInfoIndex < 0 || fInfoIndex >= manager.Count(fInfoType))
    return {};
  const TSecInfoItem& item = manager.Item(fInfoType, fInfoIndex);
  return fInfoType == sitPrice ? ComposePrice(metrics, width, item)
                               : ComposeDepth(metrics, width, item);
}

TSecInfoPicture TfrSecInfo::ComposePrice(const QFontMetrics& metrics, int width,
                                         const TSecInfoItem& item) {
  TSecInfoPicture picture;
  // With two columns the label ends in three spaces instead of one, making room for the arrow
  // before the value.
  const bool both = !item.ValueColumn.isEmpty() && !item.SecondColumn.isEmpty();
  const QString label =
      item.Text + QStringLiteral(":") + (both ? QStringLiteral("   ") : QStringLiteral(" "));
  const QString value =
      Formatted(item.ValueColumn.isEmpty() ? item.SecondColumn : item.ValueColumn, false);
  const int labelWidth = metrics.horizontalAdvance(label);
  const int valueWidth = metrics.horizontalAdvance(value);
  // A text exactly as wide as the strip already counts as too wide.
  if (labelWidth + valueWidth >= width) {
    picture.Asterisks = true;
    picture.Text = kAsterisks;
    return picture;
  }
  // Centres label and value together: width 200, label 60 and value 41 leave 99, half is 49.5, and
  // lround gives 50.
  picture.StartX = int(std::lround((width - labelWidth - valueWidth) / 2.0));
  picture.LabelWidth = labelWidth;
  picture.Label = label;
  picture.Value = value;
  picture.Text = label + value;
  int change = 0;
  TRvsRecord* security = Security();
  if (TRvsColumn* second = item.SecondColumn.isEmpty()
                               ? nullptr
                               : security->Table()->Columns()->FindColumn(item.SecondColumn);
      second != nullptr && !security->GetIsNullC(second)) {
    try {
      // Only the sign is used: above zero is a rise, below zero a fall.
      change = CompareFixed(VarToFixed(security->GetDataC(second)), TFixed(0));
    } catch (const Exception&) {
      change = 0; // a change that is not a number shows no direction
    }
  }
  // An item that is itself a change gets a coloured value, a price with a change gets an arrow,
  // and a zero or missing change leaves plain text. With StartX 50 and a label of 60 the arrow
  // starts at 102 and ends where the value begins, at 110.
  if (item.ValueColumn.isEmpty() && change != 0) {
    picture.Split = true;
    picture.ValueColor = change > 0 ? kRiseColor : kFallColor;
  } else if (!item.ValueColumn.isEmpty() && change != 0) {
    picture.Arrow = change > 0 ? 1 : 0;
    // The arrow pictures are 8 pixels wide.
    picture.ArrowX = picture.StartX + labelWidth - 8;
  }
  return picture;
}

TSecInfoPicture TfrSecInfo::ComposeDepth(const QFontMetrics& metrics, int width,
                                         const TSecInfoItem& item) {
  TSecInfoPicture picture;
  const QString bid = Formatted(item.ValueColumn, item.InPieces);
  const QString offer = Formatted(item.SecondColumn, item.InPieces);
  const int separatorWidth = metrics.horizontalAdvance(kDepthSeparator);
  const QString bare = bid + kDepthSeparator + offer;
  // The shorter form is tested first: if the two sides alone do not fit, the form with the label
  // cannot either.
  if (metrics.horizontalAdvance(bare) >= width) {
    picture.Asterisks = true;
    picture.Text = kAsterisks;
    return picture;
  }
  const QString labelled = bid + kDepthSeparator + item.Text + kDepthSeparator + offer;
  const bool withLabel = metrics.horizontalAdvance(labelled) < width;
  picture.Text = withLabel ? labelled : bare;
  picture.StartX = int(std::lround((width - metrics.horizontalAdvance(picture.Text)) / 2.0));
  // The dividing line stands in the middle of the gap: StartX 20, a bid 30 wide and a separator of
  // 8 give 54.
  const int first = picture.StartX + metrics.horizontalAdvance(bid) + separatorWidth / 2;
  picture.Lines.push_back(first);
  // The label adds a second gap, between itself and the offer, which gets its own line.
  if (withLabel)
    picture.Lines.push_back(picture.StartX +
                            metrics.horizontalAdvance(bid + kDepthSeparator + item.Text) +
                            separatorWidth / 2);
  return picture;
}

void TfrSecInfo::PaintBoxPaint(QPainter& painter) {
  const QRect area = fPaintBox->rect();
  painter.fillRect(area, ColorOf(fInfoType == sitPrice ? kPriceBack : kDepthBack));
  // Measured with the painter's own font, so the computed positions match the text drawn below.
  const TSecInfoPicture picture = Compose(painter.fontMetrics(), area.width());
  if (picture.Text.isEmpty())
    return;
  painter.setPen(ColorOf(kTextColor));
  const int flags = Qt::AlignVCenter | Qt::TextSingleLine;
  if (picture.Asterisks) {
    painter.drawText(area, flags | Qt::AlignLeft, picture.Text);
    return;
  }
  if (picture.Split) {
    // The label is right-aligned in a box ending at StartX + LabelWidth, and the value starts on
    // the next pixel. QRect::right() is the last pixel inside the box, hence the + 1 below.
    const QRect labelRect(area.left(), area.top(), picture.StartX + picture.LabelWidth,
                          area.height());
    painter.drawText(labelRect, flags | Qt::AlignRight, picture.Label);
    painter.setPen(ColorOf(picture.ValueColor));
    painter.drawText(
        QRect(labelRect.right() + 1, area.top(), area.width() - labelRect.width(), area.height()),
        flags | Qt::AlignLeft, picture.Value);
  } else {
    painter.drawText(
        QRect(picture.StartX, area.top(), area.width() - picture.StartX, area.height()),
        flags | Qt::AlignLeft, picture.Text);
  }
  if (picture.Arrow >= 0) {
    // The pictures are made at the first arrow and kept for later paints.
    if (!fArrows)
      fArrows = CreateRenderImageList();
    const TSize size = fArrows->ImageSize();
    // QRect::bottom() is the last pixel row, so 1 is added: rows 0 to 19 and a picture 8 high give
    // a top of 6.
    const int top = (area.top() + area.bottom() + 1 - size.Height) / 2;
    TPainterCanvas canvas(&painter);
    canvas.DrawImage(*fArrows, picture.Arrow,
                     TRect{picture.ArrowX, top, picture.ArrowX + size.Width, top + size.Height});
  }
  // Filled by ComposeDepth alone; the lines stop short of the strip's upper and lower edges.
  for (const int x : picture.Lines)
    painter.drawLine(x, area.top() + 1, x, area.bottom() - 1);
}
