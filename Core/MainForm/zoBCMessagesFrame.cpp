/*
 * Connects a data grid to the message drawing rules and to a double-click callback. The handlers
 * installed by the constructor read the frame's fields when they run, so a user, option or
 * callback set later works without new wiring. SetUserId and SetAllowLongMessages request a
 * repaint themselves; assigning the public colours does not.
 */
#include "Core/MainForm/zoBCMessagesFrame.h"

#include "Core/MainForm/zoBaseMainFormMessages.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/TarvoDraw/Source/TarvoPaint.h"

#include <QVBoxLayout>

TfrBCMessages::TfrBCMessages(QWidget* parent) : QWidget(parent), fGrid(new TRvsGrid(this)) {
  setObjectName(QStringLiteral("frBCMessages"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(fGrid);
  TCustomRvsGrid& grid = fGrid->DataGrid();
  grid.OnFormatCell = [this](TCustomVornGrid&, ICanvas& canvas, const TRect&, TPoint cell,
                             TTarvoDrawStates states) { FormatCell(canvas, cell, states); };
  grid.OnGetText = [](void*, TRvsGridColumn* column, TRvsRecord* row, QString& text) {
    // Only the text to be shown is cleared; the record keeps its value.
    if (column && row && column->Binding() &&
        BCMessageCellHidesText(column->Mapping(), row->GetDataN(column->Mapping())))
      text.clear();
  };
  fGrid->OnMouseInput = [this](const MouseInput& mouse, TPoint cell) {
    // True is returned only when a message was handed to the viewer; other clicks, and double
    // clicks where no record lies, give false.
    if ((mouse.shift & ssDouble) == 0 || mouse.button != mbLeft || !OnViewMessage)
      return false;
    TRvsRecord* row = fGrid->DataGrid().RecordOf(cell.Y);
    if (!row)
      return false;
    OnViewMessage(row);
    return true;
  };
}

TfrBCMessages::~TfrBCMessages() {
  // The grid lets go of the view before the view's owner may free it.
  fGrid->SetView(nullptr);
}

void TfrBCMessages::SetView(TRvsView* view) {
  fGrid->SetView(view);
}

void TfrBCMessages::SetUserId(const QString& userId) {
  fUserId = userId;
  fGrid->viewport()->update();
}

void TfrBCMessages::SetAllowLongMessages(bool value) {
  fAllowLongMessages = value;
  fGrid->viewport()->update();
}

void TfrBCMessages::FormatCell(ICanvas& canvas, TPoint cell, TTarvoDrawStates states) {
  TRvsRecord* row = fGrid->DataGrid().RecordOf(cell.Y);
  if (!row)
    return;
  TBCMessageRow facts;
  facts.FromUser = VarToStr(row->GetDataN(QStringLiteral("FROMUSER")));
  facts.PartOfLongMessage = IsPartOfLongMessage && IsPartOfLongMessage(row);
  facts.Focused = (states & DrawStateBit(tdsFocused)) != 0;
  // The last argument tells the rules whether sent messages have a font colour of their own.
  const TBCMessageLook look = BCMessageLook(facts, fUserId, fAllowLongMessages, SentForeColor != 0);
  if (look.Sent) {
    canvas.SetBrushColor(SentBackColor);
    if (SentForeColor != 0)
      canvas.SetFontColor(SentForeColor);
  }
  // Applied last, so grey replaces the sent font colour when both are asked for, while the sent
  // background stays.
  if (look.Grey)
    canvas.SetFontColor(kLongMessagePartColor);
}
