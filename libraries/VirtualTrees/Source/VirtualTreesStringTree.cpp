// Cell texts of the string tree, the editing life cycle of the tree and the base editor.

#include "libraries/VirtualTrees/Source/VirtualTreesStringTree.h"

#include <cmath>

// ---------------------------------------------------------------------------------------------
// Editing (base tree)

bool TBaseVirtualTree::AskEditing(PVirtualNode node, TColumnIndex column) {
  // The options, the enabled flag and ReadOnly() only give the starting answer. OnEditing is
  // called even when that answer is already false.
  bool allowed = fOptions->MiscOptions().Contains(toEditable) && fEnabled && !ReadOnly();
  if (OnEditing)
    OnEditing(this, node, column, allowed);
  return allowed;
}

bool TBaseVirtualTree::CanEdit(PVirtualNode node, TColumnIndex column) {
  return AskEditing(node, column);
}

bool TBaseVirtualTree::EditNode(PVirtualNode node, TColumnIndex column) {
  check(node != nullptr, "Node must not be nil.");
  // The column may be -1 or a real index: with three columns, -1 to 2 pass and -2 and 3 fail.
  check(column > kInvalidColumn && (column < fHeader->Columns().Count() || column == kNoColumn),
        "Column must be a valid column index (-1 if no header is shown).");
  // A running edit is left as it is and reported as success, even when it belongs to another node
  // or column.
  if (IsEditing())
    return true;
  if (ReadOnly())
    return false;
  SetFocusedNode(node);
  // OpenEditor works on fFocusedNode, not on a parameter, so the edit goes on only if the focus
  // really arrived at this node.
  if (fFocusedNode != node || !CanEdit(node, column))
    return false;
  // OpenEditor reads fEditColumn, so it is set first.
  fEditColumn = column;
  if (!node->States.Contains(vsInitialized))
    InitializeNode(node);
  OpenEditor();
  // OpenEditor returns nothing. An editor that was missing or refused to start shows only in the
  // tree state.
  return IsEditing();
}

std::shared_ptr<IVTEditLink> TBaseVirtualTree::ObtainEditLink(PVirtualNode node,
                                                              TColumnIndex column) {
  std::shared_ptr<IVTEditLink> link;
  // Without a handler the result stays null, which OpenEditor takes as "no editor". A handler that
  // leaves it null is an error instead.
  if (OnCreateEditor) {
    OnCreateEditor(this, node, column, link);
    if (!link)
      throw EVirtualTreeError("Edit link must not be nil.", 2000);
  }
  return link;
}

void TBaseVirtualTree::OpenEditor() {
  // The pending flag goes first, so that none of the early returns below leaves an edit waiting.
  ChangeTreeStates({}, {tsEditPending});
  if (fFocusedNode == nullptr || fFocusedNode->States.Contains(vsDisabled) || ReadOnly() ||
      fEditLink)
    return;
  fEditLink = ObtainEditLink(fFocusedNode, fEditColumn);
  if (!fEditLink)
    return;
  // This second reference keeps the editor alive if PrepareEdit or BeginEdit ends the edit and
  // thereby clears fEditLink.
  std::shared_ptr<IVTEditLink> link = fEditLink;
  // tsEditing is entered before the editor is called, because EndEditNode and CancelEditNode do
  // nothing without it. Pending clicks, drags and scrolling are dropped in the same step.
  ChangeTreeStates({tsEditing}, {tsToggleFocusedSelection, tsClearPending, tsDrawSelPending,
                                 tsDrawSelecting, tsMouseCheckPending, tsOLEDragging,
                                 tsOLEDragPending, tsScrolling, tsScrollPending});
  if (link->PrepareEdit(*this, fFocusedNode, fEditColumn)) {
    InvalidateNode(fFocusedNode);
    if (!link->BeginEdit())
      ChangeTreeStates({}, {tsEditing});
  } else {
    ChangeTreeStates({}, {tsEditing});
  }
  // Covers a refusal by PrepareEdit or BeginEdit as well as an edit ended from inside them. A link
  // left here would block the next OpenEditor.
  if (!fStates.Contains(tsEditing))
    fEditLink.reset();
}

bool TBaseVirtualTree::EndEditNode() {
  // With nothing to end the answer is true. An edit that is only pending goes to CommitEditing,
  // which drops the flag and answers false.
  if (fStates.Contains(tsEditing) || fStates.Contains(tsEditPending))
    return CommitEditing();
  return true;
}

bool TBaseVirtualTree::CommitEditing() {
  // The link is held here: its answer may end the edit from inside.
  std::shared_ptr<IVTEditLink> link = fEditLink;
  // The editor is asked only while tsEditing is set. If it answers false, the state and the link
  // stay and the edit goes on.
  const bool result = fStates.Contains(tsEditing) && link && link->EndEdit();
  if (result) {
    // State and link are cleared before OnEdited, so a handler that opens another editor is not
    // stopped by the old link.
    ChangeTreeStates({}, {tsEditing});
    fEditLink.reset();
    if (OnEdited)
      OnEdited(this, fFocusedNode, fEditColumn);
  }
  ChangeTreeStates({}, {tsEditPending});
  return result;
}

bool TBaseVirtualTree::CancelEditNode() {
  if (fStates.Contains(tsEditing) || fStates.Contains(tsEditPending))
    return AbortEditing();
  return true;
}

bool TBaseVirtualTree::AbortEditing() {
  ChangeTreeStates({}, {tsEditPending});
  std::shared_ptr<IVTEditLink> link = fEditLink;
  // TBaseStringEditLink::CancelEdit calls back into CancelEditNode. That inner call gets false
  // from the editor, which is already stopping, so only the outer call leaves tsEditing and fires
  // OnEditCancelled.
  const bool result = fStates.Contains(tsEditing) && link && link->CancelEdit();
  if (result) {
    ChangeTreeStates({}, {tsEditing});
    if (OnEditCancelled)
      OnEditCancelled(this, fEditColumn);
    // During destruction the field keeps its link. Otherwise it must be emptied, or OpenEditor
    // would refuse the next edit.
    if (!fDestroying)
      fEditLink.reset();
  }
  return result;
}

void TBaseVirtualTree::MainColumnMoved() {
  CancelEditNode();
}

// ---------------------------------------------------------------------------------------------
// String tree

TCustomVirtualStringTree::TCustomVirtualStringTree() : fDefaultText(QStringLiteral("Node")) {
  fOptions = std::make_unique<TCustomStringTreeOptions>(*this);
  // Four bytes hold the one uint32_t that CachedWidth reads in each node's block.
  fInternalDataOffset = ReserveNodeDataArea(4);
}

TVirtualStringTree::TVirtualStringTree() {
  // Replaces the options made by the base constructor. TreeOptions() casts without a check and
  // relies on this type.
  fOptions = std::make_unique<TStringTreeOptions>(*this);
}

// Does no check of its own: InvalidateNode and MeasureNodeWidth turn away null and the root before
// they call it.
uint32_t& TCustomVirtualStringTree::CachedWidth(PVirtualNode node) const {
  return *reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(node) + fInternalDataOffset);
}

QString TCustomVirtualStringTree::GetText(PVirtualNode node, TColumnIndex column) {
  check(node != nullptr, "Node must not be nil.");
  if (!node->States.Contains(vsInitialized) && node != RootNode())
    InitializeNode(node);
  // The default text remains when there is no OnGetText or the handler leaves the text alone.
  QString text = fDefaultText;
  AskText(node, column, ttNormal, text);
  return text;
}

void TCustomVirtualStringTree::SetText(PVirtualNode node, TColumnIndex column,
                                       const QString& value) {
  // The tree stores no cell text. OnNewText must keep the value, and it runs before the
  // invalidation, so a later measurement asks for the new text.
  FireNewText(node, column, value);
  InvalidateNode(node);
}

void TCustomVirtualStringTree::AskText(PVirtualNode node, TColumnIndex column, TVTTextType textType,
                                       QString& text) {
  if (OnGetText)
    OnGetText(this, node, column, textType, text);
}

void TCustomVirtualStringTree::FireNewText(PVirtualNode node, TColumnIndex column,
                                           const QString& text) {
  if (OnNewText)
    OnNewText(this, node, column, text);
}

void TCustomVirtualStringTree::InvalidateNode(PVirtualNode node) {
  TBaseVirtualTree::InvalidateNode(node);
  if (node != nullptr && node != RootNode()) {
    CachedWidth(node) = 0;
    node->States.Exclude(vsHeightMeasured);
  }
}

bool TCustomVirtualStringTree::IsCellEmpty(PVirtualNode node, TColumnIndex column) {
  return GetText(node, column).isEmpty();
}

int TCustomVirtualStringTree::MeasureNodeWidth(PVirtualNode node, TColumnIndex column) {
  if (node == nullptr)
    return 0;
  // A multiline cell in a valid column takes the column's width, whatever its text.
  if (column >= 0 && node->States.Contains(vsMultiline) && Header().Columns().IsValidColumn(column))
    return Header().Columns().Items(column).Width();
  // The node has room for one width only, so other columns are measured on every call.
  if (column != Header().MainColumn())
    return MeasureTextWidth(node, column, GetText(node, column));
  if (node == RootNode())
    return 0;
  // A reference into the node's block: the assignment below fills the cache until InvalidateNode
  // or MainColumnMoved sets it back to 0.
  uint32_t& width = CachedWidth(node);
  if (width == 0)
    width = static_cast<uint32_t>(MeasureTextWidth(node, column, GetText(node, column)));
  return static_cast<int>(width);
}

int TCustomVirtualStringTree::MeasureTextWidth(PVirtualNode node, TColumnIndex column,
                                               const QString& text) {
  // The margin counts on both sides: with a margin of 4, a text of 35 pixels gives 43 and an empty
  // one 8.
  int width = 2 * TextMargin();
  if (!text.isEmpty())
    width += TextPixelWidth(node, column, text);
  return width;
}

int TCustomVirtualStringTree::TextPixelWidth(PVirtualNode, TColumnIndex, const QString& text) {
  TGetTextWidthMessage message(text);
  SendMessage(this, message);
  // In the default rounding mode halves go to the even number: 12.5 becomes 12 and 13.5 becomes
  // 14.
  return static_cast<int>(std::nearbyint(message.Width()));
}

void TCustomVirtualStringTree::MainColumnMoved() {
  TBaseVirtualTree::MainColumnMoved();
  // The cached widths belong to the former main column. The NoInit walk avoids initializing nodes
  // just to reset them.
  for (PVirtualNode run = GetFirstNoInit(); run != nullptr; run = GetNextNoInit(run))
    CachedWidth(run) = 0;
}

std::shared_ptr<IVTEditLink> TCustomVirtualStringTree::ObtainEditLink(PVirtualNode node,
                                                                      TColumnIndex column) {
  std::shared_ptr<IVTEditLink> link = TBaseVirtualTree::ObtainEditLink(node, column);
  check(link != nullptr, "No default Edit link");
  return link;
}

// ---------------------------------------------------------------------------------------------
// Base editor

void TBaseStringEditLink::ShowEditor() {
  fEdit->Show();
}

void TBaseStringEditLink::HideEditor() {
  fEdit->Hide();
}

bool TBaseStringEditLink::PrepareEdit(TBaseVirtualTree& tree, PVirtualNode node,
                                      TColumnIndex column) {
  auto* stringTree = dynamic_cast<TCustomVirtualStringTree*>(&tree);
  // False makes OpenEditor leave tsEditing and release this link.
  if (stringTree == nullptr)
    return false;
  fTree = stringTree;
  fNode = node;
  fColumn = column;
  return true;
}

bool TBaseStringEditLink::BeginEdit() {
  const bool result = !fStopping;
  if (result && fEdit) {
    ShowEditor();
    fEdit->SelectAll();
    fEdit->SetFocus();
  }
  return result;
}

bool TBaseStringEditLink::CancelEdit() {
  const bool result = !fStopping;
  if (result && fEdit) {
    // Set before hiding, so that a call arriving while the control hides gets false instead of
    // stopping a second time.
    fStopping = true;
    HideEditor();
    if (fTree != nullptr)
      fTree->CancelEditNode();
  }
  return result;
}

bool TBaseStringEditLink::EndEdit() {
  const bool result = !fStopping;
  if (result && fEdit) {
    fStopping = true;
    try {
      HideEditor();
    } catch (...) {
      // A failed hide takes the mark back, so the edit can still be ended or cancelled. After
      // success the mark stays and the link is used up.
      fStopping = false;
      throw;
    }
  }
  return result;
}

TRect TBaseStringEditLink::GetBounds() {
  if (!fEdit)
    return TRect();
  const QRectF bounds = fEdit->Bounds();
  // Each edge is rounded by itself, halves away from zero: 10.5 becomes 11.
  return TRect(static_cast<int>(std::lround(bounds.left())),
               static_cast<int>(std::lround(bounds.top())),
               static_cast<int>(std::lround(bounds.right())),
               static_cast<int>(std::lround(bounds.bottom())));
}

void TBaseStringEditLink::SetBounds(TRect r) {
  if (fStopping)
    return;
  if (r.Left < 0)
    r.Left = 0;
  // An editor is at least 30 pixels wide, growing away from the side it is aligned to.
  if (r.Width() < 30) {
    // A cell from 100 to 110 becomes 80 to 110 when right-justified, and 100 to 130 otherwise.
    if (fAlignment == taRightJustify)
      r.Left = r.Right - 30;
    else
      r.Right = r.Left + 30;
  }
  fTextBounds = r;
  if (fEdit)
    fEdit->SetBounds(QRectF(r.Left, r.Top, r.Width(), r.Height()));
}
