#pragma once
// TfrmTransElemSettleCode: the element frame that chooses a transaction's settlement code,
// "SETTLECODE". It offers the codes of the trading system's SETTLECODES that the dialog's
// value set allows and, once the settle-code service knows the chosen security's own codes
// (SEC_SETTLECODE), only those; the query button asks the trading system for them again and
// warns "No settlement codes defined for security." when it has none. Accept and packet
// entries take any text. A dialog without a repo frame lists the security's codes by
// settlement date; one with a repo frame keeps SETTLECODES (the repo terms come from there).
//
// The service keeps its listener until it notifies; the listener reaches the frame through a
// guarded pointer, so an answer for a frame that has gone is dropped.
//
// TTransCodeCombo is the code combo's model: the key values of a view's records as its items
// (each key once, so a code with several rows is listed once), the chosen record, and in
// free-text mode any typed text (accept and packet entries, a typed REPO term).
//
// Readings: without a chosen security no code is offered (the service knows none of it);
// with scoAcceptAllUndefined a security without codes of its own is offered the value set's
// codes of SETTLECODES also in a dialog without a repo frame; a frame without a session or
// store offers SETTLECODES by the value set. SETTLECODE is gathered only when a code is
// chosen (free text: always, trimmed).
//
// TfrmTransElemSettleCodeA adds the settlement date of the chosen code: SETTLEDATE, or with
// SecondLegSettleDate the date of the second leg, SETTLEDATE2, from the security's codes
// (with nothing known, the code's own date in SETTLECODES).

#include "Core/TransDialogs/zoBaseTransElem.h"
#include "Core/Validation/zoSettleCodes.h"
#include "Repository/TransElem/zoTransElemLinks.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <QPointer>

#include <memory>

class TParamsFilter;
class TRvsTable;
class TTransButton;
class TTransLabel;

class TTransCodeCombo : public TTransComboBox {
  Q_OBJECT

 public:
  explicit TTransCodeCombo(TTransControl* parent = nullptr, const QString& name = {});
  ~TTransCodeCombo() override;

  QString KeyField;
  // The view whose records the combo offers (null: none); its changes reload the items.
  TRvsView* ListSource() const { return fLink.View(); }
  void SetListSource(TRvsView* view);
  // The items again from the view, the chosen key kept when it is still there.
  void Reload();
  // The chosen record's key, Null when none.
  Variant KeyValue() const;
  TRvsRecord* CurrentRow() const;
  int RowCount() const { return int(Items().size()); }
  bool HasKey(const QString& key) const { return Items().contains(key); }
  // Chooses the record of that key; none when no record has it.
  void SetKeyValue(const QString& key);
  // Free text: any text may stand in the combo (accept and packet entries).
  bool FreeText() const { return fFreeText; }
  void SetFreeText(bool value);
  // The chosen key, or in free-text mode the text typed.
  QString EditText() const;
  void SetEditText(const QString& text);

 private:
  TRvsViewHandler fLink;
  QString fEditText;
  bool fFreeText = false;
};

// Bits of TfrmTransElemSettleCode::Options.
enum TSettleCodeOption : uint32_t {
  scoNoRepoFrame = 1u << 0,        // the dialog has no repo frame
  scoAcceptAllUndefined = 1u << 1, // every code of the value set when the security has none
};

class TfrmTransElemSettleCode : public TfrmBaseTransElem, public ITransSettleCodeSource {
  Q_OBJECT

 public:
  explicit TfrmTransElemSettleCode(TTransControl* parent = nullptr,
                                   const QString& name = QStringLiteral("frmSettleCode"));
  ~TfrmTransElemSettleCode() override;

  TTransLabel* SettleCode() const { return fSettleCodeLabel; }
  TTransCodeCombo* lcSettleCode() const { return fCombo; }
  TTransButton* QuerySecSettleCodes() const { return fQuery; }

  // Offer the security's transfer codes too.
  bool TransfersOnly() const { return fTransfersOnly; }
  void SetTransfersOnly(bool value) { fTransfersOnly = value; }
  // A further test of the offered codes of SETTLECODES.
  const TRvsAcceptRecordEvent& OnAccept() const { return fOnAccept; }
  void SetOnAccept(TRvsAcceptRecordEvent value) { fOnAccept = std::move(value); }
  uint32_t Options = 0;
  // The settle-code service the frame asks (null before the frame is initialised or without
  // a session).
  ISecSettleCodes* Service() const { return fService.get(); }
  // ITransSettleCodeSource: the chosen code (free text: the text typed).
  QString ChosenSettleCode() const override;
  // The date of the chosen code in the service's table, or 0.
  TDateTime SettleDate() const;

  void InitializeControls() override;
  void FinalizeControls() override;
  bool CheckValueSet(TRvsRecord* record) const override;
  void DisplayParams(TRvsParams* params) override;
  void GatherParams(TRvsParams* params) override;
  bool InputAccepted() override;
  void BoardChanged(TRvsRecord* board) override;
  void SecurityChanged(TRvsRecord* security, uint32_t orderMethods) override;
  void ValueSetChanged(bool used, const std::vector<TValueSetType>& kinds) override;

  void QuerySecSettleCodesClick();
  // The service's answer for a security (the listener's call).
  void SettleCodesLoaded(bool rebuild, TRvsParams* params);

 protected:
  // The chosen code changed.
  virtual void SettleCodeChanged();

 private:
  enum TAcceptMode { amValueSet, amSecurityCodes };
  class TObserver;
  void SecurityOrBoardChanged();
  void RebuildList(TRvsRecord* security);
  void ChooseDefault(bool clear);
  void Listen(TRvsRecord* security);
  bool FreeTextMode() const;

  TTransLabel* fSettleCodeLabel;
  TTransCodeCombo* fCombo;
  TTransButton* fQuery;

  std::unique_ptr<TParamsFilter> fSecStlCodeFilter;
  Variant fSettleCodeValue;
  bool fSettleCodeReload = false;
  bool fTransfersOnly = false;
  TRvsAcceptRecordEvent fOnAccept;
  InterfacePtr<ISecSettleCodes> fService;
  TRvsTable* fSecSettleCodes = nullptr;
  TRvsTable* fSettleCodesTable = nullptr;
  TfrmBaseTransElem* fRepoTermFrame = nullptr;
  TRvsView* fSettleCodesView = nullptr;
  TRvsView* fSecStlCodesView = nullptr;
  TAcceptMode fAcceptMode = amValueSet;
  // Board and security of the request the frame listens to ("" when none is outstanding).
  QString fListeningTo;
};

class TfrmTransElemSettleCodeA : public TfrmTransElemSettleCode {
  Q_OBJECT

 public:
  explicit TfrmTransElemSettleCodeA(TTransControl* parent = nullptr,
                                    const QString& name = QStringLiteral("frmSettleCode"));

  TTransLabel* SettleDateText() const { return fSettleDate; }
  bool SecondLegSettleDate() const { return fSecondLegSettleDate; }
  void SetSecondLegSettleDate(bool value);
  // The date shown, 0 when none.
  TDateTime ShownDate() const { return fShownDate; }

 protected:
  void SettleCodeChanged() override;

 private:
  void ShowSettleDate();

  TTransLabel* fSettleDate;
  QString fSpotDatePrompt;
  QString fSwapDatePrompt;
  bool fSecondLegSettleDate = false;
  TDateTime fShownDate;
};
