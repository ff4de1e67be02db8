/*
 * Gives the negotiated-deal handlers plain data about the active table window and carries their
 * questions and lookups to the session. Snapshot() reads the window, its current row and the row's
 * board into one structure, so the enabling rules work on values and never touch a browser or a
 * record. SelectedRows() and HasColumn() ask Window() again, so they describe the window that is
 * active when they run, not the one an earlier snapshot saw. A missing session, table, column or
 * dialog becomes an empty value, zero, false or -1 instead of an error.
 */
#include "Currency/fqNegdealPort.h"

#include "Base/zoSettings.h"
#include "Core/MainForm/zoBaseMainFormSecurities.h"
#include "Core/Session/zoJxt.h"
#include "Core/Session/zoUlso.h"
#include "Currency/fqAuctionPacketDialog.h"
#include "Currency/fqMainForm.h"
#include "Currency/fqOTCT.h"
#include "Currency/fqRvsHelpers.h"
#include "Currency/fqSettings.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Data/RvsBookmarks.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

namespace {

// Accepts a null record, so a lookup that found nothing can be passed straight in, as
// SecurityBasePrice() does.
TRvsColumn* FindColumn(TRvsRecord* record, const QString& name) {
  return record && record->Table() ? record->Table()->Columns()->FindColumn(name) : nullptr;
}

// A missing column and a blank value both give an empty string. Where the difference matters the
// caller also asks HasColumn(), as Snapshot() does for FIRMID.
QString FieldText(TRvsRecord* record, const QString& name) {
  TRvsColumn* column = FindColumn(record, name);
  return column ? VarToStr(record->GetDataC(column)).trimmed() : QString();
}

// The marked rows of the browser, else its current row alone.
std::vector<TRvsRecord*> RowsOf(const IRvsBrowser* browser) {
  std::vector<TRvsRecord*> rows;
  if (!browser)
    return rows;
  if (TRvsGridBookmarks* selection = browser->GetSelection())
    for (int i = 0; i < selection->Count(); ++i)
      if (TRvsRecord* row = selection->GetItem(i))
        rows.push_back(row);
  // Tests the collected rows and not the count of marks, so marks that yield no record also fall
  // back to the current row.
  if (rows.empty())
    if (TRvsRecord* current = browser->GetCurrent())
      rows.push_back(current);
  return rows;
}

} // namespace

TDesktopNegdealPort::TDesktopNegdealPort(TfmMain& form, TActiveWindowSource source)
    : fForm(form), fSource(std::move(source)), fServices(form) {}

TActiveWindow TDesktopNegdealPort::Window() const {
  return fSource ? fSource() : DesktopActiveWindow(fForm);
}

TNegdealSnapshot TDesktopNegdealPort::Snapshot() {
  TNegdealSnapshot s;
  const TActiveWindow window = Window();
  TJxtClient* client = fForm.Ulso() ? fForm.Ulso()->Principal() : nullptr;
  // Stays empty without a session. The rule that compares it with the row's firm therefore first
  // requires a non-empty FirmId.
  s.SessionFirm = client ? client->FirmId() : QString();
  const std::shared_ptr<const TAuctionPacketDialogClass> auctionPacket = AuctionPacketDialogClass();
  s.AuctionPacketAvailable = auctionPacket && auctionPacket->Available();
  s.HandlingShortCut = window.HandlingShortCut;
  s.MMStatsWindow = window.MMStatsWindow;
  s.InstrType = window.InstrType;
  s.Otct = window.OverTheCounter;
  s.Boards = window.Boards;
  if (window.Display) {
    // The board of the window's own parameters is known even when the table has no rows; the
    // current row's board is read separately into OrderMethods below.
    if (const InterfacePtr<IRvsContext> context = window.Display->GetContext()) {
      s.Code = context->GetCode();
      if (const TRvsParams* params = context->GetParams())
        if (params->Find(QStringLiteral("SECBOARD")))
          s.ContextBoardMethods =
              BoardOrderMethods(VarToStr(params->Get(QStringLiteral("SECBOARD"))).trimmed());
    }
  }
  // What follows needs rows. Without a browser those fields keep their defaults, and BrowserActive
  // tells the rules so.
  if (!window.Browser)
    return s;
  s.BrowserActive = true;
  TRvsRecord* current = window.Browser->GetCurrent();
  s.HasCurrent = current != nullptr;
  TRvsGridBookmarks* selection = window.Browser->GetSelection();
  const int marked = selection ? selection->Count() : 0;
  // Counts as RowsOf() collects: three marks give 3, no marks with a current row give 1, an empty
  // table gives 0.
  s.Selected = marked > 0 ? marked : int(s.HasCurrent);
  const bool found = s.Code.compare(u"FoundSecurities", Qt::CaseInsensitive) == 0;
  // LOCATION is read only when the current row has that column; otherwise an empty Variant is
  // passed. FindColumn() also covers the case of no current row.
  s.Source = SecuritiesSource(s.HasCurrent, s.Selected, found,
                              FindColumn(current, QStringLiteral("LOCATION"))
                                  ? current->GetDataN(QStringLiteral("LOCATION"))
                                  : Variant());
  s.OrderMethods = current ? BoardOrderMethods(FieldText(current, QStringLiteral("SECBOARD"))) : 0;
  s.Status = FieldText(current, QStringLiteral("STATUS"));
  s.HasFirmId = HasColumn(QStringLiteral("FIRMID"));
  s.FirmId = FieldText(current, QStringLiteral("FIRMID"));
  s.NoCcpCbAuctionsBoard = TCbAuctions::IsNoCcpCbAuctionsBoard(current);
  const TGVStorage* storage = fForm.Storage();
  const TGVAuctStats* auctStats = storage ? storage->AuctStats() : nullptr;
  s.AuctionRunning = auctStats && auctStats->HasActiveAuction(current);
  return s;
}

bool TDesktopNegdealPort::DualOrderDialogs() {
  TTarvoSettingsManager* settings = InstalledSettingsManager();
  // A profile of another type counts as the option being off.
  const auto* profile = settings ? dynamic_cast<const TGVProfile*>(settings->Profile()) : nullptr;
  return profile && profile->DualOrderDialogs;
}

std::vector<TNegdealRow> TDesktopNegdealPort::SelectedRows() {
  std::vector<TNegdealRow> rows;
  // Each row is keyed by column name. A record without a table still yields an empty row.
  for (TRvsRecord* record : RowsOf(Window().Browser)) {
    TNegdealRow row;
    TRvsCustomTable* table = record->Table();
    for (int i = 0; table && i < table->Columns()->Count(); ++i) {
      TRvsColumn* column = table->Columns()->Items(i);
      row.insert(column->Name(), record->GetDataC(column));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

bool TDesktopNegdealPort::HasColumn(const QString& name) {
  const TActiveWindow window = Window();
  if (!window.Browser)
    return false;
  // The view's table is asked first, because it knows its columns even when there are no rows. The
  // current record is only the fallback for a browser whose view gives no table.
  if (TRvsView* view = window.Browser->GetDataSet(); view && view->Table())
    return view->Table()->Columns()->FindColumn(name) != nullptr;
  return FindColumn(window.Browser->GetCurrent(), name) != nullptr;
}

void TDesktopNegdealPort::ShowInformation(const QString& text) {
  ShowTaskDialog(nullptr, text, zoInformation, {mrClose});
}

bool TDesktopNegdealPort::AskYesNo(const QString& instruction, const QString& text) {
  // Only mrYes counts as consent; whatever else the dialog returns is a refusal.
  return ShowTaskDialog(nullptr, instruction, zoConfirmation, {mrYes, mrNo}, 0, mrNo, nullptr,
                        text) == mrYes;
}

bool TDesktopNegdealPort::Confirm(const QString& text, const QString& transaction, bool force) {
  return fServices.ConfirmTransaction(text, transaction, force);
}

Variant TDesktopNegdealPort::SecurityBasePrice(const TRvsParams& params) {
  TRvsTable* securities =
      fForm.Ulso() ? fForm.Ulso()->FindRvsTable(QStringLiteral("SECURITIES")) : nullptr;
  // The lookup below passes two values by position, so the primary key must be exactly the board
  // followed by the code. With another key order the values would be matched against the wrong
  // fields. Null is returned then, and ApplyBasePriceRule() reads null as a zero price.
  if (!securities || !securities->HasPrimaryKey() ||
      securities->PrimaryKey().compare(u"SECBOARD,SECCODE", Qt::CaseInsensitive) != 0 ||
      !params.Find(QStringLiteral("SECBOARD")) || !params.Find(QStringLiteral("SECCODE")))
    return Variant::Null();
  TRvsRecord* security =
      securities->Find({Variant(VarToStr(params.Get(QStringLiteral("SECBOARD"))).trimmed()),
                        Variant(VarToStr(params.Get(QStringLiteral("SECCODE"))).trimmed())});
  TRvsColumn* column = FindColumn(security, QStringLiteral("BASEPRICE"));
  return column ? security->GetDataC(column) : Variant::Null();
}

uint32_t TDesktopNegdealPort::BoardOrderMethods(const QString& board) {
  // Zero means no method bits, so a row without a board fails the mask tests of the rules.
  return board.isEmpty() ? 0 : fServices.BoardOrderMethods(board);
}

bool TDesktopNegdealPort::IsOtcBoard(const QString& board) {
  return IsOtctBoard(board);
}

QStringList TDesktopNegdealPort::PseudoFirms() {
  QStringList firms;
  const TGVStorage* storage = fForm.Storage();
  if (const TGVFirms* helper = storage ? storage->Firms() : nullptr)
    helper->GetPseudoFirms(firms);
  return firms;
}

int TDesktopNegdealPort::ShowAuctionPacket(const std::vector<TOrderPacketKind>& packets,
                                           int negdeal, int swap, const TRvsParams& params) {
  const std::shared_ptr<const TAuctionPacketDialogClass> dialog = AuctionPacketDialogClass();
  // Without a registered dialog the result is -1, a negative index that OpenOrderPacket() ignores.
  return dialog ? dialog->Show(fForm, packets, negdeal, swap, params) : -1;
}

void TDesktopNegdealPort::OpenOrderPacket(int index) {
  TMainFormTableCommands* commands = MainFormTableCommands();
  if (!commands || !commands->Services() || index < 0)
    return;
  // The page must be stored before the call below, which receives this same state object.
  commands->PacketState().LastPage = index;
  OrderPacketExecute(*commands->Services(), commands->PacketState());
}
