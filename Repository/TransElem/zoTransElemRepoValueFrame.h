#pragma once
// TfrmTransElemRepoValue: the REPO value of a REPO trade under ParamName ("REPOVALUE"),
// checked by the session as ValidationName ("REPOORDERVALUE") and required as RequireValue
// says. Its derivation from rate, term and first-leg price is the dialogs' that hold it.

#include "Core/TransDialogs/zoBaseTransElem.h"

class TfrmTransElemRepoValue : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemRepoValue(TTransControl* parent = nullptr,
                                  const QString& name = QStringLiteral("frmRepoValue"));

  TTransNumberEdit* edValue() const { return fValue; }
  QString ParamName = QStringLiteral("REPOVALUE");
  QString ValidationName = QStringLiteral("REPOORDERVALUE");

  void DisplayParams(TRvsParams* params) override;
  void AfterDisplayParams() override;
  void GatherParams(TRvsParams* params) override;
  void InitializeControls() override;
  bool InputAccepted() override;
  bool Validate(TRvsParams* params) override;
  void BoardChanged(TRvsRecord* board) override;

 private:
  TTransLabel* fValueLabel;
  TTransNumberEdit* fValue;
};
