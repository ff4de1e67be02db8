#pragma once
// TfrmTransElemFqFirm: the counterparty of the currency edition's deals. For a user who is
// no administrator the counterparty is fixed on two kinds of board: on the over-the-counter
// boards it is the clearing house ("Vqe000100000"), and for anyone but the central bank's own
// users on the central-bank auction boards it is the central bank (the pseudo firm "*ЦБ" on
// the auction boards without a central counterparty, else "MZ0000200000"); the box then lists
// only that firm and is disabled. ShowOnlyClearingFirms offers only the firms that own a
// bank account (no restriction without the BANKACC table). An accepted deal's counterparty
// follows the edition's default addressee rule.

#include "Repository/TransElem/zoTransElemFirmFrame.h"

#include <QString>

class TRvsTable;

// The firms the counterparty rules name.
QString ClearingHouseFirm();
QString CentralBankFirm();
// "*ЦБ", the central bank as the pseudo firm of the auctions without a central counterparty.
QString CentralBankPseudoFirm();
// The central bank's counterparty code on a central-bank auction board.
QString CentralBankCounterparty(const QString& board);

class TfrmTransElemFqFirm : public TfrmTransElemCpFirm {
  Q_OBJECT

 public:
  explicit TfrmTransElemFqFirm(TTransControl* parent = nullptr,
                               const QString& name = QStringLiteral("frmCpFirm"));

  bool ShowOnlyClearingFirms = false;
  bool IamNotCentralBank() const { return fIamNotCentralBank; }

  void UpdateControlsState() override;
  void DisplayParams(TRvsParams* params) override;
  void InitializeControls() override;
  bool CheckValueSet(TRvsRecord* record) const override;
  void BoardChanged(TRvsRecord* board) override;

 protected:
  void SetupLookup() override;

 private:
  TRvsTable* fBankAccs = nullptr;
  bool fIamNotCentralBank = true;
};
