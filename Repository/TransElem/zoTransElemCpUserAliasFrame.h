#pragma once
// TfrmTransElemCpUserAlias: the alias of the counterparty's user a deal is addressed to
// (CPUSERALIAS, at most 12 characters). A dialog whose transaction has no CPUSERALIAS gets a
// disabled edit and sends none.

#include "Core/TransDialogs/zoBaseTransElem.h"

class TTransEdit;
class TTransLabel;

class TfrmTransElemCpUserAlias : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemCpUserAlias(TTransControl* parent = nullptr,
                                    const QString& name = QStringLiteral("frmCpUserAlias"));

  QString ParamName = QStringLiteral("CPUSERALIAS");
  TTransLabel* CpUserAlias() const { return fCpUserAlias; }
  TTransEdit* edCpUserAlias() const { return fEdCpUserAlias; }
  bool Supported() const;

  void InitializeControls() override;
  void UpdateControlsState() override;
  void DisplayParams(TRvsParams* params) override;
  void GatherParams(TRvsParams* params) override;

 private:
  TTransLabel* fCpUserAlias;
  TTransEdit* fEdCpUserAlias;
  bool fSupported = false;
};
