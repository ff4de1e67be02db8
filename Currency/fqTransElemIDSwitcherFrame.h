#pragma once
// TfrmTransElemIDSwitcher: the link "Member <-> Counterparty" of the deal dialogs, which
// swaps the firm chosen in the dialog's member element (else its firm element) with the
// chosen counterparty. It edits no parameter of its own.

#include "Core/TransDialogs/zoBaseTransElem.h"

class TTransButton;
class TTransLookupCombo;

class TfrmTransElemIDSwitcher : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemIDSwitcher(TTransControl* parent = nullptr,
                                   const QString& name = QStringLiteral("frmIDSwitcher"));

  TTransButton* SwitchID() const { return fSwitchID; }

  void InitializeControls() override;
  void UpdateControlsState() override;
  void SwitchIDClick();

 private:
  TTransButton* fSwitchID;
  TTransLookupCombo* fMemberFirm = nullptr;
  TTransLookupCombo* fCpFirm = nullptr;
};
