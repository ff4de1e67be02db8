#pragma once
// The element frames that choose a firm (TfrmTransElemFirm, parameter "FIRMID"), a
// counterparty firm (TfrmTransElemCpFirm, "CPFIRMID"), a trader (TfrmTransElemTrader,
// "USERID") and enter a bank account by position tag, currency and account id
// (TfrmTransElemBankAccId, "TAG", "CURRCODE", "BANKACCID"). The lists are lookup combos over
// views of the session's FIRMS and USERS tables, opened through the dialog's facade.
//
// Both firm lists take their layout from the trading profile: "ShowCpFirmName" puts the
// name first (ordered by name), "ShortFirmID" shows FIRMCODE instead of FIRMID.
//
// Readings where the rules leave things open: firms whose TYPE has bit 0x2000 or 0x4000 are
// the pseudo firms (not trading members) that no firm list offers; bits 18 and 19 of the
// board's first order-method word let counterparty lists offer them on a board. A firm
// parameter naming a firm FIRMS does not know is kept and gathered as given (the box shows
// the id as its text); SetExcludeOwnFirm drops the session's own firm from the firm list.

#include "Core/TransDialogs/zoBaseTransElem.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <QStringList>

#include <cstdint>
#include <memory>

class TComponent;
class TParamsFilter;
class TRvsColumn;
class TRvsTable;
class TRvsView;
class TTarvoJob;
class TTransLookupCombo;

// The list fields and order of a firm list: (ShowCpFirmName, ShortFirmID) of the profile.
struct TFirmListLayout {
  QString Fields;
  QString Order;
  QString Key;
};
TFirmListLayout FirmListLayout(bool namesFirst, bool shortIds);
// The layout of the installed trading profile (ids, full, without one).
TFirmListLayout ProfileFirmListLayout();

class TfrmTransElemFirm : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemFirm(TTransControl* parent = nullptr,
                             const QString& name = QStringLiteral("frmFirm"));
  ~TfrmTransElemFirm() override;

  TTransLabel* FirmLabel() const { return fFirm; }
  TTransLookupCombo* lcFirm() const { return fLcFirm; }

  QString FirmIDName = QStringLiteral("FIRMID");
  const QString& ClearingFirmID() const { return fClearingFirmID; }
  void SetClearingFirmID(const QString& value);
  bool ExcludeClearingFirm() const { return fExcludeClearingFirm; }
  void SetExcludeClearingFirm(bool value);
  // The session's own firm is not offered.
  void SetExcludeOwnFirm(bool value);
  // The chosen firm (a firm given by parameters and unknown to FIRMS as given); empty when
  // none.
  QString FirmID() const;
  void SetFirmId(const QString& id);
  // The box's text.
  QString GetFirmText() const;
  // Chooses the firm whose list text is `text`; none when no firm shows it.
  void SetFirmText(const QString& text);
  // The firms the list offers (for tests and the dialogs' checks).
  TRvsView* FirmsView() const { return fView; }
  const QStringList& SecondLevelFirms() const { return fSecondLevelFirms; }

  void InitializeControls() override;
  void FinalizeControls() override;
  void UpdateControlsState() override;
  void DisplayParams(TRvsParams* params) override;
  void GatherParams(TRvsParams* params) override;
  void SettingsChanged() override;
  bool InputAccepted() override;
  bool CanShow() override;
  bool CheckValueSet(TRvsRecord* record) const override;

 protected:
  // After each change of the chosen firm: tells the dialog.
  virtual void FirmChanged();
  TRvsTable* fFirmsTable = nullptr;
  TRvsTable* fBankAccTable = nullptr;

 private:
  void LoadBankAccounts();
  void BankAccountsLoaded(TTarvoJob* job);
  void BuildSecondLevel();
  void SetupLookup();
  void RefreshList();
  void BoxChanged();
  bool FirmAllowed(const QString& id) const;
  bool ControlsReady() const;

  TTransLabel* fFirm;
  TTransLookupCombo* fLcFirm;
  TRvsColumn* fFirmIdColumn = nullptr;
  TRvsColumn* fFirmTypeColumn = nullptr;
  TRvsColumn* fBankAccFirmColumn = nullptr;
  TRvsColumn* fBankAccLevelColumn = nullptr;
  TRvsColumn* fBankAccClearingColumn = nullptr;
  Variant fSelectedFirm;
  // A firm of the parameters that FIRMS does not list.
  QString fGivenFirm;
  QStringList fSecondLevelFirms;
  QString fClearingFirmID;
  bool fExcludeClearingFirm = false;
  bool fExcludeOwnFirm = false;
  QString fOwnFirm;
  TRvsView* fView = nullptr;
  // The second-level bank accounts of the clearing firm.
  TRvsView* fBankAccView = nullptr;
  QString fListFields;
  std::unique_ptr<TComponent> fSink;
};

class TfrmTransElemCpFirm : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemCpFirm(TTransControl* parent = nullptr,
                               const QString& name = QStringLiteral("frmCpFirm"));
  ~TfrmTransElemCpFirm() override;

  TTransLabel* CpFirmLabel() const { return fCpFirm; }
  TTransLookupCombo* lcCpFirm() const { return fLcCpFirm; }

  QString CpFirmIdName = QStringLiteral("CPFIRMID");
  bool CanBeEdited = false;
  uint32_t FirmTypeMask() const { return fFirmTypeMask; }
  void SetFirmTypeMask(uint32_t value);
  uint32_t FirmTypeNotMask() const { return fFirmTypeNotMask; }
  const TRvsAcceptRecordEvent& OnAccept() const { return fOnAccept; }
  void SetOnAccept(TRvsAcceptRecordEvent value);
  // Refreshes wait while locked; the last unlock runs one that was asked for.
  void BeginUpdate() { ++fLockCount; }
  void EndUpdate();
  int RefreshCount() const { return fRefreshes; }

  void InitializeControls() override;
  void FinalizeControls() override;
  void UpdateControlsState() override;
  void BeforeDisplayParams() override;
  void DisplayParams(TRvsParams* params) override;
  void AfterDisplayParams() override;
  void GatherParams(TRvsParams* params) override;
  void SettingsChanged() override;
  bool InputAccepted() override;
  bool CheckValueSet(TRvsRecord* record) const override;
  void BoardChanged(TRvsRecord* board) override;

 protected:
  virtual void SetupLookup();
  virtual void SelectDefault(bool force);
  void Refresh();

 private:
  void ApplySavedValue();

  TTransLabel* fCpFirm;
  TTransLookupCombo* fLcCpFirm;
  TRvsTable* fFirms = nullptr;
  TRvsColumn* fFirmTypeColumn = nullptr;
  TRvsView* fView = nullptr;
  QString fListFields;
  uint32_t fFirmTypeMask = 0xFFFFFFFFu;
  uint32_t fFirmTypeNotMask = 0;
  TRvsAcceptRecordEvent fOnAccept;
  int fLockCount = 0;
  bool fRefreshPending = false;
  bool fRestoringParams = false;
  bool fDisplaying = false;
  Variant fSavedParamValue;
  int fRefreshes = 0;
};

class TfrmTransElemTrader : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemTrader(TTransControl* parent = nullptr,
                               const QString& name = QStringLiteral("frmTrader"));
  ~TfrmTransElemTrader() override;
  TTransLookupCombo* lcTrader() const { return fLcTrader; }
  QString TraderIdName = QStringLiteral("USERID");

  void InitializeControls() override;
  void FinalizeControls() override;
  void UpdateControlsState() override;
  void DisplayParams(TRvsParams* params) override;
  void GatherParams(TRvsParams* params) override;

 private:
  TTransLabel* fTrader;
  TTransLookupCombo* fLcTrader;
  TRvsView* fView = nullptr;
};

class TfrmTransElemBankAccId : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemBankAccId(TTransControl* parent = nullptr,
                                  const QString& name = QStringLiteral("frmBankAccId"));
  TTransEdit* edTag() const { return fEdTag; }
  TTransEdit* edCurrCode() const { return fEdCurrCode; }
  TTransEdit* edBankAccId() const { return fEdBankAccId; }

  void DisplayParams(TRvsParams* params) override;
  void GatherParams(TRvsParams* params) override;

 private:
  TTransEdit* fEdTag;
  TTransEdit* fEdCurrCode;
  TTransEdit* fEdBankAccId;
};
