/*
 * Shows a TWindowList in a modal dialog and turns input into calls on it. Filter text, sheet
 * choice and header clicks change the list, whose OnChanged callback refills the tree through
 * FillTree; the nodes are made anew each time, and fRowOfNode leads from a node back to its row.
 * Focus travels the other way: FocusChanged stores the focused row's frame in the list and updates
 * the OK button. fFilling closes that path during a refill, so that clearing the tree does not
 * wipe the list's selection.
 */
#include "Core/Desktop/zoMDIWindowListDialog.h"

#include "Core/Desktop/zoMDI.h"
#include "Core/Desktop/zoMDIDialogs.h"
#include "Platform/Ui/ImageList.h"
#include "libraries/VirtualTrees/Source/GridTreePresentation.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {

// The magnifier beside the filter, 19 x 19.
QPixmap FindIconPixmap() {
  QPixmap pixmap(19, 19);
  // A new QPixmap has undefined content, so it is cleared before anything is drawn.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0x55, 0x55, 0x55), 2));
  painter.drawEllipse(QRectF(2, 2, 10, 10));
  painter.drawLine(QPointF(11, 11), QPointF(17, 17));
  return pixmap;
}

} // namespace

TdlgWindowList::TdlgWindowList(TMDIManager& manager, TImageList* windowImages,
                               TImageList* sheetImages, QWidget* popupParent)
    : TdlgBaseOkCancel(popupParent), fList(manager), fWindowImages(windowImages),
      fSheetImages(sheetImages), fFindIcon(new QLabel(this)), fFilter(new QLineEdit(this)),
      fSheet(new QComboBox(this)), fGoToWindow(new QLabel(tr("Go to window:"), this)),
      fWinList(new GridTree::TVirtualStringTree(this)) {
  setWindowTitle(tr("Go To Window"));
  resize(514, 426);
  fFindIcon->setPixmap(FindIconPixmap());
  fFindIcon->setGeometry(8, 10, 19, 19);
  fFilter->setGeometry(32, 8, 270, 23);
  fSheet->setGeometry(310, 8, 196, 23);
  fGoToWindow->setGeometry(8, 38, 200, 17);
  fWinList->setGeometry(8, 58, 498, 322);

  TVirtualStringTreeModel& tree = fWinList->Tree();
  tree.SetDefaultNodeHeight(23);
  TVTHeader& header = tree.Header();
  // The options are edited in a local copy, which SetOptions hands back to the header.
  TVTHeaderOptions headerOptions = header.Options();
  for (TVTHeaderOption option : {hoVisible, hoColumnResize, hoShowSortGlyphs, hoAutoResize})
    headerOptions.Include(option);
  header.SetOptions(headerOptions);
  header.SetHeight(22);
  for (auto [caption, width] : {std::pair{tr("Window"), 297}, std::pair{tr("Sheet"), 166}}) {
    TVirtualTreeColumn& column = header.Columns().Add();
    column.SetText(caption);
    column.SetWidth(width);
  }
  TVTColumnOptions spring = header.Columns().Items(0).Options();
  spring.Include(coAutoSpring);
  header.Columns().Items(0).SetOptions(spring);
  TVTSelectionOptions selection = tree.TreeOptions().SelectionOptions();
  selection.Include(toFullRowSelect);
  tree.TreeOptions().SetSelectionOptions(selection);

  tree.OnGetText = [this](TBaseVirtualTree*, PVirtualNode node, TColumnIndex column, TVTTextType,
                          QString& text) {
    const int row = RowOf(node);
    // FillTree enters a node in the map only after AddChild returns, so a text asked for in
    // between is empty.
    text = row < 0 ? QString() : fList.Text(row, column);
  };
  tree.OnFocusChanged = [this](TBaseVirtualTree*, PVirtualNode, TColumnIndex) { FocusChanged(); };
  TVornTreeGridModel& model = fWinList->Model();
  model.Images = fWindowImages;
  model.OnGetImageIndexEx = [this](TBaseVirtualTree*, PVirtualNode node, TVTImageKind kind,
                                   TColumnIndex column, bool&, int& index,
                                   const IImageList*& images) {
    const int row = RowOf(node);
    // For other image kinds the index and the image list are left as they came.
    if (row < 0 || (kind != ikNormal && kind != ikSelected))
      return;
    // Column -1, meaning no particular column, is treated like the window column, as
    // TWindowList::Text does.
    if (column <= 0) {
      images = fWindowImages;
      index = fList.Rows()[size_t(row)].ImageIndex;
    } else {
      images = fSheetImages;
      index = fList.SheetIcon(row);
    }
  };
  model.OnPaintText = [this](TBaseVirtualTree*, ICanvas& canvas, PVirtualNode node,
                             TColumnIndex column, TVTTextType) {
    const int row = RowOf(node);
    if (row < 0)
      return;
    const bool selectedInFocus = fWinList->Tree().GetSelected(node) && fWinList->hasFocus();
    const TAlphaColor color = fList.TextColor(row, column, selectedInFocus);
    // The default colour stands for no override, so the canvas keeps what it came with.
    if (color != kWindowListDefaultColor)
      canvas.SetBrushColor(color);
  };
  model.OnHeaderClick = [this](TVTHeader&, TColumnIndex column, TMouseButton button, TShiftState,
                               int, int) {
    // A click outside the columns is ignored; -1 is the list's own value for unsorted and must not
    // arrive as a column.
    if (button == mbLeft && column >= 0)
      fList.HeaderClick(column);
  };
  model.OnDblClick = [this](TBaseVirtualTree*) {
    // OK is disabled while nothing is selected, so a double click then does not close the dialog.
    if (Ok()->isEnabled())
      Ok()->click();
  };
  model.OnKeyPress = [this](TVornTreeGridModel&, char16_t& key) { KeyPressed(key); };

  fList.OnChanged = [this] { FillTree(); };
  // Outer spaces are cut, so a filter of spaces alone counts as empty and shows every row.
  connect(fFilter, &QLineEdit::textChanged, this,
          [this](const QString& text) { fList.SetCaptionFilter(text.trimmed()); });
  // The activated signal comes from user choices only, so the setCurrentIndex calls in FillTree
  // and FillSheetBox do not lead back into ChooseEntry.
  connect(fSheet, &QComboBox::activated, this, [this](int index) {
    fList.ChooseEntry(index);
    fSearchText.clear();
  });
  UpdateOk();
}

TdlgWindowList::~TdlgWindowList() {
  // The tree asks for texts while it goes; the rows must not be asked for then.
  fList.OnChanged = nullptr;
  fRowOfNode.clear();
  fWinList->Tree().OnGetText = nullptr;
  fWinList->Tree().OnFocusChanged = nullptr;
}

void TdlgWindowList::Prepare(TMDILayer* layer) {
  // Clearing the box also clears the list's filter through textChanged, so the new rows are not
  // narrowed by the text of an earlier use.
  fFilter->clear();
  fList.Prepare(layer);
  FillSheetBox();
  // The list's Prepare has already refilled the tree if it found a board; this call also covers
  // the empty list, for which OnChanged is not raised.
  FillTree();
}

int TdlgWindowList::Display(TMDILayer* layer) {
  Prepare(layer);
  return ShowModal();
}

TMDIFrame* TdlgWindowList::Selected() const {
  return fList.Selected();
}

QStringList TdlgWindowList::ShownCaptions() const {
  QStringList captions;
  for (int row : fList.Displayed())
    captions << fList.Text(row, 0);
  return captions;
}

void TdlgWindowList::FillSheetBox() {
  fSheet->clear();
  for (const TWindowList::TSheetEntry& entry : fList.SheetEntries()) {
    // An icon index outside the image list gives the entry an empty icon.
    const bool hasIcon = fSheetImages && entry.Icon >= 0 && entry.Icon < fSheetImages->Count();
    fSheet->addItem(hasIcon ? fSheetImages->Icon(entry.Icon) : QIcon(), entry.Caption);
    if (entry.Color != kWindowListDefaultColor)
      fSheet->setItemData(fSheet->count() - 1, QColor::fromRgba(entry.Color), Qt::ForegroundRole);
  }
  fSheet->setMaxVisibleItems(std::max(1, fSheet->count()));
  // An index of -1 leaves the box without a current entry.
  fSheet->setCurrentIndex(fList.ShownEntry());
}

void TdlgWindowList::FillTree() {
  fFilling = true;
  TVirtualStringTreeModel& tree = fWinList->Tree();
  tree.BeginUpdate();
  tree.Clear();
  // Clear has ended the old nodes, so their keys must go before new nodes are entered.
  fRowOfNode.clear();
  const int selected = fList.SelectedRow();
  PVirtualNode selectedNode = nullptr;
  for (int row : fList.Displayed()) {
    PVirtualNode node = tree.AddChild(nullptr);
    fRowOfNode.insert(node, row);
    if (row == selected)
      selectedNode = node;
  }
  tree.EndUpdate();
  TVTHeader& header = tree.Header();
  header.SetSortColumn(fList.SortColumn());
  header.SetSortDirection(fList.SortAscending() ? sdAscending : sdDescending);
  if (selectedNode) {
    tree.SetFocusedNode(selectedNode);
    tree.SetSelected(selectedNode, true);
  }
  fSheet->setCurrentIndex(fList.ShownEntry());
  fFilling = false;
  fWinList->update();
  UpdateOk();
}

void TdlgWindowList::SelectRow(int row) {
  TVirtualStringTreeModel& tree = fWinList->Tree();
  // The map is keyed by node, so the row is searched for by value. A row that is not displayed has
  // no node, and nothing happens.
  for (auto it = fRowOfNode.cbegin(); it != fRowOfNode.cend(); ++it)
    if (it.value() == row) {
      tree.ClearSelection();
      // fFilling is not set here, so a focus change raised by this call reaches FocusChanged and
      // stores the row's frame in the list.
      tree.SetFocusedNode(it.key());
      tree.SetSelected(it.key(), true);
      tree.ScrollIntoView(it.key(), false);
      break;
    }
}

void TdlgWindowList::FocusChanged() {
  if (fFilling)
    return;
  TVirtualStringTreeModel& tree = fWinList->Tree();
  PVirtualNode node = tree.FocusedNode();
  // Focus can move to a node that is not selected; the selection then follows it, so the
  // highlighted row and the stored frame agree.
  if (node && !tree.GetSelected(node)) {
    tree.ClearSelection();
    tree.SetSelected(node, true);
  }
  const int row = RowOf(node);
  // A missing node gives row -1 and clears the list's selection.
  fList.SetSelected(row < 0 ? nullptr : fList.Rows()[size_t(row)].Frame);
  UpdateOk();
}

void TdlgWindowList::UpdateOk() {
  Ok()->setEnabled(fList.Selected() != nullptr);
}

void TdlgWindowList::KeyPressed(char16_t& key) {
  const QChar typed(key);
  if (!typed.isPrint()) {
    // A key that does not print, such as Escape, ends the typed search and is passed on unchanged.
    fSearchText.clear();
    return;
  }
  // The typed text accumulates; when it finds nothing, the key starts a new search.
  int row = fList.IncrementalSearch(fSearchText + typed);
  if (row >= 0) {
    fSearchText += typed;
  } else {
    // After "re" has found a row, typing "x" tries "rex"; if no caption starts with that, the
    // search begins again with "x".
    fSearchText = typed;
    row = fList.IncrementalSearch(fSearchText);
  }
  if (row >= 0)
    SelectRow(row);
  // The key is zeroed for every printable character, whether a row was found or not.
  key = 0;
}

int TdlgWindowList::RowOf(TVirtualNode* node) const {
  return node ? fRowOfNode.value(node, -1) : -1;
}

TMDIFrame* ChooseWindow(TMDIManager& manager, TMDILayer* layer, TImageList* windowImages,
                        TImageList* sheetImages, QWidget* parent) {
  TdlgWindowList dialog(manager, windowImages, sheetImages, parent);
  // The frame is read while the dialog and its list still exist; every result other than mrOk
  // gives null.
  return dialog.Display(layer) == mrOk ? dialog.Selected() : nullptr;
}
