#pragma once
// TfrmTransElemIdMBISec: the multi-board levels with a firm or a trader first (the firm and
// user suspension and permission dialogs). A parameter list with FIRMID names a firm, one
// without it a trader (USERID); the levels are exclusive: choosing a market clears the board,
// instrument and security, a board the market and instrument, an instrument the market, board
// and security, a security the market and instrument.
//
// PackSecUniq: a board and security without market or instrument travel as one SECUNIQ
// value, "0", the board right-aligned in four characters, then the code.

#include "Repository/TransElem/zoTransElemMBISecFrame.h"

class TTransLabel;

// Replaces BOARDID and SECCODE by SECUNIQ when the list has both and neither MARKETID nor
// INSTRID.
void PackSecUniq(TRvsParams* params);

class TfrmTransElemIdMBISec : public TfrmTransElemMBISec {
  Q_OBJECT

 public:
  explicit TfrmTransElemIdMBISec(TTransControl* parent = nullptr,
                                 const QString& name = QStringLiteral("frmMBISec"));

  TTransLabel* Id() const { return fId; }
  TTransLookupCombo* lcId() const { return fLcId; }
  bool UserIdMode = false;

  void DisplayParams(TRvsParams* params) override;
  // The firm or trader first, then the levels.
  void GatherParams(TRvsParams* params) override;
  bool InputAccepted() override;
  void FinalizeControls() override;

 protected:
  void LevelChanged(TTransLookupCombo* combo) override;

 private:
  TRvsView* fIdView = nullptr;
  // The designed "Firm:|Trader:".
  QString fIdCaptions;
};
