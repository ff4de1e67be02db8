/*
 * Shows the sheets and windows of a TSetupSheets in two tree grids and turns clicks, keys and
 * drags into calls on it. The tree nodes carry no data: a node's position in fSheetNodes or
 * fWindowNodes is its row, and the grids fetch texts and images by that row through callbacks.
 * After an edit that changes rows, the lists are therefore rebuilt and a row is selected again.
 * Selecting a sheet row also tells TSetupSheets which sheet is shown, so the focused sheet row and
 * its shown row have to stay in step. ActionsUpdate then sets the buttons from the focus, the
 * selection and the modified state.
 */
#include "Core/Desktop/zoMDISetupSheetsDialog.h"

#include "Core/Desktop/zoMDI.h"
#include "Core/Desktop/zoMDIDialogs.h"
#include "Core/Desktop/zoMDILayerEditDialog.h"
#include "Platform/Ui/ImageList.h"
#include "libraries/VirtualTrees/Source/GridTreePresentation.h"

#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QDropEvent>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

namespace {

constexpr TAlphaColor kOnTopRowColor = 0xFFD3D3D3;

// The pin column's two pictures: 0 pinned (on top), 1 not pinned.
std::unique_ptr<TImageList> PinImages() {
  auto images = std::make_unique<TImageList>();
  // The order fixes the image indexes that the pin column's callback returns, so pinned has to be
  // drawn first.
  for (bool pinned : {true, false}) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    painter.setBrush(pinned ? QColor(0xd0, 0x30, 0x30) : Qt::transparent);
    if (pinned) {
      painter.drawEllipse(QRectF(4.5, 1.5, 7, 7));
      painter.drawLine(QPointF(8, 8.5), QPointF(8, 14.5));
    } else {
      painter.drawEllipse(QRectF(1.5, 4.5, 7, 7));
      painter.drawLine(QPointF(8.5, 8), QPointF(14.5, 8));
    }
    // Drawing has to end before the pixmap is handed to the icon.
    painter.end();
    images->AddBitmap(QIcon(pixmap));
  }
  return images;
}

// Typing "eur" matches "EURUSD". Nothing typed matches no row, and a text shorter than the typed
// letters is refused before the loop, which keeps text[i] in range.
bool StartsWithLatin(const QString& text, const QString& typed) {
  if (typed.isEmpty() || text.size() < typed.size())
    return false;
  // Only A to Z fold: other letters must be typed as they stand.
  for (qsizetype i = 0; i < typed.size(); ++i) {
    QChar a = text[i];
    QChar b = typed[i];
    if (a.unicode() < 128)
      a = QChar(a.toLower());
    if (b.unicode() < 128)
      b = QChar(b.toLower());
    if (a != b)
      return false;
  }
  return true;
}

void SetUpList(GridTree::TVirtualStringTree& view,
               std::initializer_list<std::pair<QString, int>> columns, bool multiSelect) {
  TVirtualStringTreeModel& tree = view.Tree();
  tree.SetDefaultNodeHeight(23);
  for (const auto& [caption, width] : columns) {
    TVirtualTreeColumn& column = tree.Header().Columns().Add();
    column.SetText(caption);
    column.SetWidth(width);
  }
  TVTSelectionOptions selection = tree.TreeOptions().SelectionOptions();
  selection.Include(toFullRowSelect);
  if (multiSelect)
    selection.Include(toMultiSelect);
  tree.TreeOptions().SetSelectionOptions(selection);
}

// Turns a node into its row. A null node or one not in the list gives -1, which TSetupSheets
// treats as no row, so a callback that comes while a list is being rebuilt gets an empty text or
// no image.
int IndexOf(const std::vector<TVirtualNode*>& nodes, TVirtualNode* node) {
  const auto at = std::find(nodes.begin(), nodes.end(), node);
  return node && at != nodes.end() ? int(at - nodes.begin()) : -1;
}

} // namespace

TdlgSetupSheets::TdlgSetupSheets(TMDIManager& manager, TImageList* windowImages,
                                 QWidget* popupParent)
    : TdlgBaseOkCancel(popupParent), fHost(FindLayerEditHost(manager.Host())),
      fWindowImages(windowImages), fPins(PinImages()), fSheets(new QLabel(tr("Sheets:"), this)),
      fSheetList(new GridTree::TVirtualStringTree(this)), fAdd(new QPushButton(tr("Add..."), this)),
      fDelete(new QPushButton(tr("Delete"), this)), fRename(new QPushButton(tr("Modify..."), this)),
      fChildren(new QLabel(this)), fChildList(new GridTree::TVirtualStringTree(this)),
      fOnTop(new QLabel(this)), fWindowCount(new QLabel(this)),
      fCloseWindow(new QPushButton(tr("Close Window"), this)),
      fCaptions(new QCheckBox(tr("Show sheet captions"), this)),
      fPreviews(new QCheckBox(tr("Show previews for sheets"), this)),
      fApply(new QPushButton(tr("Apply"), this)) {
  if (!fHost)
    throw Exception(QStringLiteral("MDIManager Owner MUST implement IMDIManagerHost"));
  // Created after the host check, so a refused manager never gets an observer attached.
  fSetup = std::make_unique<TSetupSheets>(manager);
  setWindowTitle(tr("Setup Sheets"));
  resize(660, 458);
  setMinimumWidth(640);
  setMaximumWidth(1000);
  fSheets->setGeometry(8, 8, 280, 17);
  fSheetList->setGeometry(8, 28, 284, 330);
  fAdd->setGeometry(8, 364, 90, 25);
  fDelete->setGeometry(104, 364, 90, 25);
  fRename->setGeometry(200, 364, 92, 25);
  fChildren->setGeometry(304, 8, 348, 17);
  fChildList->setGeometry(304, 28, 348, 330);
  fOnTop->setGeometry(304, 364, 180, 17);
  fWindowCount->setGeometry(486, 364, 166, 17);
  fCloseWindow->setGeometry(540, 386, 112, 25);
  fCaptions->setGeometry(8, 396, 280, 20);
  fPreviews->setVisible(false);
  auto* bevel = new QFrame(this);
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  bevel->setGeometry(8, 418, 644, 2);
  fApply->setGeometry(8, 426, 90, 25);

  SetUpList(*fSheetList, {{tr("Sheet"), 243}, {QString(), 24}}, false);
  SetUpList(*fChildList, {{tr("Window"), 300}, {QString(), 24}}, true);

  TVirtualStringTreeModel& sheets = fSheetList->Tree();
  sheets.OnGetText = [this](TBaseVirtualTree*, PVirtualNode node, TColumnIndex column, TVTTextType,
                            QString& text) {
    const TMDILayer* sheet = fSetup->SheetOf(IndexOf(fSheetNodes, node));
    // A column below 0 means a call without a column and is answered like the main column. The
    // second column has no text, just the icon.
    text = sheet && column <= 0 ? sheet->Caption() : QString();
  };
  sheets.OnFocusChanged = [this](TBaseVirtualTree*, PVirtualNode, TColumnIndex) {
    // FillSheets and SelectSheetRow move the focus themselves. Without this guard the window list
    // would be rebuilt in the middle of their work.
    if (fFilling)
      return;
    fSetup->ShowSheet(FocusedSheetRow());
    ShowWindows();
  };
  fSheetList->Model().OnGetImageIndexEx = [this](TBaseVirtualTree*, PVirtualNode node,
                                                 TVTImageKind kind, TColumnIndex column, bool&,
                                                 int& index, const IImageList*& images) {
    const TMDILayer* sheet = fSetup->SheetOf(IndexOf(fSheetNodes, node));
    if (!sheet || column != 1 || (kind != ikNormal && kind != ikSelected))
      return;
    images = &fHost->GetSheetImages();
    index = sheet->Icon();
  };
  fSheetList->Model().OnDblClick = [this](TBaseVirtualTree*) {
    if (fRename->isEnabled() && fSheetList->Tree().FocusedColumn() != 1)
      RenameSheetExecute();
  };
  fSheetList->Model().OnKeyPress = [this](TVornTreeGridModel&, char16_t& key) {
    SearchKey(*fSheetList, key);
  };

  TVirtualStringTreeModel& windows = fChildList->Tree();
  windows.OnGetText = [this](TBaseVirtualTree*, PVirtualNode node, TColumnIndex column, TVTTextType,
                             QString& text) {
    text = column <= 0 ? fSetup->WindowText(IndexOf(fWindowNodes, node)) : QString();
  };
  // A change of focus here affects just the buttons; the shown sheet stays the same, so nothing is
  // rebuilt.
  windows.OnFocusChanged = [this](TBaseVirtualTree*, PVirtualNode, TColumnIndex) {
    ActionsUpdate();
  };
  fChildList->Model().OnGetImageIndexEx = [this](TBaseVirtualTree*, PVirtualNode node,
                                                 TVTImageKind kind, TColumnIndex column, bool&,
                                                 int& index, const IImageList*& images) {
    const int row = IndexOf(fWindowNodes, node);
    const TMDIFrame* frame = fSetup->WindowOf(row);
    if (!frame || (kind != ikNormal && kind != ikSelected))
      return;
    if (column <= 0) {
      images = fWindowImages;
      index = frame->ImageIndex;
    } else {
      images = fPins.get();
      index = fSetup->IsOnTopRow(row) ? 0 : 1;
    }
  };
  fChildList->Model().OnBeforeCellPaint =
      [this](TBaseVirtualTree*, ICanvas& canvas, PVirtualNode node, TColumnIndex,
             TVTCellPaintMode mode, const TRect& cellRect, TRect&) {
        // The column paints its background with the brush after this.
        if (mode == cpmPaint && fSetup->IsOnTopRow(IndexOf(fWindowNodes, node))) {
          canvas.FillRect(cellRect, kOnTopRowColor);
          canvas.SetBrushColor(kOnTopRowColor);
        }
      };
  fChildList->Model().OnColumnClick = [this](TBaseVirtualTree*, TColumnIndex column,
                                             TShiftState shift) {
    // A plain left click toggles the pin. Clicks with Shift or Ctrl are left to extending the
    // selection.
    if (column == 1 && (shift & (ssShift | ssAlt | ssCtrl | ssRight | ssMiddle | ssDouble)) == 0)
      PinFocused();
  };
  // Both lists share this handler, so Ctrl+A and Space act on the window list even when the sheet
  // list has the keyboard. Setting key to 0 marks it as used.
  auto keyDown = [this](TVornTreeGridModel&, uint16_t& key, TShiftState shift) {
    if (key == 'A' && (shift & ssCtrl)) {
      fChildList->Tree().SelectAll(true);
      // Selecting all rows need not move the focus, so the buttons are updated here.
      ActionsUpdate();
      key = 0;
    } else if (key == VK_SPACE && shift == 0) {
      PinFocused();
      key = 0;
    }
  };
  fChildList->Model().OnKeyDown = keyDown;
  fSheetList->Model().OnKeyDown = keyDown;
  fChildList->Model().OnKeyPress = [this](TVornTreeGridModel&, char16_t& key) {
    SearchKey(*fChildList, key);
  };

  connect(fAdd, &QPushButton::clicked, this, [this] { AddSheetExecute(); });
  connect(fDelete, &QPushButton::clicked, this, [this] { DeleteSheetExecute(); });
  connect(fRename, &QPushButton::clicked, this, [this] { RenameSheetExecute(); });
  connect(fApply, &QPushButton::clicked, this, [this] { ApplyExecute(); });
  connect(fCloseWindow, &QPushButton::clicked, this, [this] { CloseWndExecute(); });
  connect(fCaptions, &QCheckBox::toggled, this, [this](bool on) {
    fSetup->SetShowCaptions(on);
    ActionsUpdate();
  });
  fSetup->OnChanged = [this] { ShowWindows(); };

  // Mouse and drag events arrive at a list's viewport and not at the list itself, so the filter is
  // installed there.
  for (GridTree::TVirtualStringTree* list : {fSheetList, fChildList})
    list->viewport()->installEventFilter(this);
  fSheetList->viewport()->setAcceptDrops(true);

  // The toggled handler is already connected, so this may call SetShowCaptions. The value is the
  // host's own, which leaves Modified() false.
  fCaptions->setChecked(fSetup->ShowCaptions());
  FillSheets();
  // Active() is a board index, so index 1 becomes row 0.
  SelectSheetRow(fSetup->Source().Active() - 1);
}

// The lists are child widgets and are destroyed by the base class, after fSetup and the node
// vectors are gone. Their focus callbacks are removed first, as a focus change during that
// teardown would use destroyed members.
TdlgSetupSheets::~TdlgSetupSheets() {
  fSetup->OnChanged = nullptr;
  fSheetNodes.clear();
  fWindowNodes.clear();
  fSheetList->Tree().OnFocusChanged = nullptr;
  fChildList->Tree().OnFocusChanged = nullptr;
}

// Results other than mrOk close the dialog without applying, and the unapplied edits go with the
// working copy.
void TdlgSetupSheets::done(int result) {
  if (result == mrOk && !ApplyExecute())
    return;
  TdlgBaseOkCancel::done(result);
}

int TdlgSetupSheets::FocusedSheetRow() const {
  return IndexOf(fSheetNodes, fSheetList->Tree().FocusedNode());
}

int TdlgSetupSheets::FocusedWindowRow() const {
  return IndexOf(fWindowNodes, fChildList->Tree().FocusedNode());
}

// Follows the tree's own order from top to bottom, so the rows come out ascending. Nodes without a
// known row are skipped.
std::vector<int> TdlgSetupSheets::SelectedWindowRows() const {
  std::vector<int> rows;
  TVirtualStringTreeModel& tree = fChildList->Tree();
  for (PVirtualNode node = tree.GetFirstSelected(); node; node = tree.GetNextSelected(node))
    if (const int row = IndexOf(fWindowNodes, node); row >= 0)
      rows.push_back(row);
  return rows;
}

// Rebuilds the nodes but leaves no sheet focused, so callers go on with SelectSheetRow. The tree
// and fSheetNodes are cleared together, because clearing the tree frees the nodes that the vector
// points to.
void TdlgSetupSheets::FillSheets() {
  fFilling = true;
  TVirtualStringTreeModel& tree = fSheetList->Tree();
  tree.BeginUpdate();
  tree.Clear();
  fSheetNodes.clear();
  for (int row = 0; row < fSetup->SheetRowCount(); ++row)
    fSheetNodes.push_back(tree.AddChild(nullptr));
  tree.EndUpdate();
  fFilling = false;
  fSheetList->update();
}

// A row out of range changes nothing. The focus callback is held back and its work done here once,
// which also refreshes the windows when the row was focused already.
void TdlgSetupSheets::SelectSheetRow(int row) {
  if (row < 0 || row >= int(fSheetNodes.size()))
    return;
  TVirtualStringTreeModel& tree = fSheetList->Tree();
  fFilling = true;
  tree.ClearSelection();
  tree.SetFocusedNode(fSheetNodes[size_t(row)]);
  tree.SetSelected(fSheetNodes[size_t(row)], true);
  fFilling = false;
  fSetup->ShowSheet(row);
  ShowWindows();
}

void TdlgSetupSheets::ShowWindows() {
  TVirtualStringTreeModel& tree = fChildList->Tree();
  tree.BeginUpdate();
  tree.Clear();
  fWindowNodes.clear();
  for (int row = 0; row < fSetup->WindowRowCount(); ++row)
    fWindowNodes.push_back(tree.AddChild(nullptr));
  tree.EndUpdate();
  fChildren->setText(fSetup->ChildrenText());
  UpdateCounters();
  // Starts at the first window of the shown sheet. With 2 on-top windows and 5 rows that is row 2;
  // with the 2 on-top rows alone it falls back to row 0.
  if (!fWindowNodes.empty())
    SelectWindowRow(fSetup->FixedChildCount() < int(fWindowNodes.size()) ? fSetup->FixedChildCount()
                                                                         : 0);
  fSheetList->update();
  fChildList->update();
  ActionsUpdate();
}

// Replaces a multiple selection with this one row.
void TdlgSetupSheets::SelectWindowRow(int row) {
  if (row < 0 || row >= int(fWindowNodes.size()))
    return;
  TVirtualStringTreeModel& tree = fChildList->Tree();
  tree.ClearSelection();
  tree.SetFocusedNode(fWindowNodes[size_t(row)]);
  tree.SetSelected(fWindowNodes[size_t(row)], true);
  ActionsUpdate();
}

void TdlgSetupSheets::UpdateCounters() {
  fWindowCount->setText(fSetup->WindowCountText());
  fOnTop->setText(fSetup->OnTopText());
}

// Has to run after a change to the focus, the selection or the working copy, since nothing else
// enables or disables these buttons.
void TdlgSetupSheets::ActionsUpdate() {
  const int sheet = FocusedSheetRow();
  fDelete->setEnabled(fSetup->CanDeleteSheet(sheet));
  fRename->setEnabled(fSetup->CanRenameSheet(sheet));
  fCloseWindow->setEnabled(!SelectedWindowRows().empty());
  fApply->setEnabled(fSetup->Modified());
}

void TdlgSetupSheets::AddSheetExecute() {
  const int row = fSetup->AddSheet(FocusedSheetRow());
  if (row < 0)
    return;
  // The sheets after the new one have moved down a row, so the nodes are rebuilt before the
  // returned row is selected.
  FillSheets();
  SelectSheetRow(row);
}

void TdlgSetupSheets::DeleteSheetExecute() {
  const int row = fSetup->DeleteSheet(FocusedSheetRow());
  if (row < 0)
    return;
  FillSheets();
  SelectSheetRow(row);
}

void TdlgSetupSheets::RenameSheetExecute() {
  const int row = FocusedSheetRow();
  // The edit dialog runs inside this callback, directly on the copy's sheet, and its result tells
  // RenameSheet whether to mark the copy as modified.
  const bool changed = fSetup->RenameSheet(row, [this](TMDILayer* sheet) {
    TdlgLayerEdit edit(this, *fHost);
    return edit.Edit(sheet);
  });
  if (!changed)
    return;
  // Rows keep their numbers when a sheet is renamed, so a new label and a repaint are enough.
  fChildren->setText(fSetup->ChildrenText());
  fSheetList->update();
  ActionsUpdate();
}

bool TdlgSetupSheets::ApplyExecute() {
  int limitRow = -1;
  if (!fSetup->Apply(&limitRow)) {
    // For the on-top sheet limitRow is -1 and the selection stays where it is, as that sheet has
    // no row of its own.
    if (limitRow >= 0)
      SelectSheetRow(limitRow);
    return false;
  }
  // Apply may have refreshed the captions in the copy, so the window list is repainted.
  fChildList->update();
  ActionsUpdate();
  return true;
}

void TdlgSetupSheets::CloseWndExecute() {
  fSetup->CloseWindows(SelectedWindowRows());
  ShowWindows();
}

void TdlgSetupSheets::DropWindowsOn(int target) {
  // The same conditions as for a drag are checked here, since this can also be called directly.
  // Dropping on the focused sheet is refused, because its windows are already there.
  if (!fSetup->CanDrop(target, FocusedSheetRow()) || SelectedWindowRows().empty())
    return;
  fSetup->MoveWindows(SelectedWindowRows(), target);
  ShowWindows();
}

void TdlgSetupSheets::DropSheetOn(int target) {
  if (!fSetup->CanDrop(target, FocusedSheetRow()))
    return;
  // The focused row has to be read before FillSheets clears the nodes. Afterwards the moved sheet
  // is at target, so that row is selected.
  fSetup->MoveSheet(FocusedSheetRow(), target);
  FillSheets();
  SelectSheetRow(target);
}

// A drag passes through here in three steps: a press stores the list and the point, a move far
// enough away starts the drag, and the sheet list takes the drop. Presses and short moves go on to
// the base class, so the lists still handle them for selecting.
bool TdlgSetupSheets::eventFilter(QObject* watched, QEvent* event) {
  const bool fromSheets = watched == fSheetList->viewport();
  const bool fromWindows = watched == fChildList->viewport();
  if (!fromSheets && !fromWindows)
    return TdlgBaseOkCancel::eventFilter(watched, event);
  switch (event->type()) {
  case QEvent::MouseButtonPress: {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    fPressedIn = mouse->button() == Qt::LeftButton ? watched : nullptr;
    fPressAt = mouse->position().toPoint();
    break;
  }
  case QEvent::MouseMove: {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // The distance is horizontal plus vertical movement. If the start distance is 10, moving 6
    // across and 4 down starts a drag, while 5 and 4 does not.
    if (fPressedIn != watched || !(mouse->buttons() & Qt::LeftButton) ||
        (mouse->position().toPoint() - fPressAt).manhattanLength() <
            QApplication::startDragDistance())
      break;
    // Cleared before the drag runs, so that later moves cannot start another one without a new
    // press.
    fPressedIn = nullptr;
    if (fromWindows ? SelectedWindowRows().empty() : FocusedSheetRow() < 0)
      break;
    auto* data = new QMimeData;
    // The data names just the source list. The rows themselves are read from the current focus and
    // selection at the drop, so these must not change during the drag.
    data->setData(kDragFormat, fromSheets ? "sheets" : "windows");
    auto* drag = new QDrag(this);
    // The drag takes ownership of the data, and Qt deletes the drag object itself after exec.
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
    return true;
  }
  case QEvent::DragEnter:
  case QEvent::DragMove:
  case QEvent::Drop: {
    if (!fromSheets)
      break;
    auto* drop = static_cast<QDropEvent*>(event);
    const QByteArray source = drop->mimeData()->data(kDragFormat);
    const int target = fSheetList->Grid().GetRowAtPoint(drop->position().toPoint().y());
    const bool windows = source == "windows";
    // A position without a sheet fails CanDrop, as does the focused sheet. Data without the format
    // gives an empty source and is refused too.
    const bool accept = (windows || source == "sheets") &&
                        fSetup->CanDrop(target, FocusedSheetRow()) &&
                        (!windows || !SelectedWindowRows().empty());
    // Qt sends no further moves to a widget that ignored the enter event. Refusing it over the
    // focused sheet would block the drop on the other sheets as well.
    if (event->type() == QEvent::DragEnter) {
      // Entering is accepted for the format; each position decides on its own.
      accept || !source.isEmpty() ? drop->acceptProposedAction() : drop->ignore();
      return true;
    }
    if (!accept) {
      drop->ignore();
      return true;
    }
    drop->acceptProposedAction();
    if (event->type() == QEvent::Drop)
      windows ? DropWindowsOn(target) : DropSheetOn(target);
    return true;
  }
  default:
    break;
  }
  return TdlgBaseOkCancel::eventFilter(watched, event);
}

void TdlgSetupSheets::PinFocused() {
  const int focus = fSetup->Pin(FocusedWindowRow());
  if (focus < 0)
    return;
  // ShowWindows selects its own default row, so the moved window is selected after it.
  ShowWindows();
  SelectWindowRow(focus);
}

// Letters add up to a prefix, searched from the first row. With "Alpha" and "Beta", typing "a"
// finds Alpha; "b" then makes "ab", which matches nothing, so the search starts again with "b" and
// finds Beta. A space or a control character ends the prefix and leaves the key to the list. Both
// lists share fSearchText.
void TdlgSetupSheets::SearchKey(GridTree::TVirtualStringTree& view, char16_t& key) {
  const QChar typed(key);
  if (!typed.isPrint() || typed == u' ') {
    fSearchText.clear();
    return;
  }
  const bool sheets = &view == fSheetList;
  const int rows = sheets ? fSetup->SheetRowCount() : fSetup->WindowRowCount();
  auto find = [&](const QString& text) {
    for (int row = 0; row < rows; ++row) {
      const QString caption = sheets ? fSetup->SheetOf(row)->Caption() : fSetup->WindowText(row);
      if (StartsWithLatin(caption, text))
        return row;
    }
    return -1;
  };
  int row = find(fSearchText + typed);
  if (row >= 0) {
    fSearchText += typed;
  } else {
    fSearchText = typed;
    row = find(fSearchText);
  }
  if (row >= 0)
    sheets ? SelectSheetRow(row) : SelectWindowRow(row);
  // A printable key is used up even when no row matches.
  key = 0;
}

// Runs the dialog modally and returns its result. Changes confirmed with Apply stay on the board
// even if the dialog is cancelled afterwards.
int ShowSetupSheets(TMDIManager& manager, TImageList* windowImages, QWidget* parent) {
  TdlgSetupSheets dialog(manager, windowImages, parent);
  return dialog.exec();
}
