#pragma once
// TfrmTransElemSecSettlA: the security element with an information line below it: the chosen
// security's face value, settlement code, settlement currency and remarks, each in the prompt
// taken from the line's designed text ("Face value: %s, Settle code: %s, Settle currency: %s",
// split at ","). Face value shows with ShowNominal or a security quoted in percent of face
// value (QUOTEBASIS "F"); the settlement code with ShowSettleCode or a board whose first
// order-method word has none of the bits 0x10310404; the currency with ShowCurrencyID; the
// remarks with ShowRemarks.
//
// Readings: the face value is the row's FACEVALUE; the settlement code is that of the dialog's
// settlement-code frame (the frame named "frmSettleCode", its combo's chosen row) and else the
// security's own.

#include "Repository/TransElem/zoTransElemSecFrame.h"

class TfrmTransElemSecSettlA : public TfrmTransElemSec {
  Q_OBJECT

 public:
  explicit TfrmTransElemSecSettlA(TTransControl* parent = nullptr,
                                  const QString& name = QStringLiteral("frmSec"));

  TTransLabel* SettleCode() const { return fSettleCode; }
  bool ShowNominal() const { return fShowNominal; }
  void SetShowNominal(bool value) { SetShown(fShowNominal, value); }
  bool ShowSettleCode() const { return fShowSettleCode; }
  void SetShowSettleCode(bool value) { SetShown(fShowSettleCode, value); }
  bool ShowCurrencyID() const { return fShowCurrencyID; }
  void SetShowCurrencyID(bool value) { SetShown(fShowCurrencyID, value); }
  bool ShowRemarks() const { return fShowRemarks; }
  void SetShowRemarks(bool value) { SetShown(fShowRemarks, value); }
  // The dialog's settlement-code frame, or null.
  TfrmBaseTransaction* SettleCodeFrame = nullptr;

  void InitializeControls() override;
  void InitializeColors() override;
  void SecurityChanged(TRvsRecord* security, uint32_t orderMethods) override;
  void SecurityModified() override;
  void SettingsChanged() override;
  void FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) override;
  // The line again from the dialog's current security.
  void RebuildLine();

 private:
  void SetShown(bool& field, bool value);
  QString SettleCodeOfFrame() const;

  TTransLabel* fSettleCode;
  QString fFaceValuePrompt;
  QString fSettleCodePrompt;
  QString fCurrencyIDPrompt;
  QString fRemarksPrompt;
  bool fShowNominal = false;
  bool fShowSettleCode = false;
  bool fShowCurrencyID = false;
  bool fShowRemarks = false;
};
