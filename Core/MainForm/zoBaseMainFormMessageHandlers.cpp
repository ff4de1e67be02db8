/*
 * Connects the named drawing handlers to the rule functions for message rows. A handler finds the
 * record behind the cell, or takes the row it is given, asks a rule about it and turns the answer
 * into canvas colours, bold type or cleared text. The user id is read from the form's session at
 * each draw, so nothing here has to be refreshed when the session changes.
 */
#include "Core/MainForm/zoBaseMainFormMessageHandlers.h"

#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoBaseMainFormMessages.h"
#include "Core/Session/zoJxt.h"
#include "Core/Session/zoUlso.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/TarvoDraw/Source/TarvoStyle.h"

namespace {

// The record drawn in `cell` of the grid behind a table window's painter, or null.
TRvsRecord* RecordOfCell(void* source, TPoint cell) {
  // The cast is unchecked, so these handlers may be registered only for windows that pass a
  // TRvsGridPainter or null as source. A grid of another class gives null, and only the cell's row
  // counts.
  auto* painter = static_cast<TRvsGridPainter*>(source);
  auto* grid = painter ? dynamic_cast<TCustomRvsGrid*>(&painter->Grid()) : nullptr;
  return grid ? grid->RecordOf(cell.Y) : nullptr;
}

// The colours of the entry `name`, where it gives them.
void ApplyEntryColors(TTarvoCustomStyles& styles, ICanvas& canvas, const QString& name) {
  const TTarvoCustomColors* colors = styles.Items().Find(name);
  if (!colors)
    return;
  // Zero means that the entry gives no colour, so the canvas keeps the one it had.
  if (colors->ResolvedBackColor() != 0)
    canvas.SetBrushColor(colors->ResolvedBackColor());
  if (colors->ResolvedForeColor() != 0)
    canvas.SetFontColor(colors->ResolvedForeColor());
}

} // namespace

void AddMessageHandlers(TfmBaseMain& form, TMainFormHandlers& handlers) {
  handlers.Format.insert(QStringLiteral("BCMessagesFormat"),
                         [&form](void* source, TTarvoCustomStyles& styles, ICanvas& canvas, TRect&,
                                 TPoint cell, TTarvoDrawStates) {
                           TRvsRecord* row = RecordOfCell(source, cell);
                           if (!row)
                             return;
                           TBCMessageRow facts;
                           facts.FromUser = VarToStr(row->GetDataN(QStringLiteral("FROMUSER")));
                           facts.ChangedByLastRefresh = row->RowFlags().Contains(rfHighlight);
                           // Without a session the id is empty, and BCMessageLook then marks no
                           // row as sent.
                           const QString userId =
                               form.Ulso() ? form.Ulso()->Principal()->UserId() : QString();
                           // The rows do not tell which of them hold only a part of a long message,
                           // so none is drawn grey.
                           const TBCMessageLook look = BCMessageLook(facts, userId, false, false);
                           if (look.Sent)
                             ApplyEntryColors(styles, canvas, QStringLiteral("SentMessages"));
                           // Bold is only switched on here, never off, and it is independent of
                           // the sent colours: a row can have both.
                           if (look.Bold)
                             canvas.SetFontBold(true);
                         });
  handlers.GetText.insert(QStringLiteral("BCMessagesGetText"), [](void*, TRvsGridColumn* column,
                                                                  TRvsRecord* row, QString& text) {
    // The column and its binding are checked first, because the mapping is then used as the field
    // name for the lookup.
    if (column && row && column->Binding() &&
        BCMessageCellHidesText(column->Mapping(), row->GetDataN(column->Mapping())))
      text.clear();
  });
  handlers.Format.insert(QStringLiteral("TransLogFormat"),
                         [](void* source, TTarvoCustomStyles& styles, ICanvas& canvas, TRect&,
                            TPoint cell, TTarvoDrawStates) {
                           // A cell without a record needs no check here, since TransLogRowFailed
                           // answers false for null.
                           if (TransLogRowFailed(RecordOfCell(source, cell)))
                             ApplyEntryColors(styles, canvas, QStringLiteral("Errors"));
                         });
}
