#pragma once
// TfrmTransElemRepo2: the second leg of a REPO trade: the REPO term, chosen among the terms
// that SEC_SETTLECODE lists for the dialog's board, security and settlement code (open-REPO
// rows only for an open REPO, the others otherwise), the REPO rate, and the open-REPO flag.
// A term that is not in the list and a rate beyond +/-100% (100 itself is allowed) are shown
// by warning icons with their hints; nothing is refused there, the values stay.
//
// Readings: the rate passes through no further transformation; the rate's warning is not
// shown on boards whose first order-method word masked with 0x2200400 is 0x400; the term's
// parameter is hidden from the confirmation (not Visible) for an open REPO, where the term
// means nothing; the rate's Validate is the session's check of the REPORATE parameter
// (SYS_VALIDATION); the buyback price and value of the information text stay "-" until the
// dialogs that compute them supply them (BuybackPrice, BuybackValue); the second settlement
// date is SETTLEDATE2 of the chosen term's row.

#include "Core/TransDialogs/zoBaseTransElem.h"

#include <memory>

class TParamsFilter;
class TRvsColumn;
class TRvsTable;
class TRvsView;
class TTransCodeCombo;
class TfrmTransElemSettleCode;

class TfrmTransElemRepo2 : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemRepo2(TTransControl* parent = nullptr,
                              const QString& name = QStringLiteral("frmRepo2"));
  ~TfrmTransElemRepo2() override;

  TTransPanel* Repo2() const { return fRepo2; }
  TTransCodeCombo* lcTerm() const { return fTerm; }
  TTransNumberEdit* edRate() const { return fRate; }
  TTransLabel* RepoRate() const { return fRepoRateLabel; }
  TTransLabel* BadTermIcon() const { return fBadTermIcon; }
  TTransLabel* BadRateIcon() const { return fBadRateIcon; }
  TTransLabel* Repo2Info() const { return fRepo2Info; }
  TTransLabel* SettleDate2() const { return fSettleDate2; }
  TfrmTransElemSettleCode* SettleCodeFrame() const { return fSettleCodeFrame; }

  bool BadRepoTerm() const { return fBadRepoTerm; }
  bool BadRepoRate() const { return fBadRepoRate; }
  // The hints of the two icons: empty while the value is good.
  const QString& BadTermHint() const { return fBadTermHint; }
  const QString& BadRateHint() const { return fBadRateHint; }
  bool LimitRepoRate = true;
  bool OpenRepo() const { return fOpenRepo; }
  void SetOpenRepo(bool value);
  bool SettleCodesLoaded() const { return fSettleCodesLoaded; }
  bool HasOpenRepoSettleCode() const { return fHasOpenRepoSettleCode; }
  QString RepoTermParamName = QStringLiteral("REPOTERM");
  QString RepoRateParamName = QStringLiteral("REPORATE");
  QString IsOpenRepoParamName = QStringLiteral("ISOPENREPO");
  bool IsOpenRepoNotBlank = false;
  QString sBadRepoTermMsg = QStringLiteral("Invalid REPO term specified");
  QString sBadRepoRateMsg = QStringLiteral("REPO rate exceeds +/-100%");
  // The buyback price and value shown by the information text (empty: "-").
  QString BuybackPrice;
  QString BuybackValue;
  const QString& FixedRatePrompt() const { return fFixedRatePrompt; }
  const QString& FloatRatePrompt() const { return fFloatRatePrompt; }

  void DisplayParams(TRvsParams* params) override;
  void AfterDisplayParams() override;
  void InitializeControls() override;
  void FinalizeControls() override;
  void GatherParams(TRvsParams* params) override;
  void FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) override;
  bool InputAccepted() override;
  bool Validate(TRvsParams* params) override;
  void BoardChanged(TRvsRecord* board) override;
  void SecurityChanged(TRvsRecord* security, uint32_t orderMethods) override;

  // "Y" for an open REPO; otherwise "N" when IsOpenRepoNotBlank, else " ".
  QChar GetOpenRepoFlag() const;
  // The terms again for the dialog's board, security and settlement code.
  void ReloadTerms();
  // The information text and the second settlement date again.
  void RefreshInfo();

 private:
  void CheckRate();
  void CheckTerm();

  TTransPanel* fRepo2;
  TTransLabel* fRepoTermLabel;
  TTransCodeCombo* fTerm;
  TTransLabel* fRepoRateLabel;
  TTransNumberEdit* fRate;
  TTransLabel* fBadTermIcon;
  TTransLabel* fBadRateIcon;
  TTransLabel* fRepo2Info;
  TTransLabel* fSettleDate2;

  TRvsTable* fSecSettleCodes = nullptr;
  TRvsColumn* fOpenRepoColumn = nullptr;
  std::unique_ptr<TParamsFilter> fFilter;
  TRvsView* fTermsView = nullptr;
  Variant fRepoTerm;
  int fPriceLength = 0;
  bool fBadRepoTerm = false;
  bool fBadRepoRate = false;
  bool fOpenRepo = false;
  bool fSettleCodesLoaded = false;
  bool fHasOpenRepoSettleCode = false;
  QString fFixedRatePrompt;
  QString fFloatRatePrompt;
  QString fBenchmarkPrompt;
  QString fSettlDatePrompt;
  QString fBenchmarkStr;
  QString fBadTermHint;
  QString fBadRateHint;
  TfrmTransElemSettleCode* fSettleCodeFrame = nullptr;
};
