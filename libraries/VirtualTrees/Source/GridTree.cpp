/*
 * Shows a virtual string tree through a grid: a grid row is the tree node with that visible index,
 * and a grid column mirrors a header column. Tree messages reach the model first, which adjusts
 * rows and current cell, and then go through the hub to the grid, which adjusts columns, options
 * and painting. In the other direction, selecting a cell moves the tree's focus, and resizing or
 * moving a column writes to the header. Flags such as fCopying and fPendingRowIndexChange keep one
 * direction from triggering the other. Display positions and header indices are separate
 * numberings joined by OriginalIndex.
 */
#include "libraries/VirtualTrees/Source/GridTree.h"

#include "Platform/Rtl/TextMeasurer.h"

#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <utility>

// --- TTreeMessageHub ---

uint64_t TTreeMessageHub::Subscribe(std::type_index messageClass, TListener listener) {
  // Ids come from one counter for all message classes, so two subscriptions of a hub do not share
  // an id.
  const uint64_t id = fNextId++;
  fSubscriptions.push_back(
      std::make_shared<TSubscription>(TSubscription{messageClass, id, std::move(listener), true}));
  return id;
}

// Needs both the class and the id of the subscription; a pair that does not match, or was removed
// already, is ignored.
void TTreeMessageHub::Unsubscribe(std::type_index messageClass, uint64_t id) {
  const auto found =
      std::find_if(fSubscriptions.begin(), fSubscriptions.end(), [&](const auto& subscription) {
        return subscription->Id == id && subscription->MessageClass == messageClass;
      });
  // Before the entry is erased it is marked inactive, because a Publish in progress may hold its
  // own reference and would otherwise still call the listener.
  if (found == fSubscriptions.end())
    return;
  (*found)->Active = false;
  fSubscriptions.erase(found);
}

// Delivers by the exact dynamic type of the message: a subscription to a base class does not
// receive derived messages. Listeners run synchronously and get the sender's own object, so they
// can write an answer into it.
void TTreeMessageHub::Publish(TVTObject* sender, TMessageBase& message) {
  const std::type_index messageClass(typeid(message));
  // A listener may subscribe or unsubscribe while it runs, which would invalidate iterators over
  // fSubscriptions. The loop therefore works on a copy of the matching entries, and a listener
  // added meanwhile first hears the next message.
  std::vector<std::shared_ptr<TSubscription>> receivers;
  for (const auto& subscription : fSubscriptions)
    if (subscription->MessageClass == messageClass)
      receivers.push_back(subscription);
  for (const auto& subscription : receivers)
    if (subscription->Active)
      subscription->Listener(sender, message);
}

int TTreeMessageHub::ListenerCount(std::type_index messageClass) const {
  return int(std::count_if(fSubscriptions.begin(), fSubscriptions.end(),
                           [&](const auto& s) { return s->MessageClass == messageClass; }));
}

// --- TTreeColumn ---

TTreeColumn::TTreeColumn(TVornGridColumns& collection) : TVornGridColumn(collection) {}

// Null when the column has no grid or the grid has another kind of model; callers then fall back
// to plain drawing or leave the tree alone.
TVornTreeGridModel* TTreeColumn::Model() const {
  TCustomVornGrid* grid = Grid();
  return grid != nullptr ? dynamic_cast<TVornTreeGridModel*>(&grid->Model()) : nullptr;
}

// Left alignment breaks out to the common return, so a value outside the enumeration also gives
// caLeft.
TColumnAlignment TTreeColumn::AlignmentOf(TAlignment alignment) {
  switch (alignment) {
  case taRightJustify:
    return caRight;
  case taCenter:
    return caCenter;
  case taLeftJustify:
    break;
  }
  return caLeft;
}

void TTreeColumn::CopyFrom(const TVirtualTreeColumn& source) {
  // The width taken from the header is not a user's resize to write back.
  fCopying = true;
  // Clears the flag on every way out, exceptions included. If it stayed set, Resized would never
  // again write a user's width to the header.
  const auto copied = qScopeGuard([this] { fCopying = false; });
  const TVTColumnOptions options = source.Options();
  SetCaption(source.Text());
  SetWidth(source.Width());
  SetAlignment(AlignmentOf(source.Alignment()));
  SetEnabled(options.Contains(coEnabled));
  TVornColumnOptions own = Options();
  own = options.Contains(coVisible) ? own | ColumnOptionBit(vcoVisible)
                                    : own & ~ColumnOptionBit(vcoVisible);
  SetOptions(own);
  SetCanFocus(options.Contains(coAllowFocus));
  // The model column can be absent; visibility is then kept in the column options alone and the
  // caption alignment is not applied.
  if (GridModelColumn() != nullptr) {
    GridModelColumn()->SetVisible(options.Contains(coVisible));
    // The caption has an alignment of its own only under coUseCaptionAlignment; otherwise it
    // follows the cells.
    const TAlignment caption =
        options.Contains(coUseCaptionAlignment) ? source.CaptionAlignment() : source.Alignment();
    GridModelColumn()->SetHeaderAlign(caption);
  }
}

// Takes a new width into the column and then into the matching header column. Fractions round up,
// so 80.2 becomes 81 and the text does not lose part of a pixel.
void TTreeColumn::Resized(double width) {
  const int units = RoundCeiling(width);
  if (units != Width())
    SetWidth(units);
  TVornTreeGridModel* model = Model();
  if (model == nullptr || fCopying)
    return;
  TVirtualTreeColumns& columns = model->Tree().Header().Columns();
  // The column may have no counterpart in the header, for instance before its index is assigned or
  // after the header has shrunk.
  if (fOriginalIndex < 0 || fOriginalIndex >= columns.Count())
    return;
  TVirtualTreeColumn& column = columns.Items(fOriginalIndex);
  // An equal width is not written again, which ends the exchange once both sides agree.
  if (column.Width() != units)
    column.SetWidth(units);
}

// Averages the two colours channel by channel, alpha included, rounding down: 0xFF with 0x80 gives
// (255 + 128) >> 1 = 191, or 0xBF. Each channel is isolated before the addition, so a carry cannot
// spill into its neighbour.
TAlphaColor TTreeColumn::Blend(TAlphaColor fill, TAlphaColor selection) {
  TAlphaColor result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const TAlphaColor channel = (((fill >> shift) & 0xFF) + ((selection >> shift) & 0xFF)) >> 1;
    result |= channel << shift;
  }
  return result;
}

QString TTreeColumn::ValueToString(const Variant& value) const {
  return value.IsEmpty() || value.IsNull() ? QString() : VarToStr(value);
}

void TTreeColumn::PaintDefaultBackground(ICanvas& canvas, const TRectF& bounds) {
  canvas.FillRect(bounds.Round(prHalfAway));
}

// Fills the cell, tinted when it belongs to the selection. The fill uses the canvas's current
// brush, so whatever colour OnBeforeCellPaint leaves there becomes the background or one half of
// the blend.
void TTreeColumn::PaintCellBackground(ICanvas& canvas, const TRectF& bounds, int row) {
  TVornTreeGridModel* model = Model();
  if (model == nullptr) {
    PaintDefaultBackground(canvas, bounds);
    return;
  }
  TVirtualStringTreeModel& tree = model->Tree();
  const TStringTreeOptions& options = tree.TreeOptions();
  const bool multiSelect = options.SelectionOptions().Contains(toMultiSelect);
  const bool fullRowSelect = options.SelectionOptions().Contains(toFullRowSelect);
  const bool hideSelection = options.PaintOptions().Contains(toHideSelection);
  // Cells one pixel wide or high, or smaller, skip both the handler and the selection tint.
  const bool sizable = bounds.Width() > 1 && bounds.Height() > 1;
  PVirtualNode node = model->NodeAt(row);

  // Called before the selection is considered, and also for a row without a node, so a handler
  // must accept a null node. Changes it makes to the content rectangle are not used afterwards.
  if (model->OnBeforeCellPaint && sizable) {
    const TRect cellRect = bounds.Round(prHalfAway);
    TRect contentRect = cellRect;
    model->OnBeforeCellPaint(&tree, canvas, node, fOriginalIndex, cpmPaint, cellRect, contentRect);
  }
  // With single selection, no full-row selection and toHideSelection set, no cell is tinted,
  // whether or not its node is selected.
  if (!fullRowSelect && !multiSelect && hideSelection) {
    PaintDefaultBackground(canvas, bounds);
    return;
  }
  if (!sizable || node == nullptr || !tree.GetSelected(node)) {
    PaintDefaultBackground(canvas, bounds);
    return;
  }

  // Read after the handler has run, so restoring it below keeps the handler's colour and removes
  // only the blend.
  const TArgbColor saved = canvas.BrushColor();
  // Without full-row selection the tint is limited to the current column, although the whole node
  // is selected.
  const bool paintsSelection = fullRowSelect || Index() == model->Col();
  if (paintsSelection) {
    auto* grid = dynamic_cast<TCustomVornTreeGrid*>(Grid());
    // Loss of input focus matters only while toHideSelection is off: the focused node then falls
    // back to kSelectionColor. With the option on, this is false and the focused node keeps
    // kFocusedSelectionColor.
    const bool unfocused = !hideSelection && grid != nullptr && !grid->HasInputFocus();
    const TAlphaColor selection =
        !unfocused && node == tree.FocusedNode() ? kFocusedSelectionColor : kSelectionColor;
    canvas.SetBrushColor(Blend(saved, selection));
  }
  canvas.FillRect(bounds.Round(prHalfAway));
  canvas.SetBrushColor(saved);
}

// Draws the image first, because DrawImage moves the left edge of `area` to where the text may
// begin. The width is tested again before the text, as the image may have used up the cell. A
// column with a cell control draws nothing here.
void TTreeColumn::DefaultDrawCell(ICanvas& canvas, const TRectF& bounds, int row,
                                  const Variant& value) {
  if (fHasCellControl)
    return;
  TVornTreeGridModel* model = Model();
  PVirtualNode node = model != nullptr ? model->NodeAt(row) : nullptr;
  TRectF area = bounds;
  const QString text = ValueToString(value);
  if (area.Width() > 0)
    DrawImage(canvas, area, node, text.isEmpty());
  if (area.Width() > 0 && !text.isEmpty())
    DrawText(canvas, area, node, text);
}

void TTreeColumn::DrawImage(ICanvas& canvas, TRectF& area, PVirtualNode node, bool textEmpty) {
  TVornTreeGridModel* model = Model();
  if (model == nullptr || node == nullptr)
    return;
  const IImageList* images = nullptr;
  const int index = model->ImageIndexOf(node, fOriginalIndex, images);
  // Without a list or an index, `area` stays as it was and the text starts at the cell's own left
  // edge.
  if (images == nullptr || index < 0)
    return;
  // Centres the image vertically; in a cell lower than the image the offset is negative and the
  // image overhangs equally above and below.
  const double top = area.Top + (area.Height() - kImageSize) / 2;
  // An image without text is centred across the cell, while one with text stands at a fixed indent
  // so that images line up from row to row.
  const double left =
      textEmpty ? area.Left + (area.Width() - kImageSize) / 2 : area.Left + kImageIndent;
  const TRectF image = TRectF::Bounds(left, top, kImageSize, kImageSize);
  canvas.DrawImage(*images, index, image.Round(prHalfAway), 1.0);
  if (!textEmpty)
    area.Left = image.Right + kTextAfterImage;
}

void TTreeColumn::DrawText(ICanvas& canvas, const TRectF& area, PVirtualNode node,
                           const QString& text) {
  TVornTreeGridModel* model = Model();
  const TArgbColor savedBrush = canvas.BrushColor();
  const TArgbColor savedFont = canvas.FontColor();
  if (model != nullptr && model->OnPaintText) {
    // The handler passes the text colour through the brush. Opaque black is loaded first, so a
    // handler that leaves the brush alone gets black text and not text in the background colour.
    canvas.SetBrushColor(0xFF000000);
    model->OnPaintText(&model->Tree(), canvas, node, fOriginalIndex, ttNormal);
    // Overwrites any font colour set by the handler; the brush is what counts. Both colours are
    // put back to their earlier values by the end of the method.
    canvas.SetFontColor(canvas.BrushColor());
    canvas.SetBrushColor(savedBrush);
  }
  canvas.TextOut(area.Round(prHalfAway), text, ActualAlign());
  canvas.SetFontColor(savedFont);
}

// --- TVirtualStringTreeModel ---

void TVirtualStringTreeModel::GetHitTestInfoAt(int x, int y, bool relative, THitInfo& hitInfo) {
  TVirtualStringTree::GetHitTestInfoAt(x, y, relative, hitInfo);
  // A hit on the expand button is reported as a hit on the indent, so code acting on this result
  // does not see a button there.
  if (hitInfo.HitPositions.Contains(hiOnItemButton)) {
    hitInfo.HitPositions.Exclude(hiOnItemButton);
    hitInfo.HitPositions.Include(hiOnItemIndent);
  }
}

// --- TVornTreeGridModel ---

TVornTreeGridModel::TVornTreeGridModel()
    : fHub(std::make_unique<TTreeMessageHub>()),
      fTree(std::make_unique<TVirtualStringTreeModel>()) {
  fTree->SetIndent(10);
  // Both handlers capture `this`, which is why the destructor has to detach them before anything
  // is freed.
  fTree->OnStructureChange = [this](TBaseVirtualTree*, PVirtualNode, TChangeReason) {
    CheckRowCount();
  };
  fTree->OnSendMessage = [this](TVTObject* sender, TMessageBase& message) {
    TreeMessage(sender, message);
  };
}

TVornTreeGridModel::~TVornTreeGridModel() {
  // The tree tells of its nodes and columns going while it is freed; nobody listens then.
  fTree->OnSendMessage = nullptr;
  fTree->OnStructureChange = nullptr;
  // TreeMessage publishes through the hub, so the hub may go only after the handlers are detached.
  fHub.reset();
  fTree.reset();
}

uint64_t TVornTreeGridModel::SubscribeToMessage(std::type_index messageClass,
                                                TTreeMessageHub::TListener listener) {
  return fHub->Subscribe(messageClass, std::move(listener));
}

void TVornTreeGridModel::Unsubscribe(std::type_index messageClass, uint64_t id) {
  fHub->Unsubscribe(messageClass, id);
}

// Rows count visible nodes, so collapsing or expanding a node gives the nodes below it other row
// numbers. A row outside the range, including -1 for no current row, gives null.
PVirtualNode TVornTreeGridModel::NodeAt(int row) const {
  if (row < 0 || uint32_t(row) >= fTree->VisibleCount())
    return nullptr;
  return fTree->GetNode(uint32_t(row));
}

int TVornTreeGridModel::ImageIndexOf(PVirtualNode node, TColumnIndex column,
                                     const IImageList*& images) const {
  // The model's list is the default, and the extended handlers can replace it. The first handler
  // assigned, the model's own before the tree's, is the only one asked, even if it leaves the
  // index at -1.
  images = Images;
  int index = -1;
  bool ghosted = false;
  TVirtualStringTreeModel& tree = *fTree;
  if (OnGetImageIndexEx)
    OnGetImageIndexEx(&tree, node, ikNormal, column, ghosted, index, images);
  else if (OnGetImageIndex)
    OnGetImageIndex(&tree, node, ikNormal, column, ghosted, index);
  else if (tree.OnGetImageEx)
    tree.OnGetImageEx(&tree, node, ikNormal, column, ghosted, index, images);
  else if (tree.OnGetImage)
    tree.OnGetImage(&tree, node, ikNormal, column, ghosted, index);
  return index;
}

// Translates a display position into a header index. If the user drags header column 2 to the
// front, position 0 gives 2, and GridColumnOf(2) gives 0.
TColumnIndex TVornTreeGridModel::TreeColumnOf(int col) const {
  if (Grid() == nullptr || col < 0 || col >= Grid()->Columns().Count())
    return kNoColumn;
  auto* column = dynamic_cast<TTreeColumn*>(Grid()->ColumnByCell(col));
  return column != nullptr ? column->OriginalIndex() : kNoColumn;
}

int TVornTreeGridModel::GridColumnOf(TColumnIndex column) const {
  // A negative index is refused before the search, so that it cannot match a grid column whose own
  // index is negative.
  if (Grid() == nullptr || column < 0)
    return -1;
  for (int col = 0; col < ColumnCount(); ++col) {
    auto* gridColumn = dynamic_cast<TTreeColumn*>(Grid()->ColumnByCell(col));
    if (gridColumn != nullptr && gridColumn->OriginalIndex() == column)
      return col;
  }
  return -1;
}

std::unique_ptr<TVornGridColumn>
TVornTreeGridModel::CreateGridColumn(TVornGridColumns& collection) {
  // Columns may be created only while the grid handles a TAddColumnMessage, which raises this
  // flag. Adding one directly to the grid would leave it without a header column.
  check(fAddColumnAllow, "Using Header.Columns property for add new Column");
  return std::make_unique<TTreeColumn>(collection);
}

void TVornTreeGridModel::CheckRowCount() {
  if (RowCount() != int(fTree->VisibleCount()))
    InvalidateRowCount();
}

// Brings the grid's rows in line with the visible nodes, drops cached values and keeps the current
// row where possible. The update guard is declared first and so ends last, after the current cell
// has been placed.
void TVornTreeGridModel::InvalidateRowCount() {
  BeginUpdate();
  const auto endUpdate = qScopeGuard([this] { EndUpdate(); });
  // Taken before the rebuild, which may itself change the current cell.
  const TPoint old = Current();
  const int oldRow = Row();
  const int count = int(fTree->VisibleCount());
  {
    // Makes FixFocus do nothing while the rows are replaced. The flag falls at the end of this
    // block, before the current cell is restored.
    fRebuildingRows = true;
    const auto rebuilt = qScopeGuard([this] { fRebuildingRows = false; });
    // Every row is refreshed even when the count stays; a rebuild through zero rows would
    // scroll to the top on every repaint of the tree.
    if (Grid() != nullptr) {
      if (count != RowCount()) {
        Grid()->SetupRows(count, false);
      } else {
        // The cache must go even though the count is the same: other nodes may now stand in the
        // same rows, and the old texts would be painted for them.
        ClearCache();
        Grid()->InvalidateData();
      }
    } else {
      SetRowCount(0);
      SetRowCount(count);
    }
  }
  // With 5 rows left, an old row of 7 becomes 4; with none left, the range shrinks to -1 and no
  // row is current.
  const int row = std::clamp(oldRow, -1, RowCount() - 1);
  if (row != oldRow)
    MakeCurrent({old.X, row});
}

void TVornTreeGridModel::MakeCurrent(TPoint cell) {
  // A row is current only in one of the grid's columns.
  if (cell == Current() || (cell.Y >= 0 && (cell.X < 0 || cell.X >= ColumnCount())))
    return;
  SetCurrentCell(cell);
  CellSelected(cell);
}

// The model acts before it publishes, so the grid's listeners already find the new row count and
// current cell.
void TVornTreeGridModel::TreeMessage(TVTObject* sender, TMessageBase& message) {
  if (dynamic_cast<TStructureChangedMessage*>(&message) != nullptr ||
      dynamic_cast<TToggleMessage*>(&message) != nullptr) {
    CheckRowCount();
  } else if (auto* changing = dynamic_cast<TFocusChangingMessage*>(&message)) {
    // The changed message does not say what differed, so both comparisons are made when the change
    // is announced and kept for FocusChanged.
    fFocusedRowChanging = changing->OldNode() != changing->NewNode();
    fFocusedColChanging = changing->OldColumn() != changing->NewColumn();
  } else if (auto* changed = dynamic_cast<TFocusChangedMessage*>(&message)) {
    // While CanSelectCell moves the tree's focus, the grid already has its target cell and this
    // echo is dropped.
    if (!fPendingRowIndexChange)
      FocusChanged(*changed);
  }
  fHub->Publish(sender, message);
}

// Carries a focus change made in the tree over to the grid. When only the column changed the row
// stays, and a null node means no current row.
void TVornTreeGridModel::FocusChanged(const TFocusChangedMessage& message) {
  BeginUpdate();
  {
    const auto endUpdate = qScopeGuard([this] { EndUpdate(); });
    // A tree column without a grid column keeps the current column (or takes the main one).
    int col = GridColumnOf(message.Column());
    if (col < 0)
      col = Current().X >= 0 ? Current().X : GridColumnOf(fTree->Header().MainColumn());
    if (!fFocusedRowChanging)
      MakeCurrent({col, Row()});
    else if (message.Node() == nullptr)
      MakeCurrent({col, -1});
    else if (Row() != int(message.Node()->VisibleIndex))
      MakeCurrent({col, int(message.Node()->VisibleIndex)});
  }
  // Cleared for the next round; a stale flag would make a later change of column look like a
  // change of row.
  fFocusedRowChanging = false;
  fFocusedColChanging = false;
}

// More than a question: when the answer is yes, the tree's focus and selection have already moved
// to the cell. Columns other than the main one are selectable only with both toExtendedFocus and
// toGridExtensions. Nothing in the tree is touched until the inherited check has agreed as well.
bool TVornTreeGridModel::CanSelectCell(TPoint cell) {
  TVirtualStringTreeModel& tree = *fTree;
  const TStringTreeOptions& options = tree.TreeOptions();
  const TColumnIndex column = TreeColumnOf(cell.X);
  const bool allowed = column == tree.Header().MainColumn() ||
                       (options.SelectionOptions().Contains(toExtendedFocus) &&
                        options.MiscOptions().Contains(toGridExtensions));
  if (!allowed || !TVornGridModel::CanSelectCell(cell))
    return false;
  // The tree's focus follows the grid here; its own notification of that move must not move
  // the grid's current cell back or a second time.
  fPendingRowIndexChange = true;
  const auto pending = qScopeGuard([this] { fPendingRowIndexChange = false; });
  if (column != tree.FocusedColumn())
    tree.SetFocusedColumn(column);
  // A negative row means that no cell is current, so the tree's focus is cleared too.
  if (cell.Y < 0) {
    tree.SetFocusedNode(nullptr);
  } else if (tree.FocusedNode() == nullptr || int(tree.FocusedNode()->VisibleIndex) != cell.Y) {
    PVirtualNode node = NodeAt(cell.Y);
    tree.SetFocusedNode(node);
    // Reads the focus back and selects that node, which also covers the case of no node being
    // focused after the call.
    if (tree.FocusedNode() != nullptr)
      tree.SetSelected(tree.FocusedNode(), true);
  }
  return true;
}

Variant TVornTreeGridModel::GetValue(int col, int row) {
  PVirtualNode node = NodeAt(row);
  if (node == nullptr)
    return {};
  return Variant(fTree->GetText(node, TreeColumnOf(col)));
}

void TVornTreeGridModel::SetValue(int col, int row, const Variant& value) {
  PVirtualNode node = NodeAt(row);
  if (node != nullptr)
    fTree->SetText(node, TreeColumnOf(col), VarToStr(value));
  // Keeps the value as it was passed in, so the next painting does not depend on reading the tree
  // again.
  CacheValue({col, row}, value);
}

void TVornTreeGridModel::SetRowHeight(double value) {
  const int height = RoundCeiling(value);
  TVornGridModel::SetRowHeight(height);
  if (fTree->DefaultNodeHeight() == uint32_t(height))
    return;
  auto* treeGrid = dynamic_cast<TCustomVornTreeGrid*>(Grid());
  const int thickness = treeGrid != nullptr         ? treeGrid->RowLineThickness()
                        : Presentation() != nullptr ? Presentation()->DefaultLineWidth()
                                                    : 0;
  // A node's height includes the line below it, while a row's does not: a height of 20.3 rounds up
  // to 21 and, with a line of 1, gives nodes of 22. SyncRowHeight makes the opposite conversion.
  fTree->SetDefaultNodeHeight(uint32_t(height + std::max(thickness, 0)));
}

// --- TCustomVornTreeGrid ---

TCustomVornTreeGrid::TCustomVornTreeGrid()
    : TCustomVornGrid(std::make_unique<TVornTreeGridModel>()) {
  // The current state of the header and the tree is copied directly, since changes made before the
  // subscriptions below were not heard.
  SetupRows(0, false);
  HeaderUpdated();
  TreeOptionsUpdated();
  Listen(typeid(TAddColumnMessage));
  Listen(typeid(TUpdateColumnMessage));
  Listen(typeid(TRemoveColumnMessage));
  Listen(typeid(TClearColumnsMessage));
  Listen(typeid(TUpdateHeaderMessage));
  Listen(typeid(TUpdateGridTreeMessage));
  Listen(typeid(TInvalidateTreeMessage));
  Listen(typeid(TInvalidateTreeNodeRectMessage));
  Listen(typeid(TGetTextWidthMessage));
  // Set last: until then TreeOptionsUpdated holds an update lock around the change of options.
  fConstructed = true;
}

void TCustomVornTreeGrid::Loaded() {
  SetLoading(false);
  if (fObserver != nullptr)
    fObserver->GridLoaded();
  // Heights are followed only after loading, and a second call must not subscribe again, or
  // SyncRowHeight would run twice for each message.
  if (!std::exchange(fLoadedOnce, true))
    Listen(typeid(TUpdateRowHeigthMessage));
}

int TCustomVornTreeGrid::RowLineThickness() const {
  // The line the view draws below every row: a node's height includes it.
  return Presentation() != nullptr ? std::max(RowAxis().Spacing, 0) : 0;
}

void TCustomVornTreeGrid::RefreshNodeRect(const TRect& rect) {
  const int thickness = RowLineThickness();
  // The node rectangle carries the tree's scroll offsets; the two-argument hit test takes
  // them off again.
  PVirtualNode node = Tree().GetNodeAt(rect.Left + 1 + thickness, rect.Top + 1 + thickness);
  if (node == nullptr)
    return;
  const int row = int(node->VisibleIndex);
  // The tree can be ahead of the grid, with a node visible for which the grid has no row yet.
  if (row < 0 || row >= RowCount())
    return;
  TVornTreeGridModel& model = Model();
  // The cache is refilled from the tree before the row is repainted; otherwise the old texts would
  // appear again.
  for (int col = 0; col < ColCount(); ++col)
    model.CacheValue({col, row}, model.GetValue(col, row));
  InvalidateRow(row);
}

void TCustomVornTreeGrid::SyncRowHeight() {
  const int thickness = RowLineThickness();
  const int nodeHeight = int(Tree().DefaultNodeHeight());
  // Nothing to do when both heights agree, for example nodes of 22 with rows of 21 and a line of
  // 1. A node height that would leave less than one pixel for the row is ignored.
  if (nodeHeight == GetEffectiveRowHeight() + thickness || nodeHeight - thickness < 1)
    return;
  Model().SetRowHeight(nodeHeight - thickness);
  Model().ContentChanged();
  Invalidate();
}

void TCustomVornTreeGrid::Listen(std::type_index messageClass) {
  const uint64_t id = Model().SubscribeToMessage(
      messageClass, [this](TVTObject*, TMessageBase& message) { ColumnMessage(message); });
  // Class and id are both kept, as the destructor needs the pair to unsubscribe.
  fSubscriptions.emplace_back(messageClass, id);
}

namespace {
TVornGridBaseOptions WithOption(TVornGridBaseOptions options, TVornGridBaseOption option, bool on) {
  return on ? options | GridBaseOptionBit(option) : options & ~GridBaseOptionBit(option);
}
} // namespace

void TCustomVornTreeGrid::HeaderUpdated() {
  const TVTHeaderOptions header = Tree().Header().Options();
  // Starts from the present options and changes just three bits, so those set by
  // TreeOptionsUpdated survive.
  TVornGridBaseOptions options = Model().Options();
  options = WithOption(options, gboColumnResize, header.Contains(hoColumnResize));
  options = WithOption(options, gboColumnMove, header.Contains(hoDrag));
  options = WithOption(options, gboHeader, header.Contains(hoVisible));
  Model().SetOptions(options);
  if (fObserver != nullptr)
    fObserver->HeaderOptionsCopied();
}

void TCustomVornTreeGrid::TreeOptionsUpdated() {
  const TStringTreeOptions& tree = Tree().TreeOptions();
  fReadOnly = tree.MiscOptions().Contains(toReadOnly);
  fEditing = tree.MiscOptions().Contains(toEditable);
  // Must be read before SetOptions below, which rebuilds the model's options.
  const bool rowLinesBefore = Model().HasOption(gboRowLines);
  const bool rowLines = tree.PaintOptions().Contains(toShowHorzGridLines);
  const bool colLines = tree.PaintOptions().Contains(toShowVertGridLines);
  // The lines the view draws. The grid's own options rebuild the model's from its flavours,
  // so the header's part is taken again after them.
  TVornGridOptions lines = Options();
  lines = rowLines ? lines | GridOptionBit(vgoRowLines) : lines & ~GridOptionBit(vgoRowLines);
  lines = colLines ? lines | GridOptionBit(vgoColLines) : lines & ~GridOptionBit(vgoColLines);
  if (lines != Options()) {
    // While the grid is being made there is nothing to lay out yet (and nothing to measure
    // with).
    if (!fConstructed)
      RaiseUpdateLock();
    SetOptions(lines);
    if (!fConstructed)
      LowerUpdateLock();
    HeaderUpdated();
  }
  // Read again here, because SetOptions and HeaderUpdated may have changed them since.
  TVornGridBaseOptions options = Model().Options();
  options =
      WithOption(options, gboAlwaysShowSelection, !tree.PaintOptions().Contains(toHideSelection));
  options = WithOption(options, gboRowLines, rowLines);
  options = WithOption(options, gboColLines, colLines);
  options = WithOption(options, gboRowSelect, tree.SelectionOptions().Contains(toFullRowSelect));
  Model().SetOptions(options);
  // The observer is left alone only when row lines were on and stay on.
  if (fObserver != nullptr && !(rowLinesBefore && rowLines))
    fObserver->RowLinesChanged();
}

// The listeners capture this grid, so they are removed while the model, owned by the base class,
// still exists.
TCustomVornTreeGrid::~TCustomVornTreeGrid() {
  for (const auto& [messageClass, id] : fSubscriptions)
    Model().Unsubscribe(messageClass, id);
}

TTreeColumn* TCustomVornTreeGrid::TreeColumn(int col) const {
  return dynamic_cast<TTreeColumn*>(ColumnByCell(col));
}

// Applies one tree message to the grid. Header columns are addressed by their own index, which
// differs from the display position once columns have been moved.
void TCustomVornTreeGrid::ColumnMessage(TMessageBase& message) {
  TVornTreeGridModel& model = Model();
  TVirtualTreeColumns& header = Tree().Header().Columns();
  if (dynamic_cast<TAddColumnMessage*>(&message) != nullptr) {
    model.fAddColumnAllow = true;
    TVornGridColumn* added = nullptr;
    {
      // Withdraws the permission even if adding throws, so that CreateGridColumn refuses columns
      // from elsewhere again.
      const auto allowed = qScopeGuard([&model] { model.fAddColumnAllow = false; });
      added = Columns().Add();
    }
    // The static cast relies on CreateGridColumn making nothing but TTreeColumn objects.
    auto* column = static_cast<TTreeColumn*>(added);
    // Header columns are announced in the order they were added, one message each.
    column->SetOriginalIndex(Columns().Count() - 1);
    if (column->OriginalIndex() < header.Count())
      column->CopyFrom(header.Items(column->OriginalIndex()));
  } else if (auto* update = dynamic_cast<TUpdateColumnMessage*>(&message)) {
    const int index = int(update->Value());
    if (index < 0 || index >= header.Count())
      return;
    TTreeColumn* column = TreeColumn(model.GridColumnOf(index));
    if (column != nullptr)
      column->CopyFrom(header.Items(index));
  } else if (auto* remove = dynamic_cast<TRemoveColumnMessage*>(&message)) {
    const int index = int(remove->Value());
    TTreeColumn* column = TreeColumn(index);
    if (column == nullptr)
      return;
    // The header columns after the removed one moved down by one.
    const int removed = column->OriginalIndex();
    // Delete wants the index in the collection, not the display position. The column is gone
    // afterwards, which is why its header index was saved first.
    Columns().Delete(Columns().IndexOf(column));
    // Closes the gap in the numbering: after header column 1 is removed, the indices 0, 2, 3
    // become 0, 1, 2. Without this the later columns would show the texts of their neighbours.
    for (int col = 0; col < Columns().Count(); ++col) {
      TTreeColumn* rest = TreeColumn(col);
      if (rest != nullptr && rest->OriginalIndex() > removed)
        rest->SetOriginalIndex(rest->OriginalIndex() - 1);
    }
  } else if (dynamic_cast<TUpdateHeaderMessage*>(&message) != nullptr) {
    HeaderUpdated();
  } else if (dynamic_cast<TUpdateGridTreeMessage*>(&message) != nullptr) {
    TreeOptionsUpdated();
  } else if (auto* measure = dynamic_cast<TGetTextWidthMessage*>(&message)) {
    // The answer travels back inside the message, which works because Publish passes the sender's
    // object by reference and returns after the listeners have run.
    measure->SetWidth(float(Measurer().TextWidth(measure->Value())));
  } else if (dynamic_cast<TInvalidateTreeMessage*>(&message) != nullptr) {
    model.InvalidateRowCount();
    Invalidate();
  } else if (auto* nodeRect = dynamic_cast<TInvalidateTreeNodeRectMessage*>(&message)) {
    RefreshNodeRect(nodeRect->Value());
  } else if (dynamic_cast<TUpdateRowHeigthMessage*>(&message) != nullptr) {
    SyncRowHeight();
  } else if (dynamic_cast<TClearColumnsMessage*>(&message) != nullptr) {
    Columns().BeginUpdate();
    const auto endUpdate = qScopeGuard([this] { Columns().EndUpdate(); });
    // Goes from the end, so a deletion does not shift the columns still to be deleted.
    for (int index = Columns().Count() - 1; index >= 0; --index)
      Columns().Delete(index);
  }
}

// The column already has its new width, so Resized has only the header left to update, and does so
// before the inherited handling.
void TCustomVornTreeGrid::DoColumnSized(int col) {
  TTreeColumn* column = TreeColumn(col);
  if (column != nullptr)
    column->Resized(column->Width());
  TCustomVornGrid::DoColumnSized(col);
}

// Returns the first row, counted from the top, whose text in this column begins with `text`,
// ignoring case. An empty text or a foreign column gives -1.
int TCustomVornTreeGrid::IncrementalSearch(TVornGridColumn* column, const QString& text) {
  const auto* treeColumn = dynamic_cast<TTreeColumn*>(column);
  if (treeColumn == nullptr || text.isEmpty())
    return -1;
  TVirtualStringTreeModel& tree = Tree();
  const TColumnIndex index = treeColumn->OriginalIndex();
  for (int row = 0; row < RowCount(); ++row) {
    const PVirtualNode node = Model().NodeAt(row);
    if (node == nullptr)
      continue;
    const QString cell = tree.GetText(node, index);
    // Zero means a match. The prefix test only provides the starting value, and a handler may
    // overrule it in either direction.
    int result = cell.startsWith(text, Qt::CaseInsensitive) ? 0 : 1;
    if (tree.OnIncrementalSearch)
      tree.OnIncrementalSearch(&tree, node, text, result);
    if (result == 0)
      return row;
  }
  return -1;
}

void TCustomVornTreeGrid::DoClickCell(TPoint cell) {
  if (fObserver != nullptr)
    fObserver->CellClicked(cell);
  TCustomVornGrid::DoClickCell(cell);
}

// Changes the header column's position but not OriginalIndex, so the grid column goes on reading
// the same texts from the tree.
void TCustomVornTreeGrid::DoColumnMoved(int col) {
  TTreeColumn* column = TreeColumn(col);
  TVirtualTreeColumns& header = Tree().Header().Columns();
  if (column != nullptr && column->OriginalIndex() >= 0 &&
      column->OriginalIndex() < header.Count() && col >= 0)
    header.Items(column->OriginalIndex()).SetPosition(uint32_t(col));
  TCustomVornGrid::DoColumnMoved(col);
}

void TCustomVornTreeGrid::FixFocus() {
  // While the model rebuilds the rows it places the current cell itself.
  if (!Model().fRebuildingRows)
    TCustomVornGrid::FixFocus();
}
