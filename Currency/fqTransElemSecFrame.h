#pragma once
// TfrmTransElemSecC: the board and security element of the currency edition's trade dialogs.
// Beside the inherited choice of the security from its list, the user may choose it as a
// currency pair (PAIR_CODE of SECURITIES) with a settlement code (PAIR_SUFFIX); a small button
// switches between the two ways, and the way is kept for the next dialog of the same name.
// The chosen security still ends up in lcSec, so SECBOARD and SECCODE go out as the inherited
// frame gathers them.
//
// TCurrencyPairAdapter derives the pairs and the settlement codes of a pair on a board from
// the securities view that feeds lcSec, and finds the security a board, pair and code denote.
// It keeps the pairs in a table of a store of its own.

#include "Platform/Rtl/Variant.h"
#include "Repository/TransElem/zoTransElemSecFrame.h"

#include <memory>

class TRvsColumn;
class TRvsStore;
class TRvsTable;
class TRvsView;
class TTransButton;
class TTransLabel;
class TTransLookupCombo;

enum TSecuritySelectionMode {
  ssmSecurityList, // the security from lcSec
  ssmCurrencyPair, // the pair and the settlement code
};

class TCurrencyPairAdapter {
 public:
  TCurrencyPairAdapter();
  ~TCurrencyPairAdapter();
  TCurrencyPairAdapter(const TCurrencyPairAdapter&) = delete;
  TCurrencyPairAdapter& operator=(const TCurrencyPairAdapter&) = delete;

  // Rebuilds the pairs from the view's records, in view order, each pair once. The first call
  // binds the view's table; a table without SECBOARD, SECCODE, SHORTNAME, FACEUNIT,
  // CURRENCYID, PAIR_CODE, PAIR_SUFFIX, or without both SETTLEDATE and SETTLEDATE1, raises
  // "NameNotFound".
  void Analyze(TRvsView* securities);
  // The pairs in PAIR order.
  TRvsView* GetPairView() const;
  // The securities of CurrentBoard and CurrentPair in the analysed view, by settlement date;
  // made on the first call (null before the first Analyze).
  TRvsView* GetCodeView();
  Variant GetCurrencyPair(TRvsRecord* record) const;
  Variant GetSettleAlias(TRvsRecord* record) const;
  // The record's SECCODE when board and pair hold values and the record is of that board and
  // pair and in the analysed view; otherwise Empty.
  Variant DetectPaperFor(const Variant& board, const Variant& pair, TRvsRecord* record) const;
  bool HasPairOnBoard(const Variant& board, const Variant& pair) const;

  const Variant& CurrentBoard() const { return fCurrentBoard; }
  void SetCurrentBoard(const Variant& value);
  const Variant& CurrentPair() const { return fCurrentPair; }
  // A new pair lists its codes again.
  void SetCurrentPair(const Variant& value);
  // The private store (its name is unique to the adapter).
  TRvsStore* LocalStore() const { return fLocalStore.get(); }

 private:
  void Bind(TRvsTable* table);

  std::unique_ptr<TRvsStore> fLocalStore;
  TRvsTable* fSecsTable = nullptr;
  TRvsColumn* fSecBoard = nullptr;
  TRvsColumn* fSecPaper = nullptr;
  TRvsColumn* fSecShort = nullptr;
  TRvsColumn* fSecDate = nullptr;
  TRvsColumn* fSecFaceUnit = nullptr;
  TRvsColumn* fSecCurrency = nullptr;
  TRvsColumn* fSecPair = nullptr;
  TRvsColumn* fSecSuffix = nullptr;
  TRvsTable* fPairTable = nullptr;
  TRvsColumn* fPairColumn = nullptr;
  TRvsView* fSecView = nullptr;
  std::unique_ptr<TRvsView> fCodeView;
  Variant fCurrentPair;
  Variant fCurrentBoard;
};

class TfrmTransElemSecC : public TfrmTransElemSec {
  Q_OBJECT

 public:
  explicit TfrmTransElemSecC(TTransControl* parent = nullptr,
                             const QString& name = QStringLiteral("frmSec"));
  ~TfrmTransElemSecC() override;

  TSecuritySelectionMode SecuritySelectionMode() const { return fSecuritySelectionMode; }
  void SetSecuritySelectionMode(TSecuritySelectionMode value);
  TCurrencyPairAdapter& Adapter() { return *fAdapter; }

  TTransLabel* Pair() const { return fPair; }
  TTransButton* ToggleMode() const { return fToggleMode; }
  TTransLookupCombo* lcPair() const { return fLcPair; }
  TTransLookupCombo* lcCode() const { return fLcCode; }

  void InitializeControls() override;
  void FinalizeControls() override;
  void SecurityChanged(TRvsRecord* security, uint32_t orderMethods) override;

  void ToggleModeClick();
  // Typing in the pair box: a "/" before the first "/" of the text, or a letter right at it,
  // is consumed, and the box's text becomes what was typed up to there with the typing carried
  // past the "/" ("USDR" shows "USD/R"). True when the key was consumed.
  bool lcPairKeyDown(QChar key, int caret);

 protected:
  bool FilterLookupRecord(TRvsRecord* row) override;
  bool RefreshLookup(TTransLookupCombo* combo, bool refresh) override;
  TSecBoardSelectionMode UpdateEntryMode() override;

 private:
  void lcPairChange();
  void lcCodeChange();
  void lcSecChangeC();
  void lcBoardChangeC();
  void lcPairExit();
  void lcPairCloseUp(bool accept);
  // Enabled by the number of pairs; the only pair is chosen.
  void UpdatePairCombo();
  void UpdateCodeCombo();
  void SelectSecurityFromPair();
  bool SingleRowEnabled(int rows) const;

  std::unique_ptr<TCurrencyPairAdapter> fAdapter;
  TSecuritySelectionMode fSecuritySelectionMode = ssmSecurityList;
  bool fIsExplicitComboChange = false;
  // While the frame shows a security's pair and code: the combos' changes choose nothing.
  bool fShowingSecurity = false;
  // The pair box's typed text and whether the typing picks the pair now.
  QString fPairTyped;
  bool fTyping = false;
  QString fDialogName;
  TTransLabel* fPair;
  TTransButton* fToggleMode;
  TTransLookupCombo* fLcPair;
  TTransLookupCombo* fLcCode;
};
