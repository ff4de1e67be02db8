#pragma once
// The element frames that choose a trading account: TfrmTransElemTrdAcc (an account of one
// firm with its bank account beside it, "ACCOUNT"), TfrmTransElemTrdAccGroup (the same with a
// client code and a broker reference linked to the account, "CLIENTCODE", "BROKERREF"),
// TfrmTransElemTrdAccJust (a bare account chooser), TfrmTransElemCpTrdAcc (the
// counterparty's account, "CPACCOUNT") and TfrmTransElemFirmTrdAcc (a firm with an account
// of that firm, "TRDACCID"). The lists are lookup combos over the session's TRDACC,
// CLIENTCODES, SYS_BROKERREFS and SYS_CPTRDACC tables.
//
// An account of another firm than the own one is loaded (TRDACC with FIRMID) when the firm
// is set; a value shown meanwhile waits for the load and is applied when it ends, and a load
// that ends after the frame has gone is dropped.
//
// Readings where the rules leave things open: the clearing prompt keeps the label's place
// (its geometry is the view's); the market's dedicated-client-code flag is the facade's
// transaction field CLIENTCODE when the dialog names no transaction of its own; an account
// whose row has no FIRSTLEVEL passes every level filter.

#include "Core/TransDialogs/zoBaseTransElem.h"
#include "Repository/TransElem/zoTransElemFirmFrame.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <QStringList>

#include <functional>
#include <memory>

class TParamsFilter;
class TRvsColumn;
class TRvsTable;
class TTarvoJob;
class TTransElemJobSink;
class TTransLookupCombo;

enum TTrdAccLevel { taclAll, taclFirst, taclSecondAndThird };
enum TTrdAccLinkingMode { lmNone, lmFile, lmKQ, lmGKO };

// The settings of the account frames' unit, off until the edition's main window sets them:
// the own firm's accounts are loaded by FIRMID, the clearing bank account is shown instead of
// the bank account, and the provider proposes a default account (board, firm, var account).
extern bool LoadOwnFirmTrdAccs;
extern bool ShowClearingBankAcc;
using TDefaultTrdAccProvider =
    std::function<void(const QString& board, const QString& firm, QString& account)>;
extern TDefaultTrdAccProvider DefaultTrdAccProvider;

class TfrmTransElemTrdAcc : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemTrdAcc(TTransControl* parent = nullptr,
                               const QString& name = QStringLiteral("frmTrdAcc"));
  ~TfrmTransElemTrdAcc() override;

  TTransPanel* TrdAccBox() const { return fTrdAccBox; }
  TTransLabel* PosCode() const { return fPosCode; }
  TTransEdit* edPosCode() const { return fEdPosCode; }
  TTransLabel* lbPosCode() const { return fLbPosCode; }
  TTransLookupCombo* lcTrdAcc() const { return fLcTrdAcc; }

  QString ClearPosCodePrompt;
  const QString& FirmID() const { return fFirmID; }
  virtual void SetFirmID(const QString& id);
  void SetFirmId(const QString& id) { SetFirmID(id); }
  QString PosCodeName;
  QString TrdAccName;
  const QString& TrdAccFilter() const { return fTrdAccFilter; }
  void SetTrdAccFilter(const QString& value);
  TRvsAcceptRecordEvent TrdAccOnAccept;
  TTrdAccLevel TrdAccLevel() const { return fTrdAccLevel; }
  void SetTrdAccLevel(TTrdAccLevel value);
  // 0 off, 1 only first-level accounts ("Y"), 2 only the others ("N").
  void SetYesNoFilter(int value);
  bool NoDefaults = false;
  // Account loads in flight.
  int LoadLevel() const { return fLoadLevel; }
  TRvsView* AccountsView() const { return fView; }

  void InitializeControls() override;
  void FinalizeControls() override;
  void InitializeColors() override;
  void UpdateControlsState() override;
  void DisplayParams(TRvsParams* params) override;
  void GatherParams(TRvsParams* params) override;
  bool InputAccepted() override;
  void BoardChanged(TRvsRecord* board) override;
  void ValueSetChanged(bool used, const std::vector<TValueSetType>& kinds) override;

  void SetTrdAccValue(const Variant& value);
  void SelectDefault(bool force);

 protected:
  virtual void AcceptTrdAcc(TRvsView* view, TRvsRecord* row, bool& accept);
  virtual void TrdAccChanged();
  virtual void FirmIDChanged() {}
  void RefreshTrdAccList(TTarvoJob* job);
  // The chosen account; empty when none.
  QString Account() const;
  TRvsTable* fTrdAccTable = nullptr;
  TRvsColumn* fAccountIdColumn = nullptr;
  TRvsColumn* fFirstLevelColumn = nullptr;

 private:
  void RebuildFirmFilter();

  TTransPanel* fTrdAccBox;
  TTransLabel* fTrdAcc;
  TTransLabel* fPosCode;
  TTransEdit* fEdPosCode;
  TTransLookupCombo* fLcTrdAcc;
  TTransLabel* fLbPosCode;
  QString fFirmID;
  QString fOwnFirm;
  QString fTrdAccFilter;
  int fLoadLevel = 0;
  Variant fLoadValue;
  std::unique_ptr<TParamsFilter> fTrdAccFirmFilter;
  TTrdAccLevel fTrdAccLevel = taclAll;
  TRvsView* fView = nullptr;
  std::unique_ptr<TTransElemJobSink> fSink;
};

class TfrmTransElemTrdAccGroup : public TfrmTransElemTrdAcc {
  Q_OBJECT

 public:
  explicit TfrmTransElemTrdAccGroup(TTransControl* parent = nullptr,
                                    const QString& name = QStringLiteral("frmTrdAccGroup"));
  ~TfrmTransElemTrdAccGroup() override;

  TTransLookupCombo* lcClient() const { return fLcClient; }
  TTransLookupCombo* lcBrokerRef() const { return fLcBrokerRef; }
  QString BrokerRefName;
  QString ClientCodeName;
  TTrdAccLinkingMode LinkingMode() const;
  const QString& GkoClientCode() const { return fGkoClientCode; }
  bool DedicatedClientCode() const { return fDedicatedClientCode; }
  // Client-account test of an account row (TRDACCTYPE and the profile's client accounts).
  bool IsClientAccount(TRvsRecord* row) const;
  // The reference box's length for the client box's text.
  int BrokerRefLength() const;

  void InitializeControls() override;
  void FinalizeControls() override;
  void DisplayParams(TRvsParams* params) override;
  void GatherParams(TRvsParams* params) override;
  void BoardChanged(TRvsRecord* board) override;
  // Client codes or references changed: the client list is set up again and refreshed;
  // accounts used as clients: the account change runs again.
  void ValueSetChanged(bool used, const std::vector<TValueSetType>& kinds) override;

  void SelectDefaultClient(bool force);

 protected:
  void AcceptTrdAcc(TRvsView* view, TRvsRecord* row, bool& accept) override;
  void TrdAccChanged() override;
  void FirmIDChanged() override;

 private:
  void SetupClientList();
  void AcceptClient(TRvsRecord* row, bool& accept);
  void ClientChanged();
  void RefreshClientList();
  void RefreshBrokerRefs();
  void ClientFromBankAccount();
  void UpdateBrokerRefLength();
  QString ClientText() const;

  TTransLabel* fClient;
  TTransLabel* fRef;
  TTransLookupCombo* fLcClient;
  TTransLookupCombo* fLcBrokerRef;
  TRvsTable* fClientTable = nullptr;
  TRvsView* fClientView = nullptr;
  TRvsColumn* fClientCodeColumn = nullptr;
  TRvsColumn* fClientFirmID = nullptr;
  TRvsTable* fBrokerRefTable = nullptr;
  TRvsView* fBrokerRefView = nullptr;
  TRvsColumn* fBrokerRefBoardColumn = nullptr;
  TRvsColumn* fBrokerRefAccountColumn = nullptr;
  TRvsColumn* fTrdAccIdColumn = nullptr;
  TRvsColumn* fTrdAccTypeColumn = nullptr;
  TRvsTable* fTrdAccClientCodeTable = nullptr;
  TRvsColumn* fTrdAccClientCodeAccountColumn = nullptr;
  bool fClientCodeRefreshing = false;
  bool fClientCodeChanging = false;
  int fClientCodeRefreshCount = 0;
  int fBrokerRefRefreshCount = 0;
  Variant fTrdAccValue;
  TTrdAccLinkingMode fBrokerRefsDefined = lmNone;
  bool fClientListMade = false;
  QString fGkoClientCode;
  QStringList fUniqueClients;
  bool fDedicatedClientCode = false;
  bool fFirmIDCanChange = false;
};

class TfrmTransElemTrdAccJust : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemTrdAccJust(TTransControl* parent = nullptr,
                                   const QString& name = QStringLiteral("frmTrdAccJust"));
  ~TfrmTransElemTrdAccJust() override;
  TTransLookupCombo* lcTrdAcc() const { return fLcTrdAcc; }
  QString TrdAccName = QStringLiteral("ACCOUNT");
  bool NoDefaults = false;
  void SetTrdAccFilter(const QString& value);

  void InitializeControls() override;
  void FinalizeControls() override;
  void DisplayParams(TRvsParams* params) override;
  void GatherParams(TRvsParams* params) override;
  bool InputAccepted() override;

 private:
  void SelectDefault(bool force);
  TTransLookupCombo* fLcTrdAcc;
  QString fTrdAccFilter;
  TRvsView* fView = nullptr;
  TRvsTable* fTable = nullptr;
};

class TfrmTransElemCpTrdAcc : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemCpTrdAcc(TTransControl* parent = nullptr,
                                 const QString& name = QStringLiteral("frmCpTrdAcc"));
  ~TfrmTransElemCpTrdAcc() override;
  TTransLookupCombo* lcCpTrdAcc() const { return fLcCpTrdAcc; }
  const QString& CurrentCpFirm() const { return fCurrentCpFirm; }

  void InitializeControls() override;
  void FinalizeControls() override;
  void UpdateControlsState() override;
  void DisplayParams(TRvsParams* params) override;
  void GatherParams(TRvsParams* params) override;
  bool InputAccepted() override;
  void FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) override;
  void BoardChanged(TRvsRecord* board) override;

 private:
  void SelectDefault();
  void Refresh();
  TTransLookupCombo* fLcCpTrdAcc;
  TRvsColumn* fBoardColumn = nullptr;
  TRvsColumn* fFirmColumn = nullptr;
  TRvsColumn* fAccountColumn = nullptr;
  QString fCurrentCpFirm;
  TRvsView* fView = nullptr;
};

class TfrmTransElemFirmTrdAcc : public TfrmTransElemFirm {
  Q_OBJECT

 public:
  explicit TfrmTransElemFirmTrdAcc(TTransControl* parent = nullptr,
                                   const QString& name = QStringLiteral("frmFirmTrdAcc"));
  ~TfrmTransElemFirmTrdAcc() override;
  TTransLookupCombo* lcTrdAcc() const { return fLcTrdAcc; }
  void SetAccountsCondition(TRvsAcceptRecordEvent value);
  QString TrdAccName = QStringLiteral("TRDACCID");

  void InitializeControls() override;
  void FinalizeControls() override;
  void DisplayParams(TRvsParams* params) override;
  void GatherParams(TRvsParams* params) override;
  bool InputAccepted() override;

 protected:
  void FirmChanged() override;

 private:
  TTransLookupCombo* fLcTrdAcc;
  TRvsAcceptRecordEvent fAccountsCondition;
  TRvsTable* fTrdAccs = nullptr;
  TRvsView* fView = nullptr;
  QString fFirmID;
  QString fOwnFirm;
};
