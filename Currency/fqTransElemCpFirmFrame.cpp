/*
 * Fixes or filters the counterparty of a deal according to the board, the user's firm and the
 * administrator test. The same rule is applied in three places that have to agree: CheckValueSet
 * decides which firms the list offers, BoardChanged chooses the fixed firm, and
 * UpdateControlsState disables the box. Over-the-counter boards are tested before auction boards
 * in each of them. InitializeControls provides the state they share, the own-firm flag and the
 * bank account table.
 */
#include "Currency/fqTransElemCpFirmFrame.h"

#include "Core/Session/zoTarvoIface.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Currency/fqAuctionCB.h"
#include "Currency/fqNegdealRules.h"
#include "Currency/fqOTCT.h"
#include "Currency/fqTransElemTexts.h"
#include "Platform/Rtl/Win1251Text.h"
#include "Repository/TransElem/zoTransElemSession.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

QString ClearingHouseFirm() {
  return QStringLiteral("Vqe000100000");
}

QString CentralBankFirm() {
  return QStringLiteral("MZ0000200000");
}

QString CentralBankPseudoFirm() {
  // The exchange knows it by these Windows-1251 bytes.
  static const QString kFirm = Win1251ToString("*\xD6\xC1");
  return kFirm;
}

QString CentralBankCounterparty(const QString& board) {
  // The code depends on the board, so the filter and the selection both ask here; if they used
  // different codes, the fixed firm would not be in its own list.
  return TCbAuctions::IsNoCcpCbAuctionsBoard(board) ? CentralBankPseudoFirm() : CentralBankFirm();
}

TfrmTransElemFqFirm::TfrmTransElemFqFirm(TTransControl* parent, const QString& name)
    : TfrmTransElemCpFirm(parent, name) {
  TranslateElementTexts(this, QStringLiteral("TransElemCpFirm"));
}

void TfrmTransElemFqFirm::InitializeControls() {
  CanBeEdited = true;
  TdlgBaseKQ* dialog = Dialog();
  // The flag and the table are set before the base class initializes, so that any list it fills on
  // the way is already filtered by them in CheckValueSet.
  fIamNotCentralBank = TransElemOwnFirm(dialog) != CentralBankFirm();
  fBankAccs = StoreTable(dialog, QStringLiteral("BANKACC"));
  TfrmTransElemCpFirm::InitializeControls();
}

void TfrmTransElemFqFirm::DisplayParams(TRvsParams* params) {
  // Only an accepted deal gets the default counterparty. It is worked out before the base class
  // displays the parameters, so the box shows the result. Without a board or a market the order
  // methods count as 0.
  if (params && Dialog()->Mode() == dmAccept) {
    const QString board = VarToStr(params->Get(QStringLiteral("SECBOARD"))).trimmed();
    TTarvoIface* market = Market();
    SetDefaultCounterparty(*params, CpFirmIdName, false,
                           market && !board.isEmpty() ? market->GetBoardOrderMethods(board, 0) : 0,
                           IsOtctBoard(board), ClearingHouseFirm());
  }
  TfrmTransElemCpFirm::DisplayParams(params);
}

void TfrmTransElemFqFirm::UpdateControlsState() {
  TfrmTransElemCpFirm::UpdateControlsState();
  // A disabled frame, or one whose dialog is sending, keeps its controls as they are.
  if (!Enabled() || Dialog()->Executing())
    return;
  const QString& board = Dialog()->CurrentBoard();
  // An administrator always keeps the choice, and the central bank's own users keep it on the
  // auction boards, but not on the over-the-counter ones.
  const bool fixed = !TransElemIsAdministrator() &&
                     (IsOtctBoard(board) || (fIamNotCentralBank && IsCbAuctionBoard(board)));
  lcCpFirm()->SetEnabled(!fixed);
}

void TfrmTransElemFqFirm::BoardChanged(TRvsRecord* board) {
  TfrmTransElemCpFirm::BoardChanged(board);
  if (Enabled() && !TransElemIsAdministrator()) {
    const QString& current = Dialog()->CurrentBoard();
    // The list follows the board's rule before the fixed firm is chosen in it.
    Refresh();
    if (IsOtctBoard(current))
      lcCpFirm()->SetKeyValue(Variant(ClearingHouseFirm()));
    else if (fIamNotCentralBank && IsCbAuctionRecord(board))
      lcCpFirm()->SetKeyValue(Variant(CentralBankCounterparty(current)));
  }
  // Runs for administrators too, so a change of board always brings the box's enabled state up to
  // date.
  UpdateControlsState();
}

bool TfrmTransElemFqFirm::CheckValueSet(TRvsRecord* record) const {
  const QString firm = RowText(record, QStringLiteral("FIRMID"));
  bool accept = true;
  // Without the table every firm passes this step. With a table that has no FIRMID column the loop
  // does not run and no firm passes.
  if (ShowOnlyClearingFirms && fBankAccs) {
    accept = false;
    TRvsColumn* owner = FindColumn(fBankAccs, QStringLiteral("FIRMID"));
    // Scans the accounts for each firm tested and stops at the first one the firm owns.
    for (int i = 0; owner && !accept && i < fBankAccs->Records()->Count(); ++i)
      accept = RowText(fBankAccs->Records()->Records(i), owner) == firm;
  }
  if (accept && !TransElemIsAdministrator()) {
    const QString& board = Dialog()->CurrentBoard();
    if (IsOtctBoard(board))
      accept = firm == ClearingHouseFirm();
    else if (fIamNotCentralBank && IsCbAuctionBoard(board))
      accept = firm == CentralBankCounterparty(board);
  }
  // The edition's rules only narrow the list; the base class can still refuse a firm accepted
  // here.
  return accept && TfrmTransElemCpFirm::CheckValueSet(record);
}

void TfrmTransElemFqFirm::SetupLookup() {
  if (TransElemIsAdministrator())
    lcCpFirm()->ClearRow();
  TfrmTransElemCpFirm::SetupLookup();
}
