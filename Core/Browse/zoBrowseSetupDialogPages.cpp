// The appearance and context-menu pages of the table window's properties dialog: the grid's
// lines, headers, highlighting and renderers on a preview of the store's first securities,
// and the choice of the context command that Enter and a double click run.
#include "Core/Browse/zoBrowseSetupDialog.h"

#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Browse/zoBrowseSetupPreview.h"
#include "Core/Quotes/zoBrowseQuotesFrame.h"
#include "Core/Setup/zoStyleFrame.h"
#include "Platform/Ui/ImageList.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViewStorages.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoControls/Source/TarvoGridStyle.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <functional>

namespace {

// The preview shows this many securities.
constexpr int kPreviewRows = 5;
// Applied by BuildPreview to the price-step column alone; the code and name columns keep the width
// the grid gives them.
constexpr int kPreviewStepWidth = 100;
// Column lengths of the preview while the store has no securities to take them from.
constexpr int kCodeLength = 12;
constexpr int kNameLength = 30;
constexpr int kStepLength = 16;
// A separator row of the context-menu page.
constexpr int kSeparatorDashes = 28;
// Also sets the dash text's size: FillContextTree uses this less 2, so the 8 pixel row holds 6
// pixel text.
constexpr int kSeparatorHeight = 8;
// The side of the dialog's own pictures.
constexpr int kImageSide = 16;
// The bare caption stands until BuildPreview puts the row count before it, as in "5 - Demo Table".
const QString kPreviewCaption = QStringLiteral("Demo Table");

bool Has(TVornGridOptions options, TVornGridOption option) {
  return (options & GridOptionBit(option)) != 0;
}

// Changes the one bit and leaves the rest, so options the page has no box for survive when
// ApplyStyles writes the whole set back.
void SetBit(TVornGridOptions& options, TVornGridOption option, bool on) {
  if (on)
    options |= GridOptionBit(option);
  else
    options &= ~GridOptionBit(option);
}

void SetHeaderBit(TVornHeaderOptions& options, TVornHeaderOption option, bool on) {
  if (on)
    options |= HeaderOptionBit(option);
  else
    options &= ~HeaderOptionBit(option);
}

// The price step of the securities: "MINSTEP", else the first floating-point column, else
// the last column.
TRvsColumn* PriceStepColumn(TRvsTable* securities) {
  // Ruling out an empty table here also keeps the last line's Count() - 1 from becoming -1.
  if (securities == nullptr || securities->Columns()->Count() == 0)
    return nullptr;
  // A match by name wins whatever its data type; the type is looked at only in the search below.
  if (TRvsColumn* step = securities->Columns()->FindColumn(QStringLiteral("MINSTEP")))
    return step;
  for (int i = 0; i < securities->Columns()->Count(); ++i)
    if (securities->Columns()->Items(i)->DataType() == dtDouble)
      return securities->Columns()->Items(i);
  return securities->Columns()->Items(securities->Columns()->Count() - 1);
}

// A preview column shaped like `source` (length, caption, display settings), or a text
// column of `length` without one.
void AddPreviewColumn(TRvsTable& demo, const QString& name, const TRvsColumn* source, int length) {
  // Stays dtChars when there is no source column. With one, the type must be the source's, because
  // BuildPreview later inserts that column's values unconverted.
  TRvsDataType type = dtChars;
  if (source != nullptr)
    type = source->DataType();
  TRvsColumn* column = demo.Columns()->Add(name, type);
  if (source == nullptr) {
    column->SetLength(length);
    return;
  }
  // Label, mask and formatter come along with the sizes, so the preview's header and cells are set
  // up like those of the store's column.
  column->SetLength(source->Length());
  column->SetPrecision(source->Precision());
  column->SetDecimals(source->Decimals());
  column->SetDisplayLabel(source->DisplayLabel());
  column->SetDisplayMask(source->DisplayMask());
  column->SetFormatter(source->Formatter());
}

// The box has no parent yet; it gets one when a group's layout takes it in.
QCheckBox* NewBox(const char* name, const QString& text) {
  auto* box = new QCheckBox(text);
  box->setObjectName(QLatin1String(name));
  return box;
}

} // namespace

// --- Plain rules ------------------------------------------------------------------------------

int HiliteEveryOf(int hiliteStep) {
  // A step of 0 (off) and a step of 1 both show as 2, and only the check box tells them apart. A
  // step of 4 shows as 5.
  return std::max(hiliteStep + 1, 2);
}

// The inverse of HiliteEveryOf for steps of 1 and more: "5" gives 4, which shows as 5 again. "1"
// gives max(0, 1) = 1, so a checked box with any number never turns shading off, while an empty or
// non-numeric text gives 0.
int HiliteStepOf(bool checked, const QString& every) {
  bool number = false;
  const int value = every.trimmed().toInt(&number);
  return checked && number ? std::max(value - 1, 1) : 0;
}

// A valid number is written anew, so "07" becomes "7"; "1", "0" and an empty text become "2".
QString HiliteEveryOnExit(const QString& every) {
  bool number = false;
  const int value = every.trimmed().toInt(&number);
  return number && value >= 2 ? QString::number(value) : QStringLiteral("2");
}

// One pass in menu order, with each separator judged by the last row kept. Separator, A,
// separator, hidden B, separator, C, separator gives A, separator, C: the first finds no row, the
// third follows a separator because B was skipped, and the last is taken off at the end.
std::vector<TContextMenuEntry> ContextMenuEntries(const std::vector<TContextMenuItem>& items) {
  std::vector<TContextMenuEntry> entries;
  for (const TContextMenuItem& item : items) {
    if (item.Action == nullptr) {
      if (!entries.empty() && entries.back().Action != nullptr)
        entries.push_back({});
      continue;
    }
    // Skipped without touching the rows kept so far, so the separators on either side of a
    // left-out command merge into one.
    if (item.CanBeHidden || !item.Visible || !item.Shown)
      continue;
    QString caption = item.Caption;
    caption.remove(QLatin1Char('&'));
    // -1 stands both for a command without a picture and for an item that asks for none;
    // FillContextTree treats them alike.
    entries.push_back({item.Action, caption, item.NoImage ? -1 : item.ImageIndex});
  }
  // One removal is enough, since the loop never adds two separators in a row.
  if (!entries.empty() && entries.back().Action == nullptr)
    entries.pop_back();
  return entries;
}

// --- The dialog's pictures -------------------------------------------------------------------

void TdlgBrowseSetup::MakeOwnImages() {
  // Paints on 32 x 32 device pixels at a ratio of 2, so the drawing code below works in
  // coordinates from 0 to 16. The ratio has to be set before the painter is opened, as the painter
  // takes its scale from the pixmap.
  const auto draw = [](const std::function<void(QPainter&)>& paint) {
    QPixmap pixmap(kImageSide * 2, kImageSide * 2);
    pixmap.setDevicePixelRatio(2.0);
    // A new pixmap's content is undefined, so it is cleared before anything is painted over it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    // Painting is ended before the icon takes its copy of the pixmap.
    painter.end();
    return QIcon(pixmap);
  };
  // A fixed column: a closed padlock.
  fOwnImages[kFixedImage] = draw([](QPainter& painter) {
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1.6));
    painter.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree: 180 * 16 is the upper half of the ellipse.
    // It ends at y = 6, the ellipse's middle, where the two straight lines carry on down to 8.
    painter.drawArc(QRectF(4.5, 1.5, 7, 9), 0, 180 * 16);
    painter.drawLine(QPointF(4.5, 6), QPointF(4.5, 8));
    painter.drawLine(QPointF(11.5, 6), QPointF(11.5, 8));
    painter.setPen(QPen(QColor(0x8a, 0x62, 0x10), 1));
    painter.setBrush(QColor(0xe0, 0xa8, 0x30));
    // Drawn last, so that the body, whose top is at 7.5, covers the lower ends of the two lines.
    painter.drawRoundedRect(QRectF(2.5, 7.5, 11, 7), 1.5, 1.5);
  });
  // A movable column: arrows up and down.
  fOwnImages[kMovableImage] = draw([](QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x9a, 0xa8, 0xb8));
    // Two triangles mirrored about y = 8: tips at 1.5 and 14.5, bases at 6 and 10.
    QPainterPath arrows;
    arrows.moveTo(8, 1.5);
    arrows.lineTo(12.5, 6);
    arrows.lineTo(3.5, 6);
    arrows.closeSubpath();
    arrows.moveTo(8, 14.5);
    arrows.lineTo(12.5, 10);
    arrows.lineTo(3.5, 10);
    arrows.closeSubpath();
    painter.drawPath(arrows);
  });
  // A command without a picture: a plain menu item.
  fOwnImages[kNoImage] = draw([](QPainter& painter) {
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    painter.setBrush(QColor(0xf4, 0xf4, 0xf4));
    painter.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 1.5, 1.5);
    painter.setPen(QPen(QColor(0x40, 0x60, 0x90), 1.4));
    for (const double y : {5.5, 8.0, 10.5})
      painter.drawLine(QPointF(4, y), QPointF(12, y));
  });
}

// An index outside the three pictures, negative ones included, gives an empty icon instead of
// reading past the array.
QIcon TdlgBrowseSetup::OwnImage(int index) const {
  return index >= 0 && index < int(fOwnImages.size()) ? fOwnImages[std::size_t(index)] : QIcon();
}

// --- The appearance page ----------------------------------------------------------------------

void TdlgBrowseSetup::BuildStylesPage() {
  // Either lookup may give null: the page's layout if it is no box layout, the title group if none
  // has that name. Both are tested at the end, where the groups are placed.
  auto* page = qobject_cast<QBoxLayout*>(Styles()->layout());
  auto* title = Styles()->findChild<QGroupBox*>(QStringLiteral("Title"));

  auto* preview = new QWidget(Styles());
  preview->setObjectName(QStringLiteral("Preview"));
  auto* previewLayout = new QVBoxLayout(preview);
  previewLayout->setContentsMargins(0, 0, 0, 0);
  fPreviewGrid = new TRvsGrid;
  fPreviewGrid->setObjectName(QStringLiteral("PreviewGrid"));
  fPreviewGrid->setMinimumHeight(110);
  fPreviewPane = TSetupPreviewPane::Create(preview, fPreviewGrid);
  TSetupPreviewPane::SetCaption(fPreviewPane, kPreviewCaption);
  previewLayout->addWidget(fPreviewPane, 1);

  auto* colors = new QGroupBox(QStringLiteral(" Fonts and colors "), Styles());
  colors->setObjectName(QStringLiteral("Colors"));
  auto* colorsLayout = new QVBoxLayout(colors);
  fStyleFrame = new TfrStyleScheme(colors);
  fStyleFrame->setObjectName(QStringLiteral("StyleFrame"));
  // The entries' names read whole beside the value rows.
  QListWidget* items = fStyleFrame->lbItems();
  items->setMinimumWidth(items->fontMetrics().horizontalAdvance(QStringLiteral("Focused cell")) +
                         items->fontMetrics().averageCharWidth() * 4);
  colorsLayout->addWidget(fStyleFrame);
  // SchemeEdited uses fPreviewStyler and fPreviewTarget, which are created just below, so the
  // frame must not be edited or loaded before they exist.
  fStyleFrame->OnChange = [this](TfrStyleScheme*) { SchemeEdited(); };
  // Bound to the preview's data grid, hence created after fPreviewGrid. A new preview grid would
  // need a new target.
  fPreviewTarget = std::make_unique<TVornGridStyleTarget>(fPreviewGrid->DataGrid());
  fPreviewStyler = std::make_unique<TTarvoGridStyler>();

  auto* table = new QGroupBox(QStringLiteral(" Table "), Styles());
  table->setObjectName(QStringLiteral("Table"));
  fIndicator = NewBox("Indicator", QStringLiteral("Indicator column"));
  fRowHighlight = NewBox("RowHighlight", QStringLiteral("Highlight focused row"));
  fHorizontal = NewBox("Horizontal", QStringLiteral("Horizontal grid"));
  fVertical = NewBox("Vertical", QStringLiteral("Vertical grid"));
  fHiliteStep = NewBox("HiliteStep", QStringLiteral("Highlight every"));
  fHiliteEvery = new QLineEdit;
  fHiliteEvery->setObjectName(QStringLiteral("neHiliteStep"));
  fHiliteEvery->setMaxLength(2);
  // 0 and 1 are let through while typing, since "1" may be the start of "15". HiliteStepExit turns
  // them into 2 when the edit is left.
  fHiliteEvery->setValidator(new QIntValidator(0, 99, fHiliteEvery));
  fHiliteEvery->setMaximumWidth(fHiliteEvery->fontMetrics().horizontalAdvance(u'0') * 4 + 12);
  fUseRenderers = NewBox("UseRenderers", QStringLiteral("Icons and colors in cells"));
  auto* tableLayout = new QVBoxLayout(table);
  for (QCheckBox* box : {fIndicator, fRowHighlight, fHorizontal, fVertical})
    tableLayout->addWidget(box);
  auto* every = new QHBoxLayout;
  every->addWidget(fHiliteStep);
  every->addWidget(fHiliteEvery);
  every->addWidget(new QLabel(QStringLiteral("row")));
  every->addStretch();
  tableLayout->addLayout(every);
  tableLayout->addWidget(fUseRenderers);

  auto* headers = new QGroupBox(QStringLiteral(" Column headers "), Styles());
  headers->setObjectName(QStringLiteral("ColumnHeaders"));
  fHeaderWrap = NewBox("HeaderWrap", QStringLiteral("Word wrap"));
  fHeaderShow = NewBox("HeaderShow", QStringLiteral("Show headers"));
  fHeaderTiny = NewBox("HeaderTiny", QStringLiteral("Collapse"));
  fFitWidth = NewBox("FitWidth", QStringLiteral("Fit columns to width"));
  auto* headersLayout = new QVBoxLayout(headers);
  for (QCheckBox* box : {fHeaderWrap, fHeaderShow, fHeaderTiny, fFitWidth})
    headersLayout->addWidget(box);
  headersLayout->addStretch();

  // clicked comes from the user and not from setChecked, so LoadStyles can fill the boxes without
  // the dialog counting as changed. With toggled instead, each load would run StyleClick.
  for (QCheckBox* box : {fIndicator, fRowHighlight, fHorizontal, fVertical, fHiliteStep,
                         fUseRenderers, fHeaderWrap, fHeaderShow, fHeaderTiny, fFitWidth})
    connect(box, &QCheckBox::clicked, this, [this] { StyleClick(); });
  // textEdited, for the same reason: setText does not emit it.
  connect(fHiliteEvery, &QLineEdit::textEdited, this, [this] { StyleClick(); });
  connect(fHiliteEvery, &QLineEdit::editingFinished, this, [this] { HiliteStepExit(); });

  if (page != nullptr) {
    // Takes the title group out of the page's layout only; the widget lives on and joins the table
    // and header groups in one row.
    if (title != nullptr)
      page->removeWidget(title);
    auto* groups = new QHBoxLayout;
    if (title != nullptr)
      groups->addWidget(title);
    groups->addWidget(table);
    groups->addWidget(headers);
    auto* top = new QHBoxLayout;
    top->addWidget(preview, 1);
    top->addWidget(colors, 1);
    // Only this row has a stretch factor among the two inserted, so spare height goes to the
    // preview and the colours rather than to the group boxes. Whatever else the page's layout
    // holds moves below both rows.
    page->insertLayout(0, top, 1);
    page->insertLayout(1, groups);
  }
}

// Builds a new demo table each time, with three columns in fixed order: code, name, price step. A
// null store, or one without a SECURITIES table, still gives these columns, as text of the default
// lengths and without rows.
void TdlgBrowseSetup::BuildPreview(TRvsStore* store) {
  // The grid lets go of the view before the table behind it is replaced below; otherwise it would
  // hold a view of a destroyed table.
  if (fPreviewGrid != nullptr)
    fPreviewGrid->SetView(nullptr);
  fDemoView = nullptr;
  fDemo = std::make_unique<TRvsTable>(QStringLiteral("Demo"));
  TRvsTable* securities =
      store != nullptr ? store->FindTable(QStringLiteral("SECURITIES")) : nullptr;
  TRvsColumn* code = securities != nullptr
                         ? securities->Columns()->FindColumn(QStringLiteral("SECCODE"))
                         : nullptr;
  TRvsColumn* name = securities != nullptr
                         ? securities->Columns()->FindColumn(QStringLiteral("SHORTNAME"))
                         : nullptr;
  TRvsColumn* step = PriceStepColumn(securities);
  // The step column keeps its own name, whichever column PriceStepColumn settled on, because the
  // width is set further down by looking this name up.
  const QString stepName = step != nullptr ? step->Name() : QStringLiteral("MinStep");
  AddPreviewColumn(*fDemo, QStringLiteral("Code"), code, kCodeLength);
  AddPreviewColumn(*fDemo, QStringLiteral("Name"), name, kNameLength);
  AddPreviewColumn(*fDemo, stepName, step, kStepLength);
  if (securities != nullptr) {
    TRvsView* source = securities->DefaultView();
    // A column the store does not have gives an empty value, so each inserted row still has three
    // values in the order the columns were added.
    const auto valueOf = [](TRvsRecord* row, TRvsColumn* column) {
      return column != nullptr ? row->GetDataC(column) : Variant();
    };
    // Fewer securities than kPreviewRows give fewer rows: with 3 in the view, 3 are copied and the
    // caption starts with 3.
    for (int i = 0; i < std::min(kPreviewRows, source->Count()); ++i) {
      TRvsRecord* row = source->Records()->GetItem(i);
      fDemo->Insert({valueOf(row, code), valueOf(row, name), valueOf(row, step)});
    }
  }
  fDemoView = fDemo->DefaultView();
  fPreviewGrid->SetView(fDemoView);
  // Looked up only after SetView, when the grid shows the new table's view. Without a grid column
  // of that name the width is left alone.
  if (TRvsGridColumn* column = fPreviewGrid->DataGrid().Columns().Find(stepName))
    column->SetWidth(kPreviewStepWidth);
  TSetupPreviewPane::SetCaption(
      fPreviewPane, QStringLiteral("%1 - %2").arg(fDemoView->Count()).arg(kPreviewCaption));
}

// Gathers the page's state from the boxes without changing anything. Disabled boxes count with the
// state they show, so a greyed "Collapse" keeps its value.
TBrowseGridStyles TdlgBrowseSetup::PageStyles() const {
  TBrowseGridStyles styles;
  styles.HeaderShow = fHeaderShow->isChecked();
  styles.HeaderWrap = fHeaderWrap->isChecked();
  styles.HeaderTiny = fHeaderTiny->isChecked();
  styles.Indicator = fIndicator->isChecked();
  styles.Horizontal = fHorizontal->isChecked();
  styles.Vertical = fVertical->isChecked();
  styles.FitWidth = fFitWidth->isChecked();
  styles.RowHighlight = fRowHighlight->isChecked();
  TfrBaseBrowse* browse = Browse();
  // No box edits this; it is read from the window's grid, and is false while the dialog has no
  // window.
  styles.MultiSelect = browse != nullptr && Has(browse->Grid->DataGrid().Options(), vgoMultiSelect);
  styles.HiliteStep = HiliteStepOf(fHiliteStep->isChecked(), fHiliteEvery->text());
  styles.UseRenderers = fUseRenderers->isChecked();
  return styles;
}

// Each option set is read, changed bit by bit and written back once, so the grid's other options
// stay as they are. It depends on no dialog state and works on whichever grid it is given.
void TdlgBrowseSetup::ApplyStyles(TCustomRvsGrid& grid, const TBrowseGridStyles& styles) {
  TVornHeaderOptions header = grid.Header().Options();
  SetHeaderBit(header, vhoWordWrap, styles.HeaderWrap);
  SetHeaderBit(header, vhoVisible, styles.HeaderShow);
  SetHeaderBit(header, vhoTinySize, styles.HeaderTiny);
  grid.Header().SetOptions(header);
  TVornGridOptions options = grid.Options();
  SetBit(options, vgoRowLines, styles.Horizontal);
  SetBit(options, vgoColLines, styles.Vertical);
  SetBit(options, vgoIndicator, styles.Indicator);
  SetBit(options, vgoFitWidth, styles.FitWidth);
  // The test is on the given grid's own option, not on styles.MultiSelect: a multi-select grid
  // highlights its rows even if RowHighlight is false.
  SetBit(options, vgoRowHilight, Has(options, vgoMultiSelect) || styles.RowHighlight);
  grid.SetOptions(options);
  grid.SetHiliteStep(styles.HiliteStep);
  // The option has the opposite sense of the box: "Icons and colors in cells" checked means
  // egoSkipRendering is cleared.
  const TRvsGridOptions skip = RvsGridOptionBit(egoSkipRendering);
  const TRvsGridOptions extended =
      styles.UseRenderers ? grid.OptionsEx() & ~skip : grid.OptionsEx() | skip;
  // StyleClick leads here on every click, so the cells are formatted again only if the renderer
  // option really changes.
  if (extended != grid.OptionsEx()) {
    grid.SetOptionsEx(extended);
    // The cells are formatted and painted again with or without their renderers.
    grid.InvalidateData();
  }
}

// Fills the page from the window's grid and then brings the preview in line. Without a window the
// boxes stay as they are.
void TdlgBrowseSetup::LoadStyles() {
  TfrBaseBrowse* browse = Browse();
  if (browse == nullptr)
    return;
  const TCustomRvsGrid& grid = browse->Grid->DataGrid();
  const TVornGridOptions options = grid.Options();
  fHeaderShow->setChecked(grid.Header().HasOption(vhoVisible));
  fHeaderWrap->setChecked(grid.Header().HasOption(vhoWordWrap));
  fHeaderTiny->setChecked(grid.Header().HasOption(vhoTinySize));
  fIndicator->setChecked(Has(options, vgoIndicator));
  fVertical->setChecked(Has(options, vgoColLines));
  fHorizontal->setChecked(Has(options, vgoRowLines));
  fFitWidth->setChecked(Has(options, vgoFitWidth));
  // With multi-select the box is checked and locked, as the highlight cannot be turned off there.
  // PageStyles then reads it as true, so the preview highlights its row too.
  fRowHighlight->setChecked(Has(options, vgoRowHilight) || Has(options, vgoMultiSelect));
  fRowHighlight->setEnabled(!Has(options, vgoMultiSelect));
  // A step of 0 leaves the box unchecked with 2 in the edit; a step of 4 checks it and shows 5.
  fHiliteStep->setChecked(grid.HiliteStep() > 0);
  fHiliteEvery->setText(QString::number(HiliteEveryOf(grid.HiliteStep())));
  fUseRenderers->setChecked((grid.OptionsEx() & RvsGridOptionBit(egoSkipRendering)) == 0);
  // Renderers matter to a quotes window and to columns that have one.
  bool renderers = browse->Class().InheritsFrom(TfrBrowseQuotes::ClassInfo());
  const TRvsGridColumns& columns = grid.Columns();
  // Stops at the first column whose binding has a renderer; grid columns bound to no table column
  // are passed over.
  for (int i = 0; i < columns.Count() && !renderers; ++i) {
    const TRvsColumn* binding = columns.Items(i)->Binding();
    renderers = binding != nullptr && binding->Renderer();
  }
  fUseRenderers->setEnabled(renderers);
  // Called directly instead of through StyleClick, which would also report a change although the
  // values were only loaded.
  ShowStyles(PageStyles());
}

// The two dependent controls follow the boxes themselves, while the preview follows `styles`. A
// disabled control keeps its value, so it comes back when its box is checked again.
void TdlgBrowseSetup::ShowStyles(const TBrowseGridStyles& styles) {
  fHeaderTiny->setEnabled(fHeaderShow->isChecked());
  fHiliteEvery->setEnabled(fHiliteStep->isChecked());
  if (fPreviewGrid != nullptr)
    ApplyStyles(fPreviewGrid->DataGrid(), styles);
}

// Gives null as soon as one step fails: no window, no context, a context that is not styled, or a
// styler of another type. The result is a plain pointer that holds no reference, so it should not
// be stored.
TTarvoCustomStyler* TdlgBrowseSetup::WindowStyler() const {
  TfrBaseBrowse* browse = Browse();
  const InterfacePtr<IRvsContext> context = browse != nullptr ? browse->GetContext() : nullptr;
  auto* styled = dynamic_cast<IRvsStyledContext*>(context.get());
  return styled != nullptr ? dynamic_cast<TTarvoCustomStyler*>(styled->GetStyler()) : nullptr;
}

void TdlgBrowseSetup::LoadScheme() {
  TTarvoCustomStyler* styler = WindowStyler();
  const auto& source = BrowseSchemeSource();
  // The source is empty when Register was given no function, and calling an empty std::function
  // throws, hence the test.
  TTarvoGridScheme* scheme = source ? source() : nullptr;
  // Second choice: the scheme the window's own styler uses. If that is missing too, the frame is
  // disabled and the preview keeps its present colours.
  if (scheme == nullptr && styler != nullptr)
    scheme = dynamic_cast<TTarvoGridScheme*>(styler->Scheme());
  fStyleFrame->setEnabled(scheme != nullptr);
  if (scheme == nullptr)
    return;
  // The window's colours when it has its own, else the scheme's; a template just applied to
  // the window is read afresh.
  const int shown = fStyleFrame->Editor().ItemIndex();
  // Init comes after the shown entry's index was read above, so that the same entry can be
  // selected again afterwards.
  fStyleFrame->Init(scheme, styler != nullptr ? &styler->Styles() : &scheme->Styles(),
                    ReadingTemplate());
  // The first reading goes to the entry remembered from before, a later one stays on the entry the
  // user had open. An index of -1 or past the end of the list selects nothing here.
  const int wanted = FirstReading() ? GetSavedStyleIndex() : shown;
  if (wanted >= 0 && wanted < fStyleFrame->lbItems()->count()) {
    fStyleFrame->lbItems()->setCurrentRow(wanted);
    // Called by hand because setCurrentRow sends no click signal.
    fStyleFrame->lbItemsClick();
  }
  // The preview's styler gets its scheme first; SchemeEdited then adds the edited styles and the
  // target.
  fPreviewStyler->SetScheme(scheme);
  SchemeEdited();
}

void TdlgBrowseSetup::SchemeEdited() {
  // The preview shows the colours as they are being edited.
  if (TTarvoCustomStyles* styles = fStyleFrame->Styles()) {
    // Styles first, then the target, so the styler has its colours when it is tied to the preview
    // grid. While the frame has no styles, the preview is left as it is.
    fPreviewStyler->SetStyles(*styles);
    fPreviewStyler->SetTarget(fPreviewTarget.get());
  }
  // LoadScheme ends here as well, so this refreshes the commands and, unlike StyleClick, does not
  // call Changed.
  ActionsUpdate();
}

void TdlgBrowseSetup::TitleChanged() {
  // The preview's bar shows the title as the window will have it.
  TPreviewTitle title;
  // Taken from the boxes and not from the window, which still has its old title until the settings
  // are applied.
  title.Visible = TitleShow()->isChecked();
  title.Left = TitleLeft()->isChecked();
  title.Tiny = TitleTiny()->isChecked();
  TSetupPreviewPane::SetTitle(fPreviewPane, title);
}

void TdlgBrowseSetup::StyleClick() {
  // The whole page is read again whichever control was used, so every box and the highlight edit
  // can share this handler.
  ShowStyles(PageStyles());
  Changed();
}

void TdlgBrowseSetup::HiliteStepExit() {
  const QString fixed = HiliteEveryOnExit(fHiliteEvery->text());
  // Leaving the edit with a good number must not count as a change, so nothing happens unless the
  // text was corrected.
  if (fixed == fHiliteEvery->text())
    return;
  fHiliteEvery->setText(fixed);
  // setText does not emit textEdited, so the corrected number is passed on to the preview by hand.
  StyleClick();
}

// --- The context-menu page --------------------------------------------------------------------

void TdlgBrowseSetup::BuildContextMenuPage() {
  // The page, its tree and its actions must exist already; here they are named, connected and laid
  // out.
  fContextMenu->setObjectName(QStringLiteral("ContextMenu"));
  fContextTree->setObjectName(QStringLiteral("vtContextMenu"));
  fContextTree->setSelectionMode(QAbstractItemView::SingleSelection);
  fContextTree->setRootIsDecorated(false);
  fContextTree->setHeaderHidden(true);
  fContextTree->setColumnCount(1);
  fNoDefaultAction->setObjectName(QStringLiteral("NoDefaultAction"));
  fResetDefaultAction->setObjectName(QStringLiteral("ResetDefaultAction"));
  fSetAsDefaultAction->setObjectName(QStringLiteral("SetAsDefaultAction"));
  connect(fNoDefaultAction, &QAction::triggered, this, [this] { NoDefaultActionExecute(); });
  connect(fResetDefaultAction, &QAction::triggered, this, [this] { ResetDefaultActionExecute(); });
  connect(fSetAsDefaultAction, &QAction::triggered, this, [this] { SetAsDefaultActionExecute(); });
  connect(fContextTree, &QTreeWidget::itemDoubleClicked, this,
          [this] { SetAsDefaultActionExecute(); });
  // What the commands may do depends on the selected row, so their state is worked out again
  // whenever it changes.
  connect(fContextTree, &QTreeWidget::itemSelectionChanged, this, [this] { ActionsUpdate(); });

  auto* buttons = new QVBoxLayout;
  // Each button is only a face of its action: a click triggers the action, and the button's
  // enabled state follows the action's changed signal. Enabling or disabling is therefore done on
  // the action. Names are derived, as in "btNoDefaultAction".
  for (QAction* action : {fNoDefaultAction, fResetDefaultAction, fSetAsDefaultAction}) {
    auto* button = new QPushButton(action->text(), fContextMenu);
    button->setObjectName(QStringLiteral("bt") + action->objectName());
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, button,
            [button, action] { button->setEnabled(action->isEnabled()); });
    buttons->addWidget(button);
    fContextMenu->addAction(action);
  }
  buttons->addStretch();
  auto* list = new QVBoxLayout;
  list->addWidget(new QLabel(QStringLiteral("Choose default context menu item:")));
  list->addWidget(fContextTree);
  auto* page = new QHBoxLayout(fContextMenu);
  page->addLayout(list, 1);
  page->addLayout(buttons);
  Client()->addTab(fContextMenu, QStringLiteral("Context Menu"));
}

void TdlgBrowseSetup::LoadContextMenu() {
  TfrBaseBrowse* browse = Browse();
  const int index = Client()->indexOf(fContextMenu);
  // Cleared before any test, so a window without a customizable default or without context items
  // leaves no rows or commands of an earlier window behind.
  fContextEntries.clear();
  fInitialDefault = nullptr;
  fChosenDefault = nullptr;
  IRvsBrowseContext* context = browse != nullptr ? browse->BrowseContext() : nullptr;
  TRvsActionItems* items = context != nullptr ? context->GetItems() : nullptr;
  if (browse != nullptr && browse->DefaultActionCustomizable() && items != nullptr) {
    // Two defaults are kept apart: this one is what the window runs now, while fInitialDefault,
    // found in the loop, is the one the menu itself marks and the reset returns to.
    fChosenDefault = browse->DefaultAction();
    std::vector<TContextMenuItem> offered;
    for (int i = 0; i < items->Count(); ++i) {
      const TRvsActionItem* item = items->Items(i);
      TContextMenuItem entry;
      entry.Action = item->Action();
      // Separators, and actions that are no custom action, skip this block and keep the entry's
      // starting values: empty caption, visible and shown.
      if (TCustomAction* custom =
              entry.Action != nullptr ? entry.Action->AsCustomAction() : nullptr) {
        // Must come before the reads below, since an update may change the caption, the picture or
        // the visibility.
        custom->Update();
        entry.Caption = custom->Caption();
        // A multi action stands for its default command when it has one.
        if (const auto* multi = dynamic_cast<const TRvsMultiAction*>(custom))
          if (const TCustomAction* chosen = multi->DefaultAction())
            entry.Caption = chosen->Caption();
        // The picture and visibility stay those of the item's own action, even where the caption
        // was taken from a multi action's default command.
        entry.ImageIndex = custom->ImageIndex();
        entry.Visible = custom->Visible();
        entry.Shown = browse->CtxActionShown(custom->Name());
      }
      entry.CanBeHidden = item->Options().Contains(aoCanBeHidden);
      entry.NoImage = item->Options().Contains(aoNoImage);
      // If several items carry aoDefault, the first one in menu order wins.
      if (entry.Action != nullptr && item->Options().Contains(aoDefault) &&
          fInitialDefault == nullptr)
        fInitialDefault = entry.Action;
      offered.push_back(entry);
    }
    fContextEntries = ContextMenuEntries(offered);
  }
  // The tab is hidden rather than removed, so it keeps its index and can be shown again at a later
  // load.
  fContextPageShown = !fContextEntries.empty();
  Client()->setTabVisible(index, fContextPageShown);
  FillContextTree();
}

// Makes exactly one top-level row per entry, separators included and in the same order.
// SetAsDefaultActionExecute relies on this when it uses a row number as an index into
// fContextEntries.
void TdlgBrowseSetup::FillContextTree() {
  // Remembered as a number, because clear() deletes the items and a pointer to the current one
  // would dangle.
  const int selected = fContextTree->currentItem() != nullptr
                           ? fContextTree->indexOfTopLevelItem(fContextTree->currentItem())
                           : -1;
  fContextTree->clear();
  // The commands' pictures are the windows' command images; one without a picture (or whose
  // item asks for none) shows the dialog's own.
  const InterfacePtr<TImageList> images = TfrBaseDisplay::ActionImages();
  for (const TContextMenuEntry& entry : fContextEntries) {
    auto* item = new QTreeWidgetItem(fContextTree);
    if (entry.Action == nullptr) {
      item->setText(0, QString(kSeparatorDashes, QChar(0x2014)));
      // Enabled but not selectable, so a separator cannot be picked as a row.
      item->setFlags(Qt::ItemIsEnabled);
      // (A size hint needs both sides; the width is the column's anyway.)
      item->setSizeHint(0, QSize(1, kSeparatorHeight));
      QFont small = item->font(0);
      small.setPixelSize(kSeparatorHeight - 2);
      item->setFont(0, small);
      continue;
    }
    item->setText(0, entry.Caption);
    // Without an image list a command that has a picture index simply gets no icon; the dialog's
    // own picture is only for an index below 0.
    if (entry.ImageIndex < 0)
      item->setIcon(0, OwnImage(kNoImage));
    else if (images)
      item->setIcon(0, images->Icon(entry.ImageIndex));
    QFont font = item->font(0);
    // Bold marks the chosen default. Separators have left the loop by now, so a null
    // fChosenDefault matches no row.
    font.setBold(entry.Action == fChosenDefault);
    item->setFont(0, font);
  }
  // topLevelItem gives null for -1 and for a row past the end, so nothing is selected again if
  // there was no current row or the list became shorter.
  if (QTreeWidgetItem* item = fContextTree->topLevelItem(selected))
    fContextTree->setCurrentItem(item);
  ActionsUpdate();
}

void TdlgBrowseSetup::DefaultChanged(TContainedAction* action) {
  // Choosing the present default again neither rebuilds the tree nor reports a change.
  if (action == fChosenDefault)
    return;
  // Set before the tree is filled, which reads it to decide which row is bold.
  fChosenDefault = action;
  FillContextTree();
  Changed();
}

void TdlgBrowseSetup::NoDefaultActionExecute() {
  DefaultChanged(nullptr);
}

void TdlgBrowseSetup::ResetDefaultActionExecute() {
  // If no item of the menu carries aoDefault this is null, and the reset has the same effect as
  // choosing no default.
  DefaultChanged(fInitialDefault);
}

void TdlgBrowseSetup::SetAsDefaultActionExecute() {
  QTreeWidgetItem* item = fContextTree->currentItem();
  const int row = item != nullptr ? fContextTree->indexOfTopLevelItem(item) : -1;
  // Both the button and a double click in the tree end up here, so a missing current row and a
  // separator are turned away at this point.
  if (row < 0 || row >= int(fContextEntries.size()) ||
      fContextEntries[std::size_t(row)].Action == nullptr)
    return;
  DefaultChanged(fContextEntries[std::size_t(row)].Action);
}
