#pragma once
// TfrmTransElemMBISec: chooses a market, a board, an instrument group and a security for an
// operation that may apply to any of these levels (the trading schedule). Each level is a
// lookup combo: MARKETS, BOARDS, INSTRUMENTS and the unique securities of SECUNIQ; a level left
// empty is not sent. With SecBoardFilter, a chosen board lists only the securities it trades.
//
// The market row is hidden when the edition asks for it (MarketRowHidden), the instrument row
// on an auction market; a hidden row's combo is disabled and the rows below move up.
//
// Reading: a level whose table the session's market does not have (its load is refused) is
// hidden as well, rather than failing the dialog's opening.

#include "Core/TransDialogs/zoBaseTransElem.h"

class TRvsView;
class TTransLabel;
class TTransLookupCombo;

class TfrmTransElemMBISec : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemMBISec(TTransControl* parent = nullptr,
                               const QString& name = QStringLiteral("frmMBISec"));
  ~TfrmTransElemMBISec() override;

  // The distance between two rows.
  static constexpr int kRowPitch = 28;

  TTransLookupCombo* lcMarket() const { return fLcMarket; }
  TTransLookupCombo* lcBoard() const { return fLcBoard; }
  TTransLookupCombo* lcInstr() const { return fLcInstr; }
  TTransLookupCombo* lcSec() const { return fLcSec; }
  bool SecBoardFilter() const { return fSecBoardFilter; }
  // A change lists the securities again.
  void SetSecBoardFilter(bool value);
  // The edition's option that hides the market row (read when the controls are initialised).
  bool MarketRowHidden = false;

  void InitializeControls() override;
  void FinalizeControls() override;
  // MARKETID, BOARDID, INSTRID and SECCODE, each when present.
  void DisplayParams(TRvsParams* params) override;
  // The same four, each only from a combo with a chosen row.
  void GatherParams(TRvsParams* params) override;

 protected:
  // With `idRow`, a firm or trader row (`Id`, `lcId`) stands above the levels.
  TfrmTransElemMBISec(TTransControl* parent, const QString& name, bool idRow);
  // A level's combo changed (reported to the dialog afterwards).
  virtual void LevelChanged(TTransLookupCombo* combo);
  void HideRow(TTransLookupCombo* combo);

  TTransLabel* fId = nullptr;
  TTransLookupCombo* fLcId = nullptr;
  TTransLookupCombo* fLcMarket;
  TTransLookupCombo* fLcBoard;
  TTransLookupCombo* fLcInstr;
  TTransLookupCombo* fLcSec;

 private:
  void FreeLookups();

  bool fSecBoardFilter = false;
  std::vector<TRvsView*> fViews;
  TRvsColumn* fSecUniqCode = nullptr;
};
